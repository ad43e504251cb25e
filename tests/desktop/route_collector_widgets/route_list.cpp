/*
 * Runs the route list's rules against a real SQLite file, with a view and prompts that record
 * calls instead of opening windows. The fixture builds a small plant, stores routes straight into
 * the database, and lets Fill() turn them into a tree of lines; the tests then drop, rename and
 * delete through the rules. Results are compared at up to three levels: the lines, the CRoute
 * objects in memory, and the rows read back from the file. The rules keep pointers to the
 * database, the view and the prompts, so these have to outlive them.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "route_collector_widgets/RouteItem.h"
#include "route_collector_widgets/RouteListRules.h"
#include "route_collector_widgets/StrRoute.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/Route.h"
#include "settings/StrCommon.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace {

// Rows as the view would show them if every line were expanded, and the
// answers to the boxes in the order they come.
struct FakeView : IRouteListView
{
    void ShowLine(RouteItem* line) override { shown.push_back(line); }
    void HideLine(RouteItem* line) override { hidden.push_back(line); }
    std::vector<RouteItem*> shown, hidden;
};

// Answers the rules' questions from a script and records what was asked, so a test can check both
// the wording and the number of boxes.
struct FakePrompts : IRouteListPrompts
{
    bool AskRouteName(bool newRoute, QString& name) override
    {
        // The proposed name has to be recorded before it is overwritten with the answer further
        // down.
        asked.push_back(name);
        askedNew.push_back(newRoute);
        // An empty queue counts as Cancel, just like a nullopt entry. A caller that keeps asking
        // after a duplicate name therefore stops when the answers run out. The emptiness check
        // comes first because front() on an empty deque is undefined.
        if (names.empty() || !names.front()) {
            if (!names.empty())
                names.pop_front();
            return false;
        }
        name = *names.front();
        names.pop_front();
        return true;
    }
    void Message(const QString& text, const QString& caption, bool) override { messages.push_back(caption + ": " + text); }
    bool AskYesNo(const QString& text, const QString& caption, bool) override
    {
        questions.push_back(caption + ": " + text);
        // One answer serves every question until the test changes yes.
        return yes;
    }
    std::deque<std::optional<QString>> names; // nullopt: Cancel
    bool yes = true;
    QStringList asked, messages, questions;
    std::vector<bool> askedNew;
};

// The names of a route's lines depth-first, indented by two spaces a level.
QStringList Outline(const RouteItem* line, int depth = 0)
{
    // The top line has depth 0 and no indent; a line at depth 2, such as the machine, starts with
    // four spaces. Children are taken in their list order, so comparing outlines also checks
    // sorting.
    QStringList out{QString(depth * 2, QLatin1Char(' ')) + line->GetName()};
    for (const RouteItem* child : line->Children)
        out += Outline(child, depth + 1);
    return out;
}

// A plant "Site" with folder "Hall" > machine "Pump" > points "NDE" (sort 2000)
// and "DE" (sort 1000) of two cells each, on a real file.
class RouteListRulesTest : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        MakeCurrentDb(path, QStringLiteral("Site"));
        db = dbtest::OpenDbFile(QStringLiteral("Site"), path, &sink);
        // A fatal failure here ends SetUp(), and GoogleTest then skips the test body but still
        // calls TearDown(), where resetting null pointers does no harm.
        ASSERT_TRUE(db && db->TreeRoot);
        root = db->TreeRoot.Get();
        root->Name = QStringLiteral("Site");
        hall = NewBranch(root, kBranchPlain, QStringLiteral("Hall"), 1000);
        pump = NewBranch(hall, kBranchMachine, QStringLiteral("Pump"), 1000);
        nde = NewBranch(pump, kBranchMeasPoint1D, QStringLiteral("NDE"), 2000);
        de = NewBranch(pump, kBranchMeasPoint1D, QStringLiteral("DE"), 1000);
        // NDE is filled first although DE has the lower sort number. Creation order and plant
        // order therefore differ, and a test can tell which of the two a result follows.
        for (CBranch* point : {nde, de})
            for (int i = 1; i <= 2; ++i)
                cells.push_back(NewCell(point, point->Name + QStringLiteral(" v%1").arg(i), i * 1000));
        rules = std::make_unique<CRouteListRules>(db.get(), &view, &prompts);
    }
    void TearDown() override
    {
        // The rules hold a plain pointer to the database and go first; the database object then
        // goes before the base class cleans up.
        rules.reset();
        db.reset();
        dbtest::DbFolderTest::TearDown();
    }
    CBranch* NewBranch(I_DB_TreeItem* parent, int type, const QString& name, int sortId)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        branch->SortId = sortId;
        parent->AddChild(branch);
        // Saved as soon as it hangs in the tree, parents before children, since the fixture
        // creates the plant from the top down.
        EXPECT_TRUE(branch->SaveToDb());
        return branch;
    }
    CDataCell* NewCell(CBranch* parent, const QString& name, int sortId)
    {
        CDataCell* cell = CreateDataCell(DCK_Wideband, db.get(), parent);
        cell->Name = name;
        cell->SortId = sortId;
        // The value that lets a cell be collected when a branch above it is dropped; one test sets
        // 2 on a cell to have it left out.
        cell->ToRoute = 1;
        parent->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    // "name|count|ids" of every stored route, by id.
    QStringList StoredRoutes() const
    {
        // Reads the file itself rather than the objects in memory, so a change that was never
        // stored shows up as a difference. A route without cells gives an empty last field, as in
        // "Morning|0|".
        return dbtest::Query(path, QStringLiteral("SELECT Name, CellCount, hex(CellList) FROM Tbl_Routes ORDER BY ID"));
    }
    QString Ids(std::initializer_list<CDataCell*> list) const
    {
        QString hex;
        // Writes each ID as four bytes, lowest byte first, in upper case to match SQLite's hex().
        // An ID of 258 (0x102) becomes "02010000".
        for (const CDataCell* cell : list)
            for (int b = 0; b < 4; ++b)
                hex += QStringLiteral("%1").arg((cell->ID >> (8 * b)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        return hex;
    }
    // Goes past the rules directly to the database, so the tests call Fill() afterwards to get
    // lines for the route. The cells keep the order given here.
    CRoute* StoreRoute(const QString& name, std::initializer_list<CDataCell*> list)
    {
        CRoute* route = CRoute::CreateNew(name, db.get());
        for (CDataCell* cell : list)
            route->AddCell(cell);
        EXPECT_TRUE(db->SaveRoute(route));
        return route;
    }

    std::unique_ptr<DB_SQLite> db;
    I_DB_TreeItem* root = nullptr;
    CBranch *hall = nullptr, *pump = nullptr, *nde = nullptr, *de = nullptr;
    std::vector<CDataCell*> cells; // NDE v1, NDE v2, DE v1, DE v2
    FakeView view;
    FakePrompts prompts;
    std::unique_ptr<CRouteListRules> rules;
};

TEST_F(RouteListRulesTest, FillShowsTheChainFromTheRouteDownToEachCellInPlantOrder)
{
    StoreRoute(QStringLiteral("Morning"), {cells[1], cells[2]});
    StoreRoute(QStringLiteral("Evening"), {});
    rules->Fill();
    // Morning takes seven lines: the route, the joined "Site\Hall", Pump, two points and two
    // cells. Evening has no cells and takes only its own line, which makes eight.
    ASSERT_EQ(rules->Lines().size(), 8u);
    const RouteItem* morning = rules->RouteLine(db->Routes[0].Get());
    ASSERT_TRUE(morning);
    // DE (sort 1000) before NDE (sort 2000) although NDE's cell came first.
    EXPECT_EQ(Outline(morning), (QStringList{QStringLiteral("Morning"), QStringLiteral("  Site\\Hall"),
                                             QStringLiteral("    Pump"), QStringLiteral("      DE"),
                                             QStringLiteral("        DE v1"), QStringLiteral("      NDE"),
                                             QStringLiteral("        NDE v2")}));
    // Follows the last point, NDE, down to its cell. The path starts with the route's name and
    // ends with the cell's, so the same cell has a different path in each route.
    EXPECT_EQ(morning->Children.front()->Children.front()->Children.back()->Children.front()->GetFullPath(),
              QStringLiteral("Morning\\Site\\Hall\\Pump\\NDE\\NDE v2"));
    EXPECT_EQ(Outline(rules->RouteLine(db->Routes[1].Get())), QStringList{QStringLiteral("Evening")});
    // Route lines and branch lines open, cell lines do not.
    EXPECT_TRUE(morning->HasChildren());
    EXPECT_FALSE(morning->Children.front()->Children.front()->Children.back()->Children.front()->HasChildren());
    // The route's order stays as stored.
    EXPECT_EQ(db->Routes[0]->GetCells(), (std::vector<CDataCell*>{cells[1], cells[2]}));
}

TEST_F(RouteListRulesTest, DropOnEmptySpaceMakesARouteOfTheCellsThatGoToRoutes)
{
    // DE v2 no longer carries the value 1, so dropping the machine collects three of its four
    // cells.
    cells[3]->ToRoute = 2;
    prompts.names = {QStringLiteral("Pump")}; // the proposed name, taken
    // A null target means the empty space of the list. The effect differs by target: 4 here, 1
    // further down over a route's line.
    EXPECT_EQ(rules->DropEffect({pump}, nullptr), 4);
    ASSERT_TRUE(rules->Drop({pump}, nullptr));
    // The name proposed for the new route is that of the dropped item.
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("Pump")});
    EXPECT_EQ(prompts.askedNew, std::vector<bool>{true});
    ASSERT_EQ(db->Routes.size(), 1u);
    CRoute* route = db->Routes[0].Get();
    EXPECT_EQ(Outline(rules->RouteLine(route)),
              (QStringList{QStringLiteral("Pump"), QStringLiteral("  Site\\Hall"), QStringLiteral("    Pump"),
                           QStringLiteral("      DE"), QStringLiteral("        DE v1"), QStringLiteral("      NDE"),
                           QStringLiteral("        NDE v1"), QStringLiteral("        NDE v2")}));
    // In plant order, as they were collected.
    EXPECT_EQ(StoredRoutes(),
              QStringList{QStringLiteral("Pump|3|") + Ids({cells[2], cells[0], cells[1]})});

    // The same cells again onto the route's line: all there already.
    RouteItem* line = rules->RouteLine(route);
    // The point stands for its two cells and the third is named directly, which gives the 3 in the
    // message. With nothing to add, Drop() returns false and asks for no confirmation.
    EXPECT_EQ(rules->DropEffect({nde, cells[2]}, line), 1);
    EXPECT_FALSE(rules->Drop({nde, cells[2]}, line));
    EXPECT_EQ(prompts.messages.last(), g_strCommon.Info + QStringLiteral(": All data cells(3) are allready in route."));
    EXPECT_TRUE(prompts.questions.isEmpty());
}

TEST_F(RouteListRulesTest, DropsOntoARouteLine)
{
    // One drop on a route that already holds cells[0]. An empty message means the confirmation
    // question is expected; otherwise exactly one message has to appear.
    struct Case
    {
        const char* what;
        std::vector<int> dropped; // indexes into cells, -1 the machine
        bool yes;
        bool changed;
        QString message;
        int cellsAfter;
    };
    // The count after the drop starts from 1. Dropping {2, 3} gives 3 when confirmed, while {0, 3}
    // gives 2 because cells[0] is already there and is not added twice.
    const std::vector<Case> cases = {
        {"new cells confirmed", {2, 3}, true, true, {}, 3},
        {"new cells refused", {2, 3}, false, false, {}, 1},
        {"one new among old ones", {0, 3}, true, true, {}, 2},
        {"all there", {0}, true, false, QStringLiteral("All data cells(1) are allready in route."), 1},
        {"a branch without cells", {-2}, true, false, QStringLiteral("No data cells in selection!"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each case, because the previous case deleted its route through the
        // database and not through the list.
        rules = std::make_unique<CRouteListRules>(db.get(), &view, &prompts);
        CRoute* route = StoreRoute(QStringLiteral("R"), {cells[0]});
        rules->Fill();
        // Assigned in place: the rules hold the address of prompts, so the object has to stay and
        // only its contents are replaced.
        prompts = FakePrompts{};
        prompts.yes = c.yes;
        CBranch* empty = nullptr;
        std::vector<I_DB_TreeItem*> items;
        for (int i : c.dropped) {
            // The value -2 asks for a new branch without cells; the other entries are used as
            // indexes into cells and have to be valid.
            if (i == -2) {
                empty = NewBranch(root, kBranchPlain, QStringLiteral("Empty"), 9000);
                items.push_back(empty);
            } else {
                items.push_back(cells[size_t(i)]);
            }
        }
        EXPECT_EQ(rules->Drop(items, rules->RouteLine(route)), c.changed);
        EXPECT_EQ(route->GetCells().size(), size_t(c.cellsAfter));
        if (c.message.isEmpty())
            EXPECT_EQ(prompts.questions, QStringList{g_strCommon.Confirm + QStringLiteral(": Add selected item(s) to route 'R'?")});
        else
            EXPECT_TRUE(prompts.messages.size() == 1 && prompts.messages[0].endsWith(c.message)) << prompts.messages.join('|').toStdString();
        // What the lines show is what the route holds.
        int cellLines = 0;
        // Each case has a single route in the list, so the cell lines counted over the whole list
        // are the ones of that route.
        for (const auto& line : rules->Lines())
            cellLines += line->IsCellLine();
        EXPECT_EQ(cellLines, c.cellsAfter);
        // Taken out of the tree before it is deleted, so the root keeps no pointer to freed memory
        // and the next case starts from the same plant.
        if (empty) {
            root->RemoveChild(empty);
            delete empty;
        }
        db->DeleteRoute(route);
    }
}

TEST_F(RouteListRulesTest, DropsFromAnotherDatabaseOrOfNothingAreRefused)
{
    // What makes the branch foreign is the database pointer it is built with; its type is the same
    // as Pump's.
    DB_SQLite other(QStringLiteral("Other"), &sink);
    CBranch foreign(&other, nullptr, kBranchMachine);
    rules->Fill();
    EXPECT_EQ(rules->DropEffect({}, nullptr), 0);
    EXPECT_EQ(rules->DropEffect({&foreign}, nullptr), 0);
    // A single foreign item makes the whole selection unacceptable; Pump is not taken on its own.
    EXPECT_EQ(rules->DropEffect({pump, &foreign}, nullptr), 0);
    EXPECT_FALSE(rules->Drop({&foreign}, nullptr));
    // The refusal comes before the name box, so the user is not asked about a route that cannot be
    // made.
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(db->Routes.empty());
}

TEST_F(RouteListRulesTest, NamesAreAskedAgainWhileARouteHasThem)
{
    StoreRoute(QStringLiteral("Morning"), {});
    rules->Fill();
    // For each scripted set of answers, asked lists the names proposed in turn. A rejected name is
    // proposed again, so the user can edit it.
    struct Case
    {
        const char* what;
        bool rename;
        std::deque<std::optional<QString>> answers;
        bool done;
        QStringList asked;
        int exists; // RouteNameExists boxes
        QString nameAfter;
    };
    // In the first case the box opens blank, "Morning" is rejected with one message and proposed
    // again, and "Noon" is accepted. Names are compared with regard to case, so "morning" is free,
    // and a blank name is accepted too. A renamed route is not exempt from the check: its own
    // current name counts as taken, and the nullopt after it ends the asking.
    const std::vector<Case> cases = {
        {"new, duplicate then free", false, {QStringLiteral("Morning"), QStringLiteral("Noon")}, true,
         {QString(), QStringLiteral("Morning")}, 1, QStringLiteral("Noon")},
        {"new, case differs", false, {QStringLiteral("morning")}, true, {QString()}, 0, QStringLiteral("morning")},
        {"new, blank", false, {QString()}, true, {QString()}, 0, QString()},
        {"new, cancelled", false, {std::nullopt}, false, {QString()}, 0, {}},
        {"rename to its own name", true, {QStringLiteral("Morning"), std::nullopt}, false,
         {QStringLiteral("Morning"), QStringLiteral("Morning")}, 1, QStringLiteral("Morning")},
        {"rename", true, {QStringLiteral("Dawn")}, true, {QStringLiteral("Morning")}, 0, QStringLiteral("Dawn")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts = FakePrompts{};
        prompts.names = c.answers;
        // Compared with the size afterwards: a route that was made adds one, a cancelled box adds
        // none.
        const size_t before = db->Routes.size();
        CRoute* first = db->Routes[0].Get();
        const bool done = c.rename ? rules->RenameSelected({rules->RouteLine(first)}) : rules->NewRoute();
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_EQ(prompts.messages.count(g_strCommon.Error + QStringLiteral(": Route with such name already exists!")),
                  c.exists);
        if (c.rename) {
            EXPECT_EQ(first->GetName(), c.nameAfter);
            // Morning was stored first and has the lowest ID, so the first row is its row under
            // whatever name it has now.
            EXPECT_EQ(dbtest::Query(path, QStringLiteral("SELECT Name FROM Tbl_Routes ORDER BY ID LIMIT 1")),
                      QStringList{c.nameAfter});
            // Puts the old name back in memory and in the file, since the following cases again
            // expect the first route to be called "Morning".
            first->SetName(QStringLiteral("Morning"));
            db->SaveRoute(first);
        } else if (c.done) {
            ASSERT_EQ(db->Routes.size(), before + 1);
            CRoute* made = db->Routes.back().Get();
            EXPECT_EQ(made->GetName(), c.nameAfter);
            // An ID other than -1 shows that the new route was given one by the database.
            EXPECT_NE(made->ID, -1);
            ASSERT_TRUE(rules->RouteLine(made));
            // Deletes the new route again so the next case starts with Morning alone. The
            // confirmation passes because yes is true in freshly made prompts.
            EXPECT_TRUE(rules->DeleteSelected({rules->RouteLine(made)}));
        } else {
            EXPECT_EQ(db->Routes.size(), before);
        }
    }
}

TEST_F(RouteListRulesTest, DeletingACellLineTakesTheCellOutAndKeepsThePointLine)
{
    CRoute* route = StoreRoute(QStringLiteral("Morning"), {cells[0], cells[2]});
    rules->Fill();
    RouteItem* cellLine = rules->FindLine(route, cells[2]);
    RouteItem* deLine = rules->FindLine(route, de);
    ASSERT_TRUE(cellLine && deLine);

    // A refused question has to leave everything as it was. The box lists the full paths in the
    // order of the selection, for cell and branch lines alike.
    prompts.yes = false;
    EXPECT_FALSE(rules->DeleteSelectedItems({cellLine, rules->FindLine(route, nde)}));
    EXPECT_EQ(prompts.questions,
              QStringList{g_strCommon.Confirm + QStringLiteral(": Do you really want to delete following item(s)?\n"
                                                               "\nMorning\\Site\\Hall\\Pump\\DE\\DE v1"
                                                               "\nMorning\\Site\\Hall\\Pump\\NDE")});
    EXPECT_EQ(route->GetCells().size(), 2u);

    prompts.yes = true;
    EXPECT_TRUE(rules->DeleteSelectedItems({cellLine}));
    EXPECT_FALSE(rules->FindLine(route, cells[2]));
    // Compares pointers, not just names: the point's line has to be the same object as before, so
    // the lines around a deleted cell are not rebuilt.
    EXPECT_EQ(rules->FindLine(route, de), deLine);
    EXPECT_TRUE(deLine->Children.empty());
    EXPECT_EQ(StoredRoutes(), QStringList{QStringLiteral("Morning|1|") + Ids({cells[0]})});

    // A branch line goes with every line and cell below it.
    EXPECT_TRUE(rules->DeleteSelectedItems({rules->FindLine(route, pump)}));
    EXPECT_EQ(Outline(rules->RouteLine(route)), (QStringList{QStringLiteral("Morning"), QStringLiteral("  Site\\Hall")}));
    EXPECT_EQ(StoredRoutes(), QStringList{QStringLiteral("Morning|0|")});
}

// Cell lines of two routes deleted while the file refuses the second route's
// row (a trigger of the file aborts its update): the first is stored, the
// second keeps its cells and gets its lines again, and the user reads how far
// the change got.
TEST_F(RouteListRulesTest, ARouteTheDatabaseRefusesKeepsItsCellsAndLinesAndTheUserReadsHowFar)
{
    CRoute* morning = StoreRoute(QStringLiteral("Morning"), {cells[0], cells[2]});
    CRoute* evening = StoreRoute(QStringLiteral("Evening"), {cells[1], cells[3]});
    rules->Fill();
    // Kept as text, because the lines themselves may be replaced when the route gets them back.
    const QStringList eveningLines = Outline(rules->RouteLine(evening));
    {
        // The trigger is created after both routes are stored and matches by name, so Morning's
        // update goes through while Evening's is aborted. The block ends the life of this separate
        // file object before the rules write.
        dbtest::RawFile file(path);
        ASSERT_TRUE(file.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Routes WHEN NEW.Name = "
                                             "'Evening' BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    }
    // Returns false even though Morning was changed: true is reserved for a deletion that was
    // stored completely.
    EXPECT_FALSE(rules->DeleteSelectedItems({rules->FindLine(morning, cells[0]), rules->FindLine(evening, cells[1])}));
    EXPECT_EQ(prompts.messages,
              QStringList{g_strCommon.Error + QStringLiteral(": 1 of 2 routes were stored; the route \"Evening\" was "
                                                             "not: the database did not take the change. The list "
                                                             "shows the routes as they are stored.")});
    // The route stored before the failure is not rolled back; it has lost its cell in memory, in
    // the list and in the file.
    EXPECT_EQ(morning->GetCells(), std::vector<CDataCell*>{cells[2]});
    EXPECT_FALSE(rules->FindLine(morning, cells[0]));
    EXPECT_EQ(evening->GetCells(), (std::vector<CDataCell*>{cells[1], cells[3]}));
    EXPECT_EQ(Outline(rules->RouteLine(evening)), eveningLines);
    EXPECT_EQ(StoredRoutes(), (QStringList{QStringLiteral("Morning|1|") + Ids({cells[2]}),
                                           QStringLiteral("Evening|2|") + Ids({cells[1], cells[3]})}));
}

TEST_F(RouteListRulesTest, DeletingRoutesRemovesTheirLinesAndRows)
{
    CRoute* morning = StoreRoute(QStringLiteral("Morning"), {cells[0]});
    CRoute* evening = StoreRoute(QStringLiteral("Evening"), {cells[1], cells[2]});
    StoreRoute(QStringLiteral("Night"), {cells[3]});
    rules->Fill();
    // Any line of a route names it; the Delete key with a route line among them
    // deletes routes.
    const std::vector<RouteItem*> selected{rules->RouteLine(evening), rules->FindLine(morning, cells[0]),
                                           rules->RouteLine(morning)};
    // Morning is selected twice, by its cell line and by its route line, but is named and deleted
    // once. Evening comes first in the question because it was selected first, although it was
    // stored later.
    EXPECT_TRUE(rules->DeleteKey(selected));
    EXPECT_EQ(prompts.questions, QStringList{g_strCommon.Confirm +
                                             QStringLiteral(": Do you really want to delete following route(s)?\n"
                                                            "Evening\nMorning\n")});
    ASSERT_EQ(db->Routes.size(), 1u);
    // Night was the third route; once the two before it are gone its index has to move up to 0.
    EXPECT_EQ(db->Routes[0]->GetIndex(), 0);
    for (const auto& line : rules->Lines())
        EXPECT_EQ(line->Route, db->Routes[0].Get());
    // The route, "Site\Hall", Pump, DE and DE v2.
    EXPECT_EQ(rules->Lines().size(), 5u);
    EXPECT_EQ(StoredRoutes(), QStringList{QStringLiteral("Night|1|") + Ids({cells[3]})});
}

TEST_F(RouteListRulesTest, ADeletedPlantItemLeavesTheListButNotTheRoute)
{
    CRoute* route = StoreRoute(QStringLiteral("Morning"), {cells[0], cells[2]});
    rules->Fill();
    // Takes away the cell's line alone; the point above it keeps its line even when it has no
    // cells left.
    rules->RemoveCellItems(cells[2]);
    EXPECT_FALSE(rules->FindLine(route, cells[2]));
    EXPECT_TRUE(rules->FindLine(route, de));
    // Given a branch, the same call removes the branch's line together with the cell lines below
    // it.
    rules->RemoveCellItems(nde);
    EXPECT_FALSE(rules->FindLine(route, cells[0]));
    EXPECT_EQ(rules->Lines().size(), 4u); // route, Hall, Pump, DE and no cells
    // The route still holds both IDs: removing lines from the list does not change what the route
    // contains.
    EXPECT_EQ(route->CellIds.size(), 2u);

    // A cell made later joins through the window.
    EXPECT_TRUE(rules->AddRouteItem(route, cells[1]));
    // A second call with the same cell adds nothing and says so by returning false.
    EXPECT_FALSE(rules->AddRouteItem(route, cells[1]));
    // The line of NDE was removed above, so adding one of its cells has to bring the point's line
    // back as well.
    EXPECT_TRUE(rules->FindLine(route, nde));
    EXPECT_TRUE(route->ContainsCell(cells[1]));
}

TEST_F(RouteListRulesTest, CommandsAreEnabledByTheSelection)
{
    CRoute* route = StoreRoute(QStringLiteral("Morning"), {cells[0]});
    StoreRoute(QStringLiteral("Evening"), {});
    rules->Fill();
    RouteItem* r1 = rules->RouteLine(route);
    RouteItem* r2 = rules->RouteLine(db->Routes[1].Get());
    RouteItem* cell = rules->FindLine(route, cells[0]);
    RouteItem* point = rules->FindLine(route, nde);
    // The flags give the expected state of Delete, DeleteItems and Rename, in that order.
    struct Case
    {
        std::vector<RouteItem*> selected;
        bool del, items, rename;
    };
    // Delete needs at least one line and route lines only, DeleteItems the same with lines below a
    // route, and Rename exactly one route line. Mixing both kinds disables all three, whereas
    // DeleteKey() accepts such a selection and deletes the routes.
    const std::vector<Case> cases = {
        {{}, false, false, false},         {{r1}, true, false, true},         {{r1, r2}, true, false, false},
        {{cell}, false, true, false},      {{cell, point}, false, true, false}, {{r1, cell}, false, false, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // IsEnabled() is static and judges by the selection alone; New is available even when
        // nothing is selected.
        EXPECT_TRUE(CRouteListRules::IsEnabled(RouteListCommand::New, c.selected));
        EXPECT_EQ(CRouteListRules::IsEnabled(RouteListCommand::Delete, c.selected), c.del);
        EXPECT_EQ(CRouteListRules::IsEnabled(RouteListCommand::DeleteItems, c.selected), c.items);
        EXPECT_EQ(CRouteListRules::IsEnabled(RouteListCommand::Rename, c.selected), c.rename);
    }
}

} // namespace
