/*
 * Checks how projects, record indexes and reference files are loaded, and how the writers' output
 * reads back. The fixture runs a Python script once, which fills a temporary folder and returns a
 * JSON object with facts about what it made. Its tests open those files by name and compare result
 * codes, entries and positions. They share the folder without writing to it, so they can run in
 * any order. The last test needs no script: it writes a reference and a project info with the
 * library and reads them again.
 */
#include "PythonReader.h"

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/ProjectFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k6200;

namespace {

// The files the independent writer makes, in one folder per test program.
class Fixtures : public ::testing::Test
{
protected:
    // A failure of the script is not noticed here. ScriptResults reports the error stored in
    // s_made; the other fixture tests would fail when they open their files.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_made = new QJsonObject(RunReader({QStringLiteral("make"), s_dir->path()}));
    }
    static void TearDownTestSuite()
    {
        delete s_made;
        delete s_dir;
    }
    QString Path(const QString& name) const { return s_dir->filePath(name); }

    static QTemporaryDir* s_dir;
    static QJsonObject* s_made;
};
QTemporaryDir* Fixtures::s_dir = nullptr;
QJsonObject* Fixtures::s_made = nullptr;

// Sets nothing but the type, so the remaining values are those that MeasParams supplies itself,
// such as the 1600 at offset 13 for Spectrum.
MeasParams TypeParams(uint32_t type)
{
    MeasParams p;
    p.SetType(type);
    return p;
}

} // namespace

TEST_F(Fixtures, ScriptResults)
{
    ASSERT_FALSE(s_made->contains(QStringLiteral("error"))) << s_made->value(QStringLiteral("error")).toString().toStdString();
    struct Row {
        const char* project;
        int result;
        size_t items;
    };
    // Folder name, result code of Load and number of items left afterwards. A script cut inside
    // the size of an item still loads with the 3 items before the cut, while a cut inside an
    // item's content gives code 20 and no items.
    const Row rows[] = {
        {"ok", 0, 3},          {"cut_in_size", 0, 3}, {"empty", 21, 0}, {"v4", 4, 0},
        {"v6", 3, 0},          {"short", 2, 0},       {"cut_in_item", 20, 0}, {"type26", 7, 0},
        {"missing", 26, 0},    {"../ok", 26, 0},
    };
    for (const Row& row : rows) {
        // A new object per row keeps one result from hiding another; loading twice into the same
        // object is checked at the end of the test.
        ProjectAnalyser project;
        const int result = project.Load(s_dir->path(), QString::fromLatin1(row.project));
        EXPECT_EQ(result, row.result) << row.project;
        EXPECT_EQ(project.Items.size(), row.items) << row.project;
        EXPECT_EQ(project.Loaded, row.result == 0 ? 1 : 0) << row.project;
    }
    ProjectAnalyser ok;
    ASSERT_EQ(ok.Load(s_dir->path(), QStringLiteral("ok")), 0);
    EXPECT_EQ(ok.GetScriptPath(), s_dir->path() + QStringLiteral("/ok/script"));
    EXPECT_EQ(ok.Items[0]->GetName(), QStringLiteral("root"));
    EXPECT_EQ(ok.Items[2]->GetLevel(), 3u);
    EXPECT_EQ(ok.Items[2]->MakeName(), QByteArray("003_stat_ch:2_B:0-0_NS:0_mm/s"));
    // A failed load leaves nothing of an earlier one.
    EXPECT_EQ(ok.Load(s_dir->path(), QStringLiteral("type26")), 7);
    EXPECT_TRUE(ok.Items.empty());
    EXPECT_TRUE(ok.Name.isEmpty());
}

TEST_F(Fixtures, RecordIndexSortsByTime)
{
    const std::array<uint8_t, RecordIndexEntry::kChannelBlockSize> noChannels{};
    StreamFile file;
    ASSERT_TRUE(file.OpenRead(DataFilePath(3, s_dir->path())));
    RecordIndex index;
    ASSERT_TRUE(LoadRecordIndex(file, TypeParams(Stat), noChannels, 3, index));
    ASSERT_EQ(index.Entries.size(), 3u);
    // A double holds whole numbers exactly only up to 2^53, so larger tick counts from the script
    // must be ones a double can represent. The step of one tick is added below in integers, where
    // it cannot be rounded away.
    const uint64_t nine = uint64_t(s_made->value(QStringLiteral("ticks_9")).toDouble());
    const uint64_t ten = uint64_t(s_made->value(QStringLiteral("ticks_10")).toDouble());
    EXPECT_EQ(index.Entries[0].Header.U64(4), nine);
    EXPECT_EQ(index.Entries[1].Header.U64(4), nine + 1);
    EXPECT_EQ(index.Entries[2].Header.U64(4), ten);
    EXPECT_EQ(index.Entries[2].InlineValue(0), 1.5);
    // The latest record is the first one in the file, so the order of the entries comes from their
    // times and not from their positions.
    EXPECT_EQ(index.Entries[2].Position, 0);
    EXPECT_EQ(index.Entries[2].Params.GetType(), 1u); // the definition's copy
    EXPECT_EQ(index.Selected, -1);

    // Spectra: the data block is skipped; a record of another item ends the index.
    StreamFile spectra;
    ASSERT_TRUE(spectra.OpenRead(DataFilePath(4, s_dir->path())));
    // The fill byte marks the caller's block: an entry that shows 0x5A took its channels from here
    // and not from the file.
    std::array<uint8_t, RecordIndexEntry::kChannelBlockSize> channels{};
    channels.fill(0x5A);
    // The result is false, yet the two entries read before the foreign record stay usable. The
    // three entries of the previous load are gone.
    EXPECT_FALSE(LoadRecordIndex(spectra, TypeParams(Spectrum), channels, 4, index));
    ASSERT_EQ(index.Entries.size(), 2u);
    // Both references point into the index and end with the next load into it, which drops these
    // entries.
    const RecordIndexEntry& first = index.Entries[0];
    EXPECT_EQ(first.Params.P32(13), 400u); // from the record
    EXPECT_EQ(first.Channels[8], 1);       // powered, from the record's channel record
    // The header of 131 bytes is followed by 96 and 54 bytes of further records, so the data
    // starts at 281. Its 40 bytes put the second record at 321, which has no such additions and so
    // has its data at 452.
    EXPECT_EQ(first.DataPosition(), 131 + 96 + 54);
    const RecordIndexEntry& second = index.Entries[1];
    EXPECT_EQ(second.Position, 131 + 96 + 54 + 40);
    EXPECT_EQ(second.Params.P32(13), 1600u); // the definition's, not the previous record's
    EXPECT_EQ(second.Channels[8], 0x5A);
    EXPECT_EQ(second.DataPosition(), second.Position + 131);

    StreamFile empty;
    ASSERT_TRUE(empty.OpenRead(DataFilePath(5, s_dir->path())));
    EXPECT_TRUE(LoadRecordIndex(empty, TypeParams(Stat), noChannels, 5, index));
    EXPECT_TRUE(index.Entries.empty());
    EXPECT_EQ(DataFilePath(5, QStringLiteral("d")), QStringLiteral("d/Data_00005.bin"));
    // The number is padded to five digits but never cut, and an empty folder adds no leading
    // slash.
    EXPECT_EQ(RefFilePath(123456, QString()), QStringLiteral("Ref_123456.bin"));
}

TEST_F(Fixtures, RefusedReferences)
{
    const MeasParams spectrumParams = TypeParams(Spectrum);
    StreamFile speed;
    ASSERT_TRUE(speed.OpenRead(s_dir->filePath(QStringLiteral("Ref_speed.bin"))));
    ReferenceValue value;
    EXPECT_FALSE(value.Read(speed, &spectrumParams));

    // 2^31 values claimed in 200 bytes: refused before anything is allocated.
    StreamFile huge;
    ASSERT_TRUE(huge.OpenRead(s_dir->filePath(QStringLiteral("Ref_huge.bin"))));
    ReferenceSpectrum spectrum;
    EXPECT_FALSE(spectrum.Read(huge, &spectrumParams));
    EXPECT_TRUE(spectrum.Values.empty());
    // Clearing a vector keeps its memory, so only a capacity of 0 proves that nothing was
    // allocated.
    EXPECT_EQ(spectrum.Values.capacity(), 0u);
}

TEST(AnalyserReferences, WrittenAndReadBack)
{
    QTemporaryDir dir;
    MeasParams spectrumParams;
    spectrumParams.SetType(Spectrum);
    spectrumParams.SetP32(13, 3); // 4 values
    const FILETIME time = TicksToFileTime(133594596000000000ULL);
    const std::vector<double> values{2.0, -1.0, 7.5, 0.25};
    {
        // The inner scope ends this stream before the same file is opened for reading.
        StreamFile f;
        ASSERT_TRUE(f.OpenWrite(RefFilePath(7, dir.path())));
        ASSERT_TRUE(WriteReferenceSpectrum(f, values, time, 24.5, &spectrumParams));
        EXPECT_FALSE(WriteReferenceSpectrum(f, {1.0}, time, 24.5, &spectrumParams)); // too few values
        EXPECT_FALSE(WriteReferenceValue(f, time, 1, 1, nullptr));
    }
    StreamFile f;
    ASSERT_TRUE(f.OpenRead(RefFilePath(7, dir.path())));
    // Header 131, parameters 96 and four doubles of 8 bytes make 259, so the two refused writes
    // added nothing.
    EXPECT_EQ(f.Size(), 131 + 96 + 32);
    ReferenceSpectrum back;
    ASSERT_TRUE(back.Read(f, nullptr));
    EXPECT_EQ(back.Values, values);
    EXPECT_EQ(back.Min, -1.0);
    EXPECT_EQ(back.Max, 7.5);
    EXPECT_EQ(back.Header.GetItemNumber(), 0u);
    EXPECT_EQ(back.Header.U64(12), 133594596000000000ULL);
    EXPECT_EQ(back.Header.GetSpeed(), 24.5);

    // More values claimed than the file holds: refused.
    QByteArray bytes(131 + 96 + 32, '\0');
    f.Rewind();
    ASSERT_TRUE(f.Read(bytes.data(), uint32_t(bytes.size())));
    // Offset 53 of the header holds the number of values. Five would need 40 bytes where 32 are
    // left.
    PutU32(reinterpret_cast<uint8_t*>(bytes.data()) + 53, 5);
    StreamMem mem(bytes.data(), uint32_t(bytes.size()));
    EXPECT_FALSE(back.Read(mem, nullptr));
    EXPECT_TRUE(back.Values.empty());

    MeasParams stat;
    std::vector<uint8_t> block(400);
    StreamMem out(block.data(), 400);
    ASSERT_TRUE(WriteReferenceValue(out, time, 0, 3.25, &stat));
    StreamMem in(block.data(), uint32_t(out.Tell()));
    ReferenceValue ref;
    ASSERT_TRUE(ref.Read(in, nullptr));
    uint8_t v[8];
    // Read leaves the stream directly before the measured value, so the caller fetches the double
    // itself.
    ASSERT_TRUE(in.Read(v, 8));
    EXPECT_EQ(GetF64(v), 3.25);

    ProjectInfo info;
    info.SetU64(9, 99);
    StreamMem infoOut(block.data(), 400);
    ASSERT_TRUE(WriteProjectInfo(infoOut, info));
    EXPECT_EQ(infoOut.Tell(), 8 + 17);
    StreamMem infoIn(block.data(), 25);
    ProjectInfo read;
    ASSERT_TRUE(ReadProjectInfo(infoIn, read));
    EXPECT_EQ(FileTimeToTicks(read.GetTime()), 99u);
}
