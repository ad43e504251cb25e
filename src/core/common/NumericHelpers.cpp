#include "common/NumericHelpers.h"

#include <QProcess>

#include <cfloat>
#include <climits>
#include <cmath>
#include <mutex>

namespace {

// Summation in single precision over [from, to], both clipped to the array;
// false and 0 when the range misses the array.
bool SumSquaresFloat(const float* data, int count, int from, int to, float& sum)
{
    sum = 0.0f;
    if (!data || !((from >= 0 || to >= 0) && (from < count || to < count)))
        return false;
    if (to > count - 1)
        to = count - 1;
    if (from < 0)
        from = 0;
    if (to < from)
        return false;
    float s = 0.0f;
    for (int i = from; i <= to; ++i)
        s += data[i] * data[i];
    sum = s;
    return true;
}

std::mutex g_keyHookLock;
KeyStateHook g_keyHook;

bool KeyDown(ModifierKey key)
{
    KeyStateHook hook;
    {
        std::lock_guard<std::mutex> lock(g_keyHookLock);
        hook = g_keyHook;
    }
    return hook ? hook(key) : false;
}

// The float limits stand for the double ones (and back) so that "no limit" survives a round trip.
struct LimitPair
{
    float f;
    double d;
};
constexpr LimitPair kLimitPairs[] = {{FLT_MAX, DBL_MAX}, {-FLT_MAX, -DBL_MAX}, {FLT_MIN, DBL_MIN}, {-FLT_MIN, -DBL_MIN}};

} // namespace

bool GetRangeMax(const float* data, int count, int from, int to, float& max)
{
    max = 0.0f;
    if (!data || from < 0)
        return false;
    if (to > count - 1)
        to = count - 1;
    if (to < from)
        return false;
    float m = data[from];
    for (int i = from + 1; i <= to; ++i) {
        if (data[i] > m)
            m = data[i];
    }
    max = m;
    return true;
}

bool GetRangeMinMax(const float* data, int count, int from, int to, float& min, float& max)
{
    min = 0.0f;
    max = 0.0f;
    if (!data || from < 0)
        return false;
    if (to > count - 1)
        to = count - 1;
    if (to < from)
        return false;
    float lo = data[from];
    float hi = data[from];
    for (int i = from + 1; i <= to; ++i) {
        if (data[i] < lo)
            lo = data[i];
        if (data[i] > hi)
            hi = data[i];
    }
    min = lo;
    max = hi;
    return true;
}

bool GetRangeAbsPeak(const float* data, int count, int from, int to, float& peak)
{
    float lo = 0.0f;
    float hi = 0.0f;
    const bool ok = GetRangeMinMax(data, count, from, to, lo, hi);
    peak = std::fabs(hi) >= std::fabs(lo) ? hi : lo;
    return ok;
}

bool GetRangeRms(const float* data, int count, int from, int to, float& rms)
{
    rms = 0.0f;
    if (to > count - 1)
        to = count - 1;
    if (from < 0)
        from = 0;
    float sum = 0.0f;
    if (!SumSquaresFloat(data, count, from, to, sum))
        return false;
    rms = std::sqrt(sum / static_cast<float>(to - from + 1));
    return true;
}

bool SumSquaresUpTo(const double* data, int count, int last, double& sum)
{
    sum = 0.0;
    if (!data || count <= 0)
        return false;
    if (last > count - 1)
        last = count - 1;
    if (last < 0)
        return false;
    double s = 0.0;
    for (int i = 0; i <= last; ++i)
        s += data[i] * data[i];
    sum = s;
    return true;
}

bool GetRmsUpTo(const double* data, int count, int last, double& rms)
{
    rms = 0.0;
    if (last > count - 1)
        last = count - 1;
    double sum = 0.0;
    if (!SumSquaresUpTo(data, count, last, sum))
        return false;
    rms = std::sqrt(sum / (last + 1));
    return true;
}

double RoundHalfAway(double x)
{
    return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

int RoundToInt(double x)
{
    const double r = RoundHalfAway(x);
    // Out of range (or NaN) would be undefined; saturate instead.
    if (!(r > static_cast<double>(INT_MIN) - 1.0))
        return std::isnan(r) ? 0 : INT_MIN;
    if (!(r < static_cast<double>(INT_MAX) + 1.0))
        return INT_MAX;
    return static_cast<int>(r);
}

double FloatToDouble(float x)
{
    for (const LimitPair& p : kLimitPairs) {
        if (x == p.f)
            return p.d;
    }
    return static_cast<double>(x);
}

float DoubleToFloatMarked(double x)
{
    for (const LimitPair& p : kLimitPairs) {
        if (x == p.d)
            return p.f;
    }
    if (std::fabs(x) < static_cast<double>(FLT_MIN))
        return 0.0f;
    return static_cast<float>(x);
}

double GetComplexMagnitude(double re, double im)
{
    if (im == 0)
        return re;
    return std::sqrt(re * re + im * im);
}

double GetComplexMagnitude(const std::complex<double>& value)
{
    return GetComplexMagnitude(value.real(), value.imag());
}

void SetPhaseDeg(float& phaseField, float degrees)
{
    if (degrees >= FLT_MAX) {
        phaseField = FLT_MAX;
        return;
    }
    if (degrees >= 0.0f && degrees < 360.0f) {
        phaseField = degrees;
        return;
    }
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    phaseField = r;
}

void SetKeyStateHook(KeyStateHook hook)
{
    std::lock_guard<std::mutex> lock(g_keyHookLock);
    g_keyHook = std::move(hook);
}

bool IsShiftDown()
{
    return KeyDown(ModifierKey::Shift);
}

bool IsCtrlDown()
{
    return KeyDown(ModifierKey::Ctrl);
}

bool IsLeftButtonDown()
{
    return KeyDown(ModifierKey::LeftButton);
}

bool IsGraveKeyDown()
{
    return KeyDown(ModifierKey::Grave);
}

void LaunchProgram(bool elevate, QString program, QString parameters)
{
    QProcess::startDetached(program, QProcess::splitCommand(parameters));
}
