#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/CellBandRec.h"
#include "model/dbinterface/DbError.h"
#include "model/Branch.h"
#include "model/DataCell.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

class Alarms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("alarms.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("alarms"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
    }
    void TearDown() override
    {
        db->FreeTree();
        db->Close();
    }

    int Int(const QString& sql)
    {
        std::int32_t value = -12345;
        db->SelectOne(sql, {value});
        return value;
    }
    // A row whose text column holds the marker makes the named write fail.
    void RefuseWrite(const char* table, const char* event, const char* column, const char* marker)
    {
        const char* row = QByteArray(event) == "DELETE" ? "OLD" : "NEW";
        ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %3 WHEN %4.%5 = '%6' "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                    .arg(QLatin1String(event), QLatin1String(event), QLatin1String(table),
                                         QLatin1String(row), QLatin1String(column), QLatin1String(marker))));
    }

    QTemporaryDir dir;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
};

TEST_F(Alarms, DefaultSeveritiesOfNewDatabase)
{
    ASSERT_TRUE(db->CreateDefaultSeverities());
    struct Row
    {
        const char* name;
        int color;
        int severity;
    };
    const std::vector<Row> expected = {
        {"Ok", 39168, 1}, {"Warning", 61695, 2}, {"Alert", 39423, 3}, {"Danger", 255, 4}};
    ASSERT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Severity")), 4);
    const int firstId = Int(QStringLiteral("SELECT MIN(ID) FROM Tbl_Severity"));
    ASSERT_EQ(db->Severities.size(), expected.size()); // the cache was read again
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int id = firstId + int(i);
        QString name;
        std::int32_t color = 0;
        std::int32_t severity = 0;
        ASSERT_TRUE(db->SelectOne(QStringLiteral("SELECT Name, Color, Severity FROM Tbl_Severity WHERE ID = %1").arg(id),
                                  {name, color, severity}));
        EXPECT_EQ(name, QLatin1String(expected[i].name)) << i;
        EXPECT_EQ(color, expected[i].color) << i;
        EXPECT_EQ(severity, expected[i].severity) << i;
        EXPECT_EQ(db->Severities[i].ID, id) << i;
        EXPECT_EQ(db->Severities[i].Name, name) << i;
    }
}

// New ids are those of the rows just inserted; saving leaves the cache alone;
// the cache is ordered by severity, equal severities in table order.
TEST_F(Alarms, SaveSeveritiesInsertsUpdatesAndReadsBackInSeverityOrder)
{
    std::vector<SeverityRec> list = {{0, QStringLiteral("High"), 0x0000FF, 9},
                                     {-7, QStringLiteral("Low 'a'"), 0x00FF00, 2},
                                     {0, QStringLiteral("Low \"b\" 100%"), 0xFF0000, 2}};
    ASSERT_TRUE(db->SaveSeverities(list));
    EXPECT_GT(list[0].ID, 0);
    EXPECT_EQ(list[1].ID, list[0].ID + 1);
    EXPECT_EQ(list[2].ID, list[1].ID + 1);
    EXPECT_EQ(list[2].ID, Int(QStringLiteral("SELECT MAX(ID) FROM Tbl_Severity")));
    EXPECT_TRUE(db->Severities.empty());

    list[0].Name = QStringLiteral("Higher %s; DROP TABLE Tbl_Severity;--");
    list[0].Severity = 1;
    ASSERT_TRUE(db->SaveSeverities(list));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Severity")), 3);

    ASSERT_TRUE(db->ReadSeverities());
    ASSERT_EQ(db->Severities.size(), 3u);
    EXPECT_EQ(db->Severities[0].ID, list[0].ID);
    EXPECT_EQ(db->Severities[0].Name, list[0].Name);
    EXPECT_EQ(db->Severities[1].ID, list[1].ID);
    EXPECT_EQ(db->Severities[1].Name, list[1].Name);
    EXPECT_EQ(db->Severities[2].Name, list[2].Name);
    EXPECT_EQ(db->Severities[2].Color, 0xFF0000);

    std::vector<SeverityRec> none;
    EXPECT_TRUE(db->SaveSeverities(none));
}

TEST_F(Alarms, SaveSeveritiesGoesOnAfterAFailedRowAndReportsIt)
{
    RefuseWrite("Tbl_Severity", "INSERT", "Name", "bad");
    std::vector<SeverityRec> list = {{0, QStringLiteral("good1"), 1, 1},
                                     {0, QStringLiteral("bad"), 2, 2},
                                     {0, QStringLiteral("good2"), 3, 3}};
    EXPECT_FALSE(db->SaveSeverities(list));
    EXPECT_GT(list[0].ID, 0);
    EXPECT_EQ(list[1].ID, 0);
    EXPECT_GT(list[2].ID, list[0].ID);
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Severity")), 2);
    EXPECT_FALSE(sink.texts.isEmpty());
}

TEST_F(Alarms, LookupsAnswerFromTheCache)
{
    std::vector<SeverityRec> list = {{0, QStringLiteral("Ok"), 0x00AA00, 1}, {0, QStringLiteral("Bad"), 0xFF, 5}};
    ASSERT_TRUE(db->SaveSeverities(list));
    ASSERT_TRUE(db->ReadSeverities());
    const int missing = list[1].ID + 100;

    struct Case
    {
        int id;
        bool found;
        int color;
        const char* name;
        int level;
    };
    const std::vector<Case> cases = {
        {list[0].ID, true, 0x00AA00, "Ok", 1}, {list[1].ID, true, 0xFF, "Bad", 5}, {missing, false, 77, "untouched", 77}};
    for (const Case& c : cases) {
        int color = 77;
        QString name = QStringLiteral("untouched");
        int level = 77;
        SeverityRec rec;
        rec.Severity = 77;
        EXPECT_EQ(db->GetSeverityColor(c.id, color), c.found) << c.id;
        EXPECT_EQ(db->GetSeverityName(c.id, name), c.found) << c.id;
        EXPECT_EQ(db->GetSeverityLevel(c.id, level), c.found) << c.id;
        EXPECT_EQ(db->GetSeverity(c.id, rec), c.found) << c.id;
        EXPECT_EQ(color, c.color) << c.id;
        EXPECT_EQ(name, QLatin1String(c.name)) << c.id;
        EXPECT_EQ(level, c.level) << c.id;
        EXPECT_EQ(rec.Severity, c.level) << c.id;
    }

    // The cache answers without the database: a row changed behind it is not seen.
    ASSERT_TRUE(db->Execute(QStringLiteral("UPDATE Tbl_Severity SET Color = 1")));
    int color = 0;
    EXPECT_TRUE(db->GetSeverityColor(list[0].ID, color));
    EXPECT_EQ(color, 0x00AA00);
    std::vector<SeverityRec> all;
    EXPECT_EQ(db->GetSeverities(all).size(), 2u);
}

// An empty cache counts as not loaded: only the reloading lookups see a row
// that arrived after the first look.
TEST_F(Alarms, EmptyCacheReloadsOnlyWhereTheLookupReloads)
{
    int value = 0;
    EXPECT_FALSE(db->GetSeverityLevel(1, value));
    EXPECT_FALSE(db->GetSeverityColor(1, value));
    ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO Tbl_Severity(Name, Color, Severity) VALUES('x', 5, 3)")));
    const int id = Int(QStringLiteral("SELECT MAX(ID) FROM Tbl_Severity"));

    QString name;
    EXPECT_FALSE(db->GetSeverityColor(id, value));
    EXPECT_FALSE(db->GetSeverityName(id, name));
    EXPECT_TRUE(db->GetSeverityLevel(id, value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(db->GetSeverityColor(id, value));
    EXPECT_EQ(value, 5);

    db->Severities.clear();
    std::vector<SeverityRec> all;
    ASSERT_EQ(db->GetSeverities(all).size(), 1u);
    EXPECT_EQ(all[0].Name, QStringLiteral("x"));
}

TEST_F(Alarms, DeleteSeverityRemovesRowAndCacheEntry)
{
    std::vector<SeverityRec> list = {{0, QStringLiteral("a"), 1, 1}, {0, QStringLiteral("b"), 2, 2},
                                     {0, QStringLiteral("c"), 3, 3}};
    ASSERT_TRUE(db->SaveSeverities(list));
    ASSERT_TRUE(db->ReadSeverities());

    EXPECT_FALSE(db->DeleteSeverity(-1));
    ASSERT_TRUE(db->DeleteSeverity(list[1].ID));
    ASSERT_EQ(db->Severities.size(), 2u);
    EXPECT_EQ(db->Severities[0].Name, QStringLiteral("a"));
    EXPECT_EQ(db->Severities[1].Name, QStringLiteral("c"));

    // A row that is not cached is still deleted.
    ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO Tbl_Severity(Name, Color, Severity) VALUES('d', 4, 4)")));
    const int uncached = Int(QStringLiteral("SELECT MAX(ID) FROM Tbl_Severity"));
    EXPECT_TRUE(db->DeleteSeverity(uncached));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Severity")), 2);
    EXPECT_EQ(db->Severities.size(), 2u);
}

TEST_F(Alarms, CellStatesSavedReadAndDeleted)
{
    CDataCell cellA(db.get(), nullptr);
    cellA.ID = 11;
    CDataCell cellB(db.get(), nullptr);
    cellB.ID = 12;

    int first = 0;
    ASSERT_TRUE(db->SaveCellState(&cellA, first, QStringLiteral("Low 'idle' 5%"), 0.0, 10.5));
    EXPECT_GT(first, 0);
    EXPECT_EQ(first, Int(QStringLiteral("SELECT MAX(ID) FROM Tbl_CellStates")));
    ASSERT_EQ(db->GetCellStates(&cellA).size(), 1u); // loads the cache

    int second = -1;
    ASSERT_TRUE(db->SaveCellState(&cellA, second, QStringLiteral("High"), 10.5, 99.0));
    EXPECT_EQ(second, first + 1);
    int other = 0;
    ASSERT_TRUE(db->SaveCellState(&cellB, other, QStringLiteral("B"), 1.0, 2.0));
    EXPECT_EQ(db->GetCellStates(&cellA).size(), 1u); // saving does not touch the cache
    ASSERT_TRUE(db->ReadCellStates());
    std::vector<CellStateRec> states = db->GetCellStates(&cellA);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].ID, first);
    EXPECT_EQ(states[0].CellId, 11);
    EXPECT_EQ(states[0].Name, QStringLiteral("Low 'idle' 5%"));
    EXPECT_EQ(states[0].ValMax, 10.5);
    EXPECT_EQ(states[1].ValMin, 10.5);

    // An update keeps the id.
    int updated = second;
    ASSERT_TRUE(db->SaveCellState(&cellA, updated, QStringLiteral("Top"), 20.0, 30.0));
    EXPECT_EQ(updated, second);
    ASSERT_TRUE(db->ReadCellState(second));
    EXPECT_TRUE(db->CellStates.empty());
    EXPECT_EQ(db->CurrentCellState.Name, QStringLiteral("Top"));
    EXPECT_EQ(db->CurrentCellState.ValMin, 20.0);
    EXPECT_EQ(db->CurrentCellState.CellId, 11);

    ASSERT_TRUE(db->ReadCellStates());
    EXPECT_FALSE(db->ReadCellState(other + 50));
    EXPECT_TRUE(db->CellStates.empty());
    EXPECT_EQ(db->CurrentCellState.Name, QStringLiteral("Top"));

    ASSERT_TRUE(db->DeleteCellStates(&cellA));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_CellStates")), 1);
    EXPECT_EQ(Int(QStringLiteral("SELECT CellId FROM Tbl_CellStates")), 12);
    ASSERT_TRUE(db->DeleteCellState(other));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_CellStates")), 0);
    db->CellStates.clear();
    EXPECT_TRUE(db->GetCellStates(&cellB).empty());
    EXPECT_TRUE(db->DeleteCellStates(&cellB));
}

// Old band rows belong to a branch or a cell of the same id, told apart by IsBranch.
TEST_F(Alarms, OldBandRowsReadAndDeletedPerItemClass)
{
    ASSERT_TRUE(db->Execute(QStringLiteral(
        "INSERT INTO Tbl_CellBands(CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch) VALUES"
        "(5, '1x ''run''', 3, 10.0, 20.5, 2, 1), (5, '2x', 1, 40.0, 50.0, 1, 1), (5, 'cell', 4, 1.0, 2.0, 3, 0),"
        "(6, 'other', 1, 1.0, 2.0, 1, 1)")));
    std::vector<CellBandRec> bands(3);
    ASSERT_TRUE(db->ReadCellBands(5, 1, bands));
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].Name, QStringLiteral("1x 'run'"));
    EXPECT_EQ(bands[0].CellId, 5);
    EXPECT_EQ(bands[0].EvalType, 3);
    EXPECT_EQ(bands[0].FMin, 10.0);
    EXPECT_EQ(bands[0].FMax, 20.5);
    EXPECT_EQ(bands[0].UnitType, 2);
    EXPECT_EQ(bands[0].IsBranch, 1);
    EXPECT_EQ(bands[1].Name, QStringLiteral("2x"));

    CBranch branch(db.get(), nullptr, kBranchMachine);
    branch.ID = 5;
    CDataCell cell(db.get(), nullptr);
    cell.ID = 5;
    CBranch bare(db.get(), nullptr, kBranchMachine);
    bare.ID = 77;
    ASSERT_TRUE(db->DeleteCellBands(&branch));
    EXPECT_TRUE(db->ReadCellBands(5, 1, bands));
    EXPECT_TRUE(bands.empty());
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_CellBands")), 2);
    EXPECT_TRUE(db->DeleteCellBands(&bare));

    RefuseWrite("Tbl_CellBands", "DELETE", "Name", "cell");
    EXPECT_FALSE(db->DeleteCellBands(&cell));
    EXPECT_EQ(Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_CellBands")), 2);

    // A count that cannot be read is a failure, not an item without rows.
    ASSERT_TRUE(db->Execute(QStringLiteral("DROP TABLE Tbl_CellBands")));
    EXPECT_FALSE(db->ReadCellBands(6, 1, bands));
    EXPECT_FALSE(db->DeleteCellBands(&branch));
}

} // namespace
