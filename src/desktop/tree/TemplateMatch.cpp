/*
 * Collects the cells that the tree's selection offers and tests them against one entry of a page's
 * graph parameters. Candidates flattens the selection into a list without repeats;
 * FindMatchingCell walks such a list and returns the first cell that CellMatchesTemplate accepts,
 * so list order decides between equal fits. The test has a short way through name and quantity and
 * a longer one through the parameters of the cell's kind, built from the small Fits helpers. No
 * state is kept between calls.
 */
#include "tree/TemplateMatch.h"

#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/dbinterface/GraphParams.h"

#include <limits>
#include <unordered_set>

namespace TemplateMatch {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();

int Quantity(const UnitDesc& unit) { return unit.GetQuantity(); }

int CellQuantity(const CDataCell* cell)
{
    UnitDesc unit;
    cell->GetUnit(unit);
    return Quantity(unit);
}

// One frequency-like parameter: skipped for the no-value marker; compared as
// floats (the cell keeps floats); a lacking parameter fits only 0.
bool FloatFits(double wanted, bool has, float value)
{
    if (wanted == kNoValue)
        return true;
    if (!has)
        return wanted == 0.0;
    // Narrowing first matters: a wanted 0.1 held as double differs from 0.1f widened to double,
    // but float(0.1) equals 0.1f.
    return float(wanted) == value;
}

bool DetectFits(int wanted, bool has, int value)
{
    if (wanted == 0)
        return true;
    return has && wanted == value;
}

bool LengthFits(const GraphParams& params, const CDataCell* cell)
{
    if (params.GetDataLength() == std::numeric_limits<float>::max())
        return true;
    if (!cell->HasLength())
        return params.dataLen == 0;
    return params.GetDataLength() == cell->GetLength();
}

bool LinesFit(const GraphParams& params, const CDataCell* cell)
{
    if (!cell->HasLines())
        return params.lines == 0;
    return params.lines == cell->GetLines();
}

bool PassBandFits(const GraphParams& params, const CDataCell* cell)
{
    // The getters run even for a cell without the limit, because they are arguments; FloatFits
    // does not look at the value then.
    return FloatFits(params.hipass, cell->HasFmin(), cell->GetFmin()) &&
           FloatFits(params.lopass, cell->HasFmax(), cell->GetFmax());
}

} // namespace

std::vector<CDataCell*> Candidates(const std::vector<I_DB_TreeItem*>& selected)
{
    std::vector<CDataCell*> cells;
    std::unordered_set<const CDataCell*> taken;
    for (I_DB_TreeItem* item : selected) {
        if (!item)
            continue;
        if (item->GetItemClass() == kItemClassCell) {
            auto* cell = static_cast<CDataCell*>(item);
            // insert().second is false for a cell already taken, as when a measuring point and one
            // of its cells are both selected; the first position counts.
            if (taken.insert(cell).second)
                cells.push_back(cell);
        } else if (item->GetItemClass() == kItemClassBranch && static_cast<CBranch*>(item)->IsMeasPoint()) {
            std::vector<CDataCell*> below;
            item->CollectCells(below);
            for (CDataCell* cell : below) {
                if (taken.insert(cell).second)
                    cells.push_back(cell);
            }
        }
    }
    return cells;
}

bool CellMatchesTemplate(const GraphParams& params, int index, const CDataCell* cell)
{
    // These checks come first because GetAt(index) below needs an index from 0 to GetCount() - 1.
    if (!cell || cell->GetKind() != params.dataType || index < 0 || index >= params.Cells.GetCount())
        return false;
    const bool sameQuantity = CellQuantity(cell) == Quantity(params.unit);
    // A cell of a kind that the switch does not list can fit only here, by name.
    if (cell->GetName() == params.Cells.GetAt(index)->DCName && sameQuantity)
        return true;
    switch (cell->GetKind()) {
    case DCK_Wideband:
    case DCK_EnvWideband:
        return LengthFits(params, cell) && sameQuantity &&
               FloatFits(params.EnvFmin, cell->HasDemodFmin(), cell->GetDemodFmin()) &&
               FloatFits(params.EnvFmax, cell->HasDemodFmax(), cell->GetDemodFmax()) &&
               DetectFits(params.detect, cell->HasDetectType(), cell->GetDetectType()) && PassBandFits(params, cell);
    case DCK_Time:
    case DCK_EnvTime:
        return LengthFits(params, cell) && sameQuantity && PassBandFits(params, cell);
    case DCK_Spec:
        return LinesFit(params, cell) && sameQuantity && PassBandFits(params, cell);
    case DCK_EnvSpec: {
        // The range is compared even when it holds the no-value marker.
        const bool rangeFits = cell->HasBandFmax() ? float(params.range) == cell->GetBandFmax() : params.range == 0.0;
        return LinesFit(params, cell) && sameQuantity && rangeFits && PassBandFits(params, cell);
    }
    case DCK_Speed:
    case DCK_SpeedProc: {
        // Speed kinds compare the whole unit through IsEqual, where the other listed kinds settle
        // for the same quantity.
        UnitDesc unit;
        cell->GetUnit(unit);
        return unit.IsEqual(params.unit);
    }
    case DCK_Orbit:
    case DCK_Order:
    case DCK_APS:
    case DCK_KRYL:
        return sameQuantity;
    default:
        return false;
    }
}

CDataCell* FindMatchingCell(const std::vector<CDataCell*>& candidates, const GraphParams& params, int index)
{
    for (CDataCell* cell : candidates) {
        if (CellMatchesTemplate(params, index, cell))
            return cell;
    }
    return nullptr;
}

} // namespace TemplateMatch
