#pragma once

#include <QString>

#include <cfloat>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

// Small numeric helpers shared by the measurement, graph, import and shell code.
// None keeps state (apart from the key-state hook); all work on the caller's data.
//
// Missing values: the largest double marks a missing double, the largest float
// a missing float; the smallest positive normal values are markers of their own
// (a band's default lower edge) and map onto each other like the largest ones.

// Statistics over the inclusive index range [from, to] of a float array; to is
// lowered to count - 1. False with the output(s) 0 for a null array, a negative
// from or an empty range.
bool GetRangeMax(const float* data, int count, int from, int to, float& max);
bool GetRangeMinMax(const float* data, int count, int from, int to, float& min, float& max);
// The extreme with the larger magnitude, sign kept; the maximum wins a tie.
bool GetRangeAbsPeak(const float* data, int count, int from, int to, float& peak);
// sqrt(sum of squares / n); from is raised to 0; the sum runs in single precision.
bool GetRangeRms(const float* data, int count, int from, int to, float& rms);

// Elements 0..last (last lowered to count - 1).
bool SumSquaresUpTo(const double* data, int count, int last, double& sum);
bool GetRmsUpTo(const double* data, int count, int last, double& rms);

// Halves away from zero: 2.5 -> 3, -2.5 -> -3.
double RoundHalfAway(double x);
int RoundToInt(double x);

// Widening and narrowing that keep the missing-value and lower-edge markers.
double FloatToDouble(float x);
// Magnitudes below the smallest normal float (markers aside) give 0.
float DoubleToFloatMarked(double x);
inline float DoubleToFloat(double x)
{
    // The usual value is a plain cast (callers narrow whole records); the
    // markers and the tiny values take the rules.
    const double m = std::fabs(x);
    return m >= double(FLT_MIN) && m < DBL_MAX ? float(x) : DoubleToFloatMarked(x);
}

// re itself (sign kept) when im is 0, else the modulus.
double GetComplexMagnitude(double re, double im);
double GetComplexMagnitude(const std::complex<double>& value);

// Stores a phase in degrees into a value record's phase field, brought into
// [0, 360); a phase at or above the largest float stays the missing marker.
void SetPhaseDeg(float& phaseField, float degrees);

// State of the modifier keys (and the left mouse button) at the moment of the
// call. The core cannot ask the window system: the GUI installs a hook;
// without one no key is down.
// Grave is the key left of "1", which opens developer entries while held.
enum class ModifierKey { Shift, Ctrl, LeftButton, Grave };
using KeyStateHook = std::function<bool(ModifierKey)>;
void SetKeyStateHook(KeyStateHook hook);
bool IsShiftDown();
bool IsCtrlDown();
bool IsLeftButtonDown();
bool IsGraveKeyDown();

// Starts a program detached with its parameters split into an argument list
// (no shell is involved). The result is not reported. There is no elevation
// on this platform: elevate starts the program as the present user.
void LaunchProgram(bool elevate, QString program, QString parameters);

// Deletes every non-null element in order, then empties the vector (capacity kept).
template <class T>
void DeleteVectorObjects(std::vector<T*>& objects)
{
    for (T* object : objects)
        delete object;
    objects.clear();
}
