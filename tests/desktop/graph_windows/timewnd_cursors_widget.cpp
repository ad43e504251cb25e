// The time-waveform window's interactive side over stored records: cursor
// types from the menu, placement, keys, the cursor bar, user labels and the
// label, scale and save-as-user commands.
#include "RecordWndTestKit.h"

#include "lines/TimeRec.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/MovableLabel.h"
#include "graph_windows/GraphWndTime.h"
#include "graph_windows/RecordWndMenu.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

using Wnd = recordkit::Counted<GraphWnd_Time>;

// Reads the captions in item order, so comparing the result with an expected list checks the
// number and order of the bar's items as well as their texts. An item without a caption stays in
// the list as an empty string.
std::vector<QString> Captions(CCursorbar& bar)
{
    std::vector<QString> captions;
    for (int i = 0; i < bar.GetItemCount(); ++i)
        captions.push_back(bar.GetItem(i)->GetLabelText());
    return captions;
}

class TimeCursors : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        cUserGlobalSettings& s = GetUserSettings();
        // The settings object is shared by the whole process, so these values are saved before the
        // lines below overwrite them. TearDown restores them by index, so the order here and there
        // must stay the same.
        saved = {s.TimeViewType, s.StackedGraphCnt, s.StackedGraphColumnCnt, s.LockCursor, s.DisplayUserLabel};
        s.TimeViewType = 1;
        s.StackedGraphCnt = 8;
        s.StackedGraphColumnCnt = 1;
        s.LockCursor = 0;
        s.DisplayUserLabel = 0;
        s.DispTimeIntType = 0;
        s.DispTimeIntSize = -1;
        SetUserDisplayUnits(UserDisplayUnits());
        page.show();
    }
    void TearDown() override
    {
        // The windows go first, while the settings they ran with, the plant's database and the
        // page still exist.
        windows.clear();
        cUserGlobalSettings& s = GetUserSettings();
        s.TimeViewType = saved[0];
        s.StackedGraphCnt = saved[1];
        s.StackedGraphColumnCnt = saved[2];
        s.LockCursor = saved[3];
        s.DisplayUserLabel = saved[4];
    }
    void OpenPlant(int records) { ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), records)); }
    Wnd* Make(int view)
    {
        // The window keeps using the plant's database and the page, so both must outlive it. The
        // members below are declared in an order that destroys windows before page and plant.
        auto window = std::make_unique<Wnd>(plant.NewParams(view), plant.db.get(), &page);
        window->setGeometry(10, 10, 808, 630);
        window->show();
        windows.push_back(std::move(window));
        // The raw pointer stays valid when the vector grows, because a reallocation moves the
        // owning pointers and not the windows themselves.
        Wnd* w = windows.back().get();
        // The first load is run here, so a test gets a window that already has its records, scales
        // and canvases. A failure is reported with EXPECT, since ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(recordkit::RunPass(w, [w] { w->RestartLoad(); }));
        return w;
    }
    bool Pass(Wnd* w, const std::function<void()>& act) { return recordkit::RunPass(w, act); }

    QTemporaryDir tmp;
    graphkit::TimePlant plant;
    graphkit::FakePage page;
    // The right is granted for the whole test. A test that needs a refusal puts its own scope on
    // top of this one.
    graphkit::RightScope right{true};
    std::vector<std::unique_ptr<Wnd>> windows;
    std::array<int, 5> saved{};
};

TEST_F(TimeCursors, EachTypeFromTheMenuAndTheSameTypeAgainSwitchesOff)
{
    OpenPlant(3);
    Wnd* w = Make(1);
    struct Case
    {
        int command, type;
    };
    // The cases run on the same window without switching off in between, so from the second one on
    // each command replaces a cursor type that is still active.
    for (const Case& c : {Case{33556, 1}, Case{33697, 7}, Case{33574, 4}, Case{33700, 8}, Case{33701, 9}}) {
        ASSERT_TRUE(Pass(w, [&] { w->OnCommand(c.command); })) << c.command;
        EXPECT_EQ(w->GetMainCursor().GetType(), c.type) << c.command;
        EXPECT_TRUE(w->GetCursorBar().IsCreated()) << c.command;
        EXPECT_GT(w->GetCursorBar().GetItemCount(), 0) << c.command;
        EXPECT_TRUE(w->BuildContextMenu().Find(c.command)->checked) << c.command;
        // The canvas area must shrink when the bar is created, or the bar would cover the lower or
        // upper part of the graph.
        EXPECT_LT(w->GetCanvasArea().height(), w->GetClientRect().height()) << "the bar takes its strip";
    }
    // 33701 was the last case of the loop, so type 9 is active and the same command now acts as a
    // toggle.
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33701); }));
    EXPECT_EQ(w->GetMainCursor().GetType(), 0) << "the active type again: off";
    EXPECT_FALSE(w->GetCursorBar().IsCreated()) << "the bar goes with it";
    EXPECT_EQ(w->GetCanvasArea().height(), w->GetClientRect().height());
}

TEST_F(TimeCursors, DeltaCursorFromOutsideTheRangeLandsAtTenPercentOnASample)
{
    OpenPlant(2);
    Wnd* w = Make(1);
    // -50 lies outside the shown range, so the cursor cannot stay where it is when the type is
    // switched on. The zero width set next makes the window choose a width too.
    w->GetMainCursor().SetX(-50.0, 0);
    w->GetMainCursor().m_span = 0.0;
    w->Context().Set(QPoint(), w->GetCanvases().front(), nullptr);
    ASSERT_TRUE(Pass(w, [&] { w->SetCursorType(4); }));
    // The distance between two samples in ms. As a power of two it is exact in a double, which
    // keeps the remainder check on the width below free of rounding trouble.
    const double step = 1.0 / 2048.0;
    const double range = w->m_timeX.max - w->m_timeX.min;
    const double x = w->GetMainCursor().GetX();
    // Truncation puts the cursor on the sample at or before the 10 % point. With a range of 0 to
    // 0.5 ms that point is 0.05, 0.05 / step is 102.4, and sample 102 gives x = 0.0498046875. The
    // formula leaves out the minimum, so it holds for a range that starts at 0.
    EXPECT_NEAR(x, std::trunc(0.1 * range / step) * step, 1e-12);
    EXPECT_LE(x, w->m_timeX.min + 0.1 * range);
    EXPECT_GT(w->GetMainCursor().m_span, 0.0) << "a width of 0 gets one";
    // The remainder of 0 means that the chosen width is a whole number of samples, so the second
    // cursor line lands on a sample as well.
    EXPECT_NEAR(std::fmod(w->GetMainCursor().m_span, step), 0.0, 1e-12);
}

TEST_F(TimeCursors, KeysMoveTheCursorAndStepThroughRecords)
{
    // Page Down goes eight records on from the current one, so at least nine are needed for a full
    // step.
    OpenPlant(12);
    Wnd* w = Make(1);
    ASSERT_TRUE(Pass(w, [&] { w->ApplyCursorType(1); }));
    IGraph* canvas = w->GetCanvases().front();
    const double step = 1.0 / 2048.0;
    struct Case
    {
        const char* what;
        double start;
        int key;
        bool ctrl;
        double end;
    };
    const double top = w->m_timeX.max;
    // A plain arrow moves by one sample, from 0.25 to 0.25048828125, and with Ctrl by a tenth of
    // one, to 0.250048828125. At either edge of the range the cursor stays put instead of leaving
    // it.
    const Case cases[] = {
        {"right", 0.25, Qt::Key_Right, false, 0.25 + step},
        {"left", 0.25, Qt::Key_Left, false, 0.25 - step},
        {"ctrl right", 0.25, Qt::Key_Right, true, 0.25 + step / 10.0},
        {"left at the lower edge", 0.0, Qt::Key_Left, false, 0.0},
        {"right at the upper edge", top, Qt::Key_Right, false, top},
    };
    for (const Case& c : cases) {
        // The first argument holds Shift down, the second Ctrl. The object lives for one round of
        // the loop, so a held key does not leak into the next case.
        recordkit::KeysDown keys(false, c.ctrl);
        // Each case starts from its own position, so the moves do not add up.
        w->GetMainCursor().SetX(c.start, 0);
        ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(c.key, 1, 0, canvas); })) << c.what << ": the redraw still runs";
        EXPECT_NEAR(w->GetMainCursor().GetX(), c.end, 1e-12) << c.what;
    }
    // Page Down steps by StackedGraphCnt records also in view 1; Shift+Up with
    // one cell changes nothing.
    const std::vector<CDynRec*> before = {w->GetRecordBuffer()->GetCurrentRecordBase()};
    double t0 = 0.0;
    ASSERT_TRUE(w->GetTime(t0));
    ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_PageDown, 1, 0, canvas); }));
    double t1 = 0.0;
    ASSERT_TRUE(w->GetTime(t1));
    // Stored records lie 60000 ms apart, so eight of them make 480000. The absolute value leaves
    // the direction of the step open.
    EXPECT_DOUBLE_EQ(std::fabs(t1 - t0), 8 * 60000.0) << "eight records on";
    {
        recordkit::KeysDown shift(true, false);
        // Called directly and not through Pass, because no change is expected and so there is no
        // redraw to wait for.
        static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Up, 1, 0, canvas);
        double t2 = 0.0;
        ASSERT_TRUE(w->GetTime(t2));
        EXPECT_DOUBLE_EQ(t2, t1) << "one cell: nothing";
    }
    EXPECT_EQ(w->Context().Canvas(), nullptr) << "the key's canvas is let go";
}

TEST_F(TimeCursors, BarOfTheStackedViewAndOfDeltaCursors)
{
    OpenPlant(3);
    Wnd* stacked = Make(3);
    // One line for each of the three records; the bar's value items below are counted from this.
    ASSERT_EQ(stacked->GetLines().size(), 3u);
    ASSERT_TRUE(Pass(stacked, [&] { stacked->ApplyCursorType(1); }));
    CCursorbar& bar = stacked->GetCursorBar();
    // One time item and then one value item per line. The three values share a single caption at
    // the first and a single unit at the last, so the items between the ends stay bare.
    EXPECT_EQ(Captions(bar), (std::vector<QString>{QStringLiteral("t:"), QStringLiteral("Value:"), QString(),
                                                    QString()}));
    EXPECT_EQ(bar.GetItem(1)->GetUnitText(), QString()) << "the first value has no unit";
    EXPECT_EQ(bar.GetItem(3)->GetUnitText(), QStringLiteral("mm/s")) << "the last carries it";
    EXPECT_EQ(bar.GetItem(0)->GetUnitText(), QStringLiteral("ms"));
    graphkit::SaveRender(stacked->RenderClientImage(), QStringLiteral("time_cursor_single_stacked.png"));

    Wnd* single = Make(1);
    struct Case
    {
        int type;
        double span;
        std::vector<QString> captions;
    };
    const QString delta = QString::fromUtf8("\xCE\x94:");
    const Case cases[] = {
        {1, 0.0, {QStringLiteral("t:"), QStringLiteral("Value:")}},
        {4, 0.0, {QStringLiteral("t:"), delta, QStringLiteral("Value:")}},
        {8, 40.0, {QStringLiteral("t:"), delta, QStringLiteral("Value:"), QStringLiteral("f:"),
                   QStringLiteral("Order:")}},
    };
    // The width is set before the type is applied, because the bar's items are built from both.
    for (const Case& c : cases) {
        single->GetMainCursor().m_span = c.span;
        ASSERT_TRUE(single->ApplyCursorType(c.type));
        // Marking the bar dirty makes the rebuild on the next line take up the new type and width
        // at once, without waiting for a drawing pass.
        single->SetCursorBarDirty();
        single->RebuildCursorBar();
        EXPECT_EQ(Captions(single->GetCursorBar()), c.captions) << c.type << " " << c.span;
    }
    // The bar is still that of the last case, where item 4 is the order. A width of 40 ms gives
    // 1000 / 40 = 25 Hz, and divided by the record's speed of 25 Hz that is order 1.
    EXPECT_EQ(single->GetCursorBar().GetItem(4)->GetValueText(), QStringLiteral("1")) << "25 Hz at 25 Hz";
    // The pictures: every type inside the shown 0.5 ms.
    for (int type : {1, 7, 4, 8, 9}) {
        // With x at 0.2 and a width of 0.05 the second line falls at 0.25, so both are within the
        // picture.
        single->GetMainCursor().m_span = 0.05;
        single->GetMainCursor().SetX(0.2, 0);
        ASSERT_TRUE(Pass(single, [&] { single->ApplyCursorType(type); }));
        graphkit::SaveRender(single->RenderClientImage(), QStringLiteral("time_cursor_type_%1.png").arg(type));
    }
}

TEST_F(TimeCursors, WithoutSpeedTheDeltaBarHasNoOrder)
{
    // Folder, plant and window are declared in this order so that the window is destroyed first,
    // then the plant with its database, then the folder holding its files.
    QTemporaryDir folder;
    graphkit::TimePlant own;
    // Opened without records, so that the one saved below is the record the window loads.
    ASSERT_NO_FATAL_FAILURE(own.Open(folder.path(), 0));
    std::vector<ValueItem> values(64);
    for (int i = 0; i < 64; ++i)
        values[size_t(i)].Value = float(i % 7);
    DynRecordHeader header;
    // The save call gets a bare pointer to the values, so this length has to match the 64 elements
    // of the vector.
    header.DataLength = 64;
    header.DataStep = 1.0;
    header.Speed_Hz = 0.0; // no speed
    int id = 0;
    ASSERT_TRUE(own.db->SaveTimeRecord(own.cell, id, TimeValueToFileTime(1.0e7), header, values.data()));
    auto window = std::make_unique<Wnd>(own.NewParams(1), own.db.get(), &page);
    window->setGeometry(10, 10, 600, 400);
    window->show();
    ASSERT_TRUE(recordkit::RunPass(window.get(), [&] { window->RestartLoad(); }));
    // A width above 0 gives the bar a frequency to show. The order would be that frequency divided
    // by the speed, which has no meaning at a speed of 0.
    window->GetMainCursor().m_span = 10.0;
    ASSERT_TRUE(window->ApplyCursorType(9));
    const std::vector<QString> captions = Captions(window->GetCursorBar());
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions.back(), QStringLiteral("f:")) << "no order item without speed";
}

// The user labels stored for the window's current record.
int StoredLabels(graphkit::TimePlant& plant, Wnd* w)
{
    CDynRec* record = w->GetRecordBuffer()->GetCurrentRecordBase();
    Labels stored;
    // The count comes from the database and not from the window's overlays, so it proves what was
    // stored. The -1 for a missing record or a failed read keeps such a failure from passing as an
    // expected count of 0.
    if (!record || !plant.db->ReadDynRecordLabels(plant.cell, record->Header.Id, stored))
        return -1;
    return int(stored.vLabels.GetCount());
}

TEST_F(TimeCursors, LabelsAtTheCursorAgainstAtTheClick)
{
    OpenPlant(2);
    recordkit::AnsweringPrompts prompts;
    // Set before the window is made, so that it starts with its labels shown and adding one does
    // not first ask about hidden labels.
    GetUserSettings().DisplayUserLabel = 1;
    Wnd* w = Make(2);
    IGraph* time = w->GetCanvases().at(0);
    IGraph* spectrum = w->GetCanvases().at(1);

    // A double-click on the spectrum adds none and asks nothing.
    w->OnCanvasDoubleClick(0, 100, 100, spectrum, nullptr);
    EXPECT_TRUE(prompts.proposedLabels.isEmpty());
    EXPECT_EQ(StoredLabels(plant, w), 0);

    // At the click: the dialog with the proposed text of the click's x.
    const QPoint click(300, 120);
    double x = 0.0;
    double y = 0.0;
    // The expected x comes from the canvas's own mapping, so the check does not depend on margins
    // or on the scale.
    ASSERT_TRUE(time->PixelToValues(click, &x, &y));
    w->Context().Set(click, time, nullptr);
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33560); }));
    ASSERT_EQ(prompts.proposedLabels.size(), 1);
    EXPECT_TRUE(prompts.proposedLabels.front().startsWith(FormatNumber(x, 4) + QStringLiteral(" ms; \r\n")))
        << prompts.proposedLabels.front().toStdString();
    EXPECT_EQ(StoredLabels(plant, w), 1);

    // With a cursor the menu's item is 33639: at the cursor, no dialog.
    ASSERT_TRUE(Pass(w, [&] { w->ApplyCursorType(1); }));
    // The cursor is put at an x other than the click's, so the label's anchor shows which of the
    // two was used.
    w->GetMainCursor().SetX(100.0, 0);
    w->Context().Set(click, time, nullptr);
    EXPECT_NE(w->BuildContextMenu().Find(33639), nullptr);
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33639); }));
    EXPECT_EQ(prompts.proposedLabels.size(), 1) << "no dialog at the cursor";
    EXPECT_EQ(StoredLabels(plant, w), 2);
    auto* line = dynamic_cast<IProviderTimeLine*>(w->GetCurrentLine());
    ASSERT_NE(line, nullptr);
    // New labels are appended to the line's list, so the last entry is the one just added.
    auto* added = dynamic_cast<CMovableLabel*>(line->GetLabelList()->back());
    ASSERT_NE(added, nullptr);
    EXPECT_DOUBLE_EQ(added->m_anchorX, 100.0);
    // The middle of the value range. For a range symmetric about 0, such as -5 to 5, that is 0.
    EXPECT_NEAR(added->m_boxY, (w->m_timeY.min + w->m_timeY.max) / 2.0, 1e-9) << "box halfway up";
    EXPECT_TRUE(added->GetText().startsWith(QStringLiteral("100 ms; \r\n")));
}

TEST_F(TimeCursors, RefusedRightStoresNothingAndAsksNothing)
{
    OpenPlant(2);
    recordkit::AnsweringPrompts prompts;
    Wnd* w = Make(1);
    ASSERT_TRUE(Pass(w, [&] { w->ApplyCursorType(1); }));
    // Refused after the window has loaded and has its cursor, so the refusal meets just the label
    // actions below. It lasts until the end of the test.
    graphkit::RightScope refused(false);
    IGraph* canvas = w->GetCanvases().front();
    struct Case
    {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"double-click", [&] { w->OnCanvasDoubleClick(0, 200, 100, canvas, nullptr); }},
        {"add label", [&] { w->Context().Set(QPoint(200, 100), canvas, nullptr); w->OnCommand(33560); }},
        {"add to cursor", [&] { w->Context().Set(QPoint(200, 100), canvas, nullptr); w->OnCommand(33639); }},
        {"delete all", [&] { w->Context().Set(QPoint(200, 100), canvas, nullptr); w->OnCommand(33657); }},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, so one action must give exactly one warning, and a second
        // one would fail the test as well.
        const int warnings = prompts.warnings.size();
        c.act();
        EXPECT_EQ(prompts.warnings.size(), warnings + 1) << c.what;
        EXPECT_TRUE(prompts.proposedLabels.isEmpty()) << c.what << ": no dialog";
        EXPECT_TRUE(prompts.questions.isEmpty()) << c.what << ": no question";
        EXPECT_EQ(StoredLabels(plant, w), 0) << c.what;
    }
    EXPECT_EQ(prompts.warnings.front(), g_strCommon.msgNoPremision);
}

TEST_F(TimeCursors, HiddenLabelsAreAskedForAndKeptWhenALabelIsAdded)
{
    OpenPlant(1);
    recordkit::AnsweringPrompts prompts;
    GetUserSettings().DisplayUserLabel = 1;
    Wnd* w = Make(1);
    IGraph* canvas = w->GetCanvases().front();
    w->OnCanvasDoubleClick(0, 200, 100, canvas, nullptr);
    ASSERT_EQ(StoredLabels(plant, w), 1);
    // Labels hidden: the question comes first; Cancel adds nothing.
    ASSERT_TRUE(Pass(w, [&] { w->ShowLabels(false); }));
    // Stands for Cancel in the question that follows.
    prompts.answer = false;
    w->OnCanvasDoubleClick(0, 250, 100, canvas, nullptr);
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_EQ(StoredLabels(plant, w), 1);
    // OK shows them and the new label joins the stored one.
    prompts.answer = true;
    ASSERT_TRUE(Pass(w, [&] { w->OnCanvasDoubleClick(0, 300, 100, canvas, nullptr); }));
    EXPECT_TRUE(w->AreLabelsShown());
    EXPECT_EQ(StoredLabels(plant, w), 2) << "the stored label is not lost";
}

TEST_F(TimeCursors, ScaleMenuAndSaveAsUser)
{
    OpenPlant(2);
    recordkit::AnsweringPrompts prompts;
    Wnd* w = Make(1);
    // A copy, not a reference, so that it keeps the range from before the command.
    const CScale shown = w->m_timeY;
    // No pass is awaited here, because switching to Fixed keeps the shown range. The change to
    // 33707 further down fits the scale again and therefore runs one.
    w->OnCommand(33708);
    EXPECT_EQ(w->GetParams()->ViewParams.ScaleType, 2) << "Fixed is stored";
    EXPECT_EQ(w->m_timeY.min, shown.min) << "and nothing else changes";
    EXPECT_EQ(w->m_timeY.isAuto, 0);
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33707); }));
    EXPECT_EQ(w->GetParams()->ViewParams.ScaleType, 1);

    // A generated label: "Save as User" makes a user label at its anchor.
    IGraph* canvas = w->GetCanvases().front();
    auto* line = dynamic_cast<IProviderTimeLine*>(w->GetCurrentLine());
    ASSERT_NE(line, nullptr);
    // A generated label among the line's overlays (the line owns it).
    auto* generated = new CMovableLabelDyn(line);
    // The label has two value pairs, ending in 2.0 and 1.5. They differ so that the check for 1.5
    // below proves that the user label takes over the anchor and not the box.
    generated->Set(QStringLiteral("g"), QStringLiteral("BPFO"), CMovableLabel::kStyleFramed, 3, 1, 40.0, 2.0, 40.0,
                   1.5);
    line->GetLabelList()->push_back(generated);
    // The third argument is the label under the mouse. With a generated label there the menu
    // shrinks to the single save command.
    w->Context().Set(QPoint(10, 10), canvas, generated);
    const CGraphMenu menu = w->BuildContextMenu();
    ASSERT_EQ(menu.Items().size(), 1u);
    EXPECT_EQ(menu.Items().front().id, 33655);
    ASSERT_TRUE(Pass(w, [&] { w->OnCommand(33655); }));
    EXPECT_EQ(StoredLabels(plant, w), 1);
    // The user label is added behind the generated one, so it is now the last entry.
    auto* user = dynamic_cast<CMovableLabel*>(line->GetLabelList()->back());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetText(), QStringLiteral("BPFO"));
    EXPECT_DOUBLE_EQ(user->m_anchorX, 40.0);
    EXPECT_DOUBLE_EQ(user->m_anchorY, 1.5);
    EXPECT_EQ(user->m_type, CMovableLabel::kTypeUser);
}

TEST_F(TimeCursors, StaleContextDoesNothing)
{
    OpenPlant(2);
    recordkit::AnsweringPrompts prompts;
    Wnd* w = Make(1);
    w->Context().Set(QPoint(200, 100), w->GetCanvases().front(), nullptr);
    // Changing the view replaces the canvases, so the pointer stored in the context would be left
    // dangling if it were not cleared.
    ASSERT_TRUE(Pass(w, [&] { w->SetGraphType(3); }));
    EXPECT_EQ(w->Context().Canvas(), nullptr) << "rebuilt canvases clear the context";
    // The same command opens the label dialog when the context has a canvas; without one it must
    // end before the dialog and before any write.
    w->OnCommand(33560);
    EXPECT_TRUE(prompts.proposedLabels.isEmpty());
    EXPECT_EQ(StoredLabels(plant, w), 0);
}

} // namespace
