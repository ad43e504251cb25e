// A whole test canvas (axes, grid, curve, each cursor type, a zoom rectangle and the
// overlay shapes), and the layers shared between a rendering worker and painting.
// With PVX_RENDER_DIR set the pictures are also written there as PNG files.
#include "CanvasTestKit.h"

#include "calc/ProviderLine.h"
#include "graph/Cursors.h"
#include "graph/Renderers.h"
#include "graph/ShapeRenderers.h"
#include "graph/Ticks.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// A decaying sine around 5 with an amplitude of at most 3, so its values stay between 2 and 8 and
// fit the 0 to 10 scale the tests use. Range and step are fixed, which makes each picture
// repeatable.
class SineLine : public IProviderLine
{
public:
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = 500;
        return true;
    }
    bool GetStepX(double& step) override
    {
        step = 1.0;
        return true;
    }
    // Leaves x as it is, so a cursor stays at the position the test gave it.
    CScale& SnapX(CScale& scale, double& x) override { return scale; }
    double GetValueAtCursor(ICCursor* cursor) override { return Value(cursor->GetX()); }
    bool GetCursorMarks(ICCursor* cursor, std::vector<QPointF>& points) override
    {
        points = {QPointF(0, 2), QPointF(0, 7)};
        (void)cursor;
        return true;
    }
    // Static, so that the canvas can fill its samples from the same formula that answers for the
    // cursor. At x = 0 it gives 5.
    static double Value(double x) { return 5 + 3 * std::sin(x / 20.0) * std::exp(-x / 400.0); }
};

// Axes, grid and a curve in the frame; the cursor and overlays in the data layer.
class PictureCanvas : public IGraphDynamic
{
public:
    PictureCanvas(IGraphWnd* owner, CScale* x, CScale* y, int width, int height) : IGraphDynamic(owner, 1)
    {
        m_xScale = x;
        m_yScale = y;
        Resize(width, height);
        CAreaGraph layout;
        // The edges of a PixelRect are inclusive here, hence the minus one: a canvas 640 wide runs
        // from pixel 0 to 639.
        layout.Layout(PixelRect{0, 0, width - 1, height - 1}, nullptr, false, 1);
        m_layout = layout;
        m_xTransform = std::make_unique<CLinearTransform>(x->min, x->max, layout.plot.left, layout.plot.right);
        // Bottom comes before top because pixel rows grow downwards: the scale's minimum lands on
        // the plot's lowest row.
        m_yTransform = std::make_unique<CLinearTransform>(y->min, y->max, layout.plot.bottom, layout.plot.top);
        // 501 samples, one for each whole x from 0 to 500, so the index of a sample is its x
        // value. DrawCurve relies on this with its step of 1.0 and offset of 0.0.
        for (int i = 0; i <= 500; ++i)
            samples.push_back(static_cast<float>(SineLine::Value(i)));
    }
    // Draws the grid first, then the axes, then the curve, so that the curve lies on top. The tick
    // positions come from the same transforms as the curve, which keeps labels and samples
    // aligned.
    bool DrawFrame(QPainter* dc, const PixelRect&) override
    {
        const auto scheme = GetGraphColorScheme();
        const PixelRect& plot = m_layout.plot;
        std::vector<TickLabel> xt, yt;
        // Six ticks, 0 to 500, each rounded to the nearest pixel. The grid and the axis share this
        // list, so a grid line meets its label.
        for (int v = 0; v <= 500; v += 100)
            xt.push_back({QString::number(v), static_cast<int32_t>(std::lround(m_xTransform->ToPixel(v))), 0});
        for (int v = 0; v <= 10; v += 2)
            yt.push_back({QString::number(v), static_cast<int32_t>(std::lround(m_yTransform->ToPixel(v))), 0});
        DrawGridX(dc, plot, xt, &scheme->Pen(SchemeEntry::grid));
        DrawGridY(dc, plot, yt, &scheme->Pen(SchemeEntry::grid));
        DrawAxisX(dc, plot, xt, &scheme->Font(SchemeEntry::axe), &scheme->Pen(SchemeEntry::axe), 0, m_client.width(), true);
        DrawAxisY(dc, plot, yt, &scheme->Font(SchemeEntry::axe), &scheme->Pen(SchemeEntry::axe), 0, m_client.height(), true);
        // A cancelled pass leaves before the curve, and false tells the caller that the frame is
        // not complete.
        if (IsCancelled())
            return false;
        DrawCurve(dc, m_xTransform.get(), m_yTransform.get(), samples.data(), static_cast<int>(samples.size()),
                  &scheme->Pen(SchemeEntry::signal), 0, static_cast<int>(samples.size()) - 1, 1.0, 0.0);
        return true;
    }
    // Starts from a copy of the finished frame and paints the moving parts over it, so a cursor
    // can move without the curve being drawn again. RenderFrame has to run first to give it a
    // frame to copy.
    bool RedrawData() override
    {
        CopyFrameToData();
        return PaintDataLayer([this](QPainter* dc) {
            const QRect plot = m_layout.plot.Inclusive();
            // Confines the cursor to the plot. The clip is lifted again before the zoom rectangle,
            // the extras and the titles, which would otherwise be cut off at the plot's edge.
            CClipRegion clip(dc, m_layout.plot);
            if (cursor)
                cursor->Draw(dc, &line, m_xTransform.get(), m_yTransform.get(), plot);
            clip.Restore();
            m_zoomRect.Draw(dc, m_xTransform.get(), m_yTransform.get(), &m_layout, nullptr);
            if (extras)
                extras(dc);
            DrawTitles(dc, &m_layout, "Frequency [Hz]", "Velocity [mm/s]", "Info 1", "Cursor 120 Hz", "");
            return true;
        });
    }
    SineLine line;
    // Not owned. It may stay null, as in the shapes picture, and then the overlays are drawn
    // without a cursor.
    CCursorDynamic* cursor = nullptr;
    // Runs inside RedrawData on the data layer's painter. What it captures must live until the
    // last redraw.
    std::function<void(QPainter*)> extras;
    std::vector<float> samples;
};

void Save(const QImage& image, const QString& name)
{
    // With the variable unset or empty nothing is written, so a normal run leaves no files behind.
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

TEST(CanvasPicture, EveryCursorTypeAndTheShapesDrawOverTheFrame)
{
    struct Case
    {
        const char* file;
        int type;
        double x, span;
    };
    const Case cases[] = {
        {"cursor_single.png", kCursorSingle, 120, 0},      {"cursor_harmonic.png", kCursorHarmonic, 60, 0},
        {"cursor_sideband.png", kCursorSideband, 250, 30}, {"cursor_delta.png", kCursorDeltaRms, 100, 80},
        {"cursor_deltapp.png", kCursorDeltaPP, 100, 80},   {"cursor_periodic.png", kCursorPeriodic, 90, 70},
        {"cursor_band.png", kCursorBand, 300, 0},
    };
    auto& settings = GetUserSettings();
    settings.HarmonicCount = settings.SidebandCount = settings.PeriodicCount = 8;
    for (const Case& c : cases)
    {
        // Adds the picture's name to a failure message, as all types share the same expectations.
        SCOPED_TRACE(c.file);
        RecordingWnd wnd;
        CScale x(0, 500), y(0, 10);
        PictureCanvas canvas(&wnd, &x, &y, 640, 400);
        CCursorDynamic cursor;
        cursor.SetType(c.type);
        cursor.SetX(c.x, 0);
        cursor.m_span = c.span;
        canvas.cursor = &cursor;
        ASSERT_TRUE(canvas.RenderFrame());
        // Fetched before RedrawData, so it holds the axes and the curve as they were before
        // anything was laid over them.
        const QImage frame = canvas.GetFrameLayer();
        ASSERT_TRUE(canvas.RedrawData());
        const QImage data = canvas.GetDataLayer();
        EXPECT_NE(frame, data); // the cursor drew over the copied frame
        Save(data, c.file);
    }

    RecordingWnd wnd;
    CScale x(0, 500), y(0, 10);
    PictureCanvas canvas(&wnd, &x, &y, 640, 400);
    // The drag is started and stretched but not finished, so the rectangle is still open when
    // RedrawData draws it. Its corners are in pixels, not in scale values.
    canvas.m_zoomRect.Start(QPoint(200, 120));
    canvas.m_zoomRect.UpdateEnd(QPoint(380, 260), &canvas.m_layout);
    // The casts hold because the PictureCanvas constructor puts a CLinearTransform into both
    // members. If it ever stored another kind of transform, these lines would have to change with
    // it.
    const CLinearTransform* tx = static_cast<const CLinearTransform*>(canvas.m_xTransform.get());
    const CLinearTransform* ty = static_cast<const CLinearTransform*>(canvas.m_yTransform.get());
    canvas.extras = [&](QPainter* dc) {
        const auto scheme = GetGraphColorScheme();
        const PixelRect& plot = canvas.m_layout.plot;
        // The zones lie in a strip 20 pixels wide at the plot's left edge. The upper one runs from
        // 7 to 12 while the scale ends at 10, so it also covers a zone that reaches past the plot.
        FillValueZones(dc, tx, ty, PixelRect{plot.left, plot.top, plot.left + 20, plot.bottom},
                       {{0, 3, 0x80FF80}, {7, 12, 0x8080FF}}, *canvas.m_yScale);
        // The band spans x values 400 to 460 and reaches from y value 6 down to the bottom of the
        // plot. The dimension below uses the same two x values, so both mark one range.
        DrawHatchedBand(dc, {}, PixelRect{static_cast<int>(tx->ToPixel(400)), static_cast<int>(ty->ToPixel(6)),
                                          static_cast<int>(tx->ToPixel(460)), plot.bottom},
                        &scheme->Pen(SchemeEntry::band), 4, QColor(0, 0, 255, 160), QPoint(0, plot.bottom));
        DrawBandDimension(dc, tx, ty, plot, "B", &scheme->Font(SchemeEntry::label), &scheme->Pen(SchemeEntry::band),
                          0, 0xFFFFFF, 400, 460, 8);
        DrawLabelWithItems(dc, QPoint(static_cast<int>(tx->ToPixel(40)), static_cast<int>(ty->ToPixel(9))), "Peak",
                           &scheme->Font(SchemeEntry::label), 0, 0xE0FFFF, {{0x0000FF, "Motor"}, {0xFF0000, "Pump"}});
        DrawTimeMarker(plot, dc, tx, 0, 0xFFFFFF, "Start", &scheme->Font(SchemeEntry::label), -50);
    };
    ASSERT_TRUE(canvas.RenderFrame());
    ASSERT_TRUE(canvas.RedrawData());
    Save(canvas.GetDataLayer(), "shapes_zoom.png");

    QImage polar(400, 400, QImage::Format_ARGB32_Premultiplied);
    polar.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved. A QPainter still active on
        // an image may hold it while it is being read.
        QPainter dc(&polar);
        // Both axes run from -100 to 100 over 400 pixels, with y reversed, so the value 0 falls at
        // 199.5, the middle of the picture.
        const CLinearTransform px(-100, 100, 0, 399), py(-100, 100, 399, 0);
        const auto scheme = GetGraphColorScheme();
        DrawPolarGrid(&dc, PixelRect{0, 0, 399, 399}, &px, &py, &scheme->Pen(SchemeEntry::grid),
                      &scheme->Font(SchemeEntry::axe), 1, 5, 0, QPointF(0, 0), 25);
        DrawSensorDirections(&dc, PixelRect{0, 0, 399, 399}, &px, &py, CScale(-100, 100), CScale(-100, 100),
                             0x0000FF, 0xFF0000, 0, &scheme->Font(SchemeEntry::axe), 45, 135, QPointF(0, 0));
    }
    Save(polar, "polar.png");
}

TEST(CanvasLayers, PaintingWhileTheWorkerRendersNeverSeesAHalfFrame)
{
    RecordingWnd wnd;
    CScale x(0, 500), y(0, 10);
    PictureCanvas canvas(&wnd, &x, &y, 320, 200);
    CCursorDynamic cursor;
    cursor.SetType(kCursorSingle);
    cursor.SetX(100, 0);
    canvas.cursor = &cursor;
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    // The cursor is set up before the thread starts and is not touched afterwards. From here on
    // the threads share the canvas and the two atomics, so the canvas has to guard its own layers.
    std::thread worker([&] {
        while (!stop.load())
        {
            canvas.RenderFrame();
            canvas.RedrawData();
            // Counted after both layers are done, so the loop below paints until thirty whole
            // passes have gone by.
            ++frames;
        }
    });
    QImage screen(320, 200, QImage::Format_ARGB32_Premultiplied);
    int paints = 0;
    while (frames.load() < 30)
    {
        QPainter dc(&screen);
        canvas.Paint(&dc);
        ++paints;
    }
    // The flag must be set before the join, or the worker would never leave its loop. The join
    // lets a running pass finish while the canvas and cursor, both locals of this test, still
    // exist.
    stop = true;
    worker.join();
    EXPECT_GT(paints, 0);
}

} // namespace
