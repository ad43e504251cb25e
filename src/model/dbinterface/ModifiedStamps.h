#pragma once

#include "common/TimeValue.h"

#include <cstdint>
#include <unordered_map>

// The Modified column of every stored branch and cell row, keyed by row id,
// as one read per table gives them (the refresh of a whole tree compares
// these instead of asking for each item's row).
struct ModifiedStamps
{
    std::unordered_map<std::int32_t, DbTimestamp> Branches; // Tbl_Tree
    std::unordered_map<std::int32_t, DbTimestamp> Cells;    // Tbl_Cell
};
