// The X-Y canvas of centre-line plots: equal scales, the first-value mark, the
// probe legend of a single cell, emphasis of the current cell, the wheel and
// "No Data". With PVX_RENDER_DIR set the pictures are also written there as PNG
// files.
#include "CanvasTestKit.h"
#include "PixelTestKit.h"

#include "graph/MovableOverlays.h"
#include "graph/PolarCursors.h"
#include "graph/XYCanvas.h"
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

const UnitDesc kMicron(3, 3);
// No scale in XYRig has this unit, so a line that reports it has nothing to be drawn against.
const UnitDesc kVolt(5, 4);

// The shaft rising in its bearing during a run-up: times 0..19, positions in um.
class FakeCentreLine : public IDataProvider, public IXYLine
{
public:
    // With dx -30 and dy -60 the curve runs from (-30, -60) to about (27, 49), well inside the
    // rig's ranges of -100 to 100.
    FakeCentreLine(double dx, double dy)
    {
        for (int i = 0; i < 20; ++i)
            points.push_back({double(i), dx + 3.0 * i, dy + 25.0 * std::sqrt(double(i))});
    }
    // Both ends of the window count, and a null window gives the whole curve. On failure the
    // caller's vector is left as it was.
    bool GetPolarPoints(std::vector<QPointF>& out, const CScale* window) override
    {
        if (fail)
            return false;
        out.clear();
        for (const P& p : points)
            if (!window || (p.t >= window->min && p.t <= window->max))
                out.push_back(QPointF(p.x, p.y));
        return true;
    }
    // The exact comparison works because the times are whole numbers; a time between two points is
    // not found.
    bool GetPolarPointAt(double key, double& x, double& y) override
    {
        for (const P& p : points)
            if (p.t == key)
            {
                x = p.x;
                y = p.y;
                return true;
            }
        return false;
    }
    // Takes the nearest point by straight distance, measured in units and not in pixels, and
    // ignores the window. Of two equally near points the earlier one wins.
    bool FindTimeAt(const CScale*, double x, double y, double& key) override
    {
        double best = DBL_MAX;
        for (const P& p : points)
            if (std::hypot(p.x - x, p.y - y) < best)
            {
                best = std::hypot(p.x - x, p.y - y);
                key = p.t;
            }
        return true;
    }
    bool GetKeyStep(double& step) override
    {
        step = 1.0;
        return true;
    }
    // An index out of range gives the first or the last point. The empty check has to come first,
    // since clamp needs an upper bound that is not below 0.
    bool GetPoint(int index, double& x, double& y, double& time) override
    {
        if (points.empty())
            return false;
        const P& p = points[size_t(std::clamp(index, 0, int(points.size()) - 1))];
        x = p.x;
        y = p.y;
        time = p.t;
        return true;
    }
    UnitDesc GetUnitX() override { return unitX; }
    UnitDesc GetUnit() override { return kMicron; }
    bool IsCurrent() override { return current; }
    bool GetProbeAngles(double& a, double& b) override
    {
        a = angleA;
        b = angleB;
        return true;
    }
    QString GetTitleText1() override { return QStringLiteral("Turbine bearing 1"); }

    struct P
    {
        double t, x, y;
    };
    std::vector<P> points;
    UnitDesc unitX = kMicron;
    bool current = false;
    // Makes GetPolarPoints alone fail; the other calls go on answering.
    bool fail = false;
    double angleA = 45.0;
    double angleB = 135.0;
};

class CentLineWnd : public RecordingWnd
{
public:
    int GetGraphWndKind() override { return kGraphWndCentLine; }
};

// Holds everything the canvas points to. The canvas is declared last so that it is destroyed
// first, while the scales, the cursor and the lines still exist.
struct XYRig
{
    XYRig()
    {
        view.Grid = 4;
        // Without smoothing the curves keep their plain colours, which the pixel counts look for.
        GetUserSettings().AntiAliasing = 0;
        xUnits.Add(kMicron, CScale(-100.0, 100.0));
        yUnits.Add(kMicron, CScale(-100.0, 100.0));
        canvas = std::make_unique<CGraphXY>(&wnd, 9);
        canvas->m_xUnits = &xUnits;
        canvas->m_yUnits = &yUnits;
        canvas->m_timeRange = &time;
        canvas->m_view = &view;
        canvas->m_cursor = &cursor;
        canvas->Resize(430, 230);
    }
    // The rig owns the line and the canvas gets a bare pointer. The returned reference stays valid
    // when more lines are added, because a growing vector moves only the unique_ptr and not the
    // line.
    FakeCentreLine& Add(double dx, double dy)
    {
        lines.push_back(std::make_unique<FakeCentreLine>(dx, dy));
        canvas->m_lines.push_back(lines.back().get());
        return *lines.back();
    }
    // Draws the frame before the data and returns the data layer. A failed frame does not stop the
    // second step, so a test that cares must ask for frameOk.
    QImage Render(bool* frameOk = nullptr)
    {
        const bool ok = canvas->RenderFrame();
        if (frameOk)
            *frameOk = ok;
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }
    // Uses the transforms in force at the call, so call it after a Render that followed the last
    // change of range or size.
    QPoint Px(double x, double y)
    {
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        canvas->GetTransforms(&tx, &ty);
        return QPoint(int(std::lround(tx->ToPixel(x))), int(std::lround(ty->ToPixel(y))));
    }
    CScale& X() { return xUnits.GetAt(0)->scale; }
    CScale& Y() { return yUnits.GetAt(0)->scale; }
    const PixelRect& Plot() const { return canvas->m_layout.plot; }

    CentLineWnd wnd;
    GraphView view;
    CNUnitScales xUnits;
    CNUnitScales yUnits;
    CScale time{0.0, 19.0};
    CCursorStatPolar cursor;
    std::vector<std::unique_ptr<FakeCentreLine>> lines;
    std::unique_ptr<CGraphXY> canvas;
};

TEST(XYCanvas, NoDataUnlessEveryLineHasItsScales)
{
    struct Case
    {
        const char* name;
        bool line, current, xUnitKnown;
        bool data;
    };
    // Each of the first three rows lacks one thing: a line, a current line, or a scale for the
    // line's X unit.
    const Case cases[] = {{"no lines", false, false, true, false},
                          {"no current line", true, false, true, false},
                          {"X unit without a scale", true, true, false, false},
                          {"complete", true, true, true, true}};
    for (const Case& c : cases)
    {
        XYRig r;
        if (c.line)
        {
            FakeCentreLine& l = r.Add(0, 0);
            l.current = c.current;
            if (!c.xUnitKnown)
                l.unitX = kVolt;
        }
        EXPECT_TRUE(r.canvas->RenderFrame()) << c.name;
        const QImage frame = r.canvas->GetFrameLayer();
        if (!c.data && c.line && !c.xUnitKnown)
            Save(frame, QStringLiteral("xy_nodata.png"));
        // RenderFrame succeeds in every row. What tells them apart is the ink in the top 80 pixel
        // rows, which stay blank without data.
        EXPECT_EQ(InkIn(frame, QRect(0, 0, 430, 80)) > 0, c.data) << c.name;
    }
}

TEST(XYCanvas, EqualScalesFirstValueMarkAndProbeLegend)
{
    XYRig r;
    r.canvas->Resize(560, 420);
    FakeCentreLine& l = r.Add(-30.0, -60.0);
    l.current = true;
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("xy_centreline.png"));
    const PixelRect& plot = r.Plot();
    const double w = plot.right - plot.left;
    const double h = plot.bottom - plot.top;
    // Equal scales mean as many units per pixel in X as in Y, so the two ranges stand in the same
    // ratio as the sides of the plot.
    EXPECT_NEAR((r.X().max - r.X().min) / (r.Y().max - r.Y().min), w / h, 1e-9);
    EXPECT_DOUBLE_EQ(r.Y().min, -100.0); // a wide plot widens X only
    // The probe legend stands in the plot's top-right corner, in the sensor colours.
    const QRect corner(plot.right - 160, plot.top, 160, 160);
    EXPECT_GT(CountIn(image, corner, Rgb(SchemeEntry::sensorX)), 10);
    EXPECT_GT(CountIn(image, corner, Rgb(SchemeEntry::sensorY)), 10);
    // The yellow first-value mark at (-30, -60).
    const QPoint first = r.Px(-30.0, -60.0);
    // The square is 7 x 7 pixels about the first point, and more than 10 of its 49 pixels must be
    // pure yellow.
    EXPECT_GT(CountIn(image, QRect(first.x() - 3, first.y() - 3, 7, 7), qRgb(255, 255, 0)), 10);
    // One line: the probe legend exists with its angles.
    ASSERT_NE(r.canvas->GetSensorLegend(), nullptr);
    EXPECT_EQ(r.canvas->GetSensorLegend()->m_angleA, 45.0);
    // A changed angle has to reach the legend with the next frame, not only when the legend is
    // first made.
    l.angleB = 120.0;
    r.Render();
    EXPECT_EQ(r.canvas->GetSensorLegend()->m_angleB, 120.0);

    // A time range past the earliest value hides the mark.
    r.time = CScale(5.0, 19.0);
    // The first point has time 0, which 5..19 leaves out; the same square must now hold no yellow
    // at all.
    const QImage later = r.Render();
    EXPECT_EQ(CountIn(later, QRect(first.x() - 3, first.y() - 3, 7, 7), qRgb(255, 255, 0)), 0);
}

TEST(XYCanvas, ASquareishPlotOf400By200WidensX)
{
    XYRig r;
    FakeCentreLine& l = r.Add(0, 0);
    l.current = true;
    // Y spans 2 units over the plot's height, so X must span 2 * width / height about its centre
    // 0: a plot twice as wide as high gives -2 to 2. The canvas writes this into the rig's own
    // scale, which is read back below.
    r.X() = CScale(-1, 1);
    r.Y() = CScale(-1, 1);
    r.Render();
    const PixelRect& plot = r.Plot();
    const double ratio = double(plot.right - plot.left) / double(plot.bottom - plot.top);
    EXPECT_NEAR(r.X().max, ratio, 1e-9);
    EXPECT_NEAR(r.X().min, -ratio, 1e-9);
    EXPECT_DOUBLE_EQ(r.Y().max, 1.0);
}

TEST(XYCanvas, TwoCellsEmphasiseTheCurrentOneAndShowNoProbeLegend)
{
    XYRig r;
    // Each curve is 57 units wide, so this one covers x from -60 to -3 and the next from 20 to 77.
    // Neither hides the other, and their ink can be compared.
    FakeCentreLine& a = r.Add(-60.0, -80.0);
    FakeCentreLine& b = r.Add(20.0, -80.0);
    b.current = true;
    const QImage image = r.Render();
    Save(image, QStringLiteral("xy_two_cells.png"));
    EXPECT_EQ(r.canvas->GetSensorLegend(), nullptr);
    // The colours go by the order in which the lines were added, not by which one is current.
    CCurveColors palette;
    const QRgb ca = ColorFromRef(palette.GetColor(0)).rgba();
    const QRgb cb = ColorFromRef(palette.GetColor(1)).rgba();
    const int inkA = CountIn(image, r.Plot().Inclusive(), ca);
    const int inkB = CountIn(image, r.Plot().Inclusive(), cb);
    EXPECT_GT(inkA, 20);
    EXPECT_GT(inkB, inkA * 3 / 2); // 2 pixels wide
    (void)a;
    // A line whose points cannot be had fails the frame.
    a.fail = true;
    // A plot without data still returns true, so false is kept for a real failure.
    EXPECT_FALSE(r.canvas->RenderFrame());
}

TEST(XYCanvas, WheelOutsideThePlotChangesNothingAndTheCursorTakesATime)
{
    XYRig r;
    FakeCentreLine& l = r.Add(-30.0, -60.0);
    l.current = true;
    r.cursor.SetType(kCursorSingle);
    r.Render();
    // Taken after Render, which has already widened X; the range set up by the rig would be the
    // wrong one to compare with.
    const CScale before = r.X();
    r.canvas->OnWheelZoom(0, 120, 2, 2);
    EXPECT_EQ(r.X().min, before.min);
    EXPECT_TRUE(r.wnd.stages.empty());
    const QPoint centre = r.Px(0.0, 0.0);
    r.canvas->OnWheelZoom(0, 120, centre.x(), centre.y());
    // One wheel step of 120 leaves nine tenths of the span.
    EXPECT_NEAR(r.X().max - r.X().min, 0.9 * (before.max - before.min), 1e-9);
    EXPECT_EQ(r.wnd.stages.back(), 4);

    // The wheel changed the ranges, so the canvas is drawn again before pixels are asked for.
    r.Render();
    // Time 9 lies at (-3, 15). Rounding to a pixel moves the click a little, but the neighbouring
    // points are about 5 units away, so the cursor must land on exactly 9.
    const QPoint p = r.Px(-30.0 + 3.0 * 9, -60.0 + 25.0 * 3.0); // time 9
    r.canvas->OnLButtonDown(kFlagLeftButton, p.x(), p.y());
    EXPECT_DOUBLE_EQ(r.cursor.GetX(), 9.0);
    r.canvas->OnLButtonUp(0, p.x(), p.y());
    const QImage image = r.Render();
    Save(image, QStringLiteral("xy_cursor.png"));
    // The cursor's colour must cover more than half the plot's height in pixels, which a small
    // mark at the point would not reach.
    EXPECT_GT(CountIn(image, r.Plot().Inclusive(), Rgb(SchemeEntry::cursor)), r.Plot().Height() / 2);
}

} // namespace
