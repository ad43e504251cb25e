#pragma once

#include <cstdint>

// Value range of one graph axis. The window owns its scales and computes the
// automatic ranges; canvases read them through pointers. Not locked: scales are
// written by the window's worker (stage 3) or the user-interface thread while the
// worker is idle. The line providers of the records fill and clamp it, hence it
// sits with them below the graphs.
class CScale
{
public:
    CScale() = default;
    CScale(double minValue, double maxValue, int32_t automatic = 0)
        : min(minValue), max(maxValue), isAuto(automatic)
    {
    }
    CScale(const CScale&) = default;
    CScale& operator=(const CScale&) = default;
    virtual ~CScale() = default;

    // a < b: [a, b]; a > b: [b, a]; equal ends are refused (false, unchanged).
    bool SetOrdered(double a, double b);
    // v lies in the closed range between the two ends, whichever is larger.
    bool Contains(double v) const;
    // Moves the end nearer to v outward until v is the midpoint.
    void CenterOn(double v);
    // The smallest and largest of the four values; always true.
    bool FitValues(double a, double b, double c, double d);
    // Narrows the span by the fraction t about v (t < 0 widens), keeping v at its
    // relative place; keepMin leaves the minimum and moves only the maximum.
    // A span of 0 or less is left as it is.
    void ZoomAbout(double t, double v, bool keepMin);
    // Sets the range from a and b, where a <= -DBL_MAX or b >= DBL_MAX means that
    // end is automatic: it grows from the current range (the data's extent) by 10 %
    // of the span and is rounded outward to a nice number.
    void ApplyRange(double a, double b);
    // 1.21 times the span rounded up to a nice number, about the centre.
    void ZoomOutNice();
    // Widens the range by factor times the distance from centre to the larger end on
    // both sides, then makes it symmetric about centre with its outer end on a nice
    // number.
    void ExpandSymmetric(double centre, double factor);

    // The next and previous values of the axis mantissa table
    // {1, 1.25, 1.5, 2, 2.5, 3, 3.25, 4, 5, 7.5, 8, 8.5, 9} times a power of ten;
    // negative values are mirrored, 0 gives 1 going up and -1 going down.
    static double NiceAbove(double x);
    static double NiceBelow(double x);

    double min = 0.0;
    double max = 0.0;
    int32_t isAuto = 0; // 1: computed from the data; 0: set by the user
};
