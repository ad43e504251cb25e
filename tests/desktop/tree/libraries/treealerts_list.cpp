// The working list of the severity-level dialog: commands, ranks, buttons and
// the message about levels in use.

#include "tree/libraries/TreeAlertsList.h"

#include "tree/libraries/StrAlertsDlg.h"

#include "desktop/tree/PlantFixture.h"

#include "model/LimitsPack.h"
#include "settings/StrManager.h"

#include <functional>

namespace {

// Builds levels that are easy to tell apart: Stored(4) gives ids 100 to 103, names L0 to L3 and
// ranks 1 to 4. The id minus 100 is the starting row, so a list of ids shows how the rows were
// moved.
std::vector<SeverityRec> Stored(int count)
{
    std::vector<SeverityRec> levels;
    for (int i = 0; i < count; ++i)
        levels.push_back({100 + i, QStringLiteral("L%1").arg(i), 0x10 * i, i + 1});
    return levels;
}

// Returns the ids in list order. A level that was added but not saved yet shows up as -1.
std::vector<int> Ids(const CTreeAlertsList& list)
{
    std::vector<int> ids;
    for (const SeverityRec& level : list.Levels())
        ids.push_back(level.ID);
    return ids;
}

// The rank must equal the row number plus one after any command, without gaps or repeats.
void ExpectRanksInOrder(const CTreeAlertsList& list, const char* what)
{
    for (size_t i = 0; i < list.Levels().size(); ++i)
        EXPECT_EQ(list.Levels()[i].Severity, int(i) + 1) << what;
}

class AlertsListTest : public PlantFixture
{
protected:
    // Level id used by a pack of a cell in the tree.
    void UseLevel(int id, const QString& packName = "pack")
    {
        // The cell hangs below the root that is later passed to Delete, which is where the levels
        // in use are looked for.
        CDataCell* cell = AddCell(Root(), DCK_Wideband, QStringLiteral("cell%1").arg(id));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        auto pack = std::make_unique<LimitsPack>();
        pack->name = packName;
        // The pack is marked as ignored, yet the tests expect its level to count as in use.
        pack->ignore = 1;
        pack->alarmId.Add(new SDS_INT(id));
        packs.push_back(std::move(pack));
        cell->SetLimitPacks(std::move(packs));
    }
};

} // namespace

TEST(TreeAlertsList, ButtonStates)
{
    using B = CTreeAlertsList::Buttons;
    struct Row
    {
        // first is the first selected row and count the number of rows in the list.
        int first;
        int count;
        // The flags stand for Add, Edit, Delete, Up and Down in that order. There is no value when
        // first lies outside 0 to count - 1.
        std::optional<B> buttons;
    };
    // Row 0 is fixed, so it can be edited but not deleted or moved. Row 1 cannot go up, as it
    // would push row 0 away, and the last row cannot go down. With two rows, row 1 therefore has
    // neither Up nor Down.
    const Row rows[] = {
        {0, 4, B{true, true, false, false, false}},
        {1, 4, B{true, true, true, false, true}},
        {1, 2, B{true, true, true, false, false}},
        {2, 4, B{true, true, true, true, true}},
        {3, 4, B{true, true, true, true, false}},
        {0, 1, B{true, true, false, false, false}},
        {-1, 4, std::nullopt},
        {4, 4, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CTreeAlertsList::ButtonsFor(row.first, row.count), row.buttons) << row.first << "/" << row.count;
    // Before a selection is made just Add is enabled, which differs from the state for a selected
    // row 0.
    EXPECT_EQ(CTreeAlertsList::InitialButtons(), (B{true, false, false, false, false}));
}

TEST(TreeAlertsList, CommandsKeepRanksOneToN)
{
    struct Row
    {
        const char* what;
        std::function<int(CTreeAlertsList&)> command;
        // The row that the command returns, which is where the added or moved level ended up, or
        // the unchanged row if it could not move.
        int result;
        std::vector<int> ids;
    };
    // For rows 0 and 2, AddTarget picks 2 and the new level lands in row 3. With no selection it
    // picks the last row, 3, and the level lands in row 4.
    const Row rows[] = {
        {"add after the highest selected", [](CTreeAlertsList& l) { return l.Add(l.AddTarget({0, 2}), "n", 5); }, 3,
         {100, 101, 102, -1, 103}},
        {"add without selection appends", [](CTreeAlertsList& l) { return l.Add(l.AddTarget({}), "n", 5); }, 4,
         {100, 101, 102, 103, -1}},
        {"up from row 2", [](CTreeAlertsList& l) { return l.Up(2); }, 1, {100, 102, 101, 103}},
        {"up from row 1 stays", [](CTreeAlertsList& l) { return l.Up(1); }, 1, {100, 101, 102, 103}},
        {"up from row 0 stays", [](CTreeAlertsList& l) { return l.Up(0); }, 0, {100, 101, 102, 103}},
        {"down from row 1", [](CTreeAlertsList& l) { return l.Down(1); }, 2, {100, 102, 101, 103}},
        {"down from the last stays", [](CTreeAlertsList& l) { return l.Down(3); }, 3, {100, 101, 102, 103}},
        {"down from row 0 stays", [](CTreeAlertsList& l) { return l.Down(0); }, 0, {100, 101, 102, 103}},
    };
    for (const Row& row : rows) {
        // A new list for each row keeps the commands from building on each other.
        CTreeAlertsList list(Stored(4));
        EXPECT_EQ(row.command(list), row.result) << row.what;
        EXPECT_EQ(Ids(list), row.ids) << row.what;
        ExpectRanksInOrder(list, row.what);
    }
    CTreeAlertsList list(Stored(2));
    list.Edit(1, "renamed", 0x123456);
    EXPECT_EQ(list.Levels()[1].Name, "renamed");
    EXPECT_EQ(list.Levels()[1].Color, 0x123456);
    // An edit changes name and colour and keeps the id, so the level is still the same one for the
    // packs that refer to it.
    EXPECT_EQ(list.Levels()[1].ID, 101);
}

TEST(TreeAlertsList, Names)
{
    struct Row
    {
        QString name;
        CTreeAlertsList::NameCheck check;
        QString stored;
    };
    // Exactly the longest name allowed: 32 characters pass unchanged and the 33rd is cut off.
    const QString n32(32, 'x');
    const Row rows[] = {
        {"", CTreeAlertsList::NameCheck::Empty, ""},
        {"Ok", CTreeAlertsList::NameCheck::Ok, "Ok"},
        {n32, CTreeAlertsList::NameCheck::Ok, n32},
        {n32 + "y", CTreeAlertsList::NameCheck::Cut, n32},
    };
    for (const Row& row : rows) {
        // CheckName shortens the string it is given, so it gets a copy and the table stays as it
        // was.
        QString name = row.name;
        EXPECT_EQ(CTreeAlertsList::CheckName(name), row.check) << row.name.size();
        EXPECT_EQ(name, row.stored);
    }
}

TEST_F(AlertsListTest, DeleteKeepsTheFirstAndTheLevelsInUse)
{
    // Id 102 is row 2 of Stored(5), named L2. The percent sign in the pack name would spoil the
    // message if the name were itself treated as a format.
    UseLevel(102, "100% pack");
    struct Row
    {
        const char* what;
        std::vector<int> selected;
        std::vector<int> ids;
        // The ids in the order in which they are recorded, from the bottom row up: 104, 103, 101.
        std::vector<int> deleted;
        // The row to select afterwards. Deleting row 1 selects 1, where the next level has moved
        // in; deleting the last row, 4, selects 3; when nothing was deleted it is 0.
        int select;
        bool inUse;
    };
    // With all five rows selected, 100 stays because it is the first and 102 because a pack uses
    // it.
    const Row rows[] = {
        {"all rows", {0, 1, 2, 3, 4}, {100, 102}, {104, 103, 101}, 1, true},
        {"the first only", {0}, {100, 101, 102, 103, 104}, {}, 0, false},
        {"between others", {1}, {100, 102, 103, 104}, {101}, 1, false},
        {"the last", {4}, {100, 101, 102, 103}, {104}, 3, false},
        {"one in use", {2}, {100, 101, 102, 103, 104}, {}, 0, true},
    };
    for (const Row& row : rows) {
        CTreeAlertsList list(Stored(5));
        const CTreeAlertsList::DeleteResult result = list.Delete(row.selected, Root());
        EXPECT_EQ(Ids(list), row.ids) << row.what;
        EXPECT_EQ(list.DeletedIds(), row.deleted) << row.what;
        EXPECT_EQ(result.selectRow, row.select) << row.what;
        EXPECT_EQ(result.anyInUse, row.inUse) << row.what;
        ExpectRanksInOrder(list, row.what);
        if (row.inUse) {
            // The level's name and the pack's name go in as they are; the first
            // level is never named.
            EXPECT_TRUE(result.message.startsWith(FormatPrintf(g_strAlertsDlg.Msg_NoDelAlrmIsUsed, {QString("L2")})))
                << result.message.toStdString();
            EXPECT_TRUE(result.message.contains("\"100% pack\"")) << result.message.toStdString();
            EXPECT_FALSE(result.message.contains("\"L0\""));
            EXPECT_FALSE(result.message.endsWith('\n'));
        }
    }
    // Unsaved levels leave no id to delete.
    CTreeAlertsList fresh(Stored(2));
    // The new level goes in after row 1, so it is row 2 with id -1, and the next call deletes that
    // row.
    fresh.Add(1, "new", 0);
    fresh.Delete({2}, Root());
    EXPECT_TRUE(fresh.DeletedIds().empty());
}

TEST(TreeAlertsList, MessageIsCutAfterTwentyFiveLines)
{
    struct Row
    {
        int lines;
        bool cut;
    };
    // 25 and 26 lie on either side of the limit.
    const Row rows[] = {{3, false}, {25, false}, {26, true}, {60, true}};
    for (const Row& row : rows) {
        QString message;
        for (int i = 0; i < row.lines; ++i)
            message += QStringLiteral("line %1\n").arg(i);
        // Two further line feeds follow the one that ends the last line, so the message has three
        // at its end.
        message += "\n\n";
        const QString cut = CTreeAlertsList::CutMessage(message);
        if (!row.cut) {
            // Taking two characters off leaves one line feed at the end. The uncut result lacks
            // that one too, so all three trailing line feeds are removed.
            EXPECT_EQ(cut + "\n", message.left(message.size() - 2)) << row.lines;
            continue;
        }
        const QStringList lines = cut.split('\n');
        // 25 lines, then "...." and "..", each ending in a line feed.
        ASSERT_EQ(lines.size(), 28) << row.lines;
        EXPECT_EQ(lines[24], "line 24");
        EXPECT_EQ(lines[25], "....");
        EXPECT_EQ(lines[26], "..");
        // The empty last element comes from the line feed after "..".
        EXPECT_EQ(lines[27], "");
    }
}
