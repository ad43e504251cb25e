// The spectrum waterfall at 1920 x 1080 with 51 and 512 spectra of 3 200 lines
// (DrawFrame with hidden lines) against a baseline of a bare QPainter fill of the
// same polygons into a QImage of the same size; prints both medians, the ratio
// at both sizes and the growth (512 is the goal's size and 10x the smaller one,
// rounded), and the latency of a cancel in mid-waterfall until the worker is idle.
#include "shared/TimeReporter.h"

#include "calc/ProviderLine.h"
#include "graph/ColorScheme.h"
#include "graph/IGraphWnd.h"
#include "graph/WaterfallCanvas.h"
#include "model/GraphView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSpectra = 512;
constexpr int kSpectra1x = 51; // a tenth, rounded
constexpr int kLines = 3200;
constexpr double kStep = 0.5;

class Wnd : public IGraphWnd
{
public:
    int GetWorkerState() override { return 4; }
};

class Line : public IProviderSpecLine
{
public:
    explicit Line(int index) : z(index)
    {
        samples.resize(kLines);
        for (int i = 0; i < kLines; ++i)
            samples[size_t(i)] =
                float(0.3 + 0.1 * std::sin(i * 0.37 + index) + (i % 160 == 50 ? 4.0 + (index % 7) * 0.3 : 0.0));
    }
    bool GetValues(std::vector<float>& values) override
    {
        values = samples;
        return true;
    }
    bool GetStepX(double& step) override
    {
        step = kStep;
        return true;
    }
    bool GetFirstX(double& x) override
    {
        x = 0.0;
        return true;
    }
    bool GetZValue(double& value) override
    {
        value = z;
        return true;
    }
    std::vector<float> samples;
    double z = 0.0;
};

struct Rig
{
    explicit Rig(int spectra) : depth(0.0, double(spectra - 1))
    {
        view.Grid = 4;
        view.SpecAxeTypeX = 1;
        view.SpecAxeTypeY = 1;
        view.WaterfallAngle = 35.0;
        view.WaterfallOverlap = 80.0;
        for (int i = 0; i < spectra; ++i)
            lines.push_back(std::make_unique<Line>(i));
        canvas = std::make_unique<CGraphSpecWaterfall>(&wnd);
        canvas->m_xScale = &x;
        canvas->m_yScale = &y;
        canvas->m_depthScale = &depth;
        canvas->m_view = &view;
        canvas->SetCancelFlag(&cancel);
        canvas->SetBusyTimerHooks([](int, int) {}, [](int) {});
        for (auto& line : lines)
            canvas->m_spectra.push_back(line.get());
        canvas->Resize(kWidth, kHeight);
    }
    Wnd wnd;
    GraphView view;
    CScale x{0.0, (kLines - 1) * kStep};
    CScale y{0.0, 6.0};
    CScale depth;
    std::vector<std::unique_ptr<Line>> lines;
    std::atomic<int32_t> cancel{0};
    std::unique_ptr<CGraphSpecWaterfall> canvas;
};

std::map<int, double> g_frame; // medians by spectra
std::map<int, double> g_bare;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_WaterfallFrame(benchmark::State& state)
{
    Rig rig(int(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.canvas->RenderFrame());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    g_frame[int(state.range(0))] = Median(times);
}
BENCHMARK(BM_WaterfallFrame)->Arg(kSpectra1x)->Arg(kSpectra)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same polygons, one point per pixel column, filled and outlined.
void BM_BarePolygons(benchmark::State& state)
{
    Rig rig(int(state.range(0)));
    rig.canvas->RenderFrame();
    const auto& panels = rig.canvas->GetPanels();
    std::vector<QPolygonF> polygons;
    for (size_t i = 0; i < panels.size(); ++i) {
        const PixelRect& r = panels[i].rect;
        QPolygonF poly;
        const int width = r.right - r.left;
        poly << QPointF(r.left, r.bottom);
        for (int c = 0; c <= width; ++c) {
            const float v = rig.lines[i]->samples[size_t(c) * (kLines - 1) / size_t(std::max(width, 1))];
            poly << QPointF(r.left + c, r.bottom - v / 6.0 * (r.bottom - r.top));
        }
        poly << QPointF(r.right, r.bottom);
        polygons.push_back(poly);
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter dc(&image);
        dc.setPen(QPen(Qt::darkBlue));
        dc.setBrush(Qt::white);
        for (auto it = polygons.rbegin(); it != polygons.rend(); ++it)
            dc.drawPolygon(*it, Qt::OddEvenFill);
        dc.end();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    g_bare[int(state.range(0))] = Median(times);
}
BENCHMARK(BM_BarePolygons)->Arg(kSpectra1x)->Arg(kSpectra)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintComparison({"waterfall frame against bare polygon fills, medians, 51 spectra (10x: 512)",
                     g_frame[kSpectra1x], g_bare[kSpectra1x], g_frame[kSpectra], g_bare[kSpectra], "ms",
                     "frame < 1000 ms at 512, ratio < 5"});
    // Cancel in mid-waterfall: the flag is raised while the worker draws, and
    // the time until the frame call returns is the latency.
    Rig rig(kSpectra);
    std::atomic<bool> started{false};
    std::thread worker([&] {
        started = true;
        rig.canvas->RenderFrame();
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t0 = std::chrono::steady_clock::now();
    rig.cancel = 1;
    worker.join();
    std::printf("cancel in mid-waterfall until idle: %.2f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    benchmark::Shutdown();
    return 0;
}
