// Filling and expanding the plant tree view (rows, their heights and the view's
// layout) for 10 000 and 100 000 items, and collecting the cells of a selected
// root, each against a bare walk of the same tree (the least any of them must
// do: visit every item once). Prints both sizes: the growth must be linear, so
// the ratio to the walk stays the same while the walk itself meets the slower
// memory of the larger tree. The expansion is also held against a plain list
// view of as many rows laid out the same way, each row asked for its height
// (goal: within 2x).

#include "TimeReporter.h"

#include "tree/DBTree.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "settings/UserGlobalSettings.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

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
    for (auto _ : state) {
        MeasuredTree tree(root.get(), nullptr);
        tree.resize(300, 600);
        tree.ExpandAll(root.get());
        tree.Layout();
        benchmark::DoNotOptimize(tree.Rows().RowCount());
    }
    state.counters["items"] = double(state.range(0));
}

// The list view baseline: rows of a fixed height, every one asked for it.
class PlainRows : public QAbstractListModel
{
public:
    explicit PlainRows(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex&, int) const override { return {}; }

private:
    int m_rows;
};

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

void BM_ListViewLayout(benchmark::State& state)
{
    for (auto _ : state) {
        PlainRows rows(static_cast<int>(state.range(0)));
        FixedRowHeight delegate;
        PlainList list;
        list.setItemDelegate(&delegate);
        list.setModel(&rows);
        list.resize(300, 600);
        list.Layout();
        benchmark::DoNotOptimize(list.model()->rowCount());
        list.setModel(nullptr);
    }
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
BENCHMARK(BM_ListViewLayout)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectCellsOfRoot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The drawing settings a new installation has; no icon theme is needed here.
    GetUserSettings().DisplayTreeIcons = 1;
    GetUserSettings().DisplayTreeExtInfo = 0;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_FillAndExpandAll", "BM_CollectCellsOfRoot"}) {
        const std::string base(name);
        const auto small = reporter.times.find(base + "/10000");
        const auto large = reporter.times.find(base + "/100000");
        if (small == reporter.times.end() || large == reporter.times.end())
            continue;
        const auto walkSmall = reporter.times.find("BM_BareWalk/10000");
        const auto walkLarge = reporter.times.find("BM_BareWalk/100000");
        const double ratioSmall = walkSmall != reporter.times.end() ? small->second / walkSmall->second : 0.0;
        const double ratioLarge = walkLarge != reporter.times.end() ? large->second / walkLarge->second : 0.0;
        std::printf("%s: %.3f us per item at 10 000, %.3f us per item at 100 000 (growth %.2fx for 10x items); "
                    "%.1fx the bare walk at 10 000, %.1fx at 100 000 (goal: linear, the same ratio at both)\n",
                    name, small->second * 1000.0 / 10000.0, large->second * 1000.0 / 100000.0,
                    large->second / small->second, ratioSmall, ratioLarge);
    }
    for (const char* size : {"10000", "100000"}) {
        const auto ours = reporter.times.find(std::string("BM_FillAndExpandAll/") + size);
        const auto list = reporter.times.find(std::string("BM_ListViewLayout/") + size);
        if (ours != reporter.times.end() && list != reporter.times.end())
            std::printf("expand all and layout at %s items: ours %.2f ms, list view %.2f ms, ratio %.2f "
                        "(goal <= 2)\n",
                        size, ours->second, list->second, ours->second / list->second);
    }
    const auto listSmall = reporter.times.find("BM_ListViewLayout/10000");
    const auto listLarge = reporter.times.find("BM_ListViewLayout/100000");
    if (listSmall != reporter.times.end() && listLarge != reporter.times.end())
        std::printf("list view growth 10 000 -> 100 000 items: %.2fx\n", listLarge->second / listSmall->second);
    benchmark::Shutdown();
    return 0;
}
