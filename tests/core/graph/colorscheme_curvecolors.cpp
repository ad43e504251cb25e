/*
 * Pins the palette that CCurveColors hands out by index. An index inside the palette is a plain
 * lookup; a larger one doubles the palette, appending one midpoint per existing colour, until the
 * index fits or the call has used up its expansions. The object keeps what it has grown, so the
 * order of calls within a test matters.
 */
#include "graph/CurveColors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Averages byte by byte so that no carry crosses channels, rounding down: 0x2323FF and 0x930093
// give 0x5B, 0x11 (35 / 2) and 0xC9.
COLORREF Mid(COLORREF a, COLORREF b)
{
    COLORREF out = 0;
    for (int shift : {0, 8, 16})
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return out;
}

const std::vector<COLORREF> kBase = {0x2323FF, 0x930093, 0xFF0000, 0x787800, 0x00A400, 0x00BABA};

TEST(CurveColors, BaseColoursThenMidpoints)
{
    CCurveColors colours;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(colours.GetColor(i), kBase[i]) << i;
    EXPECT_EQ(colours.Palette().size(), 6u);
    EXPECT_EQ(colours.GetColor(-3), kBase[0]);

    // One expansion: each base colour with the next, the last two with the first.
    const std::vector<COLORREF> first = {Mid(kBase[0], kBase[1]), Mid(kBase[1], kBase[2]), Mid(kBase[2], kBase[3]),
                                         Mid(kBase[3], kBase[4]), Mid(kBase[4], kBase[0]), Mid(kBase[5], kBase[0])};
    EXPECT_EQ(colours.GetColor(6), first[0]);
    // Written out, so that a mistake in Mid cannot hide the same one in the palette.
    EXPECT_EQ(colours.GetColor(6), 0x5B11C9u);
    ASSERT_EQ(colours.Palette().size(), 12u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(colours.GetColor(6 + i), first[i]) << i;

    // The second runs over the interleaved list of twelve.
    const std::vector<COLORREF> work = {kBase[0], first[0], kBase[1], first[1], kBase[2], first[2],
                                        kBase[3], first[3], kBase[4], first[4], kBase[5], first[5]};
    EXPECT_EQ(colours.GetColor(12), Mid(work[0], work[1]));
    ASSERT_EQ(colours.Palette().size(), 24u);
    EXPECT_EQ(colours.GetColor(12 + 9), Mid(work[9], work[10]));
    // The last but one skips its neighbour work[11] and pairs with the first.
    EXPECT_EQ(colours.GetColor(12 + 10), Mid(work[10], work[0]));
    EXPECT_EQ(colours.GetColor(12 + 11), Mid(work[11], work[0]));
}

TEST(CurveColors, GrowthStopsAfterSevenExpansions)
{
    CCurveColors colours;
    EXPECT_NE(colours.GetColor(767), 0u);
    EXPECT_EQ(colours.Palette().size(), 768u);

    // One call expands at most seven times: 6 x 2^7 = 768 colours.
    CCurveColors fresh;
    EXPECT_EQ(fresh.GetColor(768), 0u);
    EXPECT_EQ(fresh.Palette().size(), 768u);
    // The next call grows on from there.
    EXPECT_NE(fresh.GetColor(768), 0u);
    EXPECT_EQ(fresh.Palette().size(), 1536u);

    fresh.Reset();
    EXPECT_EQ(fresh.Palette(), kBase);
}

} // namespace
