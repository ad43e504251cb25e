#include "app/ArrangeGeometry.h"

#include <gtest/gtest.h>

namespace {

const QRect kArea(0, 0, 1200, 800);

std::vector<QRect> R(std::initializer_list<QRect> rects)
{
    return rects;
}

TEST(ArrangeGeometry, TilesAndCascadeOfOneTwoAndFiveChildren)
{
    struct Case
    {
        const char* mode;
        int count;
        std::vector<QRect> rects;
    };
    const Case cases[] = {
        {"vertical", 1, R({{0, 0, 1200, 800}})},
        {"vertical", 2, R({{0, 0, 600, 800}, {600, 0, 600, 800}})},
        // Three columns; the last two hold two children each.
        {"vertical", 5,
         R({{0, 0, 400, 800}, {400, 0, 400, 400}, {400, 400, 400, 400}, {800, 0, 400, 400}, {800, 400, 400, 400}})},
        {"horizontal", 1, R({{0, 0, 1200, 800}})},
        {"horizontal", 2, R({{0, 0, 1200, 400}, {0, 400, 1200, 400}})},
        {"horizontal", 5,
         R({{0, 0, 1200, 266}, {0, 266, 600, 266}, {600, 266, 600, 266}, {0, 532, 600, 266}, {600, 532, 600, 266}})},
        {"cascade", 1, R({{0, 0, 1200, 800}})},
        {"cascade", 2, R({{0, 0, 1176, 776}, {24, 24, 1176, 776}})},
        {"cascade", 5,
         R({{0, 0, 1104, 704}, {24, 24, 1104, 704}, {48, 48, 1104, 704}, {72, 72, 1104, 704}, {96, 96, 1104, 704}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.count));
        const std::string mode = c.mode;
        const std::vector<QRect> got = mode == "vertical"     ? TileVertically(kArea, c.count)
                                       : mode == "horizontal" ? TileHorizontally(kArea, c.count)
                                                              : Cascade(kArea, c.count);
        EXPECT_EQ(got, c.rects);
    }
    EXPECT_TRUE(TileVertically(kArea, 0).empty());
    // Many children stay inside the area: the cascade starts over.
    for (const QRect& r : Cascade(kArea, 40))
        EXPECT_TRUE(kArea.contains(r)) << r.x() << "," << r.y();
}

TEST(ArrangeGeometry, InstrumentWindowsTakeTheLowerHalf)
{
    using S = MdiChildState;
    struct Case
    {
        const char* name;
        std::vector<S> children;
        std::vector<std::optional<QRect>> rects;
    };
    const QRect area(0, 0, 1000, 601);
    const Case cases[] = {
        {"one child: nothing", {{MdiKindInstrument, false}}, {std::nullopt}},
        {"no instrument: nothing", {{MdiKindDatabase, false}, {MdiKindDatabase, false}}, {std::nullopt, std::nullopt}},
        {"two databases and an instrument",
         {{MdiKindDatabase, false}, {MdiKindInstrument, false}, {MdiKindDatabase, false}},
         {QRect(0, 0, 500, 300), QRect(0, 300, 1000, 301), QRect(500, 0, 500, 300)}},
        {"minimised database keeps its place; minimised instrument is placed",
         {{MdiKindDatabase, true}, {MdiKindInstrument, true}, {MdiKindDatabase, false}, {MdiKindPlain, false}},
         {std::nullopt, QRect(0, 300, 1000, 301), QRect(0, 0, 1000, 300), std::nullopt}},
        {"instruments alone share the whole area",
         {{MdiKindInstrument, false}, {MdiKindInstrument, false}, {MdiKindDatabase, true}},
         {QRect(0, 0, 500, 601), QRect(500, 0, 500, 601), std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArrangeChildWindows(area, c.children), c.rects);
    }
}

TEST(ArrangeGeometry, FirstFramePlacementFitsTheScreensAvailableArea)
{
    struct Case
    {
        const char* name;
        QRect available;
        QRect rect;
        bool maximised;
    };
    const QSize preferred(1280, 800);
    const Case cases[] = {
        // A 1366x768 screen with a 32 px panel on top: 800 px do not fit.
        {"1366x768 with a panel", QRect(0, 32, 1366, 736), QRect(0, 32, 1366, 736), true},
        {"1366x768 bare", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768), true},
        // 1920x1080 with a 40 px dock below: centred in what is left.
        {"1920x1080 with a dock", QRect(0, 0, 1920, 1040), QRect(320, 120, 1280, 800), false},
        // The second screen of two, right of the first.
        {"1920x1080 right of another", QRect(1920, 0, 1920, 1080), QRect(2240, 140, 1280, 800), false},
        {"exactly the default", QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800), false},
        {"one pixel too narrow", QRect(0, 0, 1279, 1024), QRect(0, 0, 1279, 1024), true},
        {"no screen known", QRect(), QRect(0, 0, 1280, 800), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FramePlacement got = FirstFramePlacement(c.available, preferred);
        EXPECT_EQ(got.rect, c.rect);
        EXPECT_EQ(got.maximised, c.maximised);
        if (!c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(got.rect));
        }
    }
}

} // namespace
