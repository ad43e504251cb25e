// The time-waveform canvases drawn into their layers: the visible sample range,
// "No Data", the curve, the cursor, labels and which window's overlays each kind
// shows. With PVX_RENDER_DIR set the pictures are also written there as PNG files.
#include "CanvasTestKit.h"
#include "PixelTestKit.h"

#include "calc/ProviderLine.h"
#include "graph/Cursors.h"
#include "graph/MovableLabel.h"
#include "graph/TimeCanvas.h"
#include "model/GraphView.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using pixelkit::Save;
using pixelkit::Rgb;
using pixelkit::CountIn;

// A record held in memory whose first sample lies at x = 0. Tests change samples and step between
// two renders to see what the canvas picks up.
class FakeTimeLine : public IProviderTimeLine
{
public:
    bool GetValues(std::vector<float>& values) override
    {
        values = samples;
        // An empty record still overwrites the caller's vector, and the result tells that there is
        // nothing to draw.
        return !samples.empty();
    }
    bool GetStepX(double& s) override
    {
        s = step;
        return true;
    }
    bool GetFirstX(double& x) override
    {
        x = 0.0;
        return true;
    }
    double GetValueAtX(double x) override
    {
        // Rounds to the nearest sample: x = 0.1 at the default step is 204.8 steps, so sample 205
        // answers. A position before the first or after the last sample reads as 0. The step must
        // not be zero here.
        const long i = std::lround(x / step);
        return i >= 0 && i < static_cast<long>(samples.size()) ? samples[size_t(i)] : 0.0;
    }
    double GetValueAtCursor(ICCursor* cursor) override { return cursor ? GetValueAtX(cursor->GetX()) : 0.0; }
    void GetUnitTextX(QString& text) override { text = QStringLiteral("s"); }
    void GetUnitTextY(QString& text) override { text = QStringLiteral("mm/s"); }
    void GetStackText(QString& text) override { text = QStringLiteral("Fan NDE axial"); }

    std::vector<float> samples;
    // With the rig's 1024 samples the last one stands at 1023 / 2048 s, just short of 0.5.
    double step = 1.0 / 2048.0;
};

// A recording window whose kind and overlays a test sets freely. It hands out its overlays
// whatever its kind is, so any filtering by kind has to come from the canvas.
class KindWnd : public RecordingWnd
{
public:
    explicit KindWnd(int k) : kind(k) {}
    int GetGraphWndKind() override { return kind; }
    bool GetCanvasItems(IDataProvider*, std::vector<IMovable*>* items) override
    {
        // Appends, so items already in the caller's list stay there.
        items->insert(items->end(), overlays.begin(), overlays.end());
        return true;
    }
    int kind;
    // Not owned: each overlay has to outlive the renders that use it.
    std::vector<IMovable*> overlays;
};

// 1024 samples of a 62.5 Hz sine of amplitude 4 at 2048 samples/s.
template <typename Canvas>
struct TimeRig : pixelkit::RecordCanvasRig<Canvas, FakeTimeLine, KindWnd>
{
    // The Y scale of -5..5 leaves one unit free beyond the crests at 4 and -4, so that a test can
    // look for stray ink there.
    explicit TimeRig(int wndKind = kGraphWndTime)
        : pixelkit::RecordCanvasRig<Canvas, FakeTimeLine, KindWnd>(CScale(0.0, 0.5), CScale(-5.0, 5.0), wndKind)
    {
        this->view.Grid = 1;
        // One period is 2048 / 62.5 = 32.768 samples, so the record holds 31.25 periods and has
        // crests all across the plot.
        for (int i = 0; i < 1024; ++i)
            this->line.samples.push_back(static_cast<float>(4.0 * std::sin(2.0 * M_PI * 62.5 * i / 2048.0)));
        // The fixed pixel rectangles in the "No Data" test count on this size.
        this->Bind(480, 300);
    }
};

TEST(TimeCanvas, VisibleSamplesReachOneBeyondEachEnd)
{
    struct Case
    {
        double xMin, xMax, step;
        int count, first, last;
    };
    // In the first case 0.1 s is 204.8 steps, rounded to 205 and less one gives 204; 0.2 s is
    // 409.6 steps, rounded to 410 and one more gives 411. The extra sample at each end lets the
    // curve run to the plot's edges instead of starting inside it. Results are then held within
    // 0..count - 1, which is why a range wholly past the end gives the last sample twice.
    const Case cases[] = {
        {0.1, 0.2, 1.0 / 2048.0, 1024, 204, 411},  // N(204.8) - 1, N(409.6) + 1
        {0.0, 0.5, 1.0 / 2048.0, 1024, 0, 1023},   // the whole record
        {0.3, 0.9, 1.0 / 2048.0, 1024, 613, 1023}, // past the end: up to the last sample
        {2.0, 3.0, 1.0 / 2048.0, 1024, 1023, 1023}, // wholly past the end
        {-1.0, 1e300, 1.0, 10, 0, 9},              // far outside: no overflow
        {0.1, 0.2, 0.0, 10, 0, 9},                 // no step: everything
    };
    for (const Case& c : cases)
    {
        // No case expects -7, so a call that leaves an output unwritten fails.
        int first = -7;
        int last = -7;
        CGraphTimeBase::VisibleSamples(c.xMin, c.xMax, c.step, c.count, first, last);
        EXPECT_EQ(first, c.first) << c.xMin << ".." << c.xMax;
        EXPECT_EQ(last, c.last) << c.xMin << ".." << c.xMax;
    }
}

// Takes away the line, the X scale and the Y scale in turn; each alone must be enough for the
// message.
TEST(TimeCanvas, NoDataWithoutALineOrAScale)
{
    for (int missing = 0; missing < 3; ++missing)
    {
        TimeRig<CGraphTime> r;
        if (missing == 0)
            r.canvas->m_line = nullptr;
        else if (missing == 1)
            r.canvas->m_xScale = nullptr;
        else
            r.canvas->m_yScale = nullptr;
        // A missing input still counts as a finished frame, so the result is true and the message
        // is the picture.
        EXPECT_TRUE(r.canvas->RenderFrame()) << missing;
        const QImage frame = r.canvas->GetFrameLayer();
        if (missing == 0)
            Save(frame, QStringLiteral("time_nodata.png"));
        // The message lies around the middle of the 480 x 300 picture. The empty top 100 rows show
        // that no title or curve was drawn with it.
        EXPECT_GT(InkIn(frame, QRect(190, 135, 100, 25)), 20) << missing;
        EXPECT_EQ(InkIn(frame, QRect(0, 0, 480, 100)), 0) << missing;
    }
    TimeRig<CGraphTime> zero;
    // A scale that is present but spans nothing is a different case from a missing one: the frame
    // is refused, not replaced by the message.
    zero.x = CScale(0.2, 0.2);
    EXPECT_FALSE(zero.canvas->RenderFrame());
}

TEST(TimeCanvas, DrawsTheWaveformAtItsSamplesWithAxesAndTitles)
{
    TimeRig<CGraphTime> r;
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("time_waveform.png"));
    const QRgb signal = Rgb(SchemeEntry::signal);
    // The crests of 4 and the troughs of -4 are reached, nothing beyond them.
    const PixelRect& plot = r.Plot();
    // Three rows around the expected height allow for a pixel of rounding. About 31 crests fall in
    // the plot, so more than 10 pixels is an easy mark for a curve that reaches them.
    EXPECT_GT(CountIn(image, QRect(plot.left, r.Py(4.0) - 1, plot.Width(), 3), signal), 10);
    EXPECT_GT(CountIn(image, QRect(plot.left, r.Py(-4.0) - 1, plot.Width(), 3), signal), 10);
    // The rectangle ends three rows above the crest's row, which keeps it clear of the rows
    // counted above.
    EXPECT_EQ(CountIn(image, QRect(plot.left, plot.top, plot.Width(), r.Py(4.0) - plot.top - 2), signal), 0);
    // Sample 0 (value 0) stands at the left edge, at x = 0.
    EXPECT_GT(CountIn(image, QRect(r.Px(0.0), r.Py(0.0) - 2, 2, 5), signal), 0);
    // Axis numbers below and left of the plot; the unit title above it.
    EXPECT_GT(InkIn(image, QRect(plot.left, plot.bottom + 2, plot.Width(), 20)), 20);
    EXPECT_GT(InkIn(image, QRect(0, plot.top, plot.left - 2, plot.Height())), 20);
    EXPECT_GT(InkIn(image, QRect(plot.left, 0, 100, plot.top)), 0);
}

// Both grids on, so that grid settings and colours show.
struct GridTimeRig : TimeRig<CGraphOrbitTime>
{
    GridTimeRig() : TimeRig<CGraphOrbitTime>(kGraphWndOrbit) { view.Grid = 4; }
};

TEST(TimeCanvas, FrameKeepsItsAxesUntilOneOfTheirInputsChanges)
{
    using Change = pixelkit::FrameChange<GridTimeRig>;
    // The flag at the end of each entry says whether the axes must be redrawn. Samples and their
    // step move only the curve, so the kept axes have to serve again; scales, grid, size, colours
    // and font all alter the axes' picture.
    pixelkit::ExpectAxesRedrawnOnlyForTheirInputs<GridTimeRig>({
        Change{"samples", [](GridTimeRig& r) { for (float& v : r.line.samples) v = -v; }, false},
        Change{"sample step", [](GridTimeRig& r) { r.line.step *= 0.5; }, false},
        Change{"X scale", [](GridTimeRig& r) { r.x = CScale(0.0, 0.25); }, true},
        Change{"Y scale", [](GridTimeRig& r) { r.y = CScale(-8.0, 8.0); }, true},
        Change{"grid", [](GridTimeRig& r) { r.view.Grid = 2; }, true},
        Change{"size", [](GridTimeRig& r) { r.canvas->Resize(400, 260); }, true},
        Change{"grid colour",
               [](GridTimeRig&) { pixelkit::LoadChangedScheme([](CGraphColorScheme& s) { s.SetColor(SchemeEntry::grid, 0x00FF00); }); },
               true},
        Change{"axis colour",
               [](GridTimeRig&) { pixelkit::LoadChangedScheme([](CGraphColorScheme& s) { s.SetColor(SchemeEntry::axe, 0x0000C0); }); },
               true},
        Change{"axis font",
               [](GridTimeRig&) {
                   // The font is changed in a local copy, so the new height reaches the scheme
                   // only through SetFont.
                   pixelkit::LoadChangedScheme([](CGraphColorScheme& s) {
                       LOGFONT font = s.LogFont(SchemeEntry::axe);
                       font.lfHeight = -17;
                       s.SetFont(SchemeEntry::axe, font);
                   });
               },
               true},
    });
}

TEST(TimeCanvas, FramesDrawnOverOldPicturesMatchNewCanvases)
{
    using Step = pixelkit::FrameStep<GridTimeRig>;
    const auto none = [](GridTimeRig&) {};
    // Only the canvas's pointer is cleared. The rig keeps its line, and the later "line back" step
    // points to it again.
    const auto withoutLine = [](GridTimeRig& r) { r.canvas->m_line = nullptr; };
    const auto emptied = [](GridTimeRig& r) { r.canvas->SetEmpty(true); };
    // The order matters, as later steps undo earlier ones. Halving the samples lowers the crests
    // from 4 to 2, so any old curve left uncleared would stand out above the new one.
    pixelkit::ExpectFramesOverOldPicturesMatchNewCanvases<GridTimeRig>({
        Step{"samples", [](GridTimeRig& r) { for (float& v : r.line.samples) v = -v; }, nullptr},
        Step{"smaller samples", [](GridTimeRig& r) { for (float& v : r.line.samples) v *= 0.5f; }, nullptr},
        Step{"Y scale", [](GridTimeRig& r) { r.y = CScale(-8.0, 8.0); }, nullptr},
        Step{"samples again", [](GridTimeRig& r) { for (float& v : r.line.samples) v = -v; }, nullptr},
        Step{"no line", none, withoutLine, false},
        Step{"line back", [](GridTimeRig& r) { r.canvas->m_line = &r.line; }, nullptr},
        Step{"empty", none, emptied, false},
        Step{"filled again", [](GridTimeRig& r) { r.canvas->SetEmpty(false); }, nullptr},
        Step{"grid", [](GridTimeRig& r) { r.view.Grid = 2; }, nullptr},
    });
}

TEST(TimeCanvas, ZoomedRangeDrawsOnlyTheVisiblePartAndPastTheEndStops)
{
    TimeRig<CGraphTime> r;
    r.x = CScale(0.3, 0.9); // the record ends at 1023 / 2048 s
    const QImage image = r.Render();
    Save(image, QStringLiteral("time_past_end.png"));
    const QRgb signal = Rgb(SchemeEntry::signal);
    // The last sample at about 0.4995 s lies roughly a third of the way across the 0.3..0.9 range,
    // leaving a wide empty part to check.
    const int end = r.Px(1023.0 / 2048.0);
    EXPECT_GT(CountIn(image, QRect(r.Plot().left, r.Plot().top, end - r.Plot().left, r.Plot().Height()), signal), 50);
    // Starts two pixels past the last sample to spare the line's own width, and fails if the curve
    // is carried on to the right edge.
    EXPECT_EQ(CountIn(image, QRect(end + 2, r.Plot().top, r.Plot().right - end - 2, r.Plot().Height()), signal), 0);
}

TEST(TimeCanvas, CursorAndLabelsOnTheDataLayer)
{
    TimeRig<CGraphTime> r;
    r.cursor.SetType(kCursorSingle);
    r.cursor.SetX(0.25, 0);
    CMovableLabelDyn label(&r.line);
    label.Set(QStringLiteral("u"), QStringLiteral("impact"), 1, 1, 1, 0.1, 4.6, 0.125, 0.0);
    // The canvas asks its window for overlays, so the label has to be there before the render.
    r.wnd.overlays = {&label};
    const QImage image = r.Render();
    Save(image, QStringLiteral("time_cursor_label.png"));
    const QRgb cursor = Rgb(SchemeEntry::cursor);
    EXPECT_GT(CountIn(image, QRect(r.Px(0.25), r.Plot().top, 1, r.Plot().Height()), cursor), r.Plot().Height() / 3);
    PixelRect box;
    QPoint anchor;
    // Uses the canvas's own transforms, so that the box is in the same pixels as the picture just
    // drawn.
    ASSERT_TRUE(label.GetPixels(r.canvas->m_xTransform.get(), r.canvas->m_yTransform.get(), box, anchor));
    EXPECT_GT(CountIn(image, QRect(box.left + 3, box.top + 3, box.right - box.left - 3, 1), Rgb(SchemeEntry::label)),
              10);
    // The frame layer holds neither.
    EXPECT_EQ(CountIn(r.canvas->GetFrameLayer(), r.Plot().Inclusive(), cursor), 0);
}

TEST(TimeCanvas, EachKindShowsTheOverlaysOfItsOwnWindowOnly)
{
    CMovableLabelDyn label;
    struct Case
    {
        bool orbitCanvas;
        int wndKind;
        bool shown;
    };
    const Case cases[] = {{false, kGraphWndTime, true},
                          {false, kGraphWndOrbit, false},
                          {true, kGraphWndOrbit, true},
                          {true, kGraphWndTime, false},
                          {true, kGraphWndOther, false}};
    for (const Case& c : cases)
    {
        // Declared before the canvas, so it is destroyed after the canvas that points to it.
        KindWnd wnd(c.wndKind);
        wnd.overlays = {&label};
        std::unique_ptr<CGraphTimeBase> canvas;
        if (c.orbitCanvas)
            canvas = std::make_unique<CGraphOrbitTime>(&wnd, 4);
        else
            canvas = std::make_unique<CGraphTime>(&wnd, 1);
        std::vector<IMovable*> movables;
        // Needs no scales, line or frame: the choice rests on the canvas's type and the window's
        // kind.
        canvas->GetMovables(&movables);
        EXPECT_EQ(movables.size(), c.shown ? 1U : 0U) << c.orbitCanvas << " in " << c.wndKind;
    }
    // An orbit channel canvas in a time window draws its waveform without labels.
    TimeRig<CGraphOrbitTime> r(kGraphWndTime);
    CMovableLabelDyn shown(&r.line);
    shown.Set(QStringLiteral("u"), QStringLiteral("impact"), 1, 1, 1, 0.1, 4.6, 0.125, 0.0);
    // Drawn before the label is added, as the picture to compare the next two renders with.
    const QImage bare = r.Render();
    r.wnd.overlays = {&shown};
    const QImage image = r.Render();
    Save(image, QStringLiteral("time_orbit_channel.png"));
    EXPECT_EQ(image, bare);
    // Guards the equality above, which two pictures without a curve would also meet.
    EXPECT_GT(CountIn(image, r.Plot().Inclusive(), Rgb(SchemeEntry::signal)), 100);
    // In its own window the same label is drawn.
    r.wnd.kind = kGraphWndOrbit;
    // Only the window's kind has changed, so the canvas must ask for it anew and not keep the one
    // it was built with.
    EXPECT_NE(r.Render(), bare);
}

TEST(TimeCanvas, WheelZoomsWithoutKeepingAZeroMinimum)
{
    TimeRig<CGraphTime> r;
    // The pointer position below is worked out from the plot rectangle, so a frame is drawn first.
    r.Render();
    const QPoint centre((r.Plot().left + r.Plot().right) / 2, (r.Plot().top + r.Plot().bottom) / 2);
    // 120 is one notch of the wheel, here towards zooming in.
    r.canvas->OnWheelZoom(0, 120, centre.x(), centre.y());
    // The X scale starts at 0, yet zooming about the centre must lift its minimum. The waterfall
    // canvases differ: their scales keep a minimum of 0.
    EXPECT_GT(r.x.min, 0.0);
    EXPECT_LT(r.x.max, 0.5);
    EXPECT_GT(r.y.min, -5.0);
    // Stops the test here if no redraw was asked for, since back() needs a non-empty list.
    ASSERT_FALSE(r.wnd.stages.empty());
    EXPECT_EQ(r.wnd.stages.back(), 4);
}

} // namespace
