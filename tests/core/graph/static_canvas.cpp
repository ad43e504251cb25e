// The static-value trend canvas drawn into its layers: "No Data", several Y axes
// against the user's limit, one chosen curve, point markers at 5 pixels, limit
// zones, alarm-coloured markers and the confirmation mark. With PVX_RENDER_DIR set
// the pictures are also written there as PNG files.
#include "CanvasTestKit.h"
#include "PixelTestKit.h"

#include "calc/ProviderLine.h"
#include "graph/Cursors.h"
#include "graph/MovableLabel.h"
#include "graph/ShapeRenderers.h"
#include "graph/StaticCanvas.h"
#include "graph/TrendCurve.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using pixelkit::Save;
using pixelkit::Rgb;
using pixelkit::CountIn;

constexpr double kDay = 86400000.0;
constexpr double kStart = 8.0e11;

// One object answers for the provider, its points and its curve state straight from public fields,
// so a test can change a field between two renders of the same rig.
class FakeTrend : public IDataProvider, public IProviderTrendPoints, public ITrendCurve
{
public:
    FakeTrend(UnitDesc u, QString n, QString symbol) : unit(u), name(std::move(n)), unitText(std::move(symbol)) {}
    bool GetPoints(std::vector<TrendPoint>& out) override
    {
        out = points;
        return !points.empty();
    }
    UnitDesc GetUnit() override { return unit; }
    QString GetName() override { return name; }
    QString GetValueUnitText() override { return unitText; }
    bool GetConfirmTime(double& time) override
    {
        // The time is written in both cases; the result alone tells whether there is a
        // confirmation, and the default 0.0 means none.
        time = confirm;
        return confirm > 0.0;
    }
    bool IsCurrent() override { return current; }
    // Counts the call and leaves current alone, so a test sees a selection without the active
    // curve changing under it.
    void SetCurrent() override { ++selections; }
    bool GetLimitZones(std::vector<ValueZone>& out) override
    {
        out = zones;
        return !zones.empty();
    }
    bool FindNearestPoint(double key, double* x, double* y, int* index) override
    {
        int i = -1;
        if (!FindNearestTrendPoint(points.data(), int(points.size()), key, i))
            return false;
        if (x)
            *x = points[size_t(i)].time;
        if (y)
            *y = points[size_t(i)].value;
        if (index)
            *index = i;
        return true;
    }
    bool GetPointAtCursor(ICCursor* cursor, double& x, double& y) override
    {
        return cursor && FindNearestPoint(cursor->GetX(), &x, &y, nullptr);
    }
    bool GetRangeX(CScale& scale) override
    {
        if (points.empty())
            return false;
        // Taking the two ends as minimum and maximum relies on ascending times, which Fill
        // produces.
        scale.min = points.front().time;
        scale.max = points.back().time;
        return true;
    }

    // n points a day apart from kStart, values base + amplitude * sin.
    void Fill(int n, double base, double amplitude)
    {
        // Refilling replaces the old points. Fill(12, 5.0, 2.0) starts at day 0 with 5 and ends at
        // day 11, with values inside 3..7, clear of both ends of a 0..10 scale.
        points.clear();
        for (int i = 0; i < n; ++i)
        {
            TrendPoint p;
            p.time = kStart + i * kDay;
            p.value = base + amplitude * std::sin(i * 0.7);
            points.push_back(p);
        }
    }

    UnitDesc unit;
    QString name;
    QString unitText;
    std::vector<TrendPoint> points;
    std::vector<ValueZone> zones;
    double confirm = 0.0;
    bool current = false;
    int selections = 0;
};

class StaticWnd : public RecordingWnd
{
public:
    int GetGraphWndKind() override { return kGraphWndStatic; }
    int GetScaleGroup(int trend) override
    {
        return trend >= 0 && trend < int(groupOf.size()) ? groupOf[size_t(trend)] : -1;
    }
    int GetScaleGroupCount() override
    {
        // The highest group number decides, so gaps count as well: {0, 2} gives 3, and an empty
        // list gives 0.
        int n = 0;
        for (int g : groupOf)
            n = std::max(n, g + 1);
        return n;
    }
    std::vector<int> groupOf;
};

// A 560 x 320 canvas over 20 days.
struct StaticRig
{
    StaticRig()
    {
        view.Grid = 1;
        view.LimitViewType = 2;
        // These settings are global and outlive the rig. Each new rig puts the limit back to 3, so
        // a test that wants another value has to set it after building its rig.
        GetUserSettings().MultiAxeYMaxCount = 3;
        GetUserSettings().AntiAliasing = 0;
        canvas = std::make_unique<CGraphStatic>(&wnd, 1);
        // The canvas receives addresses of the rig's own members. Trends added later are seen
        // without wiring it again, but a rig has to stay where it was built.
        canvas->m_xScale = &x;
        canvas->m_yScales = &yPointers;
        canvas->m_trends = &lines;
        canvas->m_view = &view;
        canvas->m_dataObject = &cursor;
        canvas->Resize(560, 320);
    }
    FakeTrend& Add(UnitDesc unit, const QString& name, const QString& symbol, CScale y, int group)
    {
        // Index i means the same trend in trends, scales, lines, yPointers and groupOf. The
        // unique_ptr elements keep the returned reference and the raw pointers valid when a later
        // Add makes a vector reallocate.
        trends.push_back(std::make_unique<FakeTrend>(unit, name, symbol));
        scales.push_back(std::make_unique<CScale>(y));
        lines.push_back(trends.back().get());
        yPointers.push_back(scales.back().get());
        wnd.groupOf.push_back(group);
        return *trends.back();
    }
    QImage Render(bool* frameOk = nullptr)
    {
        // The frame comes first because it rebuilds the transforms. Its result is handed out on
        // request, and the data layer is drawn whatever that result was.
        const bool ok = canvas->RenderFrame();
        if (frameOk)
            *frameOk = ok;
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }
    const PixelRect& Plot() const { return canvas->m_layout.plot; }

    StaticWnd wnd;
    GraphView view;
    CScale x{kStart - kDay, kStart + 20 * kDay};
    std::vector<std::unique_ptr<FakeTrend>> trends;
    std::vector<std::unique_ptr<CScale>> scales;
    std::vector<IDataProvider*> lines;
    std::vector<CScale*> yPointers;
    CCursorStatic cursor;
    // Declared last so that it is destroyed first, while the rig's window, scales and lists still
    // exist.
    std::unique_ptr<CGraphStatic> canvas;
};

const UnitDesc kVelocity(1, 4);
const UnitDesc kAcceleration(2, 4);

TEST(StaticCanvas, NoDataWithoutTrendsOrWithoutAnActiveOne)
{
    StaticRig empty;
    EXPECT_TRUE(empty.canvas->RenderFrame());
    Save(empty.canvas->GetFrameLayer(), QStringLiteral("trend_nodata.png"));
    EXPECT_GT(InkIn(empty.canvas->GetFrameLayer(), QRect(230, 145, 100, 25)), 20);

    StaticRig none;
    none.Add(kVelocity, QStringLiteral("A"), QStringLiteral("mm/s"), {0, 10}, 0).Fill(10, 5, 2);
    EXPECT_TRUE(none.canvas->RenderFrame()); // no trend is current
    EXPECT_EQ(InkIn(none.canvas->GetFrameLayer(), QRect(0, 0, 560, 120)), 0);
    none.trends[0]->current = true;
    // Once a trend is active the frame needs an X scale, so this null is reported as a failure and
    // not as a no-data picture.
    none.canvas->m_xScale = nullptr;
    EXPECT_FALSE(none.canvas->RenderFrame());
}

TEST(StaticCanvas, SeparateYAxesAgainstTheUserLimit)
{
    struct Case
    {
        const char* name;
        std::vector<int> units; // 0 velocity, 1 acceleration
        std::vector<int> groups;
        int maxCount;
        int chosen;
        size_t axes;
    };
    // Separate axes need curves of different units and no more groups than the limit. Three curves
    // of one unit share an axis although they form two groups, and three groups against a limit of
    // 2 fall back to one common axis, not to two. Choosing a curve also leaves one axis.
    const Case cases[] = {
        {"two units", {0, 1}, {0, 1}, 3, -1, 2},
        {"two units, one chosen", {0, 1}, {0, 1}, 3, 1, 1},
        {"one unit in two groups", {0, 0, 0}, {0, 0, 1}, 3, -1, 1},
        {"more groups than allowed", {0, 1, 0}, {0, 1, 2}, 2, -1, 1},
        {"three groups, three allowed", {0, 1, 0}, {0, 1, 2}, 3, -1, 3},
    };
    for (const Case& c : cases)
    {
        StaticRig r;
        // Curve i gets a scale up to 10 x (i + 1) and swings around half of it: T0 around 5 of 10,
        // T1 around 10 of 20.
        for (size_t i = 0; i < c.units.size(); ++i)
            r.Add(c.units[i] ? kAcceleration : kVelocity, QStringLiteral("T%1").arg(i),
                  c.units[i] ? QStringLiteral("g") : QStringLiteral("mm/s"), {0.0, 10.0 * double(i + 1)}, c.groups[i])
                .Fill(12, 5.0 * double(i + 1), 2.0);
        r.trends[1]->current = true;
        if (c.chosen >= 0)
            r.canvas->SelectTrend(c.chosen);
        GetUserSettings().MultiAxeYMaxCount = c.maxCount;
        bool ok = false;
        const QImage image = r.Render(&ok);
        ASSERT_TRUE(ok) << c.name;
        // An empty strip list stands for the single common axis, so it counts as 1.
        const size_t strips = r.canvas->m_layout.yAxisStrips.empty() ? 1 : r.canvas->m_layout.yAxisStrips.size();
        EXPECT_EQ(strips, c.axes) << c.name;
        if (c.axes == 2)
        {
            Save(image, QStringLiteral("trend_two_axes.png"));
            // Every strip holds numbers.
            for (const PixelRect& s : r.canvas->m_layout.yAxisStrips)
                EXPECT_GT(InkIn(image, QRect(s.left, s.top, s.Width(), s.Height())), 20) << c.name;
        }
        if (c.chosen >= 0)
        {
            Save(image, QStringLiteral("trend_chosen.png"));
            // Only the chosen curve, in the signal colour; no palette colour.
            CCurveColors palette;
            EXPECT_GT(CountIn(image, r.Plot().Inclusive(), Rgb(SchemeEntry::signal)), 50) << c.name;
            EXPECT_EQ(CountIn(image, r.Plot().Inclusive(), ColorFromRef(palette.GetColor(0)).rgba()), 0) << c.name;
        }
    }
}

TEST(StaticCanvas, VisiblePointsAndMarkersAtFivePixels)
{
    std::vector<TrendPoint> points(10);
    for (int i = 0; i < 10; ++i)
        points[size_t(i)].time = 10.0 * i;
    struct Case
    {
        double tMin, tMax;
        int first, last;
    };
    // The expected ranges fit the point nearest to each end, widened by one and held inside the
    // array. 22 is nearest to point 2, which gives 1, and 48 to point 5, which gives 6. A window
    // past the data still yields the last two points.
    for (const Case& c : {Case{0, 90, 0, 9}, Case{22, 48, 1, 6}, Case{-100, 5, 0, 1}, Case{200, 300, 8, 9}})
    {
        int first = -1;
        int last = -1;
        ASSERT_TRUE(CGraphStatic::VisiblePoints(points.data(), 10, c.tMin, c.tMax, first, last));
        EXPECT_EQ(first, c.first) << c.tMin;
        EXPECT_EQ(last, c.last) << c.tMin;
    }
    int first = 0;
    int last = 0;
    EXPECT_FALSE(CGraphStatic::VisiblePoints(points.data(), 0, 0, 1, first, last));
    // Ten steps over 50 pixels are exactly 5 each and still fit; over 49 they are 4.9 and do not.
    EXPECT_TRUE(CGraphStatic::MarkersFit(50, 0, 10));
    EXPECT_FALSE(CGraphStatic::MarkersFit(49, 0, 10));

    // On the canvas: a red alarm point shows its marker while points are sparse
    // and loses it when they are denser than 5 pixels.
    for (int n : {12, 400})
    {
        StaticRig r;
        FakeTrend& t = r.Add(kVelocity, QStringLiteral("A"), QStringLiteral("mm/s"), {0.0, 10.0}, 0);
        t.Fill(n, 5.0, 2.0);
        t.current = true;
        for (TrendPoint& p : t.points)
        {
            // With 400 points a step shrinks to 12 / 400 = 0.03 days. The 21 days of the axis have
            // at most 560 pixels, so neighbours are less than one pixel apart.
            p.time = kStart + (p.time - kStart) * 12.0 / n; // n points over the same 12 days
            p.severityId = 3;
            // Trend colours carry red in the low byte, so this is the qRgb(255, 0, 0) counted
            // below.
            p.colour = 0x0000FF;
        }
        const QImage image = r.Render();
        Save(image, QStringLiteral("trend_markers_%1.png").arg(n));
        const int red = CountIn(image, r.Plot().Inclusive(), qRgb(255, 0, 0));
        if (n == 12)
            EXPECT_GT(red, 12 * 20) << n;
        else
            EXPECT_EQ(red, 0) << n;
    }
}

TEST(StaticCanvas, LimitZonesUnderTheCurveInLimitViewOne)
{
    for (int limitView : {1, 2})
    {
        StaticRig r;
        r.view.LimitViewType = limitView;
        FakeTrend& t = r.Add(kVelocity, QStringLiteral("A"), QStringLiteral("mm/s"), {0.0, 10.0}, 0);
        t.Fill(12, 3.0, 1.0);
        t.current = true;
        t.zones = {{-1e300, 4.0, 0x00C000}, {4.0, 7.0, 0x00C0FF}, {7.0, 1e300, 0x0000FF}};
        const QImage image = r.Render();
        if (limitView == 1)
            Save(image, QStringLiteral("trend_zones.png"));
        // 8.5 lies in the red zone that starts at 7, while the curve, at 3 plus or minus 1, stays
        // at 4 or below and does not meet the sampled row.
        const int y8 = static_cast<int>(std::lround(r.canvas->m_yTransforms[0]->ToPixel(8.5)));
        const QRect row(r.Plot().left + 2, y8, r.Plot().Width() - 4, 1);
        EXPECT_EQ(CountIn(image, row, qRgb(255, 0, 0)) > row.width() / 2, limitView == 1) << limitView;
    }
}

TEST(StaticCanvas, ConfirmationMarkLeftOfThePlot)
{
    for (double confirm : {kStart + 5 * kDay, kStart - 30 * kDay})
    {
        StaticRig r;
        FakeTrend& t = r.Add(kVelocity, QStringLiteral("A"), QStringLiteral("mm/s"), {0.0, 10.0}, 0);
        t.Fill(12, 5.0, 2.0);
        t.current = true;
        t.confirm = confirm;
        // The same rig is drawn without a confirmation first, so the mark is the one thing that
        // differs between the two pictures.
        const QImage bare = [&] {
            t.confirm = 0.0;
            return r.Render();
        }();
        t.confirm = confirm;
        const QImage image = r.Render();
        const bool left = confirm < kStart;
        Save(image, left ? QStringLiteral("trend_confirm_left.png") : QStringLiteral("trend_confirm.png"));
        const PixelRect& plot = r.Plot();
        // The marker adds ink near the left edge only when the time lies left of the plot.
        const QRect edge(plot.left, plot.top, 12, plot.Height());
        // Day 5 is 6 / 21 of the way across, well clear of the 12-pixel strip, so there the ink
        // must not grow. The picture as a whole has to change in both passes.
        EXPECT_EQ(InkIn(image, edge) > InkIn(bare, edge), left) << confirm;
        EXPECT_NE(image, bare);
    }
}

class LabelWnd : public StaticWnd
{
public:
    bool GetCanvasItems(IDataProvider*, std::vector<IMovable*>* items) override
    {
        items->insert(items->end(), overlays.begin(), overlays.end());
        return true;
    }
    std::vector<IMovable*> overlays;
};

TEST(StaticCanvas, CursorMovesToTheNearestPointAndLabelsAreDrawn)
{
    StaticRig r;
    LabelWnd wnd;
    wnd.groupOf = {0};
    r.canvas = std::make_unique<CGraphStatic>(&wnd, 1);
    r.canvas->m_xScale = &r.x;
    r.canvas->m_yScales = &r.yPointers;
    r.canvas->m_trends = &r.lines;
    r.canvas->m_view = &r.view;
    r.canvas->m_dataObject = &r.cursor;
    r.canvas->Resize(560, 320);
    FakeTrend& t = r.Add(kVelocity, QStringLiteral("A"), QStringLiteral("mm/s"), {0.0, 10.0}, 0);
    // Add has registered the group in the rig's own window, which this canvas does not use; the
    // LabelWnd got its entry above.
    r.wnd.groupOf.clear();
    t.Fill(12, 5.0, 2.0);
    t.current = true;
    CMovableLabelStat label;
    label.Set(QStringLiteral("u"), QStringLiteral("bearing changed"), 1, 1, 1, kStart + 6 * kDay, 9.0, kStart + 4 * kDay,
              t.points[4].value);
    wnd.overlays = {&label};
    r.cursor.SetType(kCursorSingle);
    r.Render();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    r.canvas->GetTransforms(&tx, &ty);
    // A press a little right of day 7 puts the cursor on the point of day 7.
    const int px = int(std::lround(tx->ToPixel(kStart + 7.3 * kDay)));
    // 2.0 is below the whole curve, so the press is not on it and the snap goes by time: day 7.3
    // is 0.3 from day 7 and 0.7 from day 8.
    const int py = int(std::lround(ty->ToPixel(2.0)));
    r.canvas->OnLButtonDown(kFlagLeftButton, px, py);
    EXPECT_DOUBLE_EQ(r.cursor.GetX(), kStart + 7 * kDay);
    ASSERT_FALSE(wnd.stages.empty());
    EXPECT_EQ(wnd.stages.back(), 5);
    EXPECT_EQ(t.selections, 0); // only the stacked view selects on a press
    r.canvas->OnLButtonUp(0, px, py);
    const QImage image = r.Render();
    Save(image, QStringLiteral("trend_cursor_label.png"));
    r.canvas->GetTransforms(&tx, &ty); // rebuilt by the frame
    const int cx = int(std::lround(tx->ToPixel(kStart + 7 * kDay)));
    EXPECT_GT(CountIn(image, QRect(cx, r.Plot().top, 1, r.Plot().Height()), Rgb(SchemeEntry::cursor)),
              r.Plot().Height() / 3);
    PixelRect box;
    QPoint anchor;
    ASSERT_TRUE(label.GetPixels(tx, ty, box, anchor));
    EXPECT_GT(CountIn(image, QRect(box.left + 3, box.top + 3, box.right - box.left - 3, 1), Rgb(SchemeEntry::label)),
              10);
}

TEST(StaticCanvas, WheelZoomsTheActiveScaleAndItsGroup)
{
    StaticRig r;
    r.wnd.groups = true;
    FakeTrend& t = r.Add(kVelocity, QStringLiteral("A"), QStringLiteral("mm/s"), {0.0, 10.0}, 0);
    t.Fill(12, 5.0, 2.0);
    t.current = true;
    r.Render();
    // Zooming about the centre pulls both ends of the scale inwards, which is why both limits are
    // checked.
    const QPoint centre((r.Plot().left + r.Plot().right) / 2, (r.Plot().top + r.Plot().bottom) / 2);
    r.canvas->OnWheelZoom(0, 120, centre.x(), centre.y());
    EXPECT_GT(r.scales[0]->min, 0.0);
    EXPECT_LT(r.scales[0]->max, 10.0);
    ASSERT_FALSE(r.wnd.stages.empty());
    EXPECT_EQ(r.wnd.stages.back(), 4);
}

} // namespace
