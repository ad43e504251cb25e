/*
 * Tests the graph cursors: hit testing, marks, dragging, jumping to a peak, band cursors and
 * drawing on spectrum, KRYL and trend lines. Small fake lines supply fixed ranges and values, and
 * a fixed frame maps axis units to pixels, so expected positions can be worked out by hand. The
 * tests set up a cursor (type first, then x, then span), run one operation and compare its state,
 * its marks or the pixels of an image filled beforehand. Harmonic, sideband and periodic counts
 * come from the global user settings, so tests that depend on them hold a guard object which puts
 * the old values back.
 */
#include "CanvasTestKit.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/Cursors.h"
#include "graph/MovableBand.h"
#include "graph/Renderers.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A spectrum-like line over [0, 1000] with a step of 1 and a fixed value 5.
class FakeLine : public IProviderLine
{
public:
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = 1000;
        return true;
    }
    bool GetStepX(double& step) override
    {
        step = 1.0;
        return true;
    }
    CScale& SnapX(CScale& scale, double& x) override
    {
        // Rounding comes before clamping, so a snapped position is a whole number that also lies
        // inside the scale: 1000.4 becomes 1000 and -3 becomes 0.
        x = std::clamp(std::round(x), scale.min, scale.max);
        return scale;
    }
    // The same level at each x, so on the frame below the horizontal part of a cross-hair lands on
    // pixel row 150.
    double GetValueAtCursor(ICCursor*) override { return 5.0; }
};

// Counts how often a cursor asks its window to refresh the cursor bar. A cursor reaches it through
// m_owner, which a test must set before the move it wants counted.
class CountingWnd : public RecordingWnd
{
public:
    void RefreshCursorBar(int) override { ++refreshes; }
    int refreshes = 0;
};

// One pixel per x unit across a 1000-pixel plot; y 0..10 over 300..0.
struct Frame
{
    CLinearTransform tx{0, 1000, 0, 1000};
    // The pixel range is reversed because pixel rows grow downwards: value 2 lands on row 300 - 2
    // * 30 = 240, value 8 on row 60.
    CLinearTransform ty{0, 10, 300, 0};
    PixelRect plot{0, 0, 1000, 300};
    // Built from plot, so plot has to stay declared above it; members are initialised in order of
    // declaration.
    QRect plotRect = plot.Inclusive();
};

// Sets the three global line counts for the lifetime of the object. The destructor restores them
// even when a fatal assertion returns early from the test, so the counts do not leak into later
// tests. It must be a named local, as an unnamed temporary would restore the values at once.
class CountSettings
{
public:
    CountSettings(int harmonic, int sideband, int periodic)
    {
        auto& s = GetUserSettings();
        // The destructor reads these by index, so the order harmonic, sideband, periodic must
        // match in both places.
        saved = {s.HarmonicCount, s.SidebandCount, s.PeriodicCount};
        s.HarmonicCount = harmonic;
        s.SidebandCount = sideband;
        s.PeriodicCount = periodic;
    }
    ~CountSettings()
    {
        auto& s = GetUserSettings();
        s.HarmonicCount = saved[0];
        s.SidebandCount = saved[1];
        s.PeriodicCount = saved[2];
    }

private:
    std::array<int, 3> saved{};
};

TEST(CursorHitTest, ToleranceIsTenPixelsEitherSide)
{
    Frame f;
    CCursorDynamic cursor;
    cursor.SetType(kCursorSingle);
    cursor.SetX(150, 0);
    // The cursor stands at pixel 150 and both limits are inclusive: 140 and 160 still hit, 139 and
    // 161 miss.
    const std::pair<int, int> cases[] = {{150, 1}, {140, 1}, {139, 0}, {160, 1}, {161, 0}};
    for (auto [x, hit] : cases)
        EXPECT_EQ(cursor.HitTest(&f.tx, &f.ty, f.plotRect, QPoint(x, 100)), hit) << x;
    // A null x transform is answered with "no hit", so HitTest may be called before the axes
    // exist.
    EXPECT_EQ(cursor.HitTest(nullptr, &f.ty, f.plotRect, QPoint(150, 100)), 0);
    CCursorStatic trend;
    EXPECT_EQ(trend.HitTest(&f.tx, &f.ty, f.plotRect, QPoint(0, 0)), 0);
}

struct MarksCase
{
    const char* name;
    int type;
    double x;
    double span;
    // The number of lines in addition to the cursor's own one, counted on each side for sidebands;
    // -1 means no limit from the settings.
    int count; // the type's count setting
    std::vector<int> xs;
    std::vector<QString> labels;
};

TEST(CursorMarksOf, HarmonicSidebandAndPeriodicLinesAndLabels)
{
    // The cursor's own line comes on top of the count, so harmonic count 4 gives five lines.
    // Sidebands take the count on both sides and run from left to right: 500 with span 100 and
    // count 2 gives 300 to 700. With -1 the harmonics of 250 end at 1000, since a line exactly on
    // the right edge is still kept. A cursor beyond the range yields no marks, yet GetMarks
    // returns true.
    const MarksCase cases[] = {
        {"harmonic, count 4", kCursorHarmonic, 100, 0, 4, {100, 200, 300, 400, 500}, {"1x", "2x", "3x", "4x", "5x"}},
        {"harmonic, all: up to the right edge", kCursorHarmonic, 250, 0, -1, {250, 500, 750, 1000},
         {"1x", "2x", "3x", "4x"}},
        {"sideband, count 2", kCursorSideband, 500, 100, 2, {300, 400, 500, 600, 700},
         {"x3", "x2", "x1", "x2", "x3"}},
        {"periodic, count 3", kCursorPeriodic, 200, 100, 3, {200, 300, 400, 500}, {"1x", "2x", "3x", "4x"}},
        {"periodic right of the range", kCursorPeriodic, 1200, 100, 3, {}, {}},
    };
    for (const MarksCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All three settings get the same number, so one column of the table serves whichever type
        // the case uses.
        CountSettings counts(c.count, c.count, c.count);
        Frame f;
        FakeLine line;
        CCursorDynamic cursor;
        cursor.SetType(c.type);
        cursor.SetX(c.x, 0);
        cursor.m_span = c.span;
        CursorMarks marks;
        ASSERT_TRUE(cursor.GetMarks(&line, &f.tx, f.plot, marks));
        EXPECT_EQ(marks.xs, c.xs);
        EXPECT_EQ(marks.labels, c.labels);
        // Primary flags the line at the cursor's own x: "1x" for harmonic and periodic cursors,
        // "x1" in the middle of the sidebands.
        for (size_t i = 0; i < marks.primary.size(); ++i)
            EXPECT_EQ(marks.primary[i], c.labels[i] == "1x" || c.labels[i] == "x1");
    }
}

TEST(CursorHarmonicAll, StopsAtOneLinePerThreePixels)
{
    CountSettings counts(-1, -1, -1);
    Frame f;
    FakeLine line;
    CCursorDynamic cursor;
    cursor.SetType(kCursorHarmonic);
    cursor.SetX(1, 0); // a line every pixel: at most width / 3 lines
    CursorMarks marks;
    ASSERT_TRUE(cursor.GetMarks(&line, &f.tx, f.plot, marks));
    // Without the cap, base 1 on a 1000-pixel plot would give a line for each pixel. The limit is
    // an integer division, so 1000 / 3 gives 333 lines, and it applies even though the setting
    // asks for all of them.
    EXPECT_EQ(marks.xs.size(), 1000u / 3);
}

struct MoveCase
{
    const char* name;
    int type;
    double x;
    double span;
    int press; // pixel = value
    int move;
    // Which line was grabbed, counted from the cursor's own line at 0. Sidebands left of the
    // centre are negative; for harmonics 2 is the third line, for a delta cursor 1 is the second
    // line.
    int element;
    double xAfter;
    double spanAfter;
};

TEST(CursorMove, PickedElementDecidesWhatTheDragMoves)
{
    const MoveCase cases[] = {
        {"single snaps to the step", kCursorSingle, 100, 0, 300, 412, 0, 412, 0},
        {"harmonic base", kCursorHarmonic, 100, 0, 104, 150, 0, 150, 0},
        {"third harmonic moves the base", kCursorHarmonic, 100, 0, 300, 330, 2, 110, 0},
        {"sideband line -2 sets the span", kCursorSideband, 500, 100, 300, 260, -2, 500, 120},
        {"periodic line 3 sets the span", kCursorPeriodic, 200, 100, 500, 560, 3, 200, 120},
        {"delta first line keeps the span", kCursorDeltaRms, 200, 100, 210, 230, 0, 230, 100},
        {"delta second line sets the span", kCursorDeltaRms, 200, 100, 290, 350, 1, 200, 150},
    };
    CountSettings counts(8, 8, 8);
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame f;
        FakeLine line;
        CountingWnd wnd;
        CCursorDynamic cursor;
        cursor.m_owner = &wnd;
        cursor.SetType(c.type);
        cursor.SetX(c.x, 0);
        cursor.m_span = c.span;
        cursor.Select();
        // The pick has to come before the move, because MoveTo acts on the element chosen here.
        cursor.PickElement(&line, &f.tx, &f.ty, QPoint(c.press, 100));
        EXPECT_EQ(cursor.m_element, c.element);
        cursor.MoveTo(&line, &f.tx, &f.ty, f.plotRect, QPoint(c.move, 100));
        EXPECT_NEAR(cursor.GetX(), c.xAfter, 1e-9);
        EXPECT_NEAR(cursor.m_span, c.spanAfter, 1e-9);
        // One refresh for the whole sequence: the owner is already set during SetType, SetX,
        // Select and PickElement, so an extra refresh from one of those would fail here too.
        EXPECT_EQ(wnd.refreshes, 1);
    }
}

struct PeakCase
{
    const char* name;
    std::vector<float> values;
    double start;
    double windowFactor;
    bool ok;
    double x;
    double amplitude;
};

TEST(CursorPeakJump, ClimbsToThePeakAndLocksItsAmplitude)
{
    // For a peak at bin i with lower neighbours, x is i + (v[i+1] + v[i+2] - v[i-1] - v[i-2]) / (2
    // * v[i]), with bins off the left end taken as 0: the first case gives 2 + (2 + 0 - 1 - 0) /
    // 10 = 2.1. A start bin equal to one neighbour ends half a bin to its left. The amplitude is
    // the root of the summed squares of the peak and its two direct neighbours, divided by the
    // window factor under the root; the value two bins away does not count, so the valley case
    // gives the root of 37.
    const PeakCase cases[] = {
        {"interpolated", {0, 1, 5, 2, 0, 0}, 3.0, 1.0, true, 2.1, std::sqrt(25.0 + 1 + 4 + 0)},
        {"plateau, equal right neighbour", {1, 3, 3, 1}, 1.0, 1.0, true, 0.5, std::sqrt(9.0 + 1 + 9)},
        {"plateau, equal left neighbour", {1, 3, 3, 1}, 2.0, 2.0, true, 1.5, std::sqrt((9.0 + 9 + 1) / 2)},
        {"symmetric peak", {0, 2, 4, 2, 0}, 2.0, 1.0, true, 2.0, std::sqrt(16.0 + 4 + 4)},
        // The valley at bin 2 goes left (6 > 3); then o = 0 (i <= 1), r = v[3] = 3.
        {"valley climbs the higher side", {0, 6, 1, 3, 0, 0}, 2.0, 1.0, true, 0.5 + (3 + 1 - 0 - 0 + 6) / 12.0,
         std::sqrt(36.0 + 0 + 1 + 0)},
        {"flat run", {2, 2, 2, 2}, 1.0, 1.0, false, 1.0, 0},
        {"fewer than 3 values", {1, 5}, 1.0, 1.0, false, 1.0, 0},
        {"window factor 0", {0, 1, 5, 2, 0}, 2.0, 0.0, false, 2.0, 0},
    };
    for (const PeakCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeLine line;
        CCursorDynamic cursor;
        cursor.SetType(kCursorSingle);
        cursor.SetX(c.start, 0);
        // On failure the cursor must keep its x, which is why the failing rows repeat the start
        // value as the expected x.
        EXPECT_EQ(JumpCursorToPeak(c.values.data(), static_cast<int>(c.values.size()), &cursor, &line, 1.0,
                                   c.windowFactor),
                  c.ok);
        EXPECT_NEAR(cursor.GetX(), c.x, 1e-6);
        double amplitude = -1;
        // A locked peak exists exactly when the jump succeeded, so a refused jump must not leave
        // an amplitude behind.
        EXPECT_EQ(cursor.GetLockedPeak(&line, amplitude), c.ok);
        if (c.ok) {
            EXPECT_NEAR(amplitude, c.amplitude, 1e-5);
        }
    }
}

TEST(CursorPeakJump, AnyMoveClearsTheLock)
{
    Frame f;
    FakeLine line, other;
    const std::vector<float> values{0, 1, 5, 2, 0};
    using Move = std::function<void(CCursorDynamic&)>;
    // The three ways to move a cursor after a jump. Each gets a fresh cursor with its own lock, so
    // one move cannot hide that another fails to clear it.
    const std::pair<const char*, Move> moves[] = {
        {"SetX", [](CCursorDynamic& c) { c.SetX(3, 1); }},
        {"MoveTo", [&](CCursorDynamic& c) { c.MoveTo(&line, &f.tx, &f.ty, f.plotRect, QPoint(40, 10)); }},
        {"Drag", [&](CCursorDynamic& c) { c.Drag(&f.tx, &f.ty, f.plotRect, QPoint(40, 10)); }},
    };
    for (const auto& [name, move] : moves)
    {
        SCOPED_TRACE(name);
        CCursorDynamic cursor;
        cursor.SetType(kCursorSingle);
        cursor.SetX(2, 0);
        ASSERT_TRUE(JumpCursorToPeak(values.data(), 5, &cursor, &line, 1.0, 1.0));
        double amplitude = 0;
        EXPECT_FALSE(cursor.GetLockedPeak(&other, amplitude)); // the lock belongs to one line
        move(cursor);
        // Asks with the line that owned the lock; with the other line the answer would be false
        // even without a move.
        EXPECT_FALSE(cursor.GetLockedPeak(&line, amplitude));
    }
}

TEST(CursorNearest, FirstOfEqualDistancesWins)
{
    const TrendPoint points[] = {{10, 1}, {20, 2}, {30, 3}};
    // Start values that no lookup in this table returns, so a result that was never written would
    // be noticed.
    double x = -1;
    int index = -2;
    // 25 is 5 away from both 20 and 30, and the earlier index wins. A key past the last point,
    // such as 31, gives the last one.
    ASSERT_TRUE(FindNearestX(points, 3, x, index, 25));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(x, 20.0);
    ASSERT_TRUE(FindNearestX(points, 3, x, index, 31));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(FindNearestX(points, 0, x, index, 1));
}

TEST(CursorDraw, SingleAndDeltaLinesLandOnTheirPixels)
{
    Frame f;
    FakeLine line;
    const COLORREF first = GetGraphColorScheme()->Color(SchemeEntry::cursor);
    const COLORREF second = GetGraphColorScheme()->Color(SchemeEntry::cursorSecond);
    struct Case
    {
        int type;
        QPoint firstPixel, secondPixel;
        COLORREF secondColour;
    };
    // The probe pixels lie well away from the crossing, so each one tests a single line: column
    // 200 near the top for the vertical, row 150 near the left edge for the level.
    const Case cases[] = {
        {kCursorSingle, {200, 20}, {20, 150}, first},   // cross-hair at x = 200, y = 5
        {kCursorDeltaRms, {200, 20}, {300, 20}, second}, // second line 100 to the right
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // One pixel more than the plot in both directions, because x = 1000 and y = 0 map to
        // column 1000 and row 300.
        QImage image(1001, 301, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        CCursorDynamic cursor;
        cursor.SetType(c.type);
        cursor.SetX(200, 0);
        cursor.m_span = 100;
        {
            // The painter lives in its own block, so painting has ended before the pixels are
            // read.
            QPainter dc(&image);
            ASSERT_TRUE(cursor.Draw(&dc, &line, &f.tx, &f.ty, f.plotRect));
        }
        EXPECT_EQ(image.pixelColor(c.firstPixel), ColorFromRef(first));
        EXPECT_EQ(image.pixelColor(c.secondPixel), ColorFromRef(c.secondColour));
        // Off both lines in either case; for the delta cursor it lies between them, so the gap
        // must stay unpainted.
        EXPECT_EQ(image.pixelColor(250, 100), QColor(Qt::white));
    }
}

} // namespace

namespace {

struct BandEdges
{
    const char* guid;
    double from, to, value;
};

// An amplitude spectrum line over [0, 1000] with band overlays of given edges and values.
class BandLine : public IProviderSpecLine, public IBandCursorLine
{
public:
    explicit BandLine(const std::vector<BandEdges>& edges)
    {
        for (const BandEdges& b : edges)
        {
            auto band = std::make_unique<CMovableBand>();
            band->m_guid = b.guid;
            band->m_from = b.from;
            band->m_to = b.to;
            band->m_value = b.value;
            band->m_valueValid = 1;
            // The raw pointer is taken before the move, as the unique_ptr is null afterwards. The
            // list only borrows; owned keeps the bands alive as long as the line.
            list.push_back(band.get());
            owned.push_back(std::move(band));
        }
    }
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = 1000;
        return true;
    }
    double GetValueAtCursor(ICCursor*) override { return 5.0; }
    // Hiding the bands affects only this list. FindBandOverlay still finds a band by its guid,
    // whatever showsBands says.
    std::vector<CMovableBand*>* GetBandList() override { return showsBands ? &list : nullptr; }
    CMovableBand* FindBandOverlay(const QString& guid) override
    {
        for (CMovableBand* band : list)
            if (band->m_guid == guid)
                return band;
        return nullptr;
    }
    std::vector<std::unique_ptr<CMovableBand>> owned;
    std::vector<CMovableBand*> list;
    bool showsBands = true;
};

// A spectrum line that has no bands at all (not an amplitude line).
class PlainSpectrum : public IProviderSpecLine
{
public:
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = 1000;
        return true;
    }
    double GetValueAtCursor(ICCursor*) override { return 5.0; }
};

TEST(CursorBand, MoveTakesTheBandWithTheNearestCentre)
{
    const std::vector<BandEdges> bands{{"a", 100, 200, 2}, {"b", 300, 500, 4}, {"c", 500, 700, 6}};
    struct Case
    {
        const char* name;
        int pointer;
        bool showsBands;
        QString guid; // empty: the cursor stays
        double x;
    };
    // The centres are 150, 400 and 600, and the distance to the centre decides, not the edges.
    // Pointer 500 is 100 away from both 400 and 600, so the earlier band "b" wins. With hidden
    // bands the cursor keeps x = 20 and an empty guid.
    const Case cases[] = {
        {"nearest centre", 180, true, "a", 150},
        {"the first of equal distances", 500, true, "b", 400},
        {"past the last band", 990, true, "c", 600},
        {"bands hidden", 180, false, "", 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame f;
        BandLine line(bands);
        line.showsBands = c.showsBands;
        CCursorDynamic cursor;
        cursor.SetType(kCursorBand);
        cursor.SetX(20, 0);
        cursor.MoveTo(&line, &f.tx, &f.ty, f.plotRect, QPoint(c.pointer, 100));
        EXPECT_EQ(cursor.GetBandGuid(), c.guid);
        EXPECT_DOUBLE_EQ(cursor.GetX(), c.x);
    }
    // Lines without bands (a plain line, a spectrum that is no amplitude line): nothing moves.
    Frame f;
    FakeLine plain;
    PlainSpectrum spectrum;
    // The casts give both pointers the same type, which the braced list needs to deduce its
    // element type.
    for (IProviderLine* line : {static_cast<IProviderLine*>(&plain), static_cast<IProviderLine*>(&spectrum)})
    {
        CCursorDynamic cursor;
        cursor.SetType(kCursorBand);
        cursor.SetX(20, 0);
        cursor.MoveTo(line, &f.tx, &f.ty, f.plotRect, QPoint(500, 100));
        EXPECT_TRUE(cursor.GetBandGuid().isEmpty());
        EXPECT_EQ(cursor.GetX(), 20.0);
    }
}

TEST(CursorBand, DrawsAtTheCentreAndValueOfItsBand)
{
    const COLORREF colour = GetGraphColorScheme()->Color(SchemeEntry::cursor);
    struct Case
    {
        const char* name;
        QString guid;
        bool amplitude;
        std::vector<QPoint> inked;
        std::vector<QPoint> blank;
    };
    // Band "b" spans 300..500 with value 4 (pixel 180); a plain line shows x = 250, y = 5 (pixel 150).
    const Case cases[] = {
        {"its band", "b", true, {{400, 20}, {20, 180}}, {{250, 20}, {20, 150}}},
        {"its band is gone", "x", true, {}, {{400, 20}, {250, 20}, {20, 150}, {20, 180}}},
        {"another line: a single cursor", "b", false, {{250, 20}, {20, 150}}, {{400, 20}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame f;
        BandLine bandLine({{"a", 100, 200, 2}, {"b", 300, 500, 4}});
        PlainSpectrum plainLine;
        // Casting one branch to the base class is enough; the other converts to it.
        IProviderLine* line = c.amplitude ? static_cast<IProviderLine*>(&bandLine) : &plainLine;
        CCursorDynamic cursor;
        cursor.SetType(kCursorBand);
        // Differs on purpose from the centre 400 of band "b", so drawing at the cursor's own x
        // instead of the band's centre shows up in the pixels.
        cursor.SetX(250, 0);
        cursor.m_bandGuid = c.guid;
        QImage image(1001, 301, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter dc(&image);
            // Draw returns true even for the guid that matches no band, where nothing is painted:
            // a missing band is not an error.
            EXPECT_TRUE(cursor.Draw(&dc, line, &f.tx, &f.ty, f.plotRect));
        }
        for (QPoint p : c.inked)
            EXPECT_EQ(image.pixelColor(p), ColorFromRef(colour)) << p.x() << "," << p.y();
        for (QPoint p : c.blank)
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
    }
}

class KrylLine : public IProviderKRYLLine
{
public:
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = 1000;
        return true;
    }
    bool GetValuesAtCursor(ICCursor*, double& first, double& second) override
    {
        // The values are written even when ok is false, so a caller has to go by the return value.
        first = 2;
        second = 8;
        return ok;
    }
    bool ok = true;
};

TEST(CursorKRYL, SingleMarksBothChannelsPeriodicOnlyItsLines)
{
    CountSettings counts(8, 8, 8);
    const COLORREF colour = GetGraphColorScheme()->Color(SchemeEntry::cursor);
    struct Case
    {
        const char* name;
        int type;
        bool valuesOk;
        bool result;
        std::vector<QPoint> inked;
        std::vector<QPoint> blank;
    };
    // Channel values 2 and 8 are pixels 240 and 60; the cursor stands at x = 200.
    const Case cases[] = {
        {"single: both channel levels", kCursorSingle, true, true, {{20, 240}, {20, 60}, {200, 150}, {203, 240}},
         {{400, 150}}},
        {"periodic: lines every 100, no level", kCursorPeriodic, true, true, {{300, 280}, {400, 280}},
         {{20, 240}, {20, 60}}},
        {"no channel values", kCursorSingle, false, false, {}, {{200, 150}, {20, 240}}},
        {"harmonic draws nothing", kCursorHarmonic, true, true, {}, {{200, 150}, {20, 240}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame f;
        KrylLine line;
        line.ok = c.valuesOk;
        CCursorDynamic cursor;
        cursor.SetType(c.type);
        cursor.SetX(200, 0);
        cursor.m_span = 100;
        QImage image(1001, 301, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter dc(&image);
            EXPECT_EQ(cursor.DrawKRYL(&dc, &line, &f.tx, &f.ty, f.plotRect), c.result);
        }
        // Here it only matters that something was painted; the exact cursor colour is checked
        // further down, at one pixel of the vertical line.
        for (QPoint p : c.inked)
            EXPECT_NE(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
        for (QPoint p : c.blank)
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
        // Row 150 lies between the two channel levels, so this pixel belongs to the vertical line
        // alone.
        if (c.type == kCursorSingle && c.valuesOk)
        {
            EXPECT_EQ(image.pixelColor(200, 150), ColorFromRef(colour));
        }
    }
}

// Trend points at keys 100, 200, 300 with values 1, 2, 3; the x range is 100..300.
class TrendLine : public IProviderTrendPoints
{
public:
    bool FindNearestPoint(double key, double* x, double* y, int* index) override
    {
        // Must come first: without points FindNearestX finds nothing, i0 stays -1 and the lookup
        // of the value would run out of bounds.
        if (points.empty())
            return false;
        double x0 = 0;
        int i0 = -1;
        FindNearestX(points.data(), static_cast<int>(points.size()), x0, i0, key);
        // Each output is optional; GetPointAtCursor passes null for the index.
        if (x)
            *x = x0;
        if (y)
            *y = points[static_cast<size_t>(i0)].value;
        if (index)
            *index = i0;
        return true;
    }
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 100;
        scale.max = 300;
        return !points.empty();
    }
    bool GetPointAtCursor(ICCursor* cursor, double& x, double& y) override
    {
        return FindNearestPoint(cursor->GetX(), &x, &y, nullptr);
    }
    std::vector<TrendPoint> points{{100, 1}, {200, 2}, {300, 3}};
};

TEST(CursorStatic, TrendMovesGoToTheNearestStoredPoint)
{
    struct Case
    {
        const char* name;
        bool speed;
        int type;
        bool points;
        int pointer;
        double x;
        int refreshes;
    };
    // Pointer 240 is 40 from 200 and 60 from 300, so x becomes 200. Without points the two trends
    // differ: the time trend takes the pointer's 640, although the range is 100 to 300, while the
    // speed trend stays at 50. The bar is refreshed only in the cases where the cursor moved.
    const Case cases[] = {
        {"time trend: nearest point", false, kCursorSingle, true, 240, 200, 1},
        {"time trend without points: the pointer, unclamped", false, kCursorSingle, false, 640, 640, 1},
        {"speed trend: nearest point", true, kCursorSingle, true, 290, 300, 1},
        {"speed trend without points: stays", true, kCursorSingle, false, 640, 50, 0},
        {"type other than 1: stays", false, kCursorHarmonic, true, 240, 50, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame f;
        TrendLine trend;
        if (!c.points)
            trend.points.clear();
        CountingWnd wnd;
        CCursorStatic cursor;
        cursor.m_owner = &wnd;
        cursor.SetType(c.type);
        // No stored point lies at 50, so a cursor that stayed cannot be mistaken for one that
        // snapped.
        cursor.SetX(50, 0);
        if (c.speed)
            cursor.MoveToSpeedTrend(&trend, &f.tx, &f.ty, QPoint(c.pointer, 100));
        else
            cursor.MoveToTrend(&trend, &f.tx, &f.ty, QPoint(c.pointer, 100));
        EXPECT_DOUBLE_EQ(cursor.GetX(), c.x);
        EXPECT_EQ(wnd.refreshes, c.refreshes);
    }
}

TEST(CursorStatic, DrawOnTrendCrossesAtThePointOfTheCursor)
{
    Frame f;
    TrendLine trend;
    const QColor colour = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::cursor));
    CCursorStatic cursor;
    cursor.SetType(kCursorSingle);
    cursor.SetX(190, 0); // nearest point (200, 2): pixels x 200, y 240
    QImage image(1001, 301, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter dc(&image);
        ASSERT_TRUE(cursor.DrawOnTrend(&dc, &trend, &f.tx, &f.ty, f.plotRect));
        // A missing transform and a trend without points both return false. A harmonic cursor
        // returns true even with the points gone, since this type has nothing to draw on a trend.
        EXPECT_FALSE(cursor.DrawOnTrend(&dc, &trend, nullptr, &f.ty, f.plotRect));
        trend.points.clear();
        EXPECT_FALSE(cursor.DrawOnTrend(&dc, &trend, &f.tx, &f.ty, f.plotRect));
        cursor.SetType(kCursorHarmonic);
        EXPECT_TRUE(cursor.DrawOnTrend(&dc, &trend, &f.tx, &f.ty, f.plotRect));
    }
    EXPECT_EQ(image.pixelColor(200, 20), colour);
    EXPECT_EQ(image.pixelColor(20, 240), colour);
    // The cursor's own x is 190; the line must appear only at the point it resolves to, column
    // 200.
    EXPECT_EQ(image.pixelColor(190, 20), QColor(Qt::white));
}

// The trend cursor over limit zones of every colour: the cross-hair stands
// out from each zone it crosses, in its own colour wherever that one does.
TEST(CursorStatic, TheCrossHairStandsOutFromEveryZoneColour)
{
    const COLORREF cursorRef = GetGraphColorScheme()->Color(SchemeEntry::cursor);
    const QColor cursorColour = ColorFromRef(cursorRef);
    // A plain RGB distance: two colours a user tells apart at a glance.
    const auto apart = [](const QColor& a, const QColor& b) {
        const double r = a.red() - b.red(), g = a.green() - b.green(), bl = a.blue() - b.blue();
        // A difference of 60 in each channel gives about 104 and counts as apart; 57 in each gives
        // about 99 and does not.
        return std::sqrt(r * r + g * g + bl * bl) >= 100.0;
    };
    const struct
    {
        const char* name;
        COLORREF zone;
        bool ownColour; // the cursor keeps its colour on this zone
    } cases[] = {
        {"OK (green)", 39168, false},   {"Warning (yellow)", 61695, true}, {"Alert (orange)", 39423, true},
        {"Danger (red)", 255, true},    {"the cursor's own green", cursorRef, false},
        {"black", 0x000000, true},      {"white", 0xFFFFFF, true},        {"a pale green", 0x40E040, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame f;
        TrendLine trend;
        CCursorStatic cursor;
        cursor.SetType(kCursorSingle);
        cursor.SetX(190, 0); // nearest point (200, 2): pixels x 200, y 240
        const QColor zone = ColorFromRef(c.zone);
        QImage image(1001, 301, QImage::Format_ARGB32_Premultiplied);
        image.fill(zone);
        {
            QPainter dc(&image);
            // The single zone covers all levels and has the colour the image was filled with, so
            // the zone list agrees with what lies under the lines.
            ASSERT_TRUE(cursor.DrawOnTrend(&dc, &trend, &f.tx, &f.ty, f.plotRect,
                                           {{-DBL_MAX, DBL_MAX, c.zone}}));
        }
        // Two points on the vertical, above and below the crossing, and two on the level line,
        // left and right of it, so each arm is checked.
        for (const QPoint on : {QPoint(200, 20), QPoint(200, 290), QPoint(20, 240), QPoint(900, 240)})
        {
            const QColor drawn = image.pixelColor(on);
            EXPECT_TRUE(apart(drawn, zone)) << on.x() << "," << on.y() << ": " << qPrintable(drawn.name());
            // Checked in both directions: the cursor must also keep its own colour where that
            // already stands out, not switch on each zone.
            EXPECT_EQ(drawn == cursorColour, c.ownColour) << on.x() << "," << on.y();
        }
        EXPECT_EQ(image.pixelColor(190, 20), zone);
    }
    // A zone of its own colour below 5 and white above: only the part in the
    // zone changes colour.
    Frame f;
    TrendLine trend;
    CCursorStatic cursor;
    cursor.SetType(kCursorSingle);
    cursor.SetX(190, 0);
    QImage image(1001, 301, QImage::Format_ARGB32_Premultiplied);
    // The image stays white even where the zone list names the cursor's colour, so a changed
    // colour can come only from the list and not from the painted background.
    image.fill(Qt::white);
    {
        QPainter dc(&image);
        ASSERT_TRUE(cursor.DrawOnTrend(&dc, &trend, &f.tx, &f.ty, f.plotRect,
                                       {{-DBL_MAX, 5.0, cursorRef}, {5.0, DBL_MAX, 0xFFFFFF}}));
    }
    // The border at 5 is row 150. Row 20 is about 9.3 and lies above it, row 200 is about 3.3 and
    // lies in the zone, and the level line at value 2 runs on row 240, inside the zone over its
    // whole length.
    EXPECT_EQ(image.pixelColor(200, 20), cursorColour) << "above the zone";
    EXPECT_NE(image.pixelColor(200, 200), cursorColour) << "in the zone";
    EXPECT_NE(image.pixelColor(20, 240), cursorColour) << "the level line in the zone";
}

} // namespace
