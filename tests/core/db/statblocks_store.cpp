#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/StatValue.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"

#include <QDir>
#include <QtEndian>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using dbtest::RecordingSink;

constexpr double kHourMs = 3600000.0;
// 2020-01-01 00:00 as a time value.
constexpr double kStart = 7305.0 * 86400000.0;

// Counts block listings and writes; a write or delete can be made to fail.
class CountingDb : public DB_SQLite
{
public:
    using DB_SQLite::DB_SQLite;
    bool ListStatBlocks(CDataCell* cell, StatBlockInfo*& blocks, int& count) override
    {
        ++lists;
        return DB_SQLite::ListStatBlocks(cell, blocks, count);
    }
    bool StoreStatBlock(CDataCell* cell, const StatBlockInfo& block, const unsigned char* data) override
    {
        if (stores++ == failStoreAt)
            return false;
        storedValues += block.Count;
        return DB_SQLite::StoreStatBlock(cell, block, data);
    }
    bool DeleteStatBlock(CDataCell* cell, const StatBlockInfo& block) override
    {
        ++deletes;
        return !failDeletes && DB_SQLite::DeleteStatBlock(cell, block);
    }
    void ResetCounts()
    {
        lists = 0;
        stores = 0;
        deletes = 0;
    }
    int lists = 0;
    int stores = 0;
    int deletes = 0;
    std::int64_t storedValues = 0; // the values of the blocks written, all along
    int failStoreAt = -1;
    bool failDeletes = false;
};

StatValue MakeValue(double timeMs, double value)
{
    StatValue v;
    v.Time = kFileTimeEpoch2000 + static_cast<std::int64_t>(timeMs) * 10000;
    v.Value = value;
    v.Value2 = -value;
    v.SpeedHz = 25.0;
    v.DcA = 1.5;
    v.DcB = -2.5;
    v.Flags = 0x11;
    v.AlarmId = 3;
    v.Mark = 1;
    return v;
}

// n values one hour apart; value i is i + offset.
std::vector<StatValue> MakeValues(int n, double startMs = kStart, double offset = 0.0)
{
    std::vector<StatValue> values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.push_back(MakeValue(startMs + i * kHourMs, i + offset));
    return values;
}

double TimeOf(const StatValue& v) { return double((v.Time - kFileTimeEpoch2000) / 10000); }

TimeValue LastMeasuredOf(const CDataCell* cell)
{
    FILETIME ft;
    return SystemTimeToFileTime(cell->LastMeasured, ft) ? FileTimeToTimeValue(ft) : -1.0;
}

// Rows of a query on a connection of its own, columns joined by '|'.
QStringList Query(const QString& path, const QString& sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open16(path.utf16(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("open failed")};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK) {
        rows << QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        int rc = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const void* text = sqlite3_column_text16(stmt, i);
                row << (text ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QStringLiteral("NULL"));
            }
            rows << row.join(QLatin1Char('|'));
        }
        if (rc != SQLITE_DONE)
            rows << QStringLiteral("step failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// A new database file with every table, a root and static cells; param is the
// route format (1: the shared table, 0: one table per cell).
class StatBlocksTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");

        db = std::make_unique<CountingDb>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = GetParam();
        auto* root = new CBranch(db.get(), nullptr, 0);
        if (!db->SaveTreeItem(root)) {
            delete root;
            FAIL() << "root not saved";
        }
        cell = NewCell(DCK_Wideband);
        ASSERT_NE(cell, nullptr);
    }

    void TearDown() override
    {
        db.reset();
        dbtest::ClearTestFolders();
    }

    CDataCell* NewCell(int kind)
    {
        return dbtest::NewTreeRootCell(*db, kind);
    }
    // A new wideband cell with ten values saved, for a test to damage.
    void NewCellOfTenValues(CDataCell*& cell)
    {
        cell = NewCell(DCK_Wideband);
        ASSERT_NE(cell, nullptr);
        std::vector<StatValue> values = MakeValues(10);
        ASSERT_TRUE(Save(cell, values));
    }

    QString Table(const CDataCell* c) const
    {
        return GetParam() == 1 ? QStringLiteral("Tbl_Cell_Stats WHERE CellId=%1").arg(c->ID)
                               : QStringLiteral("Tbl_Cell_Stat_%1").arg(c->ID);
    }
    // "ID|Count|CRC" of each row in ID order.
    QStringList Rows(const CDataCell* c) const
    {
        return Query(path, QStringLiteral("SELECT ID, Count, CRC FROM %1 ORDER BY ID;").arg(Table(c)));
    }
    std::vector<int> Counts(const CDataCell* c) const
    {
        std::vector<int> counts;
        for (const QString& row : Rows(c))
            counts.push_back(row.section(QLatin1Char('|'), 1, 1).toInt());
        return counts;
    }
    QString TableName(const CDataCell* c) const
    {
        return GetParam() == 1 ? QStringLiteral("Tbl_Cell_Stats") : QStringLiteral("Tbl_Cell_Stat_%1").arg(c->ID);
    }
    void Corrupt(const CDataCell* c, const QString& set) const
    {
        const QStringList result = Query(path, QStringLiteral("UPDATE %1 SET %2 WHERE ID IN (SELECT ID FROM %3);")
                                                   .arg(TableName(c), set, Table(c)));
        EXPECT_TRUE(result.isEmpty()) << result.join(QLatin1Char(' ')).toStdString();
    }
    // Replaces the bytes of the cell's one block.
    void ChangeData(const CDataCell* c, const std::function<void(QByteArray&)>& change) const
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open16(path.utf16(), &raw), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        const QString read = QStringLiteral("SELECT Data FROM %1;").arg(Table(c));
        ASSERT_EQ(sqlite3_prepare16_v2(raw, read.utf16(), -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        QByteArray data(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
        change(data);
        const QString write = QStringLiteral("UPDATE %1 SET Data = ? WHERE ID IN (SELECT ID FROM %2);")
                                  .arg(TableName(c), Table(c));
        ASSERT_EQ(sqlite3_prepare16_v2(raw, write.utf16(), -1, &stmt, nullptr), SQLITE_OK);
        sqlite3_bind_blob(stmt, 1, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
    }

    bool Save(CDataCell* c, std::vector<StatValue>& values)
    {
        int n = static_cast<int>(values.size());
        const bool ok = db->SaveStatValues(c, values.data(), n, nullptr, 0.0, 100.0);
        values.resize(n);
        return ok;
    }
    std::vector<StatValue> ReadAll(CDataCell* c, bool* ok = nullptr)
    {
        StatValue* values = nullptr;
        int n = -1;
        const bool read = db->ReadAllStatValues(c, values, n, nullptr, 0.0, 100.0);
        if (ok)
            *ok = read;
        std::vector<StatValue> out(values, values + n);
        delete[] values;
        return out;
    }

    QTemporaryDir tmp;
    QString path;
    RecordingSink sink;
    std::unique_ptr<CountingDb> db;
    CDataCell* cell = nullptr; // owned by the tree
};

void ExpectSameValues(const std::vector<StatValue>& got, const std::vector<StatValue>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].ToBytes(), want[i].ToBytes()) << "value " << i;
    }
}

TEST_P(StatBlocksTest, SaveRewritesOnlyChangedBlocks)
{
    struct Step
    {
        const char* what;
        int count;                                // values saved (a prefix of the 25001)
        std::function<void(std::vector<StatValue>&)> change;
        int stores;
        int deletes;
        std::vector<int> counts;
    };
    const std::vector<Step> steps = {
        {"first save", 25001, nullptr, 3, 0, {10000, 10000, 5001}},
        {"unchanged", 25001, nullptr, 0, 0, {10000, 10000, 5001}},
        {"last value changed", 25001, [](auto& v) { v.back().Value = 99.0; }, 1, 0, {10000, 10000, 5001}},
        {"a middle block changed", 25001, [](auto& v) { v[15000].AlarmId = 7; }, 1, 0, {10000, 10000, 5001}},
        {"shorter", 20000, nullptr, 0, 1, {10000, 10000}},
        {"one more value", 20001, nullptr, 1, 0, {10000, 10000, 1}},
        {"nothing", 0, nullptr, 0, 3, {}},
    };
    // Changes stay for the later steps.
    std::vector<StatValue> current = MakeValues(25001);
    std::vector<StatValue> expected;
    QStringList idsBefore;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change)
            step.change(current);
        expected.assign(current.begin(), current.begin() + step.count);
        std::vector<StatValue> values = expected;
        db->ResetCounts();
        ASSERT_TRUE(Save(cell, values));
        EXPECT_EQ(db->stores, step.stores);
        EXPECT_EQ(db->deletes, step.deletes);
        EXPECT_EQ(Counts(cell), step.counts);
        ExpectSameValues(ReadAll(cell), expected);
        int counted = -1;
        ASSERT_TRUE(db->CountStatValues(cell, counted));
        EXPECT_EQ(counted, step.count);

        const QStringList rows = Rows(cell);
        if (step.stores == 0) {
            EXPECT_EQ(rows, idsBefore.mid(0, rows.size()));
        }
        idsBefore = rows;

        const TimeValue last = step.count ? TimeOf(expected.back()) : 0.0;
        EXPECT_EQ(LastMeasuredOf(cell), last);
        EXPECT_EQ((cell->DbFlags & kCellFlagHasData) != 0, step.count > 0);
        TimeValue first = -1.0;
        TimeValue newest = -1.0;
        ASSERT_TRUE(db->GetStatTimeRange(cell, first, newest));
        EXPECT_EQ(first, step.count ? kStart : 0.0);
        EXPECT_EQ(newest, last);
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(StatBlocksTest, StoredBlockHoldsTheChecksumOfItsRawValues)
{
    std::vector<StatValue> values = MakeValues(3);
    ASSERT_TRUE(Save(cell, values));
    std::vector<unsigned char> raw(3 * 64);
    for (int i = 0; i < 3; ++i)
        values[i].WriteTo(raw.data() + i * 64);
    const QStringList rows = Query(path, QStringLiteral("SELECT CRC, Flags, Size, LENGTH(Data), TimeFrom, TimeTo "
                                                        "FROM %1;").arg(Table(cell)));
    ASSERT_EQ(rows.size(), 1);
    const QStringList f = rows[0].split(QLatin1Char('|'));
    EXPECT_EQ(f[0].toLongLong(), static_cast<std::int32_t>(ComputeCrc32(raw.data(), 192)));
    EXPECT_EQ(f[1], QStringLiteral("1"));
    EXPECT_EQ(f[2], f[3]);
    EXPECT_EQ(f[4].toDouble(), kStart);
    EXPECT_EQ(f[5].toDouble(), kStart + 2 * kHourMs);
}

TEST_P(StatBlocksTest, SaveSortsAndKeepsOneValuePerMillisecond)
{
    std::vector<StatValue> values = {MakeValue(kStart + 3000, 3), MakeValue(kStart + 1000, 1),
                                     MakeValue(kStart + 2000.0, 2), MakeValue(kStart + 1000.4, 9),
                                     MakeValue(kStart + 500, 0)};
    values[3].Time += 4000; // 0.4 ms later: the same millisecond as value 1
    ASSERT_TRUE(Save(cell, values));
    ASSERT_EQ(values.size(), 4u);
    const std::vector<StatValue> stored = ReadAll(cell);
    ASSERT_EQ(stored.size(), 4u);
    const std::vector<double> times = {kStart + 500, kStart + 1000, kStart + 2000, kStart + 3000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TimeOf(stored[i]), times[i]);
}

// Values already in order are kept as they are, but two of one millisecond
// are still thinned to the first.
TEST_P(StatBlocksTest, OrderedValuesOfOneMillisecondAreThinnedToo)
{
    std::vector<StatValue> values = {MakeValue(kStart + 500, 0), MakeValue(kStart + 1000, 1),
                                     MakeValue(kStart + 1000, 9), MakeValue(kStart + 2000, 2)};
    values[2].Time += 4000; // 0.4 ms after value 1, in order
    ASSERT_TRUE(Save(cell, values));
    ASSERT_EQ(values.size(), 3u);
    const std::vector<StatValue> stored = ReadAll(cell);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(TimeOf(stored[1]), kStart + 1000);
    EXPECT_EQ(stored[1].Value, 1.0);
    EXPECT_EQ(TimeOf(stored[2]), kStart + 2000);
}

TEST_P(StatBlocksTest, AppendRewritesOnlyTheNewestBlock)
{
    struct Case
    {
        const char* what;
        int stored;       // values saved first
        double appendAt;  // hours after the start of the first appended value
        int appended;
        int stores;
        std::vector<int> counts;
    };
    const std::vector<Case> cases = {
        // Values after a newest block that holds many go into a small block of
        // their own behind it, merged into it later.
        {"after a newest block of many", 19995, 19995, 10, 1, {10000, 9995, 10}},
        {"many fill the newest block and add one", 19995, 19995, 260, 2, {10000, 10000, 255}},
        {"into an empty cell", 0, 0, 5, 1, {5}},
        {"older than the newest block's start", 10100, 9990.5, 3, 1, {10000, 103}},
        {"into the only block", 100, 100, 1, 1, {101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataCell* target = NewCell(DCK_Wideband);
        ASSERT_NE(target, nullptr);
        std::vector<StatValue> first = MakeValues(c.stored);
        if (c.stored) {
            ASSERT_TRUE(Save(target, first));
        }
        const QStringList before = Rows(target);
        std::vector<StatValue> added = MakeValues(c.appended, kStart + c.appendAt * kHourMs, 0.5);
        int n = c.appended;
        db->ResetCounts();
        ASSERT_TRUE(db->AppendStatValues(target, added.data(), n));
        EXPECT_EQ(db->lists, 1) << "the cell's blocks are listed once";
        EXPECT_EQ(db->stores, c.stores);
        EXPECT_EQ(db->deletes, 0);
        EXPECT_EQ(Counts(target), c.counts);
        if (!before.isEmpty()) {
            // Older blocks keep their rows; the newest keeps its id.
            const QStringList after = Rows(target);
            EXPECT_EQ(after.mid(0, before.size() - 1), before.mid(0, before.size() - 1));
            EXPECT_EQ(after[before.size() - 1].section(QLatin1Char('|'), 0, 0),
                      before.back().section(QLatin1Char('|'), 0, 0));
        }

        std::vector<StatValue> expected = first;
        expected.insert(expected.end(), added.begin(), added.end());
        std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.Time < b.Time; });
        const std::vector<StatValue> stored = ReadAll(target);
        if (c.stored > 10000) {
            // The newest block is in time order; blocks may overlap.
            std::vector<StatValue> sorted = stored;
            std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.Time < b.Time; });
            ExpectSameValues(sorted, expected);
        } else {
            ExpectSameValues(stored, expected);
        }
        EXPECT_EQ(LastMeasuredOf(target), TimeOf(expected.back()));
    }
}

// Appended one value after the other (a collector's backlog), some calls with
// several, once merged the cell's blocks are byte for byte those of the same
// values saved at once, as appends that rewrite the newest block every time
// leave them; before the merge every value reads back as appended. A value
// older than those before it is sorted in at once.
TEST_P(StatBlocksTest, AppendsOneByOneOnceMergedAreTheBlocksOfOneSave)
{
    struct Case
    {
        const char* what;
        int values;
        int perCall; // every 7th call
        bool late;   // value 150 comes after value 200
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"within one block", 700, 1, false, {700}},
        {"across a block border", 10300, 3, false, {10000, 300}},
        {"a late value among them", 700, 1, true, {700}},
    };
    const QString columns = QStringLiteral("TimeFrom, TimeTo, Size, Count, CRC, Flags, hex(Data)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataCell* appended = NewCell(DCK_Wideband);
        CDataCell* saved = NewCell(DCK_Wideband);
        ASSERT_NE(appended, nullptr);
        ASSERT_NE(saved, nullptr);
        std::vector<StatValue> all = MakeValues(c.values);
        std::vector<StatValue> order = all;
        if (c.late)
            std::rotate(order.begin() + 150, order.begin() + 151, order.begin() + 201);
        for (int at = 0, call = 0; at < c.values; ++call) {
            int n = std::min(c.values - at, call % 7 == 6 ? c.perCall : 1);
            ASSERT_TRUE(db->AppendStatValues(appended, order.data() + at, n)) << at;
            at += n;
        }
        ExpectSameValues(ReadAll(appended), all);
        ASSERT_TRUE(db->MergeStatTail(appended));
        ASSERT_TRUE(db->MergeStatTail(appended)); // nothing more to merge
        ASSERT_TRUE(Save(saved, all));
        EXPECT_EQ(Counts(appended), c.counts);
        const QStringList mine =
            Query(path, QStringLiteral("SELECT %1 FROM %2 ORDER BY ID;").arg(columns, Table(appended)));
        const QStringList theirs =
            Query(path, QStringLiteral("SELECT %1 FROM %2 ORDER BY ID;").arg(columns, Table(saved)));
        EXPECT_EQ(mine.size(), qsizetype(c.counts.size()));
        EXPECT_TRUE(mine == theirs);
        ExpectSameValues(ReadAll(appended), all);
        EXPECT_EQ(LastMeasuredOf(appended), TimeOf(all.back()));
        EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(" | ").toStdString();
    }
}

// A value appended to a cell costs about the same rewriting when the cell
// holds 6000 to 7000 values as when it holds 500 to 1500 (counted in values
// written, not timed): the backlog of a unit drains at a steady rate.
TEST_P(StatBlocksTest, AnAppendWritesAboutAsMuchHoweverFullTheNewestBlockIs)
{
    std::vector<StatValue> values = MakeValues(7000);
    std::int64_t early = 0;
    std::int64_t late = 0;
    for (int i = 0; i < 7000; ++i) {
        const std::int64_t before = db->storedValues;
        int n = 1;
        ASSERT_TRUE(db->AppendStatValues(cell, values.data() + i, n)) << i;
        const std::int64_t written = db->storedValues - before;
        if (i >= 500 && i < 1500)
            early += written;
        if (i >= 6000)
            late += written;
    }
    ExpectSameValues(ReadAll(cell), values);
    // Each of the 1000 appends of a range: the values it wrote, on average.
    EXPECT_LE(late, early * 3 / 2) << early / 1000.0 << " against " << late / 1000.0;
    EXPECT_LT(late / 1000, 500);
}

// A cell's store statements compiled ahead (as a waiting collector does) are
// compiled once, and the store that follows uses them.
TEST_P(StatBlocksTest, StoreStatementsCompiledAheadServeTheStore)
{
    CDataCell* spectrum = NewCell(DCK_Spec);
    ASSERT_NE(spectrum, nullptr);
    for (CDataCell* c : {cell, spectrum}) {
        EXPECT_TRUE(db->PrecompileCellStores(c)) << c->GetKind();
        EXPECT_FALSE(db->PrecompileCellStores(c)) << c->GetKind();
    }
    EXPECT_FALSE(db->PrecompileCellStores(nullptr));
    std::vector<StatValue> added = MakeValues(5);
    int n = 5;
    ASSERT_TRUE(db->AppendStatValues(cell, added.data(), n));
    ExpectSameValues(ReadAll(cell), added);
    EXPECT_FALSE(db->PrecompileCellStores(cell)) << "the store kept them";
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

TEST_P(StatBlocksTest, PeriodReadsAcrossBlockBorders)
{
    // 25001 values an hour apart: blocks of 10000, 10000 and 5001.
    std::vector<StatValue> values = MakeValues(25001);
    const std::vector<StatValue> all = values;
    ASSERT_TRUE(Save(cell, values));
    struct Case
    {
        int kind;
        int n;
        bool ok;
        int count; // the last count values
    };
    const std::vector<Case> cases = {
        {1, 1, true, 25},        // a day back, both ends included
        {2, 1, true, 169},       // 7 days
        {3, 1, true, 721},       // 30 days
        {4, 1, true, 8761},      // 365 days: into the middle block
        {4, 2, true, 17521},     // into the first block
        {4, 30, true, 25001},    // before 2000-01-01: everything from the start
        {1, 2000, true, 25001},  // before the first value
        {5, 1, true, 1},
        {5, 5002, true, 5002},   // one value of the middle block
        {5, 100000, true, 25001},
        {0, 1, false, 0},
        {6, 1, false, 0},
        {1, 0, false, 0},
        {5, -3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " n " << c.n);
        StatValue* read = nullptr;
        int count = -1;
        EXPECT_EQ(db->ReadStatValuesForPeriod(cell, read, count, c.kind, c.n), c.ok);
        const std::vector<StatValue> got(read, read + std::max(count, 0));
        delete[] read;
        ASSERT_EQ(count, c.count);
        if (c.count)
            ExpectSameValues(got, std::vector<StatValue>(all.end() - c.count, all.end()));
    }

    CDataCell* empty = NewCell(DCK_Wideband);
    StatValue* read = nullptr;
    int count = -1;
    EXPECT_TRUE(db->ReadStatValuesForPeriod(empty, read, count, 1, 1));
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_P(StatBlocksTest, PhasorMarkAndClearingDcValues)
{
    CDataCell* aps = NewCell(DCK_APS);
    ASSERT_NE(aps, nullptr);
    std::vector<StatValue> phasors = MakeValues(12000);
    std::vector<StatValue> levels = MakeValues(10);
    ASSERT_TRUE(Save(aps, phasors));
    ASSERT_TRUE(Save(cell, levels));
    for (const StatValue& v : ReadAll(aps))
        ASSERT_EQ(v.Flags, 0x11u | StatValue::kFlagPhasor);

    db->ResetCounts();
    db->ClearStatDcValues();
    EXPECT_EQ(db->stores, 3);
    const std::vector<std::pair<CDataCell*, std::vector<StatValue>*>> cells = {{aps, &phasors}, {cell, &levels}};
    for (const auto& [c, before] : cells) {
        const std::vector<StatValue> after = ReadAll(c);
        ASSERT_EQ(after.size(), before->size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            StatValue want = (*before)[i];
            want.DcA = 0.0;
            want.DcB = 0.0;
            want.Flags = c == aps ? StatValue::kFlagPhasor : 0u;
            ASSERT_EQ(after[i].ToBytes(), want.ToBytes()) << i;
        }
    }
    // Nothing left to clear: no block changes.
    db->ResetCounts();
    db->ClearStatDcValues();
    EXPECT_EQ(db->stores, 0);
}

TEST_P(StatBlocksTest, FailedWriteOrDeleteFailsTheSaveAndKeepsTheOldBlocks)
{
    struct Case
    {
        const char* what;
        int failStoreAt;
        bool failDeletes;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"second block store", 1, false, "Error stat: storing comp data (1/3)"},
        {"surplus delete", -1, true, "Error stat: inserting data(delete) (2/3)"},
    };
    std::vector<StatValue> original = MakeValues(25001);
    ASSERT_TRUE(Save(cell, original));
    const QStringList rows = Rows(cell);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.texts.clear();
        db->ResetCounts();
        db->failStoreAt = c.failStoreAt;
        db->failDeletes = c.failDeletes;
        // Every block changes, and two old blocks are surplus.
        std::vector<StatValue> values = MakeValues(10001, kStart, 0.25);
        EXPECT_FALSE(Save(cell, values));
        EXPECT_TRUE(sink.Saw(QString::fromLatin1(c.report))) << sink.texts.join(QLatin1Char('\n')).toStdString();
        db->failStoreAt = -1;
        db->failDeletes = false;
        EXPECT_FALSE(db->IsInTransaction());
        EXPECT_EQ(Rows(cell), rows);
        ExpectSameValues(ReadAll(cell), original);
    }
}

TEST_P(StatBlocksTest, DamagedBlocksAreRefused)
{
    struct Case
    {
        const char* what;
        const char* set;                         // SQL assignments, or
        std::function<void(QByteArray&)> change; // new bytes of Data
        const char* report;
    };
    const auto header = [](std::uint32_t length) {
        return [length](QByteArray& data) { qToLittleEndian(length, data.data()); };
    };
    // One block of 10 values: 640 raw bytes.
    const std::vector<Case> cases = {
        {"data shorter than its size", nullptr, [](QByteArray& d) { d.truncate(d.size() / 2); }, "claims"},
        {"size beyond the data", "Size = Size + 1", nullptr, "claims"},
        {"negative size", "Size = -5", nullptr, "claims"},
        {"truncated stream", "Data = substr(Data, 1, 80), Size = 80", nullptr, "cannot be unpacked"},
        {"data without header", "Data = X'0102', Size = 2", nullptr, "cannot be unpacked"},
        {"header longer than the stream", nullptr, header(2048), "cannot be unpacked"},
        {"header shorter than the count", nullptr, header(320), "holds 320 bytes for 10 values"},
        {"count beyond the data", "Count = 11", nullptr, "holds 640 bytes for 11 values"},
        {"count beyond a block", "Count = 20000", nullptr, "wrong count"},
        {"no values", "Count = 0", nullptr, "wrong count"},
        {"raw form shorter than its count", "Flags = 0", nullptr, "holds"},
        {"unknown form", "Flags = 7", nullptr, "unknown form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataCell* damaged = nullptr;
        ASSERT_NO_FATAL_FAILURE(NewCellOfTenValues(damaged));
        if (c.set)
            Corrupt(damaged, QString::fromLatin1(c.set));
        else
            ChangeData(damaged, c.change);
        sink.texts.clear();

        bool ok = true;
        EXPECT_TRUE(ReadAll(damaged, &ok).empty());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(sink.Saw(QString::fromLatin1(c.report))) << sink.texts.join(QLatin1Char('\n')).toStdString();

        StatValue* read = nullptr;
        int count = -1;
        EXPECT_FALSE(db->ReadStatValuesForPeriod(damaged, read, count, 5, 3));
        EXPECT_EQ(read, nullptr);
        delete[] read;

        std::vector<StatValue> more = MakeValues(1, kStart + 50 * kHourMs);
        int n = 1;
        sink.texts.clear();
        EXPECT_FALSE(db->AppendStatValues(damaged, more.data(), n));
        EXPECT_TRUE(sink.Saw(QStringLiteral("Error stat append: reading data")));
    }
}

// Blocks of two cells written in turn: each cell reads back only its own
// values, in the order of its block ids, not of their times.
TEST_P(StatBlocksTest, ReadAllTakesTheCellsOwnBlocksInIdOrder)
{
    CDataCell* other = NewCell(DCK_Wideband);
    ASSERT_NE(other, nullptr);
    std::vector<StatValue> mine = MakeValues(15000);
    std::vector<StatValue> theirs = MakeValues(12000, kStart + 0.5 * kHourMs, 0.25);
    const std::vector<StatValue> mineSaved = mine;
    const std::vector<StatValue> theirsSaved = theirs;
    ASSERT_TRUE(Save(cell, mine));
    ASSERT_TRUE(Save(other, theirs));
    // Three values older than everything stored and 5000 after it: merged
    // into the newest block, whose overflow goes to a new block after the
    // other cell's, so the cell's ids are not one run.
    std::vector<StatValue> added = MakeValues(3, kStart - 10 * kHourMs, 0.75);
    const std::vector<StatValue> later = MakeValues(5000, kStart + 15000 * kHourMs, 0.5);
    added.insert(added.end(), later.begin(), later.end());
    const std::vector<StatValue> sent = added;
    int n = int(added.size());
    ASSERT_TRUE(db->AppendStatValues(cell, added.data(), n));
    ASSERT_EQ(Counts(cell), (std::vector<int>{10000, 10000, 3}));

    // Id order: the first block, then the merged one, which starts earlier.
    std::vector<StatValue> expected(mineSaved.begin(), mineSaved.begin() + 10000);
    expected.insert(expected.end(), sent.begin(), sent.begin() + 3);
    expected.insert(expected.end(), mineSaved.begin() + 10000, mineSaved.end());
    expected.insert(expected.end(), later.begin(), later.end());
    bool ok = false;
    ExpectSameValues(ReadAll(cell, &ok), expected);
    EXPECT_TRUE(ok);
    ExpectSameValues(ReadAll(other, &ok), theirsSaved);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// One bad block among good ones refuses the whole read and names that block.
TEST_P(StatBlocksTest, ReadAllRefusesADamagedBlockAmongGoodOnes)
{
    struct Case
    {
        const char* what;
        int damaged; // index of the block among the three
    };
    const std::vector<Case> cases = {{"first", 0}, {"middle", 1}, {"last", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataCell* target = NewCell(DCK_Wideband);
        ASSERT_NE(target, nullptr);
        std::vector<StatValue> values = MakeValues(25000);
        ASSERT_TRUE(Save(target, values));
        const QStringList rows = Rows(target);
        ASSERT_EQ(rows.size(), 3);
        const QString id = rows[c.damaged].section(QLatin1Char('|'), 0, 0);
        const QStringList result =
            Query(path, QStringLiteral("UPDATE %1 SET Size = length(Data) + 1 WHERE ID = %2;").arg(TableName(target), id));
        ASSERT_TRUE(result.isEmpty()) << result.join(QLatin1Char(' ')).toStdString();
        sink.texts.clear();

        bool ok = true;
        EXPECT_TRUE(ReadAll(target, &ok).empty());
        EXPECT_FALSE(ok);
        ASSERT_EQ(sink.texts.size(), 1) << sink.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(sink.Saw(QStringLiteral("block %1 claims").arg(id))) << sink.texts.front().toStdString();
    }
}

// A packed block whose stream does not match its own check value is refused
// with the unpacking message, whether its values were changed inside the
// stream or only the check bytes were damaged; its checksum is never asked.
TEST_P(StatBlocksTest, PackedStreamDamageIsRefused)
{
    // The stream packed again from changed values, ending with the old
    // stream's check value: it decodes, to values that were never stored.
    const auto changedValues = [](QByteArray& data) {
        std::vector<std::uint8_t> raw;
        ASSERT_TRUE(UnpackBlob(data.constData(), std::uint32_t(data.size()), raw));
        raw[8] ^= 0x40; // the first value's Value
        std::vector<std::uint8_t> packed;
        ASSERT_TRUE(PackBlob(raw.data(), std::uint32_t(raw.size()), packed));
        std::memcpy(packed.data() + packed.size() - 4, data.constData() + data.size() - 4, 4);
        data = QByteArray(reinterpret_cast<const char*>(packed.data()), qsizetype(packed.size()));
    };
    const auto brokenCheck = [](QByteArray& data) { data[data.size() - 1] = char(data[data.size() - 1] ^ 0x01); };
    struct Case
    {
        const char* what;
        std::function<void(QByteArray&)> change;
    };
    const std::vector<Case> cases = {
        {"values changed inside the stream", changedValues},
        {"the stream's check value damaged", brokenCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataCell* damaged = nullptr;
        ASSERT_NO_FATAL_FAILURE(NewCellOfTenValues(damaged));
        ChangeData(damaged, c.change);
        sink.texts.clear();

        bool ok = true;
        EXPECT_TRUE(ReadAll(damaged, &ok).empty());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(sink.Saw(QStringLiteral("cannot be unpacked: #blob: the compressed data is corrupt")))
            << sink.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(sink.Saw(QStringLiteral("does not match its checksum")))
            << sink.texts.join(QLatin1Char('\n')).toStdString();
        StatValue* some = nullptr;
        int count = -1;
        EXPECT_FALSE(db->ReadStatValuesForPeriod(damaged, some, count, 5, 3));
        delete[] some;
    }
}

// The values come in the order of the block ids whatever order the table
// gives its rows in: here an index (as another program may add one) from
// which the library reads them newest id first.
TEST_P(StatBlocksTest, ReadAllKeepsIdOrderWhenTheTableGivesAnother)
{
    std::vector<StatValue> values = MakeValues(25000);
    const std::vector<StatValue> original = values;
    ASSERT_TRUE(Save(cell, values));
    const QString table = GetParam() == 1 ? QStringLiteral("Tbl_Cell_Stats") : QStringLiteral("Tbl_Cell_Stat_%1").arg(cell->ID);
    const QString columns = GetParam() == 1 ? QStringLiteral("CellId, ID DESC") : QStringLiteral("ID DESC");
    ASSERT_TRUE(Query(path, QStringLiteral("CREATE INDEX Newest_First ON %1(%2, Size, Count, CRC, Flags, Data);")
                                .arg(table, columns))
                    .isEmpty());
    // The library does read them so.
    const QString where = GetParam() == 1 ? QStringLiteral(" WHERE CellId=%1").arg(cell->ID) : QString();
    const QStringList ids = Query(path, QStringLiteral("SELECT ID FROM %1%2;").arg(table, where));
    ASSERT_EQ(ids.size(), 3);
    ASSERT_GT(ids[0].toInt(), ids[2].toInt());

    bool ok = false;
    ExpectSameValues(ReadAll(cell, &ok), original);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// The stored rules read a block whatever its checksum says; the mismatch is
// reported once, however often the block is read afterwards.
TEST_P(StatBlocksTest, WrongChecksumReadsTheValuesAndReportsOnce)
{
    CDataCell* damaged = NewCell(DCK_Wideband);
    ASSERT_NE(damaged, nullptr);
    std::vector<StatValue> values = MakeValues(10);
    const std::vector<StatValue> original = values;
    ASSERT_TRUE(Save(damaged, values));
    Corrupt(damaged, QStringLiteral("CRC = CRC + 1"));
    sink.texts.clear();

    bool ok = false;
    ExpectSameValues(ReadAll(damaged, &ok), original);
    EXPECT_TRUE(ok);
    ExpectSameValues(ReadAll(damaged, &ok), original);
    StatValue* read = nullptr;
    int count = 0;
    EXPECT_TRUE(db->ReadStatValuesForPeriod(damaged, read, count, 5, 3));
    EXPECT_EQ(count, 3);
    delete[] read;
    std::vector<StatValue> more = MakeValues(1, kStart + 50 * kHourMs);
    int n = 1;
    EXPECT_TRUE(db->AppendStatValues(damaged, more.data(), n));

    EXPECT_EQ(sink.texts.size(), 1) << sink.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sink.Saw(QStringLiteral("does not match its checksum")));
    // The append wrote the block again with its right checksum.
    std::vector<StatValue> expected = original;
    expected.push_back(MakeValues(1, kStart + 50 * kHourMs)[0]);
    ExpectSameValues(ReadAll(damaged, &ok), expected);
    EXPECT_EQ(sink.texts.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(RouteFormats, StatBlocksTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("SharedTable") : std::string("OwnTables");
                         });

} // namespace
