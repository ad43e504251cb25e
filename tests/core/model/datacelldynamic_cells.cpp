/*
 * Checks the cells that hold spectra and recordings against a database double that keeps its
 * records in maps keyed by cell address. A test stocks the maps, calls a cell, then compares the
 * cell's answer with what the double stored or logged. Counters such as the number of record
 * listings show whether an answer came from the cell's header cache or from the database. Spectrum
 * lines pass through the interface's own packing both ways, so the copy test covers that path too.
 * The first tests pin the byte layout of headers and the defaults of the cell kinds, which the
 * later ones take for granted.
 */
#include "model/DataCellDynamic.h"

#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/RecordRow.h"
#include "model/DataCellRecord.h"
#include "model/Labels.h"
#include "platform/Paths.h"
#include "settings/UserGlobalSettings.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

// FakeDb whose dynamic records (header, time, stored blob) and recording rows
// live in memory; the record writers and readers of the database interface
// pack and unpack the items.
class DynFakeDb : public FakeDb
{
public:
    struct Stored
    {
        // Id, time and header travel together here because listing hands out just this part; the
        // blob leaves the store through ReadDynRecord alone.
        DynRecordEntry entry;
        std::vector<unsigned char> blob;
        int form = 0;
    };

    // Hands out a new[] array that the caller must release with delete[]. An empty cell is a
    // success with a null array and a count of 0. No time range comes in, so a caller that wants a
    // range has to cut the full list itself.
    bool ListDynRecords(CDataCell* cell, DynRecordEntry*& entries, int& count, I_InfoWnd*, double, double) override
    {
        // Counted before the empty check, so a listing that finds no records still shows up in the
        // tests on cache use.
        ++Lists;
        entries = nullptr;
        count = 0;
        const std::vector<Stored>& list = Records[cell];
        if (list.empty())
            return true;
        entries = new DynRecordEntry[list.size()];
        for (size_t i = 0; i < list.size(); ++i)
            entries[i] = list[i].entry;
        count = int(list.size());
        return true;
    }
    // An id below 1 asks for a new record: the next number is taken and written back through
    // recordId, so the caller learns it. A known id is replaced in place and keeps its position;
    // an id of 1 or more that isn't in the list is appended under that id.
    bool SaveDynRecord(CDataCell* cell, int& recordId, const FILETIME& time, const DynRecordHeader& header,
                       const unsigned char* blob, int blobLength, int form) override
    {
        Stored s;
        if (recordId < 1)
            recordId = NextRecordId++;
        s.entry.Id = recordId;
        s.entry.Time = FileTimeToTimestamp(time);
        s.entry.Header = header;
        s.blob.assign(blob, blob + blobLength);
        s.form = form;
        std::vector<Stored>& list = Records[cell];
        for (Stored& old : list) {
            if (old.entry.Id == recordId) {
                old = s;
                return true;
            }
        }
        list.push_back(s);
        return true;
    }
    // Data and length are cleared before the search, so after an unknown id the caller has nothing
    // to free. Time, header and form are then left as they came in.
    bool ReadDynRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                       unsigned char*& data, int& dataLength, int& form) override
    {
        data = nullptr;
        dataLength = 0;
        for (const Stored& s : Records[cell]) {
            if (s.entry.Id != recordId)
                continue;
            time = TimestampToFileTime(s.entry.Time);
            header = s.entry.Header;
            // The buffer comes from malloc, so the receiver must release it with free, not
            // delete[]. Asking for at least one byte avoids malloc(0), which may return null and
            // make an empty blob look like a failed allocation.
            data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(s.blob.size(), 1)));
            std::copy(s.blob.begin(), s.blob.end(), data);
            dataLength = int(s.blob.size());
            form = s.form;
            return true;
        }
        return false;
    }
    bool CountDynRecords(CDataCell* cell, int& count) override
    {
        count = int(Records[cell].size());
        return true;
    }
    bool DeleteDynRecordsByIds(CDataCell* cell, const int* ids, int count, I_InfoWnd*, double, double) override
    {
        // Keeps the ids of the latest call only, as passed, so a test can tell a delete-everything
        // request from a list of single ids.
        DeletedIds.assign(ids, ids + count);
        std::vector<Stored>& list = Records[cell];
        // A lone -1 stands for all records of the cell. Mixed with other ids it has no such
        // meaning and is simply looked up like them. After the clear, the loop below runs once on
        // an empty list.
        if (count == 1 && ids[0] == -1)
            list.clear();
        for (int i = 0; i < count; ++i)
            std::erase_if(list, [id = ids[i]](const Stored& s) { return s.entry.Id == id; });
        return true;
    }
    // Logs the call and leaves the stored entry alone. A severity changed through this call can
    // therefore be seen afterwards in the cell's cache but not in Records.
    bool UpdateDynRecordParams(CDataCell*, int recordId, const DynRecordHeader& header, const FILETIME*) override
    {
        Updates.push_back({recordId, header.MaxSeverityId});
        return true;
    }
    bool GetCellModified(CDataCell*, SYSTEMTIME& modified) override
    {
        // Reports failure until a test sets HaveModified, so tests that don't deal with changed
        // cells need not supply a time.
        if (!HaveModified)
            return false;
        modified = StoredModified;
        return true;
    }
    // Keeps the number of labels, not their content, and in a different map from the one the
    // reader uses. What a test finds in SavedLabels was therefore written by the cell under test.
    bool SaveDynRecordLabels(CDataCell* cell, int recordId, const Labels& labels) override
    {
        SavedLabels[{cell, recordId}] = labels.vLabels.GetCount();
        return true;
    }
    bool ReadDynRecordLabels(CDataCell* cell, int recordId, Labels& labels) override
    {
        auto it = LabelCounts.find({cell, recordId});
        // The end check sits in the loop condition, so a record without an entry adds no labels
        // and still succeeds. Labels are appended; whatever the caller's object already holds
        // stays.
        for (int i = 0; it != LabelCounts.end() && i < it->second; ++i)
            labels.vLabels.AddNew();
        return true;
    }

    bool ListRecordRows(CDataCell* cell, RecordRow*& rows, int& count) override
    {
        const std::vector<RecordRow>& list = RecordRows[cell];
        rows = list.empty() ? nullptr : new RecordRow[list.size()];
        // For an empty list the target is null, which is fine because an empty range writes
        // nothing. Otherwise the caller owns the new[] array.
        std::copy(list.begin(), list.end(), rows);
        count = int(list.size());
        return true;
    }
    // Writes no files; it notes the folder so that a test can check where the cell wanted the
    // parts and whether the folder is gone afterwards.
    bool ReadRecordParts(CDataCell*, const RecordRow&, const QString& folder) override
    {
        PartFolders.push_back(folder);
        return true;
    }
    bool StoreRecord(CDataCell* cell, RecordRow& row, const QString&) override
    {
        // The ID is logged as it arrives and no new one is assigned. Two rows arriving with ID 0
        // both end up in the list with ID 0.
        StoredRowIds.push_back(row.ID);
        RecordRows[cell].push_back(row);
        return true;
    }
    bool DeleteRecordRow(CDataCell* cell, const std::vector<RecordRow>& rows, I_InfoWnd*, double, double) override
    {
        std::vector<RecordRow>& list = RecordRows[cell];
        // Matches by ID, so rows sharing an ID are removed together.
        for (const RecordRow& row : rows)
            std::erase_if(list, [&row](const RecordRow& r) { return r.ID == row.ID; });
        return true;
    }

    // A stored spectrum of two lines (1.0 and 2.0, status 0 and 1), raw.
    void AddSpectrum(CDataCell* cell, int id, TimeValue time, int severity = 0)
    {
        const ValueItem lines[] = {{1.0f, 0}, {2.0f, 1}};
        const std::vector<std::uint8_t> raw = ValueItemsToRaw(lines, 2);
        Stored s;
        s.entry.Id = id;
        s.entry.Time = TimeValueToTimestamp(time);
        // Counts lines, not bytes: Lines uses this number as the length of the unpacked array, so
        // it must match the two items above.
        s.entry.Header.DataLength = 2;
        s.entry.Header.MaxSeverityId = severity;
        // A failed ASSERT returns from this helper only. The record is then not added, and the
        // calling test carries on with a failure recorded.
        ASSERT_TRUE(PackBlob(raw.data(), std::uint32_t(raw.size()), s.blob));
        s.form = kDynFormRaw;
        Records[cell].push_back(s);
    }
    // The lines of a stored spectrum, through the interface's reader.
    std::vector<ValueItem> Lines(CDataCell* cell, int recordId)
    {
        FILETIME time;
        DynRecordHeader header;
        ValueItem* lines = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. If the read leaves the pointer null, the result is an empty vector.
        EXPECT_TRUE(ReadSpectrumRecord(cell, recordId, time, header, lines));
        std::unique_ptr<ValueItem[]> owned(lines);
        return lines ? std::vector<ValueItem>(lines, lines + header.DataLength) : std::vector<ValueItem>();
    }

    // Keyed by address rather than by ID, so two cells with the same default ID keep separate
    // records.
    std::map<const CDataCell*, std::vector<Stored>> Records;
    std::map<std::pair<const CDataCell*, int>, int> LabelCounts;
    std::map<std::pair<const CDataCell*, int>, int> SavedLabels;
    std::vector<std::pair<int, int>> Updates;
    std::vector<int> DeletedIds;
    std::map<const CDataCell*, std::vector<RecordRow>> RecordRows;
    std::vector<QString> PartFolders;
    std::vector<int> StoredRowIds;
    // Starts well above the ids the tests hand out themselves (up to 250), so a newly assigned id
    // can't replace a stocked record.
    int NextRecordId = 1000;
    int Lists = 0;
    bool HaveModified = false;
    SYSTEMTIME StoredModified;
};

// Pins the stored header byte by byte. The parts add up to 84 bytes: 8 + 16 + 4 + 8 + 16 + 8 + 8 +
// 16. DataStep, an 8-byte double, starts at offset 28, so the fields are packed without alignment
// padding.
TEST(DynRecordHeaderLayout, SampleHeaderHasExactBytes)
{
    DynRecordHeader h;
    h.Type = 1;
    h.DataLength = 1600;
    h.Min1 = 1.0f;
    h.Max1 = -2.0f;
    h.FirstLineFreq = 0.5f;
    h.DataStep = 1.0;
    h.Block[0] = 0xAA;
    h.Avg = 4;
    h.FFTWindow = 2;
    h.Speed_Hz = 25.0;
    h.DC_A = 0.25f;
    h.DC_B = -1.0f;
    h.Instrument = 7;
    h.MaxSeverityId = -1;
    // Numbers are little-endian: 1600 is 0x0640 and appears as 40 06 00 00. Min2 and Max2 were
    // never set above, so their zero bytes also check the defaults of a new header.
    const QByteArray expected = QByteArray::fromHex(
        "01000000" "40060000"                       // Type, DataLength
        "0000803f" "00000000" "000000c0" "00000000" // Min1, Min2, Max1, Max2
        "0000003f"                                  // FirstLineFreq
        "000000000000f03f"                          // DataStep
        "aa000000000000000000000000000000"          // 16-byte block
        "04000000" "02000000"                       // Avg, FFTWindow
        "0000000000003940"                          // Speed_Hz
        "0000803e" "000080bf" "07000000" "ffffffff"); // DC_A, DC_B, Instrument, MaxSeverityId
    ASSERT_EQ(expected.size(), DynRecordHeader::kStoredSize);
    EXPECT_EQ(h.ToBytes().toHex(), expected.toHex());
    DynRecordHeader back;
    ASSERT_TRUE(back.FromBytes(expected));
    EXPECT_EQ(back.ToBytes(), expected);
    // One byte too many must be refused; the length has to match exactly.
    EXPECT_FALSE(back.FromBytes(expected + '\0'));
}

// The id takes bytes 0 to 3 and the time 4 to 19, so the header starts at 20. MaxSeverityId is at
// offset 80 of the header, hence byte 100. The fraction 5000000 is 0x4C4B40, whose low byte 0x40
// lands at 16.
TEST(DynRecordHeaderLayout, EntryIsIdTimeAndHeader)
{
    DynRecordEntry e;
    e.Id = 0x01020304;
    e.Time.year = 2024;
    e.Time.fraction = 5000000;
    e.Header.MaxSeverityId = 9;
    unsigned char bytes[DynRecordEntry::kStoredSize] = {};
    e.WriteTo(bytes);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[4], 0xE8); // 2024 = 0x07E8
    EXPECT_EQ(bytes[16], 0x40);
    EXPECT_EQ(bytes[100], 9);
    const DynRecordEntry back = DynRecordEntry::ReadFrom(bytes);
    EXPECT_EQ(back.Id, e.Id);
    EXPECT_EQ(back.Time.fraction, 5000000u);
    EXPECT_EQ(back.Header.MaxSeverityId, 9);
}

// Reads the defaults of a new spectrum cell at fixed byte offsets of the definition block. Moving
// a field would change the stored form even if the getters of the cell still agreed.
TEST(DynamicKinds, SpectrumStoredForm)
{
    DynFakeDb db;
    CDataCellSpec cell(&db, nullptr);
    CellMeasDef def;
    ASSERT_TRUE(cell.GetMeasConditions(def));
    EXPECT_EQ(def.kind, 7);
    EXPECT_EQ(def.GetIntAt(0), 0);
    EXPECT_EQ(def.GetIntAt(4), 1);
    EXPECT_EQ(def.GetIntAt(8), 1);
    EXPECT_FLOAT_EQ(def.GetFloatAt(12), 0.0f);
    EXPECT_EQ(def.GetIntAt(16), 1600);
    EXPECT_FLOAT_EQ(def.GetFloatAt(20), 10.0f);
    EXPECT_FLOAT_EQ(def.GetFloatAt(24), 1600.0f);
    EXPECT_TRUE(def.GetUnitAt(28).IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    EXPECT_EQ(def.GetIntAt(64), 2);
}

struct DynKindCase
{
    // The name goes into the failure trace; without it a failed check in the loop wouldn't tell
    // which row it belongs to.
    const char* name;
    std::function<CDataCell*(I_Db*)> make;
    int kind;
    bool hasLength;
    // Compared even when hasLength is false: a kind without a length must answer 0, not some
    // leftover number. The same goes for fmin.
    float length;
    bool hasFmin;
    float fmin;
    int averages;
    UnitDesc unit;
};

TEST(DynamicKinds, DefaultsAndParameters)
{
    DynFakeDb db;
    const std::vector<DynKindCase> cases = {
        {"envelope spectrum", [](I_Db* d) { return new CDataCellEnvSpec(d, nullptr); }, 8, false, 0.0f, false,
         0.0f, 1, {UR_G, UP_None}},
        {"time", [](I_Db* d) { return new CDataCellTime(d, nullptr); }, 9, true, 1.0f, true, 10.0f, 1,
         {UR_G, UP_None}},
        {"orbit", [](I_Db* d) { return new CDataCellOrbit(d, nullptr); }, 12, true, 1.0f, false, 0.0f, 1,
         {UR_Meter, UP_Micro}},
        {"order", [](I_Db* d) { return new CDataCellOrder(d, nullptr); }, 13, false, 0.0f, false, 0.0f, 1,
         {UR_MeterPerSec, UP_Milli}},
        {"kryl", [](I_Db* d) { return new CDataCellKRYL(d, nullptr); }, 15, true, 4.0f, true, 500.0f, 0,
         {UR_G, UP_None}},
        {"recording", [](I_Db* d) { return new CDataCellRecord(d, nullptr); }, 16, true, 20.0f, false, 0.0f, 0,
         EmptyUnitDesc()},
    };
    for (const DynKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory returns a bare pointer from new; the test owns it from here, so each cell is
        // gone before the next row starts.
        std::unique_ptr<CDataCell> cell(c.make(&db));
        EXPECT_EQ(cell->GetKind(), c.kind);
        EXPECT_EQ(cell->HasLength(), c.hasLength);
        EXPECT_FLOAT_EQ(cell->GetLength(), c.length);
        EXPECT_EQ(cell->HasFmin(), c.hasFmin);
        EXPECT_FLOAT_EQ(cell->GetFmin(), c.fmin);
        EXPECT_EQ(cell->GetAverages(), c.averages);
        UnitDesc unit;
        EXPECT_TRUE(cell->GetUnit(unit, 0).IsEqual(c.unit));
        EXPECT_TRUE(cell->GetParamText().isEmpty());
    }
    CDataCellKRYL kryl(&db, nullptr);
    EXPECT_FLOAT_EQ(kryl.GetKRYLSampleRate(), 1024.0f);
    CDataCellOrder order(&db, nullptr);
    EXPECT_EQ(order.GetOrders(), 4);
}

TEST(DynamicKinds, RecordingInputFlags)
{
    DynFakeDb db;
    CDataCellRecord cell(&db, nullptr);
    // Starts at a value that is neither answer, so the 1 below proves that the cell wrote it.
    // Index 4 is refused and the flag reads 0 afterwards.
    uint8_t flag = 9;
    EXPECT_TRUE(cell.GetInputFlag(0, true, flag));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(cell.GetInputFlag(0, false, flag));
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(cell.GetInputFlag(4, true, flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(cell.GetRecordSampleRate(), 65536);
}

TEST(DynamicKinds, OrderDetectorFallsBackToUserSetting)
{
    DynFakeDb db;
    cUserGlobalSettings& settings = GetUserSettings();
    // The settings object is shared by the whole process, so the old detector has to be put back.
    // EXPECT doesn't leave the test on failure, which means the last line still runs.
    const int saved = settings.DetectType;
    settings.DetectType = 3;
    CDataCellOrder cell(&db, nullptr);
    EXPECT_EQ(cell.GetDefaultDetectType(), 3);
    settings.DetectType = saved;
}

class HeaderCache : public ::testing::Test
{
protected:
    HeaderCache() : cell(&db, nullptr), other(&db, nullptr)
    {
        cell.ID = 21;
        other.ID = 22;
    }

    // Declared before the cells because they receive its address in the constructor, and members
    // are destroyed in reverse order, so the database outlives both cells.
    DynFakeDb db;
    CDataCellSpec cell;
    CDataCellSpec other;
};

// Adding to a cache that was never loaded fails and doesn't trigger a load. After loading 10
// records the array is exactly full, so the eleventh makes it grow by 50, from 10 to 60.
TEST_F(HeaderCache, UpsertNeedsLoadedCacheAndGrowsBy50)
{
    DynRecordEntry entry;
    entry.Id = 99;
    EXPECT_FALSE(cell.UpsertCachedHeader(entry));
    EXPECT_EQ(db.Lists, 0);

    for (int id = 1; id <= 10; ++id)
        db.AddSpectrum(&cell, id, id * 1000.0);
    ASSERT_TRUE(cell.LoadDataCache(nullptr, 0, 100));
    EXPECT_EQ(cell.HeaderCount, 10);
    EXPECT_EQ(cell.HeaderCapacity, 10);
    ASSERT_TRUE(cell.UpsertCachedHeader(entry));
    EXPECT_EQ(cell.HeaderCount, 11);
    EXPECT_EQ(cell.HeaderCapacity, 60);

    // The same id again replaces the cached entry, so the count stays at 11 and the new Avg shows
    // up.
    entry.Header.Avg = 8;
    ASSERT_TRUE(cell.UpsertCachedHeader(entry));
    EXPECT_EQ(cell.HeaderCount, 11);
    DynRecordHeader header;
    ASSERT_TRUE(cell.GetRecordInfo(99, header));
    EXPECT_EQ(header.Avg, 8);
    EXPECT_FALSE(cell.GetRecordInfo(12345, header));
    EXPECT_EQ(db.Lists, 1);
    // The database still holds 10 records, so an answer of 11 can only come from the cache.
    int count = 0;
    ASSERT_TRUE(cell.GetDataCount(count));
    EXPECT_EQ(count, 11);
}

TEST_F(HeaderCache, RangedLoadKeepsTheRangeAndIsNotReadyForWholeLists)
{
    for (int id = 1; id <= 5; ++id)
        db.AddSpectrum(&cell, id, id * 1000.0);
    EXPECT_FALSE(cell.IsHeaderCacheReady());
    // Both ends inclusive.
    const RecordTimeRange range{2000.0, 4000.0};
    // Of the times 1000 to 5000, the range keeps 2000, 3000 and 4000, which are ids 2 to 4. The
    // cache then holds part of the list and must not pass for the whole.
    ASSERT_TRUE(cell.LoadHeaderCache(&range));
    ASSERT_EQ(cell.HeaderCount, 3);
    EXPECT_EQ(cell.Headers[0].Id, 2);
    EXPECT_EQ(cell.Headers[2].Id, 4);
    EXPECT_FALSE(cell.IsHeaderCacheReady());
    EXPECT_EQ(db.Lists, 1);
    // A reader of the whole list loads it again.
    DynRecordEntry* entries = nullptr;
    int count = 0;
    ASSERT_TRUE(cell.GetRecordHeaders(entries, count, nullptr, 0.0, 100.0));
    // The caller owns the returned array, apart from the cell's cache.
    delete[] entries;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(db.Lists, 2);
    EXPECT_TRUE(cell.IsHeaderCacheReady());
    // The whole list is cached by now, so this load succeeds without another listing.
    ASSERT_TRUE(cell.LoadHeaderCache());
    EXPECT_EQ(db.Lists, 2);
}

TEST_F(HeaderCache, ChangedCellDropsCache)
{
    db.AddSpectrum(&cell, 1, 1000.0);
    ASSERT_TRUE(cell.LoadDataCache(nullptr, 0, 100));
    db.HaveModified = true;
    db.StoredModified = cell.Modified;
    EXPECT_TRUE(cell.IsDataCacheValid());

    FILETIME later;
    SystemTimeToFileTime(cell.Modified, later);
    // FILETIME ticks are 100 ns, so 20000 ticks are 2 ms. SYSTEMTIME resolves whole milliseconds,
    // and a smaller step could vanish in the conversion on the next line.
    later = TicksToFileTime(FileTimeToTicks(later) + 20000); // 2 ms
    FileTimeToSystemTime(later, db.StoredModified);
    // The check has a side effect: on finding a later stored time it also empties the cache, as
    // the next two lines verify.
    EXPECT_FALSE(cell.IsDataCacheValid());
    EXPECT_FALSE(cell.HeadersLoaded);
    EXPECT_EQ(cell.HeaderCount, 0);
}

TEST_F(HeaderCache, SeverityIsWrittenOnlyWhenItChanges)
{
    db.AddSpectrum(&cell, 5, 1000.0, 3);
    EXPECT_TRUE(cell.SetRecordSeverity(5, 3));
    EXPECT_TRUE(db.Updates.empty());
    ASSERT_TRUE(cell.SetRecordSeverity(5, 4));
    ASSERT_EQ(db.Updates.size(), 1u);
    EXPECT_EQ(db.Updates[0], std::make_pair(5, 4));
    // The double didn't change its stored record, which still says 3, so the 4 shows that the cell
    // updated its cached header along with the database.
    DynRecordHeader header;
    ASSERT_TRUE(cell.GetRecordInfo(5, header));
    EXPECT_EQ(header.MaxSeverityId, 4);
    EXPECT_FALSE(cell.SetRecordSeverity(0, 4));
    EXPECT_FALSE(cell.SetRecordSeverity(77, 4));
}

TEST_F(HeaderCache, RecordAtTimeIsFoundInCache)
{
    db.AddSpectrum(&cell, 1, 1500.0);
    EXPECT_TRUE(cell.HasRecordAtTime(TimeValueToFileTime(1500.0)));
    EXPECT_FALSE(cell.HasRecordAtTime(TimeValueToFileTime(1501.0)));
}

// With 250 records the copy commits after 100 and after 200 and opens a new transaction each time.
// That gives 2 commits and 3 begins, counting the test's own. The last 50 records stay in the open
// transaction, which the caller has to end.
TEST_F(HeaderCache, CopyBetweenSpectraCommitsEveryHundredRecords)
{
    for (int id = 1; id <= 250; ++id)
        db.AddSpectrum(&cell, id, id * 1000.0);
    db.LabelCounts[{&cell, 7}] = 2;
    cell.SetSeverityId(4);
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(cell.CopyDataTo(&other, nullptr, 0, 100));
    EXPECT_EQ(db.Commits, 2);
    EXPECT_EQ(db.Begins, 3);
    EXPECT_TRUE(db.IsInTransaction());
    ASSERT_EQ(db.Records[&other].size(), 250u);
    // Index 6 is the seventh record, copied from id 7 at time 7000, the one with two labels.
    const DynFakeDb::Stored& copy = db.Records[&other][6];
    EXPECT_EQ(TimestampToTimeValue(copy.entry.Time), 7000.0);
    const std::vector<ValueItem> lines = db.Lines(&other, copy.entry.Id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].Value, 2.0f);
    EXPECT_EQ(lines[1].Status, 1);
    EXPECT_TRUE(other.DbFlags & kCellFlagHasData);
    // The other 249 records have no labels, and the copy makes no label call for them.
    EXPECT_EQ(db.SavedLabels.size(), 1u);
    EXPECT_EQ((db.SavedLabels[{&other, copy.entry.Id}]), 2);
    EXPECT_EQ(other.GetSeverityId(), 4);

    // A target of another kind is refused before anything is stored.
    CDataCellOrbit orbit(&db, nullptr);
    EXPECT_FALSE(cell.CopyDataTo(&orbit, nullptr, 0, 100));
    EXPECT_TRUE(db.Records[&orbit].empty());
}

TEST_F(HeaderCache, DeleteAllDataDeletesEveryRecord)
{
    db.AddSpectrum(&cell, 1, 1000.0);
    db.AddSpectrum(&cell, 2, 2000.0);
    cell.DbFlags = kCellFlagHasData;
    ASSERT_TRUE(cell.LoadDataCache(nullptr, 0, 100));
    ASSERT_TRUE(cell.DeleteAllData());
    // All records go in one call with the lone id -1, not one id at a time.
    EXPECT_EQ(db.DeletedIds, std::vector<int>{-1});
    EXPECT_TRUE(db.Records[&cell].empty());
    EXPECT_FALSE(cell.DbFlags & kCellFlagHasData);
    EXPECT_FALSE(cell.HeadersLoaded);
    // The cleared has-data bit must reach the database as well, so the cell itself is saved.
    ASSERT_FALSE(db.Saved.empty());
    EXPECT_EQ(db.Saved.back(), &cell);
}

TEST(RecordingCopy, PartsPassThroughPrivateFolder)
{
    DynFakeDb db;
    CDataCellRecord source(&db, nullptr);
    CDataCellRecord target(&db, nullptr);
    source.ID = 31;
    RecordRow row;
    row.ID = 4;
    row.Note = QStringLiteral("run-up");
    db.RecordRows[&source] = {row, row};
    ASSERT_TRUE(source.CopyDataTo(&target, nullptr, 0, 100));
    ASSERT_EQ(db.PartFolders.size(), 2u);
    // Parts are moved through a folder below the private temporary folder, and that folder is
    // removed once the copy is done.
    EXPECT_TRUE(db.PartFolders[0].startsWith(platform::PrivateTempFolder()));
    EXPECT_FALSE(QDir(db.PartFolders[0]).exists());
    // The source rows carry ID 4 but arrive with 0, so the target's copies don't claim the ID of
    // the source recording.
    EXPECT_EQ(db.StoredRowIds, (std::vector<int>{0, 0}));
    EXPECT_EQ(db.RecordRows[&target].size(), 2u);
    // The target's has-data bit is set and saved with the first recording.
    EXPECT_TRUE(target.DbFlags & kCellFlagHasData);
    EXPECT_EQ(db.Saved, std::vector<I_DB_TreeItem*>{&target});

    CDataCellImg image(&db, nullptr);
    EXPECT_FALSE(source.CopyDataTo(&image, nullptr, 0, 100));
}

TEST(RecordingDelete, DeletingEveryRecordingClearsTheHasDataBit)
{
    DynFakeDb db;
    CDataCellRecord cell(&db, nullptr);
    cell.ID = 32;
    cell.DbFlags = kCellFlagHasData;
    RecordRow first;
    first.ID = 4;
    RecordRow second;
    second.ID = 5;
    db.RecordRows[&cell] = {first, second};
    ASSERT_TRUE(cell.DeleteAllData());
    EXPECT_TRUE(db.RecordRows[&cell].empty());
    EXPECT_FALSE(cell.DbFlags & kCellFlagHasData);
    EXPECT_EQ(db.Saved, std::vector<I_DB_TreeItem*>{&cell});

    // Nothing stored and the bit already clear: nothing to save.
    ASSERT_TRUE(cell.DeleteAllData());
    EXPECT_EQ(db.Saved.size(), 1u);
}

} // namespace
