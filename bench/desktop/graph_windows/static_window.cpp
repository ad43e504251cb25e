// The static-value trend window of three cells at 1920 x 1080 (view 1), from
// the request of stage 2 (the trends are made again, so the values are read
// again) to its data message on the user-interface thread. Baseline:
// ReadStatValues of the same three cells. Runs at 100 000 and at 1 000 000
// stored values a cell and prints ours, the baseline, the ratio and the growth.
#include "shared/GraphWindowBench.h"
#include "shared/TimeReporter.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "graph_windows/GraphWndStatic.h"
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

constexpr int kValues = 100000;
constexpr int kCells = 3;

using BenchWnd = graphbench::CountingWindow<GraphWnd_Static>;

// Three wideband trends of kValues values and three of ten times that.
class Plant : public graphbench::BenchPlant
{
public:
    Plant()
    {
        for (int count : {kValues, 10 * kValues}) {
            for (int c = 0; c < kCells && ok; ++c) {
                auto* cell = new CDataCellWideband(db.get(), root);
                cell->Name = QStringLiteral("Trend %1 of %2").arg(c).arg(count);
                cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
                root->AddChild(cell);
                ok = cell->SaveToDb();
                std::vector<StatValue> values(static_cast<size_t>(count));
                for (int i = 0; i < count; ++i) {
                    values[size_t(i)].SetTimeValue(60000.0 * i);
                    values[size_t(i)].Value = 2.0 + c + std::sin(i * 0.001);
                    values[size_t(i)].SpeedHz = 25.0;
                }
                int stored = count;
                ok = ok && cell->StoreStatValues(values.data(), stored);
                cells[count].push_back(cell);
            }
        }
    }

    std::map<int, std::vector<CDataCellStatic*>> cells; // by values a cell
};

Plant& ThePlant()
{
    static Plant plant;
    return plant;
}

void BM_StaticWindow(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    QWidget page;
    graphbench::ShowFramed(page);
    auto* params = new GraphParams;
    for (CDataCellStatic* cell : ThePlant().cells[int(state.range(0))])
        params->AddCell(cell);
    params->ViewParams.ViewType = 1;
    BenchWnd window(params, ThePlant().db.get(), &page);
    graphbench::ShowFramed(window);
    graphbench::TimeStage2(state, window, nullptr);
    window.Teardown();
}

void BM_Baseline(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    for (auto _ : state) {
        for (CDataCellStatic* cell : ThePlant().cells[int(state.range(0))]) {
            StatValue* values = nullptr;
            int count = 0;
            if (!cell->ReadStatValues(values, count)) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(values);
            delete[] values;
        }
    }
}

BENCHMARK(BM_StaticWindow)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return graphbench::RunOffscreen<QApplication>(
        argc, argv,
        [] {
            GetUserSettings().TrendViewType = 1;
            GetUserSettings().DisplayDataList = 0;
        },
        [](const TimeReporter& reporter) {
            PrintComparison(reporter, "3 trends of 100 000 values, ReadStatValues baseline", "BM_StaticWindow",
                            "BM_Baseline", kValues, "ratio within 1.5 at 1 000 000");
            ThePlant();
        });
}
