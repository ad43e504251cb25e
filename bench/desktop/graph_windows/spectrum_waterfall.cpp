// The spectrum window's waterfall at 1920 x 1080 over 512 stored records of
// 3 200 lines, each printed against its baseline:
// - From the stage-2 request (record vectors rebuilt, so every record is read
//   again) to the data message (1224). Baseline: ReadSpectrumRecord of the 512
//   records plus a bare QPainter fill, back to front with a one-pixel outline,
//   of the same 512 polygons the canvas fills, into an image of the canvas's
//   size. Goal: within 1.5 times.
// - Down at 30 Hz through the waterfall: the latency from the key to the data
//   message, and the longest time the user-interface thread was busy at once
//   (the key handler or one turn of the event loop). Goal: stall under 50 ms.
// Stage 2 and its baseline run at 512 and at 5 120 records and print ours, the
// baseline, the ratio and the growth; Down runs through the 512.
#include "shared/GraphWindowBench.h"
#include "shared/TimeReporter.h"

#include "lines/BufferSpec.h"
#include "graph/Canvas.h"
#include "graph/ColorScheme.h"
#include "graph/Renderers.h"
#include "graph/WaterfallCanvas.h"
#include "graph_windows/GraphWndSpec.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>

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

constexpr int kRecords = 512;
constexpr int kLines = 3200;

// Each benchmark writes its figure here once, after its loop, under keys such as "stage2/512",
// "base/5120", "down" and "stall", and the closing lambda in main reads them. An entry that was
// never written reads as 0.0 through operator[], so a benchmark that did not run or returned early
// shows up as zero.
std::map<std::string, double> g_results; // ms

using graphbench::Median;
using graphbench::MsSince;
using Window = graphbench::CountingWindow<GraphWnd_Spec>;

struct Spectra
{
    CDataCellDynamic* cell = nullptr;
    std::vector<int> ids;
};

// A spectrum cell of kRecords records and one of ten times that.
class Plant : public graphbench::BenchPlant
{
public:
    // The && stops the planting at the first failure: once ok is false the larger cell is not
    // attempted, and the benchmarks skip themselves on the same flag.
    Plant()
    {
        for (int records : {kRecords, 10 * kRecords})
            ok = ok && AddSpectra(records, cells[records]);
    }

    // Running-speed harmonics drifting over the records on a noisy floor.
    bool AddSpectra(int records, Spectra& out)
    {
        auto* made = new CDataCellSpec(db.get(), root);
        made->Name = QStringLiteral("Waterfall of %1").arg(records);
        made->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        root->AddChild(made);
        if (!made->SaveToDb())
            return false;
        out.cell = made;
        // The transaction object lives until the function returns, so the saves of all the records
        // fall within its scope, whether 512 or 5 120.
        CDbTransaction scope(db.get());
        for (int r = 0; r < records; ++r) {
            std::vector<ValueItem> lines(kLines);
            // Dividing by records keeps the drift between 20 and just under 30 Hz at both sizes.
            // Record 256 of 512 and record 2 560 of 5 120 both run at 25 Hz.
            const double speed = 20.0 + 10.0 * r / records;
            for (int k = 0; k < kLines; ++k) {
                // The factor must match header.DataStep below. With 3 200 lines the last one lies
                // at 799.75 Hz, well above the eighth harmonic of the fastest record (just under
                // 240 Hz).
                const double f = 0.25 * k;
                // The floor stays between 0.02 and 0.03 and is computed from k and r alone, so
                // every run plants the same data.
                double v = 0.02 + 0.01 * std::fabs(std::sin(k * 12.9898 + r * 78.233));
                for (int h = 1; h <= 8; ++h) {
                    // The window is 0.6 Hz wide and the lines are 0.25 Hz apart, so each harmonic
                    // raises two or three lines. At 20 Hz the first one raises 19.75, 20.0 and
                    // 20.25 by 2.0, while the eighth adds only 0.25.
                    if (std::fabs(f - h * speed) < 0.3)
                        v += 2.0 / h;
                }
                lines[size_t(k)].Value = float(v);
            }
            DynRecordHeader header;
            header.DataLength = kLines;
            header.DataStep = 0.25;
            header.Speed_Hz = speed;
            // SaveSpectrumRecord fills in the id, which the baseline later uses to read the record
            // back.
            int id = 0;
            if (!db->SaveSpectrumRecord(made, id, TimeValueToFileTime(60000.0 * (r + 1)), header, lines.data()))
                return false;
            out.ids.push_back(id);
        }
        return true;
    }

    std::map<int, Spectra> cells; // by records
};

Plant& ThePlant()
{
    // The database is filled on the first call and then shared by all benchmarks. Each of them
    // asks for ok before its loop, so the planting stays out of the measured time.
    static Plant plant;
    return plant;
}

// The waterfall of all the cell's records.
std::unique_ptr<Window> OpenWaterfall(QWidget* page, int records)
{
    CDataCellDynamic* cell = ThePlant().cells[records].cell;
    // The limit has to follow the record count before the window loads, because the check below
    // refuses a window that shows fewer lines than there are records.
    GetUserSettings().WaterfallMaxGraphCnt = records;
    auto* params = new GraphParams;
    params->AddCell(cell);
    params->ActiveCell = cell->ID;
    params->ViewParams.ViewType = kSpecViewWaterfall;
    params->ViewParams.AxeXUnit = 1;
    auto window = std::make_unique<Window>(params, ThePlant().db.get(), page);
    graphbench::ShowFramed(*window);
    window->RestartLoad();
    // A new window has handled no data message yet, hence the count of 0 to wait beyond. No data,
    // no waterfall canvas and a wrong number of lines all end in nullptr, so callers may use the
    // canvas without testing it.
    if (!graphbench::WaitForData(window.get(), 0, 300) || !window->GetWaterfallCanvas() ||
        window->GetShownLines().size() != size_t(records))
        return nullptr;
    return window;
}

void BM_WaterfallStage2(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    // The page is declared before the window so that the window is destroyed first. A Qt parent
    // deletes the children it still has, and the unique_ptr would then delete the window a second
    // time.
    QWidget page;
    graphbench::ShowFramed(page);
    const int records = int(state.range(0));
    std::unique_ptr<Window> window = OpenWaterfall(&page, records);
    if (!window) {
        state.SkipWithError("no waterfall");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        // Cancel comes first so that no load is at work on the record vectors while they are
        // deleted and made again. The counter is read after that and before the request, so the
        // wait ends on a message that arrives later.
        window->Cancel();
        window->GetBuffer()->DeleteRecVectors();
        window->GetBuffer()->CreateRecVectors();
        const int before = window->dataReady;
        state.ResumeTiming();
        // This clock runs beside the library's own because the comparison uses the median of the
        // single passes. With three iterations that is the middle one.
        const auto start = std::chrono::steady_clock::now();
        window->Request(2);
        if (!graphbench::WaitForData(window.get(), before, 300)) {
            state.SkipWithError("no data message");
            return;
        }
        times.push_back(MsSince(start));
    }
    g_results["stage2/" + std::to_string(records)] = Median(times);
}

// A paint device that keeps the filled polygons drawn on it and nothing else.
class PolygonCatcher : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating missing ones, which could turn a
    // polygon into other primitives before it gets here.
    PolygonCatcher() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Pen, brush, clip and transform changes are dropped. The points are kept as they are handed
    // over, and the baseline sets its own pen and brush.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // Open polylines have no filled area. Keeping them would add entries and upset the
        // baseline's count of one polygon per spectrum.
        if (mode != PolylineMode)
            polygons.append(QPolygonF(QList<QPointF>(points, points + count)));
    }
    // Integer points are converted so that both overloads fill the same list in drawing order.
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode)
            return;
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon.append(QPointF(points[i]));
        polygons.append(polygon);
    }
    Type type() const override { return QPaintEngine::User; }
    QList<QPolygonF> polygons;
};

class CatchingDevice : public QPaintDevice
{
public:
    explicit CatchingDevice(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<QPolygonF>& Polygons() { return m_engine.polygons; }

protected:
    // The answers describe a 32-bit surface of the canvas's size at 96 dpi with a pixel ratio of
    // 1. The scaled ratio is Qt's fixed-point form, so returning the scale itself also means 1.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const but has to return a non-const pointer.
    mutable PolygonCatcher m_engine;
};

// The polygons the canvas fills for its spectra, back to front as it draws them.
QList<QPolygonF> WaterfallPolygons(IGraph* canvas)
{
    auto* waterfall = dynamic_cast<CGraphSpecWaterfall*>(canvas);
    CatchingDevice device(canvas->GetClientSize());
    // Spectra and panels are paired by index, so their counts must agree. An empty list makes the
    // caller give up. The canvas itself must not be null, since its size is read before this test.
    if (!waterfall || waterfall->GetPanels().size() != waterfall->m_spectra.size())
        return {};
    const auto scheme = GetGraphColorScheme();
    {
        // The inner block ends the painter before the polygons are read and the device goes away.
        QPainter dc(&device);
        for (int i = int(waterfall->m_spectra.size()) - 1; i >= 0; --i) {
            IProviderLine* line = waterfall->m_spectra[size_t(i)];
            const auto& panel = waterfall->GetPanels()[size_t(i)];
            std::vector<float> samples;
            // A spectrum without a line, transforms or samples is left out, which leaves the list
            // shorter than the record count, and BM_WaterfallBaseline then refuses to run.
            if (!line || !panel.x || !panel.y || !line->GetValues(samples) || samples.empty())
                continue;
            // These defaults stand when the line does not set a step or a first value.
            double step = 1.0;
            double first = 0.0;
            line->GetStepX(step);
            line->GetFirstX(first);
            const int count = int(samples.size());
            FillCurveArea(&dc, panel.x.get(), panel.y.get(), samples.data(), count, 0, count - 1,
                          &scheme->Pen(SchemeEntry::signal), scheme->Color(SchemeEntry::grph_bg),
                          scheme->Color(SchemeEntry::grph_bg), false, i == 0, step, first);
        }
    }
    return device.Polygons();
}

void BM_WaterfallBaseline(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    QWidget page;
    graphbench::ShowFramed(page);
    const int records = int(state.range(0));
    std::unique_ptr<Window> window = OpenWaterfall(&page, records);
    if (!window) {
        state.SkipWithError("no waterfall");
        return;
    }
    window->Cancel();
    IGraph* canvas = window->GetWaterfallCanvas();
    // The polygons are collected once, outside the loop, so the baseline's time covers only the
    // reads and the fill.
    const QList<QPolygonF> polygons = WaterfallPolygons(canvas);
    if (polygons.size() != records) {
        state.SkipWithError("not one polygon per spectrum");
        return;
    }
    const QSize size = canvas->GetClientSize();
    const QPen outline(QColor(0, 0, 153));
    const QBrush fill(Qt::white);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int id : ThePlant().cells[records].ids) {
            FILETIME time{};
            DynRecordHeader header;
            ValueItem* lines = nullptr;
            if (!ThePlant().db->ReadSpectrumRecord(ThePlant().cells[records].cell, id, time, header, lines)) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(lines);
            // The array comes from ReadSpectrumRecord but belongs to the caller. Without this each
            // pass would leak all the records.
            delete[] lines;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter dc(&image);
            dc.setPen(outline);
            dc.setBrush(fill);
            // The list is already back to front, so each white fill covers the outlines behind it,
            // as in the canvas.
            for (const QPolygonF& polygon : polygons)
                dc.drawPolygon(polygon, Qt::OddEvenFill);
        }
        benchmark::DoNotOptimize(image.bits());
        times.push_back(MsSince(start));
    }
    g_results["base/" + std::to_string(records)] = Median(times);
}

void BM_WaterfallDown30Hz(benchmark::State& state)
{
    if (!ThePlant().ok) {
        state.SkipWithError("no plant");
        return;
    }
    QWidget page;
    graphbench::ShowFramed(page);
    const int records = kRecords;
    std::unique_ptr<Window> window = OpenWaterfall(&page, records);
    if (!window) {
        state.SkipWithError("no waterfall");
        return;
    }
    IGraph* canvas = window->GetWaterfallCanvas();
    std::vector<double> latencies;
    double stall = 0.0;
    auto lastKey = std::chrono::steady_clock::now();
    // One turn of the event loop, which also delivers the data message. Only the longest turn is
    // kept, including those between keys.
    auto turn = [&stall] {
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        stall = std::max(stall, MsSince(start));
    };
    for (auto _ : state) {
        // The auto-repeat's pace: one key every 33 ms, the event loop running.
        while (MsSince(lastKey) < 1000.0 / 30.0) {
            turn();
            std::this_thread::yield();
        }
        lastKey = std::chrono::steady_clock::now();
        // Read before the key is sent, so that a message delivered at any point after it counts.
        const int ready = window->dataReady;
        static_cast<IGraphWnd*>(window.get())->OnCanvasKey(Qt::Key_Down, 2, 0, canvas);
        // The handler runs on this thread, so its whole duration counts as a stall just as a turn
        // does.
        stall = std::max(stall, MsSince(lastKey));
        const auto limit = lastKey + std::chrono::seconds(60);
        while (window->dataReady == ready) {
            turn();
            if (std::chrono::steady_clock::now() > limit) {
                state.SkipWithError("no data message");
                return;
            }
            std::this_thread::yield();
        }
        latencies.push_back(MsSince(lastKey));
    }
    g_results["down"] = Median(latencies);
    g_results["stall"] = stall;
}

// Wall time is needed because part of the load runs off this thread, and the processor time of
// this thread alone would miss it. The fixed count replaces the library's own choice of
// iterations.
BENCHMARK(BM_WaterfallStage2)
    ->Arg(kRecords)
    ->Arg(10 * kRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_WaterfallBaseline)
    ->Arg(kRecords)
    ->Arg(10 * kRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_WaterfallDown30Hz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    return graphbench::RunOffscreen<QApplication>(
        argc, argv,
        [] {
            // Only a starting value: OpenWaterfall sets the limit again for each window.
            GetUserSettings().WaterfallMaxGraphCnt = kRecords;
            GetUserSettings().DisplayDataList = 0;
            GetUserSettings().LockCursor = 0;
            GetUserSettings().AlignTime = 0;
        },
        [](const TimeReporter& reporter) {
            auto at = [](const char* step, int records) {
                return g_results[std::string(step) + "/" + std::to_string(records)];
            };
            PrintComparison({"waterfall 512 x 3 200 at 1920 x 1080, stage 2 to 1224, median", at("stage2", kRecords),
                             at("base", kRecords), at("stage2", 10 * kRecords), at("base", 10 * kRecords), "ms",
                             "ratio within 1.5"});
            // A latency through the 1x waterfall, no baseline.
            if (g_results["down"] > 0.0)
                std::printf("Down at 30 Hz through the waterfall: step to 1224 median %.1f ms, longest stall %.1f ms "
                            "(goal stall under 50 ms)\n",
                            g_results["down"], g_results["stall"]);
        });
}
