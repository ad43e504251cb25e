// The record canvases' mouse protocol on the spectrum canvas: gestures in, the
// overlay, cursor, zoom and pan effects and the stage requested out.
#include "SpecTestKit.h"

#include "calc/DataRights.h"
#include "graph/Cursors.h"
#include "settings/UserAccounts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Grants every request without looking at it, so that the drags of a case are committed. A Rig
// installs it before its canvas is made and takes it out again in its destructor.
bool AllowAll(RightRequest) { return true; }

// One canvas with a label, a band, a cursor and a line, fresh for every case.
struct Rig
{
    // The canvas and the overlays are handed raw pointers to members of this object, and the clock
    // lambda holds this itself; copying would leave them pointing at the source rig. The right
    // check is a global, so rigs alive at the same time share it.
    Rig()
    {
        SetWriteRightCheck(&AllowAll);
        canvas = std::make_unique<CGraphSpec>(&wnd, 1);
        canvas->m_xScale = &x;
        canvas->m_yScale = &y;
        canvas->m_layout = TestLayout();
        line.samples = PeakSamples(101, 8.0F);
        canvas->m_line = &line;
        canvas->m_dataObject = &cursor;
        cursor.m_owner = &wnd;
        Rebuild();
        canvas->Mouse().SetClock([this] { return now; });
        // With 2.4 pixels per X unit and 16 per Y unit the box starts at pixel (50 + 20 * 2.4, 170
        // - 9 * 16) = (98, 26), so onLabel at (102, 30) lies 4 pixels inside it. The band's edges
        // 60 and 80 fall on pixels 194 and 242, with onBand midway at 218.
        label.Set(QStringLiteral("l"), QStringLiteral("Peak"), CMovableLabel::kStyleBoxOnly, 1, 2, 20.0, 9.0, 90.0,
                  1.0);
        band.m_line = &bandLine;
        band.m_from = 60.0;
        band.m_to = 80.0;
        wnd.overlays = {&label, &band};
    }
    ~Rig() { SetWriteRightCheck(nullptr); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // X 0..100 over pixels 50..290, Y 0..10 over 170..10.
    void Rebuild()
    {
        canvas->m_xTransform = std::make_unique<CLinearTransform>(x.min, x.max, 50, 290);
        canvas->m_yTransform = std::make_unique<CLinearTransform>(y.min, y.max, 170, 10);
    }
    QPoint Px(double vx, double vy) const
    {
        // Rounds to the nearest whole pixel. One pixel is about 0.42 X units, which is why
        // positions read back from the cursor are compared with a tolerance of 0.5.
        return QPoint(static_cast<int>(std::lround(canvas->m_xTransform->ToPixel(vx))),
                      static_cast<int>(std::lround(canvas->m_yTransform->ToPixel(vy))));
    }
    CCanvasMouseProtocol& M() { return canvas->Mouse(); }
    // Before any request this gives 1, the value the cases also expect from an event without
    // effect.
    int LastStage() const { return wnd.stages.empty() ? 1 : wnd.stages.back(); }

    SpecWnd wnd;
    CScale x{0.0, 100.0};
    CScale y{0.0, 10.0};
    FakeSpecLine line;
    CCursorDynamic cursor;
    // Declared after the window, scales, line and cursor it points to, so it is destroyed before
    // them. The label takes the line's address and therefore has to follow the line as well.
    std::unique_ptr<CGraphSpec> canvas;
    CMovableLabelDyn label{&line};
    FixedBandLine bandLine;
    CMovableBand band;
    double now = 1000.0;
    const QPoint onLabel{102, 30};
    const QPoint onBand{218, 130};
};

TEST(MouseProtocol, GesturesOnOverlaysGiveTheirEffectAndStage)
{
    // Supplies the two points of the table; the loop's own rig hides this one. Each of those rigs
    // installs the right check anew, because the one before it removed the check when it was
    // destroyed.
    Rig r;
    enum Gesture
    {
        kClick,     // press and release within 200 ms
        kDrag,      // press, move, release later
        kCtrlDrag,  // the same with Ctrl held
    };
    struct Case
    {
        const char* name;
        QPoint at;
        Gesture gesture;
        int stage;
        int saves;       // label commits
        int bandStores;  // band commits
        bool zoomed;     // the X scale changed
    };
    // The drags go 60 pixels right and 40 down, that is 25 X units and 2.5 Y units. With Ctrl the
    // same path from (102, 30) to (162, 70) spans a zoom rectangle that starts on the label, so
    // the scale changes and nothing is saved.
    const Case cases[] = {
        {"click on a label deselects it", r.onLabel, kClick, 5, 0, 0, false},
        {"drag of a label stores it and reloads", r.onLabel, kDrag, 2, 1, 0, false},
        {"Ctrl bypasses the label: zoom rectangle", r.onLabel, kCtrlDrag, 4, 0, 0, true},
        {"drag of a band stores its edges", r.onBand, kDrag, 2, 0, 1, false},
        {"click on a band", r.onBand, kClick, 5, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        Rig r;
        r.cursor.SetType(kCursorSingle);
        r.M().Move(0, c.at);
        ASSERT_EQ(r.LastStage(), 5) << c.name << ": the hover makes it hot";
        const unsigned ctrl = c.gesture == kCtrlDrag ? unsigned(kFlagCtrl) : 0U;
        const auto press = r.M().LeftPress(kFlagLeftButton | ctrl, c.at);
        EXPECT_TRUE(press.capture) << c.name;
        const QPoint to = c.at + QPoint(60, 40);
        if (c.gesture != kClick)
        {
            r.now += 300.0;
            r.M().Move(kFlagLeftButton | ctrl, to);
        }
        else
        {
            r.now += 150.0;
        }
        // Read after the hover, the press and the move, so that the difference below counts the
        // cancel of the release alone.
        const int cancels = r.wnd.cancels;
        const auto release = r.M().LeftRelease(ctrl, c.gesture == kClick ? c.at : to);
        EXPECT_EQ(release.stage, c.stage) << c.name;
        EXPECT_EQ(r.LastStage(), c.stage) << c.name;
        EXPECT_EQ(r.wnd.cancels, cancels + 1) << c.name << ": the worker is cancelled first";
        EXPECT_EQ(r.line.saves, c.saves) << c.name;
        EXPECT_EQ(r.bandLine.stores, c.bandStores) << c.name;
        EXPECT_EQ(r.x.max != 100.0, c.zoomed) << c.name;
        EXPECT_EQ(r.label.IsSelected(), 0) << c.name;
        EXPECT_EQ(r.band.IsSelected(), 0) << c.name;
        // The cursor stays where it was: the overlays took the press.
        EXPECT_DOUBLE_EQ(r.cursor.GetX(), 0.0) << c.name;
        // Holds for the label drag alone. The exact place is left open, since a dragged box is
        // centred on the pointer and so depends on its measured width.
        if (c.gesture == kDrag && c.saves)
        {
            EXPECT_NE(r.label.m_boxX, 20.0) << c.name;
        }
    }
}

TEST(MouseProtocol, BandsTakeNoHoverUnderTheBandCursorOrStacked)
{
    struct Case
    {
        int cursorType;
        bool stacked;
        bool hot;
    };
    for (const Case c : {Case{kCursorSingle, false, true}, Case{kCursorBand, false, false},
                         Case{kCursorSingle, true, false}, Case{kCursorNone, false, true}})
    {
        Rig r;
        r.cursor.SetType(c.cursorType);
        r.wnd.stacked = c.stacked;
        r.M().Move(0, r.onBand);
        EXPECT_EQ(r.band.IsHot() != 0, c.hot) << c.cursorType << c.stacked;
        EXPECT_EQ(r.wnd.stages.size(), c.hot ? 1U : 0U) << c.cursorType << c.stacked;
    }
    // A band that was hot when the band cursor came loses its hot state.
    Rig r;
    r.M().Move(0, r.onBand);
    ASSERT_TRUE(r.band.IsHot());
    r.cursor.SetType(kCursorBand);
    // Pixel 219 is still well inside 194..242, so the hot state is lost through the new cursor
    // type and not by leaving the band.
    r.M().Move(0, r.onBand + QPoint(1, 0));
    EXPECT_FALSE(r.band.IsHot());
    EXPECT_EQ(r.LastStage(), 5);
}

TEST(MouseProtocol, ZoomRectanglesZoomResetOrDoNothing)
{
    struct Case
    {
        const char* name;
        QPoint from;
        QPoint to;
        int stage;
        bool automatic;
        double xMin;
        double xMax;
    };
    // The first drag is sqrt(8 * 8 + 6 * 6) = 10 pixels long and still too short; the second is
    // 100 wide but 10 high. In the fourth, pixels 74 and 170 are (74 - 50) / 2.4 = 10 and 50 on X.
    // The last starts at y 180, below the plot's bottom at 170, where a height of 5 pixels is no
    // obstacle.
    const Case cases[] = {
        {"10 pixels: no zoom", {100, 100}, {108, 106}, 5, false, 0.0, 100.0},
        {"wide but flat", {100, 100}, {200, 110}, 5, false, 0.0, 100.0},
        {"right-bottom to left-top: automatic", {250, 150}, {100, 50}, 3, true, 0.0, 100.0},
        {"a rectangle zooms both", {74, 50}, {170, 130}, 4, false, 10.0, 50.0},
        {"from the X strip: X only", {74, 180}, {170, 185}, 4, false, 10.0, 50.0},
    };
    for (const Case& c : cases)
    {
        Rig r;
        r.wnd.overlays.clear();
        r.M().LeftPress(kFlagLeftButton, c.from);
        r.now += 400.0;
        r.M().Move(kFlagLeftButton, c.to);
        const auto release = r.M().LeftRelease(0, c.to);
        EXPECT_EQ(release.stage, c.stage) << c.name;
        EXPECT_EQ(r.x.isAuto != 0, c.automatic) << c.name;
        EXPECT_NEAR(r.x.min, c.xMin, 1e-9) << c.name;
        EXPECT_NEAR(r.x.max, c.xMax, 1e-9) << c.name;
        EXPECT_FALSE(r.canvas->m_zoomRect.IsSet()) << c.name;
        // A drag from the X strip leaves Y alone.
        if (c.from.y() > 170)
        {
            EXPECT_DOUBLE_EQ(r.y.min, 0.0) << c.name;
            EXPECT_DOUBLE_EQ(r.y.max, 10.0) << c.name;
        }
    }
}

TEST(MouseProtocol, WheelKeepsAZeroMinimumOnTheSpectrum)
{
    struct Case
    {
        double min;
        double max;
        double at;
        int delta;
        double newMin;
        double newMax;
    };
    const Case cases[] = {{0.0, 100.0, 50.0, 120, 0.0, 95.0},
                          {10.0, 110.0, 60.0, 120, 15.0, 105.0},
                          {10.0, 110.0, 60.0, -120, 5.0, 115.0},
                          {10.0, 110.0, 60.0, 119, 10.0, 110.0}};
    for (const Case& c : cases)
    {
        Rig r;
        // The canvas points to r.x, so the assignment reaches its scale, but the transform keeps
        // the old limits until Rebuild; Px has to come after that.
        r.x = CScale(c.min, c.max);
        r.Rebuild();
        const QPoint p = r.Px(c.at, 5.0);
        const auto effects = r.M().Wheel(0, c.delta, p);
        EXPECT_NEAR(r.x.min, c.newMin, 1e-9) << c.min << " " << c.delta;
        EXPECT_NEAR(r.x.max, c.newMax, 1e-9) << c.min << " " << c.delta;
        // Integer division: 119 / 120 is 0, so less than a whole notch changes nothing and gives
        // stage 1, while -120 / 120 is -1 and counts.
        EXPECT_EQ(effects.stage, c.delta / 120 != 0 ? 4 : 1);
    }
    // In the Y strip only Y; the Y minimum 0 stays as well.
    Rig r;
    r.M().Wheel(0, 120, QPoint(20, 90));
    EXPECT_DOUBLE_EQ(r.x.max, 100.0);
    EXPECT_DOUBLE_EQ(r.y.min, 0.0);
    EXPECT_NEAR(r.y.max, 9.5, 1e-9);
}

// In worker state 2 a move is dropped whole: no hot state, no stage, and the result says ignored.
// The same move repeated in state 1 shows that the state alone made the difference.
TEST(MouseProtocol, MovesWhileBusyAreIgnoredUntilThePassEnds)
{
    Rig r;
    r.wnd.workerState = 2;
    const auto busy = r.M().Move(0, r.onLabel);
    EXPECT_TRUE(busy.ignored);
    EXPECT_FALSE(r.label.IsHot());
    EXPECT_TRUE(r.wnd.stages.empty());
    r.wnd.workerState = 1;
    r.M().Move(0, r.onLabel);
    EXPECT_TRUE(r.label.IsHot());
    EXPECT_EQ(r.canvas->GetCursorKind(), kCursorOpenHand);
    EXPECT_EQ(r.wnd.stages, std::vector<int>{5});
    // Nothing changes on the next move inside the label: no request.
    r.M().Move(0, r.onLabel + QPoint(1, 0));
    EXPECT_EQ(r.wnd.stages.size(), 1U);
}

TEST(MouseProtocol, CursorFollowsPressAndDragAndReportsOnRelease)
{
    Rig r;
    r.wnd.overlays.clear();
    r.cursor.SetType(kCursorSingle);
    r.M().LeftPress(kFlagLeftButton, r.Px(40.0, 5.0));
    EXPECT_EQ(r.LastStage(), 5);
    EXPECT_TRUE(r.cursor.IsHot());
    const double first = r.cursor.GetX();
    EXPECT_NEAR(first, 40.0, 0.5);
    r.M().Move(kFlagLeftButton, r.Px(70.0, 5.0));
    EXPECT_GT(r.cursor.GetX(), first);
    // Taken after the move, whose own requests would otherwise count too; the release must add
    // exactly one.
    const size_t requests = r.wnd.stages.size();
    const auto release = r.M().LeftRelease(0, r.Px(70.0, 5.0));
    // The cursor is drawn again where the bar says: the owner's bar update may
    // have stopped the pass still drawing it.
    EXPECT_EQ(release.stage, 5);
    EXPECT_EQ(r.wnd.stages.size(), requests + 1);
    EXPECT_FALSE(r.cursor.IsHot());
    EXPECT_FALSE(r.cursor.IsSelected());
    ASSERT_FALSE(r.wnd.cursorBarSenders.empty());
    EXPECT_EQ(r.wnd.cursorBarSenders.back(), &r.cursor);
    // A release without a press is ignored.
    EXPECT_TRUE(r.M().LeftRelease(0, r.Px(70.0, 5.0)).ignored);
}

// A tap: press and release at one place without a move in between; the
// release asks for the cursor's drawing after the bar was updated.
TEST(MouseProtocol, ATappedCursorIsDrawnAgainAfterTheBarUpdate)
{
    Rig r;
    r.wnd.overlays.clear();
    r.cursor.SetType(kCursorSingle);
    r.M().LeftPress(kFlagLeftButton, r.Px(30.0, 5.0));
    ASSERT_EQ(r.wnd.stages, std::vector<int>{5});
    const size_t bars = r.wnd.cursorBarSenders.size();
    const auto release = r.M().LeftRelease(0, r.Px(30.0, 5.0));
    EXPECT_EQ(release.stage, 5);
    EXPECT_EQ(r.wnd.stages, (std::vector<int>{5, 5}));
    EXPECT_EQ(r.wnd.cursorBarSenders.size(), bars + 1);
    EXPECT_NEAR(r.cursor.GetX(), 30.0, 0.5);
}

TEST(MouseProtocol, StackedPressSelectsTheLine)
{
    Rig r;
    r.wnd.stacked = true;
    r.wnd.overlays.clear();
    r.M().LeftPress(kFlagLeftButton, QPoint(100, 100));
    EXPECT_EQ(r.line.selections, 1);
    EXPECT_EQ(r.wnd.cursorBarRefreshes, 1);
    EXPECT_EQ(r.LastStage(), 5);
}

TEST(MouseProtocol, MiddleDragPansTheScales)
{
    struct Case
    {
        QPoint from;
        QPoint to;
        double xMin;
        double yMin;
    };
    // 2.4 pixels per Hz and 16 per unit: 24 pixels right is 10 Hz less.
    const Case cases[] = {{{100, 100}, {124, 116}, -10.0, 1.0},  // plot: both
                          {{100, 180}, {124, 196}, -10.0, 0.0},  // X strip
                          {{20, 100}, {44, 116}, 0.0, 1.0}};     // Y strip
    for (const Case& c : cases)
    {
        Rig r;
        r.M().MiddlePress(kFlagMiddleButton, c.from);
        const auto moved = r.M().Move(kFlagMiddleButton, c.to);
        EXPECT_EQ(moved.stage, 4);
        // Y pixels grow downwards, so 16 pixels down raise the Y minimum by 1, while 24 pixels
        // right lower the X minimum by 10. A drag that starts in a strip leaves the other axis at
        // 0.
        EXPECT_NEAR(r.x.min, c.xMin, 1e-9) << c.from.x() << "," << c.from.y();
        EXPECT_NEAR(r.y.min, c.yMin, 1e-9) << c.from.x() << "," << c.from.y();
        r.M().MiddleRelease(0, c.to);
        EXPECT_FALSE(r.canvas->m_pan.active);
    }
    // Left Shift with the middle button belongs to the owner's window move.
    Rig r;
    r.M().MiddlePress(kFlagMiddleButton, QPoint(100, 100));
    EXPECT_EQ(r.M().Move(kFlagMiddleButton | kFlagShift, QPoint(150, 150)).stage, 1);
    EXPECT_DOUBLE_EQ(r.x.min, 0.0);
}

TEST(MouseProtocol, ContextMenuGetsTheHotOverlay)
{
    Rig r;
    r.M().Move(0, r.onLabel);
    r.canvas->ShowContextMenu(0, r.onLabel.x(), r.onLabel.y());
    EXPECT_EQ(r.wnd.menuOverlay, &r.label);
}

} // namespace
