/*
 * Tests a progress dialog that runs a task on a worker thread, and a popup that repaints inside
 * the reporting call. In the first test RunTask returns only when the task has ended, so the
 * checks made on the open dialog are queued beforehand and run from its event loop. Two promises
 * in Job keep the worker and the GUI thread in step without sleeping. The second test gives the
 * popup a clock it can move by hand, so the repaint throttle is checked with exact intervals.
 */
#include "app/controls/InfoWindow.h"
#include "app/controls/ProgressDlg.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

namespace {

// Serves one run, as each promise can be fulfilled and its future fetched only once. routineRan is
// atomic because the GUI thread reads it while the worker may be writing; result is plain because
// it is read after RunTask has returned.
struct Job : CProgress
{
    std::promise<void> keysDone;
    std::promise<void> lastTextSeen;
    std::atomic<bool> routineRan{false};
    int result = 0;
};

std::uint32_t ReportingTask(ProgressState* state)
{
    // The cast holds because the task is only ever started on a Job.
    auto* job = static_cast<Job*>(state->owner);
    job->routineRan = true;
    // Blocks until the WorkerStarting handler has recorded its findings.
    job->keysDone.get_future().wait();
    for (const char* text : {"one", "two", "three"})
        job->FormatProgressText(text);
    job->SetProgress(12.34);
    // Keeps the task, and so the dialog, alive until the bar has been seen and the picture taken.
    job->lastTextSeen.get_future().wait();
    job->result = 42;
    return 0;
}

QString RenderDir()
{
    return QString::fromLocal8Bit(qgetenv("PVX_RENDER_DIR"));
}

} // namespace

TEST(ProgressDlgWidget, RunsTheWorkerAfterTheStartDelayAndShowsReportsInOrder)
{
    ProgressDialogRunner runner;
    // The runner is a local object, so it is taken out again before the test ends.
    CProgress::SetRunner(&runner);
    QWidget main;
    main.resize(640, 480);
    main.show();
    QApplication::setActiveWindow(&main);

    Job job;
    QStringList shown;
    bool startedBeforeDelay = true;
    bool routineRanAtStart = true;
    bool stayedOpen = false;
    bool nestedRan = false;
    int barAtEnd = -1;
    QElapsedTimer sinceShown;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CProgressDlg*>(job.GetInfoWnd());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), "Convert");
        sinceShown.start();
        // Enter and Escape leave it open; a second task on the object is ignored.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Return);
        job.RunTask([](ProgressState*) -> std::uint32_t { return 0; }, &nestedRan, "nested");
        // Runs before the routine does, which is what routineRanAtStart proves. The findings go
        // into locals that are checked once RunTask is back.
        QObject::connect(dialog, &CProgressDlg::WorkerStarting, [&, dialog] {
            // The 10 ms margin covers this clock starting only after the dialog is already up, so
            // it reads a little less than the real delay.
            startedBeforeDelay = sinceShown.elapsed() < CProgressDlg::kTimerPeriodMs - 10;
            routineRanAtStart = job.routineRan;
            stayedOpen = dialog->isVisible();
            job.keysDone.set_value();
        });
        QObject::connect(dialog, &CProgressDlg::TextShown, [&](const QString& text) { shown << text; });
        // The bar report follows the last text; the worker may post it only after
        // that text has been shown, so wait for the bar itself.
        QObject::connect(dialog->Bar(), &QProgressBar::valueChanged, [&, dialog](int value) {
            // Only the first value other than 0 counts. A second set_value() on the promise would
            // throw.
            if (value == 0 || barAtEnd >= 0)
                return;
            barAtEnd = value;
            if (!RenderDir().isEmpty())
                dialog->grab().save(RenderDir() + "/progressdlg.png");
            job.lastTextSeen.set_value();
        });
    });
    job.RunTask(&ReportingTask, &job, "Convert");
    CProgress::SetRunner(nullptr);

    EXPECT_EQ(job.result, 42);
    EXPECT_FALSE(startedBeforeDelay);
    EXPECT_FALSE(routineRanAtStart);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(shown, (QStringList{"one", "two", "three"}));
    // The bar counts tenths of a percent: 12.34 becomes 123.
    EXPECT_EQ(barAtEnd, 123);
    EXPECT_EQ(job.GetInfoWnd(), nullptr);
}

TEST(InfoWindowWidget, RepaintsSynchronouslyWithinTheThrottleAndHoldsTheMouse)
{
    // The popup asks this variable for the time, so adding to it stands in for waiting.
    std::uint32_t now = 5000;
    QPointer<CInfoWindow> popup = new CInfoWindow("Opening", "Reading the tree", false, [&] { return now; });
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->width(), 600);
    EXPECT_EQ(popup->windowTitle(), "Opening");
    EXPECT_EQ(QWidget::mouseGrabber(), popup.data());
    // The platform maps the window on its own time; from then on every repaint is
    // done inside the reporting call.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // A step of 100 is past the throttle, so this call paints. The count is taken as a baseline
    // because mapping the window may have added paints of its own.
    now += 100;
    popup->SetProgress(10.0);
    const int paintsAtStart = popup->RepaintCount();
    EXPECT_GE(paintsAtStart, 1);

    // 20 after the last paint is too soon.
    now += 20;
    popup->SetText("Reading cells");
    EXPECT_EQ(popup->RepaintCount(), paintsAtStart); // stored, not painted
    EXPECT_EQ(popup->State().Text(), "Reading cells");
    // Now 60 have passed since the last paint, which is enough for exactly one more.
    now += 40;
    popup->SetTextAndProgress("Reading cells 40 %", 40.0);
    EXPECT_EQ(popup->RepaintCount(), paintsAtStart + 1); // painted inside the call
    popup->SetCaption("Compress");
    EXPECT_EQ(popup->windowTitle(), "Compress");

    if (!RenderDir().isEmpty())
        popup->grab().save(RenderDir() + "/infowindow.png");
    // Clicks go to the popup, which ignores them.
    QTest::mouseClick(popup, Qt::LeftButton);
    delete popup.data();
    // Destroying the popup has to give the mouse back, or later clicks would go nowhere.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}
