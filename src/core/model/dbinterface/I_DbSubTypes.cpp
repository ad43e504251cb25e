#include "model/dbinterface/I_Db.h"

#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"

#include <algorithm>
#include <memory>

bool I_Db::SaveSubType(int& id, const QString& name, const MeasConditionsBlock& data)
{
    if (id == -1) {
        int newId = -1;
        if (!SaveSubTypeRow(newId, name, data))
            return false;
        SubTypeRec record;
        record.ID = newId;
        record.Name = name;
        record.Data = data;
        SubTypes.push_back(record);
        id = newId;
        return true;
    }
    if (id <= 0)
        return false;
    SubTypeRec* cached = FindSubType(id);
    if (!cached)
        return false;
    // Copies first: name and data may be the cached record's own members.
    const QString newName = name;
    const MeasConditionsBlock newData = data;
    if (!SaveSubTypeRow(id, newName, newData))
        return false;
    cached->Name = newName;
    cached->Data = newData;
    return true;
}

bool I_Db::DeleteSubType(int id)
{
    const auto it = std::find_if(SubTypes.begin(), SubTypes.end(), [id](const SubTypeRec& r) { return r.ID == id; });
    if (it == SubTypes.end())
        return false;
    if (!DeleteSubTypeRow(id))
        return false;
    SubTypes.erase(it);
    return true;
}

SubTypeRec* I_Db::FindSubType(int id)
{
    for (SubTypeRec& record : SubTypes) {
        if (record.ID == id)
            return &record;
    }
    return nullptr;
}

SubTypeRec* I_Db::FindSubTypeByName(const QString& name)
{
    for (SubTypeRec& record : SubTypes) {
        if (record.Name == name)
            return &record;
    }
    return nullptr;
}

bool I_Db::SaveRoute(CRoute* route)
{
    if (!route)
        return false;
    // A row holds up to 128 KiB of cell ids: not on the stack.
    auto row = std::make_unique<RouteRow>();
    if (!route->SaveToRow(*row))
        return false;
    const bool isNew = route->ID == -1;
    if (!SaveRouteRow(*row))
        return false;
    if (isNew) {
        route->ID = row->ID;
        route->ListIndex = int(Routes.size());
        Routes.emplace_back(route);
    }
    return true;
}

bool I_Db::DeleteRoute(CRoute* route)
{
    if (!route)
        return false;
    if (route->ID == -1)
        return true;
    const auto it = std::find_if(Routes.begin(), Routes.end(),
                                 [route](const COwnedPtr<CRoute>& r) { return r.Get() == route; });
    if (it == Routes.end())
        return false;
    if (!DeleteRouteRow(route))
        return false;
    Routes.erase(it);
    for (size_t i = 0; i < Routes.size(); ++i)
        Routes[i]->ListIndex = int(i);
    return true;
}

bool I_Db::RouteNameExists(const QString& name) const
{
    return std::any_of(Routes.begin(), Routes.end(),
                       [&name](const COwnedPtr<CRoute>& r) { return r && r->GetName() == name; });
}

void I_Db::FreeTabTemplates() { TabTemplates.clear(); }

bool I_Db::SaveTabTemplate(Protocol* tabTemplate)
{
    if (!tabTemplate)
        return false;
    const bool isNew = tabTemplate->ID < 1;
    if (!SaveTabTemplateRow(tabTemplate))
        return false;
    const bool listed = std::any_of(TabTemplates.begin(), TabTemplates.end(),
                                    [tabTemplate](const COwnedPtr<Protocol>& t) { return t.Get() == tabTemplate; });
    if (isNew && !listed)
        TabTemplates.emplace_back(tabTemplate);
    return true;
}

bool I_Db::DeleteTabTemplate(Protocol* tabTemplate)
{
    if (!tabTemplate)
        return false;
    if (!DeleteTabTemplateRow(tabTemplate))
        return false;
    const auto it = std::find_if(TabTemplates.begin(), TabTemplates.end(),
                                 [tabTemplate](const COwnedPtr<Protocol>& t) { return t.Get() == tabTemplate; });
    if (it != TabTemplates.end())
        TabTemplates.erase(it);
    else
        delete tabTemplate;
    return true;
}
