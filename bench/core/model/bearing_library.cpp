// Saving and loading a library of 10 000 and of 100 000 bearings against zlib
// compressing and uncompressing the same bytes (12.8 MB at 100 000; goal within
// 1.5x). Prints ours, the baseline, the ratio and the growth.
#include "shared/TimeReporter.h"

#include "model/BearingLibrary.h"

#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kBearings = 100000;

std::vector<BearingLibraryRecord> MakeRecords(int count)
{
    std::vector<BearingLibraryRecord> records;
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        BearingRec b;
        b.Name = QStringLiteral("B%1-%2").arg(6000 + i % 4000).arg(i);
        b.NB = 7 + i % 13;
        b.BD = 4.0 + (i % 997) * 0.013;
        b.PD = 30.0 + (i % 991) * 0.07;
        b.CA = i % 40;
        CalcFTF(b);
        CalcBSF(b);
        CalcBPFO(b);
        CalcBPFI(b);
        records.push_back(BearingToRecord(b));
    }
    return records;
}

// The library of count bearings, made once.
const std::vector<BearingLibraryRecord>& Records(int count)
{
    static std::map<int, std::vector<BearingLibraryRecord>> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, MakeRecords(count)).first;
    return found->second;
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
    const auto& records = Records(int(state.range(0)));
    for (auto _ : state) {
        if (SaveBearingLibrary(records, path) != BLC_Ok || LoadBearingLibrary(read, path) != BLC_Ok) {
            state.SkipWithError("library failed");
            return;
        }
        benchmark::DoNotOptimize(read.data());
    }
}

void BM_ZlibSameBytes(benchmark::State& state)
{
    const auto& records = Records(int(state.range(0)));
    std::vector<std::uint8_t> raw(records.size() * BearingLibraryRecord::kSize);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].WriteTo(raw.data() + i * BearingLibraryRecord::kSize);
    std::vector<Bytef> packed(compressBound(uLong(raw.size())));
    std::vector<Bytef> back(raw.size());
    for (auto _ : state) {
        uLongf packedLength = uLongf(packed.size());
        uLongf backLength = uLongf(back.size());
        if (compress2(packed.data(), &packedLength, raw.data(), uLong(raw.size()), 1) != Z_OK
            || uncompress(back.data(), &backLength, packed.data(), packedLength) != Z_OK) {
            state.SkipWithError("zlib failed");
            return;
        }
        benchmark::DoNotOptimize(back.data());
    }
}

BENCHMARK(BM_ZlibSameBytes)->Arg(kBearings / 10)->Arg(kBearings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndLoadLibrary)->Arg(kBearings / 10)->Arg(kBearings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintComparison(reporter, "save + load of 10 000 bearings against zlib pack + unpack", "BM_SaveAndLoadLibrary",
                    "BM_ZlibSameBytes", kBearings / 10, "ratio within 1.5");
    return 0;
}
