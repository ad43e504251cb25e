// Two record-window latencies at 1920 x 1080, each printed against its baseline
// with the ratio:
// - Right-arrow auto-repeat at 30 Hz on a time window of 8 stacked records of
//   65 536 samples with the single cursor: from the key to the end of the paint
//   of every canvas. Baseline: the canvases' move-to-paint floor, two bare image
//   copies of the client size plus the cursor line. Goal: median under 16 ms and
//   within 4 times the baseline.
// - An orbit window in view 5 (16 384 samples per probe): from the stage-2
//   request (record vectors rebuilt, so the record is read again) to the data
//   message. Baseline: the database read of the record plus bare draws of the
//   two waveforms and the orbit path into panes of the same sizes. Goal: within
//   1.5 times.
// Each runs at its size and at ten times the samples and prints ours, the
// baseline, the ratio and the growth (the key's floor does not depend on the
// samples, so its growth stays near 1).
#include "shared/GraphWindowBench.h"
#include "shared/TimeReporter.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "graph/GraphLayout.h"
#include "graph/Renderers.h"
#include "graph/Scale.h"
#include "graph_windows/GraphWndOrbit.h"
#include "graph_windows/GraphWndTime.h"
#include "calc/DynBuffer.h"
#include "lines/OrbitRec.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/SensorRec.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "platform/Paths.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using graphbench::kClientHeight;
using graphbench::kClientWidth;
// The 1x sizes, which are also the benchmark arguments and the map keys. At 25600 samples a
// second, 65536 samples span 2560 ms.
constexpr int kTimeSamples = 65536;
constexpr int kOrbitSamples = 16384;

// Filled by the benchmark functions once their loop has ended and read by PrintMedians after all
// of them have run. A benchmark that stops early leaves no entry.
std::map<std::string, double> g_medians; // ms, by step and samples

// Builds names such as "orbit/163840". PrintMedians puts the same text together by hand, so the
// two formats must change together.
std::string Key(const char* step, benchmark::State& state)
{
    return std::string(step) + "/" + std::to_string(state.range(0));
}

using graphbench::Median;
using graphbench::MsSince;
template <class W>
using Counting = graphbench::CountingWindow<W>;

// A time cell of 8 records and an orbit cell of one record, at each size.
class Plant : public graphbench::BenchPlant
{
public:
    // Each step runs only while ok still holds, so the first failure skips the rest and the
    // benchmarks report "no plant". AddOrbitPoint has to come before AddOrbit, which hangs its
    // cells under the branch kept in point_.
    Plant()
    {
        for (int scale : {1, 10})
            ok = ok && AddTime(kTimeSamples * scale);
        ok = ok && AddOrbitPoint();
        for (int scale : {1, 10})
            ok = ok && AddOrbit(kOrbitSamples * scale);
    }

    bool AddTime(int samples)
    {
        auto* cell = new CDataCellTime(db.get(), root);
        cell->Name = QStringLiteral("Stack of %1").arg(samples);
        cell->SetUnit(UnitDesc(UR_G, UP_None));
        root->AddChild(cell);
        if (!cell->SaveToDb())
            return false;
        // Entered before the records are written. If one of them fails, ok turns false, and the
        // benchmarks test ok before they look a cell up.
        time[samples] = cell;
        CDbTransaction scope(db.get());
        for (int r = 0; r < 8; ++r) {
            std::vector<ValueItem> values(static_cast<size_t>(samples));
            // A slow sine of about 2094 samples a period, some 31 periods in 65536 samples, under
            // a fast ripple of about 3.7 samples a period. The offset r shifts each record by one
            // radian, so the eight stacked curves differ.
            for (int i = 0; i < samples; ++i)
                values[size_t(i)].Value = float(std::sin(0.003 * i + r) + 0.2 * std::sin(1.7 * i));
            DynRecordHeader header;
            header.DataLength = samples;
            // Milliseconds between samples: 1000 / 25600 = 0.0390625.
            header.DataStep = 1000.0 / 25600.0;
            header.Speed_Hz = 25.0;
            int id = 0;
            // The records lie one minute apart, from 60000 ms to 480000 ms, so no two share a
            // time.
            if (!db->SaveTimeRecord(cell, id, TimeValueToFileTime(60000.0 * (r + 1)), header, values.data()))
                return false;
        }
        return true;
    }

    bool AddOrbitPoint()
    {
        auto* point = new CBranch(db.get(), root, kBranchMeasPoint2D);
        point->Name = QStringLiteral("Shaft");
        point->Speed_Hz = 25.0;
        root->AddChild(point);
        // Positions 2 and 3 are the ones AddOrbit names in SetChannel. Their angles, 45 and 135
        // degrees, put the two probes at a right angle.
        for (int pos : {2, 3}) {
            TreeSensorRec* sensor = point->Sensors.GetPos(pos);
            sensor->SensorId = kSensorIdUser;
            sensor->Angle = pos == 2 ? 45.0 : 135.0;
        }
        point_ = point;
        return point->SaveToDb();
    }

    // Stores one record of value pairs under the branch that AddOrbitPoint left in point_, which
    // must be set by then.
    bool AddOrbit(int samples)
    {
        CBranch* point = point_;
        auto* cell = new CDataCellOrbit(db.get(), point);
        cell->Name = QStringLiteral("Orbit of %1").arg(samples);
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        cell->SetChannel(2, 0);
        cell->SetChannel(3, 1);
        point->AddChild(cell);
        if (!cell->SaveToDb())
            return false;
        orbit[samples] = cell;
        std::vector<PairItem> items(static_cast<size_t>(samples));
        for (int i = 0; i < samples; ++i) {
            // 25 turns a second at 25600 samples a second make 1024 samples a turn, so 16384
            // samples hold 16 turns and the tenfold record 160. The peaks stay within 45 and 28,
            // inside the range of 60 either way that the baseline draws.
            const double phase = 2.0 * M_PI * 25.0 * i / 25600.0;
            items[size_t(i)].Value1 = float(40.0 * std::cos(phase) + 5.0 * std::cos(2.0 * phase));
            items[size_t(i)].Value2 = float(25.0 * std::sin(phase + 0.4) + 3.0 * std::sin(2.0 * phase));
        }
        DynRecordHeader header;
        header.DataLength = samples;
        header.DataStep = 1000.0 / 25600.0;
        header.Speed_Hz = 25.0;
        // The map entry starts at 0 and is passed as the record's id. BM_OrbitBaseline reads the
        // record back through the same entry, so it must hold the stored id after this call.
        return db->SaveOrbitRecord(cell, orbitId[samples], TimeValueToFileTime(60000.0), header, items.data());
    }

    // By samples a record.
    std::map<int, CDataCellDynamic*> time;
    std::map<int, CDataCellDynamic*> orbit;
    std::map<int, int> orbitId;

private:
    CBranch* point_ = nullptr;
};

Plant& ThePlant()
{
    // Built on the first call and shared by all benchmarks, so the cost of filling the database
    // falls outside the timed loops as long as each benchmark calls this before its loop.
    static Plant plant;
    return plant;
}

template <class W>
std::unique_ptr<W> MakeWindow(CDataCellDynamic* cell, int view, QWidget* page)
{
    auto* params = new GraphParams;
    params->AddCell(cell);
    params->ViewParams.ViewType = view;
    auto window = std::make_unique<W>(params, ThePlant().db.get(), page);
    graphbench::ShowFramed(*window);
    return window;
}

// Waits until the window's dataReady count has moved past before. Callers read that count ahead of
// the request; read afterwards, it could already include the message and the wait would miss it.
template <class W>
bool WaitForData(W* window, int before)
{
    return graphbench::WaitForData(window, before, 60);
}

void BM_TimeKeyRepeat(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    // Declared ahead of the window so that it is destroyed after it. A Qt parent deletes the
    // children it still has, which would clash with the unique_ptr that owns the window.
    QWidget page;
    graphbench::ShowFramed(page);
    auto window = MakeWindow<Counting<GraphWnd_Time>>(ThePlant().time[int(state.range(0))], 3, &page);
    window->RestartLoad();
    // The first load must have finished and produced canvases, because front() below is undefined
    // on an empty list.
    if (!WaitForData(window.get(), 0) || window->GetCanvases().empty()) {
        state.SkipWithError("no data message");
        return;
    }
    window->GetMainCursor().SetX(100.0, 0);
    // Read before the cursor type changes, so that a data message from that change is taken by the
    // wait below and not mistaken for the answer to the first key.
    const int before = window->dataReady;
    window->ApplyCursorType(1);
    WaitForData(window.get(), before);
    IGraph* canvas = window->GetCanvases().front();
    std::vector<double> times;
    auto lastKey = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The auto-repeat's pace: one key every 33 ms.
        while (MsSince(lastKey) < 1000.0 / 30.0) {
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        // The clock restarts after the pacing wait, so the idle part of the 33 ms stays out of
        // times. The library's own loop time does include it, which is why the comparison uses the
        // median kept here.
        lastKey = std::chrono::steady_clock::now();
        const int ready = window->dataReady;
        static_cast<IGraphWnd*>(window.get())->OnCanvasKey(Qt::Key_Right, 2, 0, canvas);
        if (!WaitForData(window.get(), ready)) {
            state.SkipWithError("no data message");
            return;
        }
        // Runs before the clock is read, so its work counts towards the key's latency.
        window->Update(1);
        times.push_back(MsSince(lastKey));
    }
    g_medians[Key("key", state)] = Median(times);
}

void BM_MoveToPaintFloor(benchmark::State& state)
{
    // The sample count enters only through the map key; the copies are given the client size
    // alone.
    g_medians[Key("floor", state)] = graphbench::TimeBareCopies(state, QSize(kClientWidth, kClientHeight), 300, 301);
}

void BM_OrbitView5(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    QWidget page;
    graphbench::ShowFramed(page);
    auto window = MakeWindow<Counting<GraphWnd_Orbit>>(ThePlant().orbit[int(state.range(0))], 5, &page);
    window->RestartLoad();
    if (!WaitForData(window.get(), 0)) {
        state.SkipWithError("no data message");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        // Dropping and rebuilding the record vectors is preparation and is kept out of both
        // clocks. Cancel comes first, so that no load is under way while the vectors are replaced,
        // and the message count is read last, just ahead of the request.
        state.PauseTiming();
        window->Cancel();
        window->GetBuffer()->DeleteRecVectors();
        window->GetBuffer()->CreateRecVectors();
        const int before = window->dataReady;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        window->Request(2);
        if (!WaitForData(window.get(), before)) {
            state.SkipWithError("no data message");
            return;
        }
        times.push_back(MsSince(start));
    }
    g_medians[Key("orbit", state)] = Median(times);
}

// Does the least work that gives the same picture: read the record, split the pairs into two
// arrays, draw two curves and one path. All of it lies between start and MsSince, including the
// allocations.
void BM_OrbitBaseline(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    std::vector<PixelRect> panes;
    // Panes 0 and 1 take the two waveforms and pane 2 the orbit.
    SplitRectThreePanes(PixelRect{0, 0, kClientWidth, kClientHeight}, panes);
    const QPen pen(Qt::darkBlue);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FILETIME time{};
        DynRecordHeader header;
        // ReadOrbitRecord hands back an array that this function owns and frees with delete[] once
        // the values are copied out.
        PairItem* read = nullptr;
        const int samples = int(state.range(0));
        if (!ThePlant().db->ReadOrbitRecord(ThePlant().orbit[samples], ThePlant().orbitId[samples], time, header,
                                            read)) {
            state.SkipWithError("read failed");
            return;
        }
        const int n = header.DataLength;
        std::vector<float> a(static_cast<size_t>(n));
        std::vector<float> b(static_cast<size_t>(n));
        QPolygonF path;
        path.reserve(n);
        for (int i = 0; i < n; ++i) {
            a[size_t(i)] = float(read[i].Value1);
            b[size_t(i)] = float(read[i].Value2);
        }
        delete[] read;
        for (int p = 0; p < 2; ++p) {
            const PixelRect& r = panes[size_t(p)];
            QImage image(r.Width(), r.Height(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            const CLinearTransform tx(0, n - 1, 0, r.Width() - 1);
            // The pixel range is reversed because y grows downwards in an image: -60 falls on the
            // bottom row and 60 on row 0.
            const CLinearTransform ty(-60, 60, r.Height() - 1, 0);
            DrawCurve(&painter, &tx, &ty, p == 0 ? a.data() : b.data(), n, &pen, 0, n - 1, 1.0, 0.0);
            benchmark::DoNotOptimize(image.bits());
        }
        const PixelRect& r = panes[2];
        QImage image(r.Width(), r.Height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image's bits are touched below.
            QPainter painter(&image);
            painter.setPen(pen);
            // One factor serves both axes, so the orbit keeps its shape. With a pane 480 pixels
            // high it is 4 pixels a unit, and a value of 40 lies 160 pixels from the centre.
            const double scale = r.Height() / 120.0;
            for (int i = 0; i < n; ++i)
                path << QPointF(r.Width() / 2.0 + a[size_t(i)] * scale, r.Height() / 2.0 - b[size_t(i)] * scale);
            painter.drawPolyline(path);
        }
        benchmark::DoNotOptimize(image.bits());
        times.push_back(MsSince(start));
    }
    g_medians[Key("orbitBase", state)] = Median(times);
}

// The count is fixed because each pass is held to the key pace: 90 keys take about 3 seconds at
// each size.
BENCHMARK(BM_TimeKeyRepeat)
    ->Arg(kTimeSamples)
    ->Arg(10 * kTimeSamples)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(90);
// The same copies at both sizes: the floor does not depend on the samples.
BENCHMARK(BM_MoveToPaintFloor)->Arg(kTimeSamples)->Arg(10 * kTimeSamples)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrbitView5)->Arg(kOrbitSamples)->Arg(10 * kOrbitSamples)->Unit(benchmark::kMillisecond)->UseRealTime();
// The arguments must match those of BM_OrbitView5, since PrintMedians pairs the two by sample
// count.
BENCHMARK(BM_OrbitBaseline)->Arg(kOrbitSamples)->Arg(10 * kOrbitSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours and the baseline of one step at its size and at ten times that.
void PrintMedians(const char* what, const char* ours, const char* baseline, int size, const char* goal)
{
    // Looking up a name that was never stored yields 0, so a skipped benchmark shows as a zero
    // time.
    auto at = [](const char* step, int samples) { return g_medians[std::string(step) + "/" + std::to_string(samples)]; };
    PrintComparison({what, at(ours, size), at(baseline, size), at(ours, 10 * size), at(baseline, 10 * size), "ms", goal});
}

} // namespace

int main(int argc, char** argv)
{
    return graphbench::RunOffscreen<QApplication>(
        argc, argv,
        [] {
            // Eight graphs in one column put all eight records of the time cell on screen
            // together, which is the load the key benchmark is meant to measure.
            GetUserSettings().StackedGraphCnt = 8;
            GetUserSettings().StackedGraphColumnCnt = 1;
            GetUserSettings().DisplayDataList = 0;
            GetUserSettings().LockCursor = 0;
        },
        [](const TimeReporter& reporter) {
            // The step names and the size must be those used with Key and Arg above.
            PrintMedians("right arrow at 30 Hz, 8 x 65 536 stacked, median", "key", "floor", kTimeSamples,
                         "under 16 ms and ratio within 4 at 1x");
            PrintMedians("orbit view 5, 16 384 samples, median", "orbit", "orbitBase", kOrbitSamples, "ratio within 1.5");
            ThePlant();
        });
}
