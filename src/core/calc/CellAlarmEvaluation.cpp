/*
 * Turns stored spectra into alarm levels: each pending record is read, its bands are evaluated
 * against their limit packs, and the worst severity found is stored with the record and passed up
 * to the cell. A record's severity id carries the state between runs, 0 for not yet evaluated and
 * -1 for evaluated without a level. RecomputeAlarms resets a tree item and then clears and
 * evaluates the cells below it. The same functions are reachable through an evaluator object,
 * which has to be registered before others can call it that way.
 */
#include "calc/CellAlarmEvaluation.h"

#include "calc/BandValues.h"
#include "calc/LimitThresholds.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/BandXml.h"
#include "model/CellAlarms.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/LimitsPack.h"
#include "common/Units.h"
#include "platform/Clock.h"
#include "platform/InfoWnd.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::int64_t kProgressIntervalMs = 1000;

// Lets callers pass a null progress window without testing for it.
void ShowProgress(I_InfoWnd* progress, double percent)
{
    if (progress)
        progress->SetProgress(percent);
}

// Holds no state and forwards each call to the free function of the same name, so one shared
// instance is enough.
class CalcCellAlarmEvaluator final : public ICellAlarmEvaluator
{
public:
    bool GetLimitPackThresholds(const LimitsPack* pack, const UnitDesc& unit, int detector, LimitThresholds* out,
                                I_Db* db) override
    {
        // The leading "::" is needed here and in the methods below: without it the name would find
        // the member itself, which would then call itself without end.
        return ::GetLimitPackThresholds(pack, unit, detector, out, db);
    }
    bool GetCellsThresholds(const std::vector<LimitsPack*>* packs, const UnitDesc& unit, int detector,
                            LimitThresholds* out, I_Db* db) override
    {
        return ::GetCellsThresholds(packs, unit, detector, out, db);
    }
    bool FindLimitLevel(const LimitThresholds* list, int32_t& id, double value) override
    {
        return ::FindLimitLevel(list, id, value);
    }
    bool ComputeBandValue(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType,
                          const ValueItem* lines, int lineCount, double& value, float windowFactor,
                          int targetDetector, double lowerHz, double upperHz, double lineStepHz,
                          double firstLineHz) override
    {
        return ::ComputeBandValue(sourceUnit, targetUnit, evalType, lines, lineCount, value, windowFactor,
                                  targetDetector, lowerHz, upperHz, lineStepHz, firstLineHz);
    }
    bool ComputeBandValueAmplPhase(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType,
                                   const PairItem* lines, int lineCount, double& value, float windowFactor,
                                   int targetDetector, double lowerHz, double upperHz, double lineStepHz,
                                   double firstLineHz) override
    {
        return ::ComputeBandValueAmplPhase(sourceUnit, targetUnit, evalType, lines, lineCount, value,
                                           windowFactor, targetDetector, lowerHz, upperHz, lineStepHz,
                                           firstLineHz);
    }
    bool EvaluateDynamicCellAlarms(CDataCellSpecType* cell, int& alarmId, QString& bandGuid, I_InfoWnd* progress,
                                   double fromPercent, double toPercent, bool* failed) override
    {
        return ::EvaluateDynamicCellAlarms(cell, alarmId, bandGuid, progress, fromPercent, toPercent, failed);
    }
    void RecomputeAlarms(I_DB_TreeItem* item, I_InfoWnd* progress, double fromPercent, double toPercent) override
    {
        ::RecomputeAlarms(item, progress, fromPercent, toPercent);
    }
};

// Has static storage because registration hands out its address, which must outlive the callers'
// use.
CalcCellAlarmEvaluator g_evaluator;

} // namespace

// True means that the band has limit packs, not that a limit was reached: levelId and severity may
// still be -1. Callers have to compare the severity rather than rely on the result alone.
bool EvaluateRecordBand(const BandXml* band, CDataCellSpecType* cell, int& levelId, int& severity,
                        const DynRecordHeader* description, const ValueItem* lines)
{
    levelId = -1;
    severity = -1;
    if (!cell || !band || !description || !lines)
        return false;
    std::vector<LimitsPack*> packs;
    GetLimitPacksOfBand(cell, band->guid, packs, false);
    if (packs.empty())
        return false;

    // Edges in orders follow the record's own speed, else the machine's.
    const double speedHz = cell->GetSpeedInUnit(description->Speed_Hz, UnitDesc(UR_Hz, UP_None));
    double lower = band->min;
    double upper = band->max;
    // Edges in a unit outside this range are not converted and are used below as Hz.
    if (band->unit >= FAM_Hz && band->unit <= FAM_Orders) {
        ConvertFrequencyMode(lower, band->unit, speedHz, FAM_Hz);
        ConvertFrequencyMode(upper, band->unit, speedHz, FAM_Hz);
    }
    if (lower < 0.0)
        lower = 0.0;
    // A band that lies wholly above this cap ends with lower above upper; ComputeBandValue refuses
    // it and the packs are skipped.
    const double lastLineHz = double(description->DataLength - 1) * description->DataStep;
    if (upper > lastLineHz)
        upper = lastLineHz;
    const float windowFactor = float(GetWindowNoiseBandwidth(description->FFTWindow));

    UnitDesc cellUnit;
    cell->GetUnit(cellUnit, 0);
    I_Db* db = cell->Db;
    for (const LimitsPack* pack : packs) {
        double value = 0.0;
        // Two fields of the same name play different parts: the band's detectTp selects the
        // evaluation (1 RMS sum, 7 highest line), the pack's detectTp the detector to which the
        // lines are scaled.
        if (!ComputeBandValue(cellUnit, pack->unit, band->detectTp, lines, description->DataLength, value,
                              windowFactor, pack->detectTp, lower, upper, description->DataStep,
                              double(description->FirstLineFreq)))
            continue;
        // The pack's own unit and detector: the limits are taken as stored.
        LimitThresholds thresholds;
        int32_t id = -1;
        SeverityRec rec;
        // The order counts, as each call fills what the next one reads: thresholds, then the level
        // id, then its severity record. The strict comparison keeps the first pack when two are
        // equally severe.
        if (GetLimitPackThresholds(pack, pack->unit, pack->detectTp, &thresholds, db) &&
            FindLimitLevel(&thresholds, id, value) && db && db->GetSeverity(id, rec) && rec.Severity > severity) {
            levelId = rec.ID;
            severity = rec.Severity;
        }
    }
    return true;
}

// alarmId goes in as the cell's present level and comes out as the worst one. It stays untouched
// when the headers cannot be read or no bands apply; both return false, and failed tells an error
// from a cell that has no bands.
bool EvaluateDynamicCellAlarms(CDataCellSpecType* cell, int& alarmId, QString& bandGuid, I_InfoWnd* progress,
                               double fromPercent, double toPercent, bool* failed)
{
    bandGuid.clear();
    if (failed)
        *failed = false;
    if (!cell)
        return false;
    DynRecordEntry* raw = nullptr;
    int count = 0;
    if (!cell->GetRecordHeaders(raw, count, nullptr, 0.0, 0.0)) {
        // The array belongs to this function even after a failed call; deleting a null pointer
        // does nothing.
        delete[] raw;
        if (failed)
            *failed = true;
        ShowProgress(progress, toPercent);
        return false;
    }
    std::unique_ptr<DynRecordEntry[]> headers(raw);
    I_Db* db = cell->Db;

    int cellBestId = -1;
    int cellBestSeverity = -1;
    SeverityRec current;
    // The present alarm is the mark to beat: at severity 2, a record of 1 changes nothing and one
    // of 3 takes over. If no record beats it, its id is returned with an empty bandGuid.
    if (db && db->GetSeverity(alarmId, current)) {
        cellBestId = current.ID;
        cellBestSeverity = current.Severity;
    }
    QString cellBestGuid;

    BandList bands;
    CollectEffectiveBands(cell, bands, 1, 0);
    // The records share half of the span: 0 to 100 over ten records gives 5 each. The test on
    // count avoids a division by zero.
    const double step = count > 0 ? std::fabs(toPercent - fromPercent) / double(count) * 0.5 : 0.0;
    bool stored = true;

    if (bands.empty()) {
        // Marked as evaluated, so that they are not read again until reset.
        for (int i = 0; i < count; ++i) {
            // The call stands before "&& stored" so that one failed store does not keep the
            // remaining records from being marked.
            if (headers[i].Header.MaxSeverityId == 0)
                stored = cell->SetRecordSeverity(headers[i].Id, -1) && stored;
            ShowProgress(progress, fromPercent + double(i) * step);
        }
        if (failed && !stored)
            *failed = true;
        ShowProgress(progress, toPercent);
        return false;
    }

    // The evaluation reports in the upper half of the span: from 0 to 100 with ten records it runs
    // from 50 to 95 before the final report.
    const double base = (fromPercent + toPercent) / 2.0;
    std::int64_t lastReport = platform::SteadyMilliseconds();
    for (int i = 0; i < count; ++i) {
        const DynRecordEntry& entry = headers[i];
        // Records evaluated earlier are not read again; their result counts here only through the
        // alarmId passed in.
        if (entry.Header.MaxSeverityId != 0)
            continue;
        FILETIME time{};
        DynRecordHeader description;
        ValueItem* lineArray = nullptr;
        // A record that cannot be read keeps its stored state.
        if (db && db->ReadSpectrumRecord(cell, entry.Id, time, description, lineArray)) {
            std::unique_ptr<ValueItem[]> lines(lineArray);
            int bestId = -1;
            int bestSeverity = -1;
            QString bestGuid;
            for (const auto& band : bands) {
                int id = -1;
                int severity = -1;
                if (band && EvaluateRecordBand(band.get(), cell, id, severity, &description, lines.get()) &&
                    severity > bestSeverity) {
                    bestId = id;
                    bestSeverity = severity;
                    bestGuid = band->guid;
                }
            }
            // The stored id is 0 at this point, so a record without a level is written too, as -1,
            // and the next run skips it.
            if (bestId != entry.Header.MaxSeverityId)
                stored = cell->SetRecordSeverity(entry.Id, bestId) && stored;
            if (bestSeverity > cellBestSeverity) {
                cellBestId = bestId;
                cellBestSeverity = bestSeverity;
                cellBestGuid = bestGuid;
            }
        } else {
            // Frees whatever the reader may have allocated before it failed.
            delete[] lineArray;
        }
        if (progress && step > 0.0) {
            const std::int64_t now = platform::SteadyMilliseconds();
            // The first record reports at once; later ones only when more than a second has
            // passed, so that quick records do not flood the window.
            if (i == 0 || now - lastReport > kProgressIntervalMs) {
                progress->SetProgress(base + double(i) * step);
                lastReport = now;
            }
        }
    }
    // The worst level is handed back even when a store failed; the return value and failed report
    // that separately.
    alarmId = cellBestId;
    bandGuid = cellBestGuid;
    if (failed && !stored)
        *failed = true;
    ShowProgress(progress, toPercent);
    return stored;
}

// Puts the item, and for a branch everything below it, back to 0, the not evaluated state. The
// recursive call comes before "&& ok", so a failed save does not stop the siblings from being
// reset.
bool ClearAlarmStates(I_DB_TreeItem* item)
{
    if (!item)
        return false;
    item->SetSeverityId(0);
    bool ok = item->SaveToDb();
    if (item->GetItemClass() == kItemClassBranch) {
        for (I_DB_TreeItem* child : item->GetChildren())
            ok = ClearAlarmStates(child) && ok;
    }
    return ok;
}

// Any item is reset, but only branches and cells go on to be evaluated. Clearing comes before
// evaluating in each cell, since the evaluation passes over records that already carry a result.
void RecomputeAlarms(I_DB_TreeItem* item, I_InfoWnd* progress, double fromPercent, double toPercent)
{
    if (!item)
        return;
    ClearAlarmStates(item);
    std::vector<CDataCell*> cells;
    const int itemClass = item->GetItemClass();
    if (itemClass != kItemClassBranch && itemClass != kItemClassCell)
        return;
    item->CollectCells(cells);
    const double width = cells.empty() ? 0.0 : std::fabs(toPercent - fromPercent) / double(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        if (!cell)
            continue;
        // Each cell's share is split between clearing and evaluating: with four cells from 0 to
        // 100, the second clears from 25 to 37.5 and evaluates from 37.5 to 50.
        const double start = fromPercent + double(i) * width;
        cell->ClearAlarmStates(progress, start, start + width / 2.0);
        cell->EvaluateAlarms(progress, start + width / 2.0, start + width);
        ShowProgress(progress, start + width);
    }
    ShowProgress(progress, toPercent);
}

// Has to run before anything asks for the registered evaluator; calling it again sets the same
// address.
void RegisterCellAlarmEvaluator() { SetCellAlarmEvaluator(&g_evaluator); }
