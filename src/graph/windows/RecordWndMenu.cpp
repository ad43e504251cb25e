/*
 * Builds the context menus of the time and orbit windows from one RecordMenuState, translates
 * cursor types to command ids and back, and brings stored settings into the range the check marks
 * expect. Both builders answer the special cases first, no records and a click on an overlay, and
 * otherwise share AppendFullMenu. The last two functions act on a live window instead: one queues
 * its closing, the other creates, empties or removes its cursor bar.
 */
#include "graph/windows/RecordWndMenu.h"

#include "graph/windows/GraphWnd.h"
#include "graph/windows/GraphWndRules.h"

#include <QMetaObject>
#include <QPointer>

namespace {

// One row serves both lookups, and each lookup returns the first match, so types and commands must
// both stay unique in the table.
struct CursorCommand
{
    int type;
    int command;
};
// The row order does not set the menu order, which follows the cursorTypes list of the state. A
// new cursor type needs a row here before the menu will show it.
constexpr CursorCommand kCursorCommands[] = {
    {0, kCmdCursorNone},     {1, kCmdCursorSingle},  {7, kCmdCursorPeriodic},
    {4, kCmdCursorDeltaRms}, {8, kCmdCursorDelta0P}, {9, kCmdCursorDeltaPP},
};

QString T(const char* section, const char* key, const char* english) { return GraphWndText(section, key, english); }

void AppendPosition(CGraphMenu& menu)
{
    CGraphMenu position;
    position.AppendItem(T("PageItems", "MoveToBack", "Move To Back"), kCmdMoveToBack);
    position.AppendItem(T("PageItems", "MoveToFront", "Move To Front"), kCmdMoveToFront);
    position.AppendItem(T("PageItems", "MoveBackward", "Move Backward"), kCmdMoveBackward);
    position.AppendItem(T("PageItems", "MoveForward", "Move Forward"), kCmdMoveForward);
    menu.AppendSubmenu(T("PageItems", "Position", "Position"), position);
}

void AppendPositionAndClose(CGraphMenu& menu)
{
    AppendPosition(menu);
    menu.AppendItem(T("Common", "Close", "Close"), kCmdClose);
}

// The orbit flag changes only the caption of the scale submenu; withLabels decides whether the
// Labels submenu appears at all.
void AppendFullMenu(CGraphMenu& menu, const RecordMenuState& s, bool orbit, bool withLabels)
{
    CGraphMenu types;
    for (const GraphRibbonEntry& entry : s.graphTypes)
        types.AppendItem(entry.text, entry.commandId, true, true, entry.value == s.viewType);
    menu.AppendSubmenu(T("Common", "GraphType", "Graph Type"), types);

    CGraphMenu cursors;
    for (const GraphRibbonEntry& entry : s.cursorTypes) {
        const int command = CursorCommandOfType(entry.value);
        // Types without a row in the table are dropped, as their entry would otherwise carry
        // command 0.
        if (command != 0)
            cursors.AppendItem(entry.text, command, true, true, entry.value == s.cursorType);
    }
    menu.AppendSubmenu(T("Common", "Cursor", "Cursor"), cursors);

    menu.AppendItem(T("Common", "UnitY", "Unit Y"), kCmdUnitY);

    CGraphMenu order;
    order.AppendItem(T("Common", "Asc", "Ascending"), kCmdOrderAscending, true, true, s.orderType == 1);
    order.AppendItem(T("Common", "Desc", "Descending"), kCmdOrderDescending, true, true, s.orderType == 2);
    menu.AppendSubmenu(T("Common", "OrderType", "Order Type"), order);

    CGraphMenu sort;
    sort.AppendItem(T("Units", "Time", "Time"), kCmdSortTime, true, true, s.sortKey == 1);
    sort.AppendItem(T("Units", "Speed", "Speed"), kCmdSortSpeed, true, true, s.sortKey == 3);
    sort.AppendItem(T("Units", "Order", "Order"), kCmdSortOrder, true, true, s.sortKey == 2);
    menu.AppendSubmenu(T("Common", "SortBy", "Sort By"), sort);

    CGraphMenu grid;
    grid.AppendItem(T("GridType", "Comlete", "Horizontal + Vertical"), kCmdGridComplete, true, true, s.grid == 4);
    grid.AppendItem(T("GridType", "Horizontal", "Horizontal"), kCmdGridHorizontal, true, true, s.grid == 2);
    grid.AppendItem(T("GridType", "Vertical", "Vertical"), kCmdGridVertical, true, true, s.grid == 3);
    grid.AppendItem(T("GridType", "None", "None"), kCmdGridNone, true, true, s.grid == 1);
    menu.AppendSubmenu(T("Common", "Grid", "Grid"), grid);

    CGraphMenu output;
    output.AppendItem(T("Common", "CopyToClipbrd", "Copy to clipboard"), kCmdCopyToClipboard);
    output.AppendItem(T("Common", "SaveAsImage", "Save as image"), kCmdSaveAsImage);
    output.AppendItem(T("Common", "Print", "Print"), kCmdPrint);
    menu.AppendSubmenu(T("Common", "ExportPrint", "Export / Print"), output);

    menu.AppendItem(T("Common", "AutoScale", "Auto Scale"), kCmdAutoScale);

    CGraphMenu scale;
    scale.AppendItem(T("Common", "AutoScale", "Auto Scale"), kCmdScaleAuto, true, true, s.scaleType == 1);
    scale.AppendItem(T("Common", "Fixed", "Fixed"), kCmdScaleFixed, true, true, s.scaleType == 2);
    menu.AppendSubmenu(orbit ? T("Common", "Scale", "Scale") : T("Common", "ScaleY", "Scale Y"), scale);

    menu.AppendItem(T("Common", "Zoom", "Zoom"), kCmdZoom);
    menu.AppendItem(T("Common", "DataSelect", "Data selection"), kCmdDataSelect);

    if (withLabels) {
        CGraphMenu labels;
        // One caption, two commands: with a cursor on, the label goes through kCmdAddToCursor,
        // otherwise through kCmdAddLabel.
        labels.AppendItem(T("Labels", "AddLabel", "Add Label"), s.cursorType != 0 ? kCmdAddToCursor : kCmdAddLabel);
        labels.AppendItem(T("Labels", "DeleteAllLbl", "Delete All User"), kCmdDeleteAllUser);
        labels.AppendSeparator();
        labels.AppendItem(T("Labels", "DisplayUser", "Display User"), kCmdDisplayUser, true, true, s.labelsShown);
        menu.AppendSubmenu(T("Common", "Labels", "Labels"), labels);
    }
    AppendPositionAndClose(menu);
}

} // namespace

// A result of 0 means no command is known. Type 0 itself is a valid input and yields
// kCmdCursorNone.
int CursorCommandOfType(int type)
{
    for (const CursorCommand& c : kCursorCommands) {
        if (c.type == type)
            return c.command;
    }
    return 0;
}

// Unknown commands give -1, because 0 is already the type for no cursor. Callers must test for -1
// before using the result as a type.
int CursorTypeOfCommand(int command)
{
    for (const CursorCommand& c : kCursorCommands) {
        if (c.command == command)
            return c.type;
    }
    return -1;
}

// Only a global value of exactly 1 gives ascending as fallback: stored 0 with global 0 ends as 2,
// descending.
int MenuOrderType(int stored, int globalOrderType)
{
    if (stored == 1 || stored == 2)
        return stored;
    return globalOrderType == 1 ? 1 : 2;
}

// Out-of-range keys fall back to 1, sorting by time.
int MenuSortKey(int stored) { return stored >= 1 && stored <= 3 ? stored : 1; }

// Out-of-range values fall back to 4, horizontal and vertical lines.
int MenuGrid(int stored) { return stored >= 1 && stored <= 4 ? stored : 4; }

// Just 2 means fixed; 0 or 3, for example, counts as automatic.
int MenuScaleType(int stored) { return stored == 2 ? 2 : 1; }

// The overlay matters only once records exist. User labels can be edited or deleted, other labels
// can be saved as user labels, and any other overlay gets an empty menu.
CGraphMenu BuildTimeWndMenu(const RecordMenuState& state)
{
    CGraphMenu menu;
    if (!state.hasRecords) {
        AppendPositionAndClose(menu);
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
        return menu;
    case MenuOverlay::None:
        break;
    }
    AppendFullMenu(menu, state, false, true);
    return menu;
}

// Differs from the time window in two ways: both label kinds offer Edit and Delete, and another
// overlay still opens the full menu.
CGraphMenu BuildOrbitWndMenu(const RecordMenuState& state)
{
    CGraphMenu menu;
    if (!state.hasRecords) {
        AppendPositionAndClose(menu);
        return menu;
    }
    if (state.overlay == MenuOverlay::UserLabel || state.overlay == MenuOverlay::OtherLabel) {
        menu.AppendItem(T("Common", "Edit", "Edit"), kCmdEditLabel);
        menu.AppendItem(T("Common", "Delete", "Delete"), kCmdDeleteLabel);
        return menu;
    }
    // The overlay is None or Other by now, so the Labels submenu is left out just for Other.
    AppendFullMenu(menu, state, true, state.overlay == MenuOverlay::None);
    return menu;
}

// The close is posted to the event loop, so the caller's handler can return before the window goes
// away. Do not rely on the window being closed when this returns.
void CloseRecordWndLater(CGraphWnd& window)
{
    QPointer<CGraphWnd> self(&window);
    QMetaObject::invokeMethod(
        &window,
        [self] {
            // The pointer turns null if the window is destroyed while the call is still waiting.
            if (self)
                self->CloseWindow();
        },
        Qt::QueuedConnection);
}

// For a non-zero type, true means a bar exists and is empty, ready to be filled again. For type 0
// the result is that of the removal, and false also when there was no bar.
bool SwitchRecordCursorBar(CGraphWnd& window, int type)
{
    if (type != 0) {
        // Changing from one cursor type to another keeps the bar and drops only its items, which
        // belonged to the old type.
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
