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

// The box wraps at word boundaries only: a word longer than its narrowest line
// (a path of long names) would be cut off at its edge. Such a word gets
// invisible break opportunities after its separators and every kRun characters.
QString WithBreaksInLongWords(const QString& text)
{
    constexpr int kLongWord = 60;
    constexpr int kRun = 40;
    constexpr QChar kBreak(0x200B);
    QString shown;
    shown.reserve(text.size() + text.size() / kRun);
    qsizetype wordStart = 0;
    while (wordStart < text.size()) {
        qsizetype wordEnd = wordStart;
        while (wordEnd < text.size() && !text[wordEnd].isSpace())
            ++wordEnd;
        const QStringView word = QStringView(text).mid(wordStart, wordEnd - wordStart);
        if (word.size() <= kLongWord) {
            shown += word;
        } else {
            int run = 0;
            for (const QChar c : word) {
                shown += c;
                if (c == QLatin1Char('/') || c == QLatin1Char('\\') || ++run >= kRun) {
                    shown += kBreak;
                    run = 0;
                }
            }
        }
        while (wordEnd < text.size() && text[wordEnd].isSpace())
            shown += text[wordEnd++];
        wordStart = wordEnd;
    }
    return shown;
}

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
    QMessageBox box(QMessageBox::Critical, caption, WithBreaksInLongWords(text), QMessageBox::Ok);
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
