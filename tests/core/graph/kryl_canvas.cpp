// The KRYL canvas drawn into its layers (range bars, "No Data", a failing frame)
// and its mouse protocol on overlays and the middle-button pan. With
// PVX_RENDER_DIR set the pictures are also written there as PNG files.
#include "CanvasTestKit.h"
#include "PixelTestKit.h"

#include "calc/ProviderLine.h"
#include "graph/Cursors.h"
#include "graph/KRYLCanvas.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using pixelkit::Save;
using pixelkit::Rgb;
using pixelkit::CountIn;

// Sample i spans from -(i % 5) - 1 to (i % 5) + 1, 10 ms apart.
class FakeKRYLLine : public IProviderKRYLLine
{
public:
    explicit FakeKRYLLine(int n)
    {
        // The spans repeat every five samples: sample 4 reaches from -5 to 5 and sample 5 is back
        // at -1 to 1.
        for (int i = 0; i < n; ++i) {
            lower.push_back(float(-(i % 5) - 1));
            upper.push_back(float((i % 5) + 1));
        }
    }
    bool GetChannels(std::vector<float>& first, std::vector<float>& second) override
    {
        first = lower;
        second = upper;
        // With no samples the channels come back empty and the result is false.
        return !lower.empty();
    }
    bool GetStepX(double& s) override
    {
        s = 10.0;
        return true;
    }
    bool GetValuesAtCursor(ICCursor* cursor, double& a, double& b) override
    {
        // Takes the sample nearest to the cursor: x = 40 gives sample 4 and the values -5 and 5. A
        // null cursor becomes -1 and fails like a position outside the samples, leaving a and b
        // untouched.
        const long i = cursor ? std::lround(cursor->GetX() / 10.0) : -1;
        if (i < 0 || i >= long(lower.size()))
            return false;
        a = lower[size_t(i)];
        b = upper[size_t(i)];
        return true;
    }
    void GetUnitTextX(QString& text) override { text = QStringLiteral("ms"); }
    void GetUnitTextY(QString& text) override { text = QStringLiteral("mm/s"); }

    std::vector<float> lower;
    std::vector<float> upper;
};

class KRYLWnd : public RecordingWnd
{
public:
    int GetGraphWndKind() override { return kGraphWndKRYL; }
    bool GetCanvasItems(IDataProvider*, std::vector<IMovable*>* items) override
    {
        // Appends to the list and keeps ownership with the test.
        items->insert(items->end(), overlays.begin(), overlays.end());
        return true;
    }
    std::vector<IMovable*> overlays;
};

// A label-kind overlay hit inside a box; it records deselects, drags and commits.
class BoxOverlay : public IMovable
{
public:
    explicit BoxOverlay(QRect box) : m_box(box) {}
    int GetKind() override { return kKindLabel; }
    int HitTest(const ITransform*, const ITransform*, const QRect&, const QPoint& p) override
    {
        return m_box.contains(p) ? 1 : 0;
    }
    void Deselect(int) override
    {
        ++deselects;
        // The override has to clear the selection itself, since it does not call the base version.
        m_selected = 0;
    }
    // Only notes the point; the box stays where it was.
    void Drag(const ITransform*, const ITransform*, const QRect&, const QPoint& p) override { dragTo = p; }
    void Commit(IGraph* canvas) override
    {
        commits.push_back(canvas);
        m_selected = 0;
    }
    QRect m_box;
    int deselects = 0;
    QPoint dragTo;
    std::vector<IGraph*> commits;
};

// Holds what the canvas points to. The canvas is declared after the window, view, scales, line and
// cursor and is therefore destroyed before them, as it keeps plain pointers to these.
struct KRYLRig
{
    explicit KRYLRig(int samples = 20) : line(samples)
    {
        // Without smoothing the lines have the exact scheme colours, which the tests count pixel
        // by pixel.
        GetUserSettings().AntiAliasing = 0;
        view.Grid = 1;
        canvas = std::make_unique<CGraphKRYL>(&wnd);
        canvas->m_xScale = &x;
        canvas->m_yScale = &y;
        canvas->m_line = &line;
        canvas->m_view = &view;
        canvas->m_dataObject = &cursor;
        cursor.m_owner = &wnd;
        canvas->Resize(480, 300);
        // Time comes from the now member, so a test sets how long a press lasts and does not
        // depend on real time.
        canvas->Mouse().SetClock([this] { return now; });
    }
    QImage Render(bool* frameOk = nullptr)
    {
        // The frame goes first, as in the worker's stages. The result of RedrawData is not
        // reported, only that of the frame.
        const bool ok = canvas->RenderFrame();
        if (frameOk)
            *frameOk = ok;
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }
    // Looks up the canvas's transform on each call, so the result follows the current scale; a
    // frame must have been rendered first.
    int Px(double v) const { return int(std::lround(canvas->m_xTransform->ToPixel(v))); }
    int Py(double v) const { return int(std::lround(canvas->m_yTransform->ToPixel(v))); }
    const PixelRect& Plot() const { return canvas->m_layout.plot; }

    KRYLWnd wnd;
    GraphView view;
    CScale x{0.0, 100.0};
    CScale y{-6.0, 6.0};
    FakeKRYLLine line;
    CCursorKRYL cursor;
    std::unique_ptr<CGraphKRYL> canvas;
    double now = 1000.0;
};

TEST(KRYLCanvas, BarRangeReachesOneSampleBeyondEachEnd)
{
    struct Case
    {
        double xMin, xMax, step;
        int count, first, last;
    };
    // Both ends are rounded to the nearest sample, widened by one and clamped to 0 .. count - 1.
    // For 0 to 100 that is 0 - 1, clamped to 0, and 10 + 1 = 11. For 35 to 65, 3.5 rounds to 4 and
    // 6.5 to 7, giving 3 and 8. In the 1e300 row the quotient is far outside the range of int, so
    // the clamp has to come before the conversion.
    const Case cases[] = {
        {0.0, 100.0, 10.0, 20, 0, 11}, // samples 0 to 11
        {0.0, 100.0, 10.0, 8, 0, 7},   // up to the last sample when there are fewer
        {34.0, 66.0, 10.0, 20, 2, 8},  // N(3.4) - 1, N(6.6) + 1
        {35.0, 65.0, 10.0, 20, 3, 8},  // halves away from zero
        {-1e300, 1e300, 10.0, 20, 0, 19},
        {0.0, 100.0, 0.0, 20, 0, 19}, // no step: every sample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xMin << ".." << c.xMax << " step " << c.step << " n " << c.count);
        int first = -1;
        int last = -1;
        CGraphKRYL::BarRange(c.xMin, c.xMax, c.step, c.count, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST(KRYLCanvas, DrawsOneRangeBarPerVisibleSample)
{
    KRYLRig r;
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("kryl_bars.png"));
    const QRgb signal = Rgb(SchemeEntry::signal);
    // Samples 0 to 10 lie at 0 to 100 ms, the whole X scale; sample 11 is within the bar range but
    // outside the plot.
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const int px = r.Px(10.0 * i);
        // Pixel rows grow downwards, so the upper value gives the smaller row.
        const int top = r.Py(r.line.upper[size_t(i)]);
        const int bottom = r.Py(r.line.lower[size_t(i)]);
        // The bar covers its span and stops at its ends.
        EXPECT_GE(CountIn(image, QRect(px - 1, top, 3, bottom - top + 1), signal), bottom - top - 2);
        EXPECT_EQ(CountIn(image, QRect(px, r.Plot().top, 1, top - r.Plot().top - 3), signal), 0);
        EXPECT_EQ(CountIn(image, QRect(px, bottom + 3, 1, r.Plot().bottom - bottom - 3), signal), 0);
    }
    // Between two bars nothing of the signal.
    EXPECT_EQ(CountIn(image, QRect(r.Px(15.0) - 2, r.Plot().top, 5, r.Plot().Height()), signal), 0);
    // Axis numbers below and left of the plot.
    EXPECT_GT(InkIn(image, QRect(r.Plot().left, r.Plot().bottom + 2, r.Plot().Width(), 20)), 20);
    EXPECT_GT(InkIn(image, QRect(0, r.Plot().top, r.Plot().left - 2, r.Plot().Height())), 20);
}

TEST(KRYLCanvas, NoDataAndAZeroSpanThatFails)
{
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        KRYLRig r;
        if (missing == 0)
            r.canvas->m_line = nullptr;
        else if (missing == 1)
            r.canvas->m_xScale = nullptr;
        else
            r.canvas->m_yScale = nullptr;
        // Missing data still makes a valid frame, one that shows the text, so the result is true.
        EXPECT_TRUE(r.canvas->RenderFrame());
        const QImage frame = r.canvas->GetFrameLayer();
        if (missing == 0)
            Save(frame, QStringLiteral("kryl_nodata.png"));
        // The text at the centre, no axes anywhere else.
        EXPECT_GT(InkIn(frame, QRect(190, 135, 100, 25)), 20);
        EXPECT_EQ(InkIn(frame, QRect(0, 0, 480, 100)), 0);
        EXPECT_EQ(InkIn(frame, QRect(0, 200, 480, 99)), 0);
    }
    // A zero Y span fails stage 4 and the last picture stays.
    KRYLRig r;
    ASSERT_TRUE(r.canvas->RenderFrame());
    const QImage before = r.canvas->GetFrameLayer();
    // The canvas points at this scale, so assigning here changes what the next frame sees.
    r.y = CScale(2.0, 2.0);
    EXPECT_FALSE(r.canvas->RenderFrame());
    EXPECT_EQ(r.canvas->GetFrameLayer(), before);
    // Without a view the axes cannot be drawn: the frame fails too.
    r.y = CScale(-6.0, 6.0);
    r.canvas->m_view = nullptr;
    EXPECT_FALSE(r.canvas->RenderFrame());
}

TEST(KRYLCanvas, ClickDeselectsAHotLabelAndADragCommitsIt)
{
    enum Gesture
    {
        kClick,
        kDrag,
    };
    struct Case
    {
        const char* name;
        Gesture gesture;
        int stage;
        int deselects;
        size_t commits;
    };
    // A click leaves the label's data alone and needs just the drawing of stage 5. A drag changes
    // the data, so the pass has to start over at stage 2.
    const Case cases[] = {
        {"click", kClick, 5, 1, 0},
        {"drag", kDrag, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KRYLRig r;
        ASSERT_TRUE(r.Render().width() > 0);
        const QPoint at(r.Px(50.0), r.Py(3.0));
        BoxOverlay label(QRect(at.x() - 10, at.y() - 5, 20, 10));
        r.wnd.overlays = {&label};
        // A move without a button makes the label hot, and the press then selects the hot label;
        // without this move there would be nothing for the press to take.
        r.canvas->OnMouseMove(0, at.x(), at.y());
        ASSERT_TRUE(label.IsHot());
        r.canvas->OnLButtonDown(kFlagLeftButton, at.x(), at.y());
        EXPECT_TRUE(label.IsSelected());
        QPoint end = at;
        if (c.gesture == kDrag) {
            end = at + QPoint(30, 10);
            // The drag lasts 400 ms and moves the mouse, while the click stays in place for 100
            // ms.
            r.now += 400.0;
            r.canvas->OnMouseMove(kFlagLeftButton, end.x(), end.y());
            EXPECT_EQ(label.dragTo, end);
        } else {
            r.now += 100.0;
        }
        // Drops the requests made by hovering and dragging, so the last stage checked belongs to
        // the release.
        r.wnd.stages.clear();
        r.canvas->OnLButtonUp(0, end.x(), end.y());
        ASSERT_FALSE(r.wnd.stages.empty());
        EXPECT_EQ(r.wnd.stages.back(), c.stage);
        EXPECT_EQ(label.deselects, c.deselects);
        ASSERT_EQ(label.commits.size(), c.commits);
        if (c.commits) {
            EXPECT_EQ(label.commits[0], r.canvas.get()); // committed with this canvas
        }
        EXPECT_GE(r.wnd.cancels, 1); // the worker stops before data changes
    }
}

TEST(KRYLCanvas, MiddleDragPansTheScales)
{
    KRYLRig r;
    ASSERT_TRUE(r.Render().width() > 0);
    const QPoint from(r.Px(50.0), r.Py(0.0));
    r.canvas->OnMButtonDown(kFlagMiddleButton, from.x(), from.y());
    r.wnd.stages.clear();
    // Moves left by the width of 20 units. The plot follows the mouse, so the scale goes the other
    // way, from 0 .. 100 to 20 .. 120; the tolerance of 1 allows for whole pixels.
    r.canvas->OnMouseMove(kFlagMiddleButton, from.x() - (r.Px(20.0) - r.Px(0.0)), from.y());
    ASSERT_FALSE(r.wnd.stages.empty());
    // Only the scales changed, so the window redraws from stage 4 and does not calculate the
    // scales anew.
    EXPECT_EQ(r.wnd.stages.back(), 4);
    EXPECT_NEAR(r.x.min, 20.0, 1.0);
    EXPECT_NEAR(r.x.max, 120.0, 1.0);
    // The release ends the pan wherever it happens, here far from the last move.
    r.canvas->OnMButtonUp(0, 0, 0);
    EXPECT_FALSE(r.canvas->m_pan.active);
}

TEST(KRYLCanvas, CursorOnTheDataLayerOnly)
{
    KRYLRig r;
    r.cursor.SetType(kCursorSingle);
    // 40 ms is sample 4, whose values -5 and 5 are the rows checked below.
    r.cursor.SetX(40.0, 0);
    const QImage image = r.Render();
    Save(image, QStringLiteral("kryl_cursor.png"));
    const QRgb cursor = Rgb(SchemeEntry::cursor);
    // A third of the length is enough, so a line with gaps or with other drawing over it passes.
    EXPECT_GT(CountIn(image, QRect(r.Px(40.0), r.Plot().top, 1, r.Plot().Height()), cursor), r.Plot().Height() / 3);
    // Both channels get a horizontal line.
    EXPECT_GT(CountIn(image, QRect(r.Plot().left, r.Py(5.0), r.Plot().Width(), 1), cursor), r.Plot().Width() / 3);
    EXPECT_GT(CountIn(image, QRect(r.Plot().left, r.Py(-5.0), r.Plot().Width(), 1), cursor), r.Plot().Width() / 3);
    // The frame layer holds no cursor pixels, so the cursor can change without a new frame.
    EXPECT_EQ(CountIn(r.canvas->GetFrameLayer(), r.Plot().Inclusive(), cursor), 0);
    // Another window kind shows no overlays of this line.
    RecordingWnd other;
    CGraphKRYL foreign(&other);
    std::vector<IMovable*> movables;
    EXPECT_FALSE(foreign.GetMovables(&movables));
    EXPECT_TRUE(movables.empty());
}

} // namespace
