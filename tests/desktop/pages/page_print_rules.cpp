#include "PxRectPrinter.h"

#include "pages/PagePrint.h"

#include <gtest/gtest.h>

namespace {

TEST(PagePrint, MapRectBetweenFrames)
{
    const struct
    {
        const char* what;
        PxRect source, rect, target, expected;
    } cases[] = {
        {"same frame", {0, 0, 100, 100}, {10, 20, 30, 40}, {0, 0, 100, 100}, {10, 20, 30, 40}},
        {"scaled by ten", {0, 0, 100, 50}, {10, 5, 20, 25}, {0, 0, 1000, 500}, {100, 50, 200, 250}},
        // A window reaching above the sheet keeps its place relative to it.
        {"offset source", {0, 1000, 200, 1400}, {50, 900, 150, 1100}, {0, 0, 400, 800}, {100, -200, 300, 200}},
        {"target offset", {0, 0, 10, 10}, {0, 0, 5, 5}, {100, 200, 120, 220}, {100, 200, 110, 210}},
        // Fractions are truncated: 1/3 of 100 is 33.
        {"truncated", {0, 0, 3, 3}, {1, 1, 2, 2}, {0, 0, 100, 100}, {33, 33, 66, 66}},
        // A source without width maps everything onto the target's left edge.
        {"zero-width frame", {5, 0, 5, 100}, {5, 10, 8, 20}, {0, 0, 400, 400}, {0, 40, 0, 80}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapRectBetweenFrames(c.source, c.rect, c.target), c.expected) << c.what;
}

TEST(PagePrint, SheetFitsIntoThePrintableArea)
{
    const float a4 = 297.0f / 210.0f;
    const struct
    {
        const char* what;
        float ratio;
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {
        // Relatively taller than the sheet: full width, less height (4000 * 1.4142857 = 5657.14).
        {"taller area", a4, 4000, 7000, 4000, 5657},
        // Relatively wider: full height, less width (5000 / 1.4142857 = 3535.35).
        {"wider area", a4, 6000, 5000, 3535, 5000},
        {"same proportions", 1.5f, 200, 300, 200, 300},
    };
    for (const auto& c : cases) {
        int width = c.width;
        int height = c.height;
        FitSheetToPrintable(c.ratio, width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.what;
        EXPECT_EQ(height, c.expectedHeight) << c.what;
    }
}

TEST(PagePrint, SheetSlicesOfThePage)
{
    const PxRect page{0, -50, 800, 3345};
    const float aspect = 210.0f / 297.0f;
    // 800 / (210 / 297) = 1131.43 -> 1131 pixels a sheet.
    EXPECT_EQ(SheetHeight(page, 3, aspect), 1131);
    EXPECT_EQ(SheetSlice(page, 3, aspect, 0), (PxRect{0, -50, 800, 1081}));
    EXPECT_EQ(SheetSlice(page, 3, aspect, 2), (PxRect{0, 2212, 800, 3343}));
    // One sheet: the whole page rectangle, whatever its proportions.
    EXPECT_EQ(SheetHeight(page, 1, aspect), 3395);
    EXPECT_EQ(SheetSlice(page, 1, aspect, 0), page);
}

} // namespace
