// The nearest trend point to a time, on a trend provider of 1 000 and 1 000 000
// points: the provider's search (halving the time-sorted block) against the plain
// scan over every point of the same block. Prints both and the ratio per size.
#include "shared/TimeReporter.h"
#include "calc/TrendPoint.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendGenerator.h"
#include "lines/TrendProvider.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// One generated trend of n points, one per second.
class Generator : public ITrendGenerator
{
public:
    explicit Generator(int n) : m_count(n) {}
    int GetTrendCount() override { return 1; }
    bool GetTrendData(int, std::vector<StatValue>& records) override
    {
        records.resize(size_t(m_count), MakeGeneratorRecord());
        for (int i = 0; i < m_count; ++i) {
            records[size_t(i)].Time = 125911584000000000LL + int64_t(i) * 10000000LL;
            records[size_t(i)].Value = double(i % 97);
        }
        return true;
    }
    void GetTrendUnit(UnitDesc& unit) override { unit = UnitDesc(UR_MeterPerSec, UP_Milli); }
    QString GetTrendName(int) override { return QString(); }
    QString GetTrendValuePrefix(int) override { return QString(); }

private:
    int m_count;
};

struct Trend
{
    explicit Trend(int n) : generator(n), buffer(&generator)
    {
        buffer.GetTrendProvider(0, provider);
        provider->Reload();
        std::mt19937 random(99);
        std::uniform_real_distribution<double> at(-5000.0, n * 1000.0 + 5000.0);
        for (double& x : queries)
            x = at(random);
    }
    Generator generator;
    CBufferTrendGenData buffer;
    IProviderTrend* provider = nullptr;
    double queries[256];
};

Trend& TheTrend(int n)
{
    static std::map<int, std::unique_ptr<Trend>> trends;
    auto& trend = trends[n];
    if (!trend)
        trend = std::make_unique<Trend>(n);
    return *trend;
}

void BM_FindNearestPoint(benchmark::State& state)
{
    Trend& trend = TheTrend(int(state.range(0)));
    size_t q = 0;
    for (auto _ : state) {
        int index = -1;
        trend.provider->FindNearestPoint(trend.queries[q++ & 255], nullptr, nullptr, &index);
        benchmark::DoNotOptimize(index);
    }
}

void BM_LinearScan(benchmark::State& state)
{
    Trend& trend = TheTrend(int(state.range(0)));
    size_t q = 0;
    for (auto _ : state) {
        int index = -1;
        const double x = trend.queries[q++ & 255];
        trend.provider->ReadMemory([&](const void* block, int size) {
            FindNearestTrendPointLinear(static_cast<const TrendPoint*>(block), size / int(sizeof(TrendPoint)), x,
                                        index);
        });
        benchmark::DoNotOptimize(index);
    }
}

BENCHMARK(BM_FindNearestPoint)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LinearScan)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kNanosecond);


} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The search against a linear scan: the scan's growth is the point.
    for (long long points : {1000LL, 100000LL}) {
        BenchComparison c{points == 1000 ? "FindNearestPoint against a linear scan, 1 000 points"
                                         : "FindNearestPoint against a linear scan, 100 000 points"};
        c.ours = reporter.Time("BM_FindNearestPoint", points);
        c.baseline = reporter.Time("BM_LinearScan", points);
        c.ours10 = reporter.Time("BM_FindNearestPoint", points * 10);
        c.baseline10 = reporter.Time("BM_LinearScan", points * 10);
        c.unit = "ns";
        PrintComparison(c);
    }
    benchmark::Shutdown();
    return 0;
}
