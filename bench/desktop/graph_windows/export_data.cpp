// The data export of 100 000 stored values, from values already read (the
// database read is left out): the export model, then the CSV file, then the
// HTML file. Baseline: the same amplitudes formatted with QString::number and
// the same date texts with one snprintf each, into one QFile. Runs at 100 000 and at 1 000 000 values and
// prints ours, the baseline, the ratio and the growth.
#include "shared/TimeReporter.h"

#include "graph_windows/ExportModel.h"
#include "graph_windows/ExportWriters.h"
#include "model/dbinterface/StatValue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kValues = 100000;

const std::vector<StatValue>& Values()
{
    static const std::vector<StatValue> values = [] {
        // Ten times the values: the first kValues are the 1x work.
        std::vector<StatValue> v(10 * kValues);
        for (int i = 0; i < 10 * kValues; ++i) {
            v[size_t(i)].SetTimeValue(60000.0 * i);
            v[size_t(i)].Value = 2.0 + std::sin(i * 0.01);
            v[size_t(i)].SpeedHz = 24.0 + 0.001 * i;
        }
        return v;
    }();
    return values;
}

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

ExportModel Fill(int count)
{
    ExportModel model;
    model.FillFromValues(Values().data(), count, {UnitDesc(UR_MeterPerSec, UP_Milli), false, false, 1},
                         UnitDesc(UR_InchPerSec, UP_None), UnitDesc(UR_RPM, UP_None), nullptr);
    return model;
}

void BM_ExportCsv(benchmark::State& state)
{
    const QString path = Dir().filePath(QStringLiteral("values.csv"));
    for (auto _ : state) {
        const ExportModel model = Fill(int(state.range(0)));
        if (!WriteExportCsv(model, {}, path)) {
            state.SkipWithError("write failed");
            return;
        }
    }
}

void BM_ExportHtml(benchmark::State& state)
{
    const QString path = Dir().filePath(QStringLiteral("values.html"));
    for (auto _ : state) {
        const ExportModel model = Fill(int(state.range(0)));
        if (!WriteExportHtml(model, {}, path)) {
            state.SkipWithError("write failed");
            return;
        }
    }
}

// The same numbers (amplitude, speed) with QString::number and the same date
// text made the plain fast way (one C formatting call per row), one line each.
void BM_Baseline(benchmark::State& state)
{
    const QString path = Dir().filePath(QStringLiteral("baseline.txt"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("open failed");
            return;
        }
        for (int i = 0; i < state.range(0); ++i) {
            const StatValue& v = Values()[size_t(i)];
            SYSTEMTIME st;
            FileTimeToSystemTime(v.GetFileTime(), st);
            char date[64];
            const int length = std::snprintf(date, sizeof date, "%02u.%02u.%04u %02u:%02u:%02u.%03u", st.wDay,
                                             st.wMonth, st.wYear, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
            const QString line = QString::fromLatin1(date, length) + QStringLiteral("; ") +
                                 QString::number(v.Value / 25.4, 'g', 4) + QStringLiteral("; ") +
                                 QString::number(v.SpeedHz * 60.0, 'g', 4) + QStringLiteral("\r\n");
            file.write(line.toLatin1());
        }
    }
}

BENCHMARK(BM_ExportCsv)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportHtml)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "CSV of 100 000 values", "BM_ExportCsv", "BM_Baseline", kValues, "within 2");
    PrintComparison(reporter, "HTML of 100 000 values", "BM_ExportHtml", "BM_Baseline", kValues, "within 2");
    benchmark::Shutdown();
    return 0;
}
