#pragma once

#include "model/CellMeasDef.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/DataCell.h"
#include "model/dbinterface/StatValue.h"

#include <functional>
#include <vector>

class Labels;
struct GraphMarkRec;

// Texts of the parameter column (sections "Common" and "DataType"), with
// their English defaults.
struct DataCellTexts
{
    QString Disp_short = QStringLiteral("Disp");
    QString Vel_short = QStringLiteral("Vel");
    QString Acc_short = QStringLiteral("Acc");
    QString ShortWideband = QStringLiteral("Wb");
    QString ShortEnv_Wideband = QStringLiteral("Dmd-Wb");
    QString DC = QStringLiteral("DC");
    QString Speed = QStringLiteral("Speed");
};
const DataCellTexts& GetDataCellTexts();


// Time value of a SYSTEMTIME; 0 when it does not convert.
TimeValue SystemTimeToTimeValueOrZero(const SYSTEMTIME& st);

// The time-filter test shared by static and dynamic cells (the user's
// NextMachDateInt). storedRange gives the oldest and newest stored time
// (the no-value marker when unknown); anyStoredTimeIn reads the stored times
// and tells whether one lies in [from, to]. Both are asked only when
// LastMeasured does not answer.
using StoredTimeRangeFn = std::function<bool(TimeValue& oldest, TimeValue& newest)>;
using StoredTimesFn = std::function<bool(TimeValue from, TimeValue to, bool& found)>;
bool CellHasDataInTimeFilter(CDataCell& cell, const StoredTimeRangeFn& storedRange,
                             const StoredTimesFn& anyStoredTimeIn);

// Appends one label per old graph mark (new guid, the cell's id and unit,
// recordId -1 for the cell itself).
void AppendGraphMarkLabels(Labels& labels, const std::vector<GraphMarkRec>& marks, const CDataCell& cell,
                           int recordId);

// Base of the eleven static kinds: cells that store single values (StatValue
// lists, kept by the static-value store in blocks). A static cell keeps only
// its measurement conditions in memory; every operation on values reads the
// whole list from the database and, where it changes it, writes it back.
// Runs on the calling thread; no lock of its own.
class CDataCellStatic : public CDataCell
{
public:
    using CDataCell::CDataCell;

    // No cache of stored values: always valid, nothing to load or drop.
    bool IsDataCacheValid() override;
    bool LoadDataCache(I_InfoWnd* progress, TimeValue fromTime, TimeValue toTime) override;
    void DropDataCache() override;
    bool HasDataInTimeFilter() override;
    // Deletes every stored value (an empty list saved).
    bool DeleteAllData() override;
    // Replaces target's values (same kind) by this cell's, with its alarm state.
    bool CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent) override;
    // Rows of the old graph-mark table into labels of the cell; saves the cell.
    bool ConvertGraphMarks() override;
    bool ImportTextFile(const QString& path) override;

    // Amplitude and phase kinds (APS, phase shift).
    virtual bool SupportsPhase() const;

    // False for a cell never saved. values: new[] array or null (delete[]).
    bool ReadStatValues(StatValue*& values, int& count);
    // The list becomes the cell's stored list (sorted, one value per ms).
    bool StoreStatValues(StatValue* values, int& count);
};

// Measurement conditions of a new cell, by kind.
template <>
inline constexpr MeasWideband kNewCellBlock<MeasWideband>{
    .detector = 1, .channel = 0, .averages = 1, .averagingType = 1, .freqMin = 10.0f, .freqMax = 1000.0f,
    .duration = 1.0f, .unit = UnitDesc(UR_MeterPerSec, UP_Milli)};
template <>
inline constexpr MeasEnvWideband kNewCellBlock<MeasEnvWideband>{
    .detector = 1, .channel = 0, .averages = 1, .averagingType = 1, .envFilterLow = 500.0f, .envFilterHigh = 25600.0f,
    .duration = 1.0f, .unit = UnitDesc(UR_G, UP_None)};
template <>
inline constexpr MeasManual kNewCellBlock<MeasManual>{.unit = UnitDesc(UR_Celsius, UP_None)};
template <>
inline constexpr MeasDC kNewCellBlock<MeasDC>{
    .channel = 0, .averages = 1, .averagingType = 1, .unit = UnitDesc(UR_Volt, UP_None)};
template <>
inline constexpr MeasSMAX kNewCellBlock<MeasSMAX>{
    .channel1 = 0, .channel2 = 0, .averages = 1, .averagingType = 1, .freqMax = 25600.0f, .duration = 1.0f,
    .unit = UnitDesc(UR_Meter, UP_Micro)};
template <>
inline constexpr MeasSpeed kNewCellBlock<MeasSpeed>{
    .averages = 1, .averagingType = 1, .unit = UnitDesc(UR_RPM, UP_None), .speedChannel = 0};
template <>
inline constexpr MeasCL kNewCellBlock<MeasCL>{
    .channel1 = 0, .channel2 = 0, .averages = 1, .averagingType = 1, .unit = UnitDesc(UR_Meter, UP_Micro)};
template <>
inline constexpr MeasAPS kNewCellBlock<MeasAPS>{
    .channel = 0, .unit = UnitDesc(UR_G, UP_None), .averages = 1, .averagingType = 1, .resolution = 1};
template <>
inline constexpr MeasPhaseShift kNewCellBlock<MeasPhaseShift>{
    .channel1 = 0, .channel2 = 0, .averages = 1, .frequency = 0.0, .resolution = 1};

// The kind classes: what their block's fields do not answer through
// CDataCellKind, and their texts.
class CDataCellWideband : public CDataCellKind<CDataCellStatic, MeasWideband>
{
public:
    using CDataCellKind::CDataCellKind;

    bool HasDetectType() const override;
    int GetDetectType() const override;
    void SetDetectType(int detector) override;
    // Crest factor (4) and kurtosis (5) have no unit.
    bool HasDynamicUnit() const override;
    QString GetParamText() const override;
};

class CDataCellEnvWideband : public CDataCellKind<CDataCellStatic, MeasEnvWideband>
{
public:
    using CDataCellKind::CDataCellKind;

    bool HasEnvDetectType() const override;
    int GetEnvDetectType() const override;
    void SetEnvDetectType(int detector) override;
    QString GetParamText() const override;
};

class CDataCellManual : public CDataCellKind<CDataCellStatic, MeasManual>
{
public:
    using CDataCellKind::CDataCellKind;
};

class CDataCellDC : public CDataCellKind<CDataCellStatic, MeasDC>
{
public:
    using CDataCellKind::CDataCellKind;

    QString GetParamText() const override;
};

class CDataCellSMAX : public CDataCellKind<CDataCellStatic, MeasSMAX>
{
public:
    using CDataCellKind::CDataCellKind;
};

// The speed kind keeps its input in SpeedChannel, not in GetChannel.
class CDataCellSpeed : public CDataCellKind<CDataCellStatic, MeasSpeed>
{
public:
    using CDataCellKind::CDataCellKind;

    QString GetParamText() const override;
};

// Exists only as a cell read from a row and as a copy of one.
class CDataCellSpeedProc : public CDataCellKind<CDataCellStatic, MeasSpeedProc>
{
public:
    CDataCellSpeedProc(I_Db* db, const CellItemRec& row) : CDataCellKind(db, row) {}

    CDataCell* Clone(I_Db* db, I_DB_TreeItem* parent) const override;

private:
    CDataCellSpeedProc(I_Db* db, I_DB_TreeItem* parent) : CDataCellKind(db, parent) {}
};

class CDataCellAPS : public CDataCellKind<CDataCellStatic, MeasAPS>
{
public:
    using CDataCellKind::CDataCellKind;

    // Read only: SetResolution changes nothing.
    bool HasResolution() const override;
    int GetResolution() const override;
    void SetResolution(int resolution) override;
    bool SupportsPhase() const override;
};

class CDataCellCL : public CDataCellKind<CDataCellStatic, MeasCL>
{
public:
    using CDataCellKind::CDataCellKind;
};

// No unit: GetUnit gives the empty unit and SetUnit is ignored.
class CDataCellPhaseShift : public CDataCellKind<CDataCellStatic, MeasPhaseShift>
{
public:
    using CDataCellKind::CDataCellKind;

    bool HasResolution() const override;
    int GetResolution() const override;
    void SetResolution(int resolution) override;
    bool SupportsPhaseShiftFreq() const override;
    double GetPhaseShiftFreq() const override;
    void SetPhaseShiftFreq(double hz) override;
    bool SupportsPhase() const override;
};

// Exists only as a cell read from a row and as a copy of one; no unit.
class CDataCellBinInput : public CDataCellKind<CDataCellStatic, MeasBinInput>
{
public:
    CDataCellBinInput(I_Db* db, const CellItemRec& row) : CDataCellKind(db, row) {}

    CDataCell* Clone(I_Db* db, I_DB_TreeItem* parent) const override;
    bool HasBinInputParam() const override;
    int GetBinInputParam() const override;
    void SetBinInputParam(int param) override;

private:
    CDataCellBinInput(I_Db* db, I_DB_TreeItem* parent) : CDataCellKind(db, parent) {}
};
