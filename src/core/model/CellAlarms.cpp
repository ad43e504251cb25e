/*
 * Rates the stored values and spectra of a data cell against its limit packs and turns the
 * resulting alarm ids into one cell state. Evaluation goes through the registered evaluator and
 * marks the stored records. FinishEvaluation then derives the cell state from those records,
 * passes it to the parent branch and saves the cell, in that order. Clearing and recalculating
 * work on the stored ids alone, so they run without an evaluator. The remaining functions look up
 * packs, bands and ancestor branches, and rate a single spectrum band by band for callers that
 * hold its lines.
 */
#include "model/CellAlarms.h"

#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/StatValue.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"
#include "model/LimitThresholds.h"
#include "model/LimitsPack.h"
#include "platform/Clock.h"
#include "platform/InfoWnd.h"
#include "settings/UserGlobalSettings.h"

#include <atomic>
#include <cmath>

namespace {

// Atomic so that setting and reading the pointer from different threads is no data race. It guards
// the pointer alone, not the lifetime of the evaluator behind it.
std::atomic<ICellAlarmEvaluator*> g_evaluator{nullptr};

// Progress is reported at most this often during long evaluations (ms).
constexpr std::int64_t kProgressIntervalMs = 1000;

void ShowProgress(I_InfoWnd* progress, double percent)
{
    if (progress)
        progress->SetProgress(percent);
}

// The class id is tested first because static_cast checks nothing at run time. A null item gives
// null, so callers can pass a Parent directly.
CBranch* AsBranch(I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(item) : nullptr;
}

// Alarm id of a stored value or record as a cell state: 0 (not evaluated)
// counts as none.
int StateOf(int alarmId) { return alarmId == 0 ? -1 : alarmId; }

// The id whose severity row has the greatest Severity (the first on ties),
// over the items accepted; -1 when none has a row.
template <class Item, class Accept, class IdOf>
int WorstAlarmId(I_Db& db, const Item* items, int count, Accept accept, IdOf idOf)
{
    int worstId = -1;
    // The flag lets the first row found win whatever its Severity, even 0 or less. With severities
    // 2, 5, 5 the id of the second item is returned, since the third is not greater.
    bool found = false;
    int worstSeverity = 0;
    for (int i = 0; i < count; ++i) {
        if (!accept(items[i]))
            continue;
        SeverityRec rec;
        if (!db.GetSeverity(idOf(items[i]), rec))
            continue;
        if (!found || rec.Severity > worstSeverity) {
            found = true;
            worstSeverity = rec.Severity;
            worstId = idOf(items[i]);
        }
    }
    return worstId;
}

// The cell state from the alarm ids of its stored data (oldest first), the
// confirmation time and the user's evaluation mode. newestState: the state
// the newest item gives on its own. False only in mode 1 without a database.
template <class Item, class TimeOf, class IdOf>
bool SeverityFromStored(CDataCell& cell, const Item* items, int count, TimeOf timeOf, IdOf idOf,
                        int newestState)
{
    // Needs count of at least 1, because the newest item is read before any other test; both
    // callers return earlier on an empty list.
    TimeValue confirmed = 0.0;
    const bool hasConfirmation = cell.QueryConfirmTime(confirmed) && confirmed > 0.0;
    const Item& newest = items[count - 1];
    // The list is sorted by time, so if the newest item is not later than the confirmation, none
    // is. The state is then that of the newest item in every evaluation mode. An item at exactly
    // the confirmation time counts as confirmed.
    if (hasConfirmation && !(timeOf(newest) > confirmed)) {
        cell.SetSeverityId(newestState);
        return true;
    }
    switch (GetUserSettings().AlarmEvalType) {
    case 1: {
        if (!cell.Db)
            return false;
        // Only items after the confirmation compete. With items at times 10, 20 and 30 and a
        // confirmation at 15, the worst of the items at 20 and 30 decides; without a confirmation
        // all three take part.
        const auto afterConfirmation = [&](const Item& item) {
            return !hasConfirmation || timeOf(item) > confirmed;
        };
        cell.SetSeverityId(WorstAlarmId(*cell.Db, items, count, afterConfirmation, idOf));
        return true;
    }
    case 2:
        cell.SetSeverityId(newestState);
        return true;
    // Any other mode leaves the -1 that both callers set before the call, so the cell shows no
    // alarm state.
    default:
        return true;
    }
}

bool RecalcStaticSeverity(CDataCellStatic& cell)
{
    // Reset first, so that each early return below, failed or not, leaves the cell without a state
    // rather than with an outdated one.
    cell.SetSeverityId(-1);
    if (cell.ID < 1)
        return true;
    StatValue* raw = nullptr;
    int count = 0;
    // A list that cannot be read leaves the cell without state, and says so.
    if (!cell.Db || !cell.Db->ReadAllStatValues(&cell, raw, count, nullptr, 0.0, 100.0)) {
        // The reader hands over a new[] array through raw and may have allocated it before
        // failing, so it is released here too; deleting null does nothing.
        delete[] raw;
        return false;
    }
    std::unique_ptr<StatValue[]> values(raw);
    if (!values || count <= 0)
        return true;
    return SeverityFromStored(
        cell, values.get(), count, [](const StatValue& v) { return v.GetTimeValue(); },
        [](const StatValue& v) { return int(v.AlarmId); }, StateOf(values[count - 1].AlarmId));
}

bool RecalcSpectrumSeverity(CDataCellSpecType& cell)
{
    cell.SetSeverityId(-1);
    // Fills HeaderCount and Headers, which the lines below rely on. If loading fails, the state
    // stays at -1.
    if (!cell.LoadDataCache(nullptr, 0.0, 0.0))
        return false;
    if (cell.HeaderCount <= 0 || !cell.Headers)
        return true;
    const DynRecordEntry* entries = cell.Headers.get();
    const int count = cell.HeaderCount;
    // Records keep their stored id unchanged as the state (0 when never evaluated).
    return SeverityFromStored(
        cell, entries, count, [](const DynRecordEntry& e) { return TimestampToTimeValue(e.Time); },
        [](const DynRecordEntry& e) { return int(e.Header.MaxSeverityId); },
        entries[count - 1].Header.MaxSeverityId);
}

bool ClearStaticAlarmStates(CDataCellStatic& cell)
{
    if (cell.ID < 1 || !cell.Db)
        return false;
    StatValue* raw = nullptr;
    int count = 0;
    if (!cell.Db->ReadAllStatValues(&cell, raw, count, nullptr, 0.0, 100.0)) {
        delete[] raw;
        return false;
    }
    std::unique_ptr<StatValue[]> values(raw);
    // The list is written back only if an id really changed. The state of the cell itself is not
    // touched here; RecalcSeverity has to run afterwards to bring it in line.
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (values[i].AlarmId != 0) {
            values[i].AlarmId = 0;
            changed = true;
        }
    }
    return !changed || cell.Db->SaveStatValues(&cell, values.get(), count, nullptr, 0.0, 100.0);
}

bool ClearSpectrumAlarmStates(CDataCellSpecType& cell, I_InfoWnd* progress, double toPercent)
{
    if (!cell.LoadDataCache(nullptr, 0.0, 0.0))
        return false;
    if (cell.HeaderCount <= 0)
        return true;
    if (!cell.Db)
        return false;
    CDbTransaction tr(cell.Db);
    if (!tr.Check(cell.Db->ResetDynSeverities(&cell)))
        return false;
    // The cached headers follow only after the database reset has passed its check. A failed reset
    // returns earlier, so the cache does not show cleared records that are still marked in the
    // database.
    for (int i = 0; i < cell.HeaderCount; ++i)
        cell.Headers[size_t(i)].Header.MaxSeverityId = 0;
    ShowProgress(progress, toPercent);
    return true;
}

// After the cell's state changed: the parent's summary, the bar, the cell row.
bool FinishEvaluation(CDataCell& cell, bool ok, I_InfoWnd* progress, double toPercent)
{
    // The recalculation stands left of the && so that it runs even when ok is already false. It
    // replaces the id set by the evaluation with the one that fits the confirmation time and the
    // user's mode, and must come before the parent's update, which summarises its children.
    ok = cell.RecalcSeverity(nullptr, 0.0, 100.0) && ok;
    if (CBranch* parent = AsBranch(cell.Parent))
        parent->UpdateSeverityUpwards();
    ShowProgress(progress, toPercent);
    // Saved even after an earlier failure, for the same reason of operand order; the result still
    // reports that failure.
    return cell.SaveToDb() && ok;
}

bool EvaluateStaticAlarms(CDataCellStatic& cell, I_InfoWnd* progress, double fromPercent, double toPercent)
{
    // Into a local id first: a failed evaluation leaves the cell's state as it was.
    int alarmId = cell.SeverityId;
    if (!EvaluateStaticCellAlarms(&cell, alarmId, progress, fromPercent, toPercent) || alarmId == 0)
        return false;
    cell.SetSeverityId(alarmId);
    return FinishEvaluation(cell, true, progress, toPercent);
}

bool EvaluateSpectrumAlarms(CDataCellSpecType& cell, I_InfoWnd* progress, double fromPercent, double toPercent)
{
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    if (!evaluator) {
        ShowProgress(progress, toPercent);
        return false;
    }
    int alarmId = -1;
    QString bandGuid;
    bool failed = false;
    // A cell without bands is no failure: its records are marked evaluated.
    evaluator->EvaluateDynamicCellAlarms(&cell, alarmId, bandGuid, progress, fromPercent, toPercent, &failed);
    cell.SetSeverityId(alarmId);
    // A failure does not stop the sequence: levels that were stored before it still reach the cell
    // state, the parent and the cell row, and the caller gets false.
    return FinishEvaluation(cell, !failed, progress, toPercent);
}

template <class Item, class Compute>
bool EvaluateBands(CDataCellSpecType* cell, const BandList& bands,
                   const std::vector<std::vector<LimitsPack*>>& packLists, const DynRecordHeader& header,
                   const Item* lines, SeverityRec& worst, Compute compute)
{
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    if (!cell || !evaluator)
        return false;
    // The running speed of this record, not of the tree, is used, so bands tied to speed move with
    // the spectrum being rated.
    const double speedHz = cell->GetSpeedInUnit(header.Speed_Hz, UnitDesc(UR_Hz, UP_None));
    UnitDesc cellUnit;
    cell->GetUnit(cellUnit, 0);
    SeverityRec best;
    // Starting at Severity 0 with a strict comparison below means that a level of Severity 0 is
    // never reported; worst then keeps ID 0.
    best.ID = 0;
    best.Severity = 0;
    // Upper end for the bands. With 801 lines and a step of 1.25 it is 800 * 1.25 = 1000, so a
    // band from 900 to 1200 is computed from 900 to 1000.
    const double lastLineHz = double(header.DataLength - 1) * header.DataStep;
    const float windowFactor = float(GetWindowNoiseBandwidth(header.FFTWindow));
    // The two lists are paired by index, as CollectAlarmBands builds them; the smaller size keeps
    // the index valid in both.
    const size_t n = std::min(bands.size(), packLists.size());
    for (size_t i = 0; i < n && lines; ++i) {
        const BandXml* band = bands[i].get();
        if (!band)
            continue;
        double lower = band->min;
        double upper = band->max;
        // Unit codes below 6 are converted to Hz with the record's speed; from 6 on the limits are
        // used as they stand. The clipping below needs both limits in Hz.
        if (band->unit < 6) {
            ConvertFrequencyMode(lower, band->unit, speedHz, FAM_Hz);
            ConvertFrequencyMode(upper, band->unit, speedHz, FAM_Hz);
        }
        if (lower < 0.0)
            lower = 0.0;
        if (upper > lastLineHz)
            upper = lastLineHz;
        for (LimitsPack* pack : packLists[i]) {
            if (!pack)
                continue;
            // The value is computed anew for each pack, because each pack can have its own unit
            // and detector and its thresholds are asked for in exactly these. A pack whose value
            // cannot be computed is skipped without failing the rest.
            double value = 0.0;
            if (!compute(*evaluator, cellUnit, pack->unit, band->detectTp, lines, header.DataLength, value,
                         windowFactor, pack->detectTp, lower, upper, header.DataStep,
                         double(header.FirstLineFreq)))
                continue;
            LimitThresholds thresholds;
            int32_t levelId = -1;
            SeverityRec rec;
            // Each step feeds the next: thresholds, then the level met, then its severity row. The
            // first step that fails ends the chain, and the pack leaves the best level so far as
            // it is.
            if (evaluator->GetLimitPackThresholds(pack, pack->unit, pack->detectTp, &thresholds, cell->Db) &&
                evaluator->FindLimitLevel(&thresholds, levelId, value) && cell->Db &&
                cell->Db->GetSeverity(levelId, rec) && rec.Severity > best.Severity)
                best = rec;
        }
    }
    worst = best;
    return true;
}

} // namespace

void SetCellAlarmEvaluator(ICellAlarmEvaluator* evaluator) { g_evaluator.store(evaluator); }

ICellAlarmEvaluator* GetCellAlarmEvaluator() { return g_evaluator.load(); }

void GetLimitPacks(const CDataCell* cell, std::vector<LimitsPack*>& out, bool includeIgnored)
{
    // A default list not made yet has no packs.
    const LimPackVect* packs = cell ? cell->Limits.IfMade() : nullptr;
    if (!packs)
        return;
    for (LimitsPack* pack : packs->limVect) {
        if (pack && (includeIgnored || pack->ignore == 0))
            out.push_back(pack);
    }
}

void GetLimitPacksOfBand(const CDataCell* cell, const QString& bandGuid, std::vector<LimitsPack*>& out,
                         bool includeIgnored)
{
    std::vector<LimitsPack*> all;
    GetLimitPacks(cell, all, includeIgnored);
    for (LimitsPack* pack : all) {
        if (pack->bandGuid == bandGuid)
            out.push_back(pack);
    }
}

void SetLimPackVect(CDataCell* cell, const LimPackVect& packs)
{
    if (!cell)
        return;
    // The copy is complete before the cell's list is replaced, so packs may be the cell's own
    // list. Pack pointers obtained earlier from GetLimitPacks must not be used after this call.
    auto copy = std::make_unique<LimPackVect>();
    packs.CopyTo(copy.get());
    cell->Limits = std::move(copy);
}

std::unique_ptr<LimPackVect> CloneLimPackVect(const CDataCell* cell)
{
    if (!cell)
        return nullptr;
    auto copy = std::make_unique<LimPackVect>();
    if (const LimPackVect* packs = cell->Limits.IfMade())
        packs->CopyTo(copy.get());
    return copy;
}

std::unique_ptr<BandXml> FindBandByGuid(const CDataCell* cell, const QString& guid)
{
    const BandsXml* bands = cell ? cell->Bands.IfMade() : nullptr;
    if (!bands)
        return nullptr;
    // The first band with this guid wins. Only bands the cell itself holds are searched; those of
    // its branches are not.
    for (BandXml* band : bands->BandVect) {
        if (band && band->guid == guid) {
            auto copy = std::make_unique<BandXml>();
            band->CopyTo(copy.get());
            return copy;
        }
    }
    return nullptr;
}

CBranch* GetMachine(const CDataCell* cell)
{
    for (I_DB_TreeItem* item = cell ? cell->Parent : nullptr; item; item = item->Parent) {
        CBranch* branch = AsBranch(item);
        if (branch && branch->Type == kBranchMachine)
            return branch;
    }
    return nullptr;
}

CBranch* GetMeasuringPoint(const CDataCell* cell)
{
    for (I_DB_TreeItem* item = cell ? cell->Parent : nullptr; item; item = item->Parent) {
        CBranch* branch = AsBranch(item);
        // Relies on the three measuring point types being consecutive numbers, 3 to 5. A type
        // inserted between them would be taken for a measuring point as well.
        if (branch && branch->Type >= kBranchMeasPoint1D && branch->Type <= kBranchMeasPoint3D)
            return branch;
    }
    return nullptr;
}

bool GetAlarmThresholds(CDataCell* cell, LimitThresholds& out)
{
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    if (!cell || !evaluator)
        return false;
    std::vector<LimitsPack*> packs;
    GetLimitPacks(cell, packs, false);
    UnitDesc unit;
    cell->GetUnit(unit, 0);
    // Both tests are needed: the evaluator may succeed and still deliver a list that is not valid.
    // EvaluateStaticCellAlarms applies the same pair of tests.
    return evaluator->GetCellsThresholds(&packs, unit, 0, &out, cell->Db) && out.IsValid();
}

bool EvaluateStaticCellAlarms(CDataCellStatic* cell, int& alarmId, I_InfoWnd* progress, double fromPercent,
                              double toPercent)
{
    if (!cell)
        return false;
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    I_Db* db = cell->Db;
    StatValue* raw = nullptr;
    int count = 0;
    // The read comes last, so it is not tried without an evaluator, a database or a positive ID;
    // raw is then still null. alarmId keeps the caller's value on this path.
    if (!evaluator || !db || cell->ID < 1 || !db->ReadAllStatValues(cell, raw, count, nullptr, 0.0, 100.0)) {
        delete[] raw;
        ShowProgress(progress, toPercent);
        return false;
    }
    std::unique_ptr<StatValue[]> values(raw);
    alarmId = -1;
    std::vector<LimitsPack*> packs;
    GetLimitPacks(cell, packs, false);

    // Without active packs, old alarms are withdrawn instead of failing: ids 4, 0, -1 become -1,
    // 0, -1. An id of 0 stays, and the list is saved only when something changed.
    if (packs.empty()) {
        bool changed = false;
        for (int i = 0; i < count; ++i) {
            if (values[i].AlarmId > 0) {
                values[i].AlarmId = -1;
                changed = true;
            }
        }
        const bool stored = !changed || db->SaveStatValues(cell, values.get(), count, nullptr, 0.0, 100.0);
        ShowProgress(progress, toPercent);
        return stored;
    }

    LimitThresholds thresholds;
    UnitDesc unit;
    cell->GetUnit(unit, 0);
    // Nothing has been stored yet at this point, but alarmId is already -1. EvaluateStaticAlarms
    // therefore passes a local variable and drops it on false.
    if (!evaluator->GetCellsThresholds(&packs, unit, 0, &thresholds, db) || !thresholds.IsValid()) {
        ShowProgress(progress, toPercent);
        return false;
    }

    // Share of the bar for one value. From 20 to 60 with 8 values it is 5, so the value at index 3
    // reports 35. An empty list gives 0, which avoids dividing by zero.
    const double step = count > 0 ? std::fabs(toPercent - fromPercent) / double(count) : 0.0;
    std::int64_t lastReport = platform::SteadyMilliseconds();
    // Starts below 0 so that a level whose Severity is 0 can still become the worst one.
    int worstSeverity = -1;
    int worstId = -1;
    for (int i = 0; i < count; ++i) {
        StatValue& value = values[i];
        int32_t id = -1;
        if (evaluator->FindLimitLevel(&thresholds, id, value.GetMagnitude())) {
            SeverityRec rec;
            if (db->GetSeverity(id, rec) && rec.Severity > worstSeverity) {
                worstSeverity = rec.Severity;
                worstId = id;
            }
            // The level is stored even if its severity row is missing; such a level just does not
            // compete for alarmId.
            value.AlarmId = id;
        }
        if (progress && step > 0.0) {
            const std::int64_t now = platform::SteadyMilliseconds();
            // The first value reports at once, later ones only after the interval has passed, so
            // long lists are not slowed by redrawing.
            if (i == 0 || now - lastReport > kProgressIntervalMs) {
                progress->SetProgress(fromPercent + double(i) * step);
                lastReport = now;
            }
        }
    }
    alarmId = worstId;
    const bool stored = db->SaveStatValues(cell, values.get(), count, nullptr, 0.0, 100.0);
    ShowProgress(progress, toPercent);
    return stored;
}

bool CDataCell::EvaluateAlarms(I_InfoWnd* progress, double fromPercent, double toPercent)
{
    // The kind of cell is found at run time, here and in the two methods below. A cell that is
    // neither static nor spectral has nothing to evaluate and returns false without a state.
    if (auto* staticCell = dynamic_cast<CDataCellStatic*>(this))
        return EvaluateStaticAlarms(*staticCell, progress, fromPercent, toPercent);
    if (auto* spectrumCell = dynamic_cast<CDataCellSpecType*>(this))
        return EvaluateSpectrumAlarms(*spectrumCell, progress, fromPercent, toPercent);
    SeverityId = -1;
    ShowProgress(progress, toPercent);
    return false;
}

bool CDataCell::ClearAlarmStates(I_InfoWnd* progress, double, double toPercent)
{
    if (auto* staticCell = dynamic_cast<CDataCellStatic*>(this))
        return ClearStaticAlarmStates(*staticCell);
    if (auto* spectrumCell = dynamic_cast<CDataCellSpecType*>(this))
        return ClearSpectrumAlarmStates(*spectrumCell, progress, toPercent);
    SeverityId = -1;
    ShowProgress(progress, toPercent);
    return false;
}

// The progress arguments are ignored. The method does not save the cell; FinishEvaluation does
// that after calling it.
bool CDataCell::RecalcSeverity(I_InfoWnd*, double, double)
{
    if (auto* staticCell = dynamic_cast<CDataCellStatic*>(this))
        return RecalcStaticSeverity(*staticCell);
    if (auto* spectrumCell = dynamic_cast<CDataCellSpecType*>(this))
        return RecalcSpectrumSeverity(*spectrumCell);
    return false;
}

bool CollectAlarmBands(CDataCell* cell, BandList& bands, std::vector<std::vector<LimitsPack*>>& packLists)
{
    bands.clear();
    packLists.clear();
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    if (!cell || !evaluator)
        return false;
    CollectEffectiveBands(cell, bands, 1, 0);
    if (bands.empty())
        return false;
    // Runs backwards so that erasing a band does not shift those still to be visited, and inserts
    // in front to keep the order. For bands A, B, C with no packs on B, packLists grows from C to
    // A, C while bands shrinks to A, C. A null entry has no packs and is dropped too.
    for (size_t i = bands.size(); i-- > 0;) {
        std::vector<LimitsPack*> packs;
        if (bands[i])
            GetLimitPacksOfBand(cell, bands[i]->guid, packs, false);
        if (packs.empty())
            bands.erase(bands.begin() + std::ptrdiff_t(i));
        else
            packLists.insert(packLists.begin(), std::move(packs));
    }
    return true;
}

bool EvaluateBandsAmplitude(CDataCellSpecType* cell, const BandList& bands,
                            const std::vector<std::vector<LimitsPack*>>& packLists, const DynRecordHeader& header,
                            const ValueItem* lines, SeverityRec& worst)
{
    // The lambda takes its arguments by reference and passes them on as lvalues, so the evaluator
    // writes its result straight into the local value of EvaluateBands. Taken by copy, that value
    // would stay 0.
    return EvaluateBands(cell, bands, packLists, header, lines, worst,
                         [](ICellAlarmEvaluator& e, auto&&... args) { return e.ComputeBandValue(args...); });
}

bool EvaluateBandsAmplitudePhase(CDataCellSpecType* cell, const BandList& bands,
                                 const std::vector<std::vector<LimitsPack*>>& packLists,
                                 const DynRecordHeader& header, const PairItem* lines, SeverityRec& worst)
{
    // Same loop as for plain amplitudes; only the line type and the evaluator method differ, so
    // both must keep the argument order used in EvaluateBands.
    return EvaluateBands(cell, bands, packLists, header, lines, worst, [](ICellAlarmEvaluator& e, auto&&... args) {
        return e.ComputeBandValueAmplPhase(args...);
    });
}
