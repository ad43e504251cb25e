// Selecting measured records of an analyser item against reading their bytes
// plainly, and naming route items against joining their names unshortened.
//   Time: SelectRecord + Derive of one waveform of 2,097,152 samples (18.9 MB)
//         against reading the same bytes into memory and one memcpy (goal 2x).
//   Static: SelectRecord of each of 100,000 static records in index order against
//         one pass over the index entries (goal 3x).
//   Names: MakeRouteItemName of 10,000 items six levels deep, at most 15
//         characters, against joining the same names (printed).
#include "shared/TimeReporter.h"

#include "analyser/RouteItemName.h"
#include "analyser/k6200/DataBufferKinds.h"
#include "model/TreeItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace k6200;

namespace {

constexpr uint32_t kSamples = 2097152;
constexpr int kStaticRecords = 100000;
constexpr int kItems = 10000;

QTemporaryDir* g_dir = nullptr;

QByteArray Header(uint32_t item, uint64_t ticks, uint32_t count, uint32_t length)
{
    RecordHeader h;
    h.SetU32(0, item);
    h.SetU64(4, ticks);
    h.SetU64(12, ticks);
    h.SetU32(53, count);
    h.SetU32(57, length);
    return QByteArray(reinterpret_cast<const char*>(h.data()), RecordHeader::kSize);
}

bool MakeFiles()
{
    QFile time(g_dir->filePath(QStringLiteral("Data_00002.bin")));
    if (!time.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(int(9 * kSamples), 0);
    for (uint32_t i = 0; i < kSamples; ++i)
        PutF64(reinterpret_cast<uint8_t*>(block.data()) + 8 * i, double(i % 1000) * 0.001);
    time.write(Header(2, 130000000000000000ull, kSamples, 9 * kSamples));
    time.write(block);
    time.close();

    QFile stat(g_dir->filePath(QStringLiteral("Data_00001.bin")));
    if (!stat.open(QIODevice::WriteOnly))
        return false;
    QByteArray all;
    for (int i = 0; i < kStaticRecords; ++i) {
        all += Header(1, 130000000000000000ull + uint64_t(i) * 10000000ull, 1, 0);
        uint8_t v[8];
        PutF64(v, double(i));
        all += QByteArray(reinterpret_cast<const char*>(v), 8);
    }
    stat.write(all);
    return true;
}

std::unique_ptr<MeasItem> Definition(uint32_t type)
{
    auto item = std::make_unique<MeasItem>();
    item->InitLevel(3);
    item->SetItemNumber(type);
    MeasParams params;
    params.SetType(type);
    item->SetParams(params);
    return item;
}

void TimeSelect(benchmark::State& state)
{
    auto item = Definition(Time);
    auto buffer = DataBuffer::CreateDataBuffer(item.get());
    if (!buffer->Open(g_dir->path()) || buffer->GetRecordCount() != 1) {
        state.SkipWithError("no time record");
        return;
    }
    for (auto _ : state) {
        if (!buffer->SelectRecord(0))
            state.SkipWithError("select failed");
        benchmark::DoNotOptimize(buffer->GetMaxValue());
    }
}

void TimeBytes(benchmark::State& state)
{
    const QString path = g_dir->filePath(QStringLiteral("Data_00002.bin"));
    std::vector<char> bytes(9 * size_t(kSamples));
    std::vector<double> samples(kSamples);
    for (auto _ : state) {
        std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!f || std::fseek(f, RecordHeader::kSize, SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            state.SkipWithError("read failed");
        if (f)
            std::fclose(f);
        std::memcpy(samples.data(), bytes.data(), 8 * size_t(kSamples));
        benchmark::DoNotOptimize(samples.data());
    }
}

void StaticSelect(benchmark::State& state)
{
    auto item = Definition(Stat);
    auto buffer = DataBuffer::CreateDataBuffer(item.get());
    if (!buffer->Open(g_dir->path()) || buffer->GetRecordCount() != unsigned(kStaticRecords)) {
        state.SkipWithError("no static records");
        return;
    }
    auto* stat = static_cast<DataBufferStatic*>(buffer.get());
    for (auto _ : state) {
        double sum = 0;
        for (unsigned i = 0; i < buffer->GetRecordCount(); ++i) {
            buffer->SelectRecord(i);
            sum += stat->Value;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void StaticPass(benchmark::State& state)
{
    auto item = Definition(Stat);
    auto buffer = DataBuffer::CreateDataBuffer(item.get());
    buffer->Open(g_dir->path());
    for (auto _ : state) {
        double sum = 0;
        for (const RecordIndexEntry& e : buffer->Index().Entries)
            sum += e.InlineValue(0);
        benchmark::DoNotOptimize(sum);
    }
}

class Node : public I_TreeItem
{
public:
    Node(QString name, Node* parent) : m_name(std::move(name)), m_parent(parent) {}
    QString GetName() const override { return m_name; }
    I_TreeItem* GetParent() const override { return m_parent; }

private:
    QString m_name;
    Node* m_parent;
};

// Six levels: a plant, 10 machines, 10 points each, 10 measurements each... down to 10,000 leaves.
struct Tree
{
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Node*> leaves;
    Node* top = nullptr;

    Tree()
    {
        nodes.push_back(std::make_unique<Node>(QStringLiteral("Site"), nullptr));
        top = nodes.back().get();
        nodes.push_back(std::make_unique<Node>(QStringLiteral("Power plant north"), top));
        Node* plant = nodes.back().get();
        for (int a = 0; a < 10; ++a) {
            nodes.push_back(std::make_unique<Node>(QStringLiteral("Cooling pump %1").arg(a), plant));
            Node* machine = nodes.back().get();
            for (int b = 0; b < 10; ++b) {
                nodes.push_back(std::make_unique<Node>(QStringLiteral("Motor bearing %1").arg(b), machine));
                Node* point = nodes.back().get();
                for (int c = 0; c < 10; ++c) {
                    nodes.push_back(std::make_unique<Node>(QStringLiteral("Direction %1").arg(c), point));
                    Node* dir = nodes.back().get();
                    for (int d = 0; d < 10; ++d) {
                        nodes.push_back(std::make_unique<Node>(QStringLiteral("Velocity %1").arg(d), dir));
                        leaves.push_back(nodes.back().get());
                    }
                }
            }
        }
    }
};

Tree* g_tree = nullptr;

void NamesShortened(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype total = 0;
        for (Node* leaf : g_tree->leaves)
            total += MakeRouteItemName(leaf, g_tree->top, 15).size();
        benchmark::DoNotOptimize(total);
    }
}

void NamesJoined(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype total = 0;
        for (Node* leaf : g_tree->leaves) {
            QStringList names;
            CollectPathNames(leaf, names, g_tree->top);
            QString joined;
            for (qsizetype i = names.size() - 1; i >= 0; --i)
                joined += names[i] + (i ? QStringLiteral("/") : QString());
            total += joined.size();
        }
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

BENCHMARK(TimeSelect)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(TimeBytes)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StaticSelect)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StaticPass)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(NamesShortened)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NamesJoined)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    if (!MakeFiles()) {
        std::printf("cannot write the data files\n");
        return 1;
    }
    Tree tree;
    g_tree = &tree;
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* name;
        const char* ours;
        const char* base;
        double goal; // 0: printed only
    } pairs[] = {
        {"time", "TimeSelect/iterations:10", "TimeBytes/iterations:10", 2},
        {"static", "StaticSelect/iterations:10", "StaticPass/iterations:10", 3},
        {"names", "NamesShortened/iterations:5", "NamesJoined/iterations:5", 0},
    };
    for (const auto& p : pairs) {
        const auto ours = reporter.times.find(p.ours);
        const auto base = reporter.times.find(p.base);
        if (ours == reporter.times.end() || base == reporter.times.end() || base->second <= 0)
            continue;
        std::printf("%-7s ours %9.3f ms, baseline %9.3f ms, ratio %.2f", p.name, ours->second, base->second,
                    ours->second / base->second);
        if (p.goal > 0)
            std::printf(" (goal %.0f)", p.goal);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
