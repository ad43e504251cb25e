// Expanding a whole plant tree in the tree list's row model, against the least any
// expansion must do: one depth-first walk into a vector of rows. Prints the ratio of
// the two at 10 000 and 50 000 items (goal: within 5x, the same at both sizes).
#include "shared/TimeReporter.h"
#include "app/controls/TreeRowModel.h"

#include "desktop/app/controls/TreeFixture.h"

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

BENCHMARK(BM_ExpandAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorOfRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    BenchComparison c{"ExpandAll against a vector of rows, 10 000 items"};
    c.ours = reporter.Time("BM_ExpandAll", 10000);
    c.baseline = reporter.Time("BM_VectorOfRows", 10000);
    c.ours10 = reporter.Time("BM_ExpandAll", 100000);
    c.baseline10 = reporter.Time("BM_VectorOfRows", 100000);
    c.unit = "us";
    c.goal = "ratio <= 5";
    PrintComparison(c);
    benchmark::Shutdown();
    return 0;
}
