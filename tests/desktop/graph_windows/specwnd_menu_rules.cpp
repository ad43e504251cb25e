// The spectrum window's context menu as data: which menu a right click gets,
// the order of the full menu and the items whose presence, id, enable or tick
// follow the window's state.
#include "graph_windows/SpecCursorRules.h"
#include "graph_windows/SpecMenuRules.h"
#include "graph_windows/SpecWndRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The common starting point of the menu rows: several records, a current one, labels and a record
// speed. Each row then changes only what it is about, so a new default here shifts the
// expectations of all rows that rely on it.
SpecMenuState FullState()
{
    SpecMenuState s;
    s.hasRecords = true;
    SpecRecordState records;
    records.multipleRecords = true;
    records.hasCurrent = true;
    // The type lists are built by the same functions that the window rules and cursor rules tests
    // check, so the menu is tried with real entries. The record flags must be set before this
    // call, as the list is made from them.
    s.graphTypes = SpecGraphTypeList(records);
    s.cursorTypes = SpecCursorTypeList();
    s.hasLabels = true;
    s.recordHasSpeed = true;
    return s;
}

// Joins the texts of the top level only, without going into submenus, so a row can compare the
// order of the whole menu in one string.
std::string TopLevel(const CGraphMenu& menu)
{
    std::string text;
    for (const GraphMenuItem& item : menu.Items()) {
        if (!text.empty())
            text += '|';
        text += item.text.toStdString();
    }
    return text;
}

// One looked-up item: absent, or present with its enable and tick.
struct Item
{
    int id;
    // When this is false the enable and tick below are not looked at, since there is no item to
    // read them from.
    bool present;
    bool enabled = true;
    bool checked = false;
};

TEST(SpecMenuRules, MenuFollowsTheWindowsState)
{
    const std::string full = "Graph Type|Cursor|Peak Jump|Enter speed|Unit Y|Unit X|Axe Y Type|Axe X Type|"
                             "Detect Type|Order Type|Sort By|Phase Type|Grid|Bands|Export / Print|Auto Scale|"
                             "Scale Y|Zoom|Data selection|Labels|Position|Close";
    // The same order as the full menu with "Labels" left out. An item added to one string usually
    // has to be added to the other, and to the trend mode row, which spells out its own.
    const std::string noLabels = "Graph Type|Cursor|Peak Jump|Enter speed|Unit Y|Unit X|Axe Y Type|Axe X Type|"
                                 "Detect Type|Order Type|Sort By|Phase Type|Grid|Bands|Export / Print|Auto Scale|"
                                 "Scale Y|Zoom|Data selection|Position|Close";
    struct Row
    {
        const char* name;
        // Gets a fresh full state and edits it in place; an empty function, as in the row without
        // a cursor, tests the full state itself.
        std::function<void(SpecMenuState&)> change;
        std::string top; // empty: not compared
        std::vector<Item> items;
    };
    // An item can be missing or merely disabled, and the rows keep these apart. Without a cursor
    // 33604 is present but disabled, and a harmonic cursor enables it. The label items 33560 and
    // 33639 replace each other instead: the first exists without a cursor, the second with one.
    const Row rows[] = {
        {"no records", [](SpecMenuState& s) { s.hasRecords = false; }, "Close|Position",
         {{33396, true}, {33764, true}, {33734, false}}},
        {"user label", [](SpecMenuState& s) { s.overlay = SpecMenuOverlay::UserLabel; }, "Edit|Delete",
         {{33566, true}, {33564, true}, {33655, false}}},
        {"generated label", [](SpecMenuState& s) { s.overlay = SpecMenuOverlay::OtherLabel; }, "Save as User",
         {{33655, true}}},
        {"no cursor: add label at the point, no peak jump, no export outside the trend mode",
         [](SpecMenuState&) {}, full,
         {{33560, true}, {33639, false}, {33604, true, false}, {33794, false}, {33555, true, true, true},
          {33578, true, false}, {33592, true, true, true}, {33854, true, true, true}, {33611, true, true, true},
          {33617, true, true, true}, {33745, true, true, true}, {33551, true, true, true}, {33627, true, true, true},
          {33707, true, true, true}, {33606, true, true}}},
        {"a cursor: add label at the cursor, peak jump",
         [](SpecMenuState& s) { s.cursorType = kSpecCursorHarmonic; }, full,
         {{33639, true}, {33560, false}, {33604, true, true}, {33579, true, true, true}}},
        {"band cursor: no peak jump", [](SpecMenuState& s) {
             s.cursorType = kSpecCursorBand;
             // Without bands in the cell the band type 33578 is disabled, as the row without a
             // cursor shows, so this is set along with the cursor type to get it enabled and
             // ticked.
             s.cellHasBands = true;
         }, full, {{33604, true, false}, {33578, true, true, true}}},
        {"waterfall shows no labels", [](SpecMenuState& s) {
             s.mode = 4;
             // The mode and the label flag are separate inputs, so the row takes the flag from the
             // rule for mode 4 rather than setting it by hand.
             s.hasLabels = SpecHasLabels(4);
         }, noLabels, {{33742, true, true, true}, {33560, false}}},
        {"a band under the point: no labels", [](SpecMenuState& s) { s.overlay = SpecMenuOverlay::Other; }, noLabels,
         {}},
        {"trend mode with a band cursor and its legend",
         [](SpecMenuState& s) {
             // "Legend Position" appears only when three things hold together: mode 3, a band
             // cursor and a shown legend. The two rows after this one each drop one of them, the
             // cursor type and then the mode, and expect 33809 to be absent.
             s.mode = 3;
             s.cursorType = kSpecCursorBand;
             s.cellHasBands = true;
             s.bandLegend = true;
             s.legendPos = 1;
         },
         "Graph Type|Cursor|Peak Jump|Enter speed|Unit Y|Unit X|Axe Y Type|Axe X Type|Detect Type|Order Type|"
         "Sort By|Phase Type|Grid|Bands|Export / Print|Auto Scale|Scale Y|Zoom|Data selection|Labels|"
         "Legend Position|Position|Close",
         {{33794, true}, {33792, true, true, true}, {33809, true, true, false}}},
        {"trend mode, legend but a single cursor", [](SpecMenuState& s) {
             s.mode = 3;
             s.cursorType = kSpecCursorSingle;
             s.bandLegend = true;
         }, full, {{33794, true}, {33809, false}}},
        {"band cursor outside the trend mode", [](SpecMenuState& s) {
             s.cursorType = kSpecCursorBand;
             s.bandLegend = true;
         }, full, {{33809, false}}},
        {"orders: no speed to enter", [](SpecMenuState& s) { s.axisXUnit = 5; }, "",
         {{33606, true, false}, {33595, true, true, true}, {33592, true, true, false}}},
        {"no record speed: no orders", [](SpecMenuState& s) { s.recordHasSpeed = false; }, "",
         {{33595, true, false}}},
        {"ticks follow the settings",
         [](SpecMenuState& s) {
             // All settings are changed at once, which works because each has its own group of
             // items. The tick moves within a group: 33854, ticked in the unchanged state, must
             // lose it while 33855 has it.
             s.axisYType = 3;
             s.axisXType = 2;
             s.detectType = 3;
             s.orderType = 1;
             s.sortBy = 3;
             s.phaseType = 2;
             s.grid = 1;
             s.bandViewType = 1;
             s.scaleType = 2;
             s.userLabelsShown = true;
             s.labelLayer = 6;
             // The unit also decides whether a speed can be entered: with 5 in the row for orders,
             // 33606 is disabled and 33595 is ticked, whereas 4 ticks 33593.
             s.axisXUnit = 4;
         },
         full,
         {{33855, true, true, true}, {33854, true, true, false}, {33850, true, true, true}, {33602, true, true, true},
          {33610, true, true, true}, {33618, true, true, true}, {33744, true, true, true}, {33544, true, true, true},
          {33626, true, true, true}, {33708, true, true, true}, {33641, true, true, true}, {33779, true, true, true},
          {33652, true, true, false}, {33593, true, true, true}}},
    };
    for (const Row& row : rows) {
        // Built anew for every row, so that no change leaks into the next one.
        SpecMenuState state = FullState();
        row.change(state);
        const CGraphMenu menu = BuildSpecMenu(state);
        if (!row.top.empty()) {
            EXPECT_EQ(TopLevel(menu), row.top) << row.name;
        }
        for (const Item& item : row.items) {
            const GraphMenuItem* found = menu.Find(item.id);
            // A wrong presence stops the whole test, not just this row, because the checks below
            // would otherwise read through a null pointer.
            ASSERT_EQ(found != nullptr, item.present) << row.name << ": " << item.id;
            // An item that is rightly absent passes the assert with a null pointer, so it has to
            // be skipped here.
            if (!found)
                continue;
            EXPECT_EQ(found->enabled, item.enabled) << row.name << ": " << item.id;
            EXPECT_EQ(found->checked, item.checked) << row.name << ": " << item.id;
        }
    }
}

TEST(SpecMenuRules, StoredSettingsOutsideTheirRangeFallBack)
{
    struct Row
    {
        int stored;
        int lo;
        int hi;
        int user;
        int effective;
    };
    // Both limits belong to the range: 3 in 1 to 3 stands, while 0 and 4 give way to the user's 2.
    const Row rows[] = {
        {3, 1, 3, 2, 3}, {0, 1, 3, 2, 2}, {4, 1, 3, 2, 2}, {-1, 1, 2, 1, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SpecSetting(r.stored, r.lo, r.hi, r.user), r.effective) << r.stored;
    // The label layer: 2 to 6 stand, anything else is the user's (0 off).
    EXPECT_EQ(SpecLabelLayerSetting(1, 0), 0);
    EXPECT_EQ(SpecLabelLayerSetting(7, 3), 3);
    // A valid stored layer wins even when the user's own setting is off.
    EXPECT_EQ(SpecLabelLayerSetting(2, 0), 2);
}

} // namespace
