#pragma once

struct PairItem;
struct UnitDesc;
struct ValueItem;

// Values of frequency bands computed from stored spectrum lines, and two array
// helpers of the spectrum lines.
//
// Stored lines are RMS amplitudes in the cell's unit; line i lies at
// firstLineHz + i * lineStepHz (the record's first-line frequency and DataStep).
// The band's lines run from (lower - f0) / step, rounded up when its fraction
// exceeds 0.05, to (upper - f0) / step, rounded up when its fraction exceeds
// 0.95, clamped to the spectrum; a band that rounds to one line has that line's
// value. Each line is brought to targetDetector (1 RMS, 2 peak, 3 peak-to-peak;
// 0 keeps RMS) and into targetUnit, integrated or derived over 2*pi*f where the
// quantities differ (acceleration, velocity, displacement).
//
// evalType 1: the band value sqrt(sum of squares / windowFactor), windowFactor
// being the noise bandwidth of the FFT window (1.5 Hanning, else 1);
// evalType 7: the highest converted line. The value is in targetUnit.
// False with value 0 for another evalType, a band outside the lines, no lines,
// lowerHz above upperHz or a step that is not positive.
bool ComputeBandValue(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType, const ValueItem* lines,
                      int lineCount, double& value, float windowFactor, int targetDetector, double lowerHz,
                      double upperHz, double lineStepHz, double firstLineHz);
// The same for lines with phase; the amplitude (first value) of each pair is used.
bool ComputeBandValueAmplPhase(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType,
                               const PairItem* lines, int lineCount, double& value, float windowFactor,
                               int targetDetector, double lowerHz, double upperHz, double lineStepHz,
                               double firstLineHz);

// Sum of the squares of data[first..last], accumulated in single precision;
// last is lowered to count - 1 and first raised to 0. False with sum 0 for a
// null array or a range that misses the array.
bool SumSquaresInRange(const float* data, int count, int first, int last, float& sum);

// Converts data[first..last] in place from dB to linear values:
// v -> 10^(v / 20) * reference. False for a null array, an empty clamped range
// or a reference of 0.
bool DbToLinear(float* data, int count, int first, int last, float reference);
