#pragma once

// Waiting in the program's tests: the event loop runs (deferred deletions
// included, as QTest::qWait does) until a condition holds.
#include <QElapsedTimer>
#include <QTest>

#include <functional>

// Runs the event loop until done() holds; false after ms.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}
