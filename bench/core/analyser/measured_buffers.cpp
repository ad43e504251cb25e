// Selecting measured records of an analyser item against reading their bytes
// plainly, and naming route items against joining their names unshortened.
//   Time: SelectRecord + Derive of one waveform of 209,715 and 2,097,152 samples
//         (18.9 MB) against reading the same bytes into memory and one memcpy
//         (goal 2x).
//   Static: SelectRecord of each of 10,000 and 100,000 static records in index
//         order against one pass over the same records in the file's bytes,
//         read into memory beforehand (goal 3x).
//   Names: MakeRouteItemName of 1,000 and 10,000 items six levels deep, at most
//         15 characters, against walking up the parents and joining the same
//         names (printed).
// Each prints ours, the baseline, the ratio at both sizes and the growth.
#include "shared/TimeReporter.h"

#include "analyser/RouteItemName.h"
#include "analyser/k6200/DataBufferKinds.h"
#include "model/TreeItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace k6200;

namespace {

constexpr uint32_t kSamples = 2097152;   // the 10x side; 1x is a tenth
// Integer division drops the .2 of 209,715.2, so ten times this is 2,097,150 and not kSamples.
// Code that looks up the large side has to use kSamples itself, as main does for the waveform.
constexpr uint32_t kSamples1x = kSamples / 10;
constexpr int kStaticRecords = 10000;    // and 10x
constexpr int kMachines = 1;             // and 10x: 1,000 and 10,000 names

// Points at the QTemporaryDir that lives in main. It has to be set before MakeFiles or a benchmark
// runs, because SizeFolder builds its paths from it.
QTemporaryDir* g_dir = nullptr;

// Each size's files in a folder of its own.
QString SizeFolder(long long size)
{
    // The size alone names the folder: the short waveform goes to "s209715", 10,000 static records
    // to "s10000". The four sizes in use differ, so no folder holds both a waveform and static
    // records.
    const QString folder = g_dir->filePath(QStringLiteral("s%1").arg(size));
    QDir().mkpath(folder);
    return folder;
}

// The offsets are the record's layout in the file, packed without alignment: the count sits at 53
// and the length at 57. The same ticks go in twice, at 4 and at 12. The returned array owns a copy
// of the bytes, since h ends with the function.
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

bool MakeTimeFile(uint32_t samples)
{
    QFile time(SizeFolder(samples) + QStringLiteral("/Data_00002.bin"));
    if (!time.open(QIODevice::WriteOnly))
        return false;
    // Nine bytes a sample: first all the doubles, then one byte for each sample, which stays zero.
    // For 2,097,152 samples the doubles end at 16,777,216 and the block at 18,874,368, which still
    // fits an int.
    QByteArray block(int(9 * samples), 0);
    // The values climb from 0 to 0.999 and start over every 1,000 samples, so sample 1,234 holds
    // 0.234 and both sizes cover the same range.
    for (uint32_t i = 0; i < samples; ++i)
        PutF64(reinterpret_cast<uint8_t*>(block.data()) + 8 * i, double(i % 1000) * 0.001);
    time.write(Header(2, 130000000000000000ull, samples, 9 * samples));
    time.write(block);
    return true;
}

bool MakeStaticFile(int records)
{
    QFile stat(SizeFolder(records) + QStringLiteral("/Data_00001.bin"));
    if (!stat.open(QIODevice::WriteOnly))
        return false;
    QByteArray all;
    for (int i = 0; i < records; ++i) {
        // Ticks grow by 10,000,000 a record, so index order is also time order. The length is 0
        // although eight value bytes follow: the field does not count them, and the step from
        // record to record is the header plus 8.
        all += Header(1, 130000000000000000ull + uint64_t(i) * 10000000ull, 1, 0);
        uint8_t v[8];
        PutF64(v, double(i));
        all += QByteArray(reinterpret_cast<const char*>(v), 8);
    }
    stat.write(all);
    return true;
}

bool MakeFiles()
{
    // The chain stops at the first file that cannot be written. All four are needed, as the
    // benchmarks only read them.
    return MakeTimeFile(kSamples1x) && MakeTimeFile(kSamples) && MakeStaticFile(kStaticRecords) &&
           MakeStaticFile(kStaticRecords * 10);
}

// The type doubles as the item number, so it has to agree with the number that MakeTimeFile or
// MakeStaticFile puts into the header and the file name. Callers declare the item before the
// buffer made from it, so it is destroyed after the buffer.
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
    // Opening and counting run once, outside the timed loop, which leaves selection and derivation
    // as the measured work.
    if (!buffer->Open(SizeFolder(state.range(0))) || buffer->GetRecordCount() != 1) {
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
    const uint32_t n = uint32_t(state.range(0));
    const QString path = SizeFolder(n) + QStringLiteral("/Data_00002.bin");
    // Both vectors are allocated before the loop, so the baseline pays for the file and the copy
    // but not for memory. The file itself is opened anew in each pass.
    std::vector<char> bytes(9 * size_t(n));
    std::vector<double> samples(n);
    for (auto _ : state) {
        std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
        // The header is skipped, then all nine bytes a sample are read. The copy below takes just
        // the first eight of the nine, the doubles: 1,677,720 of 1,887,435 bytes at the small
        // size.
        if (!f || std::fseek(f, RecordHeader::kSize, SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            state.SkipWithError("read failed");
        if (f)
            std::fclose(f);
        std::memcpy(samples.data(), bytes.data(), 8 * size_t(n));
        benchmark::DoNotOptimize(samples.data());
    }
}

void StaticSelect(benchmark::State& state)
{
    auto item = Definition(Stat);
    auto buffer = DataBuffer::CreateDataBuffer(item.get());
    if (!buffer->Open(SizeFolder(state.range(0))) || buffer->GetRecordCount() != unsigned(state.range(0))) {
        state.SkipWithError("no static records");
        return;
    }
    // The cast is unchecked and rests on the definition above being of type Stat. Value belongs to
    // the record selected last, so it has to be read after SelectRecord(i) and before the next
    // call.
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

// The records as the file holds them (header, then the value), read into memory
// once: the pass takes each record's value in place, as the buffer's index does.
void StaticPass(benchmark::State& state)
{
    const int records = int(state.range(0));
    QFile file(SizeFolder(records) + QStringLiteral("/Data_00001.bin"));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const qsizetype stride = RecordHeader::kSize + 8;
    // This also catches a file that did not open: readAll then gives an empty array, whose size 0
    // differs from the expected one.
    if (bytes.size() != stride * records) {
        state.SkipWithError("no static records");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        for (qsizetype at = 0; at + stride <= bytes.size(); at += stride) {
            double value = 0;
            // Copied rather than read through a double pointer, because nothing aligns the value
            // inside the byte array.
            std::memcpy(&value, bytes.constData() + at + RecordHeader::kSize, 8);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The parent is a plain pointer that Node does not own. Tree keeps all nodes alive together, so
// walking up from a leaf is valid as long as the tree exists.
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

// Six levels: a plant, its machines, 10 points each, 10 measurements each... down
// to 1,000 leaves a machine.
struct Tree
{
    // Owns every node. Growing the vector moves the unique_ptrs but not the nodes, so top, leaves
    // and the parent pointers stay valid while the tree is built. One machine gives 2 + 1 + 10 +
    // 100 + 1,000 = 1,113 nodes.
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Node*> leaves;
    Node* top = nullptr;

    explicit Tree(int machines)
    {
        nodes.push_back(std::make_unique<Node>(QStringLiteral("Site"), nullptr));
        top = nodes.back().get();
        nodes.push_back(std::make_unique<Node>(QStringLiteral("Power plant north"), top));
        Node* plant = nodes.back().get();
        for (int a = 0; a < machines; ++a) {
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

// Builds a tree on the first request for its size and keeps it for the rest of the run. Both name
// benchmarks thus work on the same nodes, and they call this before their loops so that building
// is not timed.
Tree& TheTree(int machines)
{
    static std::map<int, std::unique_ptr<Tree>> trees;
    auto& tree = trees[machines];
    if (!tree)
        tree = std::make_unique<Tree>(machines);
    return *tree;
}

void NamesShortened(benchmark::State& state)
{
    const Tree& tree = TheTree(int(state.range(0)));
    for (auto _ : state) {
        qsizetype total = 0;
        for (Node* leaf : tree.leaves)
            total += MakeRouteItemName(leaf, tree.top, 15).size();
        benchmark::DoNotOptimize(total);
    }
}

void NamesJoined(benchmark::State& state)
{
    const Tree& tree = TheTree(int(state.range(0)));
    for (auto _ : state) {
        qsizetype total = 0;
        for (Node* leaf : tree.leaves) {
            QStringList names;
            // Stops below the top, so "Site" is left out and five names remain, the leaf's first.
            for (const I_TreeItem* at = leaf; at && at != tree.top; at = at->GetParent())
                names.append(at->GetName());
            QString joined;
            // Runs backwards to put the outermost name first, and adds no slash after the leaf at
            // index 0. The first leaf gives "Power plant north/Cooling pump 0/Motor bearing
            // 0/Direction 0/Velocity 0", 71 characters.
            for (qsizetype i = names.size() - 1; i >= 0; --i)
                joined += names[i] + (i ? QStringLiteral("/") : QString());
            total += joined.size();
        }
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

// The two sides of a pair share sizes and iterations. The function names and sizes are also the
// keys main uses to look up the times, so a rename or a new size has to be made there too.
BENCHMARK(TimeSelect)->Arg(kSamples1x)->Arg(kSamples)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(TimeBytes)->Arg(kSamples1x)->Arg(kSamples)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StaticSelect)->Arg(kStaticRecords)->Arg(kStaticRecords * 10)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StaticPass)->Arg(kStaticRecords)->Arg(kStaticRecords * 10)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(NamesShortened)->Arg(kMachines)->Arg(kMachines * 10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NamesJoined)->Arg(kMachines)->Arg(kMachines * 10)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    // The directory outlives all benchmark runs and is deleted with its files when main returns.
    g_dir = &dir;
    if (!MakeFiles()) {
        std::printf("cannot write the data files\n");
        return 1;
    }
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The waveform's 10x side is the 2,097,152 samples of the goal; its 1x a tenth.
    BenchComparison time{"time waveform selected against read and memcpy, 209 715 samples"};
    // Filled by hand because the large side is not ten times the small one; the comparisons below
    // pass just their small size.
    time.ours = reporter.Time("TimeSelect", kSamples1x);
    time.baseline = reporter.Time("TimeBytes", kSamples1x);
    time.ours10 = reporter.Time("TimeSelect", kSamples);
    time.baseline10 = reporter.Time("TimeBytes", kSamples);
    time.goal = "ratio within 2";
    PrintComparison(time);
    PrintComparison(reporter, "static records selected against a plain pass, records", "StaticSelect", "StaticPass",
                    kStaticRecords, "ratio within 3");
    PrintComparison(reporter, "route names shortened against joined, 1 000 items a machine, machines",
                    "NamesShortened", "NamesJoined", kMachines);
    benchmark::Shutdown();
    return 0;
}
