/*
 * Runs DB_SQLite saves while another process writes or locks the same file, or while SQLite
 * refuses the commit, and then compares what was reported with what the file holds. TwoWritersTest
 * builds a new file with a root and two cells; its tests steer writer processes by text lines such
 * as ready, go and stop. ExternalLockTest and FailingCommitTest derive from it and run tables of
 * cases, each a save plus a function that measures the stored state before and after. Times come
 * from a (tag, round) pair, so a stored row can be traced back to the write that made it.
 */
#include "support/DbTestSupport.h"

// Two programs write one plant database at once, as the desktop program and
// the collection service do: every write reported as done is stored once, a
// write that finds the file locked waits for it, and a commit that fails is the
// saving call's false.
#include "db/DbSqlite.h"
#include "core/db/helpers/SecondProcess.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/dbinterface/StatValue.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "common/TimeValue.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using dbtest::RecordingSink;

// A FILETIME tick is 100 ns, hence ten million to the second. The 7305 days below are the 20 years
// from 2000 to 2019: 20 * 365 plus 5 leap days.
constexpr std::int64_t kSecondTicks = 10000000LL;
// 2020-01-01 00:00, as the plant writer counts.
constexpr std::int64_t kStartTicks = kFileTimeEpoch2000 + 7305LL * 86400LL * kSecondTicks;

// Tags 0 and 1 interleave on even and odd seconds, so the two writers never share a time: round 3
// gives second 6 for tag 0 and second 7 for tag 1. A third tag would collide, as tag 2 of round 0
// is tag 0 of round 1.
std::int64_t TicksOf(int tag, int round) { return kStartTicks + (2LL * round + tag) * kSecondTicks; }

// Sets time and value; the other fields keep what StatValue's own construction gives them.
StatValue ValueAt(std::int64_t ticks, double value)
{
    StatValue v;
    v.Time = ticks;
    v.Value = value;
    return v;
}

// The members are public because the case tables reach them from lambdas that take the fixture as
// a parameter. db is declared after sink and tmp, so it is also destroyed before them, while the
// sink it reports to and the folder of its file still exist.
class TwoWritersTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        // Deleted by hand only when the save fails. After a good save the tree is reached through
        // db->TreeRoot, which NewCell needs, so the root must be stored before the first cell.
        auto* root = new CBranch(db.get(), nullptr, 1);
        root->Name = QStringLiteral("Plant");
        if (!db->SaveTreeItem(root)) {
            delete root;
            FAIL() << "root not saved";
        }
        level = NewCell(DCK_Wideband, QStringLiteral("Level"));
        spectrum = NewCell(DCK_Spec, QStringLiteral("Spectrum"));
        ASSERT_NE(level, nullptr);
        ASSERT_NE(spectrum, nullptr);
    }
    // The database is closed while its folders are still set. level and spectrum point into its
    // tree and must not be used after the reset.
    void TearDown() override
    {
        db.reset();
        dbtest::ClearTestFolders();
    }

    // The cell joins the tree before its row is saved. Null means an unknown kind or a failed
    // save; in the second case the cell stays in the tree, so nothing is deleted here.
    CDataCell* NewCell(int kind, const QString& name)
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), db->TreeRoot.Get());
        if (!cell)
            return nullptr;
        cell->Name = name;
        db->TreeRoot.Get()->AddChild(cell);
        return db->SaveCellRow(cell) ? cell : nullptr;
    }

    // ReadAllStatValues hands over an array that the caller must free with delete[], even where
    // just the count is wanted. The -1 tells a count that was never set from an empty cell.
    int StoredValues(CDataCell* cell)
    {
        StatValue* values = nullptr;
        int count = -1;
        EXPECT_TRUE(db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0));
        delete[] values;
        return count;
    }
    int StoredSpectra()
    {
        int count = -1;
        EXPECT_TRUE(db->CountDynRecords(spectrum, count));
        return count;
    }
    // Counts over a RawFile on the path instead of through db, so rows that db has not committed
    // do not appear.
    long long Rows(const QString& table)
    {
        dbtest::RawFile raw(path);
        return raw.Count(table);
    }

    QTemporaryDir tmp;
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* level = nullptr;
    CDataCell* spectrum = nullptr;
};

// The proof runs in two steps: first the writers' own reports are gathered from their output
// lines, then the file is read afresh and matched against them in both directions.
TEST_F(TwoWritersTest, EveryWriteReportedAsDoneIsStoredOnceWithItsId)
{
    constexpr int kRounds = 120;
    dbtest::SecondProcess writers[2];
    for (int tag = 0; tag < 2; ++tag) {
        ASSERT_TRUE(writers[tag].Start(QStringLiteral(PVX_PLANT_WRITER),
                                       {path, QStringLiteral("rounds"), QString::number(tag), QString::number(kRounds)}));
        ASSERT_EQ(writers[tag].ReadLine(), "ready") << writers[tag].Errors().toStdString();
    }
    // Neither writer starts before both have said ready; otherwise the first could be done before
    // the second has opened the file, and the writes would not overlap.
    for (auto& writer : writers)
        writer.Tell("go");

    // Keyed by (tag, round) for appends, and by the id for records and branches, so a second
    // report of the same key makes the insert fail.
    std::set<std::pair<int, int>> appended;
    std::map<int, std::pair<int, int>> spectra;  // id -> (tag, round)
    std::map<int, std::pair<int, int>> branches;
    for (int tag = 0; tag < 2; ++tag) {
        const QList<QByteArray> lines = writers[tag].Finish();
        EXPECT_EQ(writers[tag].ExitCode(), 0) << writers[tag].Errors().toStdString();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.back(), "end");
        for (const QByteArray& line : lines) {
            // A report reads kind, tag, round and, for spectrum and branch, the id: "spectrum 1 17
            // 42" is record 42 from round 17 of writer 1. Shorter lines such as "end" carry no
            // pair and are skipped after the check for a failure.
            const QList<QByteArray> f = line.split(' ');
            EXPECT_NE(f[0], "fail") << line.toStdString() << "\n" << writers[tag].Errors().toStdString();
            if (f.size() < 3)
                continue;
            const std::pair<int, int> at{f[1].toInt(), f[2].toInt()};
            if (f[0] == "append") {
                EXPECT_TRUE(appended.insert(at).second);
            } else if (f[0] == "spectrum") {
                EXPECT_TRUE(spectra.emplace(f[3].toInt(), at).second) << "id given twice: " << line.toStdString();
            } else if (f[0] == "branch") {
                EXPECT_TRUE(branches.emplace(f[3].toInt(), at).second) << "id given twice: " << line.toStdString();
            }
        }
    }
    // With 120 rounds and two writers, 240 of each kind.
    EXPECT_EQ(appended.size(), 2u * kRounds);
    EXPECT_EQ(spectra.size(), 2u * kRounds);
    EXPECT_EQ(branches.size(), 2u * kRounds);

    // db loaded its tree before the writers ran, so the comparison uses a new reader that takes
    // the tree from the file.
    auto reader = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
    ASSERT_NE(reader, nullptr);
    std::vector<CDataCell*> cells;
    reader->TreeRoot.Get()->CollectCells(cells);
    CDataCell* storedLevel = nullptr;
    CDataCell* storedSpectrum = nullptr;
    for (CDataCell* cell : cells) {
        if (cell->Name == QStringLiteral("Level"))
            storedLevel = cell;
        if (cell->Name == QStringLiteral("Spectrum"))
            storedSpectrum = cell;
    }
    ASSERT_NE(storedLevel, nullptr);
    ASSERT_NE(storedSpectrum, nullptr);

    StatValue* values = nullptr;
    int count = 0;
    ASSERT_TRUE(reader->ReadAllStatValues(storedLevel, values, count, nullptr, 0.0, 100.0));
    // Takes the array over at once, so that an ASSERT that returns early further down does not
    // leak it.
    const std::unique_ptr<StatValue[]> owned(values);
    std::set<std::pair<int, int>> stored;
    for (int i = 0; i < count; ++i) {
        // The value itself carries its origin as tag * 100000 + round: 100017 is tag 1, round 17,
        // and its time must be second 35 after the start. This works while rounds stay below
        // 100000.
        const int tag = int(values[i].Value) / 100000;
        const int round = int(values[i].Value) % 100000;
        EXPECT_EQ(values[i].Time, TicksOf(tag, round)) << values[i].Value;
        EXPECT_TRUE(stored.insert({tag, round}).second) << "stored twice: " << values[i].Value;
    }
    // Equality of the sets catches both a reported append that is not in the file and a stored one
    // that was never reported.
    EXPECT_EQ(stored, appended);

    DynRecordEntry* entries = nullptr;
    int entryCount = 0;
    ASSERT_TRUE(reader->ListDynRecords(storedSpectrum, entries, entryCount, nullptr, 0.0, 100.0));
    const std::unique_ptr<DynRecordEntry[]> ownedEntries(entries);
    // The count shows a reported record that is missing; the lookup below shows a stored one that
    // nobody reported.
    EXPECT_EQ(entryCount, int(spectra.size()));
    for (int i = 0; i < entryCount; ++i) {
        const auto it = spectra.find(entries[i].Id);
        ASSERT_NE(it, spectra.end()) << "record " << entries[i].Id << " was never reported";
        const FILETIME time = TimestampToFileTime(entries[i].Time);
        EXPECT_EQ(std::int64_t(FileTimeToTicks(time)), TicksOf(it->second.first, it->second.second))
            << "record " << entries[i].Id;
    }

    // Branch rows are read by plain SQL, so the names are checked without the tree code: round 17
    // of writer 1 is stored as "w1-17". The LIKE count then finds rows beyond the reported ones;
    // the root's name does not match it.
    dbtest::RawTextFile raw(path);
    for (const auto& [id, at] : branches) {
        EXPECT_EQ(raw.Text(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE ID = %1;").arg(id)),
                  QStringLiteral("w%1-%2").arg(at.first).arg(at.second));
    }
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Name LIKE 'w%';")),
              static_cast<long long>(branches.size()));
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// Each open checks the tables and writes the version while the other program
// appends without pause.
TEST_F(TwoWritersTest, OpeningWhileAnotherProcessWritesWaitsAndSucceeds)
{
    // Closes the fixture's own connection, so the opens below compete with the writer process
    // alone.
    db->Close();
    dbtest::SecondProcess writer;
    ASSERT_TRUE(writer.Start(QStringLiteral(PVX_PLANT_WRITER), {path, QStringLiteral("loop"), QStringLiteral("0")}));
    // Waits until the writer is in its loop, so that the first open already meets a busy file.
    ASSERT_EQ(writer.ReadLine(), "writing") << writer.Errors().toStdString();
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        DB_SQLite other(QStringLiteral("Plant"), &sink);
        other.SetDbFilePath(path);
        // The limit is twice the 60 000 ms allowed below, so an open that sat out its whole limit
        // fails the time check even if it returned true.
        other.SetBusyLimitMs(120000);
        int code = 0;
        const std::int64_t start = platform::SteadyMilliseconds();
        EXPECT_TRUE(other.Open(code, false, nullptr)) << code;
        EXPECT_LT(platform::SteadyMilliseconds() - start, 60000);
        EXPECT_EQ(code, 1);
        EXPECT_NE(other.TreeRoot.Get(), nullptr);
        EXPECT_EQ(other.Version, 10);
        other.Close();
    }
    writer.Tell("stop");
    const QList<QByteArray> lines = writer.Finish();
    ASSERT_FALSE(lines.isEmpty());
    // The last line has three fields; the second is the number of values appended, the third the
    // number of failures.
    const QList<QByteArray> end = lines.back().split(' ');
    ASSERT_EQ(end.size(), 3) << lines.back().toStdString();
    EXPECT_EQ(end[2], "0") << "appends failed: " << writer.Errors().toStdString();
    auto reader = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
    ASSERT_NE(reader, nullptr);
    std::vector<CDataCell*> cells;
    reader->TreeRoot.Get()->CollectCells(cells);
    for (CDataCell* cell : cells) {
        if (cell->Name == QStringLiteral("Level")) {
            StatValue* values = nullptr;
            int count = 0;
            EXPECT_TRUE(reader->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0));
            delete[] values;
            // SetUp stores no values in Level, so the count must be exactly the writer's own.
            EXPECT_EQ(count, end[1].toInt());
        }
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// The saving calls of the two programs, each with what it stored.
struct SaveCase {
    const char* name;
    std::function<bool(TwoWritersTest&, int)> save;  // n: a number new for each call
    std::function<long long(TwoWritersTest&)> stored;
};

class ExternalLockTest : public TwoWritersTest
{
protected:
    // The cases run in order on one database, so n has to be new for each call; the first two
    // share the level cell and would otherwise repeat times.
    static std::vector<SaveCase> Cases()
    {
        return {
            {"static-value save",
             [](TwoWritersTest& t, int n) {
                 // Two values per call on tag 0: n = 1 gives rounds 2 and 3, seconds 4 and 6. The
                 // stored values are read and sent along with them, so the count grows by the save
                 // even if it replaces what the cell had.
                 std::vector<StatValue> v{ValueAt(TicksOf(0, 2 * n), n), ValueAt(TicksOf(0, 2 * n + 1), n)};
                 StatValue* all = nullptr;
                 int count = 0;
                 if (!t.db->ReadAllStatValues(t.level, all, count, nullptr, 0.0, 100.0))
                     return false;
                 v.insert(v.end(), all, all + count);
                 delete[] all;
                 count = int(v.size());
                 return t.db->SaveStatValues(t.level, v.data(), count, nullptr, 0.0, 100.0);
             },
             [](TwoWritersTest& t) { return (long long)t.StoredValues(t.level); }},
            {"append",
             [](TwoWritersTest& t, int n) {
                 // Tag 1 keeps the appends on odd seconds, clear of the even ones used by the case
                 // above.
                 StatValue v = ValueAt(TicksOf(1, n), n);
                 int count = 1;
                 return t.db->AppendStatValues(t.level, &v, count);
             },
             [](TwoWritersTest& t) { return (long long)t.StoredValues(t.level); }},
            {"spectrum",
             [](TwoWritersTest& t, int n) {
                 // The array must hold as many items as DataLength says, here 4.
                 std::vector<ValueItem> lines(4);
                 DynRecordHeader header;
                 header.DataLength = 4;
                 header.DataStep = 1.0;
                 int id = 0;
                 const FILETIME time = TicksToFileTime(std::uint64_t(TicksOf(0, n)));
                 return t.db->SaveSpectrumRecord(t.spectrum, id, time, header, lines.data());
             },
             [](TwoWritersTest& t) { return (long long)t.StoredSpectra(); }},
            {"branch",
             [](TwoWritersTest& t, int n) {
                 // The branch is in the tree before it is saved and stays there if the save fails,
                 // so the measure counts the rows of Tbl_Tree in the file, not the children in
                 // memory.
                 auto* branch = new CBranch(t.db.get(), t.db->TreeRoot.Get(), 0);
                 branch->Name = QStringLiteral("b%1").arg(n);
                 t.db->TreeRoot.Get()->AddChild(branch);
                 return branch->SaveToDb();
             },
             [](TwoWritersTest& t) { return t.Rows(QStringLiteral("Tbl_Tree")); }},
        };
    }

    dbtest::HeldLock lock;
};

// Another program holds "BEGIN EXCLUSIVE;"; each save is known to wait (its
// first busy pause) before the lock is released, and then succeeds.
TEST_F(ExternalLockTest, SavesWaitForAnExclusiveLockAndSucceedAfterTheRelease)
{
    db->SetBusyLimitMs(120000);
    int n = 0;
    for (const SaveCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const long long before = c.stored(*this);
        ASSERT_TRUE(lock.Take(path));
        // The hook holds a reference to this latch, which lives for one pass of the loop. It is
        // therefore cleared after the join and before the latch goes away.
        dbtest::OnceLatch waiting;
        db->SetBusyPauseHook([&](int) { waiting.Open(); });
        bool ok = false;
        std::int64_t waited = 0;
        // The save needs its own thread because it blocks until this one releases the lock. ok and
        // waited are plain variables: they are read only after the join, which orders the
        // accesses.
        std::thread saver([&] {
            const std::int64_t start = platform::SteadyMilliseconds();
            ok = c.save(*this, ++n);
            waited = platform::SteadyMilliseconds() - start;
        });
        // Returns once the saver has met the lock; releasing earlier could let the save through
        // without any wait.
        waiting.Wait();
        EXPECT_TRUE(lock.Release());
        saver.join();
        db->SetBusyPauseHook({});
        EXPECT_TRUE(ok);
        EXPECT_LT(waited, 60000) << "none waits for the full limit";
        EXPECT_FALSE(db->IsInTransaction());
        EXPECT_GT(c.stored(*this), before);
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// With the lock kept, each save gives up after the (short) limit, reports
// the busy file and stores nothing of its change.
TEST_F(ExternalLockTest, SavesFailAfterTheLimitAndStoreNothing)
{
    // Short, since each case waits it out in full.
    constexpr int kLimitMs = 1500;
    // Data for the append to merge with.
    StatValue first = ValueAt(TicksOf(0, 0), 0.0);
    int one = 1;
    ASSERT_TRUE(db->AppendStatValues(level, &first, one));
    db->SetBusyLimitMs(kLimitMs);
    ASSERT_TRUE(lock.Take(path));
    int n = 100;
    for (const SaveCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the busy message found below belongs to this save.
        sink.texts.clear();
        // Counted with the lock held, so the test also relies on reads passing a BEGIN EXCLUSIVE,
        // which SQLite allows in WAL mode only.
        const long long before = c.stored(*this);
        const std::int64_t start = platform::SteadyMilliseconds();
        EXPECT_FALSE(c.save(*this, ++n));
        const std::int64_t waited = platform::SteadyMilliseconds() - start;
        // Waiting less than the limit would mean giving up early. The upper bound, 4 * 1500 +
        // 15000 = 21000 ms, leaves room for a slow machine and for saves that wait more than once.
        EXPECT_GE(waited, kLimitMs);
        EXPECT_LT(waited, 4 * kLimitMs + 15000);
        // 5 is SQLITE_BUSY.
        EXPECT_TRUE(sink.Saw(QStringLiteral("ErrCode : 5"))) << sink.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(db->IsInTransaction());
        EXPECT_EQ(c.stored(*this), before);
    }
    ASSERT_TRUE(lock.Release());
}

// A commit that the library refuses: a trigger adds a row whose deferred
// foreign key can never be met, so every write succeeds and the commit fails.
class FailingCommitTest : public TwoWritersTest
{
protected:
    void FailCommitsOf(const QString& table)
    {
        ASSERT_TRUE(db->Execute(QStringLiteral("PRAGMA foreign_keys=ON;")));
        ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS CommitMissing (id INTEGER PRIMARY KEY);")));
        ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS CommitGuard (x INTEGER REFERENCES "
                                               "CommitMissing(id) DEFERRABLE INITIALLY DEFERRED);")));
        // A save may insert a row or change an existing one, so both events get a trigger, for
        // example fail_Tbl_Info_INSERT. A save that only deletes would still commit.
        for (const char* event : {"INSERT", "UPDATE"}) {
            ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TRIGGER fail_%1_%2 AFTER %2 ON %1 BEGIN "
                                                   "INSERT INTO CommitGuard (x) VALUES (1); END;")
                                        .arg(table, QLatin1String(event))));
        }
    }
    void AllowCommitsOf(const QString& table)
    {
        for (const char* event : {"INSERT", "UPDATE"})
            ASSERT_TRUE(db->Execute(QStringLiteral("DROP TRIGGER fail_%1_%2;").arg(table, QLatin1String(event))));
    }
};

TEST_F(FailingCommitTest, SavingCallReturnsFalseAndKeepsNothing)
{
    struct Case {
        const char* name;
        // A function and not a string, because the name of the value table depends on the cell,
        // which exists only once SetUp has run.
        std::function<QString(FailingCommitTest&)> table;
        std::function<bool(FailingCommitTest&)> save;
        std::function<QString(FailingCommitTest&)> state;  // what must not change
    };
    // Joins the stored count with the cell's LastMeasured and DbFlags in memory, so a failed save
    // that rolled the file back but left the cell changed is caught too.
    auto levelState = [](FailingCommitTest& t) {
        FILETIME ft;
        SystemTimeToFileTime(t.level->LastMeasured, ft);
        return QStringLiteral("%1 values, last %2, flags %3")
            .arg(t.StoredValues(t.level))
            .arg(qint64(FileTimeToTicks(ft)))
            .arg(t.level->DbFlags);
    };
    const Case cases[] = {
        {"SaveStatValues", [](FailingCommitTest& t) { return t.db->GetStatTableName(t.level); },
         [](FailingCommitTest& t) {
             std::vector<StatValue> v{ValueAt(TicksOf(0, 10), 1.0), ValueAt(TicksOf(0, 11), 2.0),
                                      ValueAt(TicksOf(0, 12), 3.0)};
             int count = int(v.size());
             return t.db->SaveStatValues(t.level, v.data(), count, nullptr, 0.0, 100.0);
         },
         levelState},
        {"AppendStatValues", [](FailingCommitTest& t) { return t.db->GetStatTableName(t.level); },
         [](FailingCommitTest& t) {
             // Second 80, later than the seed's second 1 and the 20, 22 and 24 of the case before.
             StatValue v = ValueAt(TicksOf(0, 40), 4.0);
             int count = 1;
             return t.db->AppendStatValues(t.level, &v, count);
         },
         levelState},
        {"WriteVersion", [](FailingCommitTest&) { return QStringLiteral("Tbl_Info"); },
         [](FailingCommitTest& t) { return t.db->WriteVersion(10, 20601); },
         [](FailingCommitTest& t) {
             int version = 0, pvx = 0, route = 0;
             t.db->ReadVersion(version, pvx, route);
             return QStringLiteral("%1 %2 %3").arg(version).arg(pvx).arg(route);
         }},
        {"SaveSeverities", [](FailingCommitTest&) { return QStringLiteral("Tbl_Severity"); },
         [](FailingCommitTest& t) {
             std::vector<SeverityRec> severities(1);
             severities[0].ID = -1;
             severities[0].Name = QStringLiteral("Alert");
             severities[0].Severity = 3;
             const bool ok = t.db->SaveSeverities(severities);
             // After a success the ID is compared with itself, so this tests the failed run: there
             // the ID must still be -1.
             EXPECT_EQ(severities[0].ID, ok ? severities[0].ID : -1) << "a rolled-back row keeps no id";
             return ok;
         },
         [](FailingCommitTest& t) { return QString::number(t.Rows(QStringLiteral("Tbl_Severity"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs twice: once on a cell with data (for the append).
        StatValue seed = ValueAt(TicksOf(1, 0), 0.5);
        int one = 1;
        // The seed goes in before the triggers exist, or its own commit would fail, and before the
        // state is read, so that it counts as part of the state to keep.
        ASSERT_TRUE(db->AppendStatValues(level, &seed, one));
        const QString table = c.table(*this);
        const QString before = c.state(*this);
        FailCommitsOf(table);
        sink.texts.clear();
        EXPECT_FALSE(c.save(*this));
        // SQLite leaves the transaction open when a deferred key stops the COMMIT, so the saving
        // call has to roll back itself for this to hold.
        EXPECT_FALSE(db->IsInTransaction());
        EXPECT_TRUE(sink.Saw(QStringLiteral("FOREIGN KEY"))) << sink.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(c.state(*this), before);
        AllowCommitsOf(table);
        // The same save with the triggers gone must pass and change the state, which shows that
        // the refused commit, and not the data, made it fail before.
        EXPECT_TRUE(c.save(*this));
        EXPECT_NE(c.state(*this), before);
    }
}

} // namespace
