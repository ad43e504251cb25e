#include "tree/libraries/AlarmLevelUsers.h"

#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/SeverityRec.h"
#include "settings/StrCellDlg.h"

#include <unordered_map>
#include <unordered_set>

namespace {

bool PackNamesAny(const LimitsPack* pack, const std::unordered_set<int>& ids)
{
    for (const SDS_INT* id : pack->alarmId) {
        if (ids.count(id->iVal))
            return true;
    }
    return false;
}

bool CellHasPacks(const CDataCell* cell)
{
    const LimPackVect* packs = cell->GetLimits();
    return packs && packs->limVect.GetCount() > 0;
}

} // namespace

bool FindAlarmLevelUsers(I_DB_TreeItem* item, const SeverityRec* level, QString* text)
{
    if (!item || !level)
        return false;
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    const std::unordered_set<int> ids{level->ID};
    bool found = false;
    for (CDataCell* cell : cells) {
        const LimPackVect* packs = cell->GetLimits();
        if (!packs)
            continue;
        QString path;
        for (const LimitsPack* pack : packs->limVect) {
            if (!PackNamesAny(pack, ids))
                continue;
            found = true;
            if (!text)
                continue;
            if (path.isEmpty())
                path = cell->GetPath(true);
            *text += path + QLatin1Char('\n') + g_strLimitsPack.LimitsPack + QStringLiteral(" - \"") + pack->name +
                     QStringLiteral("\"\n\n");
        }
    }
    return found;
}

int FindAlarmIdByLevel(const std::vector<SeverityRec>* levels, int severity)
{
    if (!levels || levels->empty() || severity <= 0)
        return -1;
    if (severity < levels->front().Severity)
        return levels->front().ID;
    if (severity > levels->back().Severity)
        return levels->back().ID;
    for (const SeverityRec& level : *levels) {
        if (level.Severity == severity)
            return level.ID;
    }
    return levels->front().ID;
}

bool AnyItemHasLimitPacks(const std::vector<I_TreeItem*>* items)
{
    if (!items)
        return false;
    // Depth first, ending at the first cell with a pack.
    auto search = [](auto& self, I_DB_TreeItem* item) -> bool {
        if (item->GetItemClass() == kItemClassCell)
            return CellHasPacks(static_cast<CDataCell*>(item));
        for (I_DB_TreeItem* child : item->GetChildren()) {
            if (self(self, child))
                return true;
        }
        return false;
    };
    for (I_TreeItem* entry : *items) {
        auto* item = dynamic_cast<I_DB_TreeItem*>(entry);
        if (item && search(search, item))
            return true;
    }
    return false;
}

std::vector<int> FindRankChangedIds(const std::vector<SeverityRec>& before, const std::vector<SeverityRec>& after)
{
    std::unordered_map<int, int> rankNow;
    for (const SeverityRec& level : after)
        rankNow.emplace(level.ID, level.Severity);
    std::vector<int> changed;
    for (const SeverityRec& level : before) {
        auto it = rankNow.find(level.ID);
        if (it != rankNow.end() && it->second != level.Severity)
            changed.push_back(level.ID);
    }
    return changed;
}

std::vector<CDataCell*> CollectCellsForRankChange(I_DB_TreeItem* root, const std::vector<int>& changedIds,
                                                  const std::vector<int>& limitGroupCellIds)
{
    std::vector<CDataCell*> result;
    if (!root)
        return result;
    std::vector<CDataCell*> cells;
    root->CollectCells(cells);
    std::unordered_map<int, CDataCell*> byId;
    if (!limitGroupCellIds.empty()) {
        byId.reserve(cells.size());
        for (CDataCell* cell : cells)
            byId.emplace(cell->ID, cell);
    }
    std::unordered_set<const CDataCell*> taken;
    for (int id : limitGroupCellIds) {
        auto it = byId.find(id);
        if (it != byId.end() && taken.insert(it->second).second)
            result.push_back(it->second);
    }
    if (changedIds.empty())
        return result;
    const std::unordered_set<int> ids(changedIds.begin(), changedIds.end());
    for (CDataCell* cell : cells) {
        const LimPackVect* packs = cell->GetLimits();
        if (!packs || taken.count(cell))
            continue;
        for (const LimitsPack* pack : packs->limVect) {
            if (PackNamesAny(pack, ids)) {
                taken.insert(cell);
                result.push_back(cell);
                break;
            }
        }
    }
    return result;
}
