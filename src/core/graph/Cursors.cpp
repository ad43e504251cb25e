/*
 * Turns pointer positions into cursor state and cursor state into lines and marks on a plot, for
 * cursors on data lines and for those on trends. A pointer gesture on a data line runs PickElement
 * first, which stores the grabbed element in m_element, and MoveTo then reads it to decide whether
 * the cursor or its span changes. Draw and DrawKRYL rebuild the picture from m_x, m_span and the
 * line's current values, taking harmonic, sideband and periodic positions from GetMarks. Moves end
 * in SetX or a refresh call, so the owner's cursor bar follows. SetX of a dynamic cursor also
 * drops the peak lock, which is why JumpCursorToPeak sets the lock after moving.
 */
#include "graph/Cursors.h"

#include "calc/ProviderLine.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableBand.h"
#include "graph/Renderers.h"
#include "graph/Scale.h"
#include "graph/ShapeRenderers.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Rounds to the nearest pixel, whereas HitTest truncates, so the two can differ by one column. The
// result must fit an int.
int Px(const ITransform* t, double value)
{
    return static_cast<int>(RoundHalfAway(t->ToPixel(value)));
}

int Round(double v)
{
    return static_cast<int>(RoundHalfAway(v));
}

// QRect's right and bottom are the last pixels inside it, so the edges here are inclusive: left 10
// with width 100 gives right 109.
PixelRect ToPixelRect(const QRect& r)
{
    return PixelRect{r.left(), r.top(), r.right(), r.bottom()};
}

CScale RangeOf(IProviderLine* line)
{
    CScale range;
    line->GetRangeX(range);
    return range;
}

// Sorts the limits first because std::clamp is undefined when the low limit exceeds the high one,
// which a reversed range would cause.
double Clamp(const CScale& range, double v)
{
    const double lo = std::min(range.min, range.max);
    const double hi = std::max(range.min, range.max);
    return std::clamp(v, lo, hi);
}

// Nearest multiple of the line's step, clamped into its range.
double Snap(IProviderLine* line, const CScale& range, double v)
{
    // Multiples count from 0, not from the range's start, and a line without a step only gets the
    // clamp. Clamping comes last, so an end of the range can win over a multiple: with step 0.5
    // and a range up to 10.2, 10.4 rounds to 10.5 and ends at 10.2.
    double step = 0.0;
    if (line->GetStepX(step) && step > 0.0)
        v = RoundHalfAway(v / step) * step;
    return Clamp(range, v);
}

// A band level at this value means there is no level; Draw tests with "less than", which also
// rejects NaN.
constexpr double kNoValue = DBL_MAX;

// The arithmetic middle of the edges: 10 to 14 gives 12. MoveTo and Draw both use it, so the band
// picked by distance is marked at the same place.
double BandCentre(const CMovableBand& band)
{
    return band.m_from + (band.m_to - band.m_from) / 2;
}

} // namespace

// Appends to the three lists together, so that one index describes one mark in each of them.
void CursorMarks::Add(int x, const QString& label, bool isPrimary)
{
    xs.push_back(x);
    labels.push_back(label);
    primary.push_back(isPrimary);
}

// These counts are read from the settings at each call. PickElement and GetMarks treat 0 or less
// as "no limit".
int GetHarmonicCount() { return GetUserSettings().HarmonicCount; }
int GetSidebandCount() { return GetUserSettings().SidebandCount; }
int GetPeriodicCount() { return GetUserSettings().PeriodicCount; }

// Answers only for the very line that was locked, compared by address. On false the amplitude is
// left untouched and Draw asks the line for its value instead.
bool ICurPeakJump::GetLockedPeak(const IProviderLine* line, double& amplitude) const
{
    if (!m_locked || !line || m_lockedLine != line)
        return false;
    amplitude = m_peak;
    return true;
}

// A lock belongs to the exact place where the peak was found, so any new x cancels it, even an
// equal one. Code that wants a lock has to set it after this call. The span and the picked element
// stay as they are.
void CCursorDynamic::SetX(double x, int notify)
{
    m_x = x;
    m_locked = 0;
    m_lockedLine = nullptr;
    m_peak = 0.0;
    if (notify)
        RefreshOwner();
}

void CCursorDynamic::RefreshOwner()
{
    if (m_owner)
        m_owner->RefreshCursorBar(0);
}

void CCursorDynamic::SetBand(double centre, const QString& guid)
{
    // Stored before SetX, because SetX refreshes the cursor bar and the band's cells must already
    // find the new band.
    m_bandGuid = guid;
    SetX(centre, 1);
}

// Tests only the line at m_x: the second line of a delta cursor and the further harmonic or
// sideband marks do not count as hits. The tolerance is inclusive, and y is merely required to
// exist.
int CCursorDynamic::HitTest(const ITransform* x, const ITransform* y, const QRect&, const QPoint& point)
{
    if (!x || !y)
        return 0;
    const double distance = std::trunc(x->ToPixel(m_x)) - point.x();
    return std::fabs(distance) <= kHitTolerance ? 1 : 0;
}

// Follows the pointer as it is, without the snapping and clamping that MoveTo applies. Other
// cursor types ignore it.
void CCursorDynamic::Drag(const ITransform* x, const ITransform* y, const QRect&, const QPoint& point)
{
    if (x && y && m_type == kCursorSingle)
        SetX(x->ToValue(point.x()), 1);
}

// Must run before MoveTo for harmonic, sideband and periodic cursors, because MoveTo divides by a
// number taken from m_element. Does nothing unless the cursor is selected. Element 0 is the
// cursor's own line.
void CCursorDynamic::PickElement(IProviderLine* line, const ITransform* x, const ITransform* y,
                                 const QPoint& point)
{
    if (!line || !x || !y || !m_selected)
        return;
    const double v = x->ToValue(point.x());
    const CScale range = RangeOf(line);
    const double s = m_span;
    switch (m_type)
    {
    case kCursorSingle:
    case kCursorBand:
        m_element = 0;
        break;
    case kCursorHarmonic:
    {
        const int n = GetHarmonicCount();
        const double d = std::fabs(m_x - range.min);
        if (d <= 0.0)
            m_element = 0;
        else
        {
            // Element k stands for harmonic k + 1. With the range starting at 0, m_x 50 and the
            // pointer at 148, 148 / 50 rounds to 3 and gives element 2; MoveTo then sets x to 148
            // / 3, about 49.33, which puts the third harmonic under the pointer.
            m_element = std::max(0, Round(v / d) - 1);
            if (n > 0)
                m_element = std::min(m_element, n);
        }
        break;
    }
    case kCursorSideband:
    {
        const int n = GetSidebandCount();
        // Without a span all sidebands lie on the cursor and cannot be told apart. Taking the
        // outermost one, or the neighbour on the pointer's side when there is no limit, gives
        // MoveTo a divisor with which a drag can open a span.
        if (s <= 0.0)
            m_element = n > 0 ? n : (v > m_x ? 1 : (v == m_x ? 0 : -1));
        else
        {
            // The sign tells the side. With m_x 100, span 10 and the pointer at 72, -2.8 rounds to
            // -3; a limit of 2 makes it -2, and MoveTo gets a span of -28 / -2 = 14.
            const int f = Round((v - m_x) / s);
            m_element = (n > 0 && std::abs(f) > n) ? (f > 0 ? n : -n) : f;
        }
        break;
    }
    case kCursorPeriodic:
    {
        const int n = GetPeriodicCount();
        if (s <= 0.0)
            m_element = n > 0 ? n : (v > m_x ? 1 : 0);
        else
        {
            // Periodic marks lie only to the right of the cursor, so a pointer on its left picks
            // the cursor itself.
            const int f = std::max(0, Round((v - m_x) / s));
            m_element = (n > 0 && f > n) ? n : f;
        }
        break;
    }
    case kCursorDeltaRms:
    case kCursorDeltaMax:
    case kCursorDelta0P:
    case kCursorDeltaPP:
        // The second line is picked once the pointer is past the middle of the span. MoveTo
        // repeats this test for itself and does not read m_element for the delta types.
        m_element = m_x + s / 2 < v ? 1 : 0;
        break;
    default:
        break;
    }
    m_dragPart = 0;
}

void CCursorDynamic::MoveTo(IProviderLine* line, const ITransform* x, const ITransform* y, const QRect&,
                            const QPoint& point)
{
    if (!line || !x || !y)
        return;
    const double v = x->ToValue(point.x());
    CScale range = RangeOf(line);
    switch (m_type)
    {
    case kCursorSingle:
    {
        // The line does its own snapping here; Snap serves the other types.
        double snapped = v;
        line->SnapX(range, snapped);
        SetX(snapped, 1);
        break;
    }
    case kCursorDeltaRms:
    case kCursorDeltaMax:
    case kCursorDelta0P:
    case kCursorDeltaPP:
        // The side of the middle decides what moves. With m_x 100 and span 40 the middle is 120: a
        // pointer at 118 moves the pair, one at 150 makes the span 50. A span change does not go
        // through SetX, so m_x and a peak lock survive it.
        if (v <= m_x + m_span / 2)
            SetX(Snap(line, range, v), 1); // the second line keeps its distance
        else
        {
            m_span = std::fabs(Clamp(range, v) - m_x);
            RefreshOwner();
        }
        break;
    case kCursorHarmonic:
        // Sideband picks can be negative, and element -1 would make the divisor below equal to 0.
        if (m_element < 0)
            break;
        if (m_element == 0)
            SetX(Snap(line, range, v), 1);
        else // harmonic element + 1 comes under the pointer
            SetX(Clamp(range, range.min + (v - range.min) / (m_element + 1)), 1);
        break;
    case kCursorSideband:
    case kCursorPeriodic:
        if (m_element == 0)
            SetX(Snap(line, range, v), 1);
        else
        {
            // Puts the picked mark under the pointer while the cursor stays. The branch above has
            // ruled out a division by 0.
            m_span = (v - m_x) / m_element;
            RefreshOwner();
        }
        break;
    case kCursorBand:
    {
        // Lines without bands fail the cast and leave the cursor where it is.
        auto* spectrum = dynamic_cast<IBandCursorLine*>(line);
        const std::vector<CMovableBand*>* bands = spectrum ? spectrum->GetBandList() : nullptr;
        if (!bands)
            break;
        const CMovableBand* nearest = nullptr;
        double best = DBL_MAX;
        for (const CMovableBand* band : *bands)
        {
            if (!band)
                continue;
            const double d = std::fabs(BandCentre(*band) - v);
            if (d < best) // the first of equal distances
            {
                best = d;
                nearest = band;
            }
        }
        // The identifier is kept along with the centre, since Draw looks the band up by it.
        if (nearest)
            SetBand(BandCentre(*nearest), nearest->m_guid);
        break;
    }
    default:
        break;
    }
}

// False means missing arguments or an empty plot. A cursor that has nothing to show, such as one
// whose band is gone, still returns true.
bool CCursorDynamic::Draw(QPainter* dc, IProviderLine* line, const ITransform* x, const ITransform* y,
                          const QRect& plotRect)
{
    if (!dc || !x || !y || plotRect.isEmpty() || !line)
        return false;
    const PixelRect plot = ToPixelRect(plotRect);
    const auto scheme = GetGraphColorScheme();
    const QPen& pen = scheme->Pen(SchemeEntry::cursor);
    const QPen& second = scheme->Pen(SchemeEntry::cursorSecond);
    // A locked peak takes precedence over the line's value, because its amplitude is calculated
    // from several samples and its x may fall between two of them.
    double value = 0.0;
    if (!GetLockedPeak(line, value))
        value = line->GetValueAtCursor(this);
    const int p = Px(x, m_x);
    const int q = Px(y, value);
    switch (m_type)
    {
    case kCursorBand:
        if (auto* spectrum = dynamic_cast<IBandCursorLine*>(line))
        {
            CMovableBand* band = spectrum->FindBandOverlay(m_bandGuid);
            if (!band)
                break; // its band is gone: nothing to show
            // Drawn from the band's present edges and not from m_x, so the mark follows a band
            // whose edges have changed.
            DrawVertLineInRect(dc, plot, Px(x, BandCentre(*band)), &pen);
            // A band without a value has no level to mark.
            const double level = band->GetValue();
            if (level < kNoValue)
                DrawHorzLineInRect(dc, plot, Px(y, level), &pen);
            break;
        }
        [[fallthrough]]; // on other lines a band cursor is a single one
    case kCursorSingle:
        DrawVertLineInRect(dc, plot, p, &pen);
        DrawHorzLineInRect(dc, plot, q, &pen);
        break;
    case kCursorDeltaRms:
    case kCursorDeltaMax:
    case kCursorDelta0P:
    {
        const int p2 = Px(x, m_x + m_span);
        DrawVertLineInRect(dc, plot, p, &pen);
        DrawLineWithPen(dc, QPoint(p, q), QPoint(p2, q), &pen);
        DrawVertLineInRect(dc, plot, p2, &second);
        break;
    }
    case kCursorDeltaPP:
    {
        std::vector<QPointF> values;
        // Needs exactly two levels; with any other number nothing is drawn.
        if (!line->GetCursorMarks(this, values) || values.size() != 2)
            break;
        const int p2 = Px(x, m_x + m_span);
        DrawVertLineInRect(dc, plot, p, &pen);
        for (const QPointF& v : values)
        {
            const int qv = Px(y, v.y());
            DrawLineWithPen(dc, QPoint(p, qv), QPoint(p2, qv), &pen);
            DrawVertLineInRect(dc, plot, p2, &second);
        }
        break;
    }
    case kCursorHarmonic:
    case kCursorSideband:
    case kCursorPeriodic:
    {
        CursorMarks marks;
        if (!GetMarks(line, x, plot, marks))
            break;
        // Every mark gets the same level q, that of the cursor's own value, and not the line's
        // value at its own x.
        DrawHarmonicMarks(dc, plot, marks.xs, q, marks.labels, marks.primary, &scheme->Font(SchemeEntry::label),
                          &second, &pen, scheme->Color(SchemeEntry::cursorSecond), scheme->Color(SchemeEntry::cursor));
        DrawHorzLineInRect(dc, plot, q, &pen);
        break;
    }
    default:
        break;
    }
    return true;
}

// Fills the marks from the current view, so a zoom changes which ones are listed. False means a
// missing argument or a type without marks; true can still come with empty lists.
bool CCursorDynamic::GetMarks(IProviderLine* line, const ITransform* x, const PixelRect& plot, CursorMarks& marks)
{
    if (!line || !x)
        return false;
    const int p = Px(x, m_x);
    const int width = plot.Width();
    const CScale range = RangeOf(line);
    switch (m_type)
    {
    case kCursorHarmonic:
    {
        const int n = GetHarmonicCount();
        const double d = std::fabs(m_x - range.min);
        if (p >= plot.left)
            marks.Add(p, QStringLiteral("1x"), true);
        // The width bounds the count when there is no limit: 300 pixels allow offsets up to 99.
        // The loop also ends past the right edge, or when the distance is too small to leave the
        // cursor's own column, where the labels would pile up.
        for (int e = 1; (e <= n || n <= 0) && e < width / 3;)
        {
            const int pk = Px(x, m_x + e * d);
            if (pk == p || pk > plot.right)
                break;
            // Has to come before the skip below, or a mark left of the plot would repeat forever.
            // From here on e is the harmonic's number: offset 1 is labelled 2x.
            ++e;
            if (pk < plot.left)
                continue;
            marks.Add(pk, FormatInteger(e) + QLatin1Char('x'), false);
        }
        break;
    }
    case kCursorSideband:
    {
        const int n = GetSidebandCount();
        const double s = m_span;
        int low = 0, high = 0;
        // The visible indices, with one spare at each end against rounding. With m_x 100, span 10
        // and a view from 60 to 145 they run from -5 to 6. Without a span both stay 0 and the
        // cursor's own mark is the only candidate.
        if (s > 0.0)
        {
            low = Round((x->ToValue(plot.left) - m_x) / s) - 1;
            high = Round((x->ToValue(plot.right) - m_x) / s) + 1;
        }
        if (n > 0)
        {
            low = std::clamp(low, -n, n);
            high = std::clamp(high, -n, n);
        }
        else if (high - low > width / 3)
        {
            // More than one mark per 3 pixels would be unreadable, so a symmetric group around the
            // cursor replaces the full set: at 800 pixels, anything over 266 becomes -100 to 100.
            low = -(width / 8);
            high = width / 8;
        }
        for (int i = low; i <= high; ++i)
        {
            const double xk = m_x + i * s;
            // Indices can point beyond the data, so each place is checked against the line's
            // range. Both sides count outward from 1: index -2 and index 2 are both labelled x3.
            if (range.Contains(xk))
                marks.Add(Px(x, xk), QLatin1Char('x') + FormatInteger(std::abs(i) + 1), i == 0);
        }
        break;
    }
    case kCursorPeriodic:
    {
        if (m_x > range.max)
            break;
        const int n = GetPeriodicCount();
        const double s = m_span;
        int low = 0, high = 0;
        if (s > 0.0)
        {
            // Held at 0 because nothing is drawn left of the cursor. When the cursor is far right
            // of the view, high becomes negative and the loop below does not run.
            low = std::max(0, Round((x->ToValue(plot.left) - m_x) / s) - 1);
            high = Round((x->ToValue(plot.right) - m_x) / s) + 1;
        }
        if (n > 0)
        {
            low = std::min(low, n);
            high = std::min(high, n);
        }
        else if (high - low > width / 3)
        {
            low = 0;
            high = width / 8;
        }
        for (int i = low; i <= high; ++i)
        {
            const double xk = m_x + i * s;
            if (range.Contains(xk))
                marks.Add(Px(x, xk), FormatInteger(std::abs(i) + 1) + QLatin1Char('x'), i == 0);
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

void CCursorStatic::SetX(double x, int notify)
{
    m_x = x;
    if (notify && m_owner)
        m_owner->RefreshCursorBar(0);
}

// Goes to the trend's nearest point, or to the pointer's own x when the trend finds none. Clamping
// comes after that, so a point outside the range ends at its limit.
void CCursorStatic::MoveToTrend(IProviderTrendPoints* trend, const ITransform* x, const ITransform* y,
                                const QPoint& point)
{
    if (m_type != kCursorSingle || !trend || !x || !y)
        return;
    double v = x->ToValue(point.x());
    double nearest = 0.0;
    if (trend->FindNearestPoint(v, &nearest, nullptr, nullptr))
        v = nearest;
    CScale range;
    if (trend->GetRangeX(range))
        v = Clamp(range, v);
    SetX(v, 1);
}

// Unlike MoveToTrend, leaves the cursor where it is when there is no nearest point.
void CCursorStatic::MoveToSpeedTrend(IProviderTrendPoints* trend, const ITransform* x, const ITransform* y,
                                     const QPoint& point)
{
    if (m_type != kCursorSingle || !trend || !x || !y)
        return;
    double v = 0.0;
    if (!trend->FindNearestPoint(x->ToValue(point.x()), &v, nullptr, nullptr))
        return;
    CScale range;
    if (trend->GetRangeX(range))
        v = Clamp(range, v);
    SetX(v, 1);
}

namespace {

// The "redmean" approximation of a perceived colour difference, 0 to about 765.
double ColourDistance(COLORREF a, COLORREF b)
{
    // A COLORREF holds red in its lowest byte, then green, then blue. Black against white gives
    // about 764.8, the top of the scale.
    const auto channel = [](COLORREF c, int shift) { return double((c >> shift) & 0xFF); };
    const double r = channel(a, 0) - channel(b, 0);
    const double g = channel(a, 8) - channel(b, 8);
    const double bl = channel(a, 16) - channel(b, 16);
    const double meanRed = (channel(a, 0) + channel(b, 0)) / 2.0;
    return std::sqrt((2.0 + meanRed / 256.0) * r * r + 4.0 * g * g + (2.0 + (255.0 - meanRed) / 256.0) * bl * bl);
}

// A fifth of the scale, 153; a cursor closer than this to a zone's colour counts as lost in it.
constexpr double kCursorDistance = 765.0 / 5.0;

} // namespace

// Gives the cursor's colour back unchanged when it stands out, which DrawOnTrend takes as "no
// redraw needed". Otherwise the farther of black and white wins, black on a tie: on pure yellow
// black is about 650 away and white about 361, so a yellow cursor turns black there.
COLORREF CursorColourOnZone(COLORREF cursor, COLORREF zone)
{
    if (ColourDistance(cursor, zone) >= kCursorDistance)
        return cursor;
    constexpr COLORREF kBlack = 0x000000;
    constexpr COLORREF kWhite = 0xFFFFFF;
    return ColourDistance(kBlack, zone) >= ColourDistance(kWhite, zone) ? kBlack : kWhite;
}

bool CCursorStatic::DrawOnTrend(QPainter* dc, IProviderTrendPoints* trend, const ITransform* x, const ITransform* y,
                                const QRect& plotRect, const std::vector<ValueZone>& zones)
{
    if (m_type != kCursorSingle)
        return true;
    if (!dc || !trend || !x || !y || plotRect.isEmpty())
        return false;
    double px = 0.0, py = 0.0;
    // The cross is drawn at the point the trend reports for the cursor, which need not be m_x.
    if (!trend->GetPointAtCursor(this, px, py))
        return false;
    const PixelRect plot = ToPixelRect(plotRect);
    const QPen& pen = GetGraphColorScheme()->Pen(SchemeEntry::cursor);
    const int cx = Px(x, px);
    const int cy = Px(y, py);
    DrawVertLineInRect(dc, plot, cx, &pen);
    DrawHorzLineInRect(dc, plot, cy, &pen);
    // The rows of each zone the cursor's colour would vanish in, drawn again
    // in a colour that stands out there (the rows as the zones are filled).
    const double shownLow = std::min(y->ToValue(plot.bottom), y->ToValue(plot.top));
    const double shownHigh = std::max(y->ToValue(plot.bottom), y->ToValue(plot.top));
    const COLORREF own = ColorToRef(pen.color());
    for (const ValueZone& zone : zones)
    {
        const COLORREF colour = CursorColourOnZone(own, zone.colour);
        // Zones are cut to the visible values before the conversion to pixels, so a very distant
        // limit cannot overflow the int. A zone outside the view ends with low above high and is
        // skipped.
        const double low = std::max(zone.low, shownLow);
        const double high = std::min(zone.high, shownHigh);
        if (colour == own || low > high)
            continue;
        const int top = std::max(plot.top, static_cast<int>(RoundHalfAway(y->ToPixel(high))));
        const int bottom = std::min(plot.bottom, static_cast<int>(RoundHalfAway(y->ToPixel(low))));
        if (top > bottom)
            continue;
        const PixelRect rows{plot.left, top, plot.right, bottom};
        QPen zonePen = pen;
        zonePen.setColor(ColorFromRef(colour));
        // Covers part of the full line drawn earlier, so it has to come after it. The horizontal
        // line is repeated only if its row lies in this zone.
        DrawVertLineInRect(dc, rows, cx, &zonePen);
        if (cy >= top && cy <= bottom)
            DrawHorzLineInRect(dc, rows, cy, &zonePen);
    }
    return true;
}

// Handles a line with two values at each x. The single type marks both levels, the periodic type
// draws its marks at the second one, and other types succeed without drawing.
bool CCursorDynamic::DrawKRYL(QPainter* dc, IProviderKRYLLine* line, const ITransform* x, const ITransform* y,
                              const QRect& plotRect)
{
    if (!dc || !line || !x || !y || plotRect.isEmpty())
        return false;
    if (m_type != kCursorSingle && m_type != kCursorPeriodic)
        return true;
    double a = 0.0, b = 0.0;
    if (!line->GetValuesAtCursor(this, a, b))
        return false;
    const PixelRect plot = ToPixelRect(plotRect);
    const auto scheme = GetGraphColorScheme();
    const QPen& pen = scheme->Pen(SchemeEntry::cursor);
    const COLORREF colour = scheme->Color(SchemeEntry::cursor);
    const int p = Px(x, m_x);
    const int qa = Px(y, a);
    const int qb = Px(y, b);
    if (m_type == kCursorSingle)
    {
        DrawVertLineInRect(dc, plot, p, &pen);
        DrawHorzLineInRect(dc, plot, qa, &pen);
        DrawHorzLineInRect(dc, plot, qb, &pen);
        DrawMarker(dc, 2, QPoint(p, qa), 6, colour, colour);
        DrawMarker(dc, 2, QPoint(p, qb), 6, colour, colour);
        return true;
    }
    CursorMarks marks;
    if (GetMarks(line, x, plot, marks)) // nothing right of the range
        DrawHarmonicMarks(dc, plot, marks.xs, qb, marks.labels, marks.primary, &scheme->Font(SchemeEntry::label),
                          &scheme->Pen(SchemeEntry::cursorSecond), &pen, scheme->Color(SchemeEntry::cursorSecond),
                          colour);
    return true;
}

// Walks from the cursor to a local maximum of v, whose samples lie df apart starting at x = 0,
// then places the cursor between samples and locks it to the line with the computed amplitude. At
// least 3 samples are needed because each step compares a sample with both neighbours. On false
// the cursor is unchanged.
bool JumpCursorToPeak(const float* v, int count, CCursorDynamic* cursor, const IProviderLine* line, double df,
                      double windowFactor)
{
    if (!v || count < 3 || !cursor || !line || windowFactor <= 0.0 || df == 0.0)
        return false;
    const double q = cursor->GetX() / df;
    long long start = static_cast<long long>(std::trunc(q));
    // Begins at the higher of the two samples around the cursor: at 20.6 sample 21 is taken if it
    // exceeds sample 20. The limits below then leave a neighbour on each side, also for a cursor
    // outside the data.
    if (start >= 0 && start + 1 < count && q != std::trunc(q) && v[start + 1] > v[start])
        ++start;
    start = std::max<long long>(start, 1);
    if (start >= count - 1)
        start = count - 2;
    int i = static_cast<int>(start);
    float g = 0, f = 0, e = 0;
    // Every step moves uphill or across a valley, so count steps are plenty.
    for (int steps = 0;; ++steps)
    {
        // Reaching either end means the values kept rising to the border, so there is no enclosed
        // peak.
        if (i <= 0 || i >= count - 1 || steps > 2 * count)
            return false;
        g = v[i - 1];
        f = v[i];
        e = v[i + 1];
        if (f > g && f > e)
            break;
        if (g > f && f >= e)
            --i;
        else if (e > f && f >= g)
            ++i;
        else if (g > f && e > f)
            i += e > g ? 1 : -1;
        else if ((g == f && f > e) || (e == f && f > g))
            break;
        else
            return false; // a flat run has no peak
    }
    double x = 0.0;
    float sum = f * f + g * g + e * e;
    if (g == e)
        x = i * df;
    else if (g == f || e == f)
        x = (i - 0.5) * df;
    else
    {
        // The second neighbours count as 0 beyond the data. A balanced peak gives t = 0.5, that is
        // sample i itself; with neighbours 2 and 3 around 4 and zeros beyond, t = 5 / 8 and x is
        // (i + 0.125) * df.
        const float o = i <= 1 ? 0.0f : v[i - 2];
        const float r = i >= count - 2 ? 0.0f : v[i + 2];
        const float t = (r + e - g - o + f) / (2.0f * f);
        x = (i - 0.5 + t) * df;
        sum += t > 0.5f ? o * o : r * r;
    }
    // Moves silently first, since SetX clears the lock. The single refresh at the end lets the bar
    // see x, line and amplitude together.
    cursor->SetX(x, 0);
    cursor->m_lockedLine = line;
    cursor->m_peak = std::sqrt(sum / windowFactor);
    cursor->m_locked = 1;
    if (cursor->m_owner)
        cursor->m_owner->RefreshCursorBar(0);
    return true;
}

// Scans every point, so the times need not be sorted, and the first of equally near ones wins: for
// times 1 and 3, value 2 gives index 0. Without points the outputs stay untouched. A NaN value
// matches nothing, yet returns true with index -1, so callers must check the index before using
// it.
bool FindNearestX(const TrendPoint* points, int count, double& x, int& index, double value)
{
    if (!points || count <= 0)
        return false;
    x = 0.0;
    index = -1;
    double best = DBL_MAX;
    for (int i = 0; i < count; ++i)
    {
        const double d = std::fabs(value - points[i].time);
        if (d < best)
        {
            best = d;
            x = points[i].time;
            index = i;
        }
    }
    return true;
}
