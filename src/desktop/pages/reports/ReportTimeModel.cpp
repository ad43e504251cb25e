/*
 * Holds the time span behind the report's time dialog and turns it into control values and back.
 * The constructor sets the defaults, LoadControls hands them out as dates and text, and
 * ReadControls writes the user's input back into the same span. Only the date part of each end is
 * replaced, so the start and end times set at construction persist.
 */
#include "pages/reports/ReportTimeModel.h"

#include "common/NumberText.h"
#include "pages/reports/ReportTexts.h"

#include <QDateTime>

namespace {

SYSTEMTIME DayAt(const QDate& date, int hour, int minute, int second, int ms)
{
    SYSTEMTIME st;
    st.wYear = uint16_t(date.year());
    st.wMonth = uint16_t(date.month());
    st.wDay = uint16_t(date.day());
    // Qt counts Monday as 1 to Sunday as 7, SYSTEMTIME counts Sunday as 0; the remainder maps 7 to
    // 0 and leaves the other days alone.
    st.wDayOfWeek = uint16_t(date.dayOfWeek() % 7);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    st.wMilliseconds = uint16_t(ms);
    return st;
}

QDate DateOf(const SYSTEMTIME& st) { return QDate(st.wYear, st.wMonth, st.wDay); }

void SetDate(SYSTEMTIME& st, const QDate& date)
{
    // An invalid date leaves the old one standing, weekday included.
    if (!date.isValid())
        return;
    st.wYear = uint16_t(date.year());
    st.wMonth = uint16_t(date.month());
    st.wDay = uint16_t(date.day());
    st.wDayOfWeek = uint16_t(date.dayOfWeek() % 7);
}

QString FillThree(const QString& format, const QString& fallback, int a, int b, int c)
{
    // Positional filling with the count checked: an exchanged language file
    // cannot break the message.
    auto fill = [&](QString text, bool& ok) {
        int filled = 0;
        const int values[] = {a, b, c};
        for (qsizetype at = text.indexOf(QLatin1String("%d")); at >= 0 && filled < 3;
             at = text.indexOf(QLatin1String("%d"), at)) {
            const QString number = QString::number(values[filled++]);
            text.replace(at, 2, number);
            // The search goes on behind the inserted number, so filled text is not scanned again.
            at += number.size();
        }
        // A format with two %d ends with filled at 2 and is refused, as is one with a fourth %d or
        // a stray percent sign; the fallback is then filled instead.
        ok = filled == 3 && !text.contains(QLatin1Char('%'));
        return text;
    };
    bool ok = false;
    const QString text = fill(format, ok);
    if (ok)
        return text;
    return fill(fallback, ok);
}

} // namespace

ReportTimeModel::ReportTimeModel() : ReportTimeModel(QDate::currentDate()) {}

ReportTimeModel::ReportTimeModel(const QDate& today)
{
    m_span.mode = LastRecord;
    m_span.from = DayAt(today, 0, 0, 0, 0);
    m_span.to = DayAt(today, 23, 59, 59, 999);
    m_span.days = 7;
}

ReportTimeModel::Controls ReportTimeModel::LoadControls() const
{
    Controls controls;
    controls.mode = m_span.mode;
    controls.fromDate = DateOf(m_span.from);
    controls.toDate = DateOf(m_span.to);
    controls.daysText = FormatInteger(m_span.days);
    return controls;
}

void ReportTimeModel::ReadControls(const Controls& controls, QString& message)
{
    message.clear();
    SetDate(m_span.from, controls.fromDate);
    SetDate(m_span.to, controls.toDate);
    m_span.days = ParseInt(controls.daysText);
    // An unknown mode becomes LastRecord.
    m_span.mode = controls.mode == FromTo ? FromTo : controls.mode == LastDays ? LastDays : LastRecord;
    if (m_span.mode != LastDays)
        return;
    // An entry of 45 is stored as 31 and 0 as 1, and the message names the stored value.
    if (m_span.days < kMinDays || m_span.days > kMaxDays) {
        m_span.days = m_span.days < kMinDays ? kMinDays : kMaxDays;
        message = FillThree(g_strTimeSelectDlg.LastDaysIntervalFmt,
                            QStringLiteral("Valid interval of Last Days is <%d - %d>, set to :%d"), kMinDays, kMaxDays,
                            m_span.days);
    }
}
