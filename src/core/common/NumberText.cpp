#include "common/NumberText.h"

#include "platform/Locale.h"

#include <atomic>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

namespace {

struct Separators
{
    bool loaded = false;
    QString decimal;
    QString thousands;
};

std::mutex g_separatorLock;
Separators g_separators;
// Counts the reloads, so each thread knows when its copy is stale.
std::atomic<unsigned> g_separatorGeneration{1};
std::atomic<bool> g_smallValues{false};

Separators CurrentSeparators()
{
    std::lock_guard<std::mutex> lock(g_separatorLock);
    if (!g_separators.loaded) {
        const platform::LocaleInfo info = platform::CurrentLocale();
        g_separators.decimal = info.decimalSeparator;
        g_separators.thousands = info.thousandSeparator;
        g_separators.loaded = true;
    }
    return g_separators;
}

// The separators for formatting: each thread keeps its own copy, checked
// against the reload count, so a number text takes no lock and copies no string.
const Separators& ThreadSeparators()
{
    thread_local Separators copy;
    thread_local unsigned generation = 0;
    const unsigned now = g_separatorGeneration.load(std::memory_order_acquire);
    if (generation != now) {
        copy = CurrentSeparators();
        generation = now;
    }
    return copy;
}

// "%.*f" with a point, whatever the process locale.
std::string PrintFixed(double x, int decimals)
{
    if (!std::isfinite(x))
        return std::isnan(x) ? "nan" : (x < 0 ? "-inf" : "inf");
    if (decimals < 0)
        decimals = 0;
    std::string buf(static_cast<size_t>(decimals) + 330, '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimals);
    buf.resize(res.ec == std::errc() ? static_cast<size_t>(res.ptr - buf.data()) : 0);
    return buf;
}

int FloorDiv3(int e)
{
    return (e >= 0 ? e / 3 : -((-e + 2) / 3)) * 3;
}

// Steps 1-3 of parsing: blanks and group separators out, the decimal separator
// (optional) to ".".
QString NormaliseNumberText(const QString& text, bool withDecimal)
{
    const Separators sep = CurrentSeparators();
    QString t = text;
    t.remove(QLatin1Char(' '));
    for (const QChar c : sep.thousands)
        t.remove(c);
    if (withDecimal && !sep.decimal.isEmpty()) {
        const qsizetype at = t.indexOf(sep.decimal);
        if (at >= 0)
            t.replace(at, sep.decimal.size(), QStringLiteral("."));
    }
    return t;
}

bool OnlyCharsOf(const QString& t, const char* allowed)
{
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            continue;
        bool ok = false;
        for (const char* a = allowed; *a; ++a)
            ok = ok || u == static_cast<char16_t>(*a);
        if (!ok)
            return false;
    }
    return true;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Characters outside ASCII cannot belong to a number; they end it.
std::string ToAscii(const QString& t)
{
    std::string s;
    s.reserve(static_cast<size_t>(t.size()));
    for (const QChar c : t)
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x7f');
    return s;
}

// strtod with the point as decimal mark: the longest leading number, 0 when none.
double LeadingDouble(const QString& text)
{
    const std::string s = ToAscii(text);
    size_t i = 0;
    while (i < s.size() && IsBlank(static_cast<char16_t>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size() || s[i] == '+' || s[i] == '-')
        return 0.0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    double v = 0.0;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec == std::errc::invalid_argument)
        return 0.0;
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow 0, as strtod does: the decimal
        // exponent of the first significant digit tells which.
        long exponent = 0;
        long digitPos = 0;
        bool seenPoint = false;
        long firstSignificant = LONG_MIN;
        const char* p = first;
        for (; p < res.ptr && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                seenPoint = true;
                continue;
            }
            if (!seenPoint)
                ++digitPos;
            else
                --exponent;
            if (*p != '0' && firstSignificant == LONG_MIN)
                firstSignificant = seenPoint ? exponent : digitPos;
        }
        long expPart = 0;
        if (p < res.ptr) {
            ++p;
            bool expNeg = false;
            if (p < res.ptr && (*p == '+' || *p == '-'))
                expNeg = *p++ == '-';
            for (; p < res.ptr && expPart < 100000; ++p)
                expPart = expPart * 10 + (*p - '0');
            if (expNeg)
                expPart = -expPart;
        }
        const bool overflow = firstSignificant != LONG_MIN && firstSignificant + expPart > 0;
        v = overflow ? HUGE_VAL : 0.0;
    }
    return negative ? -v : v;
}

// atoi: blanks, sign, digits up to the first other character; saturates.
int LeadingInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        if (v <= static_cast<long long>(INT_MAX) + 1)
            v = v * 10 + (c - u'0');
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Typed text with its blanks removed: every thousands separator follows a
// digit of the integer part and is followed by exactly three digits.
bool GroupsInPlace(const QString& t, const Separators& sep)
{
    const QString& group = sep.thousands;
    if (group.isEmpty() || group == sep.decimal)
        return true;
    qsizetype integerEnd = sep.decimal.isEmpty() ? -1 : t.indexOf(sep.decimal);
    for (qsizetype i = 0; i < t.size() && (integerEnd < 0 || i < integerEnd); ++i) {
        if (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E')) {
            integerEnd = i;
            break;
        }
    }
    if (integerEnd < 0)
        integerEnd = t.size();
    for (qsizetype at = t.indexOf(group); at >= 0; at = t.indexOf(group, at + group.size())) {
        if (at == 0 || at >= integerEnd || !IsAsciiDigit(t[at - 1]))
            return false;
        qsizetype digits = 0;
        for (qsizetype k = at + group.size(); k < t.size() && IsAsciiDigit(t[k]); ++k)
            ++digits;
        if (digits != 3)
            return false;
    }
    return true;
}

// Steps 1 to 3 for a typed number, with the separators checked first.
bool NormaliseFieldText(const QString& text, bool withDecimal, QString& normalised)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    Separators sep = CurrentSeparators();
    if (!withDecimal)
        sep.decimal.clear();
    if (t.isEmpty() || !GroupsInPlace(t, sep))
        return false;
    normalised = NormaliseNumberText(t, withDecimal);
    return !normalised.isEmpty();
}

// The whole text as one finite real with the point as decimal mark.
bool WholeDouble(const QString& t, double& value)
{
    const std::string s = ToAscii(t);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    bool negative = false;
    if (first < last && (*first == '+' || *first == '-'))
        negative = *first++ == '-';
    if (first == last || *first == '+' || *first == '-')
        return false;
    double v = 0.0;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

QString GroupDigits(const QString& digits, const QString& separator)
{
    if (separator.isEmpty() || digits.size() <= 3)
        return digits;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

int FloorLog10(double absValue)
{
    return static_cast<int>(std::floor(std::log10(absValue)));
}

double PowerOfTen(int p)
{
    return std::pow(10.0, p);
}

} // namespace

QString GetDecimalSeparator()
{
    return CurrentSeparators().decimal;
}

QString GetThousandsSeparator()
{
    return CurrentSeparators().thousands;
}

void ReloadNumberSeparators()
{
    {
        std::lock_guard<std::mutex> lock(g_separatorLock);
        g_separators.loaded = false;
    }
    g_separatorGeneration.fetch_add(1, std::memory_order_release);
}

void SetSmallValuesAsExponent(bool on)
{
    g_smallValues.store(on, std::memory_order_relaxed);
}

bool GetSmallValuesAsExponent()
{
    return g_smallValues.load(std::memory_order_relaxed);
}

QString FormatNumber(double value, int digits)
{
    return FormatNumberEx(value, digits, GetSmallValuesAsExponent());
}

QString FormatNumberF(float value, int digits)
{
    return FormatNumber(static_cast<double>(value), digits);
}

namespace {

// Room for the raw text of any number with up to kFewDecimals decimals: a
// mantissa below 1e7 (or the rounded 1e7 itself), sign, point and exponent.
constexpr int kFewDecimals = 40;
constexpr size_t kRawRoom = kFewDecimals + 24;

// The text of FormatNumberRaw as ASCII into out (room chars); its length, or
// 0 when it needs more room (many decimals).
size_t WriteRaw(double value, int digits, bool smallValuesAsExponent, char* out, size_t room)
{
    const auto put = [&](const char* text) {
        const size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        return n;
    };
    if (value == 0.0)
        return put("0");
    if (!std::isfinite(value))
        return put(std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));

    const int e = FloorLog10(std::fabs(value));
    int p = 0;
    int n = 0;
    if (e >= 0 && e <= 6) {
        n = digits - (e + 1);
    } else if (e >= 7) {
        p = FloorDiv3(e);
        n = digits - (e - p + 1);
    } else if (e >= -3 || !smallValuesAsExponent) {
        n = digits;
    } else {
        p = FloorDiv3(e);
        n = digits - (e - p + 1);
    }
    if (n < 0)
        n = 0;
    if (size_t(n) + 24 > room)
        return 0;

    double mantissa = value;
    if (p != 0) {
        double scale = 1.0;
        for (int i = 0; i < std::abs(p); ++i)
            scale *= 10.0;
        if (p < 0)
            scale = 1.0 / scale;
        if (scale == 0.0 || !std::isfinite(scale)) {
            // Subnormal values: 10^|p| leaves the double range, scale in two steps.
            const int half = -p / 2;
            mantissa = value * PowerOfTen(half) * PowerOfTen(-p - half);
        } else {
            mantissa = value / scale;
        }
    }

    const auto res = std::to_chars(out, out + room, mantissa, std::chars_format::fixed, n);
    if (res.ec != std::errc())
        return 0;
    char* last = res.ptr;
    if (n > 0 && std::find(out, last, '.') != last) {
        while (last > out && last[-1] == '0')
            --last;
        if (last > out && last[-1] == '.')
            --last;
    }
    if (p != 0) {
        // "e%+03d"
        *last++ = 'e';
        *last++ = p < 0 ? '-' : '+';
        const int a = std::abs(p);
        if (a >= 100)
            *last++ = char('0' + a / 100);
        *last++ = char('0' + a / 10 % 10);
        *last++ = char('0' + a % 10);
    }
    return size_t(last - out);
}

// The raw text of value: in the buffer for the usual few decimals, on the
// heap for many.
class RawText
{
public:
    RawText(double value, int digits, bool smallValuesAsExponent)
    {
        m_size = WriteRaw(value, digits, smallValuesAsExponent, m_few, sizeof m_few);
        m_text = m_few;
        if (m_size == 0) {
            m_many.assign(size_t(std::max(digits, 0)) + 340, '\0');
            m_size = WriteRaw(value, digits, smallValuesAsExponent, m_many.data(), m_many.size());
            m_text = m_many.data();
        }
    }
    RawText(const RawText&) = delete;
    RawText& operator=(const RawText&) = delete;

    const char* data() const { return m_text; }
    size_t size() const { return m_size; }

private:
    char m_few[kRawRoom];
    std::string m_many;
    const char* m_text = nullptr;
    size_t m_size = 0;
};

char16_t* Put(char16_t* out, const char* first, const char* last)
{
    while (first < last)
        *out++ = char16_t(uchar(*first++));
    return out;
}

char16_t* Put(char16_t* out, const QString& text)
{
    const char16_t* const from = reinterpret_cast<const char16_t*>(text.constData());
    return std::copy(from, from + text.size(), out);
}

// The raw text with the user's decimal mark and, when grouped, the thousands
// separator between groups of three integer digits (never in an exponent
// form's mantissa: 20e+06 has no digits to group).
QString LocaleNumber(double value, int digits, bool smallValuesAsExponent, bool grouped)
{
    const RawText raw(value, digits, smallValuesAsExponent);
    const Separators& sep = ThreadSeparators();
    const char* const first = raw.data();
    const char* const last = first + raw.size();

    const char* const point = std::find(first, last, '.');
    const char* const intBegin = first != last && *first == '-' ? first + 1 : first;
    const bool exponentForm = std::find(first, last, 'e') != last;
    const qsizetype intDigits = point - intBegin;
    const qsizetype groups =
        grouped && !exponentForm && !sep.thousands.isEmpty() && intDigits > 3 ? (intDigits - 1) / 3 : 0;
    const bool fraction = point != last && point + 1 != last;

    qsizetype size = (intBegin - first) + intDigits + groups * sep.thousands.size();
    if (fraction)
        size += sep.decimal.size() + (last - point - 1);
    QString result(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    out = Put(out, first, intBegin);
    if (groups == 0) {
        out = Put(out, intBegin, point);
    } else {
        for (qsizetype i = 0; i < intDigits; ++i) {
            if (i > 0 && (intDigits - i) % 3 == 0)
                out = Put(out, sep.thousands);
            *out++ = char16_t(intBegin[i]);
        }
    }
    if (fraction) {
        out = Put(out, sep.decimal);
        Put(out, point + 1, last);
    }
    return result;
}

} // namespace

QString FormatNumberRaw(double value, int digits, bool smallValuesAsExponent)
{
    const RawText raw(value, digits, smallValuesAsExponent);
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

QString FormatNumberEx(double value, int digits, bool smallValuesAsExponent)
{
    return LocaleNumber(value, digits, smallValuesAsExponent, true);
}

QString FormatNumberUngrouped(double value, int digits)
{
    return LocaleNumber(value, digits, GetSmallValuesAsExponent(), false);
}

QString FormatInteger(int value)
{
    const long long wide = value;
    const QString digits = QString::number(wide < 0 ? -wide : wide);
    const QString grouped = GroupDigits(digits, ThreadSeparators().thousands);
    return value < 0 ? QLatin1Char('-') + grouped : grouped;
}

bool TryParseDouble(const QString& text, double& value)
{
    value = 0.0;
    const QString t = NormaliseNumberText(text, true);
    if (!OnlyCharsOf(t, "+-.Ee"))
        return false;
    const double read = LeadingDouble(t);
    // What no field can hold ("1e400" overflows to infinity) is refused here,
    // once for every field that reads a real number.
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

namespace {

// A double read from a field fits a float field only where it stays finite.
bool NarrowToFloat(bool read, double d, float& value)
{
    value = 0.0f;
    const float narrowed = static_cast<float>(d);
    if (!read || !std::isfinite(narrowed))
        return false;
    value = narrowed;
    return true;
}

} // namespace

bool TryParseFloat(const QString& text, float& value)
{
    double d = 0.0;
    const bool read = TryParseDouble(text, d);
    return NarrowToFloat(read, d, value);
}

double ParseDouble(const QString& text)
{
    return LeadingDouble(NormaliseNumberText(text, true));
}

float ParseFloat(const QString& text)
{
    return static_cast<float>(ParseDouble(text));
}

bool TryParseInt(const QString& text, int& value)
{
    value = 0;
    const QString t = NormaliseNumberText(text, false);
    if (!OnlyCharsOf(t, "+-Ee"))
        return false;
    value = LeadingInt(t);
    return true;
}

int ParseInt(const QString& text)
{
    return LeadingInt(NormaliseNumberText(text, false));
}

bool TryParseFieldDouble(const QString& text, double& value)
{
    value = 0.0;
    QString t;
    double read = 0.0;
    if (!NormaliseFieldText(text, true, t) || !OnlyCharsOf(t, "+-.Ee") || !WholeDouble(t, read))
        return false;
    value = read;
    return true;
}

bool TryParseFieldFloat(const QString& text, float& value)
{
    double d = 0.0;
    const bool read = TryParseFieldDouble(text, d);
    return NarrowToFloat(read, d, value);
}

bool TryParseFieldInt(const QString& text, int& value)
{
    value = 0;
    QString t;
    if (!NormaliseFieldText(text, false, t) || !OnlyCharsOf(t, "+-"))
        return false;
    const std::string s = ToAscii(t);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars takes a leading "-" but no "+".
    if (*first == '+')
        ++first;
    if (first == last || *first == '+' || (*first == '-' && s[0] == '+'))
        return false;
    int read = 0;
    const auto res = std::from_chars(first, last, read);
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    value = read;
    return true;
}

double NextNiceValue(const double* table, int count, double value)
{
    if (!table || count < 1)
        return value;
    if (value < 0)
        return -PrevNiceValue(table, count, -value);
    if (value == 0)
        return table[0];
    const double c = PowerOfTen(FloorLog10(value));
    for (int i = 0; i < count; ++i) {
        if (value / c < table[i])
            return table[i] * c;
    }
    return 10.0 * c;
}

double PrevNiceValue(const double* table, int count, double value)
{
    if (!table || count < 1)
        return value;
    if (value < 0)
        return -NextNiceValue(table, count, -value);
    if (value == 0)
        return -table[0];
    const double c = PowerOfTen(FloorLog10(value));
    for (int i = count - 1; i >= 0; --i) {
        if (value / c > table[i])
            return table[i] * c;
    }
    return 0.0;
}

namespace {

const double kOneTwoFive[3] = {1.0, 2.0, 5.0};

int NearestOneTwoFive(double leadingDigit, int count)
{
    int best = 0;
    for (int i = 1; i < count; ++i) {
        if (std::fabs(leadingDigit - kOneTwoFive[i]) < std::fabs(leadingDigit - kOneTwoFive[best]))
            best = i;
    }
    return best;
}

} // namespace

bool NextOneTwoFiveStep(double& value, int count, int decades)
{
    if (!(value > 0) || count < 1 || decades < 1 || !std::isfinite(value))
        return false;
    if (count > 3)
        count = 3;
    const int c = FloorLog10(value);
    const double m = std::floor(value / PowerOfTen(c));
    const int at = NearestOneTwoFive(m, count);
    if (at + 1 < count)
        value = kOneTwoFive[at + 1] * PowerOfTen(c);
    else
        value = PowerOfTen(c + decades);
    return true;
}

bool PrevOneTwoFiveStep(double& value)
{
    if (!(value > 0) || !std::isfinite(value))
        return false;
    const int c = FloorLog10(value);
    const double m = std::floor(value / PowerOfTen(c));
    switch (NearestOneTwoFive(m, 3)) {
    case 2:
        value = 2.0 * PowerOfTen(c);
        break;
    case 1:
        value = 1.0 * PowerOfTen(c);
        break;
    default:
        value = 5.0 * PowerOfTen(c - 1);
        break;
    }
    return true;
}

int GetMagnitudeDecimals(double value)
{
    const double a = std::fabs(value);
    if (a == 0 || a > 99.5)
        return 0;
    static const double limits[] = {9.5, 0.95, 0.095, 0.0095, 0.00095, 9.5e-05,
                                    9.5e-06, 9.5e-07, 9.5e-08, 9.5e-09, 9.5e-10};
    for (int i = 0; i < 11; ++i) {
        if (a > limits[i])
            return i + 1;
    }
    return 12;
}

int GetDisplayDecimals(double a, double b)
{
    const int h = std::max(GetMagnitudeDecimals(a), GetMagnitudeDecimals(b));
    if (h == 0)
        return 0;
    int result = 0;
    for (const double v : {a, b}) {
        std::string t = PrintFixed(v, h);
        while (!t.empty() && t.back() == '0')
            t.pop_back();
        const size_t point = t.find('.');
        if (point != std::string::npos)
            result = std::max(result, static_cast<int>(t.size() - point - 1));
    }
    return result;
}

int GetEngineeringExponent(double a, double b)
{
    bool any = false;
    int f = 0;
    for (const double v : {a, b}) {
        if (v == 0 || !std::isfinite(v))
            continue;
        const int e = FloorLog10(std::fabs(v));
        if (!any || e > f)
            f = e;
        any = true;
    }
    if (!any || (f >= -3 && f <= 7))
        return 0;
    return (f / 3) * 3;
}
