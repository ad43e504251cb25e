/*
 * Works out where the ticks of an axis go and what their labels say, for linear, logarithmic and
 * time axes. Setup must come first, as it stores the range, character size and transform that one
 * of the Make methods then uses. That method derives a first step from the pixels a label needs,
 * has a Fill method build the labels, and where they stand too close tries again with a coarser
 * step. The results stay in the object, and an empty label list is the sign that no ticks could be
 * made.
 */
#include "graph/Ticks.h"

#include "graph/AxisFormat.h"
#include "graph/Scale.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Neighbouring steps differ by a factor of at least 2, also from 5 to the 10 of the next decade,
// which is what the attempt limit below relies on.
const double kLinearSteps[] = {1.0, 2.5, 5.0};

constexpr double kYearMs = 31622400000.0; // 366 days
// Doubles are compared with this bound before they are cast to a 64-bit integer, because casting a
// value outside that range is undefined.
constexpr double kTwoPow63 = 9223372036854775808.0;
// A linear X axis grows its step by at least 2 each attempt; this is far past the
// range of doubles and only guards against a transform that gives no numbers.
constexpr int kMaxLinearAttempts = 1100;
constexpr int kMaxLogYAttempts = 100;

TimeValue SystemTimeToTimeValueOrZero(const SYSTEMTIME& st)
{
    FILETIME ft;
    return SystemTimeToFileTime(st, ft) ? FileTimeToTimeValue(ft) : 0.0;
}

SYSTEMTIME StartOfMonth(int year, int month)
{
    SYSTEMTIME st;
    // Clamping comes before the narrowing cast, so a year of -1 becomes 0 instead of wrapping
    // round to 65535.
    st.wYear = static_cast<std::uint16_t>(std::clamp(year, 0, 65535));
    st.wMonth = static_cast<std::uint16_t>(std::clamp(month, 0, 65535));
    st.wDay = 1;
    return st;
}

// Whole pixels covered by the axis between its ends; negative when unknown.
double PixelSpan(const ITransform* t, double a, double b)
{
    const double span = std::fabs(t->ToPixel(b) - t->ToPixel(a));
    // A transform can give infinity or NaN, for example for the logarithm of 0; the callers test
    // for the negative result before they divide the span.
    return std::isfinite(span) ? std::trunc(span) : -1.0;
}

} // namespace

const std::vector<TimeStepRow>& AxisTicks::TimeStepTable()
{
    using R = TimeStepRow;
    // Rows must rise by step, since PickTimeStep takes the first larger one. Steps are in
    // milliseconds, and month and year rows use the longest case: 31 days make 2678400000 and
    // three such months 8035200000.
    static const std::vector<TimeStepRow> table = {
        {1, R::Millisecond, 1},          {5, R::Millisecond, 5},
        {10, R::Millisecond, 10},        {25, R::Millisecond, 25},
        {50, R::Millisecond, 50},        {100, R::Millisecond, 100},
        {250, R::Millisecond, 250},      {500, R::Millisecond, 500},
        {1000, R::Second, 1},            {5000, R::Second, 4},
        {10000, R::Second, 10},          {30000, R::Second, 30},
        {60000, R::Minute, 1},           {120000, R::Minute, 2},
        {300000, R::Minute, 5},          {600000, R::Minute, 10},
        {900000, R::Minute, 15},         {1800000, R::Minute, 30},
        {3600000, R::Hour, 1},           {7200000, R::Hour, 2},
        {10800000, R::Hour, 3},          {21600000, R::Hour, 6},
        {43200000, R::Hour, 12},         {86400000, R::Day, 1},
        {172800000, R::Day, 2},          {432000000, R::Day, 5},
        {864000000, R::Day, 10},         {1296000000, R::Day, 15},
        {2678400000.0, R::Month, 1},     {8035200000.0, R::Month, 3},
        {10713600000.0, R::Month, 4},    {16070400000.0, R::Month, 6},
        {31622400000.0, R::Year, 1},     {63244800000.0, R::Year, 2},
        {158112000000.0, R::Year, 5},    {316224000000.0, R::Year, 10},
        {3162240000000.0, R::Year, 100},
    };
    return table;
}

TimeStepRow AxisTicks::PickTimeStep(double& r)
{
    for (const TimeStepRow& row : TimeStepTable()) {
        // The comparison is strict and r is raised to the chosen step, so calling again with the
        // same variable moves on: 1500 gives 5000, and the next call gives 10000.
        if (row.step > r) {
            r = row.step;
            return row;
        }
    }
    TimeStepRow years;
    years.unit = TimeStepRow::Year;
    // Beyond the table the step grows by one year per call: an r of exactly 100 years of 366 days
    // gives 101. The cap keeps the cast within 32 bits.
    const double count = std::floor(r / kYearMs) + 1.0;
    years.count = static_cast<int32_t>(std::min(count, static_cast<double>(std::numeric_limits<int32_t>::max())));
    years.step = years.count * kYearMs;
    r = years.step;
    return years;
}

TimeValue AddMonthsToTime(TimeValue t, int count)
{
    SYSTEMTIME st = TimeValueToSystemTime(t);
    // A year of 0 stands for a time that could not be converted. The 0.0 returned ends the loop in
    // FillTimeTicks, which goes on only while time advances.
    if (st.wYear == 0)
        return 0.0;
    int month = st.wMonth + count;
    int year = st.wYear;
    if (month >= 13) {
        // November plus 3 months gives 14, which becomes month 2 of the next year. The day is
        // kept, which works for the ticks because AlignTimeTick starts them on the first of a
        // month.
        year += month / 12;
        month %= 12;
    }
    st.wYear = static_cast<std::uint16_t>(std::clamp(year, 0, 65535));
    st.wMonth = static_cast<std::uint16_t>(std::clamp(month, 0, 65535));
    return SystemTimeToTimeValueOrZero(st);
}

TimeValue AddYearsToTime(TimeValue t, int count)
{
    SYSTEMTIME st = TimeValueToSystemTime(t);
    if (st.wYear == 0)
        return 0.0;
    st.wYear = static_cast<std::uint16_t>(std::clamp(st.wYear + count, 0, 65535));
    return SystemTimeToTimeValueOrZero(st);
}

TimeValue AlignTimeTick(const TimeStepRow& row, TimeValue t)
{
    const int count = std::max<int>(row.count, 1);
    if (row.unit == TimeStepRow::Month) {
        const SYSTEMTIME st = TimeValueToSystemTime(t);
        // Integer division rounds the month down to a multiple of count: May with a count of 3
        // gives 3, so the start below is January and the following steps are April and July.
        int f = count * (st.wMonth / count);
        if (f == 0)
            f = count;
        int month = f - 2;
        int year = st.wYear;
        // Two months back from January or February lies in the year before.
        if (month < 1) {
            month += 12;
            --year;
        }
        return SystemTimeToTimeValueOrZero(StartOfMonth(year, month));
    }
    if (row.unit == TimeStepRow::Year) {
        const SYSTEMTIME st = TimeValueToSystemTime(t);
        return SystemTimeToTimeValueOrZero(StartOfMonth((st.wYear / count) * count - 1, 1));
    }
    if (!(row.step > 0))
        return t;
    const double q = std::trunc(t / row.step);
    // Half of the 64-bit range leaves room for the subtraction below. Writing the test as a
    // negation also catches NaN, which fails every comparison.
    if (!(std::fabs(q) < kTwoPow63 / 2))
        return t;
    const auto n = static_cast<std::int64_t>(q);
    // The start lies before t because FillTimeTicks adds a step before it tests a tick. With a
    // step of 1000 and t at 12345 it is 10000, so 11000 and 12000 are skipped and 13000 is the
    // first label.
    return static_cast<double>(n - 2) * row.step;
}

void AxisTicks::Reset()
{
    labels.clear();
    exponent = -1;
    min = max = origin = 0.0;
    charWidth = charHeight = 0;
    transform = nullptr;
    step = 0.0;
    decimals = 0;
    timeLabelType = 0;
}

void AxisTicks::Setup(double minValue, double maxValue, double originValue, int characterWidth,
                      int characterHeight, const ITransform* axisTransform)
{
    min = minValue;
    max = maxValue;
    origin = originValue;
    charWidth = characterWidth;
    charHeight = characterHeight;
    transform = axisTransform;
    // A logarithmic axis has no place for negative values. The limits are raised to 0 here, and
    // the logarithmic Make methods raise them further to the transform's floor.
    if (transform && transform->GetType() == ITransform::Logarithmic) {
        min = std::max(min, 0.0);
        max = std::max(max, 0.0);
    }
}

int32_t AxisTicks::Pixel(double value) const
{
    const double p = RoundHalfAway(transform->ToPixel(value));
    // NaN and pixels beyond 32 bits become the smallest integer; the negated test is what catches
    // NaN. LabelsFit subtracts in 64 bits because that value would overflow a 32-bit difference.
    if (!(p >= std::numeric_limits<int32_t>::min() && p <= std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(p);
}

bool AxisTicks::LabelsFit() const
{
    const size_t count = labels.size();
    if (count < 2)
        return true;
    auto gap = [this](size_t i) {
        return static_cast<std::int64_t>(labels[i + 1].pixel) - static_cast<std::int64_t>(labels[i].pixel);
    };
    std::int64_t distance = std::llabs(gap(0));
    if (count >= 3)
        distance = std::max(distance, static_cast<std::int64_t>(std::llabs(gap(1))));
    // The widest gap in the first half of the labels is what counts. It must hold the longer of
    // the first and last texts, less one pixel: 7 characters of 8 pixels need 55.
    for (size_t i = 0; i < count / 2; ++i)
        distance = std::max(distance, gap(i));
    const qsizetype chars = std::max(labels.front().text.size(), labels.back().text.size());
    return distance >= static_cast<std::int64_t>(chars) * charWidth - 1;
}

void AxisTicks::FillLinearTicks(double s)
{
    labels.clear();
    // A zero, negative or NaN step leaves the list empty. LabelsFit accepts an empty list, so the
    // retry loop in MakeXTicks ends at once.
    if (!(s >= 1e-100))
        return;
    const double q = (min - origin) / s;
    if (!(std::fabs(q) <= kTwoPow63 - 2048.0))
        return;
    // Starting a step early means no tick at the lower end is missed. With min 12, step 5 and
    // origin 0, q is 2.4 and i starts at 1; 5 and 10 are skipped and 15 is the first label.
    std::int64_t i = static_cast<std::int64_t>(q - 1.0);

    const int e = GetEngineeringExponent(min, max);
    exponent = e;
    const double divisor = e == 0 ? 1.0 : std::pow(10.0, e);
    // The decimals are settled once from the first value and the step, both in displayed units, so
    // that all labels of the axis share the same number.
    const int d = GetDisplayDecimals(static_cast<double>(i) * s / divisor, s / divisor);
    CAxisNumberFormat format;
    format.Init(d, e, true);

    // Each value is computed afresh from the index; adding the step again and again would pile up
    // rounding errors along the axis.
    for (double v = static_cast<double>(i) * s + origin; v <= max; v = static_cast<double>(i) * s + origin) {
        if (v >= min) {
            TickLabel label;
            label.text = format.Format(v, v / divisor);
            label.flag = i == 0 ? 1 : 0;
            label.pixel = Pixel(v);
            labels.push_back(std::move(label));
        }
        ++i;
    }
    decimals = d;
    // The stored step is in displayed units: a step of 500 with a divisor of 1000 is kept as 0.5.
    step = s / divisor;
}

void AxisTicks::MakeXTicks()
{
    labels.clear();
    if (!transform || !(max > min))
        return;
    const int w = 5 * charWidth;
    if (w < 1)
        return;
    const double span = PixelSpan(transform, min, max);
    if (span < 0 || static_cast<std::int64_t>(span) / w < 1)
        return;
    // The value distance covered by five characters is the first candidate; each attempt then
    // moves to the next nice step until the labels fit.
    double o = transform->ToValue(w) - transform->ToValue(0);
    for (int attempt = 0; attempt < kMaxLinearAttempts; ++attempt) {
        o = NextNiceValue(kLinearSteps, 3, o);
        FillLinearTicks(o);
        if (LabelsFit())
            return;
    }
}

void AxisTicks::MakeYTicks()
{
    labels.clear();
    if (!transform || !(min < max))
        return;
    const int h = RoundToInt(1.7 * charHeight);
    if (h < 1)
        return;
    const double span = PixelSpan(transform, min, max);
    if (span < 0 || static_cast<std::int64_t>(RoundHalfAway(span)) / h < 1)
        return;
    // Pixel 0 lies above pixel h, so its value is the larger and the difference is positive. One
    // fill is enough, because the room a row needs does not depend on the length of its text.
    FillLinearTicks(NextNiceValue(kLinearSteps, 3, transform->ToValue(0) - transform->ToValue(h)));
}

void AxisTicks::FillLogTicks(int mantissas, int decades, int maxSteps)
{
    labels.clear();
    double v = min;
    if (!PrevOneTwoFiveStep(v))
        return;
    const bool smallAsExponent = GetSmallValuesAsExponent();
    // Ticks below min use up steps too, so maxSteps limits the walk and not the number of labels.
    for (int steps = 0; steps < maxSteps; ++steps) {
        if (!NextOneTwoFiveStep(v, mantissas, decades) || v > max)
            return;
        if (v < min)
            continue;
        TickLabel label;
        // Four digits, but never fewer decimals than the tick's leading digit
        // needs: below 0.0001 four decimals would print every tick as "0".
        const int digits = std::max(4, -static_cast<int>(std::floor(std::log10(v))));
        label.text = FormatNumberEx(v, digits, smallAsExponent);
        label.pixel = Pixel(v);
        labels.push_back(std::move(label));
    }
}

void AxisTicks::MakeLogXTicks()
{
    labels.clear();
    const auto* log = dynamic_cast<const CLogarithmTransform*>(transform);
    if (!log || !(min < max))
        return;
    min = std::max(min, log->GetFloor());
    max = std::max(max, log->GetFloor());
    const int w = 5 * charWidth;
    if (w < 1)
        return;
    const double span = PixelSpan(transform, min, max);
    if (span < 0 || static_cast<std::int64_t>(span) / w < 1)
        return;
    // Fewer mantissas per decade thin the labels out. The result for one mantissa is kept even if
    // it does not fit, as there is nothing coarser to try here.
    for (int k = 3; k >= 1; --k) {
        FillLogTicks(k, 1, std::numeric_limits<int>::max());
        if (LabelsFit())
            return;
    }
}

void AxisTicks::MakeLogYTicks()
{
    labels.clear();
    const auto* log = dynamic_cast<const CLogarithmTransform*>(transform);
    if (!log || !(min < max))
        return;
    min = std::max(min, log->GetFloor());
    max = std::max(max, log->GetFloor());
    const int h = RoundToInt(1.7 * charHeight);
    if (h < 1)
        return;
    const double span = PixelSpan(transform, min, max);
    const std::int64_t n = span < 0 ? 0 : static_cast<std::int64_t>(RoundHalfAway(span)) / h;
    if (n < 1)
        return;
    // One step more than the rows that fit leaves room for a starting step that falls below min.
    const int maxSteps = static_cast<int>(std::min<std::int64_t>(n + 1, std::numeric_limits<int>::max()));
    int k = 3;
    int decades = 1;
    for (int attempt = 0; attempt < kMaxLogYAttempts; ++attempt) {
        FillLogTicks(k, decades, maxSteps);
        bool apart = true;
        for (size_t i = 1; i < labels.size() && apart; ++i)
            apart = std::llabs(static_cast<std::int64_t>(labels[i].pixel) - labels[i - 1].pixel) >= h;
        if (labels.size() < 2 || apart)
            return;
        // Mantissas are reduced first, then whole decades are skipped, so the pairs tried are 3
        // and 1, 2 and 1, 1 and 1, 1 and 2, 1 and 3.
        if (k >= 2)
            --k;
        else
            ++decades;
    }
}

QString AxisTicks::FillTimeTicks(double& r)
{
    labels.clear();
    if (!(r >= 1e-100))
        return QString();
    const TimeStepRow row = PickTimeStep(r);
    TimeValue t = AlignTimeTick(row, min);

    CAxisDateFormat format;
    QString caption;
    format.Setup(std::fabs(max - min), caption, 0);
    timeLabelType = format.type;

    for (;;) {
        TimeValue next;
        if (row.unit == TimeStepRow::Year)
            next = AddYearsToTime(t, row.count);
        else if (row.unit == TimeStepRow::Month)
            next = AddMonthsToTime(t, row.count);
        else
            next = t + row.step;
        // A step past the calendar gives time value 0; walking on from there would
        // never reach the end of the axis.
        if (!(next > t))
            break;
        t = next;
        if (t > max)
            break;
        if (t < min)
            continue;
        TickLabel label;
        label.text = format.Format(t);
        label.pixel = Pixel(t);
        label.flag = labels.empty() ? 1 : 0;
        labels.push_back(std::move(label));
    }
    return caption;
}

QString AxisTicks::MakeTimeTicks()
{
    labels.clear();
    if (!transform || max < min)
        return QString();
    // A range of a single moment has no span to divide, so it gets one label at that time; a time
    // of 0 or less gets none.
    if (min == max && min > 0) {
        CAxisDateFormat format;
        QString caption;
        format.Setup(-1.0, caption, 0);
        timeLabelType = format.type;
        TickLabel label;
        label.text = format.Format(min);
        label.pixel = Pixel(min);
        label.flag = 1;
        labels.push_back(std::move(label));
        return caption;
    }
    const int w = 2 * charWidth;
    if (w < 1)
        return QString();
    const double span = PixelSpan(transform, min, max);
    const std::int64_t n = span < 0 ? 0 : static_cast<std::int64_t>(span) / w;
    if (n < 1)
        return QString();
    // This first guess is meant to be too fine. A range of 60000 ms over 600 pixels with 10-pixel
    // characters allows 30 labels, so r is 2000 and the first row tried is 5000.
    double r = std::fabs(max - min) / static_cast<double>(n);
    QString caption;
    // Each attempt takes the next row (past the table, one year more), so the
    // labels thin out until they fit; fewer than two always fit.
    for (;;) {
        caption = FillTimeTicks(r);
        if (LabelsFit())
            break;
    }
    // FillTimeTicks has raised r to the step of the row it used, so this is the step of the labels
    // that fitted, in milliseconds.
    step = r;
    return labels.empty() ? QString() : caption;
}
