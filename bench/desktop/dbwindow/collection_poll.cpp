// The collection-state poll of the database window on plant files of 1 000 and
// 10 000 data cells: the online-lock read and the service query, forced on
// every iteration. Baseline: bare SQLite on the same file asking what the poll
// needs (whether the info table has the lock column, and the lock of its last
// row) with statements prepared once. Prints ours, the baseline, the ratio at
// both sizes and the growth (goal: under 5 ms a poll, flat in the plant's size).

#include "shared/PlantFile.h"
#include "shared/TimeReporter.h"

#include "dbwindow/DbNavCommands.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/GraphView.h"
#include "model/TreeParams.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <map>

namespace {

// Compares one command-state request through DbNavCommands with hand-written SQLite queries on the
// same plant file. main writes both files before any benchmark runs and leaves their paths in
// g_paths; each benchmark opens and closes its file outside the measured loop. PollHost supplies
// the commands with the database and a clock that jumps ahead at every reading, so no iteration
// can be answered from a recent poll.
constexpr int kMachines = 10;
// Machines and points are the same at both sizes, 10 * 50 = 500 points, so just the number of
// cells grows.
constexpr int kPointsPerMachine = 50;
constexpr int kCells = 1000;

// Filled by main. The sizes given to Arg must be among those written there, since looking up
// another one would yield an empty path.
std::map<int, QString> g_paths; // by cells

// Only what the poll asks: the database, the service state and the clock.
class PollHost : public IDbNavHost
{
public:
    // The database is borrowed: the caller opens it, closes it and keeps it alive as long as the
    // host.
    explicit PollHost(I_Db* db) : m_db(db) {}
    I_Db* CommandDb() override { return m_db; }
    // From here on, questions get a negative answer and actions do nothing, so no window or dialog
    // is needed.
    bool HasTree() override { return false; }
    bool HasActivePage() override { return false; }
    void SelectedItems(std::vector<I_DB_TreeItem*>&) override {}
    void SelectedSubtrees(std::vector<I_DB_TreeItem*>&) override {}
    void ShowWarning(const QString&, const QString&) override {}
    void ShowInfo(const QString&, const QString&) override {}
    void ShowError(const QString&, const QString&) override {}
    bool AskOkCancel(const QString&, const QString&) override { return false; }
    bool AskDateTime(const QString&, TimeValue&) override { return false; }
    bool AskDateRange(const QString&, TimeValueRange&) override { return false; }
    bool AskChoice(const QString&, const QString&, const std::vector<std::pair<QString, int>>&, QString&,
                   int&) override
    {
        return false;
    }
    void SetWaitCursor(bool) override {}
    I_InfoWnd* Progress() override { return nullptr; }
    bool ActiveGraphRecordTime(TimeValue&) override { return false; }
    void FocusActiveGraph() override {}
    void TreeGoTo(I_DB_TreeItem*) override {}
    void TreeRepaint() override {}
    void RecalcTabIcons() override {}
    void ReloadActivePageGraphs() override {}
    bool RouteListCan(RouteListOp) override { return false; }
    void RouteListDo(RouteListOp) override {}
    bool IsServiceRunning(const QString&) override { return false; }
    QString ComputerName() override { return QStringLiteral("BENCH"); }
    // Each call is past the poll interval, so every ask polls.
    TimeValue Now() override { return m_now += 3001.0; }
    bool RunCollectionLog(int, const QString&) override { return false; }
    bool RunOnlineUnitsDialog() override { return false; }
    bool RunCompress(const QString&) override { return false; }
    void CloseWindow() override {}

private:
    I_Db* m_db;
    // The first reading gives 3001, the second 6002, and so on; time moves only when it is asked
    // for.
    TimeValue m_now = 0.0;
};

void BM_CollectionPoll(benchmark::State& state)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(g_paths[int(state.range(0))]);
    int code = 0;
    if (!db.Open(code, false, nullptr)) {
        state.SkipWithError("cannot open the plant file");
        return;
    }
    // Host, state and commands are made once and live through all iterations, so their
    // construction is not measured.
    PollHost host(&db);
    CollectionState collection;
    DbNavCommands commands(host, collection);
    bool enabled = false;
    bool checked = false;
    for (auto _ : state) {
        // Asking for the state of the Start command is what sets off the poll; the command itself
        // is not run.
        commands.OnUpdate(DbNavCmd::Start, enabled, checked);
        benchmark::DoNotOptimize(enabled);
    }
    db.FreeTree();
    db.Close();
}
BENCHMARK(BM_CollectionPoll)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond);

void BM_BarePoll(benchmark::State& state)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open16(g_paths[int(state.range(0))].utf16(), &raw) != SQLITE_OK) {
        state.SkipWithError("cannot open the plant file");
        // SQLite usually hands out a connection even when opening fails, and it must be closed
        // too; closing null does nothing.
        sqlite3_close(raw);
        return;
    }
    sqlite3_exec(raw, "PRAGMA synchronous=NORMAL;PRAGMA journal_mode=WAL;PRAGMA temp_store=MEMORY;", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* columns = nullptr;
    sqlite3_stmt* lock = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA table_info(Tbl_Info);", -1, &columns, nullptr);
    // With an empty table max(ID) is NULL, no row matches, and the text below stays empty.
    sqlite3_prepare_v2(raw, "SELECT OnlineLock FROM Tbl_Info WHERE ID=(SELECT max(ID) FROM Tbl_Info);", -1, &lock,
                       nullptr);
    // No return is needed: after SkipWithError the loop body is not entered, and finalizing a null
    // statement does nothing.
    if (!columns || !lock)
        state.SkipWithError("cannot prepare");
    for (auto _ : state) {
        bool hasLock = false;
        // Reads all column rows, with no early stop once the name is found. Column 1 of table_info
        // is the name, compared without regard to case as SQLite does.
        while (sqlite3_step(columns) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns, 1));
            hasLock = hasLock || (name && sqlite3_stricmp(name, "OnlineLock") == 0);
        }
        // Without the reset the statement could not start again from its first row in the next
        // iteration.
        sqlite3_reset(columns);
        QString text;
        if (hasLock && sqlite3_step(lock) == SQLITE_ROW) {
            // The text must be fetched before its byte count, so that the count belongs to the
            // UTF-16 form. A NULL lock gives a null pointer with 0 bytes, hence an empty string.
            const auto* chars = static_cast<const char16_t*>(sqlite3_column_text16(lock, 0));
            text = QString::fromUtf16(chars, sqlite3_column_bytes16(lock, 0) / 2);
        }
        // Ends the read and makes chars invalid; text already holds its own copy.
        sqlite3_reset(lock);
        benchmark::DoNotOptimize(text);
    }
    sqlite3_finalize(columns);
    sqlite3_finalize(lock);
    sqlite3_close(raw);
}
BENCHMARK(BM_BarePoll)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Lives until main returns, after both benchmarks have closed their files, and then removes
    // the folder.
    QTemporaryDir dir;
    for (int cells : {kCells, 10 * kCells}) {
        g_paths[cells] = dir.filePath(QStringLiteral("plant%1.wqd").arg(cells));
        // The folder is tested first, so nothing is written when it could not be made.
        if (!dir.isValid() || !MakeBenchPlantFile(g_paths[cells], kMachines, kPointsPerMachine, cells)) {
            std::fprintf(stderr, "cannot write the plant file\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // kCells is the smaller size, and the strings must match the names of the benchmark functions.
    PrintComparison(reporter, "collection-state poll on 1 000 cells vs bare SQLite lock read", "BM_CollectionPoll",
                    "BM_BarePoll", kCells, "under 5 ms, flat");
    benchmark::Shutdown();
    return 0;
}
