#include "core/graph/CanvasTestKit.h"

#include "graph_widgets/CanvasCursors.h"
#include "graph_widgets/CanvasWidget.h"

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
    // 2 to 5 are the program's own pictures; 6 and the rest the system's.
    const std::pair<int, Qt::CursorShape> cases[] = {
        {2, Qt::BitmapCursor}, {3, Qt::BitmapCursor}, {4, Qt::BitmapCursor},
        {5, Qt::BitmapCursor}, {6, Qt::CrossCursor},  {1, Qt::ArrowCursor},
        {0, Qt::ArrowCursor},  {99, Qt::ArrowCursor},
    };
    for (auto [kind, shape] : cases)
        EXPECT_EQ(CursorShapeOfKind(kind), shape) << kind;
}

// The own pointers: 32 x 32 with their hot spots, the hot spot on or beside
// the drawn shape, each picture its own; the move arrows point along their axis.
TEST(CanvasWidget, OwnPointerPicturesAndHotSpots)
{
    struct Case
    {
        int kind;
        QPoint hot;
    };
    const Case cases[] = {{2, {16, 9}}, {3, {16, 9}}, {4, {15, 15}}, {5, {15, 15}}};
    std::vector<QImage> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QImage image = CanvasCursorImage(c.kind);
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(CanvasCursorHotSpot(c.kind), c.hot);
        const QCursor cursor = CanvasCursorOfKind(c.kind);
        EXPECT_EQ(cursor.hotSpot(), c.hot);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        int opaque = 0, black = 0, white = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    continue;
                ++opaque;
                black += pixel.lightness() < 64;
                white += pixel.lightness() > 192;
            }
        }
        EXPECT_GT(opaque, 60);
        EXPECT_GT(black, 20) << "an outline that shows on light graphs";
        EXPECT_GT(white, 10) << "a filling that shows on dark graphs";
        // Something drawn within two pixels of the hot spot.
        bool nearHot = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                nearHot = nearHot || image.pixelColor(c.hot + QPoint(dx, dy)).alpha() > 0;
        EXPECT_TRUE(nearHot);
        for (const QImage& other : seen)
            EXPECT_NE(image, other);
        seen.push_back(image);
    }
    // The up-down arrow reaches the top and bottom rows, not the far left and right.
    const auto reach = [](const QImage& image, bool rows) {
        int first = 32, last = -1;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (image.pixelColor(x, y).alpha() > 0) {
                    const int at = rows ? y : x;
                    first = std::min(first, at);
                    last = std::max(last, at);
                }
        return last - first;
    };
    EXPECT_GT(reach(CanvasCursorImage(4), true), reach(CanvasCursorImage(4), false));
    EXPECT_GT(reach(CanvasCursorImage(5), false), reach(CanvasCursorImage(5), true));
    EXPECT_TRUE(CanvasCursorImage(6).isNull());
    EXPECT_TRUE(CanvasCursorImage(1).isNull());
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

// The widget paints opaquely, so each paint must cover every pixel: a row or a
// column left out keeps what the screen showed there before (the taller picture
// of the last view, when a pane shrinks).
TEST(CanvasWidget, EveryPaintCoversTheWholeWidget)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    CCanvasWidget widget(&canvas);
    widget.resize(301, 201);
    widget.show();
    QApplication::processEvents();
    ASSERT_TRUE(canvas.RenderFrame());
    ASSERT_TRUE(canvas.RedrawData());
    const QColor stale(255, 0, 255);
    const auto paintOverStale = [&] {
        QImage screen(widget.size(), QImage::Format_RGB32);
        screen.fill(stale);
        widget.render(&screen, QPoint(), QRegion(), QWidget::RenderFlags());
        int left = 0;
        for (int py = 0; py < screen.height(); ++py)
            for (int px = 0; px < screen.width(); ++px)
                left += screen.pixelColor(px, py) == stale;
        return left;
    };
    EXPECT_EQ(paintOverStale(), 0);
    // Smaller, before the worker has drawn at the new size.
    for (const QSize size : {QSize(301, 120), QSize(200, 90)})
    {
        widget.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(paintOverStale(), 0) << size.width() << "x" << size.height();
    }
}

// A canvas laid out while its page is hidden learns its size only when shown
// again, after its window asked for the redraw at the old size: the widget
// itself must then ask for one, or the new layers keep saying "Loading..".
// Shown, the window's own size handling asks (the widget stays quiet), and a
// page shown again at the same size keeps the picture it had.
TEST(CanvasWidget, ASizeLearntOnlyWhenShownAsksTheWindowToRedraw)
{
    struct Case
    {
        const char* name;
        bool hideFirst;
        QSize newSize;
        std::vector<int> stages;
        bool pictureKept;
    };
    const Case cases[] = {
        {"resized while hidden", true, QSize(240, 150), {4}, false},
        {"resized while shown", false, QSize(240, 150), {}, false},
        {"hidden and shown at the same size", true, QSize(301, 201), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWnd wnd;
        CScale x(0, 100), y(0, 10);
        TestCanvas canvas(&wnd, &x, &y);
        QWidget page;
        page.resize(400, 300);
        auto* widget = new CCanvasWidget(&canvas, &page);
        widget->setGeometry(0, 0, 301, 201);
        page.show();
        QApplication::processEvents();
        ASSERT_EQ(canvas.GetClientSize(), QSize(301, 201));
        ASSERT_TRUE(canvas.RenderFrame());
        ASSERT_TRUE(canvas.RedrawData());
        const QImage drawn = canvas.GetDataLayer();
        if (c.hideFirst)
            page.hide();
        widget->setGeometry(QRect(QPoint(0, 0), c.newSize));
        if (c.hideFirst)
            page.show();
        QApplication::processEvents();
        EXPECT_EQ(canvas.GetClientSize(), c.newSize);
        EXPECT_EQ(wnd.stages, c.stages);
        EXPECT_EQ(wnd.cancels, static_cast<int>(c.stages.size())) << "the worker stops before the layers go";
        EXPECT_EQ(canvas.GetDataLayer() == drawn, c.pictureKept);
    }
}

// A canvas made while its page is hidden (its window reloaded there) has no
// size until the page is shown, and the window's pass ran without it: shown,
// the widget asks for the frames and data once the event loop is back.
TEST(CanvasWidget, ACanvasMadeWhileItsPageIsHiddenAsksForItsDrawingWhenShown)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    // No size yet, as a canvas a window makes starts.
    canvas.Resize(-1, -1);
    QWidget page;
    page.resize(400, 300);
    page.show();
    QApplication::processEvents();
    page.hide();
    auto* widget = new CCanvasWidget(&canvas, &page);
    widget->setGeometry(0, 0, 301, 201);
    widget->show();
    QApplication::processEvents();
    ASSERT_TRUE(canvas.GetClientSize().isEmpty()) << "no size while hidden";
    ASSERT_TRUE(wnd.stages.empty());

    page.show();
    EXPECT_EQ(canvas.GetClientSize(), QSize(301, 201));
    EXPECT_TRUE(wnd.stages.empty()) << "asked for while the page is being shown";
    QApplication::processEvents();
    EXPECT_EQ(wnd.stages, std::vector<int>{4});
    EXPECT_EQ(wnd.cancels, 1) << "the worker stops before the layers go";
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

// A canvas whose right-button release runs a command that rebuilds the
// window's canvases, as a view change from its context menu does.
class RebuildingCanvas : public TestCanvas
{
public:
    using TestCanvas::TestCanvas;
    ~RebuildingCanvas() override { *gone = true; }
    void OnRButtonUp(unsigned, int, int) override
    {
        if (command)
            command();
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
    auto* view = new CCanvasWidget(canvas, page);
    // Closing the page from the canvas's menu: the page and the view wait.
    canvas->command = [&] {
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
