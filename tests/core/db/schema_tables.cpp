#include "support/DbTestSupport.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

#include <ostream>

namespace {

// The tables as the format defines them: columns in order, "name type", the word
// "(indexed)" after a column of the table's index.
struct ExpectedTable
{
    const char* name;
    const char* columns;
    bool index;
};

const std::vector<ExpectedTable> kExpected = {
    {"Tbl_Info", "ID key, Version int, PVX_Version int, Route_Format int, OnlineLock text, XmlInfo text", false},
    {"Tbl_Tree",
     "ID key (indexed), Name text, Parent int, SortId int, Type int, Speed_Hz real, Speed_Factor real, Tacho_Factor "
     "real, Stopped int, IcoId int, Labels text, Bands text, IgnrInhBands text, Groups text, XmlParams text, Modified "
     "datetime (indexed)",
     true},
    {"Tbl_Cell",
     "ID key (indexed), Name text, Parent int, SortId int, DataType int, SubType int, MeasConditions blob, Modified "
     "datetime (indexed), DbFlags int, LastMeasured datetime, IntervalType int, Interval int, ToRoute int, RouteEntry "
     "int, MaxSeverityId int, GraphView text, Labels text, Bands text, Limits text, IgnrInhBands text, XmlParams "
     "text, Ref blob",
     true},
    {"Tbl_SubTypes", "ID key, Name text, Data blob", false},
    {"Tbl_CellStates", "ID key, CellId int, Name text, ValMin real, ValMax real", false},
    {"Tbl_TreeNotes",
     "ID key (indexed), TreeId int (indexed), Time datetime, ConfirmTime datetime, Text text, Type int, Confirm int",
     true},
    {"Tbl_TreeMarks", "ID key, TreeId int, Name text, Value real, Unit blob, IdGroup int", false},
    {"Tbl_GraphMarks",
     "ID key, IDGraph int, IDData int, IDDataCell int, IDUnitType int, TextPosX real, TextPosY real, Text text, "
     "ValueX real, ValueY real, OldType int, ShowLine int",
     false},
    {"Tbl_CellNotes", "ID key, CellId int, Time datetime, Text text", false},
    {"Tbl_Severity", "ID key, Name text, Color int, Severity int", false},
    {"Tbl_Routes", "ID key, Name text, Guid text, CellCount int, CellList blob", false},
    {"Tbl_Sensors", "ID key, Name text, Type int, K real, Q real, Unit blob, Powering int", false},
    {"Tbl_Tree_Sensors",
     "ID key, TreePos int, TreeId int, Channel int, SensorId int, Type int, K real, Q real, Unit blob, Powering int, "
     "Pos text, Angle real",
     false},
    {"Tbl_Tree_Bearings",
     "ID key, TreeId int, Name text, NB real, BD real, PD real, CA real, FTF real, BSF real, BPFO real, BPFI real, "
     "Ver int, Fixed int",
     false},
    {"Tbl_Bearings",
     "ID key, Name text, NB real, BD real, PD real, CA real, FTF real, BSF real, BPFO real, BPFI real, Ver int, Fixed "
     "int",
     false},
    {"Tbl_CellBands", "ID key, CellId int, Name text, EvalType int, FMin real, FMax real, UnitType int, IsBranch int",
     false},
    {"Tbl_LimitGroups",
     "ID key, Name text, DataCellId int, BandId int, StateId int, ConversType int, UnitId blob, OneLastValId real, "
     "LastValCnt int, DetectType int, L3Val real, L2Val real, L1Val real, H1Val real, H2Val real, H3Val real, "
     "LimitsValid blob, ChangeType int, LimitGType int, LimitDetectTp int",
     false},
    {"Tbl_LimitLevels",
     "ID key, LimitGroupId int, AlertType int, L3DownEnable int, L3ToL2 int, L2ToL1 int, L1ToH1 int, H1ToH2 int, "
     "H2ToH3 int, H3Up int",
     false},
    {"Tbl_TabTempl", "ID key, Name text, Params text", false},
    {"Tbl_Images", "ID key, Name text, Type int, SubType int, Note text, ImgHeader blob, ImgData blob", false},
    {"Tbl_Cell_Stats",
     "ID key (indexed), CellId int (indexed), TimeFrom datetime (indexed), TimeTo datetime (indexed), Data blob, Size "
     "int (indexed), Count int (indexed), CRC int (indexed), Flags int (indexed)",
     true},
    {"Tbl_Cell_Dyns",
     "ID key (indexed), CellId int (indexed), Time datetime, Data blob, Size int, DataLength int, DataStep real, Min1 "
     "real, Min2 real, Max1 real, Max2 real, DC_A real, DC_B real, Avg int, FFTWindow int, Speed_Hz real, Type int, "
     "Flags int, Instrument int, MaxSeverityId int, Labels text",
     true},
    {"Tbl_Records",
     "ID key, CellId int, Time datetime, Note text, Data blob, Header blob, Preview blob, Tail blob, Instrument int",
     false},
    {"Tbl_OnlineUnits", "ID key (indexed), Params text", false},
    {"Tbl_OnlineStatus", "ChangeTime datetime (indexed), ViewOnly int (indexed), StatInterval int, DynInterval int",
     false},
    {"Tbl_Cell_Bin",
     "ID key (indexed), CellId int (indexed), Type int (indexed), DateTime datetime (indexed), Data blob, XmlInfo text",
     false},
};

const char* kPerCellStat = "ID key (indexed), TimeFrom datetime (indexed), TimeTo datetime (indexed), Data blob, Size "
                           "int (indexed), Count int (indexed), CRC int (indexed), Flags int (indexed)";
const char* kPerCellDyn = "ID key (indexed), Time datetime, Data blob, Size int, DataLength int, DataStep real, Min1 "
                          "real, Min2 real, Max1 real, Max2 real, DC_A real, DC_B real, Avg int, FFTWindow int, "
                          "Speed_Hz real, Type int, Flags int, Instrument int, MaxSeverityId int, Labels text";

struct Column
{
    QString name;
    QString declType; // as SQLite keeps it
    int typeCode = -1;
    bool indexed = false;
};

std::vector<Column> ParseColumns(const char* text)
{
    static const QStringList words = {"key", "text", "int", "real", "datetime", "blob"};
    static const QStringList types = {"INTEGER PRIMARY KEY ASC", "TEXT", "INTEGER", "REAL", "DATETIME", "BLOB"};
    std::vector<Column> columns;
    for (const QString& entry : QString::fromLatin1(text).split(QStringLiteral(", "))) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        Column c;
        c.name = parts.value(0);
        c.typeCode = static_cast<int>(words.indexOf(parts.value(1)));
        c.declType = types.value(c.typeCode);
        c.indexed = parts.size() > 2 && parts[2] == QLatin1String("(indexed)");
        columns.push_back(c);
    }
    return columns;
}

void ExpectColumns(const std::vector<DbColumnDef>& actual, const char* expectedText, const QString& table)
{
    const std::vector<Column> expected = ParseColumns(expectedText);
    ASSERT_EQ(actual.size(), expected.size()) << table.toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << table.toStdString() << " column " << i;
        EXPECT_EQ(actual[i].type, expected[i].typeCode) << table.toStdString() << " " << expected[i].name.toStdString();
        EXPECT_EQ(actual[i].indexed != 0, expected[i].indexed)
            << table.toStdString() << " " << expected[i].name.toStdString();
    }
}

// Rows of a query on a connection of its own; columns joined by '|', NULL as "NULL".
QStringList Query(const QString& path, const QString& sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open16(path.utf16(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("open failed")};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const void* text = sqlite3_column_text16(stmt, i);
                row << (text ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QStringLiteral("NULL"));
            }
            rows << row.join(QLatin1Char('|'));
        }
    } else {
        rows << QStringLiteral("prepare failed");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

TEST(DbSchema, DefinesTheTablesInCreationOrder)
{
    const std::vector<DbTableSchema>& schema = GetDbSchema();
    ASSERT_EQ(schema.size(), kExpected.size());
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        const QString name = QString::fromLatin1(kExpected[i].name);
        EXPECT_EQ(schema[i].name, name);
        EXPECT_EQ(schema[i].createIndex, kExpected[i].index) << kExpected[i].name;
        ExpectColumns(schema[i].columns, kExpected[i].columns, name);
        EXPECT_EQ(FindDbTableSchema(name), &schema[i]);
    }
    EXPECT_EQ(FindDbTableSchema(QStringLiteral("tbl_info")), nullptr);
}

TEST(DbSchema, PerCellTablesLackCellId)
{
    ExpectColumns(GetCellStatTableColumns(), kPerCellStat, QStringLiteral("Tbl_Cell_Stat_%d"));
    ExpectColumns(GetCellDynTableColumns(), kPerCellDyn, QStringLiteral("Tbl_Cell_Dyn_%d"));
}

class NewDatabase : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        ASSERT_TRUE(dbtest::CreateAndOpen(db, path));
    }

    QTemporaryDir tmp;
    QString path;
    DB_SQLite db{QStringLiteral("Plant"), nullptr};
};

TEST_F(NewDatabase, HasExactlyTheTablesColumnsAndTypes)
{
    const QStringList tables =
        Query(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"));
    ASSERT_EQ(tables.size(), static_cast<int>(kExpected.size())) << tables.join(',').toStdString();
    for (std::size_t t = 0; t < kExpected.size(); ++t) {
        const QString table = QString::fromLatin1(kExpected[t].name);
        EXPECT_EQ(tables[static_cast<int>(t)], table);
        const std::vector<Column> expected = ParseColumns(kExpected[t].columns);
        QStringList expectedInfo;
        QStringList createList;
        for (const Column& c : expected) {
            // PRAGMA table_info: name, type word, primary-key position
            expectedInfo << c.name + QLatin1Char('|') + c.declType.section(QLatin1Char(' '), 0, 0) + QLatin1Char('|') +
                                (c.typeCode == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            createList << c.name + QLatin1Char(' ') + c.declType;
        }
        EXPECT_EQ(Query(path, QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1')").arg(table)),
                  expectedInfo);
        // The statement text that the sqlite3 tool's ".schema" shows.
        EXPECT_EQ(Query(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1'").arg(table)),
                  QStringList{QStringLiteral("CREATE TABLE '%1'(%2)").arg(table, createList.join(", "))});
    }
}

TEST_F(NewDatabase, HasFiveIndexesOverTheFlaggedColumns)
{
    QStringList expected;
    for (const ExpectedTable& t : kExpected) {
        if (!t.index)
            continue;
        QStringList flagged;
        for (const Column& c : ParseColumns(t.columns)) {
            if (c.indexed)
                flagged << c.name;
        }
        expected << QStringLiteral("idx_%1|%1|CREATE INDEX idx_%1 ON %1(%2)").arg(t.name, flagged.join(','));
    }
    ASSERT_EQ(expected.size(), 5);
    EXPECT_EQ(Query(path, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type='index' "
                                         "ORDER BY rowid")),
              expected);
}

TEST_F(NewDatabase, IsUtf16leWithWriteAheadLogAndNoInfoRowYet)
{
    EXPECT_EQ(Query(path, QStringLiteral("PRAGMA encoding")), QStringList{QStringLiteral("UTF-16le")});
    EXPECT_EQ(Query(path, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    EXPECT_EQ(Query(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_Info")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(db.Version, -1);
}

TEST_F(NewDatabase, CheckingTheTablesAgainChangesNothing)
{
    const QString all = QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid");
    const QStringList before = Query(path, all);
    ASSERT_TRUE(CreateDbTables(db));
    EXPECT_EQ(Query(path, all), before);
    EXPECT_FALSE(db.IsInTransaction());
}

} // namespace
