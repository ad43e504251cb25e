// The tree filter's search (name patterns over a whole plant, Filter mode
// marking and hiding) and the tree view's re-application of the visibility,
// for 10 000 and 100 000 items, each against a bare scan of the same names
// (the least a search must do: look at every name once). Prints both sizes:
// the growth must be linear, so the ratio stays the same (goal: within 3x).

#include "shared/TimeReporter.h"

#include "tree/DBTree.h"
#include "tree/TreeFilter.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// A plant of about total items: machines of 10 points with 8 cells each; one
// machine in 50 is called "Pump".
std::unique_ptr<CBranch> MakePlant(int total)
{
    auto root = std::make_unique<CBranch>(nullptr, nullptr, kBranchPlain);
    root->Name = QStringLiteral("Plant");
    int made = 1;
    for (int m = 0; made < total; ++m) {
        auto* machine = new CBranch(nullptr, root.get(), kBranchMachine);
        machine->Name = m % 50 == 0 ? QStringLiteral("Pump %1").arg(m) : QStringLiteral("Machine %1").arg(m);
        root->AddChild(machine);
        ++made;
        for (int p = 0; p < 10 && made < total; ++p) {
            auto* point = new CBranch(nullptr, machine, kBranchMeasPoint1D);
            point->Name = QStringLiteral("Point %1").arg(p);
            machine->AddChild(point);
            ++made;
            for (int c = 0; c < 8 && made < total; ++c, ++made) {
                CDataCell* cell = CreateDataCell(1 + c % 20, nullptr, point);
                cell->Name = QStringLiteral("Cell %1").arg(c);
                point->AddChild(cell);
            }
        }
    }
    return root;
}

int ScanNames(I_DB_TreeItem* item, const QString& pattern)
{
    int found = item->GetName().toLower().contains(pattern) ? 1 : 0;
    for (I_DB_TreeItem* child : item->GetChildren())
        found += ScanNames(child, pattern);
    return found;
}

void BM_BareNameScan(benchmark::State& state)
{
    auto root = MakePlant(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanNames(root.get(), QStringLiteral("pump")));
}

void BM_FilterSearch(benchmark::State& state)
{
    auto root = MakePlant(int(state.range(0)));
    TreeFilter filter(nullptr, 0);
    filter.SetScopeItem(root.get());
    filter.ItemText = QStringLiteral("pump");
    filter.Mode = TreeFilter::SearchBranches;
    for (auto _ : state) {
        TreeFilter::ClearMarks(root.get());
        benchmark::DoNotOptimize(filter.Search(TreeFilter::ModeFilter, nullptr));
    }
}

void BM_ApplyVisibility(benchmark::State& state)
{
    auto root = MakePlant(int(state.range(0)));
    CDBTree tree(root.get(), nullptr);
    tree.ExpandAll(root.get());
    // Every other machine hidden and shown again: two passes that change rows.
    const auto& machines = root->GetChildren();
    for (auto _ : state) {
        for (size_t i = 0; i < machines.size(); i += 2)
            machines[i]->SetVisible(false);
        benchmark::DoNotOptimize(tree.ApplyVisibility(root.get()));
        for (size_t i = 0; i < machines.size(); i += 2)
            machines[i]->SetVisible(true);
        benchmark::DoNotOptimize(tree.ApplyVisibility(root.get()));
    }
}

BENCHMARK(BM_BareNameScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyVisibility)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Baseline of each: the bare scan of the same names.
    for (const char* name : {"BM_FilterSearch", "BM_ApplyVisibility"})
        PrintComparison(reporter, name + 3, name, "BM_BareNameScan", 10000, "ratio within 3");
    benchmark::Shutdown();
    return 0;
}
