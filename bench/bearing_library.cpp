// Saving and loading a library of 100 000 bearings against zlib compressing and
// uncompressing the same 12.8 MB (goal within 1.5x).
#include "TimeReporter.h"

#include "model/BearingLibrary.h"

#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>

namespace {

constexpr int kBearings = 100000;

// Builds the same records on every run, since each field comes from i alone. The moduli 13, 997
// and 991 share no factor, so the same mix of NB, BD and PD does not come back within the list.
std::vector<BearingLibraryRecord> MakeRecords()
{
    std::vector<BearingLibraryRecord> records;
    records.reserve(kBearings);
    for (int i = 0; i < kBearings; ++i) {
        BearingRec b;
        // The running index at the end keeps the names unique: i = 0 gives B6000-0 and i = 4000
        // gives B6000-4000.
        b.Name = QStringLiteral("B%1-%2").arg(6000 + i % 4000).arg(i);
        b.NB = 7 + i % 13;
        b.BD = 4.0 + (i % 997) * 0.013;
        b.PD = 30.0 + (i % 991) * 0.07;
        b.CA = i % 40;
        // These take only the bearing, so the geometry above has to be filled in first, and the
        // record is made last to include their results.
        CalcFTF(b);
        CalcBSF(b);
        CalcBPFO(b);
        CalcBPFI(b);
        records.push_back(BearingToRecord(b));
    }
    return records;
}

const std::vector<BearingLibraryRecord>& Records()
{
    static const std::vector<BearingLibraryRecord> records = MakeRecords();
    return records;
}

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_SaveAndLoadLibrary(benchmark::State& state)
{
    const QString path = Dir().filePath(QStringLiteral("bench.lbr"));
    std::vector<BearingLibraryRecord> read;
    for (auto _ : state) {
        // The load runs only when the save has succeeded. Every iteration writes the same path
        // again.
        if (SaveBearingLibrary(Records(), path) != BLC_Ok || LoadBearingLibrary(read, path) != BLC_Ok) {
            state.SkipWithError("library failed");
            return;
        }
        benchmark::DoNotOptimize(read.data());
    }
}

void BM_ZlibSameBytes(benchmark::State& state)
{
    // One contiguous block with a record every kSize bytes, filled before the loop so that only
    // zlib is timed.
    std::vector<std::uint8_t> raw(Records().size() * BearingLibraryRecord::kSize);
    for (std::size_t i = 0; i < Records().size(); ++i)
        Records()[i].WriteTo(raw.data() + i * BearingLibraryRecord::kSize);
    // compressBound gives the worst-case packed size, so compress2 cannot run out of room even on
    // data that does not shrink.
    std::vector<Bytef> packed(compressBound(uLong(raw.size())));
    std::vector<Bytef> back(raw.size());
    for (auto _ : state) {
        // Both lengths go in as buffer capacity and come back as bytes written, so they are set
        // again in each iteration. Otherwise the last packed size would be taken as the capacity.
        uLongf packedLength = uLongf(packed.size());
        uLongf backLength = uLongf(back.size());
        // Level 1 is zlib's fastest compression, which makes this a demanding baseline.
        if (compress2(packed.data(), &packedLength, raw.data(), uLong(raw.size()), 1) != Z_OK
            || uncompress(back.data(), &backLength, packed.data(), packedLength) != Z_OK) {
            state.SkipWithError("zlib failed");
            return;
        }
        benchmark::DoNotOptimize(back.data());
    }
}

// Registered first on purpose of order: this benchmark builds the shared records before its loop,
// while the other one first asks for them inside its timed loop.
BENCHMARK(BM_ZlibSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndLoadLibrary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Indexing the map yields 0.0 for a benchmark that did not run, and the test below then drops
    // the summary.
    const double ours = reporter.times["BM_SaveAndLoadLibrary"];
    const double zlib = reporter.times["BM_ZlibSameBytes"];
    if (ours > 0.0 && zlib > 0.0) {
        std::printf("\n%d bearings (%.1f MB):\n", kBearings, kBearings * 128 / 1e6);
        std::printf("  save + load:          %.1f ms\n", ours);
        std::printf("  zlib pack + unpack:   %.1f ms\n", zlib);
        std::printf("  ratio: %.2fx (goal within 1.5x)\n", ours / zlib);
    }
    return 0;
}
