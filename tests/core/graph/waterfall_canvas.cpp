// The two waterfall canvases drawn into their layers: spectra back to front,
// a spectrum outside the depth scale, "No Data", cancelling mid-drawing and the
// busy tick that copies the frame while the worker draws. With PVX_RENDER_DIR
// set the pictures are also written there as PNG files.
#include "PixelTestKit.h"
#include "SpecTestKit.h"

#include "graph/MovableBand.h"
#include "graph/WaterfallCanvas.h"
#include "model/GraphView.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>

namespace {

using pixelkit::Save;
using pixelkit::Rgb;

// A spectrum at a depth value; onRead runs each time its samples are asked for.
// With a shared current index, making one current unmakes the others (as a
// record buffer does).
class DepthSpecLine : public FakeSpecLine
{
public:
    bool MakeCurrent() override
    {
        FakeSpecLine::MakeCurrent();
        if (shared)
            *shared = index;
        return true;
    }
    bool IsCurrentRecord() override { return shared ? *shared == index : current; }
    void GetInfoText(QString& text) override { text = QStringLiteral("Record %1").arg(index); }
    void GetUnitTextX(QString& text) override { text = xUnit; }
    QString xUnit = QStringLiteral("Hz");
    int* shared = nullptr;
    int index = 0;
    bool GetZValue(double& value) override
    {
        value = z;
        return true;
    }
    bool GetValues(std::vector<float>& values) override
    {
        if (onRead)
            onRead();
        return FakeSpecLine::GetValues(values);
    }
    double z = 0.0;
    std::function<void()> onRead;
};

class DepthOrderLine : public IProviderOrdALine
{
public:
    bool GetOrderPoints(std::vector<std::pair<float, float>>& out) override
    {
        out = points;
        return true;
    }
    bool GetZValue(double& value) override
    {
        value = z;
        return true;
    }
    bool IsCurrentRecord() override { return current; }
    void GetUnitTextX(QString& text) override { text = QStringLiteral("x Ord"); }
    void GetUnitTextY(QString& text) override { text = QStringLiteral("mm/s (RMS)"); }
    std::vector<std::pair<float, float>> points;
    double z = 0.0;
    bool current = false;
};

// A spectrum window as the waterfall asks it: its kind, view and overlays.
class WaterfallWnd : public SpecWnd
{
public:
    int GetGraphWndKind() override { return kind; }
    GraphView* GetGraphView() override { return view; }
    void Rebuild() override { ++rebuilds; }
    int kind = kGraphWndSpec;
    GraphView* view = nullptr;
    int rebuilds = 0;
};

// Eight spectra of 401 lines over depth 0..7, 720 x 480 pixels.
struct SpecWaterfallRig
{
    SpecWaterfallRig()
    {
        view.Grid = 4;
        view.SpecAxeTypeX = 1;
        view.SpecAxeTypeY = 1;
        view.WaterfallAngle = 35.0;
        view.WaterfallOverlap = 80.0;
        lines.resize(8);
        for (size_t i = 0; i < lines.size(); ++i) {
            lines[i].samples = PeakSamples(401, 4.0F + float(i % 3));
            lines[i].z = double(i);
            lines[i].current = i == 2;
        }
        wnd.view = &view;
        canvas = std::make_unique<CGraphSpecWaterfall>(&wnd);
        canvas->m_xScale = &x;
        canvas->m_yScale = &y;
        canvas->m_depthScale = &depth;
        canvas->m_view = &view;
        canvas->m_dataObject = &cursor;
        canvas->SetCancelFlag(&cancel);
        cursor.m_owner = &wnd;
        for (DepthSpecLine& line : lines)
            canvas->m_spectra.push_back(&line);
        canvas->Resize(720, 480);
    }
    QImage Render(bool* frameOk = nullptr)
    {
        const bool ok = canvas->RenderFrame();
        if (frameOk)
            *frameOk = ok;
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }

    WaterfallWnd wnd;
    GraphView view;
    CScale x{0.0, 400.0};
    CScale y{0.0, 10.0};
    CScale depth{0.0, 7.0};
    std::vector<DepthSpecLine> lines;
    CCursorDynamic cursor;
    std::atomic<int32_t> cancel{0};
    std::unique_ptr<CGraphSpecWaterfall> canvas;
};

TEST(SpecWaterfall, DrawsEverySpectrumBackToFront)
{
    SpecWaterfallRig r;
    r.cursor.SetType(kCursorSingle);
    r.cursor.SetX(200.0, 0);
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("waterfall_spec.png"));
    const auto& panels = r.canvas->GetPanels();
    ASSERT_EQ(panels.size(), 8u);
    // Front panel at the plot's bottom left, the back one at its top right.
    EXPECT_EQ(panels.front().rect.left, r.canvas->m_layout.plot.left);
    EXPECT_EQ(panels.back().rect.right, r.canvas->m_layout.plot.right);
    EXPECT_EQ(panels.back().rect.top, r.canvas->m_layout.plot.top);
    // The front peak is drawn in the signal colour, the current one in the second.
    const QRgb signal = Rgb(SchemeEntry::signal);
    const QRgb second = Rgb(SchemeEntry::signalSecond);
    int signalInk = 0;
    int secondInk = 0;
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx) {
            signalInk += image.pixel(xx, yy) == signal;
            secondInk += image.pixel(xx, yy) == second;
        }
    EXPECT_GT(signalInk, 200);
    EXPECT_GT(secondInk, 50);
    EXPECT_FALSE(r.canvas->IsBusyTimerRunning());
}

TEST(SpecWaterfall, SpectrumOutsideTheDepthScaleIsNotDrawn)
{
    SpecWaterfallRig r;
    for (DepthSpecLine& line : r.lines)
        line.current = false;
    int reads = 0;
    r.lines[5].z = 99.0;
    r.lines[5].onRead = [&reads] { ++reads; };
    bool ok = false;
    r.Render(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(r.canvas->GetPanels().size(), 8u);
}

TEST(SpecWaterfall, WithoutSpectraShowsNoData)
{
    SpecWaterfallRig r;
    r.canvas->m_spectra.clear();
    EXPECT_TRUE(r.canvas->RenderFrame());
    const QImage data = r.canvas->GetDataLayer();
    EXPECT_GT(InkIn(data, QRect(320, 220, 80, 30)), 20);
    EXPECT_EQ(InkIn(data, QRect(0, 0, 720, 150)), 0);
}

TEST(SpecWaterfall, CancelMidDrawingStopsAfterThatSpectrum)
{
    SpecWaterfallRig r;
    std::vector<int> order;
    for (size_t i = 0; i < r.lines.size(); ++i)
        r.lines[i].onRead = [&order, &r, i] {
            order.push_back(int(i));
            if (i == 5)
                r.cancel = 1;
        };
    int starts = 0;
    int stops = 0;
    r.canvas->SetBusyTimerHooks([&starts](int, int) { ++starts; }, [&stops](int) { ++stops; });
    EXPECT_FALSE(r.canvas->RenderFrame());
    // Back to front: 7, 6, 5, then the flag is seen.
    EXPECT_EQ(order, (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(r.canvas->IsBusyTimerRunning());
}

TEST(SpecWaterfall, TickCopiesTheFrameWhileTheWorkerDraws)
{
    SpecWaterfallRig r;
    r.wnd.workerState = 4; // a pass is running
    std::latch halfway(1);
    std::latch copied(1);
    r.lines[3].onRead = [&] {
        halfway.count_down();
        copied.wait();
    };
    r.canvas->SetBusyTimerHooks([](int, int) {}, [](int) {});
    bool ok = false;
    std::thread worker([&] { ok = r.canvas->RenderFrame(); });
    halfway.wait();
    r.canvas->OnTimer(IGraph::kBusyTimerId);
    const QImage during = r.canvas->GetDataLayer();
    copied.count_down();
    worker.join();
    EXPECT_TRUE(ok);
    Save(during, QStringLiteral("waterfall_spec_drawing.png"));
    // The back spectra are already there, the front panel still empty.
    const PixelRect back = r.canvas->GetPanels().back().rect;
    const PixelRect front = r.canvas->GetPanels().front().rect;
    EXPECT_GT(InkIn(during, QRect(back.left + 5, back.top, back.right - back.left - 10, 40)), 0);
    const QRgb signal = Rgb(SchemeEntry::signal);
    int frontInk = 0;
    for (int yy = front.bottom - 60; yy < front.bottom - 5; ++yy)
        for (int xx = front.left + 5; xx < front.left + 60; ++xx)
            frontInk += during.pixel(xx, yy) == signal;
    EXPECT_EQ(frontInk, 0);
}

TEST(OrdAWaterfall, BarsInEveryPanel)
{
    SpecWnd wnd;
    GraphView view;
    view.Grid = 4;
    view.WaterfallAngle = 40.0;
    view.WaterfallOverlap = 75.0;
    CScale x(0.0, 10.0);
    CScale y(0.0, 10.0);
    CScale depth(0.0, 5.0);
    std::vector<DepthOrderLine> lines(6);
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].points = {{1.0f, 6.0f + float(i % 2)}, {2.0f, 3.0f}, {3.0f, 1.5f}, {5.5f, 4.0f - float(i % 3)}};
        lines[i].z = double(i);
        lines[i].current = i == 0;
    }
    CGraphOrdAWaterfall canvas(&wnd);
    canvas.m_xScale = &x;
    canvas.m_yScale = &y;
    canvas.m_depthScale = &depth;
    canvas.m_view = &view;
    for (DepthOrderLine& line : lines)
        canvas.m_spectra.push_back(&line);
    canvas.Resize(720, 480);
    ASSERT_TRUE(canvas.RenderFrame());
    canvas.RedrawData();
    const QImage image = canvas.GetDataLayer();
    Save(image, QStringLiteral("waterfall_orda.png"));
    const QRgb second = Rgb(SchemeEntry::signalSecond);
    const PixelRect front = canvas.GetPanels().front().rect;
    int secondInk = 0;
    for (int yy = front.top; yy <= front.bottom; ++yy)
        for (int xx = front.left; xx <= front.right; ++xx)
            secondInk += image.pixel(xx, yy) == second;
    EXPECT_GT(secondInk, 100);

    canvas.m_spectra.clear();
    EXPECT_TRUE(canvas.RenderFrame());
    canvas.m_spectra.push_back(&lines[0]);
    canvas.m_xScale = nullptr;
    EXPECT_FALSE(canvas.RenderFrame());
}


// The rig with lines that know which one is current, as a record buffer does.
struct InputRig : SpecWaterfallRig
{
    InputRig()
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            lines[i].shared = &currentIndex;
            lines[i].index = int(i);
        }
        Render();
        wnd.stages.clear();
    }
    const CWaterfallCore::Panel& Panel(size_t i) const { return canvas->GetPanels()[i]; }
    QPoint PanelPoint(size_t i, double x, double y) const
    {
        return QPoint(int(Panel(i).x->ToPixel(x)), int(Panel(i).y->ToPixel(y)));
    }
    int LastStage() const { return wnd.stages.empty() ? 1 : wnd.stages.back(); }
    int currentIndex = 2;
};

int CountIn(const QImage& image, const QRect& rect, QRgb colour)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int yy = r.top(); yy <= r.bottom(); ++yy)
        for (int xx = r.left(); xx <= r.right(); ++xx)
            n += image.pixel(xx, yy) == colour;
    return n;
}

TEST(WaterfallInput, DepthMarkersShowNearThePointerWithTheAxisEnds)
{
    InputRig r;
    const auto& markers = r.canvas->GetDepthMarkers();
    ASSERT_EQ(markers.size(), 8u);
    const QPoint anchor = markers[4]->GetAnchor();
    EXPECT_EQ(anchor, QPoint(r.Panel(4).rect.right, r.Panel(4).rect.bottom));
    const QRect textBox(anchor.x() - 70, anchor.y() - 22, 66, 19);
    const QImage before = r.canvas->GetDataLayer();

    r.canvas->OnMouseMove(0, anchor.x() + 3, anchor.y() + 4);
    std::vector<bool> shown;
    for (const auto& m : markers)
        shown.push_back(m->IsShown());
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, true, false, false, true}));
    EXPECT_EQ(r.LastStage(), 6);
    r.canvas->RedrawExtra();
    const QImage after = r.canvas->GetDataLayer();
    Save(after, QStringLiteral("waterfall_marker.png"));
    int changed = 0;
    for (int yy = textBox.top(); yy <= textBox.bottom(); ++yy)
        for (int xx = textBox.left(); xx <= textBox.right(); ++xx)
            changed += after.pixel(xx, yy) != before.pixel(xx, yy);
    EXPECT_GT(changed, 40); // the record's text left of and above its marker

    // Away from every marker: all hidden again, and the change is drawn.
    r.wnd.stages.clear();
    r.canvas->OnMouseMove(0, r.canvas->m_layout.plot.left + 100, r.canvas->m_layout.plot.top + 20);
    for (const auto& m : markers)
        EXPECT_FALSE(m->IsShown());
    EXPECT_EQ(r.LastStage(), 6);
    // Nothing shown before or now: no request.
    r.wnd.stages.clear();
    r.canvas->OnMouseMove(0, r.canvas->m_layout.plot.left + 101, r.canvas->m_layout.plot.top + 20);
    EXPECT_TRUE(r.wnd.stages.empty());
}

TEST(WaterfallInput, ClickOnAShownMarkerMakesItsSpectrumCurrent)
{
    InputRig r;
    const auto& markers = r.canvas->GetDepthMarkers();
    const QPoint five = markers[5]->GetAnchor();
    // Not shown yet: the press is no marker click.
    r.canvas->OnLButtonDown(0, five.x(), five.y());
    r.canvas->OnLButtonUp(0, five.x(), five.y());
    EXPECT_EQ(r.currentIndex, 2);
    EXPECT_EQ(r.wnd.rebuilds, 0);

    r.canvas->OnMouseMove(0, five.x(), five.y());
    r.wnd.stages.clear();
    r.canvas->OnLButtonDown(0, five.x() - 2, five.y() + 1);
    EXPECT_EQ(r.currentIndex, 5);
    EXPECT_EQ(r.wnd.rebuilds, 1);
    EXPECT_EQ(r.LastStage(), 5);
    r.canvas->OnLButtonUp(0, five.x(), five.y());

    // The marker of the current spectrum changes nothing.
    r.canvas->OnMouseMove(0, five.x(), five.y());
    r.canvas->OnLButtonDown(0, five.x(), five.y());
    EXPECT_EQ(r.wnd.rebuilds, 1);
}

TEST(WaterfallInput, OverlaysComeOnlyFromTheOwnKindOfWindow)
{
    struct Case
    {
        int kind;
        bool current;
        size_t expected; // the window's band and the angle handle
    };
    const Case cases[] = {
        {kGraphWndSpec, true, 2},
        {kGraphWndOther, true, 0},
        {kGraphWndOrdA, true, 0},
        {kGraphWndSpec, false, 0},
    };
    for (const Case& c : cases) {
        InputRig r;
        BandMovable band(10, 20, kCursorSizeHor);
        r.wnd.overlays = {&band};
        r.wnd.kind = c.kind;
        if (!c.current)
            r.currentIndex = -1;
        std::vector<IMovable*> movables;
        r.canvas->GetMovables(&movables);
        ASSERT_EQ(movables.size(), c.expected) << c.kind << " " << c.current;
        if (c.expected) {
            EXPECT_EQ(movables.back(), r.canvas->GetAngleHandle());
        }
    }
}

TEST(WaterfallInput, DraggingTheAngleHandleChangesTheViewAndRedrawsTheFrame)
{
    InputRig r;
    const QPoint handle = r.canvas->GetDepthEnd();
    r.canvas->OnMouseMove(0, handle.x(), handle.y());
    ASSERT_NE(r.canvas->GetAngleHandle(), nullptr);
    EXPECT_TRUE(r.canvas->GetAngleHandle()->IsHot());
    EXPECT_EQ(r.LastStage(), 6);
    r.canvas->RedrawExtra();
    Save(r.canvas->GetDataLayer(), QStringLiteral("waterfall_handle_hot.png"));

    r.canvas->OnLButtonDown(0, handle.x(), handle.y());
    const QPoint to = handle + QPoint(-60, 40);
    r.canvas->OnMouseMove(kFlagLeftButton, to.x(), to.y());
    EXPECT_EQ(r.LastStage(), 6);
    EXPECT_NE(r.view.WaterfallAngle, 35.0);
    EXPECT_NE(r.view.WaterfallOverlap, 80.0);
    r.canvas->OnLButtonUp(0, to.x(), to.y());
    EXPECT_EQ(r.LastStage(), 4);
    EXPECT_FALSE(r.canvas->GetAngleHandle()->IsHot());
    // The next frame puts the depth axis where the handle was left.
    r.Render();
    EXPECT_LE(std::abs(r.canvas->GetDepthEnd().x() - to.x()), 2);
    EXPECT_LE(std::abs(r.canvas->GetDepthEnd().y() - to.y()), 2);
}

TEST(WaterfallInput, WheelZoomsOverTheFrontPanelAndItsAxes)
{
    struct Case
    {
        const char* where;
        bool x;
        bool y;
    };
    const Case cases[] = {{"front panel", true, true}, {"x strip", true, false}, {"y strip", false, true},
                          {"plot behind the front panel", false, false}};
    for (const Case& c : cases) {
        InputRig r;
        const PixelRect front = r.Panel(0).rect;
        const CAreaGraph& layout = r.canvas->m_layout;
        QPoint p;
        if (std::string(c.where) == "front panel")
            p = QPoint((front.left + front.right) / 2, (front.top + front.bottom) / 2);
        else if (std::string(c.where) == "x strip")
            p = QPoint((front.left + front.right) / 2, (layout.xStrip.top + layout.xStrip.bottom) / 2);
        else if (std::string(c.where) == "y strip")
            p = QPoint((layout.yStrip.left + layout.yStrip.right) / 2, (front.top + front.bottom) / 2);
        else
            p = QPoint(layout.plot.right - 5, layout.plot.top + 5);
        r.canvas->OnWheelZoom(0, 120, p.x(), p.y());
        EXPECT_EQ(r.x.max < 400.0, c.x) << c.where;
        EXPECT_EQ(r.y.max < 10.0, c.y) << c.where;
        // The scales start at 0 and keep it.
        EXPECT_EQ(r.x.min, 0.0) << c.where;
        EXPECT_EQ(r.y.min, 0.0) << c.where;
        EXPECT_EQ(r.LastStage(), c.x || c.y ? 4 : 1) << c.where;
        EXPECT_EQ(r.wnd.cancels, 1) << c.where;
    }
}

TEST(WaterfallInput, ZoomRectangleWorksThroughTheFrontPanel)
{
    InputRig r;
    const QPoint a = r.PanelPoint(0, 100.0, 8.0);
    const QPoint b = r.PanelPoint(0, 300.0, 2.0);
    r.canvas->OnLButtonDown(0, a.x(), a.y());
    ASSERT_TRUE(r.canvas->m_zoomRect.IsSet());
    r.canvas->OnMouseMove(kFlagLeftButton, b.x(), b.y());
    EXPECT_EQ(r.LastStage(), 6);
    r.canvas->RedrawExtra();
    Save(r.canvas->GetDataLayer(), QStringLiteral("waterfall_zoom.png"));
    r.canvas->OnLButtonUp(0, b.x(), b.y());
    EXPECT_EQ(r.LastStage(), 3);
    EXPECT_NEAR(r.x.min, 100.0, 2.0);
    EXPECT_NEAR(r.x.max, 300.0, 2.0);
    EXPECT_NEAR(r.y.min, 2.0, 0.1);
    EXPECT_NEAR(r.y.max, 8.0, 0.1);
    EXPECT_FALSE(r.canvas->m_zoomRect.IsSet());

    // A press in the plot behind the front panel starts nothing.
    const CAreaGraph& layout = r.canvas->m_layout;
    r.canvas->OnLButtonDown(0, layout.plot.right - 5, layout.plot.top + 5);
    EXPECT_FALSE(r.canvas->m_zoomRect.IsSet());
    r.canvas->OnLButtonUp(0, layout.plot.right - 5, layout.plot.top + 5);

    // Too narrow a rectangle zooms nothing.
    const CScale before = r.x;
    r.canvas->OnLButtonDown(0, a.x(), a.y());
    r.canvas->OnMouseMove(kFlagLeftButton, a.x() + 100, a.y() + 5);
    r.canvas->OnLButtonUp(0, a.x() + 100, a.y() + 5);
    EXPECT_EQ(r.LastStage(), 5);
    EXPECT_EQ(r.x.min, before.min);
    EXPECT_EQ(r.x.max, before.max);
}

TEST(WaterfallInput, TheCursorRunsThroughEveryPanelAndMovesInTheCurrentOne)
{
    InputRig r;
    r.cursor.SetType(kCursorSingle);
    r.cursor.SetX(200.0, 0);
    r.Render();
    const QImage image = r.canvas->GetDataLayer();
    Save(image, QStringLiteral("waterfall_cursor.png"));
    const QRgb cursor = Rgb(SchemeEntry::cursor);
    // The back panel shows no cursor of its own, only the line through it.
    const auto& back = r.Panel(7);
    const int bx = int(back.x->ToPixel(200.0));
    EXPECT_GT(CountIn(image, QRect(bx - 4, back.rect.top, 9, back.rect.bottom - back.rect.top), cursor), 3);

    // Outside the X scale: no line across, and the back panel has no cursor ink.
    r.cursor.SetX(900.0, 0);
    r.Render();
    const QImage outside = r.canvas->GetDataLayer();
    EXPECT_EQ(CountIn(outside, QRect(bx - 4, back.rect.top, 9, back.rect.bottom - back.rect.top), cursor), 0);

    // A press in the current panel takes the cursor there; the release tells the bar.
    r.cursor.SetX(200.0, 0);
    r.Render();
    r.wnd.stages.clear();
    const QPoint p = r.PanelPoint(2, 120.0, 3.0);
    r.canvas->OnLButtonDown(0, p.x(), p.y());
    EXPECT_NEAR(r.cursor.GetX(), 120.0, 2.0);
    EXPECT_EQ(r.LastStage(), 5);
    const QPoint q = r.PanelPoint(2, 160.0, 3.0);
    r.canvas->OnMouseMove(kFlagLeftButton, q.x(), q.y());
    EXPECT_NEAR(r.cursor.GetX(), 160.0, 2.0);
    r.canvas->OnLButtonUp(0, q.x(), q.y());
    EXPECT_FALSE(r.cursor.IsHot());
    ASSERT_FALSE(r.wnd.cursorBarSenders.empty());
    EXPECT_EQ(r.wnd.cursorBarSenders.back(), &r.cursor);
    EXPECT_EQ(r.LastStage(), 5);
}

TEST(WaterfallInput, BandsAreDrawnInEveryPanel)
{
    InputRig r;
    r.view.Grid = 1;
    r.view.BandViewType = 2;
    FixedLevelBand band(r.view, 6.0, QStringLiteral("1x"));
    r.wnd.overlays = {&band.band};
    const QImage image = r.Render();
    Save(image, QStringLiteral("waterfall_band.png"));
    const QRgb colour = Rgb(SchemeEntry::band);
    const QPoint top = r.PanelPoint(7, 150.0, 6.0);
    // The left edge of the band in the back panel, above every nearer panel.
    EXPECT_GT(CountIn(image, QRect(top.x() - 1, top.y() + 1, 3, 20), colour), 12);
    r.wnd.overlays.clear();
    const QImage without = r.Render();
    EXPECT_EQ(CountIn(without, QRect(top.x() - 1, top.y() + 1, 3, 10), colour), 0);
}

} // namespace

namespace {

// A band of the waterfall hides nothing of the spectra behind its record: the
// back spectra's peaks inside the front record's band stay drawn, where an
// opaque band box would cover them.
TEST(SpecWaterfall, ABandHidesNoSpectrumBehindItsRecord)
{
    for (const int bandView : {2, 3}) {
        SCOPED_TRACE(bandView);
        InputRig r;
        r.view.Grid = 1;
        r.view.BandViewType = bandView;
        FixedLevelBand band(r.view, 8.0, QStringLiteral("Peak"));
        r.wnd.overlays = {&band.band};
        r.Render();
        const QImage frame = r.canvas->GetFrameLayer();
        Save(frame, QStringLiteral("waterfall_band_view%1.png").arg(bandView));
        // Inside the front record's band box, above its own curve (flat but
        // for its peak at 200) and right of that peak.
        const QPoint peak = r.PanelPoint(0, 200.0, 0.0);
        const QPoint boxTop = r.PanelPoint(0, 250.0, 8.0);
        const QRect inside(QPoint(peak.x() + 4, boxTop.y() + 3), QPoint(boxTop.x() - 3, peak.y() - 6));
        ASSERT_GT(inside.width(), 40);
        EXPECT_GT(CountIn(frame, inside, Rgb(SchemeEntry::signal)), 40) << "the back spectra's peaks";
        // The band itself still shows its box.
        EXPECT_GT(CountIn(frame, QRect(boxTop.x() - 1, boxTop.y(), 3, 30), Rgb(SchemeEntry::band)), 20);
    }
}

// The back wall's left edge is drawn from the depth end up to the plot's top,
// like the wall it bounds, not only up to the front panel's top.
TEST(SpecWaterfall, TheBackWallsLeftEdgeRunsUpToThePlotTop)
{
    SpecWaterfallRig r;
    r.view.Grid = 1;
    r.Render();
    const QImage frame = r.canvas->GetFrameLayer();
    const QPoint end = r.canvas->GetDepthEnd();
    const PixelRect plot = r.canvas->m_layout.plot;
    const int frontTop = r.canvas->GetPanels().front().rect.top;
    ASSERT_GT(frontTop - plot.top, 20);
    const QRect above(end.x(), plot.top + 1, 1, frontTop - plot.top - 2);
    EXPECT_EQ(CountIn(frame, above, Rgb(SchemeEntry::axe)), above.height());
}

// The frequency title "[Hz]" lies on the floor's corner under the depth axis:
// it hides no pixel of a spectrum, an axis or a grid line (it used to sit in
// the front panel's corner, over the spectra behind). Where the angle leaves
// no room there, it stays in the front panel's corner.
TEST(SpecWaterfall, TheFrequencyTitleHidesNoSpectrum)
{
    struct Case
    {
        const char* name;
        double angle;
        bool onTheFloor;
    };
    for (const Case& c : {Case{"35 degrees", 35.0, true}, Case{"straight up", 90.0, false}}) {
        SpecWaterfallRig rig;
        rig.view.WaterfallAngle = c.angle;
        for (DepthSpecLine& line : rig.lines)
            line.xUnit.clear();
        const QImage without = rig.Render();
        for (DepthSpecLine& line : rig.lines)
            line.xUnit = QStringLiteral("Hz");
        const QImage with = rig.Render();
        ASSERT_EQ(with.size(), without.size());
        const QRgb background = without.pixel(without.width() - 2, without.height() - 2);
        int changed = 0;
        int hidden = 0;
        QRect where;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++changed;
                    hidden += without.pixel(x, y) != background;
                    where |= QRect(x, y, 1, 1);
                }
        Save(with, c.onTheFloor ? QStringLiteral("waterfall_title_floor.png") : QStringLiteral("waterfall_title_front.png"));
        EXPECT_GT(changed, 10) << c.name << ": no title drawn";
        if (c.onTheFloor) {
            EXPECT_EQ(hidden, 0) << c.name << ": the title hides pixels of the drawing";
            EXPECT_GT(where.left(), with.width() / 2) << c.name;
            EXPECT_GT(where.top(), with.height() * 3 / 4) << c.name;
        }
    }
}

} // namespace
