#pragma once

#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"

#include <initializer_list>
#include <span>
#include <vector>

// The spectrum window's context menu as data, built from what the window
// reads of itself (already resolved to effective values by the setting
// functions below), and the command ids it answers.

inline constexpr int kSpecCmdPeakJump = 33604;
inline constexpr int kSpecCmdEnterSpeed = 33606;
inline constexpr int kSpecCmdAddBand = 33660;
inline constexpr int kSpecCmdEditBand = 33663;
inline constexpr int kSpecCmdDeleteBand = 33664;
inline constexpr int kSpecCmdNewBandLimits = 33666;
inline constexpr int kSpecCmdEditBandLimits = 33669;
inline constexpr int kSpecCmdExport = 33794;
// The spectrum menu's own setting choices; a command of a table sets the
// value of its row (ChoiceValueOfCommand).
std::span<const GraphMenuChoice> SpecAxisYTypeChoices();  // 1 linear, 2 logarithmic, 3 decibel
std::span<const GraphMenuChoice> SpecAxisXTypeChoices();  // 1 linear, 2 logarithmic
std::span<const GraphMenuChoice> SpecBandViewChoices();   // 1 off, 2 basic, 3 with limits
std::span<const GraphMenuChoice> SpecLabelLayerChoices(); // 2 bearings, 3 general, 4 gear, 5 blade, 6 speed
std::span<const GraphMenuChoice> SpecLegendPosChoices();  // 2 left, 3 centre, 4 right top, 5 right middle, 1 off

// The ribbon's own spectrum commands.
inline constexpr int kSpecCmdQuantityCycle = 33222;
inline constexpr int kSpecCmdQuantityAcc = 33223;
inline constexpr int kSpecCmdQuantityDisp = 33224;
inline constexpr int kSpecCmdQuantityVel = 33225;
inline constexpr int kSpecCmdChangeLayer = 33179;
inline constexpr int kSpecCmdScrollLine = 33181;
inline constexpr int kSpecCmdRibbonEnterSpeed = 33231;
inline constexpr int kSpecCmdRibbonPeakJump = 33236;

// What the overlay under a right click was.
enum class SpecMenuOverlay
{
    None,
    UserLabel,  // a label of the user kind
    OtherLabel, // a generated label
    Other,      // a band, the cursor or any other overlay
};

struct SpecMenuState
{
    bool hasRecords = false;
    SpecMenuOverlay overlay = SpecMenuOverlay::None;
    std::vector<GraphRibbonEntry> graphTypes;  // {text, mode, command}
    int mode = 1;
    std::vector<GraphRibbonEntry> cursorTypes; // {text, type, command}
    int cursorType = 0;
    bool cellHasBands = false;                 // the current record's cell
    int axisXUnit = 1;                         // 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders
    bool recordHasSpeed = false;               // above 0
    int axisYType = 1;                         // 1 linear, 2 logarithmic, 3 decibel
    int axisXType = 1;                         // 1 linear, 2 logarithmic
    int detectType = 1;                        // 1 RMS, 2 0-P, 3 P-P
    int orderType = 2;                         // 1 ascending, 2 descending
    int sortBy = 1;                            // 1 time, 3 speed, 2 order
    int phaseType = 1;                         // 1 0..360, 2 -180..180
    int grid = 4;
    int bandViewType = 2;                      // 1 off, 2 basic, 3 with limits
    int scaleType = 1;                         // 1 automatic, 2 fixed
    bool hasLabels = false;
    bool userLabelsShown = false;
    int labelLayer = 0;                        // generated layer 0 off, 2 to 6
    bool bandLegend = false;                   // the trend pane's legend exists
    int legendPos = 4;
};

CGraphMenu BuildSpecMenu(const SpecMenuState& state);

// Effective values of stored view settings: the stored one when in range,
// else the given user default.
int SpecSetting(int stored, int lo, int hi, int userDefault);
// The generated-label layer: 2 to 6, else the user default (0 off).
int SpecLabelLayerSetting(int stored, int userDefault);
