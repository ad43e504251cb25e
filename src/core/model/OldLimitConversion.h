#pragma once

#include "model/TreeItem.h"
#include "common/SDStructure.h"

#include <cstdint>
#include <utility>
#include <vector>

class CDataCell;
class I_Db;
struct LimitGroupRec;
struct LimitLevelRec;

// Conversion of the limit groups of older databases (Tbl_LimitGroups with their
// Tbl_LimitLevels) into limit packs of a cell, run once by the upgrade. The old
// rows are only read; they stay in their tables.
//
// A group's six limits are numbered 0..5 in ascending order (L3, L2, L1, H1, H2,
// H3); zone z (0..6) lies between the limits z - 1 and z. A limit that is not
// valid merges the zones on both sides of it.

// Converts the cell's old groups (ascending ID) into new packs appended to its
// limit packs, drops packs without limits and alarm ids, and saves the cell. A
// static cell gains at most one pack; a spectrum cell only packs on a known band,
// one per band. Groups of a cell state, without valid limits or with a range
// that no severity above 0 covers give no pack, and are no failure. False when
// the cell, the map or the database is missing, a read failed, or the save
// failed (the cell's packs in memory then stay as they were).
bool ImportOldLimitPacks(CDataCell* cell, const OldBandIdMap* map);

// The group as ascending limit values and the alarm ids of the ranges between
// them (one more than the limits). The outputs are replaced only on success.
// False for a missing argument, a group with StateId above 0, without valid
// limits, or with a range without an alert.
bool ConvertLimitGroup(I_Db* db, const LimitGroupRec* group, const std::vector<LimitLevelRec>* levels,
                       ISDItemVect<SDS_DOUBLE>* limits, ISDItemVect<SDS_INT>* alarmIds);

// The AlertType of the most severe level flagging a zone in first..last (equal
// severities: the earlier level); alarmId -1 unless that severity and id are
// both above 0.
bool MostSevereZoneAlert(I_Db* db, const LimitGroupRec* group, const std::vector<LimitLevelRec>* levels,
                         int first, int last, int32_t& alarmId);

// (index, value) of each limit whose LimitsValid bit is set, ascending index.
bool GetValidLimitLevels(const LimitGroupRec* group, std::vector<std::pair<int32_t, double>>& limits);

// Limit pack detector of a group's LimitDetectTp: 1, 4 peak (2); 2, 5
// peak-to-peak (3); anything else RMS (1).
int LimitPackDetectorOf(int limitDetectTp);
