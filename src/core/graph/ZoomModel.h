#pragma once

#include "calc/Scale.h"

#include <QString>

#include <memory>
#include <vector>

// The rules of the zoom dialog without its widgets: one page per axis, each page
// holding what its controls show. The dialog (graph_widgets) mirrors these fields.

class IZoomPage
{
public:
    explicit IZoomPage(const QString& name) : m_name(name) {}
    virtual ~IZoomPage() = default;
    const QString& GetName() const { return m_name; }
    virtual bool Validate() const = 0;
    virtual void Apply(CScale* scale) = 0;
    bool IsAuto() const { return m_auto; }
    // Checking stores what the controls hold and shows the automatic range;
    // unchecking shows the stored range again.
    virtual void SetAuto(bool on) = 0;

protected:
    QString m_name;
    bool m_auto = false;
};

// A numeric axis: From and To as number texts (4 significant digits).
class CZoomScaleNumeric : public IZoomPage
{
public:
    // autoState (may be null): 1 automatic, 2 manual; Apply writes it.
    CZoomScaleNumeric(const QString& name, const CScale& current, const CScale& autoRange, const QString& unit,
                      int* autoState);
    // Valid: both texts are numbers, max > min and both finite.
    bool Validate() const override;
    void Apply(CScale* scale) override;
    void SetAuto(bool on) override;

    const QString& GetUnit() const { return m_unit; }
    bool EditsEnabled() const { return !m_auto; }
    QString fromText;
    QString toText;

private:
    bool Parse(CScale& out) const;
    void Show(const CScale& range);

    CScale m_current;
    CScale m_autoRange;
    QString m_unit;
    int* m_autoState = nullptr;
};

// A time axis: From and To as time values (ms since 2000-01-01 local), shown by the
// date and time pickers.
class CZoomScaleTime : public IZoomPage
{
public:
    CZoomScaleTime(const QString& name, const CScale& current, const CScale& autoRange);
    bool Validate() const override;
    void Apply(CScale* scale) override;
    void SetAuto(bool on) override;

    double fromValue = 0.0;
    double toValue = 0.0;

private:
    CScale m_current;
    CScale m_autoRange;
};

class CZoomDlgModel
{
public:
    enum class Result { Accepted, Invalid, Cancelled };

    // Only before the dialog is shown and with a scale.
    bool AddScale(const QString& name, CScale* scale, CScale* autoRange, const QString& unit, int* autoState);
    bool AddTimeScale(const QString& name, CScale* scale, CScale* autoRange);
    void SetShown() { m_shown = true; }

    // OK: every page valid applies all of them; the first invalid one gives the
    // message "Scale <name> is invalid" and nothing is applied.
    Result Ok(QString* message);

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    IZoomPage* GetPage(int i) const { return m_pages[i].get(); }

private:
    std::vector<std::unique_ptr<IZoomPage>> m_pages;
    std::vector<CScale*> m_scales;
    bool m_shown = false;
};
