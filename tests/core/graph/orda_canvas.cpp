// The order canvas drawn into its layers: "No Data", bars of each width, a bar
// on the zero line, the cursor and titles. With PVX_RENDER_DIR set the pictures
// are also written there as PNG files.
#include "PixelTestKit.h"
#include "SpecTestKit.h"

#include "graph/OrdACanvas.h"
#include "model/GraphView.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using pixelkit::Save;
using pixelkit::Rgb;

class FakeOrderLine : public IProviderOrdALine
{
public:
    bool GetOrderPoints(std::vector<std::pair<float, float>>& out) override
    {
        out = points;
        return true;
    }
    void GetUnitTextX(QString& text) override { text = QStringLiteral("x Ord"); }
    void GetUnitTextY(QString& text) override { text = QStringLiteral("mm/s (RMS)"); }
    void GetStackText(QString& text) override { text = QStringLiteral("Fan NDE"); }
    void GetLegendText(QString& text) override { text = QStringLiteral("Speed 1 480 RPM"); }
    // Finds a point by exact equality after widening its float, which works for orders a float
    // holds exactly, such as 4.5. An order without a point gives 0.0, as does a null cursor in
    // GetValueAtCursor.
    double GetValueAtX(double x) override
    {
        for (const auto& p : points)
            if (double(p.first) == x)
                return p.second;
        return 0.0;
    }
    double GetValueAtCursor(ICCursor* cursor) override { return cursor ? GetValueAtX(cursor->GetX()) : 0.0; }

    std::vector<std::pair<float, float>> points;
};

// A 640 x 400 order canvas over orders 0..6 and 0..10 mm/s.
struct OrderRig : pixelkit::RecordCanvasRig<CGraphOrdA, FakeOrderLine, SpecWnd>
{
    OrderRig() : RecordCanvasRig(CScale(0.0, 6.0), CScale(0.0, 10.0))
    {
        view.Grid = 4;
        line.points = {{1.0f, 8.0f}, {2.0f, 3.0f}, {3.0f, 0.0f}, {4.5f, 5.0f}};
        Bind(640, 400);
    }
};

// Both ends are counted, so a bar of 2 * half pixels runs from x - half to x + half - 1. Pixels
// outside the image are passed over, and the colour has to match exactly.
int CountRow(const QImage& image, int y, int x0, int x1, QRgb colour)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        if (image.valid(x, y) && image.pixel(x, y) == colour)
            ++n;
    return n;
}

TEST(OrderCanvas, BarHalfWidthFollowsTheOrderSpan)
{
    struct Case
    {
        double pixels;
        int half;
    };
    // The result is half the given width, rounded and held to 5..15: 24.5 gives 12.25 and so 12,
    // 25.5 gives 12.75 and so 13, 8 gives 4 and is raised to 5, 100 gives 50 and is cut to 15.
    const Case cases[] = {{8.0, 5}, {10.0, 5}, {24.0, 12}, {24.5, 12}, {25.5, 13}, {30.0, 15}, {100.0, 15}, {0.0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(CGraphOrdA::BarHalfWidth(c.pixels), c.half);
    }
}

TEST(OrderCanvas, WithoutALineShowsNoData)
{
    OrderRig r;
    r.canvas->m_line = nullptr;
    EXPECT_TRUE(r.canvas->RenderFrame());
    const QImage frame = r.canvas->GetFrameLayer();
    Save(frame, QStringLiteral("orda_nodata.png"));
    // The rectangle lies around the centre (320, 200) of the 640 x 400 picture; the upper 150 rows
    // have to stay blank, so no title or grid may appear there without a line.
    EXPECT_GT(InkIn(frame, QRect(270, 180, 100, 25)), 20);
    EXPECT_EQ(InkIn(frame, QRect(0, 0, 640, 150)), 0);
}

TEST(OrderCanvas, BarsStandOnTheZeroLine)
{
    struct Case
    {
        double xMax; // the span sets the pixels of 0.2 orders
    };
    // Over 60 orders a step of 0.2 takes at most 640 * 0.2 / 60 = 2.1 pixels, so the half width is
    // held at 5; the shorter spans give the bar more room.
    for (const Case& c : {Case{6.0}, Case{60.0}, Case{1.5}}) {
        SCOPED_TRACE(c.xMax);
        OrderRig r;
        r.view.Grid = 1;
        r.x = CScale(0.0, c.xMax);
        bool ok = false;
        const QImage image = r.Render(&ok);
        ASSERT_TRUE(ok);
        if (c.xMax == 6.0) {
            Save(image, QStringLiteral("orda_bars.png"));
        }
        const QRgb signal = Rgb(SchemeEntry::signal);
        const int half =
            CGraphOrdA::BarHalfWidth(r.canvas->m_xTransform->ToPixel(0.2) - r.canvas->m_xTransform->ToPixel(0.0));
        const int x1 = r.Px(1.0);
        // A bar that reaches the right edge of the plot may not show its full width, so it is not
        // counted.
        if (x1 + half < r.canvas->m_layout.plot.right) {
            // The bar of order 1 is filled 2w wide halfway up, and not beyond.
            const int mid = r.Py(4.0);
            EXPECT_EQ(CountRow(image, mid, x1 - half, x1 + half - 1, signal), 2 * half);
            EXPECT_EQ(CountRow(image, mid, x1 + half + 1, x1 + half + 3, signal), 0);
            EXPECT_EQ(CountRow(image, r.Py(8.0) - 3, x1 - half, x1 + half, signal), 0);
        }
    }
}

TEST(OrderCanvas, ABarOnTheZeroLineIsAHorizontalLine)
{
    OrderRig r;
    r.view.Grid = 1;
    // A minimum of -1 keeps the pixel row below zero inside the scale; the case draws a bar there.
    r.y = CScale(-1.0, 10.0);
    // This first frame comes before the points are chosen, because Py and ToValue below need the
    // transform of the -1..10 scale.
    ASSERT_TRUE(r.canvas->RenderFrame());
    // The zero pixel lies one below Y(0): a value drawn there is a line of 2w;
    // a value of 0 is a bar one row high just above it.
    const int z0 = r.Py(0.0) + 1;
    const float onLine = float(r.canvas->m_yTransform->ToValue(z0));
    // The value at order 4 is slightly negative: it is read back from the row just below Y(0), so
    // that the bar's top falls exactly on the zero pixel.
    r.line.points = {{2.0f, 0.0f}, {4.0f, onLine}};
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("orda_zero.png"));
    const QRgb signal = Rgb(SchemeEntry::signal);
    const int half =
        CGraphOrdA::BarHalfWidth(r.canvas->m_xTransform->ToPixel(0.2) - r.canvas->m_xTransform->ToPixel(0.0));
    const int x4 = r.Px(4.0);
    // The range holds 2 * half + 1 pixels, so one of them may stay without colour. The value 0 at
    // order 2 is looked for one row higher, at z0 - 1.
    EXPECT_GE(CountRow(image, z0, x4 - half, x4 + half, signal), 2 * half);
    EXPECT_EQ(CountRow(image, z0 - 1, x4 - half, x4 + half, signal), 0);
    const int x2 = r.Px(2.0);
    EXPECT_EQ(CountRow(image, z0 - 1, x2 - half, x2 + half - 1, signal), 2 * half);
    EXPECT_EQ(CountRow(image, z0 - 2, x2 - half, x2 + half - 1, signal), 0);
}

TEST(OrderCanvas, CursorAndTitles)
{
    OrderRig r;
    r.cursor.SetType(kCursorSingle);
    r.cursor.SetX(2.0, 0);
    const QImage image = r.Render();
    Save(image, QStringLiteral("orda_cursor.png"));
    const QRgb cursorColour = Rgb(SchemeEntry::cursor);
    int found = 0;
    for (int y = r.canvas->m_layout.plot.top; y <= r.canvas->m_layout.plot.bottom; ++y)
        found += image.pixel(r.Px(2.0), y) == cursorColour ? 1 : 0;
    EXPECT_GT(found, 10);
    EXPECT_GT(InkIn(image, QRect(r.canvas->m_layout.plot.left, r.canvas->m_layout.plot.top - 12, 120, 12)), 0);
}

} // namespace
