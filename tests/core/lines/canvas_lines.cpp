// The speed-domain lines drawn through the faces the canvases read: the polar
// line on the polar canvas, value and combined lines as speed curves, the
// centre line as an X-Y line.
#include "SpeedDomainTestKit.h"
#include "core/graph/CanvasTestKit.h"

#include "calc/TrendPoint.h"
#include "lines/CanvasLines.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/TimeValue.h"
#include "graph/PolarCursors.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

// One generator with three points and the lines built on it, shared by the tests. The lines hold
// pointers to sibling members, so an object of this type has to stay where it was built: a copy's
// lines would still point into the first one.
struct Lines
{
    Lines()
    {
        gen.values = {At(1000.0, 3.0, 0.0, 10.0, 1.0, 2.0), At(2000.0, 0.0, 4.0, 20.0, 1.5, 2.5),
                      At(3000.0, -2.0, 0.0, 30.0, 2.0, 3.0)};
        // The generator is given its line list in the constructor body, when the members it points
        // to are already built.
        gen.lines = {&amplitude, &phase, &speed, &dcA, &dcB};
    }
    FakeGen gen;
    CNTrendProvider_Ampl amplitude{&gen};
    CNTrendProvider_Phase phase{&gen};
    CNTrendProvider_Speed speed{&gen};
    CNTrendProvider_DC_A dcA{&gen};
    CNTrendProvider_DC_B dcB{&gen};
    CAPNTrendPolarProvider polar{&gen, &amplitude, &phase};
    CNTrendProvider_Combined againstSpeed{&gen, &speed, &amplitude};
    CCLNTrendPolarProvider centre{&gen, &dcA, &dcB};
};

TEST(CanvasLines, PolarLineIsDrawnOnThePolarCanvas)
{
    Lines l;
    CPolarCanvasLine line(&l.polar);
    std::vector<QPointF> viaFace;
    std::vector<QPointF> direct;
    // A null window asks for the whole line. Both calls must give the same points in the same
    // order, since the vectors are compared as a whole.
    ASSERT_TRUE(line.GetPolarPoints(viaFace, nullptr));
    ASSERT_TRUE(l.polar.GetPolarPoints(direct, nullptr));
    EXPECT_EQ(viaFace, direct);
    EXPECT_EQ(line.GetPolarUnitX(), line.GetPolarUnitY());
    double key = 0.0;
    // (0, 4) is exactly the second point, so the key that comes back is that point's time, 2000.
    ASSERT_TRUE(line.FindTimeAt(nullptr, 0.0, 4.0, key));
    EXPECT_EQ(key, 2000.0);

    // Without smoothing, the pixels of the line keep the exact signal colour. Blended edge pixels
    // would not match in the count below.
    GetUserSettings().AntiAliasing = 0;
    RecordingWnd wnd;
    GraphView view;
    // The scales reach past the data on every side: the largest coordinate is 4 and the times run
    // from 1000 to 3000, so no point is cut off.
    CScale x(-5.0, 5.0);
    CScale y(-5.0, 5.0);
    CScale range(0.0, 4000.0);
    CGraphPolar canvas(&wnd, 4);
    canvas.m_xScale = &x;
    canvas.m_yScale = &y;
    canvas.m_range = &range;
    canvas.m_line = &line;
    canvas.m_view = &view;
    canvas.Resize(300, 300);
    ASSERT_TRUE(canvas.RenderFrame());
    canvas.RedrawData();
    const QImage image = canvas.GetDataLayer();
    const QRgb signal = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::signal)).rgba();
    int ink = 0;
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx)
            ink += image.pixel(xx, yy) == signal;
    // A lower bound, not an exact count, so the test does not depend on how the line is
    // rasterised.
    EXPECT_GT(ink, 20);
}

TEST(CanvasLines, SpeedCurvesGiveTheirLinesPoints)
{
    // The expected form and points of one curve. Both rows expect the same values and differ in
    // what stands on the x axis.
    struct Case
    {
        const char* name;
        INTrendProvider* line;
        int form;
        std::vector<double> xs;
        std::vector<double> values;
    };
    Lines l;
    const double t1 = 1000.0;
    const Case cases[] = {
        {"amplitude against time", &l.amplitude, ISpeedCurve::kFormValue, {t1, 2000.0, 3000.0}, {3.0, 4.0, -2.0}},
        {"amplitude against speed", &l.againstSpeed, ISpeedCurve::kFormCombined, {10.0, 20.0, 30.0}, {3.0, 4.0, -2.0}},
    };
    for (const Case& c : cases) {
        CSpeedCanvasCurve curve(c.line);
        EXPECT_EQ(curve.GetLineForm(), c.form) << c.name;
        std::vector<TrendPoint> points;
        ASSERT_TRUE(curve.GetCurvePoints(points, nullptr)) << c.name;
        std::vector<double> xs;
        std::vector<double> values;
        for (const TrendPoint& p : points) {
            // The time field carries the x value of the curve's form: the time for a value line,
            // but the speed (10, 20, 30) for the combined one.
            xs.push_back(p.time);
            values.push_back(p.value);
        }
        EXPECT_EQ(xs, c.xs) << c.name;
        EXPECT_EQ(values, c.values) << c.name;
        EXPECT_EQ(curve.GetPolarData(), static_cast<IProviderPolarData*>(c.line)) << c.name;
        // A generator that is no buffer's current one.
        EXPECT_FALSE(curve.IsCurrent()) << c.name;
        EXPECT_TRUE(curve.GetTitleText1().isEmpty());
    }
    // The time window of a combined line.
    CSpeedCanvasCurve combined(&l.againstSpeed);
    std::vector<TrendPoint> windowed;
    const CScale window(1500.0, 3500.0);
    // The window is compared with the times, not with the x values: 1500 to 3500 keeps the points
    // at 2000 and 3000, and the first of them comes back with its speed, 20.
    ASSERT_TRUE(combined.GetCurvePoints(windowed, &window));
    ASSERT_EQ(windowed.size(), 2u);
    EXPECT_EQ(windowed.front().time, 20.0);
}

TEST(CanvasLines, CentreLinePointsStopAtTheEnd)
{
    Lines l;
    CXYCanvasLine line(&l.centre);
    double x = 0.0;
    double y = 0.0;
    double t = 0.0;
    // Index 2 is the last of the three points. An index past the end or below zero is refused.
    ASSERT_TRUE(line.GetPoint(2, x, y, t));
    EXPECT_EQ(t, 3000.0);
    EXPECT_FALSE(line.GetPoint(3, x, y, t));
    EXPECT_FALSE(line.GetPoint(-1, x, y, t));
    // X in the first probe's unit (the DC lines' amplitude unit), Y in the line's.
    EXPECT_EQ(line.GetUnitX().row, UR_MeterPerSec);
    EXPECT_EQ(line.GetUnitX().prefix, UP_Milli);
    EXPECT_EQ(line.GetUnit().row, l.centre.GetUnit().row);
    EXPECT_FALSE(line.IsCurrent());
}

} // namespace
