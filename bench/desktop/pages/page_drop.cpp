// A drop of 10 and of 100 plant-tree cells on a graph page (payload decoding,
// cell collection, the two-column grid and one graph window per cell), and the
// same placeholder graph windows created at rectangles worked out beforehand,
// each against a bare QWidget page of the same size given one bare child
// QWidget per cell at the same rectangles. Prints ours, the baseline, the
// ratio at both sizes and the growth; the drop's own work should stay within
// 1.2 times the placed windows'.
#include "shared/TimeReporter.h"

#include "app/controls/DragFormats.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/CellMeasDef.h"
#include "pages/PageGraphWnd.h"
#include "pages/PageLayouts.h"
#include "pages/Tab.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kCells = 10;
const QSize kPageSize(1200, 900);

// A point with count wideband cells; no database, so every graph is a placeholder.
struct Plant
{
    std::unique_ptr<CBranch> point{new CBranch(nullptr, nullptr, kBranchMeasPoint1D)};
    std::vector<I_DB_TreeItem*> items;
    std::vector<CDataCell*> cells;

    explicit Plant(int count)
    {
        for (int i = 0; i < count; ++i) {
            CDataCell* cell = CreateDataCell(DCK_Wideband, nullptr, point.get());
            cell->ID = 100 + i;
            point->AddChild(cell);
            items.push_back(cell);
            cells.push_back(cell);
        }
    }
};

void BM_DropOfCells(benchmark::State& state)
{
    const int count = int(state.range(0));
    Plant plant(count);
    const std::uint16_t format = DragFormatRegistry::GetClipboardFormatId(kDragFormatTreeLB);
    const std::uint32_t handle = DragHandles::Add(&plant.items);
    const QByteArray bytes = EncodePayload(TreeLBPayload{0, handle, count});
    for (auto _ : state) {
        CTab page(QStringLiteral("Drop"), nullptr, 1);
        page.resize(kPageSize);
        benchmark::DoNotOptimize(page.Drop(format, bytes, kDropEffectLink, QPoint(10, 10)));
    }
    DragHandles::Remove(handle);
}
BENCHMARK(BM_DropOfCells)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond);

void BM_PlacedWindows(benchmark::State& state)
{
    const int count = int(state.range(0));
    Plant plant(count);
    const std::vector<PxRect> rects = TwoColumnGrid(count, PxRect{0, 0, kPageSize.width(), kPageSize.height()});
    for (auto _ : state) {
        CTab page(QStringLiteral("Placed"), nullptr, 1);
        page.resize(kPageSize);
        for (int i = 0; i < count; ++i) {
            CPageGraphWnd* window = nullptr;
            page.AddGraphForCell(plant.cells[size_t(i)], &window, rects[size_t(i)].ToQRect());
        }
        benchmark::DoNotOptimize(page.GetWindows().size());
    }
}
BENCHMARK(BM_PlacedWindows)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond);

void BM_BareWidgets(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<QRect> rects;
    for (const PxRect& r : TwoColumnGrid(count, PxRect{0, 0, kPageSize.width(), kPageSize.height()}))
        rects.push_back(r.ToQRect());
    for (auto _ : state) {
        QWidget page;
        page.resize(kPageSize);
        for (const QRect& r : rects) {
            auto* child = new QWidget(&page);
            child->setGeometry(r);
        }
        benchmark::DoNotOptimize(page.children().size());
    }
}
BENCHMARK(BM_BareWidgets)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DragFormatRegistry::RegisterDragFormats();
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "drop of 10 cells vs bare QWidget children", "BM_DropOfCells", "BM_BareWidgets",
                    kCells);
    PrintComparison(reporter, "10 graph windows placed vs bare QWidget children", "BM_PlacedWindows",
                    "BM_BareWidgets", kCells);
    // The drop's own work beside the windows it makes, at 100 cells.
    const double drop = reporter.Time("BM_DropOfCells", 10 * kCells);
    const double placed = reporter.Time("BM_PlacedWindows", 10 * kCells);
    if (drop > 0.0 && placed > 0.0)
        std::printf("drop of 100 cells / the same windows placed: %.2f (goal 1.2)\n", drop / placed);
    return 0;
}
