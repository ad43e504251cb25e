#include "app/DbErrorBox.h"

#include "db/DbRegistry.h"
#include "model/dbinterface/DbError.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

// Any thread may print; boxes are counted on the user-interface thread.
std::atomic<int> g_shownDbErrors{0};

void ShowDbErrorBox(const QString& text, const QString& caption)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [text, caption] { ShowDbErrorBox(text, caption); }, Qt::QueuedConnection);
        return;
    }
    ++g_shownDbErrors;
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("DbErrorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void PrintDbError(const QString& text, const QString& caption)
{
    ++g_shownDbErrors;
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}

CDbErrorMB* MessageBoxSink()
{
    return dynamic_cast<CDbErrorMB*>(GetDbErrorSink());
}

} // namespace

void InstallDbErrorBox(bool unattended)
{
    if (CDbErrorMB* sink = MessageBoxSink())
        sink->SetShowFunction(unattended ? CDbErrorMB::ShowFunction(&PrintDbError)
                                         : CDbErrorMB::ShowFunction(&ShowDbErrorBox));
}

void RemoveDbErrorBox()
{
    if (CDbErrorMB* sink = MessageBoxSink())
        sink->SetShowFunction({});
}

int CountShownDbErrors()
{
    return g_shownDbErrors.load();
}
