// The shared front of the record windows: the mode fallback, the view-setting
// operations and their bounds, the range rules over lines, canvas layout and
// the weak context reference, and the picture of the window.
#include "GraphWndTestKit.h"

#include "calc/DynBuffer.h"
#include "calc/ProviderLine.h"
#include "graph/Canvas.h"
#include "graph_windows/GraphWndDyn.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>

namespace {

// Tests the shared window code through DynWnd, a small kind with plain canvases, a fake buffer and
// fake lines. A window reads its settings from the GraphParams it is built with, so the params are
// declared before the window and a test can change ViewType in place; the change shows in the
// canvases after the next CreateCanvases. MakeLines sets the shown lines, and GetCanvasLine then
// pairs canvases with them. The range, picture and pane rules are static functions tested without
// a window.
class FakeBuffer : public CDynBufferBase
{
public:
    FakeBuffer() : CDynBufferBase(nullptr, nullptr, nullptr) {}
    bool ReloadShown() override { return true; }
    bool IsRecordListMode() override { return thinned; }
    bool thinned = false;

protected:
    CRecVectorBase* MakeVector(CDataCell*, int) override { return nullptr; }
};

class FakeLine : public IProviderLine
{
public:
    FakeLine(double low, double high, double z, bool current = false)
        : m_low(low), m_high(high), m_z(z), m_current(current)
    {
    }
    // Only the bounds are written; the auto flag stays as the caller set it, which the amplitude
    // range test relies on.
    bool GetRangeY(CScale& scale) override
    {
        scale.min = m_low;
        scale.max = m_high;
        return true;
    }
    bool GetZValue(double& z) override
    {
        z = m_z;
        return true;
    }
    bool IsCurrentRecord() override { return m_current; }

private:
    double m_low, m_high, m_z;
    bool m_current;
};

// A kind over the fake buffer: its canvases are plain canvases of the mode,
// with n shown lines (line 1 the current record).
class DynWnd : public CGraphWndDyn
{
public:
    DynWnd(GraphParams* params, bool withBuffer) : CGraphWndDyn(params, nullptr, nullptr, false)
    {
        // m_buffer is a member and is built after the base class, so it is handed over in the body
        // rather than through the base constructor. A window without a buffer stays inert.
        if (withBuffer)
            SetRecordBuffer(&m_buffer);
        resize(600, 400);
    }
    // The worker is stopped here because m_buffer and m_lines are destroyed before the base
    // destructor runs.
    ~DynWnd() override { StopWorker(); }

    int GetDefaultViewType() const override { return defaultView; }
    int GetOwnCursorType() override { return 1; }
    void Reload(bool full) override { reloads.push_back(full); }
    // The scale stage is not under test here: the kind hooks stay inert.
    IGraph* NewLineCanvas(int type) override { return new IGraph(this, type); }
    IGraph* NewWaterfallCanvas() override { return new IGraph(this, 3); }
    bool FillStackedLines() override { return false; }
    void BindLineCanvas(IGraph*, IProviderLine*, CScale&) override {}
    void BindWaterfallCanvas(IGraph*) override {}
    bool TrendPaneStep() override { return false; }

    void MakeLines(int n)
    {
        m_lines.clear();
        m_shownLines.clear();
        for (int i = 0; i < n; ++i) {
            m_lines.push_back(std::make_unique<FakeLine>(0.0, 1.0 + i, 10.0 * i, i == 1));
            m_shownLines.push_back(m_lines.back().get());
        }
        m_amplitudeLine = m_shownLines.empty() ? nullptr : m_shownLines.front();
        m_phaseLine = m_shownLines.size() > 1 ? m_shownLines[1] : nullptr;
    }
    bool CreateCanvases() override
    {
        DestroyCanvases();
        const QRect a = GetCanvasArea();
        // PixelRect ends one past the last pixel: a width of 600 from 0 gives a right edge of 600,
        // where QRect::right() would be 599.
        const PixelRect area{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
        const int mode = GetViewType();
        // The list can be empty, as it is for mode 5, so a pane is taken from it only inside the
        // branches of the modes that have one.
        const std::vector<PixelRect> panes = ModePanes(mode, area);
        if (mode == kDynViewAmplitude)
            SetAmplitudeCanvas(new IGraph(this, 1), panes[0]);
        else if (mode == kDynViewAmplitudePhase || mode == kDynViewAmplitudeTrend) {
            SetAmplitudeCanvas(new IGraph(this, 1), panes[0]);
            if (mode == kDynViewAmplitudePhase)
                SetPhaseCanvas(new IGraph(this, 2), panes[1]);
            else
                SetTrendCanvas(new IGraph(this, 4), panes[1]);
        } else if (mode == kDynViewWaterfall)
            SetWaterfallCanvas(new IGraph(this, 3), panes[0]);
        else if (mode == kDynViewStacked) {
            std::vector<PixelRect> grid;
            if (StackedPanes(area, grid)) {
                for (const PixelRect& pane : grid)
                    AddStackedCanvas(new IGraph(this, 1), pane);
            }
        }
        return true;
    }
    QRect ViewRect(const IGraph* canvas) const
    {
        QWidget* view = GetCanvasView(canvas);
        return view ? view->geometry() : QRect();
    }

    FakeBuffer m_buffer;
    int defaultView = 1;
    std::vector<bool> reloads;
    std::vector<std::unique_ptr<FakeLine>> m_lines;
};

// The settings start at values that the tests then try to change, so an ignored call can be told
// from one that was carried out.
std::unique_ptr<GraphParams> NewParams(int view)
{
    auto params = std::make_unique<GraphParams>();
    params->ViewParams.ViewType = view;
    params->ViewParams.Grid = 2;
    params->ViewParams.PhaseType = 2;
    params->ViewParams.DisplayUserLabel = 0;
    return params;
}

TEST(GraphWndDyn, ModeFallsBackToTheKindsDefaultOutsideOneToSix)
{
    struct Case
    {
        int stored;
        int expected;
    };
    // The stored mode is kept from 1 to 6. The rest take the kind's own default, set to 3 below,
    // and aren't clamped: 1000 gives 3, not 6.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {0, 3}, {7, 3}, {-1, 3}, {1000, 3}};
    for (const Case& c : cases) {
        auto params = NewParams(c.stored);
        DynWnd wnd(params.get(), true);
        wnd.defaultView = 3;
        EXPECT_EQ(wnd.GetViewType(), c.expected) << "stored " << c.stored;
    }
}

TEST(GraphWndDyn, ViewSettingsAreBoundedAndInertWithoutBuffer)
{
    struct Case
    {
        int grid, expectedGrid, phase, expectedPhase;
    };
    // Grid accepts 1 to 4 and phase type 1 or 2. Outside values aren't clamped to the nearest
    // bound: grid 0 becomes 4, and phase types 3 and -2 both become 1.
    const Case cases[] = {{1, 1, 1, 1}, {3, 3, 2, 2}, {4, 4, 0, 1}, {0, 4, 3, 1}, {5, 4, -2, 1}};
    for (const Case& c : cases) {
        auto params = NewParams(1);
        DynWnd wnd(params.get(), true);
        wnd.SetGrid(c.grid);
        wnd.SetPhaseType(c.phase);
        EXPECT_EQ(params->ViewParams.Grid, c.expectedGrid) << c.grid;
        EXPECT_EQ(params->ViewParams.PhaseType, c.expectedPhase) << c.phase;
    }

    // Without a buffer the mode is 0 even though 9 is stored and a default exists, and the setters
    // leave the params alone.
    auto params = NewParams(9);
    DynWnd inert(params.get(), false);
    inert.SetGrid(1);
    inert.SetPhaseType(1);
    inert.ShowLabels(true);
    EXPECT_EQ(params->ViewParams.Grid, 2);
    EXPECT_EQ(params->ViewParams.PhaseType, 2);
    EXPECT_EQ(params->ViewParams.DisplayUserLabel, 0);
    EXPECT_EQ(inert.GetViewType(), 0);
    EXPECT_FALSE(inert.ReloadIfChanged(true));
    EXPECT_TRUE(inert.reloads.empty());
    // The 7 shows that the level is overwritten with -1 even when the call returns false; the
    // caption below is likewise emptied.
    int level = 7;
    EXPECT_FALSE(inert.GetAlarmLevel(level));
    EXPECT_EQ(level, -1);
    EXPECT_EQ(inert.GetCurrentCell(), nullptr);
    EXPECT_FALSE(inert.CopyGraph());
    QString note;
    EXPECT_FALSE(inert.GetDataNote(true, note));
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    QString caption = QStringLiteral("x");
    EXPECT_FALSE(inert.DrawTo(&painter, picture.rect(), &caption));
    EXPECT_TRUE(caption.isEmpty());
}

TEST(GraphWndDyn, LabelsShownFollowTheStoredValueOrTheUserSetting)
{
    struct Case
    {
        int stored, user;
        bool shown;
    };
    // A stored 0 or 1 decides alone; -1 hands the choice to the user setting.
    const Case cases[] = {{0, 1, false}, {1, 0, true}, {-1, 1, true}, {-1, 0, false}};
    // The user settings are global, so the old value is put back for the tests that follow.
    const int saved = GetUserSettings().DisplayUserLabel;
    for (const Case& c : cases) {
        GetUserSettings().DisplayUserLabel = c.user;
        auto params = NewParams(1);
        params->ViewParams.DisplayUserLabel = c.stored;
        DynWnd wnd(params.get(), true);
        EXPECT_EQ(wnd.AreLabelsShown(), c.shown) << c.stored << "/" << c.user;
    }
    GetUserSettings().DisplayUserLabel = saved;
    auto params = NewParams(1);
    DynWnd wnd(params.get(), true);
    wnd.ShowLabels(true);
    EXPECT_EQ(params->ViewParams.DisplayUserLabel, 1);
}

TEST(GraphWndDyn, DataNoteOnlyForAThinnedChoiceWhenAsked)
{
    auto params = NewParams(4);
    DynWnd wnd(params.get(), true);
    QString text;
    EXPECT_FALSE(wnd.GetDataNote(true, text));
    // A note needs both the thinned buffer and the request for it, and the checks flip one at a
    // time. GetExtraTitle gives the same text.
    wnd.m_buffer.thinned = true;
    EXPECT_FALSE(wnd.GetDataNote(false, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(wnd.GetDataNote(true, text));
    EXPECT_EQ(text, QStringLiteral("Filtered"));
    QString extra;
    EXPECT_TRUE(wnd.GetExtraTitle(extra));
    EXPECT_EQ(extra, text);
}

TEST(GraphWndDyn, AmplitudeRangeSpansAllLinesAndGivesUpWhenCancelled)
{
    FakeLine a(0.5, 2.0, 0), b(-1.0, 1.0, 0), c(0.0, 7.5, 0), flat(3.0, 3.0, 0);
    struct Case
    {
        std::vector<IProviderLine*> lines;
        bool cancelled;
        bool ok;
        double low, high;
    };
    // Null lines are skipped: a and c span 0 to 7.5. No lines, a flat range such as 3 to 3, or a
    // set cancel flag give false.
    const Case cases[] = {
        {{&a, &b, &c}, false, true, -1.0, 7.5},
        {{&a, nullptr, &c}, false, true, 0.0, 7.5},
        {{}, false, false, 0, 0},
        {{&flat}, false, false, 0, 0},
        {{&a, &b}, true, false, 0, 0},
    };
    for (const Case& cs : cases) {
        std::atomic<int32_t> cancel{cs.cancelled ? 1 : 0};
        // The start of 11 to 12 shows that a refused call leaves the caller's scale as it was.
        CScale scale(11.0, 12.0, 1);
        EXPECT_EQ(CGraphWndDyn::AmplitudeRangeOf(cs.lines, &cancel, scale), cs.ok);
        if (cs.ok) {
            EXPECT_DOUBLE_EQ(scale.min, cs.low);
            EXPECT_DOUBLE_EQ(scale.max, cs.high);
        } else {
            EXPECT_DOUBLE_EQ(scale.min, 11.0);
            EXPECT_DOUBLE_EQ(scale.max, 12.0);
        }
        EXPECT_EQ(scale.isAuto, 1);
    }
}

TEST(GraphWndDyn, DepthRangeRunsFromTheFirstToTheLastLineInListOrder)
{
    // Depths fall from 300 to 100, so min ends up above max: the range follows list order and
    // isn't sorted.
    FakeLine first(0, 1, 300.0), middle(0, 1, 200.0), last(0, 1, 100.0);
    CScale scale;
    ASSERT_TRUE(CGraphWndDyn::DepthRangeOf({&first, &middle, &last}, scale));
    EXPECT_DOUBLE_EQ(scale.min, 300.0);
    EXPECT_DOUBLE_EQ(scale.max, 100.0);
    EXPECT_FALSE(CGraphWndDyn::DepthRangeOf({}, scale));
}

TEST(GraphWndDyn, PictureRules)
{
    struct Band
    {
        int picture, bar, client, expected;
    };
    // The band grows with the picture: 20 * 800 / 400 = 40. 20 * 333 / 400 = 16.65 is cut to 16,
    // and a client size of 0 gives 0 instead of a division by zero.
    const Band bands[] = {{800, 20, 400, 40}, {300, 20, 400, 15}, {333, 20, 400, 16}, {800, 0, 400, 0}, {800, 20, 0, 0}};
    for (const Band& b : bands)
        EXPECT_EQ(CGraphWndDyn::BarBandHeight(b.picture, b.bar, b.client), b.expected) << b.picture;

    struct Copy
    {
        int mode, cells;
        bool titled;
    };
    // Mode 6 is copied with a title for a single cell; with two cells, and in modes 5 and 0, there
    // is none.
    const Copy copies[] = {{1, 3, true}, {2, 1, true}, {3, 1, true}, {4, 5, true}, {5, 1, false},
                           {6, 1, true}, {6, 2, false}, {0, 1, false}};
    for (const Copy& c : copies)
        EXPECT_EQ(CGraphWndDyn::CopiesWithTitle(c.mode, c.cells), c.titled) << c.mode << "/" << c.cells;

    const PixelRect area{0, 20, 600, 420};
    EXPECT_EQ(CGraphWndDyn::ModePanes(1, area).size(), 1u);
    EXPECT_EQ(CGraphWndDyn::ModePanes(5, area).size(), 0u);
    const std::vector<PixelRect> halves = CGraphWndDyn::ModePanes(3, area);
    ASSERT_EQ(halves.size(), 2u);
    // The area is 400 high from 20, so the split is at 20 + 200 = 220. Bottoms are exclusive, so
    // the halves meet without overlap.
    EXPECT_EQ(halves[0].bottom, 220);
    EXPECT_EQ(halves[1].top, 220);
    EXPECT_EQ(halves[1].bottom, 420);
}

TEST(GraphWndDyn, CanvasesOfEachModeShowTheirLinesAndFollowTheSize)
{
    auto params = NewParams(2);
    DynWnd wnd(params.get(), true);
    wnd.MakeLines(3);
    ASSERT_TRUE(wnd.CreateCanvases());
    ASSERT_NE(wnd.GetAmplitudeCanvas(), nullptr);
    ASSERT_NE(wnd.GetPhaseCanvas(), nullptr);
    EXPECT_EQ(wnd.GetWaterfallCanvas(), nullptr);
    EXPECT_EQ(wnd.GetCanvasLine(wnd.GetAmplitudeCanvas()), wnd.GetShownLines()[0]);
    EXPECT_EQ(wnd.GetCanvasLine(wnd.GetPhaseCanvas()), wnd.GetShownLines()[1]);
    EXPECT_EQ(wnd.GetCanvasLine(nullptr), nullptr);

    const QRect area = wnd.GetCanvasArea();
    wnd.resize(800, 500);
    // The canvases are laid out by an explicit call, as a window that isn't shown gets no resize
    // event yet.
    wnd.LayoutCanvases();
    const QRect grown = wnd.GetCanvasArea();
    ASSERT_NE(grown, area);
    const QRect upper = wnd.ViewRect(wnd.GetAmplitudeCanvas());
    const QRect lower = wnd.ViewRect(wnd.GetPhaseCanvas());
    EXPECT_EQ(upper.top(), grown.top());
    EXPECT_EQ(upper.width(), grown.width());
    EXPECT_EQ(lower.top(), upper.top() + upper.height());
    EXPECT_EQ(lower.bottom(), grown.bottom());

    // The waterfall shows the line of the current record.
    params->ViewParams.ViewType = 4;
    ASSERT_TRUE(wnd.CreateCanvases());
    EXPECT_EQ(wnd.GetAmplitudeCanvas(), nullptr);
    EXPECT_EQ(wnd.GetPhaseCanvas(), nullptr);
    EXPECT_EQ(wnd.GetCanvasLine(wnd.GetWaterfallCanvas()), wnd.GetShownLines()[1]);

    // Stacked: one canvas per shown line, paired by index only while the
    // lists are equally long.
    params->ViewParams.ViewType = 6;
    ASSERT_TRUE(wnd.CreateCanvases());
    ASSERT_EQ(wnd.GetStackedCanvases().size(), 3u);
    EXPECT_EQ(wnd.GetExistingCanvases().size(), 3u);
    EXPECT_EQ(wnd.GetCanvasLine(wnd.GetStackedCanvases()[2]), wnd.GetShownLines()[2]);
    // Two lines now face three canvases, so index 0 isn't paired either: after such a change the
    // canvases have to be rebuilt.
    wnd.MakeLines(2);
    EXPECT_EQ(wnd.GetCanvasLine(wnd.GetStackedCanvases()[0]), nullptr);

    // Mode 5 has no canvas at all.
    params->ViewParams.ViewType = 5;
    ASSERT_TRUE(wnd.CreateCanvases());
    EXPECT_TRUE(wnd.GetExistingCanvases().empty());
}

TEST(GraphWndDyn, RebuiltCanvasesDropTheContextReference)
{
    auto params = NewParams(1);
    DynWnd wnd(params.get(), true);
    wnd.MakeLines(1);
    ASSERT_TRUE(wnd.CreateCanvases());
    wnd.Context().Set(QPoint(5, 6), wnd.GetAmplitudeCanvas(), nullptr);
    // CreateCanvases destroys the canvas that the context points at; a kept pointer would dangle.
    // The stored point is cleared along with it.
    ASSERT_TRUE(wnd.CreateCanvases());
    EXPECT_EQ(wnd.Context().Canvas(), nullptr);
    EXPECT_EQ(wnd.Context().Point(), QPoint());
}

TEST(GraphWndDyn, DrawToRestoresStackingAndReturnsTheCaption)
{
    auto params = NewParams(2);
    DynWnd wnd(params.get(), true);
    wnd.MakeLines(2);
    wnd.SetCaption(QStringLiteral("Fan / Orders"));
    ASSERT_TRUE(wnd.CreateCanvases());
    QImage picture(1200, 800, QImage::Format_ARGB32_Premultiplied);
    // Magenta marks pixels that nothing was painted on; the checks below look near two opposite
    // corners.
    picture.fill(Qt::magenta);
    QString caption;
    {
        QPainter painter(&picture);
        // DrawTo reports false here although it paints and fills the caption. The block ends the
        // painter before the pixels are read.
        EXPECT_FALSE(wnd.DrawTo(&painter, picture.rect(), &caption));
    }
    EXPECT_EQ(caption, QStringLiteral("Fan / Orders"));
    EXPECT_TRUE(wnd.IsStackedAllowed());
    // The whole target is covered by the window's picture.
    EXPECT_NE(picture.pixelColor(5, 5), QColor(Qt::magenta));
    EXPECT_NE(picture.pixelColor(1195, 795), QColor(Qt::magenta));
}

} // namespace
