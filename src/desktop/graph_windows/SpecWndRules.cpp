/*
 * Decides from the display mode, and partly from the records, which views can be shown and what a
 * command must recalculate. SpecGraphTypeList gives the modes to offer, SpecStoredViewType limits
 * a choice to valid numbers, and SpecPreparedViewType replaces a mode the current records can't
 * support. The flag functions only report which scales should become automatic; applying the flags
 * is left to the caller. Nothing is stored between calls.
 */
#include "graph_windows/SpecWndRules.h"

#include "lines/BufferSpec.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphWnd.h"

namespace {

// Compared with !=, so any scale type other than 2 counts as automatic.
constexpr int kScaleFixed = 2;


} // namespace

int SpecPreparedViewType(int mode, const SpecRecordState& state)
{
    if ((mode == kSpecViewWaterfall || mode == kSpecViewStacked) && !state.multipleRecords)
        mode = kSpecViewAmplitude;
    if (mode == kSpecViewAmplitudePhase && (!state.hasCurrent || !state.currentHasPhase))
        mode = kSpecViewAmplitude;
    return mode;
}

int SpecStoredViewType(int mode) { return mode >= 1 && mode <= 6 ? mode : kSpecViewAmplitude; }

std::vector<GraphRibbonEntry> SpecGraphTypeList(const SpecRecordState& state)
{
    std::vector<GraphRibbonEntry> entries;
    entries.push_back(GraphTypeEntry("Amplitude", "Amplitude", kSpecViewAmplitude, 33734));
    if (state.hasCurrent && state.currentHasPhase)
        entries.push_back(GraphTypeEntry("AmplitudePhase", "Amplitude + Phase", kSpecViewAmplitudePhase, 33736));
    if (state.multipleRecords) {
        // The trend needs several records of one cell, so several cells rule it out while the
        // stack and waterfall remain.
        if (state.singleCell)
            entries.push_back(GraphTypeEntry("AmplitudeTrend", "Amplitude + Trend", kSpecViewTrend, 33740));
        entries.push_back(GraphTypeEntry("AmplitudeStacked", "Amplitude Stacked", kSpecViewStacked, 33741));
        entries.push_back(GraphTypeEntry("Waterfall", "Waterfall", kSpecViewWaterfall, 33742));
    }
    return entries;
}

SpecAutoScales SpecAutoScaleFlags(int mode)
{
    SpecAutoScales flags;
    switch (mode) {
    case kSpecViewAmplitude:
    case kSpecViewWaterfall:
    case kSpecViewStacked:
        flags.frequency = flags.amplitude = true;
        break;
    case kSpecViewAmplitudePhase:
        flags.frequency = flags.amplitude = flags.phase = true;
        break;
    case kSpecViewTrend:
        flags.frequency = flags.amplitude = flags.trendTime = flags.trendValues = true;
        break;
    default:
        // Returns early so that an unlisted mode gets no flag at all; every listed mode also gets
        // depth below.
        return flags;
    }
    flags.depth = true;
    return flags;
}

SpecAutoScales SpecApplyViewTypeFlags(int mode, int scaleType, bool bufferAuto)
{
    SpecAutoScales flags;
    switch (mode) {
    case kSpecViewAmplitude:
    case kSpecViewStacked:
        // Amplitude and stack follow the view's scale type, while the other modes follow the
        // buffer's answer. The frequency flag stays false in every branch, so a change of view
        // never asks for an automatic x scale.
        flags.amplitude = scaleType != kScaleFixed;
        break;
    case kSpecViewAmplitudePhase:
        flags.amplitude = flags.phase = bufferAuto;
        break;
    case kSpecViewTrend:
        flags.amplitude = bufferAuto;
        flags.trendTime = flags.trendValues = flags.freeTrendData = true;
        break;
    case kSpecViewWaterfall:
        flags.amplitude = bufferAuto;
        flags.depth = true;
        break;
    default:
        break;
    }
    return flags;
}

SpecAutoScales SpecSetTimeFlags(int mode, int scaleType)
{
    SpecAutoScales flags;
    // The waterfall is left out and gets no flags, as selecting a record there only redraws.
    if (mode == kSpecViewAmplitude || mode == kSpecViewAmplitudePhase || mode == kSpecViewTrend ||
        mode == kSpecViewStacked)
        flags.amplitude = flags.phase = scaleType != kScaleFixed;
    return flags;
}

int SpecSetTimeStage(int mode)
{
    switch (mode) {
    case kSpecViewWaterfall2:
        return 0;
    case kSpecViewWaterfall:
        return 5;
    // Every other mode, unknown numbers included, restarts from stage 2.
    default:
        return 2;
    }
}

bool SpecCopyWithTitle(int mode, int cellCount)
{
    // The range test relies on the view constants being numbered without a break from Amplitude
    // (1) to Waterfall (4). The stack is numbered outside that range and needs its own test; a
    // cell count of 0 passes as well.
    return (mode >= kSpecViewAmplitude && mode <= kSpecViewWaterfall) || (mode == kSpecViewStacked && cellCount <= 1);
}

bool SpecHasLabels(int mode) { return mode != kSpecViewWaterfall; }
