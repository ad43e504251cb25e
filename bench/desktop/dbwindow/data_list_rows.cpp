// Showing a static cell of 100 000 values in the data list, without the database
// read: sorting the values by time and building one row each (with the alarm
// colour lookup and the column choice), against std::sort of the same values plus
// a vector of the row structs filled with plain copies. Both start from the same
// unsorted copy each run. Then the texts of one screen of rows, as the view asks
// for them. Prints the ratio (goal: within 3x).
#include "shared/TimeReporter.h"

#include "dbwindow/DataListRows.h"
#include "model/dbinterface/StatValue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 100000;
constexpr double kHourMs = 3600000.0;

const std::vector<StatValue>& Unsorted()
{
    static const std::vector<StatValue> values = [] {
        std::vector<StatValue> v(kValues);
        std::mt19937 random(2014);
        std::uniform_real_distribution<double> level(0.5, 9.0);
        for (int i = 0; i < kValues; ++i) {
            v[size_t(i)].SetTimeValue(7305.0 * 86400000.0 + i * kHourMs);
            v[size_t(i)].Value = level(random);
            v[size_t(i)].SpeedHz = 24.75;
            v[size_t(i)].AlarmId = 1 + i % 4;
        }
        std::shuffle(v.begin(), v.end(), random);
        return v;
    }();
    return values;
}

const SeverityColourLookup kColours = [](int id, uint32_t& colour) {
    colour = uint32_t(0x0000FF * id);
    return true;
};

void ShowCellRows(benchmark::State& state)
{
    DataListConversion conversion;
    conversion.factor = 1000.0;
    conversion.speedFactor = 60.0;
    std::vector<StatValue> values;
    std::vector<DataListRow> rows;
    for (auto _ : state) {
        values = Unsorted();
        BuildStaticRows(values.data(), int(values.size()), conversion, kColours, rows);
        const std::vector<DataListColumn> columns =
            BuildDataListColumns(DataListKind::Static, rows, QStringLiteral("mm/s"), QStringLiteral("RPM"));
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(columns.data());
    }
}
BENCHMARK(ShowCellRows)->Unit(benchmark::kMillisecond)->Iterations(20);

void BareSortAndRows(benchmark::State& state)
{
    std::vector<StatValue> values;
    std::vector<DataListRow> rows;
    for (auto _ : state) {
        values = Unsorted();
        std::sort(values.begin(), values.end(), [](const StatValue& a, const StatValue& b) { return a.Time < b.Time; });
        rows.assign(values.size(), DataListRow());
        for (size_t i = 0; i < values.size(); ++i) {
            rows[i].key = int(i);
            rows[i].time = double(values[i].Time);
            rows[i].value = values[i].Value;
            rows[i].speed = values[i].SpeedHz;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BareSortAndRows)->Unit(benchmark::kMillisecond)->Iterations(20);

// One screen of 40 rows of five columns, formatted as the view paints them.
void ScreenOfTexts(benchmark::State& state)
{
    std::vector<StatValue> values = Unsorted();
    std::vector<DataListRow> rows;
    BuildStaticRows(values.data(), int(values.size()), {}, kColours, rows);
    const int first = kValues - 40;
    for (auto _ : state) {
        for (int r = first; r < kValues; ++r) {
            for (int content = DLC_RowNumber; content <= DLC_Alarm; ++content)
                benchmark::DoNotOptimize(FormatDataListText(rows[size_t(r)], r, content));
        }
    }
}
BENCHMARK(ScreenOfTexts)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("ShowCellRows/iterations:20");
    const auto bare = reporter.times.find("BareSortAndRows/iterations:20");
    if (ours != reporter.times.end() && bare != reporter.times.end() && bare->second > 0)
        std::printf("ShowCell rows / bare sort and rows: %.2fx (goal: within 3x)\n", ours->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
