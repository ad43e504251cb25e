/*
 * Holds the dialog's state about what kind the selected branches are and lets each click move it
 * from one consistent state to the next. Init derives the boxes, radios and icon from the
 * selection and has to run before the click handlers. A click that turns a kind on first walks the
 * tree for conflicts, then swaps the current icon with the one remembered for the other kind, and
 * finally sets the boxes so that machine and point exclude each other. The branches themselves are
 * only read here; the results leave through the accessors.
 */
#include "tree/itemdlg/TreeDlgKinds.h"

#include "tree/itemdlg/TreeDlgTexts.h"

#include "common/TextHelpers.h"
#include "model/Branch.h"
#include "settings/StrDataType.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

// The starting icon is the one all branches share, or -1 as soon as one deviates: icons 4, 4, 7
// give -1 and set m_iconsDiffered. An empty selection keeps the member defaults.
TreeDlgKinds::TreeDlgKinds(std::vector<CBranch*> selection, DefaultIcon defaultIcon)
    : m_selection(std::move(selection)), m_defaultIcon(std::move(defaultIcon))
{
    if (m_selection.empty())
        return;
    m_icon = m_selection.front()->IcoId;
    for (const CBranch* b : m_selection) {
        if (b->IcoId != m_icon)
            m_iconsDiffered = true;
    }
    if (m_iconsDiffered)
        m_icon = -1;
}

// Maps a kind to its slot in m_remembered: machine 2 gives slot 1 and 3D 5 gives slot 4. Folder,
// mixed and out-of-range values all share slot 0, so the index stays inside the array.
int& TreeDlgKinds::Remembered(int kind)
{
    const int index = kind >= kKindMachine && kind <= kKindPoint3D ? kind - 1 : 0;
    return m_remembered[size_t(index)];
}

int TreeDlgKinds::RememberedIcon(int kind) const
{
    // The cast lets both accessors share one mapping; the reference is read here and not written
    // through.
    return const_cast<TreeDlgKinds*>(this)->Remembered(kind);
}

void TreeDlgKinds::Init()
{
    if (m_selection.empty())
        return;
    const CBranch* first = m_selection.front();
    m_kind = first->Type;
    m_machine = {Unchecked, CanBeMachine()};
    m_running = {Unchecked, false};
    m_point = {Unchecked, CanBeMeasPoint()};
    // The 1D radio starts checked so that a branch turned into a point later has a kind to take
    // from CheckedRadioKind.
    m_radio = {Box{Checked, false}, Box{Unchecked, false}, Box{Unchecked, false}};
    if (Single()) {
        // SetPointState puts m_kind to 1D, so the real type is assigned again right after it. A 2D
        // branch (type 4) then checks radio 1, since 1 + 3 == 4.
        if (first->IsMeasPoint()) {
            SetPointState(true);
            m_kind = first->Type;
            for (int i = 0; i < 3; ++i)
                m_radio[size_t(i)].check = i + kKindPoint1D == first->Type ? Checked : Unchecked;
            Remembered(first->Type) = m_icon;
        } else if (first->Type == kBranchMachine) {
            SetMachineState(true);
            Remembered(kKindMachine) = m_icon;
        } else {
            Remembered(kKindFolder) = m_icon;
        }
        // Comes after SetMachineState, which checks the Running box by itself; the branch's own
        // flag has to win.
        m_running.check = first->Running ? Checked : Unchecked;
        return;
    }
    bool folder = false, machine = false, running = false, stopped = false, other = false;
    std::array<bool, 3> points{false, false, false};
    for (const CBranch* b : m_selection) {
        if (b->Type == kBranchPlain) {
            folder = true;
        } else if (b->Type == kBranchMachine) {
            machine = true;
            (b->Running ? running : stopped) = true;
        } else if (b->IsMeasPoint()) {
            points[size_t(b->Type - kKindPoint1D)] = true;
        } else {
            other = true;
        }
    }
    const bool anyPoint = points[0] || points[1] || points[2];
    bool enableMachine = true;
    bool enablePoint = true;
    if (machine) {
        const bool onlyMachines = !folder && !anyPoint && !other;
        m_machine.check = onlyMachines ? Checked : Indeterminate;
        if (onlyMachines)
            enablePoint = false;
        // Running and stopped machines together give an indeterminate box, which OnRunning turns
        // into Checked on the first click.
        m_running.check = running && stopped ? Indeterminate : (running ? Checked : Unchecked);
    }
    if (anyPoint) {
        // Several radios can be checked at once here: a 1D and a 3D branch check the first and the
        // third. CheckedRadioKind then answers with the lowest.
        for (int i = 0; i < 3; ++i)
            m_radio[size_t(i)].check = points[size_t(i)] ? Checked : Unchecked;
        const bool onlyPoints = !folder && !machine && !other;
        m_point.check = onlyPoints ? Checked : Indeterminate;
        if (onlyPoints)
            enableMachine = false;
    }
    // For several branches these flags replace the tree check made at the top of Init; the click
    // handlers repeat that check before they change a kind.
    m_machine.enabled = enableMachine;
    m_running.enabled = enableMachine;
    m_point.enabled = enablePoint;
    for (Box& r : m_radio)
        r.enabled = enablePoint;
    // One machine and two 2D points count as 2 kinds and give mixed, while 1D and 2D points
    // together are mixed as well, because each dimension counts by itself.
    const int kinds = int(folder) + int(machine) + int(points[0]) + int(points[1]) + int(points[2]);
    m_kind = kinds > 1 ? kKindMixed : first->Type;
}

// Refuses nested selections first, since turning both ends of one path into the same kind would
// create the conflict the second loop looks for. That loop skips branches already of the wanted
// kind and searches upwards before it searches below. The path is written only when a conflicting
// branch was found, so callers should start with an empty string.
bool TreeDlgKinds::CanBeKind(bool machine, QString* path) const
{
    // A branch below another selected one: one walk up per branch over a hash set.
    std::unordered_set<const I_DB_TreeItem*> selected(m_selection.begin(), m_selection.end());
    for (const CBranch* b : m_selection) {
        for (const I_DB_TreeItem* up = b->GetParent(); up; up = up->GetParent()) {
            if (selected.count(up))
                return false;
        }
    }
    for (CBranch* b : m_selection) {
        CBranch* conflict = nullptr;
        if (machine) {
            if (b->Type == kBranchMachine)
                continue;
            if (!b->FindParentMachine(conflict))
                b->FindFirstMachineBelow(conflict);
        } else {
            if (b->IsMeasPoint())
                continue;
            if (!b->FindParentMeasPoint(conflict))
                b->FindFirstMeasPointBelow(conflict);
        }
        if (conflict) {
            if (path)
                *path = conflict->GetPath(true);
            return false;
        }
    }
    return true;
}

bool TreeDlgKinds::CanBeMachine(QString* path) const { return CanBeKind(true, path); }
bool TreeDlgKinds::CanBeMeasPoint(QString* path) const { return CanBeKind(false, path); }

// Turning the machine on also checks and enables Running, and locks the point box and radios.
// Turning it off leaves a folder whose radios stay disabled until a point is chosen.
void TreeDlgKinds::SetMachineState(bool on)
{
    m_kind = on ? kKindMachine : kKindFolder;
    m_machine.check = on ? Checked : Unchecked;
    m_running = {on ? Checked : Unchecked, on};
    m_point.enabled = !on;
    m_point.check = Unchecked;
    for (Box& r : m_radio)
        r.enabled = false;
}

// Leaves the radio checks alone, so switching the point off and on again returns to the same
// dimension. The kind set here is provisional when on; SelectPointKind replaces it from the
// radios.
void TreeDlgKinds::SetPointState(bool on)
{
    m_kind = on ? kKindPoint1D : kKindFolder;
    m_point.check = on ? Checked : Unchecked;
    m_machine.enabled = !on;
    m_machine.check = Unchecked;
    m_running.enabled = false;
    for (Box& r : m_radio)
        r.enabled = on;
}

int TreeDlgKinds::CheckedRadioKind() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_radio[size_t(i)].check == Checked)
            return kKindPoint1D + i;
    }
    return kKindFolder;
}

// Reads the kind from the radios, so they must hold the wanted choice before this is called.
void TreeDlgKinds::SelectPointKind()
{
    m_machine.check = Unchecked;
    m_machine.enabled = false;
    m_running.enabled = false;
    m_point.check = Checked;
    m_kind = CheckedRadioKind();
}

// An indeterminate box counts as off, so clicking it turns every branch into a machine if the tree
// allows it. The refusal returns before anything is changed.
bool TreeDlgKinds::OnMachine(QString& message)
{
    bool on = false;
    if (m_machine.check == Checked) {
        Remembered(kKindMachine) = m_icon;
        m_icon = RememberedIcon(kKindFolder) < 0 ? 0 : RememberedIcon(kKindFolder);
    } else {
        QString path;
        if (!CanBeMachine(&path)) {
            message = FormatPrintf(g_strTreeDlg.MsgErrMachine, {path});
            return false;
        }
        Remembered(kKindFolder) = m_icon;
        // A picked icon above 0 is carried over to the machine. Otherwise the remembered machine
        // icon is used, then the default: icon 0, nothing remembered and a default of 12 gives 12.
        if (m_icon <= 0) {
            m_icon = RememberedIcon(kKindMachine);
            if (m_icon < 0)
                m_icon = m_defaultIcon ? m_defaultIcon(kKindMachine) : -1;
        }
        on = true;
    }
    SetMachineState(on);
    return true;
}

bool TreeDlgKinds::OnMeasPoint(QString& message)
{
    // Stores the icon under the checked dimension before leaving it. A 2D point with icon 9 turned
    // off and on again finds 9 in its slot, because the radio still says 2D.
    if (m_point.check == Checked) {
        Remembered(CheckedRadioKind()) = m_icon;
        m_icon = RememberedIcon(kKindFolder) < 0 ? 0 : RememberedIcon(kKindFolder);
        SetPointState(false);
        return true;
    }
    QString path;
    if (!CanBeMeasPoint(&path)) {
        message = FormatPrintf(g_strTreeDlg.MsgErrMeasPt, {path});
        return false;
    }
    SetPointState(true);
    Remembered(kKindFolder) = m_icon;
    int icon = RememberedIcon(CheckedRadioKind());
    if (icon < 0)
        icon = m_defaultIcon ? m_defaultIcon(kKindPoint1D) : -1;
    // The folder slot was filled just above, so without a point icon the present one stays.
    m_icon = icon < 0 ? RememberedIcon(kKindFolder) : icon;
    SelectPointKind();
    return true;
}

void TreeDlgKinds::OnPoint(int kind)
{
    if (kind < kKindPoint1D || kind > kKindPoint3D)
        return;
    // The outgoing dimension's icon is stored before the new one is looked up; otherwise an icon
    // picked for 1D would be lost on the way to 2D.
    const int before = CheckedRadioKind();
    if (before != kKindFolder)
        Remembered(before) = m_icon;
    if (!CanBeMeasPoint())
        return;
    int icon = RememberedIcon(kind);
    if (icon < 0)
        icon = m_defaultIcon ? m_defaultIcon(kind) : -1;
    m_icon = icon;
    for (int i = 0; i < 3; ++i)
        m_radio[size_t(i)].check = i + kKindPoint1D == kind ? Checked : Unchecked;
    m_kind = kind;
    SelectPointKind();
}

void TreeDlgKinds::OnRunning()
{
    m_running.check = m_running.check == Checked ? Unchecked : Checked;
}

bool TreeDlgKinds::EditsMeasPoints() const
{
    if (m_kind != kKindMixed)
        return m_kind >= kKindPoint1D && m_kind <= kKindPoint3D;
    // Reached for mixed kinds, where 1D with 2D gives true and 1D with a machine gives false. The
    // empty test is needed because all_of is true for an empty range.
    return !m_selection.empty() && std::all_of(m_selection.begin(), m_selection.end(), [](const CBranch* b) {
        return b->Type >= kBranchMeasPoint1D && b->Type <= kBranchMeasPoint3D;
    });
}

QStringList TreeDlgKinds::Tabs() const
{
    QStringList tabs;
    // A point kind shows its own sensor page, and other kinds show all three. The pages added
    // under Single() edit one branch, and the point groups also need the Machine box checked.
    if (m_kind == kKindPoint1D)
        tabs << g_strChannelSensors.Point_1D;
    else if (m_kind == kKindPoint1D + 1)
        tabs << g_strChannelSensors.Point_2D;
    else if (m_kind == kKindPoint3D)
        tabs << g_strChannelSensors.Point_3D;
    else
        tabs << g_strChannelSensors.Point_1D << g_strChannelSensors.Point_2D << g_strChannelSensors.Point_3D;
    tabs << g_strTreeDlg.Speed;
    if (Single())
        tabs << g_strTreeDlg.Notes;
    tabs << g_strTreeDlg.Bearings;
    if (Single())
        tabs << g_strTreeDlg.Marks << g_strTreeDlg.Bands;
    if (Single() && m_machine.check == Checked)
        tabs << g_strTreeDlg.PointGroups;
    return tabs;
}
