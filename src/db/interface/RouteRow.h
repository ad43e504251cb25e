#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One row of Tbl_Routes. Stored, the cell list is exactly CellCount little-endian
// int32 ids.
struct RouteRow
{
    static constexpr int kMaxCells = 32768;

    int32_t ID = 0; // -1 for a route not yet stored
    QString Name;
    QString Guid;
    int32_t CellCount = 0; // the first CellCount entries of CellList are used
    std::array<int32_t, kMaxCells> CellList{};
};
