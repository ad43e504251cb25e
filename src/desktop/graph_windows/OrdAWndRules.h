#pragma once

#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/RecordWndMenu.h"

#include <vector>

// The widget-free rules of the order-analysis window: its context menu as
// data, the effective values the menu ticks and what a record or cell key
// step makes automatic and requests.

inline constexpr int kCmdOrdADetectRms = kCmdDetectRms;
inline constexpr int kCmdOrdADetectZeroPeak = kCmdDetectZeroPeak;
inline constexpr int kCmdOrdADetectPeakPeak = kCmdDetectPeakPeak;
inline constexpr int kCmdOrdADisplayGeneral = 33643;
inline constexpr int kCmdOrdADisplayGear = 33645;
inline constexpr int kCmdOrdADisplayBlade = 33653;
inline constexpr int kCmdOrdAPhase180 = kCmdPhase180;
inline constexpr int kCmdOrdAPhase360 = kCmdPhase360;
inline constexpr int kCmdOrdAExport = 33794;

// Everything the menu reads of the window, already resolved (the Menu*
// helpers below and those of RecordWndMenu.h give the effective values).
struct OrdAMenuState
{
    bool hasRecords = false;
    MenuOverlay overlay = MenuOverlay::None;
    std::vector<GraphRibbonEntry> graphTypes; // {text, mode, command}
    int viewType = 0;
    std::vector<GraphRibbonEntry> cursorTypes; // {text, type}
    int cursorType = 0;
    int detectType = 1;
    int orderType = 2;
    int sortKey = 1;
    int phaseType = 1;
    int grid = 4;
    int scaleType = 1;
    bool onWaterfall = false; // the menu's canvas is the waterfall
    bool labelsShown = false;
    int displayLabel = 0;
};

// ViewDetectTp 1 to 7, else the user's; PhaseType 1 or 2, else the user's
// (itself 1 or 2, else 1); DisplayLabel 2 to 6, else 0.
int OrdAMenuDetectType(int stored, int globalDetect);
int OrdAMenuPhaseType(int stored, int globalPhase);
int OrdAMenuDisplayLabel(int stored);

// Without records "Position" and "Close"; over an overlay the label items
// alone ("Edit" and "Delete" for a user label, "Save as User" for another
// label, nothing for any other overlay); else the sixteen entries, "Labels"
// left out on the waterfall.
CGraphMenu BuildOrdAWndMenu(const OrdAMenuState& state);

// What a record key step (Up, Down, Page Up, Page Down) does afterwards.
struct OrdAStepEffect
{
    bool autoScales = false; // amplitude and phase scales automatic (unless fixed)
    bool barDirty = false;
    int stage = 0; // 0: nothing requested

    bool operator==(const OrdAStepEffect&) const = default;
};
// shift: the cell steps instead of the record; scaleFixed: ScaleType 2.
OrdAStepEffect OrdAKeyStepEffect(int mode, bool shift, int cellCount, bool scaleFixed);
