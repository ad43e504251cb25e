#include "calc/lines/TimeRec.h"

#include "calc/DataRights.h"
#include "common/DataPaths.h"
#include "graph/LabelConversion.h"
#include "graph/MovableLabel.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <memory>

// The user labels of a time line, stored with the record (its Labels column).
// x values are ms (x code 1); y values are in the view unit on screen and in
// each label's own unit when stored.

namespace {

constexpr int kTimeXCode = 1;

CMovableLabel* AsLabel(IMovable* movable)
{
    return dynamic_cast<CMovableLabel*>(movable);
}

} // namespace

bool CTimeRecLine::AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY)
{
    if (!CheckDataWriteRight())
        return false;
    auto* label = new CMovableLabelDyn(this);
    label->Set(CreateGuidString(), text, flag == 0 ? CMovableLabel::kStyleBoxOnly : CMovableLabel::kStyleFramed,
               CMovableLabel::kTypeUser, GetLabelKind(), x + offsetX, y + offsetY, x, y);
    {
        std::lock_guard<std::recursive_mutex> guard(m_labelLock);
        m_labels.push_back(label);
    }
    return SaveLabels();
}

bool CTimeRecLine::DeleteLabel(IMovable* movable)
{
    CMovableLabel* wanted = AsLabel(movable);
    if (!wanted)
        return false;
    const QString guid = wanted->GetGuid();
    {
        std::lock_guard<std::recursive_mutex> guard(m_labelLock);
        const auto found = std::find_if(m_labels.begin(), m_labels.end(), [&](IMovable* item) {
            CMovableLabel* label = AsLabel(item);
            return label && label->GetGuid() == guid;
        });
        if (found == m_labels.end())
            return false;
        if (!CheckDataWriteRight())
            return false;
        delete *found;
        m_labels.erase(found);
    }
    return SaveLabels();
}

bool CTimeRecLine::DeleteAllLabels()
{
    if (!CheckDataWriteRight())
        return false;
    FreeLabels();
    return SaveLabels();
}

bool CTimeRecLine::SaveLabels()
{
    CBuffer_Time* buffer = GetBuffer();
    CDataCell* cell = GetRecordCell();
    if (!buffer || !cell || !m_record || !cell->GetDb())
        return true;
    if (!CheckDataWriteRight())
        return false;
    Labels stored;
    if (!cell->GetDb()->ReadDynRecordLabels(cell, m_record->Header.Id, stored))
        return false;
    const int kind = GetLabelKind();
    const UnitDesc viewUnit = buffer->GetViewUnit();

    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    auto overlayOf = [this](const QString& guid) -> CMovableLabel* {
        for (IMovable* movable : m_labels) {
            CMovableLabel* label = AsLabel(movable);
            if (label && label->GetGuid() == guid)
                return label;
        }
        return nullptr;
    };
    std::vector<Label*> gone;
    for (Label* label : stored.vLabels) {
        if (label && label->graphType == kind && !overlayOf(label->guid))
            gone.push_back(label);
    }
    for (Label* label : gone) {
        stored.vLabels.Remove(label);
        delete label;
    }
    auto storedOf = [&stored](const QString& guid) -> Label* {
        for (Label* label : stored.vLabels) {
            if (label && label->guid == guid)
                return label;
        }
        return nullptr;
    };
    CMovableLabel* selected = nullptr;
    for (IMovable* movable : m_labels) {
        CMovableLabel* overlay = AsLabel(movable);
        if (!overlay || overlay->m_type != CMovableLabel::kTypeUser)
            continue;
        if (!selected && overlay->IsSelected())
            selected = overlay;
        if (Label* label = storedOf(overlay->GetGuid())) {
            StoreLabelTimeRec(overlay, label, cell->ID, m_record->Header.Id, viewUnit, label->unitY, kTimeXCode);
        } else {
            auto* fresh = new Label();
            StoreLabelTimeRec(overlay, fresh, cell->ID, m_record->Header.Id, viewUnit, viewUnit, kTimeXCode);
            stored.vLabels.Add(fresh);
        }
    }
    // The selected label is drawn last.
    if (selected) {
        if (Label* label = storedOf(selected->GetGuid())) {
            stored.vLabels.Remove(label);
            stored.vLabels.Add(label);
        }
    }
    return cell->GetDb()->SaveDynRecordLabels(cell, m_record->Header.Id, stored);
}

bool CTimeRecLine::LoadLabels()
{
    FreeLabels();
    CBuffer_Time* buffer = GetBuffer();
    CDataCell* cell = GetRecordCell();
    if (!buffer || !cell || !m_record || !cell->GetDb())
        return false;
    const GraphView* view = buffer->GetView();
    const int own = view ? view->DisplayUserLabel : -1;
    const bool shown = own < 0 ? GetUserSettings().DisplayUserLabel != 0 : own != 0;
    if (!shown)
        return false;
    Labels stored;
    if (!cell->GetDb()->ReadDynRecordLabels(cell, m_record->Header.Id, stored))
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    LoadLabelsTimeRec(&stored, &m_labels, this, kTimeXCode, buffer->GetViewUnit(), GetLabelKind());
    return true;
}

void CTimeRecLine::FreeLabels()
{
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
}
