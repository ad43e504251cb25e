#include "db_admin/DialogParts.h"

#include "settings/StrCommon.h"

#include <QDialog>
#include <QDialogButtonBox>

QDialogButtonBox* OkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
