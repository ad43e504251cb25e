#include "model/DataCellSelection.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellRecord.h"

#include <cstdint>

namespace {

const QString kNamesDiffer = QStringLiteral("---");

// The rule of the common parameter values: out holds the disagreement value
// until the first cell has the parameter; a later cell without it ends the
// query with false, a differing one turns out into the disagreement value.
template <typename T, typename Has, typename Get, typename Same>
bool CommonValue(const std::vector<CDataCell*>& cells, T& out, const T& disagreement, Has has, Get get,
                 Same same)
{
    out = disagreement;
    if (cells.empty() || !has(*cells.front()))
        return false;
    out = get(*cells.front());
    const T first = out;
    for (size_t i = 1; i < cells.size(); ++i) {
        const CDataCell& cell = *cells[i];
        if (!has(cell))
            return false;
        if (!same(get(cell), first))
            out = disagreement;
    }
    return true;
}

template <typename T, typename Has, typename Get>
bool CommonValue(const std::vector<CDataCell*>& cells, T& out, const T& disagreement, Has has, Get get)
{
    return CommonValue(cells, out, disagreement, has, get, [](const T& a, const T& b) { return a == b; });
}

template <typename Test>
bool AllAnswer(const std::vector<CDataCell*>& cells, Test test)
{
    if (cells.empty())
        return false;
    for (const CDataCell* cell : cells) {
        if (!test(*cell))
            return false;
    }
    return true;
}

int QuantityOfUnit(const CDataCell& cell)
{
    UnitDesc unit;
    return cell.GetUnit(unit).GetQuantity();
}

} // namespace

CDataCellSelection::CDataCellSelection(const std::vector<CDataCell*>& cells)
{
    m_cells.reserve(cells.size());
    for (CDataCell* cell : cells)
        Add(cell);
}

void CDataCellSelection::Add(CDataCell* cell)
{
    if (cell)
        m_cells.push_back(cell);
}

int CDataCellSelection::GetCommonKind() const
{
    if (m_cells.empty())
        return 0;
    const int kind = m_cells.front()->GetKind();
    for (const CDataCell* cell : m_cells) {
        if (cell->GetKind() != kind)
            return -1;
    }
    return kind;
}

bool CDataCellSelection::GetCommonName(QString& name) const
{
    name = kNamesDiffer;
    if (m_cells.empty())
        return false;
    const QString first = m_cells.front()->GetName();
    for (const CDataCell* cell : m_cells) {
        if (cell->GetName() != first)
            return false;
    }
    name = first;
    return true;
}

bool CDataCellSelection::GetCommonSubType(int& subType) const
{
    subType = -1;
    if (GetCommonKind() <= 0)
        return false;
    const int first = m_cells.front()->SubType;
    for (const CDataCell* cell : m_cells) {
        if (cell->SubType != first)
            return true;
    }
    subType = first;
    return true;
}

bool CDataCellSelection::GetCommonParentType(int& type) const
{
    type = 0;
    if (m_cells.empty())
        return false;
    int common = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const I_DB_TreeItem* parent = m_cells[i]->GetParent();
        if (!parent || parent->GetItemClass() != kItemClassBranch)
            return false;
        const int parentType = static_cast<const CBranch*>(parent)->Type;
        if (i == 0)
            common = parentType;
        else if (parentType != common)
            return false;
    }
    type = common;
    return true;
}

bool CDataCellSelection::AnyHasData() const
{
    for (CDataCell* cell : m_cells) {
        if (cell->HasData())
            return true;
    }
    return false;
}

bool CDataCellSelection::GetCommonChannel(int which, int& channel) const
{
    channel = 0;
    if (m_cells.empty())
        return false;
    const int first = m_cells.front()->GetChannel(which);
    for (const CDataCell* cell : m_cells) {
        if (cell->GetChannel(which) != first)
            return false;
    }
    channel = first;
    return true;
}

bool CDataCellSelection::AllOneChannel() const
{
    return AllAnswer(m_cells, [](const CDataCell& c) { return c.IsOneChannel(); });
}

bool CDataCellSelection::AllTwoChannel() const
{
    return AllAnswer(m_cells, [](const CDataCell& c) { return c.IsTwoChannel(); });
}

bool CDataCellSelection::AllStatic() const
{
    return AllAnswer(m_cells, [](const CDataCell& c) { return c.IsStatic(); });
}

bool CDataCellSelection::AllSpectrum() const
{
    return AllAnswer(m_cells, [](const CDataCell& c) { return c.IsSpectrum(); });
}

bool CDataCellSelection::AllImage() const
{
    return AllAnswer(m_cells, [](const CDataCell& c) { return c.IsImage(); });
}

bool CDataCellSelection::AllSupportAbsLimits() const
{
    return AllAnswer(m_cells, [](const CDataCell& c) { return c.SupportsAbsLimits(); });
}

bool CDataCellSelection::AllSameQuantity() const
{
    if (m_cells.empty())
        return false;
    const int quantity = QuantityOfUnit(*m_cells.front());
    return AllAnswer(m_cells, [quantity](const CDataCell& c) { return QuantityOfUnit(c) == quantity; });
}

bool CDataCellSelection::GetCommonLength(float& seconds) const
{
    return CommonValue(m_cells, seconds, -1.0f, [](const CDataCell& c) { return c.HasLength(); },
                       [](const CDataCell& c) { return c.GetLength(); });
}

bool CDataCellSelection::GetCommonFmin(float& hz) const
{
    return CommonValue(m_cells, hz, -1.0f, [](const CDataCell& c) { return c.HasFmin(); },
                       [](const CDataCell& c) { return c.GetFmin(); });
}

bool CDataCellSelection::GetCommonBandFmax(float& hz) const
{
    return CommonValue(m_cells, hz, -1.0f, [](const CDataCell& c) { return c.HasBandFmax(); },
                       [](const CDataCell& c) { return c.GetBandFmax(); });
}

bool CDataCellSelection::GetCommonFmax(float& hz) const
{
    return CommonValue(m_cells, hz, -1.0f, [](const CDataCell& c) { return c.HasFmax(); },
                       [](const CDataCell& c) { return c.GetFmax(); });
}

bool CDataCellSelection::GetCommonOverlap(float& overlap) const
{
    return CommonValue(m_cells, overlap, -1.0f, [](const CDataCell& c) { return c.HasOverlap(); },
                       [](const CDataCell& c) { return c.GetOverlap(); });
}

bool CDataCellSelection::GetCommonDemodFmin(float& hz) const
{
    return CommonValue(m_cells, hz, -1.0f, [](const CDataCell& c) { return c.HasDemodFmin(); },
                       [](const CDataCell& c) { return c.GetDemodFmin(); });
}

bool CDataCellSelection::GetCommonDemodFmax(float& hz) const
{
    return CommonValue(m_cells, hz, -1.0f, [](const CDataCell& c) { return c.HasDemodFmax(); },
                       [](const CDataCell& c) { return c.GetDemodFmax(); });
}

bool CDataCellSelection::GetCommonKRYLSampleRate(float& hz) const
{
    return CommonValue(m_cells, hz, -1.0f, [](const CDataCell& c) { return c.HasKRYLSampleRate(); },
                       [](const CDataCell& c) { return c.GetKRYLSampleRate(); });
}

bool CDataCellSelection::GetCommonLines(int& lines) const
{
    return CommonValue(m_cells, lines, -1, [](const CDataCell& c) { return c.HasLines(); },
                       [](const CDataCell& c) { return c.GetLines(); });
}

bool CDataCellSelection::GetCommonAverages(int& averages) const
{
    return CommonValue(m_cells, averages, -1, [](const CDataCell& c) { return c.HasAverages(); },
                       [](const CDataCell& c) { return c.GetAverages(); });
}

bool CDataCellSelection::GetCommonRecordSampleRate(int& hz) const
{
    return CommonValue(m_cells, hz, -1, [](const CDataCell& c) { return c.HasRecordSampleRate(); },
                       [](const CDataCell& c) { return c.GetRecordSampleRate(); });
}

bool CDataCellSelection::GetCommonSpeedChannel(int& channel) const
{
    return CommonValue(m_cells, channel, -1, [](const CDataCell& c) { return c.HasSpeedChannel(); },
                       [](const CDataCell& c) { return c.GetSpeedChannel(); });
}

bool CDataCellSelection::GetCommonDetectType(int& detector) const
{
    return CommonValue(m_cells, detector, 0, [](const CDataCell& c) { return c.HasDetectType(); },
                       [](const CDataCell& c) { return c.GetDetectType(); });
}

bool CDataCellSelection::GetCommonEnvDetectType(int& detector) const
{
    return CommonValue(m_cells, detector, 0, [](const CDataCell& c) { return c.HasEnvDetectType(); },
                       [](const CDataCell& c) { return c.GetEnvDetectType(); });
}

bool CDataCellSelection::GetCommonWindowType(int& window) const
{
    return CommonValue(m_cells, window, 0, [](const CDataCell& c) { return c.HasWindowType(); },
                       [](const CDataCell& c) { return c.GetWindowType(); });
}

bool CDataCellSelection::GetCommonAveragingType(int& type) const
{
    return CommonValue(m_cells, type, 0, [](const CDataCell& c) { return c.HasAveragingType(); },
                       [](const CDataCell& c) { return c.GetAveragingType(); });
}

bool CDataCellSelection::GetCommonOrders(int& orders) const
{
    return CommonValue(m_cells, orders, 0, [](const CDataCell& c) { return c.HasOrders(); },
                       [](const CDataCell& c) { return c.GetOrders(); });
}

bool CDataCellSelection::GetCommonUnit(UnitDesc& unit) const
{
    return CommonValue(
        m_cells, unit, EmptyUnitDesc(), [](const CDataCell& c) { return c.HasUnit(); },
        [](const CDataCell& c) {
            UnitDesc own;
            return c.GetUnit(own);
        },
        [](const UnitDesc& a, const UnitDesc& b) { return a.IsEqual(b); });
}

bool CDataCellSelection::GetCommonIntervalType(int& type) const
{
    return CommonValue(m_cells, type, 0, [](const CDataCell& c) { return c.IsRouteCapable(); },
                       [](const CDataCell& c) { return int(c.IntervalType); });
}

bool CDataCellSelection::GetCommonInterval(int& interval) const
{
    return CommonValue(m_cells, interval, -1, [](const CDataCell& c) { return c.IsRouteCapable(); },
                       [](const CDataCell& c) { return int(c.Interval); });
}

bool CDataCellSelection::GetCommonToRoute(int& toRoute) const
{
    return CommonValue(m_cells, toRoute, 0, [](const CDataCell& c) { return c.IsRouteCapable(); },
                       [](const CDataCell& c) { return int(c.ToRoute); });
}

bool CDataCellSelection::GetCommonRouteEntry(int& entry) const
{
    entry = 1;
    if (m_cells.empty())
        return false;
    for (const CDataCell* cell : m_cells) {
        if (!cell->IsRouteCapable() || !cell->HasRouteEntry())
            return false;
    }
    const int first = m_cells.front()->RouteEntry;
    for (const CDataCell* cell : m_cells) {
        if (cell->RouteEntry != first)
            return true;
    }
    entry = first == 0 ? 2 : first;
    return true;
}

bool CDataCellSelection::GetCommonPhaseShiftFreq(double& hz) const
{
    hz = 0.0;
    if (m_cells.empty() || !m_cells.front()->SupportsPhaseShiftFreq())
        return false;
    const double first = m_cells.front()->GetPhaseShiftFreq();
    for (const CDataCell* cell : m_cells) {
        if (cell->GetPhaseShiftFreq() != first) {
            hz = -1.0;
            return false;
        }
    }
    hz = first;
    return true;
}

bool CDataCellSelection::GetCommonResolution(int& resolution) const
{
    resolution = 0;
    if (m_cells.empty() || !m_cells.front()->HasResolution())
        return false;
    const int first = m_cells.front()->GetResolution();
    for (const CDataCell* cell : m_cells) {
        if (cell->GetResolution() != first)
            return false;
    }
    resolution = first;
    return true;
}

bool CDataCellSelection::GetCommonInputFlag(int input, bool ac, int& state) const
{
    state = 0;
    if (m_cells.empty())
        return false;
    bool anyOn = false;
    bool anyOff = false;
    for (const CDataCell* cell : m_cells) {
        if (!cell->IsRecord())
            return false;
        // IsRecord is the kind's answer; the flag lives in the recording class.
        const auto* record = dynamic_cast<const CDataCellRecord*>(cell);
        uint8_t flag = 0;
        if (!record || !record->GetInputFlag(input, ac, flag))
            return false;
        (flag != 0 ? anyOn : anyOff) = true;
    }
    state = anyOn && anyOff ? 0 : (anyOn ? 1 : 2);
    return true;
}
