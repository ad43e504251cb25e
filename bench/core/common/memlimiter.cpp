// Bookkeeping of the memory limiter: n providers (10 000 and 100 000), each
// iteration n stores (or n copies) from 1 and from 8 threads. Stores declare
// blocks of 2.5 GiB / n, so trims pass the 1000 MiB threshold at the same rate
// at both sizes, while the block handed over is 16 bytes: the numbers are those
// of the limiter and its locks, not of the heap.
//
// The baseline does the least the design asks of every store: the limiter's
// lock, then the holder's own recursive lock, a use stamp, an intrusive LRU
// list and a running total, with the same trim rule, each freed holder under
// its own lock. Holders are separate objects of a provider's size, as
// providers are. Goal: BM_Store/releaseThread:0 from one thread within 1.5x.
#include "shared/TimeReporter.h"

#include "common/MemLimiter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr long long kSmall = 10000;
constexpr std::int64_t kDeclaredTotal = 10000LL * 256 * 1024;

int DeclaredSize(long long providers)
{
    return int(kDeclaredTotal / providers);
}

class BenchProvider : public IFreeAbleMemory
{
};

using Pool = std::vector<std::unique_ptr<BenchProvider>>;

Pool& Providers(long long n)
{
    static std::mutex lock;
    static std::map<long long, Pool> pools;
    std::lock_guard guard(lock);
    Pool& pool = pools[n];
    if (pool.empty()) {
        StartMemoryLimiter();
        for (long long i = 0; i < n; ++i)
            pool.push_back(std::make_unique<BenchProvider>());
    }
    return pool;
}

// Spreads each thread's picks over all holders, so threads meet on the same ones.
struct Picker
{
    std::uint32_t state;
    std::uint32_t Next(long long n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % std::uint32_t(n);
    }
};

Picker ThreadPicker(const benchmark::State& state)
{
    return Picker{static_cast<std::uint32_t>(state.thread_index()) * 7919u + 1u};
}

// A store: replaces a provider's block (often after a trim dropped it) and may trim.
// Second argument 1: replaced blocks go to the release thread, as in the program;
// 0: freed at once.
void BM_Store(benchmark::State& state)
{
    const long long n = state.range(0);
    const bool releaseThread = state.range(1) != 0;
    Pool& pool = Providers(n);
    if (state.thread_index() == 0 && releaseThread)
        StartDelayedMemoryRelease();
    Picker pick = ThreadPicker(state);
    const int declared = DeclaredSize(n);
    for (auto _ : state) {
        for (long long i = 0; i < n; ++i)
            pool[pick.Next(n)]->SetMemory(std::malloc(16), declared);
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (state.thread_index() == 0) {
        if (releaseThread)
            DeleteDelayedMemoryRelease();
        for (auto& p : pool)
            p->FreeMemory();
    }
}

// A use: copies a held 64-byte block, which restamps the provider.
void BM_Copy(benchmark::State& state)
{
    const long long n = state.range(0);
    Pool& pool = Providers(n);
    if (state.thread_index() == 0) {
        for (auto& p : pool)
            p->SetMemory(std::malloc(64), 64);
    }
    Picker pick = ThreadPicker(state);
    for (auto _ : state) {
        for (long long i = 0; i < n; ++i) {
            void* copy = nullptr;
            int size = 0;
            benchmark::DoNotOptimize(pool[pick.Next(n)]->CopyMemory(copy, size));
            std::free(copy);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (state.thread_index() == 0) {
        for (auto& p : pool)
            p->FreeMemory();
    }
}

struct BareHolder
{
    virtual ~BareHolder() = default;
    std::recursive_mutex lock;
    BareHolder* newer = nullptr;
    BareHolder* older = nullptr;
    bool listed = false;
    void* block = nullptr;
    std::int64_t size = 0;
    std::uint64_t stamp = 0;
};

struct BareLimiter
{
    explicit BareLimiter(long long n)
    {
        for (long long i = 0; i < n; ++i)
            holders.push_back(std::make_unique<BareHolder>());
    }
    ~BareLimiter()
    {
        for (auto& h : holders)
            std::free(h->block);
    }

    std::recursive_mutex lock;
    BareHolder* newest = nullptr;
    BareHolder* oldest = nullptr;
    std::int64_t total = 0;
    std::uint64_t counter = 0;
    std::vector<std::unique_ptr<BareHolder>> holders;

    // Under the limiter's lock and the holder's.
    void Unlink(BareHolder& h)
    {
        (h.newer ? h.newer->older : newest) = h.older;
        (h.older ? h.older->newer : oldest) = h.newer;
        h.newer = h.older = nullptr;
        h.listed = false;
    }
    void ToFront(BareHolder& h)
    {
        if (h.listed)
            Unlink(h);
        h.older = newest;
        (newest ? newest->newer : oldest) = &h;
        newest = &h;
        h.listed = true;
        h.stamp = counter++;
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
        std::lock_guard own(h.lock);
        Drop(h);
        h.block = block;
        h.size = size;
        total += size;
        ToFront(h);
        if (total > kMemTrimThreshold) {
            while (oldest && total > kMemTrimTarget) {
                BareHolder& o = *oldest;
                std::lock_guard other(o.lock);
                Drop(o);
            }
        }
    }
    // The copy under the holder's lock, the use recorded under the limiter's.
    bool Copy(BareHolder& h, void*& out, int& bytes)
    {
        {
            std::lock_guard own(h.lock);
            if (!h.block)
                return false;
            out = std::malloc(std::size_t(h.size));
            std::memcpy(out, h.block, std::size_t(h.size));
            bytes = int(h.size);
        }
        std::lock_guard guard(lock);
        if (h.listed && newest != &h)
            ToFront(h);
        else
            h.stamp = counter++;
        return true;
    }
};

BareLimiter& Bare(long long n)
{
    static std::mutex lock;
    static std::map<long long, std::unique_ptr<BareLimiter>> limiters;
    std::lock_guard guard(lock);
    auto& limiter = limiters[n];
    if (!limiter)
        limiter = std::make_unique<BareLimiter>(n);
    return *limiter;
}

void BM_BareStore(benchmark::State& state)
{
    const long long n = state.range(0);
    BareLimiter& bare = Bare(n);
    Picker pick = ThreadPicker(state);
    const int declared = DeclaredSize(n);
    for (auto _ : state) {
        for (long long i = 0; i < n; ++i)
            bare.Store(*bare.holders[pick.Next(n)], std::malloc(16), declared);
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (state.thread_index() == 0) {
        std::lock_guard guard(bare.lock);
        for (auto& h : bare.holders) {
            std::lock_guard own(h->lock);
            bare.Drop(*h);
        }
    }
}

void BM_BareCopy(benchmark::State& state)
{
    const long long n = state.range(0);
    BareLimiter& bare = Bare(n);
    if (state.thread_index() == 0) {
        for (auto& h : bare.holders)
            bare.Store(*h, std::malloc(64), 64);
    }
    Picker pick = ThreadPicker(state);
    for (auto _ : state) {
        for (long long i = 0; i < n; ++i) {
            void* copy = nullptr;
            int size = 0;
            benchmark::DoNotOptimize(bare.Copy(*bare.holders[pick.Next(n)], copy, size));
            std::free(copy);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (state.thread_index() == 0) {
        std::lock_guard guard(bare.lock);
        for (auto& h : bare.holders) {
            std::lock_guard own(h->lock);
            bare.Drop(*h);
        }
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(kSmall)->Arg(kSmall * 10);
}

void StoreSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"providers", "releaseThread"});
    for (long long release : {0, 1})
        for (long long n : {kSmall, kSmall * 10})
            b->Args({n, release});
}

} // namespace

BENCHMARK(BM_BareStore)->Apply(Sizes)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Store)->Apply(StoreSizes)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopy)->Apply(Sizes)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy)->Apply(Sizes)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names as the library writes them: "BM_Store/providers:10000/releaseThread:0/real_time/threads:1".
    const auto store = [](long long n) {
        return "BM_Store/providers:" + std::to_string(n) + "/releaseThread:0";
    };
    const auto plain = [](const char* name) {
        return [name](long long n) { return std::string(name) + "/" + std::to_string(n); };
    };
    const auto compare = [&](const char* what, const auto& ours, const auto& base, const char* threads,
                             const char* goal) {
        const std::string tail = std::string("/real_time/") + threads;
        BenchComparison c{what};
        c.ours = reporter.Time(ours(kSmall) + tail);
        c.baseline = reporter.Time(base(kSmall) + tail);
        c.ours10 = reporter.Time(ours(kSmall * 10) + tail);
        c.baseline10 = reporter.Time(base(kSmall * 10) + tail);
        c.unit = "us";
        c.goal = goal;
        PrintComparison(c);
    };
    compare("store, 1 thread, 10 000 stores over 10 000 providers", store, plain("BM_BareStore"), "threads:1",
            "1x within 1.5");
    compare("store, 8 threads, 10 000 stores each over 10 000 providers", store, plain("BM_BareStore"), "threads:8",
            nullptr);
    compare("copy, 1 thread, 10 000 copies over 10 000 providers", plain("BM_Copy"), plain("BM_BareCopy"),
            "threads:1", nullptr);
    compare("copy, 8 threads, 10 000 copies each over 10 000 providers", plain("BM_Copy"), plain("BM_BareCopy"),
            "threads:8", nullptr);
    benchmark::Shutdown();
    return 0;
}
