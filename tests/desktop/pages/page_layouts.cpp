#include "PxRectPrinter.h"

#include "pages/PageLayouts.h"

#include <gtest/gtest.h>

namespace {

using Rects = std::vector<PxRect>;

TEST(PageLayouts, DropRectangles)
{
    const PxRect page{0, 0, 1000, 800};
    const struct
    {
        const char* what;
        int sheets, x, y;
        bool minimum;
        PxRect expected;
    } cases[] = {
        // A fifth of a sheet high, a page width wide, cut at the page edges.
        {"Ctrl right of a quarter", 1, 400, 100, false, {400, 100, 1000, 260}},
        {"Ctrl left of a quarter starts at 0", 1, 200, 100, false, {0, 100, 1000, 260}},
        {"Ctrl near the bottom is cut", 1, 600, 700, false, {600, 700, 1000, 800}},
        {"two sheets: a tenth of the page", 2, 600, 100, false, {600, 100, 1000, 180}},
        // One cell: at least 300 x 240, shifted back inside the page.
        {"one cell 100 pixels from the right edge", 1, 900, 100, true, {700, 100, 1000, 340}},
        {"one cell near the bottom", 1, 300, 700, true, {300, 560, 1000, 800}},
        {"one cell left of a quarter", 1, 100, 0, true, {0, 0, 1000, 240}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropRect(page, c.sheets, c.x, c.y, c.minimum), c.expected) << c.what;

    // A page narrower than the minimum keeps its left edge.
    EXPECT_EQ(DropRect(PxRect{0, 0, 250, 200}, 1, 100, 50, true), (PxRect{0, 0, 250, 200}));
}

TEST(PageLayouts, TwoColumnGrid)
{
    const PxRect area{0, 0, 400, 301};
    EXPECT_TRUE(TwoColumnGrid(0, area).empty());
    EXPECT_TRUE(TwoColumnGrid(3, PxRect{}).empty());
    EXPECT_EQ(TwoColumnGrid(1, area), (Rects{{0, 0, 400, 301}}));
    // Rows of 100 pixels, the last one down to the bottom; the odd last spans both columns.
    EXPECT_EQ(TwoColumnGrid(5, area), (Rects{{0, 0, 200, 100},
                                             {200, 0, 400, 100},
                                             {0, 100, 200, 200},
                                             {200, 100, 400, 200},
                                             {0, 200, 400, 301}}));
    EXPECT_EQ(TwoColumnGrid(2, PxRect{10, 20, 111, 60}), (Rects{{10, 20, 60, 60}, {60, 20, 111, 60}}));
}

TEST(PageLayouts, FastViewFill)
{
    const PxRect client{0, 0, 600, 300};
    EXPECT_TRUE(FastViewFill(0, client).rects.empty());
    EXPECT_EQ(FastViewFill(1, client).rects, (Rects{client}));
    EXPECT_EQ(FastViewFill(2, client).rects, (Rects{{0, 0, 600, 150}, {0, 150, 600, 300}}));

    const PageLayout fits = FastViewFill(5, client);
    EXPECT_EQ(fits.scroll, LayoutScroll::Hide);
    EXPECT_EQ(fits.rects, (Rects{{0, 0, 300, 100},
                                 {300, 0, 600, 100},
                                 {0, 100, 300, 200},
                                 {300, 100, 600, 200},
                                 {0, 200, 600, 300}}));

    const PageLayout scrolls = FastViewFill(5, PxRect{0, 0, 600, 250});
    EXPECT_EQ(scrolls.scroll, LayoutScroll::SetRange);
    EXPECT_EQ(scrolls.scrollRange, 270);
    EXPECT_EQ(scrolls.rects.back(), (PxRect{0, 180, 600, 270})) << "rows of exactly 90 pixels";
}

TEST(PageLayouts, TileOfFreePages)
{
    const PxRect page0{0, 0, 600, 300};
    EXPECT_TRUE(TileLayout(0, page0, page0).rects.empty()) << "an empty page changes nothing";
    EXPECT_EQ(TileLayout(2, page0, page0).rects, (Rects{{0, 0, 600, 150}, {0, 150, 600, 300}}))
        << "two windows: full-width rows of half the height";

    // Five windows: three rows of 90 fit into 300, so rows of 100 and a full-width fifth.
    const PageLayout fits = TileLayout(5, page0, page0);
    EXPECT_EQ(fits.scroll, LayoutScroll::Unchanged);
    EXPECT_EQ(fits.rects, (Rects{{0, 0, 300, 100},
                                 {300, 0, 600, 100},
                                 {0, 100, 300, 200},
                                 {300, 100, 600, 200},
                                 {0, 200, 600, 300}}));
    // In 250 pixels: a scroll range of 270 and rows of exactly 90.
    const PxRect low{0, 0, 600, 250};
    const PageLayout scrolls = TileLayout(5, low, low);
    EXPECT_EQ(scrolls.scroll, LayoutScroll::SetRange);
    EXPECT_EQ(scrolls.scrollRange, 270);
    EXPECT_EQ(scrolls.rects[1], (PxRect{300, 0, 600, 90}));
    EXPECT_EQ(scrolls.rects[4], (PxRect{0, 180, 600, 270}));

    // One window fills the page rectangle (a cascade of one tiles).
    EXPECT_EQ(TileLayout(1, page0, page0).rects, (Rects{page0}));
    EXPECT_TRUE(CascadeLayout(1, page0).rects.empty());
}

TEST(PageLayouts, RowsColumnsAndCascade)
{
    const PxRect page0{0, 0, 100, 200};
    EXPECT_TRUE(TileRowsLayout(0, page0).rects.empty());
    EXPECT_TRUE(TileColumnsLayout(0, page0).rects.empty());
    EXPECT_TRUE(CascadeLayout(0, page0).rects.empty());
    // 200 / 3 = 66.67: edges at 0, 66, 133, 200.
    EXPECT_EQ(TileRowsLayout(3, page0).rects, (Rects{{0, 0, 100, 66}, {0, 66, 100, 133}, {0, 133, 100, 200}}));
    EXPECT_EQ(TileColumnsLayout(3, page0).rects, (Rects{{0, 0, 33, 200}, {33, 0, 66, 200}, {66, 0, 100, 200}}));
    // Four windows of two thirds, stepped (300 - 200) / 3 and (150 - 100) / 3.
    EXPECT_EQ(CascadeLayout(4, PxRect{0, 0, 300, 150}).rects,
              (Rects{{0, 0, 200, 100}, {33, 16, 233, 116}, {66, 33, 266, 133}, {100, 50, 300, 150}}));
}

} // namespace
