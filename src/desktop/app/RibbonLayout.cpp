/*
 * Supplies the ribbon's contents as plain data, plus the small rules that go with them: which
 * buttons only open a menu, how recent databases map to command ids, and how panels shrink to a
 * width. Short helpers build the elements, one function assembles them into tabs, and accessors
 * hand the result out by reference. The tables are built on first use, then shared unchanged for
 * the rest of the run. The database and panel functions keep no state and work only from their
 * arguments. The add-cell table feeds the tab layout, and the id numbering used when listing
 * databases is undone by the index lookup.
 */
#include "app/RibbonLayout.h"

namespace {

// M, C and T differ only in the section the key belongs to. All three carry the English text
// beside the key and leave the last flag false.
TextRef M(const char* key, const char* english) { return TextRef{"Menu", key, english, false}; }
TextRef C(const char* key, const char* english) { return TextRef{"Common", key, english, false}; }
TextRef T(const char* section, const char* key, const char* english) { return TextRef{section, key, english, false}; }
// Section and key are null here, so code reading a TextRef must test the flag before it uses
// either of them.
TextRef Fixed(const char* text) { return TextRef{nullptr, nullptr, text, true}; }

// The sub-items come in by value and are moved into the element, so a caller with a long list can
// move it in without a copy. Image numbers count within the tab's own strip: 2 is used by Add on
// the first tab and by the cursor Type button on the second.
RibbonElement B(int id, TextRef text, int small, int large, std::vector<RibbonSubItem> subs = {},
                RibbonRole role = RibbonRole::None)
{
    RibbonElement e;
    e.kind = RibbonElementKind::Button;
    e.id = id;
    e.text = text;
    e.smallImage = small;
    e.largeImage = large;
    e.role = role;
    e.subItems = std::move(subs);
    return e;
}

// Images and sub-items are not set and keep the defaults of RibbonElement, so a check box can be
// given neither through this helper.
RibbonElement Check(int id, TextRef text, RibbonRole role = RibbonRole::None)
{
    RibbonElement e;
    e.kind = RibbonElementKind::CheckBox;
    e.id = id;
    e.text = text;
    e.role = role;
    return e;
}

// This is positional initialisation, so the arguments must stay in the field order of
// RibbonSubItem. Swapping the two image fields there would compile and silently exchange the
// images.
RibbonSubItem S(int id, TextRef text, int small, int large = -1, RibbonRole role = RibbonRole::None)
{
    return RibbonSubItem{id, text, small, large, role};
}

// Push order is the order of tabs, panels and elements, and a tab's position is its index: the
// first pushed is 0 and Help is 6. Each panel lives in its own block, so a fresh p is filled and
// moved away before the next one starts.
std::vector<RibbonTab> MakeLayout()
{
    std::vector<RibbonTab> tabs;

    // The digit character is the tab's index plus one, from '1' here to '7' for Help. Inserting a
    // tab in the middle shifts the indices behind it, and those digits must be renumbered to keep
    // the match.
    RibbonTab tree{M("Tree", "Tree"), 387, 386, QChar('1'), {}};
    {
        RibbonPanel p{M("Tree", "Tree"), {}};
        // This button and the next have a role but no sub-items. The role is the handle by which a
        // drop-down can be filled at run time through SetSubItems.
        p.elements.push_back(B(RibbonCmd::TreeNew, M("Tree_New", "New"), 0, 0, {}, RibbonRole::DatabaseNew));
        p.elements.push_back(B(RibbonCmd::TreeOpen, M("Tree_Open", "Open"), 1, 1, {}, RibbonRole::DatabaseList));
        p.elements.push_back(B(RibbonCmd::TreeClose, M("Tree_Close", "Close"), 16, 16));
        p.elements.push_back(B(33339, M("Tree_OpenAll", "Expand All"), 10, 10));
        p.elements.push_back(B(33340, M("Tree_CloseAll", "Collapse All"), 11, 11));
        p.elements.push_back(B(RibbonCmd::Filter, M("Items_Filtration", "Filter"), 15, 15, {}, RibbonRole::Filter));
        p.elements.push_back(Check(33159, M("Fastview", "Preview")));
        p.elements.push_back(Check(33163, M("Notes", "Notes")));
        p.elements.push_back(Check(33191, M("History", "Data List")));
        p.elements.push_back(Check(33325, M("DisplayIcons", "Icons")));
        p.elements.push_back(Check(33399, M("AdditInfo", "Extended")));
        tree.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("Items", "Items"), {}};
        p.elements.push_back(B(32808, M("Items_TreeItem", "Add"), 2, 2));
        // The menu starts with Templates and then takes its entries from the add-cell table, in
        // table order. A kind added to that table therefore appears here without another edit;
        // with its 16 rows the menu has 17 entries. Templates has a role of its own, which sets it
        // apart from the cell kinds.
        std::vector<RibbonSubItem> cells{S(33504, C("Templates", "Templates"), -1, -1, RibbonRole::Templates)};
        for (const AddCellCommand& c : GetAddCellCommands())
            cells.push_back(S(c.id, c.name, -1, -1, RibbonRole::AddCellKinds));
        // The id is not zero, yet the AddCell role makes OpensMenuOnly return true for this
        // button.
        p.elements.push_back(B(32809, M("Items_DataCell", "Add Data Cell"), 3, 3, std::move(cells), RibbonRole::AddCell));
        p.elements.push_back(B(32810, M("Items_Delete", "Delete"), 4, 4));
        p.elements.push_back(B(RibbonCmd::Properties, M("Items_Properties", "Properties"), 5, 5));
        p.elements.push_back(B(33777, M("MultiGraph", "Create Multigraph"), 13, 13));
        p.elements.push_back(B(33387, M("ResetViewParam", "Reset User Graph Settings"), 24, 24));
        // The button and its first sub-item share id 33897, so both send the same command. An id
        // is therefore not unique among the actions, and a lookup by id yields just the first
        // match.
        p.elements.push_back(B(33897, C("Confirm", "Confirm"), 22, 22,
                               {S(33897, C("Confirm", "Confirm"), 22), S(33899, C("ConfirmCancel", "Remove confirmation"), 22),
                                S(33901, C("ConfirmUndo", "Undo confirmation"), 22)}));
        // The single sub-item has a different id from the button, so the button's own command is
        // not repeated in its menu.
        p.elements.push_back(B(33879, M("NextMachine", "Next Machine"), 20, 20, {S(33965, C("DateInt", "Date interval"), 23)}));
        p.elements.push_back(B(33880, M("NextMeasPoint", "Next Point"), 21, 21));
        // This has the same text as the sub-item of Next Machine but is a separate command: 33963
        // here, 33965 there. Tell them apart by id, not by text.
        p.elements.push_back(Check(33963, C("DateInt", "Date interval")));
        p.elements.push_back(Check(33882, M("AutoGenItmSum", "Summary")));
        tree.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("Edit", "Edit"), {}};
        p.elements.push_back(B(57634, M("Edit_Copy", "Copy"), 7, 7));
        p.elements.push_back(B(57635, M("Edit_Cut", "Cut"), 8, 8));
        p.elements.push_back(B(57637, M("Edit_Paste", "Paste"), 9, 9));
        tree.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("TreeWindow", "Tree Window"), {}};
        p.elements.push_back(B(RibbonCmd::TileVertical, M("Graphs_Deploy", "Tile"), 19, 19,
                               {S(RibbonCmd::TileVertical, M("Graphs_Vertical", "Tile Vertical"), 19),
                                S(RibbonCmd::TileHorizontal, M("Graphs_Horizontal", "Tile Horizontal"), 18),
                                S(RibbonCmd::Cascade, M("Graphs_Cascade", "Cascade"), 17)}));
        tree.panels.push_back(std::move(p));
    }
    tabs.push_back(std::move(tree));

    RibbonTab graph{M("Graph", "Graph"), 381, 380, QChar('2'), {}};
    {
        RibbonPanel p{T("Cursors", "Cursor", "Cursor"), {}};
        p.elements.push_back(B(33229, M("Graph_CursorType", "Type"), 2, 2, {}, RibbonRole::CursorType));
        p.elements.push_back(B(33236, M("PeakJump", "Peak Jump"), 25, 25));
        p.elements.push_back(Check(33014, M("CursorAlign", "Lock")));
        p.elements.push_back(Check(33016, M("TimeAlign", "Align")));
        graph.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("Setup", "Setting"), {}};
        p.elements.push_back(B(33334, M("Graph_GraphType", "Graph Type"), 29, 29, {}, RibbonRole::GraphType));
        p.elements.push_back(B(32939, M("ViewUnit", "Y-Unit"), 11, 11));
        p.elements.push_back(B(33188, M("Setup_XUnit", "X-Unit"), 10, 10));
        // The button's id 33222 is not among its sub-items, and being non-zero it still counts as
        // a command of its own.
        p.elements.push_back(B(33222, M("Quantity", "Quantity"), 23, 23,
                               {S(33223, M("Acc", "Acceleration"), -1), S(33225, M("Vel", "Velocity"), -1),
                                S(33224, M("Disp", "Displacement"), -1)}));
        p.elements.push_back(B(33231, M("Set1X", "Enter Speed"), 24, 24));
        p.elements.push_back(B(33551, C("Grid", "Grid"), 31, 31,
                               {S(33551, T("GridType", "Comlete", "Horizontal + Vertical"), 31),
                                S(33549, T("GridType", "Horizontal", "Horizontal"), 36),
                                S(33550, T("GridType", "Vertical", "Vertical"), 35),
                                S(33544, T("GridType", "None", "None"), 34)}));
        // The button's id 33627 matches the second sub-item, Basic, not the first, Off. Code that
        // wants the entry equal to the button has to compare ids instead of taking the first one.
        p.elements.push_back(B(33627, M("BandView", "Band View"), 28, 28,
                               {S(33626, C("Off", "Off"), 37), S(33627, T("Bands", "ViewType_Basic", "Basic"), 28),
                                S(33628, T("Bands", "ViewType_WithLimits", "With Limits"), 38)}));
        p.elements.push_back(B(33691, M("ZoomDialog", "Zoom"), 12, 12));
        p.elements.push_back(B(RibbonCmd::AutoScale, M("Graph_AutoScale", "Auto Scale"), 27, 27));
        p.elements.push_back(B(33680, M("DataSelection", "Data Selection"), 32, 32));
        p.elements.push_back(Check(33352, M("Graphs_TrendLimits", "Trend Limits")));
        // The large image is -1, while the other buttons of this panel use one index for both
        // sizes. The Previous and Next buttons further down do the same.
        p.elements.push_back(B(33876, M("MinMaxGraph", "Min/Max Graph"), 39, -1));
        graph.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("Graphs", "Graphs"), {}};
        p.elements.push_back(B(32944, M("Graphs_Deploy", "Tile"), 14, 14,
                               {S(32944, M("Graphs_Tile", "Tile"), 14), S(32945, M("Graphs_Horizontal", "Tile Horizontal"), 15),
                                S(32946, M("Graphs_Vertical", "Tile Vertical"), 16),
                                S(32943, M("Graphs_Cascade", "Cascade"), 13)}));
        graph.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("Graph_Marks", "Labels"), {}};
        p.elements.push_back(B(33242, M("Graph_AddCursorMarks", "Add to Cursor"), 26, 26));
        p.elements.push_back(B(33179, M("Graph_ChangeLayer", "Change Group"), 18, 18));
        p.elements.push_back(B(33181, M("Graph_ScrollLine", "Scroll Lines"), 17, 17));
        p.elements.push_back(Check(33180, M("Graph_ShowMarks", "Display User")));
        graph.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{C("Tab", "Tab"), {}};
        p.elements.push_back(B(33886, C("Previous", "Previous"), 40, -1));
        p.elements.push_back(B(33887, C("Next", "Next"), 41, -1));
        graph.panels.push_back(std::move(p));
    }
    tabs.push_back(std::move(graph));

    RibbonTab report{M("Toolbar_Page", "Report"), 489, 488, QChar('3'), {}};
    {
        RibbonPanel p{M("Toolbar_Page", "Report"), {}};
        p.elements.push_back(B(33381, M("Page_New", "New"), 0, 0));
        p.elements.push_back(B(33379, M("Page_Open", "Open"), 1, 1));
        p.elements.push_back(B(33383, M("Page_Expand", "Expand"), 6, 6));
        p.elements.push_back(B(33392, M("Page_Save", "Save"), 3, 3));
        p.elements.push_back(B(33384, M("Page_SaveAs", "Save as Report"), 3, 3));
        p.elements.push_back(B(33525, M("Page_SaveAsTemplate", "Save as Template"), 12, 12));
        p.elements.push_back(B(33382, M("Page_Print", "Print"), 5, 5));
        p.elements.push_back(B(33397, M("Page_Rename", "Rename"), 7, 7));
        p.elements.push_back(B(33385, M("Page_Close", "Close"), 2, 2));
        p.elements.push_back(B(33380, M("Page_Delete", "Delete"), 4, 4));
        report.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("Page_Add", "Add"), {}};
        p.elements.push_back(B(33212, M("Page_EditBox", "Text"), 8, 8));
        p.elements.push_back(B(33213, M("Page_TimeBox", "Time"), 9, 9));
        p.elements.push_back(B(33350, M("Page_Image", "Image"), 10, 10));
        // Id 0 means the button has no command of its own; the three sub-items carry the commands.
        // It relies on that list being non-empty, because OpensMenuOnly returns false for an
        // element without sub-items even when its id is 0.
        p.elements.push_back(B(0, M("Page_Report", "Report"), 11, 11,
                               {S(33360, M("Page_Rep_Alarm", "Alarms"), -1), S(33359, M("Page_Rep_Structure", "Structure"), -1),
                                S(33374, M("Page_Rep_Basic", "Basic"), -1)}));
        report.panels.push_back(std::move(p));
    }
    tabs.push_back(std::move(report));

    RibbonTab route{M("Route", "Route"), 383, 382, QChar('4'), {}};
    {
        RibbonPanel p{M("Route", "Route"), {}};
        p.elements.push_back(B(32851, M("Route_New", "New"), 0, 0));
        p.elements.push_back(B(32852, M("Route_Delete", "Delete"), 1, 1));
        p.elements.push_back(B(32856, M("Route_Rename", "Rename"), 2, 2));
        p.elements.push_back(B(32855, M("Route_DeleteItems", "Delete Items"), 3, 3));
        route.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("Instrument", "Instrument"), {}};
        // These four captions are fixed text and have no language key, unlike the unit button on
        // the next tab, which has one in the Common section.
        p.elements.push_back(B(32867, Fixed("K8100 Sondo M"), 5, 5));
        p.elements.push_back(B(32868, Fixed("K8110 Slick"), 5, 5));
        p.elements.push_back(B(32866, Fixed("K6100 ZR7 Pro"), 6, 6));
        p.elements.push_back(B(32865, Fixed("K6200 ZR8 Pro"), 4, 4));
        route.panels.push_back(std::move(p));
    }
    tabs.push_back(std::move(route));

    RibbonTab online{M("Online", "Online"), 567, 564, QChar('5'), {}};
    {
        RibbonPanel p{M("DataCollect", "Data Collection"), {}};
        p.elements.push_back(B(33837, C("Start", "Start"), 0, 0));
        p.elements.push_back(B(33838, C("Stop", "Stop"), 1, 1));
        online.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{C("InstrUnits", "Units"), {}};
        p.elements.push_back(B(33867, C("K2316", "K2316"), 2, 2));
        online.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{C("Refresh", "Refresh"), {}};
        p.elements.push_back(B(33923, M("Manual", "Manual"), 3, 3));
        // The role lets other code reach this check box through FindRoleAction without knowing its
        // id.
        p.elements.push_back(Check(RibbonCmd::AutoRefresh, M("Auto", "Auto"), RibbonRole::AutoRefresh));
        online.panels.push_back(std::move(p));
    }
    tabs.push_back(std::move(online));

    RibbonTab tools{M("Tools", "Tools"), 385, 384, QChar('6'), {}};
    {
        RibbonPanel p{M("Setup", "Setting"), {}};
        p.elements.push_back(B(32858, M("Sensors", "Sensors"), 9, 9));
        p.elements.push_back(B(32907, M("Bearings", "Bearings"), 10, 10));
        p.elements.push_back(B(33161, M("Alerts", "Alarms"), 12, 12));
        p.elements.push_back(B(33326, M("SettingIcons", "Icons"), 11, 11));
        p.elements.push_back(B(32863, M("Settings", "Globals"), 2, 2));
        p.elements.push_back(B(RibbonCmd::Shortcuts, M("Shortcut", "Shortcuts"), 3, 3));
        tools.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{M("Tools", "Tools"), {}};
        p.elements.push_back(B(33506, C("Compress", "Compress"), 14, 14));
        tools.panels.push_back(std::move(p));
    }
    {
        RibbonPanel p{C("UserAccnts", "User Permissions"), {}};
        p.elements.push_back(B(33928, C("Manage", "Manage"), 16, 16));
        p.elements.push_back(B(33931, C("LogIn", "Log in"), 17, 17));
        p.elements.push_back(B(33932, C("LogOut", "Log out"), 18, 18));
        tools.panels.push_back(std::move(p));
    }
    tabs.push_back(std::move(tools));

    RibbonTab help{M("TabCptHelp", "Help"), 473, 472, QChar('7'), {}};
    {
        RibbonPanel p{M("SecCptHelp", "Help"), {}};
        p.elements.push_back(B(RibbonCmd::Help, M("BtnCptHelp", "Help"), 1, 1));
        p.elements.push_back(B(RibbonCmd::About, M("BtnCptAbout", "About"), 0, 0));
        p.elements.push_back(B(33671, M("BtnCptUpdate", "Update"), 3, 3));
        help.panels.push_back(std::move(p));
    }
    tabs.push_back(std::move(help));
    return tabs;
}

} // namespace

// An element without sub-items is never menu-only. With sub-items, either id 0 (the Report button
// of the Add panel) or the AddCell role is enough. The Grid button has sub-items but also id 33551
// and no role, so the result is false.
bool OpensMenuOnly(const RibbonElement& element)
{
    return !element.subItems.empty() && (element.id == 0 || element.role == RibbonRole::AddCell);
}

// The layout is built on the first call, and later calls return the same object, so references and
// pointers into it stay valid until the program ends. It stores text keys with their English text,
// not translated strings.
const std::vector<RibbonTab>& GetRibbonLayout()
{
    static const std::vector<RibbonTab> layout = MakeLayout();
    return layout;
}

// Row order is menu order, and neither number follows it: the second column runs 1, 2, 9, 10 and
// has no 3 or 11. Find a row by comparing values, never by computing a position from an id.
const std::vector<AddCellCommand>& GetAddCellCommands()
{
    static const std::vector<AddCellCommand> commands = {
        {32886, 1, T("DataType", "Wideband", "Wideband")},     {32902, 2, T("DataType", "Env_Wideband", "Demod-Wideband")},
        {32890, 9, T("DataType", "Time", "Time")},             {32904, 10, T("DataType", "Env_Time", "Demod-Time")},
        {32888, 7, T("DataType", "Spec", "Spectrum")},         {32903, 8, T("DataType", "Env_Spec", "Demod-Spectrum")},
        {32895, 6, T("DataType", "Speed", "Speed")},           {32894, 4, T("DataType", "DC", "DC")},
        {32897, 13, T("DataType", "Order", "Order")},          {32896, 15, T("DataType", "KRYL", "KRYL")},
        {32905, 5, T("DataType", "SMAX", "Smax")},             {33775, 16, T("DataType", "Record", "Record")},
        {32892, 12, T("DataType", "Orbit", "Orbit")},          {32898, 14, T("DataType", "APS", "APS")},
        {32900, 17, T("DataType", "Centerline", "Centerline")}, {33843, 18, T("DataType", "PhaseShift", "Phase Shift")},
    };
    return commands;
}

// The layout leaves the CursorType button without sub-items; this list has the type that
// SetSubItems takes. Images do not identify an entry, since Sideband and Periodic both use 9.
const std::vector<RibbonSubItem>& GetDefaultCursorItems()
{
    static const std::vector<RibbonSubItem> items = {
        S(33555, T("Cursors", "None", "None"), 0),          S(33556, T("Cursors", "Simple", "Single"), 1),
        S(33579, T("Cursors", "Harmonic", "Harmonic"), 8),  S(33572, T("Cursors", "SideBand", "Sideband"), 9),
        S(33574, T("Cursors", "DeltaRMS", "Delta RMS"), 4), S(33576, T("Cursors", "DeltaMax", "Delta Max"), 5),
        S(33578, T("Cursors", "Band", "Band"), 19),         S(33697, T("Cursors", "Periodic", "Periodic"), 9),
        S(33700, T("Cursors", "Delta0P", "Delta 0 - P"), 6), S(33701, T("Cursors", "DeltaPP", "Delta P - P"), 7),
    };
    return items;
}

const std::vector<RibbonSubItem>& GetDefaultGraphTypeItems()
{
    // The static list keeps this pointer in its entries. That is sound because it points to a
    // string literal, which outlives the local variable.
    const char* g = "GraphViewType";
    // The ids have gaps and are not strictly ascending (33819 comes before 33818), and seven
    // entries share image 7, so only the id tells entries apart.
    static const std::vector<RibbonSubItem> items = {
        S(33734, T(g, "Amplitude", "Amplitude"), 0),
        S(33736, T(g, "AmplitudePhase", "Amplitude + Phase"), 1),
        S(33740, T(g, "AmplitudeTrend", "Amplitude + Trend"), 8),
        S(33741, T(g, "AmplitudeStacked", "Amplitude Stacked"), 9),
        S(33742, T(g, "Waterfall", "Waterfall"), 4),
        S(33796, T(g, "Orbit", "Orbit"), 5),
        S(33803, T(g, "SignalA", "Time A"), 19),
        S(33804, T(g, "SignalB", "Time B"), 9),
        S(33805, T(g, "SignalAB", "A B"), 6),
        S(33807, T(g, "OrbitAB", "Orbit A B"), 7),
        S(33812, T(g, "AmpPhsSpd_Time", "Amplitude Phase Speed / Time"), 7),
        S(33816, T(g, "AmpPhs_Time", "Amplitude Phase / Time"), 7),
        S(33819, T(g, "AmpPhs_Speed", "Amplitude Phase / Speed"), 7),
        S(33818, T(g, "Amp_Speed", "Amplitude / Speed"), 7),
        S(33821, T(g, "Polar", "Polar"), 7),
        S(33825, T(g, "AmplitudeSpectrum", "Amplitude + Spectrum "), 7),
    };
    return items;
}

// Gives the names consecutive command ids from kFirstRecentDbId, in the order received: the third
// name gets kFirstRecentDbId + 2. RecentDatabaseIndex reverses this, so the two must keep the same
// numbering.
std::vector<DatabaseListEntry> BuildDatabaseList(const std::vector<QString>& names)
{
    std::vector<DatabaseListEntry> entries;
    const int count = int(names.size());
    // A count outside the limits gives an empty list, not a shortened one: one name too many and
    // nothing is listed.
    if (count < kMinListedDbs || count > kMaxListedDbs)
        return entries;
    // The second condition keeps ids inside the reserved range even if kMaxListedDbs were raised
    // beyond it; names past the last id would then be left out.
    for (int i = 0; i < count && kFirstRecentDbId + i <= kLastRecentDbId; ++i)
        entries.push_back(DatabaseListEntry{kFirstRecentDbId + i, names[size_t(i)]});
    return entries;
}

// With 5 entries the result is 5. With no entries and 40 registered databases it is 40, so a
// positive result does not prove that a list was built; check the entries for that.
int DatabaseListResult(const std::vector<DatabaseListEntry>& entries, int registeredCount)
{
    return entries.empty() ? registeredCount : int(entries.size());
}

// Turns a command id back into a position in the database list, or -1. With 3 registered databases
// kFirstRecentDbId + 2 gives 2; with only 2 registered the same id gives -1, which covers a menu
// entry that outlived its database.
int RecentDatabaseIndex(int commandId, int registeredCount)
{
    // Testing the range first guarantees that the index below is not negative, so only its upper
    // end remains to be checked.
    if (commandId < kFirstRecentDbId || commandId > kLastRecentDbId)
        return -1;
    const int index = commandId - kFirstRecentDbId;
    return index < registeredCount ? index : -1;
}

// The names are plain English literals without language keys. In Qt menu text an ampersand marks
// the next letter as the access key and is not drawn, so strip it before showing or comparing a
// name elsewhere.
const std::vector<LookEntry>& GetLookEntries()
{
    static const std::vector<LookEntry> looks = {
        {215, "Office 2007 (&Blue Style)"}, {217, "Office 2007 (&Silver Style)"}, {218, "Office 2007 (&Aqua Style)"},
        {219, "Win&dows 7"},               {206, "Office XP"},
    };
    return looks;
}

// The five single letters repeat ids from GetDefaultCursorItems, so a changed cursor id must be
// changed in both places. The letter need not match the caption's first letter: B is 33572,
// Sideband, not the entry called Band.
const std::vector<ShortcutEntry>& GetFrameShortcuts()
{
    static const std::vector<ShortcutEntry> keys = {
        {"D", 33574},      {"H", 33579},      {"N", 33555},      {"B", 33572},      {"S", 33556},
        {"Ctrl+P", RibbonCmd::PeakJumpSpectrum}, {"F1", RibbonCmd::Help}, {"Ctrl+E", RibbonCmd::Properties},
        {"Ctrl+F", RibbonCmd::Filter}, {"Ctrl+A", RibbonCmd::AutoScale},
    };
    return keys;
}

// Shrinks from the right in two passes: first large to small, then to collapsed, stopping once the
// total fits. Take two panels of widths 300, 200 and 60. At 420 available, 600 drops to 500 and
// then 400, so both are small. At 300, the right one also collapses, giving 260. If everything is
// collapsed and still too wide, the sizes are returned anyway, so the caller must cope with the
// overflow. No panels gives an empty result.
std::vector<RibbonPanelSize> FitRibbonPanels(const std::vector<RibbonPanelWidths>& panels, int available)
{
    std::vector<RibbonPanelSize> sizes(panels.size(), RibbonPanelSize::Large);
    std::vector<int> widths;
    int total = 0;
    for (const RibbonPanelWidths& p : panels) {
        widths.push_back(p.large);
        total += p.large;
    }
    // The index is compared before it is decremented, so the body sees the last panel down to 0
    // and the unsigned value is never used after wrapping. A total equal to the available width
    // counts as fitting.
    for (size_t i = panels.size(); i-- > 0 && total > available;) {
        // A panel whose small form saves nothing stays large, so it does not lose its large
        // buttons for no gain. Its entry in widths then remains the large width.
        if (panels[i].small < widths[i]) {
            // The saving must be taken from the total before the stored width is overwritten, or
            // the difference would be zero.
            total -= widths[i] - panels[i].small;
            widths[i] = panels[i].small;
            sizes[i] = RibbonPanelSize::Small;
        }
    }
    // Starts again from the right, and only if small panels were not enough. Comparing with the
    // current width lets a panel that skipped the small step go straight from large to collapsed.
    for (size_t i = panels.size(); i-- > 0 && total > available;) {
        if (panels[i].collapsed < widths[i]) {
            total -= widths[i] - panels[i].collapsed;
            widths[i] = panels[i].collapsed;
            sizes[i] = RibbonPanelSize::Collapsed;
        }
    }
    return sizes;
}
