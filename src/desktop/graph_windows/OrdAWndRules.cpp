/*
 * Turns resolved order-analysis settings into a context menu, and a key press into a set of
 * follow-up work. The OrdAMenu resolvers run first, and their results go into OrdAMenuState;
 * BuildOrdAWndMenu then uses those values without checking them again. Choice tables and common
 * submenus come from RecordWndMenu, so ticks and command ids match the other windows.
 * OrdAKeyStepEffect stands apart from the menu and depends on its arguments alone.
 */
#include "graph_windows/OrdAWndRules.h"

#include "graph_windows/GraphWnd.h"
#include "graph_windows/GraphWndRules.h"

namespace {

QString T(const char* section, const char* key, const char* english) { return GraphWndText(section, key, english); }

void AppendLabels(CGraphMenu& menu, const OrdAMenuState& s)
{
    CGraphMenu labels;
    labels.AppendItem(T("Labels", "AddLabel", "Add Label"), kCmdAddLabel);
    // With a cursor active, a second item of the same text follows; only its command,
    // kCmdAddToCursor, tells the two apart.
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

int OrdAMenuDetectType(int stored, int globalDetect)
{
    // Types 4 to 7 are kept although DetectTypeChoices has rows for 1 to 3 only, so a stored 5
    // matches no row of the submenu. The global value is passed on without a range check.
    if (stored >= 1 && stored <= 7)
        return stored;
    return globalDetect;
}

int OrdAMenuPhaseType(int stored, int globalPhase)
{
    if (stored == 1 || stored == 2)
        return stored;
    return globalPhase == 2 ? 2 : 1;
}

// 2 and 6 count as valid but tick none of the three display items, which compare with 3, 4 and 5.
int OrdAMenuDisplayLabel(int stored) { return stored >= 2 && stored <= 6 ? stored : 0; }

CGraphMenu BuildOrdAWndMenu(const OrdAMenuState& s)
{
    CGraphMenu menu;
    // Tested before the overlay, so an empty window offers the same two entries wherever the click
    // lands.
    if (!s.hasRecords) {
        AppendPagePositionAndClose(menu);
        return menu;
    }
    switch (s.overlay) {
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

    menu.AppendSubmenu(T("Common", "GraphType", "Graph Type"), GraphTypeMenu(s.graphTypes, s.viewType));

    CGraphMenu cursors;
    FillCursorTypeMenu(cursors, s.cursorTypes, s.cursorType);
    menu.AppendSubmenu(T("Common", "Cursor", "Cursor"), cursors);

    menu.AppendItem(T("Common", "UnitY", "Unit Y"), kCmdUnitY);
    menu.AppendSubmenu(T("Common", "DetectType", "Detect Type"), SettingChoiceMenu(DetectTypeChoices(), s.detectType));
    menu.AppendSubmenu(T("Common", "OrderType", "Order Type"), SettingChoiceMenu(OrderTypeChoices(), s.orderType));
    menu.AppendSubmenu(T("Common", "SortBy", "Sort By"), SettingChoiceMenu(SortKeyChoices(), s.sortKey));
    menu.AppendSubmenu(T("Common", "PhaseType", "Phase Type"), SettingChoiceMenu(PhaseTypeChoices(), s.phaseType));
    menu.AppendSubmenu(T("Common", "Grid", "Grid"), SettingChoiceMenu(GridChoices(), s.grid));

    // PictureOutputMenu returns a new menu by value, so adding Export here leaves the other
    // windows' output menus unchanged.
    CGraphMenu output = PictureOutputMenu();
    output.AppendItem(T("Common", "Export", "Export"), kCmdOrdAExport);
    menu.AppendSubmenu(T("Common", "ExportPrint", "Export / Print"), output);

    menu.AppendItem(T("Common", "AutoScale", "Auto Scale"), kCmdAutoScale);
    menu.AppendSubmenu(T("Common", "ScaleY", "Scale Y"), SettingChoiceMenu(ScaleTypeChoices(), s.scaleType));

    menu.AppendItem(T("Common", "Zoom", "Zoom"), kCmdZoom);
    menu.AppendItem(T("Common", "DataSelect", "Data selection"), kCmdDataSelect);
    if (!s.onWaterfall)
        AppendLabels(menu, s);
    AppendPagePositionAndClose(menu);
    return menu;
}

OrdAStepEffect OrdAKeyStepEffect(int mode, bool shift, int cellCount, bool scaleFixed)
{
    OrdAStepEffect e;
    // Modes 1, 2 and 6 react alike with and without shift; mode 3 gets the full effect only when
    // the record steps.
    const bool full = mode == 1 || mode == 2 || mode == 6 || (!shift && mode == 3);
    // Mode 4 joins the full case only for a record step with several cells: cellCount 3 without
    // shift gives stage 2, cellCount 1 gives stage 5 below.
    if (full || (!shift && mode == 4 && cellCount > 1)) {
        e.autoScales = !scaleFixed;
        e.barDirty = true;
        e.stage = 2;
    } else if (shift && (mode == 3 || mode == 5)) {
        e.stage = 2;
    } else if (mode == 4) {
        e.barDirty = true;
        e.stage = 5;
    }
    // Mode 5 without shift, and modes outside 1 to 6, arrive here with the defaults, so nothing is
    // requested.
    return e;
}
