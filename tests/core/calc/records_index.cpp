/*
 * Checks how a graph's records are listed, filtered, sorted, windowed and stepped, using an
 * in-memory database so that the header lists are exactly known. Most tests add cells with chosen
 * entries, build a buffer over the shared graph parameters, and then compare the record ids the
 * buffer or its vectors give back. The cells must be listed in the parameters before the buffer is
 * built. Sorting and display interval also depend on process-wide user settings, so the fixture
 * sets these to fixed values first. A global counter of made records shows when headers were read
 * without records being created.
 */
#include "RecordTestKinds.h"

#include "common/MemLimiter.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace rectest;

// The largest double marks a speed as not defined; it is a marker, so no factor may be applied to
// it.
constexpr double kNoValue = std::numeric_limits<double>::max();
// One day in milliseconds, the unit of the record times: 24 * 3600 * 1000.
constexpr double kDay = 86400000.0;

// A plant with a root, a measuring point and spectrum cells below it, listed
// by a HeaderDb; the user's graph settings are put back afterwards.
class RecordBuffers : public testing::Test
{
protected:
    // Gives the tests a known start: a size of -1 keeps all records whatever their age, order 1
    // sorts ascending, and 8 is the number of stacked records shown at a time. The tree is built
    // from the root down because the point takes the root as its parent.
    void SetUp() override
    {
        saved = GetUserSettings();
        GetUserSettings().DispTimeIntSize = -1;
        GetUserSettings().DispTimeIntType = 0;
        GetUserSettings().OrderType = 1;
        GetUserSettings().StackedGraphCnt = 8;
        root = new CBranch(&db, nullptr, kBranchPlain);
        db.TreeRoot.Reset(root);
        point = new CBranch(&db, root, kBranchMeasPoint1D);
        root->AddChild(point);
        g_counter = MakeCounter{};
    }
    void TearDown() override
    {
        GetUserSettings().DispTimeIntSize = saved.DispTimeIntSize;
        GetUserSettings().DispTimeIntType = saved.DispTimeIntType;
        GetUserSettings().OrderType = saved.OrderType;
        GetUserSettings().StackedGraphCnt = saved.StackedGraphCnt;
        // A test may have left the address of its own cancel flag in the counter. That flag is
        // gone by now, so the counter must let go of it before the next test makes records.
        g_counter = MakeCounter{};
    }

    // Puts the cell under the point, files its headers under the cell's address and appends its id
    // to the graph parameters. The order of the entries is the cell order, which the tests rely
    // on. An empty list still counts as listed; a failing one needs the map entry removed.
    CDataCellSpec* AddCell(int id, std::vector<DynRecordEntry> entries)
    {
        auto* cell = new CDataCellSpec(&db, point);
        cell->ID = id;
        point->AddChild(cell);
        db.lists[cell] = std::move(entries);
        AddCellEntry(params, id);
        return cell;
    }

    // Ids of the vector's items in their order, made into records.
    static std::vector<int> Ids(CRecVectorBase& vector)
    {
        // Asking for the records makes them, so this raises the made count. A record that can't be
        // had is left out, and the list then comes out shorter than expected.
        std::vector<int> ids;
        for (int i = 0; i < vector.GetCount(); ++i) {
            CDynRec* record = nullptr;
            if (vector.GetRecord(i, record))
                ids.push_back(record->Header.Id);
        }
        return ids;
    }

    // Full copy of the settings, though TearDown writes back just the four values that SetUp
    // changes.
    cUserGlobalSettings saved;
    HeaderDb db;
    CBranch* root = nullptr;
    CBranch* point = nullptr;
    GraphParams params;
};

// The tacho factor applies to a speed measured with the record: 10 * 2 = 20. The machine's own
// speed is taken as it is, so the marker gives 25 and not 50. Without a branch the result is 0 yet
// counts as defined; it is undefined when both header and branch hold the marker.
TEST_F(RecordBuffers, RecordSpeedFromHeaderTachoAndBranch)
{
    struct Row
    {
        const char* name;
        double headerSpeed;
        bool underBranch;
        double branchSpeed; // no-value: not defined anywhere above
        double tacho;
        double expected;
        bool undefined;
    };
    const Row rows[] = {
        {"header speed 0 ignores the machine", 0.0, true, 25.0, 2.0, 0.0, false},
        {"no-value marker takes the machine's speed", kNoValue, true, 25.0, 2.0, 25.0, false},
        {"measured speed times the tacho factor", 10.0, true, 25.0, 2.0, 20.0, false},
        {"no parent branch", 10.0, false, 25.0, 2.0, 0.0, false},
        {"machine speed undefined", kNoValue, true, kNoValue, 2.0, 0.0, true},
    };
    for (const Row& row : rows) {
        point->Speed_Hz = row.branchSpeed;
        point->Tacho_Factor = row.tacho;
        // The cell only points to its parent and is not added as a child, so it can live on the
        // stack for one row.
        CDataCellSpec cell(&db, row.underBranch ? static_cast<I_DB_TreeItem*>(point) : nullptr);
        // Starts as the opposite of what is expected, so the row fails if the call leaves the flag
        // untouched.
        bool undefined = !row.undefined;
        EXPECT_DOUBLE_EQ(GetRecordSpeed(&cell, Entry(1, 0.0, row.headerSpeed), &undefined), row.expected) << row.name;
        EXPECT_EQ(undefined, row.undefined) << row.name;
    }
}

// Z kind 1 sorts by time, 2 by id with the ordinal as z, and 3 by speed; 0 and 4 act like time.
// Order 1 is ascending and 2 descending, while 0 and 3 fall back to the user's setting.
TEST_F(RecordBuffers, SortingAndZValuesByAxisKindAndOrderType)
{
    // Cell order is id order; times and speeds are not.
    AddCell(10, {Entry(1, 5000, 3), Entry(2, 1000, 5), Entry(3, 4000, 1), Entry(4, 2000, 4), Entry(5, 3000, 2)});
    struct Row
    {
        int zKind;
        int orderType;
        int userOrder;
        std::vector<int> ids;
        std::vector<double> z;
    };
    // For kind 3 the speeds 3, 5, 1, 4, 2 of ids 1 to 5 sort to ids 3, 5, 1, 4, 2 with z from 1 to
    // 5. In a descending id order the ordinals are kept and not renumbered, hence z from 4 down to
    // 0.
    const Row rows[] = {
        {1, 1, 1, {2, 4, 5, 3, 1}, {1000, 2000, 3000, 4000, 5000}},
        {1, 2, 1, {1, 3, 5, 4, 2}, {5000, 4000, 3000, 2000, 1000}},
        {2, 1, 1, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
        {2, 2, 1, {5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
        {3, 1, 1, {3, 5, 1, 4, 2}, {1, 2, 3, 4, 5}},
        {0, 1, 1, {2, 4, 5, 3, 1}, {1000, 2000, 3000, 4000, 5000}},
        {4, 1, 1, {2, 4, 5, 3, 1}, {1000, 2000, 3000, 4000, 5000}},
        {2, 0, 2, {5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
        {2, 3, 2, {5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
        {2, 3, 1, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        params.ViewParams.WaterfallAxeZ = row.zKind;
        params.ViewParams.OrderType = row.orderType;
        GetUserSettings().OrderType = row.userOrder;
        // A new buffer per row, built after the settings are in place, so no order from the row
        // before can remain.
        TestBuffer buffer(&db, &params, nullptr);
        CRecVectorBase* vector = buffer.GetRecVectorBase(0);
        ASSERT_NE(vector, nullptr);
        ASSERT_TRUE(vector->LoadIndex());
        EXPECT_EQ(Ids(*vector), row.ids) << "z " << row.zKind << " order " << row.orderType;
        std::vector<double> z;
        for (int i = 0; i < vector->GetCount(); ++i) {
            CDynRec* record = nullptr;
            vector->GetRecord(i, record);
            z.push_back(GetRecordZValue(record));
        }
        EXPECT_EQ(z, row.z) << "z " << row.zKind << " order " << row.orderType;
    }
}

// Covers no items, where the data pointer may be null and the count is 0, and odd counts, where
// the middle item has to keep its place: of 1 to 5, id 3 stays third.
TEST(RecordItems, ReversalOfOddAndEvenCounts)
{
    const std::vector<std::vector<int>> cases = {{}, {1}, {1, 2}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}};
    for (const std::vector<int>& ids : cases) {
        std::vector<RecIndexItem> items;
        // Ids run from 1 and ordinals from 0, so in the multi-item cases too an id is its ordinal
        // plus one before and after the reversal.
        for (size_t i = 0; i < ids.size(); ++i)
            items.push_back(RecIndexItem{Entry(ids[i], 0.0), nullptr, nullptr, int32_t(i)});
        ReverseItems(items.data(), int(items.size()));
        std::vector<int> reversed;
        std::vector<int> ordinals;
        for (const RecIndexItem& item : items) {
            reversed.push_back(item.Header.Id);
            ordinals.push_back(item.Ordinal);
        }
        EXPECT_EQ(reversed, std::vector<int>(ids.rbegin(), ids.rend()));
        // Whole items move: the ordinal goes with its header.
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(reversed[i], ordinals[i] + 1);
    }
}

// The interval is measured back from the time of the last header in cell order, not from the
// latest time or from the clock. Both ends belong to it: id 5, exactly seven days back, stays, id
// 4, one millisecond older, goes, and id 6, one millisecond later than the last header, goes too.
TEST_F(RecordBuffers, DisplayIntervalKeepsRecordsByCountOrDays)
{
    // Puts the oldest record, 400 days back, at time 0, so that no record time is negative.
    const double last = 400 * kDay;
    // Cell order; id 6 is stored later than the last header (id 8).
    AddCell(10, {Entry(1, last - 400 * kDay), Entry(2, last - 100 * kDay), Entry(3, last - 20 * kDay),
                 Entry(4, last - 7 * kDay - 1), Entry(5, last - 7 * kDay), Entry(6, last + 1),
                 Entry(7, last - kDay), Entry(8, last)});
    params.ViewParams.WaterfallAxeZ = 2; // id order, z = ordinal
    params.ViewParams.OrderType = 1;
    struct Row
    {
        int size;
        int unit;
        std::vector<int> ids;
    };
    // Units 0, 1 and 6 count days here; one of unit 2 keeps the same records as seven days. One of
    // unit 3 reaches past 20 days but not 100, and one of unit 4 reaches past 100 but not 400.
    // Unit 5 counts records from the end, whatever their times, so 3 keeps 6, 7 and 8. A size of 0
    // or -1 drops nothing.
    const Row rows[] = {
        {-1, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0, 3, {1, 2, 3, 4, 5, 6, 7, 8}},
        {7, 0, {5, 7, 8}},
        {7, 1, {5, 7, 8}},
        {7, 6, {5, 7, 8}},
        {1, 2, {5, 7, 8}},
        {1, 3, {3, 4, 5, 7, 8}},
        {1, 4, {2, 3, 4, 5, 7, 8}},
        {3, 5, {6, 7, 8}},
        {8, 5, {1, 2, 3, 4, 5, 6, 7, 8}},
        {20, 5, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Row& row : rows) {
        GetUserSettings().DispTimeIntSize = row.size;
        GetUserSettings().DispTimeIntType = row.unit;
        TestBuffer buffer(&db, &params, nullptr);
        CRecVectorBase* vector = buffer.GetRecVectorBase(0);
        ASSERT_TRUE(vector->LoadIndex());
        EXPECT_EQ(Ids(*vector), row.ids) << row.size << " unit " << row.unit;
        // Ordinals are given after the filter: when ids 5, 7 and 8 are left they carry 0, 1 and 2,
        // without gaps from the dropped records.
        for (int i = 0; i < vector->GetCount(); ++i) {
            CDynRec* record = nullptr;
            vector->GetRecord(i, record);
            EXPECT_EQ(record->Ordinal, i) << row.size << " unit " << row.unit;
        }
    }
}

// Current and start go in and come back changed, while end is purely a result. From start 0 and
// current 7, a step of 1 gives current 8, and eight positions ending there start at 1. The current
// position is clamped first: 25 of 20 becomes 19, so the window starts at 19 - 8 + 1 = 12.
TEST(RecordWindow, MovesTheLeastDistance)
{
    struct Row
    {
        int count, window, start, current, step;
        int newStart, newEnd, newCurrent;
    };
    const Row rows[] = {
        {20, 8, 0, 7, 1, 1, 8, 8},     // past the end: slides by one
        {20, 8, 1, 8, -6, 1, 8, 2},    // inside: stays
        {20, 8, 1, 2, -2, 0, 7, 0},    // before the start: starts there
        {20, 8, -1, 0, 0, 0, 7, 0},    // the unset start is clamped
        {20, 8, 15, 19, 0, 15, 19, 19}, // the end is clamped to the last
        {20, 8, 0, 25, 0, 12, 19, 19},  // a current beyond the count
        {5, 8, 0, 2, 10, 0, 4, 4},     // fewer than the window
        {20, 0, 0, 5, 0, 5, 5, 5},     // a window below 1 holds one position
        {1, 8, 0, 0, 1, 0, 0, 0},      // a single record
    };
    for (const Row& row : rows) {
        int current = row.current;
        int start = row.start;
        // No row expects this value, so an end that was never written shows up.
        int end = -99;
        CDynBufferBase::MoveRecordWindow(current, row.step, row.count, start, end, row.window);
        EXPECT_EQ(start, row.newStart) << row.count << "/" << row.current << "+" << row.step;
        EXPECT_EQ(end, row.newEnd) << row.count << "/" << row.current << "+" << row.step;
        EXPECT_EQ(current, row.newCurrent) << row.count << "/" << row.current << "+" << row.step;
    }
}

// Steps beyond either end are clamped and still succeed, so with one record the position stays 0
// after +1 and -3, and callers get true although nothing moved.
TEST_F(RecordBuffers, SingleRecordStaysWhenStepping)
{
    AddCell(10, {Entry(1, 1000)});
    TestBuffer buffer(&db, &params, nullptr);
    ASSERT_TRUE(buffer.StepRecord(1));
    ASSERT_TRUE(buffer.StepRecord(-3));
    int first = -1;
    int last = -1;
    ASSERT_TRUE(buffer.GetShownWindow(first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(buffer.GetCurrentVector()->GetCurrentIndex(), 0);
    ASSERT_NE(buffer.GetCurrentRecord(), nullptr);
    EXPECT_EQ(buffer.GetCurrentRecord()->Header.Id, 1);
}

// Stepping moves the active cell by position, and the other cells then follow by time. At 2000 the
// second cell is 900 away from 1100 but 600 from 2600, so id 12 becomes current there.
TEST_F(RecordBuffers, OtherCellFollowsToTheNearestTime)
{
    AddCell(10, {Entry(1, 1000), Entry(2, 2000), Entry(3, 3000), Entry(4, 4000)});
    AddCell(11, {Entry(11, 1100), Entry(12, 2600), Entry(13, 3900)});
    AddCell(12, {Entry(21, 1500), Entry(22, 2500)});
    // Chosen before the buffer is built, so that cell 10 is the one that steps and the other two
    // follow.
    params.ActiveCell = 10;
    TestBuffer buffer(&db, &params, nullptr);
    ASSERT_EQ(buffer.GetVectorCount(), 3);
    CRecVectorBase* second = buffer.GetRecVectorBase(1);
    CRecVectorBase* third = buffer.GetRecVectorBase(2);
    struct Row
    {
        int step;
        int current;
        int second; // nearest of 1100, 2600, 3900
        int third;  // 1500 and 2500: 2000 ties, the first wins
    };
    // The steps add up from row to row, starting at id 1: to 2, 3 and 4, and then three back to 1.
    const Row rows[] = {{1, 2, 12, 21}, {1, 3, 12, 22}, {1, 4, 13, 22}, {-3, 1, 11, 21}};
    for (const Row& row : rows) {
        ASSERT_TRUE(buffer.StepRecord(row.step));
        EXPECT_EQ(buffer.GetCurrentRecord()->Header.Id, row.current);
        EXPECT_EQ(second->GetCurrentRecord()->Header.Id, row.second) << "at " << row.current;
        EXPECT_EQ(third->GetCurrentRecord()->Header.Id, row.third) << "at " << row.current;
    }
    // Following in time must not change which cell is active; moving to the next cell does, and
    // the buffer writes its id back into the shared parameters.
    EXPECT_EQ(params.ActiveCell, 10);
    ASSERT_TRUE(buffer.StepCurrentCell(1));
    EXPECT_EQ(params.ActiveCell, 11);
}

TEST_F(RecordBuffers, ReloadShownStopsWhenCancelled)
{
    std::vector<DynRecordEntry> entries;
    for (int i = 1; i <= 10; ++i)
        entries.push_back(Entry(i, 1000.0 * i));
    AddCell(10, entries);
    // Declared ahead of the buffers that hold its address, so it outlives them.
    std::atomic<int32_t> cancel{0};
    {
        // Without a cancel the reload shows 8 of the 10 records, the stacked count set by the
        // fixture. The block ends this buffer before the counter is set up anew.
        TestBuffer buffer(&db, &params, &cancel);
        buffer.stacked = true;
        EXPECT_TRUE(buffer.ReloadShown());
        EXPECT_EQ(buffer.GetShown().size(), 8u);
    }
    // Restarts the count and hands over the flag with a limit of 3. The reload has to notice the
    // cancel between records: it returns false, but keeps ids 1 to 3 that were already made.
    g_counter = MakeCounter{0, 3, &cancel};
    TestBuffer buffer(&db, &params, &cancel);
    buffer.stacked = true;
    EXPECT_FALSE(buffer.ReloadShown());
    const std::vector<TestRec*> shown = buffer.GetShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2]->Header.Id, 3);
}

// Building the buffer reads nothing, loading the index reads headers, and a record is created at
// the first request for its position. Later requests for that position must return the same
// pointer, since the vector keeps the record.
TEST_F(RecordBuffers, RecordsAreMadeOnlyWhenAskedForAndOnce)
{
    CDataCellSpec* cell = AddCell(10, {Entry(1, 1000), Entry(2, 2000), Entry(3, 3000)});
    TestBuffer buffer(&db, &params, nullptr);
    CRecVectorBase* vector = buffer.GetRecVectorBase(0);
    EXPECT_EQ(db.listCalls, 0); // made without reading
    ASSERT_TRUE(vector->LoadIndex());
    EXPECT_EQ(g_counter.made, 0);
    EXPECT_EQ(vector->GetMadeCount(), 0);
    CDynRec* first = nullptr;
    CDynRec* again = nullptr;
    ASSERT_TRUE(vector->GetRecord(1, first));
    ASSERT_TRUE(vector->GetRecord(1, again));
    EXPECT_EQ(first, again);
    EXPECT_EQ(g_counter.made, 1);
    CDynRec* last = nullptr;
    ASSERT_TRUE(vector->GetRecord(99, last)); // beyond the count: the last item
    EXPECT_EQ(last->Header.Id, 3);
    EXPECT_EQ(g_counter.made, 2);
    // The cell's cache serves the next load.
    ASSERT_TRUE(vector->LoadIndex());
    // Two loads, one read from the database: the second load must not list the headers again.
    EXPECT_EQ(db.listCalls, 1);
    EXPECT_TRUE(cell->IsHeaderCacheReady());
}

// An empty list is treated like a failed one: the load returns false and a later request for a
// record can't turn the vector into a loaded one.
TEST_F(RecordBuffers, CellWithoutRecordsStaysUnloadedAndHasRecordsAsksTheCell)
{
    CDataCellSpec* cell = AddCell(10, {});
    TestBuffer buffer(&db, &params, nullptr);
    CRecVectorBase* vector = buffer.GetRecVectorBase(0);
    EXPECT_FALSE(vector->LoadIndex());
    EXPECT_FALSE(vector->IsLoaded());
    CDynRec* record = nullptr;
    EXPECT_FALSE(vector->GetRecord(0, record));
    EXPECT_EQ(buffer.GetCurrentRecord(), nullptr);
    EXPECT_FALSE(vector->IsLoaded());

    // The answer follows the cell's flag and not the list, which is empty in both checks.
    // HasRecords can therefore be true while no record can be had.
    cell->DbFlags = 0;
    EXPECT_FALSE(buffer.HasRecords());
    cell->DbFlags = kCellFlagHasData; // the cell says it has data
    EXPECT_TRUE(buffer.HasRecords());

    // A failing list leaves the vector unloaded too.
    db.lists.erase(cell);
    EXPECT_FALSE(vector->LoadIndex());
    EXPECT_FALSE(vector->IsLoaded());
}

// The parameters name three cells, 20, 99 and 10, but one vector results. Its vector index is 0
// while its cell position is 2, the place among the parameter entries, so the two must not be
// mixed up.
TEST_F(RecordBuffers, CellsOfOtherKindsGetNoVector)
{
    auto* time = new CDataCellTime(&db, point);
    time->ID = 20;
    point->AddChild(time);
    AddCellEntry(params, 20);
    AddCellEntry(params, 99); // not in the tree
    AddCell(10, {Entry(1, 1000)});
    TestBuffer buffer(&db, &params, nullptr);
    ASSERT_EQ(buffer.GetVectorCount(), 1);
    EXPECT_EQ(buffer.GetRecVectorBase(0)->GetCellPosition(), 2);
    EXPECT_EQ(params.ActiveCell, 10); // the first vector became current
    EXPECT_TRUE(buffer.ContainsCell(buffer.GetRecVectorBase(0)->GetCell()));
    EXPECT_FALSE(buffer.ContainsCell(time));
}

TEST_F(RecordBuffers, RecordListStepsThroughTheShownRecords)
{
    AddCell(10, {Entry(1, 1000), Entry(2, 2000), Entry(3, 3000)});
    ListBuffer buffer(&db, &params, nullptr);
    // The shown records are loaded first, because the steps below walk through that list and not
    // through a cell's vector.
    ASSERT_TRUE(buffer.ReloadShown());
    ASSERT_EQ(buffer.GetShownRecords().size(), 3u);
    EXPECT_TRUE(buffer.StepRecord(1)); // nothing moves in a record list
    EXPECT_EQ(buffer.GetCurrentRecord()->Header.Id, 1);
    EXPECT_FALSE(buffer.StepToPreviousShown()); // at the first
    ASSERT_TRUE(buffer.StepToNextShown());
    ASSERT_TRUE(buffer.StepToNextShown());
    EXPECT_EQ(buffer.GetCurrentRecord()->Header.Id, 3);
    // A step past the end returns false and leaves the current record alone, unlike StepRecord,
    // which reports success here without moving.
    EXPECT_FALSE(buffer.StepToNextShown()); // at the last
    EXPECT_EQ(buffer.GetCurrentRecord()->Header.Id, 3);
    struct Row
    {
        double time;
        int id;
    };
    // Nearest record time; 1500 lies between two: the first wins.
    const Row rows[] = {{2100, 2}, {-5000, 1}, {1e9, 3}, {1500, 1}};
    for (const Row& row : rows) {
        ASSERT_TRUE(buffer.SelectNearestTime(row.time));
        EXPECT_EQ(buffer.GetCurrentRecord()->Header.Id, row.id) << row.time;
    }
}

// At 2900, id 3 is 100 away and id 2 is 900, so the last record becomes current. A buffer without
// graph parameters must answer all these calls with false, null or an empty value.
TEST_F(RecordBuffers, NearestTimeOutsideRecordLists)
{
    AddCell(10, {Entry(1, 1000), Entry(2, 2000), Entry(3, 3000)});
    TestBuffer buffer(&db, &params, nullptr);
    ASSERT_TRUE(buffer.SelectNearestTime(2900));
    EXPECT_EQ(buffer.GetCurrentRecord()->Header.Id, 3);
    TestBuffer empty(&db, nullptr, nullptr);
    EXPECT_FALSE(empty.SelectNearestTime(2900));
    EXPECT_EQ(empty.GetCurrentRecord(), nullptr);
    EXPECT_FALSE(empty.StepRecord(1));
    EXPECT_FALSE(empty.StepCurrentCell(1));
    int first = 0;
    int last = 0;
    EXPECT_FALSE(empty.GetShownWindow(first, last));
    EXPECT_EQ(empty.GetCurrentCellUnit().row, UR_None);
    EXPECT_TRUE(empty.GetTitleText().isEmpty());
}

TEST_F(RecordBuffers, ViewSettingsAndCellStateOfTheBuffer)
{
    CDataCellSpec* a = AddCell(10, {Entry(1, 1000)});
    CDataCellSpec* b = AddCell(11, {Entry(2, 2000)});
    a->Name = QStringLiteral("A");
    a->SeverityId = 3;
    b->SeverityId = 7;
    TestBuffer buffer(&db, &params, nullptr);
    int severity = 0;
    ASSERT_TRUE(buffer.GetMaxSeverity(severity));
    EXPECT_EQ(severity, 7);

    // The setter runs on top of a stored value, so a rejected one leaves the old: 2 with 5 set
    // stays 2. The -4 reads back as 1 whether or not it was stored.
    struct Row
    {
        int stored;
        int set;
        int type;
        bool automatic;
    };
    // Set only below 3; read as 1 unless 1 or 2.
    const Row rows[] = {{0, 1, 1, true}, {0, 2, 2, false}, {1, 3, 1, true}, {2, 5, 2, false}, {0, -4, 1, true}};
    for (const Row& row : rows) {
        params.ViewParams.ScaleType = row.stored;
        buffer.SetScaleType(row.set);
        EXPECT_EQ(buffer.GetScaleType(), row.type) << row.set;
        EXPECT_EQ(buffer.IsAutoScale(), row.automatic) << row.set;
    }

    params.ViewParams.ViewUnit = UnitDesc(UR_MeterPerSec, UP_Milli);
    EXPECT_EQ(buffer.GetViewUnit().row, UR_MeterPerSec);
    // The view unit comes from the parameters, while the cell's unit comes from the cell; setting
    // the first must not alter the second.
    UnitDesc own;
    a->GetUnit(own, 0);
    EXPECT_EQ(buffer.GetCurrentCellUnit().row, own.row);

    EXPECT_EQ(buffer.GetTitleText(),
              a->GetPath(true) + QStringLiteral("     ") + FormatFileTimeMs(TimeValueToFileTime(1000)));

    // A changed stamp in the database is seen once.
    db.stamps[a] = a->Modified;
    db.stamps[b] = b->Modified;
    EXPECT_FALSE(buffer.HasCellChanged());
    // A copy, so the cell's own stamp stays as it was and differs from the one in the database.
    SYSTEMTIME later = b->Modified;
    later.wYear = 2031;
    later.wMonth = 1;
    later.wDay = 1;
    db.stamps[b] = later;
    EXPECT_TRUE(buffer.HasCellChanged());
    EXPECT_FALSE(buffer.HasCellChanged());
}

TEST_F(RecordBuffers, ReleasedRecordsGoToTheReleaseThread)
{
    AddCell(10, {Entry(1, 1000), Entry(2, 2000), Entry(3, 3000)});
    // The fixture doesn't reset this count, so the test does it before the release thread starts.
    g_deleted = 0;
    StartDelayedMemoryRelease();
    {
        // Three records are made and dropped by the reload, then a fourth is made, so the vector
        // counts 1 while the global count is 4. The inner block ends the buffer before the thread
        // is stopped; otherwise the fourth record would not be among the released ones.
        TestBuffer buffer(&db, &params, nullptr);
        CRecVectorBase* vector = buffer.GetRecVectorBase(0);
        for (int i = 0; i < 3; ++i) {
            CDynRec* record = nullptr;
            ASSERT_TRUE(vector->GetRecord(i, record));
        }
        ASSERT_TRUE(vector->LoadIndex()); // the three go to the queue
        CDynRec* record = nullptr;
        ASSERT_TRUE(vector->GetRecord(0, record));
        EXPECT_EQ(vector->GetMadeCount(), 1);
    } // the buffer's vectors (with the fourth record) go to the queue too
    // Stopping the thread releases what is still queued.
    DeleteDelayedMemoryRelease();
    // Read after the thread has been stopped, when the number can no longer change.
    EXPECT_EQ(g_deleted.load(), 4);
    EXPECT_EQ(g_counter.made, 4);
}

} // namespace
