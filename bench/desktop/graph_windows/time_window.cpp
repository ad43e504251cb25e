// The time-waveform window at 1920 x 1080, from the request of stage 2 (the record
// vectors rebuilt beforehand, so the records are read again) to its data message on
// the user-interface thread: one record of 65 536 samples (view 1) and eight of
// 16 384 (view 3, stacked). Baseline: the same record reads and the curve renderer
// into images of the same sizes. Also the time a cancel takes during that load.
// Runs each view at its size and at ten times the samples and prints ours, the
// baseline, the ratio and the growth.
#include "shared/GraphWindowBench.h"
#include "shared/TimeReporter.h"

#include "calc/Scale.h"
#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "graph/GraphLayout.h"
#include "graph/Renderers.h"
#include "graph/Scale.h"
#include "lines/TimeRec.h"
#include "graph_windows/GraphWndTime.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "platform/Paths.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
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

// Counts its data messages and tells when a pass enters its load.
class BenchWnd : public graphbench::CountingWindow<GraphWnd_Time>
{
public:
    using CountingWindow::CountingWindow;
    // Set when a pass enters its load (worker thread).
    bool Load() override
    {
        loading.store(true);
        return GraphWnd_Time::Load();
    }
    std::atomic<bool> loading{false};
};

constexpr int kLongSamples = 65536;
constexpr int kStackSamples = 16384;

struct Cell
{
    CDataCellDynamic* cell = nullptr;
    std::vector<int> ids;
    int samples = 0;
};

// One long record and a stack of eight, at each size.
class Plant : public graphbench::BenchPlant
{
public:
    Plant()
    {
        for (int scale : {1, 10}) {
            ok = ok && AddCell(QStringLiteral("Long"), 1, kLongSamples * scale, single[kLongSamples * scale])
                 && AddCell(QStringLiteral("Stack"), 8, kStackSamples * scale, stacked[kStackSamples * scale]);
        }
    }

    bool AddCell(const QString& name, int records, int samples, Cell& out)
    {
        auto* cell = new CDataCellTime(db.get(), root);
        cell->Name = name;
        cell->SetUnit(UnitDesc(UR_G, UP_None));
        root->AddChild(cell);
        if (!cell->SaveToDb())
            return false;
        out.cell = cell;
        out.samples = samples;
        CDbTransaction scope(db.get());
        for (int r = 0; r < records; ++r) {
            std::vector<ValueItem> values(static_cast<size_t>(samples));
            for (int i = 0; i < samples; ++i)
                values[size_t(i)].Value = float(std::sin(0.003 * i + r) + 0.2 * std::sin(1.7 * i));
            DynRecordHeader header;
            header.DataLength = samples;
            header.DataStep = 1.0 / 25600.0;
            header.Speed_Hz = 25.0;
            int id = 0;
            if (!db->SaveTimeRecord(cell, id, TimeValueToFileTime(60000.0 * (r + 1)), header, values.data()))
                return false;
            out.ids.push_back(id);
        }
        return true;
    }

    // By samples a record.
    std::map<int, Cell> single;
    std::map<int, Cell> stacked;
};

Plant& ThePlant()
{
    static Plant plant;
    return plant;
}

std::unique_ptr<BenchWnd> MakeWindow(const Cell& cell, int view, QWidget* page)
{
    auto* params = new GraphParams;
    params->AddCell(cell.cell);
    params->ViewParams.ViewType = view;
    auto window = std::make_unique<BenchWnd>(params, ThePlant().db.get(), page);
    graphbench::ShowFramed(*window);
    return window;
}

// Until the data message of the pass requested last has been handled.
bool WaitForData(BenchWnd* window, int before)
{
    return graphbench::WaitForData(window, before, 60);
}

// The records are dropped (so the pass reads them again) while the clock stands.
void DropRecords(BenchWnd* window)
{
    window->Cancel();
    window->GetBuffer()->DeleteRecVectors();
    window->GetBuffer()->CreateRecVectors();
}

void Window(benchmark::State& state, const Cell& cell, int view)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    QWidget page;
    graphbench::ShowFramed(page);
    auto window = MakeWindow(cell, view, &page);
    graphbench::TimeStage2(state, *window, [](BenchWnd& w) { DropRecords(&w); });
}

// The same reads and curves without the window.
void Baseline(benchmark::State& state, const Cell& cell, int panes)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    std::vector<PixelRect> rects;
    SplitRectIntoPanes(panes, PixelRect{0, 0, kClientWidth, kClientHeight}, rects, true);
    const QPen pen(Qt::darkBlue);
    for (auto _ : state) {
        for (int p = 0; p < panes; ++p) {
            FILETIME time{};
            DynRecordHeader header;
            ValueItem* read = nullptr;
            if (!ThePlant().db->ReadTimeRecord(cell.cell, cell.ids[size_t(p)], time, header, read)) {
                state.SkipWithError("read failed");
                return;
            }
            std::vector<float> values(size_t(header.DataLength));
            for (int i = 0; i < header.DataLength; ++i)
                values[size_t(i)] = float(read[i].Value);
            delete[] read;
            const PixelRect& r = rects[size_t(p)];
            QImage image(r.Width(), r.Height(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            const CLinearTransform tx(0, header.DataLength - 1, 0, r.Width() - 1);
            const CLinearTransform ty(-1.5, 1.5, r.Height() - 1, 0);
            DrawCurve(&painter, &tx, &ty, values.data(), header.DataLength, &pen, 0, header.DataLength - 1, 1.0, 0.0);
            benchmark::DoNotOptimize(image.bits());
        }
    }
}

// Milliseconds a cancel waits while a full load of the stacked view runs.
void CancelDuringLoad(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    QWidget page;
    graphbench::ShowFramed(page);
    auto window = MakeWindow(ThePlant().stacked[kStackSamples], 3, &page);
    window->RestartLoad();
    WaitForData(window.get(), 0);
    for (auto _ : state) {
        state.PauseTiming();
        DropRecords(window.get());
        window->loading.store(false);
        window->Request(2);
        while (!window->loading.load())
            std::this_thread::yield();
        state.ResumeTiming();
        window->Cancel();
    }
}

void BM_TimeWindowView1(benchmark::State& state) { Window(state, ThePlant().single[int(state.range(0))], 1); }
void BM_BaselineView1(benchmark::State& state) { Baseline(state, ThePlant().single[int(state.range(0))], 1); }
void BM_TimeWindowView3(benchmark::State& state) { Window(state, ThePlant().stacked[int(state.range(0))], 3); }
void BM_BaselineView3(benchmark::State& state) { Baseline(state, ThePlant().stacked[int(state.range(0))], 8); }

BENCHMARK(BM_TimeWindowView1)->Arg(kLongSamples)->Arg(10 * kLongSamples)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineView1)->Arg(kLongSamples)->Arg(10 * kLongSamples)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimeWindowView3)->Arg(kStackSamples)->Arg(10 * kStackSamples)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineView3)->Arg(kStackSamples)->Arg(10 * kStackSamples)->Unit(benchmark::kMillisecond)->UseRealTime();
// A latency of the 1x stack, no ratio.
BENCHMARK(CancelDuringLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return graphbench::RunOffscreen<QApplication>(
        argc, argv,
        [] {
            GetUserSettings().StackedGraphCnt = 8;
            GetUserSettings().StackedGraphColumnCnt = 1;
            GetUserSettings().DisplayDataList = 0;
        },
        [](const TimeReporter& reporter) {
            PrintComparison(reporter, "view 1, 65 536 samples", "BM_TimeWindowView1", "BM_BaselineView1", kLongSamples,
                            "ratio within 2");
            PrintComparison(reporter, "view 3, 8 x 16 384", "BM_TimeWindowView3", "BM_BaselineView3", kStackSamples,
                            "ratio within 2");
            const double cancel = reporter.Time("CancelDuringLoad");
            if (cancel > 0.0)
                std::printf("cancel during the load: %.2f ms (goal under 50)\n", cancel);
            ThePlant();
        });
}
