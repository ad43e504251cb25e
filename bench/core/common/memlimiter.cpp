// Bookkeeping of the memory limiter: 10 000 providers used from 1 and 8 threads.
// Stores declare 256 KiB blocks (10 000 of them pass the 1000 MiB threshold, so trims
// run throughout) while the block handed over is 16 bytes: the numbers are those of
// the limiter and its locks, not of the heap. BM_BareStore is the baseline:
// one mutex, an LRU list and a running total with the same trim rule (goal:
// BM_Store/releaseThread:0 within 1.5x of it, from 1 and from 8 threads). Prints
// ours, the baseline and their ratio per thread count.
#include "shared/TimeReporter.h"

#include "common/MemLimiter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kProviders = 10000;
constexpr int kDeclared = 256 * 1024;

class BenchProvider : public IFreeAbleMemory
{
};

std::vector<std::unique_ptr<BenchProvider>>& Providers()
{
    static std::vector<std::unique_ptr<BenchProvider>> providers = [] {
        StartMemoryLimiter();
        std::vector<std::unique_ptr<BenchProvider>> made;
        for (int i = 0; i < kProviders; ++i)
            made.push_back(std::make_unique<BenchProvider>());
        return made;
    }();
    return providers;
}

// Spreads each thread's picks over all providers, so threads meet on the same ones.
struct Picker
{
    std::uint32_t state;
    BenchProvider& Next()
    {
        state = state * 1664525u + 1013904223u;
        return *Providers()[(state >> 8) % kProviders];
    }
};

// A store: replaces a provider's block (often after a trim dropped it) and may trim.
// Argument 1: replaced blocks go to the release thread, as in the program; 0: freed at once.
void BM_Store(benchmark::State& state)
{
    const bool releaseThread = state.range(0) != 0;
    if (state.thread_index() == 0 && releaseThread)
        StartDelayedMemoryRelease();
    Picker pick{static_cast<std::uint32_t>(state.thread_index()) * 7919u + 1u};
    for (auto _ : state)
        pick.Next().SetMemory(std::malloc(16), kDeclared);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0 && releaseThread)
        DeleteDelayedMemoryRelease();
}

// A use: copies a held 64-byte block, which restamps the provider.
void BM_Copy(benchmark::State& state)
{
    Picker pick{static_cast<std::uint32_t>(state.thread_index()) * 7919u + 1u};
    if (state.thread_index() == 0) {
        for (auto& p : Providers())
            p->SetMemory(std::malloc(64), 64);
    }
    for (auto _ : state) {
        void* copy = nullptr;
        int size = 0;
        benchmark::DoNotOptimize(pick.Next().CopyMemory(copy, size));
        std::free(copy);
    }
    state.SetItemsProcessed(state.iterations());
}

// The bare bookkeeping with the same trim rule: one mutex, an intrusive list
// of the holders (most recent first) and a running total; a store replaces
// the block, moves the holder to the front and trims from the back.
struct BareHolder
{
    void* block = nullptr;
    std::int64_t size = 0;
    BareHolder* newer = nullptr;
    BareHolder* older = nullptr;
    bool listed = false;
};

struct BareLimiter
{
    std::mutex lock;
    BareHolder* newest = nullptr;
    BareHolder* oldest = nullptr;
    std::int64_t total = 0;
    std::vector<BareHolder> holders = std::vector<BareHolder>(kProviders);

    void Unlink(BareHolder& h)
    {
        (h.newer ? h.newer->older : newest) = h.older;
        (h.older ? h.older->newer : oldest) = h.newer;
        h.newer = h.older = nullptr;
        h.listed = false;
    }
    void Drop(BareHolder& h)
    {
        if (!h.block)
            return;
        Unlink(h);
        std::free(h.block);
        total -= h.size;
        h.block = nullptr;
        h.size = 0;
    }
    void Store(BareHolder& h, void* block, std::int64_t size)
    {
        std::lock_guard guard(lock);
        Drop(h);
        h.block = block;
        h.size = size;
        total += size;
        h.older = newest;
        (newest ? newest->newer : oldest) = &h;
        newest = &h;
        h.listed = true;
        if (total > kMemTrimThreshold) {
            while (oldest && total > kMemTrimTarget)
                Drop(*oldest);
        }
    }
};

BareLimiter& Bare()
{
    static BareLimiter limiter;
    return limiter;
}

void BM_BareStore(benchmark::State& state)
{
    Picker pick{static_cast<std::uint32_t>(state.thread_index()) * 7919u + 1u};
    for (auto _ : state) {
        pick.state = pick.state * 1664525u + 1013904223u;
        Bare().Store(Bare().holders[(pick.state >> 8) % kProviders], std::malloc(16), kDeclared);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_BareStore)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Store)->ArgName("releaseThread")->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Copy)->Threads(1)->Threads(8)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Per store, as the runs' time per iteration.
    auto find = [&](const std::string& prefix, const std::string& threads) {
        for (const auto& [name, time] : reporter.times)
            if (name.rfind(prefix, 0) == 0 && name.size() >= threads.size() &&
                name.compare(name.size() - threads.size(), threads.size(), threads) == 0)
                return time;
        return 0.0;
    };
    for (const char* threads : {"threads:1", "threads:8"}) {
        const double ours = find("BM_Store/releaseThread:0", threads);
        const double bare = find("BM_BareStore", threads);
        if (ours > 0 && bare > 0)
            std::printf("store, %s: ours %.1f ns, bare bookkeeping %.1f ns, ratio %.2f (goal 1.5)\n", threads, ours,
                        bare, ours / bare);
    }
    benchmark::Shutdown();
    return 0;
}
