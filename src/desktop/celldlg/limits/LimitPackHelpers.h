#pragma once

#include "common/Units.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class LimitsPack;

// What a new limit pack is made of. alarmIds holds one entry more than
// limitValues (one severity id per level); limitValues ascend.
struct LimitsPackDesc
{
    QString name;
    QString bandGuid;
    QString stateGuid;
    UnitDesc unit;
    std::vector<double> limitValues;
    std::vector<int> alarmIds;
    int ignore = 0;
};

// Whether two packs describe the same limits: every field but guid, doubles
// compared exactly (NaN equals nothing), units by UnitDesc::IsEqual. Two null
// packs are the same; a null and a non-null pack are not.
bool IsSameLimitsPack(const LimitsPack* a, const LimitsPack* b);

// Creates a pack from desc into pack, with a fresh guid and detector
// detectType. False, nothing made, when pack already holds one or the counts
// of desc do not fit (alarm ids = limit values + 1). The caller owns the pack.
bool MakeLimitsPack(const LimitsPackDesc& desc, std::unique_ptr<LimitsPack>& pack, int detectType);

// The five quantities a pack's unit can have, in the order shown: acceleration,
// velocity, displacement, voltage, current, each with its unit-table quantity.
void FillQuantityList(std::vector<std::pair<QString, int>>& list);

// Row 0 without prefix: the descriptor of "no unit".
bool IsNoUnitDesc(const UnitDesc& unit);

// Converts pack's limit values into target (v * factor + offset) and gives it
// that unit. Nothing, false, for a pack without unit, a target without unit or
// units that do not convert.
bool ConvertPackToUnit(LimitsPack& pack, const UnitDesc& target);

// The detector choices of the pack editors: "RMS" 1, "0-P" 2, "P-P" 3, and the
// index of the choice that shows a stored detector (RMS for anything but 2 and 3).
void FillDetectorList(std::vector<std::pair<QString, int>>& list);
int DetectorChoiceIndex(int detectType);
