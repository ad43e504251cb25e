/*
 * Drives the report time model without its dialog: LoadControls gives the control values, a test
 * may change them, and ReadControls turns them into a ReportTimeSpan plus a message for the user.
 * The current day is passed in, so the expected spans don't depend on the clock. The static enable
 * rules are checked on their own, with neither a model nor the locale fixture.
 */
#include "pages/reports/ReportTimeModel.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 12, 19);

class TimeModel : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::LocaleInfo info;
        platform::SetLocaleOverride(&info);
    }
    void TearDown() override { platform::SetLocaleOverride(nullptr); }
};

TEST_F(TimeModel, OkAtOnceGivesLastRecordAndTheWholeDay)
{
    ReportTimeModel model(kToday);
    QString message;
    // Values read straight back stand for pressing OK without a change.
    model.ReadControls(model.LoadControls(), message);
    const ReportTimeSpan& span = model.Span();
    EXPECT_EQ(span.mode, LastRecord);
    EXPECT_EQ(span.days, 7);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ((std::vector<int>{span.from.wYear, span.from.wMonth, span.from.wDay, span.from.wHour, span.from.wMinute,
                                span.from.wSecond, span.from.wMilliseconds}),
              (std::vector<int>{2026, 12, 19, 0, 0, 0, 0}));
    // The end is the last millisecond of the day, so the whole day lies within the span.
    EXPECT_EQ((std::vector<int>{span.to.wYear, span.to.wMonth, span.to.wDay, span.to.wHour, span.to.wMinute,
                                span.to.wSecond, span.to.wMilliseconds}),
              (std::vector<int>{2026, 12, 19, 23, 59, 59, 999}));
}

TEST_F(TimeModel, LastDaysAreClampedWithAMessage)
{
    struct Case
    {
        const char* text;
        int days;
        const char* message;
    };
    // Text that isn't a number ends at the lower limit: abc gives 1 as 0 does, while 45 comes down
    // to 31. Blanks around a number don't matter, and a value in range leaves the message empty.
    const Case cases[] = {
        {"45", 31, "Valid interval of Last Days is <1 - 31>, set to :31"},
        {"0", 1, "Valid interval of Last Days is <1 - 31>, set to :1"},
        {"abc", 1, "Valid interval of Last Days is <1 - 31>, set to :1"},
        {"12", 12, ""},
        {" 3 ", 3, ""},
    };
    for (const Case& c : cases) {
        ReportTimeModel model(kToday);
        ReportTimeModel::Controls controls = model.LoadControls();
        controls.mode = LastDays;
        controls.daysText = QString::fromUtf8(c.text);
        QString message;
        model.ReadControls(controls, message);
        EXPECT_EQ(model.Span().mode, LastDays) << c.text;
        EXPECT_EQ(model.Span().days, c.days) << c.text;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.text;
    }
    // Other modes keep the days as read.
    ReportTimeModel model(kToday);
    ReportTimeModel::Controls controls = model.LoadControls();
    controls.mode = FromTo;
    controls.daysText = QStringLiteral("45");
    controls.fromDate = QDate(2026, 12, 20);
    controls.toDate = QDate(2026, 12, 1);
    QString message;
    model.ReadControls(controls, message);
    // The limit of 31 belongs to LastDays: in FromTo mode 45 passes through, without a message.
    EXPECT_EQ(model.Span().days, 45);
    EXPECT_TRUE(message.isEmpty());
    // The pickers change the date; the time of day stays, a reversed span is kept.
    EXPECT_EQ(model.Span().from.wDay, 20);
    // Hour 0 here and millisecond 999 below are left from the whole-day default, as the test sets
    // dates and no times.
    EXPECT_EQ(model.Span().from.wHour, 0);
    EXPECT_EQ(model.Span().to.wDay, 1);
    EXPECT_EQ(model.Span().to.wMilliseconds, 999);
}

TEST(TimeModelRules, EnableRules)
{
    struct Case
    {
        int mode;
        bool pickers;
        bool days;
    };
    const Case cases[] = {{FromTo, true, false}, {LastDays, false, true}, {LastRecord, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReportTimeModel::PickersEnabled(c.mode), c.pickers) << c.mode;
        EXPECT_EQ(ReportTimeModel::DaysEnabled(c.mode), c.days) << c.mode;
    }
}

} // namespace
