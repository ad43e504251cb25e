// The collection-state poll of the database window on a plant file of 10 000
// data cells: the online-lock read and the service query, forced on every
// iteration. Prints the time of one poll (goal: under 5 ms).

#include "RawSqlite.h"
#include "TimeReporter.h"

#include "app/dbwindow/DbNavCommands.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/GraphView.h"
#include "model/TreeParams.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>

namespace {

// Ten machines with 50 points each make 500 points, so the 10 000 cells come to 20 per point.
constexpr int kMachines = 10;
constexpr int kPointsPerMachine = 50;
constexpr int kCells = 10000;

// Filled in by main before the benchmarks run, because a benchmark function receives nothing but
// its state.
QString g_path;

// Writes the plant in two steps. DB_SQLite first creates the file with its tables; then raw SQLite
// inserts the rows, without building an object for each cell. Returns false if any step fails.
bool MakePlantFile(const QString& path)
{
    {
        // The inner scope makes sure that this connection is gone before the raw one opens the
        // same file.
        DB_SQLite db(QStringLiteral("bench"), nullptr);
        if (!db.CreateDbFile(path))
            return false;
        db.CSqliteDb::Close();
        db.SetDbFilePath(path);
        int code = 0;
        if (!db.Open(code, false, nullptr))
            return false;
        db.Close();
    }
    // The default texts are made once and bound to every row, so all branches share one parameter
    // text and all cells another.
    const QString treeParams = XmlTreeParams().ToText();
    const QString viewText = GraphView().ToText();
    const QString cellParams = XmlCellParams().ToText();
    sqlite3* raw = nullptr;
    if (sqlite3_open16(path.utf16(), &raw) != SQLITE_OK)
        return false;
    // One transaction around all rows. Without it SQLite would commit each of more than 10 000
    // inserts by itself, which is far slower.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* tree = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, "
                       "Stopped, IcoId, Bands, IgnrInhBands, XmlParams, Modified) "
                       "VALUES(?, ?, ?, ?, ?, 25.0, 1.0, 1.0, 0, 0, '', '', ?, 5000000.0)",
                       -1, &tree, nullptr);
    sqlite3_stmt* cell = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO Tbl_Cell(ID, Name, Parent, SortId, DataType, SubType, MeasConditions, Modified, "
                       "DbFlags, LastMeasured, IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, GraphView, "
                       "Labels, Bands, Limits, IgnrInhBands, XmlParams) "
                       "VALUES(?, ?, ?, ?, ?, 0, ?, 5000000.0, 1, 5000000.0, 1, 0, 1, 2, -1, ?, '', '', '', '', ?)",
                       -1, &cell, nullptr);
    // A statement that failed to prepare is null. The flag then starts as false and keeps every
    // later Step from running.
    bool ok = tree && cell;
    // Binds one branch row and inserts it. Parameter numbers start at 1 and follow the question
    // marks in the statement. After a first failure no further row is inserted, since ok is tested
    // before Step.
    auto addBranch = [&](int id, int parent, int sortId, int type, const QString& name) {
        sqlite3_bind_int(tree, 1, id);
        BindText(tree, 2, name);
        sqlite3_bind_int(tree, 3, parent);
        sqlite3_bind_int(tree, 4, sortId);
        sqlite3_bind_int(tree, 5, type);
        BindText(tree, 6, treeParams);
        ok = ok && Step(tree);
    };
    addBranch(1, 0, 0, kBranchPlain, QStringLiteral("Plant"));
    // The root has taken 1. The numbers then run on through each machine and its points: the first
    // machine is 2, its points are 3 to 52, and the second machine is 53.
    int id = 2;
    std::vector<int> points;
    for (int m = 0; m < kMachines; ++m) {
        const int machine = id++;
        addBranch(machine, 1, (m + 1) * 1000, kBranchMachine, QStringLiteral("Machine %1").arg(m));
        for (int p = 0; p < kPointsPerMachine; ++p) {
            // The number must be recorded before the next line raises it, as the cells use these
            // entries as their parents.
            points.push_back(id);
            addBranch(id++, machine, (p + 1) * 1000, kBranchMeasPoint1D, QStringLiteral("Point %1").arg(p));
        }
    }
    // All bytes stay zero except the first, which the loop sets to the kind of the cell.
    std::array<unsigned char, kMeasConditionsSize> conditions{};
    for (int c = 0; c < kCells; ++c) {
        // Kinds run from 1 to 20 and repeat. Since 500 points is a multiple of 20, all cells under
        // one point have the same kind.
        const int kind = 1 + c % 20;
        conditions[0] = static_cast<unsigned char>(kind);
        sqlite3_bind_int(cell, 1, c + 1);
        BindText(cell, 2, QStringLiteral("Cell %1").arg(c));
        // Cells are dealt out to the points in turn: cells 0, 500 and 1000 all go under the first
        // point.
        sqlite3_bind_int(cell, 3, points[size_t(c) % points.size()]);
        // Rises by 1000 with each round over the points: cells 0 to 499 get 1000, cell 500 gets
        // 2000 and the last cell gets 20000. Sort numbers within a point are therefore distinct.
        sqlite3_bind_int(cell, 4, (c / int(points.size()) + 1) * 1000);
        sqlite3_bind_int(cell, 5, kind);
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the buffer can be changed for the
        // next cell.
        sqlite3_bind_blob(cell, 6, conditions.data(), int(conditions.size()), SQLITE_TRANSIENT);
        BindText(cell, 7, viewText);
        BindText(cell, 8, cellParams);
        ok = ok && Step(cell);
    }
    // Both statements must be finalized before the close, because sqlite3_close refuses a
    // connection that still has open ones. A null statement does no harm here.
    sqlite3_finalize(tree);
    sqlite3_finalize(cell);
    // Replaces whatever Tbl_Info holds with a single row that carries the current database
    // version.
    const QByteArray version =
        QStringLiteral("DELETE FROM Tbl_Info; INSERT INTO Tbl_Info(Version, PVX_Version, Route_Format) "
                       "VALUES(%1, 20601, 0);")
            .arg(kCurrentDbVersion)
            .toUtf8();
    ok = ok && sqlite3_exec(raw, version.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Reached only if everything before it worked. Otherwise the transaction is still open when
    // the connection closes, and SQLite rolls the rows back.
    ok = ok && sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

// Only what the poll asks: the database, the service state and the clock.
class PollHost : public IDbNavHost
{
public:
    explicit PollHost(I_Db* db) : m_db(db) {}
    I_Db* CommandDb() override { return m_db; }
    bool HasTree() override { return false; }
    bool HasActivePage() override { return false; }
    void SelectedItems(std::vector<I_DB_TreeItem*>&) override {}
    void SelectedSubtrees(std::vector<I_DB_TreeItem*>&) override {}
    void ShowWarning(const QString&, const QString&) override {}
    void ShowInfo(const QString&, const QString&) override {}
    void ShowError(const QString&, const QString&) override {}
    bool AskOkCancel(const QString&, const QString&) override { return false; }
    bool AskDateTime(const QString&, TimeValue&) override { return false; }
    bool AskDateRange(const QString&, TimeValueRange&) override { return false; }
    bool AskChoice(const QString&, const QString&, const std::vector<std::pair<QString, int>>&, QString&,
                   int&) override
    {
        return false;
    }
    void SetWaitCursor(bool) override {}
    I_InfoWnd* Progress() override { return nullptr; }
    bool ActiveGraphRecordTime(TimeValue&) override { return false; }
    void FocusActiveGraph() override {}
    void TreeGoTo(I_DB_TreeItem*) override {}
    void TreeRepaint() override {}
    void RecalcTabIcons() override {}
    void ReloadActivePageGraphs() override {}
    bool RouteListCan(RouteListOp) override { return false; }
    void RouteListDo(RouteListOp) override {}
    // Answers at once without asking the operating system, so the measured time contains no real
    // service lookup.
    bool IsServiceRunning(const QString&) override { return false; }
    QString ComputerName() override { return QStringLiteral("BENCH"); }
    // Each call is past the poll interval, so every ask polls.
    TimeValue Now() override { return m_now += 3001.0; }
    bool RunCollectionLog(int, const QString&) override { return false; }
    bool RunOnlineUnitsDialog() override { return false; }
    bool RunCompress(const QString&) override { return false; }
    void CloseWindow() override {}

private:
    I_Db* m_db;
    // Advanced by Now on every call, so the first answer is 3001 and the second 6002. The run does
    // not depend on the real clock.
    TimeValue m_now = 0.0;
};

// Opens the file through the program's own database class and times only the update call. Opening
// and closing stay outside the loop.
void BM_CollectionPoll(benchmark::State& state)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(g_path);
    int code = 0;
    if (!db.Open(code, false, nullptr)) {
        state.SkipWithError("cannot open the plant file");
        return;
    }
    // The host, the state and the database are declared before the commands that work on them, so
    // they are destroyed after them.
    PollHost host(&db);
    CollectionState collection;
    DbNavCommands commands(host, collection);
    bool enabled = false;
    bool checked = false;
    for (auto _ : state) {
        // Asking for the state of one command is enough to set off the poll, given the clock
        // above. The two flags only receive the answer.
        commands.OnUpdate(DbNavCmd::Start, enabled, checked);
        benchmark::DoNotOptimize(enabled);
    }
    // The tree is freed while the database is still open.
    db.FreeTree();
    db.Close();
}
BENCHMARK(BM_CollectionPoll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("plant.wqd"));
    // An invalid temporary folder is caught first, and then no file is attempted. Without the
    // plant there is nothing to measure, so the program ends with code 1.
    if (!dir.isValid() || !MakePlantFile(g_path)) {
        std::fprintf(stderr, "cannot write the plant file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // No suffix in this name, because the benchmark is registered without UseRealTime. The value
    // is in milliseconds, the unit set at registration.
    const auto poll = reporter.times.find("BM_CollectionPoll");
    if (poll != reporter.times.end())
        std::printf("collection-state poll on %d cells: %.3f ms (goal: under 5 ms)\n", kCells, poll->second);
    benchmark::Shutdown();
    return 0;
}
