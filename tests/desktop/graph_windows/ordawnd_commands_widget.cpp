// The order-analysis window's trend pane, commands, cursors, keys, labels and
// time exchange over stored order records, with scripted prompts.
#include "OrdAWndTestKit.h"
#include "RecordWndTestKit.h"

#include "lines/TrendProvider.h"
#include "graph/Canvas.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph/ZoomModel.h"
#include "graph_windows/OrdAWndRules.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace {

using graphkit::FakePage;
using ordakit::OrderPlant;
using ordakit::PassWnd;

// Answers the label dialog with a text, counts every question.
class Prompts : public graphkit::ScriptedPrompts
{
public:
    // Keeps the proposed text before overwriting it, so a test sees what the window offered and
    // the window gets labelText. The count goes up even when labelOk is false, so it tells dialogs
    // opened, not labels made.
    bool AskLabel(QWidget*, CLabelDlgModel& model) override
    {
        ++labelDialogs;
        proposed = model.text;
        model.text = labelText;
        return labelOk;
    }
    // Caption and text are joined by a bar into one string, which lets a test compare both at
    // once, as in "Delete|Really want to delete?".
    bool AskOkCancel(QWidget*, const QString& caption, const QString& text) override
    {
        questions << caption + QLatin1Char('|') + text;
        return okCancel;
    }
    void ShowWarning(QWidget*, const QString&, const QString& text) override { warnings << text; }
    // The page names are noted before the script runs, so they can be checked for a cancelled
    // dialog too. With no script set the result is false, which the window takes as Cancel.
    bool AskZoom(QWidget*, CZoomDlgModel& model) override
    {
        zoomPages.clear();
        for (int i = 0; i < model.GetPageCount(); ++i)
            zoomPages << model.GetPage(i)->GetName();
        return zoom && zoom(model);
    }

    int labelDialogs = 0;
    QString labelText = QStringLiteral("note");
    QString proposed;
    bool labelOk = true;
    bool okCancel = true;
    QStringList questions;
    QStringList warnings;
    QStringList zoomPages;
    std::function<bool(CZoomDlgModel&)> zoom;
};

// Another kind of window as a sender of cursor positions.
class SpectrumLike : public IGraphWnd
{
public:
    // The kind is what sets this sender apart: ReceiveCursor on an order window has to turn it
    // down.
    int GetGraphWndKind() override { return kGraphWndSpec; }
};

// Works on order windows over one plant that the first Make fills. Tests change a window inside
// Pass, which waits for the pass the change asks for, and then read the window, the scripted
// prompts, the times sent to the page or the labels in the database. A test that touches labels or
// scales directly calls Cancel first.
class OrderCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cUserGlobalSettings& s = GetUserSettings();
        // The order of this list is the index order TearDown reads back; a setting added here
        // needs its own index there and a larger array.
        saved = {s.OrdaViewType, s.StackedGraphCnt, s.StackedGraphColumnCnt, s.FixScaleYEnable,
                 s.LockCursor,   s.AlignTime,       s.DisplayUserLabel,      s.DisplayDataList};
        s.OrdaViewType = 1;
        s.StackedGraphCnt = 8;
        s.StackedGraphColumnCnt = 1;
        s.FixScaleYEnable = 0;
        s.LockCursor = 0;
        s.AlignTime = 1;
        s.DisplayUserLabel = 0;
        s.DisplayDataList = 0;
        // Puts default display units in place, so expected values and unit texts do not depend on
        // a test that ran earlier.
        SetUserDisplayUnits(UserDisplayUnits());
        page.show();
    }
    void TearDown() override
    {
        // The windows hold pointers to the database and the page, so they go first, before the
        // settings change back.
        windows.clear();
        cUserGlobalSettings& s = GetUserSettings();
        s.OrdaViewType = saved[0];
        s.StackedGraphCnt = saved[1];
        s.StackedGraphColumnCnt = saved[2];
        s.FixScaleYEnable = saved[3];
        s.LockCursor = saved[4];
        s.AlignTime = saved[5];
        s.DisplayUserLabel = saved[6];
        s.DisplayDataList = saved[7];
    }
    PassWnd* Make(int viewType, int records = 5, int cells = 1)
    {
        // The plant is opened once per test. In a second call the numbers of records and cells no
        // longer change what is stored; cells still tells how many the window shows.
        if (!plant.db)
            plant.Open(tmp.path(), cells, records);
        auto window = std::make_unique<PassWnd>(plant.NewParams(viewType, cells), plant.db.get(), &page);
        window->setGeometry(QRect(QPoint(10, 10), QSize(640, 420)));
        window->show();
        PassWnd* w = window.get();
        windows.push_back(std::move(window));
        // The first load runs here, after the window is in the list, so the caller gets a window
        // whose first pass has been waited for.
        Pass(w, [w] { w->RestartLoad(); });
        return w;
    }
    // Runs the step and waits for the pass it requested.
    static bool Pass(PassWnd* w, const std::function<void()>& step)
    {
        // The count is taken before the step, since the pass may finish before the wait begins.
        // After 3 passes, for example, it waits for the 4th, which then counts even if it is
        // already done.
        const int before = w->passes.Passes();
        step();
        const bool done = w->passes.WaitFor(before + 1);
        // Delivers events already posted to this thread, so work queued by the pass is carried out
        // before the checks.
        QCoreApplication::processEvents();
        return done;
    }
    // The user labels stored for the current record.
    std::vector<QString> StoredLabels(PassWnd* w)
    {
        std::vector<QString> texts;
        CRecOrdA* record = w->GetBuffer()->GetCurrentRecord();
        Labels labels;
        // No current record or a failed read gives an empty list. Only the plant's first cell is
        // read, so this suits windows that stand on that cell.
        if (!record || !plant.db->ReadDynRecordLabels(plant.cells.front(), record->Header.Id, labels))
            return texts;
        for (Label* label : labels.vLabels)
            texts.push_back(label->text);
        return texts;
    }
    // The user labels as the line reads them back from the store.
    static std::vector<QString> ShownUserLabels(PassWnd* w)
    {
        w->Cancel();
        std::vector<QString> texts;
        auto* line = dynamic_cast<CProvideOrdALine*>(w->GetAmplitudeLine());
        if (!line || !line->RebuildLabels())
            return texts;
        for (IMovable* m : *line->GetLabelList()) {
            auto* label = dynamic_cast<CMovableLabel*>(m);
            // The list may also hold generated labels; only those of the user type are returned.
            if (label && label->m_type == CMovableLabel::kTypeUser)
                texts.push_back(label->GetText());
        }
        return texts;
    }
    // Gives null when the window has no amplitude line or the line is of another class, so callers
    // assert on it before use.
    static CProvideOrdALine* Amplitude(PassWnd* w) { return dynamic_cast<CProvideOrdALine*>(w->GetAmplitudeLine()); }

    // Members are destroyed in reverse order: the windows go before the prompts, page, plant and
    // directory they rely on. Keep windows declared after those.
    QTemporaryDir tmp;
    OrderPlant plant;
    FakePage page;
    Prompts prompts;
    // The right is granted by default; the test for a refused right changes it after its set-up.
    graphkit::RightScope rights{true};
    std::vector<std::unique_ptr<PassWnd>> windows;
    std::array<int, 8> saved{};
};

TEST_F(OrderCommands, TrendPaneFollowsTheOrderUnderTheCursor)
{
    PassWnd* w = Make(3);
    ASSERT_EQ(w->GetViewType(), kDynViewAmplitudeTrend);
    ASSERT_NE(w->GetTrendCanvas(), nullptr);
    // The cursor is placed before it is switched on, so the first trend is already the one for
    // order 2.
    w->GetOrderCursor().SetX(2.0, 0);
    ASSERT_TRUE(Pass(w, [w] { EXPECT_TRUE(w->ApplyCursorType(1)); })) << "the trend is made anew (stage 2)";
    ASSERT_FALSE(w->GetTrendProviders().empty());
    // Scales and providers are matched by index, so their counts must agree.
    ASSERT_EQ(w->m_trendScales.size(), w->GetTrendProviders().size());
    IProviderTrend* trend = w->GetCurrentTrendProvider();
    ASSERT_NE(trend, nullptr);
    std::vector<TrendPoint> points;
    ASSERT_TRUE(trend->GetPoints(points));
    // One point for each of the five records Make stores by default.
    ASSERT_EQ(points.size(), 5u);
    // Record r holds (r + 1) / order at each order.
    EXPECT_NEAR(points.back().value, 5.0 / 2.0, 1e-4);
    // Record times lie 60000 apart, from 60000 to 300000, and the time scale has to cover both
    // ends.
    EXPECT_LE(w->m_trendTimeScale.min, 60000.0);
    EXPECT_GE(w->m_trendTimeScale.max, 5 * 60000.0);
    const CScale& values = w->m_trendScales.front();
    EXPECT_DOUBLE_EQ(values.min, 0.0);
    // The highest value is 2.5, so the top must be at least 1.1 * 2.5 = 2.75.
    EXPECT_GE(values.max, 1.1 * 2.5) << "the common top is raised by a tenth";
    EXPECT_EQ(values.isAuto, 0);
    // The trend cursor stands on the current record's time.
    double now = 0.0;
    ASSERT_TRUE(w->GetTime(now));
    EXPECT_EQ(w->GetTrendCursor().GetType(), 1);
    EXPECT_DOUBLE_EQ(w->GetTrendCursor().GetX(), now);

    // Right: the next order; the trend follows it.
    ASSERT_TRUE(Pass(w, [w] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Right, 1, 0, w->GetAmplitudeCanvas()); }));
    EXPECT_DOUBLE_EQ(w->GetOrderCursor().GetX(), 3.0);
    // The provider is asked for again, because the step to another order can replace the one held
    // before.
    trend = w->GetCurrentTrendProvider();
    ASSERT_NE(trend, nullptr);
    ASSERT_TRUE(trend->GetPoints(points));
    EXPECT_NEAR(points.back().value, 5.0 / 3.0, 1e-4);

    // A value scale the user fixed keeps its range through a refit.
    w->Cancel();
    // The third argument sets the automatic flag to 0. The maximum of 42 is far from the fitted
    // one, so a refit that ignored the flag would show at once.
    w->m_trendScales.front() = CScale(0.0, 42.0, 0);
    ASSERT_TRUE(Pass(w, [w] { w->RequestStage(3); }));
    EXPECT_DOUBLE_EQ(w->m_trendScales.front().max, 42.0);

    // The trend cursor let go at the first record's time selects that record
    // and sends its time to the page; while dragged it selects nothing.
    const double first = points.front().time;
    // The current record must not be the first one, or selecting the first would prove nothing.
    ASSERT_NE(first, now);
    CCursorStatic& cursor = w->GetTrendCursor();
    // Hot stands for a cursor being dragged: the move below must leave the selected record as it
    // is.
    cursor.SetHot(1);
    cursor.SetX(first, 1);
    double during = 0.0;
    ASSERT_TRUE(w->GetTime(during));
    EXPECT_DOUBLE_EQ(during, now);
    cursor.SetHot(0);
    // The cursor already stands at this position, yet the call with the hot flag off must still
    // select the record. It runs in Pass because the selection brings a redraw.
    ASSERT_TRUE(Pass(w, [&] { cursor.SetX(first, 1); }));
    double after = 0.0;
    ASSERT_TRUE(w->GetTime(after));
    EXPECT_DOUBLE_EQ(after, first);
    ASSERT_FALSE(page.times.empty());
    EXPECT_DOUBLE_EQ(page.times.back(), first);
}

TEST_F(OrderCommands, CommandsStoreTheirSettingsAndFlagTheirScales)
{
    PassWnd* w = Make(2);
    // A reference into the window's parameters, so the rows below see each change without fetching
    // it anew.
    GraphView& view = w->GetParams()->ViewParams;
    struct Case
    {
        const char* what;
        int command;
        std::function<bool()> effect;
    };
    // The rows share one window and build on each other: the second 33643 turns off what the first
    // turned on, and "back to phase" needs the amplitude mode before it. Their order must stay.
    const Case cases[] = {
        {"grid horizontal", 33549, [&] { return view.Grid == 2; }},
        {"detect P-P", 33602, [&] { return view.ViewDetectTp == 3 && w->m_amplitudeScale.isAuto == 0; }},
        {"ascending", 33610, [&] { return view.OrderType == 1; }},
        {"sort by speed", 33618, [&] { return view.WaterfallAxeZ == 3; }},
        {"phase -180..180", 33744, [&] { return view.PhaseType == 2; }},
        {"general labels", 33643, [&] { return view.DisplayLabel == 3; }},
        {"general labels again: off", 33643, [&] { return view.DisplayLabel == 0; }},
        {"user labels shown", 33641, [&] { return view.DisplayUserLabel == 1; }},
        {"amplitude mode", 33734, [&] { return w->GetViewType() == 1 && w->GetPhaseCanvas() == nullptr; }},
        {"back to phase", 33736, [&] { return w->GetViewType() == 2 && w->GetPhaseCanvas() != nullptr; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Pass(w, [&] { EXPECT_TRUE(w->OnCommand(c.command)); })) << c.what;
        EXPECT_TRUE(c.effect()) << c.what;
    }
    // "Fixed" stores only the type; under it the order and sort commands
    // leave the amplitude and phase scales, but make the depth scale automatic.
    EXPECT_TRUE(w->OnCommand(33708));
    EXPECT_EQ(view.ScaleType, 2);
    for (int command : {33611, 33617}) {
        w->Cancel();
        // With the window disabled the flags can be read as the command left them. A finished pass
        // can clear them, as in the P-P row, where the amplitude flag reads 0 afterwards.
        w->SetEnabled(false);
        // Starting from 0, a flag that reads 1 below was set by this command.
        for (CScale* s : {&w->m_amplitudeScale, &w->m_phaseScale, &w->m_depthScale})
            s->isAuto = 0;
        w->OnCommand(command);
        EXPECT_EQ(w->m_amplitudeScale.isAuto, 0) << command;
        EXPECT_EQ(w->m_phaseScale.isAuto, 0) << command;
        EXPECT_EQ(w->m_depthScale.isAuto, 1) << command;
        w->SetEnabled(true);
    }
    // Auto Scale of the clicked pane: the phase pane's own scale with the
    // order and depth scales; "Auto Scale" under Scale Y stores type 1 first.
    w->SetEnabled(false);
    for (CScale* s : {&w->m_orderScale, &w->m_amplitudeScale, &w->m_phaseScale, &w->m_depthScale})
        s->isAuto = 0;
    // The canvas in the context decides which value scale is flagged: with the phase pane it is
    // the phase scale, and the amplitude scale stays at 0.
    w->Context().Set(QPoint(), w->GetPhaseCanvas(), nullptr);
    w->OnCommand(33707);
    // The type was 2 from the "Fixed" command above, so 1 shows that this command has stored its
    // own.
    EXPECT_EQ(view.ScaleType, 1);
    EXPECT_EQ(w->m_phaseScale.isAuto, 1);
    EXPECT_EQ(w->m_orderScale.isAuto, 1);
    EXPECT_EQ(w->m_depthScale.isAuto, 1);
    EXPECT_EQ(w->m_amplitudeScale.isAuto, 0);
    w->SetEnabled(true);
}

TEST_F(OrderCommands, MenuOfTheWindowByModeAndCanvas)
{
    PassWnd* w = Make(4);
    w->Context().Set(QPoint(5, 5), w->GetWaterfallCanvas(), nullptr);
    CGraphMenu menu = w->BuildContextMenu();
    EXPECT_EQ(menu.Find(33560), nullptr) << "no labels on the waterfall";
    const GraphMenuItem* waterfall = menu.Find(33742);
    ASSERT_NE(waterfall, nullptr);
    // Read before menu is assigned again below, since the item belongs to the menu it was found
    // in.
    EXPECT_TRUE(waterfall->checked);
    // Leaves the waterfall, so the canvas for the next context has to be fetched after this pass.
    ASSERT_TRUE(Pass(w, [w] { w->SetGraphType(kDynViewAmplitude); }));
    w->Context().Set(QPoint(5, 5), w->GetAmplitudeCanvas(), nullptr);
    menu = w->BuildContextMenu();
    EXPECT_NE(menu.Find(33560), nullptr);
    EXPECT_EQ(menu.Find(33639), nullptr) << "the cursor is off";
    const GraphMenuItem* none = menu.Find(33555);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->checked);
    ASSERT_NE(menu.Find(33556), nullptr);
    EXPECT_EQ(menu.Find(33556)->text, QStringLiteral("Single"));
    // A rebuilt canvas set lets the context go: a command then does nothing.
    ASSERT_TRUE(Pass(w, [w] { w->Reload(false); }));
    EXPECT_EQ(w->Context().Canvas(), nullptr);
    // With no canvas in the context there is no line to put a label on, so no dialog may open.
    w->OnCommand(33560);
    EXPECT_EQ(prompts.labelDialogs, 0);
}

TEST_F(OrderCommands, RefusedRightStoresNothingAndOpensNoDialog)
{
    PassWnd* w = Make(1);
    // The cursor is switched on so that the two "at cursor" rows are stopped by the missing right
    // and not by a missing cursor.
    ASSERT_TRUE(Pass(w, [w] { w->ApplyCursorType(1); }));
    CProvideOrdALine* line = Amplitude(w);
    ASSERT_NE(line, nullptr);
    // One stored user label to edit, delete and keep.
    w->Cancel();
    // User labels have to be shown before the rebuild, so that the list takes them up.
    w->GetParams()->ViewParams.DisplayUserLabel = 1;
    line->RebuildLabels();
    ASSERT_TRUE(line->AddLabel(QStringLiteral("kept"), 3.0, 1.0, 1, 0, 0));
    // The stored texts from before the refusal; no row below may change them.
    const std::vector<QString> before = StoredLabels(w);
    CMovableLabel* userLabel = nullptr;
    for (IMovable* m : *line->GetLabelList()) {
        auto* label = dynamic_cast<CMovableLabel*>(m);
        if (label && label->GetText() == QLatin1String("kept"))
            userLabel = label;
    }
    ASSERT_NE(userLabel, nullptr);
    auto* generated = new CMovableLabel();
    generated->Set(QStringLiteral("g"), QStringLiteral("1X"), 1, CMovableLabel::kTypeBearing, 0, 1.0, 1.0, 1.0, 1.0);
    // Goes into the list only and not into the database, so it does not appear in the stored
    // texts.
    line->GetLabelList()->push_back(generated);

    // The refusal starts only now, after the set-up has stored its label.
    graphkit::GrantRight() = false;
    struct Case
    {
        const char* what;
        IMovable* overlay;
        std::function<void()> run;
    };
    IGraph* canvas = w->GetAmplitudeCanvas();
    // The overlay column is the label under the mouse: edit and delete need the user label, saving
    // as a user label needs a generated one, and the other rows have none.
    const Case cases[] = {
        {"add label", nullptr, [&] { w->OnCommand(33560); }},
        {"add at cursor", nullptr, [&] { w->OnCommand(33639); }},
        {"ribbon label at cursor", nullptr, [&] { w->AddCursorLabel(); }},
        {"edit", userLabel, [&] { w->OnCommand(33566); }},
        {"delete", userLabel, [&] { w->OnCommand(33564); }},
        {"delete all", nullptr, [&] { w->OnCommand(33657); }},
        {"save as user", generated, [&] { w->OnCommand(33655); }},
        {"double click", nullptr, [&] { w->OnCanvasDoubleClick(0, 100, 100, canvas, nullptr); }},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so a size of 1 means that this row has warned exactly once.
        // Dialogs and questions are not reset, as they must stay at zero throughout.
        prompts.warnings.clear();
        w->Context().Set(QPoint(100, 100), canvas, c.overlay);
        c.run();
        EXPECT_EQ(prompts.labelDialogs, 0) << c.what;
        EXPECT_TRUE(prompts.questions.isEmpty()) << c.what;
        ASSERT_EQ(prompts.warnings.size(), 1) << c.what;
        EXPECT_EQ(prompts.warnings.front(), g_strCommon.msgNoPremision) << c.what;
        EXPECT_EQ(StoredLabels(w), before) << c.what;
    }
}

TEST_F(OrderCommands, LabelsAddEditDeleteAndKeepTheHiddenOnes)
{
    PassWnd* w = Make(1);
    ASSERT_TRUE(Pass(w, [w] { w->ApplyCursorType(1); }));
    w->Cancel();
    CProvideOrdALine* line = Amplitude(w);
    ASSERT_NE(line, nullptr);
    // A user label stored while user labels are hidden.
    w->GetParams()->ViewParams.DisplayUserLabel = 1;
    line->RebuildLabels();
    ASSERT_TRUE(line->AddLabel(QStringLiteral("hidden"), 2.0, 0.5, 1, 0, 0));
    w->GetParams()->ViewParams.DisplayUserLabel = 0;
    line->RebuildLabels();
    // Hiding affects what the line lists, not what is stored, so the database still has the label.
    ASSERT_EQ(StoredLabels(w), std::vector<QString>{QStringLiteral("hidden")});

    // Label at the cursor: the stored one stays, user labels become shown.
    w->GetOrderCursor().SetX(4.0, 0);
    IGraph* canvas = w->GetAmplitudeCanvas();
    w->Context().Set(QPoint(), canvas, nullptr);
    // The dangerous case for the hidden label: if the list as shown were written back, it would be
    // lost. Two stored labels afterwards prove that it was kept.
    ASSERT_TRUE(Pass(w, [w] { w->OnCommand(kCmdAddToCursor); }));
    EXPECT_EQ(w->GetParams()->ViewParams.DisplayUserLabel, 1);
    std::vector<QString> stored = StoredLabels(w);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], QStringLiteral("hidden"));
    std::vector<QString> shown = ShownUserLabels(w);
    ASSERT_EQ(shown.size(), 2u);
    // The text starts with the order under the cursor, and the value follows on the next line.
    // Record r holds (r + 1) / 4 at this order, so the last one, r = 4, gives 1.25.
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("4 "))) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("; \r\n1.")));
    EXPECT_TRUE(shown[1].contains(QStringLiteral(" mm/s")));
    // Its box stands at the middle height of the pane, not at a whole offset
    // from its anchor.
    CScale yRange;
    ASSERT_TRUE(canvas->GetYRange(&yRange));
    // Half way up the visible range; for a range from 0 to 2 the box would stand at 1.
    const double middle = yRange.min + 0.5 * (yRange.max - yRange.min);
    CMovableLabel* added = nullptr;
    for (IMovable* m : *Amplitude(w)->GetLabelList()) {
        auto* l = dynamic_cast<CMovableLabel*>(m);
        if (l && l->m_type == CMovableLabel::kTypeUser && l->GetText() == shown[1])
            added = l;
    }
    ASSERT_NE(added, nullptr);
    // The tolerance is a millionth of the range, so it fits whatever scale the pane has.
    EXPECT_NEAR(added->m_boxY, middle, 1e-6 * (yRange.max - yRange.min));
    EXPECT_DOUBLE_EQ(added->m_anchorX, 4.0);

    // Edit, then delete with the "Delete" caption; Cancel keeps it.
    CMovableLabel* label = nullptr;
    for (IMovable* m : *Amplitude(w)->GetLabelList()) {
        auto* l = dynamic_cast<CMovableLabel*>(m);
        if (l && l->GetText() == QLatin1String("hidden"))
            label = l;
    }
    ASSERT_NE(label, nullptr);
    // The text has brackets, a semicolon, quotes and a line break, characters that a text format
    // could use as its own marks, to show that storing and reading keep them.
    prompts.labelText = QStringLiteral("a<b>;c=\"d\"\r\ne");
    w->Context().Set(QPoint(), w->GetAmplitudeCanvas(), label);
    ASSERT_TRUE(Pass(w, [w] { w->OnCommand(33566); }));
    // The edited label is still first, so an edit changes it in place and does not append a new
    // one.
    EXPECT_EQ(ShownUserLabels(w).front(), prompts.labelText) << "stored and read back unchanged";
    label = nullptr;
    // Looked up by its new text, because the rebuild in ShownUserLabels can have replaced the
    // object.
    for (IMovable* m : *Amplitude(w)->GetLabelList()) {
        auto* l = dynamic_cast<CMovableLabel*>(m);
        if (l && l->m_type == CMovableLabel::kTypeUser && l->GetText() == prompts.labelText)
            label = l;
    }
    ASSERT_NE(label, nullptr);
    prompts.okCancel = false;
    w->Context().Set(QPoint(), w->GetAmplitudeCanvas(), label);
    // Called without Pass; after Cancel both labels are still stored.
    w->OnCommand(33564);
    EXPECT_EQ(StoredLabels(w).size(), 2u);
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_EQ(prompts.questions.front(), QStringLiteral("Delete|Really want to delete?"));
    prompts.okCancel = true;
    // The context is not set again: a cancelled delete keeps the label in it, so the same command
    // works a second time.
    ASSERT_TRUE(Pass(w, [w] { w->OnCommand(33564); }));
    EXPECT_EQ(StoredLabels(w).size(), 1u);
    // The deleted label must not stay in the context, or a later command would act on an object
    // that is gone.
    EXPECT_EQ(w->Context().Overlay(), nullptr);
}

TEST_F(OrderCommands, DoubleClickAsksFirstAndAddsOverAGeneratedLabel)
{
    PassWnd* w = Make(1);
    IGraph* canvas = w->GetAmplitudeCanvas();
    const QPoint inside(320, 150);
    // Hidden user labels: the question first; Cancel adds nothing.
    prompts.okCancel = false;
    w->OnCanvasDoubleClick(0, inside.x(), inside.y(), canvas, nullptr);
    // The question comes before the label dialog, and refusing it leaves the labels hidden and the
    // dialog closed.
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions.front().startsWith(QStringLiteral("Add User Label?|")));
    EXPECT_EQ(prompts.labelDialogs, 0);
    EXPECT_FALSE(w->AreLabelsShown());
    prompts.okCancel = true;

    // Over a generated label a new user label is added, the generated stays.
    w->Cancel();
    CProvideOrdALine* line = Amplitude(w);
    auto* generated = new CMovableLabel();
    generated->Set(QStringLiteral("g"), QStringLiteral("1X"), 1, CMovableLabel::kTypeBearing, 0, 1.0, 1.0, 1.0, 1.0);
    line->GetLabelList()->push_back(generated);
    w->GetParams()->ViewParams.DisplayUserLabel = 1;
    // The generated label is passed as the overlay, yet the click adds a label and does not edit.
    // The database then holds just the new "note".
    ASSERT_TRUE(Pass(w, [&] { w->OnCanvasDoubleClick(0, inside.x(), inside.y(), canvas, generated); }));
    EXPECT_EQ(prompts.labelDialogs, 1);
    EXPECT_EQ(StoredLabels(w), std::vector<QString>{QStringLiteral("note")});

    // The waterfall takes no labels.
    ASSERT_TRUE(Pass(w, [w] { w->SetGraphType(kDynViewWaterfall); }));
    w->OnCanvasDoubleClick(0, inside.x(), inside.y(), w->GetWaterfallCanvas(), nullptr);
    // Still the one dialog from before, so the click on the waterfall has opened none.
    EXPECT_EQ(prompts.labelDialogs, 1);
}

TEST_F(OrderCommands, CursorKeysAndRecordSteps)
{
    // Twelve records leave room for a jump of StackedGraphCnt, 8, and a step back.
    PassWnd* w = Make(1, 12);
    IGraph* canvas = w->GetAmplitudeCanvas();
    // Switching on places the cursor near a tenth of the order axis; Single
    // again switches it off and removes the bar.
    ASSERT_TRUE(Pass(w, [w] { w->OnCommand(kCmdCursorSingle); }));
    EXPECT_EQ(w->GetOrderCursor().GetType(), 1);
    EXPECT_TRUE(w->GetCursorBar().IsCreated());
    EXPECT_DOUBLE_EQ(w->GetOrderCursor().GetX(), 1.0);
    ASSERT_EQ(w->GetCursorBar().GetItemCount(), 2);
    struct Case
    {
        const char* what;
        int key;
        double start, end;
    };
    // The points lie at whole orders from 1 to 8, and the cursor stops at both ends. From 4.4 Left
    // goes to 3, passing over the 4 next to it.
    const Case cases[] = {
        {"left at the first point stays", Qt::Key_Left, 1.0, 1.0},
        {"right to the next order", Qt::Key_Right, 1.0, 2.0},
        {"left from between", Qt::Key_Left, 4.4, 3.0},
        {"right at the last point stays", Qt::Key_Right, 8.0, 8.0},
    };
    for (const Case& c : cases) {
        // Each row sets its own start, so it does not depend on where the row before has ended.
        w->GetOrderCursor().SetX(c.start, 0);
        ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(c.key, 1, 0, canvas); })) << c.what;
        EXPECT_DOUBLE_EQ(w->GetOrderCursor().GetX(), c.end) << c.what;
    }
    // Records: Down the next, Page Down StackedGraphCnt on, Up back; each
    // time goes to the page.
    double t0 = 0.0;
    ASSERT_TRUE(w->GetTime(t0));
    const QString caption = w->GetCaption();
    ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_PageDown, 1, 0, canvas); }));
    double t1 = 0.0;
    ASSERT_TRUE(w->GetTime(t1));
    // Eight records of 60000 each make 480000. The absolute value is taken, so the check holds
    // whether the next record is later or earlier in time.
    EXPECT_DOUBLE_EQ(std::fabs(t1 - t0), 8 * 60000.0) << "StackedGraphCnt records on";
    ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Up, 1, 0, canvas); }));
    double t2 = 0.0;
    ASSERT_TRUE(w->GetTime(t2));
    EXPECT_DOUBLE_EQ(std::fabs(t2 - t1), 60000.0) << "one record back";
    EXPECT_NE(w->GetCaption(), caption);
    ASSERT_FALSE(page.times.empty());
    // The page's last time is that of the record now selected, after both steps.
    EXPECT_DOUBLE_EQ(page.times.back(), t2);
    EXPECT_EQ(w->Context().Canvas(), nullptr) << "the key's canvas is let go";
    // The same command that switched the cursor on now switches it off.
    ASSERT_TRUE(Pass(w, [w] { w->OnCommand(kCmdCursorSingle); }));
    EXPECT_EQ(w->GetOrderCursor().GetType(), 0);
    EXPECT_FALSE(w->GetCursorBar().IsCreated());
}

TEST_F(OrderCommands, StackedBarAndTimeAndCursorBetweenWindows)
{
    PassWnd* a = Make(6, 4);
    ASSERT_TRUE(Pass(a, [a] { a->ApplyCursorType(1); }));
    CCursorbar& bar = a->GetCursorBar();
    // One leading item and one value item for each shown line.
    ASSERT_EQ(bar.GetItemCount(), 1 + int(a->GetShownLines().size()));
    EXPECT_EQ(bar.GetItem(1)->GetLabelText(), QStringLiteral("Value:"));
    // Only the first value has the caption and only the last has the unit, so the bar reads as one
    // row of values.
    EXPECT_EQ(bar.GetItem(2)->GetLabelText(), QString());
    EXPECT_EQ(bar.GetItem(1)->GetUnitText(), QString());
    QString unit;
    a->GetShownLines().back()->GetUnitTextY(unit);
    EXPECT_TRUE(unit.startsWith(QStringLiteral("mm/s")));
    EXPECT_EQ(bar.GetItem(bar.GetItemCount() - 1)->GetUnitText(), unit);

    PassWnd* b = Make(1, 4);
    // Time from one window selects the nearest record in the other.
    ASSERT_TRUE(Pass(b, [b] { static_cast<IGraphWnd*>(b)->OnCanvasKey(Qt::Key_Down, 1, 0, b->GetAmplitudeCanvas()); }));
    double tb = 0.0;
    ASSERT_TRUE(b->GetTime(tb));
    // Records are 60000 apart, so 1000 past b's time is still nearest to the same record. The
    // result must be that record's exact time, not the time sent.
    ASSERT_TRUE(Pass(a, [&] { a->SetTime(tb + 1000.0); }));
    double ta = 0.0;
    ASSERT_TRUE(a->GetTime(ta));
    EXPECT_DOUBLE_EQ(ta, tb);
    // Cursor positions: ignored from a spectrum window; from an order window
    // they move the cursor and switch it on.
    SpectrumLike spectrum;
    // The position is refused and the cursor stays off; the next call, with the same position from
    // an order window, is accepted.
    EXPECT_FALSE(b->ReceiveCursor(3.0, &spectrum));
    EXPECT_EQ(b->GetOrderCursor().GetType(), 0);
    ASSERT_TRUE(Pass(b, [&] { EXPECT_TRUE(b->ReceiveCursor(3.0, a)); }));
    EXPECT_EQ(b->GetOrderCursor().GetType(), 1);
    EXPECT_DOUBLE_EQ(b->GetOrderCursor().GetX(), 3.0);
    EXPECT_TRUE(b->GetCursorBar().IsCreated());
}

TEST_F(OrderCommands, PrintsOnePage)
{
    PassWnd* w = Make(3);
    // The cursor is on before printing, so the page also has to hold the trend that depends on it.
    ASSERT_TRUE(Pass(w, [w] { w->ApplyCursorType(1); }));
    const QString pdf = tmp.path() + QStringLiteral("/orders.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(w->PrintTo(printer));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // A missing pdfinfo makes the wait return false, so the test fails here and not at the page
    // count.
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << out.toStdString();
}

TEST_F(OrderCommands, ZoomPagesByModeAndTheTrendRangeToEveryTrendScale)
{
    PassWnd* w = Make(3);
    ASSERT_TRUE(Pass(w, [w] { w->ApplyCursorType(1); }));
    ASSERT_EQ(w->m_trendScales.size(), 1u);
    prompts.zoom = [](CZoomDlgModel& model) {
        // Page 2 is the third one, "Trend Amplitude", as the name list below confirms. If it is of
        // another kind the script cancels.
        auto* trend = dynamic_cast<CZoomScaleNumeric*>(model.GetPage(2));
        if (!trend)
            return false;
        // The automatic mode is turned off along with the new limits; Ok then reads the texts, and
        // only an accepted input counts as OK.
        trend->SetAuto(false);
        trend->fromText = QStringLiteral("0");
        trend->toText = QStringLiteral("7");
        return model.Ok(nullptr) == CZoomDlgModel::Result::Accepted;
    };
    ASSERT_TRUE(Pass(w, [w] { w->OnCommand(33691); }));
    EXPECT_EQ(prompts.zoomPages, (QStringList{QStringLiteral("Amplitude"), QStringLiteral("X"),
                                              QStringLiteral("Trend Amplitude"), QStringLiteral("Trend Time Interval")}));
    EXPECT_DOUBLE_EQ(w->m_trendScales.front().min, 0.0);
    EXPECT_DOUBLE_EQ(w->m_trendScales.front().max, 7.0);
    EXPECT_EQ(w->m_trendScales.front().isAuto, 0);

    struct Case
    {
        int mode;
        QStringList pages;
    };
    const Case cases[] = {
        {2, {QStringLiteral("Amplitude"), QStringLiteral("Phase"), QStringLiteral("X")}},
        {4, {QStringLiteral("Amplitude"), QStringLiteral("X")}},
        {6, {QStringLiteral("Amplitude"), QStringLiteral("X")}},
    };
    // Without a script AskZoom returns false, so the dialogs below are cancelled but still record
    // their page names.
    prompts.zoom = nullptr;
    for (const Case& c : cases) {
        ASSERT_TRUE(Pass(w, [&] { w->SetGraphType(c.mode); })) << c.mode;
        // Emptied here so that a dialog that does not open leaves an empty list and not the names
        // from the round before.
        prompts.zoomPages.clear();
        // A copy and not a reference, so it keeps the range from before the dialog.
        const CScale before = w->m_amplitudeScale;
        w->OpenZoomDialog();
        EXPECT_EQ(prompts.zoomPages, c.pages) << c.mode;
        EXPECT_DOUBLE_EQ(w->m_amplitudeScale.max, before.max) << "Cancel changes nothing";
    }
}

TEST_F(OrderCommands, ShiftStepsTheCellOfATwoCellGraph)
{
    PassWnd* w = Make(1, 3, 2);
    IGraph* canvas = w->GetAmplitudeCanvas();
    CDataCell* first = w->GetCurrentCell();
    ASSERT_NE(first, nullptr);
    {
        // Shift counts as held inside this block only; the key sent there steps the cell and not
        // the record.
        recordkit::KeysDown shift(true, false);
        ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Down, 1, 0, canvas); }));
    }
    EXPECT_NE(w->GetCurrentCell(), first);
    EXPECT_EQ(w->GetCurrentCell(), plant.cells[1]);
    {
        recordkit::KeysDown shift(true, false);
        // The canvas is fetched again, because the change of cell can have rebuilt the canvases.
        ASSERT_TRUE(Pass(w, [&] { static_cast<IGraphWnd*>(w)->OnCanvasKey(Qt::Key_Up, 1, 0, w->GetAmplitudeCanvas()); }));
    }
    EXPECT_EQ(w->GetCurrentCell(), first);
}

} // namespace
