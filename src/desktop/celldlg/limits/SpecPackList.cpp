/*
 * Working list of a cell's limit packs for an editor: the packs are copied out of the cell, edited
 * here and written back by Apply if something changed. Load keeps two more copies of each pack,
 * one as stored and one as first shown in the display unit. Apply compares against the shown copy
 * and can so return an untouched pack in its stored form, free of rounding from the unit
 * conversion. After a successful write the list is empty and needs a new Load.
 */
#include "celldlg/limits/SpecPackList.h"

#include "celldlg/limits/LimitPackHelpers.h"

#include "graph/GraphUnits.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"

#include <algorithm>
#include <QSet>

std::unique_ptr<LimitsPack> CopyLimitsPack(const LimitsPack& pack)
{
    auto copy = std::make_unique<LimitsPack>();
    pack.CopyTo(copy.get());
    return copy;
}

CSpecPackList::CSpecPackList() = default;
CSpecPackList::~CSpecPackList() = default;

void CSpecPackList::Load(const CDataCell* cell, const UnitDesc* displayUnit)
{
    m_packs.clear();
    m_loaded.clear();
    if (!cell)
        return;
    std::vector<LimitsPack*> packs;
    GetLimitPacks(cell, packs, true);
    for (const LimitsPack* pack : packs)
        m_packs.push_back(CopyLimitsPack(*pack));
    // QString's operator< compares UTF-16 code units, case-sensitive.
    std::stable_sort(m_packs.begin(), m_packs.end(),
                     [](const auto& a, const auto& b) { return a->name < b->name; });
    for (auto& pack : m_packs) {
        Loaded loaded;
        // The stored copy has to be taken before the conversion and the shown copy after it. When
        // the unit does not convert, both are the same.
        loaded.stored = CopyLimitsPack(*pack);
        if (displayUnit && !IsNoUnitDesc(*displayUnit))
            ConvertPackToUnit(*pack, *displayUnit);
        loaded.shown = CopyLimitsPack(*pack);
        m_loaded.push_back(std::move(loaded));
    }
}

LimitsPack* CSpecPackList::PackAt(int row) const
{
    return row >= 0 && row < Count() ? m_packs[size_t(row)].get() : nullptr;
}

LimitsPack* CSpecPackList::FindPackOfBand(const QString& bandGuid) const
{
    for (const auto& pack : m_packs) {
        if (pack->bandGuid == bandGuid)
            return pack.get();
    }
    return nullptr;
}

std::vector<CStringPair> CSpecPackList::FreeBands() const
{
    // A band is taken once a pack carries its guid; the pack's name plays no part.
    QSet<QString> used;
    for (const auto& pack : m_packs)
        used.insert(pack->bandGuid);
    std::vector<CStringPair> free;
    for (const CStringPair& band : m_bands) {
        if (!used.contains(band.second))
            free.push_back(band);
    }
    return free;
}

int CSpecPackList::InsertPosition(int firstSelected) const
{
    // The new pack goes right after the first selected row, or to the top without a selection.
    // With three packs, row 2 gives 3, which appends; a stale row 5 gives 6, which is out of range
    // and falls back to 0.
    const int k = firstSelected < 0 ? 0 : firstSelected + 1;
    return k < 0 || k > Count() ? 0 : k;
}

LimitsPack* CSpecPackList::AddPack(const CStringPair& band, int at, const UnitDesc& cellUnit, int firstLevelId,
                                   int detector)
{
    LimitsPackDesc desc;
    desc.name = band.first;
    desc.bandGuid = band.second;
    desc.unit = cellUnit;
    // A new pack has no limit values yet, so it needs exactly one alarm id for its single level.
    desc.alarmIds = {firstLevelId};
    std::unique_ptr<LimitsPack> pack;
    if (!MakeLimitsPack(desc, pack, detector))
        return nullptr;
    // The plain pointer is taken before the move empties the unique_ptr. The list owns the pack,
    // so the pointer is good until the pack is deleted or the list cleared.
    LimitsPack* made = pack.get();
    m_packs.insert(m_packs.begin() + std::clamp(at, 0, Count()), std::move(pack));
    return made;
}

int CSpecPackList::DeletePacks(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // A row listed twice would otherwise erase a second pack that has moved into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](int row) { return row < 0 || row >= Count(); });
    if (rows.empty())
        return Count() > 0 ? 0 : -1;
    // Erasing from the highest row down keeps the lower row numbers valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_packs.erase(m_packs.begin() + *it);
    if (m_packs.empty())
        return -1;
    // The result is the row to select next. Deleting rows 1 and 3 of five gives min(1, 2) = 1;
    // deleting the last of three gives min(2, 1) = 1.
    return std::min(rows.front(), Count() - 1);
}

void CSpecPackList::RefreshNames()
{
    for (auto& pack : m_packs) {
        // A pack without a band keeps its name, and so does one whose band is not in m_bands.
        if (pack->bandGuid.isEmpty())
            continue;
        for (const CStringPair& band : m_bands) {
            if (band.second == pack->bandGuid) {
                pack->name = band.first;
                break;
            }
        }
    }
}

CSpecPackList::UnitChoice CSpecPackList::ChooseUnit(LimitsPack& pack, int quantity)
{
    UnitChoice choice;
    FilterUnitsByQuantity(quantity, choice.units);
    for (size_t i = 0; i < choice.units.size(); ++i) {
        if (choice.units[i].IsEqual(pack.unit)) {
            choice.selected = int(i);
            return choice;
        }
    }
    if (!choice.units.empty()) {
        // When the pack's unit does not belong to the quantity, it gets the first unit of the
        // list. The limit values keep their numbers; nothing is converted here. An empty list
        // leaves the pack's unit alone.
        pack.unit = choice.units.front();
        choice.selected = 0;
    }
    return choice;
}

const CSpecPackList::Loaded* CSpecPackList::FindLoaded(const QString& guid) const
{
    for (const Loaded& loaded : m_loaded) {
        if (loaded.stored->guid == guid)
            return &loaded;
    }
    return nullptr;
}

bool CSpecPackList::Apply(CDataCell* cell)
{
    if (!cell)
        return false;
    // A pack shown as it was loaded goes back in its stored unit and values.
    std::vector<std::unique_ptr<LimitsPack>> result;
    for (const auto& pack : m_packs) {
        const Loaded* loaded = FindLoaded(pack->guid);
        // A pack added since Load has no loaded entry and is written as it is. Any difference from
        // the shown copy, even in the name, writes the pack in its shown unit.
        if (loaded && IsSameLimitsPack(pack.get(), loaded->shown.get()))
            result.push_back(CopyLimitsPack(*loaded->stored));
        else
            result.push_back(CopyLimitsPack(*pack));
    }
    std::vector<LimitsPack*> current;
    GetLimitPacks(cell, current, true);
    bool replace = current.size() != result.size();
    // Packs are matched by guid, so a different order alone does not count as a change. A guid
    // without a match means that one pack was replaced by another while the count stayed equal.
    for (size_t i = 0; i < current.size() && !replace; ++i) {
        const LimitsPack* match = nullptr;
        for (const auto& pack : result) {
            if (pack->guid == current[i]->guid) {
                match = pack.get();
                break;
            }
        }
        replace = !match || !IsSameLimitsPack(current[i], match);
    }
    if (!replace)
        return false;
    // The cell receives copies, so clearing the list does not touch what was written. Pointers
    // from PackAt or AddPack end here.
    cell->SetLimitPacks(std::move(result));
    m_packs.clear();
    m_loaded.clear();
    return true;
}
