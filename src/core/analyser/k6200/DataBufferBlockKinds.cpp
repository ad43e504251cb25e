/*
 * Moves measurement records between three forms: the value block in the data file, the column
 * arrays in memory and the packed bytes of a ValueRecord. Reserve sizes the growable arrays and
 * publishes their addresses; it has to run before a block is loaded, because the loading code
 * writes into the arrays without checking their size. LoadColumns and WriteColumns handle blocks
 * laid out column after column, while ExportValues and ImportValues pack values by a layout of the
 * kind's own. Derive computes ranges, maxima and secondary columns from the values in memory, so
 * it belongs after a load or an import.
 */
#include "analyser/k6200/DataBufferKinds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

// The kinds that read a value block from the data file. SelectRecord has checked
// that the block holds the layout for the header's count before LoadRecord runs.
namespace k6200 {

namespace {

// The degree sign as one Latin-1 byte; in UTF-8 it would take two.
const QByteArray kDegree("\xB0");
const QByteArray kSeconds("seconds");
const QByteArray kHz("Hz");

// The source bytes are little-endian, so on a little-endian machine a plain copy gives the values;
// elsewhere GetF64 decodes them one at a time. The source needs no alignment.
void GetDoubles(const uint8_t* p, double* out, size_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        // An empty vector may hand over a null pointer, which memcpy must not get even for zero
        // bytes.
        if (count)
            std::memcpy(out, p, count * 8);
    } else {
        for (size_t i = 0; i < count; ++i)
            out[i] = GetF64(p + 8 * i);
    }
}

// Writes in pieces so that a large record needs no second copy of itself.
bool PutDoubles(Stream& stream, const double* values, size_t count)
{
    // A stack buffer of 4096 bytes, or 512 doubles. 1000 values go out as one write of 4096 bytes
    // and one of 3904.
    uint8_t bytes[8 * 512];
    for (size_t i = 0; i < count;) {
        const size_t n = std::min<size_t>(512, count - i);
        for (size_t k = 0; k < n; ++k)
            PutF64(bytes + 8 * k, values[i + k]);
        // A failure here can leave earlier pieces in the stream, so the caller has to treat the
        // whole record as unwritten.
        if (!stream.Write(bytes, uint32_t(8 * n)))
            return false;
        i += n;
    }
    return true;
}

// Doubles read straight from the file are little-endian images.
void FixDoubles(double* values, size_t count)
{
    // Converts in place on other machines and compiles to nothing on little-endian ones. It must
    // run exactly once on freshly read values, since a second pass would swap the bytes back.
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t i = 0; i < count; ++i) {
            uint8_t bytes[8];
            std::memcpy(bytes, values + i, 8);
            values[i] = GetF64(bytes);
        }
    }
}

bool PutBytes(Stream& stream, const uint8_t* bytes, size_t count)
{
    // An empty column succeeds without touching the stream.
    return count == 0 || stream.Write(bytes, uint32_t(count));
}

template <class T>
void Grow(std::vector<T>& v, size_t count)
{
    // Freed first: the old values are not needed and the peak stays one array.
    std::vector<T>().swap(v);
    // The new elements are zero and the storage has moved, so pointers taken from the vector
    // earlier are dead. The Reserve methods publish the addresses again after each round of
    // growing.
    v.resize(count);
}

double DbToLinear(double v, const MeasParams& params)
{
    // Parameters without a unit use a reference of 1. With that reference 20 dB becomes 10 and 40
    // dB becomes 100.
    UnitDesc unit;
    const double reference = params.GetUnit(unit) ? unit.GetDbReference() : 1.0;
    return reference * std::pow(10.0, v / 20.0);
}

// The smallest and the largest of the first n values (n above 0).
void ValueRange(const std::vector<double>& values, uint32_t n, double& minimum, double& maximum)
{
    // Dereferencing the two iterators is valid only because n is above 0, which the callers check
    // through Count.
    const auto [lo, hi] = std::minmax_element(values.begin(), values.begin() + n);
    minimum = *lo;
    maximum = *hi;
}

} // namespace

// Arrays

DataBufferArrays::DataBufferArrays(MeasItem* definition, Traits traits) : DataBuffer(definition), m_traits(traits)
{
    // Gives the base class the block size as bytes per value plus fixed bytes. For the traits 8
    // and 24 of the octave kind, 10 values make 104 bytes, the same size its LoadRecord asks for.
    SetBlockRule(traits.perValue, traits.fixed);
}

// Stores borrowed pointers, so it has to be called again whenever an array is reallocated. With a
// capacity of 0 every column and the flag column become null.
void DataBufferArrays::SetColumns(uint32_t capacity, std::initializer_list<const double*> columns,
                                  const uint8_t* flags)
{
    // Cleared first so that a kind with fewer columns than m_columns has places leaves null in the
    // rest, not a stale address.
    m_columns.fill(nullptr);
    m_flagColumn = capacity ? flags : nullptr;
    if (capacity)
        std::copy_n(columns.begin(), std::min(columns.size(), m_columns.size()), m_columns.begin());
}

// Reads the columns in list order, one directly after the other, then the flags, straight into the
// caller's arrays. Each array must have room for the header's value count. After a failure some
// arrays may already be overwritten, while the count behind loaded is unchanged.
bool DataBufferArrays::LoadColumns(unsigned index, std::initializer_list<double*> arrays, uint8_t* flags,
                                   uint32_t* loaded)
{
    const RecordIndexEntry& entry = m_index.Entries[index];
    const uint32_t n = entry.Header.GetValueCount();
    if (!m_stream.Seek(entry.DataPosition()))
        return false;
    const size_t bytes = size_t(8) * n;
    // Read takes a 32-bit length. A count of 536870912 would need 4294967296 bytes and wrap to 0
    // in the cast, so it is refused; one value fewer still fits.
    for (double* array : arrays)
        if (bytes > 0xFFFFFFFFu || (bytes && !m_stream.Read(array, uint32_t(bytes))))
            return false;
    if (flags && n && !m_stream.Read(flags, n))
        return false;
    for (double* array : arrays)
        FixDoubles(array, n);
    if (loaded)
        *loaded = n;
    return true;
}

// Writes the layout that LoadColumns reads: whole columns in list order, then one flag byte per
// value. The result is the number of bytes written, with 0 for a failure and also for an empty
// record.
int DataBufferArrays::WriteColumns(Stream& stream, size_t n, std::initializer_list<const double*> arrays,
                                   const uint8_t* flags)
{
    for (const double* array : arrays)
        if (!PutDoubles(stream, array, n))
            return 0;
    if (flags && !PutBytes(stream, flags, n))
        return 0;
    // Two columns with flags and 100 values give (16 + 1) * 100 = 1700 bytes.
    return int((8 * arrays.size() + (flags ? 1 : 0)) * n);
}

// Time

void DataBufferTime::Reserve(uint32_t count)
{
    // Storage only grows, and a call that fits keeps the old values and addresses. A capacity of 0
    // never takes this exit, so the pointer lists are set even when the first record is empty.
    if (Capacity >= count && Capacity)
        return;
    Grow(Samples, count);
    Grow(Flags, count);
    Capacity = count;
    // These lists hold raw addresses into the vectors and would dangle if they were not renewed
    // after Grow.
    m_valueArrays = {Samples.data()};
    m_flagArrays = {Flags.data()};
    SetColumns(Capacity, {Samples.data()}, Flags.data());
}

void DataBufferTime::ExportValues(ValueRecord& record)
{
    // Packs 9 bytes per value, the flag first and the double behind it. Value 2 has its flag at
    // byte 18 and its sample at byte 19. Without memory from Allocate nothing is exported.
    uint8_t* p = record.Allocate(Count, 9);
    if (!p)
        return;
    for (uint32_t i = 0; i < Count; ++i) {
        p[9 * i] = Flags[i];
        PutF64(p + 9 * i + 1, Samples[i]);
    }
}

void DataBufferTime::ImportValues(const ValueRecord& record)
{
    const uint32_t n = record.GetCount();
    // A record with fewer bytes than its count needs is ignored before anything changes, so the
    // buffer keeps its present values.
    if (record.GetByteSize() < size_t(n) * 9)
        return;
    Reserve(n);
    const uint8_t* p = record.GetValues();
    for (uint32_t i = 0; i < n; ++i) {
        Flags[i] = p[9 * i];
        Samples[i] = GetF64(p + 9 * i + 1);
    }
    // Reserve sets the capacity but not Count, so it is set here once the values are in place.
    Count = n;
}

void DataBufferTime::Derive()
{
    // An empty record leaves Minimum and Maximum as they were, because ValueRange needs at least
    // one value.
    if (Count)
        ValueRange(Samples, Count, Minimum, Maximum);
}

QByteArray DataBufferTime::GetXTitle() { return FormatTitle("time", &kSeconds, false); }

// Ceps

void DataBufferCeps::Reserve(uint32_t count)
{
    if (Capacity >= count && Capacity)
        return;
    // The existing values are dropped by this, so a load or an import has to follow.
    Grow(Values, count);
    Capacity = count;
    m_valueArrays = {Values.data()};
    SetColumns(Capacity, {Values.data()});
}

void DataBufferCeps::ExportValues(ValueRecord& record)
{
    // Plain doubles without flags, 8 bytes each. Allocate may return null, and then the loop is
    // skipped.
    if (uint8_t* p = record.Allocate(Count, 8))
        for (uint32_t i = 0; i < Count; ++i)
            PutF64(p + 8 * i, Values[i]);
}

void DataBufferCeps::ImportValues(const ValueRecord& record)
{
    const uint32_t n = record.GetCount();
    // The bytes are checked before Reserve, so a short record cannot cost the buffer its current
    // values.
    if (record.GetByteSize() < size_t(n) * 8)
        return;
    Reserve(n);
    GetDoubles(record.GetValues(), Values.data(), n);
    Count = n;
}

void DataBufferCeps::Derive()
{
    // Count is the limit here, not the vector's size, since the vector may still be larger from an
    // earlier record.
    if (Count)
        ValueRange(Values, Count, Minimum, Maximum);
}

QByteArray DataBufferCeps::GetXTitle() { return FormatTitle("quefrency", &kSeconds, false); }
QByteArray DataBufferCeps::GetColumnTitle1()
{
    const QByteArray dB("dB");
    return FormatTitle("A", &dB, false);
}

// Orbit

void DataBufferOrbit::Reserve(uint32_t count)
{
    if (Capacity >= count && Capacity)
        return;
    for (auto* v : {&A, &B, &X, &Y})
        Grow(*v, count);
    Grow(Flags, count);
    Capacity = count;
    // Only A and B are listed as values of the record. X and Y are computed from them by Derive,
    // yet they are published as columns next to them.
    m_valueArrays = {A.data(), B.data()};
    m_flagArrays = {Flags.data()};
    SetColumns(Capacity, {A.data(), B.data(), X.data(), Y.data()}, Flags.data());
}

void DataBufferOrbit::ExportValues(ValueRecord& record)
{
    // Exports twice Count elements of 9 bytes: all of A, then all of B, with the same flag
    // repeated in both halves. For a Count of 100 the first B element starts at byte 900.
    uint8_t* p = record.Allocate(2 * Count, 9);
    if (!p)
        return;
    for (uint32_t i = 0; i < Count; ++i) {
        p[9 * i] = Flags[i];
        PutF64(p + 9 * i + 1, A[i]);
        p[9 * (Count + i)] = Flags[i];
        PutF64(p + 9 * (Count + i) + 1, B[i]);
    }
}

void DataBufferOrbit::ImportValues(const ValueRecord& record)
{
    // The count covers both halves, so each has half of it; 200 elements give 100 points. An odd
    // last element is dropped.
    const uint32_t n = record.GetCount() / 2;
    if (record.GetByteSize() < size_t(n) * 18)
        return;
    Reserve(n);
    const uint8_t* p = record.GetValues();
    for (uint32_t i = 0; i < n; ++i) {
        // The flags are taken from the first half alone, as the export writes them identically
        // into both.
        Flags[i] = p[9 * i];
        A[i] = GetF64(p + 9 * i + 1);
        B[i] = GetF64(p + 9 * (n + i) + 1);
    }
    Count = n;
}

void DataBufferOrbit::Derive()
{
    // Turns the pairs of A and B into X and Y with the probe angles of the current channels, then
    // takes one common range over all four columns so that they can share a scale.
    double a1, a2;
    DataBufferGaps::ProbeAngles(*m_currentParams, m_currentChannels, a1, a2);
    // Starting from reversed extremes lets the first point replace both. With no points the range
    // stays reversed, with Minimum above Maximum.
    Minimum = kNoValue;
    Maximum = -kNoValue;
    for (uint32_t i = 0; i < Count; ++i) {
        m_probes.Compute(a1, a2, A[i], B[i], X[i], Y[i]);
        Minimum = std::min({Minimum, A[i], B[i], X[i], Y[i]});
        Maximum = std::max({Maximum, A[i], B[i], X[i], Y[i]});
    }
}

QByteArray DataBufferOrbit::GetXTitle() { return FormatTitle("time", &kSeconds, false); }

// Spectrum

// Phases are optional in the block: 8 bytes a value at least.
DataBufferSpec::DataBufferSpec(MeasItem* definition) : DataBufferArrays(definition, {8, 0, true, true})
{
    PutI32(SpecState.data() + 36, -1);
}

// A negative offset means that the parameters have no line count, which is then taken as 0. Unlike
// the time kind, this Reserve also sets Count, so ImportValues does not have to.
void DataBufferSpec::Reserve(uint32_t count)
{
    const int lines = m_currentParams->LinesOffset() >= 0 ? int(m_currentParams->P32(m_currentParams->LinesOffset())) : 0;
    WorkSize = int(FftSizeForLines(uint32_t(std::max(lines, 0))));
    Count = int(count);
    // Amplitudes and Phases grow together and share Capacity; Work has its own size test below,
    // since its length depends on the line count and not on the number of values.
    if (Count > Capacity || Capacity == 0) {
        Grow(Amplitudes, count);
        Grow(Phases, count);
        Capacity = int(count);
        m_valueArrays = {Amplitudes.data(), Phases.data()};
        SetColumns(uint32_t(Capacity), {Amplitudes.data(), Phases.data()});
    }
    // The work size follows each record's line count: the array grows with it.
    if (Work.size() < size_t(WorkSize))
        Grow(Work, size_t(WorkSize));
}

void DataBufferSpec::ExportValues(ValueRecord& record)
{
    // Only the amplitudes are exported; the phases stay behind.
    if (uint8_t* p = record.Allocate(uint32_t(Count), 8))
        for (int i = 0; i < Count; ++i)
            PutF64(p + 8 * i, Amplitudes[size_t(i)]);
}

void DataBufferSpec::ImportValues(const ValueRecord& record)
{
    const uint32_t n = record.GetCount();
    if (record.GetByteSize() < size_t(n) * 8)
        return;
    Reserve(n);
    GetDoubles(record.GetValues(), Amplitudes.data(), n);
}

void DataBufferSpec::Derive()
{
    // With no values the maximum is 0, because max_element would return an iterator that must not
    // be read.
    MaxAmplitude = Count > 0 ? *std::max_element(Amplitudes.begin(), Amplitudes.begin() + Count) : 0.0;
    // Reserve has made Work at least WorkSize long, which this fill relies on. A longer array left
    // by an earlier record is cleared only up to WorkSize.
    std::fill(Work.begin(), Work.begin() + WorkSize, 0.0);
    Scale = 1.0;
}

int DataBufferSpec::WriteValues(Stream& stream)
{
    // Count is signed, and a negative one would become a huge size_t without the clamp. Both
    // columns are written, so 100 values make 1600 bytes.
    return WriteColumns(stream, size_t(std::max(Count, 0)), {Amplitudes.data(), Phases.data()});
}

bool DataBufferSpec::LoadRecord(unsigned index)
{
    const RecordHeader& h = m_index.Entries[index].Header;
    const uint32_t n = h.GetValueCount();
    // The data length tells whether phases are there. For 100 values, 1600 bytes mean amplitudes
    // and phases, and any other length is read as amplitudes alone. The 64-bit product cannot
    // wrap.
    const bool withPhases = uint64_t(h.GetDataLength()) == uint64_t(16) * n;
    if (withPhases)
        return LoadColumns(index, {Amplitudes.data(), Phases.data()});
    if (!LoadColumns(index, {Amplitudes.data()}))
        return false;
    // The array may still hold the phases of the record loaded before, so they are zeroed for a
    // record without any.
    std::fill(Phases.begin(), Phases.begin() + n, 0.0);
    return true;
}

void DataBufferSpec::CopyState(const DataBuffer* other)
{
    DataBuffer::CopyState(other);
    // The state is taken over only from a buffer of this class with the same measurement type; for
    // any other the cast or the type test fails and SpecState stays.
    if (auto* spectrum = dynamic_cast<const DataBufferSpec*>(other);
        spectrum && spectrum->CurrentParams().GetType() == CurrentParams().GetType())
        SpecState = spectrum->SpecState;
}

bool DataBufferSpec::LoadReference(const QString& folder)
{
    StreamFile file;
    // Both a reference that cannot be opened and one that cannot be read return true, so the
    // reference is optional to the caller. m_reference is replaced only after a complete Read and
    // otherwise keeps what it had.
    if (!OpenReference(folder, file))
        return true;
    auto ref = std::make_unique<ReferenceSpectrum>();
    if (ref->Read(file, &m_definitionParams))
        m_reference = std::move(ref);
    return true;
}

QByteArray DataBufferSpec::GetXTitle() { return FormatTitle("frequency", &kHz, false); }
QByteArray DataBufferSpec::GetColumnTitle2() { return FormatTitle("phase", &kDegree, false); }

// Octave

DataBufferOctave::DataBufferOctave(MeasItem* definition) : DataBufferArrays(definition, {8, 24, false, true})
{
    // Three doubles stand ahead of the values in Array and in the block; they are the 24 fixed
    // bytes of the traits.
    m_leadingSummary = 3;
}

void DataBufferOctave::Reserve(uint32_t count)
{
    if (Capacity >= count && Capacity)
        return;
    // Array holds the three leading doubles as well, so value i is at Array[i + 3]. Capacity and
    // Count leave those three out, and the published column starts behind them.
    Grow(Array, size_t(count) + 3);
    Capacity = count;
    m_valueArrays = {Array.data()};
    SetColumns(Capacity, {Array.data() + 3});
}

void DataBufferOctave::ExportValues(ValueRecord& record)
{
    // Before anything is reserved Array is empty, and the three leading doubles must not be read
    // from it.
    const uint32_t n = Capacity ? Count + 3 : 0;
    if (uint8_t* p = record.Allocate(n, 8))
        for (uint32_t i = 0; i < n; ++i)
            PutF64(p + 8 * i, Array[i]);
}

void DataBufferOctave::ImportValues(const ValueRecord& record)
{
    const uint32_t total = record.GetCount();
    // A total below 3 would wrap in the unsigned subtraction that follows. A total of 33 gives 30
    // values.
    if (total < 3 || record.GetByteSize() < size_t(total) * 8)
        return;
    Reserve(total - 3);
    GetDoubles(record.GetValues(), Array.data(), total);
    Count = total - 3;
}

int DataBufferOctave::WriteValues(Stream& stream)
{
    return WriteColumns(stream, Capacity ? size_t(Count) + 3 : 0, {Array.data()});
}

bool DataBufferOctave::LoadRecord(unsigned index)
{
    const RecordIndexEntry& e = m_index.Entries[index];
    const uint32_t n = e.Header.GetValueCount();
    // Nothing is stored until the whole block has been read, so a failed read leaves Array and
    // Count unchanged.
    if (!ReadBlock(index, uint64_t(8) * n + 24))
        return false;
    GetDoubles(BlockBytes(), Array.data(), size_t(n) + 3);
    // A 0 in this header field marks values kept in dB. They are made linear with the unit of the
    // record's own parameters, the three leading doubles included.
    if (e.Header.U32(127) == 0)
        for (size_t i = 0; i < size_t(n) + 3; ++i)
            Array[i] = DbToLinear(Array[i], e.Params);
    Count = n;
    return true;
}

void DataBufferOctave::CopyState(const DataBuffer* other)
{
    DataBuffer::CopyState(other);
    if (auto* octave = dynamic_cast<const DataBufferOctave*>(other);
        octave && octave->CurrentParams().GetType() == CurrentParams().GetType()) {
        // Reached only for another octave buffer of the same measurement type, since the meaning
        // of the state depends on both.
        StateValue = octave->StateValue;
        StateWord = octave->StateWord;
    }
}

QByteArray DataBufferOctave::GetXTitle() { return FormatTitle("frequency", &kHz, false); }

// Kryl

void DataBufferKryl::Reserve(uint32_t count)
{
    if (Capacity >= count && Capacity)
        return;
    Grow(Minima, count);
    Grow(Maxima, count);
    Grow(Flags, count);
    Capacity = count;
    m_valueArrays = {Minima.data(), Maxima.data()};
    m_flagArrays = {Flags.data()};
    SetColumns(Capacity, {Minima.data(), Maxima.data()}, Flags.data());
}

void DataBufferKryl::ExportValues(ValueRecord& record)
{
    // Packs 17 bytes per point: minimum, maximum, then the flag, which here comes last. Point 1
    // starts at byte 17 and has its flag at byte 33.
    uint8_t* p = record.Allocate(Count, 17);
    if (!p)
        return;
    for (uint32_t i = 0; i < Count; ++i) {
        PutF64(p + 17 * i, Minima[i]);
        PutF64(p + 17 * i + 8, Maxima[i]);
        p[17 * i + 16] = Flags[i];
    }
}

void DataBufferKryl::ImportValues(const ValueRecord& record)
{
    const uint32_t n = record.GetCount();
    if (record.GetByteSize() < size_t(n) * 17)
        return;
    Reserve(n);
    const uint8_t* p = record.GetValues();
    for (uint32_t i = 0; i < n; ++i) {
        Minima[i] = GetF64(p + 17 * i);
        Maxima[i] = GetF64(p + 17 * i + 8);
        Flags[i] = p[17 * i + 16];
    }
    Count = n;
}

void DataBufferKryl::Derive()
{
    if (Count == 0)
        return;
    // The lower end comes from the minima and the upper end from the maxima, so the range covers
    // the full envelope. An empty record was turned away above, as neither search could be
    // dereferenced.
    Minimum = *std::min_element(Minima.begin(), Minima.begin() + Count);
    Maximum = *std::max_element(Maxima.begin(), Maxima.begin() + Count);
}

QByteArray DataBufferKryl::GetXTitle() { return FormatTitle("time", &kSeconds, false); }

// Fresp

DataBufferFresp::DataBufferFresp(MeasItem* definition) : DataBufferArrays(definition, {24, 0, true, false})
{
    PutI32(FrespState.data() + 36, -1);
}

void DataBufferFresp::Reserve(uint32_t count)
{
    uint32_t lines, fft;
    // A response has one point more than it has lines, hence the subtraction here and the addition
    // below. If 350 points lead to a standard count of 400 lines, 401 points are reserved.
    StandardLineCount(count > 0 ? count - 1 : 0, lines, fft);
    // Above the largest standard count the record's own count still fits.
    const uint32_t rounded = std::max(lines + 1, count);
    // Count is the rounded number of points; the number that came from the record is kept in Held.
    Count = int(rounded);
    WorkSize = int(fft);
    if (Capacity >= rounded && Capacity)
        return;
    for (auto* v : {&Magnitude, &Phase, &Real, &Imag, &Coherence, &WorkC1, &WorkC2})
        Grow(*v, rounded);
    Grow(WorkF1, fft);
    Grow(WorkF2, fft);
    Capacity = rounded;
    // The record's own values are the real part, the imaginary part and the coherence, while the
    // published columns show magnitude and phase, which Derive computes.
    m_valueArrays = {Real.data(), Imag.data(), Coherence.data()};
    SetColumns(Capacity, {Magnitude.data(), Phase.data(), Coherence.data()});
}

void DataBufferFresp::ExportValues(ValueRecord& record)
{
    // Held is used and not Count, so the filler points added by rounding are not exported.
    uint8_t* p = record.Allocate(Held, 24);
    if (!p)
        return;
    for (uint32_t i = 0; i < Held; ++i) {
        PutF64(p + 24 * i, Real[i]);
        PutF64(p + 24 * i + 8, Imag[i]);
        PutF64(p + 24 * i + 16, Coherence[i]);
    }
}

void DataBufferFresp::ImportValues(const ValueRecord& record)
{
    const uint32_t n = record.GetCount();
    if (record.GetByteSize() < size_t(n) * 24)
        return;
    Reserve(n);
    const uint8_t* p = record.GetValues();
    // Runs to the rounded Count and marks the points past the record's n as missing, so none keeps
    // a value of an earlier record.
    for (uint32_t i = 0; i < uint32_t(Count); ++i) {
        const bool held = i < n;
        Real[i] = held ? GetF64(p + 24 * i) : kNoValue;
        Imag[i] = held ? GetF64(p + 24 * i + 8) : kNoValue;
        Coherence[i] = held ? GetF64(p + 24 * i + 16) : kNoValue;
    }
    Held = n;
}

void DataBufferFresp::Derive()
{
    // Turns real and imaginary parts into magnitude and phase in degrees: 3 and 4 give a magnitude
    // of 5 and a phase of about 53.13. If either part is missing, both results are missing too.
    MaxMagnitude = -kNoValue;
    for (int i = 0; i < Count; ++i) {
        const size_t k = size_t(i);
        if (Real[k] >= kNoValue || Imag[k] >= kNoValue) {
            Magnitude[k] = Phase[k] = kNoValue;
        } else {
            Magnitude[k] = std::sqrt(Real[k] * Real[k] + Imag[k] * Imag[k]);
            // The factor is 180 / pi. With atan2 the phase covers the full circle from -180 to
            // 180.
            Phase[k] = std::atan2(Imag[k], Real[k]) * 57.29577951308232;
        }
        MaxMagnitude = std::max(MaxMagnitude, Magnitude[k]);
    }
    std::fill(WorkF1.begin(), WorkF1.begin() + WorkSize, 0.0);
    std::fill(WorkF2.begin(), WorkF2.begin() + WorkSize, 0.0);
    std::fill(WorkC1.begin(), WorkC1.begin() + Count, 0.0);
    std::fill(WorkC2.begin(), WorkC2.begin() + Count, 0.0);
    std::fill(std::begin(Factors), std::end(Factors), 1.0);
}

bool DataBufferFresp::LoadRecord(unsigned index)
{
    // The file holds the three columns in this order and without flags. Held is set by the call
    // only if every column was read.
    if (!LoadColumns(index, {Real.data(), Imag.data(), Coherence.data()}, nullptr, &Held))
        return false;
    // The rounded-up count runs past the record's values: those have none.
    for (size_t i = Held; i < size_t(Count); ++i)
        Real[i] = Imag[i] = Coherence[i] = kNoValue;
    return true;
}

void DataBufferFresp::CopyState(const DataBuffer* other)
{
    DataBuffer::CopyState(other);
    if (auto* fresp = dynamic_cast<const DataBufferFresp*>(other);
        fresp && fresp->CurrentParams().GetType() == CurrentParams().GetType())
        FrespState = fresp->FrespState;
}

QByteArray DataBufferFresp::GetXTitle() { return FormatTitle("frequency", &kHz, false); }
QByteArray DataBufferFresp::GetColumnTitle1()
{
    // Response of the second channel's sensor to the first one's.
    const UnitDesc a = UnitFromBytes(m_currentChannels + 17);
    // Channel entries are 54 bytes long with the unit at byte 17, so the second channel's unit
    // starts at byte 71.
    const UnitDesc b = UnitFromBytes(m_currentChannels + 54 + 17);
    return RatioTitle("amplitude", &a, &b);
}
QByteArray DataBufferFresp::GetColumnTitle2() { return FormatTitle("phase", &kDegree, false); }
QByteArray DataBufferFresp::GetColumnTitle3()
{
    const QByteArray dash("-");
    return FormatTitle("coherence", &dash, false);
}

// Orda

// The block holds all orders whatever the header's count.
DataBufferOrda::DataBufferOrda(MeasItem* definition) : DataBufferArrays(definition, {0, 16 * kOrders, false, false})
{
    // These arrays have a fixed size and never move, so their addresses are published once here
    // and no Reserve is needed.
    m_valueArrays = {Amplitudes.data(), Phases.data()};
    SetColumns(kOrders, {Amplitudes.data(), Phases.data()});
}

void DataBufferOrda::Reset()
{
    // Marks every order as missing, which Derive and the trend code skip or pass on as missing.
    Amplitudes.fill(kNoValue);
    Phases.fill(kNoValue);
}

void DataBufferOrda::ExportValues(ValueRecord& record)
{
    // Here amplitude and phase alternate, 16 bytes per order, whereas the file block has all
    // amplitudes first and then all phases.
    if (uint8_t* p = record.Allocate(kOrders, 16))
        for (int i = 0; i < kOrders; ++i) {
            PutF64(p + 16 * i, Amplitudes[size_t(i)]);
            PutF64(p + 16 * i + 8, Phases[size_t(i)]);
        }
}

void DataBufferOrda::ImportValues(const ValueRecord& record)
{
    // Orders beyond kOrders are ignored, and a shorter record leaves the remaining orders as they
    // were.
    const uint32_t n = std::min<uint32_t>(record.GetCount(), kOrders);
    if (record.GetByteSize() < size_t(n) * 16)
        return;
    for (uint32_t i = 0; i < n; ++i) {
        Amplitudes[i] = GetF64(record.GetValues() + 16 * i);
        Phases[i] = GetF64(record.GetValues() + 16 * i + 8);
    }
}

void DataBufferOrda::Derive()
{
    MaxAmplitude = -kNoValue;
    for (double a : Amplitudes)
        if (a != kNoValue)
            MaxAmplitude = std::max(MaxAmplitude, a);
    // If every amplitude is missing the maximum is still negative, and if all are zero it is 0.
    // Both become 1, so the result is always positive.
    if (!(MaxAmplitude > 0))
        MaxAmplitude = 1;
}

bool DataBufferOrda::LoadRecord(unsigned index)
{
    if (!ReadBlock(index, 16 * kOrders))
        return false;
    // The phases begin after kOrders amplitudes, 8 bytes each.
    GetDoubles(BlockBytes(), Amplitudes.data(), kOrders);
    GetDoubles(BlockBytes() + 8 * kOrders, Phases.data(), kOrders);
    return true;
}

namespace {

// Each order takes four consecutive channels: amplitude, phase, real and imaginary part. The order
// at index 2 fills channels 8 to 11. An amplitude of 2 at 90 degrees gives a real part of about 0
// and an imaginary part of 2.
void OrderChannels(TrendSeries& t, const double* amplitudes, const double* phases, int count)
{
    for (int k = 0; k < count; ++k) {
        const double a = amplitudes[k], p = phases[k];
        double re = kNoValue, im = kNoValue;
        // If one of the two is missing, both parts stay missing while the other value is still
        // stored as it is.
        if (a < kNoValue && p < kNoValue) {
            re = a * std::cos(p * 0.017453292519943295);
            im = a * std::sin(p * 0.017453292519943295);
        }
        t.SetValue(unsigned(4 * k), a);
        t.SetValue(unsigned(4 * k + 1), p);
        t.SetValue(unsigned(4 * k + 2), re);
        t.SetValue(unsigned(4 * k + 3), im);
    }
}

} // namespace

void DataBufferOrda::AppendToTrend()
{
    if (TrendSeries* t = StartAppend())
        OrderChannels(*t, Amplitudes.data(), Phases.data(), kOrders);
}

void DataBufferOrda::FillTrend()
{
    TrendSeries* t = StartFill();
    if (!t)
        return;
    for (unsigned i = 0; i < GetRecordCount(); ++i) {
        const RecordIndexEntry& e = m_index.Entries[i];
        // The point is added before the block is read, so a record that cannot be read still has
        // its place in the trend, with missing values.
        t->AddPoint(e.Header);
        const uint32_t n = std::min<uint32_t>(e.Header.GetValueCount(), kOrders);
        // Local arrays keep the loaded record in Amplitudes and Phases unchanged while the trend
        // is filled.
        double a[kOrders], p[kOrders];
        std::fill(std::begin(a), std::end(a), kNoValue);
        std::fill(std::begin(p), std::end(p), kNoValue);
        if (e.Header.GetDataLength() >= 16 * n && ReadBlock(i, uint64_t(16) * n)) {
            GetDoubles(BlockBytes(), a, n);
            GetDoubles(BlockBytes() + 8 * n, p, n);
        }
        OrderChannels(*t, a, p, kOrders);
    }
}

QByteArray DataBufferOrda::GetColumnTitle2() { return FormatTitle("phase", &kDegree, false); }

} // namespace k6200
