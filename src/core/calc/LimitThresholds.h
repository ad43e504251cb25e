#pragma once

#include "model/LimitThresholds.h"

#include <cstdint>
#include <vector>

class I_Db;
class LimitsPack;
struct UnitDesc;

// Alarm-limit packs turned into threshold lists, and the alarm level of a value.
// Free functions without state; the database is only asked for alarm levels
// (Tbl_Severity rows) while several packs are merged.
//
// Detector codes here: 1 RMS, 2 peak (zero to peak), 3 peak-to-peak; 0 means
// no detector (no conversion).


// One zone while packs are merged: [lower, upper] with the rank (Severity,
// higher is worse) and the ID of its alarm level.
struct AlarmRange {
    double lower = 0.0;
    double upper = 0.0;
    int32_t severity = 0;
    int32_t levelId = 0;
};
// Ascending ranges that together cover the whole double line without gaps.
using AlarmRangeList = std::vector<AlarmRange>;

// Factor that converts an amplitude from one detector to another. True for
// equal codes and the known pairs; false (factor 1) when a code is 0 or unknown.
bool GetDetectorFactor(int fromDetector, int toDetector, double& factor);

// The pack's ids in stored order and its limits converted from the pack's unit
// and detector into unit and detector (no sorting, no validation: an
// inconsistent pack gives a list that FindLimitLevel refuses). False when a
// pointer is missing.
bool GetLimitPackThresholds(const LimitsPack* pack, const UnitDesc& unit, int detector, LimitThresholds* out,
                            I_Db* db);

// The threshold list of several packs on one value: every value gets the most
// severe zone any pack gives it (between equal severities the earlier pack's
// level id stays); one pack gives the list of GetLimitPackThresholds. False,
// with the output empty, when a pointer is missing, the list is empty or a pack
// cannot be turned into ranges or merged.
bool GetCellsThresholds(const std::vector<LimitsPack*>* packs, const UnitDesc& unit, int detector,
                        LimitThresholds* out, I_Db* db);

// Appends the converted zones of one pack, each with its level looked up in the
// database (an id without a level gives severity 0 and id 0). False when a
// pointer is missing, the pack has no alarm ids, or it has limit values but
// fewer than ids - 1 of them.
bool LimitPackToRanges(const LimitsPack* pack, const UnitDesc& unit, int detector, AlarmRangeList* list, I_Db* db);

// Merges one range into an ordered covering list: the parts of the list between
// its edges that are less severe take its severity and id, then neighbours of
// equal severity are joined. False when the list is missing or empty or an edge
// lies in no range.
bool MergeAlarmRange(const AlarmRange& range, AlarmRangeList* list);

// The alarm-level id of value. False with id -1 for a missing or invalid list
// and for a value that compares with nothing (NaN).
bool FindLimitLevel(const LimitThresholds* list, int32_t& id, double value);
