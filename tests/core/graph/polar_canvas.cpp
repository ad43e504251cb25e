// The polar canvas: equal scales, rings, sensor directions, the start mark and its
// arrow, "No Data" and the cursor on a small orbit. With PVX_RENDER_DIR set the
// pictures are also written there as PNG files.
#include "CanvasTestKit.h"
#include "PixelTestKit.h"

#include "graph/PolarCanvas.h"
#include "graph/PolarCursors.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

using pixelkit::Save;
using pixelkit::Rgb;
using pixelkit::CountIn;

// Pixels within a small distance of the colour (anti-aliased edges blend).
int CountNear(const QImage& image, const QRect& rect, QRgb colour)
{
    // Rows and columns run to bottom() and right() inclusive, because QRect counts its last pixel
    // as part of itself. An empty rectangle gives 0.
    int n = 0;
    for (int yy = rect.top(); yy <= rect.bottom(); ++yy)
        for (int xx = rect.left(); xx <= rect.right(); ++xx)
        {
            // Callers place strips around points on the edge of the plot, so parts of a rectangle
            // outside the picture are skipped.
            if (!image.valid(xx, yy))
                continue;
            const QRgb p = image.pixel(xx, yy);
            // The three channel differences are added up. A pixel off by 20, 10 and 5 sums to 35
            // and counts, while one off by 15, 15 and 10 reaches 40 and does not. Alpha is
            // ignored.
            if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                    std::abs(qBlue(p) - qBlue(colour)) < 40)
                ++n;
        }
    return n;
}

// A null window accepts every key. The ends may come in either order and both belong to the
// window, so (99, 0) holds 0, 50 and 99 just as (0, 99) does.
bool InWindow(const CScale* window, double k)
{
    return !window || (k >= std::min(window->min, window->max) && k <= std::max(window->min, window->max));
}

// An elliptic orbit over keys 0..99 (one point per key), starting at (60, 0).
class FakeOrbit : public IDataProvider, public IPolarLine
{
public:
    // One full counter-clockwise turn in steps of 3.6 degrees. Key 25 is the top at (0, 35) and
    // key 75 the bottom at (0, -35); the tests below rely on both.
    FakeOrbit()
    {
        for (int k = 0; k < 100; ++k)
        {
            const double a = 2.0 * M_PI * k / 100.0;
            points.push_back(QPointF(60.0 * std::cos(a), 35.0 * std::sin(a)));
        }
    }
    // The points come out in key order. A window that holds no key leaves the output empty and
    // returns false.
    bool GetPolarPoints(std::vector<QPointF>& out, const CScale* window) override
    {
        out.clear();
        for (int k = 0; k < int(points.size()); ++k)
            if (InWindow(window, k))
                out.push_back(points[size_t(k)]);
        return !out.empty();
    }
    // The key is rounded to the nearest point, so 59.6 reads point 60. Keys that round below 0 or
    // past the last point fail and leave x and y untouched.
    bool GetPolarPointAt(double key, double& x, double& y) override
    {
        const long k = std::lround(key);
        if (!hasStart && k == 0)
            return false;
        if (k < 0 || k >= long(points.size()))
            return false;
        x = points[size_t(k)].x();
        y = points[size_t(k)].y();
        return true;
    }
    // A linear search by distance in value units, not pixels. The strict comparison keeps the
    // lowest key when two points are equally near. If the window holds no key, the result is false
    // and the key is not written.
    bool FindTimeAt(const CScale* window, double x, double y, double& key) override
    {
        double best = DBL_MAX;
        for (int k = 0; k < int(points.size()); ++k)
        {
            if (!InWindow(window, k))
                continue;
            const double d = std::hypot(points[size_t(k)].x() - x, points[size_t(k)].y() - y);
            if (d < best)
            {
                best = d;
                key = k;
            }
        }
        return best < DBL_MAX;
    }
    bool GetKeyStep(double& step) override
    {
        step = 1.0;
        return true;
    }
    bool GetSensorAngles(double& a, double& b) override
    {
        a = angleA;
        b = angleB;
        return true;
    }
    QString GetPolarTitle() override { return QStringLiteral("Turbine bearing 2"); }
    QString GetPolarUnitX() override { return QStringLiteral("um"); }
    QString GetPolarUnitY() override { return QStringLiteral("um"); }

    std::vector<QPointF> points;
    double angleA = 45.0;
    double angleB = 135.0;
    // False makes the lookup of key 0 fail, although GetPolarPoints still delivers that point.
    // This separates a missing start point from a missing curve.
    bool hasStart = true;
};

class OrbitWnd : public RecordingWnd
{
public:
    int GetGraphWndKind() override { return kGraphWndOrbit; }
};

// Owns all inputs of a canvas and the canvas itself. The canvas gets plain addresses of the
// members, so a rig has to stay where it was built. It is declared last and is therefore destroyed
// first, while everything it points to still exists.
struct PolarRig
{
    PolarRig()
    {
        view.Grid = 4;
        // A global setting that outlives the rig, so each rig sets it before building its canvas.
        // The tests that count exact colours need edges that do not blend.
        GetUserSettings().AntiAliasing = 0;
        Bind(420, 420);
    }
    void Bind(int width, int height)
    {
        // The new canvas is built before the old one is released. Whatever was set on the old
        // canvas alone, such as a null m_line, is gone afterwards; changes to the rig's scales,
        // view or line stay.
        canvas = std::make_unique<CGraphPolar>(&wnd, 1);
        canvas->m_xScale = &x;
        canvas->m_yScale = &y;
        canvas->m_range = &range;
        canvas->m_line = &line;
        canvas->m_view = &view;
        canvas->m_cursor = &cursor;
        canvas->Resize(width, height);
    }
    // A new canvas over the same inputs at the size of the one before.
    void Rebind() { Bind(canvas->GetClientSize().width(), canvas->GetClientSize().height()); }
    // Draws the frame first and the data second, and returns the data layer. The data is redrawn
    // even when the frame fails, so callers that care have to look at frameOk. Rendering can also
    // write to the rig's scales: the orbit test finds Y widened afterwards.
    QImage Render(bool* frameOk = nullptr)
    {
        const bool ok = canvas->RenderFrame();
        if (frameOk)
            *frameOk = ok;
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }
    // The pixel of a value under the current transforms. The tests call it after Render, since
    // widening a scale moves the pixel that belongs to a value.
    QPoint Px(double vx, double vy) const
    {
        return QPoint(int(std::lround(canvas->m_xTransform->ToPixel(vx))),
                      int(std::lround(canvas->m_yTransform->ToPixel(vy))));
    }
    const PixelRect& Plot() const { return canvas->m_layout.plot; }

    OrbitWnd wnd;
    GraphView view;
    CScale x{-100.0, 100.0};
    CScale y{-100.0, 100.0};
    CScale range{0.0, 99.0};
    FakeOrbit line;
    CCursorDynPolar cursor;
    std::unique_ptr<CGraphPolar> canvas;
};

TEST(PolarCanvas, EqualScalesWidenTheLongerSide)
{
    struct Case
    {
        int w, h;
        CScale x, y, ex, ey;
    };
    // The axis with more units per pixel sets the measure and the other one grows about its
    // centre. In the last row X has 2 / 400 = 0.005 and Y has 4 / 200 = 0.02, so X needs 0.02 *
    // 400 = 8 units about 11, which is 7 to 15.
    const Case cases[] = {
        {400, 200, {-1, 1}, {-1, 1}, {-2, 2}, {-1, 1}},
        {200, 400, {-1, 1}, {-1, 1}, {-1, 1}, {-2, 2}},
        {300, 300, {-1, 1}, {0, 4}, {-1, 1}, {0, 4}}, // square: nothing
        {400, 200, {0, 8}, {1, 5}, {0, 8}, {1, 5}},   // already equal
        {400, 200, {10, 12}, {0, 4}, {7, 15}, {0, 4}}, // about the centre
    };
    for (const Case& c : cases)
    {
        // Working copies, because EqualiseScales changes the scales it is given.
        CScale x = c.x;
        CScale y = c.y;
        CGraphPolar::EqualiseScales(x, y, c.w, c.h);
        EXPECT_DOUBLE_EQ(x.min, c.ex.min) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(x.max, c.ex.max) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(y.min, c.ey.min) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(y.max, c.ey.max) << c.w << "x" << c.h;
    }
}

TEST(PolarCanvas, SensorAnglesTurnClockwiseFromTheTop)
{
    struct Case
    {
        double measured, drawn;
    };
    // The expected value is 90 minus the measured angle, brought into 0 to 360: 200 gives -110 and
    // so 250. Angles more than a full turn away, here -400 and 400, are expected as 0 and not
    // wrapped.
    for (const Case c : {Case{0, 90}, Case{90, 0}, Case{180, 270}, Case{270, 180}, Case{45, 45}, Case{135, 315},
                         Case{200, 250}, Case{300, 150}, Case{360, 90}, Case{-45, 135}, Case{-400, 0}, Case{400, 0}})
        EXPECT_DOUBLE_EQ(CGraphPolar::ToDrawingAngle(c.measured), c.drawn) << c.measured;
}

TEST(PolarCanvas, RingsStartInsideTheNearestDistance)
{
    struct Case
    {
        CScale x, y;
        double step;
        int first, end;
    };
    // The end is one past the last ring that can be seen. In the first row ring 5 at 125 is still
    // nearer than the corner at 141, while ring 6 at 150 is not. In the third row the nearest
    // distance of 14 is less than one step, and the start stays at 0 instead of becoming -1.
    const Case cases[] = {
        {{-100, 100}, {-100, 100}, 25, 1, 6},  // origin inside: ring 1 first; corner at 141
        {{200, 300}, {-50, 50}, 25, 7, 13},    // nearest 200 -> 8 - 1; farthest 304 -> 12 + 1
        {{10, 20}, {10, 20}, 100, 0, 1},       // never below 0
        {{-1, 1}, {-1, 1}, 0, 0, 0},           // no step: no rings
    };
    for (const Case& c : cases)
    {
        // Neither value is expected in any row, so a call that left its outputs unwritten would
        // fail even in the row without a step.
        int first = -1;
        int end = -1;
        CGraphPolar::RingRange(c.x, c.y, c.step, first, end);
        EXPECT_EQ(first, c.first) << c.x.min;
        EXPECT_EQ(end, c.end) << c.x.min;
    }
}

TEST(PolarCanvas, OrbitWithRingsSensorsAndStartMark)
{
    PolarRig r;
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("polar_orbit.png"));
    const PixelRect& plot = r.Plot();
    // The plot is higher than wide: Y was widened to the same units per pixel.
    EXPECT_GT(r.y.max, 100.0);
    EXPECT_DOUBLE_EQ(r.x.max, 100.0);
    // Equal units per pixel means that the spans relate as the sides of the plot do, not as those
    // of the window.
    EXPECT_NEAR(r.x.max - r.x.min, (r.y.max - r.y.min) * plot.Width() / plot.Height(), 1e-6);
    // The curve passes through (0, 35) at the top of the ellipse.
    const QPoint top = r.Px(0.0, 35.0);
    EXPECT_GT(CountIn(image, QRect(top.x() - 2, top.y() - 2, 5, 5), Rgb(SchemeEntry::signal)), 0);
    // The yellow start marker at (60, 0) and the arrow (no cursor shown) in the
    // cursor colour next to it.
    const QPoint start = r.Px(60.0, 0.0);
    // An exact match: more than 10 of the 49 pixels around the start have to be pure yellow.
    EXPECT_GT(CountIn(image, QRect(start.x() - 3, start.y() - 3, 7, 7), qRgb(255, 255, 0)), 10);
    // The keys run counter-clockwise, so the path leaves (60, 0) upwards. The rectangle covers 34
    // to 5 pixels above the start, which keeps it clear of the marker's centre.
    EXPECT_GT(CountNear(image, QRect(start.x() - 14, start.y() - 34, 28, 30), Rgb(SchemeEntry::cursor)), 5);
    // Sensor A at 45 degrees leaves the shown range where it meets its right edge,
    // at (100, 100); sensor B at 135 degrees measured goes down to (100, -100).
    const QPoint a = r.Px(100.0, 100.0);
    // 135 measured is drawn at 315 degrees, down to the right. Both strips end just inside the
    // right edge.
    const QPoint b = r.Px(100.0, -100.0);
    EXPECT_GT(CountNear(image, QRect(a.x() - 6, a.y() - 6, 5, 12), Rgb(SchemeEntry::sensorX)), 5);
    EXPECT_GT(CountNear(image, QRect(b.x() - 6, b.y() - 6, 5, 12), Rgb(SchemeEntry::sensorY)), 5);
    // Sensor A must not show up at the end of sensor B, which would reveal swapped angles or
    // colours.
    EXPECT_EQ(CountNear(image, QRect(b.x() - 6, b.y() - 6, 5, 12), Rgb(SchemeEntry::sensorX)), 0);
}

TEST(PolarCanvas, GridModeFourAloneDrawsRings)
{
    for (int mode : {3, 4})
    {
        PolarRig r;
        r.view.Grid = mode;
        // The orbit shrinks to one point at the origin, so no curve runs across the rings and
        // hides pixels of the grid colour. Key 0 still exists, so the start point can be found.
        r.line.points.assign(1, QPointF(0.0, 0.0));
        r.line.angleA = DBL_MAX;
        const QImage image = r.Render();
        if (mode == 4)
            Save(image, QStringLiteral("polar_rings.png"));
        const int grid = CountIn(image, r.Plot().Inclusive(), Rgb(SchemeEntry::grid));
        if (mode == 4)
            EXPECT_GT(grid, 2 * r.Plot().Width()) << mode; // the axes alone give about one
        else
            EXPECT_EQ(grid, 0) << mode;
    }
}

TEST(PolarCanvas, FrameKeepsItsAxesUntilOneOfTheirInputsChanges)
{
    using Change = pixelkit::FrameChange<PolarRig>;
    // The last value of each row tells whether the axes are expected to be redrawn. Points, sensor
    // angles and the parameter range belong to the data alone; scales, grid, size, colours and the
    // axis font shape the axes.
    pixelkit::ExpectAxesRedrawnOnlyForTheirInputs<PolarRig>({
        Change{"orbit points", [](PolarRig& r) { for (QPointF& p : r.line.points) p *= 0.5; }, false},
        Change{"sensor angles", [](PolarRig& r) { r.line.angleA = 90.0; }, false},
        Change{"parameter range", [](PolarRig& r) { r.range = CScale(10.0, 60.0); }, false},
        Change{"X scale", [](PolarRig& r) { r.x = CScale(-50.0, 150.0); }, true},
        // The plot is higher than wide, so Y takes its span from X: moved, not widened.
        Change{"Y scale", [](PolarRig& r) { r.y = CScale(-50.0, 250.0); }, true},
        Change{"grid", [](PolarRig& r) { r.view.Grid = 3; }, true},
        Change{"size", [](PolarRig& r) { r.canvas->Resize(380, 420); }, true},
        Change{"grid colour",
               [](PolarRig&) { pixelkit::LoadChangedScheme([](CGraphColorScheme& s) { s.SetColor(SchemeEntry::grid, 0x00FF00); }); },
               true},
        Change{"background",
               [](PolarRig&) { pixelkit::LoadChangedScheme([](CGraphColorScheme& s) { s.SetColor(SchemeEntry::grph_bg, 0xE0E0E0); }); },
               true},
        Change{"axis font",
               [](PolarRig&) {
                   pixelkit::LoadChangedScheme([](CGraphColorScheme& s) {
                       // Starts from the current axis font and replaces only the height, so
                       // nothing else about the font differs. In a LOGFONT a negative height asks
                       // for the character height instead of the cell height.
                       LOGFONT font = s.LogFont(SchemeEntry::axe);
                       font.lfHeight = -17;
                       s.SetFont(SchemeEntry::axe, font);
                   });
               },
               true},
    });
}

TEST(PolarCanvas, FramesDrawnOverOldPicturesMatchNewCanvases)
{
    using Step = pixelkit::FrameStep<PolarRig>;
    // Fills the first slot of steps that act on the canvas and not on the rig's inputs. Such a
    // state does not survive Bind, which makes a new canvas and sets m_line again. The order of
    // the steps matters: "line back" and "filled again" each undo the step before.
    const auto none = [](PolarRig&) {};
    pixelkit::ExpectFramesOverOldPicturesMatchNewCanvases<PolarRig>({
        Step{"orbit points", [](PolarRig& r) { for (QPointF& p : r.line.points) p *= 0.5; }, nullptr},
        Step{"sensor angles", [](PolarRig& r) { r.line.angleA = 90.0; }, nullptr},
        Step{"X scale", [](PolarRig& r) { r.x = CScale(-50.0, 150.0); }, nullptr},
        Step{"parameter range", [](PolarRig& r) { r.range = CScale(10.0, 60.0); }, nullptr},
        Step{"no line", none, [](PolarRig& r) { r.canvas->m_line = nullptr; }, false},
        Step{"line back", [](PolarRig& r) { r.canvas->m_line = &r.line; }, nullptr},
        Step{"empty", none, [](PolarRig& r) { r.canvas->SetEmpty(true); }, false},
        Step{"filled again", [](PolarRig& r) { r.canvas->SetEmpty(false); }, nullptr},
        Step{"grid", [](PolarRig& r) { r.view.Grid = 3; }, nullptr},
    });
}

TEST(PolarCanvas, StartMarkOnlyWhenTheRangeHoldsZero)
{
    struct Case
    {
        CScale range;
        bool hasStart;
        bool frameOk;
        bool mark;
    };
    // In the third row 0 lies outside the range, so a missing mark is no error and the frame
    // succeeds. In the last row 0 is inside but has no point, and that makes the frame fail.
    const Case cases[] = {{{0, 99}, true, true, true},
                          {{99, 0}, true, true, true}, // either end may be the larger
                          {{10, 99}, true, true, false},
                          {{0, 99}, false, false, false}}; // no point at 0: the frame fails
    for (const Case& c : cases)
    {
        PolarRig r;
        r.range = c.range;
        r.line.hasStart = c.hasStart;
        bool ok = false;
        const QImage image = r.Render(&ok);
        EXPECT_EQ(ok, c.frameOk) << c.range.min;
        // After a failed frame the picture says nothing about the mark, so the mark value of such
        // a row is not compared.
        if (!ok)
            continue;
        EXPECT_EQ(CountIn(image, r.Plot().Inclusive(), qRgb(255, 255, 0)) > 10, c.mark) << c.range.min;
    }
}

TEST(PolarCanvas, NoDataAndTheCursorMovesToTheNearestPoint)
{
    PolarRig empty;
    // Having no line is a valid state: the frame still succeeds. The text is looked for in the
    // frame layer, about the middle of the 420 by 420 window, and no data is drawn here.
    empty.canvas->m_line = nullptr;
    EXPECT_TRUE(empty.canvas->RenderFrame());
    Save(empty.canvas->GetFrameLayer(), QStringLiteral("polar_nodata.png"));
    EXPECT_GT(InkIn(empty.canvas->GetFrameLayer(), QRect(160, 195, 100, 25)), 20);

    PolarRig r;
    r.cursor.SetType(kCursorSingle);
    r.Render();
    // A press near (0, -35) (key 75) puts the cursor there; the cursor is drawn.
    const QPoint p = r.Px(0.0, -36.0);
    r.canvas->OnLButtonDown(kFlagLeftButton, p.x(), p.y());
    EXPECT_DOUBLE_EQ(r.cursor.GetX(), 75.0);
    // Reading back() of an empty list is undefined, so the test has to stop here if no stage was
    // recorded.
    ASSERT_FALSE(r.wnd.stages.empty());
    EXPECT_EQ(r.wnd.stages.back(), 5);
    const QImage image = r.Render();
    Save(image, QStringLiteral("polar_cursor.png"));
    EXPECT_GT(CountIn(image, r.Plot().Inclusive(), Rgb(SchemeEntry::cursor)), 20);
    // A press outside the plot does nothing at all.
    const size_t stages = r.wnd.stages.size();
    r.canvas->OnLButtonUp(kFlagLeftButton, p.x(), p.y());
    r.canvas->OnLButtonDown(kFlagLeftButton, 2, 2);
    EXPECT_FALSE(r.canvas->m_zoomRect.IsSet());
    EXPECT_EQ(r.wnd.stages.size(), stages);
}

TEST(PolarCanvas, WheelOnlyInsideThePlot)
{
    PolarRig r;
    r.Render();
    // A copy, because zooming changes the rig's scale in place.
    const CScale before = r.x;
    r.canvas->OnWheelZoom(0, 120, 2, 2);
    EXPECT_EQ(r.x.min, before.min);
    const QPoint c = r.Px(0.0, 0.0);
    r.canvas->OnWheelZoom(0, 120, c.x(), c.y());
    // One wheel step of 120 shrinks the span to nine tenths, here from 200 to 180.
    EXPECT_NEAR(r.x.max - r.x.min, 0.9 * (before.max - before.min), 1e-9);
    EXPECT_EQ(r.wnd.stages.back(), 4);
}

} // namespace
