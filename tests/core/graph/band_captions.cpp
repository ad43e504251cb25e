// Band texts in small plots: a band's caption stays whole inside the plot and off
// the axis title's line, and the edge values of a band's dimension stay inside
// the rectangle they are drawn in, wherever the band stands. With PVX_RENDER_DIR
// set, the small plots are pictured there.
#include "SpecTestKit.h"

#include "graph/ShapeRenderers.h"
#include "model/GraphView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

QSize NameSize()
{
    PixelRect r;
    MeasureTextShared(&GetGraphColorScheme()->Font(SchemeEntry::axe), QStringLiteral("Bearing"), r);
    return QSize(r.Width(), r.Height());
}

int LineHeight() { return NameSize().height(); }

// A band line with alarm entries, so that the caption has item lines.
class AlarmedBandLine : public FixedBandLine
{
public:
    bool GetBandAlarmSummary(const QString&, std::vector<BandAlarmEntry>& entries) override
    {
        entries = items;
        return true;
    }
    std::vector<BandAlarmEntry> items;
};

// A spectrum canvas over 0..400 Hz and 0..10 mm/s with a flat floor and one band.
struct SmallPlot
{
    explicit SmallPlot(QSize size)
    {
        view.Grid = 1;
        view.SpecAxeTypeX = 1;
        view.SpecAxeTypeY = 1;
        view.BandViewType = 2;
        line.samples.assign(401, 0.0F);
        canvas = std::make_unique<CGraphSpec>(&wnd, 1);
        canvas->m_xScale = &x;
        canvas->m_yScale = &y;
        canvas->m_line = &line;
        canvas->m_view = &view;
        canvas->Resize(size.width(), size.height());
        band.m_view = &view;
        band.m_line = &bandLine;
        wnd.overlays = {&band};
    }
    QImage Render(bool withCaption)
    {
        band.m_name = withCaption ? QStringLiteral("Bearing") : QString();
        bandLine.items.clear();
        static const BandAlarmEntry kEntries[] = {{1, QStringLiteral("Velocity"), 0x0000FF},
                                                  {2, QStringLiteral("Envelope"), 0x00FFFF},
                                                  {3, QStringLiteral("Acceleration"), 0x00FF00},
                                                  {4, QStringLiteral("Displacement"), 0xFF0000}};
        if (withCaption)
            bandLine.items.assign(std::begin(kEntries), std::begin(kEntries) + itemCount);
        band.Invalidate();
        canvas->RenderFrame();
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }
    double ValueAtPixel(int py) const { return canvas->m_yTransform->ToValue(py); }
    const PixelRect& Plot() const { return canvas->m_layout.plot; }

    SpecWnd wnd;
    GraphView view;
    CScale x{0.0, 400.0};
    CScale y{0.0, 10.0};
    FakeSpecLine line;
    AlarmedBandLine bandLine;
    int itemCount = 2;
    CMovableBand band;
    std::unique_ptr<CGraphSpec> canvas;
};

// The bounding box of the pixels that differ between the two pictures.
QRect Differences(const QImage& a, const QImage& b)
{
    QRect box;
    for (int yy = 0; yy < a.height(); ++yy)
        for (int xx = 0; xx < a.width(); ++xx)
            if (a.pixel(xx, yy) != b.pixel(xx, yy))
                box |= QRect(xx, yy, 1, 1);
    return box;
}

TEST(BandCaptions, CaptionStaysWholeInsideTheSmallPlotAndOffTheAxisTitleLine)
{
    const int h = LineHeight();
    // Tops of the band a line, half a line and five lines below the plot's top:
    // unmoved, the caption (two items and the name, three lines high) would pass
    // the plot's top and cover the axis title. The band's left edge lies just
    // right of the plot's left edge, then just left of its right edge.
    const struct
    {
        const char* name;
        double from;
        int below;
    } cases[] = {
        {"tall band at the left", 5.0, h},
        {"very tall band at the left", 5.0, h / 2},
        {"band at the right edge", 395.0, 5 * h},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmallPlot plot(QSize(320, 200));
        plot.Render(false);
        const PixelRect& area = plot.Plot();
        ASSERT_GT(area.Height(), 5 * h) << "the canvas keeps its axes";
        plot.band.m_from = c.from;
        plot.band.m_to = c.from + 60.0;
        plot.bandLine.value = plot.ValueAtPixel(area.top + c.below);
        const QImage without = plot.Render(false);
        const QImage with = plot.Render(true);
        if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
            with.save(QString::fromLocal8Bit(dir) + QStringLiteral("/band_caption_%1.png").arg(c.below));
        const QRect caption = Differences(without, with);
        ASSERT_FALSE(caption.isEmpty()) << "the caption is drawn";
        // Whole: all three lines, inside the plot.
        EXPECT_GE(caption.height(), 3 * h - 4);
        EXPECT_GE(caption.width(), NameSize().width());
        EXPECT_TRUE(area.Inclusive().contains(caption)) << caption.x() << "," << caption.y() << " "
                                                        << caption.width() << "x" << caption.height();
        // Below the line the Y axis title is written on (from 8 pixels above the plot).
        EXPECT_GE(caption.top(), area.top - 8 + h);
    }
}

TEST(BandCaptions, CaptionWithoutRoomForItsItemsShowsTheNameAlone)
{
    const int h = LineHeight();
    SmallPlot plot(QSize(320, 300));
    plot.itemCount = 4;
    plot.band.m_from = 100.0;
    plot.band.m_to = 160.0;
    plot.bandLine.value = 5.0;
    QRect caption = Differences(plot.Render(false), plot.Render(true));
    EXPECT_GE(caption.height(), 5 * h - 4) << "room for the five lines: all drawn";
    // The lowest canvas that keeps its axes: its plot is under five lines high.
    int height = 80;
    for (; height < 200; ++height)
    {
        plot.canvas->Resize(320, height);
        plot.Render(false);
        if (plot.canvas->m_layout.xStrip.Height() > 0)
            break;
    }
    const PixelRect& area = plot.Plot();
    ASSERT_LT(area.Height(), 5 * h);
    caption = Differences(plot.Render(false), plot.Render(true));
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_LE(caption.height(), h + 2);
    EXPECT_TRUE(area.Inclusive().contains(caption));
    EXPECT_GE(caption.top(), area.top - 8 + h);
}

// Pixels where red clearly dominates: the value texts' ink in these pictures.
int RedInk(const QImage& image, const QRect& rect, bool inside)
{
    int n = 0;
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx)
        {
            const QColor c = image.pixelColor(xx, yy);
            if (rect.contains(xx, yy) == inside && c.red() > c.green() + 60 && c.red() > c.blue() + 60)
                ++n;
        }
    return n;
}

TEST(BandCaptions, DimensionValuesStayInsideTheRectangleNearEveryBorder)
{
    // Values 1:1 to pixels, y up, on a 400 x 300 picture.
    const CLinearTransform tx(0, 400, 0, 400);
    const CLinearTransform ty(0, 300, 300, 0);
    const QFont* font = &GetGraphColorScheme()->Font(SchemeEntry::axe);
    const QPen pen(QColor(0, 0, 255));
    const auto draw = [&](const PixelRect& rect, double x1, double x2, double level) {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter dc(&image);
        // Text in red (0x0000FF as COLORREF) on white.
        DrawBandDimension(&dc, &tx, &ty, rect, QStringLiteral("Bearing"), font, &pen, 0x0000FF, 0xFFFFFF, x1, x2,
                          level);
        return image;
    };
    const PixelRect all{0, 0, 400, 300};
    const PixelRect small{60, 40, 340, 260};
    const struct
    {
        const char* name;
        double x1, x2, level;
    } cases[] = {
        {"room on both sides", 180.0, 220.0, 150.0},
        {"lower edge at the left side", 62.0, 102.0, 150.0},
        {"narrow band at the left side", 62.0, 72.0, 150.0},
        {"narrow band at the right side", 326.0, 336.0, 150.0},
        {"narrow band at the top left", 62.0, 72.0, 258.0},
        {"upper edge at the right side", 298.0, 338.0, 150.0},
        {"band over the whole width", 61.0, 339.0, 150.0},
        {"level at the top", 180.0, 220.0, 258.0},
        {"lower edge left of the rectangle", 20.0, 200.0, 150.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The ink of both values drawn on the whole picture: what every placement keeps.
        const int whole = RedInk(draw(all, c.x1, c.x2, c.level), QRect(0, 0, 400, 300), true);
        ASSERT_GT(whole, 20);
        const QImage image = draw(small, c.x1, c.x2, c.level);
        const QRect inner = small.Inclusive().adjusted(0, 0, -1, -1);
        EXPECT_EQ(RedInk(image, inner, false), 0) << "nothing of the values past the rectangle";
        EXPECT_EQ(RedInk(image, inner, true), whole) << "both values whole";
    }
}

// The bearing markers' boxes come in the data layer over the frame, where the
// caption is: a caption they would cover moves down below them; one they leave
// clear stays where it is.
TEST(BandCaptions, CaptionMovesOnlyFromUnderTheBearingMarkers)
{
    const int h = LineHeight();
    const struct
    {
        const char* name;
        double from;
        int below; // the band's top, pixels below the plot's top
        bool moves;
    } cases[] = {
        {"tall band under the markers", 5.0, h, true},
        {"band reaching the markers' row", 20.0, 4 * h, true},
        {"tall band right of the markers", 300.0, h, false},
        {"low band under the markers", 5.0, 12 * h, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmallPlot plot(QSize(640, 400));
        CMovableLabelDyn outer(&plot.line);
        outer.Set(QStringLiteral("6205"), QStringLiteral("6205, BPFO"), 1, CMovableLabel::kTypeBearing, 1, 0, 0,
                  100.0, 4.0);
        CMovableLabelDyn inner(&plot.line);
        inner.Set(QStringLiteral("6205"), QStringLiteral("6205, BPFI"), 1, CMovableLabel::kTypeBearing, 1, 0, 0,
                  150.0, 4.0);
        plot.Render(false);
        const PixelRect& area = plot.Plot();
        plot.band.m_from = c.from;
        plot.band.m_to = c.from + 40.0;
        plot.bandLine.value = plot.ValueAtPixel(area.top + c.below);
        // Where the caption stands without markers, and with them.
        const auto captionBox = [&](bool markers) {
            plot.wnd.overlays = {&plot.band};
            if (markers)
            {
                plot.wnd.overlays.push_back(&outer);
                plot.wnd.overlays.push_back(&inner);
            }
            const QImage without = plot.Render(false);
            const QImage with = plot.Render(true);
            if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty() && markers)
                with.save(QString::fromLocal8Bit(dir) + QStringLiteral("/band_caption_markers_%1_%2.png")
                                                            .arg(int(c.from))
                                                            .arg(c.below));
            return Differences(without, with);
        };
        const QRect alone = captionBox(false);
        const QRect caption = captionBox(true);
        ASSERT_FALSE(caption.isEmpty()) << "the caption is drawn";
        EXPECT_GE(caption.height(), 3 * h - 4) << "whole, with its items";
        EXPECT_TRUE(area.Inclusive().contains(caption));
        for (const CMovableLabel* label : {&outer, &inner})
        {
            PixelRect box;
            QPoint anchor;
            ASSERT_TRUE(label->GetPixels(plot.canvas->m_xTransform.get(), plot.canvas->m_yTransform.get(), box,
                                         anchor));
            EXPECT_LT(box.bottom, area.top + 4 * h) << "the markers stay in their row at the top";
            EXPECT_FALSE(caption.intersects(box.Inclusive()))
                << label->GetText().toStdString() << ": caption " << caption.y() << "+" << caption.height()
                << ", box " << box.top << ".." << box.bottom;
        }
        if (c.moves)
            EXPECT_GT(caption.top(), alone.top());
        else
            EXPECT_EQ(caption, alone);
    }
}


// A pane of the stacked view with the four markers of a bearing above a
// wide band: the caption, moved below the markers' boxes, is not crossed by
// their leader lines running down to their peaks.
TEST(BandCaptions, NoMarkerLeaderRunsThroughTheCaption)
{
    SmallPlot plot(QSize(1450, 110));
    plot.x = CScale{0.0, 1000.0};
    plot.y = CScale{0.0, 2.5};
    plot.itemCount = 0;
    const struct
    {
        const char* text;
        double x;
    } markers[] = {{"6205, FTF (9.858Hz )", 9.858},
                   {"6205, BSF (58.33Hz )", 58.33},
                   {"6205, BPFO (88.72Hz )", 88.72},
                   {"6205, BPFI (134Hz )", 134.0}};
    std::vector<std::unique_ptr<CMovableLabelDyn>> labels;
    plot.wnd.overlays = {&plot.band};
    for (const auto& m : markers) {
        labels.push_back(std::make_unique<CMovableLabelDyn>(&plot.line));
        labels.back()->Set(QStringLiteral("6205"), QString::fromUtf8(m.text), 1, CMovableLabel::kTypeBearing, 1, 0, 0,
                           m.x, 0.05);
        plot.wnd.overlays.push_back(labels.back().get());
    }
    plot.band.m_from = 61.9;
    plot.band.m_to = 297.0;
    plot.bandLine.value = 2.0;
    const QImage without = plot.Render(false);
    const QImage with = plot.Render(true);
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        with.save(QString::fromLocal8Bit(dir) + QStringLiteral("/band_caption_leaders.png"));
    const QRect caption = Differences(without, with);
    ASSERT_FALSE(caption.isEmpty()) << "the caption is drawn";
    // Ink of the markers' leaders (neither background nor the band's outline)
    // inside the caption's block, and how much of it still shows there.
    const QRgb background = without.pixel(plot.Plot().right - 2, plot.Plot().bottom - 2);
    const QRgb outline = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::band)).rgba();
    int leader = 0;
    int showing = 0;
    for (int yy = caption.top(); yy <= caption.bottom(); ++yy) {
        for (int xx = caption.left(); xx <= caption.right(); ++xx) {
            const QRgb under = without.pixel(xx, yy);
            if (under == background || under == outline)
                continue;
            ++leader;
            showing += with.pixel(xx, yy) == under;
        }
    }
    ASSERT_GT(leader, 4) << "a leader runs where the caption stands";
    EXPECT_LE(showing, 1) << "of " << leader << " leader pixels under the caption";
}

} // namespace
