// A drop of 100 plant-tree cells on a graph page (payload decoding, cell
// collection, the two-column grid and one graph window per cell) against
// creating the same 100 placeholder graph windows at rectangles worked out
// beforehand: the drop's own work should stay within 1.2 times the windows'.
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

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kCells = 100;
const QSize kPageSize(1200, 900);

// A point with 100 wideband cells; no database, so every graph is a placeholder.
struct Plant
{
    std::unique_ptr<CBranch> point{new CBranch(nullptr, nullptr, kBranchMeasPoint1D)};
    std::vector<I_DB_TreeItem*> items;
    std::vector<CDataCell*> cells;

    Plant()
    {
        for (int i = 0; i < kCells; ++i) {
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
    Plant plant;
    const std::uint16_t format = DragFormatRegistry::GetClipboardFormatId(kDragFormatTreeLB);
    const std::uint32_t handle = DragHandles::Add(&plant.items);
    const QByteArray bytes = EncodePayload(TreeLBPayload{0, handle, kCells});
    for (auto _ : state) {
        CTab page(QStringLiteral("Drop"), nullptr, 1);
        page.resize(kPageSize);
        benchmark::DoNotOptimize(page.Drop(format, bytes, kDropEffectLink, QPoint(10, 10)));
    }
    DragHandles::Remove(handle);
}
BENCHMARK(BM_DropOfCells)->Unit(benchmark::kMillisecond);

void BM_PlacedWindows(benchmark::State& state)
{
    Plant plant;
    const std::vector<PxRect> rects = TwoColumnGrid(kCells, PxRect{0, 0, kPageSize.width(), kPageSize.height()});
    for (auto _ : state) {
        CTab page(QStringLiteral("Placed"), nullptr, 1);
        page.resize(kPageSize);
        for (int i = 0; i < kCells; ++i) {
            CPageGraphWnd* window = nullptr;
            page.AddGraphForCell(plant.cells[size_t(i)], &window, rects[size_t(i)].ToQRect());
        }
        benchmark::DoNotOptimize(page.GetWindows().size());
    }
}
BENCHMARK(BM_PlacedWindows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DragFormatRegistry::RegisterDragFormats();
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto drop = reporter.times.find("BM_DropOfCells");
    const auto placed = reporter.times.find("BM_PlacedWindows");
    if (drop != reporter.times.end() && placed != reporter.times.end() && placed->second > 0) {
        std::printf("drop of %d cells: %.3f ms, the same windows placed: %.3f ms, drop / placed: %.2f (goal 1.2)\n",
                    kCells, drop->second, placed->second, drop->second / placed->second);
    }
    return 0;
}
