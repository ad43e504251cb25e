/*
 * Builds the order-analysis context menu from a plain state snapshot and holds the small rules
 * around it. The OrdAMenu functions turn stored settings into the numbers that the menu's check
 * marks are compared with, falling back to a global setting or a default. OrdAKeyStepEffect is
 * separate from the menu: it tells which scales, cursor bar and worker stage a step has to
 * refresh. Nothing here touches a window, so results depend on the arguments and the text lookup
 * alone.
 */
#include "graph/windows/OrdAWndRules.h"

#include "graph/windows/GraphWnd.h"
#include "graph/windows/GraphWndRules.h"

namespace {

QString T(const char* section, const char* key, const char* english) { return GraphWndText(section, key, english); }

// Closes the full menu and is also the whole menu when there are no records, so an empty window
// can still be moved and closed.
void AppendPositionAndClose(CGraphMenu& menu)
{
    CGraphMenu position;
    position.AppendItem(T("PageItems", "MoveToBack", "Move To Back"), kCmdMoveToBack);
    position.AppendItem(T("PageItems", "MoveToFront", "Move To Front"), kCmdMoveToFront);
    position.AppendItem(T("PageItems", "MoveBackward", "Move Backward"), kCmdMoveBackward);
    position.AppendItem(T("PageItems", "MoveForward", "Move Forward"), kCmdMoveForward);
    menu.AppendSubmenu(T("PageItems", "Position", "Position"), position);
    menu.AppendItem(T("Common", "Close", "Close"), kCmdClose);
}

// The user-label entry is a toggle of its own, while the three display entries behave like one
// choice driven by displayLabel. A value of 0, 2 or 6 leaves all three unchecked.
void AppendLabels(CGraphMenu& menu, const OrdAMenuState& s)
{
    CGraphMenu labels;
    labels.AppendItem(T("Labels", "AddLabel", "Add Label"), kCmdAddLabel);
    if (s.cursorType != 0)
        labels.AppendItem(T("Labels", "AddLabel", "Add Label"), kCmdAddToCursor);
    labels.AppendItem(T("Labels", "DeleteAllLbl", "Delete All User"), kCmdDeleteAllUser);
    labels.AppendSeparator();
    labels.AppendItem(T("Labels", "DisplayUser", "Display User"), kCmdDisplayUser, true, true, s.labelsShown);
    labels.AppendSeparator();
    labels.AppendItem(T("Labels", "DisplayGeneral", "Display General"), kCmdOrdADisplayGeneral, true, true,
                      s.displayLabel == 3);
    labels.AppendItem(T("Labels", "DisplayGear", "Display Gear"), kCmdOrdADisplayGear, true, true,
                      s.displayLabel == 4);
    labels.AppendItem(T("Labels", "DisplayBlade", "Display Blade"), kCmdOrdADisplayBlade, true, true,
                      s.displayLabel == 5);
    menu.AppendSubmenu(T("Common", "Labels", "Labels"), labels);
}

} // namespace

// A stored value of 1 to 7 wins; otherwise the global one is returned without a range check.
// Stored 0 with global 3 gives 3 and ticks P-P. The menu has entries for 1 to 3 only, so 4 to 7
// show no check mark.
int OrdAMenuDetectType(int stored, int globalDetect)
{
    if (stored >= 1 && stored <= 7)
        return stored;
    return globalDetect;
}

// The result is 1 or 2 for any input: stored 0 with global 2 gives 2, stored 0 with global 0 gives
// 1.
int OrdAMenuPhaseType(int stored, int globalPhase)
{
    if (stored == 1 || stored == 2)
        return stored;
    return globalPhase == 2 ? 2 : 1;
}

int OrdAMenuDisplayLabel(int stored) { return stored >= 2 && stored <= 6 ? stored : 0; }

CGraphMenu BuildOrdAWndMenu(const OrdAMenuState& s)
{
    CGraphMenu menu;
    // Tested before the overlay, so without records a click on a label also gets just Position and
    // Close.
    if (!s.hasRecords) {
        AppendPositionAndClose(menu);
        return menu;
    }
    switch (s.overlay) {
    // An empty menu is the answer for overlays that are not labels.
    case MenuOverlay::Other:
        return menu;
    case MenuOverlay::UserLabel:
        menu.AppendItem(T("Common", "Edit", "Edit"), kCmdEditLabel);
        menu.AppendItem(T("Common", "Delete", "Delete"), kCmdDeleteLabel);
        return menu;
    case MenuOverlay::OtherLabel:
        menu.AppendItem(T("Labels", "SaveAsUser", "Save as User"), kCmdSaveAsUser);
        return menu;
    case MenuOverlay::None:
        break;
    }

    CGraphMenu types;
    // The check mark compares the entry's value with the view type, while choosing the entry sends
    // its commandId; the two are different numbers.
    for (const GraphRibbonEntry& entry : s.graphTypes)
        types.AppendItem(entry.text, entry.commandId, true, true, entry.value == s.viewType);
    menu.AppendSubmenu(T("Common", "GraphType", "Graph Type"), types);

    CGraphMenu cursors;
    FillCursorTypeMenu(cursors, s.cursorTypes, s.cursorType);
    menu.AppendSubmenu(T("Common", "Cursor", "Cursor"), cursors);

    menu.AppendItem(T("Common", "UnitY", "Unit Y"), kCmdUnitY);

    CGraphMenu detect;
    detect.AppendItem(T("Common", "RMS", "RMS"), kCmdOrdADetectRms, true, true, s.detectType == 1);
    detect.AppendItem(T("Common", "ZeroPeak", "0-P"), kCmdOrdADetectZeroPeak, true, true, s.detectType == 2);
    detect.AppendItem(T("Common", "PeakPeak", "P-P"), kCmdOrdADetectPeakPeak, true, true, s.detectType == 3);
    menu.AppendSubmenu(T("Common", "DetectType", "Detect Type"), detect);

    CGraphMenu order;
    order.AppendItem(T("Common", "Asc", "Ascending"), kCmdOrderAscending, true, true, s.orderType == 1);
    order.AppendItem(T("Common", "Desc", "Descending"), kCmdOrderDescending, true, true, s.orderType == 2);
    menu.AppendSubmenu(T("Common", "OrderType", "Order Type"), order);

    CGraphMenu sort;
    // Sort keys do not follow the menu order: Speed is 3 and Order is 2.
    sort.AppendItem(T("Units", "Time", "Time"), kCmdSortTime, true, true, s.sortKey == 1);
    sort.AppendItem(T("Units", "Speed", "Speed"), kCmdSortSpeed, true, true, s.sortKey == 3);
    sort.AppendItem(T("Units", "Order", "Order"), kCmdSortOrder, true, true, s.sortKey == 2);
    menu.AppendSubmenu(T("Common", "SortBy", "Sort By"), sort);

    CGraphMenu phase;
    phase.AppendItem(T("Common", "Phase_180", "<-180\u00b0, 180\u00b0>"), kCmdOrdAPhase180, true, true,
                     s.phaseType == 2);
    phase.AppendItem(T("Common", "Phase_360", "<0\u00b0, 360\u00b0>"), kCmdOrdAPhase360, true, true,
                     s.phaseType == 1);
    menu.AppendSubmenu(T("Common", "PhaseType", "Phase Type"), phase);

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
    output.AppendItem(T("Common", "Export", "Export"), kCmdOrdAExport);
    menu.AppendSubmenu(T("Common", "ExportPrint", "Export / Print"), output);

    // This entry is a plain action. The entry with the same caption in the Scale Y submenu sends
    // another command and carries the check mark for scale type 1.
    menu.AppendItem(T("Common", "AutoScale", "Auto Scale"), kCmdAutoScale);

    CGraphMenu scale;
    scale.AppendItem(T("Common", "AutoScale", "Auto Scale"), kCmdScaleAuto, true, true, s.scaleType == 1);
    scale.AppendItem(T("Common", "Fixed", "Fixed"), kCmdScaleFixed, true, true, s.scaleType == 2);
    menu.AppendSubmenu(T("Common", "ScaleY", "Scale Y"), scale);

    menu.AppendItem(T("Common", "Zoom", "Zoom"), kCmdZoom);
    menu.AppendItem(T("Common", "DataSelect", "Data selection"), kCmdDataSelect);
    if (!s.onWaterfall)
        AppendLabels(menu, s);
    AppendPositionAndClose(menu);
    return menu;
}

// Modes 1, 2 and 6 refresh fully with or without Shift, mode 3 only without it, and mode 4 only
// without it and with more than one cell. Mode 4 with 3 cells and no Shift gives stage 2; with 1
// cell it gives stage 5. A combination that meets no branch, such as mode 5 without Shift, returns
// the default effect.
OrdAStepEffect OrdAKeyStepEffect(int mode, bool shift, int cellCount, bool scaleFixed)
{
    OrdAStepEffect e;
    const bool full = mode == 1 || mode == 2 || mode == 6 || (!shift && mode == 3);
    if (full || (!shift && mode == 4 && cellCount > 1)) {
        // A fixed scale keeps its ranges through the step, yet the bar and stage 2 are still
        // requested.
        e.autoScales = !scaleFixed;
        e.barDirty = true;
        e.stage = 2;
    } else if (shift && (mode == 3 || mode == 5)) {
        e.stage = 2;
    } else if (mode == 4) {
        // Reached with Shift held or with at most one cell.
        e.barDirty = true;
        e.stage = 5;
    }
    return e;
}
