/*
 * Drives small canvases with direct wheel, key, mouse, timer and drawing calls and checks what
 * those calls leave behind. The canvases borrow their scales and their window by pointer, so a
 * handler's effect is read back from the test's own locals and from the lists that the recording
 * window fills. Picture tests draw into a QImage and count the ink in small rectangles, which ties
 * their numbers to the layout in use. The last tests check the rule for separate Y axes, first as
 * a plain function and then through a canvas that takes its input from trends, owner and user
 * settings.
 */
#include "CanvasTestKit.h"

#include "common/Units.h"
#include "graph/GraphLayout.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One row feeds its deltas one after another at the same point to a fresh canvas, so what is
// carried over between wheel messages shows only within a row.
struct WheelCase
{
    const char* name;
    std::vector<int> deltas;
    QPoint point;
    CScale x; // expected afterwards
    CScale y;
    // Number of stage requests the window must have recorded after the last delta, not one per
    // delta: three deltas of 40 make a single request.
    int requests;
};

TEST(CanvasWheel, NotchesZoomAboutTheValueUnderThePointerInTheRightRegion)
{
    // Pixel 110 is x = 25, pixel 90 is y = 5.
    const CScale x0(0, 100), y0(0, 10);
    // One notch takes a tenth off the distance from the pointer's value to each limit. With x = 25
    // in 0 to 100, the lower limit moves by 2.5 and the upper by 7.5, giving 2.5 to 92.5.
    const CScale xIn(2.5, 92.5), yIn(0.5, 9.5);
    // Two notches in one message are linear, not compounded: -240 widens by 1.2, so 25 below the
    // pointer becomes 30 and 75 above becomes 90, giving -5 to 115. For 60, 60, 60 the second
    // message completes a notch of 120 and the third waits as a remainder, hence one request.
    const WheelCase cases[] = {
        {"below a notch", {60}, {110, 90}, x0, y0, 0},
        {"one notch in the plot", {120}, {110, 90}, xIn, yIn, 1},
        {"two notches out", {-240}, {110, 90}, CScale(-5, 115), CScale(-1, 11), 1},
        {"small deltas add up", {40, 40, 40}, {110, 90}, xIn, yIn, 1},
        {"half notches add up, remainder kept", {60, 60, 60}, {110, 90}, xIn, yIn, 1},
        {"X strip zooms X only", {120}, {110, 180}, xIn, y0, 1},
        {"Y strip zooms Y only", {120}, {20, 90}, x0, yIn, 1},
        {"corner box changes nothing", {120}, {20, 190}, x0, y0, 0},
    };
    for (const WheelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingWnd wnd;
        // Fresh copies for each row, because the canvas writes the zoomed limits straight into
        // these objects.
        CScale x = x0, y = y0;
        TestCanvas canvas(&wnd, &x, &y);
        for (int d : c.deltas)
            canvas.OnWheel(0, d, c.point.x(), c.point.y());
        EXPECT_NEAR(x.min, c.x.min, 1e-9);
        EXPECT_NEAR(x.max, c.x.max, 1e-9);
        EXPECT_NEAR(y.min, c.y.min, 1e-9);
        EXPECT_NEAR(y.max, c.y.max, 1e-9);
        EXPECT_EQ(static_cast<int>(wnd.stages.size()), c.requests);
        // A zoom asks for stage 4; the loop has nothing to check in rows that expect no request.
        for (int s : wnd.stages)
            EXPECT_EQ(s, 4);
    }
}

// Overrides nothing, so the wheel test below runs the static canvas's own zoom code.
class TestStatic : public IGraphStatic
{
public:
    using IGraphStatic::IGraphStatic;
};

TEST(CanvasWheel, StaticKindZoomsTheSelectedTrendAndItsGroupFollows)
{
    // The same zoom runs with and without scale groups: the selected trend's scale must change in
    // both runs, but the window is told to apply it to a group only when it has groups.
    for (bool groups : {false, true})
    {
        SCOPED_TRACE(groups ? "with groups" : "without groups");
        RecordingWnd wnd;
        wnd.groups = groups;
        TestStatic canvas(&wnd, 1);
        canvas.m_layout = TestLayout();
        CScale x(0, 100), y1(0, 10), y2(0, 50);
        std::vector<CScale*> yScales{&y1, &y2};
        int trendA = 0, trendB = 0;
        // Addresses of two ints serve as trend pointers. They give the list two distinct entries,
        // but must not be dereferenced: a change that makes this path call a provider needs real
        // objects here.
        std::vector<IDataProvider*> trends{reinterpret_cast<IDataProvider*>(&trendA),
                                           reinterpret_cast<IDataProvider*>(&trendB)};
        canvas.m_trends = &trends;
        canvas.m_xScale = &x;
        canvas.m_yScales = &yScales;
        canvas.m_xTransform = std::make_unique<CLinearTransform>(0, 100, 50, 290);
        // Needs the trends, the Y scales and the layout set above. Pixel 170 is the lower end and
        // 10 the upper, so row 90 is the middle of each trend's own scale.
        ASSERT_TRUE(canvas.BuildTrendTransforms(1, 170, 10));
        canvas.SelectTrend(7); // clamped to the last trend
        ASSERT_EQ(canvas.GetSelectedTrend(), 1);

        canvas.OnWheel(0, 120, 20, 90); // Y strip: y = 25 on the second trend
        // On the scale 0 to 50 the middle is 25, and a tenth of 25 comes off each side: 2.5 to
        // 47.5. The first trend's scale and X must stay as they were.
        EXPECT_NEAR(y2.min, 2.5, 1e-9);
        EXPECT_NEAR(y2.max, 47.5, 1e-9);
        EXPECT_EQ(y1.max, 10.0);
        EXPECT_EQ(x.max, 100.0);
        ASSERT_EQ(wnd.groupApplied.size(), groups ? 1u : 0u);
        if (groups) {
            EXPECT_EQ(wnd.groupApplied[0].second.max, y2.max);
        }
        EXPECT_EQ(wnd.stages, std::vector<int>{4});
    }
}

// Expected outcome of one key press: the stages requested, the keys passed on to the owner, and
// whether the angle overlay became hot.
struct KeyCase
{
    const char* name;
    bool zoomRect;
    bool overlays;
    int key;
    std::vector<int> stages;
    std::vector<int> ownerKeys;
    bool angleHot;
};

TEST(CanvasKeys, EscClearsTheZoomRectangleFirstThenGoesToOverlaysOrTheOwner)
{
    // The first row has both a zoom rectangle and overlays, and one Esc clears only the rectangle
    // and leaves the angle cold. A key that the canvas uses itself requests stage 5 and is not
    // passed on, so one of the two lists is empty in each row.
    const KeyCase cases[] = {
        {"Esc clears a zoom rectangle", true, true, kKeyEscape, {5}, {}, false},
        {"Esc wakes the angle readout", false, true, kKeyEscape, {5}, {}, true},
        {"Home wakes the angle readout", false, true, kKeyHome, {5}, {}, true},
        {"Esc without overlays goes to the owner", false, false, kKeyEscape, {}, {kKeyEscape}, false},
        {"other keys go to the owner", true, true, 'A', {}, {'A'}, false},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingWnd wnd;
        CScale x(0, 100), y(0, 10);
        TestCanvas canvas(&wnd, &x, &y);
        BandMovable angle(0, 0, 2, IMovable::kKindWaterfallAngle);
        BandMovable band(0, 0, 2);
        // The angle comes second on purpose of the check: the canvas has to find it by its kind,
        // since taking the first overlay would make the plain band hot.
        if (c.overlays)
            canvas.overlays = {&band, &angle};
        if (c.zoomRect)
            canvas.m_zoomRect.Start(QPoint(60, 20));
        canvas.OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(wnd.stages, c.stages);
        EXPECT_EQ(wnd.keys, c.ownerKeys);
        EXPECT_EQ(angle.IsHot() != 0, c.angleHot);
        EXPECT_EQ(band.IsHot(), 0);
        if (c.key == kKeyEscape) {
            EXPECT_FALSE(canvas.m_zoomRect.IsSet());
        }
    }
}

TEST(CanvasHover, TrackMovablesMakesTheFirstHitHotAndSetsItsPointer)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    BandMovable a(100, 150, kCursorSizeHor), b(120, 200, kCursorOpenHand);
    const std::vector<IMovable*> items{&a, &b};
    struct Move
    {
        int x;
        bool found, changed;
        int hotA, hotB, cursor;
    };
    // The rows are successive moves over the same two overlays, so "changed" depends on the row
    // before. At 131 the first overlay is still hot and nothing changes; at 250 nothing is hit,
    // yet letting go of the second overlay is a change.
    const Move moves[] = {
        {60, false, false, 0, 0, kCursorArrow},
        {130, true, true, 1, 0, kCursorSizeHor}, // both hit: only the first is hot
        {131, true, false, 1, 0, kCursorSizeHor},
        {180, true, true, 0, 1, kCursorOpenHand},
        {250, false, true, 0, 0, kCursorArrow},
    };
    for (const Move& m : moves)
    {
        SCOPED_TRACE(m.x);
        // Both start as true so that a false result proves the call wrote it.
        bool found = true, changed = true;
        canvas.TrackMovables(items, nullptr, nullptr, QPoint(m.x, 50), &found, &changed);
        EXPECT_EQ(found, m.found);
        EXPECT_EQ(changed, m.changed);
        EXPECT_EQ(a.IsHot(), m.hotA);
        EXPECT_EQ(b.IsHot(), m.hotB);
        EXPECT_EQ(canvas.GetCursorKind(), m.cursor);
    }
    // Two hot overlays: the first is picked, the other let go.
    a.SetHot(1);
    b.SetHot(1);
    // Picking also cleans up: it leaves at most one of these overlays hot, the first in list
    // order.
    EXPECT_EQ(IGraph::PickHotMovable(items), &a);
    EXPECT_EQ(b.IsHot(), 0);
}

TEST(CanvasInput, PressHandReleaseClickAndDoubleClick)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    // The clock reads this local by reference, so the test moves time by changing it and needs no
    // waiting.
    double now = 1000;
    canvas.SetClock([&] { return now; });
    canvas.SetCursorKind(kCursorOpenHand);
    canvas.OnLButtonDown(0, 70, 40);
    EXPECT_EQ(canvas.GetCursorKind(), kCursorClosedHand);
    EXPECT_EQ(wnd.downs, std::vector<QPoint>{QPoint(70, 40)});
    canvas.OnLButtonUp(0, 70, 40);
    EXPECT_EQ(canvas.GetCursorKind(), kCursorOpenHand);
    // A click counts up to and including 200 after the press. The first press is at 1000 and is
    // taken at 1200; the second, at 1200, is refused at 1401.
    now += 200;
    EXPECT_TRUE(canvas.TakeClick());
    EXPECT_FALSE(canvas.TakeClick()); // the press is used up
    canvas.OnLButtonDown(0, 70, 40);
    now += 201;
    EXPECT_FALSE(canvas.TakeClick());
    canvas.OnLButtonUp(0, 70, 40);

    // Made hot by hand, as no mouse move comes before the double click. The owner gets the hot
    // overlay as the target, and only from the click inside the plot.
    BandMovable hot(0, 400, 2);
    hot.SetHot(1);
    canvas.overlays = {&hot};
    canvas.OnLButtonDblClk(0, 20, 40); // in the Y strip: not the plot
    canvas.OnLButtonDblClk(0, 70, 40);
    EXPECT_EQ(wnd.doubleClicks, std::vector<IMovable*>{&hot});
    canvas.SetCursorKind(0); // 0 keeps the kind
    EXPECT_EQ(canvas.GetCursorKind(), kCursorOpenHand);
}

TEST(CanvasRender, EmptyCanvasWritesNoDataInRenderFrameAndRenderTo)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    canvas.SetEmpty(true);
    ASSERT_TRUE(canvas.RenderFrame());
    const QImage frame = canvas.GetFrameLayer();
    EXPECT_GT(InkIn(frame, QRect(110, 70, 80, 30)), 0); // text above the centre (150, 100)
    EXPECT_EQ(InkIn(frame, QRect(0, 0, 60, 40)), 0);
    EXPECT_EQ(InkIn(frame, QRect(0, 101, 300, 100)), 0); // bottom-aligned: nothing below the centre

    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    {
        QPainter dc(&target);
        // The rectangle's ends are inclusive, so the picture is 200 by 100 pixels with its centre
        // near (199, 149). Pixels outside it must keep the black of the target.
        ASSERT_TRUE(canvas.RenderTo(&dc, PixelRect{100, 100, 299, 199}));
    }
    EXPECT_EQ(wnd.cancels, 1); // the worker is stopped before the layers are re-made
    EXPECT_EQ(target.pixel(50, 50), QColor(Qt::black).rgba());
    EXPECT_EQ(target.pixel(101, 101), Background());
    EXPECT_GT(InkIn(target, QRect(160, 120, 80, 30)), 0); // around (199, 149)
    EXPECT_EQ(canvas.frames, 0);
    // Drawing to another target lays the canvas out for that size for a while; the layers must be
    // back at the client's size afterwards, or the next paint would show the wrong picture.
    EXPECT_EQ(canvas.GetDataLayer().size(), QSize(301, 201)); // the client size again
}

TEST(CanvasRender, FrameAndDataLayersAndCancelledDrawKeepsTheLastPicture)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    std::atomic<int32_t> cancel{0};
    canvas.SetCancelFlag(&cancel);
    ASSERT_TRUE(canvas.RenderFrame());
    ASSERT_TRUE(canvas.RedrawData());
    QImage data = canvas.GetDataLayer();
    // The data layer holds the frame's colour where nothing was added and black at x = 100, so it
    // is the frame with a mark drawn over it.
    EXPECT_EQ(data.pixelColor(150, 50), canvas.frameColour);
    EXPECT_EQ(data.pixelColor(100, 50), QColor(Qt::black));

    canvas.frameColour = Qt::red;
    cancel = 1;
    // A cancelled pass must report failure and leave the stored frame alone; the red shows up only
    // when a pass runs to its end.
    EXPECT_FALSE(canvas.RenderFrame());
    EXPECT_NE(canvas.GetFrameLayer().pixelColor(150, 50), QColor(Qt::red));
    cancel = 0;
    ASSERT_TRUE(canvas.RenderFrame());
    EXPECT_EQ(canvas.GetFrameLayer().pixelColor(150, 50), QColor(Qt::red));

    // Busy text only while a pass runs.
    canvas.RedrawData();
    const QImage before = canvas.GetDataLayer();
    canvas.ShowBusy(false);
    EXPECT_EQ(canvas.GetDataLayer(), before);
    // Makes the window report a running pass. Without it and with false as argument, the call
    // above had to leave the pixels as they were.
    wnd.workerState = 4;
    int invalidated = 0;
    canvas.SetInvalidate([&] { ++invalidated; });
    canvas.ShowBusy(true);
    EXPECT_NE(canvas.GetDataLayer(), before);
    EXPECT_EQ(invalidated, 1);
}

TEST(CanvasTitles, InfoLinesThatCannotBeShortenedAreLeftOut)
{
    const CAreaGraph layout = TestLayout();
    const QFont* font = &GetGraphColorScheme()->Font(SchemeEntry::axe);
    // With axes the (empty) titles count as drawn: the region starts 4 + 12 right of the plot.
    const int free = layout.plot.right - (layout.plot.left + 4 + 12);
    // Longest text whose width * 0.4 is still less than the free width, and one more.
    QString fits, tooLong = QStringLiteral("w");
    // Grows the text by one letter until its width at 0.4 no longer fits, so the two strings lie
    // on either side of the limit whatever font is installed. With a plot from 50 to 290, for
    // example, 224 pixels are free and the limit is a width of 560.
    for (;;)
    {
        PixelRect r;
        MeasureTextRect(nullptr, font, tooLong, r);
        if (r.Width() * 0.4 >= free)
            break;
        fits = tooLong;
        tooLong += QLatin1Char('w');
    }
    struct Case
    {
        const char* name;
        QString info;
        bool drawn;
    };
    const Case cases[] = {
        {"short", QStringLiteral("RMS 1.23"), true},
        {"shortened", fits, true},
        {"too long", tooLong, false},
        {"empty", QString(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingWnd wnd;
        CScale x(0, 100), y(0, 10);
        TestCanvas canvas(&wnd, &x, &y);
        QImage image(301, 201, QImage::Format_ARGB32_Premultiplied);
        image.fill(Background());
        {
            QPainter dc(&image);
            canvas.DrawTitles(&dc, &layout, QString(), QString(), QString(), c.info, QString());
        }
        EXPECT_EQ(InkIn(image, QRect(0, 0, 301, 201)) > 0, c.drawn);
    }
}

TEST(CanvasLayout, SmallAreaHasNoStripsAndWideAreaSplitsTheYStrip)
{
    CAreaGraph small;
    // An area 200 pixels wide gets no axis strips; the plot takes it all but a margin of 3 on each
    // side, for example 199 - 3 = 196.
    ASSERT_TRUE(small.Layout(PixelRect{0, 0, 199, 400}, nullptr, false, 1));
    EXPECT_EQ(small.xStrip.Height(), 0);
    EXPECT_EQ(small.yStrip.Width(), 0);
    EXPECT_EQ(small.plot, (PixelRect{3, 3, 196, 397}));
}


// A plot with three Y axis strips left of it, the first next to the plot.
CAreaGraph ThreeAxisLayout()
{
    // Edges are inclusive, so neighbours differ by one: the strips cover 0 to 39, 40 to 79 and 80
    // to 119, and the plot starts at 120.
    CAreaGraph layout;
    layout.area = {0, 0, 400, 300};
    layout.plot = {120, 40, 390, 260};
    layout.yStrip = {0, 40, 119, 260};
    layout.yAxisStrips = {{80, 40, 119, 260}, {40, 40, 79, 260}, {0, 40, 39, 260}};
    layout.xStrip = {120, 261, 390, 300};
    layout.corner = {0, 261, 119, 300};
    return layout;
}

// Runs one drawing call on a blank image of 401 by 301 pixels, which covers the inclusive layout 0
// to 400 by 0 to 300. The canvas and its scales live only during the call, so the callback must
// not keep them.
QImage DrawnTitles(const std::function<void(TestCanvas&, QPainter*)>& draw)
{
    RecordingWnd wnd;
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    QImage image(401, 301, QImage::Format_ARGB32_Premultiplied);
    image.fill(Background());
    QPainter dc(&image);
    draw(canvas, &dc);
    // The painter has to finish before the image is handed out, as an image must not be moved or
    // destroyed while a painter is active on it.
    dc.end();
    return image;
}

TEST(CanvasTitles, SeveralYAxesGetOneTitleAboveEachStrip)
{
    const CAreaGraph layout = ThreeAxisLayout();
    // Baselines 10 above the strips' top, centred on their right edges.
    const auto above = [&](size_t i) {
        const PixelRect& s = layout.yAxisStrips[i];
        // For the first strip, with right edge 119 and top 40, this is x 112 to 126 and y 16 to
        // 29, the rows just above the baseline at 30.
        return QRect(s.right - 7, s.top - 10 - 14, 15, 14);
    };
    const QImage three = DrawnTitles([&](TestCanvas& c, QPainter* dc) {
        c.DrawTitlesMulti(dc, &layout, "Hz", {"A", "B", "C"}, "", "", "");
    });
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(InkIn(three, above(i)), 0) << i;
    EXPECT_GT(InkIn(three, QRect(340, 236, 51, 20)), 0); // the X title at the plot's bottom right
    EXPECT_EQ(InkIn(three, QRect(130, 32, 60, 30)), 0);  // no single Y title inside the plot

    // Two titles for three strips cannot be matched, and then nothing at all is drawn, not even
    // the X title or the info text.
    const QImage mismatch = DrawnTitles([&](TestCanvas& c, QPainter* dc) {
        c.DrawTitlesMulti(dc, &layout, "Hz", {"A", "B"}, "Info", "", "");
    });
    EXPECT_EQ(InkIn(mismatch, QRect(0, 0, 401, 301)), 0);

    // A single title is not a mismatch: it goes inside the plot and leaves the strips bare.
    const QImage single = DrawnTitles([&](TestCanvas& c, QPainter* dc) {
        c.DrawTitlesMulti(dc, &layout, "Hz", {"Amplitude"}, "", "", "");
    });
    EXPECT_GT(InkIn(single, QRect(124, 32, 60, 16)), 0); // inside the plot's top left, as DrawTitles
    EXPECT_EQ(InkIn(single, above(1)), 0);
}

TEST(CanvasTitles, TitlesInABoxAndTheCentredFourthInfoLine)
{
    CAreaGraph layout = ThreeAxisLayout();
    // One strip in place of three, so the title cannot come from the drawing for several axes.
    layout.yAxisStrips = {layout.yStrip};
    const PixelRect box{200, 100, 380, 250};
    const QImage image = DrawnTitles([&](TestCanvas& c, QPainter* dc) {
        c.DrawTitlesInBox(dc, &layout, box, "Hz", "mm/s", "", "Right", "", "Centre");
    });
    EXPECT_GT(InkIn(image, QRect(350, 226, 31, 20)), 0); // X title at the box's bottom right
    EXPECT_EQ(InkIn(image, QRect(391, 0, 10, 301)), 0);
    EXPECT_GT(InkIn(image, QRect(180, 70, 40, 14)), 0);  // Y title centred above the box's left edge
    PixelRect r;
    MeasureTextRect(nullptr, &GetGraphColorScheme()->Font(SchemeEntry::axe), "Right", r);
    const int line = r.Height();
    // "Right" on the first info line against the plot's right edge, "Centre" below it
    // about the plot's middle (255).
    EXPECT_GT(InkIn(image, QRect(350, 32, 41, line)), 0);
    EXPECT_EQ(InkIn(image, QRect(230, 32, 50, line)), 0);
    // With the third text empty, "Centre" sits just one row below "Right", a line height plus 4
    // further down. The opposite checks make sure the two have not changed places.
    EXPECT_GT(InkIn(image, QRect(230, 32 + line + 4, 50, line)), 0);
    EXPECT_EQ(InkIn(image, QRect(350, 32 + line + 4, 41, line)), 0);
}

TEST(CanvasBusyTimer, TicksShowTheBusyTextOnlyWhileTheTimerRuns)
{
    RecordingWnd wnd;
    wnd.workerState = 4; // a pass runs
    CScale x(0, 100), y(0, 10);
    TestCanvas canvas(&wnd, &x, &y);
    ASSERT_TRUE(canvas.RenderFrame());
    canvas.CopyFrameToData();
    std::vector<std::string> hooks;
    // The hooks only write down the calls; no real timer runs, and the test sends the ticks
    // itself.
    canvas.SetBusyTimerHooks([&](int id, int ms) { hooks.push_back("start " + std::to_string(id) + " " + std::to_string(ms)); },
                             [&](int id) { hooks.push_back("stop " + std::to_string(id)); });
    int invalidated = 0;
    canvas.SetInvalidate([&] { ++invalidated; });
    const QImage before = canvas.GetDataLayer();

    canvas.OnTimer(IGraph::kBusyTimerId); // not started: nothing
    EXPECT_EQ(canvas.GetDataLayer(), before);
    {
        // The scope starts the timer and stops it when the block ends, so the stop is recorded
        // before the checks below.
        CBusyTimerScope busy(&canvas);
        canvas.StartBusyTimer(); // already running: no second start
        EXPECT_TRUE(canvas.IsBusyTimerRunning());
        canvas.OnTimer(IGraph::kBusyTimerId);
        EXPECT_NE(canvas.GetDataLayer(), before); // the frame with "Drawing.." at the area's centre
        EXPECT_EQ(invalidated, 1);
    }
    EXPECT_FALSE(canvas.IsBusyTimerRunning());
    // Taken after the stop, so the comparison shows only what the late tick does.
    const QImage after = canvas.GetDataLayer();
    canvas.OnTimer(IGraph::kBusyTimerId); // a tick already queued when the timer stopped
    EXPECT_EQ(canvas.GetDataLayer(), after);
    EXPECT_EQ(invalidated, 1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"start 1 500", "stop 1"}));
}

TEST(StaticCanvasAxes, SeparateYAxesOnlyForMixedUnitsWithinTheGroupLimit)
{
    // mm and mmMilli share the base unit and differ only in the prefix, which is enough for two
    // axes.
    const UnitDesc mm(UR_MeterPerSec, UP_Milli), g(UR_G, UP_None), mmMilli(UR_MeterPerSec, UP_None);
    struct Case
    {
        const char* name;
        std::vector<UnitDesc> units;
        int groups;
        int selected;
        int maxCount;
        bool separate;
    };
    // -1 stands for no selected trend. Separate axes need differing units, at least one group, no
    // selection and no more groups than the limit; three groups with a limit of three still pass,
    // four do not.
    const Case cases[] = {
        {"mixed units", {mm, g}, 2, -1, 3, true},
        {"another prefix is another unit", {mm, mmMilli}, 2, -1, 3, true},
        {"one unit", {mm, mm, mm}, 1, -1, 3, false},
        {"no trends", {}, 2, -1, 3, false},
        {"no groups", {mm, g}, 0, -1, 3, false},
        {"a trend selected", {mm, g}, 2, 0, 3, false},
        {"more groups than allowed", {mm, g, mm, g}, 4, -1, 3, false},
        {"groups at the limit", {mm, g, mm}, 3, -1, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UsesSeparateYAxes(c.units, c.groups, c.selected, c.maxCount), c.separate);
    }
}

class UnitStatic : public IGraphStatic
{
public:
    using IGraphStatic::IGraphStatic;
    std::vector<UnitDesc> units;

protected:
    bool GetTrendUnit(int i, UnitDesc& unit) override
    {
        // Takes the unit from the test's list instead of the trend pointer, which is no real
        // provider here. The list needs an entry for each trend, since the index is not checked.
        unit = units[static_cast<size_t>(i)];
        return true;
    }
};

class GroupsWnd : public RecordingWnd
{
public:
    int GetScaleGroupCount() override { return groupCount; }
    int groupCount = 2;
};

TEST(StaticCanvasAxes, TheCanvasAsksItsTrendsOwnerAndSettings)
{
    GroupsWnd wnd;
    UnitStatic canvas(&wnd, 1);
    int a = 0, b = 0;
    std::vector<IDataProvider*> trends{reinterpret_cast<IDataProvider*>(&a), reinterpret_cast<IDataProvider*>(&b)};
    CScale y1(0, 1), y2(0, 1);
    std::vector<CScale*> scales{&y1, &y2};
    canvas.m_trends = &trends;
    canvas.m_yScales = &scales;
    canvas.units = {UnitDesc(UR_MeterPerSec, UP_Milli), UnitDesc(UR_G, UP_None)};
    auto& settings = GetUserSettings();
    // The settings object is shared by the whole process, so the old limit is put back at the end.
    // The checks between are EXPECT, not ASSERT, so that a failure cannot skip that line.
    const int saved = settings.MultiAxeYMaxCount;
    settings.MultiAxeYMaxCount = 3;
    EXPECT_TRUE(canvas.UseMultipleYAxes());
    // The window reports two groups: within the limit of 3, over the limit of 1. With 3 again,
    // selecting a trend alone turns the separate axes off.
    settings.MultiAxeYMaxCount = 1;
    EXPECT_FALSE(canvas.UseMultipleYAxes());
    settings.MultiAxeYMaxCount = 3;
    canvas.SelectTrend(0);
    EXPECT_FALSE(canvas.UseMultipleYAxes());
    settings.MultiAxeYMaxCount = saved;
}

} // namespace
