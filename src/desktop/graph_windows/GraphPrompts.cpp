/*
 * Puts the graph windows' questions to the user as modal Qt dialogs behind a replaceable
 * interface. Callers get the current implementation from GetGraphPrompts: the pointer set through
 * SetGraphPrompts, or else a built-in Qt object. Several Ask methods share one pattern: build a
 * dialog on the stack, run it, and copy its values into the caller's arguments after acceptance.
 * The interface's own bodies at the end let an implementation leave out some of the prompts.
 */
#include "graph_windows/GraphPrompts.h"

#include "app/controls/OneValueDialogs.h"
#include "common/Units.h"
#include "graph_widgets/GraphDialogs.h"
#include "graph_windows/ExportDataDlg.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class CQtGraphPrompts : public IGraphPrompts
{
public:
    void ShowMessage(QWidget* owner, const QString& text) override
    {
        QMessageBox::information(owner, QString(), text, QMessageBox::Ok);
    }

    bool AskSaveFileName(QWidget* owner, const QString& proposed, const QString& suffix, const QString& filter,
                         QString& path) override
    {
        QFileDialog dialog(owner, QString(), proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt appends this suffix when the typed name has none, so "trend" with suffix "csv" comes
        // back as trend.csv.
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QStringList files = dialog.selectedFiles();
        // Written only past the cancel check, so a cancelled dialog leaves the caller's path
        // alone.
        path = files.isEmpty() ? QString() : files.front();
        return true;
    }

    std::unique_ptr<QPrinter> AskPrinter(QWidget* owner) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The dialog works on the printer through a raw pointer and, being declared later, is
        // destroyed before it on cancel. On OK only the unique_ptr is moved out; the printer
        // itself stays where it is.
        QPrintDialog dialog(printer.get(), owner);
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        return printer;
    }

    bool AskLabel(QWidget* owner, CLabelDlgModel& model) override
    {
        CLabelAddOrEditDlg dialog(model, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        model.text = dialog.GetText();
        model.linkToValue = dialog.GetLinkToValue();
        return true;
    }

    bool AskUnit(QWidget* owner, const std::vector<UnitDesc>& offered, const UnitDesc& defaultUnit,
                 const UnitDesc& display, UnitDesc& result) override
    {
        CChangeUnitDlg dialog(offered, defaultUnit, display, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        result = dialog.GetResult();
        return true;
    }

    bool AskZoom(QWidget* owner, CZoomDlgModel& model) override
    {
        // The dialog gets the caller's model itself and nothing is copied back here, so the ranges
        // have to arrive through that pointer.
        CZoomDlg dialog(&model, owner);
        return dialog.exec() == QDialog::Accepted;
    }

    bool AskOneValue(QWidget* owner, const QString& caption, const QString& label, QString& text) override
    {
        OneParamDlg dialog(caption, label, text, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        text = dialog.GetValue();
        return true;
    }

    bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) override
    {
        // Ok is the default button, so Enter confirms; Escape gives Cancel and therefore false.
        return QMessageBox::question(owner, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Ok) == QMessageBox::Ok;
    }

    void ShowWarning(QWidget* owner, const QString& caption, const QString& text) override
    {
        QMessageBox::warning(owner, caption, text, QMessageBox::Ok);
    }

    void ShowInfo(QWidget* owner, const QString& caption, const QString& text) override
    {
        QMessageBox::information(owner, caption, text, QMessageBox::Ok);
    }

    bool AskBand(QWidget* owner, GraphBandAnswer& band) override
    {
        CBandAddEdit dialog(band.name, band.unitCode, band.detectorCode, band.lower, band.upper, band.edit, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Each field is copied by hand, so a new field in GraphBandAnswer needs a line here as
        // well as a constructor argument. edit is input only.
        const CBandDlgModel& model = dialog.GetModel();
        band.name = model.name;
        band.lower = model.lower;
        band.upper = model.upper;
        band.unitCode = model.unitCode;
        band.detectorCode = model.detectorCode;
        return true;
    }

    bool AskEditCombo(QWidget* owner, const QString& caption, const QString& label, const QStringList& choices,
                      QString& text) override
    {
        OneParamEditComboDlg dialog(caption, label, choices, text, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        text = dialog.value;
        return true;
    }

    bool AskChoice(QWidget* owner, const QString& caption, const QString& label,
                   const std::vector<std::pair<QString, int>>& choices, int& value) override
    {
        OneParamComboStrIntDlg dialog(caption, label, &choices, value, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        value = dialog.value;
        return true;
    }

    void ShowTrendExport(QWidget* owner, IProviderTrend* line, const UnitDesc& unit) override
    {
        ExportDataDlg dialog(owner, line, unit);
        dialog.exec();
    }
};

// Not owned: whoever sets a replacement keeps it alive until another pointer or null is set.
IGraphPrompts* g_prompts = nullptr;

} // namespace

// False counts as a cancel, so with an implementation that lacks this prompt ConfirmHiddenLabels
// stops before it changes anything.
bool IGraphPrompts::AskOkCancel(QWidget*, const QString&, const QString&) { return false; }

void IGraphPrompts::ShowWarning(QWidget*, const QString&, const QString&) {}

void IGraphPrompts::ShowInfo(QWidget*, const QString&, const QString&) {}

bool IGraphPrompts::AskBand(QWidget*, GraphBandAnswer&) { return false; }

bool IGraphPrompts::AskEditCombo(QWidget*, const QString&, const QString&, const QStringList&, QString&)
{
    return false;
}

bool IGraphPrompts::AskChoice(QWidget*, const QString&, const QString&, const std::vector<std::pair<QString, int>>&,
                              int&)
{
    return false;
}

void IGraphPrompts::ShowTrendExport(QWidget*, IProviderTrend*, const UnitDesc&) {}

void SetGraphPrompts(IGraphPrompts* prompts) { g_prompts = prompts; }

// Does not return null. The built-in object is created on the first call, even when a replacement
// is set. g_prompts is read at each call, so a replacement takes effect from the next call on,
// while a pointer kept from earlier still leads to the old prompts.
IGraphPrompts* GetGraphPrompts()
{
    static CQtGraphPrompts qtPrompts;
    return g_prompts ? g_prompts : &qtPrompts;
}
