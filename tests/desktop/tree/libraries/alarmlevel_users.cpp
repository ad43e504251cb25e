// Who names a severity level: the users' text, the level for a rank, whether
// items have packs, and the cells to evaluate after a rank change.

#include "tree/libraries/AlarmLevelUsers.h"

#include "desktop/tree/PlantFixture.h"

#include "model/LimitsPack.h"
#include "model/dbinterface/SeverityRec.h"
#include "settings/StrCellDlg.h"

namespace {

// Builds a pack with one limit fewer than ids, because n limits separate n + 1 levels. Pack("W1",
// {1, 2, 2}) gets the limits 1.0 and 2.0 and the ids 1, 2, 2. A single id gives a pack without
// limits.
std::unique_ptr<LimitsPack> Pack(const QString& name, std::vector<int> ids, int ignore = 0)
{
    auto pack = std::make_unique<LimitsPack>();
    pack->guid = name;
    pack->name = name;
    pack->ignore = ignore;
    for (size_t i = 1; i < ids.size(); ++i)
        pack->limits.Add(new SDS_DOUBLE(double(i)));
    for (int id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

// The plant has one cell with two active packs, one with an active and an ignored pack, and one
// with none. The ids are spread so that level 1 is in three packs, level 2 only in W1, and level 5
// only in the ignored pack.
class AlarmLevelUsersTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        // The base part runs first, because the branches below hang under its Root().
        PlantFixture::SetUp();
        machine = AddBranch(Root(), kBranchMachine, "Pump");
        point = AddBranch(machine, kBranchMeasPoint1D, "P1");
        wide = AddCell(point, DCK_Wideband, "Wide");
        spectrum = AddCell(point, DCK_Spec, "Spec");
        bare = AddCell(machine, DCK_Manual, "Bare");
        std::vector<std::unique_ptr<LimitsPack>> w;
        // Id 2 appears twice in the pack, yet the pack must be listed once.
        w.push_back(Pack("W1", {1, 2, 2}));
        // The percent sign must come through unchanged in the users' text.
        w.push_back(Pack("W2 100%", {1, 3}));
        wide->SetLimitPacks(std::move(w));
        std::vector<std::unique_ptr<LimitsPack>> s;
        s.push_back(Pack("S1", {1, 4}));
        s.push_back(Pack("S2 off", {3, 5}, 1));
        spectrum->SetLimitPacks(std::move(s));
    }
    // The rows of the test differ in the id alone; the name is a filler.
    static SeverityRec Level(int id)
    {
        SeverityRec level;
        level.ID = id;
        level.Name = "L";
        return level;
    }

    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CDataCell* wide = nullptr;
    CDataCell* spectrum = nullptr;
    CDataCell* bare = nullptr;
};

// The expected block for one pack: the cell's path, the quoted pack name on the next line, then a
// blank line. Blocks for several packs are simply joined, in tree order and then pack order.
QString Entry(const CDataCell* cell, const QString& pack)
{
    return cell->GetPath(true) + "\n" + g_strLimitsPack.LimitsPack + " - \"" + pack + "\"\n\n";
}

} // namespace

TEST_F(AlarmLevelUsersTest, ListsEveryPackOnceIgnoredOnesToo)
{
    struct Row
    {
        int id;
        bool used;
        QString text;
    };
    const Row rows[] = {
        {2, true, Entry(wide, "W1")},
        {1, true, Entry(wide, "W1") + Entry(wide, "W2 100%") + Entry(spectrum, "S1")},
        {3, true, Entry(wide, "W2 100%") + Entry(spectrum, "S2 off")},
        {5, true, Entry(spectrum, "S2 off")},
        {9, false, QString()},
    };
    for (const Row& row : rows) {
        const SeverityRec level = Level(row.id);
        // The prefix proves that the text is appended to and not replaced. For the unused level 9
        // it must stay exactly as it was.
        QString text = "before:";
        EXPECT_EQ(FindAlarmLevelUsers(Root(), &level, &text), row.used) << row.id;
        EXPECT_EQ(text, "before:" + row.text) << row.id;
        // The text is optional: without it the answer must be the same.
        EXPECT_EQ(FindAlarmLevelUsers(Root(), &level, nullptr), row.used) << row.id;
    }
    const SeverityRec two = Level(2);
    EXPECT_FALSE(FindAlarmLevelUsers(nullptr, &two, nullptr));
    EXPECT_FALSE(FindAlarmLevelUsers(Root(), nullptr, nullptr));
    // A cell is searched as its own subtree.
    EXPECT_FALSE(FindAlarmLevelUsers(spectrum, &two, nullptr));
}

TEST(FindAlarmIdByLevel, MapsRanksIntoTheTargetList)
{
    // Target levels of rank 1, 2 and 4 with ids 31, 32, 34.
    const std::vector<SeverityRec> target = {{31, "a", 0, 1}, {32, "b", 0, 2}, {34, "d", 0, 4}};
    // This list has no rank 1, which tests the lower end: asking for 1 gives 42, the entry of its
    // lowest rank.
    const std::vector<SeverityRec> fromTwo = {{42, "b", 0, 2}, {43, "c", 0, 3}};
    const std::vector<SeverityRec> empty;
    struct Row
    {
        const std::vector<SeverityRec>* list;
        int rank;
        int id;
    };
    // An exact rank wins. A rank above the highest takes the highest, so 5 gives 34. The gap at
    // rank 3 falls back to the lowest rank, 31, and not to a neighbour. Ranks below 1, an empty
    // list and a null list give -1.
    const Row rows[] = {
        {&target, 1, 31}, {&target, 2, 32}, {&target, 3, 31}, {&target, 4, 34}, {&target, 5, 34},
        {&target, 0, -1}, {&target, -2, -1}, {&fromTwo, 1, 42}, {&fromTwo, 9, 43}, {&empty, 1, -1},
        {nullptr, 1, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FindAlarmIdByLevel(row.list, row.rank), row.id) << row.rank;
}

TEST_F(AlarmLevelUsersTest, AnyItemHasLimitPacks)
{
    std::vector<CDataCell*> none;
    CBranch* empty = AddBranch(Root(), kBranchPlain, "Empty");
    // Cells and branches may be mixed. A branch counts through the cells below it, so the point
    // and the root give true, while the empty branch adds nothing.
    const std::vector<std::pair<std::vector<I_TreeItem*>, bool>> rows = {
        {{bare}, false},
        {{bare, empty}, false},
        {{spectrum}, true},
        {{empty, point}, true},
        {{Root()}, true},
        {{}, false},
    };
    for (const auto& [items, has] : rows)
        EXPECT_EQ(AnyItemHasLimitPacks(&items), has) << items.size();
    EXPECT_FALSE(AnyItemHasLimitPacks(nullptr));
    // Only ignored packs still count.
    std::vector<std::unique_ptr<LimitsPack>> off;
    off.push_back(Pack("off", {1}, 1));
    bare->SetLimitPacks(std::move(off));
    const std::vector<I_TreeItem*> justBare = {bare};
    EXPECT_TRUE(AnyItemHasLimitPacks(&justBare));
}

TEST_F(AlarmLevelUsersTest, CellsToEvaluateAfterARankChange)
{
    const std::vector<SeverityRec> before = {{1, "", 0, 1}, {2, "", 0, 2}, {3, "", 0, 3}, {4, "", 0, 4}};
    // Ids 2 and 3 swap ranks, 1 and 4 keep theirs. Id 7 is new, has no earlier rank to compare
    // with, and is not reported as changed.
    const std::vector<SeverityRec> after = {{1, "", 0, 1}, {3, "", 0, 2}, {2, "", 0, 3}, {4, "", 0, 4}, {7, "", 0, 5}};
    const std::vector<int> changed = FindRankChangedIds(before, after);
    EXPECT_EQ(changed, (std::vector<int>{2, 3}));
    EXPECT_TRUE(FindRankChangedIds(before, before).empty());

    struct Row
    {
        std::vector<int> changed;
        std::vector<int> groupCells;
        std::vector<CDataCell*> cells;
    };
    // Columns are the changed level ids, the cell ids from the old limit groups and the expected
    // cells in order. The last row shows that a group's cell is collected even when no rank
    // changed.
    const Row rows[] = {
        {{2}, {}, {wide}},
        // The ignored pack of spectrum names 3.
        {{3}, {}, {wide, spectrum}},
        {{4}, {}, {spectrum}},
        {{6}, {}, {}},
        // Old limit groups first, each cell once, unknown ids skipped.
        {{2}, {bare->ID, 9999, wide->ID, bare->ID}, {bare, wide}},
        {{}, {spectrum->ID}, {spectrum}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CollectCellsForRankChange(Root(), row.changed, row.groupCells), row.cells);
    // Without a root there is nothing to search, so the result is empty although level 2 is in
    // use.
    EXPECT_TRUE(CollectCellsForRankChange(nullptr, {2}, {}).empty());
}
