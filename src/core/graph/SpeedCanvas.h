#pragma once

#include "calc/ProviderLine.h"
#include "graph/Canvas.h"
#include "graph/CurveColors.h"
#include "graph/IGraphWnd.h"
#include "graph/Scale.h"

#include <QString>

#include <memory>
#include <vector>

class CCursorStatPolar;
class GraphView;
struct TrendPoint;

// What the speed-domain canvas reads of one speed-domain trend line. Value lines
// (form 1) give points over time, combined lines (form 2) over their first
// component (speed); the points carry no severity or colour.
class ISpeedCurve : public IProviderTrendPoints
{
public:
    static constexpr int kFormValue = 1;
    static constexpr int kFormCombined = 2;

    virtual int GetLineForm() = 0;
    // A copy of the points; combined lines only those whose time lies in the range
    // (when one is given). False when they cannot be had.
    virtual bool GetCurvePoints(std::vector<TrendPoint>& points, const CScale* timeRange) = 0;
    virtual UnitDesc GetUnit() = 0;
    // Its generator is its buffer's current one.
    virtual bool IsCurrent() = 0;
    // It is its generator's active line.
    virtual bool IsActiveLine() = 0;
    virtual QString GetUnitTextX() = 0;
    virtual QString GetUnitTextY() = 0;
    virtual QString GetTitleText1() = 0;
    virtual QString GetTitleText2() = 0;
    // The plane points by time (the cursor's cross-hair and combined lines).
    virtual IProviderPolarData* GetPolarData() = 0;
};

// The canvas of speed-domain trends: value lines against time or combined lines
// against speed, each against the Y scale of its own unit; the Y axis shown is
// that of the active line. Frame and data layer on the owner's worker (stages 4,
// 5); input and painting on the user-interface thread.
class CGraphNStatic : public IGraph
{
public:
    CGraphNStatic(IGraphWnd* owner, int canvasId);

    // False for a null line.
    bool AddProvider(ISpeedCurve* line);
    // The owner's scale stage empties the list before it hands the lines again.
    void ClearProviders() { m_curves.clear(); }
    // Stores the three only when the X scale and the unit scales are both given.
    void SetScales(CScale* xScale, CNUnitScales* unitScales, CScale* timeRange);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    bool GetTransforms(const ITransform** x, const ITransform** y) override;
    bool GetXRange(CScale* scale) override;
    bool GetYRange(CScale* scale) override;
    bool PixelToValues(QPoint point, double* x, double* y) override;
    void* GetData() override;
    bool GetMovables(std::vector<IMovable*>* movables) override;
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override;
    void ShowContextMenu(unsigned flags, int x, int y) override;

    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    // The first curve whose generator is current; null for none.
    ISpeedCurve* GetActiveLine() const;
    const QString& GetXTitle() const { return m_xTitle; }
    const std::vector<ISpeedCurve*>& Curves() const { return m_curves; }
    int UnitTransformCount() const { return m_unitTransforms.GetCount(); }

    CCursorStatPolar* m_cursor = nullptr;
    GraphView* m_view = nullptr;
    int32_t m_markers = 1;

private:
    const ITransform* ActiveYTransform() const;
    CScale* ActiveYScale() const;
    bool DrawAxes(QPainter* dc, const PixelRect& rect);
    bool DrawCurves(QPainter* dc);
    bool DrawOne(QPainter* dc, ISpeedCurve* line, COLORREF colour, bool emphasised);
    bool Compose(QPainter* dc);
    void MoveCursor(const QPoint& point);

    std::vector<ISpeedCurve*> m_curves;
    UnitTransforms m_unitTransforms;
    std::unique_ptr<ITransform> m_xTransform;
    CScale* m_xScale = nullptr;
    CNUnitScales* m_unitScales = nullptr;
    CScale* m_timeRange = nullptr;
    QString m_xTitle;
    CCurveColors m_palette;
};
