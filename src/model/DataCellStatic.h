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


// The kind's block from a Tbl_Cell row, whatever kind id the row stores.
template <class Block>
Block MeasBlockFromRow(const CellItemRec& row);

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

class CDataCellWideband : public CDataCellStatic
{
public:
    CDataCellWideband(I_Db* db, I_DB_TreeItem* parent);
    CDataCellWideband(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;
    bool HasLength() const override;
    float GetLength() const override;
    void SetLength(float seconds) override;
    bool HasFmin() const override;
    float GetFmin() const override;
    void SetFmin(float hz) override;
    bool HasBandFmax() const override;
    float GetBandFmax() const override;
    void SetBandFmax(float hz) override;
    bool HasDetectType() const override;
    int GetDetectType() const override;
    void SetDetectType(int detector) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasAveragingType() const override;
    int GetAveragingType() const override;
    void SetAveragingType(int type) override;
    int GetChannel(int which) const override;
    void SetChannel(int value, int which) override;
    // Crest factor (4) and kurtosis (5) have no unit.
    bool HasDynamicUnit() const override;
    QString GetParamText() const override;

    MeasWideband Block;
};

class CDataCellEnvWideband : public CDataCellStatic
{
public:
    CDataCellEnvWideband(I_Db* db, I_DB_TreeItem* parent);
    CDataCellEnvWideband(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;
    bool HasLength() const override;
    float GetLength() const override;
    void SetLength(float seconds) override;
    bool HasDemodFmin() const override;
    float GetDemodFmin() const override;
    void SetDemodFmin(float hz) override;
    bool HasDemodFmax() const override;
    float GetDemodFmax() const override;
    void SetDemodFmax(float hz) override;
    bool HasEnvDetectType() const override;
    int GetEnvDetectType() const override;
    void SetEnvDetectType(int detector) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasAveragingType() const override;
    int GetAveragingType() const override;
    void SetAveragingType(int type) override;
    int GetChannel(int which) const override;
    void SetChannel(int value, int which) override;
    QString GetParamText() const override;

    MeasEnvWideband Block;
};

class CDataCellManual : public CDataCellStatic
{
public:
    CDataCellManual(I_Db* db, I_DB_TreeItem* parent);
    CDataCellManual(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;

    MeasManual Block;
};

class CDataCellDC : public CDataCellStatic
{
public:
    CDataCellDC(I_Db* db, I_DB_TreeItem* parent);
    CDataCellDC(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasAveragingType() const override;
    int GetAveragingType() const override;
    void SetAveragingType(int type) override;
    int GetChannel(int which) const override;
    void SetChannel(int value, int which) override;
    QString GetParamText() const override;

    MeasDC Block;
};

class CDataCellSMAX : public CDataCellStatic
{
public:
    CDataCellSMAX(I_Db* db, I_DB_TreeItem* parent);
    CDataCellSMAX(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;
    bool HasLength() const override;
    float GetLength() const override;
    void SetLength(float seconds) override;
    bool HasBandFmax() const override;
    float GetBandFmax() const override;
    void SetBandFmax(float hz) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasAveragingType() const override;
    int GetAveragingType() const override;
    void SetAveragingType(int type) override;
    int GetChannel(int which) const override;
    void SetChannel(int value, int which) override;

    MeasSMAX Block;
};

class CDataCellSpeed : public CDataCellStatic
{
public:
    CDataCellSpeed(I_Db* db, I_DB_TreeItem* parent);
    CDataCellSpeed(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasAveragingType() const override;
    int GetAveragingType() const override;
    void SetAveragingType(int type) override;
    // The speed kind keeps its input here, not in GetChannel.
    bool HasSpeedChannel() const override;
    int GetSpeedChannel() const override;
    void SetSpeedChannel(int channel) override;
    QString GetParamText() const override;

    MeasSpeed Block;
};

// Exists only as a cell read from a row and as a copy of one.
class CDataCellSpeedProc : public CDataCellStatic
{
public:
    CDataCellSpeedProc(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    CDataCell* Clone(I_Db* db, I_DB_TreeItem* parent) const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasAveragingType() const override;
    int GetAveragingType() const override;
    void SetAveragingType(int type) override;

    MeasSpeedProc Block;

private:
    CDataCellSpeedProc(I_Db* db, I_DB_TreeItem* parent);
};

class CDataCellAPS : public CDataCellStatic
{
public:
    CDataCellAPS(I_Db* db, I_DB_TreeItem* parent);
    CDataCellAPS(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasAveragingType() const override;
    int GetAveragingType() const override;
    void SetAveragingType(int type) override;
    // Read only: SetResolution changes nothing.
    bool HasResolution() const override;
    int GetResolution() const override;
    void SetResolution(int resolution) override;
    int GetChannel(int which) const override;
    void SetChannel(int value, int which) override;
    bool SupportsPhase() const override;

    MeasAPS Block;
};

class CDataCellCL : public CDataCellStatic
{
public:
    CDataCellCL(I_Db* db, I_DB_TreeItem* parent);
    CDataCellCL(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override;
    void SetUnit(const UnitDesc& unit) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasAveragingType() const override;
    int GetAveragingType() const override;
    void SetAveragingType(int type) override;
    int GetChannel(int which) const override;
    void SetChannel(int value, int which) override;

    MeasCL Block;
};

// No unit: GetUnit gives the empty unit and SetUnit is ignored.
class CDataCellPhaseShift : public CDataCellStatic
{
public:
    CDataCellPhaseShift(I_Db* db, I_DB_TreeItem* parent);
    CDataCellPhaseShift(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    bool HasAverages() const override;
    int GetAverages() const override;
    void SetAverages(int averages) override;
    bool HasResolution() const override;
    int GetResolution() const override;
    void SetResolution(int resolution) override;
    bool SupportsPhaseShiftFreq() const override;
    double GetPhaseShiftFreq() const override;
    void SetPhaseShiftFreq(double hz) override;
    int GetChannel(int which) const override;
    void SetChannel(int value, int which) override;
    bool SupportsPhase() const override;

    MeasPhaseShift Block;
};

// Exists only as a cell read from a row and as a copy of one; no unit.
class CDataCellBinInput : public CDataCellStatic
{
public:
    CDataCellBinInput(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    CDataCell* Clone(I_Db* db, I_DB_TreeItem* parent) const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    bool HasBinInputParam() const override;
    int GetBinInputParam() const override;
    void SetBinInputParam(int param) override;

    MeasBinInput Block;

private:
    CDataCellBinInput(I_Db* db, I_DB_TreeItem* parent);
};

template <class Block>
Block MeasBlockFromRow(const CellItemRec& row)
{
    CellMeasDef def;
    def.ReadFrom(row.MeasConditions.data());
    return ReadMeasBlock<Block>(def);
}
