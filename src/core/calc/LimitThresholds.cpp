/*
 * Converts the limits of one or more packs to a wanted unit and detector, and finds the level a
 * value falls in. A single pack is converted limit by limit. Several are laid out as adjoining
 * ranges over the whole number line and merged in turn, the higher severity winning where they
 * overlap; the result becomes a list with one more id than limits. FindLimitLevel reads such a
 * list and needs its limits in ascending order.
 */
#include "calc/LimitThresholds.h"

#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/LimitsPack.h"
#include "common/Units.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kLineMin = -std::numeric_limits<double>::max();
constexpr double kLineMax = std::numeric_limits<double>::max();

// The alarm level with that id from the database's severity cache, which is
// read first when empty. Same rule as the database's own lookup by id.
bool LookUpSeverity(I_Db& db, int32_t id, SeverityRec& level)
{
    if (db.Severities.empty() && !db.ReadSeverities())
        return false;
    for (const SeverityRec& rec : db.Severities) {
        if (rec.ID == id) {
            level = rec;
            return true;
        }
    }
    return false;
}

// value in the target = stored value * scale * factor + offset.
struct LimitConversion {
    double scale = 1.0;
    double offset = 0.0;
    double factor = 1.0;

    LimitConversion(const LimitsPack& pack, const UnitDesc& unit, int detector)
    {
        if (!pack.unit.IsEqual(unit)) {
            double s = 1.0;
            double o = 0.0;
            if (GetUnitConversion(pack.unit, unit, s, o)) {
                scale = s;
                offset = o;
            }
        }
        GetDetectorFactor(pack.detectTp, detector, factor);
    }

    // The offset is added last and is not multiplied by the detector factor: 10 with scale 2,
    // factor 0.5 and offset 3 gives 13.
    double operator()(double v) const { return v * scale * factor + offset; }
};

bool Contains(const AlarmRange& r, double x) { return r.lower <= x && x <= r.upper; }

// Splits list[index] at x when x lies strictly inside it; both pieces keep the
// level. Returns the index of the range that begins at x, or of the range
// itself when x is its lower edge.
size_t SplitAt(AlarmRangeList& list, size_t index, double x)
{
    AlarmRange& r = list[index];
    if (x == r.lower)
        return index;
    if (x == r.upper)
        return index + 1;
    // The copy and the change to r must come before the insert, which may move the list's storage
    // and leave r dangling. Splitting 0 to 10 at 4 gives 0 to 4 and 4 to 10.
    AlarmRange upperPiece = r;
    upperPiece.lower = x;
    r.upper = x;
    list.insert(list.begin() + std::ptrdiff_t(index + 1), upperPiece);
    return index + 1;
}

} // namespace

bool GetDetectorFactor(int fromDetector, int toDetector, double& factor)
{
    // Set before any return, so a caller that ignores the result, as LimitConversion does,
    // multiplies by 1.
    factor = 1.0;
    if (fromDetector == 0 || toDetector == 0)
        return false;
    if (fromDetector == toDetector)
        return true;
    const double sqrt2 = std::sqrt(2.0);
    // The tens digit is the source and the ones digit the target, so 1 to 3 makes 13. Opposite
    // directions multiply to 1.
    switch (fromDetector * 10 + toDetector) {
    case 12: factor = sqrt2; return true;
    case 13: factor = 2.0 * sqrt2; return true;
    case 21: factor = 1.0 / sqrt2; return true;
    case 23: factor = 2.0; return true;
    case 31: factor = 1.0 / (2.0 * sqrt2); return true;
    case 32: factor = 0.5; return true;
    default: return false;
    }
}

bool GetLimitPackThresholds(const LimitsPack* pack, const UnitDesc& unit, int detector, LimitThresholds* out,
                            I_Db* db)
{
    if (!pack || !out || !db)
        return false;
    out->Clear();
    const LimitConversion convert(*pack, unit, detector);
    for (const SDS_INT* id : pack->alarmId)
        out->ids.push_back(id->iVal);
    for (const SDS_DOUBLE* limit : pack->limits)
        out->limits.push_back(convert(limit->dVal));
    return true;
}

bool LimitPackToRanges(const LimitsPack* pack, const UnitDesc& unit, int detector, AlarmRangeList* list, I_Db* db)
{
    if (!list || !pack || !db)
        return false;
    const int idCount = pack->alarmId.GetCount();
    const int limitCount = pack->limits.GetCount();
    if (idCount == 0)
        return false;
    if (limitCount > 0 && limitCount < idCount - 1)
        return false;

    const LimitConversion convert(*pack, unit, detector);
    // An id that LookUpSeverity cannot find keeps AlarmRange's default severity and level id; its
    // zone is still made, so no gap appears.
    auto levelOf = [&](int index) {
        AlarmRange range;
        SeverityRec level;
        if (LookUpSeverity(*db, pack->alarmId.GetAt(index)->iVal, level)) {
            range.severity = level.Severity;
            range.levelId = level.ID;
        }
        return range;
    };

    // Only the first idCount - 1 limit values border zones.
    if (limitCount == 0 || idCount == 1) {
        AlarmRange whole = levelOf(0);
        whole.lower = kLineMin;
        whole.upper = kLineMax;
        list->push_back(whole);
        return true;
    }
    // Three ids with limits 10 and 20 give lowest to 10, 10 to 20 and 20 to highest. Neighbours
    // share their border value exactly, and SplitAt relies on such equal edges to avoid empty
    // pieces.
    for (int i = 0; i < idCount; ++i) {
        AlarmRange range = levelOf(i);
        range.lower = i == 0 ? kLineMin : convert(pack->limits.GetAt(i - 1)->dVal);
        range.upper = i == idCount - 1 ? kLineMax : convert(pack->limits.GetAt(i)->dVal);
        list->push_back(range);
    }
    return true;
}

bool MergeAlarmRange(const AlarmRange& range, AlarmRangeList* list)
{
    if (!list || list->empty())
        return false;
    // Two equal limits make an empty zone; merging it as written would hand its
    // level to the whole range above the border.
    if (range.lower == range.upper)
        return true;

    // Merging 5 to 20 at severity 2 into severity 1 up to 10 and severity 3 above splits at 5 and
    // 20. Only 5 to 10 is raised, and 10 to 20 then rejoins the range above it.
    size_t lowIndex = 0;
    while (lowIndex < list->size() && !Contains((*list)[lowIndex], range.lower))
        ++lowIndex;
    if (lowIndex == list->size())
        return false;
    const size_t first = SplitAt(*list, lowIndex, range.lower);

    size_t highIndex = first;
    while (highIndex < list->size() && !Contains((*list)[highIndex], range.upper))
        ++highIndex;
    if (highIndex == list->size())
        return false;
    // highIndex still names the piece that ends at range.upper, since a split puts the new piece
    // after it.
    SplitAt(*list, highIndex, range.upper);

    for (size_t i = first; i <= highIndex; ++i) {
        AlarmRange& r = (*list)[i];
        // On equal severity the level already in the list stays, which favours the earlier pack.
        if (r.severity < range.severity) {
            r.severity = range.severity;
            r.levelId = range.levelId;
        }
    }
    // Going backwards, an erase shifts only ranges already compared. Neighbours of equal severity
    // become one and keep the lower one's level id.
    for (size_t i = list->size() - 1; i > 0; --i) {
        AlarmRange& before = (*list)[i - 1];
        if (before.severity == (*list)[i].severity) {
            before.upper = (*list)[i].upper;
            list->erase(list->begin() + std::ptrdiff_t(i));
        }
    }
    return true;
}

bool GetCellsThresholds(const std::vector<LimitsPack*>* packs, const UnitDesc& unit, int detector,
                        LimitThresholds* out, I_Db* db)
{
    if (!packs || !out || !db)
        return false;
    out->Clear();
    if (packs->empty())
        return false;
    // A single pack needs no merging, so no severity is looked up and no zones are joined.
    if (packs->size() == 1)
        return GetLimitPackThresholds(packs->front(), unit, detector, out, db);

    AlarmRangeList merged;
    bool ok = LimitPackToRanges(packs->front(), unit, detector, &merged, db);
    for (size_t p = 1; p < packs->size(); ++p) {
        AlarmRangeList own;
        if (!LimitPackToRanges((*packs)[p], unit, detector, &own, db)) {
            ok = false;
            continue;
        }
        for (const AlarmRange& range : own) {
            if (!MergeAlarmRange(range, &merged))
                ok = false;
        }
    }
    if (!ok || merged.empty())
        return false;
    for (size_t i = 0; i < merged.size(); ++i) {
        if (i > 0)
            out->limits.push_back(merged[i].lower);
        out->ids.push_back(merged[i].levelId);
    }
    return true;
}

bool FindLimitLevel(const LimitThresholds* list, int32_t& id, double value)
{
    id = -1;
    // NaN fails every comparison below and would otherwise end up in the lowest zone.
    if (!list || !list->IsValid() || std::isnan(value))
        return false;
    // Scanning from the top puts a value equal to a limit in the zone above it: with limits 10 and
    // 20, 20 takes ids[2], 15 takes ids[1] and 3 falls through to ids[0].
    for (size_t i = list->limits.size(); i > 0; --i) {
        if (value >= list->limits[i - 1]) {
            id = list->ids[i];
            return true;
        }
    }
    id = list->ids[0];
    return true;
}
