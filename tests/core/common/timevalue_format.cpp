#include "common/TimeValue.h"

#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

class TimeFormat : public testing::Test
{
protected:
    void UseLocale(const QString& date, const QString& time)
    {
        platform::LocaleInfo info;
        info.shortDatePattern = date;
        info.timePattern = time;
        platform::SetLocaleOverride(&info);
        ResetTimePatternCachesForTests();
    }

    void TearDown() override
    {
        platform::SetLocaleOverride(nullptr);
        ResetTimePatternCachesForTests();
    }
};

SYSTEMTIME Make(int y, int mo, int d, int h, int mi, int s, int ms)
{
    SYSTEMTIME st;
    st.wYear = std::uint16_t(y);
    st.wMonth = std::uint16_t(mo);
    st.wDay = std::uint16_t(d);
    st.wHour = std::uint16_t(h);
    st.wMinute = std::uint16_t(mi);
    st.wSecond = std::uint16_t(s);
    st.wMilliseconds = std::uint16_t(ms);
    return st;
}

} // namespace

TEST_F(TimeFormat, LocalePatternsFillFields)
{
    struct Case
    {
        const char* date;
        const char* time;
        SYSTEMTIME st;
        const char* withMs;
        const char* withoutMs;
        const char* dateOnly;
    };
    const SYSTEMTIME sample = Make(2014, 3, 5, 7, 8, 9, 45);
    const std::vector<Case> cases = {
        {"d. M. yyyy", "H:mm:ss", sample, "5. 3. 2014 7:08:09.045", "5. 3. 2014 7:08:09", "5. 3. 2014"},
        {"M/d/yyyy", "h:mm:ss tt", sample, "3/5/2014 7:08:09.045 ", "3/5/2014 7:08:09 ", "3/5/2014"},
        {"yy-MM-dd", "HH:mm:ss", Make(2007, 11, 3, 23, 0, 0, 5), "07-11-03 23:00:00.005",
         "07-11-03 23:00:00", "07-11-03"},
        {"dd.MM.yyyy", "HH:mm:ss", Make(2014, 3, 5, 7, 8, 9, 0), "05.03.2014 07:08:09.0",
         "05.03.2014 07:08:09", "05.03.2014"},
        {"dd.MM.yyyy", "HH:mm", sample, "05.03.2014 07:08", "05.03.2014 07:08", "05.03.2014"},
        {"", "", sample, "2014/03/05 07:08:09.045", "2014/03/05 07:08:09", "2014/03/05"},
        {"dddd, MMMM dd, yyyy", "H:m:s", sample, "05, 03 05, 2014 7:8:9.045", "05, 03 05, 2014 7:8:9", "05, 03 05, 2014"},
        {"gg yyyy-MM-dd", "HH:mm:ss", sample, " 2014-03-05 07:08:09.045", " 2014-03-05 07:08:09", " 2014-03-05"},
        {"d/M/y", "tt h:mm:ss", sample, "5/3/4  7:08:09.045", "5/3/4  7:08:09", "5/3/4"},
        {"yyyyy-MM-dd", "HH:mm:ss", Make(2014, 12, 25, 0, 0, 0, 999), "2014-12-25 00:00:00.999",
         "2014-12-25 00:00:00", "2014-12-25"},
        // Wall-clock times: an hour a clock change skips is shown as it is.
        {"dd.MM.yyyy", "HH:mm:ss", Make(2026, 3, 29, 2, 30, 0, 500), "29.03.2026 02:30:00.500",
         "29.03.2026 02:30:00", "29.03.2026"},
        {"yyyy-MM-dd", "HH:mm:ss", Make(2024, 2, 29, 23, 59, 59, 999), "2024-02-29 23:59:59.999",
         "2024-02-29 23:59:59", "2024-02-29"},
        {"yyyy-MM-dd", "HH:mm:ss", Make(30827, 12, 31, 23, 59, 59, 999), "30827-12-31 23:59:59.999",
         "30827-12-31 23:59:59", "30827-12-31"},
        {"yy", "HH", Make(30827, 1, 1, 5, 0, 0, 0), "27 05", "27 05", "27"},
        // Only the longest run of a letter is a field; what is left of it stays text.
        {"ddd d", "HHHH:mm", sample, "05 D 007H:08", "05 D 007H:08", "05 D"},
        {"ddd d", "HHHH:mm", Make(2014, 3, 5, 0, 8, 9, 45), "05 D 0H:08", "05 D 0H:08", "05 D"},
        // A character of the private-use area in the pattern is text like any other.
        {"yyyy\xee\x80\x8a" "dd", "HH\xee\x80\x81mm", sample, "2014\xee\x80\x8a" "05 07\xee\x80\x81" "08",
         "2014\xee\x80\x8a" "05 07\xee\x80\x81" "08", "2014\xee\x80\x8a" "05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " | " << c.time);
        UseLocale(QString::fromUtf8(c.date), QString::fromUtf8(c.time));
        EXPECT_EQ(FormatSystemTime(c.st, true), QString::fromUtf8(c.withMs));
        EXPECT_EQ(FormatSystemTime(c.st, false), QString::fromUtf8(c.withoutMs));
        EXPECT_EQ(FormatSystemDate(c.st), QString::fromUtf8(c.dateOnly));
    }
}

TEST_F(TimeFormat, PatternsAreNormalisedAndCached)
{
    UseLocale(QStringLiteral("gg dddd d MMMM yyyyy"), QStringLiteral("h:mm tt"));
    EXPECT_EQ(GetUserDatePattern(), QStringLiteral(" DD D MM YYYY"));
    EXPECT_EQ(GetUserTimePattern(false), QStringLiteral("H:MM "));
    EXPECT_EQ(GetUserTimePattern(true), QStringLiteral("H:MM "));

    platform::LocaleInfo other;
    other.shortDatePattern = QStringLiteral("yyyy");
    other.timePattern = QStringLiteral("ss");
    platform::SetLocaleOverride(&other);
    EXPECT_EQ(GetUserDatePattern(), QStringLiteral(" DD D MM YYYY"));
    EXPECT_EQ(GetUserTimePattern(false), QStringLiteral("H:MM "));
}

TEST(FillPatternField, WidthFollowsLetterCount)
{
    struct Case
    {
        char letter;
        const char* pattern;
        int value;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {'Q', "S.QQQ", 0, "S.0"},  {'Q', "S.QQQ", 5, "S.005"}, {'Q', "S.QQQ", 45, "S.045"},
        {'H', "HH:HH", 7, "07:07"}, {'H', "H", 17, "17"},       {'M', "MM", 123, "123"},
        {'D', "X", 3, "X"},
    };
    for (const Case& c : cases) {
        QString p = QString::fromUtf8(c.pattern);
        FillPatternField(QLatin1Char(c.letter), p, c.value);
        EXPECT_EQ(p, QString::fromUtf8(c.expected)) << c.pattern << " " << c.value;
    }
}

TEST_F(TimeFormat, FileTimesAndTimeValuesFormatThroughSystemTime)
{
    UseLocale(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const FILETIME ft = TimeValueToFileTime(447318489045.0);
    EXPECT_EQ(FormatFileTimeDate(ft), QStringLiteral("2014-03-05"));
    EXPECT_EQ(FormatFileTime(ft), QStringLiteral("2014-03-05 07:08:09"));
    EXPECT_EQ(FormatFileTimeMs(ft), QStringLiteral("2014-03-05 07:08:09.045"));
    EXPECT_EQ(FormatTimeValue(447318489045.0), QStringLiteral("2014-03-05 07:08:09.045"));
    EXPECT_EQ(FormatTimeValue(-1.0), QStringLiteral("1999-12-31 23:59:59.999"));

    // Values that cannot be converted show all-zero fields.
    EXPECT_EQ(FormatTimeValue(std::numeric_limits<double>::max()), QStringLiteral("0-00-00 00:00:00.0"));
    EXPECT_EQ(FormatFileTimeMs(TicksToFileTime(~0ull)), QStringLiteral("0-00-00 00:00:00.0"));
    EXPECT_EQ(FormatFileTimeDate(TicksToFileTime(~0ull)), QStringLiteral("0-00-00"));
}
