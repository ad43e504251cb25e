/*
 * Reads a record window's state, builds its context menu from it and carries out the commands the
 * record windows share. ReadRecordMenuState takes a snapshot, and the Build functions work on that
 * snapshot without touching the window. The choice tables are used in both directions: menus take
 * their rows from them, and RunSettingCommand turns a command id back into the row's value. The
 * Run functions return false for an id they don't handle, so a caller can try them one after
 * another.
 */
#include "graph_windows/RecordWndMenu.h"

#include "graph_windows/GraphWnd.h"
#include "graph_windows/GraphWndRules.h"
#include "graph/MovableLabel.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QMetaObject>
#include <QPointer>

namespace {

// One row pairs a cursor type with its command, and the table is searched both ways with the first
// match winning. Types and commands must therefore each stay unique, and no row may use command 0
// or type -1, the two "not found" results.
struct CursorCommand
{
    int type;
    int command;
};
constexpr CursorCommand kCursorCommands[] = {
    {0, kCmdCursorNone},     {1, kCmdCursorSingle},  {7, kCmdCursorPeriodic},
    {4, kCmdCursorDeltaRms}, {8, kCmdCursorDelta0P}, {9, kCmdCursorDeltaPP},
};

QString T(const char* section, const char* key, const char* english) { return GraphWndText(section, key, english); }

// In this and the following tables the last column is the setting's value. In the grid, order and
// sort tables it must not be 0, because RunSettingCommand takes 0 as "command not in this table".
constexpr GraphMenuChoice kGridChoices[] = {
    {"GridType", "Comlete", "Horizontal + Vertical", kCmdGridComplete, 4},
    {"GridType", "Horizontal", "Horizontal", kCmdGridHorizontal, 2},
    {"GridType", "Vertical", "Vertical", kCmdGridVertical, 3},
    {"GridType", "None", "None", kCmdGridNone, 1},
};
constexpr GraphMenuChoice kOrderTypeChoices[] = {
    {"Common", "Asc", "Ascending", kCmdOrderAscending, 1},
    {"Common", "Desc", "Descending", kCmdOrderDescending, 2},
};
constexpr GraphMenuChoice kSortKeyChoices[] = {
    {"Units", "Time", "Time", kCmdSortTime, 1},
    {"Units", "Speed", "Speed", kCmdSortSpeed, 3},
    {"Units", "Order", "Order", kCmdSortOrder, 2},
};
constexpr GraphMenuChoice kScaleTypeChoices[] = {
    {"Common", "AutoScale", "Auto Scale", kCmdScaleAuto, 1},
    {"Common", "Fixed", "Fixed", kCmdScaleFixed, 2},
};
constexpr GraphMenuChoice kDetectTypeChoices[] = {
    {"Common", "RMS", "RMS", kCmdDetectRms, 1},
    {"Common", "ZeroPeak", "0-P", kCmdDetectZeroPeak, 2},
    {"Common", "PeakPeak", "P-P", kCmdDetectPeakPeak, 3},
};
constexpr GraphMenuChoice kPhaseTypeChoices[] = {
    {"Common", "Phase_180", "<-180\u00b0, 180\u00b0>", kCmdPhase180, 2},
    {"Common", "Phase_360", "<0\u00b0, 360\u00b0>", kCmdPhase360, 1},
};

// The orbit flag changes only the caption of the scale submenu; everything else is common to the
// time and orbit windows.
void AppendFullMenu(CGraphMenu& menu, const RecordMenuState& s, bool orbit, bool withLabels)
{
    menu.AppendSubmenu(T("Common", "GraphType", "Graph Type"), GraphTypeMenu(s.graphTypes, s.viewType));

    CGraphMenu cursors;
    for (const GraphRibbonEntry& entry : s.cursorTypes) {
        // A type without a row in kCursorCommands is dropped from the submenu: type 2 yields
        // command 0 and no item. If such a type is the current one, no item is ticked.
        const int command = CursorCommandOfType(entry.value);
        if (command != 0)
            cursors.AppendItem(entry.text, command, true, true, entry.value == s.cursorType);
    }
    menu.AppendSubmenu(T("Common", "Cursor", "Cursor"), cursors);

    menu.AppendItem(T("Common", "UnitY", "Unit Y"), kCmdUnitY);
    menu.AppendSubmenu(T("Common", "OrderType", "Order Type"), SettingChoiceMenu(OrderTypeChoices(), s.orderType));
    menu.AppendSubmenu(T("Common", "SortBy", "Sort By"), SettingChoiceMenu(SortKeyChoices(), s.sortKey));
    menu.AppendSubmenu(T("Common", "Grid", "Grid"), SettingChoiceMenu(GridChoices(), s.grid));
    menu.AppendSubmenu(T("Common", "ExportPrint", "Export / Print"), PictureOutputMenu());
    menu.AppendItem(T("Common", "AutoScale", "Auto Scale"), kCmdAutoScale);
    menu.AppendSubmenu(orbit ? T("Common", "Scale", "Scale") : T("Common", "ScaleY", "Scale Y"),
                       SettingChoiceMenu(ScaleTypeChoices(), s.scaleType));
    menu.AppendItem(T("Common", "Zoom", "Zoom"), kCmdZoom);
    menu.AppendItem(T("Common", "DataSelect", "Data selection"), kCmdDataSelect);

    if (withLabels) {
        CGraphMenu labels;
        // There is a single item here, and its command is fixed while the menu is built: with a
        // cursor active it adds to the cursor, otherwise it adds a plain label.
        labels.AppendItem(T("Labels", "AddLabel", "Add Label"), s.cursorType != 0 ? kCmdAddToCursor : kCmdAddLabel);
        labels.AppendItem(T("Labels", "DeleteAllLbl", "Delete All User"), kCmdDeleteAllUser);
        labels.AppendSeparator();
        labels.AppendItem(T("Labels", "DisplayUser", "Display User"), kCmdDisplayUser, true, true, s.labelsShown);
        menu.AppendSubmenu(T("Common", "Labels", "Labels"), labels);
    }
    AppendPagePositionAndClose(menu);
}

} // namespace

// These spans point straight at the constexpr tables above, which live as long as the program, so
// callers may keep them.
std::span<const GraphMenuChoice> GridChoices() { return kGridChoices; }
std::span<const GraphMenuChoice> OrderTypeChoices() { return kOrderTypeChoices; }
std::span<const GraphMenuChoice> SortKeyChoices() { return kSortKeyChoices; }
std::span<const GraphMenuChoice> ScaleTypeChoices() { return kScaleTypeChoices; }
std::span<const GraphMenuChoice> DetectTypeChoices() { return kDetectTypeChoices; }
std::span<const GraphMenuChoice> PhaseTypeChoices() { return kPhaseTypeChoices; }

CGraphMenu PagePositionMenu()
{
    CGraphMenu position;
    position.AppendItem(T("PageItems", "MoveToBack", "Move To Back"), kCmdMoveToBack);
    position.AppendItem(T("PageItems", "MoveToFront", "Move To Front"), kCmdMoveToFront);
    position.AppendItem(T("PageItems", "MoveBackward", "Move Backward"), kCmdMoveBackward);
    position.AppendItem(T("PageItems", "MoveForward", "Move Forward"), kCmdMoveForward);
    return position;
}

void AppendPagePositionAndClose(CGraphMenu& menu)
{
    menu.AppendSubmenu(T("PageItems", "Position", "Position"), PagePositionMenu());
    menu.AppendItem(T("Common", "Close", "Close"), kCmdClose);
}

CGraphMenu PictureOutputMenu()
{
    CGraphMenu output;
    output.AppendItem(T("Common", "CopyToClipbrd", "Copy to clipboard"), kCmdCopyToClipboard);
    output.AppendItem(T("Common", "SaveAsImage", "Save as image"), kCmdSaveAsImage);
    output.AppendItem(T("Common", "Print", "Print"), kCmdPrint);
    return output;
}

CGraphMenu GraphTypeMenu(const std::vector<GraphRibbonEntry>& graphTypes, int currentView)
{
    CGraphMenu types;
    // The tick compares the entry's view value, not its command id; a currentView that is not in
    // the list leaves every item unticked.
    for (const GraphRibbonEntry& entry : graphTypes)
        types.AppendItem(entry.text, entry.commandId, true, true, entry.value == currentView);
    return types;
}

int CursorCommandOfType(int type)
{
    for (const CursorCommand& c : kCursorCommands) {
        if (c.type == type)
            return c.command;
    }
    return 0;
}

int CursorTypeOfCommand(int command)
{
    for (const CursorCommand& c : kCursorCommands) {
        if (c.command == command)
            return c.type;
    }
    // 0 can't mean "not found" in this direction, because it is the type of kCmdCursorNone.
    // kCmdCursorPeriodic gives 7, kCmdZoom gives -1.
    return -1;
}

MenuOverlay RecordMenuOverlay(IMovable* overlay)
{
    if (!overlay)
        return MenuOverlay::None;
    // The cast tells labels from the other movable objects; a cursor fails it and becomes Other.
    auto* label = dynamic_cast<CMovableLabel*>(overlay);
    if (!label)
        return MenuOverlay::Other;
    return label->m_type == CMovableLabel::kTypeUser ? MenuOverlay::UserLabel : MenuOverlay::OtherLabel;
}

RecordMenuState ReadRecordMenuState(CGraphWnd& window, bool hasRecords, int viewType, int cursorType)
{
    RecordMenuState state;
    state.hasRecords = hasRecords;
    state.overlay = RecordMenuOverlay(window.Context().Overlay());
    // Without records the menus hold only the position and close entries, so the lists and
    // settings keep their defaults and the view parameters are not read.
    if (!hasRecords)
        return state;
    const GraphView& view = window.GetParams()->ViewParams;
    window.GetGraphTypeList(state.graphTypes);
    state.viewType = viewType;
    window.GetCursorTypeList(state.cursorTypes);
    state.cursorType = cursorType;
    // The order type is the one setting here that falls back to a user-wide value; the other three
    // fall back to constants.
    state.orderType = MenuOrderType(view.OrderType, GetUserSettings().OrderType);
    state.sortKey = MenuSortKey(view.WaterfallAxeZ);
    state.grid = MenuGrid(view.Grid);
    state.scaleType = MenuScaleType(view.ScaleType);
    state.labelsShown = window.AreLabelsShown();
    return state;
}

int MenuOrderType(int stored, int globalOrderType)
{
    if (stored == 1 || stored == 2)
        return stored;
    // Anything but 1 in the user setting means descending: stored 0 with global 1 gives 1, stored
    // 0 with global 7 gives 2.
    return globalOrderType == 1 ? 1 : 2;
}

// This and the next two functions replace an out-of-range value with the default that
// RecordMenuState also starts with: 1 for the sort key, 4 for the grid, 1 for the scale type.
int MenuSortKey(int stored) { return stored >= 1 && stored <= 3 ? stored : 1; }

int MenuGrid(int stored) { return stored >= 1 && stored <= 4 ? stored : 4; }

int MenuScaleType(int stored) { return stored == 2 ? 2 : 1; }

CGraphMenu BuildTimeWndMenu(const RecordMenuState& state)
{
    CGraphMenu menu;
    if (!state.hasRecords) {
        AppendPagePositionAndClose(menu);
        return menu;
    }
    switch (state.overlay) {
    case MenuOverlay::UserLabel:
        menu.AppendItem(T("Common", "Edit", "Edit"), kCmdEditLabel);
        menu.AppendItem(T("Common", "Delete", "Delete"), kCmdDeleteLabel);
        return menu;
    case MenuOverlay::OtherLabel:
        menu.AppendItem(T("Labels", "SaveAsUser", "Save as User"), kCmdSaveAsUser);
        return menu;
    case MenuOverlay::Other:
        // The menu is still empty here, so a click on a cursor offers no items in this window,
        // unlike in the orbit window.
        return menu;
    case MenuOverlay::None:
        break;
    }
    AppendFullMenu(menu, state, false, true);
    return menu;
}

CGraphMenu BuildOrbitWndMenu(const RecordMenuState& state)
{
    CGraphMenu menu;
    if (!state.hasRecords) {
        AppendPagePositionAndClose(menu);
        return menu;
    }
    // Both label kinds share one branch here, so a label that is not a user label can also be
    // edited and deleted.
    if (state.overlay == MenuOverlay::UserLabel || state.overlay == MenuOverlay::OtherLabel) {
        menu.AppendItem(T("Common", "Edit", "Edit"), kCmdEditLabel);
        menu.AppendItem(T("Common", "Delete", "Delete"), kCmdDeleteLabel);
        return menu;
    }
    AppendFullMenu(menu, state, true, state.overlay == MenuOverlay::None);
    return menu;
}

bool RunSettingCommand(int id, const std::function<void(int)>& setGrid, const std::function<void(int)>& setOrder,
                       const std::function<void(int)>& setSort)
{
    // The tables are tried in turn, and a 0 result moves on to the next. Command 33618 gives 0 for
    // grid and order, then 3 from the sort table, so setSort(3) runs; at most one setter is
    // called.
    if (const int grid = ChoiceValueOfCommand(GridChoices(), id))
        setGrid(grid);
    else if (const int order = ChoiceValueOfCommand(OrderTypeChoices(), id))
        setOrder(order);
    else if (const int key = ChoiceValueOfCommand(SortKeyChoices(), id))
        setSort(key);
    else
        return false;
    return true;
}

bool RunRecordWndCommand(CGraphWnd& window, int id)
{
    switch (id) {
    case kCmdClose:
        // Cancel runs at once, while the close itself is only queued; between the two the window
        // still exists.
        window.Cancel();
        CloseRecordWndLater(window);
        return true;
    case kCmdUnitY:
        window.OpenUnitDialog();
        return true;
    case kCmdSaveAsImage:
        window.SaveAsPng();
        return true;
    case kCmdPrint:
        window.PrintGraph();
        return true;
    case kCmdDataSelect:
        window.ReloadOrRelayout();
        return true;
    case kCmdZoom:
        window.OpenZoomDialog();
        return true;
    default:
        return false;
    }
}

void CloseRecordWndLater(CGraphWnd& window)
{
    // The queued lambda may run after the window has been destroyed. QPointer turns null in that
    // case, where a captured reference would dangle.
    QPointer<CGraphWnd> self(&window);
    // The queued connection is what defers the close: a direct call would close the window while
    // the command's callers are still on the stack.
    QMetaObject::invokeMethod(
        &window,
        [self] {
            if (self)
                self->CloseWindow();
        },
        Qt::QueuedConnection);
}

bool SwitchRecordCursorBar(CGraphWnd& window, int type)
{
    if (type != 0) {
        // A change from one cursor type to another reuses the existing bar and only empties it;
        // creation is tried just when there is none.
        if (window.GetCursorBar().IsCreated())
            window.ClearCursorBar();
        else if (!window.CreateCursorBar())
            return false;
        return true;
    }
    if (!window.GetCursorBar().IsCreated())
        return false;
    window.ClearCursorBar();
    return window.DestroyCursorBar();
}
