/*
 * Checks the rules for entering a single value: which entry is preselected, which text is
 * accepted, how dates become time values and how long text is cut. Time values are doubles that
 * count milliseconds from the start of 2000, with special values for an interval that is open at
 * its start or end.
 */
#include "app/controls/OneValueRules.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace OneValueRules;

TEST(OneValueRules, PreselectionAndEditComboAcceptance)
{
    const std::vector<std::pair<QString, int>> pairs = {{"a", 1}, {"b", 2}, {"c", 1}};
    EXPECT_EQ(PreselectedIndex(pairs, 1), 2); // the last of several
    EXPECT_EQ(PreselectedIndex(pairs, 2), 1);
    EXPECT_EQ(PreselectedIndex(pairs, 9), 0); // none: the first
    // An empty list has no first entry to fall back on, hence -1.
    EXPECT_EQ(PreselectedIndex({}, 1), -1);

    // A proposal is accepted on an exact match, case included, even where a number is required: "<
    // None >" passes and "< none >" does not.
    const QStringList proposals = {"< None >", "100"};
    const struct
    {
        const char* text;
        bool numeric;
        bool accepted;
    } cases[] = {
        {"-1", true, false},      {"abc", true, false},    {"< None >", true, true}, {"< none >", true, false},
        {"0", true, true},        {"1 000", true, true},   {"2.5e3", true, true},    {"abc", false, true},
        {"1.7976931348623157e308", true, false}, // the maximum itself is refused
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptEditComboText(c.text, proposals, c.numeric, 0.0, 1.7976931348623157e308), c.accepted)
            << c.text;
    // The lower limit belongs to the range and the upper one does not: 0 was accepted above, while
    // 50 is refused with a limit of 50.
    EXPECT_FALSE(AcceptEditComboText("50", {}, true, 0.0, 50.0));
    EXPECT_TRUE(AcceptEditComboText("49.9", {}, true, 0.0, 50.0));
}

TEST(OneValueRules, DateTimeSplitsAndCombines)
{
    const QDate date(2013, 5, 17);
    const QTime time(13, 45, 30, 250);
    const TimeValue value = CombineDateTime(date, time);
    QDate d;
    QTime t;
    ASSERT_TRUE(SplitTimeValue(value, d, t));
    EXPECT_EQ(d, date);
    EXPECT_EQ(t, time);
    // 0.0 is the start of 2000 and also the result for an invalid date, so the value alone does
    // not tell the two apart.
    EXPECT_EQ(CombineDateTime(QDate(2000, 1, 1), QTime(0, 0)), 0.0);
    EXPECT_EQ(CombineDateTime(QDate(), QTime(0, 0)), 0.0); // cannot be converted
    // An open end is no moment in time and cannot be split.
    EXPECT_FALSE(SplitTimeValue(kOpenTo, d, t));
}

TEST(OneValueRules, DateIntervalIncludesTheLastDay)
{
    // Milliseconds in a day: 24 * 60 * 60 * 1000.
    const double day = 86400000.0;
    const QDate jan1(2000, 1, 1);
    // An unticked side ignores its day and gives the open limit. The upper limit is the start of
    // the day after the last one, so 1 to 3 January runs from 0 to 3 days, and equal days still
    // give a full day.
    const struct
    {
        const char* name;
        bool fromTicked;
        QDate fromDay;
        bool toTicked;
        QDate toDay;
        bool ok;
        double from, to;
    } cases[] = {
        {"open on both sides", false, jan1, false, jan1, true, kOpenFrom, kOpenTo},
        {"one day: up to the start of the next", true, jan1, true, jan1, true, 0.0, day},
        {"three days", true, jan1, true, QDate(2000, 1, 3), true, 0.0, 3 * day},
        {"last day before the first", true, QDate(2000, 1, 3), true, jan1, false, 0, 0},
        {"open start", false, jan1, true, QDate(2000, 1, 2), true, kOpenFrom, 2 * day},
        {"open end", true, QDate(2000, 1, 2), false, jan1, true, day, kOpenTo},
    };
    for (const auto& c : cases) {
        // No case yields -7, so an output that was not written can be recognised.
        double from = -7, to = -7;
        EXPECT_EQ(MakeDateInterval(c.fromTicked, c.fromDay, c.toTicked, c.toDay, from, to), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(from, c.from) << c.name;
            EXPECT_EQ(to, c.to) << c.name;
        } else {
            EXPECT_EQ(from, -7) << c.name; // nothing stored
        }
    }
    // The pickers show the days of a stored interval again.
    QDate shown;
    // Works back from the exclusive limit: 3 days is the start of 4 January, so the last day shown
    // is the 3rd. The lower limit needs no such step.
    ASSERT_TRUE(LastDayOf(3 * day, shown));
    EXPECT_EQ(shown, QDate(2000, 1, 3));
    ASSERT_TRUE(FirstDayOf(day, shown));
    EXPECT_EQ(shown, QDate(2000, 1, 2));
    // Open limits have no day to show, which the result false reports.
    EXPECT_FALSE(FirstDayOf(kOpenFrom, shown));
    EXPECT_FALSE(LastDayOf(kOpenTo, shown));
}

TEST(OneValueRules, LimitedTextIsCut)
{
    QString text = "12345678901234567890";
    // True means that the text was changed: 20 characters become 15, and the second call finds
    // nothing left to cut.
    EXPECT_TRUE(CutToMaxLength(text, 15));
    EXPECT_EQ(text, "123456789012345");
    EXPECT_FALSE(CutToMaxLength(text, 15));
    EXPECT_TRUE(OkEnabled("x"));
    EXPECT_FALSE(OkEnabled(""));
}
