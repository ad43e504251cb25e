/*
 * Decides where a spectrum cursor starts, how keys move it and which items its bar shows. The
 * functions keep no state: the caller passes in the axis range, step and current position, and
 * applies the result. Line cursors work with x values, placed by SpecCursorStartX and moved by
 * SpecCursorKeyX. The band cursor works with an index into the list of centres, where -1 means no
 * band.
 */
#include "graph_windows/SpecCursorRules.h"

#include "lines/BufferSpec.h"
#include "common/NumericHelpers.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphWnd.h"

#include <cmath>
#include <limits>

// 33574 is the id that RecordWndMenu.h names kCmdCursorDeltaRms, so the two have to stay equal.
std::vector<GraphRibbonEntry> SpecCursorTypeList()
{
    return {
        CursorTypeEntry(kSpecCursorNone, "None", "None", kCmdCursorNone),
        CursorTypeEntry(kSpecCursorSingle, "Simple", "Single", kCmdCursorSingle),
        CursorTypeEntry(kSpecCursorDeltaRms, "DeltaRMS", "Delta RMS", 33574),
        CursorTypeEntry(kSpecCursorDeltaMax, "DeltaMax", "Delta Max", 33576),
        CursorTypeEntry(kSpecCursorHarmonic, "Harmonic", "Harmonic", 33579),
        CursorTypeEntry(kSpecCursorSideband, "SideBand", "Sideband", 33572),
        CursorTypeEntry(kSpecCursorBand, "Band", "Band", 33578),
    };
}

int SpecToggledCursorType(int current, int chosen) { return chosen == current ? kSpecCursorNone : chosen; }

namespace {

// Rounds towards minus infinity, so -0.5 with step 1 becomes -1. The step must be above 0; both
// callers replace any other value with 1 first.
double SnapDown(double x, double step) { return std::floor(x / step) * step; }

} // namespace

double SpecCursorStartX(double x, double min, double max, double step, double speedX, bool& moved)
{
    moved = false;
    // A position exactly on min or max counts as outside and is placed anew.
    if (x > min && x < max)
        return x;
    // Written as a negation so that a NaN step is replaced too.
    if (!(step > 0.0))
        step = 1.0;
    double start = min + (max - min) * 0.1;
    // The speed wins over the 10 % point only when it lies inside the range. For 0 to 1000 with
    // step 3 the start is 100, snapped to 99; with speedX 50 it is 48.
    if (speedX > 0.0 && speedX > min && speedX < max)
        start = speedX;
    moved = true;
    return SnapDown(start, step);
}

double SpecCursorSpacing(double spacing, double min, double max, double step)
{
    if (spacing > 0.0)
        return spacing;
    if (!(step > 0.0))
        step = 1.0;
    return SnapDown((max - min) * 0.1, step);
}

bool SpecCursorKeyX(double x, double step, bool ctrl, bool right, double min, double max, double& newX)
{
    if (!(step > 0.0))
        return false;
    if (ctrl)
        step /= 10.0;
    // The position is first rounded to the grid, then moved one step: x 10.3 with step 1 goes
    // right to 11, and with ctrl the step is 0.1 and it goes to 10.4.
    const double moved = RoundHalfAway(x / step) * step + (right ? step : -step);
    // A move past an end is refused rather than clamped, and newX stays untouched; landing exactly
    // on an end is allowed.
    if (moved < min || moved > max)
        return false;
    newX = moved;
    return true;
}

int SpecFirstBand(const std::vector<double>& centres, double min, double max)
{
    for (size_t i = 0; i < centres.size(); ++i) {
        if (centres[i] > min && centres[i] < max)
            return int(i);
    }
    // With no centre inside the visible range the first band is taken, even though it is out of
    // view.
    return centres.empty() ? -1 : 0;
}

int SpecNeighbourBand(const std::vector<double>& centres, int bound, bool right)
{
    if (bound < 0 || bound >= int(centres.size()))
        return -1;
    const double here = centres[size_t(bound)];
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    // The whole list is searched, so the centres need not be sorted: from 100 in {100, 400, 200},
    // right gives index 2.
    for (size_t i = 0; i < centres.size(); ++i) {
        if (int(i) == bound)
            continue;
        const bool side = right ? centres[i] >= here : centres[i] <= here;
        const double distance = std::fabs(centres[i] - here);
        if (side && distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    // Still -1 when no band lies on that side; the search does not wrap round.
    return best;
}

SpecRecordStep SpecRecordKeyStep(SpecKey key, int mode)
{
    // The waterfall runs the other way, and there the page keys do the same as the arrows: Page Up
    // gives Next, elsewhere Back.
    const bool waterfall = mode == kSpecViewWaterfall;
    switch (key) {
    case SpecKey::Up:
        return waterfall ? SpecRecordStep::Next : SpecRecordStep::Previous;
    case SpecKey::Down:
        return waterfall ? SpecRecordStep::Previous : SpecRecordStep::Next;
    case SpecKey::PageUp:
        return waterfall ? SpecRecordStep::Next : SpecRecordStep::Back;
    case SpecKey::PageDown:
        return waterfall ? SpecRecordStep::Previous : SpecRecordStep::Forward;
    }
    return SpecRecordStep::None;
}

int SpecCellKeyStep(SpecKey key, int mode, int cellCount, int stackedCount)
{
    if (cellCount < 2)
        return 0;
    // Only the arrows use this sign: Up gives -1, or +1 in the waterfall, while the page keys move
    // by stackedCount in every mode.
    const int reverse = mode == kSpecViewWaterfall ? -1 : 1;
    switch (key) {
    case SpecKey::Up:
        return -reverse;
    case SpecKey::Down:
        return reverse;
    case SpecKey::PageUp:
        return -stackedCount;
    case SpecKey::PageDown:
        return stackedCount;
    }
    return 0;
}

std::vector<SpecBarItem> SpecCursorBarItems(int type, int mode, int lineCount, bool hasOrder)
{
    using I = SpecBarItem;
    std::vector<SpecBarItem> items;
    // The type test relies on the numeric order of the cursor constants, with none lowest and band
    // highest.
    if (type <= kSpecCursorNone || type > kSpecCursorBand || mode < 1 || mode > 6 || mode == kSpecViewWaterfall2)
        return items;
    if (type == kSpecCursorBand) {
        items = {I::BandMin, I::BandMax, I::BandValue};
        if (mode == kSpecViewAmplitudePhase) {
            items.push_back(I::Phase);
            items.push_back(I::HarmDelta);
        }
        return items;
    }
    const bool delta = type == kSpecCursorSideband || type == kSpecCursorDeltaRms || type == kSpecCursorDeltaMax;
    const bool harmonic = type == kSpecCursorHarmonic;
    if (mode == kSpecViewStacked) {
        items.push_back(I::X);
        if (delta)
            items.push_back(I::Delta);
        if (harmonic)
            items.push_back(I::HarmDelta);
        // One value per line: a sideband cursor over three lines gives X, Delta and three Values.
        // Order is not shown in this mode, even when hasOrder is set.
        for (int i = 0; i < lineCount; ++i)
            items.push_back(I::Value);
        return items;
    }
    items.push_back(I::X);
    if (hasOrder)
        items.push_back(I::Order);
    items.push_back(I::Value);
    if (mode == kSpecViewAmplitudePhase)
        items.push_back(I::Phase);
    if (delta)
        items.push_back(I::Delta);
    if (harmonic)
        items.push_back(I::HarmDelta);
    return items;
}
