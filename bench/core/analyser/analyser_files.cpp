// The analyser formats against plain byte copies of the same data:
// - a script of 1,000 and 10,000 measurement definitions written through the
//   record writer and loaded by the script loader, against one QFile write and one
//   QFile read of the same bytes (goal: within 3x); prints the system calls the
//   file stream made;
// - the record index of a data file of 10,000 and 100,000 static records, against
//   one sequential read of the file (goal: within 3x);
// - an online-unit configuration of 1,000 and 10,000 entries written into the
//   20 MiB memory block, against a memcpy of as many bytes (goal: within 20x).
// Prints ours, the baseline, the ratio at both sizes and the growth.
#include "shared/TimeReporter.h"

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/K23CellConfig.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/ProjectFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace k6200;

namespace {

constexpr int kDefinitions = 1000; // and 10x
constexpr int kRecords = 10000;    // and 10x
constexpr uint32_t kBlock = 20 * 1024 * 1024;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::vector<MeasItem> MakeItems(int count)
{
    std::vector<MeasItem> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
            v[size_t(i)].SetItemNumber(uint32_t(i + 1));
            v[size_t(i)].InitLevel(i % 50 == 0 ? 2 : 3);
            if (i % 50 != 0) {
                MeasParams p;
                p.SetType(uint32_t(1 + i % 25));
                v[size_t(i)].SetParams(p);
        }
    }
    return v;
}

std::vector<MeasItem>& Items(int count)
{
    static std::map<int, std::vector<MeasItem>> items;
    auto& v = items[count];
    if (v.empty())
        v = MakeItems(count);
    return v;
}

// The project of count definitions: "p<count>" in the folder.
QString ProjectName(int count) { return QStringLiteral("p%1").arg(count); }

QString ScriptFolder()
{
    return Folder().path();
}

QString ScriptPath(int count)
{
    return ScriptFolder() + QLatin1Char('/') + ProjectName(count) + QStringLiteral("/script");
}

uint64_t g_scriptCalls = 0;

bool WriteScriptFile(const QString& path, int count)
{
    QDir().mkpath(QFileInfo(path).path());
    StreamFile f;
    if (!f.OpenWrite(path))
        return false;
    const uint8_t head[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    if (!f.Write(head, 8))
        return false;
    for (MeasItem& item : Items(count))
        if (!item.Write(f))
            return false;
    const bool ok = f.Close();
    g_scriptCalls = f.SystemCalls();
    return ok;
}

void ScriptRecords(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = ScriptPath(count);
    for (auto _ : state) {
        if (!WriteScriptFile(path, count))
            state.SkipWithError("write failed");
        ProjectAnalyser project;
        if (project.Load(ScriptFolder(), ProjectName(count)) != 0 || project.Items.size() != size_t(count))
            state.SkipWithError("load failed");
    }
    state.counters["write_calls"] = double(g_scriptCalls);
}

void ScriptBytes(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = ScriptPath(count);
    if (!QFile::exists(path) && !WriteScriptFile(path, count)) {
        state.SkipWithError("write failed");
        return;
    }
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    in.close();
    const QString copy = ScriptFolder() + QStringLiteral("/copy%1").arg(count);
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

// A data file of records static records, in a folder of its own.
QString DataFile(int records)
{
    static std::map<int, QString> paths;
    QString& path = paths[records];
    if (path.isEmpty()) {
        const QString folder = Folder().path() + QStringLiteral("/data%1").arg(records);
        QDir().mkpath(folder);
        const QString p = DataFilePath(3, folder);
        QByteArray bytes(records * (131 + 8), '\0');
        for (int i = 0; i < records; ++i) {
            uint8_t* r = reinterpret_cast<uint8_t*>(bytes.data()) + size_t(i) * 139;
            PutU32(r, 3);
            PutU64(r + 4, 133594596000000000ULL + uint64_t(i) * 600000000ULL);
            PutF64(r + 131, i * 0.5);
        }
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        path = p;
    }
    return path;
}

void IndexRecords(benchmark::State& state)
{
    MeasParams stat;
    const std::array<uint8_t, RecordIndexEntry::kChannelBlockSize> channels{};
    uint64_t calls = 0;
    const int records = int(state.range(0));
    const QString file = DataFile(records);
    // One index reopened, as a data buffer keeps it: the entries keep their storage.
    RecordIndex index;
    for (auto _ : state) {
        StreamFile f;
        f.OpenRead(file);
        if (!LoadRecordIndex(f, stat, channels, 3, index) || index.Entries.size() != size_t(records))
            state.SkipWithError("index failed");
        calls = f.SystemCalls();
    }
    state.counters["read_calls"] = double(calls);
}

void IndexBytes(benchmark::State& state)
{
    const int records = int(state.range(0));
    const QString file = DataFile(records);
    for (auto _ : state) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        if (bytes.size() != records * 139)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
}

std::vector<uint8_t>& Block()
{
    static std::vector<uint8_t> block(kBlock);
    return block;
}

K23CellConfig& Config(int entries)
{
    static std::map<int, std::unique_ptr<K23CellConfig>> configs;
    auto& config = configs[entries];
    if (!config) {
        config = std::make_unique<K23CellConfig>();
        config->AllocateArrays(entries);
        for (int i = 0; i < entries; ++i)
            config->Entries[i].Item = Items(entries)[size_t(i)];
    }
    return *config;
}

// The bytes a configuration of the given entries takes in the block.
int64_t ConfigBytesOf(int entries)
{
    StreamMem mem(Block().data(), kBlock);
    Config(entries).Write(mem);
    return mem.Tell();
}

void ConfigRecords(benchmark::State& state)
{
    K23CellConfig& config = Config(int(state.range(0)));
    for (auto _ : state) {
        StreamMem mem(Block().data(), kBlock);
        if (config.Write(mem) != 0)
            state.SkipWithError("write failed");
    }
}

void ConfigBytes(benchmark::State& state)
{
    const int64_t bytes = ConfigBytesOf(int(state.range(0)));
    std::vector<uint8_t> source(Block().begin(), Block().begin() + bytes);
    for (auto _ : state) {
        std::memcpy(Block().data(), source.data(), source.size());
        benchmark::DoNotOptimize(Block().data());
    }
}

BENCHMARK(ScriptRecords)->Arg(kDefinitions)->Arg(kDefinitions * 10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScriptBytes)->Arg(kDefinitions)->Arg(kDefinitions * 10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(IndexRecords)->Arg(kRecords)->Arg(kRecords * 10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(IndexBytes)->Arg(kRecords)->Arg(kRecords * 10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ConfigRecords)->Arg(kDefinitions)->Arg(kDefinitions * 10)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ConfigBytes)->Arg(kDefinitions)->Arg(kDefinitions * 10)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "script of definitions, records against bytes, definitions", "ScriptRecords",
                    "ScriptBytes", kDefinitions, "ratio within 3");
    PrintComparison(reporter, "record index against one read, static records", "IndexRecords", "IndexBytes",
                    kRecords, "ratio within 3");
    PrintComparison(reporter, "unit configuration against memcpy, entries", "ConfigRecords", "ConfigBytes",
                    kDefinitions, "ratio within 20");
    // The loader reads the same way: one pass over the larger script counts its calls.
    StreamFile script;
    uint64_t readCalls = 0;
    if (script.OpenRead(ScriptPath(kDefinitions * 10))) {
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
