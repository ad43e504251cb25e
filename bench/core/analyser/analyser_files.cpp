// The analyser formats against plain byte copies of the same data:
// - a script of 10,000 measurement definitions written through the record writer
//   and loaded by the script loader, against one QFile write and one QFile read of
//   the same bytes (goal: within 3x); prints the system calls the file stream made;
// - the record index of a data file of 100,000 static records, against one
//   sequential read of the file (goal: within 3x);
// - an online-unit configuration of 10,000 entries written into the 20 MiB memory
//   block, against a memcpy of as many bytes (goal: within 20x).
// Prints each pair and the ratio of the times.
#include "shared/TimeReporter.h"

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/K23CellConfig.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/ProjectFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace k6200;

namespace {

constexpr int kDefinitions = 10000;
constexpr int kRecords = 100000;
constexpr uint32_t kBlock = 20 * 1024 * 1024;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::vector<MeasItem>& Items()
{
    static std::vector<MeasItem> items = [] {
        std::vector<MeasItem> v(kDefinitions);
        for (int i = 0; i < kDefinitions; ++i) {
            v[size_t(i)].SetItemNumber(uint32_t(i + 1));
            v[size_t(i)].InitLevel(i % 50 == 0 ? 2 : 3);
            if (i % 50 != 0) {
                MeasParams p;
                p.SetType(uint32_t(1 + i % 25));
                v[size_t(i)].SetParams(p);
            }
        }
        return v;
    }();
    return items;
}

QString ScriptFolder()
{
    static const QString folder = [] {
        QDir(Folder().path()).mkpath(QStringLiteral("p"));
        return Folder().path();
    }();
    return folder;
}

uint64_t g_scriptCalls = 0;

bool WriteScriptFile(const QString& path)
{
    StreamFile f;
    if (!f.OpenWrite(path))
        return false;
    const uint8_t head[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    if (!f.Write(head, 8))
        return false;
    for (MeasItem& item : Items())
        if (!item.Write(f))
            return false;
    const bool ok = f.Close();
    g_scriptCalls = f.SystemCalls();
    return ok;
}

void ScriptRecords(benchmark::State& state)
{
    const QString path = ScriptFolder() + QStringLiteral("/p/script");
    for (auto _ : state) {
        if (!WriteScriptFile(path))
            state.SkipWithError("write failed");
        ProjectAnalyser project;
        if (project.Load(ScriptFolder(), QStringLiteral("p")) != 0 || project.Items.size() != size_t(kDefinitions))
            state.SkipWithError("load failed");
    }
    state.counters["write_calls"] = double(g_scriptCalls);
}

void ScriptBytes(benchmark::State& state)
{
    const QString path = ScriptFolder() + QStringLiteral("/p/script");
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    in.close();
    const QString copy = ScriptFolder() + QStringLiteral("/copy");
    for (auto _ : state) {
        QFile out(copy);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
        QFile back(copy);
        back.open(QIODevice::ReadOnly);
        const QByteArray read = back.readAll();
        if (read.size() != bytes.size())
            state.SkipWithError("read failed");
    }
}

QString DataFile()
{
    static const QString path = [] {
        const QString p = DataFilePath(3, Folder().path());
        QByteArray bytes(kRecords * (131 + 8), '\0');
        for (int i = 0; i < kRecords; ++i) {
            uint8_t* r = reinterpret_cast<uint8_t*>(bytes.data()) + size_t(i) * 139;
            PutU32(r, 3);
            PutU64(r + 4, 133594596000000000ULL + uint64_t(i) * 600000000ULL);
            PutF64(r + 131, i * 0.5);
        }
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }();
    return path;
}

void IndexRecords(benchmark::State& state)
{
    MeasParams stat;
    const std::array<uint8_t, RecordIndexEntry::kChannelBlockSize> channels{};
    uint64_t calls = 0;
    // One index reopened, as a data buffer keeps it: the entries keep their storage.
    RecordIndex index;
    for (auto _ : state) {
        StreamFile f;
        f.OpenRead(DataFile());
        if (!LoadRecordIndex(f, stat, channels, 3, index) || index.Entries.size() != size_t(kRecords))
            state.SkipWithError("index failed");
        calls = f.SystemCalls();
    }
    state.counters["read_calls"] = double(calls);
}

void IndexBytes(benchmark::State& state)
{
    for (auto _ : state) {
        QFile f(DataFile());
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        if (bytes.size() != kRecords * 139)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
}

std::vector<uint8_t>& Block()
{
    static std::vector<uint8_t> block(kBlock);
    return block;
}

K23CellConfig& Config()
{
    static K23CellConfig config;
    static bool made = false;
    if (!made) {
        made = true;
        config.AllocateArrays(kDefinitions);
        for (int i = 0; i < kDefinitions; ++i)
            config.Entries[i].Item = Items()[size_t(i)];
    }
    return config;
}

int64_t g_configBytes = 0;

void ConfigRecords(benchmark::State& state)
{
    for (auto _ : state) {
        StreamMem mem(Block().data(), kBlock);
        if (Config().Write(mem) != 0)
            state.SkipWithError("write failed");
        g_configBytes = mem.Tell();
    }
}

void ConfigBytes(benchmark::State& state)
{
    if (g_configBytes == 0) {
        StreamMem mem(Block().data(), kBlock);
        Config().Write(mem);
        g_configBytes = mem.Tell();
    }
    std::vector<uint8_t> source(Block().begin(), Block().begin() + g_configBytes);
    for (auto _ : state) {
        std::memcpy(Block().data(), source.data(), source.size());
        benchmark::DoNotOptimize(Block().data());
    }
}

BENCHMARK(ScriptRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScriptBytes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(IndexRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(IndexBytes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ConfigRecords)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ConfigBytes)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* name;
        const char* ours;
        const char* base;
        double goal;
    } pairs[] = {
        {"script", "ScriptRecords/iterations:5", "ScriptBytes/iterations:5", 3},
        {"index", "IndexRecords/iterations:5", "IndexBytes/iterations:5", 3},
        {"config", "ConfigRecords/iterations:10", "ConfigBytes/iterations:10", 20},
    };
    for (const auto& p : pairs) {
        const auto ours = reporter.times.find(p.ours);
        const auto base = reporter.times.find(p.base);
        if (ours != reporter.times.end() && base != reporter.times.end() && base->second > 0)
            std::printf("%-7s records %8.3f ms, bytes %8.3f ms, records/bytes %.2f (goal %.0f)\n", p.name,
                        ours->second, base->second, ours->second / base->second, p.goal);
    }
    // The loader reads the same way: one pass over the script counts its calls.
    StreamFile script;
    uint64_t readCalls = 0;
    if (script.OpenRead(ScriptFolder() + QStringLiteral("/p/script"))) {
        uint8_t head[8];
        script.Read(head, 8);
        MeasItem item;
        while (item.Read(script)) {
        }
        readCalls = script.SystemCalls();
    }
    std::printf("script file stream: %llu system calls for writing, %llu for reading\n",
                (unsigned long long)g_scriptCalls, (unsigned long long)readCalls);
    benchmark::Shutdown();
    return 0;
}
