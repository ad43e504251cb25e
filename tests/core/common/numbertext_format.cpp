/*
 * Checks the conversion of numbers to display text, to the ungrouped text of files and back, and
 * the helpers that pick steps, decimals and exponents. Most tests walk a table of inputs and
 * expected results and stream the input into the failure message. The separators and the
 * small-values switch are shared state outside the test objects, so the fixture sets the
 * separators before each test and resets both afterwards. A test that needs other marks calls
 * UseLocale before it formats or parses.
 */
#include "common/NumberText.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <QString>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

class NumberTextTest : public ::testing::Test
{
protected:
    // The override has to be in place before the reload, because the reload is what makes the
    // formatters take up the new marks.
    void UseLocale(const QString& decimal, const QString& thousands)
    {
        platform::LocaleInfo info;
        info.decimalSeparator = decimal;
        info.thousandSeparator = thousands;
        platform::SetLocaleOverride(&info);
        ReloadNumberSeparators();
    }
    // Tests that never call UseLocale rely on these marks: a point for decimals and a space
    // between groups, as in "2 346".
    void SetUp() override { UseLocale(QStringLiteral("."), QStringLiteral(" ")); }
    void TearDown() override
    {
        // A null pointer removes the override. The reload must follow it, or the marks of the last
        // test would stay in use. The switch is cleared here too, as tests may leave it on.
        platform::SetLocaleOverride(nullptr);
        ReloadNumberSeparators();
        SetSmallValuesAsExponent(false);
    }
};

// One row for FormatNumberEx: the value, the wanted digits, whether small values may take an
// exponent, and the exact text in Latin-1.
struct FormatCase
{
    double value;
    int digits;
    bool small;
    const char* text;
};

TEST_F(NumberTextTest, FormatsSignificantDigitsExponentsAndGrouping)
{
    // Eight integer digits bring in an exponent that is a multiple of three: 23456789 becomes
    // 23.46e+06 with four digits, and 20000000 loses its trailing zeros. Below 1 the digit count
    // limits the decimals, so 0.00023456 shrinks to 0.0002 unless small values may use an
    // exponent, which keeps all four digits as 234.6e-06.
    const std::vector<FormatCase> cases = {
        {0.0, 4, false, "0"},
        {123.456, 4, false, "123.5"},
        {2345.678, 4, false, "2 346"},
        {23456789, 4, false, "23.46e+06"},
        {20000000, 4, false, "20e+06"},
        {-23456789, 4, false, "-23.46e+06"},
        {0.5, 4, false, "0.5"},
        {0.00023456, 4, false, "0.0002"},
        {0.00023456, 4, true, "234.6e-06"},
        {0.000023456, 4, true, "23.46e-06"},
        {0.0000001234, 3, true, "123e-09"},
        {0.0012345, 4, true, "0.0012"},  // 1e-3 and above never switch
        {-0.0000123, 4, false, "-0"},    // rounds to zero, keeps its sign
        {999.96, 4, false, "1 000"},     // rounding adds a digit
        {2, 3, false, "2"},
        {1000000000, 3, false, "1e+09"},
        {9999999, 4, false, "9 999 999"},  // seven integer digits stay plain
        {-1234567, 7, false, "-1 234 567"},
        {1234.6, 0, false, "1 235"},      // no decimals left: no point
        {DBL_MAX, 4, false, "179.8e+306"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumberEx(c.value, c.digits, c.small), QString::fromLatin1(c.text))
            << c.value << " digits " << c.digits << " small " << c.small;
    }
}

TEST_F(NumberTextTest, RawFormHasPointAndNoGrouping)
{
    // The point separates groups here, so a raw text that picked up the user's marks would show at
    // once. Six digits less four before the mark leave two decimals: 2345.678 gives 2345.68 raw
    // and 2.345,68 for display.
    UseLocale(QStringLiteral(","), QStringLiteral("."));
    EXPECT_EQ(FormatNumberRaw(2345.678, 6, false), QStringLiteral("2345.68"));
    EXPECT_EQ(FormatNumberEx(2345.678, 6, false), QStringLiteral("2.345,68"));
    EXPECT_EQ(FormatNumberEx(-0.25, 4, false), QStringLiteral("-0,25"));
}

TEST_F(NumberTextTest, MultiCharacterSeparatorsAndProcessLocaleIgnored)
{
    // A process locale with a comma decimal mark must not leak into the text.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // The old name was copied into a string first, since a later setlocale call may overwrite the
    // buffer it came from. Where this locale is not installed the call changes nothing and the
    // expectations still hold.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Both marks are longer than one character, so the text must be built from whole strings. With
    // eight digits, 1234567.5 keeps its seven integer digits and one decimal.
    UseLocale(QStringLiteral("<d>"), QStringLiteral("\u00a0\u00a0"));
    EXPECT_EQ(FormatNumberEx(1234567.5, 8, false), QStringLiteral("1\u00a0\u00a0234\u00a0\u00a0567<d>5"));
    EXPECT_EQ(FormatInteger(1234567), QStringLiteral("1\u00a0\u00a0234\u00a0\u00a0567"));
    // The locale belongs to the whole process, so later tests would inherit it without this line.
    std::setlocale(LC_NUMERIC, old.c_str());
}

// Unlike FormatCase, a row names its own decimal mark, and its small flag goes through
// SetSmallValuesAsExponent instead of an argument.
struct FileFormCase
{
    double value;
    int digits;
    bool small;
    const char* decimal;
    const char* text;
};

// The form of files (FormatNumberUngrouped): the rule's edges, exactly. Ties
// that a double holds exactly round to even; others by their binary value.
TEST_F(NumberTextTest, UngroupedFormKeepsTheRuleAtItsEdges)
{
    // The form is chosen from the value before rounding. 9999999.6 is below ten million, so it
    // stays plain although it rounds to eight digits, while 10000000 itself gets an exponent. In
    // the same way 999999999 is scaled to 999.999999 and then rounded, which gives 1000e+06 and
    // not 1e+09.
    const std::vector<FileFormCase> cases = {
        {0.0, 4, false, ",", "0"},
        {-0.0, 4, false, ",", "0"},
        {1.0, 4, false, ",", "1"},
        {-1.0, 4, false, ",", "-1"},
        {9.9995, 4, false, ",", "9,999"},       // just below the tie in binary
        {9.99951, 4, false, ",", "10"},         // rounding adds a digit
        {99.995, 4, false, ",", "100"},
        {999.95, 4, false, ",", "1000"},
        {9999.4, 4, false, ",", "9999"},
        {9999.5, 4, false, ",", "10000"},
        {1234.5, 4, false, ",", "1234"},        // exact tie: to even
        {12345.5, 4, false, ",", "12346"},
        {-1234.5, 4, false, ",", "-1234"},
        {1234567.8, 4, false, ",", "1234568"},  // no groups in files
        {9999999.4, 4, false, ",", "9999999"},
        {9999999.6, 4, false, ",", "10000000"}, // rounded past 7 digits, still plain
        {10000000.0, 4, false, ",", "10e+06"},
        {12345678.0, 4, false, ",", "12,35e+06"},
        {-123456789.0, 4, false, ",", "-123,5e+06"},
        {999999999.0, 4, false, ",", "1000e+06"},
        {99999999.99, 4, false, ",", "100e+06"},
        {1e9, 4, false, ",", "1e+09"},
        {1.5e300, 4, false, ",", "1,5e+300"},
        {DBL_MAX, 4, false, ",", "179,8e+306"},
        {0.5, 4, false, ",", "0,5"},
        {0.12345, 4, false, ",", "0,1235"},
        {0.00005, 4, false, ",", "0,0001"},
        {0.00004999, 4, false, ",", "0"},
        {-0.00004, 4, false, ",", "-0"},
        {0.001, 4, false, ",", "0,001"},
        {0.0001, 4, false, ",", "0,0001"},
        {-0.07874, 4, false, ".", "-0.0787"},
        {5e-324, 4, false, ".", "0"},
        {0.00023456, 4, true, ".", "234.6e-06"},
        {1.5e-10, 4, true, ".", "150e-12"},
        {-0.000999, 4, true, ".", "-999e-06"},
        {0.0009995, 4, true, ".", "999.5e-06"},
        {5e-324, 4, true, ".", "4.941e-324"},   // subnormal: scaled in two steps
        {2.2250738585072014e-308, 4, true, ".", "22.25e-309"},
        {0.7, 0, false, ".", "1"},
        {12.345, 6, false, ".", "12.345"},
        {0.1, 17, false, ".", "0.10000000000000001"},
        {123.456, 2, false, ".", "123"},
        {std::nan(""), 4, false, ".", "nan"},
        {HUGE_VAL, 4, false, ".", "inf"},
        {-HUGE_VAL, 4, false, ".", "-inf"},
        {-2345.678, 6, false, "<d>", "-2345<d>68"},
        {0.25, 4, false, "", "025"},
    };
    for (const auto& c : cases) {
        // The group mark is a point in every row, even where the decimal mark is one too. That
        // cannot blur the result, as this form writes no groups.
        UseLocale(QString::fromLatin1(c.decimal), QStringLiteral("."));
        // Set for each row, so that a row with small values on does not affect the next one.
        SetSmallValuesAsExponent(c.small);
        EXPECT_EQ(FormatNumberUngrouped(c.value, c.digits), QString::fromLatin1(c.text))
            << c.value << " digits " << c.digits << " small " << c.small << " decimal " << c.decimal;
    }
    // A decimal mark outside Latin-1.
    UseLocale(QStringLiteral("\u066B"), QStringLiteral("\u066C"));
    // Keeps the two checks below independent of the table's last row.
    SetSmallValuesAsExponent(false);
    // Six digits less four before the mark leave room for both decimals of 1234.25. The next line
    // formats the same value with groups, so both marks are seen outside Latin-1.
    EXPECT_EQ(FormatNumberUngrouped(-1234.25, 6), QStringLiteral("-1234\u066B25"));
    EXPECT_EQ(FormatNumberEx(-1234.25, 6, false), QStringLiteral("-1\u066C234\u066B25"));
}

// Graph worker threads format numbers too: a thread that formatted before the
// separators were read again writes the new ones afterwards.
TEST_F(NumberTextTest, OtherThreadsSeeReloadedSeparators)
{
    // The steps alternate strictly: the worker formats with these marks and sets step to 1, the
    // main thread installs new marks and sets step to 2, and the worker formats again.
    UseLocale(QStringLiteral(","), QStringLiteral("."));
    std::mutex lock;
    std::condition_variable changed;
    int step = 0;
    // Only the worker writes these two strings and the main thread reads them after join, so they
    // need no lock.
    QString before;
    QString after;
    std::thread worker([&] {
        before = FormatNumberEx(1234.5, 6, false);
        std::unique_lock<std::mutex> guard(lock);
        step = 1;
        changed.notify_all();
        // Waiting gives up the lock, which lets the main thread go on. The condition covers
        // spurious wakeups.
        changed.wait(guard, [&] { return step == 2; });
        // Formats a real and an integer, because both kinds of text use the group mark.
        after = FormatNumberEx(1234.5, 6, false) + QLatin1Char('|') + FormatInteger(-12345);
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is tested before sleeping, so nothing is lost if the worker has already
        // set step and notified.
        changed.wait(guard, [&] { return step == 1; });
        // The reload runs while the worker waits for step 2, so no formatting overlaps it.
        UseLocale(QStringLiteral("<d>"), QStringLiteral("_"));
        step = 2;
        changed.notify_all();
    }
    worker.join();
    EXPECT_EQ(before, QStringLiteral("1.234,5"));
    EXPECT_EQ(after, QStringLiteral("1_234<d>5|-12_345"));
}

// FormatNumber and FormatNumberF take no flag for small values; the same call gives another text
// once the switch is on.
TEST_F(NumberTextTest, FormatNumberFollowsTheSmallValuesSwitch)
{
    EXPECT_EQ(FormatNumber(0.00023456, 4), QStringLiteral("0.0002"));
    SetSmallValuesAsExponent(true);
    EXPECT_EQ(FormatNumber(0.00023456, 4), QStringLiteral("234.6e-06"));
    // The float differs from the decimal value only beyond the four digits shown, so the text is
    // the same as for the double.
    EXPECT_EQ(FormatNumberF(0.00023456f, 4), QStringLiteral("234.6e-06"));
}

TEST_F(NumberTextTest, FormatsIntegersWithGroups)
{
    // 999 and 1000 enclose the first group mark. INT_MIN has no positive counterpart in an int, so
    // code that negates before grouping would overflow on it.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "0"}, {999, "999"}, {1000, "1 000"}, {-1000, "-1 000"},
        {123456, "123 456"}, {INT_MIN, "-2 147 483 648"}, {INT_MAX, "2 147 483 647"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatInteger(value), QString::fromLatin1(text)) << value;
}

// The value is what the output must hold afterwards, also when the text is refused.
struct ParseCase
{
    const char* decimal;
    const char* thousands;
    const char* text;
    bool accepted;
    double value;
};

TEST_F(NumberTextTest, ParsesDoublesWithUserSeparators)
{
    // Group marks are dropped before reading, so "1.5" becomes 15 where the point groups. A
    // foreign letter refuses the whole text, as in "12a", while text made of number characters is
    // accepted and read as far as it makes sense: "1.5.3" gives 1.5 and "--3" gives 0. Overflow is
    // refused, but underflow such as "1e-999" is accepted as 0.
    const std::vector<ParseCase> cases = {
        {",", " ", "2 345,5", true, 2345.5},
        {",", ".", "1.5", true, 15.0},          // the point is a group separator here
        {",", ".", "1.234,5", true, 1234.5},
        {".", ",", "1,234.5", true, 1234.5},
        {".", ",", "-1.5e3", true, -1500.0},
        {".", ",", "+2.5E-2", true, 0.025},
        {".", ",", "", true, 0.0},
        {".", ",", "12a", false, 0.0},
        {".", ",", "1.5.3", true, 1.5},         // longest leading number
        {".", ",", "--3", true, 0.0},
        {".", ",", "e5", true, 0.0},
        // No real holds what overflows: refused, as infinity and NaN are.
        {".", ",", "1e999", false, 0.0},
        {".", ",", "1e400", false, 0.0},
        {".", ",", "-1e400", false, 0.0},
        {".", ",", "inf", false, 0.0},
        {".", ",", "nan", false, 0.0},
        {".", ",", "1.7e308", true, 1.7e308},
        {".", ",", "1e-999", true, 0.0},
        {".", ",", "0\t5", false, 0.0},
    };
    for (const auto& c : cases) {
        UseLocale(QString::fromLatin1(c.decimal), QString::fromLatin1(c.thousands));
        // No row expects 99, so a match proves that the call wrote the output, with 0 on refusal.
        double v = 99.0;
        EXPECT_EQ(TryParseDouble(QString::fromLatin1(c.text), v), c.accepted) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        // ParseDouble is compared for accepted texts only, since it does no check: for "12a" it
        // returns 12, where the row holds 0.
        if (c.accepted) {
            EXPECT_EQ(ParseDouble(QString::fromLatin1(c.text)), c.value) << c.text;
        }
    }
}

TEST_F(NumberTextTest, ParseWithoutCheckReadsLeadingNumber)
{
    EXPECT_EQ(ParseDouble(QStringLiteral("12a")), 12.0);
    EXPECT_EQ(ParseDouble(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(ParseFloat(QStringLiteral("0.1")), 0.1f);
    EXPECT_EQ(ParseInt(QStringLiteral("42 kg")), 42);
    EXPECT_EQ(ParseInt(QStringLiteral("x")), 0);
    // Starts away from 0, so that the 0 after the refused text must come from the call.
    float f = 1.0f;
    EXPECT_FALSE(TryParseFloat(QStringLiteral("1,5x"), f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(TryParseFloat(QStringLiteral("0.666"), f));
    EXPECT_EQ(f, 0.666f);
    // A double that no float holds.
    EXPECT_FALSE(TryParseFloat(QStringLiteral("1e39"), f));
    EXPECT_EQ(f, 0.0f);
    // FLT_MAX is about 3.4e38, so this value still fits while 1e39 above does not.
    EXPECT_TRUE(TryParseFloat(QStringLiteral("3e38"), f));
    EXPECT_EQ(f, 3e38f);
}

TEST_F(NumberTextTest, ParsesInts)
{
    // Integers that overflow are accepted and clamped to INT_MAX or INT_MIN, unlike reals, which
    // are refused. "1E3" passes the check but reading stops at the letter, giving 1, whereas the
    // point in "1.5" refuses the text.
    const std::vector<std::tuple<const char*, bool, int>> cases = {
        {"1 024", true, 1024}, {"1E3", true, 1}, {"-17", true, -17}, {"+5", true, 5},
        {"12abc", false, 0}, {"1.5", false, 0}, {"", true, 0}, {"99999999999", true, INT_MAX},
        {"-99999999999", true, INT_MIN},
    };
    for (const auto& [text, accepted, value] : cases) {
        int v = 7;
        EXPECT_EQ(TryParseInt(QString::fromLatin1(text), v), accepted) << text;
        EXPECT_EQ(v, value) << text;
    }
}

TEST_F(NumberTextTest, NiceValuesAndOneTwoFiveSteps)
{
    // The table covers one decade and is scaled by powers of ten: around 30 the candidates are 10,
    // 25, 50 and 100. Next means upward, not away from zero, so 30 goes to 50 and -30 to -25.
    const double table[] = {1, 2.5, 5};
    EXPECT_DOUBLE_EQ(NextNiceValue(table, 3, 30), 50);
    EXPECT_DOUBLE_EQ(NextNiceValue(table, 3, 70), 100);
    EXPECT_DOUBLE_EQ(NextNiceValue(table, 3, 0), 1);
    EXPECT_DOUBLE_EQ(NextNiceValue(table, 3, -30), -25);
    EXPECT_DOUBLE_EQ(PrevNiceValue(table, 3, 30), 25);
    EXPECT_DOUBLE_EQ(PrevNiceValue(table, 3, 100), 0);
    EXPECT_DOUBLE_EQ(PrevNiceValue(table, 3, 0), -1);
    EXPECT_DOUBLE_EQ(PrevNiceValue(table, 3, -30), -50);

    struct StepCase { double in; int count; int decades; bool ok; double out; };
    // Zero, a count of 0 and a decade count of 0 are refused and leave the value as it was. The
    // row with count 1 and two decades goes from 10 straight to 1000.
    const std::vector<StepCase> next = {
        {50, 3, 1, true, 100}, {20, 3, 1, true, 50}, {10, 3, 1, true, 20},
        {10, 1, 2, true, 1000}, {30, 2, 1, true, 100}, {7, 9, 1, true, 10},
        {0, 3, 1, false, 0}, {5, 0, 1, false, 5}, {5, 3, 0, false, 5},
    };
    for (const auto& c : next) {
        double v = c.in;
        EXPECT_EQ(NextOneTwoFiveStep(v, c.count, c.decades), c.ok) << c.in;
        EXPECT_DOUBLE_EQ(v, c.out) << c.in;
    }
    // Each result is at most half its input: 30 gives 10 and not 20, and 700 gives 200 and not
    // 500.
    const std::vector<std::pair<double, double>> prev = {{10, 5}, {40, 20}, {30, 10}, {200, 100}, {700, 200}};
    for (const auto& [in, out] : prev) {
        double v = in;
        EXPECT_TRUE(PrevOneTwoFiveStep(v));
        EXPECT_DOUBLE_EQ(v, out) << in;
    }
    // A negative value has no step below it in the series; it is refused and left unchanged.
    double v = -1;
    EXPECT_FALSE(PrevOneTwoFiveStep(v));
    EXPECT_EQ(v, -1);
}

TEST_F(NumberTextTest, DecimalsAndEngineeringExponent)
{
    // The count keeps three significant digits whatever the sign: 99.5 needs one decimal, 9.5 two
    // and -0.05 four. Zero gets none, and 1e-11 gets 12 instead of the 13 that three digits would
    // need.
    const std::vector<std::pair<double, int>> mag = {
        {0, 0}, {100, 0}, {99.5, 1}, {10, 1}, {9.5, 2}, {1, 2}, {0.5, 3}, {-0.05, 4}, {1e-11, 12}};
    for (const auto& [x, d] : mag)
        EXPECT_EQ(GetMagnitudeDecimals(x), d) << x;

    EXPECT_EQ(GetDisplayDecimals(0, 1000), 0);
    EXPECT_EQ(GetDisplayDecimals(0.5, 2), 1);      // 0.500 and 2.000 cut to 0.5 and 2.
    // One count serves both values: 0.25 needs two decimals, but 1.125 needs a third.
    EXPECT_EQ(GetDisplayDecimals(0.25, 1.125), 3);

    // The larger magnitude decides for both values, so 1e9 with -1e12 gives 12. 1e7 and 1e-3 still
    // need no exponent, and 2e-5 stays at -3 while 2e-6 moves to -6.
    const std::vector<std::tuple<double, double, int>> eng = {
        {0, 0, 0}, {1e8, 1, 6}, {1e7, 0, 0}, {1e-3, 0, 0}, {1e-4, 0, -3},
        {2e-5, 1e-5, -3}, {2e-6, 0, -6}, {1e9, -1e12, 12}, {0, 5e-7, -6},
    };
    for (const auto& [a, b, e] : eng)
        EXPECT_EQ(GetEngineeringExponent(a, b), e) << a << " " << b;
}

} // namespace
