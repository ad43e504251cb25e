// Filling the user bearing dialog's list with 10 000 and with 100 000 bearings
// (factors, stable sort) against a bare std::stable_sort of the same names (goal
// within 3x). Prints ours, the baseline, the ratio and the growth.
#include "shared/TimeReporter.h"

#include "tree/BearingLibraryRules.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Times PrepareBearingList and a plain stable sort of the same names at two sizes, then prints how
// they compare. Both benchmarks draw on one cached, repeatable set of generated bearings, and copy
// their input while the clock is paused. The reporter must see the runs before the comparison can
// be printed.
constexpr int kBearings = 100000;

std::vector<BearingRec> MakeBearings(int count)
{
    std::vector<BearingRec> list(static_cast<std::size_t>(count));
    std::uint32_t seed = 7;
    for (int i = 0; i < count; ++i) {
        // The fixed seed and unsigned wraparound give the same names on every run, in scattered
        // order, so the sort has work to do.
        seed = seed * 1103515245u + 12345u;
        BearingRec& b = list[std::size_t(i)];
        b.Name = QStringLiteral("%1-%2").arg((seed >> 8) % 50000).arg(i % 7);
        b.NB = 7 + i % 13;
        // BD stays between 4.0 and 16.948 (996 * 0.013 + 4.0), below the smallest PD of 30.0.
        b.BD = 4.0 + (i % 997) * 0.013;
        b.PD = 30.0 + (i % 991) * 0.07;
        b.CA = i % 40;
        b.Ver = i % 10 == 0;
    }
    return list;
}

// The list of count bearings, made once.
const std::vector<BearingRec>& Bearings(int count)
{
    // Map nodes don't move on insertion, so a reference returned for one count stays valid when
    // another is added.
    static std::map<int, std::vector<BearingRec>> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, MakeBearings(count)).first;
    return found->second;
}

void BM_FillBearingList(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy gives each pass the unsorted order; reusing the list would time sorting
        // sorted input.
        std::vector<BearingRec> list = Bearings(int(state.range(0)));
        state.ResumeTiming();
        PrepareBearingList(list, nullptr);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_StableSortNames(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> names;
        const auto& bearings = Bearings(int(state.range(0)));
        names.reserve(bearings.size());
        for (const BearingRec& b : bearings)
            names.push_back(b.Name);
        state.ResumeTiming();
        std::stable_sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}

BENCHMARK(BM_StableSortNames)->Arg(kBearings / 10)->Arg(kBearings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBearingList)->Arg(kBearings / 10)->Arg(kBearings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintComparison(reporter, "list fill of 10 000 bearings against std::stable_sort of the names",
                    "BM_FillBearingList", "BM_StableSortNames", kBearings / 10, "ratio within 3");
    return 0;
}
