// The unit channels' CRC-32 over 2 MiB and 20 MiB against zlib's crc32 of the
// same bytes (the same CRC; goal: within 1.5x). Prints both, the ratio and the
// growth.
#include "shared/TimeReporter.h"

#include "online/UnitCrc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const std::vector<uint8_t>& Bytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(20u << 20);
        uint32_t x = 12345;
        for (uint8_t& v : b) {
            x = x * 1103515245u + 12345u;
            v = uint8_t(x >> 24);
        }
        return b;
    }();
    return bytes;
}

// The first range(0) MiB of the bytes.
void Ours(benchmark::State& state)
{
    const size_t size = size_t(state.range(0)) << 20;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeUnitCrc32(Bytes().data(), size));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void Zlib(benchmark::State& state)
{
    const size_t size = size_t(state.range(0)) << 20;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, Bytes().data(), uInt(size)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

BENCHMARK(Ours)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Zlib)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const uint32_t a = ComputeUnitCrc32(Bytes().data(), Bytes().size());
    const uint32_t b = uint32_t(crc32(0L, Bytes().data(), uInt(Bytes().size())));
    PrintComparison(reporter, "crc32 of 2 MiB against zlib", "Ours", "Zlib", 2, "ratio within 1.5");
    std::printf("crc32 20 MiB values %s\n", a == b ? "equal" : "DIFFER");
    benchmark::Shutdown();
    return a == b ? 0 : 1;
}
