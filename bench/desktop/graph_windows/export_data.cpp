// The data export of 100 000 and of 1 000 000 stored values, from values
// already read (the database read is left out): the export model and the CSV
// file, the export model and the HTML file, each written by the program.
// Baseline for each: the same file written plainly from the same values, with
// the same unit conversion: one snprintf a row for the date, the numbers with
// std::to_chars under the program's rule of 4 significant digits, the text in
// QString batches of 32 768 characters (Latin-1 for the CSV, whose texts are
// all ASCII here, UTF-8 for the HTML) and the bytes through QSaveFile, as the
// program writes. The locale is pinned (dd.MM.yyyy HH:mm:ss, point as
// decimal mark), so both sides write the same texts. Before timing, each pair
// writes its files at both sizes and compares them byte for byte: "same bytes"
// when they are equal, otherwise the first difference and exit code 1.
// Prints ours, the baseline, the ratio at both sizes and the growth.
#include "shared/TimeReporter.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "graph_windows/ExportModel.h"
#include "graph_windows/ExportWriters.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Locale.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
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

const ExportCellFacts kFacts{UnitDesc(UR_MeterPerSec, UP_Milli), false, false, 1};
const UnitDesc kDataUnit(UR_InchPerSec, UP_None);
const UnitDesc kSpeedUnit(UR_RPM, UP_None);

bool WriteOurs(bool html, int count, const QString& path)
{
    ExportModel model;
    model.FillFromValues(Values().data(), count, kFacts, kDataUnit, kSpeedUnit, nullptr);
    return html ? WriteExportHtml(model, {}, path) : WriteExportCsv(model, {}, path);
}

// The program's number rule for 4 digits (small values not as exponents):
// decimals 4 - (e + 1) for 1 <= |v| < 1e7 and 4 below 1, where e is the decimal
// exponent; from 1e7 on a mantissa with an exponent that is a multiple of 3.
// Trailing zeros are cut.
char* Number4(char* out, char* end, double v)
{
    if (v == 0.0) {
        *out = '0';
        return out + 1;
    }
    const int e = int(std::floor(std::log10(std::fabs(v))));
    int p = 0;
    int decimals = 4;
    if (e >= 7) {
        p = e / 3 * 3;
        decimals = std::max(0, 4 - (e - p + 1));
        v /= std::pow(10.0, p);
    } else if (e >= 0) {
        decimals = std::max(0, 3 - e);
    }
    char* last = std::to_chars(out, end, v, std::chars_format::fixed, decimals).ptr;
    if (decimals > 0) {
        while (last[-1] == '0')
            --last;
        if (last[-1] == '.')
            --last;
    }
    if (p != 0)
        last += std::snprintf(last, size_t(end - last), "e+%02d", p);
    return last;
}

// The date as the pinned locale shows it; milliseconds 0 are written "0".
char* Date(char* out, char* end, const StatValue& v)
{
    SYSTEMTIME st;
    FileTimeToSystemTime(v.GetFileTime(), st);
    const int n = st.wMilliseconds == 0
                      ? std::snprintf(out, size_t(end - out), "%02u.%02u.%u %02u:%02u:%02u.0", st.wDay, st.wMonth,
                                      st.wYear, st.wHour, st.wMinute, st.wSecond)
                      : std::snprintf(out, size_t(end - out), "%02u.%02u.%u %02u:%02u:%02u.%03u", st.wDay,
                                      st.wMonth, st.wYear, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return out + n;
}

bool WriteBaseline(bool html, int count, const QString& path)
{
    double factor = 1.0;
    double offset = 0.0;
    double speedFactor = 1.0;
    double speedOffset = 0.0;
    GetUnitConversion(kFacts.unit, kDataUnit, factor, offset);
    GetUnitConversion(UnitDesc(UR_Hz, UP_None), kSpeedUnit, speedFactor, speedOffset);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString batch;
    const auto flush = [&] {
        file.write(html ? batch.toUtf8() : batch.toLatin1());
        batch.truncate(0);
    };
    if (html) {
        batch += QLatin1String("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
                               "<title>Export</title>\r\n</head>\r\n\r\n<body>\r\n"
                               "<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse; "
                               "font-family: Trebuchet MS, Helvetica, sans-serif;\">\r\n<tr>\r\n"
                               "<th>Date/Time</th>\r\n<th>Amplitude[in/s RMS]</th>\r\n<th>Speed[RPM]</th>\r\n"
                               "</tr>\r\n");
    } else {
        batch += QLatin1String("Date/Time; Amplitude[in/s RMS]; Speed[RPM]\r\n");
    }
    const char* const open = html ? "<tr>\r\n<td>" : "";
    const char* const between = html ? "</td>\r\n<td>" : "; ";
    const char* const close = html ? "</td>\r\n</tr>\r\n" : "\r\n";
    char line[256];
    char* const end = line + sizeof line;
    for (int i = 0; i < count; ++i) {
        const StatValue& v = Values()[size_t(i)];
        char* out = std::copy(open, open + std::strlen(open), line);
        out = Date(out, end, v);
        out = std::copy(between, between + std::strlen(between), out);
        out = Number4(out, end, v.Value * factor + offset);
        out = std::copy(between, between + std::strlen(between), out);
        out = Number4(out, end, v.SpeedHz * speedFactor + speedOffset);
        out = std::copy(close, close + std::strlen(close), out);
        batch += QLatin1String(line, out - line);
        if (batch.size() >= 32768)
            flush();
    }
    if (html)
        batch += QLatin1String("</table>\r\n</body>\r\n</html>\r\n");
    flush();
    return file.commit();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes both files of one pair and compares them; false (with the first
// difference printed) when they differ.
bool SameBytes(bool html, int count)
{
    const QString ours = Dir().filePath(QStringLiteral("check-ours"));
    const QString base = Dir().filePath(QStringLiteral("check-baseline"));
    const char* what = html ? "HTML" : "CSV";
    if (!WriteOurs(html, count, ours) || !WriteBaseline(html, count, base)) {
        std::printf("%s of %d values: write failed\n", what, count);
        return false;
    }
    const QByteArray a = ReadAll(ours);
    const QByteArray b = ReadAll(base);
    if (a == b && !a.isEmpty()) {
        std::printf("%s of %d values: same bytes (%lld)\n", what, count, static_cast<long long>(a.size()));
        return true;
    }
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    std::printf("%s of %d values: the files differ at byte %lld (ours %lld bytes, baseline %lld)\n"
                "ours:     %s\nbaseline: %s\n",
                what, count, static_cast<long long>(at), static_cast<long long>(a.size()),
                static_cast<long long>(b.size()), a.mid(from, 80).toStdString().c_str(),
                b.mid(from, 80).toStdString().c_str());
    return false;
}

void Run(benchmark::State& state, bool html, bool (*write)(bool, int, const QString&))
{
    const QString path = Dir().filePath(html ? QStringLiteral("values.html") : QStringLiteral("values.csv"));
    for (auto _ : state) {
        if (!write(html, int(state.range(0)), path)) {
            state.SkipWithError("write failed");
            return;
        }
    }
}

void BM_ExportCsv(benchmark::State& state) { Run(state, false, WriteOurs); }
void BM_BaselineCsv(benchmark::State& state) { Run(state, false, WriteBaseline); }
void BM_ExportHtml(benchmark::State& state) { Run(state, true, WriteOurs); }
void BM_BaselineHtml(benchmark::State& state) { Run(state, true, WriteBaseline); }

BENCHMARK(BM_ExportCsv)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineCsv)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportHtml)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineHtml)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const platform::LocaleInfo locale; // dd.MM.yyyy, HH:mm:ss, "." and ","
    platform::SetLocaleOverride(&locale);
    ReloadNumberSeparators();
    benchmark::Initialize(&argc, argv);
    bool same = true;
    for (const bool html : {false, true}) {
        for (const int count : {kValues, 10 * kValues})
            same = SameBytes(html, count) && same;
    }
    if (!same)
        return 1;
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "CSV of 100 000 values", "BM_ExportCsv", "BM_BaselineCsv", kValues,
                    "ratio within 2, growth linear");
    PrintComparison(reporter, "HTML of 100 000 values", "BM_ExportHtml", "BM_BaselineHtml", kValues,
                    "ratio within 2, growth linear");
    benchmark::Shutdown();
    return 0;
}
