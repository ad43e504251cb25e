#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class CScale;

// The widget-free rules of the spectrum window's trend pane, band display,
// x-axis modes and quantity switching.

// Brings the value scales of the trend pane up to date: one scale per
// provider (rebuilt 0 to 1, automatic, when the count differs); when any is
// automatic, commonRange(lo, hi) gives the range of all trends and every
// automatic scale gets [lo, lo + 1.1 span] applied with its lower end at 0
// and the upper end automatic. A scale the user fixed keeps its range, so
// the trends that are still automatic share one range. False only when the
// common range cannot be computed.
bool SpecUpdateTrendScales(std::vector<CScale>& scales, size_t providerCount,
                           const std::function<bool(double& lo, double& hi)>& commonRange);

// The smallest start and largest end of the ranges (each a pair, false
// entries skipped through ok); without any the scale becomes 0 to 1. The
// scale is no longer automatic either way.
struct SpecRange
{
    bool ok = false;
    double lo = 0.0;
    double hi = 0.0;
};
bool SpecJoinRanges(const std::vector<SpecRange>& ranges, CScale& scale);

// BandViewType stored by the band command: 1 Off, 2 Basic, 3 With Limits;
// anything else 2.
int SpecStoredBandsMode(int mode);

// The band legend of the trend pane: one entry per band, the band's colour
// the palette colour of its index, sorted by name; empty below two bands.
struct SpecLegendEntry
{
    QString name;
    QColor colour;
};
std::vector<SpecLegendEntry> SpecBandLegendEntries(const std::vector<QString>& bandNames,
                                                   const std::vector<QColor>& palette);
// The legend's fixed name.
QString SpecBandLegendName();

// The choices of "Change Unit X", in dialog order: CPS 3, Hz 1, CPM 4, RPM 2,
// "Order" 5.
struct SpecXUnitChoice
{
    QString text;
    int mode = 0;
};
std::vector<SpecXUnitChoice> SpecXUnitChoices();
// AxeXUnit stored by an x-unit command: 1 to 5, anything else 1.
int SpecStoredAxisXUnit(int mode);
// The cursor's x and spacing moved from one x-axis mode to another at the
// record speed (Hz). A from-mode outside 1 to 5 leaves both; false when a
// conversion is impossible (orders without a speed), both unchanged then.
bool SpecConvertCursorX(double& x, double& spacing, int fromMode, int toMode, double speedHz);

// Quantity codes of the unit table: 2 displacement, 3 velocity, 4 acceleration.
bool SpecCanSwitchQuantity(int quantity);
// Acceleration → velocity → displacement → acceleration; others acceleration.
int SpecNextQuantity(int quantity);
