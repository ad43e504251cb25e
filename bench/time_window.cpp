// The time-waveform window at 1920 x 1080, from the request of stage 2 (the record
// vectors rebuilt beforehand, so the records are read again) to its data message on
// the user-interface thread: one record of 65 536 samples (view 1) and eight of
// 16 384 (view 3, stacked). Baseline: the same record reads and the curve renderer
// into images of the same sizes. Also the time a cancel takes during that load.
// Prints ours, the baseline and the ratio.
#include "GraphWindowBench.h"
#include "TimeReporter.h"

#include "calc/Scale.h"
#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "graph/GraphLayout.h"
#include "graph/Renderers.h"
#include "graph/Scale.h"
#include "calc/lines/TimeRec.h"
#include "graph/windows/GraphWndTime.h"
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
#include <memory>
#include <thread>
#include <vector>

namespace {

using graphbench::kClientHeight;
using graphbench::kClientWidth;

// Counts its data messages.
class BenchWnd : public GraphWnd_Time
{
public:
    using GraphWnd_Time::GraphWnd_Time;
    // The worker runs the Load override below, which writes loading, so it has to stop before the
    // members of this class are destroyed.
    ~BenchWnd() override { StopWorker(); }
    void OnDataReady() override
    {
        // Counted only after the base has handled the message, so a waiter that sees the new count
        // finds the window's work on it done.
        GraphWnd_Time::OnDataReady();
        ++dataReady;
    }
    // Set when a pass enters its load (worker thread).
    bool Load() override
    {
        // Set before the base's load begins, so a thread waiting for it goes on while the load is
        // still ahead or running, not when it is over.
        loading.store(true);
        return GraphWnd_Time::Load();
    }
    int dataReady = 0;
    // Atomic because the worker sets it while the main thread polls it in CancelDuringLoad.
    std::atomic<bool> loading{false};
};

// A stored cell with the ids of its records in the order they were saved; the baseline draws
// record ids[p] into pane p.
struct Cell
{
    CDataCellDynamic* cell = nullptr;
    std::vector<int> ids;
    int samples = 0;
};

// The database of both views: one long record, and eight shorter ones that together hold 131 072
// samples, twice the long one. If a step fails, ok stays false and the benchmarks skip themselves.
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
        ok = ok && AddCell(QStringLiteral("Long"), 1, 65536, single) && AddCell(QStringLiteral("Stack"), 8, 16384, stacked);
    }
    ~Plant()
    {
        db.reset();
        graphbench::ResetBenchFolders();
    }

    // Makes a time cell, saves it and then stores its records, which are saved against that cell.
    // Returns false at the first save that fails, and the constructor then adds no further cell.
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
        // One transaction scope spans all the records of the cell, rather than one for each save.
        CDbTransaction scope(db.get());
        for (int r = 0; r < records; ++r) {
            std::vector<ValueItem> values(static_cast<size_t>(samples));
            // A slow wave of about 2094 samples a period plus a fast one of about 3.7 samples, so
            // neighbouring samples differ and each pixel column has a span to draw. The sum stays
            // within -1.2 to 1.2, inside the baseline's axis of -1.5 to 1.5. Adding r shifts the
            // phase, so the stacked records differ.
            for (int i = 0; i < samples; ++i)
                values[size_t(i)].Value = float(std::sin(0.003 * i + r) + 0.2 * std::sin(1.7 * i));
            DynRecordHeader header;
            header.DataLength = samples;
            header.DataStep = 1.0 / 25600.0;
            header.Speed_Hz = 25.0;
            // Starts at 0 for each record; the value it holds after the save is the id the
            // baseline later reads the record by.
            int id = 0;
            // Each record has its own time: 60000 for the first, 480000 for the eighth.
            if (!db->SaveTimeRecord(cell, id, TimeValueToFileTime(60000.0 * (r + 1)), header, values.data()))
                return false;
            out.ids.push_back(id);
        }
        return true;
    }

    // Declared before db, so the folder is removed only after the database object is gone.
    QTemporaryDir tmp;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    Cell single;
    Cell stacked;
    bool ok = false;
};

Plant& ThePlant()
{
    // Made once and shared by all the benchmarks; the first call comes from whichever of them runs
    // first.
    static Plant plant;
    return plant;
}

// Builds a shown window of one cell in the given view, as a child of page. The caller must destroy
// the window before page, or page would delete it first and the returned pointer would delete it
// again.
std::unique_ptr<BenchWnd> MakeWindow(const Cell& cell, int view, QWidget* page)
{
    auto* params = new GraphParams;
    params->AddCell(cell.cell);
    params->ViewParams.ViewType = view;
    auto window = std::make_unique<BenchWnd>(params, ThePlant().db.get(), page);
    window->setGeometry(0, 0, graphbench::kFrameWidth, graphbench::kFrameHeight);
    window->show();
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
    // The cancel comes first so that no pass is using the vectors while they are deleted. They are
    // then created anew, ready for the next request to fill.
    window->Cancel();
    window->GetBuffer()->DeleteRecVectors();
    window->GetBuffer()->CreateRecVectors();
}

// Times the pass from request to handled message. The first load is waited for outside the loop,
// so the making of the window is not part of any iteration.
void Window(benchmark::State& state, const Cell& cell, int view)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    QWidget page;
    page.resize(graphbench::kFrameWidth, graphbench::kFrameHeight);
    page.show();
    auto window = MakeWindow(cell, view, &page);
    window->RestartLoad();
    if (!WaitForData(window.get(), 0)) {
        state.SkipWithError("no data message");
        return;
    }
    for (auto _ : state) {
        // Dropping the records and reading the counter stay off the clock. The counter is read
        // after the cancel and before the request, so that only a message handled from then on
        // ends the wait.
        state.PauseTiming();
        DropRecords(window.get());
        const int before = window->dataReady;
        state.ResumeTiming();
        window->Request(2);
        if (!WaitForData(window.get(), before)) {
            state.SkipWithError("no data message");
            return;
        }
    }
}

// The same reads and curves without the window.
void Baseline(benchmark::State& state, const Cell& cell, int panes)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    std::vector<PixelRect> rects;
    // Gives each pane its rectangle, computed once outside the loop. panes must not exceed the
    // cell's record count, because p indexes both rects and ids: 1 for the single cell, 8 for the
    // stacked one.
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
            // The curve renderer is given a plain array of floats, so the values are copied out of
            // the record items; the array that was read can then be freed before drawing.
            std::vector<float> values(size_t(header.DataLength));
            for (int i = 0; i < header.DataLength; ++i)
                values[size_t(i)] = float(read[i].Value);
            delete[] read;
            const PixelRect& r = rects[size_t(p)];
            QImage image(r.Width(), r.Height(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            // Declared after the image, so the painter ends before the image it draws on is
            // destroyed.
            QPainter painter(&image);
            // Sample 0 falls on the left pixel column and the last sample on the right one.
            const CLinearTransform tx(0, header.DataLength - 1, 0, r.Width() - 1);
            // The vertical axis is turned over because rows count downwards: -1.5 falls on the
            // bottom row and 1.5 on row 0. In a pane 101 rows high, the value 0 falls on row 50.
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
    page.resize(graphbench::kFrameWidth, graphbench::kFrameHeight);
    page.show();
    auto window = MakeWindow(ThePlant().stacked, 3, &page);
    window->RestartLoad();
    WaitForData(window.get(), 0);
    for (auto _ : state) {
        state.PauseTiming();
        DropRecords(window.get());
        // Cleared only after DropRecords has cancelled the earlier pass and before the new
        // request, so that a true value comes from the pass requested here.
        window->loading.store(false);
        window->Request(2);
        // Waits without running the event loop, which works because Load is entered on the worker
        // thread. The clock starts once the load has been entered, so only the cancel is timed.
        while (!window->loading.load())
            std::this_thread::yield();
        state.ResumeTiming();
        window->Cancel();
    }
}

// The last argument differs between the two: Window takes a view type, Baseline a number of panes.
// The stacked pair therefore passes 3 and 8 for the same work.
void BM_TimeWindowView1(benchmark::State& state) { Window(state, ThePlant().single, 1); }
void BM_BaselineView1(benchmark::State& state) { Baseline(state, ThePlant().single, 1); }
void BM_TimeWindowView3(benchmark::State& state) { Window(state, ThePlant().stacked, 3); }
void BM_BaselineView3(benchmark::State& state) { Baseline(state, ThePlant().stacked, 8); }

// The "/real_time" that UseRealTime appends is part of the names main looks up, so the
// registrations and those strings must change together.
BENCHMARK(BM_TimeWindowView1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineView1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimeWindowView3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineView3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CancelDuringLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints nothing when either side did not run, as under a filter, or when the baseline's time is
// 0, which would make the ratio meaningless.
void PrintRatio(const TimeReporter& reporter, const char* ours, const char* base, const char* what)
{
    const auto a = reporter.times.find(ours);
    const auto b = reporter.times.find(base);
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
        std::printf("%s: window %.2f ms, baseline %.2f ms, window / baseline = %.2f (goal within 2)\n", what,
                    a->second, b->second, a->second / b->second);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any window is made. The count of 8 has to agree with the eight stacked records
    // and the pane count of BM_BaselineView3, or the two sides would draw different work.
    GetUserSettings().StackedGraphCnt = 8;
    GetUserSettings().StackedGraphColumnCnt = 1;
    GetUserSettings().DisplayDataList = 0;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "BM_TimeWindowView1/real_time", "BM_BaselineView1/real_time", "view 1, 65 536 samples");
    PrintRatio(reporter, "BM_TimeWindowView3/real_time", "BM_BaselineView3/real_time", "view 3, 8 x 16 384");
    // The cancel has no baseline; its time is held against a fixed limit instead.
    const auto cancel = reporter.times.find("CancelDuringLoad/real_time");
    if (cancel != reporter.times.end())
        std::printf("cancel during the load: %.2f ms (goal under 50)\n", cancel->second);
    ThePlant();
    benchmark::Shutdown();
    return 0;
}
