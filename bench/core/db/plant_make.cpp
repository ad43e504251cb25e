// Making a plant of cells through the back end (each new cell inserts its row and
// creates its value table) in one transaction, against plain SQLite replaying the
// same statements with the same values in one transaction: each row insert
// compiled and run once, each table's own CREATE text run as it stands. Prints
// ours, the replay, their ratio and the growth from 400 to 4 000 cells
// (goal: within 1.5x, growing no faster than the replay). Medians of three.
#include "shared/TimeReporter.h"
#include "shared/PlantFile.h"
#include "shared/RawSqlite.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DbTransaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Passed to MakeBenchPlantFile for both files of a run, with a cell count of 0, so the replay
// starts from the same empty plant as the API run.
constexpr int kMachines = 10;
constexpr int kPoints = 10;

// Uses the steady clock, so a change of the system time cannot make the result negative. Callers
// rely on that, as -1.0 means failure here.
double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Takes its own copy, so sorting leaves the caller's order alone. With three runs it returns index
// 1, the middle one; an even count would give the upper of the two middle values. The vector must
// not be empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Walks the tree depth first and appends to points without clearing it. The pointers still belong
// to the tree, so they are good only while the database keeps that tree.
void CollectPoints(I_DB_TreeItem* item, std::vector<I_DB_TreeItem*>& points)
{
    // This test must come before the cast to CBranch below, and it also ends the walk at cells.
    if (item->GetItemClass() != kItemClassBranch)
        return;
    if (static_cast<CBranch*>(item)->Type == kBranchMeasPoint1D)
        points.push_back(item);
    for (I_DB_TreeItem* child : item->GetChildren())
        CollectPoints(child, points);
}

// Ours: cells made one after another through SaveCellRow in one transaction.
double MakeCellsThroughApi(const QString& path, int cells)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(path);
    int code = 0;
    if (!db.Open(code, false, nullptr) || !db.TreeRoot)
        return -1.0;
    // Collecting the points and probing the kinds happen before the clock starts, so neither
    // counts towards the result.
    std::vector<I_DB_TreeItem*> points;
    CollectPoints(db.TreeRoot.Get(), points);
    if (points.empty())
        return -1.0;
    // The kinds the factory makes, static and dynamic ones mixed.
    std::vector<int> kinds;
    // The factory returns null for a number it does not make, so such kinds are skipped. Each
    // probe is deleted at once and never added to the point.
    for (int kind = 1; kind <= 20; ++kind) {
        if (std::unique_ptr<CDataCell> probe(CreateDataCell(kind, &db, points.front())); probe)
            kinds.push_back(kind);
    }
    if (kinds.empty())
        return -1.0;
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    {
        // The inner block ends the transaction object while the connection is still open and
        // before the time is taken, so the commit is part of the measured work.
        CDbTransaction scope(&db);
        for (int c = 0; c < cells && ok; ++c) {
            // Points and kinds are dealt out in turn. With 100 points and 8 kinds, cell 250 goes
            // to point 50 and takes the kind at index 2.
            I_DB_TreeItem* point = points[size_t(c) % points.size()];
            CDataCell* cell = CreateDataCell(kinds[size_t(c) % kinds.size()], &db, point);
            cell->Name = QStringLiteral("Cell %1").arg(c);
            point->AddChild(cell);
            ok = db.SaveCellRow(cell);
        }
        // Commit is reached only when every cell was saved; its own failure also makes the run
        // fail.
        ok = ok && scope.Commit();
    }
    const double seconds = Seconds(start);
    db.Close();
    return ok ? seconds : -1.0;
}

// Owns the duplicated SQLite values and frees them at the end, so pass it by reference: a copy
// would free the same values twice. Entry r of rows and entry r of creates belong to the same
// cell.
struct Replay
{
    std::vector<std::vector<sqlite3_value*>> rows; // the Tbl_Cell columns after ID
    std::vector<std::string> creates;              // per row, empty when none
    std::string insert;

    ~Replay()
    {
        for (auto& row : rows)
            for (sqlite3_value* v : row)
                sqlite3_value_free(v);
    }
};

// What our run stored: every cell row and the CREATE text of its table.
bool ReadReplay(const QString& path, Replay& replay)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open16(path.utf16(), &raw) != SQLITE_OK)
        return false;
    // One list serves both the INSERT and the SELECT, which keeps the values in binding order. It
    // has 19 names, so a column added here needs another placeholder below.
    const char* columns = "Name, Parent, DataType, SortId, SubType, MeasConditions, DbFlags, LastMeasured, "
                          "IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, Labels, Bands, Limits, "
                          "IgnrInhBands, XmlParams, Modified";
    replay.insert = std::string("INSERT INTO Tbl_Cell(") + columns +
                    ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const std::string select = std::string("SELECT ID, ") + columns + " FROM Tbl_Cell ORDER BY ID";
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* table = nullptr;
    // The number ?1 appears twice but is bound once. For ID 7 the query finds Tbl_Cell_Stat_7 or
    // Tbl_Cell_Dyn_7.
    bool ok = sqlite3_prepare_v2(raw, select.c_str(), -1, &rows, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(raw,
                                 "SELECT sql FROM sqlite_master WHERE type='table' AND "
                                 "(name='Tbl_Cell_Stat_'||?1 OR name='Tbl_Cell_Dyn_'||?1)",
                                 -1, &table, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(rows) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row;
        // Starts at 1 to leave out the ID. The duplicate is needed because a column value is valid
        // only until the next step, while the replay runs after this connection is closed.
        for (int i = 1; i < sqlite3_column_count(rows); ++i)
            row.push_back(sqlite3_value_dup(sqlite3_column_value(rows, i)));
        replay.rows.push_back(std::move(row));
        sqlite3_bind_int(table, 1, sqlite3_column_int(rows, 0));
        std::string create;
        // A cell without a table still gets an empty entry, which keeps creates in step with rows.
        if (sqlite3_step(table) == SQLITE_ROW)
            create = reinterpret_cast<const char*>(sqlite3_column_text(table, 0));
        // Must follow the copy of the text, which the reset invalidates, and precede the next
        // bind, which SQLite refuses on a statement still in progress.
        sqlite3_reset(table);
        replay.creates.push_back(create);
    }
    // Finalizing a null statement does nothing, so this also covers a failed prepare. Both
    // statements must be gone before the connection can close.
    sqlite3_finalize(rows);
    sqlite3_finalize(table);
    sqlite3_close(raw);
    return ok && !replay.rows.empty();
}

double ReplayStatements(const QString& path, const Replay& replay)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open16(path.utf16(), &raw) != SQLITE_OK)
        return -1.0;
    // The connection settings our back end applies.
    sqlite3_exec(raw, "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL; PRAGMA temp_store=MEMORY;", nullptr,
                 nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    // Takes the write lock at once instead of at the first insert.
    bool ok = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (size_t r = 0; r < replay.rows.size() && ok; ++r) {
        sqlite3_stmt* insert = nullptr;
        ok = sqlite3_prepare_v2(raw, replay.insert.c_str(), -1, &insert, nullptr) == SQLITE_OK;
        // SQLite numbers parameters from 1, so value 0 goes to parameter 1.
        for (size_t i = 0; ok && i < replay.rows[r].size(); ++i)
            sqlite3_bind_value(insert, int(i + 1), replay.rows[r][i]);
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_finalize(insert);
        if (ok && !replay.creates[r].empty())
            ok = sqlite3_exec(raw, replay.creates[r].c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // After a failure no COMMIT is sent, and closing the connection rolls the open transaction
    // back.
    ok = ok && sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const double seconds = Seconds(start);
    sqlite3_close(raw);
    return ok ? seconds : -1.0;
}

struct Figures
{
    double ours = 0.0;
    double bare = 0.0;
};

// Each run works in a new temporary folder with two new files: the API fills one, its rows are
// read back, and they are replayed into the other. The figures are set only when all three runs
// succeed.
bool Measure(int cells, Figures& figures)
{
    std::vector<double> ours;
    std::vector<double> bare;
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir tmp;
        const QString api = tmp.path() + QStringLiteral("/api.wqd");
        const QString plain = tmp.path() + QStringLiteral("/plain.wqd");
        if (!MakeBenchPlantFile(api, kMachines, kPoints, 0) || !MakeBenchPlantFile(plain, kMachines, kPoints, 0))
            return false;
        const double a = MakeCellsThroughApi(api, cells);
        Replay replay;
        // The file began without cells, so the number of rows read back must equal the number
        // made. Otherwise the two sides would not be doing the same work.
        if (a < 0 || !ReadReplay(api, replay) || int(replay.rows.size()) != cells)
            return false;
        const double b = ReplayStatements(plain, replay);
        if (b < 0)
            return false;
        ours.push_back(a);
        bare.push_back(b);
    }
    figures.ours = Median(ours);
    figures.bare = Median(bare);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Figures small;
    Figures large;
    if (!Measure(400, small) || !Measure(4000, large)) {
        std::fprintf(stderr, "plant_make: making the plant failed\n");
        return 1;
    }
    // The first pair of times is for 400 cells, the second for 4 000. If ours took 0.3 s and the
    // replay 0.2 s, the ratio would be 1.5, just within the goal.
    PrintComparison({"making cells through the API against the bare replay, 400 cells", small.ours, small.bare,
                     large.ours, large.bare, "s", "ratio <= 1.5, growth no faster than the replay"});
    return 0;
}
