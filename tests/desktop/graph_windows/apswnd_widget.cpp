// The amplitude-and-phase-against-speed window over stored run-ups: its modes
// and canvases, scale fits, legend, cursor bar, menus, keys, labels, cursor,
// time and zoom.
#include "SpeedPlantKit.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "graph/ColorScheme.h"
#include "graph/CurveColors.h"
#include "graph/DrawPrimitives.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/PolarCanvas.h"
#include "graph/SpeedCanvas.h"
#include "graph_windows/APSWndRules.h"
#include "graph_windows/GraphWndAPS.h"
#include "common/NumberText.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/CellItemRec.h"
#include "settings/StrCommon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <thread>

namespace {

using graphkit::FakePage;
using graphkit::RightScope;
using speedkit::SpeedPlant;
using speedkit::SpeedPrompts;

// Indices run from 0 to 50, so the last stored value of a cell without a time shift lies at
// Time(kValues - 1). The 51 values span 50 s and 50 Hz, which is 1 Hz per step.
constexpr int kValues = 51; // 1 s apart, 5 to 55 Hz

// Counts finished passes and scale stages; can drop the last phase pair.
class APSWnd : public GraphWnd_APS
{
public:
    using GraphWnd_APS::GraphWnd_APS;
    // The worker has to stop here, while the overrides and the members below still exist. By the
    // time the base destructor runs, the latches and counters are already destroyed, and a stage
    // still running would write to them.
    ~APSWnd() override { StopWorker(); }

    // The base loads first and fills the pair lists, and only then is the last phase pair removed,
    // so the amplitude list ends up one entry longer than the phase list when the flag is set.
    bool Load() override
    {
        const bool ok = GraphWnd_APS::Load();
        if (dropPhasePair && !m_phasePairs.empty())
            m_phasePairs.pop_back();
        return ok;
    }
    bool CalcScales() override
    {
        const bool ok = GraphWnd_APS::CalcScales();
        // The polar axes as the scale stage leaves them (the frame then
        // widens one of them to the plot's aspect).
        fittedX = PolarXScale();
        // Both axes are copied before the latch below is raised. A test reads these copies and not
        // PolarXScale(), because the live scales change again when the frame is laid out.
        fittedY = PolarYScale();
        (ok ? scalesOk : scalesFailed)++;
        // Raised last and for a failed stage too, so a waiting test wakes up with the counters and
        // fitted axes already written and can also wait for a failure.
        scales.Done();
        return ok;
    }
    // The latch follows the base call, so a test that wakes from passes.WaitFor sees the canvases,
    // legend and cursor bar as the finished pass left them.
    void Finish() override
    {
        GraphWnd_APS::Finish();
        passes.Done();
    }

    // A plain bool that Load() reads, so it must be set before RestartLoad() starts the first
    // pass.
    bool dropPhasePair = false;
    CScale fittedX;
    CScale fittedY;
    // Atomic, because a test may read the counters while a stage is counting on another thread.
    std::atomic<int> scalesOk{0};
    std::atomic<int> scalesFailed{0};
    // Two separate latches: this one counts finished passes, the other counts scale stages whether
    // they succeed or not. A test of a failing scale stage waits on the second and does not depend
    // on a pass finishing.
    graphkit::PassLatch passes;
    graphkit::PassLatch scales;
};

// The labels stored in the database for the cell.
int StoredLabels(I_Db& db, const CDataCell* cell)
{
    // ReadCells hands over an array that belongs to this function from then on, which is why it is
    // released with delete[] after the loop.
    CellItemRec* rows = nullptr;
    int count = 0;
    if (!db.ReadCells(rows, count, nullptr, 0, 100))
        return -1;
    // The result stays -1 if no row has the cell's ID, the same value as for a failed read. A row
    // whose label text cannot be parsed counts as 0, otherwise the number of parsed labels is
    // returned.
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (rows[i].ID == cell->ID) {
            Labels labels;
            found = labels.FromText(rows[i].Labels) ? labels.vLabels.GetCount() : 0;
        }
    }
    delete[] rows;
    return found;
}

// Each test gets its own folder, database and page. A typical test adds cells to the plant, opens
// a window over them, notes the number of finished passes, acts, and settles before it checks.
class APSWndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        plant.Open(tmp.path());
        // The user settings are global and outlive a test, so every value that these tests depend
        // on is put back here, even when the test before ended early on a failed assertion.
        GetUserSettings().FixScaleYEnable = 0;
        GetUserSettings().AlignTime = 0;
        GetUserSettings().DisplayDataList = 0;
        GetUserSettings().LegendAlign = 4;
        SetUserDisplayUnits(UserDisplayUnits());
        page.resize(900, 700);
        page.show();
    }

    // A window over the cells in mode, loaded once.
    std::unique_ptr<APSWnd> Open(const std::vector<CDataCell*>& cells, int mode, QSize size = QSize(900, 660))
    {
        // The caller owns the window through the pointer. As a local of the test body it is
        // destroyed before the fixture's page and database, both of which it was given here.
        auto window = std::make_unique<APSWnd>(SpeedPlant::NewParams(cells, mode), plant.db.get(), &page);
        window->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        window->RestartLoad();
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a pointer. After a failure the window is still handed back.
        EXPECT_TRUE(window->passes.WaitFor(1));
        // One finished pass is not enough, since it can be followed by another. The worker has to
        // be idle before a caller notes Passes(), or a late pass of the opening would be taken for
        // the result of the caller's action.
        EXPECT_TRUE(graphkit::SettleIdle(*window, window->passes)) << "the worker stays busy";
        return window;
    }
    // Runs what the window asks for until one more pass has finished.
    static void Settle(APSWnd& window, int before)
    {
        // The caller must read Passes() before it triggers the work. With before = 3 this waits
        // for the fourth pass; if the count were read after the action, a quick pass would already
        // be included and the wait would be for one that may not come.
        EXPECT_TRUE(window.passes.WaitFor(before + 1));
        QApplication::processEvents();
    }
    // The index may lie outside the stored values: Time(-100) is 100 steps before the run-up
    // starts, and Time(500) is far behind its end at index 50.
    static double Time(int i) { return speedkit::kRunStart + speedkit::kStepMs * i; }

    // The order of these members matters. They are destroyed from the bottom up, so the page goes
    // first, then the plant with its database, and the folder is removed last.
    QTemporaryDir tmp;
    SpeedPlant plant;
    FakePage page;
};

TEST(APSWndRules, ModesCommandsAndCanvases)
{
    const std::vector<GraphRibbonEntry> types = APSGraphTypes();
    ASSERT_EQ(types.size(), 5u);
    // Position i belongs to mode i + 1. The command numbers do not rise with the modes: 33819 is
    // mode 3 and 33818 is mode 4, so the mode cannot be computed from the number.
    const int commands[] = {33812, 33816, 33819, 33818, 33821};
    const char* texts[] = {"Amplitude Phase Speed / Time", "Amplitude Phase / Time", "Amplitude Phase / Speed",
                           "Amplitude / Speed", "Polar"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(types[size_t(i)].value, i + 1);
        EXPECT_EQ(types[size_t(i)].commandId, commands[i]);
        EXPECT_EQ(types[size_t(i)].text, QString::fromUtf8(texts[i]));
        EXPECT_EQ(types[size_t(i)].image, 29);
        EXPECT_EQ(APSModeOfCommand(commands[i]), i + 1);
    }
    // 0 is the answer for a command that selects no mode. It cannot be confused with a mode, since
    // those start at 1.
    EXPECT_EQ(APSModeOfCommand(33555), 0);

    GraphParams params;
    struct Case
    {
        int stored;
        int user;
        int mode;
    };
    // A stored type from 1 to 5 wins, otherwise the user's choice counts, and if that is out of
    // range too the result is 1. So 3 beats the user's 1, the stored 0 and 6 give way to 2 and 5,
    // and -1 with 9 ends at 1.
    for (const Case& c : {Case{3, 1, 3}, Case{0, 2, 2}, Case{6, 5, 5}, Case{-1, 9, 1}}) {
        params.ViewParams.ViewType = c.stored;
        EXPECT_EQ(APSViewType(&params, c.user), c.mode) << c.stored << " " << c.user;
    }
}

TEST(APSWndRules, LabelPlacesAndTexts)
{
    struct Case
    {
        const char* name;
        double x;
        double placedX;
    };
    // x range 0 to 100 (t = 2), y range 0 to 50 (label 5 below the top).
    const Case cases[] = {
        {"left edge: t to the right", 1.0, 3.0},
        {"middle: on the anchor", 50.0, 50.0},
        {"right edge: 5t to the left", 99.0, 89.0},
        {"just inside the right band", 98.5, 88.5},
    };
    for (const Case& c : cases) {
        // With t = 2 the label at 1 moves to 1 + 2 = 3, the one at 99 to 99 - 10 = 89 and the one
        // at 98.5 to 88.5. The height does not depend on x: 50 - 0.1 * 50 = 45.
        const QPointF place = APSLabelPlace(c.x, 0.0, 100.0, 0.0, 50.0);
        EXPECT_DOUBLE_EQ(place.x(), c.placedX) << c.name;
        EXPECT_DOUBLE_EQ(place.y(), 45.0) << c.name;
    }

    QString text;
    // Kind 2 names both values and rounds them to four significant digits, so 123.45678 becomes
    // 123.5. The x unit follows its number directly, while a blank stands before the y unit.
    ASSERT_TRUE(APSLabelText(2, 0.0, 123.45678, 2.5, QStringLiteral("rpm"), QStringLiteral("µm"), text));
    EXPECT_EQ(text, QStringLiteral("X: 123.5rpm; \r\nY: 2.5 µm"));
    ASSERT_TRUE(APSLabelText(1, speedkit::kRunStart, speedkit::kRunStart, 3.14159, QString(), QStringLiteral("µm"),
                             text));
    // Kind 1 begins with a formatted time, which is not compared. Only the separator and the value
    // line behind it are fixed here.
    EXPECT_TRUE(text.endsWith(QStringLiteral("; \r\n3.142 µm"))) << text.toStdString();
    // A kind without a text form returns false, so callers have to check the result before they
    // use the text.
    EXPECT_FALSE(APSLabelText(3, 0.0, 0.0, 0.0, QString(), QString(), text));
}

TEST_F(APSWndTest, NoValuesOpensAmplitudeAgainstSpeedAndStoresIt)
{
    CDataCell* empty = plant.Add("Empty", 0);
    auto window = Open({empty}, 1);
    // The window was asked for mode 1 but switches to mode 4 for a cell without values, and it
    // writes the switch back into its parameters, not just into its own view state.
    EXPECT_EQ(window->GetParams()->ViewParams.ViewType, kAPSModeAmpSpeed);
    EXPECT_EQ(window->GetViewType(), kAPSModeAmpSpeed);
    ASSERT_EQ(window->GetTrendCanvases().size(), 1u);
    EXPECT_TRUE(window->GetPolarCanvases().empty());
    EXPECT_EQ(window->GetTrendCanvases()[0]->GetCanvasId(), 5);
    EXPECT_TRUE(window->GetTrendCanvases()[0]->IsEmpty()) << "the no-data text";
    EXPECT_FALSE(window->HasData());
    // The short menu without data.
    const CGraphMenu menu = window->BuildContextMenu();
    // Only two entries remain here, against thirteen at the top level when there is data.
    ASSERT_EQ(menu.Items().size(), 2u);
    EXPECT_EQ(menu.Items()[0].id, 33581);
    EXPECT_TRUE(menu.Items()[1].IsSubmenu());
}

TEST_F(APSWndTest, CanvasesPerModeInEqualRows)
{
    CDataCell* a = plant.Add("A", kValues);
    struct Case
    {
        int mode;
        std::vector<int> ids;
        bool polar;
    };
    // The ids belong to the kind of canvas and not to its row. Amplitude has id 1 over time but 5
    // against speed, and a mode never mixes trend and polar canvases.
    const Case cases[] = {
        {1, {1, 2, 3}, false}, {2, {1, 2}, false}, {3, {5, 6}, false}, {4, {5}, false}, {5, {4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto window = Open({a}, c.mode);
        // Both kinds of canvas share the IGraph interface, so one list and one loop cover all
        // modes.
        std::vector<IGraph*> canvases;
        for (CGraphNStatic* canvas : window->GetTrendCanvases())
            canvases.push_back(canvas);
        for (CGraphPolar* canvas : window->GetPolarCanvases())
            canvases.push_back(canvas);
        EXPECT_EQ(window->GetPolarCanvases().size(), c.polar ? 1u : 0u);
        ASSERT_EQ(canvases.size(), c.ids.size());
        const QRect area = window->GetCanvasArea();
        const int rowHeight = area.height() / int(c.ids.size());
        for (size_t i = 0; i < canvases.size(); ++i) {
            EXPECT_EQ(canvases[i]->GetCanvasId(), c.ids[i]);
            EXPECT_EQ(canvases[i]->GetClientSize().width(), area.width());
            // The division above drops the remainder, so a row may differ by a pixel. An area 640
            // high in three rows gives 213 each and leaves one pixel over.
            EXPECT_NEAR(canvases[i]->GetClientSize().height(), rowHeight, 1);
            EXPECT_FALSE(canvases[i]->IsEmpty());
        }
    }
}

TEST_F(APSWndTest, PolarAxesAreCentredWithEqualSpans)
{
    CDataCell* a = plant.Add("A", kValues, 3.0);
    auto window = Open({a}, 5);
    const CScale& x = window->fittedX;
    const CScale& y = window->fittedY;
    // Both axes have 0 in the middle and the same length, so a vector of a given amplitude has the
    // same length in scale units in every direction.
    EXPECT_DOUBLE_EQ(x.min, -x.max);
    EXPECT_DOUBLE_EQ(y.min, -y.max);
    EXPECT_DOUBLE_EQ(x.max - x.min, y.max - y.min);
    EXPECT_GT(x.max, 3.0) << "the resonance peak of about 3 x 6.25 lies inside";
    EXPECT_FALSE(x.isAuto);
}

TEST_F(APSWndTest, FixedAmplitudeRangeOnlyOverTime)
{
    CDataCellAPS* a = plant.Add("A", kValues);
    UnitDesc cellUnit;
    a->GetUnit(cellUnit, 0);
    UnitDesc userUnit;
    GetUserDisplayUnit(&cellUnit, a, userUnit);
    // The fixed range is chosen by quantity. FixScaleYDisp applies to a displacement only, so the
    // cell's unit has to be one before the checks below mean anything.
    ASSERT_EQ(userUnit.GetQuantity(), 2) << "a displacement";
    cUserGlobalSettings& settings = GetUserSettings();
    settings.FixScaleYEnable = 1;
    settings.FixScaleYDisp = 50.0;
    struct Case
    {
        int mode;
        bool fixed;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}}) {
        SCOPED_TRACE(c.mode);
        auto window = Open({a}, c.mode);
        // The new unit takes effect when the values are loaded again, hence the reload and the
        // second pass before the scale is looked up.
        window->GetBuffer()->SetAmplitudeUnit(userUnit);
        const int before = window->passes.Passes();
        window->Reload();
        Settle(*window, before);
        // Modes 1 and 2 draw lines over time, modes 3 and 4 draw pairs against speed. The window
        // keeps them in separate lists, and the one that fits the mode has to be asked.
        const std::vector<INTrendProvider*>& lines =
            c.mode <= 2 ? window->AmplitudeLines() : window->AmplitudePairs();
        ASSERT_FALSE(lines.empty());
        // Amplitude scales are kept per unit, so the scale is found through the unit of a drawn
        // line.
        CScale* scale = window->AmplitudeScales().Find(lines.front()->GetUnit());
        ASSERT_NE(scale, nullptr);
        if (c.fixed) {
            EXPECT_DOUBLE_EQ(scale->min, 0.0);
            EXPECT_DOUBLE_EQ(scale->max, 50.0);
        } else {
            EXPECT_NE(scale->max, 50.0);
            EXPECT_DOUBLE_EQ(scale->min, 0.0) << "amplitudes above 0 start at 0";
        }
    }
    settings.FixScaleYEnable = 0;
}

TEST_F(APSWndTest, AmplitudeAndPhasePairListsOfDifferentLengthFailTheScaleStage)
{
    CDataCell* a = plant.Add("A", kValues);
    // Open() is not used here: it starts loading before the flag could be set, and it expects a
    // finished pass and an idle worker, which a failing scale stage need not bring.
    auto window = std::make_unique<APSWnd>(SpeedPlant::NewParams({a}, 3), plant.db.get(), &page);
    window->dropPhasePair = true;
    window->setGeometry(0, 0, 900, 660);
    window->show();
    window->RestartLoad();
    ASSERT_TRUE(window->scales.WaitFor(1));
    // Cancelling before the counters are read keeps a further stage from changing them between the
    // checks.
    window->Cancel();
    EXPECT_EQ(window->scalesFailed.load(), 1);
    EXPECT_EQ(window->scalesOk.load(), 0);
    EXPECT_TRUE(window->GetTrendCanvases()[0]->Curves().empty()) << "nothing new to draw";
}

TEST_F(APSWndTest, LegendForSeveralCellsFollowsTheMode)
{
    CDataCell* a = plant.Add("A", kValues);
    CDataCell* b = plant.Add("B", kValues, 2.0);
    {
        auto one = Open({a}, 1);
        std::vector<IMovable*> items;
        one->CollectMovables(one->AmplitudeLines().front(), items);
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(one->GetLegend(), nullptr) << "one cell: no legend";
    }
    // Made in mode 3: no entries there; back in mode 1 it lists both cells.
    auto window = Open({a, b}, 3);
    std::vector<IMovable*> items;
    ASSERT_EQ(window->AmplitudePairs().size(), 2u);
    window->CollectMovables(window->AmplitudePairs().front(), items);
    // With two cells the legend object is created when the movables of the amplitude canvas are
    // collected, even in mode 3, where its list of entries stays empty.
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(window->GetLegend(), nullptr);
    EXPECT_TRUE(window->GetLegend()->m_group.entries.empty());
    // The list is emptied first, so the next check sees only what the call for the phase pair
    // adds.
    items.clear();
    window->CollectMovables(window->PhasePairs().front(), items);
    EXPECT_TRUE(items.empty()) << "only the amplitude canvas draws it";

    const int before = window->passes.Passes();
    // The legend made in mode 3 is kept and filled by the change of mode. Entries follow the order
    // of the cells, and entry i takes palette colour i, so text and colour must match by index.
    ASSERT_TRUE(window->ApplyViewType(1));
    Settle(*window, before);
    const std::vector<LegendEntry>& entries = window->GetLegend()->m_group.entries;
    ASSERT_EQ(entries.size(), 2u);
    CCurveColors palette;
    EXPECT_EQ(entries[0].text, QStringLiteral("A"));
    EXPECT_EQ(entries[1].text, QStringLiteral("B"));
    EXPECT_EQ(entries[0].colour, palette.GetColor(0));
    EXPECT_EQ(entries[1].colour, palette.GetColor(1));
    EXPECT_EQ(window->GetLegend()->m_group.title, QStringLiteral("#Trend Legend"));
}

TEST_F(APSWndTest, CursorBarItemsByModeAndCursorTime)
{
    CDataCell* a = plant.Add("A", kValues);
    CDataCell* b = plant.Add("B", kValues, 2.0);
    struct Case
    {
        const char* name;
        std::vector<CDataCell*> cells;
        int mode;
        double time;
        bool secondCurrent;
        int items;
    };
    // The counts depend on the mode and on whether the cursor time lies within the stored values.
    // Mode 1 has one item more than modes 2 and 4, and outside the data the value items drop out.
    const Case cases[] = {
        {"mode 1 in the data", {a}, 1, Time(10), false, 4},
        {"mode 1 outside the data: the date alone", {a}, 1, Time(-100), false, 1},
        {"mode 2", {a}, 2, Time(10), false, 3},
        {"mode 4", {a}, 4, Time(10), false, 3},
        {"mode 5 shows the first cell while the second is current", {a, b}, 5, Time(25), true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Open(c.cells, c.mode);
        if (c.secondCurrent)
            window->GetBuffer()->GetGenerator(1)->MakeCurrent();
        // The time is set before the cursor is switched on, so the pass that ApplyCursorType
        // starts already works with this position.
        window->GetCursor().SetX(c.time, 0);
        int before = window->passes.Passes();
        ASSERT_TRUE(window->ApplyCursorType(1));
        Settle(*window, before);
        window->InvalidateCursorBar();
        ASSERT_EQ(window->GetCursorBar().GetItemCount(), c.items);
        if (c.secondCurrent) {
            // The first cell's amplitude at the cursor, not the second's (twice as large).
            INTrendProvider* first = nullptr;
            ASSERT_TRUE(window->GetBuffer()->GetGenerator(0)->GetAmplitudeLine(0, first));
            double x = 0.0;
            double y = 0.0;
            // The expected text comes from the stored point nearest to the cursor. The second cell
            // was added with amplitude factor 2.0, so showing the current cell's value would not
            // match.
            ASSERT_TRUE(first->FindNearestPoint(c.time, &x, &y));
            EXPECT_EQ(window->GetCursorBar().GetItem(1)->GetValueText(), FormatNumber(y, 5));
        }
    }
}

TEST_F(APSWndTest, ContextMenuItemsAndStates)
{
    CDataCell* a = plant.Add("A", kValues);
    CDataCell* b = plant.Add("B", kValues);
    auto window = Open({a, b}, 1);
    // A label under the point: three items; a legend: none.
    CMovableLabel label;
    // What lies under the mouse decides first. The context holds the point, the canvas and the
    // overlay, and with an overlay set the general menu is not built.
    window->Context().Set(QPoint(1, 1), window->GetTrendCanvases()[0], &label);
    CGraphMenu menu = window->BuildContextMenu();
    ASSERT_EQ(menu.Items().size(), 3u);
    EXPECT_EQ(menu.Items()[0].id, 33566);
    EXPECT_EQ(menu.Items()[1].id, 33564);
    EXPECT_EQ(menu.Items()[2].id, 33657);
    CMovableLegend legend;
    window->Context().Set(QPoint(1, 1), window->GetTrendCanvases()[0], &legend);
    EXPECT_TRUE(window->BuildContextMenu().IsEmpty());
    // The context still points to the legend, a local object of this test. It is cleared so that
    // the next menus are the general ones and no pointer to a local remains.
    window->Context().Clear();

    // One cell has no legend and no position submenu; two get it with the
    // first drawing of the amplitude canvas.
    EXPECT_EQ(Open({a}, 1)->BuildContextMenu().Find(33809), nullptr);
    ASSERT_NE(window->GetLegend(), nullptr);
    struct LegendCase
    {
        int stored;
        int checked;
    };
    // The check marks are fixed when a menu is built, so it is built anew after each change of the
    // stored position. Stored 2 marks 33809, 5 marks 33791 and 1 marks 33792, and the other four
    // stay unmarked.
    for (const LegendCase& c : {LegendCase{2, 33809}, LegendCase{5, 33791}, LegendCase{1, 33792}}) {
        window->GetParams()->ViewParams.LegendPos = c.stored;
        menu = window->BuildContextMenu();
        for (int id : {33809, 33789, 33790, 33791, 33792}) {
            ASSERT_NE(menu.Find(id), nullptr);
            EXPECT_EQ(menu.Find(id)->checked, id == c.checked) << id;
        }
    }
    window->OnCommand(33792);
    EXPECT_EQ(window->GetParams()->ViewParams.LegendPos, 1) << "Off stores 1";

    struct PhaseCase
    {
        int type;
        bool check180;
    };
    // Exactly one of the two phase items is checked: type 2 marks 33744 and type 1 marks 33745.
    for (const PhaseCase& c : {PhaseCase{2, true}, PhaseCase{1, false}}) {
        window->GetParams()->ViewParams.PhaseType = c.type;
        menu = window->BuildContextMenu();
        EXPECT_EQ(menu.Find(33744)->checked, c.check180);
        EXPECT_EQ(menu.Find(33745)->checked, !c.check180);
    }
    const std::vector<GraphMenuItem>& top = menu.Items();
    // The positions are fixed along with the count. Entry 12 is the last one and has the same id,
    // 33581, as the first entry of the short menu shown without data.
    ASSERT_EQ(top.size(), 13u);
    EXPECT_EQ(top[2].id, 33583);
    EXPECT_EQ(top[12].id, 33581);
}

TEST_F(APSWndTest, UnitItemsEnabledByModeAndActiveLine)
{
    CDataCell* a = plant.Add("A", kValues);
    struct Case
    {
        int mode;
        bool speedUnit;
    };
    // The speed unit can be chosen only in modes 1, 3 and 4. Modes 2 and 5 keep the item in the
    // menu but disable it, so Find() still returns it.
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, true}, Case{4, true}, Case{5, false}}) {
        auto window = Open({a}, c.mode);
        const CGraphMenu menu = window->BuildContextMenu();
        EXPECT_EQ(menu.Find(33823)->enabled, c.speedUnit) << c.mode;
        EXPECT_TRUE(menu.Find(33583)->enabled) << c.mode;
    }
    auto window = Open({a}, 1);
    CINTrendGen_StaticDC* generator = window->GetBuffer()->GetGenerator(0);
    EXPECT_EQ(window->GetActiveCanvas(), window->GetTrendCanvases()[0]);
    // Activating a phase line changes two things at once: the amplitude unit item is disabled, and
    // the active canvas becomes the second one, where that line is drawn.
    generator->SetActiveLine(window->PhaseLines().front());
    EXPECT_FALSE(window->BuildContextMenu().Find(33583)->enabled) << "a phase line has no amplitude unit";
    EXPECT_EQ(window->GetActiveCanvas(), window->GetTrendCanvases()[1]) << "the canvas of the active line";
    auto polar = Open({a}, 5);
    EXPECT_EQ(polar->GetActiveCanvas(), nullptr) << "never the polar canvas";
}

TEST_F(APSWndTest, CursorCommandsAndPlacement)
{
    CDataCell* a = plant.Add("A", kValues);
    // The second cell is shifted by five steps, so its last value lies at index 50 + 5 = 55 on the
    // time grid of the first. This tells the largest time of both cells from the end of the first.
    CDataCell* b = plant.Add("B", kValues, 1.0, 5 * speedkit::kStepMs);
    struct Case
    {
        int mode;
        // A value of -1 means that the expected position is the maximum of the window's time
        // scale, which is known only after the window has loaded.
        double expected;
    };
    // Modes 3 and 4 take the largest pair time (B runs 5 s later), the others
    // the time scale's maximum.
    for (const Case& c : {Case{1, -1.0}, Case{2, -1.0}, Case{3, Time(kValues - 1 + 5)},
                          Case{4, Time(kValues - 1 + 5)}, Case{5, -1.0}}) {
        SCOPED_TRACE(c.mode);
        auto window = Open({a, b}, c.mode);
        // The cursor starts far before the data, so the command has to place it anew. A cursor
        // already within the data could hide a missing placement.
        window->GetCursor().SetX(Time(-1000), 0);
        int before = window->passes.Passes();
        window->OnCommand(kCmdCursorSingle);
        Settle(*window, before);
        EXPECT_EQ(window->GetCursorType(), 1);
        EXPECT_TRUE(window->GetCursorBar().IsCreated());
        EXPECT_DOUBLE_EQ(window->GetCursor().GetX(), c.expected < 0 ? window->GetTimeScale().max : c.expected);
        // The count is read again because the first command has used up a pass. With the old value
        // the wait would return at once.
        before = window->passes.Passes();
        window->OnCommand(kCmdCursorSingle);
        Settle(*window, before);
        EXPECT_EQ(window->GetCursorType(), 0) << "Single twice switches it off";
        EXPECT_FALSE(window->GetCursorBar().IsCreated());
    }
}

TEST_F(APSWndTest, KeysStepCellsAndPoints)
{
    CDataCell* a = plant.Add("A", kValues);
    CDataCell* b = plant.Add("B", kValues);
    auto window = Open({a, b}, 1);
    CBufferNTrendCells* buffer = window->GetBuffer();
    struct Case
    {
        int key;
        int current;
    };
    // Shift+Down on the last cell keeps it but still redraws (stage 4).
    for (const Case& c : {Case{Qt::Key_Down, 1}, Case{Qt::Key_Down, 1}, Case{Qt::Key_Up, 0}, Case{Qt::Key_Up, 0}}) {
        const int before = window->passes.Passes();
        // The flag is cleared before each key, so finding it set afterwards shows that this key
        // set it, also when the current cell stays the same.
        window->ClearCursorBarDirty();
        static_cast<IGraphWnd*>(window.get())->OnCanvasKey(c.key, 1, kFlagShift, window->GetTrendCanvases()[0]);
        EXPECT_TRUE(buffer->GetGenerator(c.current)->IsCurrent());
        // Checked before Settle(), while the flag still shows the effect of the key and not that
        // of the pass it started.
        EXPECT_TRUE(window->IsCursorBarDirty());
        Settle(*window, before);
    }
    // Right and Left along the active line with the cursor on.
    window->GetCursor().SetX(Time(10), 0);
    int before = window->passes.Passes();
    ASSERT_TRUE(window->ApplyCursorType(1));
    Settle(*window, before);
    // Without Shift the arrow keys move the cursor by one stored value: Right goes from index 10
    // to 11, and the two Left keys go back over 10 to 9.
    static_cast<IGraphWnd*>(window.get())->OnCanvasKey(Qt::Key_Right, 1, 0, window->GetTrendCanvases()[0]);
    EXPECT_DOUBLE_EQ(window->GetCursor().GetX(), Time(11));
    static_cast<IGraphWnd*>(window.get())->OnCanvasKey(Qt::Key_Left, 1, 0, window->GetTrendCanvases()[0]);
    static_cast<IGraphWnd*>(window.get())->OnCanvasKey(Qt::Key_Left, 1, 0, window->GetTrendCanvases()[0]);
    EXPECT_DOUBLE_EQ(window->GetCursor().GetX(), Time(9));
}

TEST_F(APSWndTest, PageTimeMovesTheCursorIntoTheCurrentCell)
{
    CDataCell* a = plant.Add("A", kValues);
    auto window = Open({a}, 1);
    struct Case
    {
        double time;
        double cursor;
    };
    // Off: the cursor goes on at the time; on: clamped into the cell's times.
    window->SetTime(Time(7));
    QApplication::processEvents();
    EXPECT_EQ(window->GetCursorType(), 1);
    EXPECT_DOUBLE_EQ(window->GetCursor().GetX(), Time(7));
    // Times outside the run-up end at its nearest end, index 0 or index 50, and a time within it
    // is kept. The cursor moves within the call itself, so no pass has to be awaited before it is
    // read.
    for (const Case& c : {Case{Time(-50), Time(0)}, Case{Time(20), Time(20)}, Case{Time(500), Time(kValues - 1)}}) {
        window->SetTime(c.time);
        EXPECT_DOUBLE_EQ(window->GetCursor().GetX(), c.cursor);
    }
}

TEST_F(APSWndTest, AddedLabelsArePlacedBesideTheirAnchorAndStored)
{
    RightScope right(true);
    SpeedPrompts prompts;
    CDataCellAPS* a = plant.Add("A", kValues);
    auto window = Open({a}, 1);
    CGraphNStatic* canvas = window->GetTrendCanvases()[0];
    struct Case
    {
        int point;
        double offsetTs; // label x - anchor x, in units of t
    };
    for (const Case& c : {Case{0, 1.0}, Case{25, 0.0}, Case{kValues - 1, -5.0}}) {
        // The label is anchored at the cursor time. The context point (5, 5) only tells which
        // canvas is meant and does not enter the expected position.
        window->GetCursor().SetX(Time(c.point), 0);
        window->GetCursor().SetType(1);
        window->Context().Set(QPoint(5, 5), canvas, nullptr);
        prompts.labelText = QStringLiteral("note");
        int before = window->passes.Passes();
        ASSERT_TRUE(window->AddLabel());
        Settle(*window, before);
        MovableList* labels = window->AmplitudeLines().front()->GetLabels();
        ASSERT_FALSE(labels->empty());
        // A new label is appended, so it is the last in the list, behind the labels added by the
        // earlier cases.
        auto* label = dynamic_cast<CMovableLabel*>(labels->back());
        ASSERT_NE(label, nullptr);
        CScale xRange;
        CScale yRange;
        ASSERT_TRUE(canvas->GetXRange(&xRange));
        ASSERT_TRUE(canvas->GetYRange(&yRange));
        // The same t as in the placing rule, 2 percent of the visible x range. If the axis covers
        // just the 50 s of the run-up, t is 1 s, and the label for the last value stands 5 s to
        // its left.
        const double t = 0.02 * (xRange.max - xRange.min);
        EXPECT_DOUBLE_EQ(label->m_anchorX, Time(c.point));
        // Box and anchor are large times in milliseconds, and their difference loses digits, so
        // the offset is compared with a tolerance relative to t.
        EXPECT_NEAR(label->m_boxX - label->m_anchorX, c.offsetTs * t, 1e-6 * t) << c.point;
        EXPECT_DOUBLE_EQ(label->m_boxY, yRange.max - 0.1 * (yRange.max - yRange.min));
        EXPECT_EQ(label->GetText(), QStringLiteral("note"));
    }
    // One window adds all three labels, and each write has to keep the earlier ones, so the
    // database ends up with three.
    EXPECT_EQ(StoredLabels(*plant.db, a), 3);
    EXPECT_TRUE(prompts.labelAsked.front().contains(QStringLiteral("; \r\n"))) << "the proposed text";
}

TEST_F(APSWndTest, AddingALabelWhileLabelsAreHiddenKeepsTheStoredOnes)
{
    RightScope right(true);
    SpeedPrompts prompts;
    CDataCellAPS* a = plant.Add("A", kValues);
    auto window = Open({a}, 1);
    CGraphNStatic* canvas = window->GetTrendCanvases()[0];
    window->GetCursor().SetX(Time(10), 0);
    window->GetCursor().SetType(1);
    window->Context().Set(QPoint(5, 5), canvas, nullptr);
    ASSERT_TRUE(window->AddLabel());
    ASSERT_EQ(StoredLabels(*plant.db, a), 1);
    int before = window->passes.Passes();
    window->ShowLabels(false);
    Settle(*window, before);
    // The hidden state leaves the list in memory empty while the database still holds one label.
    // Writing back only what is in memory would therefore erase the stored one.
    ASSERT_TRUE(window->AmplitudeLines().front()->GetLabels()->empty());
    struct Case
    {
        const char* name;
        int added;
        std::function<void()> add;
    };
    const Case cases[] = {
        {"add", 1, [&] { window->Context().Set(QPoint(5, 5), canvas, nullptr); window->AddLabel(); }},
        {"cursor marks", 3, [&] { window->AddCursorMarks(); }},
    };
    // The expected total grows from case to case: 1 at the start, 2 after the added label and 5
    // after the three cursor marks, one per canvas in mode 1.
    int stored = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adding a label turns the display on again, so each case has to hide the labels anew to
        // start from the same state.
        window->GetParams()->ViewParams.DisplayUserLabel = 0;
        c.add();
        stored += c.added;
        // The database is read straight after the call, so the labels must be stored by the time
        // it returns and not by a later pass.
        EXPECT_EQ(StoredLabels(*plant.db, a), stored) << "the earlier labels stay";
        EXPECT_EQ(window->GetParams()->ViewParams.DisplayUserLabel, 1);
    }
}

TEST_F(APSWndTest, CursorMarksLabelEveryTrendOverTime)
{
    RightScope right(true);
    CDataCellAPS* a = plant.Add("A", kValues);
    struct Case
    {
        int mode;
        int labels;
    };
    // One mark is made per trend canvas over time, which is three in mode 1 and two in mode 2.
    // Mode 4 has speed on its x axis and gets none, yet it still turns the label display on.
    for (const Case& c : {Case{1, 3}, Case{2, 2}, Case{4, 0}}) {
        SCOPED_TRACE(c.mode);
        auto window = Open({a}, c.mode);
        window->GetParams()->ViewParams.DisplayUserLabel = 0;
        window->GetCursor().SetX(Time(10), 0);
        window->GetCursor().SetType(1);
        // All modes use the same cell and its labels add up, so only the difference counts: 0 to 3
        // in mode 1, 3 to 5 in mode 2, and still 5 after mode 4.
        const int stored = StoredLabels(*plant.db, a);
        const int before = window->passes.Passes();
        window->AddCursorMarks();
        Settle(*window, before);
        EXPECT_EQ(window->GetParams()->ViewParams.DisplayUserLabel, 1);
        EXPECT_EQ(StoredLabels(*plant.db, a), stored + c.labels);
        if (c.labels == 0)
            continue;
        for (CGraphNStatic* canvas : window->GetTrendCanvases()) {
            ISpeedCurve* curve = canvas->GetActiveLine();
            // The canvas knows its active curve only through the drawing interface. The cast leads
            // back to the trend line that owns the labels and the stored points.
            auto* line = dynamic_cast<INTrendProvider*>(curve->GetPolarData());
            ASSERT_NE(line, nullptr);
            auto* label = dynamic_cast<CMovableLabel*>(line->GetLabels()->back());
            ASSERT_NE(label, nullptr);
            CScale yRange;
            ASSERT_TRUE(canvas->GetYRange(&yRange));
            double x = 0.0;
            double y = 0.0;
            ASSERT_TRUE(line->FindNearestPoint(Time(10), &x, &y));
            EXPECT_DOUBLE_EQ(label->m_boxX, Time(10));
            // The box stands halfway up the visible range and exactly at the cursor time, while
            // the anchor lies on the curve at the nearest stored value.
            EXPECT_DOUBLE_EQ(label->m_boxY, yRange.min + 0.5 * (yRange.max - yRange.min));
            EXPECT_DOUBLE_EQ(label->m_anchorY, y);
        }
    }
}

TEST_F(APSWndTest, RefusedWriteStoresNoLabelChange)
{
    SpeedPrompts prompts;
    CDataCellAPS* a = plant.Add("A", kValues);
    auto window = Open({a}, 1);
    CGraphNStatic* canvas = window->GetTrendCanvases()[0];
    window->GetParams()->ViewParams.DisplayUserLabel = 1;
    {
        // The right is granted only within this block, for the one label that the refused commands
        // below must leave alone.
        RightScope right(true);
        window->GetCursor().SetX(Time(10), 0);
        window->GetCursor().SetType(1);
        window->Context().Set(QPoint(5, 5), canvas, nullptr);
        ASSERT_TRUE(window->AddLabel());
        ASSERT_EQ(StoredLabels(*plant.db, a), 1);
    }
    // List and label are kept as plain pointers through all refused commands. This works because a
    // refusal neither reloads the line nor rebuilds its overlays.
    MovableList* labels = window->AmplitudeLines().front()->GetLabels();
    ASSERT_EQ(labels->size(), 1u);
    IMovable* label = labels->front();
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"add", [&] { window->Context().Set(QPoint(5, 5), canvas, nullptr); window->AddLabel(); }},
        {"edit", [&] { window->Context().Set(QPoint(5, 5), canvas, label); window->EditLabel(); }},
        {"delete", [&] { window->Context().Set(QPoint(5, 5), canvas, label); window->DeleteLabel(); }},
        {"delete all", [&] { window->Context().Set(QPoint(5, 5), canvas, nullptr); window->DeleteAllUserLabels(); }},
        {"cursor marks", [&] { window->AddCursorMarks(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RightScope right(false);
        // Cleared for each case, because the comparison below expects exactly one warning and the
        // list keeps those of earlier commands.
        prompts.warnings.clear();
        c.run();
        EXPECT_EQ(prompts.warnings, QStringList{g_strCommon.msgNoPremision});
        EXPECT_EQ(StoredLabels(*plant.db, a), 1);
        EXPECT_EQ(labels->size(), 1u);
    }
    // The same on a view-only database with the right.
    RightScope right(true);
    // The right alone is not enough: a view-only database refuses the write as well, also with a
    // single warning.
    plant.db->viewOnly = true;
    prompts.warnings.clear();
    window->Context().Set(QPoint(5, 5), canvas, nullptr);
    window->DeleteAllUserLabels();
    EXPECT_EQ(prompts.warnings.size(), 1);
    EXPECT_EQ(StoredLabels(*plant.db, a), 1);
    plant.db->viewOnly = false;

    // Allowed: every user label of the cell goes, read back from the database.
    int before = window->passes.Passes();
    window->DeleteAllUserLabels();
    Settle(*window, before);
    EXPECT_EQ(StoredLabels(*plant.db, a), 0);
    // The list object stays the same across the reload and is only refilled, so the pointer taken
    // before still shows the current labels.
    EXPECT_TRUE(labels->empty());
    EXPECT_EQ(window->Context().Overlay(), nullptr);
}

TEST_F(APSWndTest, LabelCommandsIgnoreAnOverlayThatWasRebuilt)
{
    RightScope right(true);
    SpeedPrompts prompts;
    CDataCellAPS* a = plant.Add("A", kValues);
    auto window = Open({a}, 1);
    CGraphNStatic* canvas = window->GetTrendCanvases()[0];
    window->GetCursor().SetX(Time(10), 0);
    window->GetCursor().SetType(1);
    window->Context().Set(QPoint(5, 5), canvas, nullptr);
    ASSERT_TRUE(window->AddLabel());
    INTrendProvider* line = window->AmplitudeLines().front();
    ASSERT_EQ(line->GetLabels()->size(), 1u);
    window->Context().Set(QPoint(5, 5), canvas, line->GetLabels()->front());
    // The values are read again, which makes the line's overlays anew.
    window->Cancel();
    // Dropping the points and reading them again replaces the overlay objects, while the context
    // keeps the address of the old one. The line has one label again, but at another address.
    line->FreePoints();
    NTrendPoints points;
    ASSERT_TRUE(line->GetPoints(points));
    ASSERT_EQ(line->GetLabels()->size(), 1u);
    // The old address is only compared and must not be followed. The check makes sure that the
    // context really refers to an object that is no longer in the list.
    ASSERT_NE(line->GetLabels()->front(), window->Context().Overlay());
    prompts.questions.clear();
    prompts.labelAsked.clear();
    // Both commands have to notice that the overlay is not among the current labels. They end
    // without a question or a text prompt, and the stored label remains.
    window->EditLabel();
    window->DeleteLabel();
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_TRUE(prompts.labelAsked.isEmpty());
    EXPECT_EQ(StoredLabels(*plant.db, a), 1);
}

TEST_F(APSWndTest, PolarZoomAppliesOnOkOnly)
{
    SpeedPrompts prompts;
    CDataCell* a = plant.Add("A", kValues, 3.0);
    auto window = Open({a}, 5);
    // Copies, not references, because the two live scales are overwritten just below and the
    // fitted values are needed at the end.
    const CScale fitted = window->PolarXScale();
    const CScale fittedY = window->PolarYScale();
    // The two axes get different ranges that do not come from the data, so it can be told apart
    // whether they were kept after Cancel or replaced after OK.
    window->PolarXScale() = CScale(-1.0, 1.0, 0);
    window->PolarYScale() = CScale(-2.0, 2.0, 0);
    prompts.zoomOk = false;
    window->OpenZoomDialog();
    EXPECT_EQ(prompts.zoomAsked, 1);
    EXPECT_EQ(prompts.zoomPages, QStringList{QStringLiteral("Trend Time Interval")});
    EXPECT_DOUBLE_EQ(window->PolarXScale().max, 1.0) << "Cancel keeps the axes";
    EXPECT_DOUBLE_EQ(window->PolarYScale().max, 2.0);

    prompts.zoomOk = true;
    const int before = window->passes.Passes();
    // The dialog is confirmed without any entry, so what gets applied is its own proposal, and
    // this leads back to the fitted axes.
    window->OpenZoomDialog();
    Settle(*window, before);
    // The proposal: equal centred spans, which the frame widens to the plot
    // as after the first load.
    EXPECT_DOUBLE_EQ(window->PolarXScale().min, fitted.min);
    EXPECT_DOUBLE_EQ(window->PolarXScale().max, fitted.max);
    EXPECT_DOUBLE_EQ(window->PolarYScale().min, fittedY.min);
    EXPECT_DOUBLE_EQ(window->PolarYScale().max, fittedY.max);
}

TEST_F(APSWndTest, ZoomPagesPerMode)
{
    SpeedPrompts prompts;
    // The dialog is always cancelled here, so it changes nothing and starts no pass that would
    // have to be awaited.
    prompts.zoomOk = false;
    CDataCell* a = plant.Add("A", kValues);
    struct Case
    {
        int mode;
        QStringList pages;
    };
    // A page appears for each quantity the mode draws: no Speed in mode 2, no Phase in mode 4. The
    // time interval comes last in every mode, because it also limits what is drawn against speed.
    const Case cases[] = {
        {1, {"Amplitude", "Phase", "Speed", "Trend Time Interval"}},
        {2, {"Amplitude", "Phase", "Trend Time Interval"}},
        {3, {"Amplitude", "Phase", "Speed", "Trend Time Interval"}},
        {4, {"Amplitude", "Speed", "Trend Time Interval"}},
    };
    for (const Case& c : cases) {
        auto window = Open({a}, c.mode);
        // The prompt helper collects page names over all dialogs, so the list is emptied before
        // each one.
        prompts.zoomPages.clear();
        window->OpenZoomDialog();
        EXPECT_EQ(prompts.zoomPages, c.pages) << c.mode;
    }
}

int CountColour(const QImage& image, const QRect& rect, QRgb colour)
{
    // QRect counts bottom() and right() as part of the rectangle, hence the <= in both loops. The
    // valid() test comes first, so pixel() is not called outside the image. Only exact matches
    // count, and pixels blended at the edge of a line are left out.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += image.valid(x, y) && image.pixel(x, y) == colour;
    return n;
}

TEST_F(APSWndTest, PictureOfEachModeShowsBothCells)
{
    CDataCell* a = plant.Add("Bearing 1", kValues, 1.0);
    // A larger amplitude and a shift of three steps keep the two curves apart, so the second does
    // not cover the first and both colours can be counted.
    CDataCell* b = plant.Add("Bearing 2", kValues, 1.6, 3 * speedkit::kStepMs);
    CCurveColors palette;
    // rgb() returns the colour as opaque, the form in which pixel() reports an opaque picture, so
    // the two can be compared directly.
    const QRgb first = ColorFromRef(palette.GetColor(0)).rgb();
    const QRgb second = ColorFromRef(palette.GetColor(1)).rgb();
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        auto window = Open({a, b}, mode, QSize(960, 640));
        window->GetCursor().SetX(Time(30), 0);
        int before = window->passes.Passes();
        ASSERT_TRUE(window->ApplyCursorType(1));
        Settle(*window, before);
        window->UpdateCaption();
        const QImage picture = window->RenderClientImage();
        graphkit::SaveRender(picture, QStringLiteral("aps_mode%1.png").arg(mode));
        if (mode == kAPSModePolar) {
            // The current cell's vector path in the signal colour.
            const QRgb signal = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::signal)).rgb();
            EXPECT_GT(CountColour(picture, picture.rect(), signal), 100);
            continue;
        }
        // Every trend canvas row shows both cells' curves.
        const int bar = window->GetCursorBar().GetHeight();
        const int rows = int(window->GetTrendCanvases().size());
        for (int r = 0; r < rows; ++r) {
            // The cursor bar takes the top of the picture and the rows share the rest. With a bar
            // of 40 in a height of 640, three rows are 200 high and start at 40, 240 and 440.
            const int height = (picture.height() - bar) / rows;
            const QRect row(0, bar + r * height, picture.width(), height);
            EXPECT_GT(CountColour(picture, row, first), 40) << "row " << r;
            EXPECT_GT(CountColour(picture, row, second), 40) << "row " << r;
        }
    }
}

TEST_F(APSWndTest, PrintsOnePdfPageInPolarMode)
{
    CDataCell* a = plant.Add("A", kValues, 3.0);
    auto window = Open({a}, 5);
    const QString path = tmp.path() + QStringLiteral("/aps.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(window->PrintTo(printer));
    // The page count is read by the external program pdfinfo, which must be installed. If it
    // cannot be started, waitForFinished() returns false and the test fails there.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The word boundary after the 1 keeps counts such as 10 or 12 from matching.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\b")));
}

} // namespace
