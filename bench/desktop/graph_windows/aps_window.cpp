// The amplitude-and-phase-against-speed window at 1920 x 1080 in its first mode
// (amplitude, phase and speed over time) over three cells of 100 000 run-up
// values each, from the request of stage 2 (every line's points dropped
// beforehand, so the values are read again) to its data message on the
// user-interface thread. Baseline: reading the same cells' stored values.
// Runs at 100 000 and at 1 000 000 values a cell and prints ours, the
// baseline, the ratio and the growth.
#include "shared/GraphWindowBench.h"
#include "shared/TimeReporter.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendProvider.h"
#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "db/DbSqlite.h"
#include "graph_windows/GraphWndAPS.h"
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
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using graphbench::kClientHeight;
using graphbench::kClientWidth;
constexpr int kValues = 100000;
constexpr int kCells = 3;

using BenchWnd = graphbench::CountingWindow<GraphWnd_APS>;

// Three run-up cells of kValues values and three of ten times that, under one shaft.
class Plant : public graphbench::BenchPlant
{
public:
    Plant()
    {
        if (!ok)
            return;
        if (db->TreeRoot.Get() != root)
            db->TreeRoot.Reset(root);
        auto* shaft = new CBranch(db.get(), root, kBranchMeasPoint2D);
        shaft->Name = QStringLiteral("Shaft");
        root->AddChild(shaft);
        ok = shaft->SaveToDb();
        for (int values : {kValues, 10 * kValues}) {
            for (int c = 0; ok && c < kCells; ++c)
                ok = AddCell(shaft, c, values);
        }
    }
    ~Plant()
    {
        if (db)
            db->TreeRoot.Reset(nullptr);
    }

    // A run-up from 5 to 60 Hz through a resonance at 30 Hz, 100 ms apart.
    bool AddCell(CBranch* parent, int index, int count)
    {
        auto* cell = new CDataCellAPS(db.get(), parent);
        cell->Name = QStringLiteral("Run-up %1 of %2").arg(index + 1).arg(count);
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        parent->AddChild(cell);
        if (!cell->SaveToDb())
            return false;
        std::vector<StatValue> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double f = 5.0 + 55.0 * i / (count - 1);
            const double r = f / 30.0;
            const double amp = (1.0 + index) * r * r / std::sqrt((1 - r * r) * (1 - r * r) + 0.01 * r * r);
            const double phase = std::atan2(0.1 * r, 1 - r * r);
            StatValue& v = values[size_t(i)];
            v.SetTimeValue(86400000.0 + 100.0 * i);
            v.Value = amp * std::cos(phase);
            v.Value2 = amp * std::sin(phase);
            v.Flags = StatValue::kFlagPhasor;
            v.SpeedHz = f;
        }
        int stored = count;
        if (!db->SaveStatValues(cell, values.data(), stored, nullptr, 0.0, 100.0))
            return false;
        cells[count].push_back(cell);
        return true;
    }

    std::map<int, std::vector<CDataCell*>> cells; // by values a cell
};

Plant& ThePlant()
{
    static Plant plant;
    return plant;
}

// Every value line drops its points, so the next load reads the cells again.
void DropPoints(BenchWnd* window)
{
    window->Cancel();
    std::vector<INTrendProvider*> lines;
    CBufferNTrendCells* buffer = window->GetBuffer();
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
    QWidget page;
    graphbench::ShowFramed(page);
    auto* params = new GraphParams;
    for (CDataCell* cell : ThePlant().cells[int(state.range(0))])
        params->AddCell(cell);
    params->ViewParams.ViewType = kAPSModeAmpPhsSpdTime;
    BenchWnd window(params, ThePlant().db.get(), &page);
    graphbench::ShowFramed(window);
    graphbench::TimeStage2(state, window, [](BenchWnd& w) { DropPoints(&w); });
}

void BM_BaselineReadStatValues(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    const int expected = int(state.range(0));
    graphbench::TimeStatValueReads(state, *ThePlant().db, ThePlant().cells[expected], expected);
}

BENCHMARK(BM_APSWindowMode1)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineReadStatValues)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return graphbench::RunOffscreen<QApplication>(
        argc, argv,
        [] {
            GetUserSettings().DisplayDataList = 0;
            GetUserSettings().AlignTime = 0;
        },
        [](const TimeReporter& reporter) {
            PrintComparison(reporter, "APS mode 1, 3 cells x 100 000 values", "BM_APSWindowMode1",
                            "BM_BaselineReadStatValues", kValues, "ratio within 2");
        });
}
