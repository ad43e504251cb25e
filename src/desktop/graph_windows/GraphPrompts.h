#pragma once

#include <QString>

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CLabelDlgModel;
class CZoomDlgModel;
class IProviderTrend;
class QPrinter;
class QWidget;
struct UnitDesc;

// The band dialog's fields: the proposal going in, the user's values on OK.
// unitCode 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders; detectorCode 1 band value,
// 7 highest line.
struct GraphBandAnswer
{
    QString name;
    int unitCode = 1;
    int detectorCode = 1;
    double lower = 0.0;
    double upper = 0.0;
    bool edit = false;
};

// Every question a graph window puts to the user: message boxes and the label,
// unit, zoom, one-value, file and print dialogs. The windows ask only through
// this, so tests script the answers. User-interface thread only.
class IGraphPrompts
{
public:
    virtual ~IGraphPrompts() = default;

    // A message box with an OK button and no caption.
    virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
    // The save-file dialog: proposed name, default suffix (without dot) and
    // filter. False when cancelled; on OK path holds the dialog's whole text,
    // which may be empty.
    virtual bool AskSaveFileName(QWidget* owner, const QString& proposed, const QString& suffix,
                                 const QString& filter, QString& path) = 0;
    // The print dialog: the chosen printer, owned by the caller; null when
    // cancelled.
    virtual std::unique_ptr<QPrinter> AskPrinter(QWidget* owner) = 0;
    // The label dialog over model (text and link option); true on OK.
    virtual bool AskLabel(QWidget* owner, CLabelDlgModel& model) = 0;
    // The unit dialog; true on OK with the chosen unit in result.
    virtual bool AskUnit(QWidget* owner, const std::vector<UnitDesc>& offered, const UnitDesc& defaultUnit,
                         const UnitDesc& display, UnitDesc& result) = 0;
    // The zoom dialog over model; true on OK (the model then holds the ranges).
    virtual bool AskZoom(QWidget* owner, CZoomDlgModel& model) = 0;
    // One edited text; true on OK.
    virtual bool AskOneValue(QWidget* owner, const QString& caption, const QString& label, QString& text) = 0;
    // A question box with OK and Cancel and the question icon; true on OK.
    // Prompts that do not answer it (older fakes) cancel.
    virtual bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text);
    // A warning box (caption and text, OK only). Nothing by default.
    virtual void ShowWarning(QWidget* owner, const QString& caption, const QString& text);
    // An information box (caption and text, OK only). Nothing by default.
    virtual void ShowInfo(QWidget* owner, const QString& caption, const QString& text);
    // The band dialog; true on OK with band holding the user's values.
    // Cancels by default.
    virtual bool AskBand(QWidget* owner, GraphBandAnswer& band);
    // A typed text or one of choices; true on OK with text. Cancels by default.
    virtual bool AskEditCombo(QWidget* owner, const QString& caption, const QString& label, const QStringList& choices,
                              QString& text);
    // One of the (text, value) choices, value preselected; true on OK with the
    // chosen value. Cancels by default.
    virtual bool AskChoice(QWidget* owner, const QString& caption, const QString& label,
                           const std::vector<std::pair<QString, int>>& choices, int& value);
    // The modal export dialog over a trend line in unit. Nothing by default.
    virtual void ShowTrendExport(QWidget* owner, IProviderTrend* line, const UnitDesc& unit);
};

// The prompts in use: the Qt dialogs unless replaced. Null puts them back.
void SetGraphPrompts(IGraphPrompts* prompts);
IGraphPrompts* GetGraphPrompts();
