/*
 * Turns stored parameter texts into unit objects, holds them in a list edited in memory, and
 * writes the list back to the database. Load and AddOrUpdate both make units through
 * CreateOnlineUnit, which uses the registered maker or, without one, the base class. Edits and
 * deletion marks reach the table only with Save. A unit's cells are not taken from its parameters
 * but found by walking the tree and matching the GUIDs of the measuring points.
 */
#include "model/dbinterface/OnlineUnitList.h"

#include "common/DataPaths.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineStruct.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>

namespace {

std::atomic<OnlineUnitMaker> g_maker{nullptr};

// A point's cells go to its unit unless a point above it has the same unit
// (whose cells hold them already). above: the units of the points on the path
// down to item.
void CollectAssignedAll(I_DB_TreeItem* item, std::vector<QString>& above,
                        std::map<QString, std::vector<CDataCell*>>& cells)
{
    auto* branch = dynamic_cast<CBranch*>(item);
    if (!branch)
        return;
    bool pushed = false;
    if (branch->IsMeasPoint()) {
        QString guid = branch->GetOnlineInstrumentGuid();
        // The whole path is searched, not just the nearest point: with points P1 (unit A), P2
        // (unit B) and P3 (unit A) nested in that order, P3 adds nothing, as P1 has given its
        // cells to A.
        if (!guid.isEmpty() && std::find(above.begin(), above.end(), guid) == above.end()) {
            branch->CollectCells(cells[guid]);
            above.push_back(std::move(guid));
            pushed = true;
        }
    }
    for (unsigned i = 0; i < branch->GetChildCount(); ++i)
        CollectAssignedAll(branch->GetChild(i), above, cells);
    // Taken off again so that sibling branches see only their own ancestors; left on, a second
    // branch with the same unit would add no cells.
    if (pushed)
        above.pop_back();
}

} // namespace

void CollectAssignedCellsOfUnits(I_DB_TreeItem* root, std::map<QString, std::vector<CDataCell*>>& cells)
{
    cells.clear();
    std::vector<QString> above;
    CollectAssignedAll(root, above, cells);
}

IOnlineUnit::IOnlineUnit(I_Db* db, const QString& params)
    : m_params(std::make_unique<OnlineStruct>()), m_db(db)
{
    m_params->FromText(params);
}

// Defined here because the header only declares OnlineStruct, and unique_ptr needs the full type
// to delete it.
IOnlineUnit::~IOnlineUnit() = default;

QString IOnlineUnit::GetParamsText() const { return m_params ? m_params->ToText() : QString(); }
QString IOnlineUnit::GetGuid() const { return m_params ? m_params->GUID : QString(); }
QString IOnlineUnit::GetName() const { return m_params ? m_params->Name : QString(); }
int IOnlineUnit::IsEnabled() const { return m_params ? m_params->Enable : 0; }
QString IOnlineUnit::GetComment() const { return m_params ? m_params->Comment : QString(); }
QString IOnlineUnit::GetTypeParams() const { return m_params ? m_params->TypeParams : QString(); }

QString IOnlineUnit::GetNetAddress() const
{
    if (!m_params)
        return QString();
    return m_params->NetId.isEmpty() ? m_params->Name : m_params->NetId;
}

void IOnlineUnit::SetGuid(const QString& guid)
{
    if (m_params)
        m_params->GUID = guid;
}

void IOnlineUnit::SetName(const QString& name)
{
    if (m_params)
        m_params->Name = name;
}

void IOnlineUnit::SetEnabled(int enable)
{
    if (m_params)
        m_params->Enable = enable;
}

void IOnlineUnit::SetNetId(const QString& netId)
{
    if (m_params)
        m_params->NetId = netId;
}

void IOnlineUnit::SetComment(const QString& comment)
{
    if (m_params)
        m_params->Comment = comment;
}

void IOnlineUnit::SetTypeParams(const QString& typeParams)
{
    if (m_params)
        m_params->TypeParams = typeParams;
}

bool IOnlineUnit::GetAssignedCells(std::vector<CDataCell*>& cells)
{
    cells.clear();
    if (!m_db || !m_db->TreeRoot)
        return false;
    // Points without a unit carry an empty GUID: a unit without one has no cells.
    if (GetGuid().isEmpty())
        return true;
    // One walk gathers the cells of all units although one is wanted; for several units, call
    // CollectAssignedCellsOfUnits once and share the map.
    std::map<QString, std::vector<CDataCell*>> all;
    CollectAssignedCellsOfUnits(m_db->TreeRoot.Get(), all);
    if (auto found = all.find(GetGuid()); found != all.end())
        cells = std::move(found->second);
    return true;
}

// Ping's own result is dropped: what counts is the state it leaves in m_state. The base Ping
// leaves it alone.
int IOnlineUnit::RefreshState()
{
    Ping();
    return GetState();
}

void SetOnlineUnitMaker(OnlineUnitMaker maker) { g_maker = maker; }

IOnlineUnit* CreateOnlineUnit(const QString& params, I_Db* db)
{
    if (params.isEmpty() || !db)
        return nullptr;
    // Parsed here only to check it; the base unit's constructor parses the text again. The caller
    // owns the unit returned.
    OnlineStruct check;
    if (!check.FromText(params) || check.Type != 1)
        return nullptr;
    // Read once, so the pointer tested is the one called even if another is registered meanwhile.
    if (const OnlineUnitMaker maker = g_maker.load())
        return maker(params, db);
    return new IOnlineUnit(db, params);
}

OnlineUnitList::OnlineUnitList(I_Db* db) : m_db(db) {}

OnlineUnitList::~OnlineUnitList() { DeleteAll(); }

bool OnlineUnitList::Load()
{
    DeleteAll();
    if (!m_db)
        return false;
    std::vector<std::pair<int, QString>> rows;
    if (!m_db->ReadOnlineUnits(rows))
        return false;
    bool ok = true;
    // A row that gives no unit is left out of Entries, so a later Save neither changes nor deletes
    // it.
    for (const auto& [id, params] : rows) {
        std::unique_ptr<IOnlineUnit> unit(CreateOnlineUnit(params, m_db));
        if (!unit) {
            ok = false;
            continue;
        }
        unit->Id = id;
        OnlineUnitEntry entry;
        entry.Id = id;
        entry.Unit = std::move(unit);
        Entries.push_back(std::move(entry));
    }
    return ok;
}

bool OnlineUnitList::Save()
{
    if (!m_db)
        return false;
    bool ok = true;
    // Backwards, so that erasing moves only entries already visited. Erasing also frees the unit:
    // pointers to it from GetUnits or FindByGuid are invalid afterwards.
    for (size_t i = Entries.size(); i-- > 0;) {
        OnlineUnitEntry& entry = Entries[i];
        if (!entry.Deleted)
            continue;
        if (entry.Id > 0 && !m_db->DeleteOnlineUnit(entry.Id)) {
            ok = false;
            continue;
        }
        Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (OnlineUnitEntry& entry : Entries) {
        if (!entry.Unit) {
            ok = false;
            continue;
        }
        // A copy, so a failed write leaves the entry's id as it was; on success the entry and its
        // unit both take the id, which is new after a first save.
        int id = entry.Id;
        // A failed write is reported: the caller must not take the list as stored.
        if (!m_db->SaveOnlineUnit(id, entry.Unit->GetParamsText())) {
            ok = false;
            continue;
        }
        entry.Id = id;
        entry.Unit->Id = id;
    }
    return ok;
}

void OnlineUnitList::GetUnits(std::vector<IOnlineUnit*>& units) const
{
    units.clear();
    for (const OnlineUnitEntry& entry : Entries) {
        if (entry.Unit && !entry.Deleted)
            units.push_back(entry.Unit.get());
    }
}

void OnlineUnitList::GetUnitsOfType1(std::vector<IOnlineUnit*>& units) const
{
    GetUnits(units);
    // GetType is asked, not the stored "Type": base units answer 0 and drop out, although
    // CreateOnlineUnit made them from a text of type 1.
    std::erase_if(units, [](IOnlineUnit* unit) { return unit->GetType() != 1; });
}

bool OnlineUnitList::CopyUnits(std::vector<IOnlineUnit*>* units) const
{
    if (!units)
        return false;
    GetUnits(*units);
    return true;
}

bool OnlineUnitList::AddOrUpdate(QString& guid, const QString& name, int type, const QString& netId, int enable,
                                 const QString& comment, const QString& typeParams)
{
    if (IOnlineUnit* unit = FindByGuid(guid)) {
        unit->SetName(name);
        unit->SetNetId(netId);
        unit->SetEnabled(enable);
        unit->SetComment(comment);
        unit->SetTypeParams(typeParams);
        return true;
    }
    // A new unit is made from text as in Load, so a type other than 1 is refused here too, with
    // the caller's guid unchanged. Its id stays -1 until Save gives it a row.
    OnlineStruct params;
    params.GUID = CreateGuidString();
    params.Name = name;
    params.Type = type;
    params.NetId = netId;
    params.Enable = enable;
    params.Comment = comment;
    params.TypeParams = typeParams;
    std::unique_ptr<IOnlineUnit> unit(CreateOnlineUnit(params.ToText(), m_db));
    if (!unit)
        return false;
    guid = params.GUID;
    OnlineUnitEntry entry;
    entry.Unit = std::move(unit);
    Entries.push_back(std::move(entry));
    return true;
}

// Only sets the mark: the unit stays alive, and pointers to it usable, until Save or DeleteAll
// (which Load calls too) removes it.
bool OnlineUnitList::MarkDeleted(const QString& guid)
{
    bool marked = false;
    for (OnlineUnitEntry& entry : Entries) {
        if (entry.Unit && entry.Unit->GetGuid() == guid) {
            entry.Deleted = 1;
            marked = true;
        }
    }
    return marked;
}

IOnlineUnit* OnlineUnitList::FindByGuid(const QString& guid) const
{
    for (const OnlineUnitEntry& entry : Entries) {
        if (entry.Unit && entry.Unit->GetGuid() == guid)
            return entry.Unit.get();
    }
    return nullptr;
}

bool OnlineUnitList::GetNameByGuid(const QString& guid, QString& name) const
{
    if (IOnlineUnit* unit = FindByGuid(guid)) {
        name = unit->GetName();
        return true;
    }
    return false;
}

// Nothing here keeps names unique: the first match in list order wins. Unlike GetNameByGuid, this
// empties the result when nothing matches.
bool OnlineUnitList::GetGuidByName(const QString& name, QString& guid) const
{
    guid.clear();
    for (const OnlineUnitEntry& entry : Entries) {
        if (entry.Unit && entry.Unit->GetName() == name) {
            guid = entry.Unit->GetGuid();
            return true;
        }
    }
    return false;
}

// Entries without a unit count too, while GetUnits skips them.
int OnlineUnitList::CountActive() const
{
    int n = 0;
    for (const OnlineUnitEntry& entry : Entries)
        n += entry.Deleted ? 0 : 1;
    return n;
}

// Frees the units in memory only; their rows stay in the table.
void OnlineUnitList::DeleteAll() { Entries.clear(); }
