/*
 * Checks the labels that AxisTicks puts on linear, logarithmic and time axes, and the number and
 * date formatters behind them. A typical case builds a transform from values to pixels, passes it
 * to Setup with the same range, calls one of the Make methods and compares the resulting texts,
 * pixels and step. The later tests call the calendar helpers and the formatters directly. Texts
 * depend on process-wide locale and number settings, so the fixture fixes a locale before each
 * test and removes it afterwards.
 */
#include "graph/AxisFormat.h"
#include "graph/Scale.h"
#include "graph/Ticks.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TimeValue TV(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(y);
    st.wMonth = static_cast<std::uint16_t>(mo);
    st.wDay = static_cast<std::uint16_t>(d);
    st.wHour = static_cast<std::uint16_t>(h);
    st.wMinute = static_cast<std::uint16_t>(mi);
    st.wSecond = static_cast<std::uint16_t>(s);
    st.wMilliseconds = static_cast<std::uint16_t>(ms);
    FILETIME ft;
    // EXPECT is used because ASSERT needs a function returning void; an impossible date then shows
    // up as a failure of the calling test.
    EXPECT_TRUE(SystemTimeToFileTime(st, ft));
    return FileTimeToTimeValue(ft);
}

std::vector<std::string> Texts(const AxisTicks& ticks)
{
    std::vector<std::string> out;
    for (const TickLabel& l : ticks.labels)
        out.push_back(l.text.toStdString());
    return out;
}

std::vector<int> Pixels(const AxisTicks& ticks)
{
    std::vector<int> out;
    for (const TickLabel& l : ticks.labels)
        out.push_back(l.pixel);
    return out;
}

// Year-month-day dates with "-", ":" in times, "." and "," in numbers.
class TicksTest : public ::testing::Test
{
protected:
    void SetUp() override { UseLocale("yyyy-MM-dd", ".", ","); }
    void TearDown() override
    {
        // The override is process-wide, so it is taken off after each test. The reload has to
        // follow it, or number formatting would keep the separators of the test.
        platform::SetLocaleOverride(nullptr);
        ReloadNumberSeparators();
    }
    static void UseLocale(const char* datePattern, const char* decimal, const char* thousands)
    {
        platform::LocaleInfo info;
        info.shortDatePattern = QString::fromLatin1(datePattern);
        info.timePattern = QStringLiteral("HH:mm:ss");
        info.decimalSeparator = QString::fromLatin1(decimal);
        info.thousandSeparator = QString::fromLatin1(thousands);
        platform::SetLocaleOverride(&info);
        ReloadNumberSeparators();
    }
};

TEST_F(TicksTest, LinearXAxisGrowsItsStepUntilLabelsFit)
{
    struct Case
    {
        double min, max, pixels;
        int charWidth;
        std::vector<std::string> texts;
        std::vector<int> pixelsOut;
        int exponent;
        // Counted after division by the common exponent: in the 2.5e8 case a step of 50 with
        // exponent 6 is a distance of 50 million, or 80 pixels. Without labels the step is 0 and
        // the exponent -1.
        double step;
    };
    const std::vector<Case> cases = {
        // 40 px of room is 10, rounded up along 1, 2.5, 5 to 25.
        {0, 100, 400, 8, {"0", "25", "50", "75", "100"}, {0, 100, 200, 300, 400}, 0, 25},
        // Grouped thousands, no common exponent within 1e-3 .. 1e7.
        {1500, 4500, 300, 8, {"1,500", "2,000", "2,500", "3,000", "3,500", "4,000", "4,500"},
         {0, 50, 100, 150, 200, 250, 300}, 0, 500},
        // Wide labels push the step from 25 to 50.
        {0, 100, 400, 20, {"0", "50", "100"}, {0, 200, 400}, 0, 50},
        // A common exponent of 6: labels divided by 10^6 in the e form.
        {0, 2.5e8, 400, 8, {"0e+06", "50e+06", "100e+06", "150e+06", "200e+06", "250e+06"},
         {0, 80, 160, 240, 320, 400}, 6, 50},
        // No room for one label.
        {0, 100, 30, 8, {}, {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        CLinearTransform t(c.min, c.max, 0, c.pixels);
        AxisTicks ticks;
        // X labels go by the character width, the fourth argument, and Y labels by the text
        // height, the fifth.
        ticks.Setup(c.min, c.max, 0, c.charWidth, 14, &t);
        ticks.MakeXTicks();
        EXPECT_EQ(Texts(ticks), c.texts);
        EXPECT_EQ(Pixels(ticks), c.pixelsOut);
        EXPECT_EQ(ticks.exponent, c.exponent);
        EXPECT_DOUBLE_EQ(ticks.step, c.step);
    }
}

TEST_F(TicksTest, OriginLabelIsFlagged)
{
    CLinearTransform t(-50, 50, 0, 400);
    AxisTicks ticks;
    ticks.Setup(-50, 50, 0, 8, 14, &t);
    ticks.MakeXTicks();
    ASSERT_EQ(Texts(ticks), (std::vector<std::string>{"-50", "-25", "0", "25", "50"}));
    for (const TickLabel& l : ticks.labels)
        EXPECT_EQ(l.flag, l.text == QStringLiteral("0") ? 1 : 0);
}

TEST_F(TicksTest, LinearYAxisStepsByTextHeight)
{
    // A Y axis runs upwards: the maximum is at pixel 0.
    CLinearTransform t(0, 1, 200, 0);
    AxisTicks ticks;
    ticks.Setup(0, 1, 0, 8, 10, &t);
    ticks.MakeYTicks();
    // 1.7 x 10 = 17 px are 0.085, rounded up to 0.1.
    ASSERT_EQ(ticks.labels.size(), 11u);
    // Labels run from the smallest value up, so the first one sits at the bottom, pixel 200. The
    // step of 0.1 needs one decimal, and zero carries it too.
    EXPECT_EQ(ticks.labels.front().text, QStringLiteral("0.0"));
    EXPECT_EQ(ticks.labels[5].text, QStringLiteral("0.5"));
    EXPECT_EQ(ticks.labels.back().text, QStringLiteral("1.0"));
    EXPECT_EQ(ticks.labels.front().pixel, 200);
    EXPECT_EQ(ticks.labels[5].pixel, 100);
    EXPECT_EQ(ticks.decimals, 1);
    EXPECT_DOUBLE_EQ(ticks.step, 0.1);

    UseLocale("yyyy-MM-dd", ",", ".");
    // Rebuilding replaces the labels and picks up the new separator without another Setup. Labels
    // added behind the old ones would leave 0.5 at index 5.
    ticks.MakeYTicks();
    EXPECT_EQ(ticks.labels[5].text, QStringLiteral("0,5"));

    // Less than one text height: nothing.
    CLinearTransform flat(0, 1, 10, 0);
    ticks.Setup(0, 1, 0, 8, 10, &flat);
    ticks.MakeYTicks();
    EXPECT_TRUE(ticks.labels.empty());
}

TEST_F(TicksTest, LogarithmicAxesThinTheirMantissas)
{
    struct Case
    {
        bool yAxis;
        int charSize;
        // The mantissas 1, 2, 5 thin to 1, 2, then to 1, then to every second decade. That last
        // count goes 0.1, 10, 1000, so 1 drops out although it is the minimum.
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {false, 8, {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}},
        {false, 27, {1, 2, 10, 20, 100, 200, 1000}},
        {true, 10, {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}},
        {true, 20, {1, 10, 100, 1000}},
        // Even single decades crowd: every second decade, counted from the
        // decade below the minimum.
        {true, 60, {10, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charSize);
        // Three decades over 300 pixels on Y are 100 each, and from 1 to 2 is 0.301 of that, 30
        // pixels. The X axis is twice as long, which makes 200 and 60.
        CLogarithmTransform t(1, 1000, c.yAxis ? 300 : 0, c.yAxis ? 0 : 600, 1);
        AxisTicks ticks;
        ticks.Setup(1, 1000, 0, c.charSize, c.charSize, &t);
        if (c.yAxis)
            ticks.MakeLogYTicks();
        else
            ticks.MakeLogXTicks();
        // The expected texts come from FormatNumberEx itself, so this test settles which values
        // get a label. The spelling of small values is pinned with literal strings in the next
        // test.
        std::vector<std::string> expected;
        std::vector<int> pixels;
        for (double v : c.values) {
            expected.push_back(FormatNumberEx(v, 4, false).toStdString());
            const double p = t.ToPixel(v);
            pixels.push_back(static_cast<int>(p < 0 ? p - 0.5 : p + 0.5));
        }
        EXPECT_EQ(Texts(ticks), expected);
        EXPECT_EQ(Pixels(ticks), pixels);
    }

    // A linear transform gives no logarithmic labels.
    CLinearTransform linear(1, 1000, 0, 600);
    AxisTicks ticks;
    ticks.Setup(1, 1000, 0, 8, 8, &linear);
    ticks.MakeLogXTicks();
    EXPECT_TRUE(ticks.labels.empty());
}

// Below 0.0001 the labels keep their values (a fixed four decimals printed
// every such tick as "0"), in plain decimals or in the exponent form the user
// setting asks for.
TEST_F(TicksTest, LogarithmicLabelsOfSmallDecadesShowTheirValues)
{
    struct Case
    {
        double min;
        double max;
        int charSize;
        // In the exponent form the power is a multiple of three: 1e-5 reads 10e-06 and 1e-7 reads
        // 100e-09. From 0.001 up the labels stay plain decimals.
        bool smallAsExponent;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {1e-6, 1, 40, false, {"0.000001", "0.00001", "0.0001", "0.001", "0.01", "0.1", "1"}},
        {1e-6, 1, 40, true, {"1e-06", "10e-06", "100e-06", "0.001", "0.01", "0.1", "1"}},
        {1e-9, 1e-7, 10, false,
         {"0.000000001", "0.000000002", "0.000000005", "0.00000001", "0.00000002", "0.00000005", "0.0000001"}},
        {1e-9, 1e-7, 10, true, {"1e-09", "2e-09", "5e-09", "10e-09", "20e-09", "50e-09", "100e-09"}},
        {1e-5, 1e-3, 10, false, {"0.00001", "0.00002", "0.00005", "0.0001", "0.0002", "0.0005", "0.001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.smallAsExponent);
        SetSmallValuesAsExponent(c.smallAsExponent);
        CLogarithmTransform t(c.min, c.max, 600, 0, c.min);
        AxisTicks ticks;
        ticks.Setup(c.min, c.max, 0, c.charSize, c.charSize, &t);
        ticks.MakeLogYTicks();
        EXPECT_EQ(Texts(ticks), c.texts);
    }
    // The setting is global, so it is put back for tests that run later. The loop uses EXPECT
    // checks, which do not leave the test early, so a mismatch does not skip this line.
    SetSmallValuesAsExponent(false);

    // An X axis labels the same way.
    CLogarithmTransform x(1e-6, 1e-4, 0, 1200, 1e-6);
    AxisTicks ticks;
    ticks.Setup(1e-6, 1e-4, 0, 8, 8, &x);
    ticks.MakeLogXTicks();
    EXPECT_EQ(Texts(ticks), (std::vector<std::string>{"0.000001", "0.000002", "0.000005", "0.00001", "0.00002",
                                                      "0.00005", "0.0001"}));
}

TEST_F(TicksTest, TimeStepTablePicksTheFirstLargerRow)
{
    struct Case
    {
        double requested;
        double step;
        int unit;
        int count;
    };
    // The step taken is strictly larger than the request: 5000 gives 10000. The last two requests
    // yield whole years of 366 days, 31622400000 ms each: 4e12 is 126.5 of them and becomes 127,
    // and exactly 100 becomes 101.
    const std::vector<Case> cases = {
        {0.5, 1, TimeStepRow::Millisecond, 1},
        {1000, 5000, TimeStepRow::Second, 4},
        {5000, 10000, TimeStepRow::Second, 10},
        {2678400000.0, 8035200000.0, TimeStepRow::Month, 3},
        {3162240000000.0, 101 * 31622400000.0, TimeStepRow::Year, 101},
        {4e12, 127 * 31622400000.0, TimeStepRow::Year, 127},
    };
    EXPECT_EQ(AxisTicks::TimeStepTable().size(), 37u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // PickTimeStep writes the chosen step back through its argument, so it gets a copy of the
        // constant case.
        double r = c.requested;
        const TimeStepRow row = AxisTicks::PickTimeStep(r);
        EXPECT_DOUBLE_EQ(r, c.step);
        EXPECT_EQ(row.unit, c.unit);
        EXPECT_EQ(row.count, c.count);
    }
}

TEST_F(TicksTest, TimeAxisLabelsAndCaptions)
{
    struct Case
    {
        const char* name;
        TimeValue min, max;
        std::string caption;
        int type;
        std::vector<std::string> texts;
    };
    // In the first case 600 pixels cover 72 hours. A label of 11 characters at 8 pixels takes 88,
    // about 10.6 hours, and the 12-hour step gives it 100. In the second, 1 January lies before
    // the minimum, so the labels begin with 1 February.
    const std::vector<Case> cases = {
        // Three days: short dates with hh:mm, on 12 h steps.
        {"days", TV(2024, 3, 5), TV(2024, 3, 8), "MM-DD hh:mm", 4,
         {"03-05 00:00", "03-05 12:00", "03-06 00:00", "03-06 12:00", "03-07 00:00", "03-07 12:00",
          "03-08 00:00"}},
        // Months of an axis before 2000 still get their labels.
        {"months before 2000", TV(1998, 1, 15), TV(1998, 12, 15), "MM-DD", 3,
         {"02-01", "03-01", "04-01", "05-01", "06-01", "07-01", "08-01", "09-01", "10-01", "11-01",
          "12-01"}},
        // Five-year steps start one year before a multiple of five.
        {"years", TV(2001, 6, 1), TV(2031, 6, 1), "YYYY-MM-DD", 1,
         {"2004-01-01", "2009-01-01", "2014-01-01", "2019-01-01", "2024-01-01", "2029-01-01"}},
        // Under a minute: seconds and milliseconds.
        {"seconds", TV(2024, 3, 5, 10, 0, 0), TV(2024, 3, 5, 10, 0, 30), "ss.ms", 9,
         {"00.000", "05.000", "10.000", "15.000", "20.000", "25.000", "30.000"}},
        // A single point: the full date and time.
        {"point", TV(2024, 3, 7, 13, 5, 9, 42), TV(2024, 3, 7, 13, 5, 9, 42), "YYYY-MM-DD hh:mm:ss.ms", 0,
         {"2024-03-07 13:05:09.042"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLinearTransform t(c.min, c.max, 0, 600);
        AxisTicks ticks;
        ticks.Setup(c.min, c.max, 0, 8, 14, &t);
        EXPECT_EQ(ticks.MakeTimeTicks().toStdString(), c.caption);
        EXPECT_EQ(ticks.timeLabelType, c.type);
        EXPECT_EQ(Texts(ticks), c.texts);
        // Stops the test on an empty list, where front() would be undefined. On a time axis the
        // flag marks the first label, whereas on a linear axis it marks the zero.
        ASSERT_FALSE(ticks.labels.empty());
        EXPECT_EQ(ticks.labels.front().flag, 1);
        for (size_t i = 1; i < ticks.labels.size(); ++i)
            EXPECT_EQ(ticks.labels[i].flag, 0);
    }
}

TEST_F(TicksTest, TimeAxisWithoutRoomOrRangeIsEmpty)
{
    const TimeValue a = TV(2024, 3, 5);
    CLinearTransform t(a, a + 3600000, 0, 10);
    AxisTicks ticks;
    ticks.Setup(a, a + 3600000, 0, 8, 14, &t);
    EXPECT_TRUE(ticks.MakeTimeTicks().isEmpty());
    EXPECT_TRUE(ticks.labels.empty());
    // The maximum is one millisecond below the minimum. Such a range yields nothing, while equal
    // ends, as in the point case above, still give one label.
    ticks.Setup(a + 1, a, 0, 8, 14, &t);
    EXPECT_TRUE(ticks.MakeTimeTicks().isEmpty());
}

TEST_F(TicksTest, CalendarSteps)
{
    EXPECT_EQ(AddMonthsToTime(TV(2023, 11, 1), 3), TV(2024, 2, 1));
    EXPECT_EQ(AddMonthsToTime(TV(2023, 12, 1, 6), 6), TV(2024, 6, 1, 6));
    EXPECT_EQ(AddYearsToTime(TV(1999, 1, 1), 5), TV(2004, 1, 1));
    // 31 January plus a month is no date.
    EXPECT_EQ(AddMonthsToTime(TV(2024, 1, 31), 1), 0.0);

    TimeStepRow quarter{8035200000.0, TimeStepRow::Month, 3};
    // An aligned tick lies before the given time, so stepping forward from it does not miss the
    // first tick in the range. 20 August is in the quarter from 1 July, and the result is one
    // quarter earlier.
    EXPECT_EQ(AlignTimeTick(quarter, TV(2024, 8, 20)), TV(2024, 4, 1));
    EXPECT_EQ(AlignTimeTick(quarter, TV(1998, 2, 20)), TV(1998, 1, 1));
    // Two months back from January lies in the year before.
    TimeStepRow month{2678400000.0, TimeStepRow::Month, 1};
    EXPECT_EQ(AlignTimeTick(month, TV(1998, 1, 20)), TV(1997, 11, 1));
    TimeStepRow hour{3600000, TimeStepRow::Hour, 1};
    // 10:30 falls in the hour from 10:00, and the result lies two steps before that.
    EXPECT_EQ(AlignTimeTick(hour, TV(2024, 3, 5, 10, 30)), TV(2024, 3, 5, 8));
}

TEST_F(TicksTest, NumberFormat)
{
    struct Case
    {
        // The exponent is appended and the value is not divided by it: 2.5 with 3 reads 2.50e+03,
        // so a caller passes numbers that are already divided.
        int decimals, exponent;
        bool grouping;
        double value;
        const char* text;
    };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A negative value that rounds
    // to zero keeps its sign, and a request for 12 decimals is held to 9.
    const std::vector<Case> cases = {
        {2, 0, true, 1234567.891, "1,234,567.89"},
        {0, 0, true, 1000005, "1,000,005"},
        {0, 0, false, 1234, "1234"},
        {0, 0, true, 999, "999"},
        {0, 0, true, 2.5, "3"},
        {0, 0, true, -2.5, "-3"},
        {1, 0, true, -0.04, "-0.0"},
        {3, 0, true, 0.0625, "0.063"},
        {12, 0, true, 1.5, "1.500000000"},
        {2, 3, true, 2.5, "2.50e+03"},
        {1, -6, true, 12.34, "12.3e-06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CAxisNumberFormat f;
        f.Init(c.decimals, c.exponent, c.grouping);
        EXPECT_EQ(f.Format(c.value, c.value).toStdString(), c.text);
    }

    UseLocale("yyyy-MM-dd", ",", ".");
    CAxisNumberFormat f;
    f.Init(1, 0, true);
    EXPECT_EQ(f.Format(1234.5, 1234.5), QStringLiteral("1.234,5"));
}

TEST_F(TicksTest, DateFormatFollowsLocaleOrder)
{
    struct Case
    {
        // Order and separator follow the pattern, but the widths do not: M/d/yyyy still gives
        // two-digit fields, 03/07/2024.
        const char* pattern;
        const char* longDate;
        const char* shortDate;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"yyyy-MM-dd", "2024-03-07", "03-07", "YYYY-MM-DD"},
        {"yyyy/MM/dd", "2024/03/07", "03/07", "YYYY/MM/DD"},
        {"dd.MM.yyyy", "07.03.2024", "07.03", "DD.MM.YYYY"},
        {"M/d/yyyy", "03/07/2024", "03/07", "MM/DD/YYYY"},
    };
    const TimeValue t = TV(2024, 3, 7, 13, 5, 9, 42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        UseLocale(c.pattern, ".", ",");
        CAxisDateFormat f;
        QString caption;
        // A negative span leaves the format to the last argument, where 1 gives the full date.
        f.Setup(-1, caption, 1);
        EXPECT_EQ(caption.toStdString(), c.caption);
        EXPECT_EQ(f.Format(t).toStdString(), c.longDate);
        f.type = 3;
        EXPECT_EQ(f.Format(t).toStdString(), c.shortDate);
    }
}

TEST_F(TicksTest, DateFormatTypes)
{
    struct SpanCase
    {
        // In milliseconds. A span equal to a limit already belongs to the coarser format: 59999
        // still shows seconds and milliseconds, 60000 minutes and seconds.
        double span;
        int hint;
        int type;
        const char* caption;
    };
    const std::vector<SpanCase> spans = {
        {-1, 0, 0, "YYYY-MM-DD hh:mm:ss.ms"}, {-1, 3, 1, "YYYY-MM-DD"},
        {-1, 7, 6, "YYYY-MM-DD hh:mm"},       {999, 0, 10, "ms"},
        {59999, 0, 9, "ss.ms"},               {60000, 0, 8, "mm:ss"},
        {3600000, 0, 7, "hh:mm"},             {86400000, 0, 4, "MM-DD hh:mm"},
        {2678400000.0, 0, 3, "MM-DD"},        {31622400000.0, 0, 1, "YYYY-MM-DD"},
    };
    for (const SpanCase& c : spans) {
        SCOPED_TRACE(c.span);
        CAxisDateFormat f;
        QString caption;
        f.Setup(c.span, caption, c.hint);
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(caption.toStdString(), c.caption);
    }

    // The position in this list is the type number, so a new type needs a text here and a higher
    // loop limit below.
    const char* const texts[] = {
        "2024-03-07 13:05:09.042", "2024-03-07", "2024", "03-07", "03-07 13:05", "2024-03-07 13:05:",
        "2024-03-07 13:05:09", "13:05", "05:09", "09.042", "042",
    };
    CAxisDateFormat f;
    QString caption;
    f.Setup(-1, caption, 0);
    for (int type = 0; type <= 10; ++type) {
        f.type = type;
        EXPECT_EQ(f.Format(TV(2024, 3, 7, 13, 5, 9, 42)).toStdString(), texts[type]) << type;
    }
}

} // namespace
