/*
 * Keeps the user labels of an orbit plot and of its time lines in step with the labels stored in
 * the database record. Loading empties the overlay list, reads the record's labels and turns the
 * matching ones into overlays. Adding or deleting changes the overlay list first, and SaveLabels
 * then merges that list into a freshly read copy of the stored labels and writes it back. The kind
 * number ties stored labels to a line: the orbit uses 1, a time line uses its m_signal. The
 * overlay lists own their labels and are changed under m_labelLock, and changes need the data
 * write right.
 */
#include "lines/OrbitRec.h"

#include "calc/DataRights.h"
#include "lines/RecLineLabels.h"
#include "common/DataPaths.h"
#include "graph/LabelConversion.h"
#include "graph/MovableLabel.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <functional>

// The user labels of an orbit and of its two time lines, stored with the
// record. Orbit labels are stored in the probe frame (StoreLabelPolar turns
// them through the record's probe angles).

namespace {

using reclabels::AsLabel;
using reclabels::UserLabelsShown;

// The list owns its entries, so each match is deleted and then erased. Entries that AsLabel does
// not accept go as well, which means match is called with a real label only. The caller must hold
// the lock of the list.
void DeleteWhere(MovableList& list, const std::function<bool(CMovableLabel*)>& match)
{
    for (auto it = list.begin(); it != list.end();) {
        CMovableLabel* label = AsLabel(*it);
        if (!label || match(label)) {
            delete *it;
            // erase returns the entry after the removed one, so only the other branch advances;
            // advancing here too would skip an entry.
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

using StoreFn = std::function<void(CMovableLabel* overlay, Label* label, bool fresh)>;

// Reads the record's labels, drops those of kind whose overlay is gone,
// stores each user overlay (selected last) and writes the list back.
bool SaveRecordLabels(CDataCell* cell, int recordId, int kind, MovableList& overlays, const StoreFn& store)
{
    // Without a cell or database there is nowhere to store, and that counts as success.
    if (!cell || !cell->GetDb())
        return true;
    if (!CheckDataWriteRight())
        return false;
    // The merge must start from what the record holds now, because the record also carries labels
    // of other kinds. If the read fails, nothing is written.
    Labels stored;
    if (!cell->GetDb()->ReadDynRecordLabels(cell, recordId, stored))
        return false;
    reclabels::MergeIntoStored(stored, kind, overlays, store);
    return cell->GetDb()->SaveDynRecordLabels(cell, recordId, stored);
}

// A new user label of kind at (x, y) moved by the offset in pixels, made by
// make once the data write right is there.
template <class Make>
bool AppendUserLabel(std::recursive_mutex& lock, MovableList& labels, const Make& make, int kind, const QString& text,
                     double x, double y, int flag, int offsetX, int offsetY)
{
    if (!CheckDataWriteRight())
        return false;
    CMovableLabel* label = make();
    // The label gets two points, the shifted one and then the anchor: x = 100 with offsetX = 12
    // gives 112 and 100. The new guid is what DropLabelOf later searches for.
    label->Set(CreateGuidString(), text, flag == 0 ? CMovableLabel::kStyleBoxOnly : CMovableLabel::kStyleFramed,
               CMovableLabel::kTypeUser, kind, x + offsetX, y + offsetY, x, y);
    std::lock_guard<std::recursive_mutex> guard(lock);
    labels.push_back(label);
    return true;
}

// Deletes the overlays with the guid of movable; false for no label or without
// the data write right.
bool DropLabelOf(std::recursive_mutex& lock, MovableList& labels, IMovable* movable)
{
    CMovableLabel* wanted = AsLabel(movable);
    if (!wanted || !CheckDataWriteRight())
        return false;
    // The guid is copied first because movable may itself be in the list and is then deleted
    // during the search.
    const QString guid = wanted->GetGuid();
    std::lock_guard<std::recursive_mutex> guard(lock);
    DeleteWhere(labels, [&guid](CMovableLabel* label) { return label->GetGuid() == guid; });
    return true;
}

} // namespace

// Orbit ---------------------------------------------------------------------

void CProviderCellOrbit::DeleteAllOverlays()
{
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
}

bool CProviderCellOrbit::RebuildLabels()
{
    // The old overlays go before any check, so a failed read or hidden labels leave an empty list
    // and not the labels of an earlier state.
    DeleteAllOverlays();
    CBuffer_Orbit* buffer = m_record ? m_record->GetOrbitBuffer() : nullptr;
    CDataCell* cell = m_record ? m_record->Cell : nullptr;
    if (!buffer || !cell || !cell->GetDb())
        return false;
    if (!UserLabelsShown(buffer->GetView()))
        return true;
    Labels stored;
    if (!cell->GetDb()->ReadDynRecordLabels(cell, m_record->Header.Id, stored))
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    // The kind passed here must be the one SaveLabels uses, or the labels written would not be
    // found again.
    LoadLabelsPolar(&stored, &m_labels, this, buffer->GetViewUnit(), 1, this);
    return true;
}

bool CProviderCellOrbit::SaveLabels()
{
    CBuffer_Orbit* buffer = m_record ? m_record->GetOrbitBuffer() : nullptr;
    if (!buffer || !m_record->Cell)
        return true;
    const UnitDesc viewUnit = buffer->GetViewUnit();
    CDataCell* cell = m_record->Cell;
    const int recordId = m_record->Header.Id;
    // The lock is held through merge and write, so no overlay can be deleted while the callback
    // still reads it.
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    return SaveRecordLabels(cell, recordId, 1, m_labels, [&](CMovableLabel* overlay, Label* label, bool fresh) {
        // A label new to the record takes the view unit as its unit. One already stored keeps its
        // own unitY, so saving from a view in another unit does not relabel it.
        StoreLabelPolar(overlay, label, cell->ID, recordId, viewUnit, fresh ? viewUnit : label->unitY, this);
    });
}

bool CProviderCellOrbit::AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY)
{
    return AppendUserLabel(m_labelLock, m_labels, [this] { return new CMovableLabelPolar(this); }, 1, text, x, y, flag,
                           offsetX, offsetY) &&
           SaveLabels();
}

bool CProviderCellOrbit::DeleteLabel(IMovable* movable)
{
    return DropLabelOf(m_labelLock, m_labels, movable) && SaveLabels();
}

bool CProviderCellOrbit::DeleteUserLabels()
{
    if (!CheckDataWriteRight())
        return false;
    {
        // The block ends the lock before SaveLabels takes it again. Labels of other types than
        // kTypeUser stay in the list.
        std::lock_guard<std::recursive_mutex> guard(m_labelLock);
        DeleteWhere(m_labels, [](CMovableLabel* label) { return label->m_type == CMovableLabel::kTypeUser; });
    }
    return SaveLabels();
}

// Time lines ------------------------------------------------------------------

void COrbitTimeLine::FreeLabels()
{
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
}

bool COrbitTimeLine::LoadLabels()
{
    FreeLabels();
    CBuffer_Orbit* buffer = m_record ? m_record->GetOrbitBuffer() : nullptr;
    CDataCell* cell = GetCell();
    if (!buffer || !cell || !cell->GetDb())
        return false;
    if (!UserLabelsShown(buffer->GetView()))
        return true;
    Labels stored;
    if (!cell->GetDb()->ReadDynRecordLabels(cell, m_record->Header.Id, stored))
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    // m_signal selects the stored labels of this line, since all lines of the orbit read the same
    // record.
    LoadLabelsOrbitTime(&stored, &m_labels, this, buffer->GetViewUnit(), m_signal);
    return true;
}

bool COrbitTimeLine::SaveLabels()
{
    CBuffer_Orbit* buffer = m_record ? m_record->GetOrbitBuffer() : nullptr;
    if (!buffer || !m_record->Cell)
        return true;
    const UnitDesc viewUnit = buffer->GetViewUnit();
    CDataCell* cell = m_record->Cell;
    const int recordId = m_record->Header.Id;
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    return SaveRecordLabels(cell, recordId, m_signal, m_labels, [&](CMovableLabel* overlay, Label* label, bool fresh) {
        StoreLabelOrbitOrder(overlay, label, cell->ID, recordId, viewUnit, fresh ? viewUnit : label->unitY);
    });
}

bool COrbitTimeLine::AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY)
{
    return AppendUserLabel(m_labelLock, m_labels, [this] { return new CMovableLabelDyn(this); }, m_signal, text, x, y,
                           flag, offsetX, offsetY) &&
           SaveLabels();
}

bool COrbitTimeLine::DeleteLabel(IMovable* movable)
{
    // The save runs only if the deletion was allowed and a label was given.
    return DropLabelOf(m_labelLock, m_labels, movable) && SaveLabels();
}

bool COrbitTimeLine::DeleteAllLabels()
{
    if (!CheckDataWriteRight())
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_labelLock);
        DeleteWhere(m_labels, [](CMovableLabel* label) { return label->m_type == CMovableLabel::kTypeUser; });
    }
    SaveLabels();
    return true;
}
