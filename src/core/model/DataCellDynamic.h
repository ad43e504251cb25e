#pragma once

#include "model/dbinterface/CellItemRec.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/dbinterface/DynRecordHeader.h"

#include <algorithm>
#include <memory>
#include <optional>

struct PairItem;
struct ValueItem;

// Times of the first and last record a header cache keeps, both inclusive.
struct RecordTimeRange
{
    TimeValue from = 0.0;
    TimeValue to = 0.0;
};

// Base of the seven dynamic kinds: cells whose stored data are whole records
// (a header and an array of items). Keeps an in-memory cache of the headers
// of the cell's stored records (one entry per record, in ascending id order)
// so that lists, counts and time lookups cost one list read per cell. The
// cache is dropped whenever the cell's stored Modified stamp shows another
// writer changed the cell.
//
// The cache takes no lock: it is used from the user-interface thread and from
// progress workers, one at a time.
class CDataCellDynamic : public CDataCell
{
public:
    using CDataCell::CDataCell;
    ~CDataCellDynamic() override;

    // Loaded and the cell unchanged in the database (reads the stored
    // Modified once per call); otherwise the cache is dropped.
    bool IsDataCacheValid() override;
    bool LoadDataCache(I_InfoWnd* progress, TimeValue fromPercent, TimeValue toPercent) override;
    void DropDataCache() override;
    bool GetDataCount(int& count) override;
    // Every record of the cell.
    bool DeleteAllData() override;
    bool HasDataInTimeFilter() override;
    // Copies every record (time, header, items, labels) into target, a cell
    // of the same kind; a caller's transaction is committed and reopened every
    // 100 records.
    bool CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent) override;
    bool ConvertGraphMarks() override;

    // The whole cache is loaded and the cell unchanged in the database.
    bool IsHeaderCacheReady();
    // Loads the headers when the cache is not ready. With a range the cache
    // keeps only the records whose time lies in it and counts as not ready
    // for readers of the whole list (they load it again); true when loaded.
    bool LoadHeaderCache(const RecordTimeRange* range = nullptr);

    // Entries added to a full cache at a time.
    static constexpr int kCacheGrowth = 50;
    // Replaces the cached entry with the same id or appends it (capacity grows
    // by kCacheGrowth entries); false when the cache is not loaded. The record
    // writers of the database interface keep the cache through it.
    bool UpsertCachedHeader(const DynRecordEntry& entry);
    // A new copy of all entries (delete[]; null for none); loads the cache first.
    bool GetRecordHeaders(DynRecordEntry*& entries, int& count, I_InfoWnd* progress, double fromPercent,
                          double toPercent);
    bool HasRecordAtTime(const FILETIME& time) override;
    bool GetRecordInfo(int recordId, DynRecordHeader& header);

    // Changes of one stored record (id > 0), written to the database and then
    // to the cached entry.
    bool SetRecordSpeedParams(int recordId, const DynRecordSpeedParams& params);
    bool SetRecordTime(int recordId, const FILETIME& time);
    // Writes nothing when the record already holds the alarm id.
    bool SetRecordSeverity(int recordId, int alarmId);

    // Records from parts, for the instrument and online importers. The
    // parameters marked unused are not stored. recordId may be null.
    bool StoreSpectrumPhase(int* recordId, int count, int window, const PairItem* lines, float unused,
                            int instrument, const FILETIME& time, double step, double speedHz);
    // The lines' phases are dropped; window 2 and instrument 1 are stored.
    bool StoreSpectrumAmplitudes(int* recordId, int count, int unused1, const PairItem* lines, float unused2,
                                 int unused3, const FILETIME& time, double step, double speedHz);
    bool StoreOrder(int* recordId, int count, int averages, const OrderItem* items, int instrument,
                    const FILETIME& time, double speedHz);
    bool StoreTime(int* recordId, int count, int averages, const ValueItem* samples, float dc, int instrument,
                   const FILETIME& time, double step, double speedHz);
    // The new record's id is not handed back.
    bool StoreOrbit(int recordId, int count, int averages, const PairItem* points, float unused1, float unused2,
                    float dcA, float dcB, int instrument, const FILETIME& time, double step, double speedHz);
    bool StoreKRYL(int recordId, int count, const PairItem* items, float dc, int instrument, const FILETIME& time,
                   double step, double speedHz);

    bool HeadersLoaded = false;
    // Set while the cache holds only the records of this range.
    std::optional<RecordTimeRange> HeaderRange;
    std::unique_ptr<DynRecordEntry[]> Headers;
    int32_t HeaderCount = 0;
    int32_t HeaderCapacity = 0;

private:
    template <class Change>
    bool ChangeRecord(int recordId, const FILETIME* time, Change change);
};

inline bool CDataCellDynamic::UpsertCachedHeader(const DynRecordEntry& entry)
{
    if (!HeadersLoaded)
        return false;
    for (int i = 0; i < HeaderCount; ++i) {
        if (Headers[size_t(i)].Id == entry.Id) {
            Headers[size_t(i)] = entry;
            return true;
        }
    }
    if (HeaderCount >= HeaderCapacity || !Headers) {
        const int capacity = HeaderCount + kCacheGrowth;
        auto grown = std::make_unique<DynRecordEntry[]>(size_t(capacity));
        std::copy(Headers.get(), Headers.get() + HeaderCount, grown.get());
        Headers = std::move(grown);
        HeaderCapacity = capacity;
    }
    Headers[size_t(HeaderCount)] = entry;
    ++HeaderCount;
    return true;
}

class CDataCellSpecType : public CDataCellDynamic
{
public:
    using CDataCellDynamic::CDataCellDynamic;

    // The view's detector when set, else the user's DetectType (1 RMS, 2 peak,
    // 3 peak-to-peak).
    virtual int GetDefaultDetectType() const;
    // A speed measured with the record (0 < speedHz < no-value) times the
    // parent branch's Tacho_Factor, else the branch's effective speed, in the
    // unit; the no-value marker without a branch, a speed or a conversion
    // from Hz into the unit.
    virtual double GetSpeedInUnit(double speedHz, const UnitDesc& unit) const;

    // Stores one spectrum read from a ";"-separated text file as a new record.
    bool ImportTextFile(const QString& path) override;
};

class CDataCellTimeType : public CDataCellDynamic
{
public:
    using CDataCellDynamic::CDataCellDynamic;

    // Stores one time waveform read from a ";"-separated text file as a new record.
    bool ImportTextFile(const QString& path) override;
};

class CDataCellOrderType : public CDataCellDynamic
{
public:
    using CDataCellDynamic::CDataCellDynamic;

    virtual int GetDefaultDetectType() const;
};

// Measurement conditions of a new cell, by kind.
template <>
inline constexpr MeasSpec kNewCellBlock<MeasSpec>{
    .channel = 0, .averages = 1, .averagingType = 1, .overlap = 0.0f, .lines = 1600, .freqMin = 10.0f,
    .freqRange = 1600.0f, .unit = UnitDesc(UR_MeterPerSec, UP_Milli), .window = kFftWindowHanning};
template <>
inline constexpr MeasEnvSpec kNewCellBlock<MeasEnvSpec>{
    .channel = 0, .averages = 1, .averagingType = 1, .overlap = 0.0f, .lines = 1600, .freqRange = 1600.0f,
    .envFilterLow = 500.0f, .envFilterHigh = 25600.0f, .unit = UnitDesc(UR_G, UP_None), .window = kFftWindowHanning};
template <>
inline constexpr MeasTime kNewCellBlock<MeasTime>{
    .channel = 0, .averages = 1, .freqMin = 10.0f, .freqMax = 1000.0f, .duration = 1.0f,
    .unit = UnitDesc(UR_G, UP_None)};
template <>
inline constexpr MeasEnvTime kNewCellBlock<MeasEnvTime>{
    .channel = 0, .envFilterLow = 500.0f, .envFilterHigh = 25600.0f, .duration = 1.0f, .unit = UnitDesc(UR_G, UP_None)};
template <>
inline constexpr MeasOrbit kNewCellBlock<MeasOrbit>{
    .channel1 = 0, .channel2 = 0, .averages = 1, .freqMax = 25600.0f, .duration = 1.0f,
    .unit = UnitDesc(UR_Meter, UP_Micro)};
template <>
inline constexpr MeasOrder kNewCellBlock<MeasOrder>{
    .channel = 0, .averages = 1, .averagingType = 1, .orders = 4, .unit = UnitDesc(UR_MeterPerSec, UP_Milli)};
template <>
inline constexpr MeasKRYL kNewCellBlock<MeasKRYL>{
    .channel = 0, .unit = UnitDesc(UR_G, UP_None), .freqMin = 500.0f, .samplingFrequency = 1024.0f, .duration = 4.0f};

// The kind classes: their block's fields answer the accessors through
// CDataCellKind.
class CDataCellSpec : public CDataCellKind<CDataCellSpecType, MeasSpec>
{
public:
    using CDataCellKind::CDataCellKind;
};

class CDataCellEnvSpec : public CDataCellKind<CDataCellSpecType, MeasEnvSpec>
{
public:
    using CDataCellKind::CDataCellKind;
};

class CDataCellTime : public CDataCellKind<CDataCellTimeType, MeasTime>
{
public:
    using CDataCellKind::CDataCellKind;
};

class CDataCellEnvTime : public CDataCellKind<CDataCellTimeType, MeasEnvTime>
{
public:
    using CDataCellKind::CDataCellKind;
};

class CDataCellOrbit : public CDataCellKind<CDataCellDynamic, MeasOrbit>
{
public:
    using CDataCellKind::CDataCellKind;
};

class CDataCellOrder : public CDataCellKind<CDataCellOrderType, MeasOrder>
{
public:
    using CDataCellKind::CDataCellKind;
};

class CDataCellKRYL : public CDataCellKind<CDataCellDynamic, MeasKRYL>
{
public:
    using CDataCellKind::CDataCellKind;

    bool HasKRYLSampleRate() const override;
    float GetKRYLSampleRate() const override;
    void SetKRYLSampleRate(float hz) override;
};
