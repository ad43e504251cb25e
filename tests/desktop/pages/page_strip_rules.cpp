/*
 * Checks the rules of the page strip as plain functions of page kinds, names and flags, without
 * creating a widget. Most tests walk a table of cases and stream the input into the failure
 * message, so that a failing row can be told apart. BuildProtocol is the exception: it also
 * changes its source, whose items move into the record. The last test pins the table of page
 * texts.
 */
#include "model/dbinterface/Protocol.h"
#include "pages/PageStrip.h"
#include "pages/PageTexts.h"

#include <gtest/gtest.h>

namespace {

using PageStrip::Kind;
using Kinds = std::vector<Kind>;

// "+" closes the order in all four combinations, and the fast view comes before the notes page.
TEST(PageStrip, StartupOrderOfTheSpecialPages)
{
    const struct
    {
        bool preview, notes;
        Kinds expected;
    } cases[] = {
        {false, false, {Kind::Plus}},
        {true, false, {Kind::FastView, Kind::Plus}},
        {false, true, {Kind::Notes, Kind::Plus}},
        {true, true, {Kind::FastView, Kind::Notes, Kind::Plus}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageStrip::StartupOrder(c.preview, c.notes), c.expected) << c.preview << c.notes;
}

TEST(PageStrip, NewPageNamesAndFormats)
{
    // The proposal is the lowest free number and not the highest plus one: with Plot_1 and Plot_3
    // open it is Plot_2. Pattern 1 gives "Plot_", patterns 0 and 2 give "Report_".
    EXPECT_EQ(PageStrip::ProposeName(PageStrip::NamePattern(1), {"+", "Plot_1", "Plot_3"}), "Plot_2");
    EXPECT_EQ(PageStrip::ProposeName(PageStrip::NamePattern(0), {"+", "Plot_1"}), "Report_1")
        << "a drop on \"+\": the default format's pattern";
    EXPECT_EQ(PageStrip::ProposeName(PageStrip::NamePattern(2), {"Report_1", "Report_2"}), "Report_3");
    EXPECT_EQ(PageStrip::ProposeName(PageStrip::NamePattern(1), {"plot_1"}), "Plot_1") << "names are case-sensitive";
    // A requested format of 0 stands for the second argument; another value, here 1, is used as it
    // is.
    EXPECT_EQ(PageStrip::NewPageFormat(0, 2), 2) << "the setting's format";
    EXPECT_EQ(PageStrip::NewPageFormat(1, 2), 1);

    using PageStrip::NameCheck;
    // A new name only has to differ from the open ones. Blanks pass here, whereas CheckRename asks
    // again for them.
    EXPECT_EQ(PageStrip::CheckNewName("Plot_1", {"+", "Plot_1"}), NameCheck::Taken);
    EXPECT_EQ(PageStrip::CheckNewName("   ", {"+", "Plot_1"}), NameCheck::Accept) << "a new page may be blank";
}

TEST(PageStrip, RenameRules)
{
    using PageStrip::NameCheck;
    // The page's own name "Motors" is not in this list, so Keep must come from comparing with the
    // current name. "pumps" is accepted beside "Pumps" because the comparison minds case.
    const QStringList others{"+", "Preview", "Pumps"};
    const struct
    {
        const char* entered;
        NameCheck expected;
    } cases[] = {
        {" \t\r\n", NameCheck::AskAgain},
        {"", NameCheck::AskAgain},
        {"Motors", NameCheck::Keep},
        {"Pumps", NameCheck::Taken},
        {"pumps", NameCheck::Accept},
        {"Fans", NameCheck::Accept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageStrip::CheckRename(c.entered, "Motors", others), c.expected) << c.entered;
    // A template is marked (T) when its page is inserted and (*) once it is renamed. Without the
    // flag both functions return the bare name.
    EXPECT_EQ(PageStrip::InsertLabel("Spectra", true), "Spectra (T)");
    EXPECT_EQ(PageStrip::RenamedLabel("Motors", true), "Motors (*)");
    EXPECT_EQ(PageStrip::RenamedLabel("Motors", false), "Motors");
    EXPECT_EQ(PageStrip::InsertLabel("Motors", false), "Motors");
}

// The closed index belongs to the strip before the close, the list to the strip after it, so
// remaining[closed] is the old right neighbour. An ordinary page there becomes active. If it is
// "+", the report or the notes page, the search goes left and passes over report and notes:
// closing 3 with Graph, Notes, Report, "+" left gives 0.
TEST(PageStrip, PageActivatedAfterAClose)
{
    const Kind G = Kind::Graph;
    const struct
    {
        const char* what;
        int closed;
        Kinds remaining;
        int expected;
    } cases[] = {
        {"before \"+\": the page before it", 2, {Kind::FastView, G, Kind::Plus}, 1},
        {"before \"+\" with the report before it", 2, {G, Kind::Report, Kind::Plus}, 0},
        {"before the report page", 1, {G, Kind::Report, G, Kind::Plus}, 0},
        {"before the notes page", 1, {G, Kind::Notes, G, Kind::Plus}, 0},
        {"before \"+\" with report and notes before it", 3, {G, Kind::Notes, Kind::Report, Kind::Plus}, 0},
        {"in the middle: its right neighbour", 1, {G, G, G, Kind::Plus}, 1},
        {"the last ordinary page: \"+\"", 0, {Kind::Plus}, 0},
        {"nothing left", 0, {}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageStrip::ActivateAfterClose(c.closed, c.remaining), c.expected) << c.what;
}

TEST(PageStrip, CloseAllAndMiddleClicks)
{
    const Kinds strip{Kind::FastView, Kind::Graph, Kind::Notes, Kind::Report, Kind::Graph, Kind::Plus};
    // The indexes run from high to low because closing a page shifts those to its right. Closing 4
    // first leaves 3 and 1 valid; in rising order they would hit the wrong pages.
    EXPECT_EQ(PageStrip::CloseAllOrder(strip), (std::vector<int>{4, 3, 1})) << "the report page goes too";
    const struct
    {
        Kind kind;
        bool closes;
    } cases[] = {
        {Kind::Plus, false}, {Kind::FastView, false}, {Kind::Notes, false}, {Kind::Report, true}, {Kind::Graph, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageStrip::IsClosable(c.kind), c.closes) << int(c.kind);
}

TEST(PageStrip, TabMenuPerPageKindAndItsCommands)
{
    using Entries = std::vector<PageStrip::MenuEntry>;
    // Each entry pairs a command number with its text, in the order shown. The numbers are the
    // ones RouteCommand takes in the table below.
    EXPECT_EQ(PageStrip::TabMenu(Kind::Graph),
              (Entries{{6, "Rename"}, {5, "Print"}, {4, "Clear"}, {2, "Close All"}, {1, "Close"}}));
    EXPECT_EQ(PageStrip::TabMenu(Kind::FastView), (Entries{{5, "Print"}, {4, "Clear"}}));
    EXPECT_EQ(PageStrip::TabMenu(Kind::Report), (Entries{{5, "Print"}, {4, "Clear"}, {1, "Close"}}));
    EXPECT_TRUE(PageStrip::TabMenu(Kind::Plus).empty());
    EXPECT_TRUE(PageStrip::TabMenu(Kind::Notes).empty());

    using PageStrip::Action;
    // Close needs both a page and a closable kind, while Close All works without a page. Command 3
    // is in none of the menus above and leads to no action even on an ordinary page.
    const struct
    {
        int command;
        bool hasPage;
        Kind kind;
        Action expected;
    } cases[] = {
        {1, true, Kind::Graph, Action::ClosePage},   {1, true, Kind::FastView, Action::None},
        {1, true, Kind::Plus, Action::None},         {1, false, Kind::Graph, Action::None},
        {2, false, Kind::Graph, Action::CloseAll},   {4, true, Kind::FastView, Action::ClearPage},
        {4, false, Kind::Graph, Action::None},       {5, true, Kind::Report, Action::PrintActive},
        {6, true, Kind::Graph, Action::RenameActive}, {3, true, Kind::Graph, Action::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageStrip::RouteCommand(c.command, c.hasPage, c.kind), c.expected) << c.command;
}

TEST(PageStrip, OpenConflictsSkipTheSpecialPages)
{
    // The result holds positions in this list. Entries 0 and 2 bear the name but are special
    // pages, and 3 differs in case, which leaves 1 and 4. The report page does count as a
    // conflict.
    const std::vector<PageStrip::PageFacts> pages{
        {Kind::FastView, "Pumps"}, {Kind::Graph, "Pumps"}, {Kind::Notes, "Pumps"},
        {Kind::Graph, "pumps"},    {Kind::Report, "Pumps"}, {Kind::Plus, "+"},
    };
    EXPECT_EQ(PageStrip::OpenConflicts(pages, "Pumps"), (std::vector<int>{1, 4}));
    EXPECT_TRUE(PageStrip::OpenConflicts(pages, "Fans").empty());
}

TEST(PageStrip, ProtocolOfTheActivePage)
{
    // The source gives kind, name, format, number of sheets and items. Format 2 and 3 sheets come
    // back as TabType and PagesNo, and the name goes to both the record and its tab.
    PageStrip::ProtocolSource empty{Kind::Graph, "Layout", 2, 3, {}};
    const std::unique_ptr<Protocol> asTemplate = PageStrip::BuildProtocol(&empty, true);
    ASSERT_EQ(asTemplate->Tabs.GetCount(), 1);
    const ProtocolTab* tab = asTemplate->GetFirstTab();
    EXPECT_EQ(tab->ProtocolType, ProtocolTab::kTemplate);
    EXPECT_EQ(tab->Items.GetCount(), 0);
    EXPECT_EQ(tab->Name, "Layout");
    EXPECT_EQ(tab->TabType, 2);
    EXPECT_EQ(tab->PagesNo, 3);
    EXPECT_EQ(asTemplate->Name, "Layout");

    auto* item = new ProtocolItem;
    item->Type = ProtocolItem::kGraph;
    PageStrip::ProtocolSource page{Kind::Graph, "Pumps", 1, 1, {item}};
    const std::unique_ptr<Protocol> stored = PageStrip::BuildProtocol(&page, false);
    EXPECT_EQ(stored->GetFirstTab()->ProtocolType, ProtocolTab::kStoredPage);
    EXPECT_EQ(stored->GetFirstTab()->Items.GetCount(), 1);
    // The source list has to be emptied: with the pointer left in both places, two owners could
    // delete the same item.
    EXPECT_TRUE(page.items.empty()) << "the record owns the item now";

    // The fast view gives a record without pages and without a name.
    PageStrip::ProtocolSource fast{Kind::FastView, "Preview", 1, 1, {new ProtocolItem}};
    const std::unique_ptr<Protocol> none = PageStrip::BuildProtocol(&fast, false);
    EXPECT_EQ(none->Tabs.GetCount(), 0);
    EXPECT_TRUE(none->Name.isEmpty());
    // Without a source the result is still a record, just one without tabs, so callers need no
    // null check.
    EXPECT_EQ(PageStrip::BuildProtocol(nullptr, false)->Tabs.GetCount(), 0);
}

} // namespace

namespace {

TEST(PageStrip, PageTextsRegisterEveryKeyInOrder)
{
    // The whole list is compared, so a key added, dropped or moved in the table has to be changed
    // here as well.
    const QStringList keys{"EditTabName", "FastView",     "TabExists", "TabFmt",       "DefNamePlot",
                           "EndPageFmt",  "Close",        "CloseAll",  "PrintProtocol", "ProtocolName",
                           "SelTab",      "TabType",      "TabNote",   "Protokol",     "Tab",
                           "AddText",     "AddTime",      "DCNFound",  "ClearTab",     "ProtocolTab",
                           "TemplateTabSign", "PageOpenedAlreadyFmt"};
    EXPECT_EQ(g_strTab.GetName(), "Tab");
    EXPECT_EQ(QStringList(g_strTab.GetKeys()), keys);
    // The %s takes the name of the page that is already open when the strip asks its question.
    EXPECT_EQ(g_strTab.GetEnglishDefault("PageOpenedAlreadyFmt"), "Page '%s' opened already.\nDo you want to close it?");
    EXPECT_EQ(g_strTab.GetEnglishDefault("ProtocolName"), "Type View name") << "also the keys no page shows";
    EXPECT_EQ(g_strTab.GetEnglishDefault("TemplateTabSign"), "(T)");
}

} // namespace
