/*
 * Builds the labels shown on a spectrum line and writes the user's labels back to the record.
 * RebuildLabels empties m_labels, then adds generated markers, the cell's labels and the record's
 * user labels, in that order. Adding, updating and deleting change m_labels first and then call
 * SaveLabels, which reads the stored set again and merges the line's labels into it. Bearing
 * markers use the bearing name as their guid, which is how the active bearing named in the buffer
 * is matched to them.
 */
#include "lines/RecSpec.h"

#include "calc/DataRights.h"
#include "calc/Scale.h"
#include "lines/BufferSpec.h"
#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "graph/LabelConversion.h"
#include "graph/MovableLabel.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/Labels.h"
#include "model/dbinterface/BearingRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "settings/StrBearings.h"
#include "settings/StrDataType.h"

#include <algorithm>
#include <limits>

// Labels of the spectrum lines: generated markers (bearing fault
// frequencies, tree marks, the speed), the cell's stored labels and the
// record's user labels, which are written back to the record.

namespace {

// GetSpeed's result is compared with this before use: a speed at or above it counts as unknown.
constexpr double kNoValue = std::numeric_limits<double>::max();
// Serves both as display mode and as label type: RebuildLabels passes the display value on as
// kind, and the speed marker is created with the same number as its type.
constexpr int kLabelSpeed = 6;

CBranch* ParentBranch(CDataCell* cell)
{
    I_DB_TreeItem* parent = cell ? cell->Parent : nullptr;
    return parent && parent->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(parent) : nullptr;
}

// The bearings of branch and of every branch above it (own first, then those
// not yet present by name or id). A branch whose bearings cannot be read (the
// back end reports a branch without bearings so) adds none instead of
// hiding the others.
std::vector<BearingRec> InheritedBearings(CBranch* branch)
{
    std::vector<BearingRec> all;
    for (I_DB_TreeItem* item = branch; item && item->GetItemClass() == kItemClassBranch; item = item->Parent) {
        std::vector<BearingRec> own;
        if (!static_cast<CBranch*>(item)->GetBearings(own))
            continue;
        for (const BearingRec& bearing : own) {
            const bool present = std::any_of(all.begin(), all.end(), [&](const BearingRec& seen) {
                // The walk goes from the nearest branch upwards, so on a clash the nearer bearing
                // wins. Ids of zero or less are not compared, as otherwise two different bearings
                // without a real id would count as duplicates.
                return seen.Name == bearing.Name || (bearing.ID > 0 && seen.ID == bearing.ID);
            });
            if (!present)
                all.push_back(bearing);
        }
    }
    return all;
}

// Passes the point twice, first as the text position and then as the anchor, so a generated label
// starts right on its point. The caller has to put the result into m_labels, directly or through a
// list of its own.
CMovableLabel* MakeLabel(IProviderLine* line, const QString& key, const QString& text, int type, int lineKind,
                         double x, double y)
{
    auto* label = new CMovableLabelDyn(line);
    label->Set(key, text, CMovableLabel::kStyleFramed, type, lineKind, x, y, x, y);
    return label;
}

bool IsSpecLabel(IMovable* movable, CMovableLabel*& label)
{
    label = dynamic_cast<CMovableLabel*>(movable);
    return label != nullptr;
}

} // namespace

// Gives 0.0 for an unknown speed, so the no-value marker never enters the label conversions as if
// it were a real speed.
double CProvideSpecLine::RecordSpeedForLabels()
{
    const double speed = GetSpeed(UnitDesc(UR_Hz, UP_None));
    return speed < kNoValue ? speed : 0.0;
}

// The old labels go first, so a false return for a missing buffer or cell leaves the line without
// labels. A failed read of the record's labels also returns false, but then the generated and cell
// labels are already in place and LabelsChanged is not reset.
bool CProvideSpecLine::RebuildLabels()
{
    DeleteLabels();
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    CDataCell* cell = GetCell();
    if (!buffer || !cell)
        return false;
    // Mode 2 shows bearing markers, 3 to 5 the tree marks of one group each, and 6 the speed.
    // Other values generate nothing, but stored labels are still loaded below.
    const int display = buffer->GetDisplayLabel();
    if (display == 2) {
        // Ordering works on the markers just added, so it has to follow them. At this point
        // m_labels holds nothing else.
        if (AddBearingMarkers())
            OrderActiveBearingLabels();
    } else if (display >= 3 && display <= 6) {
        AddGeneratedLabels(display);
    }
    const SpecLineView view = m_record->GetLineView();
    const double speed = RecordSpeedForLabels();
    LoadLabelsSpec(cell->GetLabels(), &m_labels, this, view.axisUnit, view.unit, GetLabelKind(), view.yType, speed);
    if (buffer->GetDisplayUserLabel()) {
        I_Db* db = cell->GetDb();
        Labels stored;
        if (!db || !db->ReadDynRecordLabels(cell, m_record->Header.Id, stored))
            return false;
        LoadLabelsSpec(&stored, &m_labels, this, view.axisUnit, view.unit, GetLabelKind(), view.yType, speed);
    }
    LabelsChanged = 0;
    return true;
}

// Merges the line's labels into the record's stored set in four steps: drop stored labels the line
// no longer carries, update or add the user labels, move the selected ones to the end, and save. A
// missing buffer or cell counts as success because there is nothing to save.
bool CProvideSpecLine::SaveLabels()
{
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    CDataCell* cell = GetCell();
    if (!buffer || !cell)
        return true;
    I_Db* db = cell->GetDb();
    if (!db || !CheckDataWriteRight())
        return false;
    // Starting from the stored set, not from m_labels, keeps the labels that belong to other line
    // kinds.
    Labels stored;
    if (!db->ReadDynRecordLabels(cell, m_record->Header.Id, stored))
        return false;
    // The cell's own labels are shown on the line too; they stay with the cell.
    QStringList cellGuids;
    if (const Labels* own = cell->GetLabels()) {
        for (const Label* label : own->vLabels)
            cellGuids << label->guid;
    }
    auto carried = [&](const QString& guid) {
        return std::any_of(m_labels.begin(), m_labels.end(), [&](IMovable* movable) {
            CMovableLabel* label = nullptr;
            return IsSpecLabel(movable, label) && label->m_guid == guid;
        });
    };
    // A second list of the same pointers, used for searching and for removal by index. Every add
    // or remove has to be made in both: findStored reads items, while the save writes stored.
    std::vector<Label*> items;
    for (Label* label : stored.vLabels)
        items.push_back(label);
    for (size_t i = items.size(); i-- > 0;) {
        // Only labels of this line's kind are candidates; those of another kind are never on this
        // line, so their absence from m_labels means nothing.
        if (items[i]->graphType == GetLabelKind() && !carried(items[i]->guid)) {
            stored.vLabels.Remove(items[i]);
            delete items[i];
            items.erase(items.begin() + long(i));
        }
    }
    const SpecLineView view = m_record->GetLineView();
    UnitDesc cellUnit;
    cell->GetUnit(cellUnit, 0);
    const UnitDesc shownY = m_record->GetCurrentUnit();
    const double speed = RecordSpeedForLabels();
    auto findStored = [&](const QString& guid) -> Label* {
        for (size_t i = items.size(); i-- > 0;) {
            if (items[i]->guid == guid)
                return items[i];
        }
        return nullptr;
    };
    for (IMovable* movable : m_labels) {
        CMovableLabel* label = nullptr;
        // Bearing, mark and speed markers are generated again on each rebuild, so only user labels
        // are written. Labels of the cell are recognised by guid and skipped, or they would be
        // duplicated into the record.
        if (!IsSpecLabel(movable, label) || label->m_type != CMovableLabel::kTypeUser ||
            cellGuids.contains(label->m_guid))
            continue;
        if (Label* existing = findStored(label->m_guid)) {
            // A stored label keeps its own x unit if that is a valid code, whatever the axis shows
            // now. One stored with unit 2 keeps 2 on an axis of unit 1; one stored with 0 takes
            // the axis unit.
            const int storedX = existing->axeXUnit >= 1 && existing->axeXUnit <= 5 ? existing->axeXUnit : view.axisUnit;
            StoreLabelSpec(label, existing, cell->ID, m_record->Header.Id, shownY, existing->unitY, view.axisUnit,
                           storedX, view.yType, speed);
        } else {
            // A new label has no stored units to keep, so it takes the cell's unit for y and the
            // current axis unit for x.
            auto* added = new Label();
            StoreLabelSpec(label, added, cell->ID, m_record->Header.Id, shownY, cellUnit, view.axisUnit,
                           view.axisUnit, view.yType, speed);
            stored.vLabels.Add(added);
            items.push_back(added);
        }
    }
    for (IMovable* movable : m_labels) {
        CMovableLabel* label = nullptr;
        if (!IsSpecLabel(movable, label) || !label->IsSelected())
            continue;
        if (Label* existing = findStored(label->m_guid)) {
            // A selected label is replaced by a copy at the end, which makes it the last one
            // stored. The copy is made first, and the old label leaves both lists before it is
            // deleted, since findStored would otherwise read freed memory on a later pass.
            auto* copy = new Label();
            CopyLabel(existing, copy);
            copy->_unitX = existing->_unitX;
            stored.vLabels.Remove(existing);
            items.erase(std::find(items.begin(), items.end(), existing));
            delete existing;
            stored.vLabels.Add(copy);
            items.push_back(copy);
        }
    }
    return db->SaveDynRecordLabels(cell, m_record->Header.Id, stored);
}

// The anchor is x, y and the text sits at the anchor plus the offsets: x 100 with offsetX 5 puts
// the text at 105 and leaves the anchor at 100. Any flag other than box-only gives the framed
// style. The label joins m_labels before the save, so a false result from SaveLabels does not take
// it off the line.
bool CProvideSpecLine::AddLabel(const QString& text, double x, double y, int flag, int offsetX, int offsetY)
{
    if (!GetCell() || !CheckDataWriteRight())
        return false;
    auto* label = new CMovableLabelDyn(this);
    label->Set(CreateGuidString(), text, flag == CMovableLabel::kStyleBoxOnly ? flag : CMovableLabel::kStyleFramed,
               CMovableLabel::kTypeUser, GetLabelKind(), x + offsetX, y + offsetY, x, y);
    m_labels.push_back(label);
    return SaveLabels();
}

bool CProvideSpecLine::UpdateLabel(IMovable* movable, const QString& text, int flag)
{
    CMovableLabel* label = nullptr;
    if (!IsSpecLabel(movable, label) || std::find(m_labels.begin(), m_labels.end(), movable) == m_labels.end() ||
        !CheckDataWriteRight())
        return false;
    label->SetText(text, flag);
    return SaveLabels();
}

bool CProvideSpecLine::DeleteLabel(IMovable* movable)
{
    // The pointer is only compared, not read, so one that is not in m_labels does no harm.
    const auto found = std::find(m_labels.begin(), m_labels.end(), movable);
    if (found == m_labels.end() || !CheckDataWriteRight())
        return false;
    // The label has to leave m_labels before SaveLabels runs, which reads every entry of that
    // list. Its absence there also makes the stored copy go.
    m_labels.erase(found);
    delete movable;
    return SaveLabels();
}

bool CProvideSpecLine::DeleteAllLabels()
{
    if (!CheckDataWriteRight())
        return false;
    DeleteLabels();
    return SaveLabels();
}

// Tells whether a label mode has anything to show. Modes 0 and speed need only a record, buffer
// and cell; mode 1 reads the record's stored labels from the database; the others look in the
// tree.
bool CProvideSpecLine::HasGeneratedLabels(int kind)
{
    CDataCell* cell = GetCell();
    if (!m_record || !m_record->SpecBuffer || !cell)
        return false;
    switch (kind) {
    case 0:
    case kLabelSpeed:
        return true;
    case 1: {
        Labels stored;
        I_Db* db = cell->GetDb();
        return db && db->ReadDynRecordLabels(cell, m_record->Header.Id, stored) && stored.vLabels.GetCount() > 0;
    }
    case 2: {
        CBranch* machine = GetMachine(cell);
        return machine && !InheritedBearings(machine).empty();
    }
    case 3:
    case 4:
    case 5: {
        CBranch* branch = ParentBranch(cell);
        std::vector<TreeMarkRec> marks;
        if (!branch || !branch->GetInheritedMarks(marks))
            return false;
        // Modes 3, 4 and 5 stand for mark groups 0, 1 and 2; AddGeneratedLabels uses the same
        // offset.
        return std::any_of(marks.begin(), marks.end(), [&](const TreeMarkRec& mark) { return mark.IdGroup == kind - 3; });
    }
    default:
        return false;
    }
}

// False means that the record, its buffer or the parent branch is missing. An unknown speed is no
// failure: it returns true without adding markers.
bool CProvideSpecLine::AddBearingMarkers()
{
    CDataCell* cell = GetCell();
    CBranch* parent = ParentBranch(cell);
    if (!m_record || !m_record->SpecBuffer || !parent)
        return false;
    const double speed = GetSpeed(UnitDesc(UR_Hz, UP_None));
    // Written as a negation so that a NaN speed is turned away too.
    if (!(speed > 0.0) || speed >= kNoValue)
        return true;
    const int axis = m_record->GetAxisUnit();
    double shaft = speed;
    // Expresses one shaft turn in axis units, so that each factor only needs multiplying. At 25 Hz
    // a factor of 3.5 lands at 87.5 on a Hz axis; on an order axis shaft is 1 and the marker lands
    // at 3.5.
    ConvertFrequencyMode(shaft, 1, speed, axis);
    const std::vector<BearingRec> bearings = InheritedBearings(parent);
    CScale range;
    const bool hasRange = GetRangeX(range);
    QString unitX;
    GetUnitTextX(unitX);
    for (const BearingRec& bearing : bearings) {
        const std::pair<double, const QString*> factors[] = {{bearing.FTF, &g_strBearingsDlg.FTF},
                                                              {bearing.BSF, &g_strBearingsDlg.BSF},
                                                              {bearing.BPFO, &g_strBearingsDlg.BPFO},
                                                              {bearing.BPFI, &g_strBearingsDlg.BPFI}};
        for (const auto& [factor, name] : factors) {
            const double x = factor * shaft;
            // The range may run from high to low, hence min and max. Without a range no marker is
            // added.
            if (!hasRange || x < std::min(range.min, range.max) || x > std::max(range.min, range.max))
                continue;
            const QString text = bearing.Name + QStringLiteral(", ") + *name + QStringLiteral(" (") +
                                 FormatNumber(x, 4) + unitX + QLatin1Char(')');
            // The bearing name goes in as the guid, so all markers of one bearing share it.
            // OrderActiveBearingLabels compares it with the active name.
            m_labels.push_back(MakeLabel(this, bearing.Name, text, CMovableLabel::kTypeBearing, GetLabelKind(), x,
                                         GetValueAtX(x)));
        }
    }
    return true;
}

// Turns the bearing markers round until one of the active bearing is last. With A1 A2 B1 B2 and A
// active, the first turn gives B2 A1 A2 B1 and the second B1 B2 A1 A2. Returns false and changes
// nothing if no bearing is active or the active one has no marker.
bool CProvideSpecLine::OrderActiveBearingLabels()
{
    const QString active = m_record && m_record->SpecBuffer ? m_record->SpecBuffer->GetActiveBearing() : QString();
    if (active.isEmpty())
        return false;
    std::vector<size_t> positions;
    std::vector<IMovable*> markers;
    bool hasActive = false;
    for (size_t i = 0; i < m_labels.size(); ++i) {
        CMovableLabel* label = nullptr;
        if (IsSpecLabel(m_labels[i], label) && label->m_type == CMovableLabel::kTypeBearing) {
            positions.push_back(i);
            markers.push_back(label);
            hasActive = hasActive || label->m_guid == active;
        }
    }
    if (!hasActive)
        return false;
    auto lastIsActive = [&] { return static_cast<CMovableLabel*>(markers.back())->m_guid == active; };
    // Each turn moves the last marker to the front. The limit of one turn per marker ends the loop
    // even if no match came up.
    for (size_t turns = 0; !lastIsActive() && turns < markers.size(); ++turns)
        std::rotate(markers.rbegin(), markers.rbegin() + 1, markers.rend());
    // Only the slots that held bearing markers are rewritten, so other labels keep their index.
    for (size_t i = 0; i < positions.size(); ++i)
        m_labels[positions[i]] = markers[i];
    return true;
}

// Steps the active bearing one place towards the start of the list and wraps to the last: with A,
// B, C, active C gives B, B gives A and A gives C. It only sets the name in the buffer; the
// markers keep their order until they are ordered again.
void CProvideSpecLine::SelectPreviousBearing()
{
    CDataCell* cell = GetCell();
    CBranch* parent = ParentBranch(cell);
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    if (!buffer || !cell || !cell->GetDb() || !parent)
        return;
    const std::vector<BearingRec> bearings = InheritedBearings(parent);
    if (bearings.empty())
        return;
    const QString active = buffer->GetActiveBearing();
    int found = -1;
    for (int i = int(bearings.size()) - 1; i >= 0 && found < 0 && !active.isEmpty(); --i) {
        if (bearings[size_t(i)].Name == active)
            found = i;
    }
    QString chosen;
    if (found < 0) {
        // With no active bearing, or one no longer in the list, the last counts as current, so the
        // one before it is chosen. A single bearing is chosen itself.
        chosen = bearings.size() > 1 ? bearings[bearings.size() - 2].Name : bearings.back().Name;
    } else {
        chosen = bearings.back().Name;
        for (int j = found - 1; j >= 0; --j) {
            if (bearings[size_t(j)].Name != active) {
                chosen = bearings[size_t(j)].Name;
                break;
            }
        }
    }
    buffer->SetActiveBearing(chosen);
}

bool CProvideSpecLine::AddGeneratedLabels(int kind)
{
    CDataCell* cell = GetCell();
    CBranch* parent = ParentBranch(cell);
    if (!m_record || !m_record->SpecBuffer || !parent)
        return false;
    const double speed = GetSpeed(UnitDesc(UR_Hz, UP_None));
    const bool hasSpeed = speed > 0.0 && speed < kNoValue;
    const int axis = m_record->GetAxisUnit();
    const UnitDesc axisUnit = GetFreqUnitDescriptor(axis);
    const UnitDesc hz(UR_Hz, UP_None);
    if (kind == kLabelSpeed) {
        if (!hasSpeed)
            return true;
        UnitDesc speedUnit;
        GetDefaultSpeedUnit(speedUnit);
        double inSpeedUnit = speed;
        ConvertUnitValue(inSpeedUnit, &hz, &speedUnit);
        const QString speedPart =
            QStringLiteral(" (") + FormatNumber(inSpeedUnit, 4) + GetUnitText(speedUnit) + QStringLiteral(")");
        double x = 1.0;
        QString text;
        // On a frequency axis the marker sits at the speed in axis units. On an order axis it
        // stays at 1, since the speed is by definition the first order.
        if (axisUnit.row != UR_None) {
            x = speed;
            ConvertUnitValue(x, &hz, &axisUnit);
            text = g_strUnits.Speed + QStringLiteral(" ") + FormatNumber(x, 4) + GetUnitText(axisUnit) + speedPart;
        } else {
            text = g_strUnits.Speed + QStringLiteral(" 1") + g_strUnits.xOrd + speedPart;
        }
        m_labels.push_back(MakeLabel(this, QString(), text, kLabelSpeed, GetLabelKind(), x, GetValueAtX(x)));
        return true;
    }
    if (kind < 3 || kind > 5)
        return true;
    std::vector<TreeMarkRec> marks;
    parent->GetInheritedMarks(marks);
    std::vector<CMovableLabel*> collected;
    for (const TreeMarkRec& mark : marks) {
        if (mark.IdGroup != kind - 3)
            continue;
        double x = mark.Value;
        if (mark.Unit.row != UR_None) {
            if (axisUnit.row != UR_None) {
                if (!ConvertUnitValue(x, &mark.Unit, &axisUnit))
                    continue;
            } else {
                if (!hasSpeed)
                    continue;
                double speedInMarkUnit = speed;
                if (!ConvertUnitValue(speedInMarkUnit, &hz, &mark.Unit) || speedInMarkUnit == 0.0)
                    continue;
                // Frequency mark on an order axis: divide by the speed in the mark's unit. A mark
                // at 3000 RPM with a speed of 25 Hz, or 1500 RPM, lands at order 2. A zero speed
                // was skipped above to avoid the division.
                x = mark.Value / speedInMarkUnit;
            }
        } else {
            // A mark without a unit is taken as an order, code 5: a value of 2 at 25 Hz lands at
            // 50 on a Hz axis. Without a speed it has no position and is left out.
            if (!hasSpeed || !ConvertFrequencyMode(x, 5, speed, axis))
                continue;
        }
        collected.push_back(MakeLabel(this, QString(), mark.Name, kind, GetLabelKind(), x, GetValueAtX(x)));
    }
    // Only the new marks are sorted by position before they are appended; labels already in
    // m_labels keep their place.
    std::sort(collected.begin(), collected.end(),
              [](const CMovableLabel* a, const CMovableLabel* b) { return a->m_anchorX < b->m_anchorX; });
    m_labels.insert(m_labels.end(), collected.begin(), collected.end());
    return true;
}
