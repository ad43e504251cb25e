#pragma once

#include "model/CellMeasDef.h"
#include "model/LazyRecord.h"
#include "model/TreeItem.h"
#include "common/TimeValue.h"
#include "common/Units.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class GraphView;
class Labels;
class LimitsPack;
class LimPackVect;
class XmlCellParams;
struct CellItemRec;
struct LimitGroupRec;
struct LimitLevelRec;

// Kind ids besides those of DataCellKind (CellMeasDef.h).
inline constexpr int kDataCellKindUndefined = 0; // the abstract classes
inline constexpr int kDataCellKindNone = -1;

// Bit 0 of CDataCell::DbFlags: the cell has stored data.
inline constexpr int32_t kCellFlagHasData = 0x1;

// A leaf of the plant tree holding one kind of measurement (kind ids 1 to 20).
// This base carries what the kinds share: route settings, the time of the last
// measurement, graph view and labels, bands, limit packs, parameters and the
// modification stamp. The virtual operations below are how the rest of the
// system asks any cell about its kind, its measurement conditions, its stored
// data and its alarm state; the base gives the answers of a cell of kind 0,
// the kind classes override them.
//
// Frequencies are in Hz, durations in seconds, times are time values (ms since
// 2000-01-01 local) unless a SYSTEMTIME is named. A cell takes no lock; one
// thread changes a tree at a time.
class CDataCell : public I_DB_TreeItem
{
public:
    // A new cell (not linked into parent: the caller uses AddChild). Route
    // settings come from the user settings, SortId after the parent's last child.
    CDataCell(I_Db* db, I_DB_TreeItem* parent);
    // A cell read from a Tbl_Cell row (LoadFromRow); the measurement conditions
    // are the kind constructor's business.
    CDataCell(I_Db* db, const CellItemRec& row);
    ~CDataCell() override;

    // I_DB_TreeItem slots.
    int GetItemClass() const override;
    bool DeleteFromDb(I_InfoWnd* progress, double fromPercent, double toPercent) override;
    // False while never saved; otherwise QueryHasData.
    bool HasData() override;
    bool SaveToDb() override;
    bool QueryConfirmTime(TimeValue& time) const override;
    // Copies keep branchId as stored.
    void GetBands(BandList& bands, bool includeIgnored) const override;
    std::unique_ptr<BandsXml> CloneBands() const override;
    void SetBands(const BandList& bands) override;
    void SetBandsXml(const BandsXml* bands) override;
    QString GetIgnoredInheritedBands() const override;
    void SetIgnoredInheritedBands(const QString& text) override;

    // Kind id of the kind table; 0 for the abstract classes.
    virtual int GetKind() const;
    virtual bool IsStatic() const;
    virtual bool IsSingleValue() const;
    virtual bool IsDynamic() const;
    virtual bool IsSpectrum() const;
    virtual bool IsTimeWave() const;
    virtual bool IsOrbit() const;
    virtual bool IsOrder() const;
    virtual bool IsAPS() const;
    virtual bool IsKRYL() const;
    virtual bool IsSpeed() const;
    virtual bool IsDC() const;
    virtual bool IsRecord() const;
    virtual bool IsCL() const;
    virtual bool IsPhaseShift() const;
    virtual bool IsImage() const;
    virtual bool IsEnvelope() const;
    // A new cell of the same kind for db under parent (not linked); null for
    // a kind the factory cannot make. The caller owns it.
    virtual CDataCell* Clone(I_Db* db, I_DB_TreeItem* parent) const;
    // Labels (under new guids) and view of other; nothing for null.
    virtual void CopyViewFrom(const CDataCell* other);
    // The stored form: kind id and the kind's block.
    virtual bool GetMeasConditions(CellMeasDef& def) const;
    // Takes the kind's block; the kind id in def is ignored.
    virtual bool SetMeasConditions(const CellMeasDef& def);
    // Number of stored values, records, recordings or images.
    virtual bool GetDataCount(int& count);
    virtual bool IsRouteCapable() const;
    virtual bool HasRouteEntry() const;
    // The view's detector when set; else the user's DetectType with useSetting; else 0.
    virtual int GetViewDetectType(bool useSetting) const;
    virtual bool HasDataInTimeFilter();
    virtual bool DeleteAllData();
    // May re-read the cell and drop a cache that another writer made stale.
    virtual bool IsDataCacheValid();
    virtual bool LoadDataCache(I_InfoWnd* progress, TimeValue fromTime, TimeValue toTime);
    virtual bool HasUnit() const;
    // Fills unit and returns it; the empty descriptor for kinds without a unit.
    // which is not used by any kind (callers pass 0).
    virtual UnitDesc GetUnit(UnitDesc& unit, int which = 0) const;
    virtual void SetUnit(const UnitDesc& unit);
    virtual bool HasLength() const;
    virtual float GetLength() const; // s
    virtual void SetLength(float seconds);
    virtual bool HasFmin() const;
    virtual float GetFmin() const;
    virtual void SetFmin(float hz);
    virtual bool HasBandFmax() const;
    virtual float GetBandFmax() const;
    virtual void SetBandFmax(float hz);
    virtual bool HasLines() const;
    virtual int GetLines() const;
    virtual void SetLines(int lines);
    virtual bool HasFmax() const;
    virtual float GetFmax() const;
    virtual void SetFmax(float hz);
    virtual bool HasSpeedChannel() const;
    virtual int GetSpeedChannel() const; // -1 none
    virtual void SetSpeedChannel(int channel);
    virtual bool HasBinInputParam() const;
    virtual int GetBinInputParam() const; // -1 none
    virtual void SetBinInputParam(int param);
    virtual bool HasEnvDetectType() const;
    virtual int GetEnvDetectType() const;
    virtual void SetEnvDetectType(int detector);
    virtual bool HasDetectType() const;
    virtual int GetDetectType() const;
    virtual void SetDetectType(int detector);
    virtual bool HasWindowType() const;
    virtual int GetWindowType() const;
    virtual void SetWindowType(int window);
    virtual bool HasAverages() const;
    virtual int GetAverages() const;
    virtual void SetAverages(int averages);
    virtual bool HasAveragingType() const;
    virtual int GetAveragingType() const;
    virtual void SetAveragingType(int type);
    virtual bool HasOverlap() const;
    virtual float GetOverlap() const;
    virtual void SetOverlap(float overlap);
    virtual bool HasDemodFmax() const;
    virtual float GetDemodFmax() const;
    virtual void SetDemodFmax(float hz);
    virtual bool HasDemodFmin() const;
    virtual float GetDemodFmin() const;
    virtual void SetDemodFmin(float hz);
    virtual bool IsOneChannel() const;
    virtual bool IsTwoChannel() const;
    // which: 0 the first, 1 the second channel of a two-channel kind.
    virtual int GetChannel(int which) const;
    virtual void SetChannel(int value, int which);
    virtual bool HasResolution() const;
    virtual int GetResolution() const;
    virtual void SetResolution(int resolution);
    virtual bool HasOrders() const;
    virtual int GetOrders() const;
    virtual void SetOrders(int orders);
    virtual bool HasKRYLSampleRate() const;
    virtual float GetKRYLSampleRate() const; // Hz
    virtual void SetKRYLSampleRate(float hz);
    virtual bool HasRecordSampleRate() const;
    virtual int GetRecordSampleRate() const; // Hz
    virtual void SetRecordSampleRate(int hz);
    virtual bool HasSpectrumParams() const;
    virtual bool SupportsPhaseShiftFreq() const;
    virtual double GetPhaseShiftFreq() const; // Hz
    virtual void SetPhaseShiftFreq(double hz);
    virtual bool SupportsAbsLimits() const;
    // Copies all stored data into target, a cell of the same kind.
    virtual bool CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent);
    // Base: no alarm state (-1), the progress bar at toPercent, false.
    virtual bool EvaluateAlarms(I_InfoWnd* progress, double fromPercent, double toPercent);
    virtual bool ClearAlarmStates(I_InfoWnd* progress, double fromPercent, double toPercent);
    // The unit is a table unit (row neither 0 nor 1).
    virtual bool HasDynamicUnit() const;
    virtual QString GetParamText() const;
    virtual void DropDataCache();
    virtual void SetModified(const SYSTEMTIME& modified);
    virtual SYSTEMTIME GetModified() const;
    virtual bool RecalcSeverity(I_InfoWnd* progress, double fromPercent, double toPercent);
    // Same GetKind and an equal GetUnit; false for null.
    virtual bool IsSameKindAndUnit(const CDataCell* other) const;
    virtual bool ConvertGraphMarks();
    // 0.0 without a parameter record.
    virtual double GetConfirmDtTm() const;
    virtual double GetConfirmDtTmBckp() const;
    // The current time becomes the backup; false without a parameter record.
    virtual bool SetConfirmDtTm(double time);
    // Tree note of the parent branch; time 0 (or not valid): confirmation removed.
    virtual bool AddConfirmationNote(double time);
    virtual int GetEnableInOnline() const;
    virtual bool SetEnableInOnline(int enable);
    virtual bool ImportTextFile(const QString& path);
    // A stored record has exactly this time; the dynamic kinds search their headers.
    virtual bool HasRecordAtTime(const FILETIME& time);

    // Takes the row's fields and records; Parent and the measurement
    // conditions stay as they are. I_Db::ReadCell re-reads a cell with it.
    void LoadFromRow(const CellItemRec& row);
    bool SaveGraphView();
    // A new copy of the labels (empty when the cell has none).
    std::unique_ptr<Labels> CloneLabels() const;
    // Replaces the limit packs by the non-null ones given; the cell owns them.
    void SetLimitPacks(std::vector<std::unique_ptr<LimitsPack>> packs);
    // Re-reads the row when its stored Modified differs by more than 1 ms.
    bool ReloadIfChanged();
    // The same with the stored stamp read beforehand (one read for a whole tree).
    bool ReloadIfChanged(const SYSTEMTIME& stored);
    // hasData: bit 0 of DbFlags, found out (and stored) once. Always true.
    bool QueryHasData(bool& hasData);
    // Changes bit 0 and saves the cell; true when nothing had to change.
    bool SetHasDataFlag(bool hasData);
    // -1 when time is later than LastMeasured, 1 earlier, 0 equal; stores it
    // when it differs.
    int SetLastMeasured(const SYSTEMTIME& time);
    // Interval elapsed since LastMeasured (always with Interval 0).
    bool IsRouteMeasurementDue();
    UnitDesc GetDisplayUnit(bool useDefault) const;
    UnitDesc GetDisplaySpeedUnit(bool useDefault) const;
    // Old Tbl_LimitGroups rows of the cell into limit packs.
    bool ImportOldLimitPacks(OldBandIdMap* map);

    // A default record not made yet is made here.
    GraphView* GetGraphView() const;
    Labels* GetLabels() const;
    BandsXml* GetBandsXml() const;
    LimPackVect* GetLimits() const;
    XmlCellParams* GetCellParams() const;

    int32_t SubType = 0;      // Tbl_SubTypes id; 0 none
    SYSTEMTIME LastMeasured;  // newest stored measurement
    int32_t IntervalType = 0; // route interval unit: 1 days, 2 weeks, 3 months
    int32_t Interval = 0;     // route interval units; 0: no interval
    int32_t ToRoute = 0;      // 1: taken into routes
    int32_t RouteEntry = 2;   // 3: a static value entered by hand
    // A default record is made only when first asked for (LazyRecord.h).
    LazyRecordPtr<GraphView> View;
    LazyRecordPtr<Labels> UserLabels;
    LazyRecordPtr<BandsXml> Bands;
    QString IgnrInhBands;
    LazyRecordPtr<LimPackVect> Limits;
    LazyRecordPtr<XmlCellParams> Params;
    int32_t DbFlags = 0;
    uint32_t RefreshTick = 0; // ms tick of the last ReloadIfChanged
    SYSTEMTIME Modified;      // last change of the row

protected:
    // Steps of Clone after the kind made copy with (db, parent): name,
    // identity, sort key, conditions, route settings, view and alarm state.
    void CopyToClone(CDataCell& copy, I_Db* db, I_DB_TreeItem* parent) const;
    // Clone of a kind the factory does not make: copy is the kind's own new
    // cell; CopyToClone done, copy returned.
    CDataCell* FinishClone(CDataCell* copy, I_Db* db, I_DB_TreeItem* parent) const;
};

// The measurement conditions stored in a Tbl_Cell row.
CellMeasDef MeasConditionsOfRow(const CellItemRec& row);

// The kind's block from a Tbl_Cell row, whatever kind id the row stores.
template <class Block>
Block MeasBlockFromRow(const CellItemRec& row)
{
    return ReadMeasBlock<Block>(MeasConditionsOfRow(row));
}

// The measurement conditions of a new cell of a kind: the kind headers give
// each kind's defaults. Kinds that the factory does not make new keep the
// zero block.
template <class MeasBlock>
inline constexpr MeasBlock kNewCellBlock{};

// A kind whose measurement conditions are one block of CellMeasDef.h. The
// kinds differ mostly in which fields their block has, so one set of
// accessors serves them all: each answers from the block's field named in the
// flags below when the block has it, else gives the base's answer (and sets
// nothing). Fields whose accessor differs by kind (detector, resolution,
// sample rate, phase-shift frequency, binary-input parameter) are answered by
// the kind class itself.
template <class Base, class MeasBlock>
class CDataCellKind : public Base
{
public:
    static constexpr bool kUnit = requires(MeasBlock b) { b.unit; };
    static constexpr bool kLength = requires(MeasBlock b) { b.duration; };
    static constexpr bool kFmin = requires(MeasBlock b) { b.freqMin; };
    static constexpr bool kBandFmax = requires(MeasBlock b) { b.freqMax; };
    static constexpr bool kFmax = requires(MeasBlock b) { b.freqRange; };
    static constexpr bool kLines = requires(MeasBlock b) { b.lines; };
    static constexpr bool kWindowType = requires(MeasBlock b) { b.window; };
    static constexpr bool kAverages = requires(MeasBlock b) { b.averages; };
    static constexpr bool kAveragingType = requires(MeasBlock b) { b.averagingType; };
    static constexpr bool kOverlap = requires(MeasBlock b) { b.overlap; };
    static constexpr bool kDemodFmin = requires(MeasBlock b) { b.envFilterLow; };
    static constexpr bool kDemodFmax = requires(MeasBlock b) { b.envFilterHigh; };
    static constexpr bool kOrders = requires(MeasBlock b) { b.orders; };
    static constexpr bool kSpeedChannel = requires(MeasBlock b) { b.speedChannel; };
    // One input in channel, or two in channel1 and channel2.
    static constexpr bool kOneChannel = requires(MeasBlock b) { b.channel; };
    static constexpr bool kTwoChannels = requires(MeasBlock b) { b.channel1; b.channel2; };

    int GetKind() const override { return MeasBlock::kKind; }
    bool GetMeasConditions(CellMeasDef& def) const override
    {
        WriteMeasBlock(Block, def);
        return true;
    }
    bool SetMeasConditions(const CellMeasDef& def) override
    {
        Block = ReadMeasBlock<MeasBlock>(def);
        return true;
    }

    UnitDesc GetUnit(UnitDesc& unit, int which = 0) const override
    {
        if constexpr (kUnit)
            return unit = Block.unit;
        else
            return Base::GetUnit(unit, which);
    }
    void SetUnit(const UnitDesc& unit) override
    {
        if constexpr (kUnit)
            Block.unit = unit;
        else
            Base::SetUnit(unit);
    }

    bool HasLength() const override { return kLength || Base::HasLength(); }
    float GetLength() const override
    {
        if constexpr (kLength)
            return Block.duration;
        else
            return Base::GetLength();
    }
    void SetLength(float seconds) override
    {
        if constexpr (kLength)
            Block.duration = seconds;
        else
            Base::SetLength(seconds);
    }

    bool HasFmin() const override { return kFmin || Base::HasFmin(); }
    float GetFmin() const override
    {
        if constexpr (kFmin)
            return Block.freqMin;
        else
            return Base::GetFmin();
    }
    void SetFmin(float hz) override
    {
        if constexpr (kFmin)
            Block.freqMin = hz;
        else
            Base::SetFmin(hz);
    }

    bool HasBandFmax() const override { return kBandFmax || Base::HasBandFmax(); }
    float GetBandFmax() const override
    {
        if constexpr (kBandFmax)
            return Block.freqMax;
        else
            return Base::GetBandFmax();
    }
    void SetBandFmax(float hz) override
    {
        if constexpr (kBandFmax)
            Block.freqMax = hz;
        else
            Base::SetBandFmax(hz);
    }

    bool HasFmax() const override { return kFmax || Base::HasFmax(); }
    float GetFmax() const override
    {
        if constexpr (kFmax)
            return Block.freqRange;
        else
            return Base::GetFmax();
    }
    void SetFmax(float hz) override
    {
        if constexpr (kFmax)
            Block.freqRange = hz;
        else
            Base::SetFmax(hz);
    }

    bool HasLines() const override { return kLines || Base::HasLines(); }
    int GetLines() const override
    {
        if constexpr (kLines)
            return Block.lines;
        else
            return Base::GetLines();
    }
    void SetLines(int lines) override
    {
        if constexpr (kLines)
            Block.lines = lines;
        else
            Base::SetLines(lines);
    }

    bool HasWindowType() const override { return kWindowType || Base::HasWindowType(); }
    int GetWindowType() const override
    {
        if constexpr (kWindowType)
            return Block.window;
        else
            return Base::GetWindowType();
    }
    void SetWindowType(int window) override
    {
        if constexpr (kWindowType)
            Block.window = window;
        else
            Base::SetWindowType(window);
    }

    bool HasAverages() const override { return kAverages || Base::HasAverages(); }
    int GetAverages() const override
    {
        if constexpr (kAverages)
            return Block.averages;
        else
            return Base::GetAverages();
    }
    void SetAverages(int averages) override
    {
        if constexpr (kAverages)
            Block.averages = averages;
        else
            Base::SetAverages(averages);
    }

    bool HasAveragingType() const override { return kAveragingType || Base::HasAveragingType(); }
    int GetAveragingType() const override
    {
        if constexpr (kAveragingType)
            return Block.averagingType;
        else
            return Base::GetAveragingType();
    }
    void SetAveragingType(int type) override
    {
        if constexpr (kAveragingType)
            Block.averagingType = type;
        else
            Base::SetAveragingType(type);
    }

    bool HasOverlap() const override { return kOverlap || Base::HasOverlap(); }
    float GetOverlap() const override
    {
        if constexpr (kOverlap)
            return Block.overlap;
        else
            return Base::GetOverlap();
    }
    void SetOverlap(float overlap) override
    {
        if constexpr (kOverlap)
            Block.overlap = overlap;
        else
            Base::SetOverlap(overlap);
    }

    bool HasDemodFmin() const override { return kDemodFmin || Base::HasDemodFmin(); }
    float GetDemodFmin() const override
    {
        if constexpr (kDemodFmin)
            return Block.envFilterLow;
        else
            return Base::GetDemodFmin();
    }
    void SetDemodFmin(float hz) override
    {
        if constexpr (kDemodFmin)
            Block.envFilterLow = hz;
        else
            Base::SetDemodFmin(hz);
    }

    bool HasDemodFmax() const override { return kDemodFmax || Base::HasDemodFmax(); }
    float GetDemodFmax() const override
    {
        if constexpr (kDemodFmax)
            return Block.envFilterHigh;
        else
            return Base::GetDemodFmax();
    }
    void SetDemodFmax(float hz) override
    {
        if constexpr (kDemodFmax)
            Block.envFilterHigh = hz;
        else
            Base::SetDemodFmax(hz);
    }

    bool HasOrders() const override { return kOrders || Base::HasOrders(); }
    int GetOrders() const override
    {
        if constexpr (kOrders)
            return Block.orders;
        else
            return Base::GetOrders();
    }
    void SetOrders(int orders) override
    {
        if constexpr (kOrders)
            Block.orders = orders;
        else
            Base::SetOrders(orders);
    }

    bool HasSpeedChannel() const override { return kSpeedChannel || Base::HasSpeedChannel(); }
    int GetSpeedChannel() const override
    {
        if constexpr (kSpeedChannel)
            return Block.speedChannel;
        else
            return Base::GetSpeedChannel();
    }
    void SetSpeedChannel(int channel) override
    {
        if constexpr (kSpeedChannel)
            Block.speedChannel = channel;
        else
            Base::SetSpeedChannel(channel);
    }

    // One input: which 0 is the channel, others 0. Two inputs: which 0 the
    // first, 1 the second, others 0.
    int GetChannel(int which) const override
    {
        if constexpr (kOneChannel)
            return which == 0 ? Block.channel : 0;
        else if constexpr (kTwoChannels)
            return which == 0 ? Block.channel1 : which == 1 ? Block.channel2 : 0;
        else
            return Base::GetChannel(which);
    }
    // One input: stores value whatever which is. Two inputs: which 0 the
    // first, any other the second.
    void SetChannel(int value, int which) override
    {
        if constexpr (kOneChannel)
            Block.channel = value;
        else if constexpr (kTwoChannels)
            (which == 0 ? Block.channel1 : Block.channel2) = value;
        else
            Base::SetChannel(value, which);
    }

    MeasBlock Block;

    // A new cell (kNewCellBlock) and a cell read from a Tbl_Cell row.
    CDataCellKind(I_Db* db, I_DB_TreeItem* parent) : Base(db, parent), Block(kNewCellBlock<MeasBlock>) {}
    CDataCellKind(I_Db* db, const CellItemRec& row) : Base(db, row), Block(MeasBlockFromRow<MeasBlock>(row)) {}
};

// The user's display unit for unit's quantity (empty for null); frequencies
// of a speed cell show in the default speed unit; quantities without a
// display unit keep the cell's own unit (empty without a cell).
void GetUserDisplayUnit(const UnitDesc* unit, const CDataCell* cell, UnitDesc& out);
// The cell's unit through GetUserDisplayUnit; empty for null.
void GetCellDisplayUnit(const CDataCell* cell, UnitDesc& out);
// The unit the cell's stored static values are in: hertz for a speed cell
// (speeds are stored in hertz whatever unit the cell shows), else the cell's
// own unit; empty for null.
UnitDesc GetCellValueUnit(const CDataCell* cell);
