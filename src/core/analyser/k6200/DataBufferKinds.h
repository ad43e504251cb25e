/*
 * Gives measurement kinds their own DataBuffer subclass, so that code holding a DataBuffer pointer
 * can load, write, import and trend a record without knowing its shape. Two intermediate classes
 * carry the common work, one for a few doubles of an index entry and one for blocks of parallel
 * arrays. A subclass hands them the members that take part, and the order of that list is the
 * order in the record. Array kinds with vectors need Reserve before a load, because loading passes
 * raw pointers into them. Members outside the list, such as an orbit's X and Y, are not part of
 * the written block.
 */
#pragma once

#include "analyser/k6200/DataBuffer.h"
#include "analyser/k6200/MeasItem.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

// The buffer of each measurement kind. Index kinds (Binary, Static, Aps, Gaps,
// PhaseShift) keep their values in the index entry; block kinds read a value
// block from the data file. Values are doubles, flags one byte per value.
namespace k6200 {

// One state byte is the whole value, hence the block size of 1 whatever count is asked for. Reset
// returns it to 0 and not to kNoValue, so a reset buffer cannot be told from one that holds state
// 0.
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
    bool SetTrigger(const TriggerCondition* condition) override { return AcceptTrigger(condition); }
    bool TestTrigger() override;
    void StoreSummaryOf(const RecordIndexEntry& entry) override;
    void StoreSummary() override;

    uint8_t State = 0;
};

// The index kinds whose values are doubles of the entry's tail (Static, Aps,
// Gaps, PhaseShift) exchange them alike: the fields given at construction, in
// the tail's order, are one record element of 8 bytes a value, as many doubles
// on a stream, and summary values 1 to 3.
class DataBufferTailDoubles : public DataBuffer
{
public:
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    void StoreSummaryOf(const RecordIndexEntry& entry) override;
    void StoreSummary() override;
    bool HasTrend() override { return true; }

protected:
    // At most three fields, each the value of one tail double.
    DataBufferTailDoubles(MeasItem* definition, std::initializer_list<double*> fields);
};

// The plainest tail kind: one field, so one double and a block of 8 bytes. It replaces the base's
// LoadRecord and StoreSummaryOf with its own, as a value in the entry may need the conversion of
// EntryValue first.
class DataBufferStatic : public DataBufferTailDoubles
{
public:
    // The base constructor runs before Value is initialised, so the list can hand over its address
    // but not yet a meaningful value. The same holds for the other tail kinds.
    explicit DataBufferStatic(MeasItem* definition) : DataBufferTailDoubles(definition, {&Value}) {}
    bool IsStatic() override { return true; }
    int GetBlockSize(uint32_t) override { return 8; }
    void Reset() override { Value = kNoValue; }
    bool LoadRecord(unsigned index) override;
    int GetTrendChannelCount() override { return 1; }
    void AppendToTrend() override;
    void FillTrend() override;
    bool SetTrigger(const TriggerCondition* condition) override { return AcceptTrigger(condition); }
    bool TestTrigger() override;
    void StoreSummaryOf(const RecordIndexEntry& entry) override;
    QByteArray GetTrendTitle1() override { return TrendTitle("Y", false); }

    // The entry's value, converted from dB for the level types stored in dB.
    static double EntryValue(const RecordIndexEntry& entry);

    double Value = kNoValue;
};

// Amplitude and Phase are the two fields, giving 16 bytes. The trend has four channels all the
// same, because the real and imaginary parts are titled as channels 3 and 4 without being fields
// of the record.
class DataBufferAps : public DataBufferTailDoubles
{
public:
    explicit DataBufferAps(MeasItem* definition) : DataBufferTailDoubles(definition, {&Amplitude, &Phase}) {}
    int GetBlockSize(uint32_t) override { return 16; }
    void Reset() override { Amplitude = Phase = kNoValue; }
    int GetTrendChannelCount() override { return 4; }
    void AppendToTrend() override;
    void FillTrend() override;
    bool SetTrigger(const TriggerCondition* condition) override { return AcceptTrigger(condition); }
    bool TestTrigger() override;
    bool TrendHasSpeed() override { return true; }
    QByteArray GetTrendTitle1() override { return TrendTitle("amplitude", true); }
    QByteArray GetTrendTitle2() override;
    QByteArray GetTrendTitle3() override { return TrendTitle("real", true); }
    QByteArray GetTrendTitle4() override { return TrendTitle("imag", true); }

    double Amplitude = kNoValue;
    double Phase = kNoValue; // degrees
};

// Only A and B are handed to the base, so a record element is 2 x 8 = 16 bytes. X and Y have trend
// channels 3 and 4 but are never part of what is stored.
class DataBufferGaps : public DataBufferTailDoubles
{
public:
    explicit DataBufferGaps(MeasItem* definition) : DataBufferTailDoubles(definition, {&A, &B}) {}
    int GetBlockSize(uint32_t) override { return 16; }
    void Derive() override;
    int GetTrendChannelCount() override { return 4; }
    void AppendToTrend() override;
    void FillTrend() override;
    QByteArray GetTrendTitle1() override { return TrendTitle("A", false); }
    QByteArray GetTrendTitle2() override { return TrendTitle("B", false); }
    QByteArray GetTrendTitle3() override { return TrendTitle("X", false); }
    QByteArray GetTrendTitle4() override { return TrendTitle("Y", false); }

    // Probe angles of the channel block (inputs for types 15 and 16, else sensors).
    static void ProbeAngles(const MeasParams& params, const uint8_t* channels, double& a1, double& a2);

    // A and B must keep their order in the constructor's list, which is the order of the entry's
    // tail. X and Y can be added to or changed here without altering the stored form.
    double A = kNoValue, B = kNoValue, X = kNoValue, Y = kNoValue;

private:
    ProbeGeometry m_probes;
};

// Three fields make up the 24-byte element. Besides them the buffer owns two further definitions,
// each with room for a buffer of its own, and it reports five trend channels, two more than it has
// fields.
class DataBufferPhaseShift : public DataBufferTailDoubles
{
public:
    explicit DataBufferPhaseShift(MeasItem* definition);
    ~DataBufferPhaseShift() override;
    bool IsStatic() override { return true; }
    int GetBlockSize(uint32_t) override { return 24; }
    void Reset() override;
    int GetTrendChannelCount() override { return 5; }
    void AppendToTrend() override;
    void FillTrend() override;
    QByteArray GetTrendTitle1() override;
    QByteArray GetTrendTitle2() override;
    QByteArray GetTrendTitle3() override;
    QByteArray GetTrendTitle4() override;
    QByteArray GetTrendTitle5() override;

    double Amplitude = kNoValue, Phase = kNoValue, Coherence = kNoValue;
    // Declared ahead of SubBuffers on purpose or not, the order matters: members are destroyed in
    // reverse, so the definitions outlive the buffers, and a DataBuffer is constructed on a
    // MeasItem pointer.
    MeasItem SubDefinitions[2];
    std::unique_ptr<DataBuffer> SubBuffers[2];
};

// The kinds whose record is a value block of arrays (waveform, cepstrum, orbit,
// spectrum, octave, KRYL, frequency response, order analysis) are dynamic and
// read no reference file (the spectrum kind reads its own). Whether the table has a row per value, whether the main values are
// also the single values, and which arrays are columns 1 to 5 are data of the
// kind; the columns stay null until Reserve has allocated them.
class DataBufferArrays : public DataBuffer
{
public:
    bool LoadReference(const QString&) override { return true; }
    // Goes together with GetSingleCount: a kind without single values answers null here and 0
    // there, so a caller that loops up to the count never touches the null pointer.
    const double* GetSingleValues() override { return m_traits.single ? GetMainValues() : nullptr; }
    unsigned GetSingleCount() override { return m_traits.single ? CurrentHeader().GetValueCount() : 0; }
    bool IsDynamic() override { return true; }
    // Taken from the current header and not from the count a subclass holds, so the answer follows
    // the selected entry even before its block has been loaded.
    unsigned GetRowCount() override { return m_traits.rows ? CurrentHeader().GetValueCount() : 0; }
    const double* GetColumn1() override { return m_columns[0]; }
    const double* GetColumn2() override { return m_columns[1]; }
    const double* GetColumn3() override { return m_columns[2]; }
    const double* GetColumn4() override { return m_columns[3]; }
    const uint8_t* GetColumn5() override { return m_flagColumn; }

protected:
    struct Traits
    {
        // For example 9 for a sample of 8 bytes with its flag byte, 17 for two doubles and a flag,
        // 24 for three doubles. It has to agree with the subclass's GetBlockSize and with the
        // arrays it passes to LoadColumns.
        uint32_t perValue; // the block's bytes per value ...
        uint32_t fixed;    // ... and besides them, at least
        bool rows;         // a table row per value of the record
        bool single;       // the main values are the single values
    };
    DataBufferArrays(MeasItem* definition, Traits traits);

    // Columns 1 to 4 and the flag column 5; all null while capacity is 0.
    void SetColumns(uint32_t capacity, std::initializer_list<const double*> columns, const uint8_t* flags = nullptr);
    // Entry index's block in the planar layout: n doubles (n the header's count)
    // into each array in turn, then n flag bytes when flags is given; *loaded := n
    // when given. False, loaded untouched, when the seek or a read fails.
    bool LoadColumns(unsigned index, std::initializer_list<double*> arrays, uint8_t* flags = nullptr,
                     uint32_t* loaded = nullptr);
    // The same layout onto the stream; the bytes written, 0 as soon as a write fails.
    static int WriteColumns(Stream& stream, size_t n, std::initializer_list<const double*> arrays,
                            const uint8_t* flags = nullptr);

private:
    Traits m_traits;
    // Borrowed pointers into the subclass's arrays, not copies. Resizing a vector may move its
    // storage, so SetColumns has to be called again after each resize. Four slots are the limit
    // for columns of doubles.
    std::array<const double*, 4> m_columns{};
    const uint8_t* m_flagColumn = nullptr;
};

// Samples with one flag byte each. A record of 1000 values takes 9000 bytes: 8000 of doubles
// first, then 1000 of flags, not nine bytes interleaved per value.
class DataBufferTime : public DataBufferArrays
{
public:
    explicit DataBufferTime(MeasItem* definition) : DataBufferArrays(definition, {9, 0, true, true}) {}
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(9 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Samples.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override { return WriteColumns(stream, Count, {Samples.data()}, Flags.data()); }
    // Samples and Flags must already have room for the entry's count, as only their data pointers
    // are passed. Count is handed over as the loaded count, so after a failed load it still
    // describes the previous record.
    bool LoadRecord(unsigned index) override { return LoadColumns(index, {Samples.data()}, Flags.data(), &Count); }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override { return ColumnTitle("Y", false); }
    bool HasValueRange() override { return true; }
    double GetMinValue() override { return Minimum; }
    double GetMaxValue() override { return Maximum; }

    uint32_t Capacity = 0;
    // May be smaller than Capacity. WriteValues goes by Count, so room that was reserved but not
    // filled is not written.
    uint32_t Count = 0; // values held
    std::vector<double> Samples;
    std::vector<uint8_t> Flags;
    double Minimum = 0, Maximum = 0;
};

// Built like the time kind but without flags, so the block is 8 bytes a value and the flags
// argument of LoadColumns is null. With single set, Values serves as the table rows, the main
// values and the single values at once.
class DataBufferCeps : public DataBufferArrays
{
public:
    explicit DataBufferCeps(MeasItem* definition) : DataBufferArrays(definition, {8, 0, true, true}) {}
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(8 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Values.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override { return WriteColumns(stream, Count, {Values.data()}); }
    bool LoadRecord(unsigned index) override { return LoadColumns(index, {Values.data()}, nullptr, &Count); }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;

    uint32_t Capacity = 0;
    uint32_t Count = 0;
    std::vector<double> Values;
    double Minimum = 0, Maximum = 0;
};

// The record holds the two probe signals A and B with a shared flag byte per point, 17 bytes in
// all: 1000 points take 8000 + 8000 + 1000. X and Y are columns 3 and 4 but do not come from the
// block, so loading alone does not refresh them.
class DataBufferOrbit : public DataBufferArrays
{
public:
    explicit DataBufferOrbit(MeasItem* definition) : DataBufferArrays(definition, {17, 0, true, false}) {}
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(17 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    // Main values are X and not the stored A, so a reader has to wait until X has been brought up
    // to date for the loaded record.
    const double* GetMainValues() override { return X.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override { return WriteColumns(stream, Count, {A.data(), B.data()}, Flags.data()); }
    bool LoadRecord(unsigned index) override { return LoadColumns(index, {A.data(), B.data()}, Flags.data(), &Count); }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override { return ColumnTitle("A", false); }
    QByteArray GetColumnTitle2() override { return ColumnTitle("B", false); }
    QByteArray GetColumnTitle3() override { return ColumnTitle("X", false); }
    QByteArray GetColumnTitle4() override { return ColumnTitle("Y", false); }
    bool HasValueRange() override { return true; }
    double GetMinValue() override { return Minimum; }
    double GetMaxValue() override { return Maximum; }

    uint32_t Capacity = 0;
    uint32_t Count = 0;
    std::vector<double> A, B, X, Y;
    std::vector<uint8_t> Flags;
    double Minimum = 0, Maximum = 0;

private:
    // Kept per buffer, as in the gap kind, because the two probes' geometry belongs to the
    // definition the buffer was made for.
    ProbeGeometry m_probes;
};

// Stores amplitude and phase, 16 bytes a line. Beyond its arrays it carries state from one record
// to the next, which is why it has a CopyState of its own, and it replaces the base's
// LoadReference, which merely reports success.
class DataBufferSpec : public DataBufferArrays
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
    // Read from the header of the current entry at byte offset 73, so it changes with the selected
    // entry and needs no loaded block.
    double GetFirstX() override { return CurrentHeader().F64(73); }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override { return ColumnTitle("amplitude", true); }
    QByteArray GetColumnTitle2() override;

    int Capacity = 0;
    int Count = 0;
    int WorkSize = 0;
    std::vector<double> Amplitudes, Phases, Work;
    double MaxAmplitude = 0;
    // A factor of 1.0 leaves amplitudes unchanged until another one has been set.
    double Scale = 1.0;
    std::array<uint8_t, 44> SpecState{};
};

// The block starts with three summary doubles, which is the fixed 24 bytes in the size: 30 bands
// take 8 x 30 + 24 = 264 bytes.
class DataBufferOctave : public DataBufferArrays
{
public:
    explicit DataBufferOctave(MeasItem* definition);
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(8 * count + 24); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    // Skips the three summary values, so index 0 is the first band. Before Reserve the vector is
    // empty and adding 3 to its data pointer would be undefined, hence the test for Capacity.
    const double* GetMainValues() override { return Capacity ? Array.data() + 3 : nullptr; }
    int WriteValues(Stream& stream) override;
    bool LoadRecord(unsigned index) override;
    void CopyState(const DataBuffer* other) override;
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override { return ColumnTitle("amplitude", true); }

    uint32_t Capacity = 0;
    uint32_t Count = 0;
    // Needs three elements more than there are bands, so Count and Capacity must not be used as
    // its length.
    std::vector<double> Array; // three summary values, then the bands
    double StateValue = 0;
    int32_t StateWord = 0;
};

// Two doubles and a flag per value, laid out as all minima, then all maxima, then the flags. The
// maxima are the main values, but single is off, so GetSingleValues still answers null.
class DataBufferKryl : public DataBufferArrays
{
public:
    explicit DataBufferKryl(MeasItem* definition) : DataBufferArrays(definition, {17, 0, true, false}) {}
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(17 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Maxima.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override
    {
        return WriteColumns(stream, Count, {Minima.data(), Maxima.data()}, Flags.data());
    }
    bool LoadRecord(unsigned index) override
    {
        return LoadColumns(index, {Minima.data(), Maxima.data()}, Flags.data(), &Count);
    }
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override { return ColumnTitle("min", false); }
    QByteArray GetColumnTitle2() override { return ColumnTitle("max", false); }

    uint32_t Capacity = 0;
    uint32_t Count = 0;
    std::vector<double> Minima, Maxima;
    std::vector<uint8_t> Flags;
    double Minimum = 0, Maximum = 0;
};

// Real part, imaginary part and coherence are what the block holds, 24 bytes a value. Magnitude
// and Phase are held beside them and have to be recomputed when the stored parts change.
class DataBufferFresp : public DataBufferArrays
{
public:
    explicit DataBufferFresp(MeasItem* definition);
    void Reserve(uint32_t count) override;
    int GetBlockSize(uint32_t count) override { return int(24 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Magnitude.data(); }
    void Derive() override;
    int WriteValues(Stream& stream) override
    {
        // Uses Held and not Count: Count is rounded up, and writing by it would append values that
        // do not belong to the record.
        return WriteColumns(stream, Held, {Real.data(), Imag.data(), Coherence.data()});
    }
    bool LoadRecord(unsigned index) override;
    void CopyState(const DataBuffer* other) override;
    QByteArray GetXTitle() override;
    QByteArray GetColumnTitle1() override;
    QByteArray GetColumnTitle2() override;
    QByteArray GetColumnTitle3() override;

    uint32_t Capacity = 0;
    std::array<uint8_t, 44> FrespState{};
    int Count = 0; // the rounded-up count
    int WorkSize = 0;
    uint32_t Held = 0; // values of the record
    std::vector<double> Magnitude, Phase, Real, Imag, Coherence;
    std::vector<double> WorkF1, WorkF2, WorkC1, WorkC2;
    double MaxMagnitude = 0;
    double Factors[4] = {0, 0, 0, 0};
};

// The number of orders is fixed, so the arrays are members of fixed size and no Reserve is
// overridden. A block of 11 orders takes 16 x 11 = 176 bytes.
class DataBufferOrda : public DataBufferArrays
{
public:
    static constexpr int kOrders = 11;
    explicit DataBufferOrda(MeasItem* definition);
    int GetBlockSize(uint32_t count) override { return int(16 * count); }
    void ExportValues(ValueRecord& record) override;
    void ImportValues(const ValueRecord& record) override;
    const double* GetMainValues() override { return Amplitudes.data(); }
    void Derive() override;
    void Reset() override;
    int WriteValues(Stream& stream) override
    {
        // Writes kOrders values whatever the header's count says, amplitudes before phases.
        return WriteColumns(stream, kOrders, {Amplitudes.data(), Phases.data()});
    }
    bool LoadRecord(unsigned index) override;
    // 44 is 4 x kOrders, so a change to kOrders must be carried through to this number as well.
    int GetTrendChannelCount() override { return 44; }
    void AppendToTrend() override;
    void FillTrend() override;
    QByteArray GetColumnTitle1() override { return ColumnTitle("amplitude", false); }
    QByteArray GetColumnTitle2() override;

    std::array<double, kOrders> Amplitudes{};
    std::array<double, kOrders> Phases{}; // degrees
    double MaxAmplitude = 1.0;
};

// A composite of four sub-buffers with a small fixed block of its own. The block is always 21
// bytes, the length of ValueBlock, so the count passed to GetBlockSize is ignored.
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
    // Timing is answered by the third sub-buffer alone. It is dereferenced without a test, so it
    // has to exist before any of the three timing methods is called.
    double GetBlockDuration() override { return SubBuffers[2]->GetBlockDuration(); }
    double GetMeasurementDuration(bool withOverlap) override
    {
        return SubBuffers[2]->GetMeasurementDuration(withOverlap);
    }
    double GetBlockAdvance(double overlapPercent) override { return SubBuffers[2]->GetBlockAdvance(overlapPercent); }

    std::array<uint8_t, 21> ValueBlock{};
    // Must stay declared ahead of SubBuffers, so that the buffers are destroyed while the
    // definitions still exist.
    MeasItem SubDefinitions[4];
    std::unique_ptr<DataBuffer> SubBuffers[4];
};

class DataBufferRecord : public DataBuffer
{
public:
    explicit DataBufferRecord(MeasItem* definition) : DataBuffer(definition) {}
    // Reads nothing and reports success, so code that loads before using a buffer can treat this
    // kind like the others. Words keeps whatever it held.
    bool LoadRecord(unsigned) override { return true; }

    uint32_t Words[2] = {0, 0};
};

} // namespace k6200
