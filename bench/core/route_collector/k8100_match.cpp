// Matching the 28 measurements of 1,000 collector points against 10,000 plant-tree
// data cells (ten of the collector's kinds per point), against a bare scan of the
// same cell names over 28 names (goal: within 3x). Prints both and the ratio.
#include "shared/TimeReporter.h"

#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/I_Db.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Times two ways of handling the same cells. A single plant, built on first use, holds a tree of
// branches with their cells and a collector machine with a point for each branch, and both
// benchmarks walk it by point number. One asks the collector point to match each cell; the other
// compares each cell's name with a list of names read from point 0. Both count their hits, and
// main then sets the two times side by side.
constexpr int kPoints = 1000;
constexpr int kCellsPerPoint = 10;

class BenchDb : public I_Db
{
public:
    BenchDb() : I_Db(QStringLiteral("bench"), nullptr) {}
    QString GetTypeName() const override { return QStringLiteral("Bench"); }
    QString GetConnectionText() const override { return QString(); }
};

struct Plant
{
    // Declared before root, so destroyed after it: the branches and cells are handed its address.
    // The same order holds for collector and machine.
    BenchDb db;
    std::unique_ptr<CBranch> root;
    // Row p holds the cells to be matched against collector point p.
    std::vector<std::vector<CDataCell*>> cells; // per point
    CK8100Instrument collector;
    std::unique_ptr<CK8100Machine> machine;
    QStringList names;

    Plant()
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        machine = std::make_unique<CK8100Machine>(&collector);
        struct Kind {
            int kind;
            UnitDesc unit;
        };
        const Kind kinds[kCellsPerPoint] = {
            {DCK_Wideband, UnitDesc(UR_MeterPerSec, UP_Milli)}, {DCK_Wideband, UnitDesc(UR_G, UP_None)},
            {DCK_Wideband, UnitDesc(UR_Meter, UP_Micro)},       {DCK_EnvWideband, UnitDesc(UR_G, UP_None)},
            {DCK_DC, UnitDesc(UR_Celsius, UP_None)},            {DCK_Speed, UnitDesc(UR_Hz, UP_None)},
            {DCK_Spec, UnitDesc(UR_MeterPerSec, UP_Milli)},     {DCK_Spec, UnitDesc(UR_G, UP_None)},
            {DCK_Time, UnitDesc(UR_G, UP_None)},                {DCK_EnvSpec, UnitDesc(UR_G, UP_None)},
        };
        // Ten times the points: the first kPoints are the 1x work.
        for (int p = 0; p < 10 * kPoints; ++p) {
            auto* branch = new CBranch(&db, root.get(), kBranchMeasPoint1D);
            root->AddChild(branch);
            std::vector<CDataCell*> row;
            for (const Kind& k : kinds) {
                CDataCell* cell = CreateDataCell(k.kind, &db, branch);
                cell->SetUnit(k.unit);
                // The row's size before the push is the cell's index, so point 0 gets "cell 0 of
                // point 0" to "cell 9 of point 0".
                cell->Name = QStringLiteral("cell %1 of point %2").arg(row.size()).arg(p);
                // The wideband cells differ in band as well as unit: 10 to 1000 for
                // UR_MeterPerSec, 500 to 16000 for UR_G, 10 to 100 for UR_Meter.
                if (k.kind == DCK_Wideband) {
                    cell->SetFmin(k.unit.row == UR_G ? 500.0f : 10.0f);
                    cell->SetBandFmax(k.unit.row == UR_G ? 16000.0f : k.unit.row == UR_Meter ? 100.0f : 1000.0f);
                    cell->SetDetectType(1);
                }
                branch->AddChild(cell);
                row.push_back(cell);
            }
            cells.push_back(row);
            // Requested during setup so that the timed loop's call with the same number does not
            // include creating the point.
            machine->GetOrCreatePoint(p);
        }
        CK8100MeasPoint* first = machine->GetOrCreatePoint(0);
        for (const auto& m : first->Spare)
            names << m->GetDefaultName();
    }
};

Plant& GetPlant()
{
    static Plant plant;
    return plant;
}

void MatchCells(benchmark::State& state)
{
    // Fetched before the timed loop, since the first call builds the whole plant.
    Plant& plant = GetPlant();
    const int points = int(state.range(0));
    for (auto _ : state) {
        int found = 0;
        for (int p = 0; p < points; ++p) {
            CK8100MeasPoint* point = plant.machine->GetOrCreatePoint(p);
            for (CDataCell* cell : plant.cells[size_t(p)])
                found += point->MatchCellToMeas(cell) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
}

void ScanNames(benchmark::State& state)
{
    Plant& plant = GetPlant();
    const int points = int(state.range(0));
    for (auto _ : state) {
        int found = 0;
        // There is no early exit on a hit: with 28 names, 1,000 points cost 10,000 x 28 = 280,000
        // comparisons.
        for (int p = 0; p < points; ++p)
            for (CDataCell* cell : plant.cells[size_t(p)])
                for (const QString& name : plant.names)
                    found += cell->Name == name;
        benchmark::DoNotOptimize(found);
    }
}

// 10 * kPoints is the largest valid argument, as cells has just that many rows and is indexed
// unchecked.
BENCHMARK(MatchCells)->Arg(kPoints)->Arg(10 * kPoints)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ScanNames)->Arg(kPoints)->Arg(10 * kPoints)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The two strings must stay equal to the registered function names, and kPoints to their
    // smaller argument.
    PrintComparison(reporter, "matching 10 000 cells of 1 000 points against a bare name scan", "MatchCells",
                    "ScanNames", kPoints, "ratio within 3");
    benchmark::Shutdown();
    return 0;
}
