/*
 * Makes the decisions of a store without changing a node, a cell or the database. Two switches map
 * a measurement type to the operation that moves its values, and two list functions choose which
 * nodes are stored and which cell takes which measurement. The type tables agree except for types
 * 17 and 25, which get a new cell but have no drop operation.
 */
#include "analyser/ZR8StorePlan.h"

#include "analyser/ZR8CellFit.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/MeasParams.h"
#include "model/CellMeasDef.h"

#include <algorithm>

ZR8StoreOp ZR8DropStoreOp(uint32_t type)
{
    switch (type) {
    case 1: case 12: case 15: return ZR8StoreOp::Static;
    case 2: case 14: return ZR8StoreOp::Time;
    case 3: return ZR8StoreOp::Orbit;
    case 4: case 13: return ZR8StoreOp::Spectrum;
    case 6: return ZR8StoreOp::Speed;
    case 7: return ZR8StoreOp::Kryl;
    case 9: return ZR8StoreOp::OrderAnalysis;
    case 10: return ZR8StoreOp::AmplitudePhase;
    case 16: return ZR8StoreOp::CenterLine;
    case 24: return ZR8StoreOp::PhaseShift;
    default: return ZR8StoreOp::None;
    }
}

std::pair<int, ZR8StoreOp> ZR8NewCellFor(uint32_t type, uint32_t subType)
{
    switch (type) {
    case 1:
        // Type 1 is the one case where the sub type matters: it picks the cell kind, while the
        // operation stays the same.
        return {subType == k6200::kSubTypeManual ? DCK_Manual : DCK_Wideband, ZR8StoreOp::Static};
    case 2: return {DCK_Time, ZR8StoreOp::Time};
    case 3: return {DCK_Orbit, ZR8StoreOp::Orbit};
    case 4: return {DCK_Spec, ZR8StoreOp::Spectrum};
    case 6: return {DCK_Speed, ZR8StoreOp::Speed};
    case 7: return {DCK_KRYL, ZR8StoreOp::Kryl};
    case 9: return {DCK_Order, ZR8StoreOp::OrderAnalysis};
    case 10: return {DCK_APS, ZR8StoreOp::AmplitudePhase};
    case 12: return {DCK_EnvWideband, ZR8StoreOp::Static};
    case 13: return {DCK_EnvSpec, ZR8StoreOp::Spectrum};
    case 14: return {DCK_EnvTime, ZR8StoreOp::Time};
    case 15: return {DCK_DC, ZR8StoreOp::Static};
    case 16: return {DCK_CL, ZR8StoreOp::CenterLine};
    case 17: return {DCK_SMAX, ZR8StoreOp::Static};
    case 24: return {DCK_PhaseShift, ZR8StoreOp::PhaseShift};
    case 25: return {DCK_Record, ZR8StoreOp::Records};
    default: return {0, ZR8StoreOp::None};
    }
}

std::vector<CZR8RouteItem*> ZR8TopNodes(const std::vector<CZR8RouteItem*>& nodes)
{
    std::vector<CZR8RouteItem*> kept;
    for (size_t i = 0; i < nodes.size(); ++i) {
        bool below = false;
        for (CZR8RouteItem* up = nodes[i] ? nodes[i]->GetParent() : nullptr; up && !below; up = up->GetParent())
            below = std::find(nodes.begin(), nodes.begin() + std::ptrdiff_t(i), up) != nodes.begin() + std::ptrdiff_t(i);
        if (!below && nodes[i])
            kept.push_back(nodes[i]);
    }
    return kept;
}

ZR8PlaceMatch ZR8MatchPlace(const CZR8RouteItem* place, std::vector<CDataCell*> candidates)
{
    ZR8PlaceMatch match;
    if (!place)
        return match;
    for (CZR8RouteItem* child : place->Children()) {
        // Children that are not measurements (level 3) land in neither list.
        if (!child || child->GetLevel() != 3)
            continue;
        const auto it = std::find_if(candidates.begin(), candidates.end(),
                                     [child](CDataCell* cell) { return MeasItemFitsCell(cell, child); });
        if (it == candidates.end()) {
            match.aside.push_back(child);
            continue;
        }
        match.filled.emplace_back(child, *it);
        // Using up the cell keeps two like measurements out of one cell: if cells A and B both fit
        // two children, the first child takes A and the second B.
        candidates.erase(it);
    }
    return match;
}
