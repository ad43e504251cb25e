// Two programs appending static values to one cell of one database file, as
// the desktop program and the collection service may, against one program
// alone: each appends one value at a time for 10 s. Prints the appends per
// second of both runs and the ratio (two together / one alone), and fails a run
// in which a value reported as appended is missing afterwards.
//
// The appending processes are this program started again with
//   --append-worker <database file> <tag> <milliseconds>
#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StatValue.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "common/TimeValue.h"
#include "platform/Clock.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRunMs = 10000;
constexpr std::int64_t kMsTicks = 10000LL;
// 2020-01-01 00:00.
constexpr std::int64_t kStartTicks = kFileTimeEpoch2000 + 7305LL * 86400LL * 10000000LL;

QString g_self;

class QuietSink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

CDataCell* FirstCell(DB_SQLite& db)
{
    std::vector<CDataCell*> cells;
    if (CBranch* root = db.TreeRoot.Get())
        root->CollectCells(cells);
    return cells.empty() ? nullptr : cells.front();
}

// Appends value after value until the time is up; prints "<done> <failed>".
int RunWorker(const char* path, int tag, int milliseconds)
{
    QuietSink sink;
    DB_SQLite db(QStringLiteral("Bench"), &sink);
    db.SetDbFilePath(QString::fromLocal8Bit(path));
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return 1;
    CDataCell* cell = FirstCell(db);
    if (!cell)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    int done = 0;
    int failed = 0;
    const std::int64_t end = platform::SteadyMilliseconds() + milliseconds;
    // Tags take turns in the milliseconds, so no two values share a time.
    for (std::int64_t n = 0; platform::SteadyMilliseconds() < end; ++n) {
        StatValue value;
        value.Time = kStartTicks + (n * 2 + tag) * kMsTicks;
        value.Value = double(n);
        int count = 1;
        if (db.AppendStatValues(cell, &value, count))
            ++done;
        else
            ++failed;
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

int StoredValues(const QString& path)
{
    QuietSink sink;
    DB_SQLite db(QStringLiteral("Bench"), &sink);
    db.SetDbFilePath(path);
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return -1;
    StatValue* values = nullptr;
    int count = -1;
    if (!db.ReadAllStatValues(FirstCell(db), values, count, nullptr, 0.0, 100.0))
        count = -1;
    delete[] values;
    return count;
}

std::map<int, double> g_rates;  // processes -> appends per second

void TwoProcessAppend(benchmark::State& state)
{
    const int processes = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("append.wqd"));
    if (!MakeDatabase(path)) {
        state.SkipWithError("database not made");
        return;
    }
    long long done = 0;
    long long failed = 0;
    long long fewest = -1;  // appends of the worker that got the fewest
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int tag = 0; tag < processes; ++tag) {
            auto worker = std::make_unique<QProcess>();
            worker->start(g_self, {QStringLiteral("--append-worker"), path, QString::number(tag),
                                   QString::number(kRunMs)});
            if (!worker->waitForStarted(10000) || !worker->waitForReadyRead(60000) ||
                worker->readLine().trimmed() != "ready") {
                state.SkipWithError("worker did not start");
                return;
            }
            workers.push_back(std::move(worker));
        }
        for (auto& worker : workers) {
            worker->write("go\n");
            worker->waitForBytesWritten(10000);
        }
        for (auto& worker : workers) {
            worker->waitForFinished(kRunMs + 120000);
            const QList<QByteArray> counts = worker->readAllStandardOutput().trimmed().split(' ');
            if (counts.size() == 2) {
                done += counts[0].toLongLong();
                failed += counts[1].toLongLong();
                if (fewest < 0 || counts[0].toLongLong() < fewest)
                    fewest = counts[0].toLongLong();
            }
        }
    }
    const int stored = StoredValues(path);
    const double rate = double(done) * 1000.0 / kRunMs;
    g_rates[processes] = rate;
    state.counters["appends_per_s"] = rate;
    state.counters["failed"] = double(failed);
    state.counters["fewest_of_one_worker"] = double(fewest);
    state.counters["lost"] = double(done - stored);
    if (stored != done)
        state.SkipWithError("values reported as appended are missing");
}

BENCHMARK(TwoProcessAppend)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--append-worker") == 0)
        return RunWorker(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    g_self = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto one = g_rates.find(1);
    const auto two = g_rates.find(2);
    if (one != g_rates.end() && two != g_rates.end() && one->second > 0) {
        std::printf("one process %.1f appends/s, two processes %.1f appends/s together, two/one %.2f\n",
                    one->second, two->second, two->second / one->second);
        if (two->second < 0.5 * one->second)
            std::printf("two processes together reach less than half the rate of one alone\n");
    }
    benchmark::Shutdown();
    return 0;
}
