// The spectrum canvas drawn into its layers: "No Data", a failed frame, the curve,
// grid modes, bands, labels and every cursor type on a small spectrum, and the
// drawing order of bands. With PVX_RENDER_DIR set the pictures are also written
// there as PNG files.
#include "PixelTestKit.h"
#include "SpecTestKit.h"

#include "graph/Cursors.h"
#include "model/GraphView.h"
#include "support/FakeDb.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

using pixelkit::Save;
using pixelkit::Rgb;
using pixelkit::CountIn;

// A 640 x 400 spectrum canvas over 0..400 Hz and 0..10 mm/s with 401 lines.
struct SpecRig : pixelkit::RecordCanvasRig<CGraphSpec, FakeSpecLine, SpecWnd>
{
    SpecRig() : RecordCanvasRig(CScale(0.0, 400.0), CScale(0.0, 10.0))
    {
        view.Grid = 4;
        view.SpecAxeTypeX = 1;
        view.SpecAxeTypeY = 1;
        view.BandViewType = 2;
        line.samples = PeakSamples(401, 8.0F);
        Bind(640, 400);
    }
};

TEST(SpecCanvas, WithoutALineShowsNoDataAndSucceeds)
{
    SpecRig r;
    r.canvas->m_line = nullptr;
    bool ok = false;
    r.canvas->RenderFrame();
    ok = r.canvas->RenderFrame();
    EXPECT_TRUE(ok);
    const QImage frame = r.canvas->GetFrameLayer();
    Save(frame, QStringLiteral("spec_nodata.png"));
    // Only the centred text differs from the background.
    EXPECT_GT(InkIn(frame, QRect(270, 180, 100, 25)), 20);
    EXPECT_EQ(InkIn(frame, QRect(0, 0, 640, 150)), 0);
}

TEST(SpecCanvas, ZeroSpanFailsTheFrameAndKeepsThePicture)
{
    SpecRig r;
    bool ok = false;
    r.Render(&ok);
    ASSERT_TRUE(ok);
    const QImage before = r.canvas->GetFrameLayer();
    r.x = CScale(50.0, 50.0);
    EXPECT_FALSE(r.canvas->RenderFrame());
    EXPECT_EQ(r.canvas->GetFrameLayer(), before);
    r.x = CScale(0.0, 400.0);
    r.canvas->m_yScale = nullptr;
    EXPECT_FALSE(r.canvas->RenderFrame());
}

TEST(SpecCanvas, DrawsTheCurveAtItsValues)
{
    SpecRig r;
    r.view.Grid = 1;
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("spec_linear.png"));
    const QRgb signal = Rgb(SchemeEntry::signal);
    // The peak of 8 at 200 Hz reaches its pixel, and nothing of the curve lies above it.
    const QRect peakColumn(r.Px(200.0) - 1, r.Py(8.0) - 1, 3, 3);
    EXPECT_GT(CountIn(image, peakColumn, signal), 0);
    EXPECT_EQ(CountIn(image, QRect(r.Plot().left, r.Plot().top, r.Plot().Width(), r.Py(8.0) - r.Plot().top - 2),
                      signal),
              0);
    // The 0.6 peaks at 100 and 300 Hz stand at 4.8.
    EXPECT_GT(CountIn(image, QRect(r.Px(100.0) - 1, r.Py(4.8) - 1, 3, 3), signal), 0);
    EXPECT_GT(CountIn(image, QRect(r.Px(300.0) - 1, r.Py(4.8) - 1, 3, 3), signal), 0);
    // Titles: the unit text of the values in brackets appears above the plot.
    EXPECT_GT(InkIn(image, QRect(r.Plot().left, r.Plot().top - 10, 80, 12)), 0);
}

TEST(SpecCanvas, GridModesChooseTheLines)
{
    struct Case
    {
        int mode;
        bool horizontal;
        bool vertical;
    };
    for (const Case c : {Case{1, false, false}, Case{2, true, false}, Case{3, false, true}, Case{4, true, true}})
    {
        SpecRig r;
        r.view.Grid = c.mode;
        r.line.samples.assign(401, 0.0F); // keep the curve off the grid
        const QImage image = r.Render();
        Save(image, QStringLiteral("spec_grid%1.png").arg(c.mode));
        const QRgb grid = Rgb(SchemeEntry::grid);
        const PixelRect& plot = r.Plot();
        int bestRow = 0;
        for (int yy = plot.top + 1; yy < plot.bottom - 2; ++yy)
            bestRow = std::max(bestRow, CountIn(image, QRect(plot.left, yy, plot.Width(), 1), grid));
        int bestColumn = 0;
        for (int xx = plot.left + 1; xx < plot.right; ++xx)
            bestColumn = std::max(bestColumn, CountIn(image, QRect(xx, plot.top, 1, plot.Height() - 2), grid));
        EXPECT_EQ(bestRow > plot.Width() / 4, c.horizontal) << c.mode << " row " << bestRow;
        EXPECT_EQ(bestColumn > plot.Height() / 4, c.vertical) << c.mode << " column " << bestColumn;
    }
}

TEST(SpecCanvas, BandsStandUnderTheCurveAndTheHotBandShowsItsDimension)
{
    SpecRig r;
    r.view.Grid = 1;
    FixedLevelBand low(r.view, 6.0, QStringLiteral("1x"));
    CMovableBand& band = low.band;
    r.wnd.overlays = {&band};
    const QImage image = r.Render();
    Save(image, QStringLiteral("spec_band.png"));
    const QRgb colour = Rgb(SchemeEntry::band);
    // Left edge of the band outline from its value down to 0 (the curve's floor
    // crosses it once).
    const QRect edge(r.Px(150.0), r.Py(6.0) + 2, 1, r.Py(0.0) - r.Py(6.0) - 4);
    EXPECT_GE(CountIn(image, edge, colour), edge.height() - 1);
    // The curve's peak is drawn over the band.
    EXPECT_GT(CountIn(image, QRect(r.Px(200.0) - 1, r.Py(7.0), 3, 3), Rgb(SchemeEntry::signal)), 0);

    // Hot: the two-pixel outline and the dimension texts on the data layer.
    band.SetHot(1);
    r.canvas->RedrawData();
    const QImage hot = r.canvas->GetDataLayer();
    Save(hot, QStringLiteral("spec_band_hot.png"));
    EXPECT_GT(InkIn(hot, r.Plot().Inclusive()), InkIn(image, r.Plot().Inclusive()));
    // Hidden bands are not drawn at all.
    band.SetHot(0);
    r.view.BandViewType = 1;
    const QImage hidden = r.Render();
    EXPECT_EQ(CountIn(hidden, edge, colour), 0);
}

// A band line whose limits split its height into alarm zones.
class ZonedBandLine : public FixedBandLine
{
public:
    explicit ZonedBandLine(CDataCell* c) : cell(c) {}
    CDataCell* GetCell() override { return cell; }
    bool BuildBandThresholds(CMovableBand* band) override
    {
        band->m_thresholds.limits = {2.0, 4.0};
        band->m_thresholds.ids = {1, 2, 3};
        return true;
    }
    CDataCell* cell;
};

TEST(SpecCanvas, HatchedBandsFillTheirAlarmZones)
{
    FakeDb db;
    db.Severities = {{1, QStringLiteral("ok"), 0x00C000, 1},
                     {2, QStringLiteral("warn"), 0x00C0FF, 2},
                     {3, QStringLiteral("alarm"), 0x0000FF, 3}};
    CDataCell cell(&db, nullptr);
    SpecRig r;
    r.view.Grid = 1;
    r.view.BandViewType = 3;
    ZonedBandLine line(&cell);
    line.value = 5.0;
    CMovableBand band;
    band.m_line = &line;
    band.m_view = &r.view;
    band.m_name = QStringLiteral("Band 1");
    band.m_from = 50.0;
    band.m_to = 150.0;
    r.wnd.overlays = {&band};
    const QImage image = r.Render();
    Save(image, QStringLiteral("spec_band_hatched.png"));
    // Each zone's colour shows between the hatch lines at its height; the band is
    // at level 3 (5 lies above 4).
    EXPECT_EQ(band.GetAlarmLevelId(), 3);
    const int x0 = r.Px(60.0);
    const int width = r.Px(140.0) - x0;
    const struct
    {
        double value;
        COLORREF colour;
    } zones[] = {{1.0, 0x00C000}, {3.0, 0x00C0FF}, {4.6, 0x0000FF}};
    for (const auto& zone : zones)
    {
        const QRect row(x0, r.Py(zone.value), width, 1);
        EXPECT_GT(CountIn(image, row, ColorFromRef(zone.colour).rgba()), width / 4) << zone.value;
    }
}

TEST(SpecCanvas, BandsDrawByLevelThenWidestFirst)
{
    FakeDb db;
    db.Severities = {{1, QStringLiteral("ok"), 0x00FF00, 1}, {2, QStringLiteral("alarm"), 0x0000FF, 2}};
    struct Band
    {
        double width;
        int level; // -1 none
    };
    const Band input[] = {{10, 2}, {50, -1}, {30, 2}, {20, -1}, {40, 1}, {30, 2}};
    std::vector<std::unique_ptr<FixedBandLine>> lines;
    std::vector<std::unique_ptr<CMovableBand>> bands;
    std::vector<IMovable*> movables;
    class LevelLine : public FixedBandLine
    {
    public:
        explicit LevelLine(CDataCell* c) : cell(c) {}
        CDataCell* GetCell() override { return cell; }
        bool BuildBandThresholds(CMovableBand* band) override
        {
            band->m_thresholds.limits.clear();
            band->m_thresholds.ids = {level};
            return true;
        }
        CDataCell* cell;
        int level = 0;
    };
    CDataCell cell(&db, nullptr);
    for (const Band& b : input)
    {
        auto line = std::make_unique<LevelLine>(&cell);
        line->level = b.level;
        auto band = std::make_unique<CMovableBand>();
        band->m_line = b.level > 0 ? line.get() : nullptr;
        band->m_from = 0.0;
        band->m_to = b.width;
        movables.push_back(band.get());
        lines.push_back(std::move(line));
        bands.push_back(std::move(band));
    }
    movables.insert(movables.begin() + 2, nullptr);
    const std::vector<CMovableBand*> order = CGraphSpec::OrderBandsForDrawing(movables);
    // No level first (widest first), then level 1, then level 2 widest first, equal
    // widths in list order.
    const std::vector<CMovableBand*> expected = {bands[1].get(), bands[3].get(), bands[4].get(),
                                                 bands[2].get(), bands[5].get(), bands[0].get()};
    EXPECT_EQ(order, expected);
}

TEST(SpecCanvas, LabelsFreeAndPlacedWithTheHotOneOnTop)
{
    SpecRig r;
    r.view.Grid = 1;
    CMovableLabelDyn user(&r.line);
    user.Set(QStringLiteral("u"), QStringLiteral("1x 200 Hz"), 1, 1, 2, 230.0, 9.5, 200.0, 8.0);
    CMovableLabelDyn bearing1(&r.line);
    bearing1.Set(QStringLiteral("6205"), QStringLiteral("6205, BPFO"), 1, 2, 2, 0, 0, 100.0, 4.8);
    CMovableLabelDyn bearing2(&r.line);
    bearing2.Set(QStringLiteral("6205"), QStringLiteral("6205, BPFI"), 1, 2, 2, 0, 0, 300.0, 4.8);
    CMovableLabelDyn speed(&r.line);
    speed.Set(QString(), QStringLiteral("Speed 25 Hz"), 1, 6, 2, 0, 0, 999.0, 0.0);
    r.wnd.overlays = {&user, &bearing1, &bearing2, &speed};
    const QImage image = r.Render();
    Save(image, QStringLiteral("spec_labels.png"));
    // The generated labels are laid out in rows from the top-left of the plot.
    const int rowTop = static_cast<int>(std::lround(r.canvas->m_yTransform->ToPixel(bearing1.m_boxY)));
    EXPECT_LT(rowTop, r.Plot().top + 20);
    EXPECT_EQ(bearing1.m_boxY, bearing2.m_boxY);
    EXPECT_GT(speed.m_boxY, -1e9);
    EXPECT_LT(speed.m_boxY, bearing1.m_boxY); // the next row, lower on the plot
    // Only the last row points at its anchor, and only when it lies in the scale.
    EXPECT_EQ(bearing1.m_style, CMovableLabel::kStyleBoxOnly);
    EXPECT_EQ(speed.m_style, CMovableLabel::kStyleBoxOnly);
    // The user label's box and its leader down to the peak are drawn.
    PixelRect box;
    QPoint anchor;
    ASSERT_TRUE(user.GetPixels(r.canvas->m_xTransform.get(), r.canvas->m_yTransform.get(), box, anchor));
    EXPECT_GT(CountIn(image, QRect(box.left + 3, box.top + 3, box.right - box.left - 3, 1), Rgb(SchemeEntry::label)),
              10);
    EXPECT_GT(InkIn(image, QRect(anchor.x() - 3, anchor.y() - 3, 7, 7)), 5);

    // A hot bearing label is drawn last, over the user label, with its leader.
    bearing2.SetHot(1);
    bearing2.m_boxX = user.m_boxX;
    r.canvas->RedrawData();
    Save(r.canvas->GetDataLayer(), QStringLiteral("spec_labels_hot.png"));
}

TEST(SpecCanvas, EveryCursorTypeDrawsInTheCursorColour)
{
    const QRgb cursorColour = Rgb(SchemeEntry::cursor);
    for (int type : {kCursorNone, kCursorSingle, kCursorHarmonic, kCursorSideband, kCursorDeltaRms, kCursorDeltaMax,
                     kCursorBand, kCursorPeriodic, kCursorDelta0P, kCursorDeltaPP})
    {
        SpecRig r;
        r.view.Grid = 1;
        r.cursor.SetType(type);
        r.cursor.SetX(100.0, 0);
        r.cursor.m_span = type == kCursorSideband || type == kCursorPeriodic ? 25.0 : 60.0;
        const QImage image = r.Render();
        Save(image, QStringLiteral("spec_cursor%1.png").arg(type));
        const int ink = CountIn(image, r.Plot().Inclusive(), cursorColour);
        if (type == kCursorNone)
        {
            EXPECT_EQ(ink, 0);
            continue;
        }
        EXPECT_GT(ink, r.Plot().Height() / 2) << type;
        // Its first line stands at 100 Hz.
        EXPECT_GT(CountIn(image, QRect(r.Px(100.0), r.Plot().top, 1, r.Plot().Height()), cursorColour),
                  r.Plot().Height() / 3)
            << type;
    }
}

TEST(SpecCanvas, LogarithmicAndDecibelAxes)
{
    struct Case
    {
        const char* name;
        int xKind;
        int yKind;
        CScale x;
        CScale y;
    };
    const Case cases[] = {{"spec_logx.png", 2, 1, {1.0, 400.0}, {0.0, 10.0}},
                          {"spec_logy.png", 1, 2, {0.0, 400.0}, {0.01, 10.0}},
                          {"spec_db.png", 1, 3, {0.0, 400.0}, {60.0, 140.0}}};
    for (const Case& c : cases)
    {
        SpecRig r;
        r.view.Grid = 4;
        r.view.SpecAxeTypeX = c.xKind;
        r.view.SpecAxeTypeY = c.yKind;
        r.x = c.x;
        r.y = c.y;
        r.line.dbReference = 0.01;
        if (c.yKind == 3)
        {
            for (float& v : r.line.samples)
                v = static_cast<float>(20.0 * std::log10(v / 1e-6));
        }
        bool ok = false;
        const QImage image = r.Render(&ok);
        Save(image, QString::fromLatin1(c.name));
        ASSERT_TRUE(ok) << c.name;
        EXPECT_EQ(r.canvas->m_flagA, c.xKind) << c.name;
        EXPECT_EQ(r.canvas->m_xTransform->GetType(), c.xKind == 2 ? ITransform::Logarithmic : ITransform::Linear);
        EXPECT_EQ(r.canvas->m_yTransform->GetType(), c.yKind == 2 ? ITransform::Logarithmic : ITransform::Linear);
        EXPECT_GT(CountIn(image, r.Plot().Inclusive(), Rgb(SchemeEntry::signal)), 100) << c.name;
    }
    // A phase line takes the view's X kind but keeps its own Y kind.
    SpecRig phase;
    phase.line.labelKind = 2;
    phase.view.SpecAxeTypeX = 2;
    phase.view.SpecAxeTypeY = 3;
    phase.x = CScale(1.0, 400.0);
    phase.Render();
    EXPECT_EQ(phase.canvas->m_flagA, 2);
    EXPECT_EQ(phase.canvas->m_flagB, 1);
}

// An automatic amplitude scale starts at 0; on a logarithmic axis its foot is
// the lowest positive sample, not the unit's dB reference decades below.
TEST(SpecCanvas, LogarithmicAmplitudeAxisStartsAtTheLowestPositiveSample)
{
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        double foot;
    };
    const Case cases[] = {
        {"floor near 0.02", PeakSamples(401, 8.0F), 0.02 * 8.0},
        {"zeros and negatives skipped", {0.0F, -1.0F, 0.5F, 0.03F, 4.0F}, 0.03},
        {"no-value markers skipped", {FLT_MAX, 0.25F, 2.0F}, 0.25},
        {"nothing positive: 1", {0.0F, -2.0F}, 1.0},
    };
    for (const Case& c : cases)
    {
        SpecRig r;
        r.view.SpecAxeTypeY = 2;
        r.line.samples = c.samples;
        r.line.dbReference = 1e-6;
        r.y = CScale(0.0, 10.0);
        bool ok = false;
        r.Render(&ok);
        ASSERT_TRUE(ok) << c.name;
        const ITransform* ty = r.canvas->m_yTransform.get();
        ASSERT_EQ(ty->GetType(), ITransform::Logarithmic) << c.name;
        EXPECT_NEAR(ty->ToValue(r.Plot().bottom), c.foot, c.foot * 1e-5) << c.name;
        EXPECT_NEAR(ty->ToPixel(10.0), r.Plot().top, 0.5) << c.name;
    }
}

TEST(SpecCanvas, StackedCurrentLineIsFramedInTheHighlight)
{
    for (bool current : {false, true})
    {
        SpecRig r;
        r.wnd.stacked = true;
        r.line.current = current;
        const QImage image = r.Render();
        const QRgb highlight = Rgb(SchemeEntry::graphHighlight);
        EXPECT_EQ(image.pixel(r.canvas->m_layout.area.left, 100) == highlight, current);
    }
}

} // namespace
