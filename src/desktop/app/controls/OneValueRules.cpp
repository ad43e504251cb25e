/*
 * Holds the decisions of the one-value dialogs as functions without state. The interval functions
 * build on the time conversions: MakeDateInterval turns days into a half-open range through
 * CombineDateTime, and FirstDayOf and LastDayOf lead back to days through SplitTimeValue. Results
 * are to be used only when the function returned true.
 */
#include "app/controls/OneValueRules.h"

#include "common/NumberText.h"

namespace OneValueRules {

int PreselectedIndex(const std::vector<std::pair<QString, int>>& pairs, int value)
{
    if (pairs.empty())
        return -1;
    int index = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].second == value)
            index = static_cast<int>(i);
    return index;
}

bool AcceptEditComboText(const QString& text, const QStringList& proposals, bool numericCheck, double minimum,
                         double maximum)
{
    if (proposals.contains(text, Qt::CaseSensitive))
        return true;
    if (!numericCheck)
        return true;
    double value = 0.0;
    if (!TryParseDouble(text, value))
        return false;
    // The upper limit is excluded: with 0 and 10, the text 0 passes and 10 does not.
    return minimum <= value && value < maximum;
}

bool SplitTimeValue(TimeValue value, QDate& date, QTime& time)
{
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(TimeValueToFileTime(value), st))
        return false;
    date = QDate(st.wYear, st.wMonth, st.wDay);
    time = QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    // date and time are already overwritten when this returns false.
    return date.isValid() && time.isValid();
}

TimeValue CombineDateTime(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return 0.0;
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(date.year());
    st.wMonth = static_cast<std::uint16_t>(date.month());
    st.wDay = static_cast<std::uint16_t>(date.day());
    st.wHour = static_cast<std::uint16_t>(time.hour());
    st.wMinute = static_cast<std::uint16_t>(time.minute());
    st.wSecond = static_cast<std::uint16_t>(time.second());
    st.wMilliseconds = static_cast<std::uint16_t>(time.msec());
    FILETIME ft;
    if (date.year() < 1601 || !SystemTimeToFileTime(st, ft))
        return 0.0;
    return FileTimeToTimeValue(ft);
}

bool MakeDateInterval(bool fromTicked, const QDate& fromDay, bool toTicked, const QDate& toDay, double& from,
                      double& to)
{
    const double f = fromTicked ? CombineDateTime(fromDay, QTime(0, 0)) : kOpenFrom;
    // Adding a day makes a single day valid: 5 March to 5 March runs from 0:00 on the 5th to 0:00
    // on the 6th.
    const double t = toTicked ? CombineDateTime(toDay.addDays(1), QTime(0, 0)) : kOpenTo;
    if (t <= f)
        return false;
    from = f;
    to = t;
    return true;
}

bool FirstDayOf(double from, QDate& day)
{
    QTime time;
    return from > kOpenFrom && SplitTimeValue(from, day, time);
}

bool LastDayOf(double to, QDate& day)
{
    QTime time;
    // The end is exclusive: the last day is the day of the last millisecond before it.
    return to < kOpenTo && SplitTimeValue(to - 1.0, day, time);
}

bool CutToMaxLength(QString& text, int maximum)
{
    // A negative maximum means no limit.
    if (maximum < 0 || text.size() <= maximum)
        return false;
    text.truncate(maximum);
    return true;
}

} // namespace OneValueRules
