/*
 * Models one branch of the measurement tree: its own settings, sensors, bearings, bands and
 * groups, plus what it takes over from the branches above it. Scalar fields and XML parts are
 * filled from a table row, while sensors and bearings are read from the database on demand.
 * Lookups for speed, sensors, bearings and marks climb the Parent chain, with nearer values
 * winning over farther ones. Severity runs the other way: cells deliver it, and each branch takes
 * the worst of its children. Operations on cells collect them from the subtree first and then work
 * through the list, going on after a failed cell.
 */
#include "model/Branch.h"

#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "model/BandXml.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "model/TreeWalk.h"
#include "platform/InfoWnd.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks a value that is not set. It is tested with ==, so it must be stored and copied unchanged;
// any arithmetic on it would hide the mark.
constexpr double kNoValue = std::numeric_limits<double>::max();
// Upper bound for the loops along the tree, so that a damaged Parent chain that loops back on
// itself still ends.
constexpr int kMaxDepth = 100000;

// Both 0 and kNoValue count as "no time". A NaN also fails, since both comparisons are false for
// it.
bool IsValidTime(TimeValue t)
{
    return t > 0.0 && t < kNoValue;
}

// The class id is checked before the static_cast, so cells and other items give null instead of a
// wrongly typed pointer. Null in gives null out, which lets callers pass Parent of a root
// directly.
CBranch* AsBranch(I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(item) : nullptr;
}

// The severity row of id in the database's list, or null.
const SeverityRec* FindSeverity(const I_Db* db, int id)
{
    // The result points into the database's own list, so it must not be kept beyond a change of
    // that list.
    if (!db)
        return nullptr;
    for (const SeverityRec& rec : db->Severities) {
        if (rec.ID == id)
            return &rec;
    }
    return nullptr;
}

// Keeps the most severe of the ids offered; equal levels keep the earlier one.
// Rows of level 0 or lower never win.
class WorstSeverity
{
public:
    explicit WorstSeverity(const I_Db* db) : m_db(db) {}
    void Offer(int id)
    {
        const SeverityRec* rec = FindSeverity(m_db, id);
        // The strict > does two jobs: with m_level starting at 0 it shuts out levels of 0 and
        // below, and on a tie it keeps the first id. Levels 2, 3, 3 offered in turn leave the id
        // of the second.
        if (rec && rec->ID > 0 && rec->Severity > m_level) {
            m_id = rec->ID;
            m_level = rec->Severity;
        }
    }
    int Id() const { return m_id; }

private:
    const I_Db* m_db;
    // Stays -1 when no offered id had a row with a positive level; callers store that as "no
    // severity".
    int m_id = -1;
    int m_level = 0;
};

// Parent before children, so visit sees an item ahead of everything below it.
void VisitSubtree(I_DB_TreeItem* item, const std::function<void(I_DB_TreeItem*)>& visit)
{
    visit(item);
    for (I_DB_TreeItem* child : item->GetChildren())
        VisitSubtree(child, visit);
}

// Local time, not UTC, so it compares only with timestamps made the same way.
DbTimestamp NowTimestamp()
{
    return FileTimeToTimestamp(GetLocalFileTime());
}

} // namespace

// Makes a new branch that has no stored row yet. Only the Parent pointer is set here; the parent's
// child list is not touched, so linking the branch in is left to the caller.
CBranch::CBranch(I_Db* db, I_DB_TreeItem* parent, int type)
    : I_DB_TreeItem(db),
      Type(type),
      Bands(std::make_unique<BandsXml>()),
      Groups(std::make_unique<GroupsXml>()),
      Params(std::make_unique<XmlTreeParams>()),
      Modified(NowTimestamp())
{
    Parent = parent;
    // Puts the branch behind its siblings with a gap of 1000: if the highest sort id among the
    // children is 3000, this one gets 4000. A root gets 0.
    SortId = parent ? parent->GetMaxChildSortId() + 1000 : 0;
    SetDefaultSensors();
}

// Parent is not set from the row. The sensors keep their defaults until they are read, because
// LoadFromRow does not fill them.
CBranch::CBranch(I_Db* db, const TreeItemRec& row)
    : I_DB_TreeItem(db),
      Bands(std::make_unique<BandsXml>()),
      Groups(std::make_unique<GroupsXml>()),
      Params(std::make_unique<XmlTreeParams>()),
      Modified(NowTimestamp())
{
    SetDefaultSensors();
    LoadFromRow(row);
}

CBranch::~CBranch() = default;

void CBranch::SetDefaultSensors()
{
    // Reset comes first, so fields not assigned below hold no leftovers from an earlier set.
    Sensors.Reset();
    // Positions count from 1, as GetPos expects, not from 0.
    for (int n = 1; n <= TreeSensorSet::kCount; ++n) {
        TreeSensorRec* p = Sensors.GetPos(n);
        p->Sensor.K = 1.0;
        p->Sensor.Q = kNoValue;
        p->Sensor.Type = 0;
        p->Sensor.Powering = 1;
        p->Angle = kNoValue;
        // Positions 2 and 3, the pair a 2D point uses, are preset to micrometres; the other
        // positions to g.
        p->Sensor.Unit = (n == 2 || n == 3) ? UnitDesc(UR_Meter, UP_Micro) : UnitDesc(UR_G, UP_None);
    }
}

int CBranch::GetItemClass() const { return kItemClassBranch; }

bool CBranch::DeleteFromDb(I_InfoWnd* progress, double fromPercent, double toPercent)
{
    return Db && Db->DeleteTreeItem(this, progress, fromPercent, toPercent);
}

// Goes down the tree through the children's own HasData and stops at the first hit. A branch
// without children has no data.
bool CBranch::HasData()
{
    for (I_DB_TreeItem* child : GetChildren()) {
        if (child->HasData())
            return true;
    }
    return false;
}

bool CBranch::SaveToDb()
{
    return Db && Db->SaveTreeItem(this);
}

void CBranch::GetBands(BandList& bands, bool includeIgnored) const
{
    CopyBandsOut(Bands.get(), includeIgnored, ID, bands);
}

// The caller owns the copy; changes to it do not reach this branch until they are handed back.
std::unique_ptr<BandsXml> CBranch::CloneBands() const
{
    return CopyBands(Bands.get());
}

void CBranch::SetBands(const BandList& bands)
{
    if (!Bands)
        Bands = std::make_unique<BandsXml>();
    ReplaceBands(*Bands, bands, -1);
}

void CBranch::SetBandsXml(const BandsXml* bands)
{
    // Replaces the whole object, so pointers taken from the old Bands are dangling afterwards.
    Bands = CopyBands(bands);
}

QString CBranch::GetIgnoredInheritedBands() const { return IgnrInhBands; }
void CBranch::SetIgnoredInheritedBands(const QString& text) { IgnrInhBands = text; }

int CBranch::GetEnableInOnline() const
{
    return Params ? Params->EnableInOnline : 0;
}

// Changes the parameters in memory only; SaveToDb has to follow if the value is to last.
bool CBranch::SetEnableInOnline(int enable)
{
    if (!Params)
        return false;
    Params->EnableInOnline = enable;
    return true;
}

void CBranch::LoadFromRow(const TreeItemRec& row)
{
    ID = row.ID;
    // Own copies: the texts of a whole-table read must not keep its row buffers.
    Name = OwnCopy(row.Name);
    SortId = row.SortId;
    Type = row.Type;
    Speed_Hz = row.Speed_Hz;
    Speed_Factor = row.Speed_Factor;
    Tacho_Factor = row.Tacho_Factor;
    IcoId = row.IcoId;
    Modified = row.Modified;
    // The row stores the opposite sense: Stopped nonzero becomes Running 0.
    Running = row.Stopped ? 0 : 1;
    BearingsLoaded = 0;
    // Cleared so that the next GetSensors or FindInheritedSensor goes to the database instead of
    // using the set in memory.
    SensorsLoaded = 0;
    IgnrInhBands = OwnCopy(row.IgnrInhBands);

    // Each XML part is parsed into a fresh object that then replaces the old one, so no entry of
    // the previous text can survive a reload. Raw pointers to bands or groups from before the call
    // become invalid.
    auto bands = std::make_unique<BandsXml>();
    bands->FromText(row.Bands);
    Bands = std::move(bands);
    auto groups = std::make_unique<GroupsXml>();
    groups->FromText(row.Groups);
    Groups = std::move(groups);
    auto params = std::make_unique<XmlTreeParams>();
    params->FromText(row.XmlParams);
    Params = std::move(params);
}

// True only when the stored time differs and the row was read again. False covers "unchanged" as
// well as "no database" and a failed read, so it cannot be used to detect errors.
bool CBranch::ReloadIfChanged()
{
    DbTimestamp stored;
    if (!Db || !Db->GetTreeItemModified(this, stored))
        return false;
    return ReloadIfChanged(stored);
}

bool CBranch::ReloadIfChanged(const DbTimestamp& stored)
{
    if (!Db)
        return false;
    // Equal fields are the same time: no conversion needed (the usual case).
    const bool same = stored.year == Modified.year && stored.month == Modified.month &&
                      stored.day == Modified.day && stored.hour == Modified.hour &&
                      stored.minute == Modified.minute && stored.second == Modified.second &&
                      stored.fraction == Modified.fraction;
    // CompareTimestamps still decides when the fields differ, since different fields alone are not
    // taken as proof of a different time.
    if (same || CompareTimestamps(stored, Modified) == 0)
        return false;
    return Db->RereadTreeItem(this);
}

// Copies this branch alone, without its children, under newParent and in the database of
// newParent. The result is a raw pointer that the caller must take over.
CBranch* CBranch::CloneTo(CBranch* newParent)
{
    if (!newParent)
        return nullptr;
    auto* copy = new CBranch(newParent->Db, newParent, Type);
    copy->Name = Name;
    copy->Speed_Hz = Speed_Hz;
    copy->Speed_Factor = Speed_Factor;
    copy->Tacho_Factor = Tacho_Factor;
    copy->IcoId = IcoId;

    // Works on a separate set, so renumbering the ids below does not alter the sensors of the
    // source.
    TreeSensorSet sensors;
    if (SensorsLoaded) {
        sensors.Assign(Sensors);
    } else {
        TreeSensorSet read;
        if (Db && Db->ReadTreeSensors(this, read))
            sensors.Assign(read);
    }
    // Negative ids, -1 for position 1, -2 for position 2 and so on, keep the copied rows from
    // carrying the ids of the source's stored rows.
    for (int n = 1; n <= TreeSensorSet::kCount; ++n)
        sensors.GetPos(n)->ID = -n;
    copy->Sensors.Assign(sensors);
    copy->SensorsLoaded = 1;

    std::vector<BearingRec> bearings;
    GetBearings(bearings);
    int32_t nextId = 0;
    for (BearingRec& bearing : bearings) {
        // The ids become 0, -1, -2 and so on: never positive, so none matches a stored bearing,
        // yet distinct within the list. MergeInherited relies on that, as it drops entries with
        // equal ids.
        bearing.ID = nextId--;
        bearing.TreeId = copy->ID;
    }
    copy->Bearings = std::move(bearings);
    // Marks the list as complete even when it is empty; otherwise GetBearings would ask the
    // database for the copy's bearings.
    copy->BearingsLoaded = 1;

    if (Groups) {
        // Only the names are taken over. The members are ids of the source's points, which would
        // be wrong in the copy; AddToSameNamedGroup enters the copied points later by matching
        // these names.
        for (const GroupXml* group : Groups->GroupVect) {
            GroupXml* added = copy->Groups->GroupVect.AddNew();
            added->GroupName = group->GroupName;
        }
    }
    return copy;
}

bool CBranch::IsMeasPoint() const
{
    return Type >= kBranchMeasPoint1D && Type <= kBranchMeasPoint3D;
}

// The search starts with this branch itself, so a machine finds itself. FindParentMachine starts
// one level higher.
CBranch* CBranch::FindMachine()
{
    I_DB_TreeItem* item = this;
    for (int depth = 0; item && depth < kMaxDepth; item = item->GetParent(), ++depth) {
        CBranch* branch = AsBranch(item);
        if (branch && branch->Type == kBranchMachine)
            return branch;
    }
    return nullptr;
}

bool CBranch::FindParentMachine(CBranch*& machine) const
{
    I_DB_TreeItem* item = Parent;
    for (int depth = 0; item && depth < kMaxDepth; item = item->GetParent(), ++depth) {
        CBranch* branch = AsBranch(item);
        if (branch && branch->Type == kBranchMachine) {
            machine = branch;
            return true;
        }
    }
    // machine keeps its old value here; the caller may use it only after true.
    return false;
}

bool CBranch::FindParentMeasPoint(CBranch*& point) const
{
    CBranch* found = GetMeasPointAbove();
    if (!found)
        return false;
    point = found;
    return true;
}

namespace {

// Skips cells and other children that are not branches.
CBranch* FirstBranchChild(const CBranch* branch)
{
    for (I_DB_TreeItem* child : branch->GetChildren()) {
        if (CBranch* b = AsBranch(child))
            return b;
    }
    return nullptr;
}

} // namespace

bool CBranch::FindFirstMachineBelow(CBranch*& machine)
{
    if (Type == kBranchMachine)
        return true;
    CBranch* branch = this;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        branch = FirstBranchChild(branch);
        if (!branch)
            return false;
        if (branch->Type == kBranchMachine) {
            machine = branch;
            return true;
        }
    }
    return false;
}

// Follows just the first branch child on each level, without going back to try siblings. This
// branch itself is not tested, and point is written only on success.
bool CBranch::FindFirstMeasPointBelow(CBranch*& point)
{
    CBranch* branch = this;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        branch = FirstBranchChild(branch);
        if (!branch)
            return false;
        if (branch->IsMeasPoint()) {
            point = branch;
            return true;
        }
    }
    return false;
}

double CBranch::GetSpeedHz(int& undefined) const
{
    QString path;
    return GetSpeedSource(path, undefined);
}

// Takes the speed from the nearest branch that has one and multiplies it by the factors of all
// branches passed, including the one that supplies it. With no own speed and factor 3, under a
// parent with 10 Hz and factor 1.5, the result is 3 * 1.5 * 10 = 45 Hz. path names the supplying
// branch.
double CBranch::GetSpeedSource(QString& path, int& undefined) const
{
    undefined = 0;
    double speed = Speed_Hz;
    double factor = Speed_Factor;
    const CBranch* branch = this;
    path = GetPath(true);
    // A speed of 0 is passed over like a missing one. If the top is reached with 0, the result is
    // 0 but counts as defined, unlike kNoValue.
    for (int depth = 0; (speed == kNoValue || speed == 0.0) && depth < kMaxDepth; ++depth) {
        const CBranch* parent = AsBranch(branch->Parent);
        if (!parent)
            break;
        branch = parent;
        factor *= branch->Speed_Factor;
        speed = branch->Speed_Hz;
        path = branch->GetPath(true);
    }
    // The mark must become 0 before the multiplication below, or a huge number would come back as
    // a speed.
    if (speed == kNoValue) {
        undefined = 1;
        speed = 0.0;
        path.clear();
    }
    return factor * speed;
}

// Appends to cells without clearing it, and leaves out null entries so that the loops over the
// result need no check.
void CBranch::CollectCells(std::vector<CDataCell*>& cells)
{
    std::vector<CDataCell*> found;
    I_DB_TreeItem::CollectCells(found);
    for (CDataCell* cell : found) {
        if (cell)
            cells.push_back(cell);
    }
}

bool CBranch::HasCellWithDataInFilter()
{
    std::vector<CDataCell*> cells;
    CollectCells(cells);
    for (CDataCell* cell : cells) {
        if (cell->HasDataInTimeFilter())
            return true;
    }
    return false;
}

bool CBranch::AreAllMeasPoints(std::vector<CBranch*> branches)
{
    // An empty list gives true; a null entry gives false.
    return std::all_of(branches.begin(), branches.end(),
                       [](const CBranch* b) { return b && b->IsMeasPoint(); });
}

bool CBranch::HaveSameOnlineInstrument(std::vector<CBranch*> branches)
{
    // This check also rules out null entries, which the loop below dereferences. Comparing
    // neighbours is enough, since equality carries along the list; lists of one or no point give
    // true.
    if (!AreAllMeasPoints(branches))
        return false;
    for (size_t i = 1; i < branches.size(); ++i) {
        if (branches[i]->GetOnlineInstrumentGuid() != branches[i - 1]->GetOnlineInstrumentGuid())
            return false;
    }
    return true;
}

// reload forces a read even if the set is marked as loaded. On a failed read neither the own set
// nor sensors changes.
bool CBranch::GetSensors(TreeSensorSet& sensors, bool reload)
{
    if (!SensorsLoaded || reload) {
        TreeSensorSet read;
        if (!Db || !Db->ReadTreeSensors(this, read))
            return false;
        Sensors.Assign(read);
    }
    sensors.Assign(Sensors);
    return true;
}

// Climbs from this branch until position n holds a sensor, SensorId 0 meaning none. A position out
// of range or without a sensor up to the top gives a null owner and a cleared placement; a failed
// read returns at once and leaves both as they were.
bool CBranch::FindInheritedSensor(int n, CBranch*& owner, TreeSensorRec& placement)
{
    if (n >= 1 && n <= TreeSensorSet::kCount) {
        CBranch* branch = this;
        for (int depth = 0; branch && depth < kMaxDepth; ++depth) {
            if (!branch->SensorsLoaded) {
                TreeSensorSet read;
                if (!branch->Db || !branch->Db->ReadTreeSensors(branch, read))
                    return false;
                branch->Sensors.Assign(read);
            }
            const TreeSensorRec* p = branch->Sensors.GetPos(n);
            if (p->SensorId != 0) {
                owner = branch;
                placement.Assign(*p);
                return true;
            }
            branch = AsBranch(branch->Parent);
        }
    }
    owner = nullptr;
    placement.Clear();
    return false;
}

bool CBranch::GetMeasPointChannels(std::vector<int>& channels)
{
    channels.clear();
    if (!IsMeasPoint())
        return false;
    // A 1D point uses position 1, a 2D point positions 2 and 3, a 3D point positions 4 to 6.
    int first = 1;
    int last = 1;
    if (Type == kBranchMeasPoint2D) {
        first = 2;
        last = 3;
    } else if (Type == kBranchMeasPoint3D) {
        first = 4;
        last = 6;
    }
    for (int n = first; n <= last; ++n) {
        CBranch* owner = nullptr;
        TreeSensorRec placement;
        // Positions without a sensor add nothing, so an index in channels does not tell the
        // position. A 3D point with sensors at 4 and 6 only gives two entries, and the result is
        // still true.
        if (FindInheritedSensor(n, owner, placement))
            channels.push_back(placement.Channel);
    }
    return true;
}

bool CBranch::GetBearings(std::vector<BearingRec>& bearings)
{
    if (Bearings.empty() && !BearingsLoaded) {
        std::vector<BearingRec> read;
        if (!Db || !Db->ReadTreeBearings(this, read))
            return false;
        Bearings = std::move(read);
        // Read once: a branch without bearings must not ask again at every drawing.
        BearingsLoaded = 1;
    }
    bearings = Bearings;
    return true;
}

// A branch with a positive ID is stored first and changed in memory only if that worked. One
// without a stored row (ID of 0 or less) takes the list in memory alone.
bool CBranch::SetBearings(const std::vector<BearingRec>& bearings)
{
    // The database call gets this copy rather than the argument, and the same copy is then kept,
    // including anything the call changed in it.
    std::vector<BearingRec> list = bearings;
    if (ID > 0 && (!Db || !Db->SaveTreeBearings(this, list)))
        return false;
    Bearings = std::move(list);
    BearingsLoaded = 1;
    return true;
}

bool CBranch::DeleteBearing(int bearingId)
{
    if (Bearings.empty())
        return true;
    // The row goes first, so that a failed delete leaves the list as it was.
    if (Db && !Db->DeleteTreeBearing(this, &bearingId))
        return false;
    Bearings.erase(std::remove_if(Bearings.begin(), Bearings.end(),
                                  [bearingId](const BearingRec& b) { return b.ID == bearingId; }),
                   Bearings.end());
    return true;
}

namespace {

// Appends the entries of inherited whose name and id are both new to result.
template <class Rec>
void MergeInherited(std::vector<Rec>& result, const std::vector<Rec>& inherited)
{
    // Entries already in result win. With A/1 present, inherited A/7 fails by name and B/1 by id,
    // while C/9 is added. Since result grows on the way, duplicates within inherited are dropped
    // too.
    for (const Rec& entry : inherited) {
        bool clash = false;
        for (size_t i = 0; i < result.size() && !clash; ++i)
            clash = result[i].Name == entry.Name || result[i].ID == entry.ID;
        if (!clash)
            result.push_back(entry);
    }
}

} // namespace

// The parent returns its list already merged with everything above it, so one merge per level is
// enough and the nearest branch wins. A failed read at any level fails the whole call and leaves
// bearings untouched.
bool CBranch::GetInheritedBearings(std::vector<BearingRec>& bearings)
{
    std::vector<BearingRec> result;
    if (!GetBearings(result))
        return false;
    if (CBranch* parent = AsBranch(Parent)) {
        std::vector<BearingRec> inherited;
        if (!parent->GetInheritedBearings(inherited))
            return false;
        MergeInherited(result, inherited);
    }
    bearings = std::move(result);
    return true;
}

// Also 0 when the bearings could not be read, because the list then stays empty.
int CBranch::GetInheritedBearingCount()
{
    std::vector<BearingRec> bearings;
    GetInheritedBearings(bearings);
    return int(bearings.size());
}

// Merges like GetInheritedBearings, but marks are not kept in the branch: each call reads every
// level from the database.
bool CBranch::GetInheritedMarks(std::vector<TreeMarkRec>& marks)
{
    std::vector<TreeMarkRec> result;
    if (!Db || !Db->ReadTreeMarks(this, result))
        return false;
    if (CBranch* parent = AsBranch(Parent)) {
        std::vector<TreeMarkRec> inherited;
        if (!parent->GetInheritedMarks(inherited))
            return false;
        MergeInherited(result, inherited);
    }
    marks = std::move(result);
    return true;
}

// Hands out a copy owned by the caller; edits reach the branch through UpdateBand, which finds the
// band again by its guid.
std::unique_ptr<BandXml> CBranch::FindBandByGuid(const QString& guid) const
{
    if (!Bands)
        return nullptr;
    for (const BandXml* band : Bands->BandVect) {
        if (band->guid == guid)
            return CopyBand(*band);
    }
    return nullptr;
}

// Overwrites the contents in place, so pointers to the band stay valid. An unknown guid changes
// nothing, and nothing is stored here.
void CBranch::UpdateBand(const BandXml& band)
{
    if (!Bands)
        return;
    for (BandXml* own : Bands->BandVect) {
        if (own->guid == band.guid) {
            band.CopyTo(own);
            return;
        }
    }
}

// Members refer to points by ID, and the first group holding the point is returned. index gets its
// zero-based place and is written only when a group is found.
GroupXml* CBranch::FindPointGroup(const CBranch* point, int* index) const
{
    if (!Groups || !point || !point->IsMeasPoint())
        return nullptr;
    int i = 0;
    for (GroupXml* group : Groups->GroupVect) {
        for (const SDS_INT* member : group->MPoints) {
            if (member->iVal == point->ID) {
                if (index)
                    *index = i;
                return group;
            }
        }
        ++i;
    }
    return nullptr;
}

// Enters copy into the group of its own machine that bears the name of this point's group. Having
// nothing to do (no machine, no group, no such name) counts as success. copy must already have its
// final ID, because the group stores that number.
bool CBranch::AddToSameNamedGroup(CBranch* copy)
{
    if (!copy)
        return false;
    CBranch* machine = IsMeasPoint() ? FindMachine() : nullptr;
    if (!machine)
        return true;
    const GroupXml* group = machine->FindPointGroup(this, nullptr);
    CBranch* copyMachine = copy->FindMachine();
    if (!group || !copyMachine || !copyMachine->Groups)
        return true;
    GroupXml* target = nullptr;
    for (GroupXml* candidate : copyMachine->Groups->GroupVect) {
        if (candidate->GroupName == group->GroupName) {
            target = candidate;
            break;
        }
    }
    if (!target)
        return true;
    auto* member = new SDS_INT(copy->ID);
    target->MPoints.Add(member);
    if (copyMachine->SaveToDb())
        return true;
    // Not stored: the group in memory stays as it was.
    target->MPoints.Remove(member);
    delete member;
    return false;
}

// Recomputes this branch and then each ancestor from the severities their direct children hold at
// the moment. The order from bottom to top matters: each parent reads the value just set below it.
// Subtrees are not recalculated; RecalcSeverity does that.
int CBranch::UpdateSeverityUpwards()
{
    int result = -1;
    CBranch* branch = this;
    for (int depth = 0; branch && depth < kMaxDepth; ++depth) {
        WorstSeverity worst(branch->Db);
        for (I_DB_TreeItem* child : branch->GetChildren())
            worst.Offer(child->GetSeverityId());
        branch->SetSeverityId(worst.Id());
        if (branch == this)
            result = GetSeverityId();
        branch = AsBranch(branch->Parent);
    }
    return result;
}

int CBranch::RecalcSeverity()
{
    return RecalcSeverity(nullptr);
}

// Recalculates the whole subtree, depth first: child branches return their fresh severity, cells
// contribute the one they hold. visit, if given, is called for every item, with a branch ahead of
// its children.
int CBranch::RecalcSeverity(const std::function<void(I_DB_TreeItem*)>& visit)
{
    if (visit)
        visit(this);
    const std::vector<I_DB_TreeItem*>& children = GetChildren();
    WorstSeverity worst(Db);
    VisitChildrenAhead(children.data(), children.size(), [&](I_DB_TreeItem* child) {
        const int itemClass = child->GetItemClass();
        if (itemClass == kItemClassBranch) {
            worst.Offer(static_cast<CBranch*>(child)->RecalcSeverity(visit));
            return;
        }
        if (visit)
            VisitSubtree(child, visit);
        // Items that are neither branch nor cell are visited but have no say in the severity.
        if (itemClass == kItemClassCell)
            worst.Offer(child->GetSeverityId());
    });
    return SetSeverityId(worst.Id());
}

bool CBranch::ReevaluateAlarms(double fromPercent, double toPercent, I_InfoWnd* progress)
{
    std::vector<CDataCell*> cells;
    CollectCells(cells);
    // Also keeps the step below from dividing by zero.
    if (cells.empty())
        return true;
    // Each cell gets an equal share of the range. From 0 to 50 with 4 cells the step is 12.5, and
    // the third cell reports from 25 to 37.5.
    const double step = std::fabs(toPercent - fromPercent) / double(cells.size());
    bool ok = true;
    for (size_t i = 0; i < cells.size(); ++i) {
        const double start = fromPercent + double(i) * step;
        if (progress)
            progress->SetTextAndProgress(QString::asprintf("%2.1f%%", start), start);
        // The call stands left of && on purpose: with ok first, one failure would skip all
        // remaining cells.
        ok = cells[i]->RecalcSeverity(progress, start, start + step) && ok;
    }
    return ok;
}

bool CBranch::ConfirmCells(TimeValue time)
{
    std::vector<CDataCell*> cells;
    CollectCells(cells);
    bool ok = true;
    for (CDataCell* cell : cells)
        ok = cell->SetConfirmDtTm(time) && ok;
    return ok;
}

bool CBranch::UndoConfirmCells()
{
    std::vector<CDataCell*> cells;
    CollectCells(cells);
    bool ok = true;
    // Each cell goes back to its own backup time, so cells confirmed at different times get
    // different values again.
    for (CDataCell* cell : cells)
        ok = cell->SetConfirmDtTm(cell->GetConfirmDtTmBckp()) && ok;
    return ok;
}

bool CBranch::AddConfirmationNote(TimeValue time)
{
    if (!Db)
        return false;
    const DbTimestamp now = NowTimestamp();
    // A valid time writes a confirmation note that names and carries that time; 0 or kNoValue
    // writes the note for a withdrawn confirmation, dated now.
    if (IsValidTime(time)) {
        const QString text =
            FormatPrintf(g_strConfirmVal.NotesConfirmText, {FormatFileTimeDate(TimeValueToFileTime(time))});
        return Db->SaveTreeNote(this, -1, now, TimeValueToTimestamp(time), text, 2, true);
    }
    return Db->SaveTreeNote(this, -1, now, now, g_strConfirmVal.NotesUnconfirmText, 2, true);
}

bool CBranch::AddUndoConfirmationNote()
{
    if (!Db)
        return false;
    const DbTimestamp now = NowTimestamp();
    return Db->SaveTreeNote(this, -1, now, now, g_strCommon.ConfirmUndo, 2, true);
}

// Sets the confirm times of all cells first, then evaluates the alarms, then renews the severities
// of the whole tree from the root and saves. Later steps run even if an earlier one failed; the
// result reports any failure.
bool CBranch::InitConfirmTimesFromNotes(I_InfoWnd* progress, double fromPercent, double toPercent)
{
    std::vector<CDataCell*> cells;
    CollectCells(cells);
    bool ok = true;
    // Setting the times takes the first half of the progress range, evaluating the alarms the
    // second: for 0 to 100 the change is at 50.
    const double mid = (fromPercent + toPercent) / 2.0;
    if (progress)
        progress->SetProgress(fromPercent);
    const size_t n = cells.size();
    for (size_t i = 0; i < n; ++i) {
        if (progress)
            progress->SetProgress(fromPercent + (mid - fromPercent) * double(i) / double(n));
        TimeValue confirmed = 0.0;
        const bool found = cells[i]->GetInheritedConfirmTime(confirmed) && IsValidTime(confirmed);
        // A cell without a usable time gets 0, so an old confirmation does not remain.
        ok = cells[i]->SetConfirmDtTm(found ? confirmed : 0.0) && ok;
    }
    if (progress)
        progress->SetProgress(mid);
    const bool evaluated = ReevaluateAlarms(mid, toPercent, progress);
    bool saved = true;
    if (CBranch* root = AsBranch(GetRoot())) {
        root->RecalcSeverity();
        saved = root->SaveWithRelatives();
    }
    return evaluated && ok && saved;
}

// Other branch types give an empty string, even if their parameters hold a GUID.
QString CBranch::GetOnlineInstrumentGuid() const
{
    return IsMeasPoint() && Params ? Params->OnlineInstrument_GUID : QString();
}

void CBranch::SetOnlineInstrumentGuid(const QString& guid)
{
    if (IsMeasPoint() && Params)
        Params->OnlineInstrument_GUID = guid;
}

// Adds to points without clearing, parent before children. The search goes on below a match, so
// points nested under other branches are found at any depth.
void CBranch::CollectMeasPointsOfInstrument(const QString* guid, std::vector<CBranch*>* points)
{
    if (!guid || !points)
        return;
    if (GetOnlineInstrumentGuid() == *guid)
        points->push_back(this);
    for (I_DB_TreeItem* child : GetChildren()) {
        if (CBranch* branch = AsBranch(child))
            branch->CollectMeasPointsOfInstrument(guid, points);
    }
}

void CBranch::CollectCellsOfInstrument(const QString& guid, std::vector<CDataCell*>* cells)
{
    if (!cells)
        return;
    std::vector<CBranch*> points;
    CollectMeasPointsOfInstrument(&guid, &points);
    for (CBranch* point : points)
        point->I_DB_TreeItem::CollectCells(*cells);
}

void CBranch::CollectOutputAssignments(std::vector<OutputAssignment>& assignments)
{
    std::vector<CDataCell*> cells;
    CollectCells(cells);
    for (CDataCell* cell : cells) {
        // The instrument belongs to the point above the cell, not to the cell, so cells without
        // such a point are left out.
        CBranch* point = cell->GetMeasPointAbove();
        // Default parameters (not made yet) assign no output.
        const XmlCellParams* params = cell->Params.IfMade();
        if (!point || !params)
            continue;
        const int loop = params->Loop.LoopNumber;
        const int relay = params->Relay.RelayNumber;
        // Negative means not assigned, and 0 is a valid number. A cell with only one of the two is
        // kept, with the other passed on as negative.
        if (loop < 0 && relay < 0)
            continue;
        assignments.push_back({point->GetOnlineInstrumentGuid(), cell, loop, relay});
    }
}
