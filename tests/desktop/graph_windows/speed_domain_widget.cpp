// What the three speed-domain windows share: the inert window without a
// buffer, grid and label settings, the time they report and send, the title,
// saving the view, the cursor menu, the active line, the phase type and the
// write check before a label or view change.
#include "SpeedPlantKit.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/SpeedDomainRules.h"
#include "graph_windows/SpeedDomainWnd.h"
#include "model/GraphView.h"
#include "settings/StrCommon.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using graphkit::FakePage;
using graphkit::RightScope;
using speedkit::SpeedPlant;
using speedkit::SpeedPrompts;

// Counts the loads (stage 2) and finished passes of the worker.
class CountingWnd : public CSpeedDomainWnd
{
public:
    using CSpeedDomainWnd::CSpeedDomainWnd;
    // Stops the worker while this class is still whole. Once the destructor body ends, m_mutex and
    // passes are destroyed and virtual calls no longer reach the overrides below, so a pass still
    // running would use dead members.
    ~CountingWnd() override { StopWorker(); }

    // Runs on the worker while the test thread reads the count through Loads(), so both take
    // m_mutex. Returning true lets the pass go on to the later stages.
    bool Load() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++loads;
        return true;
    }
    // This stage and the three after it do nothing and report success, so a pass runs through to
    // Finish without computing or drawing anything.
    bool Compute() override { return true; }
    bool CalcScales() override { return true; }
    bool RenderFrames() override { return true; }
    bool RenderData() override { return true; }
    // Signals the end of a pass. The tests wait for running totals, so WaitFor(3) means the third
    // pass since the window was made, not three more.
    void Finish() override { passes.Done(); }
    int Loads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return loads;
    }

    graphkit::PassLatch passes;
    // Guarded by m_mutex; read it through Loads() while the worker may be running.
    int loads = 0;

private:
    std::mutex m_mutex;
};

// Each test gets its own directory and plant. The plant is declared after the directory and so
// destroyed before it, which means the database object is gone by the time QTemporaryDir removes
// the files.
class SpeedDomainWndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a plant that was
        // not opened.
        ASSERT_TRUE(tmp.isValid());
        plant.Open(tmp.path());
    }

    // The window receives a plain pointer to the plant's database and must not outlive the
    // fixture. The tests keep it in a local variable, which is destroyed before the fixture is.
    std::unique_ptr<CountingWnd> Window(const std::vector<CDataCell*>& cells, QWidget* parent = nullptr)
    {
        return std::make_unique<CountingWnd>(SpeedPlant::NewParams(cells, 1), plant.db.get(), parent);
    }

    QTemporaryDir tmp;
    SpeedPlant plant;
};

TEST(SpeedDomainRules, GridLabelsAndTime)
{
    struct GridCase
    {
        int stored;
        int used;
    };
    // The grid types 1 and 3 are used as stored, while 0, 7 and -1 fall back to 4.
    for (const GridCase& c : {GridCase{0, 4}, GridCase{7, 4}, GridCase{-1, 4}, GridCase{1, 1}, GridCase{3, 3}})
        EXPECT_EQ(SpeedDomainGrid(c.stored), c.used) << c.stored;

    GraphParams params;
    struct LabelCase
    {
        int own;
        int user;
        int shown;
    };
    // The graph's own setting decides when it is 0 or 1, even against the user's: own 0 with user
    // 1 gives 0. Other values such as -1 and 5 hand the choice to the user setting.
    for (const LabelCase& c : {LabelCase{0, 1, 0}, LabelCase{1, 0, 1}, LabelCase{-1, 1, 1}, LabelCase{5, 0, 0}}) {
        params.ViewParams.DisplayUserLabel = c.own;
        EXPECT_EQ(SpeedDomainLabelsShown(&params, c.user), c.shown) << c.own << " " << c.user;
    }
    // Without parameters the labels are off, although the user setting passed in is 1.
    EXPECT_EQ(SpeedDomainLabelsShown(nullptr, 1), 0);

    const CScale timeScale(100.0, 900.0, 0);
    struct TimeCase
    {
        int type;
        bool answer;
        double time;
    };
    // With cursor type 0 the answer is the upper end of the time scale, 900; with type 1 it is the
    // position passed in, 450. Types 2 and 9 are refused and the time is set to 0.
    for (const TimeCase& c : {TimeCase{0, true, 900.0}, TimeCase{1, true, 450.0}, TimeCase{2, false, 0.0},
                              TimeCase{9, false, 0.0}}) {
        // Starts at a value no case expects, so the 0.0 of the refused types shows that the
        // function wrote it.
        double time = -1.0;
        EXPECT_EQ(SpeedDomainTime(c.type, 450.0, timeScale, time), c.answer) << c.type;
        EXPECT_EQ(time, c.time) << c.type;
    }
}

TEST(SpeedDomainRules, PolarAxesCentredWithEqualSpans)
{
    struct Case
    {
        CScale x;
        CScale y;
        double half;
    };
    // The expected half span is the largest distance from zero among the four ends of both axes.
    // In the last row these are 0, 0.5, 20 and 10, so both axes become -20..20.
    const Case cases[] = {
        {CScale(2.0, 5.0), CScale(-1.0, 1.0), 5.0},   // x widened to -5..5, y to the same span
        {CScale(-3.0, -1.0), CScale(1.0, 8.0), 8.0},  // both one-sided
        {CScale(-4.0, 4.0), CScale(-4.0, 4.0), 4.0},  // already equal
        {CScale(0.0, 0.5), CScale(-20.0, 10.0), 20.0},
    };
    for (const Case& c : cases) {
        // Works on copies because the function changes both scales in place and the table is
        // const.
        CScale x = c.x;
        CScale y = c.y;
        CentreAndEqualise(x, y);
        EXPECT_DOUBLE_EQ(x.min, -c.half);
        EXPECT_DOUBLE_EQ(x.max, c.half);
        EXPECT_DOUBLE_EQ(y.min, -c.half);
        EXPECT_DOUBLE_EQ(y.max, c.half);
    }
}

TEST_F(SpeedDomainWndTest, WithoutBufferEverythingIsInert)
{
    // Parameters, database and parent are all null, so each call below has to cope with a window
    // that has no buffer.
    CountingWnd window(nullptr, nullptr, nullptr);
    EXPECT_EQ(window.GetBuffer(), nullptr);
    EXPECT_FALSE(window.ContainsCell(nullptr));
    EXPECT_FALSE(window.HasData());
    EXPECT_FALSE(window.CanAddCursorLabel());
    EXPECT_EQ(window.GetCurrentCell(), nullptr);
    // A nonzero start shows that GetTime resets the time to 0 even when it answers false.
    double time = 5.0;
    EXPECT_FALSE(window.GetTime(time));
    EXPECT_EQ(time, 0.0);
    EXPECT_FALSE(window.AreLabelsShown());
    EXPECT_FALSE(window.SaveChanges());
    EXPECT_FALSE(window.ReloadIfChanged());
    std::vector<GraphRibbonEntry> types;
    window.GetCursorTypeList(types);
    EXPECT_TRUE(types.empty());
    // These three setters have no buffer to act on; the test asks that they return normally.
    window.SetGrid(2);
    window.ShowLabels(true);
    window.SetPhaseType(2);
    EXPECT_EQ(window.GetTitle(), QString());
}

TEST_F(SpeedDomainWndTest, GridStoresFourForValuesOutsideTheRange)
{
    CDataCell* a = plant.Add("A", 5);
    auto window = Window({a});
    // The value 2 comes last, after two that were replaced by 4, so it also shows that an earlier
    // fallback does not stick.
    for (int grid : {0, 7, 2}) {
        window->SetGrid(grid);
        EXPECT_EQ(window->GetGraphView()->Grid, grid == 2 ? 2 : 4) << grid;
        EXPECT_EQ(window->GetGridType(), grid == 2 ? 2 : 4);
    }
}

TEST_F(SpeedDomainWndTest, ShowLabelsRebuildsEveryGeneratorOnlyOnAChange)
{
    std::vector<CDataCell*> cells = {plant.Add("A", 5), plant.Add("B", 5), plant.Add("C", 5)};
    auto window = Window(cells);
    CBufferNTrendCells* buffer = window->GetBuffer();
    ASSERT_EQ(buffer->GetGeneratorCount(), 3);
    // Set directly on the view, not through ShowLabels, so the labels count as shown before the
    // first pass and no extra pass is started.
    window->GetGraphView()->DisplayUserLabel = 1;
    RightScope right(true);
    std::vector<INTrendProvider*> amplitudes;
    buffer->CollectAmplitudeLines(amplitudes);
    ASSERT_EQ(amplitudes.size(), 3u);
    // Gives each of the three lines one label, so a generator that is passed over later shows up
    // as a wrong label count on its own line.
    for (INTrendProvider* line : amplitudes)
        ASSERT_TRUE(line->AddLabel(speedkit::kRunStart + 2000.0, QStringLiteral("peak"), 1, 3.0, 0, 0));

    window->SetEnabled(true);
    ASSERT_TRUE(window->Request(2));
    ASSERT_TRUE(window->passes.WaitFor(1));
    // The count after the first pass is the baseline; later checks compare against it and do not
    // assume how many loads that pass made.
    const int loads = window->Loads();
    // Already shown: nothing changes and no load is asked for.
    window->ShowLabels(true);
    // Starts a pass at a stage after the load. If the ShowLabels call above had asked for a load,
    // the count would have risen by the end of this second pass.
    ASSERT_TRUE(window->Request(5));
    ASSERT_TRUE(window->passes.WaitFor(2));
    EXPECT_EQ(window->Loads(), loads);
    for (INTrendProvider* line : amplitudes)
        EXPECT_EQ(line->GetLabels()->size(), 1u);

    // A real change starts a pass by itself, so the test waits for the third one without a
    // Request. That pass includes a load, which leaves the label lists empty.
    window->ShowLabels(false);
    ASSERT_TRUE(window->passes.WaitFor(3));
    EXPECT_EQ(window->Loads(), loads + 1);
    EXPECT_EQ(window->GetGraphView()->DisplayUserLabel, 0);
    for (INTrendProvider* line : amplitudes)
        EXPECT_TRUE(line->GetLabels()->empty());

    // Hiding emptied the lists in the lines but did not delete what was stored, so one more load
    // brings back one label per line.
    window->ShowLabels(true);
    ASSERT_TRUE(window->passes.WaitFor(4));
    EXPECT_EQ(window->Loads(), loads + 2);
    for (INTrendProvider* line : amplitudes)
        EXPECT_EQ(line->GetLabels()->size(), 1u) << "every cell's stored label is back";
}

TEST_F(SpeedDomainWndTest, TimeReportedAndSentToThePage)
{
    // Declared before the window so that it is destroyed after it. A Qt parent deletes the
    // children it still has, and the unique_ptr would then delete the window a second time.
    FakePage page;
    CDataCell* a = plant.Add("A", 5);
    auto window = Window({a}, &page);
    // Scale and cursor are set by hand, with no load, so the expected times depend on nothing but
    // these two lines.
    window->GetTimeScale() = CScale(1000.0, 5000.0, 0);
    window->GetCursor().SetX(2500.0, 0);
    struct Case
    {
        int type;
        bool sent;
        double time;
    };
    // With the cursor off the window still reports a time, 5000, but sends nothing to the page.
    // With it on, 2500 is both reported and sent.
    for (const Case& c : {Case{0, false, 5000.0}, Case{1, true, 2500.0}}) {
        window->GetCursor().SetType(c.type);
        page.times.clear();
        double time = 0.0;
        EXPECT_TRUE(window->GetTime(time));
        EXPECT_EQ(time, c.time) << "the time scale's maximum while the cursor is off";
        window->SendTimeToPage();
        // Fatal on a wrong count, because front() on an empty list below would be undefined.
        ASSERT_EQ(page.times.size(), c.sent ? 1u : 0u) << c.type;
        if (c.sent) {
            EXPECT_EQ(page.times.front(), 2500.0) << "the cursor position, whatever the mode plots";
        }
    }
}

TEST_F(SpeedDomainWndTest, TitleOfOneAndOfSeveralCells)
{
    CDataCell* a = plant.Add("A", 5);
    CDataCell* b = plant.Add("B", 5);
    CDataCell* comma = plant.Add("Inlet,", 5);
    struct Case
    {
        std::vector<CDataCell*> cells;
        QString title;
    };
    // A single cell is titled with its path, several with their bare names joined by a comma and a
    // space. A comma inside a name is kept, hence the two commas after Inlet.
    const Case cases[] = {
        {{a}, QStringLiteral("Plant\\Shaft\\A")},
        {{a, b}, QStringLiteral("A, B")},
        {{comma, a}, QStringLiteral("Inlet,, A")},
    };
    for (const Case& c : cases) {
        auto window = Window(c.cells);
        window->UpdateCaption();
        EXPECT_EQ(window->GetCaption(), c.title);
    }
}

TEST_F(SpeedDomainWndTest, SavingTheViewOnlyForOneCellWithData)
{
    RightScope right(true);
    CDataCell* a = plant.Add("A", 5);
    CDataCell* b = plant.Add("B", 5);
    CDataCell* empty = plant.Add("Empty", 0);
    a->View = std::make_unique<GraphView>();
    b->View = std::make_unique<GraphView>();
    empty->View = std::make_unique<GraphView>();
    struct Case
    {
        const char* name;
        std::vector<CDataCell*> cells;
        bool viewOnly;
        bool saved;
        int storedType;
    };
    // The row that really saves must stay last: the cells live through the whole loop, so a stored
    // type of 3 would break the 0 expected by the rows before it.
    const Case cases[] = {
        {"two cells", {a, b}, false, false, 0},
        {"no data", {empty}, false, true, 0},
        {"view-only database", {a}, true, false, 0},
        {"one cell", {a}, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plant.db->viewOnly = c.viewOnly;
        auto window = Window(c.cells);
        // Changes the window's own view. The cell's view keeps its old type until SaveChanges
        // copies the new one over.
        window->GetGraphView()->ViewType = 3;
        EXPECT_EQ(window->SaveChanges(), c.saved);
        EXPECT_EQ(a->View->ViewType, c.storedType);
        EXPECT_EQ(b->View->ViewType, 0);
    }
    plant.db->viewOnly = false;
}

TEST_F(SpeedDomainWndTest, CursorMenuHasNoneAndSingle)
{
    CDataCell* a = plant.Add("A", 5);
    auto window = Window({a});
    for (int type : {0, 1}) {
        window->GetCursor().SetType(type);
        // A new menu for each type, since the call adds to what it is given and the count of 2 is
        // meant for one call.
        CGraphMenu menu;
        window->AddCursorMenuItems(menu);
        ASSERT_EQ(menu.Items().size(), 2u);
        EXPECT_EQ(menu.Items()[0].id, kCmdCursorNone);
        EXPECT_EQ(menu.Items()[0].text, QStringLiteral("None"));
        EXPECT_EQ(menu.Items()[1].id, kCmdCursorSingle);
        EXPECT_EQ(menu.Items()[1].text, QStringLiteral("Single"));
        EXPECT_EQ(menu.Items()[0].checked, type == 0);
        EXPECT_EQ(menu.Items()[1].checked, type == 1);
        EXPECT_TRUE(menu.Items()[0].enabled && menu.Items()[1].enabled);
    }
}

TEST_F(SpeedDomainWndTest, EnsureActiveLineKeepsOrChoosesOne)
{
    CDataCell* a = plant.Add("A", 5);
    CDataCell* b = plant.Add("B", 5);
    auto window = Window({a, b});
    CBufferNTrendCells* buffer = window->GetBuffer();
    std::vector<INTrendProvider*> amplitudes, phases;
    buffer->CollectAmplitudeLines(amplitudes);
    buffer->CollectPhaseLines(phases);
    ASSERT_EQ(amplitudes.size(), 2u);
    CINTrendGen_StaticDC* first = buffer->GetGenerator(0);
    CINTrendGen_StaticDC* second = buffer->GetGenerator(1);
    // An empty list is not the same as a null list pointer: an empty first list lets the search go
    // on to the second, while a null first list ends it with false.
    const std::vector<INTrendProvider*> none;

    struct Case
    {
        const char* name;
        INTrendProvider* activeBefore; // of the second generator
        const std::vector<INTrendProvider*>* lists[3];
        bool answer;
        INTrendProvider* firstActive;
    };
    // The active line counts as shown if one of the passed lists holds it. With phases[1] active
    // and the phase list passed, nothing changes; without that list, amplitudes[0] becomes active
    // in the first generator.
    const Case cases[] = {
        {"nothing active: the first line", nullptr, {&amplitudes, &phases, nullptr}, true, amplitudes[0]},
        {"a phase line active stays", phases[1], {&amplitudes, &phases, nullptr}, true, nullptr},
        {"active line not shown: first line", phases[1], {&amplitudes, nullptr, nullptr}, true, amplitudes[0]},
        {"empty first list: the second's first", nullptr, {&none, &phases, nullptr}, true, phases[0]},
        {"all empty", nullptr, {&none, &none, &none}, false, nullptr},
        {"no first list", nullptr, {nullptr, &phases, nullptr}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Active lines outlast a case, so both generators are put into a known state before each
        // call.
        first->SetActiveLine(nullptr);
        second->SetActiveLine(c.activeBefore);
        EXPECT_EQ(window->EnsureActiveLine(c.lists[0], c.lists[1], c.lists[2]), c.answer);
        EXPECT_EQ(first->GetActiveLine(), c.firstActive);
        // The second generator keeps its line in each case, even where a line of the first
        // generator is newly chosen.
        EXPECT_EQ(second->GetActiveLine(), c.activeBefore);
    }
}

TEST_F(SpeedDomainWndTest, PhaseTypeReachesEveryGenerator)
{
    CDataCell* a = plant.Add("A", 5);
    CDataCell* b = plant.Add("B", 5);
    auto window = Window({a, b});
    CBufferNTrendCells* buffer = window->GetBuffer();
    // Two different values in turn, so a setter that did nothing would fail for at least one of
    // them.
    for (int type : {2, 1}) {
        window->SetPhaseType(type);
        EXPECT_EQ(buffer->GetPhaseType(), type);
        EXPECT_EQ(window->GetGraphView()->PhaseType, type);
        EXPECT_TRUE(window->IsCursorBarDirty());
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(buffer->GetGenerator(i)->GetPhaseType(true), type);
    }
}

TEST_F(SpeedDomainWndTest, WriteCheckWantsTheRightAndAWritableDatabase)
{
    SpeedPrompts prompts;
    CDataCell* a = plant.Add("A", 5);
    auto window = Window({a});
    struct Case
    {
        bool right;
        bool viewOnly;
        bool allowed;
    };
    // Writing needs both the right and a database that is not view-only. Either one missing gives
    // false and the same single warning.
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        // Lives for one pass of the loop, so the right of one case does not carry over into the
        // next.
        RightScope right(c.right);
        plant.db->viewOnly = c.viewOnly;
        prompts.warnings.clear();
        EXPECT_EQ(window->CheckDataWrite(), c.allowed);
        EXPECT_EQ(prompts.warnings, c.allowed ? QStringList() : QStringList{g_strCommon.msgNoPremision});
    }
    // The last case leaves the database view-only, so the flag is put back before the fixture is
    // destroyed.
    plant.db->viewOnly = false;
}

} // namespace
