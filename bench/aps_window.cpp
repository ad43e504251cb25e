// The amplitude-and-phase-against-speed window at 1920 x 1080 in its first mode
// (amplitude, phase and speed over time) over three cells of 100 000 run-up
// values each, from the request of stage 2 (every line's points dropped
// beforehand, so the values are read again) to its data message on the
// user-interface thread. Baseline: reading the same cells' stored values.
// Prints ours, the baseline and the ratio.
#include "GraphWindowBench.h"
#include "TimeReporter.h"

#include "calc/lines/NTrendBuffer.h"
#include "calc/lines/NTrendProvider.h"
#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "db/DbSqlite.h"
#include "graph/windows/GraphWndAPS.h"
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

using graphbench::kClientHeight;
using graphbench::kClientWidth;
// The summary text in main spells out 3 cells and 100 000 values by hand, so a change of either
// constant needs the same change there. AddCell divides by kValues - 1, which therefore must stay
// above zero.
constexpr int kValues = 100000;
constexpr int kCells = 3;

class BenchWnd : public GraphWnd_APS
{
public:
    using GraphWnd_APS::GraphWnd_APS;
    // Stops the worker while the BenchWnd part still exists. Once this body has ended, dataReady
    // is gone and virtual calls no longer reach the override below.
    ~BenchWnd() override { StopWorker(); }
    void OnDataReady() override
    {
        // The base handles the message first, so the count moves only when that work is done and
        // the measured time includes it.
        GraphWnd_APS::OnDataReady();
        ++dataReady;
    }
    int dataReady = 0;
};

// Owns the temporary folder, the database in it and the tree. tmp is declared before db, so the
// folder outlives the database file that is open inside it.
class Plant
{
public:
    Plant()
    {
        // Comes first because it redirects the data folders and creates db. On failure root stays
        // null, cells stays empty, and the benchmarks skip themselves on ok.
        ok = graphbench::OpenBenchDb(tmp, db);
        if (!ok)
            return;
        db->Route_Format = 1;
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ok = db->SaveTreeItem(root);
        if (db->TreeRoot.Get() != root)
            db->TreeRoot.Reset(root);
        auto* shaft = new CBranch(db.get(), root, kBranchMeasPoint2D);
        shaft->Name = QStringLiteral("Shaft");
        root->AddChild(shaft);
        ok = ok && shaft->SaveToDb();
        for (int c = 0; ok && c < kCells; ++c)
            ok = AddCell(shaft, c);
    }
    ~Plant()
    {
        // The tree is let go while the database still exists, since its items were built with that
        // database pointer. Only then do the database and the folder overrides go.
        if (db)
            db->TreeRoot.Reset(nullptr);
        db.reset();
        graphbench::ResetBenchFolders();
    }

    // A run-up from 5 to 60 Hz through a resonance at 30 Hz, 100 ms apart.
    bool AddCell(CBranch* parent, int index)
    {
        auto* cell = new CDataCellAPS(db.get(), parent);
        cell->Name = QStringLiteral("Run-up %1").arg(index + 1);
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        parent->AddChild(cell);
        if (!cell->SaveToDb())
            return false;
        std::vector<StatValue> values(kValues);
        for (int i = 0; i < kValues; ++i) {
            // Dividing by kValues - 1 puts the last value exactly on the end speed: i = 0 gives 5
            // Hz and i = 99 999 gives 60 Hz. The product is already a double, so nothing is lost
            // to integer division.
            const double f = 5.0 + 55.0 * i / (kValues - 1);
            const double r = f / 30.0;
            // The 0.01 term keeps the root above zero at r = 1. There the first cell peaks at 1 /
            // 0.1 = 10, the second at 20 and the third at 30; at 60 Hz (r = 2) the first is back
            // at about 1.33.
            const double amp = (1.0 + index) * r * r / std::sqrt((1 - r * r) * (1 - r * r) + 0.01 * r * r);
            // atan2 keeps the phase continuous through the resonance: near 0 at low speed, pi / 2
            // at r = 1 and about 3.07 at r = 2. A plain atan would jump where 1 - r * r changes
            // sign.
            const double phase = std::atan2(0.1 * r, 1 - r * r);
            StatValue& v = values[size_t(i)];
            v.SetTimeValue(86400000.0 + 100.0 * i);
            // The pair is stored as real and imaginary parts, which the phasor flag marks. At the
            // peak of the first cell that is about 0 and 10.
            v.Value = amp * std::cos(phase);
            v.Value2 = amp * std::sin(phase);
            v.Flags = StatValue::kFlagPhasor;
            v.SpeedHz = f;
        }
        int count = kValues;
        if (!db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0))
            return false;
        cells.push_back(cell);
        return true;
    }

    QTemporaryDir tmp;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    std::vector<CDataCell*> cells;
    bool ok = false;
};

// Built on the first call and then shared. The library may call a benchmark function several times
// while it settles the iteration count, and each call gets the same plant. Both benchmarks ask for
// it before their loops, so building it is not timed.
Plant& ThePlant()
{
    static Plant plant;
    return plant;
}

bool WaitForData(BenchWnd* window, int before)
{
    return graphbench::WaitForData(window, before, 120);
}

// Every value line drops its points, so the next load reads the cells again.
void DropPoints(BenchWnd* window)
{
    // Work in progress is cancelled before the points it may be using are freed.
    window->Cancel();
    std::vector<INTrendProvider*> lines;
    CBufferNTrendCells* buffer = window->GetBuffer();
    // The mode measured shows all three kinds of line. A kind left out here would keep its points
    // and make the load look cheaper than the baseline.
    buffer->CollectAmplitudeLines(lines);
    buffer->CollectPhaseLines(lines);
    buffer->CollectSpeedLines(lines);
    for (INTrendProvider* line : lines)
        line->FreePoints();
}

void BM_APSWindowMode1(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    // The page is declared before the window and so destroyed after it. In the other order the
    // page would delete a child that lives on the stack.
    QWidget page;
    page.resize(graphbench::kFrameWidth, graphbench::kFrameHeight);
    page.show();
    auto* params = new GraphParams;
    for (CDataCell* cell : ThePlant().cells)
        params->AddCell(cell);
    params->ViewParams.ViewType = kAPSModeAmpPhsSpdTime;
    BenchWnd window(params, ThePlant().db.get(), &page);
    window.setGeometry(0, 0, graphbench::kFrameWidth, graphbench::kFrameHeight);
    window.show();
    // An untimed first load, so that the loop measures a repeated request and not the window's
    // start-up. The count starts at 0, hence the 0 in the wait.
    window.RestartLoad();
    if (!WaitForData(&window, 0)) {
        state.SkipWithError("no data message");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        DropPoints(&window);
        // Taken before the request, so that only a later data message can end the wait.
        const int before = window.dataReady;
        state.ResumeTiming();
        window.Request(2);
        if (!WaitForData(&window, before)) {
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            state.SkipWithError("no data message");
            return;
        }
    }
}

void BM_BaselineReadStatValues(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    for (auto _ : state) {
        for (CDataCell* cell : ThePlant().cells) {
            StatValue* values = nullptr;
            int count = 0;
            // The count is compared too, so a short read cannot pass as a fast baseline.
            if (!ThePlant().db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0) || count != kValues) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(values);
            // The caller frees the array, and that time is part of the baseline.
            delete[] values;
        }
    }
}

// Wall-clock time is used because the load also runs on a worker, whose work the CPU time of this
// thread would not show.
BENCHMARK(BM_APSWindowMode1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineReadStatValues)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this must be set
    // before it. No display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GetUserSettings().DisplayDataList = 0;
    GetUserSettings().AlignTime = 0;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // UseRealTime adds "/real_time" to the reported name, so the lookup must carry it. A benchmark
    // left out by a command-line filter is not found, and the summary is then not printed.
    const auto ours = reporter.times.find("BM_APSWindowMode1/real_time");
    const auto base = reporter.times.find("BM_BaselineReadStatValues/real_time");
    if (ours != reporter.times.end() && base != reporter.times.end() && base->second > 0)
        std::printf("3 cells x 100 000 values, mode 1: window %.2f ms, baseline %.2f ms, window / baseline = %.2f "
                    "(goal within 2)\n",
                    ours->second, base->second, ours->second / base->second);
    benchmark::Shutdown();
    return 0;
}
