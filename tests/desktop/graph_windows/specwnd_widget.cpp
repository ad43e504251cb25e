// The spectrum window over stored spectra: the modes it falls back to and
// offers, its canvases and scales per mode, the trend pane, cursor placement,
// keys and the stages they restart, the cursor hand-over and its pictures.
#include "SpecWndTestKit.h"

#include "lines/RecSpec.h"
#include "lines/TrendProvider.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/MovableOverlays.h"
#include "graph_windows/GraphWndOrdA.h"

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using graphkit::FakePage;
using speckit::SpecPlant;
using speckit::SpecRecord;
using speckit::SpecWnd;

// The windows hold raw pointers to the plant's database and to the page, so they have to be
// destroyed first. TearDown does so, and windows being the last member gives the same order on its
// own.
class SpecWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        page.resize(1000, 800);
        page.show();
    }
    void TearDown() override { windows.clear(); }

    // The returned pointer is borrowed: it stays valid while the vector grows, but not past
    // windows.clear(). Nothing is loaded yet, so a test can still change the parameters before
    // calling Load. A plant passed in from must outlive the window.
    SpecWnd* Make(int viewType, int cellCount = 1, SpecPlant* from = nullptr)
    {
        SpecPlant& p = from ? *from : plant;
        auto window = std::make_unique<SpecWnd>(p.NewParams(viewType, cellCount), p.db.get(), &page);
        window->setGeometry(QRect(QPoint(10, 10), QSize(648, 452)));
        window->show();
        windows.push_back(std::move(window));
        return windows.back().get();
    }
    // Runs a command and waits for the pass it started.
    template <class Command>
    void Run(SpecWnd* window, Command command)
    {
        // The count is read before the command, since the pass could finish before the waiting
        // starts.
        const int before = window->passes.Passes();
        command();
        // A fatal failure leaves only this helper, not the calling test. Callers that depend on
        // the result therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(window->passes.WaitFor(before + 1));
        // Handles events still queued for the widgets, so the checks that follow see the finished
        // state.
        QCoreApplication::processEvents();
    }
    void Load(SpecWnd* window)
    {
        Run(window, [window] { window->RestartLoad(); });
    }

    speckit::SettingsScope settings;
    QTemporaryDir tmp;
    SpecPlant plant;
    FakePage page;
    std::vector<std::unique_ptr<SpecWnd>> windows;
};

// The order of the entries is kept, so comparisons also check the sequence in which the modes are
// offered.
std::vector<int> Values(const std::vector<GraphRibbonEntry>& entries)
{
    std::vector<int> out;
    for (const GraphRibbonEntry& e : entries)
        out.push_back(e.value);
    return out;
}

TEST_F(SpecWindow, SettlesItsModeOffersTheRightOnesAndMakesTheirCanvases)
{
    struct Case
    {
        const char* what;
        int records, cells;
        bool phase;
        // stored is the view type in the parameters, stackedCount the user's limit for the stack.
        // With a limit of 8 three records give three canvases; with 0 mode 6 stays selected but
        // has none.
        int stored, stackedCount;
        // The mode the window ends up in. Modes 3, 4 and 6 need more than one record and mode 2
        // needs phase data; otherwise the window falls back to 1.
        int effective;
        // One record removes 3, 6 and 4 from the list, missing phase removes 2, and two cells
        // remove 3.
        std::vector<int> offered;
        // Two cells of three records each give s2, so the stack then has one canvas per cell
        // instead of one per record.
        std::vector<const char*> canvases; // a amplitude, p phase, t trend, w waterfall, s<n> stacked
    };
    const Case cases[] = {
        {"0 is the user default", 3, 1, true, 0, 8, 1, {1, 2, 3, 6, 4}, {"a"}},
        {"7 is the user default", 3, 1, true, 7, 8, 1, {1, 2, 3, 6, 4}, {"a"}},
        {"8 is the user default", 3, 1, true, 8, 8, 1, {1, 2, 3, 6, 4}, {"a"}},
        {"5 shows nothing", 3, 1, true, 5, 8, 5, {1, 2, 3, 6, 4}, {}},
        {"phase", 3, 1, true, 2, 8, 2, {1, 2, 3, 6, 4}, {"a", "p"}},
        {"trend", 3, 1, true, 3, 8, 3, {1, 2, 3, 6, 4}, {"a", "t"}},
        {"waterfall", 3, 1, true, 4, 8, 4, {1, 2, 3, 6, 4}, {"w"}},
        {"stack", 3, 1, true, 6, 8, 6, {1, 2, 3, 6, 4}, {"s3"}},
        {"stack without count", 3, 1, true, 6, 0, 6, {1, 2, 3, 6, 4}, {}},
        {"one record, waterfall", 1, 1, true, 4, 8, 1, {1, 2}, {"a"}},
        {"one record, stack", 1, 1, true, 6, 8, 1, {1, 2}, {"a"}},
        {"no phase", 3, 1, false, 2, 8, 1, {1, 3, 6, 4}, {"a"}},
        {"two cells", 3, 2, true, 6, 8, 6, {1, 2, 6, 4}, {"s2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetUserSettings().StackedGraphCnt = c.stackedCount;
        // Cell count, record count and phase differ from case to case, so each gets a database of
        // its own in a fresh folder.
        QTemporaryDir folder;
        SpecPlant own;
        ASSERT_NO_FATAL_FAILURE(own.Open(folder.path()));
        for (int i = 0; i < c.cells; ++i)
            own.AddCell(QStringLiteral("S%1").arg(i + 1), SpecPlant::Records(c.records, c.phase));
        SpecWnd* window = Make(c.stored, c.cells, &own);
        // Load insists on a completed pass, so a case without canvases starts the pass and stops
        // it directly.
        if (c.canvases.empty()) {
            // Nothing to show: the pass ends at the scale stage.
            window->RestartLoad();
            window->Cancel();
        } else {
            ASSERT_NO_FATAL_FAILURE(Load(window));
        }
        EXPECT_EQ(window->GetViewType(), c.effective);
        std::vector<GraphRibbonEntry> entries;
        window->GetGraphTypeList(entries);
        EXPECT_EQ(Values(entries), c.offered);
        // Collected in the fixed order a, p, t, w, s, the order the table uses. Comparing whole
        // lists also catches a canvas that should not exist.
        std::vector<std::string> made;
        if (window->GetAmplitudeCanvas())
            made.push_back("a");
        if (window->GetPhaseCanvas())
            made.push_back("p");
        if (window->GetTrendCanvas())
            made.push_back("t");
        if (window->GetWaterfallCanvas())
            made.push_back("w");
        if (!window->GetStackedCanvases().empty())
            made.push_back("s" + std::to_string(window->GetStackedCanvases().size()));
        EXPECT_EQ(made, std::vector<std::string>(c.canvases.begin(), c.canvases.end()));
        // The window uses the database of own, which ends with this iteration, so the window has
        // to go now and not in TearDown.
        windows.clear();
    }
}

TEST_F(SpecWindow, AmplitudeAxisStartsAtZeroTakesTheFixedRangeAndDepthFollowsTheOrder)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(3));
    struct Case
    {
        int mode, yAxis;
        bool fixed;    // the user's fixed velocity range, 0 to 20
        // Only the depth scale of modes 4 and 6 is checked against the order.
        int orderType; // 1 ascending, 2 descending
    };
    const Case cases[] = {
        {1, 1, false, 1}, {1, 3, false, 1}, {2, 1, false, 1}, {3, 1, false, 1}, {4, 1, false, 1},
        {6, 3, false, 1}, {1, 1, true, 1},  {4, 1, true, 1},  {4, 1, false, 2}, {6, 1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " y type " << c.yAxis << " fixed " << c.fixed
                                        << " order " << c.orderType);
        // Both settings are written before the window is made and loaded, so the first pass
        // already works with them.
        GetUserSettings().FixScaleYEnable = c.fixed ? 1 : 0;
        GetUserSettings().FixScaleYVel = 20.0;
        SpecWnd* window = Make(c.mode);
        // The parameters are changed between Make and Load, so the very first scales are computed
        // from them.
        window->GetParams()->ViewParams.SpecAxeTypeY = c.yAxis;
        window->GetParams()->ViewParams.OrderType = c.orderType;
        ASSERT_NO_FATAL_FAILURE(Load(window));
        EXPECT_EQ(window->m_amplitudeScale.isAuto, 0);
        EXPECT_EQ(window->m_amplitudeScale.min, 0.0);
        // With the fixed range the top must be exactly 20, whatever the data. Without it, only a
        // top above 1 is required, as the fitted value depends on the rounding.
        if (c.fixed)
            EXPECT_EQ(window->m_amplitudeScale.max, 20.0);
        else
            EXPECT_GT(window->m_amplitudeScale.max, 1.0);
        EXPECT_EQ(window->FrequencyScale().isAuto, 0);
        EXPECT_LE(window->FrequencyScale().min, 0.0);
        EXPECT_GE(window->FrequencyScale().max, 199.0);
        if (c.mode == 4 || c.mode == 6) {
            // A descending order is expressed by swapped ends, so min > max is legal here and code
            // using this scale can't assume a positive span.
            const CScale& depth = window->m_depthScale;
            EXPECT_EQ(depth.isAuto, 0);
            if (c.orderType == 2)
                EXPECT_GT(depth.min, depth.max) << "the newest record in front";
            else
                EXPECT_LT(depth.min, depth.max);
        }
        windows.clear();
    }
}

TEST_F(SpecWindow, TrendPaneSharesOneRangeKeepsAFixedScaleAndShowsTheBandLegend)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    // The 25 Hz peak grows 1, 2, 3; the 100 Hz one is half of it.
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(3), {{"Low", 20.0, 30.0}, {"High", 95.0, 105.0}});
    SpecWnd* window = Make(3);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    // The band cursor is what gives the pane one trend per band; the count of two below depends on
    // it.
    Run(window, [window] { window->SetCursorType(6); });
    const std::vector<IProviderTrend*>& trends = window->GetTrendProviders();
    ASSERT_EQ(trends.size(), 2u);
    ASSERT_EQ(window->m_trendScales.size(), 2u);
    // The maximum is taken from the providers themselves, so the headroom check doesn't rely on
    // the scale code it tests.
    double highest = 0.0;
    for (IProviderTrend* trend : trends) {
        CScale range;
        ASSERT_TRUE(trend->GetRangeY(range));
        highest = std::max(highest, range.max);
    }
    const CScale first = window->m_trendScales[0];
    EXPECT_EQ(first.min, 0.0);
    EXPECT_GE(first.max, 1.1 * highest) << "10 % headroom above the highest trend";
    EXPECT_EQ(window->m_trendScales[1].min, first.min);
    EXPECT_EQ(window->m_trendScales[1].max, first.max);

    // The trend cursor sits on the current record.
    double now = 0.0;
    // The trend cursor is compared with the window's own time, so the test needn't know which
    // record is shown first.
    ASSERT_TRUE(window->GetTime(now));
    EXPECT_EQ(window->GetTrendCursor().GetType(), 1);
    EXPECT_DOUBLE_EQ(window->GetTrendCursor().GetX(), now);

    // Two bands: the legend, sorted by name, is the trend canvas's only item.
    std::vector<IMovable*> items;
    // The bands were added as Low, High, so the order High, Low found below can only come from
    // sorting.
    EXPECT_TRUE(window->TrendCanvasItems(window->GetTrendCanvas(), &items));
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(window->GetBandLegend(), nullptr);
    const CLegendGroup& legend = window->GetBandLegend()->m_group;
    EXPECT_EQ(legend.title, QStringLiteral("#Band Legend"));
    ASSERT_EQ(legend.entries.size(), 2u);
    EXPECT_EQ(legend.entries[0].text, QStringLiteral("High"));
    EXPECT_EQ(legend.entries[1].text, QStringLiteral("Low"));

    // A range the user fixed stays; the other scale is fitted again.
    window->Cancel();
    window->m_trendScales[0] = CScale(0.0, 123.0, 0);
    window->m_trendScales[1].isAuto = 1;
    // Called directly and not through a reload, which would drop the fixed range. The automatic
    // scale returns to first.max and not to something near 123, so the shared range comes from the
    // trends and not from the neighbouring fixed scale.
    ASSERT_TRUE(window->UpdateTrendScales());
    EXPECT_EQ(window->m_trendScales[0].max, 123.0);
    EXPECT_EQ(window->m_trendScales[1].max, first.max);

    // A reload makes both automatic again: one range for both.
    Run(window, [window] { window->Reload(true); });
    ASSERT_EQ(window->m_trendScales.size(), 2u);
    EXPECT_EQ(window->m_trendScales[0].max, window->m_trendScales[1].max);
    EXPECT_EQ(window->m_trendScales[0].max, first.max);
}

TEST_F(SpecWindow, OneBandShowsNoLegend)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(3), {{"Low", 20.0, 30.0}});
    SpecWnd* window = Make(3);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    Run(window, [window] { window->SetCursorType(6); });
    std::vector<IMovable*> items;
    // The call still succeeds with one band. The list is empty and no legend object exists, so
    // callers have to test GetBandLegend() for null.
    EXPECT_TRUE(window->TrendCanvasItems(window->GetTrendCanvas(), &items));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(window->GetBandLegend(), nullptr);
}

TEST_F(SpecWindow, CursorLandsOnTheSpeedOrTenPercentAndTheActiveTypeSwitchesItOff)
{
    struct Case
    {
        const char* what;
        double speedHz;
        std::vector<SpecPlant::Band> bands;
        int type;
        // The position before the cursor is switched on. A value inside the axis, such as 42, is
        // kept; 500 and -5 lie outside and call for a new place.
        double startX;
        // Type 6 without bands ends as type 0, with the position left at 42.
        int expectedType;
        // The new place is the speed, 25, if the axis shows it. Without a speed, or with 300
        // beyond the axis, it is the bin 19. For bands, Out at 300 to 320 is past the axis, so In
        // is taken and gives 100.
        double expectedX;
    };
    const Case cases[] = {
        {"1x visible", 25.0, {}, 1, 500.0, 1, 25.0},
        {"no speed: 10 % of the span, on a bin", 0.0, {}, 1, 500.0, 1, 19.0},
        {"speed beyond the axis", 300.0, {}, 1, -5.0, 1, 19.0},
        {"inside stays", 25.0, {}, 3, 42.0, 3, 42.0},
        {"band without bands", 25.0, {}, 6, 42.0, 0, 42.0},
        {"band: the first inside", 25.0, {{"Out", 300.0, 320.0}, {"In", 90.0, 110.0}}, 6, 42.0, 6, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        SpecPlant own;
        ASSERT_NO_FATAL_FAILURE(own.Open(folder.path()));
        own.AddCell(QStringLiteral("S1"), SpecPlant::Records(2, true, c.speedHz), c.bands);
        SpecWnd* window = Make(1, 1, &own);
        ASSERT_NO_FATAL_FAILURE(Load(window));
        // The start position must be set before the type, because switching the cursor on is what
        // decides whether to keep it.
        window->GetSpecCursor().SetX(c.startX, 0);
        window->SetCursorType(c.type);
        // Type and position are already settled when SetCursorType returns, so the pass it may
        // have started is stopped instead of awaited.
        window->Cancel();
        EXPECT_EQ(window->GetSpecCursor().GetType(), c.expectedType);
        EXPECT_DOUBLE_EQ(window->GetSpecCursor().GetX(), c.expectedX);
        EXPECT_EQ(window->GetCursorBar().IsCreated(), c.expectedType != 0);
        // If the first call already ended at type 0, a second one would not be a switch-off, so
        // that case stops here.
        if (c.expectedType != 0) {
            // The active type again: off, and the bar goes.
            window->SetCursorType(c.type);
            window->Cancel();
            EXPECT_EQ(window->GetSpecCursor().GetType(), 0);
            EXPECT_FALSE(window->GetCursorBar().IsCreated());
        }
        windows.clear();
    }
}

TEST_F(SpecWindow, CursorBarItemsFollowTypeAndMode)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(3), {{"Low", 20.0, 30.0}, {"High", 95.0, 105.0}});
    struct Case
    {
        // Worked out for mode 6 over three records: type 1 has one position item and 3 values, 4
        // in all; type 2 has two more besides the 3 values, 5 in all.
        int mode, type, items;
    };
    // Single: f, Order, Value (+ Phase in mode 2); Band: start, end, value (+ phase
    // and the harmonic spacing in mode 2); the stack one value per record.
    for (const Case& c : {Case{1, 1, 3}, Case{2, 1, 4}, Case{1, 6, 3}, Case{2, 6, 5}, Case{6, 1, 4}, Case{6, 2, 5}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type);
        SpecWnd* window = Make(c.mode);
        ASSERT_NO_FATAL_FAILURE(Load(window));
        Run(window, [&] { window->SetCursorType(c.type); });
        // The bar is rebuilt explicitly so that the count belongs to the final type and mode.
        window->RebuildCursorBar();
        EXPECT_EQ(window->GetCursorBar().GetItemCount(), c.items);
        windows.clear();
    }
}

TEST_F(SpecWindow, KeysStepRecordsTheWaterfallWayRoundAndRestartTheRightStage)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(5));
    struct Case
    {
        int mode, key;
        // Records lie one minute apart. In modes 1 and 2 Down goes to the later record; in mode 4
        // the direction is reversed and Up does. Left changes no record, hence 0.
        double timeStep; // minutes from the middle record
        bool reloads;    // stage 2 (else only a redraw)
    };
    const Case cases[] = {
        {1, Qt::Key_Down, 1.0, true},
        {1, Qt::Key_Up, -1.0, true},
        {2, Qt::Key_Down, 1.0, true},
        {4, Qt::Key_Up, 1.0, false},
        {4, Qt::Key_Down, -1.0, false},
        {4, Qt::Key_Left, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
        SpecWnd* window = Make(c.mode);
        ASSERT_NO_FATAL_FAILURE(Load(window));
        // 180000 ms is the third of five records, so a step either way still finds a neighbour.
        Run(window, [window] { window->SetTime(180000.0); });
        ASSERT_NO_FATAL_FAILURE(Run(window, [window] { window->SetCursorType(1); }));
        // Read only after the passes for the time and the cursor type have ended, so later growth
        // is due to the key alone.
        const int loads = window->loads.load();
        // The null canvas shows that stepping records doesn't depend on which canvas the key came
        // from.
        Run(window, [&] { static_cast<IGraphWnd*>(window)->OnCanvasKey(c.key, 1, 0, nullptr); });
        double now = 0.0;
        ASSERT_TRUE(window->GetTime(now));
        // One step down in mode 1 gives 180000 + 60000 = 240000 ms, the same key in mode 4 gives
        // 120000 ms.
        EXPECT_DOUBLE_EQ(now, 180000.0 + 60000.0 * c.timeStep);
        // Equality, not implication: the waterfall must move its record without loading again, and
        // modes 1 and 2 must load.
        EXPECT_EQ(window->loads.load() > loads, c.reloads);
        EXPECT_TRUE(window->GetCaption().endsWith(QStringLiteral("     ") + FormatFileTimeMs(TimeValueToFileTime(now))))
            << window->GetCaption().toStdString();
        windows.clear();
    }
}

TEST_F(SpecWindow, LeftAndRightMoveByABinOrATenthWithCtrlInsideTheAxis)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(2));
    SpecWnd* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    window->GetSpecCursor().SetX(50.0, 0);
    Run(window, [window] { window->SetCursorType(1); });
    struct Case
    {
        int key;
        unsigned flags;
        double from, to;
    };
    // The lower end is read from the loaded scale, since the axis may start below zero.
    const double low = window->FrequencyScale().min;
    for (const Case& c : {Case{Qt::Key_Right, 0, 50.0, 51.0}, Case{Qt::Key_Left, 0, 50.0, 49.0},
                          Case{Qt::Key_Right, kFlagCtrl, 50.0, 50.1}, Case{Qt::Key_Left, 0, low, low}}) {
        window->GetSpecCursor().SetX(c.from, 0);
        // Run expects a completed pass for each key, even for Left at the lower end where the
        // cursor can't move.
        Run(window, [&] { static_cast<IGraphWnd*>(window)->OnCanvasKey(c.key, 1, c.flags, window->GetAmplitudeCanvas()); });
        EXPECT_NEAR(window->GetSpecCursor().GetX(), c.to, 1e-9) << c.key << " from " << c.from;
    }
}

TEST_F(SpecWindow, PeakJumpClimbsToTheNearestPeakExceptForNoneAndBandCursors)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(2), {{"Low", 20.0, 30.0}});
    struct Case
    {
        // The records have peaks at 25 and 100, so 24 and 99 climb one bin. Types 0 and 6 start
        // from the same 24 and must stay there.
        int type;
        double from, to;
    };
    // A flat run of the floor has no peak to climb to.
    for (const Case& c : {Case{1, 24.0, 25.0}, Case{2, 99.0, 100.0}, Case{1, 60.0, 60.0}, Case{0, 24.0, 24.0},
                          Case{6, 24.0, 24.0}}) {
        SCOPED_TRACE(c.type);
        SpecWnd* window = Make(1);
        ASSERT_NO_FATAL_FAILURE(Load(window));
        if (c.type != 0)
            Run(window, [&] { window->SetCursorType(c.type); });
        // Set after the type, because switching a cursor on can move it: type 6 goes to its band.
        window->GetSpecCursor().SetX(c.from, 0);
        window->PeakJump();
        // A jump that leaves the cursor in place need not start a pass, so waiting for one might
        // never end. Cancel suits both outcomes.
        window->Cancel();
        EXPECT_DOUBLE_EQ(window->GetSpecCursor().GetX(), c.to);
        windows.clear();
    }
}

TEST_F(SpecWindow, TrendPaneFollowsBothCursors)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(3));
    SpecWnd* window = Make(3);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    // Starts on the taller peak, so the later move to 100, where the amplitude is half, must lower
    // the trend scale.
    window->GetSpecCursor().SetX(25.0, 0);
    Run(window, [window] { window->SetCursorType(1); });
    ASSERT_EQ(window->m_trendScales.size(), 1u);
    const double atPeak = window->m_trendScales[0].max;

    // The spectrum cursor moved to the smaller peak: the trend is computed there.
    window->GetSpecCursor().SetX(100.0, 0);
    // The argument tells the window which cursor moved: the spectrum cursor recomputes the trend
    // at its new frequency, the trend cursor selects the record at its time.
    Run(window, [window] { window->UpdateCursorBar(&window->GetSpecCursor()); });
    ASSERT_EQ(window->m_trendScales.size(), 1u);
    EXPECT_LT(window->m_trendScales[0].max, atPeak);

    // The trend cursor moved to the third record's time: that record is shown.
    window->GetTrendCursor().SetX(180000.0, 0);
    Run(window, [window] { window->UpdateCursorBar(&window->GetTrendCursor()); });
    double now = 0.0;
    ASSERT_TRUE(window->GetTime(now));
    EXPECT_DOUBLE_EQ(now, 180000.0);
    EXPECT_DOUBLE_EQ(window->GetTrendCursor().GetX(), 180000.0);
}

TEST_F(SpecWindow, ShiftStepsTheCurrentCellOnlyWithTwoCells)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(2));
    plant.AddCell(QStringLiteral("S2"), SpecPlant::Records(2));
    struct Case
    {
        // The plant has two cells in both cases; with 1 the window is given only the first, so
        // Shift has nowhere to go.
        int cells;
        const char* after;
    };
    for (const Case& c : {Case{2, "S2"}, Case{1, "S1"}}) {
        SCOPED_TRACE(c.cells);
        SpecWnd* window = Make(6, c.cells);
        ASSERT_NO_FATAL_FAILURE(Load(window));
        window->UpdateCaption();
        ASSERT_TRUE(window->GetCaption().contains(QStringLiteral("S1")));
        const int passes = window->passes.Passes();
        static_cast<IGraphWnd*>(window)->OnCanvasKey(Qt::Key_Down, 1, kFlagShift, nullptr);
        // With a single cell the key has nothing to step to, so no pass is awaited; the checks
        // below then expect S1 unchanged.
        if (c.cells == 2) {
            ASSERT_TRUE(window->passes.WaitFor(passes + 1));
        }
        window->Cancel();
        ASSERT_NE(window->GetCurrentCell(), nullptr);
        EXPECT_EQ(window->GetCurrentCell()->Name, QString::fromLatin1(c.after));
        EXPECT_TRUE(window->GetCaption().contains(QString::fromLatin1(c.after)));
        windows.clear();
    }
}

TEST_F(SpecWindow, TakesACursorOnlyFromSpectrumWindowsInItsOwnUnit)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(2));
    SpecWnd* sender = Make(1);
    SpecWnd* receiver = Make(1);
    // Changed before loading, so the receiver's axis and cursor are in CPM from the start while
    // the sender stays in its own unit.
    receiver->GetParams()->ViewParams.AxeXUnit = 4; // CPM
    ASSERT_NO_FATAL_FAILURE(Load(sender));
    ASSERT_NO_FATAL_FAILURE(Load(receiver));
    sender->GetSpecCursor().SetX(30.0, 0);
    Run(sender, [sender] { sender->SetCursorType(1); });
    // Set again so that the sender is at 30 for certain, even if switching the type on moved the
    // cursor.
    sender->GetSpecCursor().SetX(30.0, 0);

    // A window of another kind: its cursor is refused, and the refusal must not switch on a cursor
    // in the receiver.
    GraphWnd_OrdA order(nullptr, nullptr, &page);
    EXPECT_FALSE(receiver->ReceiveCursor(30.0, &order));
    EXPECT_EQ(receiver->GetSpecCursor().GetType(), 0);

    // Without a cursor of its own it switches one on, as Single.
    Run(receiver, [&] { EXPECT_TRUE(receiver->ReceiveCursor(0.0, sender)); });
    EXPECT_EQ(receiver->GetSpecCursor().GetType(), 1);
    EXPECT_DOUBLE_EQ(receiver->GetSpecCursor().GetX(), 1800.0);
    EXPECT_TRUE(receiver->GetCursorBar().IsCreated());
}

TEST_F(SpecWindow, DrawsEachModeWithItsCursorIntoAPictureOfTheClientSize)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(5), {{"1x", 20.0, 30.0}, {"4x", 95.0, 105.0}});
    // Names a folder for keeping the pictures to look at; when it is unset nothing is written and
    // the checks stay the same.
    const QString out = qEnvironmentVariable("PVX_PNG_OUT");
    for (int mode : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(mode);
        SpecWnd* window = Make(mode);
        // Tall enough for the band legend of the trend pane.
        window->setGeometry(QRect(QPoint(10, 10), QSize(808, 612)));
        ASSERT_NO_FATAL_FAILURE(Load(window));
        window->GetSpecCursor().SetX(100.0, 0);
        // Mode 3 takes the band cursor, since only that brings up the legend the window was made
        // taller for.
        Run(window, [window, mode] { window->SetCursorType(mode == 3 ? 6 : 1); });
        window->RebuildCursorBar();
        const QSize client = window->GetClientRect().size();
        QImage picture(client, QImage::Format_ARGB32_Premultiplied);
        // Magenta marks pixels nobody painted; the probe below fails if it still finds that
        // colour.
        picture.fill(Qt::magenta);
        QString caption;
        // Drawing into the picture has to complete a pass of its own, which Run checks. The
        // painter ends with the lambda, before the picture is read and saved.
        Run(window, [&] {
            QPainter painter(&picture);
            window->DrawTo(&painter, picture.rect(), &caption);
        });
        EXPECT_TRUE(window->IsStackedAllowed());
        EXPECT_EQ(caption, window->GetCaption());
        EXPECT_NE(picture.pixelColor(client.width() / 2, client.height() * 3 / 4), QColor(Qt::magenta));
        if (!out.isEmpty())
            picture.save(out + QStringLiteral("/spec_mode%1.png").arg(mode));
        windows.clear();
    }
}

TEST_F(SpecWindow, PrintsOnePdfPage)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(3));
    // Mode 2 has two canvases, amplitude and phase, which must share the one page.
    SpecWnd* window = Make(2);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    const QString path = tmp.path() + QStringLiteral("/spectrum.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(window->PrintTo(printer));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    // Needs the pdfinfo program on the machine. If it can't be started, this wait returns false
    // and the test fails here.
    ASSERT_TRUE(info.waitForFinished(30000));
    // The word boundary keeps a count such as 10 from matching as 1.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\b")));
}

TEST_F(SpecWindow, SavesTheViewOnlyWhenRecordsWereLoaded)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("Empty"), {});
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(2));
    graphkit::RightScope right(true);
    SpecWnd* empty = Make(1);
    ASSERT_NO_FATAL_FAILURE(Load(empty));
    EXPECT_FALSE(empty->HasData());
    // Having nothing to save counts as success, so a caller can't tell from the result whether a
    // view was written.
    EXPECT_TRUE(empty->SaveChanges());

    // Built by hand because Make would start with the plant's first cell, the one without records.
    // The second cell must also be the active one, as its view is checked at the end.
    auto* params = new GraphParams;
    params->ViewParams.ViewType = 4;
    params->AddCell(plant.cells[1]);
    params->ActiveCell = plant.cells[1]->ID;
    SpecWnd full(params, plant.db.get(), &page);
    full.setGeometry(QRect(QPoint(10, 10), QSize(648, 452)));
    full.show();
    ASSERT_NO_FATAL_FAILURE(Load(&full));
    EXPECT_TRUE(full.HasData());
    EXPECT_TRUE(full.SaveChanges());
    // Asserted first because the next line goes through the pointer.
    ASSERT_TRUE(plant.cells[1]->View);
    EXPECT_EQ(plant.cells[1]->View->ViewType, 4);
}

} // namespace
