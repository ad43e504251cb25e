/*
 * Sorts selected cells into pages, and the cells of each page into graph windows. MakePlan groups
 * the cells by kind, splits most kinds again by the quantity of their unit, and hands each
 * resulting list to SplitIntoWindows. Nothing is kept between calls. Whether a cell has data comes
 * from the caller's function, which can be asked more than once about the same cell and so must
 * answer the same each time.
 */
#include "tree/ItemSummary.h"

#include "tree/TreeTexts.h"

#include "common/Units.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "settings/StrDataType.h"

#include <array>

namespace ItemSummary {

namespace {

// The quantity sub-groups in the order their pages are made.
enum SubGroup { kOther = 0, kDisplacement, kVelocity, kAcceleration, kSubGroups };

SubGroup SubGroupOf(const CDataCell* cell)
{
    UnitDesc unit;
    cell->GetUnit(unit);
    switch (unit.GetQuantity()) {
    case 2: return kDisplacement;
    case 3: return kVelocity;
    case 4: return kAcceleration;
    default: return kOther;
    }
}

QString SubGroupSuffix(SubGroup group)
{
    switch (group) {
    case kDisplacement: return g_strTreePopup.TabDisp;
    case kVelocity: return g_strTreePopup.TabVel;
    case kAcceleration: return g_strTreePopup.TabAcc;
    default: return QString();
    }
}

} // namespace

QString ShortKindName(int kind)
{
    const strDataType& t = g_strDataType;
    switch (kind) {
    case 0: return t.ShortUndef;
    case DCK_Wideband: return t.ShortWideband;
    case DCK_EnvWideband: return t.ShortEnv_Wideband;
    case DCK_Manual: return t.ShortManual;
    case DCK_DC: return t.ShortDC;
    case DCK_SMAX: return t.ShortSMAX;
    case DCK_Speed: return t.ShortSpeed;
    case DCK_Spec: return t.ShortSpec;
    case DCK_EnvSpec: return t.ShortEnv_Spec;
    case DCK_Time: return t.ShortTime;
    case DCK_EnvTime: return t.ShortEnv_Time;
    case DCK_SpeedProc: return t.ShortSpeedProc;
    case DCK_Orbit: return t.ShortOrbit;
    case DCK_Order: return t.ShortOrder;
    case DCK_APS: return t.ShortAPS;
    case DCK_KRYL: return t.ShortKRYL;
    case DCK_Record: return t.ShortRecord;
    case DCK_CL: return t.ShortCenterline;
    case DCK_PhaseShift: return t.ShortPhaseShift;
    case DCK_Img: return t.ShortImage;
    case DCK_BinInput: return t.ShortBinaryInput;
    default: return t.Unknown;
    }
}

bool TakesAllCells(int kind)
{
    return kind == DCK_Manual || kind == DCK_Record || kind == DCK_Img || kind == DCK_BinInput;
}

std::vector<std::vector<CDataCell*>> SplitIntoWindows(const std::vector<CDataCell*>& cells, const HasDataFn& hasData)
{
    std::vector<std::vector<CDataCell*>> windows;
    size_t next = 0;
    while (next < cells.size()) {
        // Taking one cell unconditionally guarantees progress, so each pass ends with a window of
        // at least one cell.
        CDataCell* first = cells[next++];
        std::vector<CDataCell*> window{first};
        // Only the first cell is asked for data here; a first cell without any stays alone in its
        // window.
        if (hasData(first)) {
            UnitDesc firstUnit;
            bool unitKnown = false;
            while (next < cells.size() && int(window.size()) < kMaxCellsPerWindow) {
                CDataCell* cell = cells[next];
                bool joins = cell->IsStatic();
                if (!joins && cell->IsDynamic()) {
                    // The first cell's unit is looked up once, at the first dynamic follower;
                    // static followers never need it.
                    if (!unitKnown) {
                        GetCellDisplayUnit(first, firstUnit);
                        unitKnown = true;
                    }
                    UnitDesc unit;
                    GetCellDisplayUnit(cell, unit);
                    joins = unit.IsEqual(firstUnit);
                }
                // The cell is not consumed, so it starts the next window. Dynamic cells with data
                // and units A, A, B, A give three windows, {A, A}, {B} and {A}: an earlier window
                // is not reopened.
                if (!joins)
                    break;
                window.push_back(cell);
                ++next;
            }
        }
        windows.push_back(std::move(window));
    }
    return windows;
}

Plan MakePlan(const std::vector<CDataCell*>& cells, const HasDataFn& hasData)
{
    // Kind ids 0 to 20, and one slot for every other id.
    constexpr int kOtherKinds = DCK_BinInput + 1;
    std::array<std::vector<CDataCell*>, kOtherKinds + 1> byKind;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        const int kind = cell->GetKind();
        // Negative ids and ids above 20 share the last slot, 21, which keeps the index in range.
        byKind[size_t(kind >= 0 && kind <= DCK_BinInput ? kind : kOtherKinds)].push_back(cell);
    }

    Plan plan;
    for (size_t kind = 0; kind < byKind.size(); ++kind) {
        const std::vector<CDataCell*>& group = byKind[kind];
        if (group.empty())
            continue;
        // Every id outside the table is named "<Unknown>".
        const QString name = ShortKindName(kind == kOtherKinds ? -1 : int(kind));
        // The shared slot is not one of these kinds, so cells of unknown kinds go through the
        // split below.
        if (TakesAllCells(int(kind))) {
            plan.pages.push_back({name, SplitIntoWindows(group, hasData)});
            continue;
        }
        std::array<std::vector<CDataCell*>, kSubGroups> split;
        for (CDataCell* cell : group) {
            if (!hasData(cell))
                continue;
            // Pages are split by the quantity from GetUnit, while windows compare display units,
            // so one page can still need several windows.
            split[SubGroupOf(cell)].push_back(cell);
            ++plan.countedCells;
        }
        for (int sub = 0; sub < kSubGroups; ++sub) {
            // A group whose cells all lack data makes no page and leaves countedCells as it was.
            if (!split[size_t(sub)].empty())
                plan.pages.push_back({name + SubGroupSuffix(SubGroup(sub)), SplitIntoWindows(split[size_t(sub)], hasData)});
        }
    }
    return plan;
}

} // namespace ItemSummary
