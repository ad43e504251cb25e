// Filling and expanding the plant tree view (rows, their heights and the view's
// layout) for 10 000 and 100 000 items, and collecting the cells of a selected
// root, each against a bare walk of the same tree (the least any of them must
// do: visit every item once). Prints both sizes: the growth must be linear, so
// the ratio to the walk stays the same while the walk itself meets the slower
// memory of the larger tree. The expansion, with and without the filling, is
// also held against a plain list view of as many rows laid out by the view
// itself, each row asked for its size (goal: within 2x); both count the page
// faults of a pass (memory the process writes for the first time). Both run
// with the allocator limits the desktop program sets at its start.

#include "shared/TimeReporter.h"

#include "PVX2014/AllocatorLimits.h"
#include "tree/DBTree.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

// A plant of about total items: machines of 10 points with 8 cells each.
std::unique_ptr<CBranch> MakePlant(int total)
{
    auto root = std::make_unique<CBranch>(nullptr, nullptr, kBranchPlain);
    root->Name = QStringLiteral("Plant");
    int made = 1;
    int id = 1;
    for (int m = 0; made < total; ++m) {
        auto* machine = new CBranch(nullptr, root.get(), kBranchMachine);
        machine->Name = QStringLiteral("Machine %1").arg(m);
        machine->ID = ++id;
        root->AddChild(machine);
        ++made;
        for (int p = 0; p < 10 && made < total; ++p) {
            auto* point = new CBranch(nullptr, machine, kBranchMeasPoint1D);
            point->Name = QStringLiteral("Point %1").arg(p);
            point->ID = ++id;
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

// Page faults of the process so far: memory written for the first time costs
// one per page, which the system clears before handing it over.
long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Reaches the view's own layout, which a shown window runs before it paints.
class MeasuredTree : public CDBTree
{
public:
    using CDBTree::CDBTree;
    void Layout() { doItemsLayout(); }
};

void BM_FillAndExpandAll(benchmark::State& state)
{
    auto root = MakePlant(static_cast<int>(state.range(0)));
    const long faults = PageFaults();
    for (auto _ : state) {
        MeasuredTree tree(root.get(), nullptr);
        tree.resize(300, 600);
        tree.ExpandAll(root.get());
        tree.Layout();
        benchmark::DoNotOptimize(tree.Rows().RowCount());
    }
    state.counters["items"] = double(state.range(0));
    state.counters["faults"] = double(PageFaults() - faults) / double(state.iterations());
}

// The filling alone (the alarm states summed and every item closed in one
// walk): the part of the first benchmark that comes before the expansion.
void BM_Fill(benchmark::State& state)
{
    auto root = MakePlant(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MeasuredTree tree(root.get(), nullptr);
        benchmark::DoNotOptimize(tree.Rows().RowCount());
    }
}

// The command alone: the tree is filled and shown (its rows laid out) before
// the clock runs, as it is when the user asks to expand everything.
void BM_ExpandAllShown(benchmark::State& state)
{
    auto root = MakePlant(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<MeasuredTree>(root.get(), nullptr);
        tree->resize(300, 600);
        tree->Layout();
        state.ResumeTiming();
        tree->ExpandAll(root.get());
        tree->Layout();
        benchmark::DoNotOptimize(tree->Rows().RowCount());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

// The list view baselines: as many rows in a plain list view, every row asked
// for its size; once with a delegate that answers a fixed height (the least a
// layout of per-row heights does), once with the rows' names measured by the
// view's own delegate.
class FixedRowHeight : public QStyledItemDelegate
{
public:
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), 18);
    }
};

class PlainList : public QListView
{
public:
    void Layout() { doItemsLayout(); }
};

void NamesInRowOrder(const I_DB_TreeItem* item, QStringList& names)
{
    names.append(item->Name);
    for (const I_DB_TreeItem* child : item->GetChildren())
        NamesInRowOrder(child, names);
}

void BM_ListViewLayout(benchmark::State& state)
{
    const bool fixed = state.range(1) != 0;
    auto root = MakePlant(static_cast<int>(state.range(0)));
    QStringList names;
    NamesInRowOrder(root.get(), names);
    {
        // The first view of the process sets up the style and fonts.
        QStringListModel warm(QStringList{QStringLiteral("warm")});
        PlainList list;
        list.setModel(&warm);
        list.Layout();
        list.setModel(nullptr);
    }
    const long faults = PageFaults();
    for (auto _ : state) {
        QStringListModel rows(names);
        FixedRowHeight delegate;
        PlainList list;
        if (fixed)
            list.setItemDelegate(&delegate);
        list.setModel(&rows);
        list.resize(300, 600);
        list.Layout();
        benchmark::DoNotOptimize(list.model()->rowCount());
        list.setModel(nullptr);
    }
    state.counters["faults"] = double(PageFaults() - faults) / double(state.iterations());
}

void BM_CollectCellsOfRoot(benchmark::State& state)
{
    auto root = MakePlant(static_cast<int>(state.range(0)));
    CDBTree tree(root.get(), nullptr);
    tree.SelectItem(root.get());
    for (auto _ : state) {
        std::vector<CDataCell*> cells;
        tree.GetSelectedDataCells(cells);
        std::vector<I_DB_TreeItem*> items;
        tree.GetSelectionSubtrees(items);
        benchmark::DoNotOptimize(cells.data());
        benchmark::DoNotOptimize(items.data());
    }
}

int CountCells(const I_DB_TreeItem* item)
{
    int cells = item->GetItemClass() == kItemClassCell ? 1 : 0;
    for (const I_DB_TreeItem* child : item->GetChildren())
        cells += CountCells(child);
    return cells;
}

void BM_BareWalk(benchmark::State& state)
{
    auto root = MakePlant(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountCells(root.get()));
}

BENCHMARK(BM_BareWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAndExpandAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAllShown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewLayout)
    ->ArgNames({"items", "fixed"})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectCellsOfRoot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    SetAllocatorLimits();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The drawing settings a new installation has; no icon theme is needed here.
    GetUserSettings().DisplayTreeIcons = 1;
    GetUserSettings().DisplayTreeExtInfo = 0;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_FillAndExpandAll", "BM_CollectCellsOfRoot"})
        PrintComparison(reporter, name + 3, name, "BM_BareWalk", 10000, "linear, the same ratio at both");
    // The list view runs with two arguments, so its names are spelled out.
    struct Against
    {
        const char* what;
        const char* ours;
        const char* rows;
        const char* goal;
    };
    const Against against[] = {
        {"fill, expand all and layout against a list view of fixed rows", "BM_FillAndExpandAll", "fixed:1", "ratio <= 2"},
        {"expand all and layout of a shown tree against a list view of fixed rows", "BM_ExpandAllShown", "fixed:1",
         "ratio <= 2"},
        {"fill, expand all and layout against a list view of the names", "BM_FillAndExpandAll", "fixed:0", nullptr},
    };
    for (const Against& a : against) {
        BenchComparison c{a.what};
        c.ours = reporter.Time(a.ours, 10000);
        c.baseline = reporter.Time(std::string("BM_ListViewLayout/items:10000/") + a.rows);
        c.ours10 = reporter.Time(a.ours, 100000);
        c.baseline10 = reporter.Time(std::string("BM_ListViewLayout/items:100000/") + a.rows);
        c.goal = a.goal;
        PrintComparison(c);
    }
    benchmark::Shutdown();
    return 0;
}
