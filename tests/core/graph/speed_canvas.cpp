// The speed-domain canvas: one Y scale per unit with the active line's axis, value
// and combined lines, the cursor on a click, label commits after a drag, the wheel
// and "No Data". With PVX_RENDER_DIR set the pictures are also written there as
// PNG files.
#include "CanvasTestKit.h"
#include "PixelTestKit.h"

#include "calc/TrendPoint.h"
#include "graph/MovableLabel.h"
#include "graph/PolarCursors.h"
#include "graph/SpeedCanvas.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"
#include "support/AccountsTestSupport.h"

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

constexpr double kStart = 8.0e11;
// Times are in milliseconds, so this is one minute and one step between samples.
constexpr double kMinute = 60000.0;

// A run-up: speed rises 600 rpm a minute; the amplitude is a resonance hump. Value
// lines give (time, value), combined lines (speed, value) with the time as key.
class FakeSpeedLine : public IDataProvider, public ISpeedCurve, public IProviderPolarData, public ILabelSaver
{
public:
    // Makes 20 samples, one a minute, from 600 to 12000 rpm. Sample 9 is the top of the hump: at
    // 6000 rpm the exponential is 1 and the value 5 times the gain. At 600 rpm it has all but
    // vanished, leaving about 1 times the gain.
    FakeSpeedLine(int f, UnitDesc u, double gain) : form(f), unit(u)
    {
        for (int i = 0; i < 20; ++i)
        {
            const double t = kStart + i * kMinute;
            const double speed = 600.0 * (i + 1);
            const double value = gain * (1.0 + 4.0 * std::exp(-std::pow((speed - 6000.0) / 1500.0, 2)));
            samples.push_back({t, speed, value});
        }
    }
    int GetLineForm() override { return form; }
    // Returns false when no point is left, for example when a combined line has no sample inside
    // the range. Value lines ignore the range.
    bool GetCurvePoints(std::vector<TrendPoint>& out, const CScale* range) override
    {
        out.clear();
        for (const Sample& s : samples)
        {
            // The range is one of time even though the combined curve is drawn over speed, so the
            // test is on s.t and not on the value stored in the point below.
            if (form == kFormCombined && range && (s.t < range->min || s.t > range->max))
                continue;
            TrendPoint p;
            // For a combined line the time field carries the speed, because it is the point's
            // horizontal coordinate.
            p.time = form == kFormCombined ? s.speed : s.t;
            p.value = s.value;
            out.push_back(p);
        }
        return !out.empty();
    }
    UnitDesc GetUnit() override { return unit; }
    bool IsCurrent() override { return current; }
    bool IsActiveLine() override { return activeLine; }
    QString GetUnitTextX() override { return form == kFormCombined ? QStringLiteral("rpm") : QString(); }
    QString GetUnitTextY() override { return QStringLiteral("[mm/s]"); }
    QString GetTitleText1() override { return QStringLiteral("Generator DE"); }
    QString GetTitleText2() override { return QString(); }
    IProviderPolarData* GetPolarData() override { return this; }
    bool SaveLabels() override
    {
        // Counts the calls, which lets a test tell a committed drag from a plain click.
        ++saves;
        return true;
    }

    // Searches by time for both forms and hands back the sample's own time, not the key. On a tie
    // the earlier sample stays, since a later one must be strictly nearer. Null outputs are
    // skipped. It relies on there being samples, as the constructor ensures; with none, best would
    // stay -1 and be used as an index.
    bool FindNearestPoint(double key, double* x, double* y, int* index) override
    {
        int best = -1;
        for (int i = 0; i < int(samples.size()); ++i)
            if (best < 0 || std::fabs(samples[size_t(i)].t - key) < std::fabs(samples[size_t(best)].t - key))
                best = i;
        if (x)
            *x = samples[size_t(best)].t;
        if (y)
            *y = samples[size_t(best)].value;
        if (index)
            *index = best;
        return true;
    }
    bool GetRangeX(CScale& scale) override
    {
        // The range is in time for combined lines too, and front and back are its ends because the
        // samples are built in time order.
        scale.min = samples.front().t;
        scale.max = samples.back().t;
        return true;
    }
    bool GetPolarPoints(std::vector<QPointF>& out, const CScale*) override
    {
        out.clear();
        for (const Sample& s : samples)
            out.push_back(QPointF(PlaneX(s), s.value));
        return true;
    }
    // Exact comparison of doubles works for keys that came from FindTimeAt or FindNearestPoint, as
    // both return a stored time unchanged. For another key it returns false and leaves x and y as
    // they were.
    bool GetPolarPointAt(double key, double& x, double& y) override
    {
        for (const Sample& s : samples)
            if (s.t == key)
            {
                x = PlaneX(s);
                y = s.value;
                return true;
            }
        return false;
    }
    bool FindTimeAt(const CScale*, double x, double y, double& key) override
    {
        // Dividing by 600 makes one sample step of speed weigh as much as one unit of value. For a
        // point at 6100 rpm and 5, sample 9 is 0.17 away and sample 10, at 6600 rpm and about 4.4,
        // is 1.02 away, so sample 9 wins.
        double best = DBL_MAX;
        for (const Sample& s : samples)
        {
            // Compared in the plane's pixels would be better; the test points lie
            // close enough to one sample.
            const double d = std::hypot((PlaneX(s) - x) / 600.0, s.value - y);
            if (d < best)
            {
                best = d;
                key = s.t;
            }
        }
        return true;
    }

    struct Sample
    {
        double t, speed, value;
    };
    // The horizontal coordinate in the plane, shared by the polar methods so that drawn points and
    // found points agree.
    double PlaneX(const Sample& s) const { return form == kFormCombined ? s.speed : s.t; }

    int form;
    UnitDesc unit;
    std::vector<Sample> samples;
    bool current = false;
    bool activeLine = false;
    int saves = 0;
};

// A window that offers its overlays to the canvas and records wheel turns passed on to it. The
// overlays are plain pointers that it does not own, so they must live as long as the canvas may
// draw them.
class ApsWnd : public RecordingWnd
{
public:
    int GetGraphWndKind() override { return kGraphWndAPS; }
    bool GetCanvasItems(IDataProvider*, std::vector<IMovable*>* items) override
    {
        items->insert(items->end(), overlays.begin(), overlays.end());
        return true;
    }
    void OnCanvasWheel(unsigned, int delta, int, int, IGraph*) override { wheels.push_back(delta); }
    std::vector<IMovable*> overlays;
    std::vector<int> wheels;
};

const UnitDesc kVelocity(1, 4);
const UnitDesc kDisplacement(3, 3);

// Holds a canvas with what it points to: scales, view, cursor and lines. The canvas is declared
// after these and so is destroyed before them. Its clock captures this, so a rig must stay where
// it was built.
struct SpeedRig
{
    explicit SpeedRig(int form = ISpeedCurve::kFormValue)
    {
        view.Grid = 1;
        // These settings are shared by the whole process, so the rig sets them itself and does not
        // depend on which test ran before.
        GetUserSettings().MultiAxeYMaxCount = 3;
        GetUserSettings().AntiAliasing = 0;
        canvas = std::make_unique<CGraphNStatic>(&wnd, 1);
        // Speeds reach 12000 rpm, so this range holds the whole curve; the time scale keeps its
        // range in minutes around the run.
        if (form == ISpeedCurve::kFormCombined)
            x = CScale(0.0, 13000.0);
        canvas->SetScales(&x, &units, &time);
        canvas->m_view = &view;
        canvas->m_cursor = &cursor;
        canvas->Resize(560, 320);
        double clock = 1000.0;
        // The canvas reads the time from now, so a test sets how long a press lasts without
        // waiting.
        canvas->SetClock([this] { return now; });
        (void)clock;
    }
    // The given y range counts just for the first line of a unit; a later line of that unit shares
    // the existing scale. Lines are held by pointer, so a returned reference stays valid when the
    // vector grows.
    FakeSpeedLine& Add(int form, UnitDesc unit, double gain, CScale y)
    {
        lines.push_back(std::make_unique<FakeSpeedLine>(form, unit, gain));
        canvas->AddProvider(lines.back().get());
        if (!units.Find(unit))
            units.Add(unit, y);
        return *lines.back();
    }
    // The frame comes first, then the data layer over it. A failed frame is reported through
    // frameOk alone; the data layer is returned either way.
    QImage Render(bool* frameOk = nullptr)
    {
        const bool ok = canvas->RenderFrame();
        if (frameOk)
            *frameOk = ok;
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }
    const PixelRect& Plot() const { return canvas->m_layout.plot; }
    // Needs transforms, so the tests call it after Render.
    QPoint Px(double vx, double vy)
    {
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        canvas->GetTransforms(&tx, &ty);
        return QPoint(int(std::lround(tx->ToPixel(vx))), int(std::lround(ty->ToPixel(vy))));
    }

    ApsWnd wnd;
    GraphView view;
    // Leaves one minute free on both sides: the last sample lies at 19 minutes and the scale ends
    // at 20.
    CScale x{kStart - kMinute, kStart + 20 * kMinute};
    CScale time{kStart - kMinute, kStart + 20 * kMinute};
    CNUnitScales units;
    CCursorStatPolar cursor;
    std::vector<std::unique_ptr<FakeSpeedLine>> lines;
    std::unique_ptr<CGraphNStatic> canvas;
    double now = 1000.0;
};

TEST(SpeedCanvas, NoDataWithoutCurvesAndNullLinesAreRefused)
{
    SpeedRig r;
    EXPECT_FALSE(r.canvas->AddProvider(nullptr));
    EXPECT_TRUE(r.canvas->RenderFrame());
    Save(r.canvas->GetFrameLayer(), QStringLiteral("speed_nodata.png"));
    EXPECT_GT(InkIn(r.canvas->GetFrameLayer(), QRect(230, 145, 100, 25)), 20);
    // Curves but no current one: the frame fails.
    r.Add(ISpeedCurve::kFormValue, kVelocity, 1.0, {0.0, 6.0});
    // A line was added but its current flag is still false; having no lines at all, as above, is a
    // success.
    EXPECT_FALSE(r.canvas->RenderFrame());
}

TEST(SpeedCanvas, OneYScalePerUnitWithTheActiveLinesAxis)
{
    SpeedRig r;
    FakeSpeedLine& a = r.Add(ISpeedCurve::kFormValue, kVelocity, 1.0, {0.0, 6.0});
    FakeSpeedLine& b = r.Add(ISpeedCurve::kFormValue, kDisplacement, 10.0, {0.0, 100.0});
    b.current = true;
    b.activeLine = true;
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("speed_two_units.png"));
    EXPECT_EQ(r.canvas->UnitTransformCount(), 2);
    EXPECT_EQ(r.canvas->GetActiveLine(), &b);
    // The axis is that of the displacement scale (100 at the top); the velocity
    // curve peaks at 5 of its own 0..6 scale, high on the plot, drawn in its
    // palette colour.
    CScale y;
    ASSERT_TRUE(r.canvas->GetYRange(&y));
    EXPECT_EQ(y.max, 100.0);
    CCurveColors palette;
    const QRgb colourA = ColorFromRef(palette.GetColor(0)).rgba();
    const PixelRect& plot = r.Plot();
    // The peak of 5 on a scale of 0 to 6 stands five sixths of the way up: 200 pixels above the
    // bottom of a plot 240 high. The strip below allows 3 rows either way for rounding.
    const int peakA = plot.bottom - int(std::lround(5.0 / 6.0 * (plot.bottom - plot.top)));
    EXPECT_GT(CountIn(image, QRect(plot.left, peakA - 3, plot.Width(), 7), colourA), 5);
    (void)a;
    // Only one Y axis of numbers although two strips are laid out.
    ASSERT_EQ(r.canvas->m_layout.yAxisStrips.size(), 2U);
    const PixelRect outer = r.canvas->m_layout.yAxisStrips[1];
    // The top 12 rows of the outer strip are left out of the check; the rest must be empty of
    // numbers.
    EXPECT_EQ(InkIn(image, QRect(outer.left, outer.top + 12, outer.Width(), outer.Height() - 12)), 0);
}

TEST(SpeedCanvas, CombinedLineHasALinearSpeedAxis)
{
    SpeedRig r(ISpeedCurve::kFormCombined);
    FakeSpeedLine& a = r.Add(ISpeedCurve::kFormCombined, kVelocity, 1.0, {0.0, 6.0});
    a.current = true;
    bool ok = false;
    const QImage image = r.Render(&ok);
    ASSERT_TRUE(ok);
    Save(image, QStringLiteral("speed_combined.png"));
    EXPECT_EQ(r.canvas->GetXTitle(), QStringLiteral("rpm"));
    // The hump at 6000 rpm reaches 5.
    const QPoint peak = r.Px(6000.0, 5.0);
    // The window of 6 pixels either side allows for rounding and for the straight pieces between
    // samples.
    EXPECT_GT(CountIn(image, QRect(peak.x() - 6, peak.y() - 6, 13, 13), Rgb(SchemeEntry::signal)), 3);
}

TEST(SpeedCanvas, ClickMovesTheCursorInTimeOrInThePlane)
{
    for (int form : {ISpeedCurve::kFormValue, ISpeedCurve::kFormCombined})
    {
        SpeedRig r(form);
        FakeSpeedLine& a = r.Add(form, kVelocity, 1.0, {0.0, 6.0});
        a.current = true;
        r.cursor.SetType(kCursorSingle);
        r.Render();
        // Sample 9: 10 minutes in, 6000 rpm, value 5.
        const FakeSpeedLine::Sample s = a.samples[9];
        // In time, 0.3 of a minute past the sample is still nearest to it, and the height 1.0, far
        // from the curve's 5, shows that just the time counts. In the plane, both coordinates are
        // close to the sample.
        const QPoint p = form == ISpeedCurve::kFormValue ? r.Px(s.t + 0.3 * kMinute, 1.0) : r.Px(s.speed + 100, 5.0);
        r.canvas->OnLButtonDown(kFlagLeftButton, p.x(), p.y());
        // The cursor holds a time in both forms, even when the click was on a speed axis.
        EXPECT_DOUBLE_EQ(r.cursor.GetX(), s.t) << form;
        EXPECT_EQ(r.wnd.stages.back(), 5);
        r.canvas->OnLButtonUp(0, p.x(), p.y());
        const QImage image = r.Render();
        if (form == ISpeedCurve::kFormCombined)
            Save(image, QStringLiteral("speed_cursor.png"));
        EXPECT_GT(CountIn(image, r.Plot().Inclusive(), Rgb(SchemeEntry::cursor)), r.Plot().Height() / 2) << form;
    }
}

TEST(SpeedCanvas, LabelDragReloadsAndAClickOnlyDeselects)
{
    accountstest::ScopedAccountStore accounts;
    for (bool drag : {false, true})
    {
        SpeedRig r;
        FakeSpeedLine& a = r.Add(ISpeedCurve::kFormValue, kVelocity, 1.0, {0.0, 6.0});
        a.current = true;
        CMovableLabelNStat label(&a);
        label.Set(QStringLiteral("u"), QStringLiteral("resonance"), 1, 1, 1, kStart + 3 * kMinute, 5.5,
                  kStart + 9 * kMinute, 5.0);
        r.wnd.overlays = {&label};
        r.Render();
        PixelRect box;
        QPoint anchor;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        r.canvas->GetTransforms(&tx, &ty);
        ASSERT_TRUE(label.GetPixels(tx, ty, box, anchor));
        const QPoint inBox((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        // The pointer has to pass over the box first: that makes the label hot, and the press then
        // takes hold of it.
        r.canvas->OnMouseMove(0, inBox.x(), inBox.y());
        ASSERT_TRUE(label.IsHot());
        r.canvas->OnLButtonDown(kFlagLeftButton, inBox.x(), inBox.y());
        if (drag)
        {
            r.canvas->OnMouseMove(kFlagLeftButton, inBox.x() + 30, inBox.y());
            // The drag differs from the click in both distance and time: 30 pixels and 400 ms
            // against none and 100 ms.
            r.now += 400.0;
        }
        else
            r.now += 100.0;
        r.canvas->OnLButtonUp(0, inBox.x() + (drag ? 30 : 0), inBox.y());
        // A drag ends in stage 2 with one save, a click in stage 5 with none.
        EXPECT_EQ(r.wnd.stages.back(), drag ? 2 : 5) << drag;
        EXPECT_EQ(a.saves, drag ? 1 : 0) << drag;
    }
}

TEST(SpeedCanvas, WheelZoomsOrPassesToTheOwner)
{
    SpeedRig r;
    FakeSpeedLine& a = r.Add(ISpeedCurve::kFormValue, kVelocity, 1.0, {0.0, 6.0});
    a.current = true;
    r.Render();
    // A copy, because the canvas holds a pointer to r.x and the zoom changes it in place.
    const CScale before = r.x;
    const PixelRect& plot = r.Plot();
    r.canvas->OnWheelZoom(0, 120, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    // One wheel step of 120 shrinks the span to nine tenths: 21 minutes, or 1260000 ms, become
    // 1134000.
    EXPECT_NEAR(r.x.max - r.x.min, 0.9 * (before.max - before.min), 1.0);
    EXPECT_LT(r.units.Find(kVelocity)->max, 6.0);
    EXPECT_EQ(r.wnd.stages.back(), 4);
    // The empty corner below the Y axis belongs to nobody: the owner gets it.
    const PixelRect corner = r.canvas->m_layout.corner;
    r.canvas->OnWheelZoom(0, -120, corner.left + 1, corner.bottom - 1);
    // A count of one also shows that the earlier turn over the plot was not passed on as well.
    ASSERT_EQ(r.wnd.wheels.size(), 1U);
    EXPECT_EQ(r.wnd.wheels[0], -120);
}

} // namespace
