// The KRYL window over stored records: its view numbering and lists, the
// cursor types it offers and those it still takes, the min/max bar, labels at
// the cursor and by double-click, and its pictures in the three views.
#include "RecordWndTestKit.h"

#include "lines/KRYLRec.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/KRYLCanvas.h"
#include "graph/MovableLabel.h"
#include "graph_windows/GraphWndKRYL.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

using Wnd = recordkit::Counted<GraphWnd_KRYL>;

// The tests drive a KRYL window by its own calls: Make opens one in a given view, a command or
// cursor change runs inside Pass, and the checks then read the window, its cursor bar and its
// label list. The user settings are process-wide and steer the views, so SetUp fixes them before a
// window exists, and TearDown clears the windows before it changes one again.
class KRYLWindow : public recordkit::WindowTest<GraphWnd_KRYL, recordkit::KRYLPlant>
{
protected:
    void SetUp() override
    {
        cUserGlobalSettings& s = GetUserSettings();
        s.KRYLViewType = 1;
        s.StackedGraphCnt = 8;
        s.StackedGraphColumnCnt = 1;
        s.LockCursor = 0;
        s.DisplayUserLabel = 1;
        s.DispTimeIntType = 0;
        s.DispTimeIntSize = -1;
        // A fatal failure inside a helper leaves only that helper; the wrapper ends SetUp as well,
        // and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(OpenPlant());
    }
    void TearDown() override
    {
        windows.clear();
        GetUserSettings().DisplayUserLabel = 0;
    }
    // Gives -1 when there is no KRYL line or no label list, which keeps that case apart from an
    // empty list, counted as 0.
    int LabelCount(Wnd* w)
    {
        auto* line = dynamic_cast<IProviderKRYLLine*>(w->GetCurrentLine());
        return line && line->GetLabelList() ? int(line->GetLabelList()->size()) : -1;
    }
};

TEST_F(KRYLWindow, ViewNumberingListsAndTheRibbonsStackedCommand)
{
    Wnd* w = Make(1);
    std::vector<GraphRibbonEntry> types;
    w->GetGraphTypeList(types);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].text, QStringLiteral("Amplitude"));
    EXPECT_EQ(types[1].text, QStringLiteral("Amplitude + Spectrum "));
    // The place in the list is not the view number: entry 1 holds value 3 and entry 2 holds value
    // 2.
    EXPECT_EQ(types[1].value, 3);
    EXPECT_EQ(types[2].text, QStringLiteral("Amplitude Stacked"));
    EXPECT_EQ(types[2].value, 2);
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33741); }));
    EXPECT_EQ(w->GetParams()->ViewParams.ViewType, 2) << "Amplitude Stacked is view 2 here";
    EXPECT_EQ(w->GetCanvases().size(), 3u);
    EXPECT_TRUE(w->IsStackedView());
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33825); }));
    EXPECT_EQ(w->GetViewType(), 3);
    ASSERT_EQ(w->GetCanvases().size(), 2u);
    EXPECT_NE(dynamic_cast<CGraphKRYL*>(w->GetCanvases()[0]), nullptr);
    EXPECT_EQ(dynamic_cast<CGraphKRYL*>(w->GetCanvases()[1]), nullptr) << "the spectrum below";
    const CGraphMenu menu = w->BuildContextMenu();
    ASSERT_GE(menu.Items().size(), 2u);
    std::vector<int> order;
    for (const GraphMenuItem& item : menu.Items()[0].submenu)
        order.push_back(item.id);
    // Whole vectors are compared, so an extra, missing or moved item fails. 33825 (view 3) comes
    // before 33741 (view 2), the same order as in the type list.
    EXPECT_EQ(order, (std::vector<int>{33734, 33825, 33741}));
    std::vector<int> cursors;
    for (const GraphMenuItem& item : menu.Items()[1].submenu)
        cursors.push_back(item.id);
    EXPECT_EQ(cursors, (std::vector<int>{33555, 33556, 33697})) << "None, Single and Periodic only";
}

TEST_F(KRYLWindow, DeltaCommandsStillSetTheirTypesWithAnEmptyBar)
{
    Wnd* w = Make(1);
    for (int command : {33574, 33700, 33701}) {
        // Goes back to None first, so a type other than 0 below comes from this round's command
        // and not from the one before.
        w->OnCommand(33555);
        ASSERT_TRUE(Pass(w, [&] { w->OnCommand(command); })) << command;
        EXPECT_NE(w->GetMainCursor().GetType(), 0) << command;
        EXPECT_TRUE(w->GetCursorBar().IsCreated());
        EXPECT_EQ(w->GetCursorBar().GetItemCount(), 0) << command;
    }
}

TEST_F(KRYLWindow, MinMaxBarAndTheStackedViewsNumberedPairs)
{
    Wnd* w = Make(1);
    w->GetMainCursor().SetX(25.0, 0);
    ASSERT_TRUE(Pass(w, [&] { w->ApplyCursorType(1); }));
    CCursorbar& bar = w->GetCursorBar();
    ASSERT_EQ(bar.GetItemCount(), 3);
    EXPECT_EQ(bar.GetItem(1)->GetLabelText(), QStringLiteral("Min:"));
    EXPECT_EQ(bar.GetItem(2)->GetLabelText(), QStringLiteral("Max:"));
    EXPECT_EQ(bar.GetItem(2)->GetUnitText(), QStringLiteral("mm/s"));
    graphkit::SaveRender(w->RenderClientImage(), QStringLiteral("kryl_view1.png"));

    Wnd* stacked = Make(2);
    ASSERT_EQ(stacked->GetLines().size(), 3u);
    EXPECT_DOUBLE_EQ(stacked->m_timeY.min, -stacked->m_timeY.max) << "both channels in the range";
    EXPECT_GE(stacked->m_timeY.max, 5.0);
    stacked->GetMainCursor().SetX(25.0, 0);
    ASSERT_TRUE(Pass(stacked, [&] { stacked->ApplyCursorType(1); }));
    CCursorbar& pairs = stacked->GetCursorBar();
    // One leading item and a pair for each of the three lines: 1 + 3 * 2 = 7.
    ASSERT_EQ(pairs.GetItemCount(), 7);
    struct Item
    {
        int index;
        QString caption, unit;
    };
    for (const Item& i : {Item{1, QStringLiteral("1:"), QString()}, Item{2, QString(), QStringLiteral(";")},
                          Item{3, QStringLiteral("2:"), QString()}, Item{4, QString(), QStringLiteral(";")},
                          Item{5, QStringLiteral("3:"), QString()}, Item{6, QString(), QStringLiteral("mm/s")}}) {
        EXPECT_EQ(pairs.GetItem(i.index)->GetLabelText(), i.caption) << i.index;
        EXPECT_EQ(pairs.GetItem(i.index)->GetUnitText(), i.unit) << i.index;
    }
    graphkit::SaveRender(stacked->RenderClientImage(), QStringLiteral("kryl_view2_stacked.png"));

    Wnd* spectrum = Make(3);
    spectrum->GetMainCursor().SetX(25.0, 0);
    ASSERT_TRUE(Pass(spectrum, [&] { spectrum->ApplyCursorType(7); }));
    std::vector<QString> captions;
    for (int i = 0; i < spectrum->GetCursorBar().GetItemCount(); ++i)
        captions.push_back(spectrum->GetCursorBar().GetItem(i)->GetLabelText());
    // With at least four captions the first two and the last two checked below are different
    // items.
    ASSERT_GE(captions.size(), 4u);
    EXPECT_EQ(captions[0], QStringLiteral("t:"));
    EXPECT_EQ(captions[1], QString::fromUtf8("\xCE\x94:"));
    EXPECT_EQ(captions[captions.size() - 2], QStringLiteral("f:")) << "the spectrum cursor's items last";
    EXPECT_EQ(captions.back(), QStringLiteral("Value:"));
    graphkit::SaveRender(spectrum->RenderClientImage(), QStringLiteral("kryl_view3_spectrum.png"));
}

TEST_F(KRYLWindow, AddToCursorOnlyInTheSingleViewAndNotPeriodic)
{
    recordkit::AnsweringPrompts prompts;
    struct Case
    {
        int view, type;
        int added;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{1, 7, 0}, Case{2, 1, 0}, Case{3, 1, 0}}) {
        Wnd* w = Make(c.view);
        w->GetMainCursor().SetX(25.0, 0);
        ASSERT_TRUE(Pass(w, [&] { w->ApplyCursorType(c.type); }));
        // Taken after the cursor is on, so the difference shows the command's work alone. Without
        // a label list both counts are -1 and the difference is still 0.
        const int before = LabelCount(w);
        // The count is read directly after this call with no Pass around it, so the label has to
        // be in the list when the command returns.
        w->OnCommand(33639);
        EXPECT_EQ(LabelCount(w) - before, c.added) << c.view << " " << c.type;
        if (c.added) {
            auto* line = dynamic_cast<IProviderKRYLLine*>(w->GetCurrentLine());
            auto* label = dynamic_cast<CMovableLabel*>(line->GetLabelList()->back());
            ASSERT_NE(label, nullptr);
            double lo = 0.0;
            double hi = 0.0;
            // The expected text and anchor are built from the line's own low and high value at the
            // cursor, so the test holds whatever the plant stores at 25 ms. The anchor sits on the
            // high value.
            ASSERT_TRUE(line->GetValuesAtCursor(&w->GetMainCursor(), lo, hi));
            EXPECT_EQ(label->GetText(), QStringLiteral("25 ms\r\n< ") + FormatNumber(lo, 4) + QStringLiteral("; ") +
                                            FormatNumber(hi, 4) + QStringLiteral(" > mm/s"));
            EXPECT_DOUBLE_EQ(label->m_anchorY, hi);
        }
        windows.pop_back();
    }
}

TEST_F(KRYLWindow, DoubleClickOnTheSpectrumWithLabelsHiddenStillAsks)
{
    recordkit::AnsweringPrompts prompts;
    prompts.answer = false;
    // Overrides the 1 from SetUp before the window is made, so the double-click meets hidden
    // labels.
    GetUserSettings().DisplayUserLabel = 0;
    Wnd* w = Make(3);
    ASSERT_EQ(w->GetCanvases().size(), 2u);
    w->OnCanvasDoubleClick(0, 200, 100, w->GetCanvases()[1], nullptr);
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions.front().startsWith(QStringLiteral("Add Label | User labels are not displayed")));
    EXPECT_TRUE(prompts.proposedLabels.isEmpty());
    // On the KRYL canvas with OK a label is proposed at the click.
    prompts.answer = true;
    IGraph* kryl = w->GetCanvases()[0];
    ASSERT_TRUE(Pass(w, [&] { w->OnCanvasDoubleClick(0, 300, 100, kryl, nullptr); }));
    ASSERT_EQ(prompts.proposedLabels.size(), 1);
    // Only the joint between time and value is checked, as the numbers depend on which values lie
    // under the clicked pixel.
    EXPECT_TRUE(prompts.proposedLabels.front().contains(QStringLiteral(" ms; \r\n")));
    // Exactly one label: the refused click on the spectrum has left none behind.
    EXPECT_EQ(LabelCount(w), 1);
}

TEST_F(KRYLWindow, TabAndSpaceOnTheWindowsOwnKeys)
{
    Wnd* w = Make(1);
    // front() on an empty vector is undefined, so the test stops here if the window has no canvas.
    ASSERT_FALSE(w->GetCanvases().empty());
    ExpectFocusKeys(w, w->GetCanvases().front());
}

} // namespace
