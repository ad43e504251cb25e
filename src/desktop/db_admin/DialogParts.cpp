/*
 * Supplies the OK and Cancel row and the shortening label that dialogs share.
 */
#include "db_admin/DialogParts.h"

#include "settings/StrCommon.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPainter>
#include <QStyle>

QDialogButtonBox* OkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    // The roles, not the texts, decide which signal a button raises, so translated words are fine.
    buttons->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    // Ignored makes the layout disregard the text's width, so a long path cannot widen the dialog.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text)
{
    QLabel::setText(text);
    setToolTip(text);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // Shortened anew at each paint, so it follows resizing while text() stays whole.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}
