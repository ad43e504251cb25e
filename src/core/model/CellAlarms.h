#pragma once

#include "model/TreeItem.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CBranch;
class CDataCell;
class CDataCellSpecType;
class CDataCellStatic;
class I_Db;
class LimitsPack;
class LimPackVect;
struct DynRecordHeader;
struct LimitThresholds;
struct PairItem;
struct SeverityRec;
struct UnitDesc;
struct ValueItem;

// The threshold, band-value and spectrum-evaluation arithmetic lives in the
// calculation library, which sits above the model. The model reaches it
// through this hook, set once at start-up (RegisterCellAlarmEvaluator of the
// calculation library, called by the programs and the tests). Without it the
// alarm evaluations of the cells fail: false, nothing stored, state unchanged.
// Clearing and recomputing stored alarm states need no evaluator.
class ICellAlarmEvaluator
{
public:
    virtual ~ICellAlarmEvaluator() = default;

    virtual bool GetLimitPackThresholds(const LimitsPack* pack, const UnitDesc& unit, int detector,
                                        LimitThresholds* out, I_Db* db) = 0;
    virtual bool GetCellsThresholds(const std::vector<LimitsPack*>* packs, const UnitDesc& unit, int detector,
                                    LimitThresholds* out, I_Db* db) = 0;
    virtual bool FindLimitLevel(const LimitThresholds* list, int32_t& id, double value) = 0;
    virtual bool ComputeBandValue(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType,
                                  const ValueItem* lines, int lineCount, double& value, float windowFactor,
                                  int targetDetector, double lowerHz, double upperHz, double lineStepHz,
                                  double firstLineHz) = 0;
    virtual bool ComputeBandValueAmplPhase(const UnitDesc& sourceUnit, const UnitDesc& targetUnit, int evalType,
                                           const PairItem* lines, int lineCount, double& value,
                                           float windowFactor, int targetDetector, double lowerHz,
                                           double upperHz, double lineStepHz, double firstLineHz) = 0;
    // Evaluates the cell's records not yet evaluated; failed (may be null) is
    // set when the record list could not be read or a record's level could
    // not be stored.
    virtual bool EvaluateDynamicCellAlarms(CDataCellSpecType* cell, int& alarmId, QString& bandGuid,
                                           I_InfoWnd* progress, double fromPercent, double toPercent,
                                           bool* failed) = 0;
    // Clears and re-evaluates the alarm states of item's subtree (the
    // database upgrade brings the stored states of an old file up to date).
    virtual void RecomputeAlarms(I_DB_TreeItem* item, I_InfoWnd* progress, double fromPercent,
                                 double toPercent) = 0;
};

// evaluator is not owned and must outlive every use; null removes it.
void SetCellAlarmEvaluator(ICellAlarmEvaluator* evaluator);
ICellAlarmEvaluator* GetCellAlarmEvaluator();

// Limit packs, bands and owners of a cell. A pack is ignored when its
// "ignore" is not 0; it belongs to a band when its bandGuid equals the band's
// guid exactly. Pointers handed out stay owned by the cell.

// Appends the cell's packs in order (ignored ones only with includeIgnored).
void GetLimitPacks(const CDataCell* cell, std::vector<LimitsPack*>& out, bool includeIgnored);
void GetLimitPacksOfBand(const CDataCell* cell, const QString& bandGuid, std::vector<LimitsPack*>& out,
                         bool includeIgnored);
// The cell's list becomes a copy of packs (through the text form).
void SetLimPackVect(CDataCell* cell, const LimPackVect& packs);
// A copy of the cell's list; empty when it has none. Null only for a null cell.
std::unique_ptr<LimPackVect> CloneLimPackVect(const CDataCell* cell);
// A copy of the cell's own band with that guid; null when none matches.
std::unique_ptr<BandXml> FindBandByGuid(const CDataCell* cell, const QString& guid);
// Nearest ancestor branch of type 2 (machine), from the parent up; null when none.
CBranch* GetMachine(const CDataCell* cell);
// Nearest ancestor branch of type 3, 4 or 5 (measuring point); null when none.
CBranch* GetMeasuringPoint(const CDataCell* cell);
// Threshold list of the cell's packs that are not ignored, for the cell's unit
// (no detector conversion). True when the list is valid.
bool GetAlarmThresholds(CDataCell* cell, LimitThresholds& out);

// Evaluation of the stored static values of a cell against its packs into the
// values' AlarmId; alarmId receives the id of the most severe level met (-1
// none). Progress between from and to, at most about once a second. False
// when nothing could be evaluated or the list could not be stored.
bool EvaluateStaticCellAlarms(CDataCellStatic* cell, int& alarmId, I_InfoWnd* progress, double fromPercent,
                              double toPercent);

// Online spectra. Bands that apply to the cell, each with its packs that are
// not ignored (bands[i] belongs to packLists[i]); bands without such packs
// are dropped. False when no band applies.
bool CollectAlarmBands(CDataCell* cell, BandList& bands, std::vector<std::vector<LimitsPack*>>& packLists);
// The most severe level of one spectrum over the bands and their packs
// (ID 0, Severity 0 when none). Lines are RMS amplitudes in the cell's unit.
bool EvaluateBandsAmplitude(CDataCellSpecType* cell, const BandList& bands,
                            const std::vector<std::vector<LimitsPack*>>& packLists, const DynRecordHeader& header,
                            const ValueItem* lines, SeverityRec& worst);
bool EvaluateBandsAmplitudePhase(CDataCellSpecType* cell, const BandList& bands,
                                 const std::vector<std::vector<LimitsPack*>>& packLists,
                                 const DynRecordHeader& header, const PairItem* lines, SeverityRec& worst);
