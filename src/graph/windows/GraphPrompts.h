#pragma once

#include <QString>

#include <memory>
#include <vector>

class CLabelDlgModel;
class CZoomDlgModel;
class QPrinter;
class QWidget;
struct UnitDesc;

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
};

// The prompts in use: the Qt dialogs unless replaced. Null puts them back.
void SetGraphPrompts(IGraphPrompts* prompts);
IGraphPrompts* GetGraphPrompts();
