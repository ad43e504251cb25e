// Showing a static cell of 10 000 and of 100 000 values in the data list,
// without the database read: sorting the values by time and building one row
// each (with the alarm colour lookup and the column choice), against std::sort
// of the same values plus a vector of the row structs filled with plain copies.
// Both start from the same unsorted copy each run. Then the texts of one screen
// of 40 rows and of ten screens, as the view asks for them, against the same
// fields formatted with bare QString::number and QDateTime. Prints ours, the
// baseline, the ratio at both sizes and the growth (goal: within 3x).
#include "shared/TimeReporter.h"

#include "dbwindow/DataListRows.h"
#include "model/dbinterface/StatValue.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 10000;
constexpr int kScreenRows = 40;
constexpr double kHourMs = 3600000.0;

const std::vector<StatValue>& AllUnsorted()
{
    static const std::vector<StatValue> values = [] {
        std::vector<StatValue> v(10 * kValues);
        std::mt19937 random(2014);
        std::uniform_real_distribution<double> level(0.5, 9.0);
        for (int i = 0; i < 10 * kValues; ++i) {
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

// The first count of the shuffled values.
std::vector<StatValue> Unsorted(int count)
{
    return std::vector<StatValue>(AllUnsorted().begin(), AllUnsorted().begin() + count);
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
    const std::vector<StatValue> unsorted = Unsorted(int(state.range(0)));
    for (auto _ : state) {
        values = unsorted;
        BuildStaticRows(values.data(), int(values.size()), conversion, kColours, rows);
        const std::vector<DataListColumn> columns =
            BuildDataListColumns(DataListKind::Static, rows, QStringLiteral("mm/s"), QStringLiteral("RPM"));
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(columns.data());
    }
}
BENCHMARK(ShowCellRows)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->Iterations(20);

void BareSortAndRows(benchmark::State& state)
{
    std::vector<StatValue> values;
    std::vector<DataListRow> rows;
    const std::vector<StatValue> unsorted = Unsorted(int(state.range(0)));
    for (auto _ : state) {
        values = unsorted;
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
BENCHMARK(BareSortAndRows)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->Iterations(20);

// The last rows of the list, as the view shows them.
std::vector<DataListRow> ListRows()
{
    std::vector<StatValue> values = Unsorted(10 * kValues);
    std::vector<DataListRow> rows;
    BuildStaticRows(values.data(), int(values.size()), {}, kColours, rows);
    return rows;
}

// The given rows (one screen is 40) of five columns, formatted as the view paints them.
void ScreenOfTexts(benchmark::State& state)
{
    const std::vector<DataListRow> rows = ListRows();
    const int last = int(rows.size());
    const int first = last - int(state.range(0));
    for (auto _ : state) {
        for (int r = first; r < last; ++r) {
            for (int content = DLC_RowNumber; content <= DLC_Alarm; ++content)
                benchmark::DoNotOptimize(FormatDataListText(rows[size_t(r)], r, content));
        }
    }
}
BENCHMARK(ScreenOfTexts)->Arg(kScreenRows)->Arg(10 * kScreenRows)->Unit(benchmark::kMicrosecond);

// The same five texts of each row through Qt alone: the number, the date and
// time, the value and the speed to four digits, and the alarm dash.
void BareScreenOfTexts(benchmark::State& state)
{
    const std::vector<DataListRow> rows = ListRows();
    const int last = int(rows.size());
    const int first = last - int(state.range(0));
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const QString format = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    for (auto _ : state) {
        for (int r = first; r < last; ++r) {
            const DataListRow& row = rows[size_t(r)];
            benchmark::DoNotOptimize(QString::number(r + 1));
            benchmark::DoNotOptimize(epoch.addMSecs(qint64(row.time)).toString(format));
            benchmark::DoNotOptimize(QString::number(row.value, 'g', 4));
            benchmark::DoNotOptimize(QString::number(row.speed, 'g', 4));
            benchmark::DoNotOptimize(QStringLiteral("-"));
        }
    }
}
BENCHMARK(BareScreenOfTexts)->Arg(kScreenRows)->Arg(10 * kScreenRows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "data list rows of 10 000 values vs std::sort and plain rows", "ShowCellRows",
                    "BareSortAndRows", kValues, "ratio within 3");
    BenchComparison texts{"data list texts of 40 rows vs bare QString and QDateTime"};
    texts.ours = reporter.Time("ScreenOfTexts", kScreenRows);
    texts.baseline = reporter.Time("BareScreenOfTexts", kScreenRows);
    texts.ours10 = reporter.Time("ScreenOfTexts", 10 * kScreenRows);
    texts.baseline10 = reporter.Time("BareScreenOfTexts", 10 * kScreenRows);
    texts.unit = "us";
    texts.goal = "ratio within 3";
    PrintComparison(texts);
    benchmark::Shutdown();
    return 0;
}
