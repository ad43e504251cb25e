/*
 * Tests the conversion of a SQLite database from the older layout, with own tables for each cell,
 * to the route format, in which cells share one table for static and one for dynamic data. The
 * fixture fills an old database, reads it through the normal readers, converts it and reads it
 * again, so results are compared by content and not by table. A second connection prepares damage
 * and inspects rows behind the database object's back. Success must keep the data readable,
 * failure must leave the old state, and cells that aren't loaded must stop the conversion.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/dbinterface/StatValue.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using dbtest::RecordingSink;

constexpr double kHourMs = 3600000.0;
// Time values count milliseconds from 2000-01-01: 7305 days are 20 years of 365 days plus the leap
// days of 2000, 2004, 2008, 2012 and 2016.
constexpr double kStart = 7305.0 * 86400000.0; // 2020-01-01 00:00

// A second connection to the file: sets up triggers and damage, and looks at rows.
QStringList Query(const QString& path, const QString& sql)
{
    // Errors come back as rows, so an empty list means that the statement ran and gave no rows.
    // Callers use isEmpty to check commands for success. Just the first statement of the text is
    // run.
    sqlite3* raw = nullptr;
    QStringList rows;
    if (sqlite3_open16(path.utf16(), &raw) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(raw);
        return {QStringLiteral("open failed")};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare16_v2(raw, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK) {
        rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(raw));
    } else {
        int rc = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            rows << columns.join(QLatin1Char('|'));
        }
        if (rc != SQLITE_DONE)
            rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(raw));
    }
    // The statement is finalized before the connection is closed, because sqlite3_close refuses
    // while one is open. After a failed prepare stmt is null, which finalize accepts.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return rows;
}

// What the normal readers give for one cell: row ids in order and, per row,
// its values (static block) or its time, header and lines (spectrum).
struct CellContent
{
    // ids[i] belongs to rows[i]. They are kept apart because a conversion may change the ids but
    // not the contents.
    std::vector<int> ids;
    std::vector<QByteArray> rows;
};

class RouteFormatTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        ASSERT_TRUE(db->WriteVersion(10, 0));
        // The older layout: every cell saved now gets tables of its own.
        db->Route_Format = 0;
        auto* root = new CBranch(db.get(), nullptr, 0);
        // After a successful save the fixture keeps no pointer to the root and doesn't delete it;
        // on failure it is still the caller's to delete.
        if (!db->SaveTreeItem(root)) {
            delete root;
            FAIL() << "root not saved";
        }
    }

    void TearDown() override
    {
        // Closes the database before the folders are reset and the temporary directory goes. The
        // cells belong to its tree, so the pointers in stat, dyn and marked end here as well.
        db.reset();
        dbtest::ClearTestFolders();
    }

public:
    // Public from here on, because the damage functions in kFailCases are lambdas outside the
    // class and need NewCell, path and db.
    CDataCell* NewCell(int kind)
    {
        return dbtest::NewTreeRootCell(*db, kind);
    }

    // Two static and two spectrum cells whose own tables number their rows
    // from 1, so the second cell of each kind clashes with the first in the
    // shared table. The second spectrum cell has a graph mark and labels.
    void Populate()
    {
        for (int i = 0; i < 2; ++i) {
            CDataCell* cell = NewCell(DCK_Wideband);
            ASSERT_NE(cell, nullptr);
            // 10002 values don't fit into one block: this cell gets two rows, so the conversion
            // has to move more than one id for it.
            std::vector<StatValue> values(i == 0 ? 3 : 10002);
            for (std::size_t v = 0; v < values.size(); ++v) {
                values[v].SetTimeValue(kStart + double(v) * kHourMs);
                // The values tell cells and positions apart: value 2 is 3.5 in the first cell and
                // 103.5 in the second, so swapped rows would show.
                values[v].Value = 1.5 + double(v) + 100.0 * i;
                values[v].SpeedHz = 25.0;
                values[v].AlarmId = int(v % 3);
            }
            int n = int(values.size());
            ASSERT_TRUE(db->SaveStatValues(cell, values.data(), n, nullptr, 0.0, 100.0));
            stat.push_back(cell);
        }
        for (int i = 0; i < 2; ++i) {
            CDataCell* cell = NewCell(DCK_Spec);
            ASSERT_NE(cell, nullptr);
            for (int r = 0; r < 2 + i; ++r) {
                std::vector<ValueItem> lines(40 + r);
                for (std::size_t l = 0; l < lines.size(); ++l)
                    lines[l] = ValueItem{float(l) * 0.25f + float(r + 10 * i), std::uint8_t(l % 3)};
                DynRecordHeader header;
                header.Type = 0x40;
                // The lines are passed as a bare pointer, so this length has to match the vector.
                header.DataLength = int(lines.size());
                header.DataStep = 0.625;
                header.Speed_Hz = 24.75 + r;
                int id = -1;
                const FILETIME time = TimeValueToFileTime(kStart + double(r) * kHourMs);
                ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, time, header, lines.data()));
            }
            dyn.push_back(cell);
        }
        marked = dyn[1];
        const QString own = db->GetDynTableName(marked);
        // Each label is made from the old row id, such as L2 for row 2, so a label still shows
        // which record it came from after the ids change.
        ASSERT_TRUE(Query(path, QStringLiteral("UPDATE %1 SET Labels = 'L' || ID;").arg(own)).isEmpty());
        ASSERT_TRUE(Query(path, QStringLiteral("INSERT INTO Tbl_GraphMarks(IDGraph, IDData, IDDataCell, Text) "
                                               "VALUES(3, 2, %1, 'mark');")
                                    .arg(marked->ID))
                        .isEmpty());
    }

    // Uses the same calls for both layouts, so the results before and after can be compared
    // directly. The caller owns what the readers return: lists and spectrum lines are freed with
    // delete[], block values with free.
    CellContent Read(CDataCell* cell)
    {
        CellContent content;
        if (cell->IsStatic()) {
            StatBlockInfo* blocks = nullptr;
            int count = 0;
            EXPECT_TRUE(db->ListStatBlocks(cell, blocks, count));
            for (int b = 0; b < count; ++b) {
                unsigned char* values = nullptr;
                EXPECT_TRUE(db->ReadStatBlockValues(cell, blocks[b], values));
                content.ids.push_back(blocks[b].Id);
                content.rows.emplace_back(reinterpret_cast<const char*>(values),
                                          blocks[b].Count * StatValue::kStoredSize);
                std::free(values);
            }
            delete[] blocks;
            return content;
        }
        DynRecordEntry* entries = nullptr;
        int count = 0;
        EXPECT_TRUE(db->ListDynRecords(cell, entries, count, nullptr, 0.0, 100.0));
        for (int e = 0; e < count; ++e) {
            FILETIME time{};
            DynRecordHeader header;
            ValueItem* lines = nullptr;
            EXPECT_TRUE(db->ReadSpectrumRecord(cell, entries[e].Id, time, header, lines));
            QByteArray row = header.ToBytes();
            // The time goes into the row in whole milliseconds, next to header and lines, so a
            // record that got another one's time is noticed.
            row += QByteArray::number(qint64(FileTimeToTimeValue(time)));
            for (int l = 0; lines && l < header.DataLength; ++l)
                row += QByteArray::number(lines[l].Value) + char(lines[l].Status);
            delete[] lines;
            content.ids.push_back(entries[e].Id);
            content.rows.push_back(row);
        }
        delete[] entries;
        return content;
    }

    // The order is fixed: indexes 0 and 1 are the static cells, 2 and 3 the spectrum cells. The
    // tests rely on these positions.
    std::vector<CellContent> ReadAll()
    {
        std::vector<CellContent> all;
        for (CDataCell* cell : stat)
            all.push_back(Read(cell));
        for (CDataCell* cell : dyn)
            all.push_back(Read(cell));
        return all;
    }

    int StoredRouteFormat()
    {
        int version = 0;
        int pvx = 0;
        // Starts at -1, so a route format that was not read can't pass for the old format 0. This
        // is the stored value; db->Route_Format is the one in memory.
        int route = -1;
        EXPECT_TRUE(db->ReadVersion(version, pvx, route));
        return route;
    }

    QStringList CellTables()
    {
        // GLOB takes the underscore literally. In LIKE it stands for any character, so a pattern
        // ending in Stat_% would match the shared table Tbl_Cell_Stats too.
        return Query(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                          "(name GLOB 'Tbl_Cell_Stat_*' OR name GLOB "
                                          "'Tbl_Cell_Dyn_*') ORDER BY name;"));
    }

    // Members are destroyed in reverse order, so the database goes before the sink it reports to
    // and before the directory that holds its file.
    QTemporaryDir tmp;
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::vector<CDataCell*> stat; // owned by the tree
    std::vector<CDataCell*> dyn;
    CDataCell* marked = nullptr;
};

TEST_F(RouteFormatTest, ConversionKeepsEveryRowReadable)
{
    Populate();
    const std::vector<CellContent> before = ReadAll();
    ASSERT_EQ(before[1].ids.size(), 2u);
    ASSERT_EQ(before[3].ids.size(), 3u);
    ASSERT_EQ(CellTables().size(), 4);

    EXPECT_TRUE(db->ConvertToRouteFormat(nullptr, 0.0, 100.0)) << sink.texts.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(db->Route_Format, 1);
    EXPECT_EQ(StoredRouteFormat(), 1);
    EXPECT_TRUE(CellTables().isEmpty());
    EXPECT_FALSE(db->IsInTransaction());
    const std::vector<CellContent> after = ReadAll();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t c = 0; c < before.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(after[c].rows, before[c].rows);
        // The number of ids is asserted because single ids are accessed by index further down.
        ASSERT_EQ(after[c].ids.size(), before[c].ids.size());
    }
    // The first cell of each kind keeps its ids; the second had to move.
    EXPECT_EQ(after[0].ids, before[0].ids);
    EXPECT_EQ(after[2].ids, before[2].ids);
    // Both spectrum cells numbered their rows from 1, so the ids 1 and 2 were taken when the
    // second cell's three rows came in.
    EXPECT_NE(after[3].ids, before[3].ids);

    // The mark and the labels of the moved record's old id 2 follow it.
    const int moved = after[3].ids[1];
    std::vector<GraphMarkRec> marks;
    EXPECT_TRUE(db->ReadGraphMarks(marked, moved, marks));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Text, QStringLiteral("mark"));
    EXPECT_EQ(Query(path, QStringLiteral("SELECT Labels FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(moved)),
              QStringList{QStringLiteral("L2")});
}

// Damage made after Populate, on which the conversion must fail.
struct FailCase
{
    const char* name;
    std::function<void(RouteFormatTest&)> damage;
    // Number of own tables after the damage: 4 from Populate, or 5 when the damage adds a cell.
    int cellTables;
};

// gtest finds this function through the parameter's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class RouteFormatFailTest : public RouteFormatTest, public testing::WithParamInterface<FailCase>
{
};

const FailCase kFailCases[] = {
    {"TriggerRefusesDynamicRows",
     [](RouteFormatTest& t) {
         EXPECT_TRUE(Query(t.path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Cell_Dyns "
                                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;"))
                         .isEmpty());
     },
     4},
    {"LastCellTableLacksColumns",
     [](RouteFormatTest& t) {
         // The new cell isn't put into stat, so ReadAll leaves out its incomplete table while the
         // conversion still meets it.
         CDataCell* broken = t.NewCell(DCK_Wideband);
         ASSERT_NE(broken, nullptr);
         const QString own = t.db->GetStatTableName(broken);
         EXPECT_TRUE(Query(t.path, QStringLiteral("DROP TABLE %1;").arg(own)).isEmpty());
         EXPECT_TRUE(Query(t.path, QStringLiteral("CREATE TABLE %1(ID INTEGER PRIMARY KEY, TimeFrom REAL);").arg(own))
                         .isEmpty());
     },
     5},
};

// The damage comes before the snapshot, so the comparison covers just what the conversion did.
// After the failure, tables, ids, contents and both format values must be as they were, with no
// transaction left open.
TEST_P(RouteFormatFailTest, RollsBackAndKeepsOldFormat)
{
    Populate();
    GetParam().damage(*this);
    const std::vector<CellContent> before = ReadAll();
    const QStringList tables = CellTables();
    ASSERT_EQ(tables.size(), GetParam().cellTables);

    EXPECT_FALSE(db->ConvertToRouteFormat(nullptr, 0.0, 100.0));

    EXPECT_EQ(db->Route_Format, 0);
    EXPECT_EQ(StoredRouteFormat(), 0);
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_EQ(CellTables(), tables);
    // Adds the row counts of both shared tables. A sum of 0 shows that rows copied before the
    // failure were taken back.
    EXPECT_EQ(Query(path, QStringLiteral("SELECT (SELECT COUNT(*) FROM Tbl_Cell_Stats) + "
                                         "(SELECT COUNT(*) FROM Tbl_Cell_Dyns);")),
              QStringList{QStringLiteral("0")});
    const std::vector<CellContent> after = ReadAll();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].ids, before[i].ids) << i;
        EXPECT_EQ(after[i].rows, before[i].rows) << i;
    }
    std::vector<GraphMarkRec> marks;
    // The mark must still point to the old id 2, since the record has kept it.
    EXPECT_TRUE(db->ReadGraphMarks(marked, 2, marks));
    EXPECT_EQ(marks.size(), 1u);
}

// The case name becomes the end of the test name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Damage, RouteFormatFailTest, testing::ValuesIn(kFailCases),
                         [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(RouteFormatTest, WithoutTreeOnlyTheFormatIsWritten)
{
    Populate();
    // Frees the cells, so the pointers in stat, dyn and marked must not be used from here on and
    // ReadAll is not called again.
    db->FreeTree();
    // The cells are unknown now: their tables would be left unread.
    EXPECT_FALSE(db->ConvertToRouteFormat(nullptr, 0.0, 100.0));
    EXPECT_EQ(db->Route_Format, 0);
    EXPECT_EQ(StoredRouteFormat(), 0);
    EXPECT_EQ(CellTables().size(), 4);

    // CellTables returns a finished list, so dropping tables inside the loop doesn't disturb it.
    // With the own tables gone nothing can be left unread, and the conversion may write the format
    // without a tree.
    for (const QString& table : CellTables())
        ASSERT_TRUE(Query(path, QStringLiteral("DROP TABLE %1;").arg(table)).isEmpty());
    db->ConvertToRouteFormat();
    EXPECT_EQ(db->Route_Format, 1);
    EXPECT_EQ(StoredRouteFormat(), 1);

    // Cleared so that the message looked for below can come only from the second call, which finds
    // the format already set and leaves it at 1.
    sink.texts.clear();
    db->ConvertToRouteFormat();
    EXPECT_TRUE(sink.Saw(QStringLiteral("Database is in route format already")));
    EXPECT_EQ(db->Route_Format, 1);
}

} // namespace
