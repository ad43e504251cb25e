/*
 * Builds the label texts of numeric and time axes. Init and Setup read the locale and store
 * separators, date order and label type; the Format methods only read these fields, so set-up has
 * to come first. The locale's date pattern is reduced to one of three orders, kept as positions
 * that place year, month and day in the labels. The caption patterns are made from the same order,
 * so caption and labels agree on it.
 */
#include "graph/AxisFormat.h"

#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "platform/Locale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

bool IsPictureLetter(QChar c)
{
    // Quotes count as letters, so a quote mark is not taken for the separator.
    return c.isLetter() || c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// The first character of the pattern that is neither a picture letter nor a quote.
QString FirstSeparator(const QString& pattern, const QString& fallback)
{
    // "dd.MM.yyyy" gives "." and "h:mm tt" gives ":". Only one character is returned, so "d. M.
    // yyyy" also gives ".".
    for (const QChar c : pattern) {
        if (!IsPictureLetter(c) && !c.isSpace())
            return QString(c);
    }
    return fallback;
}

QString Two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString Three(int v)
{
    // Zeros in front matter after a decimal point: 7 ms must read ".007", not ".7".
    return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
}

QString Four(int v)
{
    return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
}

// Places texts by their positions (0 first).
QString JoinByPosition(const QString* texts, const int* positions, int count, const QString& separator)
{
    // Room for three parts, so count must be 1 to 3. The clamp keeps a wrong position inside the
    // array. Texts 2024, 03, 05 with positions 2, 1, 0 and "." give "05.03.2024".
    QString ordered[3];
    for (int i = 0; i < count; ++i)
        ordered[std::clamp(positions[i], 0, count - 1)] = texts[i];
    QString out = ordered[0];
    for (int i = 1; i < count; ++i)
        out += separator + ordered[i];
    return out;
}

} // namespace

void CAxisNumberFormat::Init(int decimalsIn, int exponentIn, bool groupingIn)
{
    // The upper bound also keeps the power of ten built in Format at 1,000,000,000 or below.
    decimals = std::clamp(decimalsIn, 0, 9);
    exponent = exponentIn;
    grouping = groupingIn;
    decimalSeparator = GetDecimalSeparator();
    thousandsSeparator = GetThousandsSeparator();
    // The platform locale layer knows no negative sign of its own; "-" is what
    // every Windows locale reports for LOCALE_SNEGATIVESIGN in practice.
    negativeSign = QStringLiteral("-");
}

QString CAxisNumberFormat::Format(double value, double scaled) const
{
    // Two decimals, scaled 1.5 and exponent 3 give "1.50e+03".
    if (exponent != 0)
        return QString::asprintf("%.*fe%+03d", static_cast<int>(decimals), scaled, static_cast<int>(exponent));

    // The sign is taken before rounding, so -0.04 with one decimal prints as "-0.0".
    const bool negative = scaled < 0;
    const double magnitude = std::fabs(scaled);
    std::uint64_t factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    QString digits;
    QString fraction;
    // Whole part and fraction come from one rounded integer, so a carry reaches both: 9.996 with
    // two decimals becomes 1000, which splits into "10" and "00".
    const double rounded = RoundHalfAway(magnitude * static_cast<double>(factor));
    // The limit lies below 2^63, so the cast is defined. A NaN fails the comparison and takes the
    // other branch.
    if (rounded < 9.0e18) {
        const auto n = static_cast<std::uint64_t>(rounded);
        digits = QString::number(n / factor);
        // Padding keeps the zeros after the point: 1005 with factor 1000 gives "1" and "005".
        if (decimals > 0)
            fraction = QStringLiteral("%1").arg(n % factor, decimals, 10, QLatin1Char('0'));
    } else {
        // Beyond 64-bit integers (or not a number): the C form, split at its point.
        const QString text = QString::asprintf("%.*f", static_cast<int>(decimals), magnitude);
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        digits = point < 0 ? text : text.left(point);
        if (point >= 0)
            fraction = text.mid(point + 1);
    }

    if (grouping && digits.size() > 3 && digits.front().isDigit()) {
        QString grouped;
        // The first group takes the odd digits: 1234567 has 7, so "1" leads and "234" and "567"
        // follow. With 6 digits it takes three, as an empty group would put a separator in front.
        const qsizetype lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
        grouped = digits.left(lead);
        for (qsizetype i = lead; i < digits.size(); i += 3)
            grouped += thousandsSeparator + digits.mid(i, 3);
        digits = grouped;
    }

    QString out = negative ? negativeSign + digits : digits;
    if (decimals > 0)
        out += decimalSeparator + fraction;
    return out;
}

void CAxisDateFormat::ReadLocale()
{
    const platform::LocaleInfo info = platform::CurrentLocale();
    dateSeparator = FirstSeparator(info.shortDatePattern, QStringLiteral("/"));
    timeSeparator = FirstSeparator(info.timePattern, QStringLiteral(":"));

    // The date order as Windows derives it from the short date.
    const QString p = info.shortDatePattern;
    const qsizetype y = p.indexOf(QLatin1Char('y'), 0, Qt::CaseInsensitive);
    // Case matters only here, because a small m stands for minutes in such patterns.
    const qsizetype m = p.indexOf(QLatin1Char('M'));
    const qsizetype d = p.indexOf(QLatin1Char('d'), 0, Qt::CaseInsensitive);
    // Year first also stays when a letter is missing or the year is not last. "dd.MM.yyyy" has y
    // at 6, M at 3 and d at 0, which gives day-month-year.
    int order = YearMonthDay;
    if (y >= 0 && m >= 0 && d >= 0 && y > m && y > d)
        order = m < d ? MonthDayYear : DayMonthYear;

    const QString& s = dateSeparator;
    // Each case sets patterns and positions together; changing one alone would make the caption
    // name another order than the labels show.
    switch (order) {
    case MonthDayYear:
        longPattern = QStringLiteral("MM%1DD%1YYYY").arg(s);
        shortPattern = QStringLiteral("MM%1DD").arg(s);
        longMonth = 0, longDay = 1, longYear = 2;
        shortMonth = 0, shortDay = 1;
        break;
    case DayMonthYear:
        longPattern = QStringLiteral("DD%1MM%1YYYY").arg(s);
        shortPattern = QStringLiteral("DD%1MM").arg(s);
        longDay = 0, longMonth = 1, longYear = 2;
        shortDay = 0, shortMonth = 1;
        break;
    default:
        longPattern = QStringLiteral("YYYY%1MM%1DD").arg(s);
        shortPattern = QStringLiteral("MM%1DD").arg(s);
        longYear = 0, longMonth = 1, longDay = 2;
        shortMonth = 0, shortDay = 1;
        break;
    }
}

void CAxisDateFormat::Setup(double span, QString& caption, int hint)
{
    ReadLocale();
    const QString& ts = timeSeparator;
    if (span < 0) {
        if (hint == 1 || hint == 3) {
            type = 1;
            caption = longPattern;
        } else if (hint == 4 || hint == 7) {
            type = 6;
            caption = QStringLiteral("%1 hh%2mm").arg(longPattern, ts);
        } else {
            type = 0;
            caption = QStringLiteral("%1 hh%2mm%2ss.ms").arg(longPattern, ts);
        }
    } else if (span < 1000.0) {
        type = 10;
        caption = QStringLiteral("ms");
    } else if (span < 60000.0) {
        type = 9;
        caption = QStringLiteral("ss.ms");
    } else if (span < 3600000.0) {
        type = 8;
        caption = QStringLiteral("mm%1ss").arg(ts);
    } else if (span < 86400000.0) {
        type = 7;
        caption = QStringLiteral("hh%1mm").arg(ts);
    } else if (span < 2678400000.0) {
        type = 4;
        caption = QStringLiteral("%1 hh%2mm").arg(shortPattern, ts);
    } else if (span < 31622400000.0) {
        type = 3;
        caption = shortPattern;
    } else {
        type = 1;
        caption = longPattern;
    }
}

QString CAxisDateFormat::LongDate(const SYSTEMTIME& st) const
{
    // Texts and positions run in parallel as year, month, day; both lists must keep that order.
    const QString texts[3] = {Four(st.wYear), Two(st.wMonth), Two(st.wDay)};
    const int positions[3] = {longYear, longMonth, longDay};
    return JoinByPosition(texts, positions, 3, dateSeparator);
}

QString CAxisDateFormat::ShortDate(const SYSTEMTIME& st) const
{
    const QString texts[2] = {Two(st.wMonth), Two(st.wDay)};
    const int positions[2] = {shortMonth, shortDay};
    return JoinByPosition(texts, positions, 2, dateSeparator);
}

QString CAxisDateFormat::Format(TimeValue t) const
{
    const SYSTEMTIME st = TimeValueToSystemTime(t);
    const QString& ts = timeSeparator;
    // Hours and minutes are shared by several types. Milliseconds follow a plain point below, not
    // the locale's decimal separator.
    const QString hm = Two(st.wHour) + ts + Two(st.wMinute);
    switch (type) {
    case 0:
        return LongDate(st) + QLatin1Char(' ') + hm + ts + Two(st.wSecond) + QLatin1Char('.') +
               Three(st.wMilliseconds);
    case 1:
        return LongDate(st);
    case 2:
        return Four(st.wYear);
    case 3:
        return ShortDate(st);
    case 4:
        return ShortDate(st) + QLatin1Char(' ') + hm;
    case 5:
        return LongDate(st) + QLatin1Char(' ') + hm + ts;
    case 6:
        return LongDate(st) + QLatin1Char(' ') + hm + ts + Two(st.wSecond);
    case 7:
        return hm;
    case 8:
        return Two(st.wMinute) + ts + Two(st.wSecond);
    case 9:
        return Two(st.wSecond) + QLatin1Char('.') + Three(st.wMilliseconds);
    case 10:
        return Three(st.wMilliseconds);
    // An unknown type gives an empty label.
    default:
        return QString();
    }
}
