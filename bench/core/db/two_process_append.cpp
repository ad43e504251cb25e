// Two programs appending static values to one cell of one database file, as
// the desktop program and the collection service may, and one program alone:
// each appends 200 and 2 000 values one at a time through AppendStatValues,
// against the same done bare by as many processes: per value, in one immediate
// transaction, the cell's last block selected, inflated, the value's 64 bytes
// added, packed again with zlib and written back (a new block when it is full).
// Prints ours, the bare appends, the ratio at both counts and the growth, for
// one and for two processes, and the rate of two together against one alone;
// fails a run in which a value reported as appended is missing afterwards.
//
// The appending processes are this program started again with
//   --append-worker <database file> <tag> <values> <ours|bare>
#include "shared/TimeReporter.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StatValue.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "common/TimeValue.h"
#include "platform/Clock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Also the base for the rate table: Append records a rate only at kValues * 10, and the labels
// printed in main spell out 200 and 2 000, so a change here needs those texts changed too.
constexpr int kValues = 200; // per process, and 10x
// Ticks per millisecond. A second is 10 000 000 ticks, as the factor in kStartTicks shows, and its
// 7305 days are the twenty years from 2000 to 2020 with five leap days (20 * 365 + 5).
constexpr std::int64_t kMsTicks = 10000LL;
// 2020-01-01 00:00.
constexpr std::int64_t kStartTicks = kFileTimeEpoch2000 + 7305LL * 86400LL * 10000000LL;

// Path of this executable, set in main before the benchmarks run. Append starts its workers from
// it, so it stays empty, and unused, in a worker process.
QString g_self;

// Error sink for the databases opened here. It writes to stderr because a worker's stdout carries
// the ready line and the two counts that Append parses; text mixed into that stream would break
// the parsing. Wherever it is used, the sink is declared before the database, so it is destroyed
// after it.
class QuietSink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

// Returns the first cell collected under the root, or null when the database has no root or the
// root yields no cells. MakeDatabase creates just one cell, so each process that opens the file
// arrives at the same one.
CDataCell* FirstCell(DB_SQLite& db)
{
    std::vector<CDataCell*> cells;
    if (CBranch* root = db.TreeRoot.Get())
        root->CollectCells(cells);
    return cells.empty() ? nullptr : cells.front();
}

// The bare append of one value: the last block of the cell's table grown by the
// value's stored bytes, or a new block when there is none or it is full.
class BareAppender
{
public:
    // Opens a plain SQLite connection and prepares the three statements that Append reuses for
    // each value, so preparing is not part of the per-value cost. With shared set, the table holds
    // the blocks of several cells, so the select is limited to cellId and the insert fills CellId;
    // otherwise neither names the column. The destructor cleans up after a partial failure.
    bool Open(const char* path, const QString& table, int cellId, bool shared)
    {
        if (sqlite3_open(path, &m_db) != SQLITE_OK)
            return false;
        // The 30 second busy timeout lets BEGIN IMMEDIATE wait while the other process holds the
        // write lock instead of failing at once.
        sqlite3_exec(m_db,
                     "PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=30000; PRAGMA journal_mode=WAL; "
                     "PRAGMA temp_store=MEMORY;",
                     nullptr, nullptr, nullptr);
        const QString where = shared ? QStringLiteral(" WHERE CellId = %1").arg(cellId) : QString();
        // The highest ID is taken as the cell's last block, the only one that can still grow.
        const QString last =
            QStringLiteral("SELECT ID, Data, Count FROM %1%2 ORDER BY ID DESC LIMIT 1").arg(table, where);
        const QString update =
            QStringLiteral("UPDATE %1 SET TimeTo = ?, Data = ?, Size = ?, Count = ?, CRC = ? WHERE ID = ?").arg(table);
        // One time parameter, ?1, fills both TimeFrom and TimeTo, since a new block starts with a
        // single value; Count is the literal 1 for the same reason. This leaves the checksum as
        // parameter 4 here, while in the update 4 is Count, 5 the checksum and 6 the ID.
        const QString insert =
            shared ? QStringLiteral("INSERT INTO %1(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                    "VALUES(%2, ?1, ?1, ?2, ?3, 1, ?4, 0)")
                         .arg(table)
                         .arg(cellId)
                   : QStringLiteral("INSERT INTO %1(TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                    "VALUES(?1, ?1, ?2, ?3, 1, ?4, 0)")
                         .arg(table);
        return sqlite3_prepare_v2(m_db, last.toUtf8().constData(), -1, &m_last, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(m_db, update.toUtf8().constData(), -1, &m_update, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(m_db, insert.toUtf8().constData(), -1, &m_insert, nullptr) == SQLITE_OK;
    }
    ~BareAppender()
    {
        // Statements go before the connection, because sqlite3_close refuses to close while any is
        // unfinalized. All these calls accept null, so an appender that was never opened, as in a
        // worker running ours, is destroyed without effect.
        sqlite3_finalize(m_last);
        sqlite3_finalize(m_update);
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    // Adds one value in a transaction of its own: read the last block, inflate it, add the record,
    // pack it and write it back. Returns true only after the commit succeeded, which is what lets
    // the caller compare its count with what the file holds.
    bool Append(std::int64_t ticks, double value)
    {
        // IMMEDIATE takes the write lock before the block is read. With a plain BEGIN two
        // processes could both read a block of 10 values and each try to write back 11, so one
        // append would be lost or refused.
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        bool ok = true;
        // An id of 0 stands for no block to grow and selects the insert further down; an empty
        // table leaves it so.
        int id = 0, count = 0;
        m_raw.clear();
        if (sqlite3_step(m_last) == SQLITE_ROW) {
            id = sqlite3_column_int(m_last, 0);
            count = sqlite3_column_int(m_last, 2);
            const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(m_last, 1));
            const int length = sqlite3_column_bytes(m_last, 1);
            // A stored block is the inflated length in 4 bytes, then 64 bytes this appender leaves
            // zero, then the zlib stream from offset 68. A blob that is missing or shorter than 68
            // bytes clears ok, and the append ends in a rollback.
            std::uint32_t size = 0;
            if (blob && length >= 68)
                std::memcpy(&size, blob, 4);
            m_raw.resize(size);
            uLongf produced = size;
            // Inflating must give exactly the length stored in front. It also has to happen before
            // the reset below, since the blob pointer belongs to the statement and is invalid
            // after it.
            ok = blob && length >= 68 &&
                 uncompress(m_raw.data(), &produced, blob + 68, uLong(length - 68)) == Z_OK && produced == size;
        }
        sqlite3_reset(m_last);
        // A full block is left as it is: dropping the id and the inflated bytes makes this value
        // the first of a new block. At one value below the limit the block is still updated and
        // becomes full.
        if (count >= I_Db::kStatBlockValues) {
            id = 0;
            m_raw.clear();
        }
        const size_t at = m_raw.size();
        // The record is added zero-filled, then the time goes into its bytes 0 to 7 and the value
        // into 8 to 15; the rest stays zero.
        m_raw.resize(at + StatValue::kStoredSize, 0);
        std::memcpy(m_raw.data() + at, &ticks, 8);
        std::memcpy(m_raw.data() + at + 8, &value, 8);
        // compressBound gives the worst-case size, so the buffer is large enough before packing.
        // compress2 then lowers packed to the real length, and blobSize counts only the 68 leading
        // bytes plus that.
        uLongf packed = compressBound(uLong(m_raw.size()));
        m_blob.assign(68 + packed, 0);
        const std::uint32_t length = std::uint32_t(m_raw.size());
        std::memcpy(m_blob.data(), &length, 4);
        ok = ok && compress2(m_blob.data() + 68, &packed, m_raw.data(), uLong(m_raw.size()), 1) == Z_OK;
        const int blobSize = int(68 + packed);
        // The checksum covers the inflated records, not the packed blob. It is widened to 64 bits
        // because a CRC with its top bit set would turn negative as an int.
        const std::int64_t crc = std::int64_t(crc32(0L, m_raw.data(), uInt(m_raw.size())));
        sqlite3_stmt* write = id > 0 ? m_update : m_insert;
        // Parameters 1 to 3 mean the same in both statements, which is why they are bound once;
        // the numbering differs from 4 on.
        sqlite3_bind_double(write, 1, double(ticks));
        // SQLITE_STATIC makes SQLite use m_blob in place, so the buffer must not change before the
        // step. It is a member and is next touched by the following Append, which binds it again
        // before stepping.
        sqlite3_bind_blob(write, 2, m_blob.data(), blobSize, SQLITE_STATIC);
        sqlite3_bind_int(write, 3, blobSize);
        if (id > 0) {
            sqlite3_bind_int(write, 4, count + 1);
            sqlite3_bind_int64(write, 5, crc);
            sqlite3_bind_int(write, 6, id);
        } else {
            sqlite3_bind_int64(write, 4, crc);
        }
        ok = ok && sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
        if (!ok) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Values stored in the cell's table.
    static int Stored(const char* path, const QString& table)
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* sum = nullptr;
        int count = -1;
        if (sqlite3_open(path, &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, QStringLiteral("SELECT TOTAL(Count) FROM %1").arg(table).toUtf8().constData(), -1,
                               &sum, nullptr) == SQLITE_OK &&
            sqlite3_step(sum) == SQLITE_ROW)
            count = int(sqlite3_column_double(sum, 0));
        sqlite3_finalize(sum);
        sqlite3_close(db);
        return count;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_last = nullptr;
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    std::vector<unsigned char> m_raw;
    std::vector<unsigned char> m_blob;
};

// Appends its values one at a time, ours or bare; prints "<done> <failed>".
int RunWorker(const char* path, int tag, int values, bool bare)
{
    // The worker's side of the exchange with Append: open everything, print ready, wait for a line
    // on stdin, append, print the counts. Any failure before the appends returns 1 without
    // printing counts.
    QuietSink sink;
    DB_SQLite db(QStringLiteral("Bench"), &sink);
    db.SetDbFilePath(QString::fromLocal8Bit(path));
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return 1;
    CDataCell* cell = FirstCell(db);
    if (!cell)
        return 1;
    BareAppender appender;
    if (bare) {
        // The program's own database is opened even for the bare run, to learn the table name,
        // cell ID and layout. It is closed before the plain connection opens, so the bare run does
        // not keep a second connection to the file.
        const QString table = db.GetStatTableName(cell);
        const int cellId = cell->ID;
        const bool shared = db.Route_Format == 1;
        db.Close();
        if (!appender.Open(path, table, cellId, shared))
            return 1;
    }
    std::printf("ready\n");
    // Stdout is a pipe here and therefore buffered; without the flush the parent would wait for
    // the ready line until its timeout.
    std::fflush(stdout);
    char line[16];
    // Holds the worker until the parent has all of them ready, so opening the database stays out
    // of the measured time. The text of the line is not looked at; end of input, as when the
    // parent has gone, ends the worker.
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    int done = 0;
    int failed = 0;
    // Tags take turns in the milliseconds, so no two values share a time.
    for (std::int64_t n = 0; n < values; ++n) {
        // Tag 0 gets milliseconds 0, 2, 4 and tag 1 gets 1, 3, 5. The factor 2 fits two processes:
        // a third with tag 2 would start on tag 0's second time.
        const std::int64_t ticks = kStartTicks + (n * 2 + tag) * kMsTicks;
        bool ok = false;
        if (bare) {
            ok = appender.Append(ticks, double(n));
        } else {
            StatValue value;
            value.Time = ticks;
            value.Value = double(n);
            int count = 1;
            ok = db.AppendStatValues(cell, &value, count);
        }
        ok ? ++done : ++failed;
    }
    std::printf("%d %d\n", done, failed);
    std::fflush(stdout);
    return 0;
}

// A new database with a root and one wideband cell.
bool MakeDatabase(const QString& path)
{
    QuietSink sink;
    DB_SQLite db(QStringLiteral("Bench"), &sink);
    if (!db.CreateDbFile(path))
        return false;
    // The qualified name calls the base class's Close directly, bypassing any override. The file
    // is then opened again through the same Open that the workers use.
    db.CSqliteDb::Close();
    db.SetDbFilePath(path);
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return false;
    auto* root = new CBranch(&db, nullptr, 0);
    if (!db.SaveTreeItem(root)) {
        delete root;
        return false;
    }
    CDataCell* cell = CreateDataCell(DCK_Wideband, &db, root);
    root->AddChild(cell);
    return db.SaveCellRow(cell);
}

// Counts what the file holds once the workers are done, on a connection of its own. Values written
// by ours are read back through ReadAllStatValues, bare ones are summed from Count. A failure
// gives -1, which can never equal the number of reported appends, so Append reports it as an
// error.
int StoredValues(const QString& path, bool bare)
{
    QuietSink sink;
    DB_SQLite db(QStringLiteral("Bench"), &sink);
    db.SetDbFilePath(path);
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return -1;
    if (bare) {
        const QString table = db.GetStatTableName(FirstCell(db));
        db.Close();
        return BareAppender::Stored(QFile::encodeName(path).constData(), table);
    }
    StatValue* values = nullptr;
    int count = -1;
    if (!db.ReadAllStatValues(FirstCell(db), values, count, nullptr, 0.0, 100.0))
        count = -1;
    delete[] values;
    return count;
}

// Filled by Append for ours only, and read in main for the closing line on two processes against
// one.
std::map<int, double> g_rates;  // processes -> our appends per second at the larger count

// Runs one measurement: makes a fresh database, starts the workers, releases them together, adds
// up their counts and compares the sum with the stored values. The temporary directory lives until
// the function returns, so the file is still there for that check.
void Append(benchmark::State& state, bool bare)
{
    const int processes = static_cast<int>(state.range(0));
    const int values = static_cast<int>(state.range(1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("append.wqd"));
    if (!MakeDatabase(path)) {
        state.SkipWithError("database not made");
        return;
    }
    long long done = 0;
    long long failed = 0;
    long long fewest = -1;  // appends of the worker that got the fewest
    double seconds = 0.0;
    for (auto _ : state) {
        // Owning the processes here matters on the early return below: QProcess's destructor kills
        // a worker that is still running.
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int tag = 0; tag < processes; ++tag) {
            auto worker = std::make_unique<QProcess>();
            worker->start(g_self, {QStringLiteral("--append-worker"), path, QString::number(tag),
                                   QString::number(values), bare ? QStringLiteral("bare") : QStringLiteral("ours")});
            // Each worker is awaited before the next starts. Reading the ready line here also
            // removes it from the output, so that only the two counts remain to be split later.
            if (!worker->waitForStarted(10000) || !worker->waitForReadyRead(60000) ||
                worker->readLine().trimmed() != "ready") {
                state.SkipWithError("worker did not start");
                return;
            }
            workers.push_back(std::move(worker));
        }
        // The clock starts once every worker has its database open, and stops when the last has
        // exited, so closing the database and ending the process are included.
        const auto start = std::chrono::steady_clock::now();
        for (auto& worker : workers) {
            worker->write("go\n");
            worker->waitForBytesWritten(10000);
        }
        for (auto& worker : workers) {
            worker->waitForFinished(600000);
            const QList<QByteArray> counts = worker->readAllStandardOutput().trimmed().split(' ');
            // A worker that ended early printed no counts and adds to neither sum.
            if (counts.size() == 2) {
                done += counts[0].toLongLong();
                failed += counts[1].toLongLong();
                if (fewest < 0 || counts[0].toLongLong() < fewest)
                    fewest = counts[0].toLongLong();
            }
        }
        // Assigned, not added, while done grows across iterations; the rate below is right because
        // Sizes fixes the run at one iteration.
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    const int stored = StoredValues(path, bare);
    const double rate = seconds > 0 ? double(done) / seconds : 0.0;
    // Only the larger count is kept, as start and exit costs weigh less over 2 000 values than
    // over 200.
    if (!bare && values == kValues * 10)
        g_rates[processes] = rate;
    state.counters["appends_per_s"] = rate;
    state.counters["failed"] = double(failed);
    state.counters["fewest_of_one_worker"] = double(fewest);
    // With 400 appends reported and 399 stored this shows 1. Appends reported as failed are not in
    // done and so do not count as lost.
    state.counters["lost"] = double(done - stored);
    if (stored != done)
        state.SkipWithError("values reported as appended are missing");
}

void OursAppend(benchmark::State& state) { Append(state, false); }
void BareAppend(benchmark::State& state) { Append(state, true); }

// Gives both benchmarks the same four runs, process count first and values second, the order in
// which Append reads them. Manual time is needed because the work happens in other processes and
// starting them must not count.
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int processes : {1, 2})
        for (int values : {kValues, kValues * 10})
            b->Args({processes, values});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(OursAppend)->Apply(Sizes);
BENCHMARK(BareAppend)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    // Checked before the benchmark library sees the arguments, so a worker never registers its own
    // as benchmark flags. The count of 6 is the program name plus the five arguments Append
    // passes.
    if (argc == 6 && std::strcmp(argv[1], "--append-worker") == 0)
        return RunWorker(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::strcmp(argv[5], "bare") == 0);
    g_self = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&reporter](const char* name, int processes, int values) {
        // Rebuilds the name of a run from its arguments, for example OursAppend/2/2000, so the
        // order must match the one in Sizes.
        QString run = QStringLiteral("%1/%2/%3").arg(QLatin1String(name)).arg(processes).arg(values);
        return reporter.Time(run.toStdString());
    };
    for (int processes : {1, 2}) {
        BenchComparison c{processes == 1 ? "appending values one at a time, ours against bare, one process, 200 values"
                                         : "appending values one at a time, ours against bare, two processes, 200 "
                                           "values each"};
        c.ours = time("OursAppend", processes, kValues);
        c.baseline = time("BareAppend", processes, kValues);
        c.ours10 = time("OursAppend", processes, kValues * 10);
        c.baseline10 = time("BareAppend", processes, kValues * 10);
        PrintComparison(c);
    }
    const auto one = g_rates.find(1);
    const auto two = g_rates.find(2);
    // A rate is missing when its run was filtered out or gave up early; the line is then left out,
    // and a zero rate is never divided by.
    if (one != g_rates.end() && two != g_rates.end() && one->second > 0) {
        std::printf("ours at 2 000 values each: one process %.1f appends/s, two processes %.1f appends/s together, "
                    "two/one %.2f\n",
                    one->second, two->second, two->second / one->second);
        // Only a printed remark; the exit code stays 0.
        if (two->second < 0.5 * one->second)
            std::printf("two processes together reach less than half the rate of one alone\n");
    }
    benchmark::Shutdown();
    return 0;
}
