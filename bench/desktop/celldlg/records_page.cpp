// The stored-records page over one static cell of 1 000 000 values: loading the
// rows (read and stable sort by time) against a raw read plus std::stable_sort
// of the values, and the apply of one edited and one deleted row (read, merge,
// save) against a raw read plus the save of the same array. Prints each pair
// and the ratio (page / raw; goal within 2x).
#include "shared/TimeReporter.h"

#include "celldlg/StoredRecordRows.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 1000000;
constexpr std::int64_t kMinuteTicks = 60LL * 10000000LL;

class PrintingSink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

struct Store
{
    QTemporaryDir dir;
    PrintingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
};

std::vector<StatValue> Values()
{
    std::vector<StatValue> v(kValues);
    const std::int64_t start = kFileTimeEpoch2000 + 7305LL * 86400LL * 10000000LL;
    for (int i = 0; i < kValues; ++i) {
        v[size_t(i)].Time = start + i * kMinuteTicks;
        v[size_t(i)].Value = 2.0 + (i % 977) * 0.001;
        v[size_t(i)].SpeedHz = 24.5;
    }
    return v;
}

bool SaveAll(Store& s)
{
    std::vector<StatValue> values = Values();
    int n = kValues;
    return s.db->SaveStatValues(s.cell, values.data(), n, nullptr, 0.0, 100.0);
}

Store& TheStore()
{
    static Store s;
    if (s.db)
        return s;
    const QString base = s.dir.path();
    QDir().mkpath(base + QStringLiteral("/prog"));
    QDir().mkpath(base + QStringLiteral("/common"));
    platform::SetProgramFolderOverride(base + QStringLiteral("/prog"));
    platform::SetCommonAppDataOverride(base + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    const QString path = base + QStringLiteral("/page.wqd");
    s.db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), &s.sink);
    s.db->CreateDbFile(path);
    s.db->CSqliteDb::Close();
    s.db->SetDbFilePath(path);
    int code = 0;
    s.db->Open(code, false, nullptr);
    s.db->Route_Format = 1;
    auto* root = new CBranch(s.db.get(), nullptr, 0);
    if (!s.db->SaveTreeItem(root)) {
        delete root;
        return s;
    }
    s.cell = CreateDataCell(DCK_Wideband, s.db.get(), root);
    root->AddChild(s.cell);
    s.db->SaveCellRow(s.cell);
    SaveAll(s);
    return s;
}

void PageLoad(benchmark::State& state)
{
    Store& s = TheStore();
    for (auto _ : state) {
        StoredRecordRows rows({s.cell});
        rows.Load();
        if (rows.Count() != kValues)
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows.Rows().data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void RawLoad(benchmark::State& state)
{
    Store& s = TheStore();
    for (auto _ : state) {
        StatValue* values = nullptr;
        int n = 0;
        s.db->ReadAllStatValues(s.cell, values, n, nullptr, 0.0, 0.0);
        std::vector<StatValue> v(values, values + n);
        delete[] values;
        std::stable_sort(v.begin(), v.end(), [](const StatValue& a, const StatValue& b) { return a.Time < b.Time; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void PageApply(benchmark::State& state)
{
    Store& s = TheStore();
    for (auto _ : state) {
        state.PauseTiming();
        SaveAll(s);
        StoredRecordRows rows({s.cell});
        rows.Load();
        StatValue edited = rows.Rows()[500000].value;
        edited.Value = 9;
        rows.ApplyEdit({500000}, edited, 1, false);
        rows.Delete({10});
        state.ResumeTiming();
        bool changed = false;
        if (!rows.ApplyChanges(0, 100, nullptr, changed) || !changed)
            state.SkipWithError("apply failed");
    }
}

void RawApply(benchmark::State& state)
{
    Store& s = TheStore();
    for (auto _ : state) {
        state.PauseTiming();
        SaveAll(s);
        state.ResumeTiming();
        StatValue* values = nullptr;
        int n = 0;
        s.db->ReadAllStatValues(s.cell, values, n, nullptr, 0.0, 0.0);
        std::vector<StatValue> v;
        v.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            if (i != 10)
                v.push_back(values[i]);
        }
        delete[] values;
        v[499999].Value = 9;
        int count = int(v.size());
        if (!s.db->SaveStatValues(s.cell, v.data(), count, nullptr, 0.0, 100.0))
            state.SkipWithError("save failed");
    }
}

} // namespace

BENCHMARK(PageLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RawLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PageApply)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RawApply)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::pair<const char*, const char*> kinds[] = {{"Load", "/iterations:5"}, {"Apply", "/iterations:3"}};
    for (const auto& [kind, suffix] : kinds) {
        const auto page = reporter.times.find(std::string("Page") + kind + suffix);
        const auto raw = reporter.times.find(std::string("Raw") + kind + suffix);
        if (page != reporter.times.end() && raw != reporter.times.end() && raw->second > 0)
            std::printf("%-6s page %8.2f ms, raw %8.2f ms, page/raw %.2f\n", kind, page->second, raw->second,
                        page->second / raw->second);
    }
    TheStore().db.reset();
    benchmark::Shutdown();
    return 0;
}
