#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CDataCell;
class CZR8RouteItem;

// How measured analyser nodes are written into the plant tree, without the
// tree or the database: which nodes are stored, which cell each measurement of
// a measuring place fills, which cell kind a new measurement gets and which
// store operation moves its values.

// The store operation of a measurement type.
enum class ZR8StoreOp {
    None,
    Static,
    Time,
    Orbit,
    Spectrum,
    Speed,
    Kryl,
    OrderAnalysis,
    AmplitudePhase,
    CenterLine,
    PhaseShift,
    Records,
};

// The operation that fills an existing cell from a dropped measurement (type
// 17 and 25 included in None: such a drop stores nothing).
ZR8StoreOp ZR8DropStoreOp(uint32_t type);
// The cell kind created for a new measurement and the operation that fills it;
// kind 0 (and None) for the types that get no cell.
std::pair<int, ZR8StoreOp> ZR8NewCellFor(uint32_t type, uint32_t subType);

// The nodes left after every node with an ancestor earlier in the list is taken
// out: a selected subtree is stored once, from its top. Order kept.
std::vector<CZR8RouteItem*> ZR8TopNodes(const std::vector<CZR8RouteItem*>& nodes);

// The measurements of a measuring place against the candidate cells, in child
// order: each child that is a fitting measurement takes the first candidate it
// fits, which is then used up; the rest are set aside.
struct ZR8PlaceMatch
{
    std::vector<std::pair<CZR8RouteItem*, CDataCell*>> filled;
    std::vector<CZR8RouteItem*> aside; // children that fit no candidate, in order
};
ZR8PlaceMatch ZR8MatchPlace(const CZR8RouteItem* place, std::vector<CDataCell*> candidates);

// A new item's sort id: the largest sort id among its parent's children + 100.
inline int ZR8NextSortId(int largestChildSortId) { return largestChildSortId + 100; }
