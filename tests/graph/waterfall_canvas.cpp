// The two waterfall canvases drawn into their layers: spectra back to front,
// a spectrum outside the depth scale, "No Data", cancelling mid-drawing and the
// busy tick that copies the frame while the worker draws. With PVX_RENDER_DIR
// set the pictures are also written there as PNG files.
#include "SpecTestKit.h"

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
#include <thread>

namespace {

void Save(const QImage& image, const QString& name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

// Gives the colour in the form QImage::pixel returns, so the tests can compare for equality.
// Pixels blended with the background, as on a smoothed edge, do not match and are not counted.
QRgb Rgb(SchemeEntry entry) { return ColorFromRef(GetGraphColorScheme()->Color(entry)).rgba(); }

// A spectrum at a depth value; onRead runs each time its samples are asked for.
class DepthSpecLine : public FakeSpecLine
{
public:
    bool GetZValue(double& value) override
    {
        value = z;
        return true;
    }
    bool GetValues(std::vector<float>& values) override
    {
        // Runs before the samples are handed over and on the thread that draws. A hook can
        // therefore count, cancel or hold up the pass at a known spectrum, before that spectrum's
        // curve exists.
        if (onRead)
            onRead();
        return FakeSpecLine::GetValues(values);
    }
    double z = 0.0;
    std::function<void()> onRead;
};

// An order spectrum given as pairs of x position and height, with a depth value of its own. All
// answers come from plain fields, so a test can shape each panel directly.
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
    // Marks the spectrum that is drawn in the second signal colour.
    bool current = false;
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
        // Sized once, before the canvas receives pointers to the elements. Growing the vector
        // later would move them and leave m_spectra pointing at freed memory.
        lines.resize(8);
        for (size_t i = 0; i < lines.size(); ++i) {
            // 401 samples fit the x scale of 0 to 400, one per unit. The second argument cycles
            // through 4, 5 and 6, so neighbouring spectra differ.
            lines[i].samples = PeakSamples(401, 4.0F + float(i % 3));
            lines[i].z = double(i);
            lines[i].current = i == 2;
        }
        canvas = std::make_unique<CGraphSpecWaterfall>(&wnd);
        canvas->m_xScale = &x;
        canvas->m_yScale = &y;
        canvas->m_depthScale = &depth;
        canvas->m_view = &view;
        canvas->m_dataObject = &cursor;
        // The canvas watches this flag while it draws, which lets a test stop a pass from inside
        // an onRead hook.
        canvas->SetCancelFlag(&cancel);
        cursor.m_owner = &wnd;
        for (DepthSpecLine& line : lines)
            canvas->m_spectra.push_back(&line);
        canvas->Resize(720, 480);
    }
    // Draws the frame, then the data layer, and returns the latter. The redraw runs even when the
    // frame failed, so a caller who cares has to pass frameOk.
    QImage Render(bool* frameOk = nullptr)
    {
        const bool ok = canvas->RenderFrame();
        if (frameOk)
            *frameOk = ok;
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }

    SpecWnd wnd;
    GraphView view;
    CScale x{0.0, 400.0};
    CScale y{0.0, 10.0};
    CScale depth{0.0, 7.0};
    std::vector<DepthSpecLine> lines;
    CCursorDynamic cursor;
    std::atomic<int32_t> cancel{0};
    // Declared last and so destroyed first, while the window, scales, spectra and cursor it points
    // to still exist. Keep it below them.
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
    // Panels are stored front to back: index 0 belongs to the spectrum at depth 0, the last one to
    // depth 7, although drawing goes the other way.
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
    // Each comparison adds 1 for a match and 0 otherwise. The limits below are low bounds, so a
    // small shift in layout does not fail the test.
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
    // Far beyond the depth scale of 0 to 7. The zero count shows that the samples are not even
    // asked for, while the panel count stays at 8 because the skipped spectrum keeps its place.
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
    // Read without a RedrawData call: with nothing to draw, RenderFrame itself fills the data
    // layer. The text is looked for around the middle of the 720 x 480 picture, and the top 150
    // rows must stay blank, so no axes are drawn either.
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
    // Counters stand in for the real timer. One start and one stop show that a cancelled pass ends
    // its timer just as a finished one does.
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
    // Two latches fix the moment of the copy. The worker opens the first while reading spectrum 3
    // and then waits on the second, so 7 to 4 are drawn and 3 to 0 are not when the tick runs. A
    // latch may not be counted below zero, so spectrum 3 must be read once per pass.
    std::latch halfway(1);
    std::latch copied(1);
    r.lines[3].onRead = [&] {
        halfway.count_down();
        copied.wait();
    };
    // Empty hooks, since no event loop runs here. The tick is sent by hand below, at the moment
    // the test has chosen.
    r.canvas->SetBusyTimerHooks([](int, int) {}, [](int) {});
    bool ok = false;
    // The worker writes ok and this thread reads it after the join, so a plain bool is enough.
    std::thread worker([&] { ok = r.canvas->RenderFrame(); });
    halfway.wait();
    r.canvas->OnTimer(IGraph::kBusyTimerId);
    const QImage during = r.canvas->GetDataLayer();
    // Has to come before the join: the worker is still waiting inside its read and could not end
    // otherwise.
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
    // Looks at a square of 55 x 55 pixels in the front panel's lower left corner. Counting the
    // signal colour alone keeps grid, axes and busy text out of the result.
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
        // The first and last bars vary with the index: spectrum 0 has heights 6, 3, 1.5 and 4,
        // spectrum 1 has 7, 3, 1.5 and 3.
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
    // The current spectrum is number 0, at the front, so its colour is searched for inside the
    // front panel's rectangle.
    const PixelRect front = canvas.GetPanels().front().rect;
    int secondInk = 0;
    for (int yy = front.top; yy <= front.bottom; ++yy)
        for (int xx = front.left; xx <= front.right; ++xx)
            secondInk += image.pixel(xx, yy) == second;
    EXPECT_GT(secondInk, 100);

    // An empty list counts as a complete frame and returns true. With a spectrum present but no x
    // scale there is nothing to place it by, and the result is false.
    canvas.m_spectra.clear();
    EXPECT_TRUE(canvas.RenderFrame());
    canvas.m_spectra.push_back(&lines[0]);
    canvas.m_xScale = nullptr;
    EXPECT_FALSE(canvas.RenderFrame());
}

} // namespace
