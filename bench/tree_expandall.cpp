// Expanding a whole plant tree in the tree list's row model, against the least any
// expansion must do: one depth-first walk into a vector of rows. Prints the ratio of
// the two at 10 000 and 50 000 items (goal: within 5x, the same at both sizes).
#include "app/controls/TreeRowModel.h"

#include "../tests/app/controls/TreeFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

void WalkShown(I_TreeItem* item, std::vector<I_TreeItem*>& rows)
{
    rows.push_back(item);
    const unsigned count = item->GetChildCount();
    for (unsigned i = 0; i < count; ++i) {
        I_TreeItem* child = item->GetChild(i);
        if (child->IsVisible())
            WalkShown(child, rows);
    }
}

void BM_ExpandAll(benchmark::State& state)
{
    auto root = MakeBigTree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<TreeRowModel>();
        root->SetExpanded(false);
        model->AddItemTree(root.get());
        state.ResumeTiming();
        model->ExpandAll(root.get());
        benchmark::DoNotOptimize(model->RowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

void BM_VectorOfRows(benchmark::State& state)
{
    auto root = MakeBigTree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<I_TreeItem*> rows;
        WalkShown(root.get(), rows);
        benchmark::DoNotOptimize(rows.data());
    }
}

BENCHMARK(BM_ExpandAll)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorOfRows)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Keeps the real time per iteration of every run by name.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* n) {
        const double expand = reporter.times[std::string("BM_ExpandAll/") + n];
        const double vector = reporter.times[std::string("BM_VectorOfRows/") + n];
        return vector > 0 ? expand / vector : 0.0;
    };
    const double r10 = ratio("10000");
    const double r50 = ratio("50000");
    std::printf("ExpandAll / vector of rows: %.2f at 10000 items, %.2f at 50000 items (goal <= 5)\n", r10, r50);
    benchmark::Shutdown();
    return 0;
}
