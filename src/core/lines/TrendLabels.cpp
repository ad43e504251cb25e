/*
 * Turns a cell's stored labels into overlays of the provider and writes changed overlays back.
 * Loading replaces the whole of m_labels; adding and deleting change m_labels first and then call
 * StoreLabels. That method merges the overlays by guid into a clone of the cell's labels, gives
 * the result to the cell and saves it. StoreLabels does not check the data write right, so its
 * callers must do so first.
 */
#include "lines/TrendProvider.h"

#include "calc/DataRights.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendSource.h"
#include "common/DataPaths.h"
#include "graph/LabelConversion.h"
#include "graph/MovableLabel.h"
#include "model/DataCell.h"
#include "model/Labels.h"

#include <algorithm>
#include <memory>

// The user labels of a cell's trend: the overlays of this provider's line kind,
// stored with the cell's labels next to those of the other line kinds.

namespace {

CMovableLabel* AsLabel(IMovable* movable)
{
    return dynamic_cast<CMovableLabel*>(movable);
}

} // namespace

bool IProviderTrend::LoadLabels()
{
    // Runs before the checks, so an early return leaves an empty list instead of overlays from an
    // earlier load.
    DeleteAllLabels();
    auto* cellTrend = dynamic_cast<CAPTrendCell*>(m_source);
    CBufferTrend* buffer = GetBuffer();
    if (!cellTrend || !buffer || !cellTrend->GetCell())
        return false;
    if (buffer->GetDisplayUserLabel() == 0)
        return true;
    const std::unique_ptr<Labels> stored = cellTrend->GetCell()->CloneLabels();
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    return LoadLabelsTrend(stored.get(), &m_labels, this, buffer->GetAxisXUnit(), m_unit, GetLineKind());
}

bool IProviderTrend::AddTrendLabel(const QString& text, int framed, double time, double value, int offsetX,
                                   int offsetY)
{
    if (!CheckDataWriteRight())
        return false;
    auto* label = new CMovableLabelStat(this);
    // The offsets are added directly to time and value, so they are in axis units: time 1000,
    // value 5 and offsets 20 and 2 give the position 1020, 7, while the last two arguments keep
    // the point 1000, 5.
    label->Set(CreateGuidString(), text, framed ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly,
               CMovableLabel::kTypeUser, GetLineKind(), time + offsetX, value + offsetY, time, value);
    {
        std::lock_guard<std::recursive_mutex> guard(m_stateLock);
        m_labels.push_back(label);
    }
    return StoreLabels();
}

// An empty guid or an empty list fails before the right is checked. The lock is released during
// that check, so the list may change meanwhile and the label is searched for under a second lock.
bool IProviderTrend::DeleteLabel(const QString& guid)
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_stateLock);
        if (guid.isEmpty() || m_labels.empty())
            return false;
    }
    if (!CheckDataWriteRight())
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_stateLock);
        const auto found = std::find_if(m_labels.begin(), m_labels.end(), [&](IMovable* movable) {
            CMovableLabel* label = AsLabel(movable);
            return label && label->GetGuid() == guid;
        });
        if (found == m_labels.end())
            return false;
        // The list holds plain pointers, so erase alone would not free the overlay.
        delete *found;
        m_labels.erase(found);
    }
    return StoreLabels();
}

void IProviderTrend::DeleteAllLabels()
{
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
}

bool IProviderTrend::SaveLabels()
{
    return CheckDataWriteRight() && StoreLabels();
}

bool IProviderTrend::StoreLabels()
{
    auto* cellTrend = dynamic_cast<CAPTrendCell*>(m_source);
    CBufferTrend* buffer = GetBuffer();
    CDataCell* cell = cellTrend ? cellTrend->GetCell() : nullptr;
    if (!buffer || !cell)
        return false;
    const std::unique_ptr<Labels> copy = cell->CloneLabels();
    if (!copy)
        return false;
    const int kind = GetLineKind();
    const int xKind = buffer->GetAxisXUnit();
    UnitDesc cellUnit;
    cell->GetUnit(cellUnit, 0);

    // This kind's stored labels, in their order, out of the copy.
    std::vector<std::unique_ptr<Label>> work;
    // Collected first and removed in a second loop, because Remove changes the list this loop
    // walks. After its removal a label belongs to work, which frees it unless it is put back
    // below.
    std::vector<Label*> ofKind;
    for (Label* label : copy->vLabels) {
        if (label && label->graphType == kind)
            ofKind.push_back(label);
    }
    for (Label* label : ofKind) {
        copy->vLabels.Remove(label);
        work.emplace_back(label);
    }

    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    auto overlayOf = [this](const QString& guid) -> CMovableLabel* {
        for (IMovable* movable : m_labels) {
            CMovableLabel* label = AsLabel(movable);
            if (label && label->GetGuid() == guid)
                return label;
        }
        return nullptr;
    };
    // Labels placed under another x-axis kind were never loaded as overlays:
    // they stay, only those that could have been shown and were deleted go.
    work.erase(std::remove_if(work.begin(), work.end(),
                              [&](const std::unique_ptr<Label>& label) {
                                  return label->axeXUnit == xKind && !overlayOf(label->guid);
                              }),
               work.end());
    for (IMovable* movable : m_labels) {
        CMovableLabel* overlay = AsLabel(movable);
        if (!overlay)
            continue;
        // The guid decides between update and insert. A label already stored is updated with its
        // own unitY and axeXUnit; a new one gets the cell's unit and the current x-axis kind.
        const auto stored = std::find_if(work.begin(), work.end(), [&](const std::unique_ptr<Label>& label) {
            return label->guid == overlay->GetGuid();
        });
        if (stored != work.end()) {
            Label* label = stored->get();
            UpdateStoredLabelNTrend(overlay, label, cell->ID, nullptr, m_unit, label->unitY, xKind, label->axeXUnit);
        } else {
            auto label = std::make_unique<Label>();
            UpdateStoredLabelNTrend(overlay, label.get(), cell->ID, nullptr, m_unit, cellUnit, xKind, xKind);
            work.push_back(std::move(label));
        }
    }
    // release hands each label to the copy; otherwise work would free labels the copy still lists.
    for (std::unique_ptr<Label>& label : work)
        copy->vLabels.Add(label.release());
    auto fresh = std::make_unique<Labels>();
    copy->CopyTo(fresh.get());
    cell->UserLabels = std::move(fresh);
    return cell->SaveToDb();
}
