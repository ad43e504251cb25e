/*
 * Checks how DB_SQLite saves, reads and deletes limit groups and their levels in Tbl_LimitGroups
 * and Tbl_LimitLevels. Each test gets a new database with three severities, builds records with
 * Group and Level, saves them through db, and checks the outcome by reading them back or by
 * counting rows with Int. Levels point to a group by id, groups point to a cell by id, and the
 * tests use ids without a matching row freely. Which deletes reach from one table into the other
 * is a main concern.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/LimitLevelRec.h"
#include "model/DataCell.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

// A cell with a chosen ID and no row in Tbl_Cell. That is enough for deleting a cell's groups,
// which are found through DataCellId.
class IdCell : public CDataCell
{
public:
    IdCell(I_Db* db, int id) : CDataCell(db, nullptr) { ID = id; }
};

// In the severity rows the order by ID differs from the order by Severity: ID 2 has severity 3 and
// ID 3 has severity 2. A read sorted by the wrong column therefore gives a different result.
class LimitTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("limits.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("limits"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        // Severity 3 is the most severe; alert 9 names no severity.
        ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES "
                                               "(1, 'Low', 0, 1), (2, 'High', 0, 3), (3, 'Mid', 0, 2);")));
    }
    void TearDown() override
    {
        db->FreeTree();
        db->Close();
    }

    int Int(const QString& sql)
    {
        // Stays in place when the query fails or finds no row, so it cannot be mistaken for a real
        // count.
        std::int32_t value = -12345;
        db->SelectOne(sql, {value});
        return value;
    }
    LimitGroupRec Group(int cellId, int kind, const QString& name)
    {
        // ID keeps its initial 0, which makes the first SaveLimitGroup insert a row and fill in
        // the id.
        LimitGroupRec g;
        g.DataCellId = cellId;
        g.LimitGType = kind;
        g.Name = name;
        return g;
    }
    LimitLevelRec Level(int alert, int zoneFlag)
    {
        LimitLevelRec l;
        // Marks the level as not yet saved. Only the zone from L1 to H1 is set, as most tests care
        // just about the alert and the group.
        l.ID = -1;
        l.AlertType = alert;
        l.L1ToH1 = zoneFlag;
        return l;
    }
    static std::vector<int> Ids(const std::vector<LimitGroupRec>& groups)
    {
        std::vector<int> ids;
        for (const LimitGroupRec& g : groups)
            ids.push_back(g.ID);
        return ids;
    }

    QTemporaryDir dir;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
};

TEST_F(LimitTables, GroupIsInsertedThenUpdatedAndReadBackWhole)
{
    // The quote and the semicolon would break a statement built by pasting the name into its text.
    LimitGroupRec g = Group(12, 2, QStringLiteral("it's; DROP TABLE Tbl_LimitGroups;--"));
    // Nearly every field gets a value of its own, so two columns swapped in the save or the read
    // would be noticed. The fractions are exact in binary, which allows comparing the doubles with
    // EXPECT_EQ.
    g.BandId = 5;
    g.StateId = 6;
    g.UnitId = UnitDesc(UR_MeterPerSec, 5);
    g.UnitId.codePage = 1250;
    g.OneLastValId = 1.25;
    g.LastValCnt = 7;
    g.DetectType = 8;
    g.L3Val = -3.5;
    g.L2Val = -2.5;
    g.L1Val = -1.5;
    g.H1Val = 1.5;
    g.H2Val = 2.5;
    g.H3Val = 3.5;
    g.LimitsValid = LV_L1 | LV_H1 | LV_H3;
    g.ChangeType = 9;
    g.LimitDetectTp = 4;
    ASSERT_TRUE(db->SaveLimitGroup(g));
    EXPECT_EQ(g.ID, static_cast<int>(db->GetLastInsertRowId()));
    EXPECT_EQ(g.ID, Int(QStringLiteral("SELECT MAX(ID) FROM Tbl_LimitGroups")));
    // The mask of valid limits takes exactly one byte in the table.
    EXPECT_EQ(Int(QStringLiteral("SELECT length(LimitsValid) FROM Tbl_LimitGroups")), 1);
    EXPECT_EQ(Int(QStringLiteral("SELECT length(UnitId) FROM Tbl_LimitGroups")), UnitDesc::kStoredSize);

    // The record now has an id, so this save must change the existing row and leave the count at
    // 1.
    g.Name = QStringLiteral("renamed");
    g.H3Val = 4.0;
    ASSERT_TRUE(db->SaveLimitGroup(g));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitGroups")), 1);

    std::vector<LimitGroupRec> read;
    ASSERT_TRUE(db->ReadAllLimitGroups(read));
    ASSERT_EQ(read.size(), 1u);
    const LimitGroupRec& r = read[0];
    EXPECT_EQ(r.ID, g.ID);
    EXPECT_EQ(r.DataCellId, 12);
    EXPECT_EQ(r.Name, QStringLiteral("renamed"));
    EXPECT_EQ(r.BandId, 5);
    EXPECT_EQ(r.StateId, 6);
    EXPECT_TRUE(r.UnitId.IsEqual(g.UnitId));
    EXPECT_EQ(r.UnitId.codePage, 1250);
    EXPECT_EQ(r.OneLastValId, 1.25);
    EXPECT_EQ(r.LastValCnt, 7);
    EXPECT_EQ(r.DetectType, 8);
    EXPECT_EQ(r.L3Val, -3.5);
    EXPECT_EQ(r.L2Val, -2.5);
    EXPECT_EQ(r.L1Val, -1.5);
    EXPECT_EQ(r.H1Val, 1.5);
    EXPECT_EQ(r.H2Val, 2.5);
    EXPECT_EQ(r.H3Val, 4.0);
    EXPECT_EQ(r.LimitsValid, LV_L1 | LV_H1 | LV_H3);
    EXPECT_EQ(r.ChangeType, 9);
    EXPECT_EQ(r.LimitGType, 2);
    EXPECT_EQ(r.LimitDetectTp, 4);
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(LimitTables, CellGroupsAreSelectedByKindInIdOrder)
{
    std::vector<int> ids;
    // Cell 3 gets the ids at positions 0, 2, 3 and 4, with kinds 1, 2, 1 and 5; position 1 belongs
    // to cell 4.
    for (auto [cell, kind] : {std::pair{3, 1}, {4, 1}, {3, 2}, {3, 1}, {3, 5}}) {
        LimitGroupRec g = Group(cell, kind, QStringLiteral("g"));
        ASSERT_TRUE(db->SaveLimitGroup(g));
        ids.push_back(g.ID);
    }
    struct Case
    {
        int cell;
        int kind;
        std::vector<int> expected;
    };
    // Kinds below 4 select exactly that kind, so kind 3 finds nothing. From 4 on the kind is no
    // filter any more, which is why both 4 and 9 also return the group of kind 5.
    const std::vector<Case> cases = {
        {3, 1, {ids[0], ids[3]}},
        {3, 2, {ids[2]}},
        {3, 3, {}},
        {3, 4, {ids[0], ids[2], ids[3], ids[4]}}, // 4 or more: every kind
        {3, 9, {ids[0], ids[2], ids[3], ids[4]}},
        {4, 4, {ids[1]}},
        {7, 4, {}},
    };
    for (const Case& c : cases) {
        std::vector<LimitGroupRec> read(2); // emptied first
        ASSERT_TRUE(db->ReadCellLimitGroups(c.cell, c.kind, read));
        EXPECT_EQ(Ids(read), c.expected) << "cell " << c.cell << " kind " << c.kind;
    }
    std::vector<LimitGroupRec> all;
    ASSERT_TRUE(db->ReadAllLimitGroups(all));
    // Reading everything ignores cell and kind and gives the groups in the order they were saved.
    EXPECT_EQ(Ids(all), ids);
}

TEST_F(LimitTables, BlobsOfOtherLengthsAreCutOrLeftAsConstructed)
{
    // 8 bytes of unit: size 36 and row 5; prefix, text and code page stay those of a new record.
    ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO Tbl_LimitGroups(DataCellId, Name, UnitId, LimitsValid) "
                                           "VALUES(1, 'short', X'2400000005000000', X'0C3F');")));
    // Kind 4 is used because the inserted row names no LimitGType.
    std::vector<LimitGroupRec> read;
    ASSERT_TRUE(db->ReadCellLimitGroups(1, 4, read));
    ASSERT_EQ(read.size(), 1u);
    // The stored mask has two bytes, 0C and 3F; only the first is used.
    EXPECT_EQ(read[0].LimitsValid, 0x0C);
    // The unit blob ends after two fields, so the remaining ones are compared with those of a
    // newly constructed unit.
    const UnitDesc fresh;
    EXPECT_EQ(read[0].UnitId.size, 36);
    EXPECT_EQ(read[0].UnitId.row, 5);
    EXPECT_EQ(read[0].UnitId.prefix, fresh.prefix);
    EXPECT_EQ(read[0].UnitId.codePage, fresh.codePage);
}

TEST_F(LimitTables, LevelsAreSavedUnderTheGroupArgument)
{
    // Group id 0 is refused before anything is written: no row appears and the record keeps its
    // -1.
    LimitLevelRec refused = Level(1, 1);
    EXPECT_FALSE(db->SaveLimitLevel(refused, 0));
    EXPECT_EQ(refused.ID, -1);
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels")), 0);

    LimitLevelRec l = Level(2, 1);
    // The group id in the record is ignored when saving; the argument 4 decides.
    l.LimitGroupId = 99;
    l.H3Up = 1;
    ASSERT_TRUE(db->SaveLimitLevel(l, 4));
    EXPECT_EQ(l.ID, static_cast<int>(db->GetLastInsertRowId()));
    EXPECT_EQ(Int(QStringLiteral("SELECT LimitGroupId FROM Tbl_LimitLevels")), 4);

    // A record never given an id (0) is a new row too: row ids start at 1.
    LimitLevelRec fresh;
    fresh.AlertType = 3;
    ASSERT_TRUE(db->SaveLimitLevel(fresh, 4));
    EXPECT_GT(fresh.ID, l.ID);

    l.AlertType = 1;
    l.H3Up = 0;
    // Saving a known level under another group moves its row. Group 5 then holds this level alone,
    // while the one saved just before stays in group 4.
    ASSERT_TRUE(db->SaveLimitLevel(l, 5));
    std::vector<LimitLevelRec> read;
    ASSERT_TRUE(db->ReadLimitLevels(5, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].ID, l.ID);
    EXPECT_EQ(read[0].LimitGroupId, 5);
    EXPECT_EQ(read[0].AlertType, 1);
    EXPECT_EQ(read[0].L1ToH1, 1);
    EXPECT_EQ(read[0].H3Up, 0);
}

TEST_F(LimitTables, LevelsWithSeverityComeLeastSevereFirst)
{
    // The severities behind these alerts are 3, none, 1 and 2. Sorted by severity, the alerts come
    // out as 1, 3, 2, and the level of alert 9 is left out.
    const int alerts[] = {2, 9, 1, 3}; // 9 names no severity
    std::vector<int> levelIds;
    for (int alert : alerts) {
        LimitLevelRec l = Level(alert, 1);
        ASSERT_TRUE(db->SaveLimitLevel(l, 7));
        levelIds.push_back(l.ID);
    }
    // Belongs to another group and must not appear in either read of group 7.
    LimitLevelRec other = Level(1, 1);
    ASSERT_TRUE(db->SaveLimitLevel(other, 8));

    std::vector<LimitLevelRec> read;
    ASSERT_TRUE(db->ReadLimitLevelsWithSeverity(7, read));
    std::vector<int> order;
    for (const LimitLevelRec& l : read)
        order.push_back(l.AlertType);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));

    // The plain read needs no severity, so it returns all four levels, including that of alert 9,
    // in id order. It also replaces the three records still in read.
    ASSERT_TRUE(db->ReadLimitLevels(7, read));
    std::vector<int> ids;
    for (const LimitLevelRec& l : read)
        ids.push_back(l.ID);
    EXPECT_EQ(ids, levelIds);

    // A group without levels, or an id that cannot exist, is not an error: the read succeeds and
    // clears the vector.
    for (int group : {0, -3, 55}) {
        read.assign(2, LimitLevelRec{});
        EXPECT_TRUE(db->ReadLimitLevels(group, read));
        EXPECT_TRUE(read.empty());
    }
}

// The delete has to work across two tables: it finds the groups by the cell's ID and removes the
// levels of each along with the group.
TEST_F(LimitTables, DeletingACellTakesItsGroupsAndAllTheirLevels)
{
    LimitGroupRec a = Group(20, 1, QStringLiteral("a"));
    LimitGroupRec b = Group(20, 2, QStringLiteral("b"));
    LimitGroupRec kept = Group(21, 1, QStringLiteral("kept"));
    ASSERT_TRUE(db->SaveLimitGroup(a));
    ASSERT_TRUE(db->SaveLimitGroup(b));
    ASSERT_TRUE(db->SaveLimitGroup(kept));
    // Three levels belong to the two groups of cell 20 and one to the group of cell 21, so one
    // level must remain.
    for (auto [group, alert] : {std::pair{a.ID, 1}, {a.ID, 9}, {b.ID, 2}, {kept.ID, 1}}) {
        LimitLevelRec l = Level(alert, 1);
        ASSERT_TRUE(db->SaveLimitLevel(l, group));
    }

    IdCell cell(db.get(), 20);
    EXPECT_TRUE(db->DeleteCellLimitGroups(&cell));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitGroups")), 1);
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitGroups WHERE ID = %1").arg(kept.ID)), 1);
    // The level of alert 9, which names no severity, goes as well.
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels")), 1);
    EXPECT_EQ(Int(QStringLiteral("SELECT LimitGroupId FROM Tbl_LimitLevels")), kept.ID);

    IdCell empty(db.get(), 33);
    // A cell without groups counts as done, while a null cell is a failure; neither changes the
    // tables.
    EXPECT_TRUE(db->DeleteCellLimitGroups(&empty));
    EXPECT_FALSE(db->DeleteCellLimitGroups(nullptr));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitGroups")), 1);

    // A level that cannot be deleted makes the result false; its group still goes.
    ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TRIGGER keep_levels BEFORE DELETE ON Tbl_LimitLevels "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    // RAISE(ABORT) makes the delete of the level fail. The delete carries on with the group all
    // the same, so one level is left without its group and only the return value tells of it.
    IdCell other(db.get(), 21);
    EXPECT_FALSE(db->DeleteCellLimitGroups(&other));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitGroups")), 0);
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels")), 1);
}

TEST_F(LimitTables, SingleAndTableDeletesTouchOnlyTheirTable)
{
    LimitGroupRec g = Group(1, 1, QStringLiteral("g"));
    ASSERT_TRUE(db->SaveLimitGroup(g));
    LimitLevelRec l1 = Level(1, 1), l2 = Level(2, 1);
    ASSERT_TRUE(db->SaveLimitLevel(l1, g.ID));
    ASSERT_TRUE(db->SaveLimitLevel(l2, g.ID));

    EXPECT_TRUE(db->DeleteLimitLevel(l1.ID));
    // Deleting an id that does not exist is a success, since the statement itself runs without
    // error.
    EXPECT_TRUE(db->DeleteLimitLevel(12345)); // no row matched
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels")), 1);
    // Deleting a single group does not touch its levels, unlike DeleteCellLimitGroups: the second
    // level is still counted afterwards.
    EXPECT_TRUE(db->DeleteLimitGroup(g.ID));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels")), 1);

    // Assigning a new record resets the ID to 0, so this save inserts a row instead of updating
    // the one just deleted.
    ASSERT_TRUE(db->SaveLimitGroup(g = Group(1, 1, QStringLiteral("again"))));
    // Clearing the groups leaves the levels alone as well; they need their own call.
    EXPECT_TRUE(db->DeleteAllLimitGroups());
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitGroups")), 0);
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels")), 1);
    EXPECT_TRUE(db->DeleteAllLimitLevels());
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels")), 0);
}

TEST_F(LimitTables, FailedReadsGiveFalseAndEmptyVectors)
{
    LimitGroupRec g = Group(1, 1, QStringLiteral("g"));
    ASSERT_TRUE(db->SaveLimitGroup(g));
    // Renaming the tables makes every later statement on them fail, while the database itself
    // stays open.
    ASSERT_TRUE(db->Execute(QStringLiteral("ALTER TABLE Tbl_LimitGroups RENAME TO Old_Groups;")));
    ASSERT_TRUE(db->Execute(QStringLiteral("ALTER TABLE Tbl_LimitLevels RENAME TO Old_Levels;")));
    // The vectors start with three records, so the checks show that a failed read also clears old
    // content instead of leaving it to the caller.
    std::vector<LimitGroupRec> groups(3);
    EXPECT_FALSE(db->ReadAllLimitGroups(groups));
    EXPECT_TRUE(groups.empty());
    groups.resize(3);
    EXPECT_FALSE(db->ReadCellLimitGroups(1, 1, groups));
    EXPECT_TRUE(groups.empty());
    std::vector<LimitLevelRec> levels(3);
    EXPECT_FALSE(db->ReadLimitLevelsWithSeverity(g.ID, levels));
    EXPECT_TRUE(levels.empty());
    LimitGroupRec fresh = Group(1, 1, QStringLiteral("new"));
    EXPECT_FALSE(db->SaveLimitGroup(fresh));
    // After a failed insert the record must still look unsaved, so that a later save inserts it
    // again.
    EXPECT_EQ(fresh.ID, 0);
    IdCell cell(db.get(), 1);
    EXPECT_FALSE(db->DeleteCellLimitGroups(&cell));
    // Real database errors do reach the sink, in contrast to the reads that merely find nothing.
    EXPECT_FALSE(sink.texts.isEmpty());
}

} // namespace
