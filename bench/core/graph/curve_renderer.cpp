// A curve of 65 536 and 655 360 samples into a layer 1 920 pixels wide: the
// per-pixel-column renderer against the same done bare, a plain loop taking each
// column's lowest and highest sample and one QPainter::drawLines of the columns'
// strokes and their joins. Beside it, the old baseline: a bare drawPolyline of
// every sample (points mapped beforehand), which draws far more than the curve
// needs. Prints each pair at both sizes and the growth.
#include "shared/TimeReporter.h"
#include "graph/Renderers.h"
#include "graph/Scale.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 65536; // and 10x
constexpr int kWidth = 1920;
constexpr int kHeight = 400;

struct Scene
{
    explicit Scene(int n)
        : samples(size_t(n)), tx(0, n - 1, 0, kWidth - 1), ty(-1.5, 1.5, kHeight - 1, 0),
          pen(MakeStylePen(0, 1, 0x990000))
    {
        std::mt19937 gen(12345);
        std::normal_distribution<float> noise(0.0f, 0.15f);
        for (int i = 0; i < n; ++i)
            samples[size_t(i)] = std::sin(0.003f * float(i) * kSamples / float(n)) + noise(gen);
        polyline.reserve(n);
        for (int i = 0; i < n; ++i)
            polyline.append(QPointF(tx.ToPixel(i), ty.ToPixel(samples[size_t(i)])));
    }
    std::vector<float> samples;
    CLinearTransform tx;
    CLinearTransform ty;
    QPen pen;
    QPolygonF polyline;
};

const Scene& TheScene(int n)
{
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[n];
    if (!scene)
        scene = std::make_unique<Scene>(n);
    return *scene;
}

void BM_DrawCurveColumns(benchmark::State& state)
{
    const int n = int(state.range(0));
    const Scene& s = TheScene(n);
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::white);
    QPainter painter(&layer);
    for (auto _ : state)
    {
        DrawCurve(&painter, &s.tx, &s.ty, s.samples.data(), n, &s.pen, 0, n - 1, 1.0, 0.0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QPainterPolylineAll(benchmark::State& state)
{
    const Scene& s = TheScene(int(state.range(0)));
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::white);
    QPainter painter(&layer);
    painter.setPen(s.pen);
    for (auto _ : state)
    {
        painter.drawPolyline(s.polyline);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The columns done bare: each column's range of samples mapped in a plain loop,
// then one drawLines of every column's stroke and of its join to the next.
void BM_BareColumns(benchmark::State& state)
{
    const int n = int(state.range(0));
    const Scene& s = TheScene(n);
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::white);
    QPainter painter(&layer);
    painter.setPen(s.pen);
    std::vector<QLineF> lines;
    const double yScale = (kHeight - 1) / 3.0;
    for (auto _ : state)
    {
        lines.clear();
        double lastY = 0.0;
        int i = 0;
        for (int column = 0; column < kWidth && i < n; ++column) {
            const int end = int((int64_t(column) + 1) * n / kWidth);
            float low = s.samples[size_t(i)], high = low;
            const float first = low;
            for (; i < end; ++i) {
                low = std::min(low, s.samples[size_t(i)]);
                high = std::max(high, s.samples[size_t(i)]);
            }
            const float last = s.samples[size_t(std::max(i - 1, 0))];
            auto y = [&](float v) { return (1.5 - v) * yScale; };
            if (column > 0)
                lines.emplace_back(column - 1, lastY, column, y(first));
            lines.emplace_back(column, y(low), column, y(high));
            lastY = y(last);
        }
        painter.drawLines(lines.data(), int(lines.size()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_DrawCurveColumns)->Arg(kSamples)->Arg(kSamples * 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareColumns)->Arg(kSamples)->Arg(kSamples * 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterPolylineAll)->Arg(kSamples)->Arg(kSamples * 10)->Unit(benchmark::kMicrosecond);

} // namespace
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* baseline : {"BM_BareColumns", "BM_QPainterPolylineAll"}) {
        BenchComparison c{std::strcmp(baseline, "BM_BareColumns") == 0
                              ? "curve into 1 920 columns, renderer against bare columns, 65 536 samples"
                              : "curve into 1 920 columns, renderer against bare drawPolyline of all, 65 536 samples"};
        c.ours = reporter.Time("BM_DrawCurveColumns", kSamples);
        c.baseline = reporter.Time(baseline, kSamples);
        c.ours10 = reporter.Time("BM_DrawCurveColumns", kSamples * 10);
        c.baseline10 = reporter.Time(baseline, kSamples * 10);
        c.unit = "us";
        PrintComparison(c);
    }
    benchmark::Shutdown();
    return 0;
}
