/*
 * Runs DbCommands against the database and host of the CommandTest fixture, where host.calls
 * collects what the commands ask of the window. A test sets caret and selection with Select and
 * the state of db, then calls OnUpdate or one of the running methods and compares the log, the
 * tree and the returned counts. Enabling and running are tested apart, since a command checks
 * rights and the online lock only when it runs. The log, the tree and the saved lists pile up
 * within a test, so steps that compare them clear or undo them first.
 */
#include "dbwindow/DbCommands.h"

#include "DbCommandsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbcommandstest::CommandTest;
using dbcommandstest::kLocked;
using dbcommandstest::kNoRight;
using dbcommandstest::Name;

TEST_F(CommandTest, EnableRulesFollowCaretSelectionAndViewOnly)
{
    // The table names places, not pointers, so the rows stay readable; the lambda below maps them
    // to the fixture's items.
    enum Where { Root, Machine, Point, Cell, None };
    struct Case
    {
        int id;
        // Kept apart from the selection because the two may differ: the caret is one item, while
        // the rules for Delete and Properties look at all the selected ones.
        Where caret;
        std::vector<Where> selection;
        bool viewOnly;
        bool enabled;
    };
    // One unsuitable item spoils the whole selection: Delete goes off once the root is included,
    // and Properties once a cell is mixed with a branch. Resetting views and opening the sensor
    // list stay enabled in a view-only database.
    const Case cases[] = {
        {DbCmd::AddBranch, Machine, {Machine}, false, true},
        {DbCmd::AddBranch, Cell, {Cell}, false, false},
        {DbCmd::AddBranch, Machine, {Machine}, true, false},
        {DbCmd::AddCellMenu, Root, {Root}, false, true},
        {32886, Point, {Point}, false, true},     // wideband: measuring points only
        {32886, Machine, {Machine}, false, false},
        {32886, Point, {Point}, true, false},
        {32895, Machine, {Machine}, false, true}, // speed: any branch
        {32894, Cell, {Cell}, false, false},      // DC
        {DbCmd::Templates, Point, {Point}, false, true},
        {DbCmd::FirstTemplate + 3, Machine, {Machine}, false, false},
        {DbCmd::Copy, None, {}, false, false},
        {DbCmd::Cut, Cell, {Cell, Point}, false, true},
        {DbCmd::Delete, Point, {Point, Cell}, false, true},
        {DbCmd::Delete, Point, {Point, Root}, false, false},
        {DbCmd::Delete, Point, {Point}, true, false},
        {DbCmd::Properties, Point, {Point, Machine}, false, true},
        {DbCmd::Properties, Point, {Point, Cell}, false, false},
        {DbCmd::EditData, Cell, {Cell}, false, true},
        {DbCmd::EditData, Point, {Point}, false, false},
        {DbCmd::ResetViewParam, None, {}, false, false},
        {DbCmd::ResetViewParam, Cell, {Cell}, true, true},
        {DbCmd::Sensors, None, {}, true, true},
    };
    // The return type is spelled out because the branches yield different pointer types, and None
    // yields null.
    auto item = [this](Where where) -> I_DB_TreeItem* {
        switch (where) {
        case Root: return root;
        case Machine: return machine;
        case Point: return point;
        case Cell: return known;
        default: return nullptr;
        }
    };
    for (const Case& c : cases) {
        std::vector<I_DB_TreeItem*> selection;
        for (Where where : c.selection)
            selection.push_back(item(where));
        Select(item(c.caret), selection);
        db.viewOnly = c.viewOnly;
        // Set against the expected answer, so a flag that OnUpdate never writes is noticed.
        bool enabled = !c.enabled;
        bool checked = true;
        // True says that the id belongs to this handler, which also holds for a disabled command.
        EXPECT_TRUE(commands.OnUpdate(c.id, enabled, checked)) << c.id;
        EXPECT_EQ(enabled, c.enabled) << "command " << c.id << " caret " << c.caret;
    }
    bool enabled = false;
    bool checked = false;
    // An unknown id gives false, so the caller can tell it from a known command that is disabled.
    EXPECT_FALSE(commands.OnUpdate(12345, enabled, checked));
}

TEST_F(CommandTest, CommandsCheckTheirRightAndOnlineLock)
{
    struct Case
    {
        int id;
        const char* user; // null: accounts off
        int online;
        const char* lock;
        // False plays a lock that cannot be read. Such a lock counts as held: Cut is refused
        // although the text is empty.
        bool lockReadable;
        // The full list in order. A refusal is logged as kNoRight or kLocked in place of the
        // command's own calls, so nothing else may have happened.
        std::vector<std::string> calls;
    };
    // Copy goes through on an online database locked by HOST, because it changes nothing there,
    // while Cut and Delete are refused. The same lock text is ignored when the database is not
    // online.
    const Case cases[] = {
        {DbCmd::AddBranch, nullptr, 0, "", true, {"add branch"}},
        {DbCmd::AddBranch, "route", 0, "", true, {kNoRight}},
        {DbCmd::Copy, "view", 0, "", true, {kNoRight}},
        {DbCmd::Copy, nullptr, 1, "HOST", true, {"mark copy"}},
        {DbCmd::Cut, nullptr, 0, "HOST", true, {"mark cut"}}, // the lock counts on online databases only
        {DbCmd::Cut, nullptr, 1, "", true, {"mark cut"}},
        {DbCmd::Cut, nullptr, 1, "HOST", true, {kLocked}},
        {DbCmd::Cut, nullptr, 1, "", false, {kLocked}},
        {DbCmd::Delete, nullptr, 1, "", true, {"delete", "focus"}},
        {DbCmd::Delete, "route", 0, "", true, {kNoRight}},
        {DbCmd::Delete, nullptr, 1, "HOST", true, {kLocked}},
        {DbCmd::Paste, "route", 0, "", true, {kNoRight}},
        {DbCmd::Paste, nullptr, 0, "", true, {"paste"}},
        {DbCmd::Sensors, "route", 0, "", true, {"library 0"}},
        {DbCmd::Bearings, "view", 0, "", true, {kNoRight}},
        {DbCmd::Alerts, nullptr, 0, "", true, {"library 2", "repaint tree", "reload graphs"}},
        {DbCmd::IconLibrary, "view", 0, "", true, {kNoRight}},
        {DbCmd::Properties, "view", 0, "", true, {"properties", "focus"}}, // the tree asks itself
        {32886, "route", 0, "", true, {kNoRight}},
        {DbCmd::FirstTemplate, "view", 0, "", true, {kNoRight}},
        {DbCmd::ResetViewParam, "view", 0, "", true, {kNoRight}},
        {DbCmd::Filter, "view", 0, "", true, {"filter", "focus"}},
        {DbCmd::CollapseAll, "view", 0, "", true, {"collapse"}},
    };
    for (const Case& c : cases) {
        // Lives for one row, so a login made for one user cannot carry over to the next.
        accountstest::ScopedAccountStore store(c.user ? accountstest::ScopedAccountStore::Mode::AccountsOn
                                                      : accountstest::ScopedAccountStore::Mode::AccountsOff);
        if (c.user) {
            ASSERT_TRUE(store.LogIn(QString::fromLatin1(c.user)));
        }
        db.SetOnline(c.online);
        db.lockText = QString::fromLatin1(c.lock);
        db.lockReadable = c.lockReadable;
        Select(point, {point});
        // Emptied after the set-up, so only calls made by the command are compared.
        host.calls.clear();
        // A refused command returns true as well: the id was handled, and the refusal shows in the
        // log.
        EXPECT_TRUE(commands.OnCommand(c.id));
        EXPECT_EQ(host.calls, c.calls) << "command " << c.id << " user " << (c.user ? c.user : "-");
    }
}

TEST_F(CommandTest, AddCellsOnlyUnderBranchesTheRuleAllows)
{
    // Caret on a point, a machine, a cell and a second point also selected: a
    // wideband cell goes under the two points only; speed under every branch.
    Select(point, {point, machine, known, point2});
    EXPECT_EQ(commands.OnCommand(32886), true);
    // One dialog serves all the new cells, and the branches follow the order of the selection.
    EXPECT_EQ(host.calls.front(), "dialog point point2");
    // One of the two is the cell the fixture had already put under this point; the other is new.
    EXPECT_EQ(CellsUnder(point), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(CellsUnder(point2), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(CellsUnder(machine).empty());

    host.calls.clear();
    // The count is of cells made: three branches out of four selected items, with the selected
    // cell skipped.
    EXPECT_EQ(commands.AddCells(6), 3);
    EXPECT_EQ(host.calls.front(), "dialog point machine point2");

    host.calls.clear();
    Select(known, {known});
    // With no branch in the selection there is nowhere to put a cell, so not even the dialog
    // opens.
    EXPECT_EQ(commands.AddCells(6), 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CommandTest, NewCellsDialogOutcomes)
{
    struct Case
    {
        const char* what;
        bool viewOnly;
        bool ok;
        bool failUnderPoint;
        // Expected number of cells stored, which is both the return value and the growth of the
        // tree.
        int saved;
        std::vector<std::string> calls;
    };
    // View only stops before the dialog, cancel after it. When the save under the first point
    // fails, the second cell is still stored, and the failed one must not stay in the tree.
    const Case cases[] = {
        {"ok", false, true, false, 2, {"dialog point point2", "link under point", "link under point2"}},
        {"cancel", false, false, false, 0, {"dialog point point2"}},
        {"view only", true, true, false, 0, {}},
        {"one save fails", false, true, true, 1, {"dialog point point2", "link under point2"}},
    };
    for (const Case& c : cases) {
        const size_t before = point->GetChildCount() + point2->GetChildCount();
        db.viewOnly = c.viewOnly;
        host.dialogOk = c.ok;
        host.failSaveUnder = c.failUnderPoint ? point : nullptr;
        host.calls.clear();
        Select(point, {point, point2});
        EXPECT_EQ(commands.AddCells(7), c.saved) << c.what;
        EXPECT_EQ(host.calls, c.calls) << c.what;
        EXPECT_EQ(point->GetChildCount() + point2->GetChildCount(), before + size_t(c.saved)) << c.what;
        // Undo the additions so the next row starts from the same tree.
        for (CBranch* branch : {point, point2})
            while (branch->GetChildCount() > (branch == point ? 1u : 0u)) {
                // Taken out of the branch before it is deleted, so the tree never holds a dangling
                // pointer. The loop stops at one child under point, which is the fixture's own
                // cell.
                I_DB_TreeItem* last = branch->GetChild(branch->GetChildCount() - 1);
                branch->RemoveChild(last);
                delete last;
            }
        // A failure arranged for one row must not reach the saves of the next.
        db.FailSave.clear();
    }
}

TEST_F(CommandTest, NewRouteCellJoinsRoutesThatVisitItsPoint)
{
    AddRoute("visits point", {10});
    AddRoute("elsewhere", {99});
    host.toRoute = 1;
    Select(point, {point, point2});
    EXPECT_EQ(commands.AddCells(1), 2);
    // Only the cell under "point" joins, only the route that visits it, stored once;
    // the route list shows it once the route is stored.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"dialog point point2", "link under point", "link under point2",
                                        "route visits point"}));
    EXPECT_EQ(db.savedRoutes, std::vector<std::string>{"visits point"});
    // The route keeps the entry it had, and the new cell is appended behind it.
    ASSERT_EQ(db.Routes[0]->CellIds.size(), 2u);
    EXPECT_EQ(db.Routes[0]->CellIds[1], point->GetChildren().back()->ID);
    // The other route visits a different cell, so its list must come out unchanged.
    EXPECT_EQ(db.Routes[1]->CellIds, std::vector<int32_t>{99});

    // Not to route: no route changes.
    host.toRoute = 0;
    db.savedRoutes.clear();
    // The cells are still made; only the route step falls away, so the route keeps its two
    // entries.
    EXPECT_EQ(commands.AddCells(1), 2);
    EXPECT_TRUE(db.savedRoutes.empty());
    EXPECT_EQ(db.Routes[0]->CellIds.size(), 2u);
}

TEST_F(CommandTest, CellsFromTemplate)
{
    // A spectrum template of 6400 lines, taken from a cell's stored form.
    std::unique_ptr<CDataCell> model(CreateDataCell(7, &db, nullptr));
    model->SetLines(6400);
    CellMeasDef stored;
    ASSERT_TRUE(model->GetMeasConditions(stored));
    // Builds a template record: the kind goes into the first byte and the cell's stored block
    // starts at byte 4.
    auto addSubType = [this, &stored](int id, const char* name, int kind) {
        SubTypeRec rec;
        rec.ID = id;
        rec.Name = QString::fromLatin1(name);
        rec.Data[0] = static_cast<unsigned char>(kind);
        std::copy(stored.block.begin(), stored.block.end(), rec.Data.begin() + 4);
        db.SubTypes.push_back(rec);
    };
    // The name says 400 while the block holds 6400 lines, so the check of GetLines proves that the
    // settings come from the block and not from the name.
    addSubType(7, "spectrum 400", 7);
    addSubType(8, "orbit", 12); // orbits cannot come from a template
    // Brings the list to 62 templates, more than there are command ids, so the limit is tested
    // while records still exist beyond it.
    for (int i = 0; i < 60; ++i)
        addSubType(100 + i, "filler", 1);

    Select(point, {point, machine});
    EXPECT_TRUE(commands.OnCommand(DbCmd::FirstTemplate));
    ASSERT_EQ(point->GetChildCount(), 2u);
    // Index 1, because index 0 is the cell the fixture had placed there.
    auto* cell = static_cast<CDataCell*>(point->GetChild(1));
    EXPECT_EQ(cell->GetKind(), 7);
    EXPECT_EQ(cell->GetName(), QStringLiteral("spectrum 400"));
    // The new cell remembers the id of the template it was made from, not its position in the
    // list.
    EXPECT_EQ(cell->SubType, 7);
    EXPECT_EQ(cell->GetLines(), 6400);
    EXPECT_TRUE(CellsUnder(machine).empty());

    host.calls.clear();
    EXPECT_EQ(commands.AddCellsFromTemplate(1), 0);  // orbit
    // A template does exist at position 51, so this 0 comes from the limit and not from the end of
    // the list.
    EXPECT_EQ(commands.AddCellsFromTemplate(51), 0); // beyond the 51 command ids
    // Position 50 is the last that a command id can reach, since counting starts at 0.
    EXPECT_EQ(commands.AddCellsFromTemplate(50), 1);
    EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(CommandTest, ResetGraphViewsOfSelectionInOneTransaction)
{
    CDataCell* second = CreateDataCell(7, &db, point2);
    // Set by hand, because this cell goes straight into the tree without being saved first.
    second->ID = 11;
    point2->AddChild(second);
    for (CDataCell* cell : {known, second}) {
        cell->View = std::make_unique<GraphView>();
        // Any value other than the default works here; it makes the reset visible.
        cell->View->Grid = 77;
    }
    // The second cell is not selected itself and is reached through the selected machine, so a
    // branch stands for the cells below it. The count of 2 also shows that no cell is reset twice.
    Select(known, {machine, known});
    db.Saved.clear();
    EXPECT_EQ(commands.ResetGraphViews(), 2);
    EXPECT_EQ(known->GetGraphView()->Grid, GraphView().Grid);
    EXPECT_EQ(second->GetGraphView()->Grid, GraphView().Grid);
    EXPECT_EQ(db.Saved.size(), 2u);
    // Both saves share one transaction, so the views are stored together and not one by one.
    EXPECT_EQ(db.Begins, 1);
    EXPECT_EQ(db.Commits, 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"global views"});
}

TEST_F(CommandTest, DisplayTogglesAndAddCellList)
{
    // Gives the toggle a known start, so the first command must switch the icons off.
    GetUserSettings().DisplayTreeIcons = 1;
    bool enabled = false;
    bool checked = false;
    commands.OnCommand(DbCmd::DisplayIcons);
    commands.OnUpdate(DbCmd::DisplayIcons, enabled, checked);
    EXPECT_FALSE(checked);
    commands.OnCommand(DbCmd::ExtendedInfo);
    commands.OnUpdate(DbCmd::ExtendedInfo, enabled, checked);
    EXPECT_TRUE(checked);
    // A second toggle, which must ask for another repaint; the log below therefore ends with two.
    commands.OnCommand(DbCmd::ExtendedInfo);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"icons", "repaint tree", "repaint tree"}));
    // The settings are shared and outlive this test, so both are left switched off.
    GetUserSettings().DisplayTreeIcons = 0;
    GetUserSettings().DisplayTreeExtInfo = 0;

    const auto list = DbCommands::FillAddCellCommandList();
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list.front().first, 32886);
    EXPECT_EQ(list.front().second, QStringLiteral("Wideband"));
    EXPECT_EQ(list.back().second, QStringLiteral("Phase Shift"));
    std::vector<int> kinds;
    for (const auto& entry : list)
        kinds.push_back(DbCommands::KindOfAddCellCommand(entry.first));
    // The list has an order of its own and does not follow the kind numbers, so an entry's kind
    // has to be looked up by its command id and not worked out from its position.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 9, 10, 7, 8, 6, 4, 13, 15, 5, 16, 12, 14, 17, 18}));
}

} // namespace
