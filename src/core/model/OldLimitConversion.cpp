/*
 * Turns a cell's old limit groups and their level rows into limit packs and saves them with the
 * cell. Six possible limits split the value range into seven zones, and level rows flag the zones
 * their alarm applies to. For each stretch between valid limits the most severe flagged alarm is
 * chosen, which gives one alarm id more than limits. The new packs are thinned out by cell kind,
 * joined to the packs the cell already has and stored, with the previous packs put back if saving
 * fails.
 */
#include "model/OldLimitConversion.h"

#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/LimitLevelRec.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "common/DataPaths.h"

#include <limits>
#include <memory>
#include <set>

namespace {

// Zone i lies directly below the limit with index i (L3, L2, L1, H1, H2, H3), and zone 6 lies
// above H3.
constexpr int kZoneCount = 7;
constexpr int kLastZone = kZoneCount - 1;

// The flags of zones 0..6 of a level row.
void ZoneFlags(const LimitLevelRec& level, int32_t (&flags)[kZoneCount])
{
    flags[0] = level.L3DownEnable;
    flags[1] = level.L3ToL2;
    flags[2] = level.L2ToL1;
    flags[3] = level.L1ToH1;
    flags[4] = level.H1ToH2;
    flags[5] = level.H2ToH3;
    flags[6] = level.H3Up;
}

// The new packs a cell of this kind keeps, in their order.
void PruneByKind(const CDataCell& cell, std::vector<std::unique_ptr<LimitsPack>>& packs)
{
    if (cell.IsStatic()) {
        // The first pack in the order the groups were read wins.
        if (packs.size() > 1)
            packs.resize(1);
        return;
    }
    if (!cell.IsSpectrum())
        return;
    // A spectrum's limits watch one band each: packs on no known band have
    // nothing to evaluate, and a second pack on the same band would compete.
    std::set<QString> bands;
    std::vector<std::unique_ptr<LimitsPack>> kept;
    for (auto& pack : packs) {
        if (!pack->bandGuid.isEmpty() && bands.insert(pack->bandGuid).second)
            kept.push_back(std::move(pack));
    }
    packs = std::move(kept);
}

} // namespace

// Detector codes 1 and 4 become peak (2), 2 and 5 peak-to-peak (3), and everything else RMS (1).
// The result is never 0, "as measured".
int LimitPackDetectorOf(int limitDetectTp)
{
    switch (limitDetectTp) {
    case 1:
    case 4:
        return 2;
    case 2:
    case 5:
        return 3;
    default:
        return 1;
    }
}

bool GetValidLimitLevels(const LimitGroupRec* group, std::vector<std::pair<int32_t, double>>& limits)
{
    if (!group)
        return false;
    const std::pair<uint8_t, double> byIndex[] = {
        {LV_L3, group->L3Val}, {LV_L2, group->L2Val}, {LV_L1, group->L1Val},
        {LV_H1, group->H1Val}, {LV_H2, group->H2Val}, {LV_H3, group->H3Val},
    };
    // Appends in ascending index order without clearing the list, so callers pass an empty one.
    // The index doubles as the number of the zone just below the limit.
    for (int32_t index = 0; index < 6; ++index) {
        if (group->LimitsValid & byIndex[index].first)
            limits.emplace_back(index, byIndex[index].second);
    }
    return true;
}

bool MostSevereZoneAlert(I_Db* db, const LimitGroupRec* group, const std::vector<LimitLevelRec>* levels,
                         int first, int last, int32_t& alarmId)
{
    alarmId = -1;
    if (!db || !group || !levels || last < first || levels->empty())
        return false;
    int bestSeverity = std::numeric_limits<int32_t>::min();
    int32_t bestId = std::numeric_limits<int32_t>::min();
    for (const LimitLevelRec& level : *levels) {
        int32_t flags[kZoneCount];
        ZoneFlags(level, flags);
        for (int zone = 0; zone < kZoneCount; ++zone) {
            if (!flags[zone] || zone < first || zone > last)
                continue;
            int severity = 0;
            // The strict comparison keeps the first of several equally severe alarms. An alarm
            // whose severity cannot be read is passed over.
            if (db->GetSeverityLevel(level.AlertType, severity) && severity > bestSeverity) {
                bestSeverity = severity;
                bestId = level.AlertType;
            }
        }
    }
    // Fails when no zone in the range is flagged, and also when the best severity found is 0 or
    // less.
    if (bestId <= 0 || bestSeverity <= 0)
        return false;
    alarmId = bestId;
    return true;
}

bool ConvertLimitGroup(I_Db* db, const LimitGroupRec* group, const std::vector<LimitLevelRec>* levels,
                       ISDItemVect<SDS_DOUBLE>* limits, ISDItemVect<SDS_INT>* alarmIds)
{
    if (!db || !group || !levels || !limits || !alarmIds || group->StateId > 0)
        return false;
    std::vector<std::pair<int32_t, double>> valid;
    GetValidLimitLevels(group, valid);
    if (valid.empty())
        return false;

    std::vector<double> values;
    std::vector<int32_t> ids;
    // Zones between two valid limits are merged. With only L1 (index 2) and H1 (index 3) valid,
    // the ranges are zones 0 to 2, zone 3 and zones 4 to 6: three ids for two limits.
    int firstZone = 0;
    for (const auto& [index, value] : valid) {
        values.push_back(value);
        int32_t id = -1;
        if (MostSevereZoneAlert(db, group, levels, firstZone, index, id))
            ids.push_back(id);
        firstZone = index + 1;
    }
    int32_t id = -1;
    if (MostSevereZoneAlert(db, group, levels, firstZone, kLastZone, id))
        ids.push_back(id);
    // A range without an alarm added no id, so the count falls short and the whole group is
    // refused before the output lists are touched.
    if (ids.size() != values.size() + 1)
        return false;

    // Both lists are replaced, so that the pack holds one alarm id more than limits.
    limits->Clear();
    for (double value : values)
        limits->Add(new SDS_DOUBLE(value));
    alarmIds->Clear();
    for (int32_t alarm : ids)
        alarmIds->Add(new SDS_INT(alarm));
    return true;
}

bool ImportOldLimitPacks(CDataCell* cell, const OldBandIdMap* map)
{
    if (!cell || !map || !cell->Db)
        return false;
    I_Db* db = cell->Db;
    bool ok = true;

    // Only a saved cell owns rows; the group read of id 0 would take every cell's.
    std::vector<LimitGroupRec> groups;
    if (cell->ID >= 1 && !db->ReadLimitGroups(cell->ID, groups))
        ok = false;

    std::vector<std::unique_ptr<LimitsPack>> newPacks;
    for (const LimitGroupRec& group : groups) {
        std::vector<LimitLevelRec> levels;
        if (!db->ReadLimitLevelsWithSeverity(group.ID, levels)) {
            // The other groups are still converted and saved; only the result reports the failure.
            ok = false;
            continue;
        }
        if (levels.empty())
            continue;
        auto pack = std::make_unique<LimitsPack>();
        pack->guid = CreateGuidString();
        pack->name = group.Name;
        // A band missing from the map leaves bandGuid empty, and PruneByKind then drops the pack
        // if the cell is a spectrum.
        const auto band = map->find(group.BandId);
        if (band != map->end())
            pack->bandGuid = band->second;
        pack->unit = group.UnitId;
        pack->detectTp = LimitPackDetectorOf(group.LimitDetectTp);
        pack->ignore = 0;
        if (ConvertLimitGroup(db, &group, &levels, &pack->limits, &pack->alarmId))
            newPacks.push_back(std::move(pack));
    }
    // Only the new packs are thinned out; those already in the cell are added afterwards.
    PruneByKind(*cell, newPacks);

    auto combined = std::make_unique<LimPackVect>();
    if (const LimPackVect* packs = cell->Limits.IfMade())
        combined->FromText(packs->ToText());
    for (auto& pack : newPacks)
        combined->limVect.Add(pack.release());
    // Runs backwards so that removing a pack does not shift those still to be visited.
    for (int i = combined->limVect.GetCount() - 1; i >= 0; --i) {
        LimitsPack* pack = combined->limVect.GetAt(i);
        if (pack->limits.GetCount() == 0 && pack->alarmId.GetCount() == 0) {
            combined->limVect.Remove(pack);
            delete pack;
        }
    }

    // Moved aside rather than dropped, so a failed save can put it back; a default record still
    // pending stays pending through both moves.
    LazyRecordPtr<LimPackVect> previous = std::move(cell->Limits);
    cell->Limits = std::move(combined);
    if (!cell->SaveToDb()) {
        cell->Limits = std::move(previous);
        return false;
    }
    // May be false although the cell was saved, when some group or level read failed on the way.
    return ok;
}
