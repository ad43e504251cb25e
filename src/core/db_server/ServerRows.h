/*
 * Reads a table into a vector with two queries: the first gives the row count that sizes the
 * array, the second fills it.
 */
#pragma once

// The row-array reader shared by the catalogue files of the server back ends.

#include "db_server/DbMsSql.h"
#include "db_server/ServerBind.h"

#include <cstdint>
#include <vector>

template <typename Row>
bool DB_MsSql_2008::ReadRowArray(const QString& countSql, const QString& rowSql,
                                 std::vector<ColumnBinding> (*columns)(Row&), std::vector<Row>& rows, int* counted)
{
    rows.clear();
    std::int32_t count = 0;
    if (SelectRow(countSql, {srv::IntCol(count)}) != 1)
        return false;
    if (counted)
        *counted = count;
    if (count <= 0)
        return true;
    std::vector<Row> read(static_cast<std::size_t>(count));
    int n = count;
    if (!SelectWithProgress(rowSql, n, int(sizeof(Row)), nullptr, QString(), columns(read[0]), 0, 0))
        return false;
    read.resize(std::size_t(n));
    // The caller's vector, cleared at the start, is filled only after success, so a failed query
    // leaves it empty and not half read.
    rows = std::move(read);
    return true;
}

