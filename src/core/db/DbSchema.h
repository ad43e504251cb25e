#pragma once

#include "model/dbinterface/DbColumnDef.h"

#include <QString>

#include <vector>

class I_Db;

// Format version that this program writes into Tbl_Info.
inline constexpr int kCurrentDbVersion = 10;

// One table of the plant database: its columns in order and whether the table
// check gives it its index ("idx_" + table name over the flagged columns).
// Flags on tables without an index are kept as they are defined.
struct DbTableSchema
{
    QString name;
    std::vector<DbColumnDef> columns;
    bool createIndex = false;
};

// The 26 tables in the order in which they are created; the same on every back end.
const std::vector<DbTableSchema>& GetDbSchema();
// The table of that exact name, or null.
const DbTableSchema* FindDbTableSchema(const QString& name);

// Per-cell tables of databases whose Route_Format is not 1: the shared tables
// Tbl_Cell_Stats (8 columns) and Tbl_Cell_Dyns (20 columns) without CellId.
const std::vector<DbColumnDef>& GetCellStatTableColumns();
const std::vector<DbColumnDef>& GetCellDynTableColumns();

// Creates or extends every table in order, and the five indexes right after their
// tables, inside one transaction scope. The first failing step ends the sequence
// with false; what was done before it stays committed.
bool CreateDbTables(I_Db& db);
