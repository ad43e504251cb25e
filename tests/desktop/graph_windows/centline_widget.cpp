// The shaft centre-line window over stored values: its two modes with their
// own scales, legends, cursor bar, page time, cell keys, label commands with
// their questions and rights, and its pictures.
#include "CentLineTestKit.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/SpeedCanvas.h"
#include "graph/XYCanvas.h"
#include "graph_windows/CentLineRules.h"
#include "graph_windows/GraphWndCentLine.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Window = clkit::Counted<GraphWnd_CentLine>;
using clkit::RunTime;

// Fixture for the tests below. They add cells first, then create a window with Make and let it
// work inside Run; the cells stay reachable through the cells vector for checks against the
// database.
class CentLineWindow : public clkit::WindowTest<GraphWnd_CentLine>
{
protected:
    // Pins the settings the windows depend on, so results do not vary with the user's own. A test
    // that needs another value sets it before calling Make.
    CentLineWindow()
        : WindowTest({{&cUserGlobalSettings::CentlnViewType, 1},
                      {&cUserGlobalSettings::DisplayUserLabel, 1},
                      {&cUserGlobalSettings::AlignTime, 0},
                      {&cUserGlobalSettings::DisplayDataList, 0}},
                     QSize(640, 480))
    {
    }
    // Cells CL1, CL2 ... with five run-up values each: gap A 410, 435, 460,
    // 485, 510 um one second apart.
    void AddCells(int count, int values = 5)
    {
        // Names count from 1 while the vector counts from 0, so CL1 is cells[0]. Calling this
        // again would start over at CL1.
        for (int i = 0; i < count; ++i)
            cells.push_back(plant.Add<CDataCellCL>(QStringLiteral("CL%1").arg(i + 1), values));
    }
    // Reads the labels in the order of the bar's items, so a comparison checks order as well as
    // text.
    std::vector<QString> BarLabels(Window* window)
    {
        std::vector<QString> labels;
        CCursorbar& bar = window->GetCursorBar();
        for (int i = 0; i < bar.GetItemCount(); ++i)
            labels.push_back(bar.GetItem(i)->GetLabelText());
        return labels;
    }
    // Reads the cell from the database again before counting, so the result shows what was stored
    // and not what the window holds. A cell without a label list counts as 0. The read refreshes
    // the cell object itself, which callers use to look at label texts afterwards.
    int StoredLabels(CDataCell* cell)
    {
        EXPECT_TRUE(plant.db->ReadCell(cell));
        return cell->GetLabels() ? cell->GetLabels()->vLabels.GetCount() : 0;
    }
};

TEST_F(CentLineWindow, ModesAndTheirCanvases)
{
    AddCells(1);
    struct Row
    {
        int stored;
        int setting;
        int mode;
        size_t trends;
        size_t pairs;
    };
    // Each stored type of 1 or 2 is paired with the opposite setting, so the source of the mode is
    // unambiguous. Mode 2 has two trend canvases, mode 1 a single pair canvas, and the other kind
    // must be absent.
    const Row rows[] = {{1, 2, 1, 0, 1}, {2, 1, 2, 2, 0}, {0, 2, 2, 2, 0}, {3, 1, 1, 0, 1}};
    for (const Row& row : rows) {
        // Must come before Make, since stored types 0 and 3 are resolved from this setting.
        GetUserSettings().CentlnViewType = row.setting;
        Window* window = Make(row.stored);
        EXPECT_EQ(window->GetViewType(), row.mode) << row.stored;
        window->CreateCanvases();
        EXPECT_EQ(window->GetTrendCanvases().size(), row.trends) << row.stored;
        EXPECT_EQ(window->GetPairCanvases().size(), row.pairs) << row.stored;
        if (row.trends == 2) {
            EXPECT_EQ(window->GetTrendCanvases()[0]->GetCanvasId(), 7);
            EXPECT_EQ(window->GetTrendCanvases()[1]->GetCanvasId(), 8);
        }
    }
    // ApplyViewType outside 1 and 2 stores the setting's mode.
    GetUserSettings().CentlnViewType = 2;
    // The window starts in mode 1 so that a stored 2 can only come from the setting and not from a
    // value left unchanged.
    Window* window = Make(1);
    ASSERT_TRUE(window->ApplyViewType(3));
    EXPECT_EQ(window->GetParams()->ViewParams.ViewType, 2);
    ASSERT_TRUE(window->ApplyViewType(0));
    EXPECT_EQ(window->GetParams()->ViewParams.ViewType, 2);
}

TEST_F(CentLineWindow, EachModeKeepsItsScalesUntilReload)
{
    AddCells(1);
    Window* window = Make(2);
    // A fatal failure inside a helper merely returns from that helper. The macro ends the test as
    // well, so the lines below never work on a window that failed to finish.
    ASSERT_NO_FATAL_FAILURE(Run(window));
    // Gaps A and B share one unit and therefore one scale.
    ASSERT_EQ(window->m_gaps.GetCount(), 1);
    EXPECT_EQ(window->m_gaps.GetAt(0)->scale.min, 0.0) << "gaps above 0 start at 0";
    EXPECT_EQ(window->GetTimeScale().min, RunTime(0));
    EXPECT_EQ(window->GetTimeScale().max, RunTime(4));
    // The user's range of the gaps stays while the other mode is shown.
    window->m_gaps.GetAt(0)->scale = CScale(50.0, 300.0, 0);
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->ApplyViewType(1); }));
    EXPECT_EQ(window->GetPairLines().size(), 1u);
    ASSERT_EQ(window->m_pairX.GetCount(), 1);
    ASSERT_EQ(window->m_pairY.GetCount(), 1);
    // A copy, not a reference, so that it keeps the limits of this moment for comparison after the
    // next mode change.
    const CScale pairX = window->m_pairX.GetAt(0)->scale;
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->ApplyViewType(2); }));
    EXPECT_EQ(window->m_gaps.GetAt(0)->scale.min, 50.0);
    EXPECT_EQ(window->m_gaps.GetAt(0)->scale.max, 300.0);
    EXPECT_EQ(window->m_pairX.GetAt(0)->scale.min, pairX.min);
    // Reload fits every scale again.
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->Reload(); }));
    EXPECT_EQ(window->m_gaps.GetAt(0)->scale.min, 0.0);
    EXPECT_NE(window->m_gaps.GetAt(0)->scale.max, 300.0);
    EXPECT_TRUE(window->m_pairX.IsAuto(window->m_pairX.GetAt(0)->unit)) << "fitted when mode 1 shows again";
}

TEST_F(CentLineWindow, LegendListsTheLinesOfTheMode)
{
    AddCells(2);
    for (int mode : {2, 1}) {
        Window* window = Make(mode);
        ASSERT_NO_FATAL_FAILURE(Run(window));
        std::vector<IMovable*> items;
        // With no data provider given, the call returns what belongs to the canvas as a whole,
        // which here is the legend and nothing else.
        ASSERT_TRUE(window->GetCanvasItems(nullptr, &items));
        ASSERT_EQ(items.size(), 1u) << mode;
        ASSERT_EQ(items.front()->GetKind(), IMovable::kKindLegend);
        const CLegendGroup& group = window->GetLegend()->m_group;
        ASSERT_EQ(group.entries.size(), 2u) << mode;
        EXPECT_EQ(group.entries[0].text, QStringLiteral("CL1"));
        EXPECT_EQ(group.entries[1].text, QStringLiteral("CL2"));
        // The entries need different colours, since the colour is what ties a name to its line.
        EXPECT_NE(group.entries[0].colour, group.entries[1].colour);
        // The menu offers its position once it exists.
        EXPECT_NE(window->BuildContextMenu().Find(33791), nullptr);
    }
    // One cell: no legend and no legend menu.
    Window* one = Make(2, QSize(640, 480), 1);
    ASSERT_NO_FATAL_FAILURE(Run(one));
    std::vector<IMovable*> items;
    one->GetCanvasItems(nullptr, &items);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(one->BuildContextMenu().Find(33791), nullptr);
}

TEST_F(CentLineWindow, CursorBarOfEachMode)
{
    AddCells(1);
    struct Row
    {
        int mode;
        std::vector<QString> labels;
    };
    const Row rows[] = {
        {2, {"Date/Time:", "A:", "B:"}},
        {1, {"Date/Time:", "X:", "Y:"}},
    };
    for (const Row& row : rows) {
        Window* window = Make(row.mode);
        ASSERT_NO_FATAL_FAILURE(Run(window));
        ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetCursorType(1); }));
        EXPECT_TRUE(window->GetCursorBar().IsCreated());
        // The five values lie at RunTime(0) to RunTime(4), so the end of the time scale is the
        // last stored value.
        EXPECT_EQ(window->GetCursor().GetX(), RunTime(4)) << "put at the time scale's end";
        EXPECT_EQ(BarLabels(window), row.labels) << row.mode;
        // The current type again switches the cursor off and the bar goes.
        ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetCursorType(1); }));
        EXPECT_EQ(window->GetCursor().GetType(), 0);
        EXPECT_FALSE(window->GetCursorBar().IsCreated());
    }
}

// The page time links windows on the same page. Setting it on a window without a cursor switches
// the single cursor on, and times outside the data are pulled to the nearest end.
TEST_F(CentLineWindow, PageTimeSwitchesTheCursorOnOrClampsIt)
{
    AddCells(1);
    Window* window = Make(2);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    double time = 0.0;
    ASSERT_TRUE(window->GetTime(time));
    EXPECT_EQ(time, RunTime(4)) << "the time scale's end while the cursor is off";
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(RunTime(1)); }));
    EXPECT_EQ(window->GetCursor().GetType(), 1);
    EXPECT_EQ(window->GetCursor().GetX(), RunTime(1));
    struct Row
    {
        double sent;
        double cursor;
    };
    // RunTime(-100) lands on the first value and RunTime(999) on the last; RunTime(2) lies inside
    // and stays. GetTime must then report the cursor's place, not the time that was sent.
    const Row rows[] = {{RunTime(-100), RunTime(0)}, {RunTime(999), RunTime(4)}, {RunTime(2), RunTime(2)}};
    for (const Row& row : rows) {
        ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(row.sent); }));
        EXPECT_EQ(window->GetCursor().GetX(), row.cursor) << row.sent;
        ASSERT_TRUE(window->GetTime(time));
        EXPECT_EQ(time, row.cursor);
    }
}

TEST_F(CentLineWindow, ShiftUpDownMoveTheCurrentCellWithoutWrapping)
{
    AddCells(3);
    Window* window = Make(2);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    CBufferNTrendCells* buffer = window->GetBuffer();
    // Gives the index of the first generator marked current, or -1 if none is, so losing the
    // current cell shows up as a failure too.
    auto current = [&] {
        for (int i = 0; i < buffer->GetGeneratorCount(); ++i)
            if (buffer->GetGenerator(i)->IsCurrent())
                return i;
        return -1;
    };
    struct Row
    {
        int key;
        int after;
    };
    // The rows build on each other and must stay in order. From cell 0, Up stays at 0, Down goes
    // to 1 and 2, another Down stays at 2, and Up returns to 1.
    const Row rows[] = {
        {Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
    };
    for (const Row& row : rows) {
        window->GetCursorBar();
        ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->OnCanvasKey(row.key, 1, kFlagShift, nullptr); }));
        EXPECT_EQ(current(), row.after) << row.key;
    }
    // Without Shift the arrows leave the cell alone.
    window->OnCanvasKey(Qt::Key_Down, 1, 0, nullptr);
    EXPECT_EQ(current(), 1);

    // One cell: nothing moves, the frames are still redrawn.
    Window* one = Make(2, QSize(640, 480), 1);
    ASSERT_NO_FATAL_FAILURE(Run(one));
    ASSERT_NO_FATAL_FAILURE(Run(one, [&] { one->OnCanvasKey(Qt::Key_Down, 1, kFlagShift, nullptr); }));
    EXPECT_TRUE(one->GetBuffer()->GetGenerator(0)->IsCurrent());
}

TEST_F(CentLineWindow, LabelsAddedWithTheCursorAreStoredAndDeletedAll)
{
    AddCells(1);
    Window* window = Make(2);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(RunTime(2)); }));
    prompts.labelText = QStringLiteral("Rub");
    ASSERT_TRUE(window->AddLabel());
    ASSERT_EQ(prompts.labelAsked.size(), 1);
    // Only the end is compared, because the text begins with the time. The cursor is at the third
    // value, where gap A is 410 + 2 * 25 = 460.
    EXPECT_TRUE(prompts.labelAsked.front().endsWith(QStringLiteral("; \r\n460 \u00B5m")))
        << prompts.labelAsked.front().toStdString();
    EXPECT_EQ(StoredLabels(cells[0]), 1);
    // Delete All User on the current cell, with the question answered OK.
    window->Context().SetCanvas(window->GetTrendCanvases().front());
    ASSERT_TRUE(window->DeleteAllUserLabels());
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_EQ(prompts.questions.front(), QStringLiteral("Delete?|Really want to delete all user labels?"));
    EXPECT_EQ(StoredLabels(cells[0]), 0) << "removed from the cell in the database";
    // The label's overlay is gone after the deletion, so the context must not keep a pointer to
    // it.
    EXPECT_EQ(window->Context().Overlay(), nullptr);
}

// Guards against saving labels from the overlays alone. While labels are hidden the first one has
// no overlay, so such a save would write just the new label and lose the stored one; the final
// count of 2 rules that out.
TEST_F(CentLineWindow, NewLabelKeepsTheHiddenStoredOnes)
{
    AddCells(1);
    Window* window = Make(2);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(RunTime(1)); }));
    ASSERT_TRUE(window->AddLabel());
    ASSERT_EQ(StoredLabels(cells[0]), 1);
    // Hidden again: the stored label has no overlay now.
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->ShowLabels(false); }));
    ASSERT_FALSE(window->AreLabelsShown());
    // A second label shows the labels again and keeps the first one stored.
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(RunTime(3)); }));
    ASSERT_TRUE(window->AddLabel());
    EXPECT_TRUE(window->AreLabelsShown());
    EXPECT_EQ(StoredLabels(cells[0]), 2);
}

TEST_F(CentLineWindow, RefusedRightStoresNoLabel)
{
    AddCells(1);
    Window* window = Make(2);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(RunTime(2)); }));
    prompts.labelText = QStringLiteral("Rub");
    ASSERT_TRUE(window->AddLabel());
    ASSERT_EQ(StoredLabels(cells[0]), 1);
    prompts.labelText = QStringLiteral("Changed");
    // Created after the first label is stored, because that one needs the right. From here to the
    // end of the test every request for it is refused.
    graphkit::RightScope refused(false);
    struct Row
    {
        const char* command;
        std::function<bool()> run;
    };
    IGraph* canvas = window->GetTrendCanvases().front();
    // Finds the first overlay of the active line, or null if there is none. It is looked up afresh
    // on each call, so no pointer is carried from one command to the next.
    auto label = [&]() -> IMovable* {
        std::vector<IMovable*> items;
        window->GetCanvasItems(window->GetTrendCanvases().front()->GetActiveLine()
                                   ? dynamic_cast<IDataProvider*>(window->GetTrendCanvases().front()->GetActiveLine())
                                   : nullptr,
                               &items);
        return items.empty() ? nullptr : items.front();
    };
    const Row rows[] = {
        {"add", [&] { return window->AddLabel(); }},
        {"edit",
         [&] {
             window->Context().Set(QPoint(), canvas, label());
             return window->EditLabel();
         }},
        {"delete",
         [&] {
             window->Context().Set(QPoint(), canvas, label());
             return window->DeleteLabel();
         }},
        {"delete all",
         [&] {
             window->Context().SetCanvas(canvas);
             return window->DeleteAllUserLabels();
         }},
    };
    for (const Row& row : rows) {
        // Emptied for each row, so that the count of 1 below means exactly one warning for this
        // command.
        prompts.warnings.clear();
        EXPECT_FALSE(row.run()) << row.command;
        EXPECT_EQ(prompts.warnings.size(), 1) << row.command;
        EXPECT_EQ(StoredLabels(cells[0]), 1) << row.command;
        // Relies on the line above having just read the cell again. The prompt would now supply
        // "Changed", so the old text proves that the edit did not get through.
        EXPECT_EQ(cells[0]->GetLabels()->vLabels.GetAt(0)->text, QStringLiteral("Rub")) << row.command;
    }
}

TEST_F(CentLineWindow, QuestionsAndEmptyPlaces)
{
    AddCells(1);
    // Replaces the fixture's 1 before the window is made, so the window starts with its labels
    // hidden.
    GetUserSettings().DisplayUserLabel = 0;
    Window* window = Make(2);
    ASSERT_NO_FATAL_FAILURE(Run(window));
    IGraph* canvas = window->GetTrendCanvases().front();
    // Hidden labels: the double click asks first; Cancel adds nothing.
    prompts.okCancel = false;
    window->OnCanvasDoubleClick(0, 100, 100, canvas, nullptr);
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_EQ(prompts.questions.front(),
              QStringLiteral("Add Label|User labels are not displayed. Do you want view and add new label?"));
    EXPECT_TRUE(prompts.labelAsked.isEmpty());
    // Cancel must not switch the labels on as a side effect. The test excludes 1 and does not
    // demand 0, as the stored value may be another one that does not mean shown.
    EXPECT_NE(window->GetParams()->ViewParams.DisplayUserLabel, 1);
    EXPECT_EQ(StoredLabels(cells[0]), 0);
    // Delete Label with the menu opened on empty space: nothing is asked.
    prompts.questions.clear();
    window->Context().Set(QPoint(5, 5), canvas, nullptr);
    EXPECT_FALSE(window->DeleteLabel());
    EXPECT_TRUE(prompts.questions.isEmpty());
    // The zoom of mode 1 without a current pair line opens nothing.
    Window* pairs = Make(1);
    pairs->m_pairX.SetScale(UnitDesc(UR_Meter, UP_Micro), CScale(0.0, 1.0, 0));
    pairs->m_pairY.SetScale(UnitDesc(UR_Meter, UP_Micro), CScale(0.0, 1.0, 0));
    EXPECT_FALSE(pairs->ZoomDialog());
    EXPECT_EQ(prompts.zoomAsked, 0);
}

TEST_F(CentLineWindow, PicturesOfBothModes)
{
    // Forty values per cell, so that RunTime(20) lies inside the data; with the default five the
    // cursor would be pulled back to RunTime(4).
    AddCells(2, 40);
    for (int mode : {1, 2}) {
        Window* window = Make(mode, QSize(800, 600));
        ASSERT_NO_FATAL_FAILURE(Run(window));
        ASSERT_NO_FATAL_FAILURE(Run(window, [&] { window->SetTime(RunTime(20)); }));
        QImage picture(800, 600, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        {
            // The inner block ends the painter before the picture is saved and its pixels are
            // read, as Qt requires painting on an image to be finished first.
            QPainter painter(&picture);
            QString caption;
            ASSERT_TRUE(window->DrawTo(&painter, picture.rect(), &caption));
            EXPECT_EQ(caption, QStringLiteral("CL1, CL2"));
        }
        clkit::SavePicture(picture, QStringLiteral("centline_mode%1.png").arg(mode));
        // Drawn over the whole target: the black is gone.
        EXPECT_NE(picture.pixel(400, 300), QColor(Qt::black).rgb());
        EXPECT_NE(picture.pixel(5, 5), QColor(Qt::black).rgb());
    }
}

} // namespace
