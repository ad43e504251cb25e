// The shaft centre-line window in mode 1 (the X-Y plot) at 1920 x 1080 over
// three cells of 100 000 stored values each, from the request of stage 2 (the
// lines' values dropped beforehand, so they are read again) to its data
// message on the user-interface thread. Baseline: reading the stored values of
// the same three cells. Prints ours, the baseline and the ratio.
#include "GraphWindowBench.h"
#include "TimeReporter.h"

#include "calc/lines/NTrendBuffer.h"
#include "calc/lines/NTrendProvider.h"
#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "graph/windows/GraphWndCentLine.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DbTransaction.h"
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

using graphbench::kClientHeight;
using graphbench::kClientWidth;
// The summary line in main states both numbers as fixed text, so it has to follow any change here.
constexpr int kCells = 3;
constexpr int kValues = 100000;

class BenchWnd : public GraphWnd_CentLine
{
public:
    using GraphWnd_CentLine::GraphWnd_CentLine;
    // The worker must end before this class's part of the object does, since OnDataReady below
    // touches a member of it.
    ~BenchWnd() override { StopWorker(); }
    void OnDataReady() override
    {
        GraphWnd_CentLine::OnDataReady();
        ++dataReady;
    }
    // WaitForData compares this with an earlier reading. It is a plain int because it is counted
    // and read on the user-interface thread.
    int dataReady = 0;
};

// A root branch with the three cells directly under it, in a database inside a temporary folder.
// Construction stops at the first failure and leaves ok false, which the benchmarks check before
// anything else.
class Plant
{
public:
    Plant()
    {
        ok = graphbench::OpenBenchDb(tmp, db);
        if (!ok)
            return;
        db->Route_Format = 1;
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ok = db->SaveTreeItem(root);
        for (int c = 0; c < kCells && ok; ++c)
            ok = AddCell(c);
    }
    ~Plant()
    {
        // The database closes first; the folder overrides are lifted after it, and tmp removes the
        // files last, as a member destroyed after this body.
        db.reset();
        graphbench::ResetBenchFolders();
    }

    bool AddCell(int n)
    {
        // The factory may return null for a cell it cannot make, and that counts as a failed
        // plant.
        CDataCell* cell = CreateDataCell(DCK_CL, db.get(), root);
        if (!cell)
            return false;
        cell->Name = QStringLiteral("Centre line %1").arg(n + 1);
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        root->AddChild(cell);
        if (!cell->SaveToDb())
            return false;
        std::vector<StatValue> values(kValues);
        for (int i = 0; i < kValues; ++i) {
            StatValue& v = values[size_t(i)];
            // Times start at 1000 and not at 0, and rise by 1000 per value, so they are distinct
            // and in order.
            v.SetTimeValue(1000.0 * (i + 1));
            // A slow swing of 40 around 300 with a small fast ripple of 3, so both coordinates
            // stay between 257 and 343. The two slow rates differ, so the path does not simply
            // retrace one circle: over all values they make about 11 and 8 turns. The cell number
            // n shifts the phase, which gives each cell its own curve.
            v.DcA = 300.0 + 40.0 * std::sin(0.0007 * i + n) + 3.0 * std::sin(0.31 * i);
            v.DcB = 300.0 + 40.0 * std::cos(0.0005 * i + n) + 3.0 * std::cos(0.17 * i);
            v.Value = 1.0;
        }
        int count = kValues;
        if (!db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0))
            return false;
        // Only a cell whose values were stored gets here, so the baseline and the window read the
        // same complete set.
        cells.push_back(cell);
        return true;
    }

    QTemporaryDir tmp;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    std::vector<CDataCell*> cells;
    bool ok = false;
};

// One plant for both benchmarks and for repeated calls of each; filling 300 000 values again for
// every call would take far longer than the measurement.
Plant& ThePlant()
{
    static Plant plant;
    return plant;
}

bool WaitForData(BenchWnd* window, int before)
{
    // The limit of 120 seconds turns a message that never comes into a failed run instead of a
    // hang.
    return graphbench::WaitForData(window, before, 120);
}

// The values of every line dropped, so that the next load reads them again.
void DropValues(BenchWnd* window)
{
    // Cancelling comes before freeing, so that points are not dropped under a load still in
    // progress.
    window->Cancel();
    for (INTrendProvider* line : window->GetPairLines()) {
        line->FreePoints();
        // A combined line draws on two further lines that hold points of their own. Dropping only
        // the combined result would let the next load rebuild it from memory, without reading the
        // database.
        if (auto* pair = dynamic_cast<CNTrendProvider_Combined*>(line)) {
            pair->GetFirst()->FreePoints();
            pair->GetSecond()->FreePoints();
        }
    }
}

void BM_CentLineWindowMode1(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    // Declared ahead of the window so that it is destroyed later; the window then leaves its
    // parent before the parent goes.
    QWidget page;
    page.resize(graphbench::kFrameWidth, graphbench::kFrameHeight);
    page.show();
    auto* params = new GraphParams;
    for (CDataCell* cell : ThePlant().cells)
        params->AddCell(cell);
    params->ViewParams.ViewType = 1;
    auto window = std::make_unique<BenchWnd>(params, ThePlant().db.get(), &page);
    window->setGeometry(0, 0, graphbench::kFrameWidth, graphbench::kFrameHeight);
    window->show();
    window->RestartLoad();
    // The first load also pays for setting up the window, so it is waited for here and not timed.
    if (!WaitForData(window.get(), 0)) {
        state.SkipWithError("no data message");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        DropValues(window.get());
        // The reading is taken with the clock stopped and before the request, so the wait cannot
        // be satisfied by an earlier message.
        const int before = window->dataReady;
        state.ResumeTiming();
        window->Request(2);
        if (!WaitForData(window.get(), before)) {
            state.SkipWithError("no data message");
            return;
        }
    }
}

void BM_BaselineReadValues(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    // Goes through the cells one after another on this thread, with no window, lines or messages
    // involved. The ratio therefore shows what those add to the plain reading.
    for (auto _ : state) {
        for (CDataCell* cell : ThePlant().cells) {
            StatValue* values = nullptr;
            int count = 0;
            if (!ThePlant().db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0)) {
                state.SkipWithError("read failed");
                return;
            }
            // Keeps the compiler from treating the read result as unused.
            benchmark::DoNotOptimize(values);
            delete[] values;
        }
    }
}

// The time from request to message is what counts, including what runs outside this thread, so
// real time is measured and not CPU time.
BENCHMARK(BM_CentLineWindowMode1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineReadValues)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which reads the variable while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before a benchmark builds its window, so that the window starts with it.
    GetUserSettings().DisplayDataList = 0;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names carry the suffix that UseRealTime adds; without it neither entry would be found.
    const auto a = reporter.times.find("BM_CentLineWindowMode1/real_time");
    const auto b = reporter.times.find("BM_BaselineReadValues/real_time");
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
        std::printf("centre line mode 1, 3 x 100 000 values: window %.2f ms, baseline %.2f ms, "
                    "window / baseline = %.2f (goal within 2)\n",
                    a->second, b->second, a->second / b->second);
    ThePlant();
    benchmark::Shutdown();
    return 0;
}
