#include "../CanvasTestKit.h"

#include "graph/widgets/CanvasWidget.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(CanvasWidget, PointerKindsMapToQtCursors)
{
    const std::pair<int, Qt::CursorShape> cases[] = {
        {2, Qt::OpenHandCursor}, {3, Qt::ClosedHandCursor}, {4, Qt::SizeVerCursor},
        {5, Qt::SizeHorCursor},  {6, Qt::CrossCursor},      {1, Qt::ArrowCursor},
        {0, Qt::ArrowCursor},    {99, Qt::ArrowCursor},
    };
    for (auto [kind, shape] : cases)
        EXPECT_EQ(CursorShapeOfKind(kind), shape) << kind;
}

TEST(CanvasWidget, ForwardsWheelAndSizeAndPaintsTheDataLayer)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    {
        CCanvasWidget widget(&canvas);
        widget.resize(301, 201);
        widget.show();
        QApplication::processEvents();
        EXPECT_EQ(canvas.GetClientSize(), QSize(301, 201));
        // Two half notches from a touchpad make one zoom step.
        for (int i = 0; i < 2; ++i)
        {
            QWheelEvent wheel(QPointF(110, 90), QPointF(110, 90), QPoint(), QPoint(0, 60), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&widget, &wheel);
        }
        EXPECT_NEAR(x.min, 2.5, 1e-9);
        EXPECT_EQ(wnd.stages, std::vector<int>{4});

        ASSERT_TRUE(canvas.RenderFrame());
        ASSERT_TRUE(canvas.RedrawData());
        const QImage shot = widget.grab().toImage();
        EXPECT_EQ(shot.pixelColor(150, 50), canvas.frameColour);
    }
}

TEST(CanvasWidget, BusyTimerStartedByTheWorkerTicksOnTheWindow)
{
    RecordingWnd wnd;
    wnd.workerState = 4; // a pass runs
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    CCanvasWidget widget(&canvas);
    widget.resize(301, 201);
    widget.show();
    QApplication::processEvents();
    ASSERT_TRUE(canvas.RenderFrame());
    const QImage before = canvas.GetDataLayer();
    std::thread worker([&] { canvas.StartBusyTimer(); });
    worker.join();
    // The first tick puts the frame and the busy text on the data layer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.GetDataLayer() != before; }, 5000));
    std::thread stopper([&] { canvas.StopBusyTimer(); });
    stopper.join();
    QApplication::processEvents();
    EXPECT_FALSE(canvas.IsBusyTimerRunning());
}

} // namespace
