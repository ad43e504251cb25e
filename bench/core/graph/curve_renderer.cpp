// A curve of 65 536 samples into a layer 1 920 pixels wide: the per-pixel-column
// renderer against a bare QPainter::drawPolyline of every sample (points mapped
// beforehand, so the bare form does less work per call). Prints both and the ratio.
#include "shared/TimeReporter.h"
#include "graph/Renderers.h"
#include "graph/Scale.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 65536;
constexpr int kWidth = 1920;
constexpr int kHeight = 400;

struct Scene
{
    Scene()
        : samples(kSamples), tx(0, kSamples - 1, 0, kWidth - 1), ty(-1.5, 1.5, kHeight - 1, 0),
          pen(MakeStylePen(0, 1, 0x990000))
    {
        std::mt19937 gen(12345);
        std::normal_distribution<float> noise(0.0f, 0.15f);
        for (int i = 0; i < kSamples; ++i)
            samples[size_t(i)] = std::sin(0.003f * float(i)) + noise(gen);
        polyline.reserve(kSamples);
        for (int i = 0; i < kSamples; ++i)
            polyline.append(QPointF(tx.ToPixel(i), ty.ToPixel(samples[size_t(i)])));
    }
    std::vector<float> samples;
    CLinearTransform tx;
    CLinearTransform ty;
    QPen pen;
    QPolygonF polyline;
};

const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

void BM_DrawCurveColumns(benchmark::State& state)
{
    const Scene& s = TheScene();
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::white);
    QPainter painter(&layer);
    for (auto _ : state)
    {
        DrawCurve(&painter, &s.tx, &s.ty, s.samples.data(), kSamples, &s.pen, 0, kSamples - 1, 1.0, 0.0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_QPainterPolylineAll(benchmark::State& state)
{
    const Scene& s = TheScene();
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::white);
    QPainter painter(&layer);
    painter.setPen(s.pen);
    for (auto _ : state)
    {
        painter.drawPolyline(s.polyline);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

BENCHMARK(BM_DrawCurveColumns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterPolylineAll)->Unit(benchmark::kMicrosecond);


} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto columns = reporter.times.find("BM_DrawCurveColumns");
    const auto bare = reporter.times.find("BM_QPainterPolylineAll");
    if (columns != reporter.times.end() && bare != reporter.times.end() && columns->second > 0)
        std::printf("per-column renderer %.1f us, bare drawPolyline %.1f us, bare / renderer = %.1f\n",
                    columns->second, bare->second, bare->second / columns->second);
    benchmark::Shutdown();
    return 0;
}
