#include "ServicePlant.h"
#include "core/online/UnitSim.h"
#include "support/DbTestSupport.h"

#include "core/db_server/ServerTestDb.h"

#include "db/DbSqlite.h"
#include "db_server/DbMsSql.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/SensorRec.h"
#include "model/TreeParams.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/StatValue.h"
#include "online/CollectorService.h"
#include "online/K2316Unit.h"
#include "online/K23Meas.h"
#include "online/StatusPipe.h"
#include "collector/CollectionWorker.h"
#include "collector/WorkerControl.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <thread>
#include <map>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// Time moves only when the test says so.
class FakeClock : public WorkerClock
{
public:
    explicit FakeClock(WorkerControl& control) : m_control(control) {}
    uint32_t Tick() override
    {
        const uint32_t tick = m_tick.load();
        m_lastRead = tick;
        return tick;
    }
    platform::LocalDateTime Now() override
    {
        platform::LocalDateTime t;
        t.year = 2024;
        t.month = 5;
        t.day = 17;
        t.hour = 8;
        t.minute = 30;
        t.second = 15;
        return t;
    }
    bool Wait(WorkerControl& control, uint32_t ms) override
    {
        // Counted from the tick the worker last read, as the worker counts: a step
        // of the test's between that reading and this wait must not push the end on.
        const uint32_t target = m_lastRead.load() + ms;
        {
            std::lock_guard lock(m_waitMutex);
            ++m_waits;
        }
        m_waitEntered.notify_all();
        return control.WaitUntil([&] { return int32_t(m_tick.load() - target) >= 0; }, 30s);
    }
    // The worker's waits for its units: not counted among the waits above.
    bool WaitUntil(WorkerControl& control, uint32_t ms, const std::function<bool()>& ready) override
    {
        const uint32_t target = m_lastRead.load() + ms;
        return control.WaitUntil([&] { return ready() || int32_t(m_tick.load() - target) >= 0; }, 30s);
    }
    void Advance(uint32_t ms)
    {
        m_tick += ms;
        m_control.Notify();
    }
    // Waits (in real time) until the worker has begun its n-th wait.
    bool WaitForWaits(int n)
    {
        std::unique_lock lock(m_waitMutex);
        return m_waitEntered.wait_for(lock, 10s, [&] { return m_waits >= n; });
    }

private:
    std::mutex m_waitMutex;
    std::condition_variable m_waitEntered;
    int m_waits = 0;
    WorkerControl& m_control;
    std::atomic<uint32_t> m_tick{1000000};
    std::atomic<uint32_t> m_lastRead{1000000};
};

// A database object whose opening is refused as a lower version locked for online.
class RefusingDb : public DB_SQLite
{
public:
    using DB_SQLite::DB_SQLite;
    bool Open(int& code, bool, I_InfoWnd*) override
    {
        code = 9;
        return false;
    }
};

class Worker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbtest::UseTestFolders(dir.path()));
        cUserGlobalSettings& s = GetUserSettings();
        saved = {s.Transfer, s.SetTime};
        s.Transfer = 180;
        s.SetTime = 3600;
        path = dir.filePath("plant.wqd");
    }
    void TearDown() override
    {
        Stop();
        GetUserSettings().Transfer = saved.first;
        GetUserSettings().SetTime = saved.second;
        dbtest::ClearTestFolders();
    }

    // A stand-in with the given switches and queue blocks, and the plant on it.
    bool MakeUnit(const QStringList& args, const QList<QByteArray>& blocks = {})
    {
        // Two steps: the record names are known once the plant exists.
        sim = std::make_unique<UnitSim>(args);
        if (!sim->Ready() || !plant.Make(path, "Plant", sim->Address(), &sink)) {
            ADD_FAILURE() << "plant: " << plant.error.toStdString();
            return false;
        }
        QList<QByteArray> made = blocks;
        if (made.isEmpty())
            made = {plant.Record(2.5f, 1)};
        const QString queue = dir.filePath("queue.bin");
        if (!ServicePlant::WriteQueue(queue, made))
            return false;
        const QByteArray address = sim->Address();
        sim = std::make_unique<UnitSim>(args + QStringList{"--queue", queue});
        // The unit row names the first stand-in's address: point it at this one.
        dbtest::Exec(path, QString("UPDATE Tbl_OnlineUnits SET Params = replace(Params, '%1', '%2');")
                               .arg(QString::fromLatin1(address), QString::fromLatin1(sim->Address())));
        return sim->Ready();
    }

    // count stand-ins, unit i queueing one block of value i + 1 (and started with
    // the switches extra holds for it), and the plant on them.
    bool MakeUnitsWithOneBlock(int count, std::vector<std::unique_ptr<UnitSim>>& sims,
                               const std::map<int, QStringList>& extra = {})
    {
        return MakeUnitsWithBlocks(count, 1, sims, extra);
    }
    // The same with blocks blocks a unit: block j of unit i has the value
    // i + 1 + 1000 j.
    bool MakeUnitsWithBlocks(int count, int blocks, std::vector<std::unique_ptr<UnitSim>>& sims,
                             const std::map<int, QStringList>& extra = {})
    {
        // The record names come from a plant of the same shape.
        ServicePlant scratch;
        if (!scratch.Make(dir.filePath("scratch.wqd"), "Plant", QByteArray("127.0.0.1"), &sink))
            return false;
        QList<QByteArray> addresses;
        for (int i = 0; i < count; ++i) {
            const QString queue = dir.filePath(QString("queue%1.bin").arg(i));
            QList<QByteArray> queued;
            for (int j = 0; j < blocks; ++j)
                queued << scratch.Record(float(i + 1 + 1000 * j), uint32_t(j + 1));
            if (!ServicePlant::WriteQueue(queue, queued))
                return false;
            const auto more = extra.find(i);
            sims.push_back(std::make_unique<UnitSim>(QStringList{"--queue", queue} +
                                                     (more != extra.end() ? more->second : QStringList())));
            if (!sims.back()->Ready())
                return false;
            addresses << sims.back()->Address();
        }
        if (!plant.Make(path, "Plant", addresses, &sink)) {
            ADD_FAILURE() << "plant: " << plant.error.toStdString();
            return false;
        }
        return true;
    }
    // The value table of a cell of the plant; empty when it has none.
    QString StatTableOf(int cellId)
    {
        auto opened = dbtest::OpenDbFile("Plant", path, &sink);
        CDataCell* cell = opened ? FindDataCellById(opened->TreeRoot.Get(), cellId) : nullptr;
        return cell ? opened->GetStatTableName(cell) : QString();
    }

    void Start(std::unique_ptr<DB_SQLite> made = nullptr)
    {
        db = made ? std::move(made) : std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        if (!db->IsOpen())
            db->SetDbFilePath(path);
        StartOn(*db);
    }
    // The worker on a database of any back end.
    void StartOn(I_Db& target)
    {
        worker = std::make_unique<CollectionWorker>(target, control, clock);
        worker->SetPipeWait(pipeWaitMs);
        worker->OnStoreError = [this](const QString& line) {
            std::lock_guard lock(mutex);
            storeErrors << line;
        };
        worker->OnPass = [this](int n) {
            {
                std::lock_guard lock(mutex);
                passes = n;
                passTicks.push_back(clock.Tick());
            }
            changed.notify_all();
            if (onPass)
                onPass(n);
        };
        thread.reset(QThread::create([this] { result = worker->Run(); }));
        thread->start();
    }
    bool WaitForPass(int n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return passes >= n; });
    }
    void Stop()
    {
        if (!thread)
            return;
        control.RequestStop();
        EXPECT_TRUE(control.WaitForEnd(10s));
        thread->wait();
        thread.reset();
    }
    // Units made by MakeUnitsWithOneBlock: each one's block stored once, with its
    // own value, and cleared once (a clear of one record: the block stored).
    void ExpectEachBlockStoredAndClearedOnce(const std::vector<std::unique_ptr<UnitSim>>& sims)
    {
        for (size_t i = 0; i < sims.size(); ++i) {
            SCOPED_TRACE(i);
            const auto values = Stored(plant.cellIds[i]);
            ASSERT_EQ(values.size(), 1u);
            EXPECT_EQ(values[0].Value, double(i + 1));
            EXPECT_EQ(sims[i]->LogOf("queue 2 1").size(), 1);
        }
    }
    std::vector<StatValue> Stored() { return Stored(plant.cellId); }
    std::vector<StatValue> Stored(int cellId)
    {
        auto check = dbtest::OpenDbFile("Plant", path, nullptr);
        std::vector<StatValue> out;
        if (!check)
            return out;
        CDataCell* cell = FindDataCellById(check->TreeRoot.Get(), cellId);
        StatValue* values = nullptr;
        int count = 0;
        if (cell && check->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0))
            out.assign(values, values + count);
        delete[] values;
        return out;
    }

    QTemporaryDir dir;
    QString path;
    std::pair<int, int> saved;
    dbtest::RecordingSink sink;
    ServicePlant plant;
    std::unique_ptr<UnitSim> sim;
    WorkerControl control;
    FakeClock clock{control};
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<CollectionWorker> worker;
    std::unique_ptr<QThread> thread;
    std::atomic<int> result{-1};
    std::mutex mutex;
    std::condition_variable changed;
    int passes = 0;
    std::vector<uint32_t> passTicks;
    std::function<void(int)> onPass;
    int pipeWaitMs = 0;
    QStringList storeErrors; // the worker's lines for the service log
    std::unique_ptr<I_Db> serverDb; // a plant on the private server, outliving the worker
};

// The database log as the service's logger sees it, which also notes the size
// of the file's write-ahead log when the worker is about to close the database.
class ClosingSink : public dbtest::RecordingSink
{
public:
    explicit ClosingSink(const QString& file) : m_log(file + "-wal") {}
    void ShowError(const QString& text) override
    {
        if (text.endsWith(" - Database unlocked.."))
            logAtClose = QFileInfo(m_log).size();
        std::lock_guard lock(m_mutex);
        RecordingSink::ShowError(text);
    }
    std::atomic<qint64> logAtClose{-1};

private:
    const QString m_log;
    std::mutex m_mutex;
};

// The worker's database log, which wakes whoever waits for its next line: the
// lines come as the worker stores and commits.
class LineSignalSink : public dbtest::RecordingSink
{
public:
    void ShowError(const QString& text) override
    {
        {
            std::lock_guard lock(m_mutex);
            RecordingSink::ShowError(text);
            ++m_lines;
        }
        m_changed.notify_all();
    }
    // Waits for a line after the first seen ones, or for done; the lines so far.
    int WaitForLineAfter(int seen, const std::atomic<bool>& done)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_lines > seen || done; });
        return m_lines;
    }
    // Wakes the waiters to look at their done flag again; taking the lock first
    // keeps a waiter from missing it between its check and its wait.
    void WakeAll()
    {
        std::unique_lock lock(m_mutex);
        lock.unlock();
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_lines = 0;
};

// The desktop beside the service: a connection of its own that reads a table
// each time the worker has logged a line (a store, a commit), until stopped;
// each read also notes the size of the write-ahead log then.
class ReaderBeside
{
public:
    ReaderBeside(const QString& file, const QString& table, LineSignalSink& lines)
        : m_log(file + "-wal"), m_sql(QString("SELECT count(*) FROM %1;").arg(table).toUtf8()), m_lines(lines)
    {
        if (sqlite3_open16(file.utf16(), &m_db) != SQLITE_OK)
            return;
        m_thread = std::thread([this] {
            int seen = 0;
            while (!m_stop) {
                seen = m_lines.WaitForLineAfter(seen, m_stop);
                if (m_stop)
                    break;
                largestLog = std::max<qint64>(largestLog, QFileInfo(m_log).size());
                sqlite3_stmt* stmt = nullptr;
                const bool read = sqlite3_prepare_v2(m_db, m_sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
                                  sqlite3_step(stmt) == SQLITE_ROW;
                const int count = read ? sqlite3_column_int(stmt, 0) : -1;
                sqlite3_finalize(stmt);
                ++reads;
                if (!read)
                    ++failed;
                else if (count < lastCount)
                    shrank = true;
                else
                    lastCount = count;
            }
        });
    }
    ~ReaderBeside()
    {
        Stop();
        sqlite3_close(m_db);
    }
    void Stop()
    {
        m_stop = true;
        m_lines.WakeAll();
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<int> reads{0};
    std::atomic<int> failed{0};
    std::atomic<int> lastCount{0};
    std::atomic<bool> shrank{false}; // a read saw fewer rows than one before
    std::atomic<qint64> largestLog{0};

private:
    const QString m_log;
    const QByteArray m_sql;
    LineSignalSink& m_lines;
    sqlite3* m_db = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Bytes of a write-ahead log of that many pages of the file.
qint64 LogBytes(const QString& file, qint64 pages)
{
    const QStringList size = dbtest::Query(file, "PRAGMA page_size;");
    const qint64 page = size.isEmpty() ? 4096 : size.front().toLongLong();
    return 32 + pages * (24 + page);
}

const QString kCompLock = QStringLiteral("C:\\K2316\\data\\lock_comp.btx");
const QString kDbLock = QStringLiteral("C:\\K2316\\data\\lock_db.btx");

TEST_F(Worker, LockCases)
{
    struct Case
    {
        const char* label;
        QString compLock; // empty: no file
        QString dbLock;
        QStringList faults;
        bool served;        // clock, setup and data
        int lockUploads;    // lock files written
        const char* logged; // a line the log must hold
    };
    const Case cases[] = {
        {"unlocked", "", "", {}, true, 2, "Lock unit %1 by DB Plant."},
        {"ours", GetLocalComputerName(), "", {}, true, 0, "Send setup '%1' - OK"},
        {"other computer", "OTHER-PC", "", {}, false, 0, "Can't send configuration to unit %1, is lock by computer OTHER-PC."},
        {"other database", "", "Elsewhere", {}, false, 0, "Can't send configuration to unit %1, is lock by DB Elsewhere."},
        {"unreadable", "", "", {"--fault", "26=magic"}, false, 0, "Locks of unit '%1' could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList args = c.faults;
        for (const auto& [file, text] : {std::pair{kCompLock, c.compLock}, std::pair{kDbLock, c.dbLock}}) {
            if (text.isEmpty())
                continue;
            const QString local = dir.filePath(QString("lock%1.btx").arg(args.size()));
            QFile f(local);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(LockText(text));
            f.close();
            args << "--file" << file + "=" + local;
        }
        QFile::remove(path);
        passes = 0;
        passTicks.clear();
        sink.texts.clear();
        ASSERT_TRUE(MakeUnit(args));
        Start();
        ASSERT_TRUE(WaitForPass(1));
        Stop();
        EXPECT_EQ(result.load(), CollectionWorker::kEnded);
        const QString unit = QString::fromLatin1(sim->Address());
        EXPECT_TRUE(sink.Saw(QString(c.logged).arg(unit))) << sink.texts.join('\n').toStdString();
        EXPECT_EQ(sim->LogOf("cmd 3 ").size(), c.lockUploads);
        EXPECT_EQ(sim->LogOf("cmd 11 ").size(), c.served ? 1 : 0);
        EXPECT_EQ(sim->LogOf("cmd 6 ").size(), c.served ? 1 : 0);
        EXPECT_EQ(sim->LogOf("queue 1").isEmpty(), !c.served); // never fetched when not served
        EXPECT_EQ(Stored().size(), c.served ? 1u : 0u);
        EXPECT_TRUE(sink.Saw("Exit thread"));
    }
}

TEST_F(Worker, PassesFollowTheIntervalAndTheClockIsSetPeriodically)
{
    ASSERT_TRUE(MakeUnit({}));
    // The second pass lasts 200 s, longer than the interval.
    onPass = [this](int n) {
        if (n == 2)
            clock.Advance(200000);
    };
    Start();
    ASSERT_TRUE(WaitForPass(1));
    const uint32_t first = passTicks[0];
    clock.Advance(179000);
    clock.Advance(1000);
    ASSERT_TRUE(WaitForPass(3)); // the third at once after the long second one
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(passTicks[1] - first, 180000u);
        EXPECT_EQ(passTicks[2] - first, 380000u);
    }
    EXPECT_FALSE(sink.Saw("Setting time"));
    // Past SetTime since the preparation: the next pass sets the clocks.
    clock.Advance(3600000);
    ASSERT_TRUE(WaitForPass(4));
    Stop();
    EXPECT_TRUE(sink.Saw(QString("Unit '%1' - setting time 2024/05/17 - 08:30:15").arg(QString::fromLatin1(sim->Address()))));
    EXPECT_TRUE(sink.Saw("Setting time - OK"));
    EXPECT_EQ(sim->LogOf("cmd 11 ").size(), 2); // once when connected, once periodically
    EXPECT_EQ(sim->LogOf("cmd 6 ").size(), 1);  // stays connected: the setup goes once
    EXPECT_TRUE(sink.Saw("Data transfer interval - 180 [s]"));
}

TEST_F(Worker, DatabaseThatOpensLateAndOneThatRefuses)
{
    ASSERT_TRUE(MakeUnit({}));
    const QString away = path + ".away";
    ASSERT_TRUE(QFile::rename(path, away));
    Start();
    // Fails, waits 10 s of the clock, tries again.
    ASSERT_TRUE(clock.WaitForWaits(1));
    EXPECT_EQ(passes, 0);
    ASSERT_TRUE(QFile::rename(away, path));
    clock.Advance(10000);
    ASSERT_TRUE(WaitForPass(1));
    Stop();
    EXPECT_TRUE(sink.Saw("Connected Plant"));
    EXPECT_EQ(Stored().size(), 1u);

    sink.texts.clear();
    Start(std::make_unique<RefusingDb>(QStringLiteral("Plant"), &sink));
    EXPECT_TRUE(control.WaitForEnd(10s));
    thread->wait();
    thread.reset();
    EXPECT_EQ(result.load(), CollectionWorker::kVersionRefused);
    EXPECT_TRUE(sink.Saw("Database has a lower version and is locked for online.."));
    EXPECT_FALSE(control.StopRequested());
}

TEST_F(Worker, StopBeforeTheDatabaseOpensEndsTheWorker)
{
    ASSERT_TRUE(MakeUnit({}));
    QFile::remove(path);
    Start();
    control.RequestStop();
    EXPECT_TRUE(control.WaitForEnd(10s));
    thread->wait();
    thread.reset();
    EXPECT_EQ(result.load(), CollectionWorker::kEnded);
    EXPECT_FALSE(sink.Saw("Exit thread")); // never opened
    EXPECT_FALSE(control.StopRequested());
}

TEST_F(Worker, DisabledUnitIsReportedInEveryPassAndNeverConnected)
{
    ASSERT_TRUE(MakeUnit({}));
    auto opened = dbtest::OpenDbFile("Plant", path, &sink);
    ASSERT_TRUE(opened);
    std::vector<IOnlineUnit*> units;
    opened->CopyOnlineUnits(units);
    ASSERT_EQ(units.size(), 1u);
    units[0]->SetEnabled(0);
    Start(std::move(opened));
    ASSERT_TRUE(WaitForPass(1));
    clock.Advance(180000);
    ASSERT_TRUE(WaitForPass(2));
    Stop();
    const QString line = QString("Skip unit %1, is disabled in online project").arg(QString::fromLatin1(sim->Address()));
    EXPECT_EQ(sink.texts.filter(line).size(), 2);
    EXPECT_TRUE(sim->Log().isEmpty()); // not even a greeting
    EXPECT_TRUE(Stored().empty());
}

// Another program holds the write lock for 5 s: the pass waits for it, then
// completes; the unit's block is cleared only after it was committed.
TEST_F(Worker, BusyDatabaseDelaysThePassAndNothingIsClearedBeforeItsCommit)
{
    ASSERT_TRUE(MakeUnit({}));
    std::latch locked(1);
    std::atomic<bool> clearedWhileLocked{true};
    std::thread holder([&] {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open16(path.utf16(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
        locked.count_down();
        std::mutex m;
        std::condition_variable never;
        std::unique_lock lock(m);
        never.wait_for(lock, 5s, [] { return false; });
        clearedWhileLocked = !sim->LogOf("queue 2").isEmpty();
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    locked.wait();
    Start();
    const bool passed = WaitForPass(1) || WaitForPass(1);
    holder.join();
    ASSERT_TRUE(passed);
    Stop();
    EXPECT_FALSE(clearedWhileLocked.load());
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(sim->LogOf("queue 2").size(), 1);
}

// Ten units on one pass: one disconnects in the middle of its block, one sends a
// frame with a bad check byte, one stalls. Each of those fails alone within its
// time-outs; the others are stored. The next pass takes the three blocks again.
TEST_F(Worker, TenUnitsOfWhichThreeMisbehave)
{
    ServicePlant scratch;
    ASSERT_TRUE(scratch.Make(dir.filePath("scratch.wqd"), "Plant", QByteArray("127.0.0.1"), &sink));
    const QStringList faults[] = {{"--qfault", "1=disconnect:60"}, {"--qfault", "1=checkbyte"}, {"--qfault", "1=stall"}};
    std::vector<std::unique_ptr<UnitSim>> sims;
    QList<QByteArray> addresses;
    for (int i = 0; i < 10; ++i) {
        // Every wideband cell of the plant has the same definition, so the same name.
        ServicePlant one = scratch;
        const QString queue = dir.filePath(QString("queue%1.bin").arg(i));
        ASSERT_TRUE(ServicePlant::WriteQueue(queue, {one.Record(float(i + 1), 1)}));
        QStringList args{"--queue", queue};
        if (i < 3)
            args += faults[i];
        sims.push_back(std::make_unique<UnitSim>(args));
        ASSERT_TRUE(sims.back()->Ready());
        addresses << sims.back()->Address();
    }
    ASSERT_TRUE(plant.Make(path, "Plant", addresses, &sink)) << plant.error.toStdString();
    ASSERT_EQ(plant.measNames.value(9), scratch.measNames.value(0));

    // Opened here, so that the units' time-outs can be made short for the test.
    auto opened = dbtest::OpenDbFile("Plant", path, &sink);
    ASSERT_TRUE(opened);
    std::vector<IOnlineUnit*> units;
    opened->CopyOnlineUnits(units);
    ASSERT_EQ(units.size(), 10u);
    for (IOnlineUnit* unit : units)
        dynamic_cast<CK2316_Unit*>(unit)->SetTimeouts(1000, 1000);
    Start(std::move(opened));
    ASSERT_TRUE(WaitForPass(1));
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Stored(plant.cellIds[size_t(i)]).size(), i < 3 ? 0u : 1u);
        EXPECT_EQ(sims[size_t(i)]->LogOf("queue 2").size(), i < 3 ? 0 : 1);
    }
    clock.Advance(180000);
    ASSERT_TRUE(WaitForPass(2));
    Stop();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const auto values = Stored(plant.cellIds[size_t(i)]);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].Value, double(i + 1));
    }
}

// Units stored together share one commit: when one block cannot be stored
// that commit is taken back and none of its units clears its queue, so nothing
// is lost (a unit's block is cleared exactly when it is stored); once the store
// works again the next pass stores every block once.
TEST_F(Worker, FailedStoreClearsNoUnitOfItsCommitAndTheNextPassStoresAll)
{
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithOneBlock(3, sims));
    const QString table = StatTableOf(plant.cellIds[1]);
    ASSERT_FALSE(table.isEmpty());
    // The middle unit's values cannot be written.
    for (const char* event : {"INSERT", "UPDATE"})
        ASSERT_EQ(dbtest::Exec(path, QString("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                             "'refused'); END;")
                                         .arg(QLatin1String(event), table)),
                  QString());
    Start();
    ASSERT_TRUE(WaitForPass(1));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Stored(plant.cellIds[size_t(i)]).size(), size_t(sims[size_t(i)]->LogOf("queue 2 1").size()));
    }
    EXPECT_TRUE(Stored(plant.cellIds[1]).empty());
    EXPECT_TRUE(sims[1]->LogOf("queue 2").isEmpty());
    ASSERT_EQ(dbtest::Exec(path, "DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE;"), QString());
    clock.Advance(180000);
    ASSERT_TRUE(WaitForPass(2));
    Stop();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto values = Stored(plant.cellIds[size_t(i)]);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].Value, double(i + 1));
        EXPECT_EQ(sims[size_t(i)]->LogOf("queue 2 1").size(), 1);
    }
}

// More units than one group, one of which answers only once the others are
// stored and cleared: its refused write takes back its own commit alone and
// clears nothing of it; the others' blocks are stored and cleared in the same
// pass, and the next pass stores the rest, every block once.
TEST_F(Worker, RefusedStoreOfALateUnitLeavesTheOthersStoredInThePass)
{
    constexpr int kUnits = CollectionWorker::kBlocksPerTurn + 2;
    constexpr int kRefused = 1;
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithOneBlock(kUnits, sims, {{kRefused, {"--qfault", "1=hold"}}}));
    const QString table = StatTableOf(plant.cellIds[kRefused]);
    ASSERT_FALSE(table.isEmpty());
    ASSERT_EQ(dbtest::Exec(path, QString("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                         "'refused'); END;")
                                     .arg(table)),
              QString());
    Start();
    for (int i = 0; i < kUnits; ++i) {
        if (i != kRefused) {
            ASSERT_TRUE(sims[size_t(i)]->WaitForLogged("queue 2 1", 1, 20000)) << i;
        }
    }
    sims[kRefused]->Release();
    ASSERT_TRUE(WaitForPass(1));
    for (int i = 0; i < kUnits; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Stored(plant.cellIds[size_t(i)]).size(), i == kRefused ? 0u : 1u);
        EXPECT_EQ(sims[size_t(i)]->LogOf("queue 2 1").size(), i == kRefused ? 0 : 1);
    }
    ASSERT_EQ(dbtest::Exec(path, "DROP TRIGGER refuse;"), QString());
    clock.Advance(180000);
    ASSERT_TRUE(WaitForPass(2));
    Stop();
    ExpectEachBlockStoredAndClearedOnce(sims);
}

// Each block is stored once its own unit has answered, while the others of its
// group may be stored already: a unit that hands its block over late, first in
// the first group or in the second one, is stored in the same pass as the rest,
// and every unit clears its block once, after the commit that holds it.
TEST_F(Worker, UnitThatAnswersLateIsStoredInTheSamePass)
{
    constexpr int kUnits = CollectionWorker::kBlocksPerTurn + 2;
    constexpr int kLate[] = {0, CollectionWorker::kBlocksPerTurn + 1};
    std::map<int, QStringList> extra;
    for (int late : kLate)
        extra[late] = {"--qfault", "1=late:400"};
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithOneBlock(kUnits, sims, extra));
    Start();
    ASSERT_TRUE(WaitForPass(1));
    Stop();
    ExpectEachBlockStoredAndClearedOnce(sims);
}

// One unit holds a backlog: the other's block comes within the first turn, not
// after the whole backlog; every block of both is stored once in the pass.
TEST_F(Worker, BacklogOfOneUnitDoesNotHoldUpTheOther)
{
    ServicePlant scratch;
    ASSERT_TRUE(scratch.Make(dir.filePath("scratch.wqd"), "Plant", QByteArray("127.0.0.1"), &sink));
    constexpr int kBacklog = 120;
    QList<QByteArray> backlog;
    for (int i = 0; i < kBacklog; ++i)
        backlog << scratch.Record(float(i), uint32_t(i + 1));
    const QString queueA = dir.filePath("queueA.bin");
    const QString queueB = dir.filePath("queueB.bin");
    ASSERT_TRUE(ServicePlant::WriteQueue(queueA, backlog));
    ASSERT_TRUE(ServicePlant::WriteQueue(queueB, {scratch.Record(99.0f, 1)}));
    UnitSim a({"--queue", queueA});
    UnitSim b({"--queue", queueB});
    ASSERT_TRUE(a.Ready() && b.Ready());
    ASSERT_TRUE(plant.Make(path, "Plant", QList<QByteArray>{a.Address(), b.Address()}, &sink)) << plant.error.toStdString();
    Start();
    ASSERT_TRUE(WaitForPass(1));
    Stop();
    EXPECT_EQ(Stored(plant.cellIds[0]).size(), size_t(kBacklog));
    ASSERT_EQ(Stored(plant.cellIds[1]).size(), 1u);
    // The clears before the other unit's data were stored: one turn of the first.
    const QString savedB = QString("Unit '%1' data saved").arg(QString::fromLatin1(b.Address()));
    int clears = 0;
    bool seen = false;
    for (const QString& line : sink.texts) {
        if (line.contains(savedB)) {
            seen = true;
            break;
        }
        if (line.startsWith("ClearQueueData - 1"))
            ++clears;
    }
    ASSERT_TRUE(seen) << sink.texts.join('\n').toStdString();
    EXPECT_LE(clears, CollectionWorker::kBlocksPerTurn + 1);
}

// A stop during a backlog ends the worker after the current block; the next
// run goes on from the first block not cleared, and nothing is stored twice.
TEST_F(Worker, StopDuringABacklogEndsSoonAndTheNextRunResumes)
{
    ServicePlant scratch;
    ASSERT_TRUE(scratch.Make(dir.filePath("scratch.wqd"), "Plant", QByteArray("127.0.0.1"), &sink));
    constexpr int kBacklog = 200;
    QList<QByteArray> backlog;
    for (int i = 0; i < kBacklog; ++i)
        backlog << scratch.Record(float(i), uint32_t(i + 1));
    ASSERT_TRUE(MakeUnit({}, backlog));
    Start();
    // Well inside the backlog.
    ASSERT_TRUE(sim->WaitForLogged("queue 2", 20, 10000));
    const auto asked = std::chrono::steady_clock::now();
    control.RequestStop();
    ASSERT_TRUE(control.WaitForEnd(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    thread->wait();
    thread.reset();
    EXPECT_EQ(result.load(), CollectionWorker::kEnded);
    EXPECT_EQ(passes, 1);
    const qsizetype cleared = sim->LogOf("queue 2").size();
    EXPECT_LT(cleared, kBacklog);
    EXPECT_EQ(Stored().size(), size_t(cleared));

    // The stand-in keeps its queue: the next run takes the rest.
    passes = 0;
    Start();
    ASSERT_TRUE(WaitForPass(1) || WaitForPass(1) || WaitForPass(1)); // a busy machine
    Stop();
    const auto values = Stored();
    ASSERT_EQ(values.size(), size_t(kBacklog));
    for (int i = 0; i < kBacklog; ++i)
        EXPECT_EQ(values[size_t(i)].Value, double(i)) << i;
}

// The many units' backlogs: two groups a turn, the plant's database with its
// write-ahead log limited to kManyUnitsLogPages pages.
constexpr int kManyUnits = CollectionWorker::kBlocksPerTurn + 4;
constexpr int kManyUnitsLogPages = 100;
// A group's commit: a value row and the cell's row of each of its units,
// with their tables' pages and the index pages.
constexpr int kGroupCommitPages = 4 * CollectionWorker::kBlocksPerTurn;

std::unique_ptr<DB_SQLite> DbWithLogLimit(IDbError* sink, const QString& path)
{
    auto made = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), sink);
    made->SetDbFilePath(path);
    made->SetLogLimitPages(kManyUnitsLogPages);
    return made;
}

// Twenty units (two groups a turn) drain a backlog of 60 blocks each in one
// pass, committing group by group without a pause, while the desktop reads
// beside: the write-ahead log never grows past its limit (here 100 pages) and
// the one commit over it, the reader's every read succeeds and never sees rows
// go, and once the worker is idle the log is cut back to nothing.
TEST_F(Worker, BacklogOfManyUnitsKeepsTheLogWithinItsLimitAndIdleCutsItBack)
{
    constexpr int kBlocks = 60;
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithBlocks(kManyUnits, kBlocks, sims));
    const QString table = StatTableOf(plant.cellIds[0]);
    ASSERT_FALSE(table.isEmpty());
    LineSignalSink lines;
    std::unique_ptr<DB_SQLite> made = DbWithLogLimit(&lines, path);
    ReaderBeside reader(path, table, lines);
    Start(std::move(made));
    ASSERT_TRUE(WaitForPass(1));
    ASSERT_TRUE(clock.WaitForWaits(1)); // idle, waiting for the next pass
    const qint64 idleLog = QFileInfo(path + "-wal").size();
    reader.Stop();
    Stop();

    for (int i = 0; i < kManyUnits; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Stored(plant.cellIds[size_t(i)]).size(), size_t(kBlocks));
        EXPECT_EQ(sims[size_t(i)]->LogOf("queue 2 1").size(), kBlocks);
    }
    EXPECT_GT(reader.reads.load(), 0);
    EXPECT_EQ(reader.failed.load(), 0);
    EXPECT_FALSE(reader.shrank.load());
    const qint64 limit = LogBytes(path, kManyUnitsLogPages + kGroupCommitPages);
    EXPECT_LE(reader.largestLog.load(), limit);
    // The limit was reached: the backlog wrote more than it.
    EXPECT_GT(reader.largestLog.load(), LogBytes(path, kManyUnitsLogPages / 2));
    EXPECT_EQ(idleLog, 0);
}

// Stopped late in a long pass (the backlog three quarters drained): the worker
// ends that pass with what it stored committed, every unit keeps the rest of
// its queue, nothing is stored twice, and the close is left no more of the log
// to copy back than the limit allows, so that it ends soon.
TEST_F(Worker, StopLateInALongPassKeepsWhatWasStoredAndLeavesTheRestQueued)
{
    constexpr int kBlocks = 80;
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithBlocks(kManyUnits, kBlocks, sims));
    ClosingSink closing(path);
    Start(DbWithLogLimit(&closing, path));
    ASSERT_TRUE(sims[0]->WaitForLogged("queue 2 1", kBlocks * 3 / 4, 60000));
    control.RequestStop();
    ASSERT_TRUE(control.WaitForEnd(30s));
    thread->wait();
    thread.reset();
    EXPECT_EQ(result.load(), CollectionWorker::kEnded);
    // Committed into the file itself: the close copied the log back.
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_GE(closing.logAtClose.load(), 0);
    EXPECT_LE(closing.logAtClose.load(), LogBytes(path, kManyUnitsLogPages + kGroupCommitPages));

    for (int i = 0; i < kManyUnits; ++i) {
        SCOPED_TRACE(i);
        const qsizetype cleared = sims[size_t(i)]->LogOf("queue 2 1").size();
        EXPECT_LT(cleared, kBlocks);
        const auto values = Stored(plant.cellIds[size_t(i)]);
        ASSERT_EQ(values.size(), size_t(cleared));
        for (size_t j = 0; j < values.size(); ++j)
            EXPECT_EQ(values[j].Value, double(i + 1 + 1000 * int(j))) << j;
    }
    // In the log: the units' last stores, then the pass's end, then the close.
    const QStringList& lines = closing.texts;
    auto last = [&](const QString& part) {
        for (qsizetype at = lines.size() - 1; at >= 0; --at)
            if (lines[at].contains(part))
                return at;
        return qsizetype(-1);
    };
    const qsizetype saved = last("' data saved");
    const qsizetype asked = last("' rq save data");
    const qsizetype passEnd = last(" - Save loop end");
    const qsizetype unlocked = last(" - Database unlocked..");
    const qsizetype exit = last(" - Exit thread");
    ASSERT_GE(saved, 0);
    EXPECT_LT(asked, passEnd);
    EXPECT_LT(saved, passEnd);
    EXPECT_LT(passEnd, unlocked);
    EXPECT_LT(unlocked, exit);
}

// Unit A drains a backlog of 2 000 blocks; unit B had nothing when the pass
// began and queues five blocks meanwhile. Once a transfer interval has passed,
// every unit is asked again: B's blocks are stored while A still has blocks
// queued, each block of both once.
TEST_F(Worker, NewBlocksOfAUnitAreStoredWhileAnotherUnitsBacklogDrains)
{
    constexpr int kBacklog = 2000;
    constexpr int kNew = 5;
    ServicePlant scratch;
    ASSERT_TRUE(scratch.Make(dir.filePath("scratch.wqd"), "Plant", QByteArray("127.0.0.1"), &sink));
    QList<QByteArray> backlog;
    for (int i = 0; i < kBacklog; ++i)
        backlog << scratch.Record(float(i), uint32_t(i + 1));
    QList<QByteArray> later;
    for (int i = 0; i < kNew; ++i)
        later << scratch.Record(float(100 + i), uint32_t(i + 1));
    const QString queueA = dir.filePath("queueA.bin");
    const QString queueB = dir.filePath("queueB.bin");
    ASSERT_TRUE(ServicePlant::WriteQueue(queueA, backlog));
    ASSERT_TRUE(ServicePlant::WriteQueue(queueB, later));
    UnitSim a({"--queue", queueA});
    // Its first fetch finds the queue empty: the blocks come after it.
    UnitSim b({"--queue", queueB, "--qfault", "1=empty"});
    ASSERT_TRUE(a.Ready() && b.Ready());
    ASSERT_TRUE(plant.Make(path, "Plant", QList<QByteArray>{a.Address(), b.Address()}, &sink)) << plant.error.toStdString();
    Start();
    ASSERT_TRUE(a.WaitForLogged("queue 2", 20, 20000));
    ASSERT_EQ(b.LogOf("queue 1").size(), 1); // asked once, found empty
    clock.Advance(180000);
    ASSERT_TRUE(b.WaitForLogged("queue 2 1", kNew, 60000));
    const qsizetype drained = a.LogOf("queue 2 1").size();
    Stop();
    EXPECT_LT(drained, kBacklog);
    const auto valuesB = Stored(plant.cellIds[1]);
    ASSERT_EQ(valuesB.size(), size_t(kNew));
    for (int i = 0; i < kNew; ++i)
        EXPECT_EQ(valuesB[size_t(i)].Value, 100.0 + i);
    EXPECT_EQ(Stored(plant.cellIds[0]).size(), size_t(a.LogOf("queue 2 1").size()));
    EXPECT_EQ(b.LogOf("queue 2 1").size(), kNew);
}

// A database whose write-ahead log cannot be made (a folder stands where it
// must go) cannot be opened: the service log is told once, with the reason,
// and once more with the count of attempts when the database opens again;
// nothing is cleared from the unit before it is stored.
TEST_F(Worker, DatabaseThatCannotBeWrittenIsReportedOnceWithTheCountOfPasses)
{
    ASSERT_TRUE(MakeUnit({}));
    ASSERT_TRUE(QDir().mkpath(path + "-wal"));
    Start();
    ASSERT_TRUE(clock.WaitForWaits(1));
    // The fake clock counts each wait from the last tick the worker read, and
    // the opening reads none: from here on the attempts follow each other.
    clock.Advance(10000);
    ASSERT_TRUE(clock.WaitForWaits(3));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(storeErrors.size(), 1) << storeErrors.join('\n').toStdString();
        EXPECT_TRUE(storeErrors[0].startsWith("Db Plant - storing stopped: ")) << storeErrors[0].toStdString();
        EXPECT_TRUE(storeErrors[0].contains("unable to open database file")) << storeErrors[0].toStdString();
    }
    EXPECT_TRUE(sim->LogOf("queue").isEmpty());
    ASSERT_TRUE(QDir().rmdir(path + "-wal"));
    ASSERT_TRUE(WaitForPass(1));
    Stop();
    const qsizetype attempts = sink.texts.filter(" - Not connected... ").size();
    EXPECT_GE(attempts, 3);
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(storeErrors.size(), 2) << storeErrors.join('\n').toStdString();
        EXPECT_EQ(storeErrors[1], QString("Db Plant - passes with this error: %1; storing resumed").arg(attempts));
    }
    EXPECT_TRUE(sink.Saw("Db Plant - storing stopped: "));
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(sim->LogOf("queue 2").size(), 1);
}

// got with its units' runs of lines put in the order of expected's: each run
// begins with a line that starts with start (after the first skip lines), and
// names its unit; expected holds the runs in unit order. A unit's run that is
// split or missing stays out of place, so that the comparison shows it.
QStringList InAnswerOrder(const QStringList& got, const QStringList& expected, qsizetype skip, const QString& start)
{
    auto runs = [&](const QStringList& lines) {
        std::vector<QStringList> out;
        for (qsizetype i = skip; i < lines.size(); ++i) {
            if (lines[i].startsWith(start) || out.empty())
                out.emplace_back();
            out.back() << lines[i];
        }
        return out;
    };
    const std::vector<QStringList> wanted = runs(expected);
    std::vector<QStringList> left = runs(got);
    QStringList ordered = got.mid(0, skip);
    for (const QStringList& run : wanted) {
        const auto at = std::find_if(left.begin(), left.end(), [&](const QStringList& r) { return r.front() == run.front(); });
        if (at == left.end())
            continue;
        ordered << *at;
        left.erase(at);
    }
    for (const QStringList& run : left)
        ordered << run;
    return ordered;
}

// Five units in one group, prepared in one pass from a plant read from its file
// (its points' placements not loaded): each unit's points on channels and
// sensors of its own, a cell with a relay and a loop, the second unit's point
// holding a point of the third unit (whose cells both units take). Each unit
// is sent the image that building it alone gives, and the log and the pipe
// keep each unit's lines together (the units in the order they answered), with
// the measurement lists as the units' items and cells make them.
TEST_F(Worker, ImagesAndLinesOfAGroupPreparedTogether)
{
    constexpr int kUnits = 5;
    std::vector<std::unique_ptr<UnitSim>> sims;
    QList<QByteArray> addresses;
    for (int i = 0; i < kUnits; ++i) {
        const QString dump = dir.filePath(QString("dump%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(dump));
        sims.push_back(std::make_unique<UnitSim>(QStringList{"--dump", dump}));
        ASSERT_TRUE(sims.back()->Ready());
        addresses << sims.back()->Address();
    }
    ASSERT_TRUE(plant.Make(path, "Plant", addresses, &sink)) << plant.error.toStdString();
    std::vector<QString> guids;
    {
        auto made = dbtest::OpenDbFile("Plant", path, &sink);
        ASSERT_TRUE(made);
        std::vector<CBranch*> points;
        for (I_DB_TreeItem* child : made->TreeRoot.Get()->GetChildren())
            points.push_back(dynamic_cast<CBranch*>(child));
        ASSERT_EQ(points.size(), size_t(kUnits));
        auto cell = [&](CBranch* point, int kind, const QString& name) {
            CDataCell* c = CreateDataCell(kind, made.get(), point);
            c->Name = name;
            point->AddChild(c);
            return c;
        };
        for (int i = 0; i < kUnits; ++i) {
            CBranch* point = points[size_t(i)];
            ASSERT_TRUE(point);
            guids.push_back(point->GetOnlineInstrumentGuid());
            TreeSensorSet sensors;
            ASSERT_TRUE(point->GetSensors(sensors, true));
            TreeSensorRec* placement = sensors.GetPos(1);
            placement->Channel = 3 * i + 1;
            placement->Sensor.K = 10.0 + i;
            placement->Sensor.Powering = i % 2;
            ASSERT_TRUE(made->SaveTreeSensors(point, sensors));
            CDataCell* spectrum = cell(point, DCK_Spec, QString("Spectrum %1").arg(i));
            spectrum->GetCellParams()->Relay.RelayNumber = i;
            spectrum->GetCellParams()->Relay.Val = 1.5 + i;
            spectrum->GetCellParams()->Loop.LoopNumber = 15 - i;
            ASSERT_TRUE(spectrum->SaveToDb());
            // A '%' in a name is written as it is, not filled in.
            ASSERT_TRUE(cell(point, DCK_DC, QString("Bias %1%s").arg(i))->SaveToDb());
        }
        auto* inner = new CBranch(made.get(), points[1], 3);
        inner->Name = QStringLiteral("Inner");
        inner->SetOnlineInstrumentGuid(guids[2]);
        inner->Sensors.GetPos(1)->Channel = 14;
        inner->Sensors.GetPos(1)->Sensor.K = 77.0;
        points[1]->AddChild(inner);
        ASSERT_TRUE(inner->SaveToDb());
        ASSERT_TRUE(cell(inner, DCK_Wideband, QStringLiteral("Inner overall"))->SaveToDb());
    }

    // The pipe in a runtime folder of this test alone, read as the desktop does.
    const QString runtime = dir.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QStringList piped;
    std::thread desktop([&piped] {
        CPipeClient client("\\\\.\\pipe\\Plant");
        QString text;
        if (client.Connect())
            while (client.ReadMessage(text) && text != kPipeEndMarker)
                piped << text;
    });
    pipeWaitMs = 10000;
    Start();
    const bool passed = WaitForPass(1);
    desktop.join();
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    ASSERT_TRUE(passed);
    Stop();

    // Built one by one, from the file as the worker read it.
    auto alone = dbtest::OpenDbFile("Plant", path, &sink);
    ASSERT_TRUE(alone);
    const QString computer = GetLocalComputerName();
    std::vector<QByteArray> images;
    QStringList expected;
    QStringList expectedPiped{"Db Connecting..", "Connected.."};
    for (int i = 0; i < kUnits; ++i) {
        SCOPED_TRACE(i);
        auto* unit = dynamic_cast<CK2316_Unit*>(alone->GetOnlineUnits()->FindByGuid(guids[size_t(i)]));
        ASSERT_TRUE(unit);
        QByteArray image;
        ASSERT_TRUE(unit->BuildCellConfig(image));
        const QStringList dumps = QDir(dir.filePath(QString("dump%1").arg(i))).entryList({"cmd6_*.bin"});
        ASSERT_EQ(dumps.size(), 1);
        QFile sent(dir.filePath(QString("dump%1/").arg(i) + dumps[0]));
        ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
        EXPECT_TRUE(sent.readAll() == image);
        for (const QByteArray& other : images)
            EXPECT_FALSE(other == image); // a mix-up of units would show
        images.push_back(image);

        // Overall, Spectrum i, Bias i%s; the second unit's list ends, the third's
        // begins with the inner point's cell.
        const std::vector<K23Item>& items = unit->Items();
        ASSERT_EQ(items.size(), i == 1 || i == 2 ? 4u : 3u);
        const QString name = QString::fromLatin1(addresses[i]);
        const QString point = QString("Motor %1\\").arg(i + 1); // the root has no name
        auto line = [&](size_t item, const QString& path, const QString& tail = QString()) {
            return items[item].Meas->GetName() + " -  " + path + QString("(Id:%1, Sev:0/0/)").arg(items[item].CellId) +
                   tail + "\r\n";
        };
        const QString inner = line(i == 1 ? 3 : 0, "Motor 2\\Inner\\Inner overall");
        const size_t own = i == 2 ? 1 : 0;
        const QString list = (i == 2 ? inner : QString()) + line(own, point + "Overall") +
                             line(own + 1, point + QString("Spectrum %1").arg(i),
                                  QString(" Loop:%1 Relay:%2").arg(16 - i).arg(i + 1)) +
                             line(own + 2, point + QString("Bias %1%s").arg(i)) + (i == 1 ? inner : QString());
        expected << QString("Connecting unit '%1'").arg(name) << QString("Lock unit %1 by comp %2.").arg(name, computer)
                 << QString("Lock unit %1 by DB Plant.").arg(name)
                 << QString("Unit '%1' - time set to 2024/05/17 - 08:30:15").arg(name)
                 << QString("Send setup '%1' - OK").arg(name) << "Meas. List :  " + list + " "
                 << QString("Unit '%1' rq save data").arg(name);
        expectedPiped << QString("Connecting to unit %1").arg(name) << QString("Lock unit %1 by comp %2.").arg(name, computer)
                      << QString("Lock unit %1 by DB Plant.").arg(name) << "Sending configuration.."
                      << "Sending configuration OK..";
    }
    // Each unit's texts together, the units in the order they answered.
    EXPECT_EQ(InAnswerOrder(piped, expectedPiped, 2, "Connecting to unit "), expectedPiped)
        << piped.join('\n').toStdString();
    // The lines of the units' preparation and store requests, in the log's order.
    QStringList got;
    for (const QString& text : sink.texts) {
        const QString line = text.mid(27); // after the stamp
        for (const char* start : {"Connecting unit", "Lock unit", "Unit '", "Send setup", "Meas. List"})
            if (line.startsWith(QLatin1String(start)) && !line.endsWith(QLatin1String("data saved"))) {
                got << line;
                break;
            }
    }
    EXPECT_EQ(InAnswerOrder(got, expected, 0, "Connecting unit "), expected) << got.join('\n').toStdString();
}

// The log of a SQLite database is the file beside it whatever folder holds it,
// named before the database is opened.
TEST_F(Worker, LogOfASqliteDatabaseLiesBesideItsFile)
{
    struct Case
    {
        const char* label;
        QString file;
        QString log;
    };
    const QString elsewhere = dir.filePath("elsewhere");
    const Case cases[] = {
        {"outside the database folder", elsewhere + "/plant.wqd", elsewhere + "/plant.log"},
        {"two dots", elsewhere + "/plant.2024.wqd", elsewhere + "/plant.2024.log"},
        {"no extension", elsewhere + "/plant", elsewhere + "/plant.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DB_SQLite registered(QStringLiteral("Plant"), &sink);
        registered.SetDbFilePath(c.file);
        EXPECT_EQ(CollectionWorker::LogPathFor(registered), c.log);
    }
}

// A unit that holds its answer back after the unit before it in its group has
// answered: that unit's block is stored and cleared at once, and while the
// worker waits for the late one the database is free (another connection's
// write transaction begins without waiting). Once it answers it is stored in
// the same pass.
TEST_F(Worker, LateUnitLeavesTheDatabaseFreeWhileTheWorkerWaitsForIt)
{
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithOneBlock(2, sims, {{1, {"--qfault", "1=hold"}}}));
    Start();
    ASSERT_TRUE(sims[1]->WaitForLogged("queue 1", 1, 20000));
    ASSERT_TRUE(sims[0]->WaitForLogged("queue 2 1", 1, 20000));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(passes, 0);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open16(path.utf16(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 0); // a lock held by the worker fails it at once
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    EXPECT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    sqlite3_close(other);
    EXPECT_EQ(Stored(plant.cellIds[0]).size(), 1u);
    sims[1]->Release();
    ASSERT_TRUE(WaitForPass(1));
    Stop();
    ExpectEachBlockStoredAndClearedOnce(sims);
}

// One unit of five does not answer: the other four are stored and cleared in
// the pass meanwhile. Once it has been asked longer than kLateMs (the worker's
// clock) the pass ends without it; when it answers later, between passes, its
// block is stored then, and the next pass asks it as any other.
TEST_F(Worker, HungUnitAmongSeveralLeavesTheOthersStoredInTheSamePass)
{
    constexpr int kUnits = 5;
    constexpr int kHung = 2;
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithOneBlock(kUnits, sims, {{kHung, {"--qfault", "1=hold"}}}));
    Start();
    ASSERT_TRUE(sims[kHung]->WaitForLogged("queue 1", 1, 20000));
    for (int i = 0; i < kUnits; ++i) {
        if (i != kHung) {
            ASSERT_TRUE(sims[size_t(i)]->WaitForLogged("queue 2 1", 1, 20000)) << i;
        }
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(passes, 0); // the same pass
    }
    for (int i = 0; i < kUnits; ++i)
        EXPECT_EQ(Stored(plant.cellIds[size_t(i)]).size(), i == kHung ? 0u : 1u) << i;
    clock.Advance(CollectionWorker::kLateMs);
    ASSERT_TRUE(WaitForPass(1));
    EXPECT_TRUE(Stored(plant.cellIds[kHung]).empty());
    EXPECT_TRUE(sims[kHung]->LogOf("queue 2").isEmpty());

    sims[kHung]->Release();
    ASSERT_TRUE(sims[kHung]->WaitForLogged("queue 2 1", 1, 20000));
    EXPECT_EQ(Stored(plant.cellIds[kHung]).size(), 1u);
    clock.Advance(180000);
    ASSERT_TRUE(WaitForPass(2));
    Stop();
    ExpectEachBlockStoredAndClearedOnce(sims);
    EXPECT_EQ(sims[kHung]->LogOf("queue 1").size(), 2); // once a pass
}

// A unit that never answers its fetch: when its time-out ends the exchange,
// the log names it and says how long it waited; the next pass stores its block.
TEST_F(Worker, UnitThatTimesOutIsNamedInTheLogWithHowLongItWaited)
{
    constexpr int kTimeoutMs = 1000;
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithOneBlock(2, sims, {{1, {"--qfault", "1=stall"}}}));
    auto opened = dbtest::OpenDbFile("Plant", path, &sink);
    ASSERT_TRUE(opened);
    std::vector<IOnlineUnit*> units;
    opened->CopyOnlineUnits(units);
    ASSERT_EQ(units.size(), 2u);
    for (IOnlineUnit* unit : units)
        dynamic_cast<CK2316_Unit*>(unit)->SetTimeouts(kTimeoutMs, kTimeoutMs);
    Start(std::move(opened));
    // The worker's clock does not move: the pass waits for the time-out.
    ASSERT_TRUE(WaitForPass(1));
    const QString name = QString::fromLatin1(sims[1]->Address());
    const QRegularExpression line(
        QString("Unit '%1' timed out after (\\d+) ms waiting for its queued data$").arg(QRegularExpression::escape(name)));
    QStringList found;
    for (const QString& text : sink.texts)
        if (line.match(text).hasMatch())
            found << text;
    ASSERT_EQ(found.size(), 1) << sink.texts.join('\n').toStdString();
    EXPECT_GE(line.match(found[0]).captured(1).toInt(), kTimeoutMs * 9 / 10) << found[0].toStdString();
    EXPECT_TRUE(sink.Saw(QString("Unit '%1' data !! not saved !!").arg(name)));
    EXPECT_FALSE(sink.Saw(QString("Unit '%1' timed out").arg(QString::fromLatin1(sims[0]->Address()))));
    clock.Advance(180000);
    ASSERT_TRUE(WaitForPass(2));
    Stop();
    ExpectEachBlockStoredAndClearedOnce(sims);
}

// The database log of a worker that does something once, on the worker's
// thread, as it writes the n-th line holding a text (the moment a file is
// swapped at), and wakes whoever waits for a line.
class ActingSink : public dbtest::RecordingSink
{
public:
    void ShowError(const QString& text) override
    {
        std::function<void()> act;
        {
            std::lock_guard lock(m_mutex);
            RecordingSink::ShowError(text);
            if (!actOn.isEmpty() && text.contains(actOn) && --actAfter == 0)
                act = std::move(action);
        }
        if (act)
            act();
        m_changed.notify_all();
    }
    bool WaitFor(const QString& part)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 30s, [&] { return Saw(part); });
    }
    QStringList Texts()
    {
        std::lock_guard lock(m_mutex);
        return texts;
    }
    QString actOn;
    int actAfter = 0;
    std::function<void()> action;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// The plant file renamed over by a backup, or deleted, while a unit drains its
// backlog (as the worker stores a block): that block is not cleared, the
// service says so once naming the file, and clears nothing until the file at
// the path is open (the one renamed there at once, the deleted one once a file
// is back); then the rest of the backlog goes into that file, every block once.
TEST_F(Worker, PlantFileReplacedOrDeletedDuringABacklogClearsNothingUntilAFileIsBack)
{
    constexpr int kBlocks = 40;
    constexpr int kSwapAt = 10; // the store of this block meets the swap
    struct Case
    {
        const char* label;
        bool deleted;
    };
    ServicePlant scratch;
    ASSERT_TRUE(scratch.Make(dir.filePath("scratch.wqd"), "Plant", QByteArray("127.0.0.1"), &sink));
    QList<QByteArray> backlog;
    for (int i = 0; i < kBlocks; ++i)
        backlog << scratch.Record(float(i), uint32_t(i + 1));
    for (const Case& c : {Case{"renamed over", false}, Case{"deleted", true}}) {
        SCOPED_TRACE(c.label);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + suffix);
        passes = 0;
        {
            std::lock_guard lock(mutex);
            storeErrors.clear();
        }
        ASSERT_TRUE(MakeUnit({}, backlog));
        // A copy of the plant as the service found it, without values.
        const QString backup = dir.filePath("backup.wqd");
        QFile::remove(backup);
        ASSERT_TRUE(QFile::copy(path, backup));
        ActingSink acting;
        qsizetype clearedAtSwap = -1;
        std::atomic<bool> swapped{false};
        acting.actOn = "' rq save data";
        acting.actAfter = kSwapAt;
        acting.action = [&] {
            clearedAtSwap = sim->LogOf("queue 2 1").size();
            swapped = c.deleted ? QFile::remove(path) : ::rename(QFile::encodeName(backup), QFile::encodeName(path)) == 0;
        };
        auto made = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &acting);
        made->SetDbFilePath(path);
        Start(std::move(made));
        const QString message =
            QString("Db Plant - storing stopped: the file %1 is no longer the file the service opened").arg(path);
        ASSERT_TRUE(acting.WaitFor(message)) << acting.Texts().join('\n').toStdString();
        EXPECT_TRUE(swapped.load());
        if (c.deleted) {
            // Put back whole at once: the worker tries the path every 10 s.
            ASSERT_TRUE(QFile::copy(backup, path + ".new"));
            ASSERT_EQ(::rename(QFile::encodeName(path + ".new"), QFile::encodeName(path)), 0);
            clock.Advance(10000);
        }
        ASSERT_TRUE(sim->WaitForLogged("queue 2 1", kBlocks, 60000)) << acting.Texts().join('\n').toStdString();
        Stop();
        db.reset();

        // Cleared before the swap: the blocks stored into the file that left.
        ASSERT_EQ(clearedAtSwap, kSwapAt - 1);
        const auto values = Stored();
        ASSERT_EQ(values.size(), size_t(kBlocks - clearedAtSwap));
        for (size_t j = 0; j < values.size(); ++j)
            EXPECT_EQ(values[j].Value, double(clearedAtSwap + qsizetype(j))) << j;
        EXPECT_EQ(sim->LogOf("queue 2 1").size(), kBlocks);
        EXPECT_EQ(acting.Texts().filter(message).size(), 1);
        std::lock_guard lock(mutex);
        ASSERT_EQ(storeErrors.size(), 2) << storeErrors.join('\n').toStdString();
        EXPECT_TRUE(storeErrors[0].startsWith(message)) << storeErrors[0].toStdString();
        EXPECT_TRUE(storeErrors[1].startsWith("Db Plant - passes with this error: ")) << storeErrors[1].toStdString();
    }
}

// The pipe of "Plant" in a runtime folder of the test alone, read as the
// desktop reads it (up to the end marker of the first pass) on a thread.
class DesktopReader
{
public:
    explicit DesktopReader(const QString& runtime) : m_saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        m_thread = std::thread([this] {
            CPipeClient client("\\\\.\\pipe\\Plant");
            QString text;
            if (client.Connect())
                while (client.ReadMessage(text) && text != kPipeEndMarker)
                    piped << text;
            markerSeen = text == kPipeEndMarker;
        });
    }
    ~DesktopReader() { Join(); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
        qputenv("XDG_RUNTIME_DIR", m_saved);
    }
    QStringList piped;
    bool markerSeen = false;

private:
    QByteArray m_saved;
    std::thread m_thread;
};

// A unit whose exchange is late ends the pass without it; when it answers
// after that, its texts still reach the desktop before the pass's end marker,
// which the desktop reads up to.
TEST_F(Worker, LateUnitsPipeTextsComeBeforeTheEndMarkerOfItsPass)
{
    constexpr int kUnits = 3;
    constexpr int kLate = 1;
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithOneBlock(kUnits, sims, {{kLate, {"--qfault", "1=hold"}}}));
    DesktopReader desktop(dir.filePath("run"));
    pipeWaitMs = 10000;
    Start();
    ASSERT_TRUE(sims[kLate]->WaitForLogged("queue 1", 1, 20000));
    for (int i = 0; i < kUnits; ++i) {
        if (i != kLate) {
            ASSERT_TRUE(sims[size_t(i)]->WaitForLogged("queue 2 1", 1, 20000)) << i;
        }
    }
    clock.Advance(CollectionWorker::kLateMs);
    ASSERT_TRUE(WaitForPass(1));
    sims[kLate]->Release();
    ASSERT_TRUE(sims[kLate]->WaitForLogged("queue 2 1", 1, 20000));
    desktop.Join();
    Stop();
    EXPECT_TRUE(desktop.markerSeen);
    for (int i = 0; i < kUnits; ++i) {
        SCOPED_TRACE(i);
        const QString name = QString::fromLatin1(sims[size_t(i)]->Address());
        EXPECT_EQ(desktop.piped.count(QString("Connecting to unit %1").arg(name)), 1) << desktop.piped.join('\n').toStdString();
        EXPECT_EQ(desktop.piped.count(QString("Lock unit %1 by DB Plant.").arg(name)), 1);
    }
    EXPECT_EQ(desktop.piped.count("Sending configuration OK.."), kUnits);
    ExpectEachBlockStoredAndClearedOnce(sims);
}

// A stop while a unit holds its answer back mid-exchange ends that exchange at
// once: the worker ends within a second, the unit's block is not cleared (and
// not stored), the log says the stop ended the fetch, and the next run stores
// the block once.
TEST_F(Worker, StopDuringAHungExchangeEndsItAtOnceAndClearsNothing)
{
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithOneBlock(2, sims, {{1, {"--qfault", "1=hold"}}}));
    Start();
    ASSERT_TRUE(sims[1]->WaitForLogged("queue 1", 1, 20000));
    ASSERT_TRUE(sims[0]->WaitForLogged("queue 2 1", 1, 20000));
    const auto asked = std::chrono::steady_clock::now();
    control.RequestStop();
    ASSERT_TRUE(control.WaitForEnd(20s));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    thread->wait();
    thread.reset();
    EXPECT_EQ(result.load(), CollectionWorker::kEnded);
    EXPECT_TRUE(sims[1]->LogOf("queue 2").isEmpty());
    EXPECT_TRUE(Stored(plant.cellIds[1]).empty());
    const QString name = QString::fromLatin1(sims[1]->Address());
    EXPECT_TRUE(sink.Saw(QString("Unit '%1' - the stop ended the fetch of its queued data, which stay on it").arg(name)))
        << sink.texts.join('\n').toStdString();
    EXPECT_FALSE(sink.Saw(QString("Unit '%1' timed out").arg(name)));

    // The stand-in answers the old exchange into a closed connection, then
    // serves the next run.
    sims[1]->Release();
    passes = 0;
    Start();
    ASSERT_TRUE(WaitForPass(1));
    Stop();
    ExpectEachBlockStoredAndClearedOnce(sims);
}

// The plant's database whose stores take kStoreMs each on the worker's clock
// (the sink moves the fake clock on as each block's store is logged), with
// each transaction's length on that clock noted; after a transaction that
// reached the worker's bound, the test's writer is woken.
class TimedStoresDb : public DB_SQLite
{
public:
    static constexpr uint32_t kStoreMs = 100;
    // The longest the worker is to hold the write lock in a row: a quarter of
    // a second of stores.
    static constexpr uint32_t kQuarterSecond = 250;
    class Sink : public dbtest::RecordingSink
    {
    public:
        explicit Sink(FakeClock& clock) : m_clock(clock) {}
        void ShowError(const QString& text) override
        {
            RecordingSink::ShowError(text);
            if (text.contains(" - Saved ") && text.endsWith(" static values"))
                m_clock.Advance(kStoreMs);
        }

    private:
        FakeClock& m_clock;
    };

    TimedStoresDb(FakeClock& clock, const QString& path)
        : DB_SQLite(QStringLiteral("Plant"), &sink), sink(clock), m_clock(clock)
    {
        SetDbFilePath(path);
    }
    // The outermost transaction only (a cell's save inside it nests).
    bool BeginTransaction() override
    {
        if (!IsInTransaction())
            m_began = m_clock.Tick();
        return DB_SQLite::BeginTransaction();
    }
    bool CommitTransaction() override
    {
        const bool open = IsInTransaction();
        const bool committed = DB_SQLite::CommitTransaction();
        if (!open || IsInTransaction())
            return committed;
        const uint32_t held = m_clock.Tick() - m_began;
        {
            std::lock_guard lock(mutex);
            holds.push_back(held);
            if (held >= kQuarterSecond)
                ++bounded;
        }
        changed.notify_all();
        return committed;
    }

    Sink sink;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> holds; // of each transaction, on the worker's clock
    int bounded = 0;             // transactions that held it a quarter second

private:
    FakeClock& m_clock;
    uint32_t m_began = 0;
};

// Another program writes beside a backlog of many units whose every block
// takes a tenth of a second to store: each of the worker's transactions ends
// once it has stored for about a quarter second, and after each such one the
// other program's write (with the 5 s busy time-out of the sqlite3 shell,
// asked right after that commit) gets the lock.
TEST_F(Worker, AnotherProgramsWritesGetInBetweenTheBoundedTransactionsOfABacklog)
{
    constexpr int kUnits = CollectionWorker::kBlocksPerTurn + 4;
    constexpr int kBlocks = 3;
    std::vector<std::unique_ptr<UnitSim>> sims;
    ASSERT_TRUE(MakeUnitsWithBlocks(kUnits, kBlocks, sims));
    ASSERT_EQ(dbtest::Exec(path, "CREATE TABLE beside (n INTEGER);"), QString());
    auto made = std::make_unique<TimedStoresDb>(clock, path);
    TimedStoresDb& timed = *made;

    std::atomic<bool> done{false};
    std::atomic<int> writes{0};
    QStringList refused;
    std::thread writer([&] {
        sqlite3* other = nullptr;
        if (sqlite3_open16(path.utf16(), &other) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(other, 5000);
        int seen = 0;
        for (;;) {
            {
                std::unique_lock lock(timed.mutex);
                timed.changed.wait(lock, [&] { return timed.bounded > seen || done; });
                if (done)
                    break;
                seen = timed.bounded;
            }
            if (sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO beside VALUES (1); COMMIT;", nullptr, nullptr,
                             nullptr) != SQLITE_OK) {
                refused << QString::fromUtf8(sqlite3_errmsg(other));
                sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
            }
            ++writes;
        }
        sqlite3_close(other);
    });
    Start(std::move(made));
    for (int i = 0; i < kUnits; ++i) {
        ASSERT_TRUE(sims[size_t(i)]->WaitForLogged("queue 2 1", kBlocks, 60000)) << i;
    }
    {
        std::lock_guard lock(timed.mutex);
        done = true;
    }
    timed.changed.notify_all();
    writer.join();
    Stop();
    {
        std::lock_guard lock(timed.mutex);
        ASSERT_FALSE(timed.holds.empty());
        // The store that reached the quarter second is the last of its transaction.
        EXPECT_LE(*std::max_element(timed.holds.begin(), timed.holds.end()),
                  TimedStoresDb::kQuarterSecond + TimedStoresDb::kStoreMs);
        EXPECT_GT(timed.bounded, 3);
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " of " << writes.load() << ": "
                                   << refused.join(" | ").toStdString();
    EXPECT_GT(writes.load(), 3);
    for (int i = 0; i < kUnits; ++i) {
        SCOPED_TRACE(i);
        const auto values = Stored(plant.cellIds[size_t(i)]);
        ASSERT_EQ(values.size(), size_t(kBlocks));
        for (int j = 0; j < kBlocks; ++j)
            EXPECT_EQ(values[size_t(j)].Value, double(i + 1 + 1000 * j));
        EXPECT_EQ(sims[size_t(i)]->LogOf("queue 2 1").size(), kBlocks);
    }
}

// The values of a cell of a database on the private server.
std::vector<StatValue> StoredOnServer(const QString& name, int cellId, IDbError* sink)
{
    DB_MySql reader(name, sink);
    reader.Server = dbtest::TestServerName();
    reader.User = QString::fromLatin1(dbtest::kTestUser);
    reader.Password = QString::fromLatin1(dbtest::kTestPassword);
    std::vector<StatValue> out;
    int code = 0;
    if (!reader.Open(code, false, nullptr))
        return out;
    CDataCell* cell = FindDataCellById(reader.TreeRoot.Get(), cellId);
    StatValue* values = nullptr;
    int count = 0;
    if (cell && reader.ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0))
        out.assign(values, values + count);
    delete[] values;
    reader.FreeTree();
    reader.Close();
    return out;
}

// A plant on a MariaDB server whose server is stopped under the worker: the
// line that says storing stopped names the server and the database and gives
// the driver's reason; nothing is cleared while the server is away; once it is
// back the next store says storing resumed, and every block is stored once.
TEST_F(Worker, ServerStoppedUnderTheWorkerIsSaidWithTheDriversReasonAndResumes)
{
    dbtest::MariaDbServer& server = dbtest::SharedMariaDb();
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    ServicePlant scratch;
    ASSERT_TRUE(scratch.Make(dir.filePath("scratch.wqd"), "Plant", QByteArray("127.0.0.1"), &sink));
    const QString queue = dir.filePath("queue.bin");
    ASSERT_TRUE(ServicePlant::WriteQueue(queue, {scratch.Record(1.0f, 1), scratch.Record(2.0f, 2)}));
    // Its first fetch finds the queue empty: the blocks come while the server is away.
    sim = std::make_unique<UnitSim>(QStringList{"--queue", queue, "--qfault", "1=empty"});
    ASSERT_TRUE(sim->Ready());

    const QString name = QString("Collected %1").arg(::getpid());
    dbtest::FixedServerDialog dialog;
    dialog.values.database = name;
    dialog.values.server = dbtest::TestServerName();
    dialog.values.user = QString::fromLatin1(dbtest::kTestUser);
    dialog.values.password = QString::fromLatin1(dbtest::kTestPassword);
    DB_MsSql_2008::SetDialog(&dialog);
    DB_MySql prototype(QString(), &sink);
    serverDb.reset(prototype.CreateNewDatabase(nullptr));
    DB_MsSql_2008::SetDialog(nullptr);
    ASSERT_TRUE(serverDb);
    ASSERT_TRUE(serverDb->CreateTables() && serverDb->WriteVersion(10, 20601));
    ASSERT_TRUE(plant.Populate(*serverDb, {sim->Address()})) << plant.error.toStdString();

    StartOn(*serverDb);
    ASSERT_TRUE(WaitForPass(1));
    ASSERT_EQ(sim->LogOf("queue 1").size(), 1); // asked once, found empty
    ASSERT_TRUE(server.Stop());
    clock.Advance(180000);
    ASSERT_TRUE(WaitForPass(2));
    ASSERT_TRUE(clock.WaitForWaits(2)); // trying to connect again
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(storeErrors.size(), 1) << storeErrors.join('\n').toStdString();
        const QString stopped =
            QString("Db %1 - storing stopped: the server %2, database %1: ").arg(name, dbtest::TestServerName());
        EXPECT_TRUE(storeErrors[0].startsWith(stopped)) << storeErrors[0].toStdString();
        // The driver's own diagnostic, not the worker's fallback.
        EXPECT_TRUE(storeErrors[0].contains(" Status : <")) << storeErrors[0].toStdString();
        EXPECT_FALSE(storeErrors[0].endsWith("data not saved")) << storeErrors[0].toStdString();
    }
    EXPECT_TRUE(sim->LogOf("queue 2 1").isEmpty()) << sink.texts.join('\n').toStdString();

    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    clock.Advance(10000);
    clock.Advance(180000);
    ASSERT_TRUE(sim->WaitForLogged("queue 2 1", 2, 30000));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(storeErrors.size(), 2) << storeErrors.join('\n').toStdString();
        EXPECT_TRUE(storeErrors[1].startsWith(QString("Db %1 - passes with this error: ").arg(name)))
            << storeErrors[1].toStdString();
        EXPECT_TRUE(storeErrors[1].endsWith("; storing resumed")) << storeErrors[1].toStdString();
    }
    Stop();
    const auto values = StoredOnServer(name, plant.cellIds[0], &sink);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].Value, 1.0);
    EXPECT_EQ(values[1].Value, 2.0);
    EXPECT_EQ(sim->LogOf("queue 2 1").size(), 2);
    serverDb->FreeTree();
    serverDb->DeleteDatabase(nullptr);
    serverDb->Close();
}

} // namespace
