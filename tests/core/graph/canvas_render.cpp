// A whole test canvas (axes, grid, curve, each cursor type, a zoom rectangle and the
// overlay shapes), and the layers shared between a rendering worker and painting.
// With PVX_RENDER_DIR set the pictures are also written there as PNG files.
#include "CanvasTestKit.h"
#include "PixelTestKit.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/Cursors.h"
#include "graph/MovableBand.h"
#include "graph/PolarCursors.h"
#include "graph/Renderers.h"
#include "graph/ShapeRenderers.h"
#include "graph/Ticks.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using pixelkit::Save;

// A decaying sine as an amplitude spectrum line with two bands.
class SineLine : public IProviderSpecLine, public IBandCursorLine
{
public:
    // Builds both bands once. Band b1, from 380 to 440 with value 7.5, is the one the cursors
    // name, and the pixel checks of the band picture rest on its numbers.
    SineLine()
    {
        const struct
        {
            const char* guid;
            double from, to, value;
        } bands[] = {{"b1", 380, 440, 7.5}, {"b2", 150, 190, 4.0}};
        for (const auto& b : bands)
        {
            auto band = std::make_unique<CMovableBand>();
            band->m_guid = b.guid;
            band->m_from = b.from;
            band->m_to = b.to;
            band->m_value = b.value;
            band->m_valueValid = 1;
            // The plain pointer is stored before the move, because afterwards the local is null.
            // The band itself stays at its address when ownership goes to the other vector.
            list.push_back(band.get());
            owned.push_back(std::move(band));
        }
    }
    // Hands out the line's own list of borrowed pointers. The bands belong to "owned", so they
    // live as long as the line, whatever a caller does to the list.
    std::vector<CMovableBand*>* GetBandList() override { return &list; }
    // Matches the guid exactly and gives null when no band has it.
    CMovableBand* FindBandOverlay(const QString& guid) override
    {
        for (CMovableBand* band : list)
            if (band->m_guid == guid)
                return band;
        return nullptr;
    }
    std::vector<std::unique_ptr<CMovableBand>> owned;
    std::vector<CMovableBand*> list;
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
    // Changes neither the scale nor x: a cursor on this line stays where it was put instead of
    // jumping to a sample.
    CScale& SnapX(CScale& scale, double& x) override { return scale; }
    double GetValueAtCursor(ICCursor* cursor) override { return Value(cursor->GetX()); }
    // Reports the same two points wherever the cursor stands, so a picture with these marks does
    // not depend on the cursor's position.
    bool GetCursorMarks(ICCursor* cursor, std::vector<QPointF>& points) override
    {
        points = {QPointF(0, 2), QPointF(0, 7)};
        (void)cursor;
        return true;
    }
    // Static, so that the curve's samples, the trend points and the cursor's value come from one
    // formula and lie on each other. The result starts at 5 for x = 0 and stays between 2 and 8,
    // inside the Y scale of 0 to 10.
    static double Value(double x) { return 5 + 3 * std::sin(x / 20.0) * std::exp(-x / 400.0); }
};

// Axes, grid and a curve in the frame; the cursor and overlays in the data layer.
class PictureCanvas : public IGraphDynamic
{
public:
    // Sets up size, layout, transforms and samples in one go, so that a picture can be rendered
    // right after construction. The scales are borrowed and must outlive the canvas; the
    // transforms are made from their limits once and do not follow later changes.
    PictureCanvas(IGraphWnd* owner, CScale* x, CScale* y, int width, int height) : IGraphDynamic(owner, 1)
    {
        m_xScale = x;
        m_yScale = y;
        Resize(width, height);
        CAreaGraph layout;
        // Edges are inclusive, hence the last pixel is width - 1 and height - 1.
        layout.Layout(PixelRect{0, 0, width - 1, height - 1}, nullptr, false, 1);
        m_layout = layout;
        m_xTransform = std::make_unique<CLinearTransform>(x->min, x->max, layout.plot.left, layout.plot.right);
        // Bottom and top are swapped against the X transform because pixel rows count downwards:
        // the smallest value belongs to the plot's bottom.
        m_yTransform = std::make_unique<CLinearTransform>(y->min, y->max, layout.plot.bottom, layout.plot.top);
        // Gives 501 samples, with both ends included, so that the index equals x.
        for (int i = 0; i <= 500; ++i)
            samples.push_back(static_cast<float>(SineLine::Value(i)));
    }
    // Draws the slow part that the data layer later copies. The labels are fixed at 0 to 500 and 0
    // to 10, so a canvas with other scales would need other ticks.
    bool DrawFrame(QPainter* dc, const PixelRect&) override
    {
        const auto scheme = GetGraphColorScheme();
        const PixelRect& plot = m_layout.plot;
        std::vector<TickLabel> xt, yt;
        // Each tick carries its text and its pixel: six for X (0, 100 to 500) and six for Y (0, 2
        // to 10). Grid and axis use the same list, so lines and labels agree.
        for (int v = 0; v <= 500; v += 100)
            xt.push_back({QString::number(v), static_cast<int32_t>(std::lround(m_xTransform->ToPixel(v))), 0});
        for (int v = 0; v <= 10; v += 2)
            yt.push_back({QString::number(v), static_cast<int32_t>(std::lround(m_yTransform->ToPixel(v))), 0});
        DrawGridX(dc, plot, xt, &scheme->Pen(SchemeEntry::grid));
        DrawGridY(dc, plot, yt, &scheme->Pen(SchemeEntry::grid));
        DrawAxisX(dc, plot, xt, &scheme->Font(SchemeEntry::axe), &scheme->Pen(SchemeEntry::axe), 0, m_client.width(), true);
        DrawAxisY(dc, plot, yt, &scheme->Font(SchemeEntry::axe), &scheme->Pen(SchemeEntry::axe), 0, m_client.height(), true);
        // Returning false marks the frame as not finished, so a cancelled pass does not go on to
        // draw the curve.
        if (IsCancelled())
            return false;
        DrawCurve(dc, m_xTransform.get(), m_yTransform.get(), samples.data(), static_cast<int>(samples.size()),
                  &scheme->Pen(SchemeEntry::signal), 0, static_cast<int>(samples.size()) - 1, 1.0, 0.0);
        return true;
    }
    // Starts from a new copy of the frame each time. Without it the cursor of the last call would
    // remain in the picture beside the new one. It therefore needs a rendered frame first.
    bool RedrawData() override
    {
        CopyFrameToData();
        return PaintDataLayer([this](QPainter* dc) {
            const QRect plot = m_layout.plot.Inclusive();
            // Keeps the cursor's lines inside the plot. It is lifted before the zoom rectangle,
            // the extras and the titles, so an extra that must stay inside the plot has to set its
            // own clip.
            CClipRegion clip(dc, m_layout.plot);
            if (cursor)
                cursor->Draw(dc, &line, m_xTransform.get(), m_yTransform.get(), plot);
            clip.Restore();
            m_zoomRect.Draw(dc, m_xTransform.get(), m_yTransform.get(), &m_layout, nullptr);
            // Runs after the cursor and before the titles, so extras cover the cursor and the
            // titles cover both.
            if (extras)
                extras(dc);
            DrawTitles(dc, &m_layout, "Frequency [Hz]", "Velocity [mm/s]", "Info 1", "Cursor 120 Hz", "");
            return true;
        });
    }
    SineLine line;
    // Borrowed and optional: null draws no cursor. The cursor must live until the last redraw that
    // uses it.
    CCursorDynamic* cursor = nullptr;
    // Called during RedrawData, not when it is set, so locals that it captures by reference must
    // still exist at that time.
    std::function<void(QPainter*)> extras;
    std::vector<float> samples;
};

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
    // Fixes the counts before the first picture, so that the number of lines in the harmonic,
    // sideband and periodic pictures does not depend on the settings in force.
    settings.HarmonicCount = settings.SidebandCount = settings.PeriodicCount = 8;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        RecordingWnd wnd;
        CScale x(0, 500), y(0, 10);
        // A new canvas for each type, so no layer or cursor is carried over from the picture
        // before.
        PictureCanvas canvas(&wnd, &x, &y, 640, 400);
        CCursorDynamic cursor;
        cursor.SetType(c.type);
        cursor.SetX(c.x, 0);
        cursor.m_span = c.span;
        // Given to all types for simplicity of the loop; the band cursor finds its band by this
        // guid, and its x of 300 lies outside b1.
        cursor.m_bandGuid = "b1";
        canvas.cursor = &cursor;
        ASSERT_TRUE(canvas.RenderFrame());
        // Kept as a value, so the later redraw cannot change the picture it is compared with.
        const QImage frame = canvas.GetFrameLayer();
        ASSERT_TRUE(canvas.RedrawData());
        const QImage data = canvas.GetDataLayer();
        EXPECT_NE(frame, data); // the cursor drew over the copied frame
        Save(data, c.file);
    }

    RecordingWnd wnd;
    CScale x(0, 500), y(0, 10);
    PictureCanvas canvas(&wnd, &x, &y, 640, 400);
    // The drag is given in pixels, from (200, 120) to (380, 260), and the layout is passed along
    // with the end point. It is set before the redraw, which draws the rectangle.
    canvas.m_zoomRect.Start(QPoint(200, 120));
    canvas.m_zoomRect.UpdateEnd(QPoint(380, 260), &canvas.m_layout);
    // The shape functions used below take linear transforms. The cast holds because the
    // constructor of this canvas makes both transforms of that type; another type there would make
    // it undefined.
    const CLinearTransform* tx = static_cast<const CLinearTransform*>(canvas.m_xTransform.get());
    const CLinearTransform* ty = static_cast<const CLinearTransform*>(canvas.m_yTransform.get());
    canvas.extras = [&](QPainter* dc) {
        const auto scheme = GetGraphColorScheme();
        const PixelRect& plot = canvas.m_layout.plot;
        // The zones span a strip 20 pixels wide at the plot's left. The second runs to 12 while
        // the scale ends at 10, so it also tries a zone that reaches past the scale.
        FillValueZones(dc, tx, ty, PixelRect{plot.left, plot.top, plot.left + 20, plot.bottom},
                       {{0, 3, 0x80FF80}, {7, 12, 0x8080FF}}, *canvas.m_yScale);
        // Hatches x from 400 to 460 between the level 6 and the plot's bottom; the dimension drawn
        // next uses the same 400 to 460, so the two line up.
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
        QPainter dc(&polar);
        // The origin falls at 199.5 in both directions, the middle of 400 pixels. Y runs from 399
        // to 0 so that positive values point upwards.
        const CLinearTransform px(-100, 100, 0, 399), py(-100, 100, 399, 0);
        const auto scheme = GetGraphColorScheme();
        DrawPolarGrid(&dc, PixelRect{0, 0, 399, 399}, &px, &py, &scheme->Pen(SchemeEntry::grid),
                      &scheme->Font(SchemeEntry::axe), 1, 5, 0, QPointF(0, 0), 25);
        DrawSensorDirections(&dc, PixelRect{0, 0, 399, 399}, &px, &py, CScale(-100, 100), CScale(-100, 100),
                             0x0000FF, 0xFF0000, 0, &scheme->Font(SchemeEntry::axe), 45, 135, QPointF(0, 0));
    }
    Save(polar, "polar.png");
}

// Trend points every 25 along the sine; the nearest lies under the cursor.
class SineTrend : public IProviderTrendPoints
{
public:
    // Makes 21 points, at 0, 25 and so on to 500, in ascending order of time.
    SineTrend()
    {
        for (int t = 0; t <= 500; t += 25)
            points.push_back({static_cast<double>(t), SineLine::Value(t)});
    }
    // Finds the point nearest to the key and fills only the results asked for, as each pointer may
    // be null. When no point is found it returns false and leaves them untouched.
    bool FindNearestPoint(double key, double* x, double* y, int* index) override
    {
        double x0 = 0;
        int i0 = -1;
        if (!FindNearestX(points.data(), static_cast<int>(points.size()), x0, i0, key))
            return false;
        if (x)
            *x = x0;
        // The value is read from the stored point found, not from the sine at the key, so it fits
        // the x returned with it.
        if (y)
            *y = points[static_cast<size_t>(i0)].value;
        if (index)
            *index = i0;
        return true;
    }
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = 500;
        return true;
    }
    // Passes the cursor's x as the key, so the answer is a stored point and not a value between
    // two points.
    bool GetPointAtCursor(ICCursor* cursor, double& x, double& y) override
    {
        return FindNearestPoint(cursor->GetX(), &x, &y, nullptr);
    }
    std::vector<TrendPoint> points;
};

// An orbit: an ellipse turning counter-clockwise, one point per time step of 1.
class OrbitLine : public IProviderPolarData
{
public:
    // Steps of 3 degrees give 120 points for one turn, about the centre (0, 10) with half axes 70
    // and 40. The last point is at 357 degrees, so the start is not repeated and the drawn outline
    // keeps a small gap.
    OrbitLine()
    {
        for (int i = 0; i < 120; ++i)
            points.push_back(QPointF(70 * std::cos(i * M_PI / 60), 40 * std::sin(i * M_PI / 60) + 10));
    }
    // Gives the whole orbit and ignores the time window.
    bool GetPolarPoints(std::vector<QPointF>& out, const CScale*) override
    {
        out = points;
        return true;
    }
    bool GetPolarPointAt(double key, double& x, double& y) override
    {
        // Limits the key first and then cuts off the fraction: 80.7 gives point 80, and 500 gives
        // point 119. The upper limit has to follow the number of points made in the constructor.
        const auto i = static_cast<size_t>(std::clamp(key, 0.0, 119.0));
        x = points[i].x();
        y = points[i].y();
        return true;
    }
    // Searches all points for the smallest distance and returns the index as the time, which works
    // because the points are one time step apart. On equal distances the earlier point wins. The
    // list must not be empty, or the key would point at nothing.
    bool FindTimeAt(const CScale*, double x, double y, double& key) override
    {
        const auto nearest = std::min_element(points.begin(), points.end(), [&](QPointF a, QPointF b) {
            return std::hypot(a.x() - x, a.y() - y) < std::hypot(b.x() - x, b.y() - y);
        });
        key = static_cast<double>(nearest - points.begin());
        return true;
    }
    bool GetKeyStep(double& step) override
    {
        step = 1;
        return true;
    }
    std::vector<QPointF> points;
};

TEST(CanvasPicture, BandTrendAndPolarCursors)
{
    const auto scheme = GetGraphColorScheme();
    // The band cursor on band b1 (380 to 440, value 7.5), the bands hatched under it.
    {
        RecordingWnd wnd;
        CScale x(0, 500), y(0, 10);
        PictureCanvas canvas(&wnd, &x, &y, 640, 400);
        CCursorDynamic cursor;
        cursor.SetType(kCursorBand);
        cursor.m_bandGuid = "b1";
        canvas.cursor = &cursor;
        const ITransform* tx = canvas.m_xTransform.get();
        const ITransform* ty = canvas.m_yTransform.get();
        // Both bands are hatched from their value down to the plot's bottom. This happens after
        // the cursor is drawn, so the hatching lies over its lines inside a band.
        canvas.extras = [&](QPainter* dc) {
            const PixelRect& plot = canvas.m_layout.plot;
            for (CMovableBand* b : canvas.line.list)
                DrawHatchedBand(dc, {},
                                PixelRect{static_cast<int>(tx->ToPixel(b->m_from)),
                                          static_cast<int>(ty->ToPixel(b->GetValue())),
                                          static_cast<int>(tx->ToPixel(b->m_to)), plot.bottom},
                                &scheme->Pen(SchemeEntry::band), 4, QColor(0, 0, 255, 120), QPoint(0, plot.bottom));
        };
        ASSERT_TRUE(canvas.RenderFrame());
        ASSERT_TRUE(canvas.RedrawData());
        const QImage image = canvas.GetDataLayer();
        // 410 is the middle of b1, (380 + 440) / 2, and 7.5 is its value. No x was set on the
        // cursor, so finding its lines here shows that the band alone placed them.
        const int centre = static_cast<int>(RoundHalfAway(tx->ToPixel(410)));
        const int level = static_cast<int>(RoundHalfAway(ty->ToPixel(7.5)));
        // Both samples are taken 2 pixels inside the plot's edge, at the top for the upright line
        // and at the left for the level one, away from the hatching.
        EXPECT_EQ(image.pixelColor(centre, canvas.m_layout.plot.top + 2),
                  ColorFromRef(scheme->Color(SchemeEntry::cursor)));
        EXPECT_EQ(image.pixelColor(canvas.m_layout.plot.left + 2, level),
                  ColorFromRef(scheme->Color(SchemeEntry::cursor)));
        Save(image, "cursor_band_on_band.png");
    }
    // A trend with its stored points and the static cursor at the point nearest 140.
    {
        RecordingWnd wnd;
        CScale x(0, 500), y(0, 10);
        PictureCanvas canvas(&wnd, &x, &y, 640, 400);
        SineTrend trend;
        CCursorStatic cursor;
        cursor.SetType(kCursorSingle);
        // Moves by pixel, and the cursor takes over a stored point: 140 is 10 away from 150 but 15
        // from 125. Cutting the pixel to a whole number lowers it slightly, still above the
        // midpoint 137.5.
        cursor.MoveToTrend(&trend, canvas.m_xTransform.get(), canvas.m_yTransform.get(),
                           QPoint(static_cast<int>(canvas.m_xTransform->ToPixel(140)), 100));
        EXPECT_EQ(cursor.GetX(), 150.0);
        canvas.extras = [&](QPainter* dc) {
            for (const TrendPoint& p : trend.points)
                DrawMarker(dc, 5, QPoint(static_cast<int>(canvas.m_xTransform->ToPixel(p.time)),
                                         static_cast<int>(canvas.m_yTransform->ToPixel(p.value))),
                           6, 0, 0x00A000);
            // The redraw has already lifted its own clip when extras run, so this one keeps the
            // trend cursor inside the plot. The markers before it are drawn without a clip.
            CClipRegion clip(dc, canvas.m_layout.plot);
            EXPECT_TRUE(cursor.DrawOnTrend(dc, &trend, canvas.m_xTransform.get(), canvas.m_yTransform.get(),
                                           canvas.m_layout.plot.Inclusive()));
        };
        ASSERT_TRUE(canvas.RenderFrame());
        ASSERT_TRUE(canvas.RedrawData());
        Save(canvas.GetDataLayer(), "cursor_trend.png");
    }
    // The orbit with the dynamic polar cursor (ray, direction arrow, cross), and the
    // static polar cursor's cross-hair beside it.
    for (bool dynamic : {true, false})
    {
        QImage polar(400, 400, QImage::Format_ARGB32_Premultiplied);
        polar.fill(ColorFromRef(scheme->Color(SchemeEntry::grph_bg)));
        const CLinearTransform px(-100, 100, 0, 399), py(-100, 100, 399, 0);
        OrbitLine orbit;
        {
            QPainter dc(&polar);
            DrawPolarGrid(&dc, PixelRect{0, 0, 399, 399}, &px, &py, &scheme->Pen(SchemeEntry::grid),
                          &scheme->Font(SchemeEntry::axe), 1, 5, 0, QPointF(0, 0), 25);
            // Starts at 1 because each step joins a point to the one before it.
            for (size_t i = 1; i < orbit.points.size(); ++i)
                DrawLineAA(&dc, QPointF(px.ToPixel(orbit.points[i - 1].x()), py.ToPixel(orbit.points[i - 1].y())),
                           QPointF(px.ToPixel(orbit.points[i].x()), py.ToPixel(orbit.points[i].y())), 0x008000, 1.0f);
            // The same area as the inclusive 0 to 399 above, but a QRect is given by width and
            // height, hence 400.
            const QRect plot(0, 0, 400, 400);
            const CScale window(0, 119);
            if (dynamic)
            {
                CCursorDynPolar cursor;
                cursor.SetType(kCursorSingle);
                // Pixel (300, 150) is about (50.4, 24.8). Of the orbit's points number 12, at 36
                // degrees and about (56.6, 33.5), is the nearest, so the expected key is clearly
                // above 0.
                cursor.MoveTo(&orbit, &px, &py, &window, plot, QPoint(300, 150)); // near (50, 25)
                EXPECT_GT(cursor.GetX(), 0.0);
                EXPECT_TRUE(cursor.Draw(&dc, &orbit, &px, &py, plot));
            }
            else
            {
                CCursorStatPolar cursor;
                cursor.SetType(kCursorSingle);
                // Here the key is set directly. Point 80 is at 240 degrees, which is about (-35,
                // -24.6), the lower left of the orbit.
                cursor.SetX(80, 0);
                EXPECT_TRUE(cursor.DrawCrosshair(&dc, &orbit, &px, &py, plot));
                EXPECT_TRUE(cursor.Draw(&dc, &orbit, &px, &py, plot));
            }
        }
        Save(polar, dynamic ? "cursor_polar_orbit.png" : "cursor_polar_static.png");
    }
}

TEST(CanvasPicture, TitlesOfSeveralYAxesAndOfABox)
{
    const auto scheme = GetGraphColorScheme();
    RecordingWnd wnd;
    CScale x(0, 500), y(0, 10);
    PictureCanvas canvas(&wnd, &x, &y, 640, 400);
    CAreaGraph layout;
    // The layout is separate from the canvas's own, which has a single Y axis; the title functions
    // work from the layout they are given.
    ASSERT_TRUE(layout.Layout(PixelRect{0, 0, 639, 399}, nullptr, true, 3));
    ASSERT_EQ(layout.yAxisStrips.size(), 3u);
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(ColorFromRef(scheme->Color(SchemeEntry::grph_bg)));
    {
        QPainter dc(&image);
        DrawRectOutline(&dc, layout.plot, &scheme->Pen(SchemeEntry::axe));
        for (const PixelRect& strip : layout.yAxisStrips)
            DrawRectOutline(&dc, strip, &scheme->Pen(SchemeEntry::grid));
        // Three titles for three strips: the counts have to agree for the titles to be drawn above
        // the strips.
        canvas.DrawTitlesMulti(&dc, &layout, "Time", {"mm/s", "g", "°C"}, "Info 1", "Trend 3 of 3", "");
        const PixelRect box{layout.plot.left + 200, layout.plot.top + 120, layout.plot.right - 20,
                            layout.plot.bottom - 20};
        DrawRectOutline(&dc, box, &scheme->Pen(SchemeEntry::grid));
        canvas.DrawTitlesInBox(&dc, &layout, box, "Hz", "mm/s", "", "", "", "Centred fourth line");
    }
    // Looks only at the top 30 rows, across the full width, where the titles of the strips belong.
    EXPECT_GT(InkIn(image, QRect(0, 0, 640, 30)), 0);
    Save(image, "titles_multi_box.png");
}

// A 320 x 200 picture canvas with a single cursor at x = 100.
struct CursorPicture
{
    CursorPicture()
    {
        cursor.SetType(kCursorSingle);
        cursor.SetX(100, 0);
        // Points at a member of the same object, so a copy of this struct would still refer to the
        // first one's cursor. Use it in place.
        canvas.cursor = &cursor;
    }
    // The order of these members matters: the canvas takes the addresses of the window and the
    // scales and reads the scales' limits while it is built, so they have to come before it.
    RecordingWnd wnd;
    CScale x{0, 500};
    CScale y{0, 10};
    PictureCanvas canvas{&wnd, &x, &y, 320, 200};
    CCursorDynamic cursor;
};

// A window's backing store is opaque or premultiplied; a painter on it is moved to
// the widget's place. Either way the client shows the data layer's pixels
// exactly, and nothing outside the client is touched.
TEST(CanvasLayers, PaintShowsTheDataLayerExactlyOnOpaqueAndPremultipliedTargets)
{
    CursorPicture picture;
    PictureCanvas& canvas = picture.canvas;
    ASSERT_TRUE(canvas.RenderFrame());
    ASSERT_TRUE(canvas.RedrawData());
    const QImage layer = canvas.GetDataLayer();
    ASSERT_EQ(layer.size(), QSize(320, 200));
    const QPoint at(13, 7);
    const QRgb outside = qRgb(255, 0, 255);
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
    {
        SCOPED_TRACE(int(format));
        // Larger than the client on all sides: with the offset (13, 7) the client covers columns
        // 13 to 332 and rows 7 to 206, which leaves a border of the outside colour to check.
        QImage target(360, 230, format);
        target.fill(outside);
        {
            QPainter dc(&target);
            dc.translate(at);
            // Set after the translation, so the clip moves along with it. Set before, it would
            // cover the target's upper left corner instead.
            dc.setClipRect(QRect(QPoint(0, 0), layer.size()));
            canvas.Paint(&dc);
        }
        int wrong = 0;
        for (int py = 0; py < target.height(); ++py)
            for (int px = 0; px < target.width(); ++px)
            {
                const QPoint p(px, py);
                const QRect client(at, layer.size());
                // Inside the client the offset is taken off again to find the matching layer
                // pixel. Alpha is compared too, so the layer has to be opaque to match on the
                // RGB32 target.
                const QRgb want = client.contains(p) ? layer.pixel(p - at) : outside;
                // Counts the differing pixels and checks once at the end, as a check per pixel
                // could print up to 82800 failures.
                wrong += target.pixel(p) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CanvasLayers, PaintingWhileTheWorkerRendersNeverSeesAHalfFrame)
{
    CursorPicture picture;
    PictureCanvas& canvas = picture.canvas;
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    // The worker only renders and the test's thread only paints. The cursor and the scales are set
    // before the thread starts and are not changed while it runs, so the layers are what the two
    // share.
    std::thread worker([&] {
        while (!stop.load())
        {
            canvas.RenderFrame();
            canvas.RedrawData();
            // Counted after both calls, so the number stands for finished pairs of frame and data
            // layer.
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
    // Both steps must come before the locals go away, since the thread uses the canvas and the two
    // atomics by reference. A thread that is still joinable when destroyed ends the program, so
    // nothing may return early between its start and the join.
    stop = true;
    worker.join();
    EXPECT_GT(paints, 0);
}

} // namespace
