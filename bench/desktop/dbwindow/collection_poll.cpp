// The collection-state poll of the database window on a plant file of 10 000
// data cells: the online-lock read and the service query, forced on every
// iteration. Prints the time of one poll (goal: under 5 ms).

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

namespace {

constexpr int kMachines = 10;
constexpr int kPointsPerMachine = 50;
constexpr int kCells = 10000;

QString g_path;

// Only what the poll asks: the database, the service state and the clock.
class PollHost : public IDbNavHost
{
public:
    explicit PollHost(I_Db* db) : m_db(db) {}
    I_Db* CommandDb() override { return m_db; }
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
    TimeValue m_now = 0.0;
};

void BM_CollectionPoll(benchmark::State& state)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(g_path);
    int code = 0;
    if (!db.Open(code, false, nullptr)) {
        state.SkipWithError("cannot open the plant file");
        return;
    }
    PollHost host(&db);
    CollectionState collection;
    DbNavCommands commands(host, collection);
    bool enabled = false;
    bool checked = false;
    for (auto _ : state) {
        commands.OnUpdate(DbNavCmd::Start, enabled, checked);
        benchmark::DoNotOptimize(enabled);
    }
    db.FreeTree();
    db.Close();
}
BENCHMARK(BM_CollectionPoll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("plant.wqd"));
    if (!dir.isValid() || !MakeBenchPlantFile(g_path, kMachines, kPointsPerMachine, kCells)) {
        std::fprintf(stderr, "cannot write the plant file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto poll = reporter.times.find("BM_CollectionPoll");
    if (poll != reporter.times.end())
        std::printf("collection-state poll on %d cells: %.3f ms (goal: under 5 ms)\n", kCells, poll->second);
    benchmark::Shutdown();
    return 0;
}
