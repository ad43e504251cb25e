// The static-value trend window of three cells of 1 000 000 stored values each
// at 1920 x 1080 (view 1), from the request of stage 2 (the trends are made
// again, so the values are read again) to its data message on the
// user-interface thread. Baseline: ReadStatValues of the same three cells.
// Prints ours, the baseline and the ratio.
#include "GraphWindowBench.h"
#include "TimeReporter.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "graph/windows/GraphWndStatic.h"
#include "model/Branch.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Paths.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The summary line in main spells out "3 trends of 1 000 000 values" as text, so a change to
// either constant must be made there too.
constexpr int kValues = 1000000;
constexpr int kCells = 3;

class BenchWnd : public GraphWnd_Static
{
public:
    using GraphWnd_Static::GraphWnd_Static;
    // Stops the worker while the object is still a whole BenchWnd. Once this body ends, virtual
    // calls go to the base class and the members here are gone.
    ~BenchWnd() override { StopWorker(); }
    void OnDataReady() override
    {
        // The base handles the message first, so a count that has gone up means the window has
        // finished with the data.
        GraphWnd_Static::OnDataReady();
        ++dataReady;
    }
    int dataReady = 0;
};

// The stored cells both benchmarks read. A step that fails leaves ok false and ends the filling;
// both benchmarks check ok before they touch the cells.
class Plant
{
public:
    Plant()
    {
        ok = graphbench::OpenBenchDb(tmp, db);
        if (!ok)
            return;
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ok = db->SaveTreeItem(root);
        for (int c = 0; c < kCells && ok; ++c) {
            auto* cell = new CDataCellWideband(db.get(), root);
            cell->Name = QStringLiteral("Trend %1").arg(c);
            cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
            root->AddChild(cell);
            ok = cell->SaveToDb();
            std::vector<StatValue> values(kValues);
            for (int i = 0; i < kValues; ++i) {
                // The times rise strictly, 60000 apart. The factor is a double because an int
                // product would overflow from i = 35 792 on.
                values[size_t(i)].SetTimeValue(60000.0 * i);
                // A slow sine of amplitude 1 around 2 + c: cell 0 runs from 1 to 3, cell 2 from 3
                // to 5, so the three trends overlap without being equal.
                values[size_t(i)].Value = 2.0 + c + std::sin(i * 0.001);
                values[size_t(i)].SpeedHz = 25.0;
            }
            int count = kValues;
            ok = ok && cell->StoreStatValues(values.data(), count);
            cells.push_back(cell);
        }
    }
    ~Plant()
    {
        // The database goes before the folders are reset. The temporary folder itself goes last,
        // since tmp is declared ahead of db.
        db.reset();
        graphbench::ResetBenchFolders();
    }

    QTemporaryDir tmp;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    std::vector<CDataCellStatic*> cells;
    bool ok = false;
};

Plant& ThePlant()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop, so filling the
    // database is not measured.
    static Plant plant;
    return plant;
}

bool WaitForData(BenchWnd* window, int before)
{
    return graphbench::WaitForData(window, before, 120);
}

void BM_StaticWindow(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    // Declared before the window so that it is destroyed after it. A parent widget deletes its
    // remaining children, and the window is on the stack.
    QWidget page;
    page.resize(graphbench::kFrameWidth, graphbench::kFrameHeight);
    page.show();
    auto* params = new GraphParams;
    for (CDataCellStatic* cell : ThePlant().cells)
        params->AddCell(cell);
    params->ViewParams.ViewType = 1;
    BenchWnd window(params, ThePlant().db.get(), &page);
    window.setGeometry(0, 0, graphbench::kFrameWidth, graphbench::kFrameHeight);
    window.show();
    window.RestartLoad();
    if (!WaitForData(&window, 0)) {
        state.SkipWithError("no data message");
        return;
    }
    for (auto _ : state) {
        // Taken before the request: if it stands at 1, the wait is for the count to pass 1, so the
        // message of an earlier pass is not taken for this one's.
        const int before = window.dataReady;
        window.Request(2);
        if (!WaitForData(&window, before)) {
            state.SkipWithError("no data message");
            return;
        }
    }
    window.Teardown();
}

void BM_Baseline(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    for (auto _ : state) {
        for (CDataCellStatic* cell : ThePlant().cells) {
            StatValue* values = nullptr;
            int count = 0;
            if (!cell->ReadStatValues(values, count)) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(values);
            // Each read hands over an array that the caller frees, so the baseline's time includes
            // the release.
            delete[] values;
        }
    }
}

// Wall time is needed because the window loads on its worker, which the main thread's CPU time
// would miss. It also appends "/real_time" to the names that main looks up.
BENCHMARK(BM_StaticWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is made, which picks its platform plugin then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GetUserSettings().TrendViewType = 1;
    GetUserSettings().DisplayDataList = 0;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter has no entry, and then no ratio is printed. The times are
    // in the unit of the registration, which is why the text can say ms.
    const auto a = reporter.times.find("BM_StaticWindow/real_time");
    const auto b = reporter.times.find("BM_Baseline/real_time");
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
        std::printf("3 trends of 1 000 000 values: window %.2f ms, ReadStatValues %.2f ms, window / baseline = "
                    "%.2f (goal within 1.5)\n",
                    a->second, b->second, a->second / b->second);
    ThePlant();
    benchmark::Shutdown();
    return 0;
}
