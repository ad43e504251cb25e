/*
 * Gives each measurement kind its own storage behind the common DataBuffer interface, so code that
 * loads, writes, plots or trends a record need not know the kind. ImportValues and ExportValues
 * exchange values with a ValueRecord, WriteValues sends them to a Stream, and LoadRecord selects a
 * record by index. Readers then use the column, single-value or trend calls. In the kinds with
 * Reserve, most row counts come from the current record's header while the arrays belong to the
 * buffer, so header and arrays must describe the same record before anyone reads.
 */
#pragma once

#include "instruments/analyser/k6200/DataBuffer.h"
#include "instruments/analyser/k6200/MeasItem.h"

#include <array>
#include <memory>
#include <vector>

// The buffer of each measurement kind. Index kinds (Binary, Static, Aps, Gaps,
// PhaseShift) keep their values in the index entry; block kinds read a value
// block from the data file. Values are doubles, flags one byte per value.
namespace k6200 {

// Holds one state byte, which is why the block size is 1 whatever count is passed. Reset sets the
// state to 0, a value a measurement can have too, so State alone does not tell an empty buffer
// from a measured 0. Together with the static and Aps kinds it is one of three here that override
// the trigger calls.
class DataBufferBinary : public DataBuffer
{
public:
    explicit DataBufferBinary(MeasItem* definition) : DataBuffer(definition) {}
    bool IsBinary() override { return true; }
    int GetBlockSize(uint32_t) override { return 1; }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    void Reset() override { State = 0; }
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    bool SetTrigger(const TriggerCondition* condition) override;
    bool TestTrigger() override;
    void StoreSummaryOf(const RecordIndexEntry& entry) override;
    void StoreSummary() override;

    uint8_t State = 0;
};

// Holds a single double, hence 8 bytes per block and one trend channel with one title. kNoValue,
// both at construction and after Reset, marks that no value is held, so test for it before
// calculating with Value.
class DataBufferStatic : public DataBuffer
{
public:
    explicit DataBufferStatic(MeasItem* definition);
    bool IsStatic() override { return true; }
    int GetBlockSize(uint32_t) override { return 8; }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    void Reset() override { Value = kNoValue; }
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    int GetTrendChannelCount() override { return 1; }
    void AppendToTrend() override;
    void FillTrend() override;
    bool SetTrigger(const TriggerCondition* condition) override;
    bool TestTrigger() override;
    void StoreSummaryOf(const RecordIndexEntry& entry) override;
    void StoreSummary() override;
    bool HasTrend() override { return true; }
    QByteArray GetTrendTitle1() override;

    // The entry's value, converted from dB for the level types stored in dB.
    static double EntryValue(const RecordIndexEntry& entry);

    double Value = kNoValue;
};

// Holds an amplitude and phase pair: two doubles make the 16-byte block. The trend has four
// channels, more than the two values held, and this is the only kind here that overrides
// TrendHasSpeed.
class DataBufferAps : public DataBuffer
{
public:
    explicit DataBufferAps(MeasItem* definition);
    int GetBlockSize(uint32_t) override { return 16; }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    // Both members are cleared together, so a reset never leaves an amplitude beside the phase of
    // an earlier record.
    void Reset() override { Amplitude = Phase = kNoValue; }
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    int GetTrendChannelCount() override { return 4; }
    void AppendToTrend() override;
    void FillTrend() override;
    bool SetTrigger(const TriggerCondition* condition) override;
    bool TestTrigger() override;
    void StoreSummaryOf(const RecordIndexEntry& entry) override;
    void StoreSummary() override;
    bool HasTrend() override { return true; }
    bool TrendHasSpeed() override { return true; }
    QByteArray GetTrendTitle1() override;
    QByteArray GetTrendTitle2() override;
    QByteArray GetTrendTitle3() override;
    QByteArray GetTrendTitle4() override;

    double Amplitude = kNoValue;
    double Phase = kNoValue; // degrees
};

// Holds four doubles, but its block size of 16 bytes has room for only two of them. Keep that in
// mind when changing the members: the block size does not follow from their number. The trend has
// one title for each of its four channels.
class DataBufferGaps : public DataBuffer
{
public:
    explicit DataBufferGaps(MeasItem* definition);
    int GetBlockSize(uint32_t) override { return 16; }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    void Derive() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    int GetTrendChannelCount() override { return 4; }
    void AppendToTrend() override;
    void FillTrend() override;
    void StoreSummaryOf(const RecordIndexEntry& entry) override;
    void StoreSummary() override;
    bool HasTrend() override { return true; }
    // Four titles go with the four channels announced by GetTrendChannelCount; a change to the
    // count needs the titles changed with it.
    QByteArray GetTrendTitle1() override;
    QByteArray GetTrendTitle2() override;
    QByteArray GetTrendTitle3() override;
    QByteArray GetTrendTitle4() override;

    // Probe angles of the channel block (inputs for types 15 and 16, else sensors).
    static void ProbeAngles(const MeasParams& params, const uint8_t* channels, double& a1, double& a2);

    // All four start at kNoValue, so a buffer that has not been loaded can be told from one that
    // measured 0.
    double A = kNoValue, B = kNoValue, X = kNoValue, Y = kNoValue;

private:
    ProbeGeometry m_probes;
};

// Combines three result values (3 x 8 = 24 bytes per block) with two nested buffers, each beside a
// definition of its own. IsStatic is true here as well as in DataBufferStatic, so that answer
// alone does not justify a cast to DataBufferStatic.
class DataBufferPhaseShift : public DataBuffer
{
public:
    explicit DataBufferPhaseShift(MeasItem* definition);
    ~DataBufferPhaseShift() override;
    bool IsStatic() override { return true; }
    int GetBlockSize(uint32_t) override { return 24; }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    void Reset() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    // Five channels against three result values; the five title methods below match this count.
    int GetTrendChannelCount() override { return 5; }
    void AppendToTrend() override;
    void FillTrend() override;
    void StoreSummaryOf(const RecordIndexEntry& entry) override;
    void StoreSummary() override;
    bool HasTrend() override { return true; }
    QByteArray GetTrendTitle1() override;
    QByteArray GetTrendTitle2() override;
    QByteArray GetTrendTitle3() override;
    QByteArray GetTrendTitle4() override;
    QByteArray GetTrendTitle5() override;

    double Amplitude = kNoValue, Phase = kNoValue, Coherence = kNoValue;
    // A buffer is constructed from a pointer to a MeasItem. Members are destroyed in reverse
    // order, so with the definitions declared first the nested buffers go before them; keep this
    // order.
    MeasItem SubDefinitions[2];
    std::unique_ptr<DataBuffer> SubBuffers[2];
};

// Holds a waveform as two parallel arrays: entry i of Flags belongs to entry i of Samples.
// Capacity says whether storage has been reserved, and the number of rows shown comes from the
// header of the current record. The smallest and largest value are kept for callers that ask for
// the value range.
class DataBufferTime : public DataBuffer
{
public:
    explicit DataBufferTime(MeasItem* definition);
    void Reserve(uint32_t count) override;
    // Eight bytes of sample and one of flag per value: 1024 values take 9216 bytes. The product is
    // formed unsigned and returned as int, so it fits only up to a count of 238609294.
    int GetBlockSize(uint32_t count) override { return int(9 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    // Not tested against Capacity, unlike GetColumn1. Before storage is reserved the vector is
    // empty and its pointer must not be read, even if it is not null.
    const double* GetMainValues() override { return Samples.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    // Accepts any folder and reads nothing, so true does not mean that reference values are
    // present. Of the kinds here only the spectrum declares a version with a body elsewhere.
    bool LoadReference(const QString&) override { return true; }
    const double* GetSingleValues() override { return Samples.data(); }
    unsigned GetSingleCount() override { return CurrentHeader().GetValueCount(); }
    bool IsDynamic() override { return true; }
    // Taken from the header and not from Count, so the rows are valid only while the samples of
    // that same record are loaded.
    unsigned GetRowCount() override { return CurrentHeader().GetValueCount(); }
    // Null tells a caller that the column has no storage yet; check it before walking GetRowCount
    // rows.
    const double* GetColumn1() override { return Capacity ? Samples.data() : nullptr; }
    const uint8_t* GetColumn5() override { return Capacity ? Flags.data() : nullptr; }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;
    bool HasValueRange() override { return true; }
    double GetMinValue() override { return Minimum; }
    double GetMaxValue() override { return Maximum; }

    uint32_t Capacity = 0;
    uint32_t Count = 0; // values held
    std::vector<double> Samples;
    std::vector<uint8_t> Flags;
    double Minimum = 0, Maximum = 0;
};

// Holds one array of doubles without flags, so a block is 8 bytes per value and column 5 is left
// to the base. Minimum and Maximum exist as members, but HasValueRange is not overridden, so
// callers of the interface get the base's answer about a range.
class DataBufferCeps : public DataBuffer
{
public:
    explicit DataBufferCeps(MeasItem* definition);
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(8 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Values.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    bool LoadReference(const QString&) override { return true; }
    const double* GetSingleValues() override { return Values.data(); }
    unsigned GetSingleCount() override { return CurrentHeader().GetValueCount(); }
    bool IsDynamic() override { return true; }
    unsigned GetRowCount() override { return CurrentHeader().GetValueCount(); }
    const double* GetColumn1() override { return Capacity ? Values.data() : nullptr; }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;

    uint32_t Capacity = 0;
    uint32_t Count = 0;
    std::vector<double> Values;
    double Minimum = 0, Maximum = 0;
};

// Holds four parallel arrays of doubles plus flags, shown as columns 1 to 4 and 5. Index i means
// the same sample in all five, so they must be resized together. The main values are X, not the
// first column.
class DataBufferOrbit : public DataBuffer
{
public:
    explicit DataBufferOrbit(MeasItem* definition);
    void Reserve(uint32_t count) override;
    // Two doubles and one flag byte per sample: 512 samples take 8704 bytes. Only two of the four
    // arrays fit into a block of that size.
    int GetBlockSize(uint32_t count) override { return int(17 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return X.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    bool LoadReference(const QString&) override { return true; }
    bool IsDynamic() override { return true; }
    unsigned GetRowCount() override { return CurrentHeader().GetValueCount(); }
    const double* GetColumn1() override { return Capacity ? A.data() : nullptr; }
    const double* GetColumn2() override { return Capacity ? B.data() : nullptr; }
    const double* GetColumn3() override { return Capacity ? X.data() : nullptr; }
    const double* GetColumn4() override { return Capacity ? Y.data() : nullptr; }
    const uint8_t* GetColumn5() override { return Capacity ? Flags.data() : nullptr; }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;
    QByteArray GetColumnTitle2() override;
    QByteArray GetColumnTitle3() override;
    QByteArray GetColumnTitle4() override;
    bool HasValueRange() override { return true; }
    double GetMinValue() override { return Minimum; }
    double GetMaxValue() override { return Maximum; }

    uint32_t Capacity = 0;
    uint32_t Count = 0;
    std::vector<double> A, B, X, Y;
    std::vector<uint8_t> Flags;
    double Minimum = 0, Maximum = 0;

private:
    // Kept per buffer and private, as in the gap kind, so two buffers can work with different
    // probe geometry.
    ProbeGeometry m_probes;
};

// Holds amplitudes and phases as parallel arrays, two doubles or 16 bytes per line. The amplitudes
// serve as main values, single values and column 1, so a change to that array shows in all three.
// It is one of three kinds here that override CopyState.
class DataBufferSpec : public DataBuffer
{
public:
    explicit DataBufferSpec(MeasItem* definition);
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(16 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Amplitudes.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    void CopyState(const DataBuffer* other) override;
    bool LoadReference(const QString& folder) override;
    const double* GetSingleValues() override { return Amplitudes.data(); }
    unsigned GetSingleCount() override { return CurrentHeader().GetValueCount(); }
    bool IsDynamic() override { return true; }
    unsigned GetRowCount() override { return CurrentHeader().GetValueCount(); }
    // The first x value is read from the current header, so it can differ from record to record;
    // fetch it again after each load. No other kind here overrides this.
    double GetFirstX() override { return CurrentHeader().F64(73); }
    const double* GetColumn1() override { return Capacity ? Amplitudes.data() : nullptr; }
    const double* GetColumn2() override { return Capacity ? Phases.data() : nullptr; }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;
    QByteArray GetColumnTitle2() override;

    // Signed here, whereas most block kinds use uint32_t. Comparing these with the unsigned header
    // count converts them to unsigned, so a negative value would look huge.
    int Capacity = 0;
    int Count = 0;
    int WorkSize = 0;
    std::vector<double> Amplitudes, Phases, Work;
    double MaxAmplitude = 0;
    // Starts at 1.0, the factor that changes nothing.
    double Scale = 1.0;
    std::array<uint8_t, 44> SpecState{};
};

// Keeps three summary values and the bands in one array, with the bands from index 3 on. Storage
// for n bands therefore needs n + 3 elements. Callers of the interface see only the bands, because
// single values and column 1 both go through GetMainValues.
class DataBufferOctave : public DataBuffer
{
public:
    explicit DataBufferOctave(MeasItem* definition);
    void Reserve(uint32_t count) override;
    // The 24 bytes are the three leading summary doubles; 30 bands give 8 x 30 + 24 = 264 bytes.
    int GetBlockSize(uint32_t count) override { return int(8 * count + 24); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    // Capacity is tested first because adding 3 to the pointer of an empty vector is undefined.
    // Null means that no bands are stored.
    const double* GetMainValues() override { return Capacity ? Array.data() + 3 : nullptr; }
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    void CopyState(const DataBuffer* other) override;
    bool LoadReference(const QString&) override { return true; }
    const double* GetSingleValues() override { return GetMainValues(); }
    unsigned GetSingleCount() override { return CurrentHeader().GetValueCount(); }
    bool IsDynamic() override { return true; }
    const double* GetColumn1() override { return GetMainValues(); }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;

    uint32_t Capacity = 0;
    uint32_t Count = 0;
    std::vector<double> Array; // three summary values, then the bands
    double StateValue = 0;
    int32_t StateWord = 0;
};

// Holds a lower and an upper value per point in parallel arrays, with one flag byte each, which
// gives 2 x 8 + 1 = 17 bytes per point. GetMainValues exposes only the upper values; a caller that
// needs both bounds has to read columns 1 and 2.
class DataBufferKryl : public DataBuffer
{
public:
    explicit DataBufferKryl(MeasItem* definition);
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(17 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Maxima.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    bool LoadReference(const QString&) override { return true; }
    bool IsDynamic() override { return true; }
    unsigned GetRowCount() override { return CurrentHeader().GetValueCount(); }
    const double* GetColumn1() override { return Capacity ? Minima.data() : nullptr; }
    const double* GetColumn2() override { return Capacity ? Maxima.data() : nullptr; }
    const uint8_t* GetColumn5() override { return Capacity ? Flags.data() : nullptr; }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;
    QByteArray GetColumnTitle2() override;

    uint32_t Capacity = 0;
    uint32_t Count = 0;
    std::vector<double> Minima, Maxima;
    std::vector<uint8_t> Flags;
    // Single numbers beside the arrays Minima and Maxima; the similar names are easy to mix up. As
    // in the cepstrum kind, HasValueRange is not overridden for them.
    double Minimum = 0, Maximum = 0;
};

// Publishes magnitude, phase and coherence as columns 1 to 3, and three doubles give the 24 bytes
// per line (200 lines take 4800). Real, Imag and the work arrays are not reachable through the
// column calls. Three counts live side by side: Capacity for storage, Count for the rounded-up
// number and Held for the record's values, so choose the loop limit with care.
class DataBufferFresp : public DataBuffer
{
public:
    explicit DataBufferFresp(MeasItem* definition);
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(24 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Magnitude.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    void CopyState(const DataBuffer* other) override;
    bool LoadReference(const QString&) override { return true; }
    bool IsDynamic() override { return true; }
    unsigned GetRowCount() override { return CurrentHeader().GetValueCount(); }
    const double* GetColumn1() override { return Capacity ? Magnitude.data() : nullptr; }
    const double* GetColumn2() override { return Capacity ? Phase.data() : nullptr; }
    const double* GetColumn3() override { return Capacity ? Coherence.data() : nullptr; }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;
    QByteArray GetColumnTitle2() override;
    QByteArray GetColumnTitle3() override;

    uint32_t Capacity = 0;
    // Same size as the spectrum's SpecState, but a separate member of another class; changing one
    // does not change the other.
    std::array<uint8_t, 44> FrespState{};
    int Count = 0; // the rounded-up count
    int WorkSize = 0;
    uint32_t Held = 0; // values of the record
    std::vector<double> Magnitude, Phase, Real, Imag, Coherence;
    std::vector<double> WorkF1, WorkF2, WorkC1, WorkC2;
    double MaxMagnitude = 0;
    double Factors[4] = {0, 0, 0, 0};
};

// Holds a fixed set of 11 orders in std::array members, so there is no Reserve and no Capacity,
// and the column pointers are never null. A reader must stay within kOrders entries, whatever
// count a header gives.
class DataBufferOrda : public DataBuffer
{
public:
    static constexpr int kOrders = 11;
    explicit DataBufferOrda(MeasItem* definition);
    // Amplitude and phase take 16 bytes per order, so all 11 orders make 176 bytes.
    int GetBlockSize(uint32_t count) override { return int(16 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Amplitudes.data(); }
    void Derive() override;
    void Reset() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    // Four times kOrders, but written as a plain number: changing kOrders does not change it.
    // Trend titles and HasTrend are not overridden here, unlike in the other kinds with trend
    // channels.
    int GetTrendChannelCount() override { return 44; }
    void AppendToTrend() override;
    void FillTrend() override;
    bool LoadReference(const QString&) override { return true; }
    bool IsDynamic() override { return true; }
    const double* GetColumn1() override { return Amplitudes.data(); }
    const double* GetColumn2() override { return Phases.data(); }
    QByteArray GetColumnTitle1() override;
    QByteArray GetColumnTitle2() override;

    std::array<double, kOrders> Amplitudes{};
    std::array<double, kOrders> Phases{}; // degrees
    // Starts at 1.0, not at 0 as in the spectrum kind, so it can be divided by even before a
    // record is loaded.
    double MaxAmplitude = 1.0;
};

// Combines four nested buffers, each beside its own definition, with a raw value block of fixed
// size. Questions about time are passed on to nested buffer 2, so its duration and advance stand
// for the whole measurement.
class DataBufferTharn : public DataBuffer
{
public:
    explicit DataBufferTharn(MeasItem* definition);
    ~DataBufferTharn() override;
    int GetBlockSize(uint32_t) override { return 21; }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    void Reset() override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    // Nested buffer 2 is used without a test for null, here and in the next two methods, so it
    // must exist before any of them is called.
    double GetBlockDuration() override { return SubBuffers[2]->GetBlockDuration(); }
    double GetMeasurementDuration(bool withOverlap) override
    {
        return SubBuffers[2]->GetMeasurementDuration(withOverlap);
    }
    double GetBlockAdvance(double overlapPercent) override { return SubBuffers[2]->GetBlockAdvance(overlapPercent); }

    // Its length equals the 21 bytes returned by GetBlockSize; the two numbers are written
    // separately and have to change together.
    std::array<uint8_t, 21> ValueBlock{};
    // Declared before the nested buffers so that it is destroyed after them, as in the phase-shift
    // kind.
    MeasItem SubDefinitions[4];
    std::unique_ptr<DataBuffer> SubBuffers[4];
};

// Carries two words and no measured values. LoadRecord accepts any index and loads nothing, so its
// true says nothing about whether such a record exists.
class DataBufferRecord : public DataBuffer
{
public:
    explicit DataBufferRecord(MeasItem* definition) : DataBuffer(definition) {}
    bool LoadRecord(unsigned) override { return true; }

    uint32_t Words[2] = {0, 0};
};

} // namespace k6200
