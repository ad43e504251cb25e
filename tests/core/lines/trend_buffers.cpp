/*
 * Checks which trends a buffer shows, how the current trend and the stacked window move, and how
 * names, units, new data, severity and the saved view follow from the cells. A buffer is built on
 * GraphParams, which hold the cell list and the view values; SetIndices then sets the current
 * trend and the first shown one, and the display and key methods work from these two numbers. The
 * TrendBuffers tests use stored cells, while the two plain tests pass a null database because they
 * need no points. The last test runs loads and unit queries on two threads.
 */
#include "TrendTestSupport.h"

#include "model/dbinterface/StatValue.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace trendtest;

class TrendBuffers : public TrendFile
{
protected:
    // count wideband cells under P1, each with one value.
    std::unique_ptr<GraphParams> ManyCells(int count)
    {
        std::vector<CDataCell*> cells;
        for (int i = 0; i < count; ++i) {
            auto* cell = AddCell<CDataCellWideband>(p1, QStringLiteral("C%1").arg(i), UnitDesc(UR_MeterPerSec, UP_Milli));
            Store(cell, {Value(10, double(i))});
            cells.push_back(cell);
        }
        return Params(cells);
    }
};

// First values of the shown providers: the index of each cell.
std::vector<int> ShownIndices(CBufferTrend& buffer)
{
    std::vector<IProviderTrend*> shown;
    buffer.GetShownProviders(shown);
    std::vector<int> indices;
    for (IProviderTrend* provider : shown) {
        double time = 0.0;
        // Starts at -1, which no cell stores, so a point that cannot be read shows up as a wrong
        // index.
        double value = -1.0;
        provider->GetPoint(0, time, value);
        indices.push_back(int(value));
    }
    return indices;
}

TEST_F(TrendBuffers, ShownProvidersFollowTheStackedWindow)
{
    struct Case
    {
        int count;
        int viewType;
        int current;
        int firstShown;
        std::vector<int> shown;
        int firstAfter;
        bool scrolls;
    };
    // The window holds 8 trends. With 12 trends, current 10 and first 0, the current one lies
    // outside 0 to 7, so the window moves to its last full position, 12 - 8 = 4. A first index of
    // -1 starts the window at the current trend, and it is then not pulled back to fill 8 places.
    // In the last case both indices are -1 and end up at 0.
    const Case cases[] = {
        {12, 3, 10, 0, {4, 5, 6, 7, 8, 9, 10, 11}, 4, true},
        {12, 3, 10, -1, {10, 11}, 10, true},  // the window starts at the current trend
        {12, 3, 2, 0, {0, 1, 2, 3, 4, 5, 6, 7}, 0, true},
        {12, 1, 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, true}, // not stacked: all
        {3, 3, -1, -1, {0, 1, 2}, 0, false},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " trends, view " << c.viewType << ", current " << c.current
                                        << ", first " << c.firstShown);
        auto params = ManyCells(c.count);
        made += c.count;
        params->ViewParams.ViewType = c.viewType;
        CBufferTrendCells buffer(db.get(), params.get());
        buffer.SetIndices(c.current, c.firstShown);
        EXPECT_EQ(ShownIndices(buffer), c.shown);
        EXPECT_EQ(buffer.GetFirstShownIndex(), c.firstAfter);
        EXPECT_EQ(buffer.NeedsScrolling(), c.scrolls);
    }
    ASSERT_GT(made, 0);

    GraphParams none;
    CBufferTrendCells empty(db.get(), &none);
    // Starts with one null entry to show that the call empties the list it is given, and that
    // having nothing to show still counts as success.
    std::vector<IProviderTrend*> shown{nullptr};
    EXPECT_TRUE(empty.GetShownProviders(shown));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(empty.HasAnyPoints());
}

TEST_F(TrendBuffers, ShownLimitsLoadThePointsAtOnce)
{
    Store(vel, {Value(10, 1.0)});
    // A stored 1 or 2 decides by itself, and 0 hands the choice to the setting. Where the result
    // is 1 the points must already be in memory when the providers are returned; where it is 2
    // they stay unloaded until asked for.
    const struct
    {
        int stored;
        int setting;
        bool loaded;
    } cases[] = {{1, 2, true}, {2, 1, false}, {0, 1, true}, {0, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " setting " << c.setting);
        GetUserSettings().LimitView = c.setting;
        auto params = Params({vel});
        params->ViewParams.LimitViewType = c.stored;
        CBufferTrendCells buffer(db.get(), params.get());
        std::vector<IProviderTrend*> shown;
        ASSERT_TRUE(buffer.GetShownProviders(shown));
        ASSERT_EQ(shown.size(), 1u);
        // Asks about memory without reading a point, since a read would load the points and hide
        // the difference.
        EXPECT_EQ(shown[0]->HoldsMemory(), c.loaded);
    }
}

TEST(TrendNavigation, KeysMoveTheCurrentTrendAndTheWindow)
{
    // These tests have no fixture to prepare the settings, so the window size is set here; the
    // expected indices below depend on it being 8.
    GetUserSettings().StackedGraphCnt = 8;
    GetUserSettings().TrendViewType = 1;
    enum Key { Next, Previous, PageUp, PageDown };
    struct Case
    {
        int count;
        int current;
        int firstShown;
        std::vector<Key> keys;
        int currentAfter;
        int firstAfter;
    };
    // PageDown goes first to the end of the window and then a page further: from 2 to 7, then to
    // 15 with the window at 8. The last page stops at trend 19 and window start 20 - 8 = 12.
    // PageUp mirrors this: 12 goes to the window start 8, and from there to 0. Next and Previous
    // shift the window by just enough to keep the current trend visible, so 7 to 8 moves it from 0
    // to 1. Without trends, Next sets the current index to -1, while PageDown leaves both as they
    // were.
    const Case cases[] = {
        {20, 2, 0, {PageDown}, 7, 0},
        {20, 2, 0, {PageDown, PageDown}, 15, 8},
        {20, 15, 8, {PageDown}, 19, 12},
        {20, 7, 0, {Next}, 8, 1},
        {20, 19, 12, {Next}, 19, 12},
        {20, 8, 8, {Previous}, 7, 7},
        {20, 0, 0, {Previous}, 0, 0},
        {20, 12, 8, {PageUp}, 8, 8},
        {20, 8, 8, {PageUp}, 0, 0},
        {20, 3, 0, {PageUp, PageUp}, 0, 0},
        {0, 4, 2, {Next}, -1, 2},
        {0, 4, 2, {PageDown}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " first " << c.firstShown << " count " << c.count);
        GraphParams params;
        params.ViewParams.ViewType = 3;
        for (int i = 0; i < c.count; ++i)
            params.Cells.AddNew()->DataCellId = i + 1;
        // Moving needs the number of cells and no cell data, so the made-up cell numbers are never
        // looked up in a database.
        CBufferTrendCells buffer(nullptr, &params);
        buffer.SetIndices(c.current, c.firstShown);
        for (Key key : c.keys) {
            switch (key) {
            case Next: buffer.NextTrend(); break;
            case Previous: buffer.PreviousTrend(); break;
            case PageUp: buffer.PageUp(); break;
            case PageDown: buffer.PageDown(); break;
            }
        }
        EXPECT_EQ(buffer.GetCurrentIndex(), c.currentAfter);
        EXPECT_EQ(buffer.GetFirstShownIndex(), c.firstAfter);
    }
}

TEST(TrendViewSettings, StoredValuesOutsideTheirRangeFallBackToTheSettings)
{
    // Each value differs from what an unset field would give, so a fallback to the setting can be
    // told from a stored value passed through.
    GetUserSettings().TrendViewType = 2;
    GetUserSettings().LegendAlign = 6;
    GetUserSettings().DisplayUserLabel = 1;
    struct Case
    {
        int viewType;
        int legendPos;
        int axeX;
        int userLabels;
        int viewAfter;
        int legendAfter;
        int axeAfter;
        int labelsAfter;
    };
    // The view type is kept for 1 and 3, the legend position for 1 and 9, and the axis unit for 1
    // and 2; 0 and the first value above fall back, the axis unit to 1. The label switch is
    // different: 0 is a real choice and stays 0 against a setting of 1, so -1 stands for unset.
    const Case cases[] = {
        {0, 0, 0, -1, 2, 6, 1, 1},
        {4, 10, 3, 2, 2, 6, 1, 1},
        {3, 9, 2, 0, 3, 9, 2, 0},
        {1, 1, 1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewType);
        GraphParams params;
        params.ViewParams.ViewType = c.viewType;
        params.ViewParams.LegendPos = c.legendPos;
        params.ViewParams.AxeXUnit = c.axeX;
        params.ViewParams.DisplayUserLabel = c.userLabels;
        CBufferTrendCells buffer(nullptr, &params);
        EXPECT_EQ(buffer.GetViewType(), c.viewAfter);
        EXPECT_EQ(buffer.GetLegendPos(), c.legendAfter);
        EXPECT_EQ(buffer.GetAxisXUnit(), c.axeAfter);
        EXPECT_EQ(buffer.GetDisplayUserLabel(), c.labelsAfter);
    }
    // Setters store 0 for values out of range.
    GraphParams params;
    CBufferTrendCells buffer(nullptr, &params);
    // Besides refusing, the setter clears the stored value, so the getter goes back to the setting
    // instead of keeping the previous position.
    EXPECT_FALSE(buffer.SetLegendPos(12));
    EXPECT_EQ(params.ViewParams.LegendPos, 0);
    EXPECT_TRUE(buffer.SetLimitViewType(2));
    EXPECT_EQ(params.ViewParams.LimitViewType, 2);
    EXPECT_FALSE(buffer.SetLimitViewType(5));
    EXPECT_EQ(params.ViewParams.LimitViewType, 0);
    // Generated trends have no view.
    FakeGenerator generator;
    // The buffer is given the generator's address, so the generator is declared first and outlives
    // it.
    CBufferTrendGenData generated(&generator);
    EXPECT_EQ(generated.GetViewType(), 1);
    EXPECT_EQ(generated.GetLegendPos(), 1);
    EXPECT_EQ(generated.GetDisplayUserLabel(), 0);
    EXPECT_FALSE(generated.SetLegendPos(2));
    EXPECT_FALSE(generated.SetLimitViewType(1));
}

TEST_F(TrendBuffers, LegendNamesAndTitlesSayOnlyWhatTheCellsDoNotShare)
{
    struct Case
    {
        std::vector<CDataCell*> cells;
        std::vector<QString> names;
        QString title;
    };
    // The legend name starts at the first level where the cells differ: two cells of P1 need just
    // their own names, cells of P1 and P2 add the point, and cells of two machines add the machine
    // as well. The title for several cells stays at point and cell, even across machines, and a
    // single cell gets its full path.
    const Case cases[] = {
        {{vel, aps}, {"Vel", "Aps"}, "P1\\Vel,  P1\\Aps"},
        {{vel, vel2}, {"P1\\Vel", "P2\\Vel2"}, "P1\\Vel,  P2\\Vel2"},
        {{vel, fanVel}, {"Pump\\P1\\Vel", "Fan\\F1\\FanVel"}, "P1\\Vel,  F1\\FanVel"},
        {{vel}, {"Vel"}, "Plant\\Pump\\P1\\Vel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        auto params = Params(c.cells);
        CBufferTrendCells buffer(db.get(), params.get());
        for (size_t i = 0; i < c.cells.size(); ++i) {
            IProviderTrend* provider = nullptr;
            ASSERT_TRUE(buffer.GetTrendProvider(int(i), provider));
            QString name;
            ASSERT_TRUE(buffer.GetLegendName(provider, name));
            EXPECT_EQ(name, c.names[i]);
        }
        EXPECT_EQ(buffer.GetTitle(), c.title);
    }
}

TEST_F(TrendBuffers, DifferentQuantitiesKeepTheirOwnUnitsAndLeaveTheViewUnitAlone)
{
    Store(vel, {Value(10, 1.0)});
    Store(acc, {Value(10, 2.0)});
    auto params = Params({vel, acc});
    // One view unit cannot fit both velocity and acceleration, so it must be ignored here.
    params->ViewParams.ViewUnit = UnitDesc(UR_InchPerSec, UP_None);
    CBufferTrendCells buffer(db.get(), params.get());
    EXPECT_FALSE(buffer.HaveSameUnit());
    IProviderTrend* velocity = nullptr;
    IProviderTrend* acceleration = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, velocity));
    ASSERT_TRUE(buffer.GetTrendProvider(1, acceleration));
    UnitDesc unit;
    ASSERT_TRUE(buffer.GetDisplayUnit(unit, velocity));
    EXPECT_TRUE(unit.IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    ASSERT_TRUE(buffer.GetDisplayUnit(unit, acceleration));
    EXPECT_TRUE(unit.IsEqual(UserDisplayUnits().Acceleration));
    // The value comes back as stored. Had the view unit been applied, 1 mm/s would read as about
    // 0.039 in/s.
    EXPECT_EQ(Values(velocity), std::vector<double>{1.0});
    EXPECT_TRUE(velocity->GetUnit().IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    ASSERT_TRUE(buffer.SetDisplayUnit(UnitDesc(UR_Mil, UP_None), velocity));
    // Setting a unit succeeds for the one provider, but the shared view unit is left as it was.
    EXPECT_EQ(params->ViewParams.ViewUnit.row, UR_InchPerSec);
    // A cell that is not static makes no trend; the index stays empty.
    GraphParams withDynamic;
    withDynamic.Cells.AddNew()->DataCellId = 99999;
    CBufferTrendCells missing(db.get(), &withDynamic);
    CAPTrend* trend = nullptr;
    EXPECT_FALSE(missing.GetTrend(0, trend));
    // Index 1 lies past the single cell in the list; index 0 has an entry but no cell to build a
    // trend from. Neither call may touch the output pointer.
    EXPECT_FALSE(missing.GetTrend(1, trend));
    EXPECT_EQ(trend, nullptr);
}

TEST_F(TrendBuffers, NewDataIsReportedOncePerChange)
{
    auto params = Params({vel, vel2});
    CBufferTrendCells buffer(db.get(), params.get());
    CAPTrend* trend = nullptr;
    // Both trends are created before the first check, so that the check has a state to compare
    // with and reports nothing yet.
    ASSERT_TRUE(buffer.GetTrend(0, trend));
    ASSERT_TRUE(buffer.GetTrend(1, trend));
    EXPECT_FALSE(buffer.CheckNewData());
    SYSTEMTIME later = vel2->LastMeasured;
    later.wYear = 2031;
    vel2->LastMeasured = later;
    // The check that reports a change also takes it over as the known state, which is why the
    // second call returns false.
    EXPECT_TRUE(buffer.CheckNewData());
    EXPECT_FALSE(buffer.CheckNewData());

    // A value older than the newest (a route measured earlier and stored now)
    // leaves LastMeasured as it was; the row's stamp tells of it.
    const SYSTEMTIME newest = vel->LastMeasured;
    StatValue older;
    older.SetTimeValue(0.0);
    older.Value = 1.0;
    int count = 1;
    ASSERT_TRUE(db->AppendStatValues(vel, &older, count));
    // Confirms the premise of this part: if LastMeasured had moved, the next check would pass
    // without the row's stamp being looked at.
    ASSERT_EQ(CompareSystemTimes(vel->LastMeasured, newest), 0);
    EXPECT_TRUE(buffer.CheckNewData());
    EXPECT_FALSE(buffer.CheckNewData());
}

TEST_F(TrendBuffers, CurrentTrendAndSeverity)
{
    auto params = Params({vel, vel2, fanVel});
    CBufferTrendCells buffer(db.get(), params.get());
    vel2->SetSeverityId(3);
    int severity = 0;
    ASSERT_TRUE(buffer.GetMaxSeverity(severity));
    // The highest severity among the cells counts, not that of the current trend, which is at
    // index 0 while vel2 is at index 1.
    EXPECT_EQ(severity, 3);
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(2, provider));
    EXPECT_FALSE(provider->IsCurrent()); // current -1 is clamped to 0
    EXPECT_EQ(buffer.GetCurrentIndex(), 0);
    // The provider passes the choice on to its buffer, so the buffer's current cell changes with
    // it.
    provider->SetCurrent();
    EXPECT_TRUE(provider->IsCurrent());
    EXPECT_EQ(buffer.GetCurrentCell(), fanVel);
    EXPECT_TRUE(buffer.ContainsCell(vel2));
    EXPECT_FALSE(buffer.ContainsCell(acc));
    EXPECT_FALSE(buffer.SetCurrentProvider(nullptr));
}

TEST_F(TrendBuffers, SavingTheViewNeedsOneCellAndTheRight)
{
    auto params = Params({vel});
    params->ViewParams.ViewType = 3;
    CBufferTrendCells buffer(db.get(), params.get());
    g_grant = false;
    EXPECT_FALSE(buffer.SaveViewToCell());
    EXPECT_EQ(warnings.size(), 1);
    // A refused save must leave the cell in memory unchanged as well, not just the database.
    EXPECT_NE(vel->GetGraphView()->ViewType, 3);
    g_grant = true;
    EXPECT_TRUE(buffer.SaveViewToCell());
    EXPECT_EQ(vel->GetGraphView()->ViewType, 3);
    // Reads the column with its own SQL query, so the check does not rely on the cell object that
    // was just changed.
    dbtest::RawTextFile raw(path);
    GraphView stored;
    stored.FromText(raw.Text(QStringLiteral("SELECT GraphView FROM Tbl_Cell WHERE ID = %1").arg(vel->ID)));
    EXPECT_EQ(stored.ViewType, 3);
    auto two = Params({vel, vel2});
    CBufferTrendCells twoCells(db.get(), two.get());
    // With two cells it is not clear which one the view would belong to, so the save is refused
    // although the right is granted.
    EXPECT_FALSE(twoCells.SaveViewToCell());
}

// A worker that loads dropped points (under the provider's lock) while the
// user-interface thread asks for units and shown providers (under the buffer's
// lock): both must finish.
TEST_F(TrendBuffers, LoadsAndUnitQuestionsOnTwoThreadsDoNotDeadlock)
{
    Store(vel, {Value(10, 1.0), Value(20, 2.0)});
    Store(vel2, {Value(10, 3.0)});
    auto params = Params({vel, vel2});
    params->ViewParams.LimitViewType = 1; // shown providers load at once
    CBufferTrendCells buffer(db.get(), params.get());
    IProviderTrend* first = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, first));
    // Declared before the two futures, as is the buffer. The destructor of a future from
    // std::async waits for its task, so what the lambdas capture by reference lives until both
    // have ended.
    std::atomic<bool> stop{false};
    auto worker = std::async(std::launch::async, [&] {
        int loads = 0;
        std::vector<TrendPoint> points;
        while (!stop.load()) {
            // Dropping the points makes the following GetPoints load them again, so the provider's
            // lock is taken for real work in each round.
            first->FreeMemory();
            if (first->GetPoints(points))
                ++loads;
            double value = 0.0;
            double time = 0.0;
            first->GetPoint(1, time, value);
        }
        return loads;
    });
    auto ui = std::async(std::launch::async, [&] {
        int answers = 0;
        for (int i = 0; i < 200; ++i) {
            UnitDesc unit;
            if (buffer.GetDisplayUnit(unit, first))
                ++answers;
            // With limit view 1 this call loads points while it works on the buffer, which brings
            // both locks into play from the other side.
            std::vector<IProviderTrend*> shown;
            buffer.GetShownProviders(shown);
            buffer.SetDisplayUnit(UnitDesc(UR_MeterPerSec, UP_Milli), first);
        }
        return answers;
    });
    // The wait has a time limit so that blocked threads are reported as a failure. This side is
    // awaited first because it ends by itself after 200 rounds, while the worker runs until stop
    // is set.
    ASSERT_EQ(ui.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "unit questions blocked";
    stop = true;
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "loads blocked";
    // Each of the 200 rounds must have got a unit, even when the points had just been dropped by
    // the worker.
    EXPECT_EQ(ui.get(), 200);
    EXPECT_GT(worker.get(), 0);
    // After all the dropping and reloading, the points must still read as they were stored.
    EXPECT_EQ(Values(first), (std::vector<double>{1.0, 2.0}));
}

} // namespace
