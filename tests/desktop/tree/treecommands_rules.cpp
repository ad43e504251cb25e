/*
 * Checks the rules behind the tree's commands directly on tree items, without a tree widget. The
 * fixture builds a plant with points on known channels, and the tests pass selections to the
 * functions of TreeCommands and compare the menu, route, yes or no, or text that comes back. What
 * a menu depends on is handed over in TreeMenuFacts. Most tests are tables, so a new rule usually
 * means a new row.
 */
#include "PlantFixture.h"

#include "tree/TreeCommands.h"

#include "model/TreeParams.h"
#include "model/dbinterface/LimitGroupRec.h"

#include <functional>

namespace {

// Plant
//   Pump (machine)
//     P1 (1D, channel 0)   Velocity (spectrum), Accel (spectrum)
//     P2 (1D, channel 1)   Wave (time)
//     P3 (1D, channel 0)
//     P4 (1D, no sensor)
//   Fan (machine)
//     F1 (2D, channels 2, 3)  Level (wideband), Dc (DC)
//   Hall (folder)
//     Loose (1D, channel 5)   Orbit A, Orbit B (orbit), Aps (APS), Cl (centerline)
class TreeCommandsTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        pump = AddBranch(Root(), kBranchMachine, "Pump");
        p1 = Point(pump, kBranchMeasPoint1D, "P1", {0});
        p2 = Point(pump, kBranchMeasPoint1D, "P2", {1});
        p3 = Point(pump, kBranchMeasPoint1D, "P3", {0});
        p4 = Point(pump, kBranchMeasPoint1D, "P4", {});
        fan = AddBranch(Root(), kBranchMachine, "Fan");
        f1 = Point(fan, kBranchMeasPoint2D, "F1", {2, 3});
        hall = AddBranch(Root(), kBranchPlain, "Hall");
        loose = Point(hall, kBranchMeasPoint1D, "Loose", {5});
        velocity = AddCell(p1, 7, "Velocity");
        accel = AddCell(p1, 7, "Accel");
        wave = AddCell(p2, 9, "Wave");
        level = AddCell(f1, 1, "Level");
        dc = AddCell(f1, 4, "Dc");
        orbitA = AddCell(loose, 12, "Orbit A");
        orbitB = AddCell(loose, 12, "Orbit B");
        aps = AddCell(loose, 14, "Aps");
        cl = AddCell(loose, 17, "Cl");
    }
    // A point with sensors on its placements (in order of its type) on the channels given.
    CBranch* Point(CBranch* parent, int type, const char* name, std::vector<int> channels)
    {
        CBranch* b = AddBranch(parent, type, name);
        // A point's type decides where its placements begin: 1 for 1D, 2 for 2D, 4 for the rest.
        // F1 is 2D with channels 2 and 3, so they go to placements 2 and 3. An empty channel list
        // leaves the point without a sensor, as for P4.
        const int first = type == kBranchMeasPoint1D ? 1 : type == kBranchMeasPoint2D ? 2 : 4;
        for (size_t i = 0; i < channels.size(); ++i) {
            TreeSensorRec* p = b->Sensors.GetPos(first + int(i));
            p->SensorId = 7;
            p->Channel = channels[i];
        }
        // The sensors are set in memory and not saved here, so the point is marked as loaded.
        b->SensorsLoaded = 1;
        return b;
    }
    // The parentheses of this call keep the commas of a braced list away from the test macros,
    // which would otherwise split it into several arguments.
    static std::vector<I_DB_TreeItem*> Items(std::initializer_list<I_DB_TreeItem*> items) { return items; }

    CBranch *pump, *p1, *p2, *p3, *p4, *fan, *f1, *hall, *loose;
    CDataCell *velocity, *accel, *wave, *level, *dc, *orbitA, *orbitB, *aps, *cl;
};

// The menu as lines "text|id|enabled", submenus indented.
QStringList Flatten(const std::vector<TreeMenuItem>& menu, const QString& indent = {})
{
    QStringList lines;
    for (const TreeMenuItem& item : menu) {
        if (item.IsSeparator()) {
            lines << indent + "-";
            continue;
        }
        lines << indent + QStringLiteral("%1|%2|%3").arg(item.text).arg(item.id).arg(item.enabled ? 1 : 0);
        if (!item.sub.empty())
            lines << Flatten(item.sub, indent + "  ");
    }
    return lines;
}

// Covers the top level of the menu alone; an x behind an id marks a disabled entry.
QStringList Ids(const std::vector<TreeMenuItem>& menu)
{
    QStringList ids;
    for (const TreeMenuItem& item : menu)
        ids << (item.IsSeparator() ? QStringLiteral("-") : QString::number(item.id) + (item.enabled ? "" : "x"));
    return ids;
}

} // namespace

TEST_F(TreeCommandsTest, MenuFollowsSelectionTemplatesAndKeys)
{
    QStringList sixty;
    for (int i = 0; i < 60; ++i)
        sixty << QStringLiteral("T%1").arg(i);
    struct Case
    {
        const char* what;
        I_DB_TreeItem* caret;
        std::vector<I_DB_TreeItem*> selected;
        int templates;
        bool key, allowed;
        QStringList ids; // x: disabled
    };
    // This middle part is the same in the cases below, with 57637 disabled, so a row states just
    // what comes before and after it.
    const QStringList tail{"-", "57634", "57635", "57637x", "-"};
    auto menu = [&](QStringList head, QStringList end) { return head + tail + end; };
    // The first four ids depend on the caret and the selection: a cell as caret disables 32808 and
    // 32809, the root disables 32776, and 32779 is missing when a point and a cell are selected
    // together. 33750 is enabled for the pair P1 and P2, which can form a group. The long tail of
    // ids needs both the key and the permission; the key alone adds 33262 and 33524.
    const Case cases[] = {
        {"root", Root(), {Root()}, 0, false, false,
         menu({"32808", "32809", "32776x", "32779"}, {"33750x", "33183", "33387"})},
        {"point with templates", p1, {p1}, 60, false, false,
         menu({"32808", "32809", "32776", "32779"}, {"33635", "33750x", "33183", "33387"})},
        {"static cell", level, {level}, 0, false, false,
         menu({"32808x", "32809x", "32776", "32779"}, {"33750x", "33794", "33387"})},
        {"dynamic cell with the key, allowed", velocity, {velocity}, 0, true, true,
         menu({"32808x", "32809x", "32776", "32779"},
              {"33750x", "33387", "33262", "33524", "33865", "33893", "33917", "33926", "33933", "33936", "33937",
               "33959", "33869", "33920"})},
        {"key held, not allowed", velocity, {velocity}, 0, true, false,
         menu({"32808x", "32809x", "32776", "32779"}, {"33750x", "33387", "33262", "33524"})},
        {"mixed selection: no properties", p2, {p1, velocity}, 0, false, false,
         menu({"32808", "32809", "32776"}, {"33635", "33750x", "33183", "33387"})},
        {"two points of a machine", p1, {p1, p2}, 0, false, false,
         menu({"32808", "32809", "32776", "32779"}, {"33750", "33183", "33387"})},
        {"two folders without cells", hall, {hall, fan}, 0, false, false,
         menu({"32808", "32809", "32776", "32779"}, {"33750x", "33183", "33387"})},
    };
    for (const Case& c : cases) {
        TreeMenuFacts f;
        f.caret = c.caret;
        f.selected = c.selected;
        f.templates = sixty.mid(0, c.templates);
        f.developerKey = c.key;
        f.developerAllowed = c.allowed;
        EXPECT_EQ(Ids(TreeCommands::BuildMenu(f)), c.ids) << c.what;
    }
}

// Of 60 templates 50 are offered. Their ids run from 33452, so the last is T49 with 33452 + 49 =
// 33501. The 17 entries of the submenu are the templates plus 16 kinds.
TEST_F(TreeCommandsTest, AddCellSubmenuHoldsFiftyTemplatesThenTheKinds)
{
    TreeMenuFacts f;
    f.caret = p1;
    f.selected = {p1};
    for (int i = 0; i < 60; ++i)
        f.templates << QStringLiteral("T%1").arg(i);
    const std::vector<TreeMenuItem> menu = TreeCommands::BuildMenu(f);
    const TreeMenuItem& addCell = menu[1];
    ASSERT_EQ(addCell.sub.size(), 17u);
    EXPECT_EQ(addCell.sub[0].text, "Templates");
    ASSERT_EQ(addCell.sub[0].sub.size(), 50u);
    EXPECT_EQ(addCell.sub[0].sub.back().id, 33501);
    EXPECT_EQ(addCell.sub[0].sub.back().text, "T49");
    EXPECT_EQ(addCell.sub[1].text, "Wideband");
    EXPECT_EQ(addCell.sub.back().text, "Phase Shift");
    EXPECT_EQ(addCell.sub.back().id, 33843);

    // Under a folder the kinds are offered but not enabled.
    f.caret = hall;
    // The parent entry stays enabled under a folder while its kinds and templates do not. The
    // leading spaces show the depth, two for a level.
    f.selected = {hall};
    const QStringList lines = Flatten(TreeCommands::BuildMenu(f));
    EXPECT_TRUE(lines.contains("Add Data Cell|32809|1"));
    EXPECT_TRUE(lines.contains("  Spectrum|32888|0"));
    EXPECT_TRUE(lines.contains("    T0|33452|0"));
    EXPECT_TRUE(lines.contains("Paste|57637|0"));

    // No caret item: no menu.
    f.caret = nullptr;
    EXPECT_TRUE(TreeCommands::BuildMenu(f).empty());
}

TEST_F(TreeCommandsTest, CommandsAreRoutedToTheWindowTheGroupTheTemplatesOrTheTree)
{
    using R = TreeCommands::Route;
    // The rows include the edges of the template range: 33452 and 33502 belong to it, 33503 goes
    // to the tree itself.
    const std::pair<int, R> cases[] = {
        {32808, R::Host},  {32886, R::Host},       {33843, R::Host},     {33918, R::Host}, {33966, R::Host},
        {33387, R::Host},  {57634, R::Host},       {57637, R::Host},     {33750, R::PointGroup},
        {33452, R::Template}, {33502, R::Template}, {33503, R::Own},     {32776, R::Own},  {32779, R::Own},
        {32787, R::Own},   {33243, R::Own},
    };
    for (const auto& [id, route] : cases)
        EXPECT_EQ(TreeCommands::RouteOf(id), route) << id;
}

// The cells have to be of a matching kind and unit, and there must be at least two. Orbits do not
// fit even in pairs, while wideband and DC go together. The fixture stores no data: Velocity and
// Accel count as children of P1, but not when they are selected themselves.
TEST_F(TreeCommandsTest, MultigraphNeedsTwoCellsThatFitOneGraph)
{
    UnitDesc other(UR_Volt, UP_None);
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> items;
        bool can;
    };
    const Case cases[] = {
        {"two spectra of one unit", {p1}, true},
        {"spectrum and time", {p1, p2}, false},
        {"two orbits", {orbitA->GetParent()}, false},
        {"wideband and DC", {f1}, true},
        {"cells without stored data are not taken", {velocity, accel}, false},
        {"one cell", {p2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeCommands::CanMakeMultiGraph(c.items), c.can) << c.what;

    // APS and centerline differ; APS twice fits.
    CBranch* mixed = AddBranch(hall, kBranchMeasPoint1D, "Mixed");
    AddCell(mixed, 14, "A");
    AddCell(mixed, 17, "C");
    EXPECT_FALSE(TreeCommands::CanMakeMultiGraph(Items({mixed})));
    CBranch* twice = AddBranch(hall, kBranchMeasPoint1D, "Twice");
    AddCell(twice, 14, "A1");
    CDataCell* a2 = AddCell(twice, 14, "A2");
    EXPECT_TRUE(TreeCommands::CanMakeMultiGraph(Items({twice})));
    // The unit alone decides here, since the same two cells fitted one line earlier.
    a2->SetUnit(other);
    EXPECT_FALSE(TreeCommands::CanMakeMultiGraph(Items({twice})));
    accel->SetUnit(other);
    EXPECT_FALSE(TreeCommands::CanMakeMultiGraph(Items({p1})));
}

// A group needs at least two points, each below a machine, with a sensor and on a channel no other
// selected point uses. The machines may differ: P1 and F1 fit. P1 and P3 share channel 0 and do
// not.
TEST_F(TreeCommandsTest, GroupsNeedPointsOfMachinesWithTheirOwnChannels)
{
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> items;
        bool can;
    };
    const Case cases[] = {
        {"two points, two channels", {p1, p2}, true},
        {"same channel", {p1, p3}, false},
        {"a point without a sensor", {p1, p4}, false},
        {"points of two machines", {p1, f1}, true},
        {"a point under no machine", {p1, loose}, false},
        {"a machine", {p1, pump}, false},
        {"a cell", {p1, velocity}, false},
        {"one point", {p1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeCommands::CanGroupPoints(c.items), c.can) << c.what;

    // P1 and P2 passed in the table above, so the refusal now comes from the group that holds the
    // ID of P2.
    pump->Groups = std::make_unique<GroupsXml>();
    GroupXml* g = pump->Groups->GroupVect.AddNew();
    g->GroupName = "Group of Points 1";
    g->MPoints.Add(new SDS_INT(p2->ID));
    EXPECT_FALSE(TreeCommands::CanGroupPoints(Items({p1, p2}))); // p2 is in a group already
    // The lowest free number is proposed: with 1 and 3 taken it is 2, not 4.
    EXPECT_EQ(TreeCommands::ProposeGroupName({"Group of Points 1", "Group of Points 3"}), "Group of Points 2");
    EXPECT_EQ(TreeCommands::ProposeGroupName({}), "Group of Points 1");
}

// A cell selected together with a branch above it counts once: Velocity is already among the two
// cells of P1. In the last line Hall gives 4 and Pump 3, and P1 adds nothing because it lies below
// Pump.
TEST_F(TreeCommandsTest, CellCountTakesEachCellOnce)
{
    EXPECT_EQ(TreeCommands::CountCells(Items({p1, velocity})), 2);
    EXPECT_EQ(TreeCommands::CountCells(Items({Root()})), 9);
    EXPECT_EQ(TreeCommands::CountCells(Items({wave})), 1);
    EXPECT_EQ(TreeCommands::CountCells(Items({hall, pump, p1})), 7);
}

// The expected line count includes the question but not the dots. Ten items give 1 + 10 lines;
// twelve give 1 + 11 and then the dots. The dots start at eleven items, where the eleven paths are
// still listed in full.
TEST_F(TreeCommandsTest, DeleteQuestionListsElevenPathsThenDots)
{
    std::vector<I_DB_TreeItem*> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(AddBranch(hall, kBranchPlain, QStringLiteral("B%1").arg(i)));
    struct Case
    {
        size_t count;
        int lines;
        bool dots;
    };
    for (const Case& c : {Case{1, 2, false}, Case{10, 11, false}, Case{11, 12, true}, Case{12, 12, true}}) {
        const std::vector<I_DB_TreeItem*> some(items.begin(), items.begin() + long(c.count));
        const QString text = TreeCommands::DeleteQuestion(some);
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.front(), "Do you really want to delete following items?");
        EXPECT_EQ(lines.size() - (c.dots ? 1 : 0), c.lines) << c.count;
        EXPECT_EQ(lines.back() == "...", c.dots) << c.count;
        EXPECT_EQ(lines[1], "Plant\\Hall\\B0");
    }
}

TEST_F(TreeCommandsTest, ReferencedStatesKeepTheirCellsAndBranches)
{
    // Velocity (on P1) has a state that a limit group of Level (on F1) refers to.
    int stateId = 0;
    ASSERT_TRUE(db->SaveCellState(velocity, stateId, "Running", 1.0, 2.0));
    // Drops the states held in memory, so that the check has to work with what was saved.
    db->CellStates.clear();
    LimitGroupRec group;
    // The group names the cell that refers, Level; the state it refers to belongs to Velocity. It
    // is passed to the check directly and not saved.
    group.DataCellId = level->ID;
    group.StateId = stateId;
    std::vector<LimitGroupRec> groups{group};
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> items;
        std::vector<I_DB_TreeItem*> deletable;
        bool refused;
    };
    // A cell with a referenced state may go if the referring cell goes in the same step. Otherwise
    // it stays, and so do the branches above it, which are replaced by their deletable parts: for
    // Pump these are Accel from P1 and the whole of P2, P3 and P4. An item below another selected
    // one is not listed again, so P2 and Wave give P2.
    const Case cases[] = {
        {"the cell alone", {velocity}, {}, true},
        {"its point: the other cell goes", {p1}, {accel}, true},
        {"its machine: the parts that may go", {pump}, {accel, p2, p3, p4}, true},
        {"with the referring cell", {velocity, level}, {velocity, level}, false},
        {"with the referring cell's point", {p1, f1}, {p1, f1}, false},
        {"the whole plant below the root", {pump, fan, hall}, {pump, fan, hall}, false},
        {"a cell and its own branch, once", {p2, wave}, {p2}, false},
    };
    for (const Case& c : cases) {
        std::vector<I_DB_TreeItem*> deletable;
        QString refusal;
        TreeCommands::CheckDeletable(c.items, groups, deletable, refusal);
        EXPECT_EQ(deletable, c.deletable) << c.what;
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.what;
        if (c.refused) {
            // There is one reference, so the text is the same whether the cell, its point or its
            // machine was selected. It names the referring cell first and then the path of the
            // state.
            EXPECT_EQ(refusal, "\nPlant\\Fan\\F1\\Level has reference to Plant\\Pump\\P1\\Velocity\\State\\Running,")
                << c.what;
        }
    }
}
