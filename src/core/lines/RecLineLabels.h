#pragma once

#include "calc/DataRights.h"
#include "calc/ProviderLine.h"
#include "common/DataPaths.h"
#include "graph/LabelConversion.h"
#include "graph/MovableLabel.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <mutex>
#include <vector>

// The user labels of a record line whose x values are ms (time waveforms, KRYL
// records), stored with the record (its Labels column). y values are in the
// view unit on screen and in each label's own unit when stored. Line gives
// GetBuffer (with GetViewUnit and GetView), GetRecordCell, GetRecord (with the
// record's Header) and GetLabelKind.
namespace reclabels {

inline constexpr int kMsXCode = 1;

inline CMovableLabel* AsLabel(IMovable* movable) { return dynamic_cast<CMovableLabel*>(movable); }

// Whether user labels show: the view's own choice, else the user's.
inline bool UserLabelsShown(const GraphView* view)
{
    const int own = view ? view->DisplayUserLabel : -1;
    return own < 0 ? GetUserSettings().DisplayUserLabel != 0 : own != 0;
}

// Merges the overlays into a stored set: the stored labels of kind whose
// overlay is gone are dropped, each user overlay is stored into its label
// (store(overlay, label, false)) or into a fresh one that is added (true), and
// the selected one's label moves last (it is drawn on top).
template <class Store>
void MergeIntoStored(Labels& stored, int kind, const MovableList& overlays, const Store& store)
{
    auto overlayOf = [&overlays](const QString& guid) -> CMovableLabel* {
        for (IMovable* movable : overlays) {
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
    for (IMovable* movable : overlays) {
        CMovableLabel* overlay = AsLabel(movable);
        if (!overlay || overlay->m_type != CMovableLabel::kTypeUser)
            continue;
        if (!selected && overlay->IsSelected())
            selected = overlay;
        if (Label* label = storedOf(overlay->GetGuid())) {
            store(overlay, label, false);
        } else {
            auto* fresh = new Label();
            store(overlay, fresh, true);
            stored.vLabels.Add(fresh);
        }
    }
    if (selected) {
        if (Label* label = storedOf(selected->GetGuid())) {
            stored.vLabels.Remove(label);
            stored.vLabels.Add(label);
        }
    }
}

// Writes the labels of the line's kind into the stored set: those that are gone
// are dropped, the others updated or added, the selected one moved last (it is
// drawn on top). Nothing to store without buffer, cell or database (true).
template <class Line>
bool Save(Line& line, std::recursive_mutex& lock, MovableList& labels)
{
    auto* buffer = line.GetBuffer();
    CDataCell* cell = line.GetRecordCell();
    auto* record = line.GetRecord();
    if (!buffer || !cell || !record || !cell->GetDb())
        return true;
    if (!CheckDataWriteRight())
        return false;
    Labels stored;
    if (!cell->GetDb()->ReadDynRecordLabels(cell, record->Header.Id, stored))
        return false;
    const int kind = line.GetLabelKind();
    const UnitDesc viewUnit = buffer->GetViewUnit();

    std::lock_guard<std::recursive_mutex> guard(lock);
    MergeIntoStored(stored, kind, labels, [&](CMovableLabel* overlay, Label* label, bool fresh) {
        StoreLabelTimeRec(overlay, label, cell->ID, record->Header.Id, viewUnit, fresh ? viewUnit : label->unitY,
                          kMsXCode);
    });
    return cell->GetDb()->SaveDynRecordLabels(cell, record->Header.Id, stored);
}

// Replaces the overlays by the stored labels of the line's kind when the view
// (else the user) shows user labels; false when they are not shown or cannot be
// read. The caller frees the old overlays first.
template <class Line>
bool Load(Line& line, std::recursive_mutex& lock, MovableList& labels)
{
    auto* buffer = line.GetBuffer();
    CDataCell* cell = line.GetRecordCell();
    auto* record = line.GetRecord();
    if (!buffer || !cell || !record || !cell->GetDb())
        return false;
    if (!UserLabelsShown(buffer->GetView()))
        return false;
    Labels stored;
    if (!cell->GetDb()->ReadDynRecordLabels(cell, record->Header.Id, stored))
        return false;
    std::lock_guard<std::recursive_mutex> guard(lock);
    LoadLabelsTimeRec(&stored, &labels, &line, kMsXCode, buffer->GetViewUnit(), line.GetLabelKind());
    return true;
}

// A new user label at (x, y) moved by the offset in pixels; stored at once.
template <class Line>
bool Add(Line& line, std::recursive_mutex& lock, MovableList& labels, const QString& text, double x, double y,
         int flag, int offsetX, int offsetY)
{
    if (!CheckDataWriteRight())
        return false;
    auto* label = new CMovableLabelDyn(&line);
    label->Set(CreateGuidString(), text, flag == 0 ? CMovableLabel::kStyleBoxOnly : CMovableLabel::kStyleFramed,
               CMovableLabel::kTypeUser, line.GetLabelKind(), x + offsetX, y + offsetY, x, y);
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        labels.push_back(label);
    }
    return Save(line, lock, labels);
}

// Deletes the overlay with the label's guid and stores the rest.
template <class Line>
bool Delete(Line& line, std::recursive_mutex& lock, MovableList& labels, IMovable* movable)
{
    CMovableLabel* wanted = AsLabel(movable);
    if (!wanted)
        return false;
    const QString guid = wanted->GetGuid();
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        const auto found = std::find_if(labels.begin(), labels.end(), [&](IMovable* item) {
            CMovableLabel* label = AsLabel(item);
            return label && label->GetGuid() == guid;
        });
        if (found == labels.end())
            return false;
        if (!CheckDataWriteRight())
            return false;
        delete *found;
        labels.erase(found);
    }
    return Save(line, lock, labels);
}

inline void Free(std::recursive_mutex& lock, MovableList& labels)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (IMovable* label : labels)
        delete label;
    labels.clear();
}

} // namespace reclabels
