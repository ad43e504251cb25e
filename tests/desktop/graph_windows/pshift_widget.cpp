// The phase-shift window over stored values: the empty mode and the way back
// to the three trends, their scales, the phase range commands, the cursor
// keys along the active line and its pictures.
#include "CentLineTestKit.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/MovableOverlays.h"
#include "graph/SpeedCanvas.h"
#include "graph_windows/GraphWndPShift.h"
#include "graph_windows/PShiftRules.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Window = clkit::Counted<GraphWnd_PShift>;
using clkit::RunTime;

// Checks the window by planting cells, opening it with Make and letting Run carry a load or an
// action through to its finished pass; canvases, scales, lines and cursor are read after that.
// Cells are added before Make in each test, and the number of values they hold decides whether the
// trends or the empty graph come up. The base class receives the settings and the window size, so
// the fixture itself adds only the helper that plants phase-shift cells. Where the window changes
// its mode by itself, a test has to process events until the queued switch has run.
class PShiftWindow : public clkit::WindowTest<GraphWnd_PShift>
{
protected:
    // Each pair names a settings field and the value the tests start from. PhaseType 1 matters to
    // PhaseRangeCommands, whose first row expects the command for range 1 to change nothing.
    PShiftWindow()
        : WindowTest({{&cUserGlobalSettings::PShiftViewType, 1},
                      {&cUserGlobalSettings::PhaseType, 1},
                      {&cUserGlobalSettings::AlignTime, 0},
                      {&cUserGlobalSettings::DisplayDataList, 0}},
                     QSize(640, 600))
    {
    }
    CDataCell* Add(const QString& name, int values)
    {
        // The cell is also kept in the fixture's list; a count of 0 plants a cell without values,
        // as the empty-graph test needs.
        cells.push_back(plant.Add<CDataCellPhaseShift>(name, values));
        return cells.back();
    }
};

TEST_F(PShiftWindow, ThreeTrendsWithTheirAxes)
{
    Add(QStringLiteral("PS"), 10);
    Window* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    // The size is asserted because the lines below index the canvases; their ids also fix the
    // order in which the trends stand: 2, 1, 7.
    ASSERT_EQ(window->GetCanvases().size(), 3u);
    EXPECT_EQ(window->GetCanvases()[0]->GetCanvasId(), 2);
    EXPECT_EQ(window->GetCanvases()[1]->GetCanvasId(), 1);
    EXPECT_EQ(window->GetCanvases()[2]->GetCanvasId(), 7);
    ASSERT_EQ(window->m_coherenceScales.GetCount(), 1);
    // The coherence axis has fixed ends, hence the exact comparison, while the top of the ratio
    // axis depends on the values and is only bounded.
    EXPECT_EQ(window->m_coherenceScales.GetAt(0)->scale.min, 0.0);
    EXPECT_EQ(window->m_coherenceScales.GetAt(0)->scale.max, 1.75);
    ASSERT_EQ(window->m_ratioScales.GetCount(), 1);
    EXPECT_EQ(window->m_ratioScales.GetAt(0)->scale.min, 0.0) << "ratios above 0 start at 0";
    EXPECT_GT(window->m_ratioScales.GetAt(0)->scale.max, 1.0);
    // After the load the first phase line is the active one.
    ASSERT_EQ(window->GetPhaseLines().size(), 1u);
    EXPECT_TRUE(window->GetPhaseLines().front()->IsActive());
    EXPECT_EQ(window->CurrentCanvas(), window->GetCanvases()[0]);
}

TEST_F(PShiftWindow, EmptyGraphReturnsToTheTrendsWhenValuesArrive)
{
    CDataCell* cell = Add(QStringLiteral("PS"), 0);
    Window* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    // Mode 1 was asked for, but without values the window changes to mode 2 with a single empty
    // canvas.
    EXPECT_EQ(window->GetViewType(), 2);
    ASSERT_EQ(window->GetCanvases().size(), 1u);
    EXPECT_TRUE(window->GetCanvases().front()->IsEmpty());
    // Values stored later: the next load switches back by itself.
    std::vector<StatValue> values = speedkit::RunUp(6);
    int count = 6;
    ASSERT_TRUE(plant.db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));
    // The cell is read again after the save, so that it reflects the stored values before the
    // window is asked to load.
    ASSERT_TRUE(plant.db->ReadCell(cell));
    const int before = window->passes.Passes();
    window->Request(2);
    // The load of mode 2 ends its pass; the queued switch starts the next one.
    QElapsedTimer clock;
    clock.start();
    // The switch is a queued event and happens only while events are processed. After 30 seconds
    // the loop gives up and the assert below reports it.
    while (window->GetViewType() != 1 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(window->GetViewType(), 1);
    ASSERT_TRUE(window->passes.WaitFor(before + 1));
    QCoreApplication::processEvents();
    // Checked again once the remaining events have run: the window must stay in mode 1 and not
    // fall back to the empty graph.
    EXPECT_EQ(window->GetViewType(), 1);
    EXPECT_EQ(window->GetCanvases().size(), 3u);
    EXPECT_EQ(window->GetRatioLines().size(), 1u);
    EXPECT_FALSE(window->GetCanvases().front()->IsEmpty());
}

TEST_F(PShiftWindow, PhaseRangeCommands)
{
    Add(QStringLiteral("PS"), 10);
    Window* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    ASSERT_EQ(window->m_phaseScales.GetCount(), 1);
    struct Row
    {
        int command;
        int phaseType;
        bool reloaded;
    };
    // The rows build on each other: the range starts at 1, the second row changes it to 2, the
    // third repeats the command and finds nothing to do, and the fourth goes back to 1 with a
    // reload.
    const Row rows[] = {
        {33745, 1, false}, // the range shown: nothing
        {33744, 2, true},  // the other one: automatic phase scale and a reload
        {33744, 2, false},
        {33745, 1, true},
    };
    for (const Row& row : rows) {
        // Every row starts from a fixed scale, whatever the load of the row before has left.
        window->m_phaseScales.GetAt(0)->scale.isAuto = 0;
        const int before = window->passes.Passes();
        window->OnCommand(row.command);
        EXPECT_EQ(window->GetBuffer()->GetPhaseType(), row.phaseType) << row.command;
        if (row.reloaded) {
            ASSERT_TRUE(window->passes.WaitFor(before + 1));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(window->passes.Passes() > before, row.reloaded) << row.command;
    }
}

TEST_F(PShiftWindow, LeftRightWalkTheActiveLine)
{
    Add(QStringLiteral("PS"), 4);
    Window* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    // Setting the time starts a pass of its own, so it runs inside Run, which waits for it. The
    // cursor then stands on the first value.
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(RunTime(0)); }));
    ASSERT_EQ(window->GetCursor().GetType(), 1);
    struct Row
    {
        int key;
        double time;
    };
    // The four values have the times 0 to 3. Left on the first stays there, three steps right
    // reach the last, a fourth stays on it, and Left goes back to 2.
    const Row rows[] = {
        {Qt::Key_Left, RunTime(0)},  {Qt::Key_Right, RunTime(1)}, {Qt::Key_Right, RunTime(2)},
        {Qt::Key_Right, RunTime(3)}, {Qt::Key_Right, RunTime(3)}, {Qt::Key_Left, RunTime(2)},
    };
    for (const Row& row : rows) {
        window->OnCanvasKey(row.key, 1, 0, window->GetCanvases().front());
        EXPECT_EQ(window->GetCursor().GetX(), row.time) << row.key;
    }
    // The cursor bar of mode 1.
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->InvalidateCursorBar(); window->Request(5); }));
    std::vector<QString> labels;
    for (int i = 0; i < window->GetCursorBar().GetItemCount(); ++i)
        labels.push_back(window->GetCursorBar().GetItem(i)->GetLabelText());
    // The escape is the Greek capital phi, so the second label reads as phase B minus phase A.
    EXPECT_EQ(labels, (std::vector<QString>{"Date/Time:", "\u03A6B-\u03A6A:", "B/A:", "Coher:"}));
}

TEST_F(PShiftWindow, LegendOnTheRatioTrendForSeveralCells)
{
    Add(QStringLiteral("PS1"), 5);
    Add(QStringLiteral("PS2"), 5);
    Window* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    std::vector<IMovable*> items;
    window->GetCanvasItems(dynamic_cast<IDataProvider*>(window->GetCanvases()[1]->GetActiveLine()), &items);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(window->GetLegend(), nullptr);
    // Entries follow the order in which the cells were added, so index 1 belongs to PS2.
    ASSERT_EQ(window->GetLegend()->m_group.entries.size(), 2u);
    EXPECT_EQ(window->GetLegend()->m_group.entries[1].text, QStringLiteral("PS2"));
    // Emptied first, or the item found on the ratio trend would still be in the list when it is
    // checked for being empty.
    items.clear();
    window->GetCanvasItems(dynamic_cast<IDataProvider*>(window->GetCanvases()[0]->GetActiveLine()), &items);
    EXPECT_TRUE(items.empty()) << "only the ratio trend shows it";
    EXPECT_NE(window->BuildContextMenu().Find(33790), nullptr);
}

TEST_F(PShiftWindow, Pictures)
{
    Add(QStringLiteral("PS"), 30);
    Window* window = Make(1, QSize(800, 700));
    ASSERT_NO_FATAL_FAILURE(Run(window));
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(RunTime(12)); }));
    QImage picture(800, 700, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        // The block ends the painter before the image is saved and read.
        QPainter painter(&picture);
        ASSERT_TRUE(window->DrawTo(&painter, picture.rect(), nullptr));
    }
    clkit::SavePicture(picture, QStringLiteral("pshift_mode1.png"));
    // The image was filled with black, so another colour in the middle shows that the window
    // painted there.
    EXPECT_NE(picture.pixel(400, 350), QColor(Qt::black).rgb());
}

} // namespace
