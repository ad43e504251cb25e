// Pasting a copy of one machine with 5 and with 50 measuring points of 10 cells
// with 10 000 stored values each (the copy worker's steps: the subtree with its
// readings, then the reference repair, in one transaction) against bare
// INSERT ... SELECT statements that copy the same rows of the tree, the cells
// and the value blocks. Prints items/s and both sizes (goal: within 3x).

#include "shared/RawSqlite.h"
#include "shared/TimeReporter.h"

#include "tree/TreeCopy.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/StatValue.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kCellsPerPoint = 10;
// Every cell stores this many values, so the small machine has 5 * 10 * 10 000 = 500 000 of them
// and the large one 5 000 000.
constexpr int kValues = 10000;
// The two machines: points at 1x and at 10x.
constexpr int kPoints[] = {5, 50};

// Path of the plant file, set by main before any benchmark runs; each benchmark opens the file
// through a connection of its own.
QString g_path;
// Machine id by its number of points.
std::map<int, int> g_machineId;

// Tree items of one machine as MakePlant builds it: the machine, its points and their cells, so 5
// points give 1 + 5 + 50 = 56 and 50 points give 551. Stored values are not counted.
int Items(int points)
{
    return 1 + points + points * kCellsPerPoint;
}

// Writes both machines to a new file at path and fills g_machineId, which the benchmarks need to
// find their machine again. Returns false if any step fails.
bool MakePlant(const QString& path)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    if (!db.CreateDbFile(path))
        return false;
    // The qualified name picks CSqliteDb's own Close and bypasses any override; the file is then
    // opened again by its path through Open.
    db.CSqliteDb::Close();
    db.SetDbFilePath(path);
    int code = 0;
    if (!db.Open(code, false, nullptr))
        return false;
    // A database the program makes has its alarm levels: without them every
    // level look-up of the copy reads the empty table again.
    if (!db.CreateDefaultSeverities())
        return false;
    auto* root = new CBranch(&db, nullptr, kBranchPlain);
    root->Name = QStringLiteral("Plant");
    if (!root->SaveToDb())
        return false;
    // One buffer for all cells: every element is overwritten before each save, so nothing carries
    // over from the cell before.
    std::vector<StatValue> values(kValues);
    bool ok = true;
    {
        // One transaction spans both machines, since SQLite would otherwise commit every insert by
        // itself. The block ends its life before the tree is freed and the database closed.
        CDbTransaction tr(&db);
        for (int points : kPoints) {
            auto* machine = new CBranch(&db, root, kBranchMachine);
            machine->Name = QStringLiteral("Machine %1").arg(points);
            root->AddChild(machine);
            ok = machine->SaveToDb() && ok;
            // Read only after SaveToDb, because the benchmarks look for this ID in the stored
            // rows.
            g_machineId[points] = machine->ID;
            for (int p = 0; p < points && ok; ++p) {
                auto* point = new CBranch(&db, machine, kBranchMeasPoint1D);
                point->Name = QStringLiteral("Point %1").arg(p);
                machine->AddChild(point);
                ok = point->SaveToDb();
                for (int c = 0; c < kCellsPerPoint && ok; ++c) {
                    CDataCell* cell = CreateDataCell(DCK_Wideband, &db, point);
                    cell->Name = QStringLiteral("Cell %1").arg(c);
                    point->AddChild(cell);
                    ok = cell->SaveToDb();
                    for (int i = 0; i < kValues; ++i) {
                        values[size_t(i)].SetTimeValue(4.0e11 + i * 60000.0);
                        // Repeats every 97 values and is shifted by the cell's number: i = 100 in
                        // cell 2 gives 3 * 0.01 + 2 = 2.03.
                        values[size_t(i)].Value = (i % 97) * 0.01 + c;
                    }
                    int count = kValues;
                    ok = ok && db.SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0);
                }
            }
        }
        // Commit stands first so that it runs whatever ok holds; an earlier failure still makes
        // the result false.
        ok = tr.Commit() && ok;
    }
    db.FreeTree();
    db.Close();
    return ok;
}

// Comma-separated column names of a table without ID, for use in both halves of an INSERT ...
// SELECT. Leaving ID out lets the new rows get their own keys instead of repeating those of the
// source rows. An unknown table yields no rows and so an empty list.
QString Columns(sqlite3* raw, const char* table)
{
    QStringList names;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, (QByteArray("PRAGMA table_info(") + table + ")").constData(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Column 1 of table_info is the column's name. SQLite's text buffer is valid only until
        // the next step, so it is copied into a QString here.
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        if (name != QLatin1String("ID"))
            names << name;
    }
    sqlite3_finalize(stmt);
    return names.join(QLatin1Char(','));
}

void BM_InsertSelect(benchmark::State& state)
{
    const int points = int(state.range(0));
    const int machineId = g_machineId[points];
    sqlite3* raw = nullptr;
    // sqlite3_open16 expects zero-terminated UTF-16 in native byte order, which is what utf16()
    // returns.
    sqlite3_open16(g_path.utf16(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    const QString tree = Columns(raw, "Tbl_Tree");
    const QString cell = Columns(raw, "Tbl_Cell");
    const QString stats = Columns(raw, "Tbl_Cell_Stats");
    const QString pointIds = QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Parent = %1").arg(machineId);
    const QString cells = QStringLiteral("SELECT ID FROM Tbl_Cell WHERE Parent IN (%1)").arg(pointIds);
    // Chained arg() calls fill the lowest-numbered marker left, at every place it occurs, so the
    // column list lands in both halves of the statement and the order of the calls matters.
    const QStringList script{
        QStringLiteral("INSERT INTO Tbl_Tree(%1) SELECT %1 FROM Tbl_Tree WHERE ID = %2 OR ID IN (%3);")
            .arg(tree).arg(machineId).arg(pointIds),
        QStringLiteral("INSERT INTO Tbl_Cell(%1) SELECT %1 FROM Tbl_Cell WHERE ID IN (%2);").arg(cell, cells),
        QStringLiteral("INSERT INTO Tbl_Cell_Stats(%1) SELECT %1 FROM Tbl_Cell_Stats WHERE CellId IN (%2);")
            .arg(stats, cells),
    };
    for (auto _ : state) {
        // The explicit transaction gives the three statements a single commit, as the paste has
        // per pass.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        for (const QString& sql : script)
            sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The library multiplies this by the iterations and divides by the measured time: 56 items in
    // 5 passes taking 2 s give 140 items/s.
    state.counters["items/s"] = benchmark::Counter(double(Items(points)), benchmark::Counter::kIsIterationInvariantRate);
    sqlite3_close(raw);
}
// Each pass leaves its rows in the file, so the fixed iteration count also limits how far the file
// grows.
BENCHMARK(BM_InsertSelect)->Arg(kPoints[0])->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertSelect)->Arg(kPoints[1])->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteCopy(benchmark::State& state)
{
    const int points = int(state.range(0));
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(g_path);
    int code = 0;
    if (!db.Open(code, false, nullptr) || !db.TreeRoot) {
        state.SkipWithError("cannot open the plant file");
        return;
    }
    CBranch* root = db.TreeRoot.Get();
    I_DB_TreeItem* machine = nullptr;
    // The tree was loaded afresh by this connection, so the machine is found by its stored ID
    // among the root's direct children.
    for (I_DB_TreeItem* child : root->GetChildren()) {
        if (child->ID == g_machineId[points])
            machine = child;
    }
    bool ok = machine != nullptr;
    for (auto _ : state) {
        // Copier and map are new in each pass, so the reference repair sees only the items of its
        // own copy.
        TreeCopier copier(&db, nullptr);
        CopyMap map;
        CDbTransaction tr(&db);
        // Fills map, which FixCopiedReferences reads next, so the two calls can't change places;
        // both belong to the transaction committed below. One failed pass keeps ok false for the
        // rest of the run.
        ok = copier.CopyItemTo(root, machine, map, nullptr, true, QString(), 0.0, 100.0) && ok;
        copier.FixCopiedReferences(map, root);
        ok = tr.Commit() && ok;
    }
    if (!ok)
        state.SkipWithError("the copy failed");
    state.counters["items/s"] = benchmark::Counter(double(Items(points)), benchmark::Counter::kIsIterationInvariantRate);
    db.FreeTree();
    db.Close();
}
BENCHMARK(BM_PasteCopy)->Arg(kPoints[0])->Unit(benchmark::kMillisecond)->Iterations(5);
// One pass at 10x copies five million values: a single iteration is measure enough.
BENCHMARK(BM_PasteCopy)->Arg(kPoints[1])->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Deletes the directory with the plant file when main returns, so it has to outlive the
    // benchmarks.
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("plant.wqd"));
    if (!dir.isValid() || !MakePlant(g_path)) {
        std::fprintf(stderr, "cannot write the plant file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "paste copy of a machine of 5 points", "BM_PasteCopy", "BM_InsertSelect", kPoints[0],
                    "ratio <= 3");
    benchmark::Shutdown();
    return 0;
}
