/*
 * Checks the pixel arithmetic that gives a stack of spectra its depth, with y growing downwards.
 * An angle and an overlap, taken from the view or else from the user's settings, lead to the point
 * where the depth ends. That point then decides how far a panel is shifted from the front corner.
 */
#include "graph/WaterfallGeometry.h"

#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WaterfallGeometry, DepthEndPoint)
{
    // A plot 501 x 301 pixels: left 50, top 20, right 550, bottom 320.
    const PixelRect plot{50, 20, 550, 320};
    struct Case
    {
        const char* name;
        double angle;
        double overlap;
        int spectra;
        QPoint end;
    };
    // The front corner is (50, 320). Overlap 80 leaves 20 % of the 301 pixels: 320 - 60.2 gives y
    // 259, the fraction cut off. x stops 100 pixels short of the right edge. At overlap 0 y stops
    // at 30, while x still follows the full height: 50 + 301 / tan 60 = 223.8.
    const Case cases[] = {
        {"one spectrum", 35.0, 80.0, 1, {50, 320}},
        {"45 degrees", 45.0, 80.0, 5, {110, 259}},        // h = 60.2
        {"vertical", 90.0, 80.0, 5, {50, 259}},
        {"angle 0 at the right limit", 0.0, 80.0, 5, {450, 259}},
        {"steep small angle clamped", 2.0, 50.0, 5, {450, 169}},
        {"overlap 100: no depth", 35.0, 100.0, 5, {50, 320}},
        {"overlap 0: up to the top limit", 60.0, 0.0, 5, {223, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WaterfallGeometry::DepthEnd(plot, c.angle, c.overlap, c.spectra), c.end);
    }
}

TEST(WaterfallGeometry, InvalidViewValuesFallBackToTheUser)
{
    GetUserSettings().WaterfallAngle = 35;
    GetUserSettings().WaterfallOverlap = 80;
    struct Case
    {
        double angle;
        double overlap;
        double usedAngle;
        double usedOverlap;
    };
    // 0, 90 and 100 are valid, so a 0 in the view does not mean "not set".
    const Case cases[] = {{200.0, -5.0, 35.0, 80.0}, {90.0, 100.0, 90.0, 100.0}, {0.0, 0.0, 0.0, 0.0}, {-1.0, 101.0, 35.0, 80.0}};
    for (const Case& c : cases) {
        GraphView view;
        view.WaterfallAngle = c.angle;
        view.WaterfallOverlap = c.overlap;
        EXPECT_EQ(WaterfallGeometry::AngleOf(&view), c.usedAngle);
        EXPECT_EQ(WaterfallGeometry::OverlapOf(&view), c.usedOverlap);
    }
    EXPECT_EQ(WaterfallGeometry::AngleOf(nullptr), 35.0);
}

TEST(WaterfallGeometry, PanelsRunFromFrontToTheBackCorner)
{
    const PixelRect plot{50, 20, 550, 320};
    const QPoint end(150, 220);
    // The end lies 100 right of and 100 above the front corner, so depth 5 of 0..10 shifts by 50.
    // Depth 20 goes on to a shift of 200 instead of being clamped.
    const std::vector<WaterfallPanel> panels = WaterfallGeometry::Panels(plot, end, 0.0, 10.0, {0.0, 5.0, 10.0, 20.0});
    ASSERT_EQ(panels.size(), 4u);
    // Front: [left, bottom] to [right - 100, top + 100].
    EXPECT_EQ(panels[0].rect.left, 50);
    EXPECT_EQ(panels[0].rect.bottom, 320);
    EXPECT_EQ(panels[0].rect.right, 450);
    EXPECT_EQ(panels[0].rect.top, 120);
    EXPECT_EQ(panels[1].rect.left, 100);
    EXPECT_EQ(panels[1].rect.bottom, 270);
    // Back: ends at the plot's top right.
    EXPECT_EQ(panels[2].rect.right, 550);
    EXPECT_EQ(panels[2].rect.top, 20);
    // Outside the depth scale: still a panel (behind the back wall).
    EXPECT_EQ(panels[3].rect.left, 250);
    // No depth span: every panel in front.
    const auto flat = WaterfallGeometry::Panels(plot, end, 3.0, 3.0, {3.0, 3.0});
    EXPECT_EQ(flat[1].rect.left, 50);
    EXPECT_EQ(flat[1].rect.bottom, 320);
}

} // namespace
