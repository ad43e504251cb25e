/*
 * Copies a cell's row fields and measurement conditions so that they can be loaded back after a
 * failed store. CellSnapshots does this for a whole selection and also keeps the severities of the
 * tree items above it. Both the cells and those ancestors are held by plain pointers, so they must
 * outlive the snapshots.
 */
#include "celldlg/CellSnapshot.h"

#include "common/TimeValue.h"
#include "model/BandXml.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"

#include <algorithm>

namespace {

// The record's text, empty for a default not made yet: the cell reads an
// empty text back as that default.
template <class Record>
QString TextOf(const LazyRecordPtr<Record>& record)
{
    const Record* made = record.IfMade();
    return made ? made->ToText() : QString();
}

} // namespace

CellSnapshot::CellSnapshot(const CDataCell& cell)
{
    m_row.ID = cell.ID;
    m_row.Name = cell.GetName();
    m_row.SortId = cell.SortId;
    m_row.SubType = cell.SubType;
    m_row.DbFlags = cell.DbFlags;
    m_row.IntervalType = cell.IntervalType;
    m_row.Interval = cell.Interval;
    m_row.ToRoute = cell.ToRoute;
    m_row.RouteEntry = cell.RouteEntry;
    m_row.MaxSeverityId = cell.GetSeverityId();
    m_row.Modified = SystemTimeToTimestamp(cell.Modified);
    m_row.LastMeasured = SystemTimeToTimestamp(cell.LastMeasured);
    m_row.IgnrInhBands = cell.IgnrInhBands;
    m_row.GraphView = TextOf(cell.View);
    m_row.Labels = TextOf(cell.UserLabels);
    m_row.Bands = TextOf(cell.Bands);
    m_row.Limits = TextOf(cell.Limits);
    m_row.XmlParams = TextOf(cell.Params);
    // The kind is set first, so that GetMeasConditions receives a definition that already names
    // it.
    m_conditions.kind = cell.GetKind();
    cell.GetMeasConditions(m_conditions);
}

void CellSnapshot::RestoreTo(CDataCell& cell) const
{
    cell.LoadFromRow(m_row);
    cell.SetMeasConditions(m_conditions);
}

CellSnapshots::CellSnapshots(const std::vector<CDataCell*>& cells)
{
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        m_cells.emplace_back(cell, CellSnapshot(*cell));
        // Selected cells often share parents, so an ancestor met before is not recorded again; two
        // cells under one machine give it a single entry.
        for (I_DB_TreeItem* up = cell->GetParent(); up; up = up->GetParent()) {
            const bool known = std::any_of(m_ancestors.begin(), m_ancestors.end(),
                                           [up](const auto& entry) { return entry.first == up; });
            if (!known)
                m_ancestors.emplace_back(up, up->GetSeverityId());
        }
    }
}

void CellSnapshots::RestoreAll() const
{
    for (const auto& [cell, snapshot] : m_cells) {
        snapshot.RestoreTo(*cell);
        cell->DropDataCache();
    }
    // Ancestors come after the cells, so their recorded severities have the last word over
    // anything that restoring the cells set.
    for (const auto& [item, severity] : m_ancestors)
        item->SetSeverityId(severity);
}
