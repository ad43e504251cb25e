// The time-waveform window over stored records: its views and their fallback,
// canvases, the no-data picture, stage requests by cause, cursor hand-over and
// its picture of itself.
#include "GraphWndTestKit.h"

#include "lines/TimeRec.h"
#include "graph/Canvas.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/TimeCanvas.h"
#include "graph_windows/GraphWndTime.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using graphkit::FakePage;

// Logs the stages the worker runs, and counts finished passes.
class StageWnd : public GraphWnd_Time
{
public:
    using GraphWnd_Time::GraphWnd_Time;
    // The worker calls the overrides below and uses the log, its mutex and the latch. It has to
    // stop while these still exist, and the base class's destructor would run too late for that.
    ~StageWnd() override { StopWorker(); }

    bool Load() override
    {
        // The stage is noted before the base class does the work, so it is in the log even if that
        // work fails or is cancelled. The numbers rise in the order of the stages: load 2, scales
        // 3, frames 4, data 5.
        Note(2);
        return GraphWnd_Time::Load();
    }
    bool CalcScales() override
    {
        Note(3);
        return GraphWnd_Time::CalcScales();
    }
    bool RenderFrames() override
    {
        Note(4);
        return GraphWnd_Time::RenderFrames();
    }
    bool RenderData() override
    {
        Note(5);
        return GraphWnd_Time::RenderData();
    }
    void Finish() override
    {
        // The base class finishes first, so a test released by the latch finds the pass's results
        // in place.
        GraphWnd_Time::Finish();
        passes.Done();
    }
    // The first stage of each pass since the last call.
    std::vector<int> TakeStages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> stages;
        // Swapping with an empty vector hands over all logged stages in the order they ran and
        // clears the log in one step under the lock.
        std::swap(stages, m_stages);
        return stages;
    }

    graphkit::PassLatch passes;

private:
    void Note(int stage)
    {
        // The worker appends while the test's thread may be taking the log, so both sides lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stages.push_back(stage);
    }
    std::mutex m_mutex;
    std::vector<int> m_stages;
};

int CountColour(const QImage& image, const QRect& rect, QRgb colour)
{
    int n = 0;
    // The right and bottom of a QRect are its last column and row, so both loops include them.
    // Pixels outside the image count as 0, as the validity test comes before the read.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += image.valid(x, y) && image.pixel(x, y) == colour;
    return n;
}

// The scheme's signal colour as an opaque pixel value, which can be compared directly with what
// QImage returns. Tests count it to find out where a curve was drawn.
QRgb Signal() { return ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::signal)).rgb(); }

class TimeWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        cUserGlobalSettings& s = GetUserSettings();
        // TearDown restores these by index, so a new entry belongs at the same place in both
        // lists.
        saved = {s.TimeViewType, s.StackedGraphCnt, s.StackedGraphColumnCnt, s.FixScaleYEnable, s.DisplayDataList,
                 s.LockCursor};
        s.TimeViewType = 1;
        s.StackedGraphCnt = 8;
        s.StackedGraphColumnCnt = 1;
        s.FixScaleYEnable = 0;
        s.DisplayDataList = 0;
        s.LockCursor = 0;
        SetUserDisplayUnits(UserDisplayUnits());
        page.show();
    }
    void TearDown() override
    {
        // Destroying the windows stops their workers before the settings change under them.
        windows.clear();
        cUserGlobalSettings& s = GetUserSettings();
        s.TimeViewType = saved[0];
        s.StackedGraphCnt = saved[1];
        s.StackedGraphColumnCnt = saved[2];
        s.FixScaleYEnable = saved[3];
        s.DisplayDataList = saved[4];
        s.LockCursor = saved[5];
    }
    void OpenPlant(int records) { ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), records)); }
    StageWnd* Make(int viewType, QSize size = QSize(600, 400))
    {
        // The window is made and shown but not loaded, so a test can look at its state before the
        // first pass or set more things up first.
        auto window = std::make_unique<StageWnd>(plant.NewParams(viewType), plant.db.get(), &page);
        window->setGeometry(QRect(QPoint(10, 10), size));
        window->show();
        windows.push_back(std::move(window));
        return windows.back().get();
    }
    // The first load, run to its end; the queued messages delivered.
    void Load(StageWnd* window)
    {
        // The count is read before the request, since the worker may finish the pass before the
        // wait begins.
        const int before = window->passes.Passes();
        window->RestartLoad();
        ASSERT_TRUE(window->passes.WaitFor(before + 1));
        QCoreApplication::processEvents();
        // Drops the stages of this first load, so a test later finds just those it caused itself.
        window->TakeStages();
    }

    QTemporaryDir tmp;
    graphkit::TimePlant plant;
    FakePage page;
    std::vector<std::unique_ptr<StageWnd>> windows;
    std::array<int, 6> saved{};
};

TEST_F(TimeWindow, StoredViewOutsideItsRangeTakesTheUserSetting)
{
    OpenPlant(3);
    struct Case
    {
        int stored, setting, effective;
        size_t canvases;
    };
    // Views 1 to 3 are valid, so a stored 0 or 4 gives way to the user setting, while a stored 2
    // or 3 wins over a setting of 1. View 1 has one canvas, view 2 has two, and view 3 has one for
    // each of the three records.
    const Case cases[] = {
        {0, 1, 1, 1}, {4, 1, 1, 1}, {0, 3, 3, 3}, {4, 3, 3, 3}, {2, 1, 2, 2}, {3, 1, 3, 3},
    };
    for (const Case& c : cases) {
        GetUserSettings().TimeViewType = c.setting;
        StageWnd* window = Make(c.stored);
        EXPECT_EQ(window->GetViewType(), c.effective) << c.stored << " " << c.setting;
        // Called directly and without a load, as the number of canvases follows from the view and
        // the records alone.
        window->CreateCanvases();
        EXPECT_EQ(window->GetCanvases().size(), c.canvases) << c.stored << " " << c.setting;
        EXPECT_EQ(window->IsStackedView(), c.effective == 3);
        window->SetStackedAllowed(false);
        EXPECT_FALSE(window->IsStackedView()) << "pictures are never stacked";
    }
}

TEST_F(TimeWindow, WithoutRecordsViewOneShowsTheNoDataText)
{
    OpenPlant(0);
    // The stacked view is asked for on purpose, to show that an empty plant overrides it.
    StageWnd* window = Make(3);
    EXPECT_EQ(window->GetViewType(), 1) << "forced at creation";
    EXPECT_FALSE(window->HasData());
    ASSERT_NO_FATAL_FAILURE(Load(window));
    ASSERT_EQ(window->GetCanvases().size(), 1u);
    EXPECT_TRUE(window->GetCanvases().front()->IsEmpty());
    EXPECT_FALSE(window->ApplyCursorType(1)) << "no cursor without records";
    const QImage picture = window->RenderClientImage();
    graphkit::SaveRender(picture, QStringLiteral("time_window_nodata.png"));
    // "No Data" in the middle, nothing else.
    const QRgb back = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)).rgb();
    // Counts the pixels that differ from the background. How many the text covers depends on the
    // font, so the check below asks for a small minimum and no exact number.
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += picture.pixel(x, y) != back;
    EXPECT_GT(ink, 20);
    // The whole upper third must be plain background, which rules out axes, grid and a title
    // there. Both sides use the same integer division, so a height of 370 gives 123 rows on each.
    EXPECT_EQ(CountColour(picture, QRect(0, 0, picture.width(), picture.height() / 3), back),
              picture.width() * (picture.height() / 3));
}

TEST_F(TimeWindow, NoStackedCanvasWhileStackedGraphCountIsZero)
{
    OpenPlant(3);
    // The count limits the canvases of views 2 and 3, so 0 leaves them with none. View 1 does not
    // use it and keeps its single canvas.
    GetUserSettings().StackedGraphCnt = 0;
    for (int view : {2, 3}) {
        StageWnd* window = Make(view);
        window->CreateCanvases();
        EXPECT_TRUE(window->GetCanvases().empty()) << view;
    }
    StageWnd* single = Make(1);
    single->CreateCanvases();
    EXPECT_EQ(single->GetCanvases().size(), 1u);
}

TEST_F(TimeWindow, FirstLoadFitsTheScalesAndDrawsTheCurve)
{
    OpenPlant(2);
    StageWnd* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    // The automatic range is worked out once in the load and then kept as a plain range, so later
    // passes do not fit it again.
    EXPECT_EQ(window->m_timeX.isAuto, 0);
    EXPECT_EQ(window->m_timeY.isAuto, 0);
    EXPECT_DOUBLE_EQ(window->m_timeY.min, -window->m_timeY.max) << "symmetric about 0";
    EXPECT_GE(window->m_timeY.max, 4.0);
    EXPECT_TRUE(window->GetCaption().endsWith(QLatin1String("Wave"), Qt::CaseInsensitive) ||
                window->GetCaption().contains(QLatin1String("Wave")))
        << window->GetCaption().toStdString();
    double time = 0.0;
    ASSERT_TRUE(window->GetTime(time));
    EXPECT_GT(time, 0.0);
}

TEST_F(TimeWindow, FixedValueRangeOnlyInTheUsersOwnUnit)
{
    OpenPlant(2);
    cUserGlobalSettings& s = GetUserSettings();
    // This setting is not among those the fixture saves, so the test keeps and restores it itself.
    const float oldVel = s.FixScaleYVel;
    s.FixScaleYEnable = 1;
    s.FixScaleYVel = 10.0f;
    StageWnd* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    // The one setting of 10 stands for both ends of the range, -10 and 10.
    EXPECT_DOUBLE_EQ(window->m_timeY.min, -10.0);
    EXPECT_DOUBLE_EQ(window->m_timeY.max, 10.0);
    // Switched to another unit the automatic range applies again.
    graphkit::ScriptedPrompts prompts;
    prompts.unit = UnitDesc(UR_InchPerSec, UP_None);
    prompts.unitOk = true;
    // Read before the dialog call, because accepting the new unit starts a pass at once.
    const int before = window->passes.Passes();
    window->OpenUnitDialog();
    ASSERT_TRUE(window->passes.WaitFor(before + 1));
    EXPECT_TRUE(window->GetParams()->ViewParams.ViewUnit.IsEqual(prompts.unit));
    EXPECT_NE(window->m_timeY.max, 10.0);
    EXPECT_DOUBLE_EQ(window->m_timeY.min, -window->m_timeY.max);
    // 5 mm/s divided by 25.4 is about 0.2 inch per second, so the new range must lie well below 1.
    // A range left over from the old unit would fail here.
    EXPECT_LT(window->m_timeY.max, 1.0) << "about 5 mm/s in inch per second";
    s.FixScaleYVel = oldVel;
}

TEST_F(TimeWindow, StageRequestsByCause)
{
    OpenPlant(3);
    StageWnd* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    CCursorDynamic& cursor = window->GetMainCursor();
    // The single cursor is switched on beforehand, so the last case merely moves it. Switching it
    // on there would also create the bar and change the canvas area, which takes more than stage
    // 5.
    ASSERT_TRUE(window->ApplyCursorType(1));
    struct Case
    {
        const char* cause;
        std::function<void()> act;
        int first;
    };
    // The last number is the stage a pass has to start with. New records need everything from the
    // load on, a new scale starts at 3, a new size at 4, and a moved cursor needs just the data
    // drawn again.
    const Case cases[] = {
        {"reload", [&] { window->Reload(false); }, 2},
        {"time", [&] { window->SetTime(120000.0); }, 2},
        {"grid", [&] { window->SetGrid(2); }, 2},
        {"auto scale", [&] { window->AutoScale(); }, 3},
        {"resize", [&] { window->resize(640, 420); }, 4},
        {"picture", [&] { window->RenderClientImage(); }, 4},
        {"cursor from the page", [&] { window->ReceiveCursor(0.1, nullptr); }, 5},
    };
    for (const Case& c : cases) {
        // Work left over from the step before is cancelled first, then the log is emptied and the
        // passes are counted. In another order stages of an old pass could be taken for those of
        // this case.
        window->Cancel();
        window->TakeStages();
        const int before = window->passes.Passes();
        c.act();
        ASSERT_TRUE(window->passes.WaitFor(before + 1)) << c.cause;
        const std::vector<int> stages = window->TakeStages();
        ASSERT_FALSE(stages.empty()) << c.cause;
        EXPECT_EQ(stages.front(), c.first) << c.cause;
    }
    EXPECT_DOUBLE_EQ(cursor.GetX(), 0.1);
    // Set by the third case and still there after the later ones, so neither scaling nor resizing
    // resets it.
    EXPECT_EQ(window->GetParams()->ViewParams.Grid, 2);
}

TEST_F(TimeWindow, CursorFromAnotherWindowKindIsIgnored)
{
    OpenPlant(3);
    StageWnd* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    // Declared before the window that uses it, so it is destroyed after that window.
    graphkit::FakePage otherPage;
    class OtherKind : public CGraphWnd
    {
    public:
        using CGraphWnd::CGraphWnd;
        ~OtherKind() override { StopWorker(); }
    } other(nullptr, nullptr, &otherPage);
    // The window's own cursor must stay off, as an x from a window of another kind need not be a
    // time.
    EXPECT_FALSE(window->ReceiveCursor(0.2, &other));
    EXPECT_EQ(window->GetMainCursor().GetType(), 0);
    // This window is not loaded, since its kind is all that matters to the receiver.
    StageWnd* sameKind = Make(1);
    EXPECT_TRUE(window->ReceiveCursor(0.2, sameKind)) << "the single cursor is switched on";
    EXPECT_EQ(window->GetMainCursor().GetType(), 1);
    EXPECT_DOUBLE_EQ(window->GetMainCursor().GetX(), 0.2);
    EXPECT_TRUE(window->GetCursorBar().IsCreated());
}

TEST_F(TimeWindow, StackedPictureUsesTwoColumnsFromFiveRecords)
{
    // On screen one column (the user's count); in the picture two from five.
    struct Case
    {
        int records;
        bool bottomRightDrawn; // the last row's right half
    };
    // Three records stay in one column, so the last curve runs across the full width and reaches
    // the right half. Five records in two columns make three rows with a single graph in the last
    // one, so its right half stays empty.
    for (const Case& c : {Case{3, true}, Case{5, false}}) {
        QTemporaryDir folder;
        graphkit::TimePlant own;
        ASSERT_NO_FATAL_FAILURE(own.Open(folder.path(), c.records));
        auto window = std::make_unique<StageWnd>(own.NewParams(3), own.db.get(), &page);
        window->setGeometry(10, 10, 808, 630);
        window->show();
        window->RestartLoad();
        ASSERT_TRUE(window->passes.WaitFor(1));
        ASSERT_EQ(window->GetCanvases().size(), size_t(c.records));
        const QImage picture = window->RenderClientImage();
        graphkit::SaveRender(picture, QStringLiteral("time_window_stacked_%1.png").arg(c.records));
        // The window's frame takes 8 pixels of the width and 30 of the height, so 808 by 630
        // leaves a picture of 800 by 600.
        ASSERT_EQ(picture.size(), QSize(800, 600));
        // Both layouts have three rows of 200 pixels, so the last begins at y = 400. The rectangle
        // covers x 420 to 789 and y 430 to 589, inside the right half of that row and clear of its
        // borders.
        const QRect lastRowRight(420, 430, 370, 160);
        EXPECT_EQ(CountColour(picture, lastRowRight, Signal()) > 20, c.bottomRightDrawn) << c.records;
        EXPECT_GT(CountColour(picture, QRect(10, 10, 390, 180), Signal()), 20) << c.records;
        // The window must be gone before the plant of this round, whose database it uses.
        window.reset();
    }
}

TEST_F(TimeWindow, DrawToStretchesTheWindowIntoTheTarget)
{
    OpenPlant(1);
    StageWnd* window = Make(1, QSize(308, 226));
    ASSERT_NO_FATAL_FAILURE(Load(window));
    // Larger than the rectangle drawn into, so that there are pixels outside it to check. The
    // black fill marks what was not painted.
    QImage target(900, 600, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    QPainter painter(&target);
    QString caption;
    ASSERT_TRUE(window->DrawTo(&painter, QRect(0, 0, 600, 400), &caption));
    // The painter is ended before the image is read, so that all drawing has reached it.
    painter.end();
    EXPECT_EQ(caption, window->GetCaption());
    // Column 599 and row 399 are the last ones inside a rectangle of 600 by 400, so the stretched
    // picture has to reach its far corner.
    EXPECT_NE(target.pixelColor(599, 399), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(601, 401), QColor(Qt::black)) << "nothing outside the target";
    EXPECT_GT(CountColour(target, QRect(0, 0, 600, 400), Signal()), 50);
}

TEST_F(TimeWindow, ViewChangesRebuildTheCanvases)
{
    OpenPlant(3);
    StageWnd* window = Make(1);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    std::vector<GraphRibbonEntry> types;
    window->GetGraphTypeList(types);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[2].text, QStringLiteral("Amplitude + Spectrum "));
    EXPECT_EQ(types[2].commandId, 33825);
    window->Context().Set(QPoint(3, 4), window->GetCanvases().front(), nullptr);
    window->SetGraphType(2);
    EXPECT_EQ(window->Context().Canvas(), nullptr) << "the context is cleared with its canvases";
    // Checked before the wait below, as the canvases are replaced within the call and not by the
    // worker.
    ASSERT_EQ(window->GetCanvases().size(), 2u);
    EXPECT_NE(dynamic_cast<CGraphTime*>(window->GetCanvases()[0]), nullptr);
    EXPECT_EQ(dynamic_cast<CGraphTime*>(window->GetCanvases()[1]), nullptr);
    // The first pass was the load, the second comes from the change of view.
    ASSERT_TRUE(window->passes.WaitFor(2));
    std::vector<GraphRibbonEntry> cursors;
    window->GetCursorTypeList(cursors);
    ASSERT_EQ(cursors.size(), 6u);
    EXPECT_EQ(cursors[4].value, 8);
    EXPECT_EQ(cursors[4].text, QStringLiteral("Delta 0 - P"));
}

} // namespace
