/*
 * Runs real widgets around test canvases and checks what passes between the two: pointer shapes,
 * wheel and size events, painting and the busy timer. The later tests cover lifetime, where a
 * canvas, its view or the page around it is disposed of while one of the canvas's own handlers may
 * still be running. In that case the objects are hidden and deleted once control is back in the
 * event loop; outside a handler they go at once. A widget does not own its canvas, so each test
 * disposes of both.
 */
#include "../CanvasTestKit.h"

#include "graph/widgets/CanvasWidget.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

TEST(CanvasWidget, PointerKindsMapToQtCursors)
{
    // Kinds without a shape of their own, such as 0 and 99, fall back to the arrow.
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
            // An angle delta of 60 is half of the 120 that Qt reports for one wheel notch. The two
            // events add up to one notch, and the single entry in wnd.stages shows that the first
            // one alone caused no zoom.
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
    // Qt timers belong to the thread that starts them, so a start from the worker has to be
    // carried over to the window's thread. The wait below runs the event loop that lets it tick
    // there.
    std::thread worker([&] { canvas.StartBusyTimer(); });
    worker.join();
    // The first tick puts the frame and the busy text on the data layer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.GetDataLayer() != before; }, 5000));
    std::thread stopper([&] { canvas.StopBusyTimer(); });
    stopper.join();
    // Lets anything the stop has queued for the window's thread run before the state is checked.
    QApplication::processEvents();
    EXPECT_FALSE(canvas.IsBusyTimerRunning());
}

// A canvas whose right-button release runs a command that rebuilds the
// window's canvases, as a view change from its context menu does.
class RebuildingCanvas : public TestCanvas
{
public:
    using TestCanvas::TestCanvas;
    // Reports the deletion through a flag that outlives the canvas. A test must set gone before
    // the canvas is destroyed, because the destructor writes through it.
    ~RebuildingCanvas() override { *gone = true; }
    void OnRButtonUp(unsigned, int, int) override
    {
        if (command)
            command();
        // Writes to a member after the command, so the canvas must still exist even if the command
        // disposed of it.
        handled = true; // the canvas's own code goes on after the command
    }
    std::function<void()> command;
    bool handled = false;
    bool* gone = nullptr;
};

TEST(CanvasWidget, ACanvasRebuiltFromItsOwnHandlerGoesOnceTheEventLoopIsBack)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    QWidget client;
    bool canvasGone = false;
    auto* canvas = new RebuildingCanvas(&wnd, &x, &y);
    canvas->gone = &canvasGone;
    auto* view = new CCanvasWidget(canvas, &client);
    QPointer<CCanvasWidget> alive(view);
    // Runs from within OnRButtonUp, with the view's event handler and the canvas's own method
    // still on the call stack. Deleting either here would pull the object away from code that has
    // yet to return.
    canvas->command = [&] {
        DisposeCanvasView(view);
        DisposeCanvas(canvas);
        // Still there under the handler, but out of sight.
        EXPECT_TRUE(alive);
        EXPECT_FALSE(canvasGone);
    };
    client.show();
    QApplication::processEvents();
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(canvas->handled);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(view->IsRetired());
    EXPECT_FALSE(view->isVisible());
    // Deferred deletions wait for a return to the event loop. The test never returns to one, so it
    // has them carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(canvasGone);
}

TEST(CanvasWidget, ACanvasOutsideItsHandlersGoesAtOnce)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    bool canvasGone = false;
    auto* canvas = new RebuildingCanvas(&wnd, &x, &y);
    canvas->gone = &canvasGone;
    QPointer<CCanvasWidget> view(new CCanvasWidget(canvas));
    // No handler is running, so the view is deleted inside the call and the QPointer turns null
    // straight away.
    DisposeCanvasView(view);
    EXPECT_FALSE(view);
    DisposeCanvas(canvas);
    EXPECT_TRUE(canvasGone);
}

TEST(CanvasWidget, AWidgetWhoseChildRunsAHandlerWaitsForTheEventLoop)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    auto* page = new QWidget;
    QPointer<QWidget> alive(page);
    bool canvasGone = false;
    auto* canvas = new RebuildingCanvas(&wnd, &x, &y);
    canvas->gone = &canvasGone;
    // The view is a child of the page and goes with it, while the canvas has no parent and stays.
    auto* view = new CCanvasWidget(canvas, page);
    // Closing the page from the canvas's menu: the page and the view wait.
    canvas->command = [&] {
        // The handler belongs to the view, yet asking about the page gives true: the check covers
        // the widgets inside it. Once the handler has returned, the same question gives false.
        EXPECT_TRUE(HandlerRunsWithin(page));
        DisposeWidget(page);
        EXPECT_TRUE(alive);
    };
    page->show();
    QApplication::processEvents();
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_FALSE(HandlerRunsWithin(page));
    ASSERT_TRUE(alive);
    EXPECT_FALSE(page->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    delete canvas; // the page's view did not own it
    EXPECT_TRUE(canvasGone);
}

} // namespace
