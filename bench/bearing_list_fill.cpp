// Filling the user bearing dialog's list with 100 000 bearings (factors, stable
// sort) against a bare std::stable_sort of the same names (goal within 3x).
#include "TimeReporter.h"

#include "tree/BearingLibraryRules.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBearings = 100000;

// A fixed seed gives the same list on every run, so times can be compared between runs.
std::vector<BearingRec> MakeBearings()
{
    std::vector<BearingRec> list(kBearings);
    std::uint32_t seed = 7;
    for (int i = 0; i < kBearings; ++i) {
        // Unsigned arithmetic wraps at 2^32 by definition, which this generator relies on.
        seed = seed * 1103515245u + 12345u;
        BearingRec& b = list[std::size_t(i)];
        // The low bits of such a generator repeat quickly, so they are shifted out. The first seed
        // becomes 3429651764, which gives the name 47077-0. Names may occur twice, so the sort
        // also meets equal keys.
        b.Name = QStringLiteral("%1-%2").arg((seed >> 8) % 50000).arg(i % 7);
        b.NB = 7 + i % 13;
        b.BD = 4.0 + (i % 997) * 0.013;
        b.PD = 30.0 + (i % 991) * 0.07;
        b.CA = i % 40;
        b.Ver = i % 10 == 0;
    }
    return list;
}

const std::vector<BearingRec>& Bearings()
{
    static const std::vector<BearingRec> list = MakeBearings();
    return list;
}

void BM_FillBearingList(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // PrepareBearingList works on the list in place, so each iteration needs a fresh unsorted
        // copy. The copy is made with the clock stopped.
        std::vector<BearingRec> list = Bearings();
        state.ResumeTiming();
        PrepareBearingList(list, nullptr);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_StableSortNames(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Only the names are sorted here, without the factors or the rest of the record, so the
        // ratio shows what the dialog's preparation adds.
        std::vector<QString> names;
        names.reserve(Bearings().size());
        for (const BearingRec& b : Bearings())
            names.push_back(b.Name);
        state.ResumeTiming();
        std::stable_sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}

BENCHMARK(BM_StableSortNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBearingList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.times["BM_FillBearingList"];
    const double sort = reporter.times["BM_StableSortNames"];
    // Both times are 0.0 when missing, so this also guards the division.
    if (ours > 0.0 && sort > 0.0) {
        std::printf("\n%d bearings:\n", kBearings);
        std::printf("  list fill (sort + factors): %.1f ms\n", ours);
        std::printf("  std::stable_sort of names:  %.1f ms\n", sort);
        std::printf("  ratio: %.2fx (goal within 3x)\n", ours / sort);
    }
    return 0;
}
