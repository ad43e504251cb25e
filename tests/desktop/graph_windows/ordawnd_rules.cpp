// The order-analysis window's menu as data and what its record keys make
// automatic and request.
#include "graph_windows/OrdAWndRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Flattens one menu level so that a whole menu can be compared in a single EXPECT_EQ. Separators
// become "-", and submenus are not entered, so a change inside one goes unnoticed here.
std::vector<std::string> Texts(const std::vector<GraphMenuItem>& items)
{
    std::vector<std::string> texts;
    for (const GraphMenuItem& item : items)
        texts.push_back(item.separator ? std::string("-") : item.text.toStdString());
    return texts;
}

// Searches the top level only and returns the first match, or null, which callers must assert on
// before dereferencing. The result points into the menu's own items, so the menu has to stay alive
// in a local while it is used.
const GraphMenuItem* Submenu(const CGraphMenu& menu, const char* text)
{
    for (const GraphMenuItem& item : menu.Items()) {
        if (item.text == QLatin1String(text))
            return &item;
    }
    return nullptr;
}

// The ids whose item carries a check mark, through the submenus.
void Checked(const std::vector<GraphMenuItem>& items, std::vector<int>& ids)
{
    for (const GraphMenuItem& item : items) {
        // The parent's id goes in before those of its submenu, so the ids come out in menu order
        // and the expected lists depend on that order.
        if (item.checked)
            ids.push_back(item.id);
        Checked(item.submenu, ids);
    }
}

// Baseline state with records loaded and no overlay set, from which each test changes just the
// fields it is about. View type 2 matches the second graph type, whose id 33736 is the first check
// expected in the checks test.
OrdAMenuState FullState()
{
    OrdAMenuState s;
    s.hasRecords = true;
    s.graphTypes = {{QStringLiteral("Amplitude"), 1, 33734, 29}, {QStringLiteral("Amplitude + Phase"), 2, 33736, 29}};
    s.viewType = 2;
    s.cursorTypes = {{QStringLiteral("None"), 0, 0, 0}, {QStringLiteral("Single"), 1, 0, 0}};
    return s;
}

TEST(OrdAMenu, EntriesByRecordsOverlayAndCanvas)
{
    const std::vector<std::string> full = {"Graph Type",     "Cursor", "Unit Y",     "Detect Type", "Order Type",
                                           "Sort By",        "Phase Type", "Grid",   "Export / Print",
                                           "Auto Scale",     "Scale Y", "Zoom",      "Data selection", "Labels",
                                           "Position",       "Close"};
    std::vector<std::string> noLabels = full;
    // Index 13 is "Labels", counted from zero in the list above. Adding or removing an entry
    // before it means adjusting this number.
    noLabels.erase(noLabels.begin() + 13);
    struct Case
    {
        const char* what;
        bool records;
        MenuOverlay overlay;
        bool waterfall;
        std::vector<std::string> texts;
    };
    // The second row fixes the precedence: without records the menu is Position and Close even
    // when the pointer is over a label. With records, an overlay replaces the full menu, and one
    // that is not a label leaves it empty.
    const Case cases[] = {
        {"no records", false, MenuOverlay::None, false, {"Position", "Close"}},
        {"no records over a label", false, MenuOverlay::UserLabel, false, {"Position", "Close"}},
        {"user label", true, MenuOverlay::UserLabel, false, {"Edit", "Delete"}},
        {"generated label", true, MenuOverlay::OtherLabel, false, {"Save as User"}},
        {"another overlay", true, MenuOverlay::Other, false, {}},
        {"no overlay", true, MenuOverlay::None, false, full},
        {"waterfall", true, MenuOverlay::None, true, noLabels},
    };
    for (const Case& c : cases) {
        // A fresh state per row keeps one case's overlay or waterfall flag from leaking into the
        // next.
        OrdAMenuState s = FullState();
        s.hasRecords = c.records;
        s.overlay = c.overlay;
        s.onWaterfall = c.waterfall;
        EXPECT_EQ(Texts(BuildOrdAWndMenu(s).Items()), c.texts) << c.what;
    }
    OrdAMenuState s = FullState();
    s.overlay = MenuOverlay::UserLabel;
    const CGraphMenu labelMenu = BuildOrdAWndMenu(s);
    EXPECT_EQ(labelMenu.Items()[0].id, 33566);
    EXPECT_EQ(labelMenu.Items()[1].id, 33564);
    // A default state yields the short menu of the "no records" case, so item 0 is Position and
    // item 1 is Close.
    const CGraphMenu position = BuildOrdAWndMenu(OrdAMenuState());
    std::vector<int> ids;
    for (const GraphMenuItem& item : position.Items()[0].submenu)
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int>{33396, 33761, 33763, 33764}));
    EXPECT_EQ(position.Items()[1].id, 33581);
}

TEST(OrdAMenu, SecondAddLabelOnlyWithTheCursorShown)
{
    struct Case
    {
        int cursor;
        std::vector<int> ids;
    };
    // The two lists differ only by id 33639, which appears in second place once the cursor type is
    // 1 and is absent for type 0.
    const Case cases[] = {
        {0, {33560, 33657, 0, 33641, 0, 33643, 33645, 33653}},
        {1, {33560, 33639, 33657, 0, 33641, 0, 33643, 33645, 33653}},
    };
    for (const Case& c : cases) {
        OrdAMenuState s = FullState();
        s.cursorType = c.cursor;
        const CGraphMenu menu = BuildOrdAWndMenu(s);
        const GraphMenuItem* labels = Submenu(menu, "Labels");
        ASSERT_NE(labels, nullptr);
        std::vector<int> ids;
        for (const GraphMenuItem& item : labels->submenu)
            ids.push_back(item.id);
        EXPECT_EQ(ids, c.ids) << c.cursor;
    }
}

// Passes raw settings through the helpers that settle on an effective value, then checks that the
// menu ticks exactly the matching entries. Where a helper takes two arguments, the second is the
// user's setting, used when the first is out of range: detect type 9 with user value 3 gives 3.
TEST(OrdAMenu, ChecksFollowTheEffectiveSettings)
{
    OrdAMenuState s = FullState();
    s.viewType = 2;
    s.cursorType = 1;
    s.detectType = OrdAMenuDetectType(9, 3);   // outside 1..7: the user's
    s.orderType = MenuOrderType(0, 1);         // the user's ascending
    s.sortKey = MenuSortKey(7);                // time
    s.phaseType = OrdAMenuPhaseType(0, 2);     // the user's -180..180
    s.grid = MenuGrid(0);                      // both
    s.scaleType = MenuScaleType(2);            // fixed
    s.labelsShown = true;
    s.displayLabel = OrdAMenuDisplayLabel(4);  // gear
    std::vector<int> ids;
    Checked(BuildOrdAWndMenu(s).Items(), ids);
    // In menu order, from the graph type down to the Labels submenu, which supplies the last two
    // ids, 33641 and 33645.
    EXPECT_EQ(ids, (std::vector<int>{33736, 33556, 33602, 33610, 33617, 33744, 33551, 33708, 33641, 33645}));
    EXPECT_EQ(OrdAMenuDisplayLabel(7), 0);
    EXPECT_EQ(OrdAMenuDisplayLabel(1), 0);
    EXPECT_EQ(OrdAMenuPhaseType(5, 7), 1);
    EXPECT_EQ(OrdAMenuDetectType(7, 1), 7);
    const CGraphMenu menu = BuildOrdAWndMenu(s);
    const GraphMenuItem* output = Submenu(menu, "Export / Print");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->submenu.back().id, 33794);
}

TEST(OrdAKeys, RecordAndCellStepsRequestAsTheModeNeeds)
{
    struct Case
    {
        int mode;
        bool shift;
        int cells;
        bool fixed;
        OrdAStepEffect effect;
    };
    // Rows one and two differ only in the fixed flag, which clears the first member of the effect.
    // Mode 4 gives 5 as the last member for a single cell or with shift held, but for two cells
    // without shift it gives the same effect as mode 1.
    const Case cases[] = {
        {1, false, 1, false, {true, true, 2}},
        {1, false, 1, true, {false, true, 2}},
        {3, false, 1, false, {true, true, 2}},
        {6, false, 1, false, {true, true, 2}},
        {4, false, 1, false, {false, true, 5}},
        {4, false, 2, false, {true, true, 2}},
        {5, false, 1, false, {false, false, 0}},
        {2, true, 2, false, {true, true, 2}},
        {3, true, 2, false, {false, false, 2}},
        {5, true, 2, false, {false, false, 2}},
        {4, true, 2, false, {false, true, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrdAKeyStepEffect(c.mode, c.shift, c.cells, c.fixed), c.effect)
            << c.mode << " shift " << c.shift << " cells " << c.cells;
}

} // namespace
