/*
 * Tests how a spectrum buffer picks, thins, orders and steps through the records of its cells, and
 * how it turns them into trends. Most tests plant cells with a list of headers in a fake database,
 * register them in the graph parameters, then change the view type or settings and reload the
 * shown records. The buffer is built on those same parameters, settings, cancel flag and cursor,
 * so a table of rows can drive one buffer by editing them between calls. The trend tests use
 * stored spectra instead, because their values are calculated from the lines. Reloading comes
 * before selecting or stepping, which work on what the view currently shows.
 */
#include "SpecFixture.h"

#include "core/calc/RecordTestKinds.h"
#include "calc/Scale.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendProvider.h"
#include "common/NumberText.h"
#include "graph/Cursors.h"
#include "settings/StrCommon.h"

#include <cmath>

namespace {

using spectest::SpecPlant;
using spectest::StoredSpectrum;

// Keeps the buffer's own order, so comparisons against an expected list check the sorting as well
// as the selection.
std::vector<int> ShownIds(CBuffer_Spec& buffer)
{
    std::vector<int> ids;
    for (CRecSpec* record : buffer.GetShown())
        ids.push_back(record->Header.Id);
    return ids;
}

// Spectrum cells listed from memory: only headers, no stored lines.
class SpecHeaders : public testing::Test
{
protected:
    void SetUp() override
    {
        // GetUserSettings gives access to shared state that the tests write to directly, so the
        // copy has to be taken before the first assignment below.
        saved = GetUserSettings();
        // With this interval a cell loads its complete record list, which the 1000-record thinning
        // case relies on. RecordPickerReplacesTheItems replaces it to get a short list.
        GetUserSettings().DispTimeIntSize = -1;
        GetUserSettings().DispTimeIntType = 0;
        GetUserSettings().OrderType = 1;
        GetUserSettings().StackedGraphCnt = 8;
        root = new CBranch(&db, nullptr, kBranchPlain);
        db.TreeRoot.Reset(root);
        // The measurement point is the common parent of the cells the helpers add. It hangs
        // directly below the root, with no machine above it, which CellsUnderOneMachine uses for a
        // negative case.
        point = new CBranch(&db, root, kBranchMeasPoint1D);
        root->AddChild(point);
    }
    void TearDown() override
    {
        GetUserSettings().DispTimeIntSize = saved.DispTimeIntSize;
        GetUserSettings().DispTimeIntType = saved.DispTimeIntType;
        GetUserSettings().OrderType = saved.OrderType;
        GetUserSettings().StackedGraphCnt = saved.StackedGraphCnt;
        GetUserSettings().WaterfallMaxGraphCnt = saved.WaterfallMaxGraphCnt;
    }

    // Records id first, first + 1, … one second apart from startSeconds.
    CDataCellSpec* AddCell(int id, int count, int firstRecordId, double startSeconds = 0.0)
    {
        // A cell needs three things to be found: a place in the tree, a header list stored under
        // its pointer in db.lists, and an entry with its ID in params.
        auto* cell = new CDataCellSpec(&db, point);
        cell->ID = id;
        point->AddChild(cell);
        std::vector<DynRecordEntry> entries;
        // Times are in milliseconds. AddCell(1, 3, 10) gives record 10 at 0, 11 at 1000 and 12 at
        // 2000.
        for (int i = 0; i < count; ++i)
            entries.push_back(rectest::Entry(firstRecordId + i, (startSeconds + i) * 1000.0));
        db.lists[cell] = std::move(entries);
        rectest::AddCellEntry(params, id);
        return cell;
    }

    cUserGlobalSettings saved;
    rectest::HeaderDb db;
    CBranch* root = nullptr;
    CBranch* point = nullptr;
    GraphParams params;
    std::atomic<int32_t> cancel{0};
};

TEST_F(SpecHeaders, ShownRecordsOfTheViewTypes)
{
    AddCell(1, 3, 10);
    AddCell(2, 2, 20);
    // ActiveCell 1 means the cell holding records 10 to 12, whereas the index passed to
    // GetRecVector counts from 0.
    params.ActiveCell = 1;
    // This is the fallback for the last row: view type 0 is not valid, so the result must equal
    // that of view type 1.
    GetUserSettings().SpecViewType = 1;
    struct Row
    {
        int viewType;
        std::vector<int> shown;
        bool stacked;
    };
    // With two cells, types 1 and 2 show the current record of the active cell, type 3 shows that
    // cell's whole list, and types 4 to 6 show one record per cell, hence 10 and 20.
    const Row rows[] = {
        {1, {10}, false},
        {2, {10}, false},
        {3, {10, 11, 12}, false},
        {4, {10, 20}, false},
        {5, {10, 20}, false},
        {6, {10, 20}, true},
        {0, {10}, false}, // out of range: the user's view type
    };
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.viewType);
        params.ViewParams.ViewType = row.viewType;
        EXPECT_TRUE(buffer.ReloadShown());
        EXPECT_EQ(ShownIds(buffer), row.shown);
        EXPECT_EQ(buffer.IsStackedView(), row.stacked);
        EXPECT_FALSE(buffer.IsRecordListMode());
    }
    // The last row shows a single record, so this answer cannot come from the size of the shown
    // list; it reflects what the cells hold.
    EXPECT_TRUE(buffer.HasMultipleRecords());
}

// With a single cell, types 4 and 6 no longer take one record per cell. Type 4 spreads out the
// cell's whole list, while type 6 is limited to StackedGraphCnt records, here 2 of 5.
TEST_F(SpecHeaders, OneCellShowsAllItsRecordsOrTheStackedWindow)
{
    AddCell(1, 5, 10);
    GetUserSettings().StackedGraphCnt = 2;
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    params.ViewParams.ViewType = 4;
    ASSERT_TRUE(buffer.ReloadShown());
    EXPECT_EQ(ShownIds(buffer), (std::vector<int>{10, 11, 12, 13, 14}));
    params.ViewParams.ViewType = 6;
    ASSERT_TRUE(buffer.ReloadShown());
    // Just the window size is checked, not which two records it holds, because that depends on
    // where the window starts.
    EXPECT_EQ(buffer.GetShown().size(), 2u);
}

// Thinning keeps the first and the last record and adds a record whenever its
// z-value reaches the previous threshold plus d.
TEST_F(SpecHeaders, WaterfallThinning)
{
    AddCell(1, 1000, 0);
    struct Row
    {
        const char* name;
        int maxCount;
        int orderType;
        std::vector<int> head;
        std::vector<int> tail;
        size_t count;
    };
    // For 512 of 1000, d = 999 s / 511, about 1.955 s. The 22nd threshold is 43.01, giving record
    // 44, and the 23rd is 44.96, giving 45, so the step of 2 shrinks to 1 there. The threshold
    // grows by d and not from the record just taken; otherwise each step would be 2 and far fewer
    // than 512 would remain. Descending order mirrors this: 999 minus each ascending id.
    const Row rows[] = {
        {"512 of 1000", 512, 1, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 45, 47, 49},
         {994, 996, 998, 999}, 512},
        {"descending", 512, 2, {999, 997, 995}, {5, 3, 1, 0}, 512},
        {"a maximum of 1 counts as 2", 1, 1, {0, 999}, {0, 999}, 2},
        {"a maximum of 0 counts as 2", 0, 1, {0, 999}, {0, 999}, 2},
        {"all fit", 1000, 1, {0, 1, 2}, {998, 999}, 1000},
    };
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    params.ViewParams.ViewType = 4;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GetUserSettings().WaterfallMaxGraphCnt = row.maxCount;
        params.ViewParams.OrderType = row.orderType;
        // The loaded records are put into the row's order before the reload, since thinning walks
        // them in sequence and its first and last record depend on the direction.
        buffer.SortRecords();
        ASSERT_TRUE(buffer.ReloadShown());
        const std::vector<int> ids = ShownIds(buffer);
        // The size must be asserted before the iterators below are formed: with fewer ids than
        // head or tail entries they would point outside the vector.
        ASSERT_EQ(ids.size(), row.count);
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + long(row.head.size())), row.head);
        EXPECT_EQ(std::vector<int>(ids.end() - long(row.tail.size()), ids.end()), row.tail);
        // Record list mode tells that thinning left something out. In the row where all 1000
        // records fit, it must stay off.
        EXPECT_EQ(buffer.IsRecordListMode(), row.count < 1000);
    }
}

TEST_F(SpecHeaders, ThinningMovesTheCurrentRecordToTheNearestShown)
{
    AddCell(1, 7, 0);
    GetUserSettings().WaterfallMaxGraphCnt = 3; // d = 3 s: records 0, 3 and 6
    params.ViewParams.ViewType = 5;
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    struct Row
    {
        int current;
        int expected;
    };
    // Record 1 lies between 0 and 3: the nearer wins; 3 is shown and stays.
    const Row rows[] = {{1, 0}, {2, 3}, {3, 3}, {5, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.current);
        // Set again for each row because the previous reload may have moved it. Ids start at 0
        // here, so index and id are the same number.
        buffer.GetRecVector(0)->SetCurrentIndex(row.current);
        ASSERT_TRUE(buffer.ReloadShown());
        // The current record has no influence on which records survive; it is the one that moves.
        // From 2 the distances are 2 s to record 0 and 1 s to record 3, so 3 wins.
        EXPECT_EQ(ShownIds(buffer), (std::vector<int>{0, 3, 6}));
        ASSERT_NE(buffer.GetCurrentRecord(), nullptr);
        EXPECT_EQ(buffer.GetCurrentRecord()->Header.Id, row.expected);
    }
}

TEST_F(SpecHeaders, CancelEndsTheReload)
{
    AddCell(1, 20, 0);
    GetUserSettings().WaterfallMaxGraphCnt = 4;
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    struct Row
    {
        int viewType;
        int orderType;
        std::vector<int> shown;
    };
    const Row rows[] = {
        {4, 1, {0}},  // ascending: what was added stays
        {4, 2, {}},   // descending: emptied
        {3, 1, {0}},  // trend view: tested after each record
    };
    for (const Row& row : rows) {
        // Joins both columns into one number for the failure message: view 4 with order 2 reads as
        // 42.
        SCOPED_TRACE(row.viewType * 10 + row.orderType);
        params.ViewParams.ViewType = row.viewType;
        params.ViewParams.OrderType = row.orderType;
        // The flag is cleared for the sort and raised just before the reload, so that the reload
        // alone meets the cancellation and the records are already in the row's order.
        cancel = 0;
        buffer.SortRecords();
        cancel = 1;
        EXPECT_FALSE(buffer.ReloadShown());
        EXPECT_EQ(ShownIds(buffer), row.shown);
    }
}

TEST_F(SpecHeaders, CellsUnderOneMachine)
{
    auto* machine = new CBranch(&db, root, kBranchMachine);
    root->AddChild(machine);
    auto* other = new CBranch(&db, root, kBranchMachine);
    root->AddChild(other);
    // Adds a cell with one record but no entry in params, because each row below builds its own
    // GraphParams from a choice of ids.
    auto place = [&](CBranch* parent, int id) {
        auto* cell = new CDataCellSpec(&db, parent);
        cell->ID = id;
        parent->AddChild(cell);
        db.lists[cell] = {rectest::Entry(id * 10, 0.0)};
    };
    place(machine, 1);
    place(machine, 2);
    place(other, 3);
    place(point, 4);
    struct Row
    {
        std::vector<int> cells;
        bool oneMachine;
    };
    // Two cells below the same machine give true. Cells of different machines, a cell without a
    // machine above it, and a graph without cells give false.
    const Row rows[] = {{{1, 2}, true}, {{1, 3}, false}, {{1, 4}, false}, {{}, false}};
    for (const Row& row : rows) {
        GraphParams graph;
        for (int id : row.cells)
            rectest::AddCellEntry(graph, id);
        CBuffer_Spec buffer(&db, &graph, &cancel, nullptr);
        EXPECT_EQ(buffer.AllCellsUnderOneMachine(), row.oneMachine) << row.cells.size();
    }
}

// Ticks the headers whose ids it was given; records what it was offered.
class TickingPicker : public IRecordPicker
{
public:
    bool PickRecords(CDataCell*, const std::vector<DynRecordEntry>& headers, const std::vector<DynRecordEntry>& current,
                     std::vector<DynRecordEntry>& ticked) override
    {
        offered = int(headers.size());
        currentCount = int(current.size());
        ticked.clear();
        // Walks the headers and not the ids, so the ticked records come out in header order
        // whatever order the ids were given in.
        for (const DynRecordEntry& header : headers) {
            if (std::find(ids.begin(), ids.end(), header.Id) != ids.end())
                ticked.push_back(header);
        }
        // The ticked list is filled even when ok is false, which lets a test prove that the caller
        // ignores it after a refusal.
        return ok;
    }
    std::vector<int> ids;
    bool ok = true;
    int offered = 0;
    int currentCount = 0;
};

TEST_F(SpecHeaders, RecordPickerReplacesTheItems)
{
    AddCell(1, 5, 10);
    // Set before EnsureLoaded, so the vector starts with 2 of the 5 records and the picker has
    // something to add.
    GetUserSettings().DispTimeIntType = 5; // the last 2 readings
    GetUserSettings().DispTimeIntSize = 2;
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    CSpecRecVector* vector = buffer.GetRecVector(0);
    ASSERT_TRUE(vector->EnsureLoaded());
    ASSERT_EQ(vector->GetCount(), 2);
    TickingPicker picker;
    SetRecordPicker(&picker);
    picker.ids = {14, 11, 12};
    ASSERT_TRUE(vector->SelectRecordsByDialog());
    // The picker is offered the cell's full list, not just the 2 loaded records, which it receives
    // separately as the current choice.
    EXPECT_EQ(picker.offered, 5);
    EXPECT_EQ(picker.currentCount, 2);
    ASSERT_EQ(vector->GetCount(), 3);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        CRecSpec* record = nullptr;
        ASSERT_TRUE(vector->GetRecord(i, record));
        ids.push_back(record->Header.Id);
        // Ordinals are numbered afresh from 0 for the new items, in step with their index.
        EXPECT_EQ(record->Ordinal, i);
    }
    EXPECT_EQ(ids, (std::vector<int>{11, 12, 14}));
    // Index 2 is the last of the three new items, record 14.
    EXPECT_EQ(vector->GetCurrentIndex(), 2);

    // Record 10 would be ticked this time, but the picker returns false, so the three items from
    // before must remain.
    picker.ok = false;
    picker.ids = {10};
    EXPECT_FALSE(vector->SelectRecordsByDialog());
    EXPECT_EQ(vector->GetCount(), 3);
    // The picker is a local object, so it is unregistered before it goes out of scope. Without a
    // registered picker the selection just returns false.
    SetRecordPicker(nullptr);
    EXPECT_FALSE(vector->SelectRecordsByDialog());
}

using SpecTrends = SpecPlant;

// Three records of 4 lines, 1 Hz apart; each record's lines are scaled.
TEST_F(SpecTrends, TrendsPerCursorType)
{
    // The factor k makes the three records differ by 1, 2 and 3, so one expected value per row is
    // enough: record i must give perK times (i + 1).
    for (int i = 0; i < 3; ++i) {
        const float k = float(i + 1);
        Store(cell, {1000.0 * (i + 1), {3 * k, 4 * k, 0.0f, 12 * k}, {}, 0.0, 0.0f, 1.0});
    }
    CCursorDynamic cursor;
    params.ViewParams.ViewType = kSpecViewTrend;
    CBuffer_Spec& buffer = MakeBuffer(&cursor);
    ASSERT_TRUE(buffer.ReloadShown());
    ASSERT_EQ(buffer.GetShown().size(), 3u);
    struct Row
    {
        int type;
        double x;
        double span;
        int count;
        bool generated;
        double perK; // value of the record with k = 1
    };
    // For k = 1 the lines at 0 to 3 Hz are 3, 4, 0 and 12. The total is the root of 9 + 16 + 0 +
    // 144 = 13, the value at 0.5 Hz is halfway between 3 and 4, the harmonic row gives the root of
    // 9 + 16 = 5, and the maximum from 0 to 2 Hz is 4. The last two cursor types offer no trend.
    const Row rows[] = {
        {kCursorNone, 0.0, 0.0, 1, true, 13.0},
        {kCursorSingle, 0.5, 0.0, 1, true, 3.5}, // interpolated
        {kCursorHarmonic, 0.0, 1.0, 1, true, 5.0},
        {kCursorDeltaRms, 0.0, 3.0, 1, true, 13.0},
        {kCursorDeltaMax, 0.0, 2.0, 1, true, 4.0},
        {kCursorPeriodic, 0.0, 1.0, 0, false, 0.0},
        {kCursorDeltaPP, 0.0, 1.0, 0, false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // The buffer keeps looking at this cursor, so changing its fields is enough; no reload is
        // needed between rows.
        cursor.m_type = row.type;
        cursor.m_x = row.x;
        cursor.m_span = row.span;
        EXPECT_EQ(buffer.GetTrendCount(), row.count);
        std::vector<StatValue> records;
        EXPECT_EQ(buffer.GenerateTrend(0, records), row.generated);
        if (!row.generated) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(records[size_t(i)].Value, row.perK * (i + 1), 1e-4);
            // The stored millisecond time is shifted by a fixed offset and then multiplied by
            // 10000. The arithmetic is done in 64 bits because the result is far beyond the int
            // range.
            EXPECT_EQ(records[size_t(i)].Time, (int64_t(1000 * (i + 1)) + 12591158400000LL) * 10000);
            EXPECT_EQ(records[size_t(i)].Value2, 0.0);
            EXPECT_EQ(records[size_t(i)].AlarmId, -1);
        }
        EXPECT_EQ(buffer.GetSelectedTrend(), 0);
    }
    std::vector<StatValue> records;
    cursor.m_type = kCursorSingle;
    // An index past the single trend still yields the values, but no trend counts as selected
    // afterwards.
    EXPECT_TRUE(buffer.GenerateTrend(5, records));
    EXPECT_EQ(buffer.GetSelectedTrend(), -1);

    // The trend buffer over the spectrum buffer draws the same values, and
    // drops them on request.
    cursor.m_x = 0.5;
    CBufferTrendGenData* trendBuffer = buffer.GetTrendBuffer();
    ASSERT_NE(trendBuffer, nullptr);
    ASSERT_EQ(trendBuffer->GetTrendCount(), 1);
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(trendBuffer->GetTrendProvider(0, provider));
    ASSERT_NE(provider, nullptr);
    std::vector<TrendPoint> points;
    // Fetching the points is what makes the provider hold memory, which the checks around
    // FreeTrendData depend on. The provider itself stays usable after its data is dropped.
    ASSERT_TRUE(provider->GetPoints(points));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[2].value, 3.5 * 3, 1e-4);
    // Points carry the plain millisecond time, unlike the shifted and scaled Time of the StatValue
    // records above.
    EXPECT_DOUBLE_EQ(points[0].time, 1000.0);
    EXPECT_TRUE(provider->HoldsMemory());
    buffer.FreeTrendData();
    EXPECT_FALSE(provider->HoldsMemory());

    cancel = 1;
    // A cancelled run must also leave the output empty, so a caller cannot mistake values from an
    // earlier call for new ones.
    EXPECT_FALSE(buffer.GenerateTrend(0, records));
    EXPECT_TRUE(records.empty());
    // Cleared again because the next buffer shares this flag; its false result must come from the
    // missing cursor and not from a cancellation.
    cancel = 0;

    CBuffer_Spec without(db.get(), &params, &cancel, nullptr);
    EXPECT_EQ(without.GetTrendCount(), 0);
    EXPECT_FALSE(without.GenerateTrend(0, records));
}

TEST_F(SpecTrends, TrendTitlesAndValuePrefix)
{
    Store(cell, {1000.0, {1.0f, 2.0f}, {}, 0.0, 0.0f, 1.0});
    CCursorDynamic cursor;
    cursor.m_x = 2.5;
    cursor.m_span = 1.0;
    params.ViewParams.ViewType = kSpecViewTrend;
    CBuffer_Spec& buffer = MakeBuffer(&cursor);
    ASSERT_TRUE(buffer.ReloadShown());
    const QString f = g_strCommon.FreqShort;
    // The range runs from m_x to m_x + m_span, here 2.5 to 3.5. Both ends go through FormatNumber,
    // so the expected text follows the same number formatting as the title.
    const QString range = f + QStringLiteral(": <") + FormatNumber(2.5, 4) + QStringLiteral(";") + FormatNumber(3.5, 4) +
                          QStringLiteral(">Hz");
    struct Row
    {
        int type;
        QString title;
    };
    const Row rows[] = {
        {kCursorNone, g_strCommon.TOT},
        {kCursorSingle, f + QStringLiteral(": ") + FormatNumber(2.5, 4) + QStringLiteral("Hz")},
        {kCursorSideband, range},
        {kCursorDeltaMax, range},
        {kCursorPeriodic, QString()},
    };
    // The title is asked for directly after each change of cursor type, without generating a trend
    // first. A type that offers no trend has an empty title.
    for (const Row& row : rows) {
        cursor.m_type = row.type;
        EXPECT_EQ(buffer.GetTrendTitle(), row.title) << row.type;
    }
    // The unit text is empty until the Y axis type is changed to 3; it then becomes dB with its
    // reference value, again without a reload.
    EXPECT_EQ(buffer.GetTrendUnitText(), QString());
    params.ViewParams.SpecAxeTypeY = 3;
    EXPECT_EQ(buffer.GetTrendUnitText(), QStringLiteral("dB/") + FormatNumber(1e-6, 4));
}

} // namespace

namespace {

// A cell whose records (ids from firstId) lie at the given seconds.
CDataCellSpec* AddTimedCell(rectest::HeaderDb& db, CBranch* point, GraphParams& params, int id, int firstId,
                            const std::vector<double>& seconds)
{
    // Unlike AddCell, this allows uneven gaps between records and gives the cell a name, S
    // followed by its ID, which the caption test looks for. An empty list of seconds makes a cell
    // without records.
    auto* cell = new CDataCellSpec(&db, point);
    cell->ID = id;
    cell->Name = QStringLiteral("S%1").arg(id);
    point->AddChild(cell);
    std::vector<DynRecordEntry> entries;
    for (size_t i = 0; i < seconds.size(); ++i)
        entries.push_back(rectest::Entry(firstId + int(i), seconds[i] * 1000.0));
    db.lists[cell] = std::move(entries);
    rectest::AddCellEntry(params, id);
    return cell;
}

int CurrentId(CBuffer_Spec& buffer)
{
    // The result -1 stands for no current record; it cannot clash with the ids used in these
    // tests, which start at 0 or above.
    CRecSpec* record = buffer.GetCurrentRecord();
    return record ? record->Header.Id : -1;
}

int CurrentIdOfCell(CBuffer_Spec& buffer, int vectorIndex)
{
    // The index counts the buffer's cells from 0, so 1 is the second cell. A missing vector and a
    // vector without a current record both give -1.
    CRecVectorBase* vector = buffer.GetRecVectorBase(vectorIndex);
    CDynRec* record = vector ? vector->GetCurrentRecord() : nullptr;
    return record ? record->Header.Id : -1;
}

TEST_F(SpecHeaders, SelectNearestTimeTakesTheEarlierOfEquallyNear)
{
    AddTimedCell(db, point, params, 1, 10, {0, 10, 20});
    struct Row
    {
        int viewType;
        double seconds;
        int id;
    };
    // The stack first: a selection in another view moves its window start.
    const Row rows[] = {
        {6, 5, 10},  {6, 25, 12}, {1, 5, 10}, {1, 15, 11}, {1, 16, 12},
        {1, 100, 12}, {1, -5, 10}, {4, 5, 10}, {4, 15, 11}, {4, 19, 12},
    };
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "view " << row.viewType << " at " << row.seconds);
        params.ViewParams.ViewType = row.viewType;
        ASSERT_TRUE(buffer.ReloadShown());
        EXPECT_TRUE(buffer.SelectNearestTime(row.seconds * 1000.0));
        EXPECT_EQ(CurrentId(buffer), row.id);
    }
}

TEST_F(SpecHeaders, SelectNearestTimeWithoutRecordsSelectsNothing)
{
    AddTimedCell(db, point, params, 1, 10, {});
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    for (int viewType : {1, 4}) {
        params.ViewParams.ViewType = viewType;
        // The return value is left unchecked, as the test is about the selection that follows on
        // an empty cell.
        buffer.ReloadShown();
        EXPECT_FALSE(buffer.SelectNearestTime(0.0)) << viewType;
        EXPECT_FALSE(buffer.HasLoadedRecords());
    }
}

// Previous and next walk the shown records of the waterfall and stop at its
// ends; the single-record views clamp at the ends of the cell.
TEST_F(SpecHeaders, PrevNextAndStepAtTheEnds)
{
    AddTimedCell(db, point, params, 1, 10, {0, 1, 2, 3});
    GetUserSettings().StackedGraphCnt = 8;
    struct Row
    {
        const char* name;
        int viewType;
        double startSeconds;
        char operation; // '<' previous, '>' next, 's' StepRecords(step)
        int step;
        bool result;
        int id;
    };
    // Records 10 to 13 lie at 0 to 3 s. In the waterfall a move beyond an end returns false,
    // whereas the single-record views return true and stay put. Step 5 from index 2 would reach 7
    // and is held at 3, record 13; step -5 from index 1 is held at 0, record 10.
    const Row rows[] = {
        {"waterfall: previous at the first", 4, 0, '<', 0, false, 10},
        {"waterfall: next", 4, 0, '>', 0, true, 11},
        {"waterfall: next at the last", 4, 3, '>', 0, false, 13},
        {"waterfall: previous", 4, 3, '<', 0, true, 12},
        {"waterfall: steps do nothing", 4, 0, 's', 2, true, 10},
        {"stacked: steps do nothing", 6, 1, 's', -1, true, 11},
        {"amplitude: previous at the first clamps", 1, 0, '<', 0, true, 10},
        {"amplitude: next at the last clamps", 1, 3, '>', 0, true, 13},
        {"amplitude: step 2", 1, 0, 's', 2, true, 12},
        {"amplitude: step past the end", 1, 2, 's', 5, true, 13},
        {"amplitude: step before the start", 2, 1, 's', -5, true, 10},
    };
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        params.ViewParams.ViewType = row.viewType;
        ASSERT_TRUE(buffer.ReloadShown());
        // Start times coincide with record times, so this sets the exact starting record and makes
        // a row independent of the moves made in the one before.
        ASSERT_TRUE(buffer.SelectNearestTime(row.startSeconds * 1000.0));
        bool result = false;
        switch (row.operation) {
        case '<':
            result = buffer.PrevRecord();
            break;
        case '>':
            result = buffer.NextRecord();
            break;
        default:
            result = buffer.StepRecords(row.step);
            break;
        }
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(CurrentId(buffer), row.id);
    }
}

// 10:00 and 10:05 in the first cell, 10:01 and 10:03 in the second: the
// second cell follows the first by time, whatever the view sorts by.
TEST_F(SpecHeaders, OtherCellsFollowByNearestTime)
{
    AddTimedCell(db, point, params, 1, 10, {36000, 36300});
    AddTimedCell(db, point, params, 2, 20, {36060, 36180});
    params.ActiveCell = 1;
    struct Row
    {
        int viewType;
        int orderZ; // WaterfallAxeZ
    };
    // The Z axis setting differs between the rows to show that it has no effect on how the second
    // cell follows.
    const Row rows[] = {{1, 1}, {2, 3}};
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.viewType);
        params.ViewParams.ViewType = row.viewType;
        params.ViewParams.WaterfallAxeZ = row.orderZ;
        ASSERT_TRUE(buffer.ReloadShown());
        ASSERT_TRUE(buffer.SelectNearestTime(36000 * 1000.0));
        // At 10:00 the second cell's nearest record is 10:01, id 20. After the step to 10:05 it is
        // 10:03, 2 minutes away against 4, so id 21 becomes current.
        EXPECT_EQ(CurrentIdOfCell(buffer, 1), 20);
        EXPECT_TRUE(buffer.NextRecord());
        EXPECT_EQ(CurrentId(buffer), 11);
        EXPECT_EQ(CurrentIdOfCell(buffer, 1), 21);
        // Moving back must bring the second cell back too, so it follows in both directions and
        // not just on NextRecord.
        EXPECT_TRUE(buffer.MoveCurrentRecord(-1));
        EXPECT_EQ(CurrentIdOfCell(buffer, 1), 20);
    }
}

TEST_F(SpecHeaders, CaptionIsThePathAndTheRecordTime)
{
    point->Name = QStringLiteral("Bearing");
    // The half second checks that the caption keeps milliseconds: 3723.5 s is 1:02:03.5 after the
    // start of the time scale.
    CDataCellSpec* cell = AddTimedCell(db, point, params, 1, 10, {3723.5});
    CBuffer_Spec buffer(&db, &params, &cancel, nullptr);
    params.ViewParams.ViewType = 1;
    ASSERT_TRUE(buffer.ReloadShown());
    // The cell has a single record, so any time selects it; the caption needs a current record for
    // its time part.
    ASSERT_TRUE(buffer.SelectNearestTime(0.0));
    const QString expected = cell->GetPath(true) + QStringLiteral("     ") +
                             FormatFileTimeMs(TimeValueToFileTime(3723.5 * 1000.0));
    EXPECT_EQ(buffer.GetCaption(), expected);
    // Guards the comparison above: expected is itself built with GetPath, so this makes sure that
    // the path really contains the cell name.
    EXPECT_TRUE(expected.contains(QStringLiteral("S1")));

    // A graph without cells has neither a path nor a record, and its caption is empty.
    GraphParams empty;
    CBuffer_Spec none(&db, &empty, &cancel, nullptr);
    EXPECT_EQ(none.GetCaption(), QString());
}

} // namespace
