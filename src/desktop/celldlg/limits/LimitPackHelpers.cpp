/*
 * Helpers that compare, build and convert limit packs, and that fill the quantity and detector
 * choices of the editors. A pack with n limit values carries n + 1 alarm ids, one for the level
 * below each value and one above the last, and MakeLimitsPack refuses anything else. Conversion
 * changes a pack in place, so a caller that needs the old values must copy the pack first.
 */
#include "celldlg/limits/LimitPackHelpers.h"

#include "common/DataPaths.h"
#include "model/LimitsPack.h"
#include "settings/StrCommon.h"

bool IsSameLimitsPack(const LimitsPack* a, const LimitsPack* b)
{
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    if (a->name != b->name || a->bandGuid != b->bandGuid || a->stateGuid != b->stateGuid)
        return false;
    if (!a->unit.IsEqual(b->unit) || a->detectTp != b->detectTp)
        return false;
    // The counts must match before the loop, because it runs to a's count and indexes b with the
    // same i.
    if (a->limits.GetCount() != b->limits.GetCount())
        return false;
    for (int i = 0; i < a->limits.GetCount(); ++i) {
        // Exact comparison on purpose: a value changed in its last bit is a change.
        if (!(a->limits.GetAt(i)->dVal == b->limits.GetAt(i)->dVal))
            return false;
    }
    if (a->alarmId.GetCount() != b->alarmId.GetCount())
        return false;
    for (int i = 0; i < a->alarmId.GetCount(); ++i) {
        if (a->alarmId.GetAt(i)->iVal != b->alarmId.GetAt(i)->iVal)
            return false;
    }
    return a->ignore == b->ignore;
}

bool MakeLimitsPack(const LimitsPackDesc& desc, std::unique_ptr<LimitsPack>& pack, int detectType)
{
    // Two limit values need three alarm ids; no values with one id is also valid and gives a pack
    // of a single level.
    if (pack || desc.alarmIds.size() != desc.limitValues.size() + 1)
        return false;
    pack = std::make_unique<LimitsPack>();
    pack->guid = CreateGuidString();
    pack->name = desc.name;
    pack->bandGuid = desc.bandGuid;
    pack->stateGuid = desc.stateGuid;
    pack->unit = desc.unit;
    pack->detectTp = detectType;
    for (double value : desc.limitValues)
        pack->limits.Add(new SDS_DOUBLE(value));
    for (int id : desc.alarmIds)
        pack->alarmId.Add(new SDS_INT(id));
    pack->ignore = desc.ignore;
    return true;
}

void FillQuantityList(std::vector<std::pair<QString, int>>& list)
{
    list.clear();
    list.emplace_back(g_strCommon.Acc, 4);
    list.emplace_back(g_strCommon.Vel, 3);
    list.emplace_back(g_strCommon.Disp, 2);
    list.emplace_back(g_strCommon.Volt, 6);
    list.emplace_back(g_strCommon.Curr, 13);
}

bool IsNoUnitDesc(const UnitDesc& unit)
{
    return unit.IsEqual(UnitDesc());
}

bool ConvertPackToUnit(LimitsPack& pack, const UnitDesc& target)
{
    if (IsNoUnitDesc(pack.unit) || IsNoUnitDesc(target))
        return false;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(pack.unit, target, factor, offset))
        return false;
    // With factor 1000 and offset 0, a value of 0.5 becomes 500.
    for (SDS_DOUBLE* value : pack.limits)
        value->dVal = value->dVal * factor + offset;
    // The unit changes after the values, since the conversion is looked up from the old one; every
    // failure returns before this point with the pack untouched.
    pack.unit = target;
    return true;
}

void FillDetectorList(std::vector<std::pair<QString, int>>& list)
{
    list.clear();
    list.emplace_back(g_strCommon.RMS, 1);
    list.emplace_back(g_strCommon.ZeroPeak, 2);
    list.emplace_back(g_strCommon.PeakPeak, 3);
}

int DetectorChoiceIndex(int detectType)
{
    // The result is a row of FillDetectorList, so both must keep the same order: detector 3 is row
    // 2, detector 2 is row 1.
    if (detectType == 3)
        return 2;
    if (detectType == 2)
        return 1;
    return 0;
}
