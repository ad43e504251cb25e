/*
 * Turns the stored unit rows of a database into owned unit objects and looks them up by GUID. Load
 * reads the rows through I_Db, passes each text to CreateOnlineUnit and moves the unit into an
 * entry. The pointers given out by GetUnits belong to those entries, so they end with DeleteAll,
 * which Load also calls first.
 */
#include "model/dbinterface/OnlineUnitList.h"

#include "model/dbinterface/I_Db.h"
#include "common/SDStructure.h"

#include <utility>

namespace {

// The identity members of a unit's parameter record; the other members of the
// text stay in the text, which is kept whole.
class UnitIdentityParams : public ISDStructure
{
public:
    UnitIdentityParams() : ISDStructure(QStringLiteral("OnlineStruct")) { DeclareMembers(); }

    QString Guid;
    QString Name;

protected:
    void DeclareMembers() override
    {
        AddText(QStringLiteral("GUID"), Guid);
        AddText(QStringLiteral("Name"), Name);
    }
};

} // namespace

IOnlineUnit::IOnlineUnit(I_Db* db, const QString& params) : m_db(db), m_params(params)
{
    UnitIdentityParams identity;
    // The result is not tested here; CreateOnlineUnit has already refused a text that fails to
    // parse.
    identity.FromText(params);
    m_guid = identity.Guid;
    m_name = identity.Name;
}

IOnlineUnit::~IOnlineUnit() = default;

QString IOnlineUnit::GetParamsText() const { return m_params; }
QString IOnlineUnit::GetGuid() const { return m_guid; }
QString IOnlineUnit::GetName() const { return m_name; }

IOnlineUnit* CreateOnlineUnit(const QString& params, I_Db* db)
{
    if (params.isEmpty() || !db)
        return nullptr;
    UnitIdentityParams check;
    if (!check.FromText(params))
        return nullptr;
    // The caller takes ownership of the raw pointer; Load puts it straight into a unique_ptr.
    return new IOnlineUnit(db, params);
}

OnlineUnitList::OnlineUnitList(I_Db* db) : m_db(db) {}

OnlineUnitList::~OnlineUnitList() { DeleteAll(); }

bool OnlineUnitList::Load()
{
    // Emptied before the database is checked, so a failed load leaves no units of an earlier one.
    DeleteAll();
    if (!m_db)
        return false;
    std::vector<std::pair<int, QString>> rows;
    if (!m_db->ReadOnlineUnits(rows))
        return false;
    for (const auto& [id, params] : rows) {
        std::unique_ptr<IOnlineUnit> unit(CreateOnlineUnit(params, m_db));
        if (!unit)
            return false;
        // The row id is not taken from the parameter text, so it is set by hand on both the unit
        // and its entry.
        unit->Id = id;
        OnlineUnitEntry entry;
        entry.Id = id;
        entry.Unit = std::move(unit);
        Entries.push_back(std::move(entry));
    }
    return true;
}

void OnlineUnitList::GetUnits(std::vector<IOnlineUnit*>& units) const
{
    units.clear();
    for (const OnlineUnitEntry& entry : Entries) {
        if (entry.Unit && !entry.Deleted)
            units.push_back(entry.Unit.get());
    }
}

bool OnlineUnitList::GetNameByGuid(const QString& guid, QString& name) const
{
    for (const OnlineUnitEntry& entry : Entries) {
        // Unlike GetUnits, this also searches entries marked Deleted. With duplicate GUIDs the
        // first in list order wins.
        if (entry.Unit && entry.Unit->GetGuid() == guid) {
            name = entry.Unit->GetName();
            return true;
        }
    }
    return false;
}

void OnlineUnitList::DeleteAll() { Entries.clear(); }
