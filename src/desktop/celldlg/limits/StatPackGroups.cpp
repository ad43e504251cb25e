/*
 * Gathers the first limit pack of several cells into groups by pack name, offers one pack for
 * editing and writes it back. Build, or MakeDefaultGroup when no cell has a pack, fills m_groups;
 * EditablePack gives a pack only while one identical group covers m_cells, and IncludeToAll brings
 * the groups to that state. Apply then uses each group's shown and stored copies to decide, cell
 * by cell, what has to be written.
 */
#include "celldlg/limits/StatPackGroups.h"

#include "celldlg/limits/LimitPackHelpers.h"
#include "celldlg/limits/SpecPackList.h"

#include "common/DataPaths.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"

#include <QSet>

#include <algorithm>

// Defined here, where LimitsPack is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
PackGroup::PackGroup() = default;
PackGroup::~PackGroup() = default;

CStatPackGroups::CStatPackGroups() = default;
CStatPackGroups::~CStatPackGroups() = default;

namespace {

// Null when the cell gives no pack; Build then keeps the cell in m_cells but puts it in no group.
LimitsPack* FirstPack(const CDataCell* cell)
{
    std::vector<LimitsPack*> packs;
    GetLimitPacks(cell, packs, true);
    return packs.empty() ? nullptr : packs.front();
}

} // namespace

// Cells whose first packs are named A, B, A give two groups: A with the first and third cell, B
// with the second.
void CStatPackGroups::Build(const std::vector<CDataCell*>& cells, const UnitDesc* displayUnit)
{
    m_cells.clear();
    m_groups.clear();
    for (CDataCell* cell : cells) {
        if (cell)
            m_cells.push_back(cell);
    }
    std::vector<std::pair<const LimitsPack*, CDataCell*>> entries;
    for (CDataCell* cell : m_cells) {
        if (const LimitsPack* pack = FirstPack(cell))
            entries.emplace_back(pack, cell);
    }
    // Each pass takes the front entry and every later one of the same name out of the list, so the
    // list shrinks until it is empty.
    while (!entries.empty()) {
        auto group = std::make_unique<PackGroup>();
        const LimitsPack* first = entries.front().first;
        group->pack = CopyLimitsPack(*first);
        group->stored = CopyLimitsPack(*first);
        group->members.emplace_back(entries.front().second, first->guid);
        // first points to the pack and not into entries, so it stays valid after this erase.
        entries.erase(entries.begin());
        std::vector<std::pair<CDataCell*, QString>> joined;
        // Scanned from the end, so erasing entry i does not shift the entries still to be visited.
        for (int i = int(entries.size()) - 1; i >= 0; --i) {
            const LimitsPack* pack = entries[size_t(i)].first;
            if (pack->name != first->name)
                continue;
            if (!IsSameLimitsPack(pack, first))
                group->identical = false;
            joined.emplace_back(entries[size_t(i)].second, pack->guid);
            entries.erase(entries.begin() + i);
        }
        // Members in cell order, though the list was scanned from its end.
        group->members.insert(group->members.end(), joined.rbegin(), joined.rend());
        if (displayUnit && !IsNoUnitDesc(*displayUnit))
            ConvertPackToUnit(*group->pack, *displayUnit);
        // Copied after the conversion, so that the change of unit alone does not count as an edit
        // in Apply.
        group->shown = CopyLimitsPack(*group->pack);
        m_groups.push_back(std::move(group));
    }
}

// Leaves shown and stored null, which makes Apply treat the pack as edited. Existing groups are
// never replaced: with any group present it returns false.
bool CStatPackGroups::MakeDefaultGroup(int detector)
{
    if (m_cells.empty() || !m_groups.empty())
        return false;
    CDataCell* first = m_cells.front();
    std::vector<SeverityRec> levels;
    if (first->GetDb())
        first->GetDb()->GetSeverities(levels);
    if (levels.empty())
        return false;
    LimitsPackDesc desc;
    desc.name = g_strCommon.Default;
    first->GetUnit(desc.unit);
    desc.alarmIds = {levels.front().ID};
    desc.ignore = 1;
    auto group = std::make_unique<PackGroup>();
    if (!MakeLimitsPack(desc, group->pack, detector))
        return false;
    // A new guid matches no pack in the cell, so Apply inserts the pack instead of replacing one.
    for (CDataCell* cell : m_cells)
        group->members.emplace_back(cell, CreateGuidString());
    m_groups.push_back(std::move(group));
    return true;
}

LimitsPack* CStatPackGroups::EditablePack() const
{
    if (m_groups.size() != 1)
        return nullptr;
    const PackGroup& group = *m_groups.front();
    // A cell without a pack is in m_cells but not in members: three cells of which one has no pack
    // give 2 against 3, and nothing can be edited.
    if (!group.identical || group.members.size() != m_cells.size())
        return nullptr;
    return group.pack.get();
}

// With cells holding packs A and B, group A stays and the second cell joins it under a new guid.
// The guid of B is then in no group, so Apply removes B from that cell and inserts a copy of A.
bool CStatPackGroups::IncludeToAll()
{
    if (m_groups.empty())
        return false;
    m_groups.erase(m_groups.begin() + 1, m_groups.end());
    PackGroup& group = *m_groups.front();
    QSet<const CDataCell*> seen;
    std::vector<std::pair<CDataCell*, QString>> members;
    // A cell listed twice keeps its first entry, and with it the guid of the pack it already has.
    for (const auto& member : group.members) {
        if (!seen.contains(member.first)) {
            seen.insert(member.first);
            members.push_back(member);
        }
    }
    for (CDataCell* cell : m_cells) {
        if (!seen.contains(cell)) {
            seen.insert(cell);
            members.emplace_back(cell, CreateGuidString());
        }
    }
    group.members = std::move(members);
    group.identical = true;
    return true;
}

void CStatPackGroups::SetUnit(const UnitDesc& unit)
{
    for (auto& group : m_groups)
        group->pack->unit = unit;
}

std::vector<UnitDesc> CStatPackGroups::UnitList(const UnitDesc& unit, int system) const
{
    std::vector<UnitDesc> list;
    GetCompatibleUnits(unit, system, list, false, false);
    for (const CDataCell* cell : m_cells) {
        UnitDesc own;
        cell->GetUnit(own);
        if (own.row != UR_User)
            continue;
        // Searches the units added in this loop too, so a user unit shared by several cells is
        // offered once.
        const bool listed = std::any_of(list.begin(), list.end(), [&own](const UnitDesc& u) {
            return u.row == UR_User && u.IsEqual(own);
        });
        if (!listed)
            list.push_back(own);
    }
    return list;
}

bool CStatPackGroups::Apply()
{
    bool changed = false;
    if (m_cells.empty())
        return false;
    // Guids of all groups count, also of those not written below: a cell in such a group keeps its
    // first pack.
    QSet<QString> memberGuids;
    for (const auto& group : m_groups) {
        for (const auto& member : group->members)
            memberGuids.insert(member.second);
    }
    const auto covering = [this](const PackGroup& group) {
        return group.identical && group.members.size() == m_cells.size();
    };
    for (CDataCell* cell : m_cells) {
        // Changes gather in packs, and the cell gets them only through SetLimitPacks, which is not
        // called when nothing differs.
        std::unique_ptr<LimPackVect> copy = CloneLimPackVect(cell);
        std::vector<std::unique_ptr<LimitsPack>> packs;
        for (const LimitsPack* pack : copy->limVect)
            packs.push_back(CopyLimitsPack(*pack));
        bool cellChanged = false;
        // Only the shown pack can go: the packs after it stay as they are.
        if (!packs.empty() && !memberGuids.contains(packs.front()->guid)) {
            packs.erase(packs.begin());
            changed = cellChanged = true;
        }
        bool written = false;
        for (const auto& group : m_groups) {
            if (!covering(*group))
                continue;
            // A default group has no shown copy, so it is never untouched.
            const bool untouched = group->shown && IsSameLimitsPack(group->pack.get(), group->shown.get());
            for (const auto& member : group->members) {
                if (member.first != cell)
                    continue;
                auto it = std::find_if(packs.begin(), packs.end(),
                                       [&member](const auto& pack) { return pack->guid == member.second; });
                // The pack goes to the front because a static cell's pack is its first one.
                if (it == packs.end()) {
                    auto pack = CopyLimitsPack(*group->pack);
                    pack->guid = member.second;
                    packs.insert(packs.begin(), std::move(pack));
                    // An unedited group skips members whose pack equals stored, which keeps their
                    // original unit. A member that differs, possible after IncludeToAll, gets the
                    // pack in its shown form.
                    written = true;
                } else if (!untouched || !IsSameLimitsPack(it->get(), group->stored.get())) {
                    // The member's guid is set before the comparison, so the guid cannot be what
                    // makes the two packs differ.
                    auto pack = CopyLimitsPack(*group->pack);
                    pack->guid = member.second;
                    if (!IsSameLimitsPack(pack.get(), it->get())) {
                        *it = std::move(pack);
                        written = true;
                    }
                }
            }
        }
        if (!cellChanged && !written)
            continue;
        cell->SetLimitPacks(std::move(packs));
        // A removed pack has already set changed, with or without data; a written one sets it only
        // for a cell with data.
        if (written && cell->HasData())
            changed = true;
    }
    return changed;
}
