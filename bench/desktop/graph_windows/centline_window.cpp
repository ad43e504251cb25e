// The shaft centre-line window in mode 1 (the X-Y plot) at 1920 x 1080 over
// three cells of 100 000 stored values each, from the request of stage 2 (the
// lines' values dropped beforehand, so they are read again) to its data
// message on the user-interface thread. Baseline: reading the stored values of
// the same three cells. Runs at 100 000 and at 1 000 000 values a cell and
// prints ours, the baseline, the ratio and the growth.
#include "shared/GraphWindowBench.h"
#include "shared/TimeReporter.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendProvider.h"
#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "graph_windows/GraphWndCentLine.h"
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
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using graphbench::kClientHeight;
using graphbench::kClientWidth;
constexpr int kCells = 3;
constexpr int kValues = 100000;

using BenchWnd = graphbench::CountingWindow<GraphWnd_CentLine>;

// Three centre-line cells of kValues values and three of ten times that.
class Plant : public graphbench::BenchPlant
{
public:
    Plant()
    {
        for (int values : {kValues, 10 * kValues}) {
            for (int c = 0; c < kCells && ok; ++c)
                ok = AddCell(c, values);
        }
    }

    bool AddCell(int n, int count)
    {
        CDataCell* cell = CreateDataCell(DCK_CL, db.get(), root);
        if (!cell)
            return false;
        cell->Name = QStringLiteral("Centre line %1 of %2").arg(n + 1).arg(count);
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        root->AddChild(cell);
        if (!cell->SaveToDb())
            return false;
        std::vector<StatValue> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            StatValue& v = values[size_t(i)];
            v.SetTimeValue(1000.0 * (i + 1));
            v.DcA = 300.0 + 40.0 * std::sin(0.0007 * i + n) + 3.0 * std::sin(0.31 * i);
            v.DcB = 300.0 + 40.0 * std::cos(0.0005 * i + n) + 3.0 * std::cos(0.17 * i);
            v.Value = 1.0;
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

// The values of every line dropped, so that the next load reads them again.
void DropValues(BenchWnd* window)
{
    window->Cancel();
    for (INTrendProvider* line : window->GetPairLines()) {
        line->FreePoints();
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
    QWidget page;
    graphbench::ShowFramed(page);
    auto* params = new GraphParams;
    for (CDataCell* cell : ThePlant().cells[int(state.range(0))])
        params->AddCell(cell);
    params->ViewParams.ViewType = 1;
    auto window = std::make_unique<BenchWnd>(params, ThePlant().db.get(), &page);
    graphbench::ShowFramed(*window);
    graphbench::TimeStage2(state, *window, [](BenchWnd& w) { DropValues(&w); });
}

void BM_BaselineReadValues(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    const int expected = int(state.range(0));
    graphbench::TimeStatValueReads(state, *ThePlant().db, ThePlant().cells[expected], 0);
}

BENCHMARK(BM_CentLineWindowMode1)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineReadValues)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return graphbench::RunOffscreen<QApplication>(
        argc, argv,
        [] {
            GetUserSettings().DisplayDataList = 0;
        },
        [](const TimeReporter& reporter) {
            PrintComparison(reporter, "centre line mode 1, 3 x 100 000 values", "BM_CentLineWindowMode1",
                            "BM_BaselineReadValues", kValues, "ratio within 2");
            ThePlant();
        });
}
