/*
 * Checks the polar cursors without a canvas: moving to the nearest point, finding the direction of
 * the path, and drawing. A synthetic line supplies points by key, and a fixed pair of transforms
 * turns values into pixels; the tests pass both to the cursor calls by address. Moving goes from a
 * pixel to a value and on to a key, while direction and drawing go from a key to a point and on to
 * pixels. The pixel positions in the tests follow from the circle, the key step and the transforms
 * together, so changing one of them moves the expected results.
 */
#include "CanvasTestKit.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/PolarCursors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

namespace {

// A polar line of keys 0, 1, 2, ... (step 1): points along a circle of radius 100
// about the origin, 3 degrees apart, then a run that stays on one spot.
class PolarLine : public IProviderPolarData
{
public:
    PolarLine()
    {
        // Forty keys cover 0 to 117 degrees. A run on one spot arises only where a test overwrites
        // the later points.
        for (int i = 0; i < 40; ++i)
            points.push_back(QPointF(100 * std::cos(i * 3 * M_PI / 180), 100 * std::sin(i * 3 * M_PI / 180)));
    }
    bool GetPolarPoints(std::vector<QPointF>& out, const CScale*) override
    {
        out = points;
        return !points.empty();
    }
    bool GetPolarPointAt(double key, double& x, double& y) override
    {
        // Has to come before the clamp: with no points, size() - 1 would wrap round to a huge
        // number.
        if (points.empty())
            return false;
        // Keys past either end give the end point instead of failing, so 99 reads point 39.
        // Fractions are cut off, so 5.9 reads point 5.
        const auto i = static_cast<size_t>(std::clamp(key, 0.0, static_cast<double>(points.size() - 1)));
        x = points[i].x();
        y = points[i].y();
        return true;
    }
    bool FindTimeAt(const CScale* window, double x, double y, double& key) override
    {
        // The window does not limit the search; its address is only kept so that a test can see
        // what the cursor passed on.
        lastWindow = window;
        double best = DBL_MAX;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const double d = std::hypot(points[i].x() - x, points[i].y() - y);
            if (d < best)
            {
                best = d;
                key = static_cast<double>(i);
            }
        }
        return !points.empty();
    }
    bool GetKeyStep(double& s) override
    {
        s = step;
        return true;
    }
    std::vector<QPointF> points;
    double step = 1.0;
    const CScale* lastWindow = nullptr;
};

// The origin at pixel (150, 150), 1 value = 1 pixel, y up.
struct PolarFrame
{
    // X maps -150..150 to pixels 0..300 and Y maps the same range to 300..0. The value (86.6, 50)
    // lands at (236.6, 100).
    CLinearTransform tx{-150, 150, 0, 300};
    CLinearTransform ty{-150, 150, 300, 0};
    QRect plot{0, 0, 301, 301};
};

TEST(CursorPolar, MoveTakesTheKeyOfTheNearestPointOfTheWindow)
{
    PolarFrame f;
    PolarLine line;
    const CScale window(0, 39);
    CCursorDynPolar dyn;
    CCursorStatPolar stat;
    // Both kinds of cursor go through the same steps by way of their common interface.
    for (ICursorPolar* polar : {static_cast<ICursorPolar*>(&dyn), static_cast<ICursorPolar*>(&stat)})
    {
        ICCursor* cursor = polar->GetCursor();
        cursor->SetType(kCursorSingle);
        // Point 10 lies at 30 degrees: (86.6, 50), pixel (237, 100).
        polar->MoveTo(&line, &f.tx, &f.ty, &window, f.plot, QPoint(238, 99));
        EXPECT_DOUBLE_EQ(cursor->GetX(), 10.0);
        EXPECT_EQ(line.lastWindow, &window);
        cursor->SetType(kCursorHarmonic); // only type 1 moves
        // This pixel is the value (100, 0), exactly point 0. Had the cursor moved, its key would
        // now be 0 and not 10.
        polar->MoveTo(&line, &f.tx, &f.ty, &window, f.plot, QPoint(250, 150));
        EXPECT_DOUBLE_EQ(cursor->GetX(), 10.0);
    }
    // The loop left the type at harmonic, so it is set back before the cursor is selected and
    // picked.
    dyn.SetType(kCursorSingle);
    dyn.Select();
    dyn.PickElement();
    EXPECT_EQ(dyn.m_element, 0);
}

TEST(CursorPolar, DirectionPointIsTheFirstMoreThanNinePixelsOn)
{
    struct Case
    {
        const char* name;
        double key;
        double step;
        int stuckFrom; // points from here on repeat the one before
        // The result tells whether the search could run, found whether it met a point far enough
        // away. A path that goes nowhere is no failure, but a missing key step is.
        bool result;
        bool found;
        int index; // of the direction point
    };
    // 3 degrees on a radius of 100 is 5.2 pixels: the second point on is the first past 9.
    const Case cases[] = {
        {"two points on", 5.0, 1.0, 40, true, true, 7},
        {"key past the end clamps to the last point", 99.0, 1.0, 40, true, false, -1},
        {"the path stops moving", 5.0, 1.0, 6, true, false, -1},
        {"no key step", 5.0, 0.0, 40, false, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PolarFrame f;
        PolarLine line;
        line.step = c.step;
        // Copying upwards spreads one point over all that follow: from 6 on, every point equals
        // point 5, where the search starts. With 40 the loop does not run.
        for (size_t i = static_cast<size_t>(c.stuckFrom); i < line.points.size(); ++i)
            line.points[i] = line.points[i - 1];
        CCursorDynPolar cursor;
        cursor.SetType(kCursorSingle);
        QPoint point;
        // Starts as true, so the rows that expect false show that the call itself clears it.
        bool found = true;
        EXPECT_EQ(cursor.FindDirectionPoint(&line, &f.tx, &f.ty, c.key, point, found), c.result);
        EXPECT_EQ(found, c.found);
        if (c.found)
        {
            // Point 7 lies at 21 degrees, value (93.4, 35.8), which rounds to pixel (243, 114). It
            // is 10.5 pixels from point 5.
            const QPointF v = line.points[static_cast<size_t>(c.index)];
            EXPECT_EQ(point, QPoint(static_cast<int>(RoundHalfAway(f.tx.ToPixel(v.x()))),
                                    static_cast<int>(RoundHalfAway(f.ty.ToPixel(v.y())))));
        }
    }
}

TEST(CursorPolar, DrawRayArrowAndCrossOrTheCrosshair)
{
    PolarFrame f;
    PolarLine line;
    const QColor cursorColour = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::cursor));
    // Draws on a white picture, so a pixel that is still white was not painted. The painter has to
    // end before the picture is handed out, since it must not be active on it any longer.
    const auto render = [&](const std::function<bool(QPainter*)>& draw, bool expected) {
        QImage image(302, 302, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter dc(&image);
        EXPECT_EQ(draw(&dc), expected);
        dc.end();
        return image;
    };
    CCursorDynPolar dyn;
    dyn.SetType(kCursorSingle);
    dyn.SetX(0, 0); // the point (100, 0): pixel (250, 150); the path runs upwards from it
    const QImage ray = render([&](QPainter* dc) { return dyn.Draw(dc, &line, &f.tx, &f.ty, f.plot); }, true);
    EXPECT_EQ(ray.pixelColor(200, 150), cursorColour); // the ray from the origin
    EXPECT_NE(ray.pixelColor(250, 130), QColor(Qt::white)); // the arrow, 20 pixels up the path
    EXPECT_EQ(ray.pixelColor(250, 100), QColor(Qt::white));  // ends after 30 pixels
    EXPECT_EQ(ray.pixelColor(150, 100), QColor(Qt::white));
    // The dynamic kind reports success but paints no crosshair. Pixel (250, 20) lies on the
    // vertical line that the static kind draws below.
    const QImage none =
        render([&](QPainter* dc) { return dyn.DrawCrosshair(dc, &line, &f.tx, &f.ty, f.plot); }, true);
    EXPECT_EQ(none.pixelColor(250, 20), QColor(Qt::white));

    CCursorStatPolar stat;
    stat.SetType(kCursorSingle);
    stat.SetX(0, 0);
    const QImage cross =
        render([&](QPainter* dc) { return stat.DrawCrosshair(dc, &line, &f.tx, &f.ty, f.plot); }, true);
    EXPECT_EQ(cross.pixelColor(250, 20), cursorColour);
    EXPECT_EQ(cross.pixelColor(20, 150), cursorColour);
    const QImage statRay = render([&](QPainter* dc) { return stat.Draw(dc, &line, &f.tx, &f.ty, f.plot); }, true);
    EXPECT_EQ(statRay.pixelColor(200, 150), cursorColour);
    EXPECT_EQ(statRay.pixelColor(250, 130), QColor(Qt::white)); // no arrow on the static kind

    stat.SetType(kCursorHarmonic);
    // Any type other than single, here harmonic, draws no ray, yet the call still succeeds.
    const QImage other = render([&](QPainter* dc) { return stat.Draw(dc, &line, &f.tx, &f.ty, f.plot); }, true);
    EXPECT_EQ(other.pixelColor(200, 150), QColor(Qt::white));
    stat.SetType(kCursorSingle);
    // Without points the lookup of the cursor's key fails, and Draw has to pass that on as false.
    // The type is single again so that Draw really asks for the point.
    line.points.clear();
    render([&](QPainter* dc) { return stat.Draw(dc, &line, &f.tx, &f.ty, f.plot); }, false);
}

} // namespace
