#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <cstdint>
#include <vector>

class ITransform;

// One label of an axis: its text and its pixel along the axis (x on an X axis,
// y on a Y axis).
struct TickLabel
{
    QString text;
    int32_t pixel = 0;
    // Numeric axes: the label of the tick at the origin; time axes: the first label.
    uint8_t flag = 0;

    bool operator==(const TickLabel&) const = default;
};

// One row of the time-step table. Only month and year rows step by their count;
// the others step by their step in milliseconds (so the 5 s row, whose count is
// 4, still steps by 5 s). Months count as 31 days and years as 366 in the steps.
struct TimeStepRow
{
    enum Unit { Year = 0, Month = 1, Day = 2, Hour = 3, Minute = 4, Second = 5, Millisecond = 6 };
    double step = 0.0; // milliseconds
    int32_t unit = Millisecond;
    int32_t count = 0;
};

// The labelled ticks of one axis, filled by a canvas while it paints its frame.
// Labels are chosen so that they do not crowd: X and time axes by the length of
// their texts, Y axes by the text height. Values map to pixels through the
// canvas's transform (not owned), rounded half away from zero.
//
// One object per axis and canvas; not shared between threads.
class AxisTicks
{
public:
    AxisTicks() { Reset(); }

    // Everything 0, exponent -1.
    void Reset();
    // For a logarithmic transform negative ends become 0.
    void Setup(double minValue, double maxValue, double originValue, int characterWidth, int characterHeight,
               const ITransform* axisTransform);

    // Linear X axis: the step grows along 1, 2.5, 5 x 10^k until the labels fit.
    void MakeXTicks();
    // Linear Y axis: one step from 1.7 text heights, no fit test.
    void MakeYTicks();
    // Logarithmic axes (the transform must be logarithmic): 1-2-5, then 1-2, then
    // 1 mantissas per decade; Y axes also widen the decade step.
    void MakeLogXTicks();
    void MakeLogYTicks();
    // Time axis (time values): labels on calendar steps; returns the caption of
    // the label pattern (e.g. "hh:mm"), empty when there are no labels.
    QString MakeTimeTicks();
    // Whether the labels leave room for their texts (estimated as characters
    // times the character width); fewer than 2 labels always fit.
    bool LabelsFit() const;

    // The first row of the time-step table whose step exceeds r, and r becomes
    // its step; past the table whole years (r then is the years' step).
    static TimeStepRow PickTimeStep(double& r);
    // The 37 rows, increasing.
    static const std::vector<TimeStepRow>& TimeStepTable();

    std::vector<TickLabel> labels;
    int32_t exponent = -1;   // labels were divided by 10^exponent (0 none)
    double min = 0.0;
    double max = 0.0;
    double origin = 0.0;     // ticks lie on origin + k x step
    int32_t charWidth = 0;   // size of "M" in the axis font
    int32_t charHeight = 0;
    const ITransform* transform = nullptr;
    double step = 0.0;       // last linear step divided by 10^exponent; time axes: ms
    int32_t decimals = 0;    // decimals of the last numeric labels
    int32_t timeLabelType = 0; // label type of the last time run (CAxisDateFormat)

private:
    int32_t Pixel(double value) const;
    void FillLinearTicks(double s);
    void FillLogTicks(int mantissas, int decades, int maxSteps);
    QString FillTimeTicks(double& r);
};

// Calendar steps of time values (local wall-clock time); a date that cannot be
// converted gives time value 0.
TimeValue AddMonthsToTime(TimeValue t, int count);
TimeValue AddYearsToTime(TimeValue t, int count);
// The start before the first tick of an axis beginning at t; it is never labelled
// itself. Month rows that would start before January step back into the previous
// year.
TimeValue AlignTimeTick(const TimeStepRow& row, TimeValue t);
