/*
 * Checks how mouse drags and the zoom dialog turn into new axis ranges, and how panes and depth
 * markers are placed in pixels. A drag belongs to the region it starts in: the plot, the strip
 * along one axis, or the corner. Its pixels are converted through the axis transforms and the
 * result is written into the caller's scales. The dialog pages instead keep what the user typed to
 * themselves until it is accepted. The depth marker reacts to the pointer's distance and passes a
 * click on to its line and window.
 */
#include "CanvasTestKit.h"
#include "support/PinnedLocale.h"

#include "calc/ProviderLine.h"
#include "common/NumberText.h"
#include "graph/ZoomModel.h"
#include "graph/ZoomPan.h"
#include "platform/Locale.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct DragCase
{
    const char* name;
    QPoint start, end;
    // What Apply returns. True does not by itself mean that a range changed, as the narrow drag
    // shows.
    bool result;
    bool madeAuto;
    CScale x, y; // range afterwards
};

TEST(ZoomRectApply, DragsSetTheRangesOfTheRegionTheyStartIn)
{
    const CScale x0(0, 100), y0(0, 10);
    // One X unit is 2.4 pixels from x 50, and one Y unit is 16 pixels up from y 170. So x 98 and
    // 194 give 48 / 2.4 = 20 and 144 / 2.4 = 60, while y 26 and 106 give 144 / 16 = 9 and 64 / 16
    // = 4.
    const DragCase cases[] = {
        {"14 pixels or less zooms nothing", {100, 50}, {110, 60}, false, false, x0, y0},
        {"just over 14 pixels but narrow", {100, 50}, {110, 100}, true, false, x0, y0},
        {"right-bottom to left-top: automatic", {280, 160}, {100, 50}, true, true, x0, y0},
        {"in the plot", {98, 26}, {194, 106}, true, false, CScale(20, 60), CScale(4, 9)},
        {"dragged backwards in x only", {194, 26}, {98, 106}, true, false, CScale(20, 60), CScale(4, 9)},
        {"end outside is clamped into the plot", {98, 26}, {400, 106}, true, false, CScale(20, 100), CScale(4, 9)},
        {"X strip start changes X only", {98, 180}, {194, 60}, true, false, CScale(20, 60), y0},
        {"Y strip start changes Y only", {20, 26}, {30, 106}, true, false, x0, CScale(4, 9)},
        {"corner start ending right of it zooms X", {20, 180}, {98, 190}, true, false, CScale(0, 20), y0},
    };
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CAreaGraph layout = TestLayout();
        CLinearTransform tx(0, 100, 50, 290), ty(0, 10, 170, 10);
        CScale x = x0, y = y0;
        ZoomRect rect;
        rect.Start(c.start);
        // The end is set directly, without UpdateEnd, so Apply itself has to clamp it: 400 becomes
        // 290, which is 100 on the X axis.
        rect.endX = c.end.x();
        rect.endY = c.end.y();
        bool madeAuto = false;
        EXPECT_EQ(rect.Apply(&tx, &ty, &layout, &x, &y, &madeAuto, false, false), c.result);
        EXPECT_EQ(madeAuto, c.madeAuto);
        // The automatic drag sets only the flags here; the numbers stay at the old range.
        EXPECT_EQ(x.isAuto, c.madeAuto ? 1 : 0);
        EXPECT_EQ(y.isAuto, c.madeAuto ? 1 : 0);
        EXPECT_NEAR(x.min, c.x.min, 1e-9);
        EXPECT_NEAR(x.max, c.x.max, 1e-9);
        EXPECT_NEAR(y.min, c.y.min, 1e-9);
        EXPECT_NEAR(y.max, c.y.max, 1e-9);
        EXPECT_FALSE(rect.IsSet()); // no rectangle is left behind
    }
}

TEST(ZoomRectUpdateEnd, TheEndStaysInTheRegionOfTheStart)
{
    struct Case
    {
        const char* name;
        QPoint start, point, end;
    };
    // The plot covers x 50 to 290 and y 10 to 170. From a strip the end is held one pixel outside
    // it, at y 171 or x 49, so that it cannot slip into the plot. From the corner this happens
    // once the pointer is to the right: {120, 40} goes to y 171, but {10, 40} stays.
    const Case cases[] = {
        {"plot", {100, 50}, {400, -20}, {290, 10}},
        {"X strip", {100, 180}, {120, 60}, {120, 171}},
        {"Y strip", {20, 50}, {200, 400}, {49, 170}},
        {"corner, inside it", {20, 180}, {30, 190}, {30, 190}},
        {"corner, left of the plot", {20, 180}, {10, 40}, {10, 40}},
        {"corner, right of it", {20, 180}, {120, 40}, {120, 171}},
        {"outside every region", {295, 5}, {400, 400}, {400, 400}},
    };
    const CAreaGraph layout = TestLayout();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZoomRect rect;
        rect.Start(c.start);
        rect.UpdateEnd(c.point, &layout);
        EXPECT_EQ(QPoint(rect.endX, rect.endY), c.end);
    }
}

TEST(PanMove, ShiftsTheRangesByThePointerDistanceInItsZone)
{
    struct Case
    {
        const char* name;
        QPoint start, point;
        int zone;
        CScale x, y;
    };
    // The range moves against the pointer, so that the picture goes along with it. 24 pixels to
    // the left are 24 / 2.4 = 10 units and raise X by 10; 16 pixels down are one unit and raise Y
    // by 1.
    const Case cases[] = {
        {"area, left by 10 units", {150, 90}, {126, 90}, 3, CScale(10, 110), CScale(0, 10)},
        {"area, down by one unit", {150, 90}, {150, 106}, 3, CScale(0, 100), CScale(1, 11)},
        {"X strip ignores y", {150, 180}, {126, 196}, 1, CScale(10, 110), CScale(0, 10)},
        {"Y strip ignores x", {20, 90}, {44, 106}, 2, CScale(0, 100), CScale(1, 11)},
    };
    const CAreaGraph layout = TestLayout();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLinearTransform tx(0, 100, 50, 290), ty(0, 10, 170, 10);
        CScale x(0, 100), y(0, 10);
        PanState pan;
        ASSERT_TRUE(pan.Begin(&x, &y, &c.start, &layout));
        // Zone 1 moves X, 2 moves Y and 3 moves both.
        EXPECT_EQ(pan.zone, c.zone);
        ASSERT_TRUE(pan.Move(&c.point, &tx, &ty, &x, &y));
        EXPECT_NEAR(x.min, c.x.min, 1e-9);
        EXPECT_NEAR(x.max, c.x.max, 1e-9);
        EXPECT_NEAR(y.min, c.y.min, 1e-9);
        EXPECT_NEAR(y.max, c.y.max, 1e-9);
        pan.End();
        // A pointer move that arrives after the drag has ended is refused.
        EXPECT_FALSE(pan.Move(&c.point, &tx, &ty, &x, &y));
    }
}

TEST(PanMove, LogarithmicAxisKeepsItsFloor)
{
    const CAreaGraph layout = TestLayout();
    CLogarithmTransform tx(1, 1000, 50, 290, 1);
    CLinearTransform ty(0, 10, 170, 10);
    CScale x(1, 1000), y(0, 10);
    PanState pan;
    const QPoint start(150, 90), point(230, 90); // 80 pixels right: one decade
    ASSERT_TRUE(pan.Begin(&x, &y, &start, &layout));
    ASSERT_TRUE(pan.Move(&point, &tx, &ty, &x, &y));
    // A full decade's shift would give 0.1 to 100. The floor of 1 holds the lower end while the
    // upper end still moves, so the span shrinks from three decades to two.
    EXPECT_EQ(x.min, 1.0);
    EXPECT_NEAR(x.max, 100.0, 1e-6);
}

TEST(ZoomDialogModel, InvalidPageKeepsEverythingAndNamesThePage)
{
    CScale freq(0, 100), freqAuto(0, 100), amp(0, 5), ampAuto(0, 5);
    // In these tests 2 stands for manual and 1 for automatic.
    int freqState = 2;
    CZoomDlgModel dlg;
    ASSERT_TRUE(dlg.AddScale("Frequency", &freq, &freqAuto, "Hz", &freqState));
    ASSERT_TRUE(dlg.AddScale("Amplitude", &amp, &ampAuto, "mm/s", nullptr));
    EXPECT_FALSE(dlg.AddScale("none", nullptr, nullptr, "", nullptr));
    auto* page = static_cast<CZoomScaleNumeric*>(dlg.GetPage(0));
    EXPECT_FALSE(page->IsAuto()); // manual state wins over equal ranges
    // Without a state the ranges decide: a scale equal to its automatic range counts as automatic.
    EXPECT_TRUE(dlg.GetPage(1)->IsAuto());

    struct Case
    {
        const char* from;
        const char* to;
        CZoomDlgModel::Result result;
    };
    // The accepted row has to come last. It overwrites freq, and the rows before it check that
    // freq still ends at 100. Equal ends are as invalid as reversed ones or a text that is no
    // number.
    const Case cases[] = {
        {"5", "5", CZoomDlgModel::Result::Invalid},
        {"9", "2", CZoomDlgModel::Result::Invalid},
        {"abc", "2", CZoomDlgModel::Result::Invalid},
        {"2", "9", CZoomDlgModel::Result::Accepted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from);
        page->fromText = c.from;
        page->toText = c.to;
        QString message;
        EXPECT_EQ(dlg.Ok(&message), c.result);
        if (c.result == CZoomDlgModel::Result::Invalid)
        {
            EXPECT_EQ(message, "Scale Frequency is invalid");
            EXPECT_EQ(freq.max, 100.0);
        }
    }
    EXPECT_EQ(freq.min, 2.0);
    EXPECT_EQ(freq.max, 9.0);
    EXPECT_EQ(freqState, 2);
    // Once the dialog is shown its set of pages is closed, even for a scale that would have been
    // taken before.
    dlg.SetShown();
    EXPECT_FALSE(dlg.AddScale("late", &freq, &freqAuto, "", nullptr));
}

TEST(ZoomDialogModel, AutoToggleRestoresTheTypedNumbers)
{
    // Separators pinned: the texts are compared as the user would see them.
    PinnedLocale locale(QStringLiteral(","), QStringLiteral(" "));
    CScale scale(0, 100), autoRange(0, 200);
    int state = 2;
    CZoomScaleNumeric page("X", scale, autoRange, "Hz", &state);
    ASSERT_FALSE(page.IsAuto());
    EXPECT_TRUE(page.EditsEnabled());
    page.fromText = "12,5";
    page.toText = "1 080";
    // Turning automatic on puts the typed texts aside and shows the automatic range. Turning it
    // off brings back the texts themselves, with their comma and grouping space.
    page.SetAuto(true);
    EXPECT_EQ(page.fromText, "0");
    EXPECT_EQ(page.toText, "200");
    EXPECT_FALSE(page.EditsEnabled());
    page.SetAuto(false);
    EXPECT_EQ(page.fromText, "12,5");
    EXPECT_EQ(page.toText, "1 080");
    page.SetAuto(true);
    CScale out;
    // While the page is automatic, Apply hands out the automatic range and not the typed one, and
    // the caller's state ends up at 1.
    page.Apply(&out);
    EXPECT_EQ(out.max, 200.0);
    EXPECT_EQ(state, 1);

    // This page holds numbers instead of texts but puts them aside and restores them in the same
    // way.
    CZoomScaleTime time("Time", CScale(1000, 2000), CScale(0, 5000));
    time.fromValue = 1500;
    time.SetAuto(true);
    EXPECT_EQ(time.fromValue, 0.0);
    time.SetAuto(false);
    EXPECT_EQ(time.fromValue, 1500.0);
    // Start and end are now both 1500, and a span of nothing is not valid.
    time.toValue = 1500;
    EXPECT_FALSE(time.Validate());
}

} // namespace

namespace {

TEST(PaneTransforms, EachPaneMapsTheRangesOntoItsOwnRectangle)
{
    const CScale x(0, 100), y(0, 10);
    const PixelRect front{10, 50, 210, 150}, back{30, 30, 230, 130};
    PaneTransforms panes;
    ASSERT_TRUE(panes.Add(&x, &y, &front, 1, 1, 0, 0));
    // A logarithm cannot start at the range's 0, so the floor takes its place and the axis runs
    // over two decades, from 1 to 100.
    ASSERT_TRUE(panes.Add(&x, &y, &back, 2, 1, 1, 0)); // logarithmic X from a floor of 1
    // Refused panes must not be stored, or the indices of later panes would shift; the count of 2
    // below checks this.
    EXPECT_FALSE(panes.Add(nullptr, &y, &back, 1, 1, 0, 0));
    EXPECT_FALSE(panes.Add(&x, &y, nullptr, 1, 1, 0, 0));
    EXPECT_FALSE(panes.Add(&x, &y, &back, 7, 1, 0, 0)); // no transform of that type
    ASSERT_EQ(panes.Count(), 2u);

    struct Case
    {
        size_t pane;
        double x, y;
        QPointF pixel;
    };
    // On the back pane 10 lies half way between 1 and 100 in logarithm, hence x = 30 + 200 / 2 =
    // 130. Y is linear on both panes, with 0 at the bottom edge.
    const Case cases[] = {
        {0, 0, 0, {10, 150}}, {0, 100, 10, {210, 50}}, {0, 50, 5, {110, 100}},
        {1, 1, 0, {30, 130}}, {1, 100, 10, {230, 30}}, {1, 10, 5, {130, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pane);
        ASSERT_NE(panes.GetX(c.pane), nullptr);
        EXPECT_NEAR(panes.GetX(c.pane)->ToPixel(c.x), c.pixel.x(), 1e-9);
        EXPECT_NEAR(panes.GetY(c.pane)->ToPixel(c.y), c.pixel.y(), 1e-9);
    }
    EXPECT_EQ(*panes.GetRect(1), back);
    // 2 is the first index past the end, and it gives null rather than the last pane.
    EXPECT_EQ(panes.GetX(2), nullptr);
    EXPECT_EQ(panes.GetY(2), nullptr);
    EXPECT_EQ(panes.GetRect(2), nullptr);
    panes.Clear();
    EXPECT_EQ(panes.Count(), 0u);
    EXPECT_EQ(panes.GetX(0), nullptr);
}

class DepthLine : public IProviderLine
{
public:
    void GetInfoText(QString& text) override { text = QStringLiteral("12 01 2020"); }
    bool MakeCurrent() override
    {
        ++madeCurrent;
        return true;
    }
    int madeCurrent = 0;
};

// Records the calls in the order they come in, so that the click test can compare the whole
// sequence.
class DepthWnd : public RecordingWnd
{
public:
    void SyncDataList(unsigned, QPoint) override { calls.push_back("sync"); }
    void PostScalesReady() override { calls.push_back("scales"); }
    void SendTimeToPage() override { calls.push_back("time"); }
    std::vector<std::string> calls;
};

TEST(DepthMarker, ShownNearItsAnchorAndAClickMakesItsSpectrumCurrent)
{
    DepthLine line;
    DepthWnd wnd;
    CZAxeInfo marker(QPoint(100, 100), &wnd, &line);
    EXPECT_EQ(marker.IsEnabled(), 1);
    EXPECT_EQ(marker.GetAnchor(), QPoint(100, 100));
    struct Step
    {
        QPoint point;
        bool changed;
        bool shown;
    };
    // Near means |dx| + |dy| of at most 20 from the anchor, not the straight distance: (95, 85)
    // gives 5 + 15 = 20 and stays shown. The steps build on one another, since the result tells
    // whether the state differs from the step before.
    const Step steps[] = {
        {{130, 100}, false, false}, {{110, 110}, true, true},  // 20 in all: near
        {{95, 85}, false, true},    {{111, 110}, true, false}, // 21: no longer
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.point.x());
        EXPECT_EQ(marker.SetShown(s.point), s.changed);
        EXPECT_EQ(marker.IsShown(), s.shown);
    }

    // The last step left the marker hidden, which the comparison with a blank picture relies on.
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter has a block of its own because it must be finished before the image is read.
        QPainter dc(&image);
        EXPECT_TRUE(marker.Draw(&dc, true)); // not shown: nothing drawn
        EXPECT_FALSE(marker.Draw(&dc, false));
        EXPECT_FALSE(marker.Draw(nullptr, true));
    }
    EXPECT_EQ(image, [] {
        QImage blank(200, 200, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::white);
        return blank;
    }());
    marker.SetShown(QPoint(100, 100));
    {
        QPainter dc(&image);
        EXPECT_TRUE(marker.Draw(&dc, true));
    }
    // Counts the pixels that are not opaque white, with both edges of the rectangle included.
    const auto ink = [&](QRect r) {
        int n = 0;
        for (int yy = r.top(); yy <= r.bottom(); ++yy)
            for (int xx = r.left(); xx <= r.right(); ++xx)
                n += image.pixel(xx, yy) != 0xFFFFFFFF;
        return n;
    };
    EXPECT_GT(ink(QRect(97, 97, 7, 7)), 0);   // the circle about the anchor
    EXPECT_GT(ink(QRect(20, 70, 78, 28)), 20); // the depth text up and left of it
    EXPECT_EQ(ink(QRect(105, 105, 90, 90)), 0);

    auto& settings = GetUserSettings();
    // The settings are shared with other tests, so the value is put back after the loop.
    const int saved = settings.AlignTime;
    for (int align : {0, 1})
    {
        settings.AlignTime = align;
        wnd.calls.clear();
        EXPECT_TRUE(marker.Click());
        // The first two calls come with every click; the time follows last, and only with
        // AlignTime on.
        std::vector<std::string> expected{"sync", "scales"};
        if (align)
            expected.push_back("time");
        EXPECT_EQ(wnd.calls, expected);
    }
    settings.AlignTime = saved;
    EXPECT_EQ(line.madeCurrent, 2);
    // Window and line are both optional: a click without them still succeeds.
    CZAxeInfo alone(QPoint(0, 0), nullptr, nullptr);
    EXPECT_TRUE(alone.Click());
}

} // namespace
