#include "app/RightWarning.h"

#include "calc/DataRights.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void ShowRightWarning(const QString& text, const QString& caption)
{
    // The refusal comes from inside a mouse handler of a canvas: no nested
    // event loop there, the box lives on its own until it is closed.
    auto* box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("RightWarning"));
    box->open();
}

} // namespace

void InstallRightWarning() { SetRightWarningFunction(&ShowRightWarning); }

void RemoveRightWarning() { SetRightWarningFunction({}); }
