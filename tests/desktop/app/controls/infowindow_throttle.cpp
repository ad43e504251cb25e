/*
 * Checks the arithmetic behind the progress displays: when a change calls for a repaint, how wide
 * the bar is and which position a percentage gives. The time is passed in as a tick count, so
 * nothing has to wait for a clock.
 */
#include "app/controls/InfoWindow.h"
#include "app/controls/ProgressDlg.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(InfoWindowState, RepaintsAtMostEveryFiftyMilliseconds)
{
    struct Step
    {
        const char* what;
        std::uint32_t now;
        bool repaint;
    };
    // Created at tick 1000.
    const Step steps[] = {
        {"text", 1030, false},    // within 50 ms: stored only
        {"progress", 1050, false}, // exactly 50 ms is not more than 50
        {"text", 1051, true},
        {"both", 1090, false},
        {"both", 1102, true},
        {"progress", 1200, true},
    };
    // One state runs through all steps, and time counts from the last repaint, not the last call:
    // 1090 is 39 ms after 1051, and 1102 is 51 ms after it.
    InfoWindowState state("start", true, 1000);
    int n = 0;
    for (const Step& s : steps) {
        // The step number serves as text and percentage, so the final values t5 and 6 name the
        // steps that stored them.
        const QString text = QString("t%1").arg(++n);
        bool repaint = false;
        if (QString(s.what) == "text")
            repaint = state.SetText(text, s.now);
        else if (QString(s.what) == "progress")
            repaint = state.SetProgress(n, s.now);
        else
            repaint = state.SetTextAndProgress(text, n, s.now);
        EXPECT_EQ(repaint, s.repaint) << s.now;
    }
    EXPECT_EQ(state.Text(), "t5"); // the last stored text
    EXPECT_EQ(state.Percent(), 6.0);

    // Across the wrap of the 32-bit tick counter.
    InfoWindowState wrapped("x", false, 0xFFFFFFF0u);
    // Elapsed time has to be taken modulo 2^32: 0x10 - 0xFFFFFFF0 gives 0x20, which is 32.
    EXPECT_FALSE(wrapped.SetText("a", 0x00000010u)); // 32 ms later
    EXPECT_TRUE(wrapped.SetText("b", 0x00000030u));  // 64 ms later
}

TEST(InfoWindowState, BarCoversThePercentOfTheWidth)
{
    const QRect client(0, 0, 600, 24);
    // Widths are cut, not rounded: 33.3% of 600 is 199.8 and gives 199. Values outside 0 to 100
    // are clamped, and exactly 0 yields a null rectangle instead of one of width 0.
    struct Case
    {
        double percent;
        int width; // -1: no bar
    } cases[] = {{0.0, -1}, {0.1, 0}, {12.5, 75}, {33.3, 199}, {100.0, 600}, {250.0, 600}, {-5.0, 0}};
    for (const Case& c : cases) {
        const QRect bar = InfoWindowState::BarRect(client, c.percent);
        const QRect expected = c.width < 0 ? QRect() : QRect(0, 0, c.width, 24);
        EXPECT_EQ(bar, expected) << c.percent;
    }
}

TEST(ProgressDlg, BarPositionIsTenthsOfAPercentTruncated)
{
    // Cutting 999.9 to 999 keeps position 1000 for a full 100%. It goes towards zero, so -0.5
    // becomes 0 and not -1.
    const struct
    {
        double percent;
        int position;
    } cases[] = {{12.34, 123}, {100.0, 1000}, {0.0, 0}, {99.99, 999}, {-0.05, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CProgressDlg::BarPosition(c.percent), c.position) << c.percent;
}
