/*
 * Converts between tick counts, broken-down times, database timestamps and double milliseconds
 * since 2000, and turns them into text in the user's locale patterns. Tick counts are the hub: a
 * time value or timestamp becomes a FILETIME first, and FileTimeToSystemTime splits that into
 * fields. A failed conversion travels on as a value that the next step rejects or maps to zero
 * fields, so the formatting functions return a text for such input too. Formatting compiles the
 * locale patterns into templates, kept with the patterns in one cache behind one mutex. If a
 * template cannot be used, the text is filled field by field, and both ways must give the same
 * result.
 */
#include "common/TimeValue.h"

#include "platform/Clock.h"
#include "platform/Locale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

namespace {

constexpr std::int64_t kTicksPerMs = 10000;
// Days have a fixed length here, which holds because no daylight saving or leap second is applied.
constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the last months of the previous year, which puts the leap day
    // at the very end of the shifted year.
    y -= m <= 2 ? 1 : 0;
    // Integer division truncates toward zero, so negative years are moved down by 399 first to get
    // a floor. An era is 400 years, or 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before that month: 0 for March,
    // 31 for April, 61 for May.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 2000-01-01 the era is 4 and
    // doe is 146037, so the result is 4 * 146097 + 146037 - 719468 = 10957.
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, with the same shifted year starting in March. Day 10957 gives era 4,
// year of era 399 and day of year 306, which the last lines turn back into 2000-01-01.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The leap days passed so far are taken out before dividing by 365; without that, the last
    // days of an era would count into the next year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = unsigned(doy - (153 * mp + 2) / 5 + 1);
    m = unsigned(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so the calendar year is one higher.
    y += m <= 2 ? 1 : 0;
}

// Constant-initialised: times converted by other files' static initialisers
// (the sample database's fixed dates) must not meet it still zero.
constexpr std::int64_t kDays1601 = DaysFromCivil(1601, 1, 1);

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, since it indexes the array; SystemTimeToFileTime checks the month before it
// calls this.
int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Used where the platform conversion failed: every field 0.
SYSTEMTIME ToSystemTimeOrZero(const FILETIME& ft)
{
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(ft, st))
        st = SYSTEMTIME{};
    return st;
}

// A pattern with each field it fills turned into one marker character
// (kMarkBase + field * 8 + letter count), made once so that a text is written in
// one pass instead of a search and replace per field.
enum TemplateField { kFieldYear, kFieldMonth, kFieldDay, kFieldHour, kFieldMinute, kFieldSecond, kFieldMs };
constexpr char16_t kMarkBase = 0xE000; // private use: no locale pattern holds it
// Eight codes per field leave the low three bits for the letter count (1 to 4). Two-letter
// minutes, for example, are 0xE000 + 4 * 8 + 2 = 0xE022.
constexpr char16_t kMarkEnd = kMarkBase + 8 * (kFieldMs + 1);

struct FormatTemplate
{
    // The pattern's literal characters with one marker in place of each filled field.
    QString marks;
    // Upper bound of the written length, used by Render as its buffer size. "YYYY/MM/DD" counts 5
    // + 1 + 5 + 1 + 5 = 17.
    qsizetype maxLength = 0;
    // False when the pattern itself holds marker characters: then the text is
    // filled field by field as before.
    bool usable = false;
};

// An empty optional means "not built yet". The mutex guards all six slots, and readers get copies,
// so no reference to a slot leaves the lock.
struct PatternCache
{
    std::mutex mutex;
    std::optional<QString> date;
    std::optional<QString> time;
    std::optional<QString> timeMs;
    std::optional<FormatTemplate> dateOnly;
    std::optional<FormatTemplate> dateTime;
    std::optional<FormatTemplate> dateTimeMs;
};

PatternCache& Patterns()
{
    // A function-local static is constructed on first use, so formatting also works from static
    // initialisers elsewhere, and concurrent first calls are synchronised by the language.
    static PatternCache cache;
    return cache;
}

// GetLocaleInfo fills a buffer of 256 characters.
QString CapLocaleText(const QString& text)
{
    // 255 characters, because the last place of such a buffer holds the terminating zero.
    return text.left(255);
}

QString BuildDatePattern()
{
    QString p = CapLocaleText(platform::CurrentLocale().shortDatePattern);
    if (p.isEmpty())
        p = QStringLiteral("yyyy/MM/dd");
    // Upper case lets the filling code look for a single form of each letter. M then means both
    // month and minute, which is why date and time patterns are kept apart until they are filled
    // or marked.
    p = p.toUpper();
    p.remove(QLatin1Char('G'));
    // FillDate replaces four letters at most, so a fifth Y would be left standing in the text.
    p.replace(QLatin1String("YYYYY"), QLatin1String("YYYY"));
    // The longer run goes first: replacing DDD by DD in "DDDD" would leave "DDD", which would then
    // be filled as a three-digit number. The same holds for the months.
    p.replace(QLatin1String("DDDD"), QLatin1String("DD"));
    p.replace(QLatin1String("DDD"), QLatin1String("DD"));
    p.replace(QLatin1String("MMMM"), QLatin1String("MM"));
    p.replace(QLatin1String("MMM"), QLatin1String("MM"));
    return p;
}

QString BuildTimePattern(bool withMilliseconds)
{
    QString p = CapLocaleText(platform::CurrentLocale().timePattern);
    if (p.isEmpty())
        p = QStringLiteral("HH:mm:ss");
    p = p.toUpper();
    // Only the letters go, so spaces around the marker stay: "h:mm:ss tt" becomes "H:MM:SS" with a
    // trailing space.
    p.remove(QLatin1Char('T'));
    if (withMilliseconds) {
        // Q serves as the letter for milliseconds, because M and S are already taken by minutes
        // and seconds.
        const QString ms = QStringLiteral(".QQQ");
        const int ss = p.indexOf(QLatin1String("SS"));
        // Goes directly behind the seconds, not at the end of the pattern, so "HH:MM:SS" becomes
        // "HH:MM:SS.QQQ". A pattern without seconds gets no milliseconds.
        if (ss >= 0) {
            p.insert(ss + 2, ms);
        } else {
            const int s = p.indexOf(QLatin1Char('S'));
            if (s >= 0)
                p.insert(s + 1, ms);
        }
    }
    return p;
}

// Fills the date directly, without a template. The widest year form present decides: 2005 is
// written as 2005, 05 or 5. MarkDate must make the same choices.
QString FillDate(const SYSTEMTIME& st)
{
    QString date = GetUserDatePattern();
    const int year = st.wYear;
    if (date.contains(QLatin1String("YYYY")))
        date.replace(QLatin1String("YYYY"), QString::number(year));
    else if (date.contains(QLatin1String("YY")))
        date.replace(QLatin1String("YY"), QString::asprintf("%02d", year % 100));
    else if (date.contains(QLatin1Char('Y')))
        date.replace(QLatin1String("Y"), QString::number(year % 10));
    FillPatternField(QLatin1Char('M'), date, st.wMonth);
    FillPatternField(QLatin1Char('D'), date, st.wDay);
    return date;
}

} // namespace

// All fields are checked before ft is written, so a rejected time leaves the caller's value as it
// was.
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft)
{
    const int y = st.wYear;
    const int m = st.wMonth;
    // The largest signed 64-bit tick count falls in the year 30828, so with this limit the
    // multiplication below cannot overflow. The month check must also come before DaysInMonth.
    if (y < 1601 || y > 30827 || m < 1 || m > 12)
        return false;
    if (st.wDay < 1 || st.wDay > DaysInMonth(y, m))
        return false;
    // A leap second (second 60) is rejected too.
    if (st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
        return false;
    const std::int64_t days = DaysFromCivil(y, unsigned(m), st.wDay) - kDays1601;
    // The hour is widened to 64 bits first, which carries the whole sum in 64-bit arithmetic.
    const std::int64_t ms = days * kMsPerDay
                            + ((std::int64_t(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000
                            + st.wMilliseconds;
    ft = TicksToFileTime(std::uint64_t(ms * kTicksPerMs));
    return true;
}

bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st)
{
    const std::uint64_t ticks = FileTimeToTicks(ft);
    // Catches the all-bits-set value by which TimeValueToFileTime reports failure, and keeps the
    // signed arithmetic below on non-negative numbers.
    if (ticks > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return false;
    // Ticks below a whole millisecond are dropped, so converting back can give up to 9999 ticks
    // less.
    const std::int64_t ms = std::int64_t(ticks) / kTicksPerMs;
    const std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days + kDays1601, y, m, d);
    st.wYear = std::uint16_t(y);
    st.wMonth = std::uint16_t(m);
    st.wDay = std::uint16_t(d);
    st.wDayOfWeek = std::uint16_t((days + 1) % 7); // 1601-01-01 was a Monday
    st.wMilliseconds = std::uint16_t(rest % 1000);
    rest /= 1000;
    st.wSecond = std::uint16_t(rest % 60);
    rest /= 60;
    st.wMinute = std::uint16_t(rest % 60);
    st.wHour = std::uint16_t(rest / 60);
    return true;
}

// Copies the clock's fields unchecked; GetNowTimeValue and GetLocalFileTime rely on
// SystemTimeToFileTime to reject bad ones.
SYSTEMTIME GetLocalTime()
{
    const platform::LocalDateTime now = platform::CurrentLocalTime();
    SYSTEMTIME st;
    st.wYear = std::uint16_t(now.year);
    st.wMonth = std::uint16_t(now.month);
    st.wDayOfWeek = std::uint16_t(now.dayOfWeek);
    st.wDay = std::uint16_t(now.day);
    st.wHour = std::uint16_t(now.hour);
    st.wMinute = std::uint16_t(now.minute);
    st.wSecond = std::uint16_t(now.second);
    st.wMilliseconds = std::uint16_t(now.millisecond);
    return st;
}

TimeValue GetNowTimeValue()
{
    FILETIME ft;
    // The fallback 0.0 is also the valid time value of 2000-01-01 00:00, so a caller cannot tell
    // the two apart.
    if (!SystemTimeToFileTime(GetLocalTime(), ft))
        return 0.0;
    return FileTimeToTimeValue(ft);
}

FILETIME GetLocalFileTime()
{
    FILETIME ft;
    if (!SystemTimeToFileTime(GetLocalTime(), ft))
        return FILETIME{};
    return ft;
}

TimeValue FileTimeToTimeValue(const FILETIME& ft)
{
    // The unsigned subtraction wraps for times before 2000, and the cast turns the result into the
    // negative difference. Zero ticks give -12591158400000 ms.
    const std::int64_t diff
        = static_cast<std::int64_t>(FileTimeToTicks(ft) - std::uint64_t(kFileTimeEpoch2000));
    // Divided as integers, so the result is a whole number: 15000 ticks after the epoch give 1,
    // 15000 before it give -1. Every possible result is below 2^53 in size and therefore exact as
    // a double.
    return double(diff / kTicksPerMs);
}

FILETIME TimeValueToFileTime(TimeValue tv)
{
    // The millisecond limits within which the multiplication by kTicksPerMs fits 64 bits. The test
    // that follows is written as a negated "inside", because a NaN fails every comparison and so
    // ends up rejected.
    constexpr std::int64_t kMaxMs = std::numeric_limits<std::int64_t>::max() / kTicksPerMs;
    constexpr std::int64_t kMinMs = std::numeric_limits<std::int64_t>::min() / kTicksPerMs;
    // Checked before the cast: converting an out-of-range double is undefined.
    if (!(tv > double(kMinMs) && tv < double(kMaxMs)))
        return TicksToFileTime(~std::uint64_t(0));
    const std::int64_t ms = static_cast<std::int64_t>(tv) + kFileTimeEpoch2000Ms;
    // Needed although tv was checked, since adding the epoch can push the sum past the limit. The
    // sum itself is far from overflowing.
    if (ms > kMaxMs || ms < kMinMs)
        return TicksToFileTime(~std::uint64_t(0));
    // A time before 1601 is negative here and becomes a tick count with the top bit set, which
    // FileTimeToSystemTime rejects just like the failure value.
    return TicksToFileTime(static_cast<std::uint64_t>(ms * kTicksPerMs));
}

SYSTEMTIME TimeValueToSystemTime(TimeValue tv)
{
    return ToSystemTimeOrZero(TimeValueToFileTime(tv));
}

DbTimestamp TimeValueToTimestamp(TimeValue tv)
{
    return FileTimeToTimestamp(TimeValueToFileTime(tv));
}

FILETIME TimestampToFileTime(const DbTimestamp& ts)
{
    SYSTEMTIME st;
    // A negative year wraps to a number above 32767 and so fails the year check in
    // SystemTimeToFileTime.
    st.wYear = std::uint16_t(ts.year);
    st.wMonth = ts.month;
    st.wDayOfWeek = 0;
    st.wDay = ts.day;
    st.wHour = ts.hour;
    st.wMinute = ts.minute;
    st.wSecond = ts.second;
    // A fraction of a second or more is not carried over: 1500000000 gives 1500 ms, which makes
    // the whole timestamp invalid.
    const std::uint32_t ms = ts.fraction / 1000000u;
    st.wMilliseconds = std::uint16_t(ms > 0xFFFFu ? 0xFFFFu : ms);
    FILETIME ft;
    if (!SystemTimeToFileTime(st, ft))
        return FILETIME{};
    return ft;
}

// An invalid timestamp comes out as the time value of 1601-01-01, -12591158400000, not as 0.
TimeValue TimestampToTimeValue(const DbTimestamp& ts)
{
    return FileTimeToTimeValue(TimestampToFileTime(ts));
}

DbTimestamp SystemTimeToTimestamp(const SYSTEMTIME& st)
{
    DbTimestamp ts;
    ts.year = std::int16_t(st.wYear);
    ts.month = st.wMonth;
    ts.day = st.wDay;
    ts.hour = st.wHour;
    ts.minute = st.wMinute;
    ts.second = st.wSecond;
    ts.fraction = std::uint32_t(st.wMilliseconds) * 1000000u;
    return ts;
}

// Copies without any check, so invalid fields pass through; TimestampToFileTime is the conversion
// that rejects them.
SYSTEMTIME TimestampToSystemTime(const DbTimestamp& ts)
{
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(ts.year);
    st.wMonth = ts.month;
    st.wDayOfWeek = 0;
    st.wDay = ts.day;
    st.wHour = ts.hour;
    st.wMinute = ts.minute;
    st.wSecond = ts.second;
    st.wMilliseconds = static_cast<std::uint16_t>(ts.fraction / 1000000u);
    return st;
}

DbTimestamp FileTimeToTimestamp(const FILETIME& ft)
{
    return SystemTimeToTimestamp(ToSystemTimeOrZero(ft));
}

namespace {

int CompareValues(TimeValue a, TimeValue b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

} // namespace

// Compares whole milliseconds, so times 10000 and 19999 ticks after the epoch count as equal.
int CompareFileTimes(const FILETIME& a, const FILETIME& b)
{
    return CompareValues(FileTimeToTimeValue(a), FileTimeToTimeValue(b));
}

// Invalid timestamps all take the value of 1601-01-01: they equal each other and come before any
// later valid one.
int CompareTimestamps(const DbTimestamp& a, const DbTimestamp& b)
{
    return CompareValues(TimestampToTimeValue(a), TimestampToTimeValue(b));
}

int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    auto value = [](const SYSTEMTIME& st) {
        FILETIME ft;
        // The fallback stands for 2000-01-01, so an invalid time compares as later than real dates
        // before 2000, unlike in CompareTimestamps.
        return SystemTimeToFileTime(st, ft) ? FileTimeToTimeValue(ft) : 0.0;
    };
    return CompareValues(value(a), value(b));
}

QString GetUserDatePattern()
{
    PatternCache& cache = Patterns();
    // The mutex is not recursive, so code already holding it must not call this getter or
    // GetUserTimePattern.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (!cache.date)
        cache.date = BuildDatePattern();
    return *cache.date;
}

QString GetUserTimePattern(bool withMilliseconds)
{
    PatternCache& cache = Patterns();
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::optional<QString>& slot = withMilliseconds ? cache.timeMs : cache.time;
    if (!slot)
        slot = BuildTimePattern(withMilliseconds);
    return *slot;
}

void ResetTimePatternCachesForTests()
{
    PatternCache& cache = Patterns();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // The templates below are derived from the patterns, so both must go together, or formatting
    // would keep the old locale.
    cache.date.reset();
    cache.time.reset();
    cache.timeMs.reset();
    cache.dateOnly.reset();
    cache.dateTime.reset();
    cache.dateTimeMs.reset();
}

// Fills one width only, the longest that occurs, at each place where it occurs. With three letters
// 7 becomes "007", with two "07". The search is case-sensitive, so patterns must be in upper case.
void FillPatternField(QChar letter, QString& pattern, int value)
{
    const QString one(letter);
    const QString two = one + one;
    const QString three = two + one;
    if (pattern.contains(three))
        pattern.replace(three, value == 0 ? QStringLiteral("0") : QString::asprintf("%03d", value));
    else if (pattern.contains(two))
        pattern.replace(two, QString::asprintf("%02d", value));
    else if (pattern.contains(one))
        pattern.replace(one, QString::number(value));
}

namespace {

// letters must stay below 8, or the code would run into the next field's range.
QChar Mark(int field, int letters)
{
    return QChar(char16_t(kMarkBase + field * 8 + letters));
}

// FillPatternField with a marker in place of the value.
void MarkPatternField(QChar letter, QString& pattern, int field)
{
    // The choice of width must stay the same as in FillPatternField, or the two ways of formatting
    // would differ.
    const QString one(letter);
    const QString two = one + one;
    const QString three = two + one;
    if (pattern.contains(three))
        pattern.replace(three, Mark(field, 3));
    else if (pattern.contains(two))
        pattern.replace(two, Mark(field, 2));
    else if (pattern.contains(one))
        pattern.replace(one, Mark(field, 1));
}

// A pattern with such a character of its own cannot become a template, because Render would take
// it for a field.
bool HoldsMarks(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= kMarkBase && c.unicode() < kMarkEnd; });
}

// The same replacements, in the same order, as FillDate.
QString MarkDate(QString date)
{
    if (date.contains(QLatin1String("YYYY")))
        date.replace(QLatin1String("YYYY"), Mark(kFieldYear, 4));
    else if (date.contains(QLatin1String("YY")))
        date.replace(QLatin1String("YY"), Mark(kFieldYear, 2));
    else if (date.contains(QLatin1Char('Y')))
        date.replace(QLatin1String("Y"), Mark(kFieldYear, 1));
    MarkPatternField(QLatin1Char('M'), date, kFieldMonth);
    MarkPatternField(QLatin1Char('D'), date, kFieldDay);
    return date;
}

// The same replacements, in the same order, as FormatSystemTime.
QString MarkTime(QString time, bool withMilliseconds)
{
    MarkPatternField(QLatin1Char('H'), time, kFieldHour);
    MarkPatternField(QLatin1Char('M'), time, kFieldMinute);
    MarkPatternField(QLatin1Char('S'), time, kFieldSecond);
    if (withMilliseconds)
        MarkPatternField(QLatin1Char('Q'), time, kFieldMs);
    return time;
}

// 0: date only; 1: date and time; 2: date and time with milliseconds.
FormatTemplate MakeTemplate(int variant)
{
    const QString date = GetUserDatePattern();
    const QString time = variant > 0 ? GetUserTimePattern(variant == 2) : QString();
    FormatTemplate t;
    // The unusable template is cached as well, so later calls go straight to the field-by-field
    // way.
    if (HoldsMarks(date) || HoldsMarks(time))
        return t;
    t.marks = MarkDate(date);
    if (variant > 0)
        t.marks += QLatin1Char(' ') + MarkTime(time, variant == 2);
    t.usable = true;
    // A field writes at most five digits (its value is 16-bit).
    for (const QChar c : std::as_const(t.marks))
        t.maxLength += c.unicode() >= kMarkBase && c.unicode() < kMarkEnd ? 5 : 1;
    return t;
}

FormatTemplate GetTemplate(int variant)
{
    PatternCache& cache = Patterns();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        const std::optional<FormatTemplate>& slot =
            variant == 0 ? cache.dateOnly : (variant == 1 ? cache.dateTime : cache.dateTimeMs);
        if (slot)
            return *slot;
    }
    // Made outside the lock: the patterns take it themselves.
    FormatTemplate made = MakeTemplate(variant);
    // Two threads may both have built the template; the first one stored is kept and the other
    // dropped.
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::optional<FormatTemplate>& slot =
        variant == 0 ? cache.dateOnly : (variant == 1 ? cache.dateTime : cache.dateTimeMs);
    if (!slot)
        slot = std::move(made);
    return *slot;
}

// "%0<width>d" of a value below 100000.
char16_t* WriteDigits(char16_t* out, unsigned value, int width)
{
    // Digits come out lowest first and are copied back in reverse. For 5 with width 3, two zeros
    // are written before the 5. The width is a minimum, so longer numbers are not cut.
    char16_t digits[5];
    int n = 0;
    // The body runs at least once, so 0 still yields one digit.
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 5);
    for (int i = n; i < width; ++i)
        *out++ = u'0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// Writes what FillDate and FillPatternField would put in this place and returns the position
// behind it. The caller's buffer must have room for five characters.
char16_t* WriteField(char16_t* out, int field, int letters, const SYSTEMTIME& st)
{
    if (field == kFieldYear) {
        // YYYY: the whole year; YY: "%02d" of its last two digits; Y: its last digit.
        if (letters == 4)
            return WriteDigits(out, st.wYear, 1);
        return letters == 2 ? WriteDigits(out, st.wYear % 100u, 2) : WriteDigits(out, st.wYear % 10u, 1);
    }
    unsigned value = 0;
    switch (field) {
    case kFieldMonth:
        value = st.wMonth;
        break;
    case kFieldDay:
        value = st.wDay;
        break;
    case kFieldHour:
        value = st.wHour;
        break;
    case kFieldMinute:
        value = st.wMinute;
        break;
    case kFieldSecond:
        value = st.wSecond;
        break;
    default:
        value = st.wMilliseconds;
        break;
    }
    // As FillPatternField: three letters "%03d" but 0 as "0", two "%02d", one "%d".
    if (letters == 3 && value == 0)
        return WriteDigits(out, 0, 1);
    return WriteDigits(out, value, letters);
}

QString Render(const FormatTemplate& t, const SYSTEMTIME& st)
{
    // The buffer has the largest possible length and no set content; the truncation at the end
    // cuts it to what was written.
    QString text(t.maxLength, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    for (const QChar c : t.marks) {
        // A marker splits back into field and letter count: 0xE022 is 34 above the base, so field
        // 34 / 8 = 4 (minutes) with 34 % 8 = 2 letters.
        const char16_t u = c.unicode();
        if (u >= kMarkBase && u < kMarkEnd)
            out = WriteField(out, (u - kMarkBase) / 8, (u - kMarkBase) % 8, st);
        else
            *out++ = u;
    }
    text.truncate(out - begin);
    return text;
}

} // namespace

// The fields are not validated. With the patterns "YYYY/MM/DD" and "HH:MM:SS.QQQ", 5 March 2024
// 07:08:09 and 12 ms give "2024/03/05 07:08:09.012"; with 0 ms the text ends in ".0".
QString FormatSystemTime(const SYSTEMTIME& st, bool withMilliseconds)
{
    if (const FormatTemplate t = GetTemplate(withMilliseconds ? 2 : 1); t.usable)
        return Render(t, st);
    const QString date = FillDate(st);
    QString time = GetUserTimePattern(withMilliseconds);
    FillPatternField(QLatin1Char('H'), time, st.wHour);
    FillPatternField(QLatin1Char('M'), time, st.wMinute);
    FillPatternField(QLatin1Char('S'), time, st.wSecond);
    if (withMilliseconds)
        FillPatternField(QLatin1Char('Q'), time, st.wMilliseconds);
    return date + QLatin1Char(' ') + time;
}

QString FormatSystemDate(const SYSTEMTIME& st)
{
    if (const FormatTemplate t = GetTemplate(0); t.usable)
        return Render(t, st);
    return FillDate(st);
}

QString FormatFileTimeDate(const FILETIME& ft)
{
    return FormatSystemDate(ToSystemTimeOrZero(ft));
}

// Milliseconds are cut off, not rounded into the seconds.
QString FormatFileTime(const FILETIME& ft)
{
    return FormatSystemTime(ToSystemTimeOrZero(ft), false);
}

QString FormatFileTimeMs(const FILETIME& ft)
{
    return FormatSystemTime(ToSystemTimeOrZero(ft), true);
}

// A value that cannot be converted passes through as zero fields, which the patterns above show as
// "0/00/00 00:00:00.0".
QString FormatTimeValue(TimeValue tv)
{
    return FormatSystemTime(TimeValueToSystemTime(tv), true);
}
