/*
 * Puts the data-cell dialog's messages and questions behind one replaceable object. Callers fetch
 * it with GetCellDlgPrompts at the moment they ask; unless SetCellDlgPrompts has installed
 * another, they get real Qt boxes. The current object is a plain global pointer without a lock.
 */
#include "celldlg/CellDlgPrompts.h"

#include "app/controls/OneValueDialogs.h"
#include "platform/Paths.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon BoxIcon(ICellDlgPrompts::Icon icon)
{
    switch (icon) {
    case ICellDlgPrompts::Icon::Info:
        return QMessageBox::Information;
    case ICellDlgPrompts::Icon::Warning:
        return QMessageBox::Warning;
    case ICellDlgPrompts::Icon::Error:
        return QMessageBox::Critical;
    case ICellDlgPrompts::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only by a value outside the enum; the box then shows no icon.
    return QMessageBox::NoIcon;
}

class BoxPrompts : public ICellDlgPrompts
{
public:
    void Message(QWidget* parent, const QString& caption, const QString& text, Icon icon) override
    {
        QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok, parent);
        box.exec();
    }
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text, Icon icon) override
    {
        QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        // Closing the box without an answer also counts as No.
        return box.exec() == QMessageBox::Yes;
    }
    bool AskString(QWidget* parent, const QString& prompt, int maxLength, QString& text) override
    {
        return AskForString(prompt, maxLength, parent, text);
    }
    bool AskPictureFile(QWidget* parent, QString& path) override
    {
        // The path is overwritten even on cancel, when Qt returns an empty string.
        path = QFileDialog::getOpenFileName(parent, QString(), platform::DocumentsFolder(),
                                            QStringLiteral("PNG (*.png)"));
        return !path.isEmpty();
    }
};

BoxPrompts g_boxes;
ICellDlgPrompts* g_prompts = &g_boxes;

} // namespace

ICellDlgPrompts& GetCellDlgPrompts()
{
    return *g_prompts;
}

void SetCellDlgPrompts(ICellDlgPrompts* prompts)
{
    // The pointer is never null, so GetCellDlgPrompts can dereference it unchecked. An installed
    // object must live until it is replaced.
    g_prompts = prompts ? prompts : &g_boxes;
}
