/*
 * Checks the cells that hold single values over time, using a database double that keeps packed
 * value blocks in memory per cell address. Value lists go in and out through the interface's own
 * block code, while the double only lists, reads, stores and deletes blocks. Counters show how
 * often the cell went to the database, and switches make reads or saves fail on demand. The early
 * tests pin the stored bytes and the defaults of the cell kinds. The fixture tests then cover the
 * time filter, copying, deleting, reading in blocks and turning graph marks into labels.
 */
#include "model/DataCellStatic.h"

#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/Labels.h"
#include "common/NumberText.h"
#include "settings/UserGlobalSettings.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

// The largest double marks an absent value; negated, it serves as the open lower end of a time
// filter.
constexpr double kNoValue = std::numeric_limits<double>::max();

// FakeDb whose static value blocks live in memory, one list of blocks per
// cell; the value lists go through the database interface's own block code.
class StatFakeDb : public FakeDb
{
public:
    struct Block
    {
        // The info carries the block's Id, by which blocks are found again, and its Size, which
        // says how many bytes of data to copy on a save.
        StatBlockInfo info;
        std::vector<unsigned char> data;
    };

    // The read is counted before the failure switch is looked at, so a failed attempt counts too.
    // Both outputs are cleared first, which leaves the caller a null array and 0 on failure as
    // well as for an empty cell. Otherwise the caller owns the new[] array.
    bool ListStatBlocks(CDataCell* cell, StatBlockInfo*& blocks, int& count) override
    {
        ++Reads;
        blocks = nullptr;
        count = 0;
        if (FailRead)
            return false;
        const std::vector<Block>& list = Blocks[cell];
        if (list.empty())
            return true;
        blocks = new StatBlockInfo[list.size()];
        for (size_t i = 0; i < list.size(); ++i)
            blocks[i] = list[i].info;
        count = int(list.size());
        return true;
    }
    // The block goes in as a key and comes out filled: only its Id is used for the search, then
    // the stored info overwrites it. The data is a malloc buffer that the receiver must free.
    bool ReadStatBlock(CDataCell* cell, StatBlockInfo& block, unsigned char*& data) override
    {
        data = nullptr;
        if (block.Id == UnreadableBlockId)
            return false;
        for (const Block& stored : Blocks[cell]) {
            if (stored.info.Id != block.Id)
                continue;
            block = stored.info;
            // At least one byte is requested, so an empty block still yields a pointer that isn't
            // null.
            data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(stored.data.size(), 1)));
            std::copy(stored.data.begin(), stored.data.end(), data);
            return true;
        }
        return false;
    }
    // A positive Id that is already stored replaces that block in place. Anything else, including
    // a positive Id not found in the list, is appended under the next free number, so the Id
    // passed in isn't kept for new blocks.
    bool StoreStatBlock(CDataCell* cell, const StatBlockInfo& block, const unsigned char* data) override
    {
        ++Saves;
        // The switch is tested before the list is touched, so a failed save leaves the stored
        // blocks as they were.
        if (FailSave)
            return false;
        Block stored{block, std::vector<unsigned char>(data, data + block.Size)};
        std::vector<Block>& list = Blocks[cell];
        for (Block& old : list) {
            if (block.Id > 0 && old.info.Id == block.Id) {
                old = stored;
                return true;
            }
        }
        stored.info.Id = NextBlockId++;
        list.push_back(stored);
        return true;
    }
    bool DeleteStatBlock(CDataCell* cell, const StatBlockInfo& block) override
    {
        ++Saves;
        std::vector<Block>& list = Blocks[cell];
        // An Id that isn't stored removes nothing and is no error; the result depends on FailSave
        // alone.
        std::erase_if(list, [&block](const Block& b) { return b.info.Id == block.Id; });
        return !FailSave;
    }
    bool GetStatTimeRange(CDataCell*, TimeValue& first, TimeValue& last) override
    {
        // The range comes from the test, not from the stored blocks. That lets a test make the
        // range disagree with the values and see which of them the cell believes.
        first = Oldest;
        last = Newest;
        return true;
    }
    bool ReadGraphMarks(CDataCell*, int dataId, std::vector<GraphMarkRec>& marks) override
    {
        // The marks are the same for any cell and any id, so the id asked for is logged to let a
        // test check it.
        MarkDataIds.push_back(dataId);
        marks = GraphMarks;
        return true;
    }

    // Stores the list as the cell's values; the counters start again afterwards.
    void Put(CDataCell* cell, std::vector<StatValue> values)
    {
        int count = int(values.size());
        ASSERT_TRUE(SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));
        // Reset after the save, because saving goes through the same counted calls. A test then
        // sees just the reads and writes of the cell it drives.
        Reads = 0;
        Saves = 0;
    }
    // The cell's stored values; the read is not counted.
    std::vector<StatValue> Values(CDataCell* cell)
    {
        // Remembered and put back, so looking at the result doesn't disturb a count that the test
        // checks later.
        const int reads = Reads;
        StatValue* values = nullptr;
        int count = 0;
        EXPECT_TRUE(ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0));
        // Takes over the array from the reader, so it is released with delete[] after the vector
        // has copied the values.
        std::unique_ptr<StatValue[]> owned(values);
        Reads = reads;
        return std::vector<StatValue>(values, values + count);
    }

    std::map<const CDataCell*, std::vector<Block>> Blocks;
    // Numbering starts at 1 because StoreStatBlock takes an Id of 0 or less for a block that isn't
    // stored yet.
    int NextBlockId = 1;
    int Reads = 0; // block lists read
    int Saves = 0; // block writes and deletes
    bool FailRead = false;
    bool FailSave = false;
    // The default 0 matches no stored block, since numbering starts at 1.
    int UnreadableBlockId = 0;
    TimeValue Oldest = kNoValue;
    TimeValue Newest = kNoValue;
    std::vector<GraphMarkRec> GraphMarks;
    std::vector<int> MarkDataIds;
};

StatValue ValueAt(TimeValue time, double value)
{
    StatValue v;
    v.SetTimeValue(time);
    v.Value = value;
    return v;
}

// Restores the user's time filter and detector after a test changed them.
class SettingsRestore
{
public:
    // Copies the NextMachDateInt filter on construction and puts it back on destruction, so it is
    // restored even when a failed ASSERT leaves the test early. Other settings are not covered and
    // need restoring by the test that changes them.
    SettingsRestore() : m_filter(GetUserSettings().NextMachDateInt) {}
    ~SettingsRestore() { GetUserSettings().NextMachDateInt = m_filter; }

private:
    TimeValueRange m_filter;
};

// Pins the stored value at 64 bytes: six 8-byte numbers up to offset 47, Flags at 48, AlarmId at
// 52, Mark at 56 and seven reserved bytes. Numbers are little-endian, so the last byte of Time,
// 01, is its highest.
TEST(StatValueLayout, SampleValueHasExactBytes)
{
    StatValue v;
    v.Time = 0x0123456789ABCDEFLL;
    v.Value = 1.0;
    v.Value2 = -2.0;
    v.SpeedHz = kNoValue;
    v.DcA = 0.5;
    v.DcB = 0.25;
    v.Flags = StatValue::kFlagPhasor | 0x5;
    v.AlarmId = -1;
    v.Mark = 1;
    const QByteArray expected = QByteArray::fromHex(
        "efcdab8967452301"   // Time
        "000000000000f03f"   // Value 1.0
        "00000000000000c0"   // Value2 -2.0
        "ffffffffffffef7f"   // SpeedHz no-value marker
        "000000000000e03f"   // DcA 0.5
        "000000000000d03f"   // DcB 0.25
        "05000040"           // Flags: phasor bit is bit 6 of byte 51
        "ffffffff"           // AlarmId -1
        "01"                 // Mark
        "00000000000000");   // reserved
    ASSERT_EQ(expected.size(), StatValue::kStoredSize);
    EXPECT_EQ(v.ToBytes().toHex(), expected.toHex());

    StatValue back;
    ASSERT_TRUE(back.FromBytes(expected));
    EXPECT_EQ(back.ToBytes(), expected);
    // One byte short of 64 must be refused rather than filled up.
    EXPECT_FALSE(back.FromBytes(expected.left(63)));
    // The magnitude combines both parts of the value: the root of 1.0 squared plus 2.0 squared,
    // which is the root of 5.
    EXPECT_DOUBLE_EQ(v.GetMagnitude(), std::sqrt(5.0));
}

TEST(StatValueLayout, TimeValueIsMillisecondsSince2000)
{
    StatValue v;
    // The large constant is 1 January 2000 in FILETIME ticks of 100 ns. A millisecond has 10000
    // ticks, so the added part is 1500 ms.
    v.Time = 125911584000000000LL + 10000LL * 1500;
    EXPECT_DOUBLE_EQ(v.GetTimeValue(), 1500.0);
}

// Defaults and parameter answers of a sample of kinds.
struct KindCase
{
    const char* name;
    std::function<CDataCell*(I_Db*)> make;
    int kind;
    UnitDesc unit;
    bool hasLength;
    // Kinds without a length are expected to answer 0, so this is compared for all rows.
    float length;
    int averages;
    int averagingType;
    bool supportsPhase;
};

TEST(StaticKinds, DefaultsAndParameters)
{
    StatFakeDb db;
    const std::vector<KindCase> cases = {
        {"wideband", [](I_Db* d) { return new CDataCellWideband(d, nullptr); }, 1, {UR_MeterPerSec, UP_Milli},
         true, 1.0f, 1, 1, false},
        {"envelope", [](I_Db* d) { return new CDataCellEnvWideband(d, nullptr); }, 2, {UR_G, UP_None}, true,
         1.0f, 1, 1, false},
        {"manual", [](I_Db* d) { return new CDataCellManual(d, nullptr); }, 3, {UR_Celsius, UP_None}, false,
         0.0f, 0, 0, false},
        {"dc", [](I_Db* d) { return new CDataCellDC(d, nullptr); }, 4, {UR_Volt, UP_None}, false, 0.0f, 1, 1,
         false},
        {"smax", [](I_Db* d) { return new CDataCellSMAX(d, nullptr); }, 5, {UR_Meter, UP_Micro}, true, 1.0f, 1, 1,
         false},
        {"speed", [](I_Db* d) { return new CDataCellSpeed(d, nullptr); }, 6, {UR_RPM, UP_None}, false, 0.0f, 1, 1,
         false},
        {"aps", [](I_Db* d) { return new CDataCellAPS(d, nullptr); }, 14, {UR_G, UP_None}, false, 0.0f, 1, 1,
         true},
        {"cl", [](I_Db* d) { return new CDataCellCL(d, nullptr); }, 17, {UR_Meter, UP_Micro}, false, 0.0f, 1, 1,
         false},
        {"phase shift", [](I_Db* d) { return new CDataCellPhaseShift(d, nullptr); }, 18, EmptyUnitDesc(), false,
         0.0f, 1, 0, true},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDataCell> cell(c.make(&db));
        EXPECT_EQ(cell->GetKind(), c.kind);
        UnitDesc unit;
        EXPECT_TRUE(cell->GetUnit(unit, 0).IsEqual(c.unit));
        EXPECT_EQ(cell->HasLength(), c.hasLength);
        EXPECT_FLOAT_EQ(cell->GetLength(), c.length);
        EXPECT_EQ(cell->GetAverages(), c.averages);
        EXPECT_EQ(cell->GetAveragingType(), c.averagingType);
        // The unchecked cast holds only as long as all rows build cells derived from
        // CDataCellStatic; a row of another family must not be added to this table.
        EXPECT_EQ(static_cast<CDataCellStatic*>(cell.get())->SupportsPhase(), c.supportsPhase);
        // These kinds keep no data cache: the validity check has nothing to object to, while a
        // request to load one answers false.
        EXPECT_TRUE(cell->IsDataCacheValid());
        EXPECT_FALSE(cell->LoadDataCache(nullptr, 0, 100));
        EXPECT_FALSE(cell->ImportTextFile(QStringLiteral("x.txt")));
        CellMeasDef def;
        ASSERT_TRUE(cell->GetMeasConditions(def));
        EXPECT_EQ(def.kind, c.kind);
    }
}

TEST(StaticKinds, UnitlessKindsIgnoreSetUnit)
{
    StatFakeDb db;
    CDataCellPhaseShift cell(&db, nullptr);
    // The set call is accepted without effect, and the unit stays UR_None.
    cell.SetUnit(UnitDesc(UR_G, UP_None));
    UnitDesc unit;
    EXPECT_EQ(cell.GetUnit(unit, 0).row, UR_None);
    cell.SetPhaseShiftFreq(12.5);
    EXPECT_TRUE(cell.SupportsPhaseShiftFreq());
    EXPECT_DOUBLE_EQ(cell.GetPhaseShiftFreq(), 12.5);
}

// Fixes the offsets of the wideband definition and requires zeros from byte 64 on. The envelope
// cell accepts a definition of kind 1, gives back the first 64 bytes unchanged, and reports its
// own kind 2.
TEST(StaticKinds, WidebandStoredFormIsTakenUnchangedByEnvelopeCell)
{
    StatFakeDb db;
    CDataCellWideband wideband(&db, nullptr);
    CellMeasDef def;
    ASSERT_TRUE(wideband.GetMeasConditions(def));
    EXPECT_EQ(def.kind, 1);
    EXPECT_EQ(def.GetIntAt(0), 1);
    EXPECT_EQ(def.GetIntAt(4), 0);
    EXPECT_EQ(def.GetIntAt(8), 1);
    EXPECT_EQ(def.GetIntAt(12), 1);
    EXPECT_FLOAT_EQ(def.GetFloatAt(16), 10.0f);
    EXPECT_FLOAT_EQ(def.GetFloatAt(20), 1000.0f);
    EXPECT_FLOAT_EQ(def.GetFloatAt(24), 1.0f);
    EXPECT_TRUE(def.GetUnitAt(28).IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    for (int i = 64; i < CellMeasDef::kBlockSize; ++i)
        ASSERT_EQ(def.block[size_t(i)], 0) << i;

    CDataCellEnvWideband envelope(&db, nullptr);
    ASSERT_TRUE(envelope.SetMeasConditions(def));
    CellMeasDef back;
    envelope.GetMeasConditions(back);
    EXPECT_EQ(back.kind, 2);
    EXPECT_TRUE(std::equal(def.block.begin(), def.block.begin() + 64, back.block.begin()));
}

struct ChannelCase
{
    const char* name;
    std::function<CDataCell*(I_Db*)> make;
    int value;
    // Selects the slot for SetChannel. GetChannel counts from 0, so which 1 shows up at index 0
    // and which 2 at index 1; which 0 also reaches the first slot, as the smax row shows.
    int which;
    int expect0;
    int expect1;
    int expect2;
};

TEST(StaticKinds, ChannelSelection)
{
    StatFakeDb db;
    const std::vector<ChannelCase> cases = {
        {"wideband which 1 sets the channel", [](I_Db* d) { return new CDataCellWideband(d, nullptr); }, 5, 1, 5,
         0, 0},
        {"centre line which 2 sets the second", [](I_Db* d) { return new CDataCellCL(d, nullptr); }, 7, 2, 0, 7,
         0},
        {"smax which 0 sets the first", [](I_Db* d) { return new CDataCellSMAX(d, nullptr); }, 3, 0, 3, 0, 0},
        {"speed has no channel here", [](I_Db* d) { return new CDataCellSpeed(d, nullptr); }, 4, 0, 0, 0, 0},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDataCell> cell(c.make(&db));
        cell->SetChannel(c.value, c.which);
        EXPECT_EQ(cell->GetChannel(0), c.expect0);
        EXPECT_EQ(cell->GetChannel(1), c.expect1);
        EXPECT_EQ(cell->GetChannel(2), c.expect2);
    }
}

TEST(StaticKinds, ResolutionIsReadOnlyForAps)
{
    StatFakeDb db;
    CDataCellAPS aps(&db, nullptr);
    // The cell ignores the new resolution and keeps 1, whereas the phase shift cell below stores
    // the 8.
    aps.SetResolution(8);
    EXPECT_EQ(aps.GetResolution(), 1);
    CDataCellPhaseShift shift(&db, nullptr);
    shift.SetResolution(8);
    EXPECT_EQ(shift.GetResolution(), 8);
}

TEST(StaticKinds, WidebandParamTextAndDynamicUnit)
{
    StatFakeDb db;
    UserDisplayUnits units = GetUserDisplayUnits();
    // Copied before the change, because the display units are shared by the process and must be
    // put back at the end.
    const UserDisplayUnits saved = units;
    // The frequency limits in the text are shown in the user's unit, so the test fixes it to Hz;
    // otherwise the expected string would depend on the current settings.
    units.Frequency = UnitDesc(UR_Hz, UP_None);
    SetUserDisplayUnits(units);

    CDataCellWideband cell(&db, nullptr);
    const QString expected = QStringLiteral("Vel RMS (%1 - %2 [Hz])")
                                 .arg(FormatNumber(10.0, 3), FormatNumber(1000.0, 3));
    EXPECT_EQ(cell.GetParamText(), expected);
    EXPECT_TRUE(cell.HasDynamicUnit());
    // The answer follows the detector: with type 5 the same cell no longer has a dynamic unit.
    cell.SetDetectType(5);
    EXPECT_FALSE(cell.HasDynamicUnit());

    CDataCellEnvWideband envelope(&db, nullptr);
    EXPECT_EQ(envelope.GetParamText(), QStringLiteral("Dmd-Wb RMS"));
    EXPECT_EQ(CDataCellDC(&db, nullptr).GetParamText(), QStringLiteral("DC"));
    EXPECT_TRUE(CDataCellManual(&db, nullptr).GetParamText().isEmpty());
    SetUserDisplayUnits(saved);
}

class StaticCellStore : public ::testing::Test
{
protected:
    StaticCellStore() : cell(&db, nullptr), other(&db, nullptr)
    {
        cell.ID = 11;
        cell.Name = QStringLiteral("Source");
        other.ID = 12;
        other.Name = QStringLiteral("Target");
    }

    // Comes first so that it exists before the cells take its address and is still there when they
    // are destroyed.
    StatFakeDb db;
    CDataCellWideband cell;
    CDataCellWideband other;
    SettingsRestore restore;
};

TEST_F(StaticCellStore, OpenTimeFilterAcceptsEveryCellWithData)
{
    // A filter open at both ends lets the has-data bit decide by itself, which is why no block
    // list is read.
    GetUserSettings().NextMachDateInt = {-kNoValue, kNoValue};
    cell.DbFlags = kCellFlagHasData;
    EXPECT_TRUE(cell.HasDataInTimeFilter());
    EXPECT_EQ(db.Reads, 0);
    cell.DbFlags = 0;
    EXPECT_FALSE(cell.HasDataInTimeFilter());
}

TEST_F(StaticCellStore, BoundedFilterReadsValuesWhenRangeDoesNotAnswer)
{
    // Times are milliseconds since 2000 and a day has 86400000 of them, so the filter runs from
    // day 100 to day 200.
    const TimeValue a = 100 * 86400000.0;
    const TimeValue b = 200 * 86400000.0;
    GetUserSettings().NextMachDateInt = {a, b};
    db.Oldest = a - 1000.0;
    db.Newest = a - 10.0;
    db.Put(&cell, {ValueAt(a - 1000.0, 1.0), ValueAt(a - 10.0, 2.0)});
    EXPECT_TRUE(cell.DbFlags & kCellFlagHasData);
    // Both values and the stored range end 10 ms before the filter starts. The cell doesn't settle
    // for the range and reads the values once before it says no.
    EXPECT_FALSE(cell.HasDataInTimeFilter());
    EXPECT_EQ(db.Reads, 1);

    // A value stored by another writer: neither the cell's last-measured time
    // nor the stored range shows it.
    db.Put(&cell, {ValueAt(a - 1000.0, 1.0), ValueAt(a - 10.0, 2.0), ValueAt(a + 5.0, 3.0)});
    // Set after Put, so it stands whatever the save does to the cell. Last-measured time and
    // stored range both end before the filter, and just the value at a + 5 lies inside it.
    cell.LastMeasured = TimeValueToSystemTime(a - 10.0);
    EXPECT_TRUE(cell.HasDataInTimeFilter());
}

TEST_F(StaticCellStore, CopyReplacesTargetValuesAndAlarmState)
{
    cell.SetSeverityId(7);
    db.Put(&cell, {ValueAt(10.0, 1.0), ValueAt(20.0, 2.0)});
    db.Put(&other, {ValueAt(5.0, 9.0)});
    ASSERT_TRUE(cell.CopyDataTo(&other, nullptr, 0, 100));
    const std::vector<StatValue> copied = db.Values(&other);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1].Value, 2.0);
    EXPECT_EQ(other.GetSeverityId(), 7);
    EXPECT_TRUE(other.DbFlags & kCellFlagHasData);

    CDataCellDC dc(&db, nullptr);
    // Remembered to show that the refused copy to another kind neither wrote nor deleted a block.
    const int saves = db.Saves;
    EXPECT_FALSE(cell.CopyDataTo(&dc, nullptr, 0, 100));
    EXPECT_EQ(db.Saves, saves);

    db.Put(&cell, {ValueAt(10.0, 1.0), ValueAt(20.0, 2.0), ValueAt(30.0, 3.0)});
    // Switched on after Put, which needs working saves itself. The source now has three values, so
    // the two found in the target at the end are the ones from the first copy, and the failed copy
    // was rolled back once.
    db.FailSave = true;
    EXPECT_FALSE(cell.CopyDataTo(&other, nullptr, 0, 100));
    EXPECT_EQ(db.Rollbacks, 1);
    EXPECT_EQ(db.Values(&other).size(), 2u);
}

TEST_F(StaticCellStore, DeleteAllDataSavesAnEmptyList)
{
    db.Put(&cell, {ValueAt(10.0, 1.0)});
    ASSERT_EQ(db.Blocks[&cell].size(), 1u);
    // The bit was set by storing the values through the interface; no test line sets it here.
    EXPECT_TRUE(cell.DbFlags & kCellFlagHasData);
    ASSERT_TRUE(cell.DeleteAllData());
    EXPECT_TRUE(db.Blocks[&cell].empty());
    EXPECT_TRUE(db.Values(&cell).empty());
    EXPECT_FALSE(cell.DbFlags & kCellFlagHasData);
}

// The block-by-block read of a back end without a read of its own: values
// in block order, and one block that cannot be read fails the whole read.
TEST_F(StaticCellStore, ReadAllGoesThroughEveryBlockInOrder)
{
    std::vector<StatValue> values;
    // Enough values to fill three blocks, so the failure loop further down can hit a first, a
    // middle and a last block.
    for (int i = 0; i < 25000; ++i)
        values.push_back(ValueAt(1000.0 * i, 0.5 * i));
    db.Put(&cell, values);
    ASSERT_EQ(db.Blocks[&cell].size(), 3u);
    const std::vector<StatValue> read = db.Values(&cell);
    ASSERT_EQ(read.size(), values.size());
    // Every 997th value is compared to keep the test short. The last index reached is 24925, so
    // the final value at 24999 gets its own check after the loop.
    for (std::size_t i = 0; i < read.size(); i += 997) {
        EXPECT_EQ(read[i].Time, values[i].Time) << i;
        EXPECT_EQ(read[i].Value, values[i].Value) << i;
    }
    EXPECT_EQ(read.back().Value, values.back().Value);

    for (std::size_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        db.UnreadableBlockId = db.Blocks[&cell][b].info.Id;
        StatValue* got = nullptr;
        // Starts at -1 so that the 0 expected after the failure proves the reader reset it. Blocks
        // read before the bad one must not come out as a partial list.
        int count = -1;
        EXPECT_FALSE(db.ReadAllStatValues(&cell, got, count, nullptr, 0.0, 100.0));
        EXPECT_EQ(got, nullptr);
        EXPECT_EQ(count, 0);
        // Does nothing on the expected path, where the pointer is null; it frees the array if the
        // read wrongly succeeds.
        delete[] got;
    }
}

TEST_F(StaticCellStore, UnsavedCellReadsNothing)
{
    // An ID of -1 is turned down by the cell before it asks the database, hence no counted read.
    cell.ID = -1;
    StatValue* values = nullptr;
    int count = 0;
    EXPECT_FALSE(cell.ReadStatValues(values, count));
    EXPECT_EQ(db.Reads, 0);
}

TEST_F(StaticCellStore, GraphMarksBecomeLabels)
{
    GraphMarkRec first;
    first.Text = QStringLiteral("one");
    first.ShowLine = true;
    first.ValueX = 3.0;
    GraphMarkRec second;
    second.Text = QStringLiteral("two");
    db.GraphMarks = {first, second};
    ASSERT_TRUE(cell.ConvertGraphMarks());
    // The marks are asked for once, with data id -1, which returns as the recordId of the labels.
    ASSERT_EQ(db.MarkDataIds, std::vector<int>{-1});
    const Labels* labels = cell.GetLabels();
    ASSERT_EQ(labels->vLabels.GetCount(), 2);
    const Label* a = labels->vLabels.GetAt(0);
    const Label* b = labels->vLabels.GetAt(1);
    EXPECT_FALSE(a->guid.isEmpty());
    EXPECT_NE(a->guid, b->guid);
    EXPECT_EQ(a->recordId, -1);
    EXPECT_EQ(a->itemId, 11);
    // ShowLine decides the display part: the first mark has it set and gets 2, the second doesn't
    // and gets 1.
    EXPECT_EQ(a->displayPart, 2);
    EXPECT_EQ(b->displayPart, 1);
    EXPECT_DOUBLE_EQ(a->value, -1.0);
    EXPECT_DOUBLE_EQ(a->link_posX, 3.0);
    EXPECT_TRUE(a->unitY.IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    // Two marks were converted but the cell is saved once.
    EXPECT_EQ(db.Saved.size(), 1u);

    // The switch acts on the block list and not on ReadGraphMarks, so the marks are still
    // delivered here; the conversion has to fail because the cell's values can't be read.
    db.FailRead = true;
    EXPECT_FALSE(cell.ConvertGraphMarks());
}

} // namespace
