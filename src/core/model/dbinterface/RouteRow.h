#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One row of Tbl_Routes. Stored, the cell list is exactly CellCount little-endian
// int32 ids.
struct RouteRow
{
    int32_t ID = 0; // -1 for a route not yet stored
    QString Name;
    QString Guid;
    int32_t CellCount = 0; // the first CellCount entries of CellList are used
    std::vector<int32_t> CellList;
};
