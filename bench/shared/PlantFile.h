/*
 * Builds a plant database in two passes. DB_SQLite first creates the file and its tables and lets
 * go of it, then a plain SQLite connection fills in the tree, the cells and the version row inside
 * one transaction. A single flag, ok, collects failures on the way: once it is false no further
 * row is stepped and COMMIT is skipped, so closing the connection rolls the rows back and the
 * caller gets false.
 */
#pragma once

// The plant file several benchmarks start from, written without our connection
// layer so that writing it costs little and measures nothing.

#include "RawSqlite.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/GraphView.h"
#include "model/TreeParams.h"

#include <QString>
#include <sqlite3.h>

#include <array>
#include <vector>

// Writes a plant of one root, the machines, their points and the cells spread
// over the points with raw statements in one transaction; the tables come from the
// back end's own check. Branches carry the given bands text.
inline bool MakeBenchPlantFile(const QString& path, int machines, int pointsPerMachine, int cells,
                               const QString& bandsText = QString())
{
    {
        // The block destroys this object before the raw connection opens the same file.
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
    // The default texts are the same for each row, so they are made once.
    const QString treeParams = XmlTreeParams().ToText();
    const QString viewText = GraphView().ToText();
    const QString cellParams = XmlCellParams().ToText();

    sqlite3* raw = nullptr;
    if (sqlite3_open16(path.utf16(), &raw) != SQLITE_OK)
        return false;
    // Without a surrounding transaction SQLite would commit after each insert, which is far
    // slower.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* tree = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, "
                       "Stopped, IcoId, Bands, IgnrInhBands, XmlParams, Modified) "
                       "VALUES(?, ?, ?, ?, ?, 25.0, 1.0, 1.0, 0, 0, ?, '', ?, 5000000.0)",
                       -1, &tree, nullptr);
    sqlite3_stmt* cell = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO Tbl_Cell(ID, Name, Parent, SortId, DataType, SubType, MeasConditions, Modified, "
                       "DbFlags, LastMeasured, IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, GraphView, "
                       "Labels, Bands, Limits, IgnrInhBands, XmlParams) "
                       "VALUES(?, ?, ?, ?, ?, 0, ?, 5000000.0, 1, 5000000.0, 1, 0, 1, 2, -1, ?, '', '', '', '', ?)",
                       -1, &cell, nullptr);
    // A failed prepare leaves its statement null, for instance when a column is missing from the
    // tables.
    bool ok = tree && cell;
    auto addBranch = [&](int id, int parent, int sortId, int type, const QString& name) {
        sqlite3_bind_int(tree, 1, id);
        BindText(tree, 2, name);
        sqlite3_bind_int(tree, 3, parent);
        sqlite3_bind_int(tree, 4, sortId);
        sqlite3_bind_int(tree, 5, type);
        BindText(tree, 6, bandsText);
        BindText(tree, 7, treeParams);
        ok = ok && Step(tree);
    };
    addBranch(1, 0, 0, kBranchPlain, QStringLiteral("Plant"));
    // Ids run on through machines and their points. With two points per machine, machine 0 is 2
    // with points 3 and 4, and machine 1 is 5 with points 6 and 7.
    int id = 2;
    std::vector<int> points;
    for (int m = 0; m < machines; ++m) {
        const int machine = id++;
        addBranch(machine, 1, (m + 1) * 1000, kBranchMachine, QStringLiteral("Machine %1").arg(m));
        for (int p = 0; p < pointsPerMachine; ++p) {
            // Taken before the id++ in the next call, so the list holds the point's own id.
            points.push_back(id);
            addBranch(id++, machine, (p + 1) * 1000, kBranchMeasPoint1D, QStringLiteral("Point %1").arg(p));
        }
    }
    std::array<unsigned char, kMeasConditionsSize> conditions{};
    for (int c = 0; c < cells; ++c) {
        // Runs through 1 to 20 and starts over, so cell 20 is of kind 1 again. The same number
        // goes into the first condition byte and into DataType.
        const int kind = 1 + c % 20;
        conditions[0] = static_cast<unsigned char>(kind);
        sqlite3_bind_int(cell, 1, c + 1);
        BindText(cell, 2, QStringLiteral("Cell %1").arg(c));
        // Cells are dealt to the points in turn, so there must be at least one point when cells is
        // above 0.
        sqlite3_bind_int(cell, 3, points[size_t(c) % points.size()]);
        // The sort id rises by 1000 with each round over the points. With four points, cell 5 is
        // the second cell of the second point and gets 2000.
        sqlite3_bind_int(cell, 4, (c / int(points.size()) + 1) * 1000);
        sqlite3_bind_int(cell, 5, kind);
        // SQLITE_TRANSIENT has SQLite take its own copy, as the array changes with the next cell.
        sqlite3_bind_blob(cell, 6, conditions.data(), int(conditions.size()), SQLITE_TRANSIENT);
        BindText(cell, 7, viewText);
        BindText(cell, 8, cellParams);
        ok = ok && Step(cell);
    }
    // Both statements must be finalized first, since sqlite3_close refuses to close a connection
    // that still has some. Finalizing a null statement does nothing.
    sqlite3_finalize(tree);
    sqlite3_finalize(cell);
    // A current file, so that opening it loads the tree and upgrades nothing
    // (bench_old_db_open measures the upgrade).
    const QByteArray version =
        QStringLiteral("DELETE FROM Tbl_Info; INSERT INTO Tbl_Info(Version, PVX_Version, Route_Format) "
                       "VALUES(%1, 20601, 0);")
            .arg(kCurrentDbVersion)
            .toUtf8();
    ok = ok && sqlite3_exec(raw, version.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}
