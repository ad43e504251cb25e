#pragma once

#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"
#include "common/TimeValue.h"
#include "common/Units.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <initializer_list>
#include <utility>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The measured records of one analyser item, one record at a time: a buffer reads
// the item's data file ("Data_%05d.bin") for its definition and holds the values
// of the selected record as arrays of doubles in the layout of the measurement
// kind. One thread uses a buffer at a time; the lock guards only TestTrigger.
// Titles are 8-bit texts (Windows-1252, degree sign 0xB0).
namespace k6200 {

constexpr double kNoValue = 1.7976931348623157e308;

// Largest value count a record may have (the largest FFT size); larger counts
// come from damaged files and are never allocated.
constexpr uint32_t kMaxRecordValues = 8388608;

// The program's start time (local FILETIME), taken once and read under one
// process-wide lock; the base of the trend series' relative times.
FILETIME GetProgramStartTime();

// A caller's trigger: mode 0 off, 1 at or below, 2 at or above the threshold.
struct TriggerCondition
{
    int32_t Mode = 0;
    double Threshold = 0;
};

// The value block of a record object that values are exported into and imported
// from: count elements of a kind's element size, little-endian.
class ValueRecord
{
public:
    // Room for count elements of elementSize bytes (old contents dropped); null
    // when the block cannot be allocated.
    uint8_t* Allocate(uint32_t count, uint32_t elementSize);
    uint32_t GetCount() const { return m_count; }
    uint32_t GetElementSize() const { return m_elementSize; }
    const uint8_t* GetValues() const { return m_block.data(); }
    uint8_t* GetValues() { return m_block.data(); }
    size_t GetByteSize() const { return m_block.size(); }

private:
    std::vector<uint8_t> m_block;
    uint32_t m_count = 0;
    uint32_t m_elementSize = 0;
};

// One point per record with a value per channel; drops its oldest points when
// full. Ranges hold only valid values (below kNoValue).
class TrendSeries
{
public:
    TrendSeries(unsigned channels, unsigned capacity, unsigned keep, bool withFlags);

    bool BasePending = true;
    FILETIME BaseTime;
    unsigned ChannelCount = 0;
    std::vector<FILETIME> PointTimes;
    std::vector<double> RelativeTimes; // seconds since BaseTime
    std::vector<double> Speeds;        // Hz
    std::vector<std::vector<double>> Channels;
    std::vector<double> ChannelMin, ChannelMax;
    std::vector<uint8_t> PointFlags; // empty without flags
    double SpeedMin = kNoValue;
    double SpeedMax = -kNoValue;
    UnitDesc Unit;
    unsigned PointCount = 0;
    unsigned LastIndex = 0;
    unsigned KeepCount = 0;
    unsigned Capacity = 0;

    // Adds the point of a record; the caller then writes LastIndex's channels
    // through SetValue.
    void AddPoint(const RecordHeader& header);
    void SetValue(unsigned channel, double value);
    // Channels 0, 1, ... in turn.
    void SetValues(std::initializer_list<double> values);

private:
    void DropOldest();
};

class DataBuffer
{
public:
    // Null for a null definition, a definition that is not a measurement, types
    // 5, 8 and those outside 1..25.
    static std::unique_ptr<DataBuffer> CreateDataBuffer(MeasItem* definition);
    static bool IsRecordInvalid(const RecordHeader& header);

    // Reads the item's record index from folder. True with no records when the
    // item has no data file; false when the file exists but cannot be read or
    // its index is damaged.
    bool Open(const QString& folder);
    unsigned GetRecordCount() const { return unsigned(m_index.Entries.size()); }
    // Loads entry index. False for an index out of range and for a record whose
    // count or block the file cannot hold or that cannot be read; selected is
    // false then and the current record is the definition's own.
    bool SelectRecord(unsigned index);
    bool IsSelected() const { return m_selected; }

    // Trend series 1 (the current record) and 2 (all records); how many points
    // they hold and keep is the caller's choice.
    void AttachTrendSeries(unsigned capacity, unsigned keep, bool withFlags);
    TrendSeries* GetTrendSeries(int which) const { return which == 1 ? m_trend1.get() : m_trend2.get(); }
    void SetResetTrend(bool reset) { m_resetTrend = reset; }

    const RecordHeader& CurrentHeader() const { return *m_currentHeader; }
    const MeasParams& CurrentParams() const { return *m_currentParams; }
    const uint8_t* CurrentChannels() const { return m_currentChannels; }
    const RecordHeader& OwnHeader() const { return m_ownHeader; }
    const RecordIndex& Index() const { return m_index; }
    Stream& DataStream() { return m_stream; }
    const Reference* GetReference() const { return m_reference.get(); }
    MeasItem* GetDefinition() const { return m_definition; }
    int GetLeadingSummaryCount() const { return m_leadingSummary; }
    const std::vector<double*>& ValueArrays() const { return m_valueArrays; }
    const std::vector<uint8_t*>& FlagArrays() const { return m_flagArrays; }

    // The operations in the order of their slots.
    virtual ~DataBuffer();
    virtual bool IsStatic() { return false; }
    virtual bool IsBinary() { return false; }
    virtual void Reserve(uint32_t count) { (void)count; }
    virtual int GetBlockSize(uint32_t count) { (void)count; return 0; }
    virtual void ExportValues(ValueRecord& record) { (void)record; }
    virtual void ImportValues(const ValueRecord& record) { (void)record; }
    virtual const double* GetMainValues() { return nullptr; }
    virtual void Derive() {}
    virtual void Reset() {}
    virtual int WriteValues(Stream& stream) { (void)stream; return 0; }
    virtual bool LoadRecord(unsigned index) { (void)index; return false; }
    virtual void CopyState(const DataBuffer* other);
    virtual int GetTrendChannelCount() { return 0; }
    virtual void AppendToTrend() {}
    virtual int TrendChannels() { return GetTrendChannelCount(); }
    virtual void FillTrend() {}
    virtual bool LoadReference(const QString& folder);
    virtual bool SetTrigger(const TriggerCondition* condition) { (void)condition; return false; }
    virtual bool TestTrigger() { return true; }
    virtual void StoreSummaryOf(const RecordIndexEntry& entry);
    virtual void StoreSummary();
    virtual const double* GetSingleValues() { return nullptr; }
    virtual unsigned GetSingleCount() { return 0; }
    virtual bool IsDynamic() { return false; }
    virtual unsigned GetRowCount() { return 0; }
    virtual double GetFirstX() { return 0.0; }
    virtual const double* GetColumn1() { return nullptr; }
    virtual const double* GetColumn2() { return nullptr; }
    virtual const double* GetColumn3() { return nullptr; }
    virtual const double* GetColumn4() { return nullptr; }
    virtual const uint8_t* GetColumn5() { return nullptr; }
    virtual QByteArray TitleWithUnit(const char* name, const UnitDesc* unit, bool rms);
    virtual QByteArray FormatTitle(const char* name, const QByteArray* unitText, bool rms);
    virtual QByteArray RatioTitle(const char* name, const UnitDesc* unitA, const UnitDesc* unitB);
    virtual QByteArray GetXTitle() { return QByteArray(""); }
    virtual QByteArray GetColumnTitle1() { return QByteArray(""); }
    virtual QByteArray GetColumnTitle2() { return QByteArray(""); }
    virtual QByteArray GetColumnTitle3() { return QByteArray(""); }
    virtual QByteArray GetColumnTitle4() { return QByteArray(""); }
    virtual QByteArray GetColumnTitle5() { return QByteArray("trigs"); }
    virtual QByteArray GetTableHeader();
    virtual bool HasTrend() { return false; }
    virtual unsigned GetTrendPointCount() { return m_trend2 ? m_trend2->PointCount : 0; }
    virtual bool TrendHasSpeed() { return false; }
    virtual int GetTrendChannels() { return TrendChannels(); }
    virtual const FILETIME* GetTrendTimes() { return m_trend2 ? m_trend2->PointTimes.data() : nullptr; }
    virtual const double* GetTrendSpeeds();
    virtual const double* GetTrendChannel(int i);
    virtual QByteArray GetTrendTimeTitle() { return QByteArray("date/time"); }
    virtual QByteArray GetTrendSpeedTitle() { return QByteArray("speed[Hz]"); }
    virtual QByteArray GetTrendTitle1() { return QByteArray(""); }
    virtual QByteArray GetTrendTitle2() { return QByteArray(""); }
    virtual QByteArray GetTrendTitle3() { return QByteArray(""); }
    virtual QByteArray GetTrendTitle4() { return QByteArray(""); }
    virtual QByteArray GetTrendTitle5() { return QByteArray(""); }
    virtual QByteArray GetTrendTitle6() { return QByteArray(""); }
    virtual QByteArray GetTrendHeader();
    virtual bool HasValueRange() { return false; }
    virtual double GetMinValue() { return 0.0; }
    virtual double GetMaxValue() { return 0.0; }
    virtual double GetBlockDuration();
    virtual double GetMeasurementDuration(bool withOverlap);
    virtual double GetBlockAdvance(double overlapPercent);

    // Selected := false; empties trend series 1 when the reset-trend flag is set.
    void ResetState();

protected:
    explicit DataBuffer(MeasItem* definition);

    // Block kinds: the block a record of count values needs at least is
    // perValue * count + fixed bytes; index kinds keep perValue and fixed 0.
    void SetBlockRule(uint32_t perValue, uint32_t fixed)
    {
        m_blockPerValue = perValue;
        m_blockFixed = fixed;
        m_blockKind = true;
    }
    // Reads entry index's block (len bytes from its data position) into the
    // scratch bytes; false when the seek or the read fails.
    bool ReadBlock(unsigned index, uint64_t length);
    const uint8_t* BlockBytes() const { return m_scratch.data(); }
    // The record's summary into the definition's measurement state and its flags after it.
    static void WriteSummary(MeasItem* definition, const RecordHeader& header, double v1, double v2, double v3);
    // The condition's verdict on the value (mode 1 at or below, 2 at or above).
    static bool DecideTrigger(const TriggerCondition& trigger, double value);
    QByteArray UnitText() const;
    QByteArray TrendUnitText() const;
    // name[unit] with the current unit (columns) or the trend unit (trend channels).
    QByteArray ColumnTitle(const char* name, bool rms);
    QByteArray TrendTitle(const char* name, bool rms);
    // Drops the held reference and opens the item's reference file in folder;
    // false when there is none.
    bool OpenReference(const QString& folder, StreamFile& file);
    // Keeps the caller's condition under the lock; true.
    bool AcceptTrigger(const TriggerCondition* condition);
    // Appends the current header's point to series 1 (null: nothing) and gives it.
    TrendSeries* StartAppend();
    // Empties series 2 and copies the current unit into it (null: nothing).
    TrendSeries* StartFill();

    std::vector<double*> m_valueArrays;
    std::vector<uint8_t*> m_flagArrays;
    int m_leadingSummary = 0;
    bool m_selected = false;
    const TriggerCondition* m_trigger = nullptr;
    std::mutex m_lock;
    StreamFile m_stream;
    RecordIndex m_index;
    std::unique_ptr<Reference> m_reference;
    bool m_resetTrend = false;
    std::unique_ptr<TrendSeries> m_trend1, m_trend2;
    RecordHeader m_ownHeader;
    MeasItem* m_definition = nullptr;
    MeasParams m_definitionParams; // the definition's parameters, copied
    std::array<uint8_t, RecordIndexEntry::kChannelBlockSize> m_ownChannels{};
    const RecordHeader* m_currentHeader = nullptr;
    const MeasParams* m_currentParams = nullptr;
    const uint8_t* m_currentChannels = nullptr;
    std::array<uint8_t, 44> m_stateBlock{};

private:
    void ResetToDefinition();
    bool CheckRecord(const RecordIndexEntry& entry);

    uint32_t m_blockPerValue = 0;
    uint32_t m_blockFixed = 0;
    bool m_blockKind = false;
    std::vector<uint8_t> m_scratch;
};

// The first standard line count (25 x 2^k, k = 0..17) not below lines and its
// FFT size; the last pair when lines exceeds them all.
void StandardLineCount(uint32_t lines, uint32_t& lineCount, uint32_t& fftSize);

// X and Y of two probe readings A and B at the given angles (degrees); equal
// angles count as -90 and 180. Keeps sines and cosines of the last angles.
class ProbeGeometry
{
public:
    void Compute(double a1, double a2, double A, double B, double& X, double& Y);

private:
    double m_a1 = 0, m_a2 = 90;
    double m_sin1 = 0, m_cos1 = 1, m_sin2 = 1, m_cos2 = 0, m_s = -1;
    bool m_ready = false;
};

} // namespace k6200
