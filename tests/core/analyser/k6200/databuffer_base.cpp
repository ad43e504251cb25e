/*
 * Checks what the data buffers have in common, whatever their kind: creation from a definition,
 * opening, record selection, titles, durations, trends, triggers and summaries. The usual path is
 * a definition, then CreateDataBuffer, Open for the index of records, and SelectRecord for the
 * values of one record. Until a record is selected, and again after a failed selection, the buffer
 * stands on the header made from its definition. Trends and triggers work on the current record,
 * while a summary can also be taken straight from an index entry.
 */
#include "BufferFixtures.h"

#include "common/TimeValue.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace k6200;

namespace {

// A plain function for each class, so that it can be stored in the table below. It also accepts a
// class derived from T.
template <class T>
bool Is(DataBuffer* b)
{
    return dynamic_cast<T*>(b) != nullptr;
}

TEST_F(BufferFixtures, FactoryPicksTheClassOfTheType)
{
    const struct {
        uint32_t type;
        // An empty function turns to false, so a row without one demands that the factory returns
        // null.
        std::function<bool(DataBuffer*)> is; // null: no buffer
    } rows[] = {
        {Stat, Is<DataBufferStatic>},      {Time, Is<DataBufferTime>},          {Orbit, Is<DataBufferOrbit>},
        {Spectrum, Is<DataBufferSpec>},        {Spec2, nullptr},                    {Speed, Is<DataBufferStatic>},
        {Kryl, Is<DataBufferKryl>},        {Kryl2, nullptr},                    {Orda, Is<DataBufferOrda>},
        {Aps, Is<DataBufferAps>},          {Fresp, Is<DataBufferFresp>},        {EStat, Is<DataBufferStatic>},
        {ESpec, Is<DataBufferSpec>},       {ETime, Is<DataBufferTime>},         {Dc, Is<DataBufferStatic>},
        {CenterLine, Is<DataBufferGaps>},  {SMax, Is<DataBufferStatic>},        {Binary, Is<DataBufferBinary>},
        {Octave, Is<DataBufferOctave>},    {LevelFraction, Is<DataBufferStatic>},
        {LevelFractionTimed, Is<DataBufferStatic>}, {Ceps, Is<DataBufferCeps>}, {Tharn, Is<DataBufferTharn>},
        {PhaseShift, Is<DataBufferPhaseShift>}, {Record, Is<DataBufferRecord>}, {26, nullptr},
    };
    for (const auto& row : rows) {
        auto item = Definition(row.type);
        auto buffer = DataBuffer::CreateDataBuffer(item.get());
        ASSERT_EQ(buffer != nullptr, bool(row.is)) << row.type;
        if (!buffer)
            continue;
        EXPECT_TRUE(row.is(buffer.get())) << row.type;
        EXPECT_FALSE(buffer->IsSelected());
        // The own header takes its value count from the definition's parameters, before a file has
        // been opened.
        EXPECT_EQ(buffer->OwnHeader().GetValueCount(), item->GetParams().GetValueCount()) << row.type;
    }
    // Not a measurement, or none at all.
    auto place = Definition(Stat);
    // Only the level is changed, so the refusal cannot come from the type.
    place->InitLevel(2);
    EXPECT_EQ(DataBuffer::CreateDataBuffer(place.get()), nullptr);
    EXPECT_EQ(DataBuffer::CreateDataBuffer(nullptr), nullptr);

    // Records of type 25 are selected but nothing is read from them.
    auto record = Definition(Record);
    auto buffer = Opened(*record);
    ASSERT_EQ(buffer->GetRecordCount(), 1u);
    EXPECT_TRUE(buffer->SelectRecord(0));
    // The size is 0 even when asked for 10 values, which is how selecting such a record can
    // succeed without reading a block.
    EXPECT_EQ(buffer->GetBlockSize(10), 0);
}

TEST_F(BufferFixtures, OpenTellsMissingFromUnreadable)
{
    QTemporaryDir empty;
    QTemporaryDir odd;
    // A folder with the very name of the type 7 data file: the name exists but cannot be opened as
    // a file.
    ASSERT_TRUE(QDir(odd.path()).mkdir(QStringLiteral("Data_00007.bin")));
    QTemporaryDir readOnly;
    ASSERT_TRUE(QFile::copy(Folder() + QStringLiteral("/Data_00002.bin"), readOnly.filePath(QStringLiteral("Data_00002.bin"))));
    QFile(readOnly.filePath(QStringLiteral("Data_00002.bin"))).setPermissions(QFileDevice::ReadOwner);
    // The folder itself loses write permission too. The execute permission has to stay, as without
    // it the file inside could not be reached.
    QFile(readOnly.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const struct {
        uint32_t type;
        QString folder;
        bool opens;
        unsigned records;
    } rows[] = {
        {Kryl, empty.path(), true, 0},   // no data file: an item without records
        {Kryl, odd.path(), false, 0},    // a folder where the file should be
        {Time, readOnly.path(), true, 4}, // write-protected media
        {Time, Folder(), true, 4},
    };
    for (const auto& row : rows) {
        auto item = Definition(row.type);
        auto buffer = DataBuffer::CreateDataBuffer(item.get());
        EXPECT_EQ(buffer->Open(row.folder), row.opens) << row.folder.toStdString();
        EXPECT_EQ(buffer->GetRecordCount(), row.records) << row.folder.toStdString();
        // Open succeeds for a missing file, and only the stream's error tells it from an existing
        // file.
        if (row.records == 0 && row.opens) {
            EXPECT_EQ(buffer->DataStream().GetError(), ErrOpen);
        }
    }
    // Write permission is given back so that QTemporaryDir can delete the file and the folder at
    // the end.
    QFile(readOnly.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BufferFixtures, SelectRecordRefusesWhatTheFileCannotHold)
{
    auto item = Definition(Time);
    auto buffer = Opened(*item);
    auto* time = dynamic_cast<DataBufferTime*>(buffer.get());
    ASSERT_EQ(buffer->GetRecordCount(), 4u);
    const std::vector<double> samples = JsonDoubles(Expect("time")[QStringLiteral("samples")]);

    // The order of the rows counts, as all of them use one buffer. Record 0 comes again after
    // three refusals to show that these leave nothing behind that hinders a later selection.
    const struct {
        unsigned index;
        bool ok;
        const char* why;
    } rows[] = {
        {0, true, "a good record"},
        {1, false, "a count of 2^31"},
        {2, false, "a block length below 9 bytes per value"},
        {3, false, "a block cut short by the end of the file"},
        {0, true, "a good record after failures"},
        {4, false, "an index equal to the count"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(buffer->SelectRecord(row.index), row.ok) << row.why;
        // A refused selection also drops the one before it: after row 2 the buffer no longer
        // counts as standing on record 0.
        EXPECT_EQ(buffer->IsSelected(), row.ok) << row.why;
        if (row.ok) {
            EXPECT_EQ(time->Count, samples.size());
            // Only the first four are compared, because the array may be longer than the record.
            EXPECT_EQ(std::vector<double>(time->Samples.begin(), time->Samples.begin() + 4), samples);
            // The addresses are compared: the current header is the index entry's own header, not
            // a copy of it.
            EXPECT_EQ(&buffer->CurrentHeader(), &buffer->Index().Entries[row.index].Header);
        } else {
            // The definition's own record is current again, not a half-read one.
            EXPECT_EQ(&buffer->CurrentHeader(), &buffer->OwnHeader()) << row.why;
        }
    }
    // Growing never happened for the damaged counts.
    EXPECT_EQ(time->Capacity, 4u);

    // A file cut after it was opened: the read comes short and nothing is claimed.
    QTemporaryDir copy;
    const QString path = copy.filePath(QStringLiteral("Data_00002.bin"));
    ASSERT_TRUE(QFile::copy(Folder() + QStringLiteral("/Data_00002.bin"), path));
    auto cut = DataBuffer::CreateDataBuffer(item.get());
    // The index is built here from the whole file, so it still lists the record after the file has
    // been cut.
    ASSERT_TRUE(cut->Open(copy.path()));
    ASSERT_TRUE(cut->SelectRecord(0));
    // Leaves 10 bytes behind the header, where four samples of 9 bytes need 36. The selection
    // worked before the cut, so only the read itself can notice the loss.
    ASSERT_TRUE(QFile::resize(path, RecordHeader::kSize + 10));
    EXPECT_FALSE(cut->SelectRecord(0));
    EXPECT_FALSE(cut->IsSelected());
}

TEST_F(BufferFixtures, TableHeaderFollowsTheSelection)
{
    auto item = Definition(Time, [](MeasParams& p) { p.SetUnit(UnitDesc(UR_MeterPerSec2, UP_None)); });
    auto buffer = Opened(*item);
    // Without a selected record only the title of the time column is there. The other titles
    // appear once their columns hold data.
    EXPECT_EQ(buffer->GetTableHeader(), QByteArray("time[seconds]"));
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(buffer->GetTableHeader(), QByteArray("time[seconds];Y[m/s^2];trigs"));

    auto spectrumItem = Definition(Spectrum, [](MeasParams& p) { p.SetUnit(UnitDesc(UR_MeterPerSec, 5)); });
    auto specBuffer = Opened(*spectrumItem);
    ASSERT_TRUE(specBuffer->SelectRecord(0));
    // The degree sign is the single byte B0, not UTF-8, so these titles must be compared as bytes.
    EXPECT_EQ(specBuffer->GetTableHeader(), QByteArray("frequency[Hz];amplitude[mm/s RMS];phase[\xB0]"));
    // A missing unit leaves the brackets in place, and the RMS mark inside them keeps its leading
    // space.
    EXPECT_EQ(specBuffer->TitleWithUnit("A", nullptr, true), QByteArray("A[ RMS]"));
    const UnitDesc a(UR_Volt, UP_None), b(UR_MeterPerSec, 5);
    // The second unit is divided by the first: V and mm/s give mm/s/V.
    EXPECT_EQ(specBuffer->RatioTitle("r", &a, &b), QByteArray("r[mm/s/V]"));

    auto aps = Definition(Aps);
    auto apsBuffer = Opened(*aps);
    apsBuffer->AttachTrendSeries(10, 5, false);
    apsBuffer->FillTrend();
    // Taken from the definition, which keeps its default unit here, so that the expected text does
    // not fix a symbol of its own.
    const QByteArray u = aps->GetParams().GetUnit().FillSymbol();
    EXPECT_EQ(apsBuffer->GetTrendHeader(), "date/time;speed[Hz];amplitude[" + u + " RMS];phase[\xB0];real[" + u +
                                               " RMS];imag[" + u + " RMS]");
}

TEST(DataBufferFlags, InvalidBits)
{
    // Each bit is tried alone first. The last row joins 0x10, which does no harm, with 0x100,
    // which does: one such bit is enough to make the record invalid.
    const struct {
        uint32_t flags;
        bool invalid;
    } rows[] = {{0, false},   {0x1, true},   {0x2, true},   {0x4, true},  {0x8, true},
                {0x10, false}, {0x20, false}, {0x40, false}, {0x80, true}, {0x100, true},
                {0x200, false}, {0x110, true}};
    for (const auto& row : rows) {
        RecordHeader h;
        // The flags are read as a 32-bit number at byte 61 of the record header.
        h.SetU32(61, row.flags);
        EXPECT_EQ(DataBuffer::IsRecordInvalid(h), row.invalid) << std::hex << row.flags;
    }
}

TEST_F(BufferFixtures, Durations)
{
    // 400 lines to 1000 Hz: 0.4 s per block; 4 averages with 50 % overlap.
    auto item = Definition(Spectrum, [](MeasParams& p) {
        p.SetP32(p.LinesOffset(), 400);
        p.SetPF32(p.FMaxOffset(), 1000.0f);
        *p.GetAveragesPtr() = 4;
        p.SetP8(p.OverlapOffset(), 50);
    });
    auto buffer = DataBuffer::CreateDataBuffer(item.get());
    const double d = buffer->GetBlockDuration();
    ASSERT_GT(d, 0.0);
    // The first block counts in full and each of the three others adds only its new half. With d =
    // 0.4 s this is 0.4 + 3 * 0.2 = 1.0 s.
    EXPECT_DOUBLE_EQ(buffer->GetMeasurementDuration(true), d * 0.5 * 3 + d);
    // Without overlap the four blocks follow one another: 4 * 0.4 = 1.6 s.
    EXPECT_DOUBLE_EQ(buffer->GetMeasurementDuration(false), 4 * d);
    // The overlap is given in percent: at 25 the next block starts after 0.75 * 0.4 = 0.3 s.
    EXPECT_DOUBLE_EQ(buffer->GetBlockAdvance(25), d * 0.75);

    // A stored average count of 0 counts as one block.
    auto none = Definition(Spectrum, [](MeasParams& p) { *p.GetAveragesPtr() = 0; });
    auto single = DataBuffer::CreateDataBuffer(none.get());
    EXPECT_DOUBLE_EQ(single->GetMeasurementDuration(true), single->GetBlockDuration());

    // The type-23 buffer answers with its spectrum part: 6400 lines to 1600 Hz.
    auto tharn = Definition(Tharn);
    auto tharnBuffer = DataBuffer::CreateDataBuffer(tharn.get());
    // 6400 lines / 1600 Hz = 4 s.
    EXPECT_DOUBLE_EQ(tharnBuffer->GetBlockDuration(), 4.0);
}

TEST_F(BufferFixtures, TrendKeepsTheNewestWhenFull)
{
    auto item = Definition(Stat);
    auto buffer = Opened(*item);
    auto* stat = dynamic_cast<DataBufferStatic*>(buffer.get());
    ASSERT_TRUE(buffer->SelectRecord(0));
    // Room for 1000 points, of which the newest 100 are kept when the series is full.
    buffer->AttachTrendSeries(1000, 100, true);
    TrendSeries* t = buffer->GetTrendSeries(1);
    for (int i = 0; i < 1000; ++i) {
        // Only the value is changed by hand. The time of each point still comes from the header of
        // the selected record, so all the points share one time.
        stat->Value = i;
        buffer->AppendToTrend();
    }
    // Exactly full, and nothing has been dropped yet.
    EXPECT_EQ(t->PointCount, 1000u);
    stat->Value = 1000;
    buffer->AppendToTrend();
    // The 1001st point makes room first: the values 900 to 999 stay and 1000 is added behind them,
    // which gives 101 points.
    ASSERT_EQ(t->PointCount, 101u);
    EXPECT_EQ(t->Channels[0][0], 900.0);
    EXPECT_EQ(t->Channels[0][100], 1000.0);
    // The minimum must be worked out again from the points that are left. The 0 it held before
    // belongs to a dropped point.
    EXPECT_EQ(t->ChannelMin[0], 900.0);
    EXPECT_EQ(t->ChannelMax[0], 1000.0);
    EXPECT_EQ(t->LastIndex, 100u);

    // The relative times count from the program's start.
    const FILETIME start = GetProgramStartTime();
    EXPECT_EQ(FileTimeToTicks(t->BaseTime), FileTimeToTicks(start));
    const double expected =
        double(int64_t(FileTimeToTicks(buffer->CurrentHeader().GetTime()) - FileTimeToTicks(start))) / 1e7;
    EXPECT_DOUBLE_EQ(t->RelativeTimes[100], expected);

    // Series 2 holds every record in time order.
    buffer->FillTrend();
    // Two points, one for each stored record. The 1001 values appended above went into series 1
    // and do not show here.
    ASSERT_EQ(buffer->GetTrendPointCount(), 2u);
    EXPECT_EQ(buffer->GetTrendChannel(0)[0], 2.5);
    EXPECT_EQ(buffer->GetTrendChannel(0)[1], 1.5);
    // This kind has one trend channel and no speeds, so asking for more gives null, not an empty
    // array.
    EXPECT_EQ(buffer->GetTrendChannel(1), nullptr);
    EXPECT_EQ(buffer->GetTrendSpeeds(), nullptr);
    EXPECT_EQ(buffer->GetTrendHeader(), "date/time;Y[" + item->GetParams().GetUnit().FillSymbol() + "]");
}

TEST_F(BufferFixtures, TriggerAndSummary)
{
    // Mode 1 passes at or below the threshold, mode 2 asks for a value above it, and mode 0 lets
    // every value through.
    TriggerCondition below{1, 100.0};
    TriggerCondition above{2, 100.0};
    TriggerCondition off{0, 0.0};
    auto speed = Definition(Speed);
    auto buffer = Opened(*speed);
    EXPECT_TRUE(buffer->TestTrigger()); // none set
    ASSERT_TRUE(buffer->SetTrigger(&below));
    // With a trigger set, a buffer without a selected record never passes, although there was no
    // objection while no trigger was set.
    EXPECT_FALSE(buffer->TestTrigger()); // nothing selected
    ASSERT_TRUE(buffer->SelectRecord(0));
    // Bit 0x80 on a speed: the standing machine's 0 is tested, not 1234.
    EXPECT_TRUE(buffer->TestTrigger());
    buffer->SetTrigger(&above);
    EXPECT_FALSE(buffer->TestTrigger());
    buffer->SetTrigger(&off);
    EXPECT_TRUE(buffer->TestTrigger());

    // Amplitude and phase: the invalid first record never triggers.
    auto aps = Definition(Aps);
    auto apsBuffer = Opened(*aps);
    TriggerCondition low{1, 2.5};
    apsBuffer->SetTrigger(&low);
    ASSERT_TRUE(apsBuffer->SelectRecord(0));
    EXPECT_FALSE(apsBuffer->TestTrigger());
    ASSERT_TRUE(apsBuffer->SelectRecord(1));
    EXPECT_FALSE(apsBuffer->TestTrigger()); // 3.0 is above 2.5
    // Takes effect without another SetTrigger, since the buffer keeps the pointer. The condition
    // must therefore live as long as the buffer uses it. 3.0 against 3.0 also shows that mode 1
    // includes the threshold.
    low.Threshold = 3.0;
    EXPECT_TRUE(apsBuffer->TestTrigger());

    // The summary of an entry goes into the definition's state.
    apsBuffer->StoreSummaryOf(apsBuffer->Index().Entries[0]);
    const MeasSetup setup = aps->GetSetup();
    EXPECT_EQ(setup.U8(MeasSetup::kState + 4), 3);
    // The eight bytes at offset 4 of the record header are copied as they are.
    EXPECT_EQ(setup.U64(MeasSetup::kState + 5), apsBuffer->Index().Entries[0].Header.U64(4));
    EXPECT_EQ(setup.F64(MeasSetup::kState + 21), 2.0);
    EXPECT_EQ(setup.F64(MeasSetup::kState + 29), 60.0);
    // The three summary values lie 8 bytes apart, at 21, 29 and 37. A kind with only two values
    // must fill the third with kNoValue, so that nothing older stays there.
    EXPECT_EQ(setup.F64(MeasSetup::kState + 37), kNoValue);
    EXPECT_EQ(aps->GetLastRecordFlags(), 0x1u);
    // Binary states are never blocked by a threshold, only by the mode.
    auto binary = Definition(Binary);
    auto binaryBuffer = Opened(*binary);
    binaryBuffer->SetTrigger(&above);
    ASSERT_TRUE(binaryBuffer->SelectRecord(0));
    // Compared as a number, state 1 would fail "above 100" and pass "below 100". Both results are
    // the other way round, because only the mode counts.
    EXPECT_TRUE(binaryBuffer->TestTrigger()); // state 1
    binaryBuffer->SetTrigger(&below);
    EXPECT_FALSE(binaryBuffer->TestTrigger());
}

} // namespace
