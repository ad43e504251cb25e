#pragma once

#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"

#include <functional>
#include <span>
#include <vector>

class CGraphWnd;

// The context menu of the record windows (time waveform, KRYL and orbit) as
// data, and the command ids they share with the ribbon's graph menu.

inline constexpr int kCmdGridNone = 33544;
inline constexpr int kCmdGridHorizontal = 33549;
inline constexpr int kCmdGridVertical = 33550;
inline constexpr int kCmdGridComplete = 33551;
inline constexpr int kCmdAddLabel = 33560;
inline constexpr int kCmdDeleteLabel = 33564;
inline constexpr int kCmdEditLabel = 33566;
inline constexpr int kCmdCopyToClipboard = 33569;
inline constexpr int kCmdCursorDeltaRms = 33574;
inline constexpr int kCmdClose = 33581;
inline constexpr int kCmdUnitY = 33583;
inline constexpr int kCmdDetectRms = 33600;
inline constexpr int kCmdDetectZeroPeak = 33601;
inline constexpr int kCmdDetectPeakPeak = 33602;
inline constexpr int kCmdOrderAscending = 33610;
inline constexpr int kCmdOrderDescending = 33611;
inline constexpr int kCmdSortTime = 33617;
inline constexpr int kCmdSortSpeed = 33618;
inline constexpr int kCmdSortOrder = 33619;
inline constexpr int kCmdAutoScale = 33621;
inline constexpr int kCmdSaveAsImage = 33630;
inline constexpr int kCmdPrint = 33632;
inline constexpr int kCmdAddToCursor = 33639;
inline constexpr int kCmdDisplayUser = 33641;
inline constexpr int kCmdSaveAsUser = 33655;
inline constexpr int kCmdDeleteAllUser = 33657;
inline constexpr int kCmdDataSelect = 33680;
inline constexpr int kCmdZoom = 33691;
inline constexpr int kCmdCursorPeriodic = 33697;
inline constexpr int kCmdPhase180 = 33744;
inline constexpr int kCmdPhase360 = 33745;
inline constexpr int kCmdCursorDelta0P = 33700;
inline constexpr int kCmdCursorDeltaPP = 33701;
inline constexpr int kCmdScaleAuto = 33707;
inline constexpr int kCmdScaleFixed = 33708;

// The cursor command of a cursor type (0, 1, 4, 7, 8, 9), 0 for others; and back,
// -1 for a command that is none of them.
int CursorCommandOfType(int type);
int CursorTypeOfCommand(int command);

// The setting choices the record and spectrum windows' menus share; a command
// of a table sets the value of its row (ChoiceValueOfCommand).
std::span<const GraphMenuChoice> GridChoices();       // 4 both, 2 horizontal, 3 vertical, 1 none
std::span<const GraphMenuChoice> OrderTypeChoices();  // 1 ascending, 2 descending
std::span<const GraphMenuChoice> SortKeyChoices();    // 1 time, 3 speed, 2 measurement order
std::span<const GraphMenuChoice> ScaleTypeChoices();  // 1 automatic, 2 fixed
std::span<const GraphMenuChoice> DetectTypeChoices(); // 1 RMS, 2 0-P, 3 P-P
std::span<const GraphMenuChoice> PhaseTypeChoices();  // 2 -180 to 180, 1 0 to 360

// Menu pieces the windows' menus share.
// "Position" with the four page-stacking commands.
CGraphMenu PagePositionMenu();
// "Position", then "Close".
void AppendPagePositionAndClose(CGraphMenu& menu);
// "Copy to clipboard", "Save as image", "Print".
CGraphMenu PictureOutputMenu();
// One item per graph-type entry ({text, view, command}), ticked at currentView.
CGraphMenu GraphTypeMenu(const std::vector<GraphRibbonEntry>& graphTypes, int currentView);

// What the overlay under a right click was.
enum class MenuOverlay
{
    None,
    UserLabel,  // a label of the user kind
    OtherLabel, // a label of another kind
    Other,      // a cursor or any other overlay
};

// Everything the menus read of the window, already resolved to effective values.
struct RecordMenuState
{
    bool hasRecords = false;
    MenuOverlay overlay = MenuOverlay::None;
    std::vector<GraphRibbonEntry> graphTypes; // {text, view, command}
    int viewType = 0;
    std::vector<GraphRibbonEntry> cursorTypes; // {text, type}
    int cursorType = 0;
    int orderType = 2; // 1 ascending, 2 descending
    int sortKey = 1;   // 1 time, 3 speed, 2 order
    int grid = 4;
    int scaleType = 1; // 1 automatic, 2 fixed
    bool labelsShown = false;
};

// What the overlay of a right click is: a label by its type, else Other; None
// without overlay.
MenuOverlay RecordMenuOverlay(IMovable* overlay);
// The time-waveform and orbit windows' menu state: the overlay of the window's
// context and, with records, the view settings, lists and ticks as the window
// gives them now (viewType and cursorType its effective ones).
RecordMenuState ReadRecordMenuState(CGraphWnd& window, bool hasRecords, int viewType, int cursorType);

// Effective values of the stored view settings as the menus read them.
int MenuOrderType(int stored, int globalOrderType);
int MenuSortKey(int stored);
int MenuGrid(int stored);
int MenuScaleType(int stored);

// The time-waveform and KRYL windows' menu: the label items alone over a label
// ("Edit" and "Delete" over a user label, "Save as User" over another label,
// nothing over any other overlay), else the fourteen items; without records
// "Position" and "Close" only.
CGraphMenu BuildTimeWndMenu(const RecordMenuState& state);
// The orbit window's: "Edit" and "Delete" over any label, the full menu
// (without "Labels") over any other overlay, "Scale" for "Scale Y".
CGraphMenu BuildOrbitWndMenu(const RecordMenuState& state);

// The record windows' shared command steps. User-interface thread only.
// The view-setting commands on the window's own steps: a grid command calls
// setGrid with 1 to 4, an order-type command setOrder with 1 or 2, a sort
// command setSort with 1, 3 or 2; false for any other command.
bool RunSettingCommand(int id, const std::function<void(int)>& setGrid, const std::function<void(int)>& setOrder,
                       const std::function<void(int)>& setSort);
// The commands every record window runs alike: Close (worker cancelled first,
// the window closed from the event loop), Unit Y, Save as image, Print, Data
// selection and Zoom; false for any other command.
bool RunRecordWndCommand(CGraphWnd& window, int id);
// Closes the window from the event loop, so that a menu's caller still running
// on it finishes first; nothing when the window is gone by then.
void CloseRecordWndLater(CGraphWnd& window);
// The cursor bar after the cursor type changed to type: for a cursor (type
// not 0) emptied, or created when there was none; for none emptied and
// destroyed. False when it could not be created, or for none when there was
// no bar or it could not be destroyed.
bool SwitchRecordCursorBar(CGraphWnd& window, int type);
