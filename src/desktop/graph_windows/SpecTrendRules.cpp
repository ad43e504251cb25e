/*
 * Keeps the trend pane's value scales and band legend in step with their data, and handles the
 * x-axis units, the cursor conversion between them and the quantity cycle. Results go back through
 * return values and reference arguments; nothing is remembered here. The one state that carries
 * over between calls is isAuto in the caller's scales, which decides whether a range is calculated
 * again.
 */
#include "graph_windows/SpecTrendRules.h"

#include "calc/Scale.h"
#include "common/Units.h"
#include "graph_windows/GraphWnd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

bool SpecUpdateTrendScales(std::vector<CScale>& scales, size_t providerCount,
                           const std::function<bool(double& lo, double& hi)>& commonRange)
{
    // A changed provider count discards every scale, including those the user fixed.
    if (scales.size() != providerCount) {
        scales.assign(providerCount, CScale());
        for (CScale& scale : scales) {
            scale.min = 0.0;
            scale.max = 1.0;
            scale.isAuto = 1;
        }
    }
    const bool anyAuto = std::any_of(scales.begin(), scales.end(), [](const CScale& s) { return s.isAuto != 0; });
    if (scales.empty() || !anyAuto)
        return true;
    double lo = 0.0;
    double hi = 0.0;
    // On failure the automatic scales keep isAuto set, so the next call tries again.
    if (!commonRange || !commonRange(lo, hi))
        return false;
    for (CScale& scale : scales) {
        if (!scale.isAuto)
            continue;
        scale.min = lo;
        // A common range of 2 to 12 is passed on as 2 to 13, leaving a tenth of the span free at
        // the top.
        scale.max = lo + (hi - lo) * 1.1;
        scale.ApplyRange(0.0, DBL_MAX);
        // Clearing the flag freezes the range: later calls skip this scale until something makes
        // it automatic again.
        scale.isAuto = 0;
    }
    return true;
}

bool SpecJoinRanges(const std::vector<SpecRange>& ranges, CScale& scale)
{
    bool found = false;
    double lo = 0.0;
    double hi = 0.0;
    for (const SpecRange& range : ranges) {
        if (!range.ok)
            continue;
        // The first usable range seeds both ends. Otherwise the initial 0 would take part, and 5
        // to 8 joined with 3 to 6 would start at 0 instead of 3.
        lo = found ? std::min(lo, range.lo) : range.lo;
        hi = found ? std::max(hi, range.hi) : range.hi;
        found = true;
    }
    scale.min = found ? lo : 0.0;
    scale.max = found ? hi : 1.0;
    scale.isAuto = 0;
    return found;
}

int SpecStoredBandsMode(int mode) { return mode >= 1 && mode <= 3 ? mode : 2; }

std::vector<SpecLegendEntry> SpecBandLegendEntries(const std::vector<QString>& bandNames,
                                                   const std::vector<QColor>& palette)
{
    std::vector<SpecLegendEntry> entries;
    if (bandNames.size() < 2)
        return entries;
    for (size_t i = 0; i < bandNames.size(); ++i) {
        SpecLegendEntry entry;
        entry.name = bandNames[i];
        // Colours are given by band index, wrapping round a short palette (with three colours,
        // band 3 reuses colour 0). This must happen before the sort, or they would follow the
        // alphabet instead of the bands.
        if (!palette.empty())
            entry.colour = palette[i % palette.size()];
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SpecLegendEntry& a, const SpecLegendEntry& b) { return a.name < b.name; });
    return entries;
}

QString SpecBandLegendName() { return QStringLiteral("#Band Legend"); }

std::vector<SpecXUnitChoice> SpecXUnitChoices()
{
    std::vector<SpecXUnitChoice> choices;
    // BuildSpecMenu assigns command ids to the first four by position, so this order is fixed.
    for (int mode : {FAM_CPS, FAM_Hz, FAM_CPM, FAM_RPM})
        choices.push_back({GetUnitText(GetAxisModeUnit(mode)), mode});
    choices.push_back({GraphWndText("Units", "Order", "Order"), FAM_Orders});
    return choices;
}

int SpecStoredAxisXUnit(int mode) { return mode >= 1 && mode <= 5 ? mode : 1; }

bool SpecConvertCursorX(double& x, double& spacing, int fromMode, int toMode, double speedHz)
{
    if (fromMode < 1 || fromMode > 5)
        return true;
    // Orders need the record's speed; the converter itself would divide by 0.
    if ((fromMode == FAM_Orders || toMode == FAM_Orders) && fromMode != toMode && !(speedHz > 0.0))
        return false;
    // Working on copies leaves x and spacing untouched when either conversion fails. At 25 Hz
    // speed, x = 50 Hz becomes 2 orders.
    double newX = x;
    double newSpacing = spacing;
    if (!ConvertFrequencyMode(newX, fromMode, speedHz, toMode) ||
        !ConvertFrequencyMode(newSpacing, fromMode, speedHz, toMode) || !std::isfinite(newX) ||
        !std::isfinite(newSpacing))
        return false;
    x = newX;
    spacing = newSpacing;
    return true;
}

bool SpecCanSwitchQuantity(int quantity) { return quantity >= 2 && quantity <= 4; }

int SpecNextQuantity(int quantity)
{
    switch (quantity) {
    case 4:
        return 3;
    case 3:
        return 2;
    // Closes the cycle for 2 and also catches every code outside it.
    default:
        return 4;
    }
}
