/*
 * Answers the graph windows' questions with modal Qt dialogs and lets another implementation take
 * their place. Each call blocks until the user closes the dialog, then reports acceptance and
 * hands back the result. Callers reach the dialogs through GetGraphPrompts, which picks the
 * replacement if one is set.
 */
#include "graph/windows/GraphPrompts.h"

#include "app/controls/OneValueDialogs.h"
#include "common/Units.h"
#include "graph/widgets/GraphDialogs.h"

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
        // Qt appends this suffix only when the typed name has none.
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QStringList files = dialog.selectedFiles();
        // An empty selection still counts as accepted, so callers must check the path as well as
        // the return value.
        path = files.isEmpty() ? QString() : files.front();
        return true;
    }

    std::unique_ptr<QPrinter> AskPrinter(QWidget* owner) override
    {
        // Created before the dialog, which writes the user's choices into it and must not outlive
        // it. On cancel the unique_ptr frees it.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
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
        // The model is written back only after OK, so a cancelled dialog leaves the caller's text
        // and link option as they were.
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
        // Unlike the label dialog, this one receives the model's address and nothing is copied
        // back here.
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
        return QMessageBox::question(owner, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Ok) == QMessageBox::Ok;
    }

    void ShowWarning(QWidget* owner, const QString& caption, const QString& text) override
    {
        QMessageBox::warning(owner, caption, text, QMessageBox::Ok);
    }
};

// Not owned: a replacement must stay alive until another one, or null, is set.
IGraphPrompts* g_prompts = nullptr;

} // namespace

bool IGraphPrompts::AskOkCancel(QWidget*, const QString&, const QString&) { return false; }

void IGraphPrompts::ShowWarning(QWidget*, const QString&, const QString&) {}

void SetGraphPrompts(IGraphPrompts* prompts) { g_prompts = prompts; }

IGraphPrompts* GetGraphPrompts()
{
    // Built on the first call and kept until the program ends, so the returned pointer is never
    // null and callers must not delete it.
    static CQtGraphPrompts qtPrompts;
    return g_prompts ? g_prompts : &qtPrompts;
}
