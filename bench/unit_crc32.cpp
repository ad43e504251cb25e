// The unit channels' CRC-32 over 20 MiB against zlib's crc32 of the same bytes
// (the same CRC; goal: within 1.5x). Prints both and the ratio of the times.
#include "TimeReporter.h"

#include "online/UnitCrc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Fills the buffer on the first call and returns the same one afterwards, so both sides and the
// final check work on equal input.
const std::vector<uint8_t>& Bytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(20u << 20);
        // A fixed seed gives the same bytes on every run. The unsigned product wraps modulo 2^32,
        // and the first byte comes out as 211.
        uint32_t x = 12345;
        for (uint8_t& v : b) {
            x = x * 1103515245u + 12345u;
            // The top byte is taken because the low bits of such a generator repeat after very
            // short periods.
            v = uint8_t(x >> 24);
        }
        return b;
    }();
    return bytes;
}

void Ours(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeUnitCrc32(Bytes().data(), Bytes().size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes().size()));
}

void Zlib(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, Bytes().data(), uInt(Bytes().size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes().size()));
}

// The fixed count adds "/iterations:20" to the name, and main looks the runs up by exactly that.
BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Zlib)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Computed again because the benchmarks discard their results. The exit code rests on this
    // comparison alone, even when a filter leaves no times to print.
    const uint32_t a = ComputeUnitCrc32(Bytes().data(), Bytes().size());
    const uint32_t b = uint32_t(crc32(0L, Bytes().data(), uInt(Bytes().size())));
    const auto ours = reporter.times.find("Ours/iterations:20");
    const auto base = reporter.times.find("Zlib/iterations:20");
    if (ours != reporter.times.end() && base != reporter.times.end() && base->second > 0)
        std::printf("crc32 20 MiB: ours %.3f ms, zlib %.3f ms, ours/zlib %.2f (goal 1.5); values %s\n", ours->second,
                    base->second, ours->second / base->second, a == b ? "equal" : "DIFFER");
    benchmark::Shutdown();
    return a == b ? 0 : 1;
}
