#pragma once

#include <QString>

#include <cstdint>

// Type codes of schema columns, the same on every back end.
enum DbColumnType : int32_t {
    DBC_Key = 0,      // integer primary key given by the database
    DBC_Text = 1,
    DBC_Int = 2,      // 32-bit integer
    DBC_Real = 3,     // double
    DBC_DateTime = 4, // time value (ms since 2000-01-01 local time) as a double
    DBC_Blob = 5,
};

// One column of a schema table; a table is an array of these in column order.
struct DbColumnDef
{
    QString name;
    int32_t type = DBC_Text;
    int32_t indexed = 0; // 1: the column belongs to the table's index
};
