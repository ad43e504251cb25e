/*
 * Reduces a stretch of spectrum lines to one number, either an RMS sum or the highest line. Both
 * public band functions run the same template, which turns the band edges into line indices,
 * copies those lines scaled to the target detector, converts the copy over frequency and then
 * evaluates it; the linear unit factor comes last. The caller's lines are not changed. DbToLinear
 * stands apart from this path and works in place.
 */
#include "calc/BandValues.h"

#include "calc/LimitThresholds.h"
#include "model/dbinterface/PackedFloat.h"
#include "common/NumericHelpers.h"
#include "common/Units.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The two overloads are all that separates the line types, so the template below serves both.
inline float AmplitudeOf(const ValueItem& item) { return item.Value; }
inline float AmplitudeOf(const PairItem& item) { return item.Value1; }

// Line index of a band edge: truncated toward zero, plus one when the fraction
// exceeds the threshold. Kept in double: edges may be the no-value marker.
double EdgeLine(double position, double threshold)
{
    const double whole = std::trunc(position);
    return position - whole > threshold ? whole + 1.0 : whole;
}

template <class Item>
bool BandValueOfItems(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType, const Item* lines,
                      int lineCount, double& value, float windowFactor, int targetDetector, double lowerHz,
                      double upperHz, double lineStepHz, double firstLineHz)
{
    // The output is cleared first, so every early return leaves 0. The negated comparisons below
    // also refuse NaN edges and steps, for which a plain "greater than" would be false.
    value = 0.0;
    if (!(lowerHz <= upperHz) || !(lineStepHz > 0.0) || !lines || lineCount <= 0)
        return false;
    if (evalType != 1 && evalType != 7)
        return false;

    double g = (lowerHz - firstLineHz) / lineStepHz;
    double h = (upperHz - firstLineHz) / lineStepHz;
    if (g > h)
        std::swap(g, h);
    const double lastLine = std::min(EdgeLine(h, 0.95), double(lineCount - 1));
    const double firstLine = std::max(EdgeLine(g, 0.05), 0.0);
    if (!(firstLine <= lastLine))
        return false;
    const int first = int(firstLine);
    const int count = int(lastLine) - first + 1;

    double factor = 1.0;
    GetDetectorFactor(1, targetDetector, factor);
    std::vector<float> work(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        work[size_t(i)] = float(double(AmplitudeOf(lines[first + i])) * factor);

    // When the units do not convert, the values pass through with factor 1 and no frequency step.
    double scale = 1.0;
    double offset = 0.0;
    int steps = 0;
    if (!GetUnitConversionEx(sourceUnit, targetUnit, scale, offset, steps)) {
        scale = 1.0;
        offset = 0.0;
        steps = 0;
    }
    ConvertSpectrumByFrequency(StepsToSpectrumConversion(steps), count, firstLineHz + first * lineStepHz, work.data(),
                               lineStepHz);

    if (evalType == 1) {
        float sum = 0.0f;
        if (!SumSquaresInRange(work.data(), count, 0, count - 1, sum))
            return false;
        const float meanSquare = sum / windowFactor;
        const float root = float(std::sqrt(double(meanSquare)));
        value = root * scale + offset;
        return true;
    }
    float highest = 0.0f;
    if (!GetRangeMax(work.data(), count, 0, count - 1, highest))
        return false;
    value = highest * scale + offset;
    return true;
}

} // namespace

bool ComputeBandValue(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType, const ValueItem* lines,
                      int lineCount, double& value, float windowFactor, int targetDetector, double lowerHz,
                      double upperHz, double lineStepHz, double firstLineHz)
{
    return BandValueOfItems(sourceUnit, targetUnit, evalType, lines, lineCount, value, windowFactor, targetDetector,
                            lowerHz, upperHz, lineStepHz, firstLineHz);
}

bool ComputeBandValueAmplPhase(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType,
                               const PairItem* lines, int lineCount, double& value, float windowFactor,
                               int targetDetector, double lowerHz, double upperHz, double lineStepHz,
                               double firstLineHz)
{
    return BandValueOfItems(sourceUnit, targetUnit, evalType, lines, lineCount, value, windowFactor, targetDetector,
                            lowerHz, upperHz, lineStepHz, firstLineHz);
}

bool SumSquaresInRange(const float* data, int count, int first, int last, float& sum)
{
    sum = 0.0f;
    if (!data || (first < 0 && last < 0) || (first >= count && last >= count))
        return false;
    // After clamping, a reversed range such as 5 to 2 is refused as well.
    last = std::min(last, count - 1);
    first = std::max(first, 0);
    if (last < first)
        return false;
    float total = 0.0f;
    for (int i = first; i <= last; ++i)
        total += data[i] * data[i];
    sum = total;
    return true;
}

bool DbToLinear(float* data, int count, int first, int last, float reference)
{
    if (!data || count <= 0)
        return false;
    last = std::min(last, count - 1);
    first = std::max(first, 0);
    if (last < first || reference == 0.0f)
        return false;
    // 0 dB yields the reference itself, and 20 dB with a reference of 2 yields 20.
    for (int i = first; i <= last; ++i)
        data[i] = float(std::pow(10.0, double(data[i]) / 20.0)) * reference;
    return true;
}
