/*
 * Builds, edits and stores the labels of one order line. RebuildLabels empties the list and fills
 * it from the tree marks, the cell's labels and the record's own labels, in that order. The edit
 * methods check the write right, change the list under m_labelLock and end in SaveLabels, which
 * merges the list into what the database holds for the record. The list owns its labels, so a
 * rebuild invalidates pointers taken from it earlier.
 */
#include "lines/OrdARec.h"

#include "calc/DataRights.h"
#include "lines/RecLineLabels.h"
#include "common/DataPaths.h"
#include "graph/LabelConversion.h"
#include "graph/MovableLabel.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <memory>

// The labels of an order line: the overlays belong to the line, the stored
// form is the record's own label list. The generated labels (tree marks) are
// never stored.

using reclabels::AsLabel;
using reclabels::UserLabelsShown;

void CProvideOrdALine::FreeLabels()
{
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
}

// The old labels are freed before the first check, so a false answer leaves the list empty or
// partly filled and m_labelsChanged as it was.
bool CProvideOrdALine::RebuildLabels()
{
    FreeLabels();
    CBuffer_OrdA* buffer = GetBuffer();
    CDataCell* cell = GetCell();
    if (!buffer || !cell || !m_record || !m_record->Owner)
        return false;
    const int mode = buffer->GetDisplayLabel();
    // The base MakeGeneratedLabels accepts 3 to 5 only. Its answer is ignored, so a branch without
    // marks still gets its stored labels.
    if (mode >= 2 && mode <= 6)
        MakeGeneratedLabels(mode);
    const std::unique_ptr<Labels> cellLabels = cell->CloneLabels();
    const UnitDesc viewUnit = buffer->GetViewUnit();
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    if (cellLabels)
        LoadLabelsOrdA(cellLabels.get(), &m_labels, this, viewUnit, GetLabelKind());
    if (UserLabelsShown(buffer->GetView()) && cell->GetDb()) {
        Labels own;
        if (!cell->GetDb()->ReadDynRecordLabels(cell, m_record->Header.Id, own))
            return false;
        LoadLabelsOrdA(&own, &m_labels, this, viewUnit, GetLabelKind());
    }
    m_labelsChanged = false;
    return true;
}

bool CProvideOrdALine::MakeGeneratedLabels(int mode)
{
    CDataCell* cell = GetCell();
    if (mode < 3 || mode > 5 || !cell || !cell->GetDb())
        return false;
    auto* branch = dynamic_cast<I_DB_TreeItem*>(cell->GetParent());
    std::vector<TreeMarkRec> marks;
    if (!branch || !cell->GetDb()->ReadTreeMarks(branch, marks))
        return false;
    std::vector<CMovableLabel*> made;
    for (const TreeMarkRec& mark : marks) {
        // Mark groups 0, 1 and 2 belong to display modes 3, 4 and 5: mode 4 keeps the marks with
        // IdGroup 1.
        if (mark.IdGroup + 3 != mode)
            continue;
        auto* label = new CMovableLabelDyn(this);
        const double y = GetValueAtX(mark.Value);
        // Position and anchor are the same point on the line. The mode goes in as the type, where
        // AddLabel passes kTypeUser.
        label->Set(CreateGuidString(), mark.Name, CMovableLabel::kStyleFramed, mode, 0, mark.Value, y, mark.Value, y);
        made.push_back(label);
    }
    std::stable_sort(made.begin(), made.end(),
                     [](const CMovableLabel* a, const CMovableLabel* b) { return a->m_anchorX < b->m_anchorX; });
    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    m_labels.insert(m_labels.end(), made.begin(), made.end());
    return true;
}

bool CProvideOrdALine::AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY)
{
    if (!CheckDataWriteRight())
        return false;
    auto* label = new CMovableLabelDyn(this);
    // The anchor stays on the point and the offset moves the label itself: x 2 with offsetX 1 puts
    // it at 3, anchored at 2.
    label->Set(CreateGuidString(), text, flag == 0 ? CMovableLabel::kStyleBoxOnly : CMovableLabel::kStyleFramed,
               CMovableLabel::kTypeUser, GetLabelKind(), x + offsetX, y + offsetY, x, y);
    {
        // The lock ends with this block, so the database read in SaveLabels runs without it.
        std::lock_guard<std::recursive_mutex> guard(m_labelLock);
        m_labels.push_back(label);
    }
    return SaveLabels();
}

bool CProvideOrdALine::UpdateLabel(IMovable* movable, const QString& text, int flag)
{
    CMovableLabel* label = AsLabel(movable);
    if (!label || !CheckDataWriteRight())
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_labelLock);
        label->m_text = text;
        label->m_style = flag == 1 ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly;
    }
    return SaveLabels();
}

bool CProvideOrdALine::DeleteLabel(IMovable* movable)
{
    if (!movable || !CheckDataWriteRight())
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_labelLock);
        // The pointer is merely compared until it is found here, so a label of another line is
        // neither deleted nor saved.
        const auto found = std::find(m_labels.begin(), m_labels.end(), movable);
        if (found == m_labels.end())
            return false;
        delete *found;
        m_labels.erase(found);
    }
    return SaveLabels();
}

bool CProvideOrdALine::DeleteAllLabels()
{
    if (!CheckDataWriteRight())
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_labelLock);
        for (auto it = m_labels.begin(); it != m_labels.end();) {
            CMovableLabel* label = AsLabel(*it);
            // Other types, and overlays that AsLabel does not recognise, stay in the list.
            if (label && label->m_type == CMovableLabel::kTypeUser) {
                delete label;
                it = m_labels.erase(it);
            } else {
                ++it;
            }
        }
    }
    return SaveLabels();
}

bool CProvideOrdALine::SaveLabels()
{
    CBuffer_OrdA* buffer = GetBuffer();
    CDataCell* cell = GetCell();
    // Having nowhere to store counts as success: an edit then lives in the list alone.
    if (!buffer || !cell || !m_record || !cell->GetDb())
        return true;
    if (!CheckDataWriteRight())
        return false;
    Labels stored;
    // Both lines of a record store under the same Header.Id, so the current list is read and
    // merged by kind instead of being replaced.
    if (!cell->GetDb()->ReadDynRecordLabels(cell, m_record->Header.Id, stored))
        return false;
    const int kind = GetLabelKind();
    const UnitDesc viewUnit = buffer->GetViewUnit();

    std::lock_guard<std::recursive_mutex> guard(m_labelLock);
    reclabels::MergeIntoStored(stored, kind, m_labels, [&](CMovableLabel* overlay, Label* label, bool fresh) {
        // A fresh label is written in the view unit, while one already stored keeps its unitY even
        // if the view now shows another unit.
        StoreLabelOrbitOrder(overlay, label, cell->ID, m_record->Header.Id, viewUnit, fresh ? viewUnit : label->unitY);
    });
    return cell->GetDb()->SaveDynRecordLabels(cell, m_record->Header.Id, stored);
}
