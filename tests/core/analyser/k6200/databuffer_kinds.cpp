/*
 * Checks what each kind of buffer makes of its stored values: conversion from dB, derived phases,
 * magnitudes and probe coordinates, maxima, and the sizes of the arrays. It then sends the values
 * on, through record objects, streams, columns, titles and summaries, and compares the results
 * with the fixtures script or with fixed tables. Most tests select a record first, since that is
 * what loads and derives the values. The arrays can be longer than the record, so comparisons take
 * only as many elements as the record holds.
 */
#include "BufferFixtures.h"

#include <cmath>
#include <functional>

using namespace k6200;

namespace {

// The caller must make sure that n elements exist, as nothing is checked here. The buffers' arrays
// may be longer than the record, so whole arrays would not compare equal.
std::vector<double> Head(const std::vector<double>& v, size_t n) { return {v.begin(), v.begin() + long(n)}; }
std::vector<double> Head(const double* v, size_t n) { return {v, v + n}; }
// Widens the flag bytes to double, the type in which the script's JSON numbers arrive.
std::vector<double> Bytes(const std::vector<uint8_t>& v, size_t n) { return {v.begin(), v.begin() + long(n)}; }

TEST_F(BufferFixtures, LevelsInDbBecomeLinear)
{
    // m/s^2 has the dB reference 1e-6: 20 dB is ten times that.
    auto item = Definition(LevelFraction, [](MeasParams& p) { p.SetUnit(UnitDesc(UR_MeterPerSec2, UP_None)); });
    auto buffer = Opened(*item);
    auto* stat = dynamic_cast<DataBufferStatic*>(buffer.get());
    ASSERT_TRUE(buffer->SelectRecord(0));
    // 20 dB is a factor of 10^(20/20) = 10, and 10 * 1e-6 = 1e-5. The tolerance is far below the
    // value, so that a result of 0 would not pass.
    EXPECT_NEAR(stat->Value, 1e-5, 1e-18);
    ASSERT_TRUE(buffer->SelectRecord(1)); // stored linear
    EXPECT_EQ(stat->Value, 20.0);

    // Octave bands and summaries alike, with the same reference.
    auto octave = Definition(Octave, [](MeasParams& p) { p.SetUnit(UnitDesc(UR_MeterPerSec2, UP_None)); });
    auto octaveBuffer = Opened(*octave);
    auto* oct = dynamic_cast<DataBufferOctave*>(octaveBuffer.get());
    const std::vector<double> levels = JsonDoubles(Expect("octave")[QStringLiteral("levels")]);
    ASSERT_TRUE(octaveBuffer->SelectRecord(0));
    // Runs over the summaries and the bands alike. A level of 40 dB, for example, would become
    // 1e-6 * 10^2 = 1e-4.
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(oct->Array[i], 1e-6 * std::pow(10.0, levels[i] / 20.0), 1e-15) << i;
    // The array starts with three summary values, and the bands follow from index 3. Code that
    // walks over the bands must begin at GetMainValues, not at the start of the array.
    EXPECT_EQ(octaveBuffer->GetMainValues(), oct->Array.data() + 3);
    EXPECT_EQ(octaveBuffer->GetLeadingSummaryCount(), 3);
    ASSERT_TRUE(octaveBuffer->SelectRecord(1));
    // Record 1 is stored linear and must come through unchanged: three summaries and two bands.
    EXPECT_EQ(Head(oct->Array, 5), levels);
}

TEST_F(BufferFixtures, SpectrumPhasesAndWorkSize)
{
    const QJsonObject e = Expect("spectrum");
    auto item = Definition(Spectrum, [](MeasParams& p) { p.SetP32(p.LinesOffset(), 400); });
    auto buffer = Opened(*item);
    auto* spec = dynamic_cast<DataBufferSpec*>(buffer.get());
    ASSERT_TRUE(buffer->SelectRecord(0)); // 8n: no phases
    EXPECT_EQ(Head(spec->Amplitudes, 3), JsonDoubles(e[QStringLiteral("amplitudes")]));
    // A block of 8 bytes per value holds amplitudes only, so the phases must be set to 0 and not
    // keep what was there before.
    EXPECT_EQ(Head(spec->Phases, 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(spec->MaxAmplitude, 0.7);
    EXPECT_EQ(buffer->GetFirstX(), e[QStringLiteral("first_x")].toDouble());
    // The same buffer goes on to the longer block of 16 bytes per value, where the phases are
    // stored too.
    ASSERT_TRUE(buffer->SelectRecord(1)); // 16n
    EXPECT_EQ(Head(spec->Phases, 3), JsonDoubles(e[QStringLiteral("phases")]));
    EXPECT_EQ(spec->WorkSize, 1024);

    // The sizes fit 2.56 times the lines, rounded up to a power of two: 400 gives exactly 1024,
    // 401 gives 1026.56 and so 2048, and 25 gives 64. From 3276800 lines on the size stays at
    // 8388608, though 4000000 lines would ask for more.
    const struct {
        uint32_t lines;
        int work;
    } rows[] = {{400, 1024}, {401, 2048}, {25, 64}, {3276800, 8388608}, {4000000, 8388608}};
    for (const auto& row : rows) {
        auto def = Definition(Spectrum, [&](MeasParams& p) { p.SetP32(p.LinesOffset(), row.lines); });
        auto b = DataBuffer::CreateDataBuffer(def.get());
        auto* s = dynamic_cast<DataBufferSpec*>(b.get());
        // Far fewer values than the definition has lines. The work size must follow the definition
        // and not this number.
        b->Reserve(8);
        EXPECT_EQ(s->WorkSize, row.work) << row.lines;
        EXPECT_GE(s->Work.size(), size_t(row.work)) << row.lines;
        // Would write past the end of Work if the array were shorter than WorkSize.
        b->Derive(); // clears the whole work size
    }
}

TEST_F(BufferFixtures, FrequencyResponse)
{
    auto item = Definition(Fresp);
    auto buffer = DataBuffer::CreateDataBuffer(item.get());
    auto* fresp = dynamic_cast<DataBufferFresp*>(buffer.get());
    // The count goes up to the next of 26, 51, 101, 201, 401 and so on, that is 25 lines doubled
    // again and again, plus one. So 27 gives 51, and 300 is above 201 and gives 401, while 26 and
    // 401 already fit.
    const struct {
        uint32_t reserve;
        int count;
    } rows[] = {{401, 401}, {300, 401}, {1, 26}, {26, 26}, {27, 51}};
    for (const auto& row : rows) {
        buffer->Reserve(row.reserve);
        EXPECT_EQ(fresp->Count, row.count) << row.reserve;
        EXPECT_GE(fresp->Capacity, uint32_t(row.count));
    }

    // The assignment destroys the first buffer, so the pointer taken from it is dead and has to be
    // fetched again before use.
    buffer = Opened(*item);
    fresp = dynamic_cast<DataBufferFresp*>(buffer.get());
    ASSERT_TRUE(buffer->SelectRecord(0));
    // Three stored values are rounded up to the smallest count, 26.
    EXPECT_EQ(fresp->Count, 26);
    EXPECT_DOUBLE_EQ(fresp->Magnitude[0], 1.0);
    EXPECT_DOUBLE_EQ(fresp->Phase[0], 90.0);
    EXPECT_DOUBLE_EQ(fresp->Magnitude[1], 5.0);
    // When one part has no value, neither magnitude nor phase may be calculated from it, so both
    // are marked as having none.
    EXPECT_EQ(fresp->Magnitude[2], kNoValue); // re without value
    EXPECT_EQ(fresp->Phase[2], kNoValue);
    // Past the record's three values the rounded-up count holds no values.
    for (int i = 3; i < fresp->Count; ++i) {
        EXPECT_EQ(fresp->Real[size_t(i)], kNoValue) << i;
        EXPECT_EQ(fresp->Magnitude[size_t(i)], kNoValue) << i;
    }
    // The magnitudes 1.0 and 5.0 are there, but the maximum still ends without a value. Callers
    // have to expect kNoValue here even for a record that is partly filled.
    EXPECT_EQ(fresp->MaxMagnitude, kNoValue);
    EXPECT_EQ(fresp->Factors[3], 1.0);
}

TEST_F(BufferFixtures, ProbeGeometry)
{
    const QJsonObject e = Expect("orbit");
    const std::vector<double> a = JsonDoubles(e[QStringLiteral("a")]), b = JsonDoubles(e[QStringLiteral("b")]);
    auto item = Definition(Orbit);
    auto buffer = Opened(*item);
    auto* orbit = dynamic_cast<DataBufferOrbit*>(buffer.get());
    // Equal angles (45, 45) count as -90 and 180: X = A, Y = B.
    ASSERT_TRUE(buffer->SelectRecord(0));
    // The record has three points. The coordinates are calculated from the probe angles, hence the
    // small tolerance.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(orbit->X[i], a[i], 1e-12) << i;
        EXPECT_NEAR(orbit->Y[i], b[i], 1e-12) << i;
    }
    EXPECT_EQ(orbit->GetMinValue(), -1.0);
    EXPECT_NEAR(orbit->GetMaxValue(), 4.0, 1e-12);
    EXPECT_EQ(Bytes(orbit->Flags, 3), JsonDoubles(e[QStringLiteral("flags")]));
    // 0 and 90: X = -B, Y = -A.
    ASSERT_TRUE(buffer->SelectRecord(1));
    // The other angles must be used as soon as another record is selected: the same a and b now
    // give swapped and negated coordinates.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(orbit->X[i], -b[i], 1e-12) << i;
        EXPECT_NEAR(orbit->Y[i], -a[i], 1e-12) << i;
    }

    // Centre line probes are inputs; the same rule.
    auto gapsItem = Definition(CenterLine);
    auto gapsBuffer = Opened(*gapsItem);
    auto* gaps = dynamic_cast<DataBufferGaps*>(gapsBuffer.get());
    ASSERT_TRUE(gapsBuffer->SelectRecord(0));
    // The probes read A = 1 and B = 2, and the result is X = -B and Y = -A, as in the orbit record
    // with the angles 0 and 90.
    EXPECT_EQ(gaps->A, 1.0);
    EXPECT_NEAR(gaps->X, -2.0, 1e-12);
    EXPECT_NEAR(gaps->Y, -1.0, 1e-12);
}

TEST_F(BufferFixtures, OrdersMaximum)
{
    auto item = Definition(Orda);
    auto buffer = Opened(*item);
    auto* orda = dynamic_cast<DataBufferOrda*>(buffer.get());
    // Nothing has been selected yet, so the amplitudes must read as missing and not as 0, which
    // would be a valid amplitude.
    EXPECT_EQ(orda->Amplitudes[0], kNoValue); // the factory's reset
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(Head(orda->Amplitudes.data(), 11), JsonDoubles(Expect("orda")[QStringLiteral("amplitudes")]));
    EXPECT_EQ(orda->MaxAmplitude, 5.5);
    ASSERT_TRUE(buffer->SelectRecord(1)); // all amplitudes without value
    // With no amplitude to compare, the maximum falls back to 1.0 and not to kNoValue.
    EXPECT_EQ(orda->MaxAmplitude, 1.0);
    buffer->AttachTrendSeries(4, 2, false);
    buffer->FillTrend();
    // The record without any values still gets its point, so the trend has as many points as the
    // file has records.
    ASSERT_EQ(buffer->GetTrendPointCount(), 2u);
    // Each order takes four channels in a row, so order 2 starts at channel 4 with its amplitude,
    // followed by phase and real part.
    EXPECT_EQ(buffer->GetTrendChannel(4)[0], 1.0);  // order 2 amplitude
    EXPECT_EQ(buffer->GetTrendChannel(5)[0], 10.0); // order 2 phase
    // The real part is the amplitude times the cosine of the phase, here 1.0 * cos(10 degrees).
    EXPECT_NEAR(buffer->GetTrendChannel(6)[0], std::cos(10.0 * M_PI / 180.0), 1e-12);
    // The second point has no amplitude, so the real part stays without a value and is not
    // calculated from the marker.
    EXPECT_EQ(buffer->GetTrendChannel(6)[1], kNoValue);
    // Eleven orders of four channels are numbered 0 to 43, so 44 is the first one past the end.
    EXPECT_EQ(buffer->GetTrendChannel(44), nullptr);
}

// Each kind's values, exported into a record object, imported into a fresh
// buffer of the same definition and exported again, give the same bytes; the
// block written by WriteValues decodes in the script as the values loaded.
TEST_F(BufferFixtures, ValuesTravelThroughRecordsAndStreams)
{
    // A record object and a stream need not hold the same bytes. Orbit exports 6 elements of 9
    // bytes, 54 in all, but writes 51: two arrays of three doubles and three flags. Spectrum
    // exports 3 * 8 = 24 bytes and writes 48, amplitudes and phases.
    const struct {
        uint32_t type;
        unsigned record;
        uint32_t elementSize;
        uint32_t elements;
        const char* kind; // the script's layout; null for index kinds
        // The number of values the script is told to expect. It can differ from the exported
        // elements: Octave exports 5, three summaries and two bands, but counts as 2.
        uint32_t values;
        int written; // bytes of WriteValues
    } rows[] = {
        {Stat, 0, 8, 1, nullptr, 0, 8},          {Aps, 1, 16, 1, nullptr, 0, 16},
        {CenterLine, 0, 16, 1, nullptr, 0, 16},  {PhaseShift, 0, 24, 1, nullptr, 0, 24},
        {Binary, 0, 1, 1, nullptr, 0, 1},        {Tharn, 0, 21, 1, nullptr, 0, 21},
        {Time, 0, 9, 4, "time", 4, 36},          {Ceps, 0, 8, 3, "ceps", 3, 24},
        {Orbit, 0, 9, 6, "orbit", 3, 51},        {Spectrum, 1, 8, 3, "spectrum", 3, 48},
        {Kryl, 0, 17, 2, "kryl", 2, 34},         {Fresp, 0, 24, 3, "fresp", 3, 72},
        {Orda, 0, 16, 11, "orda", 11, 176},      {Octave, 1, 8, 5, "octave", 2, 40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto item = Definition(row.type);
        auto buffer = Opened(*item);
        ASSERT_TRUE(buffer->SelectRecord(row.record));
        ValueRecord first;
        buffer->ExportValues(first);
        EXPECT_EQ(first.GetCount(), row.elements);
        EXPECT_EQ(first.GetElementSize(), row.elementSize);

        // The copy is never opened, so all that it exports must have come in through ImportValues.
        auto copy = DataBuffer::CreateDataBuffer(item.get());
        copy->ImportValues(first);
        ValueRecord second;
        copy->ExportValues(second);
        // Must stop the test when it fails, since the comparison below reads that many bytes from
        // both records.
        ASSERT_EQ(second.GetByteSize(), first.GetByteSize());
        EXPECT_TRUE(std::equal(first.GetValues(), first.GetValues() + first.GetByteSize(), second.GetValues()));

        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("block.bin"));
        {
            // The block ends the file's life before the script opens the same path, and Close is
            // checked so that a late write error does not go unnoticed.
            StreamFile file;
            ASSERT_TRUE(file.OpenWrite(path));
            EXPECT_EQ(buffer->WriteValues(file), row.written);
            ASSERT_TRUE(file.Close());
        }
        // For the index kinds the script has no layout to decode, so the round trip and the byte
        // count are the whole check.
        if (!row.kind)
            continue;
        const QJsonObject decoded =
            RunBufferScript({QStringLiteral("decode"), QLatin1String(row.kind), QString::number(row.values), path});
        ASSERT_FALSE(decoded.contains(QStringLiteral("error"))) << decoded[QStringLiteral("error")].toString().toStdString();
        const QJsonObject expect = Expect(row.kind);
        for (auto it = decoded.begin(); it != decoded.end(); ++it) {
            if (row.type == Fresp || row.type == Octave || row.type == Orbit)
                continue; // compared below: derived or converted arrays
            EXPECT_EQ(JsonDoubles(it.value()), JsonDoubles(expect[it.key()])) << it.key().toStdString();
        }
        if (row.type == Fresp) {
            auto* f = dynamic_cast<DataBufferFresp*>(buffer.get());
            // Compared with what the buffer holds, whereas the coherence below is compared with
            // the script's own numbers.
            EXPECT_EQ(JsonDoubles(decoded[QStringLiteral("re")]), Head(f->Real, 3));
            EXPECT_EQ(JsonDoubles(decoded[QStringLiteral("coh")]), JsonDoubles(expect[QStringLiteral("coh")]));
        }
        if (row.type == Octave) {
            // Works because the table takes Octave record 1, which is stored linear. The levels of
            // record 0 are converted when loaded and would no longer equal the script's.
            EXPECT_EQ(JsonDoubles(decoded[QStringLiteral("levels")]), JsonDoubles(expect[QStringLiteral("levels")]));
        }
        if (row.type == Orbit) {
            EXPECT_EQ(JsonDoubles(decoded[QStringLiteral("a")]), JsonDoubles(expect[QStringLiteral("a")]));
            EXPECT_EQ(JsonDoubles(decoded[QStringLiteral("b")]), JsonDoubles(expect[QStringLiteral("b")]));
            EXPECT_EQ(JsonDoubles(decoded[QStringLiteral("flags")]), JsonDoubles(expect[QStringLiteral("flags")]));
        }
    }
}

TEST_F(BufferFixtures, ColumnsAndMainValues)
{
    const struct {
        uint32_t type;
        // Bit 0 stands for column 1 and bit 4 for column 5. Time has 0b10001, so columns 1 and 5
        // exist and the ones between give null: a caller must test each column and not stop at the
        // first gap.
        int columns; // of 1..5 present after selecting record 0
        // Octave and Orda have columns but report 0 rows, so the row count alone does not tell
        // whether there are values.
        unsigned rows;
        bool dynamic;
    } rows[] = {
        {Time, 0b10001, 4, true}, {Ceps, 0b00001, 3, true},  {Orbit, 0b11111, 3, true}, {Spectrum, 0b00011, 3, true},
        {Kryl, 0b10011, 2, true}, {Fresp, 0b00111, 3, true}, {Octave, 0b00001, 0, true}, {Orda, 0b00011, 0, true},
        {Stat, 0, 0, false},      {Aps, 0, 0, false},       {Binary, 0, 0, false},
    };
    for (const auto& row : rows) {
        auto item = Definition(row.type);
        auto buffer = Opened(*item);
        ASSERT_TRUE(buffer->SelectRecord(0)) << row.type;
        const int present = (buffer->GetColumn1() ? 1 : 0) | (buffer->GetColumn2() ? 2 : 0) |
                            (buffer->GetColumn3() ? 4 : 0) | (buffer->GetColumn4() ? 8 : 0) |
                            (buffer->GetColumn5() ? 16 : 0);
        EXPECT_EQ(present, row.columns) << row.type;
        EXPECT_EQ(buffer->GetRowCount(), row.rows) << row.type;
        EXPECT_EQ(buffer->IsDynamic(), row.dynamic) << row.type;
        // The main values exist for just those kinds that call themselves dynamic. The others keep
        // their few values in members of their own.
        EXPECT_EQ(buffer->GetMainValues() != nullptr, row.dynamic) << row.type;
    }
    auto time = Definition(Time);
    auto buffer = Opened(*time);
    ASSERT_TRUE(buffer->SelectRecord(0));
    const QJsonObject e = Expect("time");
    EXPECT_EQ(buffer->GetMinValue(), e[QStringLiteral("min")].toDouble());
    EXPECT_EQ(buffer->GetMaxValue(), e[QStringLiteral("max")].toDouble());
    EXPECT_EQ(Head(buffer->GetSingleValues(), 4), JsonDoubles(e[QStringLiteral("samples")]));
    EXPECT_EQ(buffer->GetSingleCount(), 4u);
}

} // namespace

namespace {

TEST_F(BufferFixtures, IndexKindsHoldTheirEntryValues)
{
    const struct {
        uint32_t type;
        unsigned record;
        // Picks the values out of the class that belongs to the type. The static_cast is valid
        // only because the type decides which class the factory makes, so type and class must be
        // changed together.
        std::function<std::vector<double>(DataBuffer*)> values;
        std::vector<double> expected;
    } rows[] = {
        {Aps, 1, [](DataBuffer* b) { auto* a = static_cast<DataBufferAps*>(b); return std::vector<double>{a->Amplitude, a->Phase}; },
         {3.0, 90.0}},
        {Binary, 0, [](DataBuffer* b) { return std::vector<double>{double(static_cast<DataBufferBinary*>(b)->State)}; }, {1}},
        {Binary, 1, [](DataBuffer* b) { return std::vector<double>{double(static_cast<DataBufferBinary*>(b)->State)}; }, {0}},
        {PhaseShift, 0,
         [](DataBuffer* b) {
             auto* p = static_cast<DataBufferPhaseShift*>(b);
             return std::vector<double>{p->Amplitude, p->Phase, p->Coherence};
         },
         {2.0, 45.0, 0.5}},
        {Tharn, 0,
         [](DataBuffer* b) {
             // The block is 21 bytes without padding: doubles at 0 and 8, a 32-bit integer at 16
             // and a single byte at 20. That is why it is read through helpers and not through a
             // struct.
             const auto& v = static_cast<DataBufferTharn*>(b)->ValueBlock;
             return std::vector<double>{GetF64(v.data()), GetF64(v.data() + 8), double(GetI32(v.data() + 16)), double(v[20])};
         },
         {1.5, 2.5, 7, 9}},
        {Ceps, 0, [](DataBuffer* b) { return Head(b->GetMainValues(), 3); }, {3.0, -2.0, 7.5}},
        {Kryl, 0, [](DataBuffer* b) { auto* k = static_cast<DataBufferKryl*>(b); return std::vector<double>{k->Minimum, k->Maximum}; },
         {-2.0, 3.0}},
    };
    for (const auto& row : rows) {
        auto item = Definition(row.type);
        auto buffer = Opened(*item);
        ASSERT_TRUE(buffer->SelectRecord(row.record)) << row.type;
        EXPECT_EQ(row.values(buffer.get()), row.expected) << row.type;
    }
    // The sub-buffers of the kinds made of others.
    auto tharn = Definition(Tharn);
    auto tharnBuffer = DataBuffer::CreateDataBuffer(tharn.get());
    auto* t = static_cast<DataBufferTharn*>(tharnBuffer.get());
    // The sub-buffers are there as soon as the factory returns, before a file is opened or a
    // record selected.
    EXPECT_TRUE(dynamic_cast<DataBufferStatic*>(t->SubBuffers[0].get()));
    EXPECT_TRUE(dynamic_cast<DataBufferSpec*>(t->SubBuffers[2].get()));
    EXPECT_TRUE(dynamic_cast<DataBufferAps*>(t->SubBuffers[3].get()));
    auto shift = Definition(PhaseShift);
    auto shiftBuffer = DataBuffer::CreateDataBuffer(shift.get());
    auto* s = static_cast<DataBufferPhaseShift*>(shiftBuffer.get());
    EXPECT_EQ(s->SubDefinitions[1].GetParams().P8(8), 1);
    // The buffer was never opened, so the amplitude must be marked as missing.
    EXPECT_EQ(s->Amplitude, kNoValue);
}

} // namespace

namespace {

// Every kind's table and trend header, with mm/s as the definition's unit.
TEST_F(BufferFixtures, TitlesOfEveryKind)
{
    // A kind with a single set of values has an empty table title, and a kind without trend
    // channels has only the date column in its trend. The unit set below does not reach every
    // title: PhaseShift keeps "-" and Fresp keeps "g/g".
    const struct {
        uint32_t type;
        const char* table;
        const char* trend;
    } rows[] = {
        {Stat, "", "date/time;Y[mm/s]"},
        {Aps, "", "date/time;speed[Hz];amplitude[mm/s RMS];phase[\xB0];real[mm/s RMS];imag[mm/s RMS]"},
        {CenterLine, "", "date/time;A[mm/s];B[mm/s];X[mm/s];Y[mm/s]"},
        {PhaseShift, "", "date/time;amplitude[-];phase[\xB0];coherence[-];real[-];imag[-]"},
        {Binary, "", "date/time"},
        {Tharn, "", "date/time"},
        {Time, "time[seconds];Y[mm/s];trigs", "date/time"},
        {Ceps, "quefrency[seconds];A[dB]", "date/time"},
        {Orbit, "time[seconds];A[mm/s];B[mm/s];X[mm/s];Y[mm/s];trigs", "date/time"},
        {Spectrum, "frequency[Hz];amplitude[mm/s RMS];phase[\xB0]", "date/time"},
        {Kryl, "time[seconds];min[mm/s];max[mm/s];trigs", "date/time"},
        {Fresp, "frequency[Hz];amplitude[g/g];phase[\xB0];coherence[-]", "date/time"},
        {Orda, ";amplitude[mm/s];phase[\xB0]", "date/time;;;;;;"},
        {Octave, "frequency[Hz];amplitude[mm/s RMS]", "date/time"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto item = Definition(row.type, [](MeasParams& p) { p.SetUnit(UnitDesc(UR_MeterPerSec, 5)); });
        auto buffer = Opened(*item);
        // Needed before the titles are read, because a table column gets its title only when a
        // selected record has filled it.
        ASSERT_TRUE(buffer->SelectRecord(0));
        // The series must be attached before FillTrend, which puts the records into it.
        buffer->AttachTrendSeries(10, 5, false);
        buffer->FillTrend();
        EXPECT_EQ(buffer->GetTableHeader(), QByteArray(row.table));
        EXPECT_EQ(buffer->GetTrendHeader(), QByteArray(row.trend));
    }
}

// The three summary values each index kind hands to its definition, from an
// entry and from the current values.
TEST_F(BufferFixtures, SummariesOfTheIndexKinds)
{
    const struct {
        uint32_t type;
        unsigned record;
        // In the order in which they are stored. kNoValue marks the places a kind does not use, so
        // that a reader can tell them from a real 0, as in the second Binary row.
        double v1, v2, v3;
    } rows[] = {
        {Binary, 0, 1.0, kNoValue, kNoValue},
        {Binary, 1, 0.0, kNoValue, kNoValue},
        {Aps, 1, 3.0, 90.0, kNoValue},
        {CenterLine, 0, 1.0, 2.0, kNoValue},
        {PhaseShift, 0, 2.0, 45.0, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto item = Definition(row.type);
        auto buffer = Opened(*item);
        // The entry comes first, while nothing is selected yet, which proves that StoreSummaryOf
        // does not lean on the current record.
        for (bool fromEntry : {true, false}) {
            // Clears the state between the two passes. Without it the values of the first pass
            // could make the second one succeed.
            item->SetSetup(MeasSetup());
            if (fromEntry) {
                buffer->StoreSummaryOf(buffer->Index().Entries[row.record]);
            } else {
                ASSERT_TRUE(buffer->SelectRecord(row.record));
                // Takes the current values, so it needs the selection above. Both ways must lead
                // to the same three numbers.
                buffer->StoreSummary();
            }
            const MeasSetup setup = item->GetSetup();
            EXPECT_EQ(setup.U8(MeasSetup::kState + 4), 3) << fromEntry;
            EXPECT_EQ(setup.F64(MeasSetup::kState + 21), row.v1) << fromEntry;
            EXPECT_EQ(setup.F64(MeasSetup::kState + 29), row.v2) << fromEntry;
            EXPECT_EQ(setup.F64(MeasSetup::kState + 37), row.v3) << fromEntry;
        }
    }
}

} // namespace

namespace {

// WriteValues gives the bytes of the whole block, and 0 when the stream runs
// out of room one byte before its end (the last write fails).
TEST_F(BufferFixtures, WriteValuesFailsWhenTheStreamIsFull)
{
    const struct {
        uint32_t type;
        unsigned record;
        int written;
    } rows[] = {
        {Stat, 0, 8},   {Aps, 1, 16},   {CenterLine, 0, 16}, {PhaseShift, 0, 24}, {Binary, 0, 1},
        {Tharn, 0, 21}, {Time, 0, 36},  {Ceps, 0, 24},       {Orbit, 0, 51},      {Spectrum, 1, 48},
        {Kryl, 0, 34},  {Fresp, 0, 72}, {Orda, 0, 176},      {Octave, 1, 40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto item = Definition(row.type);
        auto buffer = Opened(*item);
        ASSERT_TRUE(buffer->SelectRecord(row.record));
        // Shared by both streams below, as only the counts and the error matter here and not the
        // bytes.
        std::vector<uint8_t> room(size_t(row.written));
        StreamMem exact(room.data(), uint32_t(room.size()));
        EXPECT_EQ(buffer->WriteValues(exact), row.written);
        // The return value and the stream's position must agree, so a caller may use either of
        // them to find the next block.
        EXPECT_EQ(exact.Tell(), row.written);
        // One byte less than needed. For Binary, whose block is a single byte, this is a stream
        // without any room.
        StreamMem short_(room.data(), uint32_t(room.size() - 1));
        // The result is 0 and not the number of bytes that did fit, so a caller can take 0 as
        // failure. Part of the block may have been written by then.
        EXPECT_EQ(buffer->WriteValues(short_), 0);
        EXPECT_EQ(short_.GetError(), ErrEndOfData);
    }
}

} // namespace
