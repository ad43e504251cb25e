#pragma once

// Waiting on the web engine in the view tests: the engine answers on the event
// loop, so the tests run the loop until the answer is there or the time is up
// (no fixed pauses).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QWebEnginePage>

#include <functional>

inline bool WaitUntil(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

inline QString PlainText(QWebEnginePage* page)
{
    QString text;
    bool done = false;
    page->toPlainText([&](const QString& t) {
        text = t;
        done = true;
    });
    WaitUntil([&] { return done; });
    return text;
}

inline QString PageHtml(QWebEnginePage* page)
{
    QString html;
    bool done = false;
    page->toHtml([&](const QString& text) {
        html = text;
        done = true;
    });
    WaitUntil([&] { return done; });
    return html;
}
