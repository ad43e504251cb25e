/*
 * Compares the tables behind the ribbon (tabs, panels, elements, drop-downs, shortcuts, looks and
 * icon names) with expected values written out here, without making a ribbon widget. Text and Key
 * turn a text reference into plain strings, and Flatten turns a panel into rows built from them,
 * so a mismatch prints readably. Further tests call the functions that work on such data: the
 * limits of the database list, the choice between command and drop-down, and the fitting of panels
 * to a width. The expected tables go by position, so moving, adding or removing an entry in the
 * layout means changing them too.
 */
#include "app/IconTheme.h"
#include "app/RibbonLayout.h"
#include "settings/StrManager.h"
#include "settings/StrSections.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A null english pointer becomes an empty string, because building a std::string from a null
// pointer is undefined behaviour.
std::string Text(const TextRef& t)
{
    return t.english ? t.english : "";
}

// Gives a text an identity that can be compared: "Menu/Tree" for one looked up by section and key,
// "=" plus the English words for a fixed one. The "=" keeps the two kinds apart, so a text that
// changes from translated to fixed fails the comparison even when its English words stay the same.
// Null parts count as empty, so a reference with neither section nor key gives "/".
std::string Key(const TextRef& t)
{
    if (t.fixed)
        return "=" + Text(t);
    return std::string(t.section ? t.section : "") + "/" + (t.key ? t.key : "");
}

TEST(RibbonLayout, SevenTabsInOrderWithStripsAndKeyTips)
{
    struct TabCase
    {
        const char* key;
        const char* text;
        int small, large;
        char tip;
        std::vector<std::string> panels;
    };
    // Rows stand in tab order and are matched by index. The panel keys are in order as well, so
    // two swapped panels fail just as a missing one does.
    const TabCase expected[] = {
        {"Menu/Tree", "Tree", 387, 386, '1', {"Menu/Tree", "Menu/Items", "Menu/Edit", "Menu/TreeWindow"}},
        {"Menu/Graph", "Graph", 381, 380, '2', {"Cursors/Cursor", "Menu/Setup", "Menu/Graphs", "Menu/Graph_Marks", "Common/Tab"}},
        {"Menu/Toolbar_Page", "Report", 489, 488, '3', {"Menu/Toolbar_Page", "Menu/Page_Add"}},
        {"Menu/Route", "Route", 383, 382, '4', {"Menu/Route", "Menu/Instrument"}},
        {"Menu/Online", "Online", 567, 564, '5', {"Menu/DataCollect", "Common/InstrUnits", "Common/Refresh"}},
        {"Menu/Tools", "Tools", 385, 384, '6', {"Menu/Setup", "Menu/Tools", "Common/UserAccnts"}},
        {"Menu/TabCptHelp", "Help", 473, 472, '7', {"Menu/SecCptHelp"}},
    };
    const std::vector<RibbonTab>& tabs = GetRibbonLayout();
    // Must stop the test when it fails: the loop runs over the layout's tabs and indexes expected
    // with the same number, so an extra tab would read past the array.
    ASSERT_EQ(tabs.size(), std::size(expected));
    for (size_t i = 0; i < tabs.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(Key(tabs[i].text), expected[i].key);
        EXPECT_EQ(Text(tabs[i].text), expected[i].text);
        EXPECT_EQ(tabs[i].smallStrip, expected[i].small);
        EXPECT_EQ(tabs[i].largeStrip, expected[i].large);
        EXPECT_EQ(tabs[i].keyTip, QChar(expected[i].tip));
        std::vector<std::string> panels;
        for (const RibbonPanel& p : tabs[i].panels)
            panels.push_back(Key(p.text));
        EXPECT_EQ(panels, expected[i].panels);
    }
}

// Every element as "id text small/large", sub-items indented; compared with
// the layout table whole, per panel.
std::vector<std::string> Flatten(const RibbonPanel& panel)
{
    std::vector<std::string> rows;
    for (const RibbonElement& e : panel.elements) {
        const char kind = e.kind == RibbonElementKind::CheckBox ? 'C' : 'B';
        // A button's row ends with its image numbers, as in "B 32824 Menu/Tree_New New 0/0". A
        // check box's row stops after the text, as in "C 33159 Menu/Fastview Preview", so its
        // images are not compared here.
        rows.push_back(std::string(1, kind) + " " + std::to_string(e.id) + " " + Key(e.text) + " " + Text(e.text) +
                       (kind == 'B' ? " " + std::to_string(e.smallImage) + "/" + std::to_string(e.largeImage) : ""));
        for (const RibbonSubItem& s : e.subItems) {
            // Leaves out the data cell kinds, which have a test of their own below. The Add Data
            // Cell button therefore shows just its Templates entry in the expected rows, though
            // its drop-down holds 17.
            if (s.role == RibbonRole::AddCellKinds)
                continue;
            // Sub-items carry no kind letter and always show both images; -1 stands where there is
            // none. A sub-item may repeat its button's id: 33897 is both the Confirm button and
            // the first entry of its drop-down.
            rows.push_back("  " + std::to_string(s.id) + " " + Key(s.text) + " " + Text(s.text) + " " +
                           std::to_string(s.smallImage) + "/" + std::to_string(s.largeImage));
        }
    }
    return rows;
}

TEST(RibbonLayout, PanelsHoldTheirElementsWithIdsTextsAndImages)
{
    const std::vector<RibbonTab>& tabs = GetRibbonLayout();
    const std::vector<std::string> treePanel = {
        "B 32824 Menu/Tree_New New 0/0", "B 33747 Menu/Tree_Open Open 1/1", "B 33322 Menu/Tree_Close Close 16/16",
        "B 33339 Menu/Tree_OpenAll Expand All 10/10", "B 33340 Menu/Tree_CloseAll Collapse All 11/11",
        "B 33320 Menu/Items_Filtration Filter 15/15", "C 33159 Menu/Fastview Preview", "C 33163 Menu/Notes Notes",
        "C 33191 Menu/History Data List", "C 33325 Menu/DisplayIcons Icons", "C 33399 Menu/AdditInfo Extended"};
    EXPECT_EQ(Flatten(tabs[0].panels[0]), treePanel);
    const std::vector<std::string> items = {
        "B 32808 Menu/Items_TreeItem Add 2/2",
        "B 32809 Menu/Items_DataCell Add Data Cell 3/3",
        "  33504 Common/Templates Templates -1/-1",
        "B 32810 Menu/Items_Delete Delete 4/4",
        "B 32812 Menu/Items_Properties Properties 5/5",
        "B 33777 Menu/MultiGraph Create Multigraph 13/13",
        "B 33387 Menu/ResetViewParam Reset User Graph Settings 24/24",
        "B 33897 Common/Confirm Confirm 22/22",
        "  33897 Common/Confirm Confirm 22/-1",
        "  33899 Common/ConfirmCancel Remove confirmation 22/-1",
        "  33901 Common/ConfirmUndo Undo confirmation 22/-1",
        "B 33879 Menu/NextMachine Next Machine 20/20",
        "  33965 Common/DateInt Date interval 23/-1",
        "B 33880 Menu/NextMeasPoint Next Point 21/21",
        "C 33963 Common/DateInt Date interval",
        "C 33882 Menu/AutoGenItmSum Summary"};
    EXPECT_EQ(Flatten(tabs[0].panels[1]), items);
    const std::vector<std::string> window = {"B 33834 Menu/Graphs_Deploy Tile 19/19",
                                             "  33834 Menu/Graphs_Vertical Tile Vertical 19/-1",
                                             "  33833 Menu/Graphs_Horizontal Tile Horizontal 18/-1",
                                             "  33835 Menu/Graphs_Cascade Cascade 17/-1"};
    EXPECT_EQ(Flatten(tabs[0].panels[3]), window);
    const std::vector<std::string> labels = {
        "B 33242 Menu/Graph_AddCursorMarks Add to Cursor 26/26", "B 33179 Menu/Graph_ChangeLayer Change Group 18/18",
        "B 33181 Menu/Graph_ScrollLine Scroll Lines 17/17", "C 33180 Menu/Graph_ShowMarks Display User"};
    EXPECT_EQ(Flatten(tabs[1].panels[3]), labels);
    // The Report button has id 0: it has no command of its own, and the ids that can be run belong
    // to its three sub-items.
    const std::vector<std::string> addReport = {
        "B 33212 Menu/Page_EditBox Text 8/8", "B 33213 Menu/Page_TimeBox Time 9/9", "B 33350 Menu/Page_Image Image 10/10",
        "B 0 Menu/Page_Report Report 11/11", "  33360 Menu/Page_Rep_Alarm Alarms -1/-1",
        "  33359 Menu/Page_Rep_Structure Structure -1/-1", "  33374 Menu/Page_Rep_Basic Basic -1/-1"};
    EXPECT_EQ(Flatten(tabs[2].panels[1]), addReport);
    const std::vector<std::string> instruments = {"B 32867 =K8100 Sondo M K8100 Sondo M 5/5",
                                                  "B 32868 =K8110 Slick K8110 Slick 5/5",
                                                  "B 32866 =K6100 ZR7 Pro K6100 ZR7 Pro 6/6",
                                                  "B 32865 =K6200 ZR8 Pro K6200 ZR8 Pro 4/4"};
    EXPECT_EQ(Flatten(tabs[3].panels[1]), instruments);
    const std::vector<std::string> refresh = {"B 33923 Menu/Manual Manual 3/3", "C 33922 Menu/Auto Auto"};
    EXPECT_EQ(Flatten(tabs[4].panels[2]), refresh);
    const std::vector<std::string> help = {"B 33314 Menu/BtnCptHelp Help 1/1", "B 33315 Menu/BtnCptAbout About 0/0",
                                           "B 33671 Menu/BtnCptUpdate Update 3/3"};
    EXPECT_EQ(Flatten(tabs[6].panels[0]), help);

    // Element counts of every panel, so nothing is lost or doubled elsewhere.
    const std::vector<std::vector<size_t>> counts = {{11, 11, 3, 1}, {4, 12, 1, 4, 2}, {10, 4}, {4, 4}, {2, 1, 2},
                                                     {6, 1, 3},      {3}};
    // The counts also cover the panels not written out above, such as the 12 elements in the Graph
    // tab's second panel. They are indexed by tab, so a new tab needs a row of its own in this
    // table.
    for (size_t t = 0; t < tabs.size(); ++t) {
        std::vector<size_t> got;
        for (const RibbonPanel& p : tabs[t].panels)
            got.push_back(p.elements.size());
        EXPECT_EQ(got, counts[t]) << "tab " << t;
    }
}

TEST(RibbonLayout, AddCellEntriesFollowTheTemplatesEntry)
{
    // The position is fixed: first tab, second panel, second element, which is the button with id
    // 32809. The role check on the next line catches a layout in which another element has moved
    // there. A reference into the table is kept, so GetRibbonLayout has to return lasting storage.
    const RibbonElement& addCell = GetRibbonLayout()[0].panels[1].elements[1];
    ASSERT_EQ(addCell.role, RibbonRole::AddCell);
    // One Templates entry plus 16 data cell kinds. The fixed indices below, up to 16, rely on this
    // count, so the test stops here if it differs.
    ASSERT_EQ(addCell.subItems.size(), 17u);
    EXPECT_EQ(addCell.subItems[0].role, RibbonRole::Templates);
    const int ids[] = {32886, 32902, 32890, 32904, 32888, 32903, 32895, 32894,
                       32897, 32896, 32905, 33775, 32892, 32898, 32900, 33843};
    const int kinds[] = {1, 2, 9, 10, 7, 8, 6, 4, 13, 15, 5, 16, 12, 14, 17, 18};
    // Sub-item 0 is Templates, so command i belongs to sub-item i + 1. The last pair, for example,
    // is sub-item 17 with id 33843 and command 15 with kind 18.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(addCell.subItems[i + 1].id, ids[i]);
        EXPECT_EQ(GetAddCellCommands()[i].kind, kinds[i]);
        // The prefix "DataType/" is 9 characters long; the key after it is not compared.
        EXPECT_EQ(Key(addCell.subItems[i + 1].text).substr(0, 9), "DataType/");
    }
    EXPECT_EQ(Text(GetAddCellCommands()[15].name), "Phase Shift");
}

// A button whose own command does nothing opens its drop-down on any click;
// the others run their command and open the drop-down from the arrow.
TEST(RibbonLayout, ButtonsWithoutAnOwnCommandOpenTheirDropDownOnAnyClick)
{
    // Neither the id nor the presence of a drop-down settles the answer. Items_DataCell has a
    // nonzero id and still opens its menu only, while Confirm has a drop-down and still runs its
    // command. Tree_Open covers a button without sub-items.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Menu/Items_DataCell", true}, {"Menu/Page_Report", true},  {"Common/Confirm", false},
        {"Menu/Graphs_Deploy", false}, {"Menu/NextMachine", false}, {"Menu/Tree_Open", false},
    };
    for (const auto& [key, menuOnly] : cases) {
        // The first element with the key wins, as the loops run on without a break. The pointer is
        // used after them, so it must point into the lasting layout table and not into a copy.
        const RibbonElement* found = nullptr;
        for (const RibbonTab& tab : GetRibbonLayout())
            for (const RibbonPanel& panel : tab.panels)
                for (const RibbonElement& element : panel.elements)
                    if (!found && Key(element.text) == key)
                        found = &element;
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(OpensMenuOnly(*found), menuOnly) << key;
    }
}

TEST(RibbonLayout, DefaultDropDowns)
{
    std::vector<std::pair<int, int>> cursors;
    for (const RibbonSubItem& s : GetDefaultCursorItems())
        cursors.emplace_back(s.id, s.smallImage);
    // Pairs of id and small image in the order of the drop-down. Images may repeat: 33572 and
    // 33697 both use 9.
    const std::vector<std::pair<int, int>> expectedCursors = {{33555, 0}, {33556, 1}, {33579, 8}, {33572, 9},
                                                              {33574, 4}, {33576, 5}, {33578, 19}, {33697, 9},
                                                              {33700, 6}, {33701, 7}};
    EXPECT_EQ(cursors, expectedCursors);
    // Checked first with an assertion that ends the test, since front() and back() on an empty
    // vector are undefined.
    ASSERT_EQ(GetDefaultGraphTypeItems().size(), 16u);
    EXPECT_EQ(GetDefaultGraphTypeItems().front().id, 33734);
    EXPECT_EQ(GetDefaultGraphTypeItems().back().id, 33825);
    // The trailing space belongs to the expected text; trimming it on one side breaks the match.
    EXPECT_EQ(Text(GetDefaultGraphTypeItems().back().text), "Amplitude + Spectrum ");
}

TEST(RibbonLayout, DatabaseListLimits)
{
    auto names = [](int n) {
        std::vector<QString> v;
        for (int i = 0; i < n; ++i)
            v.push_back(QStringLiteral("db%1").arg(i));
        return v;
    };
    struct Case
    {
        int registered;
        size_t entries;
        int result;
    };
    // A list is made for 2 to 16 databases. With none or one, or with more than 16, it stays
    // empty, and the result is then still the number registered: 17 gives no entries and 17.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 2, 2}, {16, 16, 16}, {17, 0, 17}, {40, 0, 40}};
    for (const Case& c : cases) {
        const std::vector<DatabaseListEntry> list = BuildDatabaseList(names(c.registered));
        EXPECT_EQ(list.size(), c.entries) << c.registered;
        EXPECT_EQ(DatabaseListResult(list, c.registered), c.result) << c.registered;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].id, kFirstRecentDbId + int(i));
            EXPECT_LE(list[i].id, kLastRecentDbId);
            EXPECT_EQ(list[i].name, QStringLiteral("db%1").arg(i));
        }
    }
    // Commands of the list reach only entries that exist, and never past the last id.
    EXPECT_EQ(RecentDatabaseIndex(57616, 3), 0);
    EXPECT_EQ(RecentDatabaseIndex(57618, 3), 2);
    // With three databases the valid ids are 57616 to 57618; 57619 would be index 3, so it gives
    // -1. With 40 registered the limit is the id range instead: 57631 is index 15 and 57632 is
    // refused.
    EXPECT_EQ(RecentDatabaseIndex(57619, 3), -1);
    EXPECT_EQ(RecentDatabaseIndex(57631, 40), 15);
    EXPECT_EQ(RecentDatabaseIndex(57632, 40), -1);
    EXPECT_EQ(RecentDatabaseIndex(57615, 40), -1);
}

TEST(RibbonLayout, IdsOfOtherButtonsAreNotInTheListRange)
{
    // A set, because the layout repeats ids between a button and its sub-items; only whether an id
    // occurs matters here.
    std::set<int> ids;
    for (const RibbonTab& t : GetRibbonLayout()) {
        for (const RibbonPanel& p : t.panels) {
            for (const RibbonElement& e : p.elements) {
                ids.insert(e.id);
                for (const RibbonSubItem& s : e.subItems)
                    ids.insert(s.id);
            }
        }
    }
    for (int id = kFirstRecentDbId; id <= kLastRecentDbId; ++id)
        EXPECT_EQ(ids.count(id), 0u) << id;
    // The edit buttons lie just past the list's range.
    EXPECT_EQ(ids.count(57634), 1u);
}

TEST(RibbonLayout, ShortcutsAndLooks)
{
    std::vector<std::pair<std::string, int>> keys;
    for (const ShortcutEntry& k : GetFrameShortcuts())
        keys.emplace_back(k.keys, k.id);
    // Order counts here too. The five single letters lead to ids from the default cursor
    // drop-down, while F1, Ctrl+E and Ctrl+F share the ids of the Help, Properties and Filter
    // buttons.
    const std::vector<std::pair<std::string, int>> expected = {
        {"D", 33574}, {"H", 33579}, {"N", 33555}, {"B", 33572}, {"S", 33556},
        {"Ctrl+P", 33604}, {"F1", 33314}, {"Ctrl+E", 32812}, {"Ctrl+F", 33320}, {"Ctrl+A", 33621}};
    EXPECT_EQ(keys, expected);
    std::vector<int> looks;
    for (const LookEntry& l : GetLookEntries())
        looks.push_back(l.id);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(looks, (std::vector<int>{215, 217, 218, 219, 206}));
}

TEST(RibbonLayout, EveryTextIsARegisteredLanguageText)
{
    CStrManager manager;
    RegisterStringSections(manager);
    std::vector<TextRef> texts;
    for (const RibbonTab& t : GetRibbonLayout()) {
        texts.push_back(t.text);
        for (const RibbonPanel& p : t.panels) {
            texts.push_back(p.text);
            for (const RibbonElement& e : p.elements) {
                texts.push_back(e.text);
                for (const RibbonSubItem& s : e.subItems)
                    texts.push_back(s.text);
            }
        }
    }
    for (const RibbonSubItem& s : GetDefaultCursorItems())
        texts.push_back(s.text);
    for (const RibbonSubItem& s : GetDefaultGraphTypeItems())
        texts.push_back(s.text);
    for (const AddCellCommand& c : GetAddCellCommands())
        texts.push_back(c.name);
    int fixed = 0;
    for (const TextRef& t : texts) {
        // Fixed texts have no section and key to look up, so they are counted instead of checked.
        if (t.fixed) {
            ++fixed;
            continue;
        }
        EXPECT_TRUE(IsRegisteredText(t)) << Key(t) << " \"" << Text(t) << "\"";
    }
    // The four are the instrument names on the Route tab. The exact count makes a text fail that
    // was marked fixed by mistake and so skipped the check above.
    EXPECT_EQ(fixed, 4);
}

TEST(RibbonIcons, EveryImageOfTheLayoutHasAThemeName)
{
    const std::vector<RibbonTab>& tabs = GetRibbonLayout();
    for (size_t t = 0; t < tabs.size(); ++t) {
        for (const RibbonPanel& p : tabs[t].panels) {
            for (const RibbonElement& e : p.elements) {
                // Image numbers start again on each tab: 0 belongs to New on the Tree tab and to
                // About on the Help tab. The name is therefore asked for by tab and image
                // together, and negative numbers, meaning no image, are passed over.
                for (int image : {e.smallImage, e.largeImage}) {
                    if (image >= 0) {
                        EXPECT_FALSE(RibbonIconName(int(t), image).isEmpty()) << "tab " << t << " image " << image;
                    }
                }
                for (const RibbonSubItem& s : e.subItems) {
                    if (s.smallImage >= 0) {
                        EXPECT_FALSE(RibbonIconName(int(t), s.smallImage).isEmpty())
                            << "tab " << t << " image " << s.smallImage;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(RibbonIconName(0, -1).isEmpty());
    // The tabs run from 0 to 6, so 9 tests a tab that does not exist.
    EXPECT_TRUE(RibbonIconName(9, 0).isEmpty());
    // Through the theme: a name the theme has gives an icon, one it lacks none.
    SetUpIconTheme();
    EXPECT_FALSE(RibbonIcon(0, 0).isNull());
    EXPECT_TRUE(RibbonIcon(0, 99).isNull());
}

// Panels turn small from the right, then collapse from the right, only as far
// as the width asks; a size no narrower than the one before is skipped.
TEST(RibbonLayout, PanelsShrinkThenCollapseFromTheRight)
{
    using S = RibbonPanelSize;
    // Together 380 large, 280 small (the last one is no narrower), 130 collapsed.
    const std::vector<RibbonPanelWidths> panels = {{100, 60, 40}, {200, 120, 50}, {80, 80, 40}};
    struct Case
    {
        int available;
        std::vector<S> sizes;
    };
    // At 379 the last panel is skipped, as 80 small saves nothing over 80 large, and the middle
    // one turns small: 100 + 120 + 80 = 300. At 299 the first follows, giving 260. At 259 the last
    // collapses straight from large, giving 220; at 219 the middle one does, giving 150; at 149
    // the first does, giving 130. Below that nothing is left to shrink, so a width of 10 gives the
    // same sizes.
    const Case cases[] = {
        {1000, {S::Large, S::Large, S::Large}},
        {380, {S::Large, S::Large, S::Large}},
        {379, {S::Large, S::Small, S::Large}},
        {300, {S::Large, S::Small, S::Large}},
        {299, {S::Small, S::Small, S::Large}},
        {259, {S::Small, S::Small, S::Collapsed}},
        {219, {S::Small, S::Collapsed, S::Collapsed}},
        {150, {S::Small, S::Collapsed, S::Collapsed}},
        {149, {S::Collapsed, S::Collapsed, S::Collapsed}},
        {10, {S::Collapsed, S::Collapsed, S::Collapsed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(FitRibbonPanels(panels, c.available), c.sizes);
    }
    EXPECT_TRUE(FitRibbonPanels({}, 0).empty());
}

} // namespace
