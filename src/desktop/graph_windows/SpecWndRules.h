#pragma once

#include <vector>

struct GraphRibbonEntry;

// The widget-free rules of the spectrum window: which display mode a graph
// can show, the modes it offers, which scales a command makes automatic and
// how a copy to the clipboard is made. Modes are the view types of
// lines/BufferSpec.h (1 Amplitude … 6 Amplitude Stacked; 5 shows nothing).

// What the window knows of its records when it settles its mode.
struct SpecRecordState
{
    bool multipleRecords = false; // several cells, or several records of the one cell
    bool hasCurrent = false;      // a current record exists
    bool currentHasPhase = false; // and it carries phase
    bool singleCell = true;       // the graph shows one cell
};

// The mode the worker stores before its first pass: the waterfall and the
// stack need more than one record, the phase view a current record with
// phase; each falls back to Amplitude.
int SpecPreparedViewType(int mode, const SpecRecordState& state);

// The mode a ribbon or menu choice stores: 1 to 6, anything else 1.
int SpecStoredViewType(int mode);

// The modes offered, in ribbon order (mode 5 never is).
std::vector<GraphRibbonEntry> SpecGraphTypeList(const SpecRecordState& state);

// The scales a command makes automatic.
struct SpecAutoScales
{
    bool frequency = false;
    bool amplitude = false;
    bool phase = false;
    bool depth = false;
    bool trendTime = false;
    bool trendValues = false;
    bool freeTrendData = false; // the buffer recomputes its trends

    bool operator==(const SpecAutoScales&) const = default;
};

// Ribbon "Autoscale" in that mode (ScaleType then becomes 1).
SpecAutoScales SpecAutoScaleFlags(int mode);
// A new display mode chosen; scaleType is the view's ScaleType (2 fixed),
// bufferAuto the buffer's own automatic-scale answer.
SpecAutoScales SpecApplyViewTypeFlags(int mode, int scaleType, bool bufferAuto);
// A time from another window selected a record (mode 4 only redraws).
SpecAutoScales SpecSetTimeFlags(int mode, int scaleType);

// The worker stage SetTime restarts from; 0 none.
int SpecSetTimeStage(int mode);

// Copies of modes 1 to 4, and of the stack of one cell, carry a title band.
bool SpecCopyWithTitle(int mode, int cellCount);

// Only the waterfall shows no labels.
bool SpecHasLabels(int mode);
