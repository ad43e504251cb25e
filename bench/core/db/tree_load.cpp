// Loading a plant tree from an SQLite file (rows read, branches built and
// linked, cells built and attached) against a bare SELECT of the same rows
// through the SQLite C API on a connection with the same settings, at 1 011
// branches with 10 000 cells and at 10 000 branches with 100 000 cells; and the
// memory the loaded tree holds at both sizes (goal: at most 2 KB per cell); and
// the peak resident memory of opening each plant in a process of its own (the
// open loads the tree) against what the loaded tree itself holds (goal: the
// open's peak growth within 2x the tree's memory).

#include "shared/TimeReporter.h"
#include "shared/PlantFile.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "db/TreeLoader.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/GraphView.h"
#include "model/TreeParams.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <malloc.h>
#include <string>

namespace {

constexpr int kPointsPerMachine = 100;

// One plant per size, by cell count.
struct Plant
{
    int machines;
    int cells;
    QString path;
};
Plant g_plants[] = {{10, 10000, {}}, {99, 100000, {}}}; // 1 011 and 10 000 branches

const QString& PathOf(std::int64_t cells)
{
    for (const Plant& plant : g_plants) {
        if (plant.cells == cells)
            return plant.path;
    }
    static const QString none;
    return none;
}

// kB values of /proc/self/status.
long StatusKb(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QTextStream in(&file);
    const QString prefix = QString::fromLatin1(key) + QLatin1Char(':');
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(QLatin1Char(' ')).first().toLong();
    }
    return -1;
}

// Every branch carries one band, as real plants often do.
QString BandsText()
{
    BandsXml bands;
    BandXml* band = bands.BandVect.AddNew();
    band->guid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    band->name = QStringLiteral("1x");
    return bands.ToText();
}

double Since(std::chrono::steady_clock::time_point& start)
{
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

struct LoadResult
{
    double stepMs[3] = {}; // read branches, build, read and attach the cells
    int branchRows = 0;
    int cellRows = 0;
    size_t branchesInTree = 0;
    size_t cellsInTree = 0;
};

// The open sequence's four steps, with the ranges it gives them.
bool LoadTree(DB_SQLite& db, LoadResult& result)
{
    auto start = std::chrono::steady_clock::now();
    TreeItemRec* branchRows = nullptr;
    if (!db.ReadBranches(branchRows, result.branchRows, nullptr, 0, 20))
        return false;
    result.stepMs[0] = Since(start);
    TreeIdMap map;
    const bool built = BuildBranchTree(db, branchRows, result.branchRows, map, nullptr, 20, 40);
    delete[] branchRows;
    if (!built)
        return false;
    result.stepMs[1] = Since(start);
    if (!LoadCells(db, map, nullptr, 40, 80))
        return false;
    result.stepMs[2] = Since(start);
    result.branchesInTree = map.size();
    result.cellsInTree = 0;
    for (const auto& entry : map) {
        for (const I_DB_TreeItem* child : entry.second->GetChildren())
            result.cellsInTree += child->GetItemClass() == kItemClassCell ? 1 : 0;
    }
    return true;
}

// Steps every row of the loader's two SELECTs as it runs them (the branches
// in its order, the cells in the table's own, which the loader sorts as it
// attaches them) and touches each column.
std::int64_t RawSelect(sqlite3* raw)
{
    static const char* const kQueries[] = {
        "SELECT ID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, Stopped, IcoId, Labels, Bands, "
        "IgnrInhBands, Groups, XmlParams, Modified FROM Tbl_Tree ORDER BY ID, SortId, Parent;",
        "SELECT ID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, LastMeasured, "
        "IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, GraphView, Labels, Bands, Limits, "
        "IgnrInhBands, XmlParams FROM Tbl_Cell;"};
    std::int64_t sum = 0;
    for (const char* sql : kQueries) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_TEXT:
                    sqlite3_column_text16(stmt, i);
                    sum += sqlite3_column_bytes16(stmt, i);
                    break;
                case SQLITE_BLOB:
                    sum += static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i))[0];
                    sum += sqlite3_column_bytes(stmt, i);
                    break;
                case SQLITE_FLOAT:
                    sum += static_cast<std::int64_t>(sqlite3_column_double(stmt, i));
                    break;
                default:
                    sum += sqlite3_column_int(stmt, i);
                    break;
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    return sum;
}

void BM_RawSelect(benchmark::State& state)
{
    sqlite3* raw = nullptr;
    sqlite3_open16(PathOf(state.range(0)).utf16(), &raw);
    // The back end's connection settings, so that both sort their rows alike.
    sqlite3_exec(raw, "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL; PRAGMA temp_store=MEMORY;", nullptr,
                 nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawSelect(raw));
    sqlite3_close(raw);
}
BENCHMARK(BM_RawSelect)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TreeLoad(benchmark::State& state)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(PathOf(state.range(0)));
    int code = 0;
    if (!db.Open(code, false, nullptr)) {
        state.SkipWithError("cannot open the plant file");
        return;
    }
    LoadResult result;
    for (auto _ : state) {
        if (!LoadTree(db, result)) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        db.FreeTree();
        state.ResumeTiming();
    }
    state.counters["branches"] = double(result.branchesInTree);
    state.counters["cells"] = double(result.cellsInTree);
    db.Close();
}
BENCHMARK(BM_TreeLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening loads the tree once; that tree is freed and its pages given back,
// so that the second load's growth is what one tree keeps.
bool PrintTreeMemory(const QString& path, long& treeKb)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(path);
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return false;
    db.FreeTree();
    malloc_trim(0);
    const long rssBefore = StatusKb("VmRSS");
    const std::size_t heapBefore = mallinfo2().uordblks;
    LoadResult result;
    if (!LoadTree(db, result))
        return false;
    // The row arrays are freed by now; give their pages back to see what the tree itself keeps.
    malloc_trim(0);
    const long rssTree = StatusKb("VmRSS");
    const std::size_t heapTree = mallinfo2().uordblks;
    const double cells = result.cellsInTree ? double(result.cellsInTree) : 1.0;
    std::printf("rows read: %d branches; in the tree: %zu branches, %zu cells\n", result.branchRows,
                result.branchesInTree, result.cellsInTree);
    std::printf("steps: read branches %.0f ms, build %.0f ms, read and attach cells %.0f ms\n", result.stepMs[0],
                result.stepMs[1], result.stepMs[2]);
    std::printf("VmRSS without a tree %ld kB, with the tree %ld kB: +%ld kB, %.0f bytes per cell with its share "
                "of the branches (goal: at most 2048)\n",
                rssBefore, rssTree, rssTree - rssBefore, double(rssTree - rssBefore) * 1024.0 / cells);
    // The heap bytes in use, without what freed rows leave in partly used pages.
    std::printf("heap in use: +%zu kB, %.0f bytes per cell with its share of the branches\n",
                (heapTree - heapBefore) / 1024, double(heapTree - heapBefore) / cells);
    treeKb = rssTree - rssBefore;
    db.FreeTree();
    db.Close();
    return true;
}

// The child's side: opens the plant as the programs do (the open loads the tree)
// and prints its resident memory before and its high-water mark after.
int OpenForPeak(const QString& path)
{
    const long before = StatusKb("VmRSS");
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(path);
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return 1;
    std::printf("%ld %ld\n", before, StatusKb("VmHWM"));
    db.Close();
    return 0;
}

// Runs the child of OpenForPeak; peak growth in kB, or -1.
long OpenPeakKb(const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-peak"), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
    return figures.size() == 2 ? figures[1].trimmed().toLong() - figures[0].toLong() : -1;
}

// The median of the repetitions when there were several, else the one run.
double MedianTime(const TimeReporter& reporter, const std::string& name, long long size)
{
    const auto median = reporter.times.find(name + "/" + std::to_string(size) + "_median");
    return median != reporter.times.end() ? median->second : reporter.Time(name, size);
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--open-peak")
        return OpenForPeak(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    for (Plant& plant : g_plants) {
        plant.path = dir.filePath(QStringLiteral("plant%1.wqd").arg(plant.cells));
        if (!dir.isValid() ||
            !MakeBenchPlantFile(plant.path, plant.machines, kPointsPerMachine, plant.cells, BandsText())) {
            std::fprintf(stderr, "cannot write the plant file\n");
            return 1;
        }
    }

    // Memory first, so that the peak reflects this load and not the benchmark runs.
    for (const Plant& plant : g_plants) {
        long treeKb = 0;
        if (!PrintTreeMemory(plant.path, treeKb))
            return 1;
        const long peakKb = OpenPeakKb(plant.path);
        std::printf("open of %d cells in a process of its own: peak resident growth %ld kB, the loaded tree %ld kB, "
                    "ratio %.2f (goal: within 2)\n",
                    plant.cells, peakKb, treeKb, treeKb > 0 ? double(peakKb) / double(treeKb) : 0.0);
    }

    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    BenchComparison c{"tree load against a bare SELECT of its rows, 10 000 cells"};
    c.ours = MedianTime(reporter, "BM_TreeLoad", 10000);
    c.baseline = MedianTime(reporter, "BM_RawSelect", 10000);
    c.ours10 = MedianTime(reporter, "BM_TreeLoad", 100000);
    c.baseline10 = MedianTime(reporter, "BM_RawSelect", 100000);
    c.goal = "ratio within 3";
    PrintComparison(c);
    return 0;
}
