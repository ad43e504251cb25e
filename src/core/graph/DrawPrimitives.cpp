/*
 * Draws lines, rectangles, text, markers and arrows through QPainter, and holds the geometry that
 * clips rays to a scale rectangle. Thin lines go through PixelLineWriter, which turns them into
 * pixel rectangles itself and either writes these into the image's memory or batches them for the
 * painter. Batched pixels reach the painter only in Flush, so its clip, transform and opacity must
 * stay unchanged until then. Anti-aliased shapes go straight to the painter inside an AaScope,
 * whose end undoes their pen, brush and half-pixel shift.
 */
#include "graph/DrawPrimitives.h"

#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/Scale.h"
#include "common/NumericHelpers.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// On/off run lengths of the cosmetic (1-pixel) pen styles, in pixels.
constexpr int kDashPattern[] = {18, 6};
constexpr int kDotPattern[] = {1, 1};
constexpr int kDashDotPattern[] = {9, 6, 3, 6};
constexpr int kDashDotDotPattern[] = {9, 3, 3, 3, 3, 3};

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Saves the painter for the anti-aliased forms: pixel centres at whole numbers,
// as the drawing code counts them, and optionally high-quality smoothing.
class AaScope
{
public:
    // The shift adds to the painter's current transform, so a scope opened inside another would
    // move its shapes by a whole pixel. Shapes may change pen and brush freely while the scope
    // lives, since the destructor restores them.
    AaScope(QPainter* dc, bool highQuality) : m_dc(dc)
    {
        m_dc->save();
        if (highQuality)
            m_dc->setRenderHint(QPainter::Antialiasing, true);
        m_dc->translate(0.5, 0.5);
    }
    // A copy would call restore() a second time for a single save().
    AaScope(const AaScope&) = delete;
    AaScope& operator=(const AaScope&) = delete;
    ~AaScope() { m_dc->restore(); }

private:
    QPainter* m_dc;
};

// Flat caps end a line exactly at its end points, and miter joins keep the corners of polygons
// pointed.
QPen AaPen(COLORREF colour, qreal width = 1.0, int alpha = 255)
{
    QPen pen(ColorFromRef(colour, alpha), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Top-left of the text cell for an anchor point and TA_ flags.
QPoint CellTopLeft(unsigned align, QPoint point, int width, int ascent, int descent)
{
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider flag
    // has to be tested first and compared in full. Tested the other way round, centred text would
    // be placed as right-aligned.
    int x = point.x();
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if ((align & TA_RIGHT) == TA_RIGHT)
        x -= width;
    int y = point.y();
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= ascent;
    else if ((align & TA_BOTTOM) == TA_BOTTOM)
        y -= ascent + descent;
    return QPoint(x, y);
}

void DrawTextAt(QPainter* dc, const QString& text, QPoint point, unsigned align, const QFont* font,
                COLORREF textColour, const QColor* backColour)
{
    if (!dc || !font || text.isEmpty())
        return;
    // Metrics are taken for the painter's device, so that the cell has the size the text gets at
    // that device's resolution.
    const QFontMetrics fm(*font, dc->device());
    const int width = fm.horizontalAdvance(text);
    const QPoint topLeft = CellTopLeft(align, point, width, fm.ascent(), fm.descent());
    dc->save();
    if (backColour)
        dc->fillRect(QRect(topLeft, QSize(width, fm.ascent() + fm.descent())), *backColour);
    dc->setFont(*font);
    dc->setPen(ColorFromRef(textColour));
    // The cell's background has already been filled above if one was asked for; the painter must
    // not add its own behind the glyphs.
    dc->setBackgroundMode(Qt::TransparentMode);
    // drawText expects the baseline, hence the ascent on top of the cell's upper edge. With
    // TA_BASELINE this cancels the ascent taken off in CellTopLeft, and the baseline lands on the
    // anchor.
    dc->drawText(QPoint(topLeft.x(), topLeft.y() + fm.ascent()), text);
    dc->restore();
}

// LineTo leaves out its end pixel, which the next side then draws as its first. A one-pixel
// outline therefore visits each corner once, and a dash pattern runs on round the corners.
void OutlineInclusive(PixelLineWriter& writer, const PixelRect& rect)
{
    writer.MoveTo(QPoint(rect.left, rect.top));
    writer.LineTo(QPoint(rect.right, rect.top));
    writer.LineTo(QPoint(rect.right, rect.bottom));
    writer.LineTo(QPoint(rect.left, rect.bottom));
    writer.LineTo(QPoint(rect.left, rect.top));
}

int Sign(double v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// Brings an angle in degrees into [0, 360] the way the clock conversion needs it.
double NormaliseDegrees(double a)
{
    // Examples: -30 gives 330, 750 gives 750 - 2 * 360 = 30, and -750 becomes -30 here and 330 in
    // the last step. 360 itself stays 360.
    if (a >= -360.0 && a < 0.0)
        a += 360.0;
    else if (a > 360.0)
        a -= 360.0 * std::trunc(a / 360.0);
    else if (a < -360.0)
        a += 360.0 * std::trunc(a / -360.0);
    if (a < 0.0)
        a += 360.0;
    return a;
}

} // namespace

QColor ColorFromRef(COLORREF colour, int alpha)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), alpha);
}

// The alpha of the colour is dropped, so a round trip through COLORREF comes back opaque.
COLORREF ColorToRef(const QColor& colour)
{
    return COLORREF(colour.red()) | (COLORREF(colour.green()) << 8) | (COLORREF(colour.blue()) << 16);
}

// For one-pixel lines the Qt style only selects one of PixelLineWriter's own patterns; wider lines
// get Qt's dashes. Widths below 1 become 1, and an unlisted style gives a solid pen.
QPen MakeStylePen(int style, int width, COLORREF colour)
{
    QPen pen(ColorFromRef(colour));
    pen.setWidth(std::max(1, width));
    switch (style)
    {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 5: pen.setStyle(Qt::NoPen); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
}

// ---- PixelLineWriter

PixelLineWriter::PixelLineWriter(QPainter* dc, const QPen& pen, bool forceTransparent)
    : m_dc(dc), m_colour(pen.color()), m_width(std::max(1, pen.width()))
{
    // The direct path writes pixels without blending, which is right only for an opaque colour.
    m_colour.setAlpha(255);
    // Gaps between dashes are painted only when the painter is in opaque background mode and the
    // caller did not rule it out; otherwise what lies beneath shows through.
    m_paintGaps = !forceTransparent && dc && dc->backgroundMode() == Qt::OpaqueMode;
    if (m_paintGaps)
        m_gapColour = dc->background().color();
    switch (pen.style())
    {
    case Qt::NoPen: m_null = true; break;
    case Qt::DashLine: m_pattern = kDashPattern; m_patternLen = 2; break;
    case Qt::DotLine: m_pattern = kDotPattern; m_patternLen = 2; break;
    case Qt::DashDotLine: m_pattern = kDashDotPattern; m_patternLen = 4; break;
    case Qt::DashDotDotLine: m_pattern = kDashDotDotPattern; m_patternLen = 6; break;
    default: break;
    }
    if (m_pattern)
        m_patternLeft = m_pattern[0];
    // One pixel larger than the device on each side: for a width of 800, x runs from -1 to 800.
    // Ends clipped to these bounds thus fall just outside the visible pixels.
    if (dc && dc->device())
        m_bounds = QRect(-1, -1, dc->device()->width() + 2, dc->device()->height() + 2);
    if (m_width > 1)
    {
        m_widePen = pen;
        m_widePen.setColor(m_colour);
        m_widePen.setCapStyle(Qt::RoundCap);
        m_widePen.setJoinStyle(Qt::RoundJoin);
    }
}

// Uses up one pixel of the pattern, so it has to be called exactly once per pixel, in drawing
// order. The position carries over from one LineTo to the next. With {18, 6} the first 18 calls
// return true, the next 6 false, then the pattern starts again.
bool PixelLineWriter::PatternOn()
{
    if (!m_pattern)
        return true;
    const bool on = m_patternIndex % 2 == 0;
    if (--m_patternLeft <= 0)
    {
        m_patternIndex = (m_patternIndex + 1) % m_patternLen;
        m_patternLeft = m_pattern[m_patternIndex];
    }
    return on;
}

// Collects neighbouring pixels of the same kind into one rectangle, so that a flat or steep line
// costs few fills. After (3,5), (4,5), (5,5) the run is three pixels wide; (6,6) touches neither
// end in its row, so it closes that run and opens a new one.
void PixelLineWriter::Plot(int x, int y, bool on)
{
    if (!on && !m_paintGaps)
    {
        EndRun();
        return;
    }
    // A run of a single pixel can still grow either way; from its second pixel on it is fixed as a
    // row or a column.
    if (m_hasRun && m_runOn == on)
    {
        QRect& r = m_run;
        if (r.height() == 1 && y == r.top() && (x == r.right() + 1 || x == r.left() - 1))
        {
            if (x > r.right())
                r.setRight(x);
            else
                r.setLeft(x);
            return;
        }
        if (r.width() == 1 && x == r.left() && (y == r.bottom() + 1 || y == r.top() - 1))
        {
            if (y > r.bottom())
                r.setBottom(y);
            else
                r.setTop(y);
            return;
        }
    }
    EndRun();
    m_run = QRect(x, y, 1, 1);
    m_runOn = on;
    m_hasRun = true;
}

void PixelLineWriter::EndRun()
{
    if (!m_hasRun)
        return;
    // Cleared before Add, because Add may call Flush, which comes back here and would otherwise
    // add the same run again.
    m_hasRun = false;
    Add(m_run, m_runOn);
}

// Callers that pass a rectangle straight in must end the open run first, or the pixels would come
// out of order.
void PixelLineWriter::Add(const QRect& rect, bool on)
{
    if (!m_directChecked)
        CheckDirect();
    if (m_direct)
    {
        FillDirect(rect, on ? m_pixel : m_gapPixel);
        return;
    }
    constexpr size_t kBatchLimit = 4096;
    // Flush paints the whole batch with one brush, so a batch may hold only dash pixels or only
    // gap pixels. The limit keeps the batch from growing without bound on long curves.
    if (!m_batch.empty() && (on != m_batchOn || m_batch.size() >= kBatchLimit))
        Flush();
    m_batchOn = on;
    m_batch.push_back(rect);
}

void PixelLineWriter::CheckDirect()
{
    // Straight into the layer's memory when that gives the painter's pixels
    // exactly: opaque colours over a 32-bit image without transform, opacity or
    // blending, clipped by hand to the painter's clip as it stands now (users
    // flush before they change it). Anything else is left to the painter.
    m_directChecked = true;
    m_direct = false;
    // The cast to QImage below rests on this device type test. The gap colour comes from the
    // painter's background and may be translucent, unlike the line colour, which the constructor
    // made opaque.
    if (!m_dc || !m_dc->isActive() || !m_dc->device() || m_dc->device()->devType() != QInternal::Image ||
        (m_paintGaps && m_gapColour.alpha() != 255))
        return;
    auto* image = static_cast<QImage*>(m_dc->device());
    const QImage::Format format = image->format();
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
         format != QImage::Format_RGB32) ||
        image->devicePixelRatio() != 1.0 || !image->isDetached())
        return;
    const QPainter::CompositionMode mode = m_dc->compositionMode();
    if ((mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source) ||
        m_dc->opacity() != 1.0 || !m_dc->deviceTransform().isIdentity())
        return;
    const QRect bounds = image->rect();
    // With the identity transform the painter's logical clip is already in image pixels. Cutting
    // it to the image keeps FillDirect inside the pixel memory, as that method does no bounds
    // check of its own. A clip wholly off the image leaves an empty region, and nothing is drawn.
    m_clip = m_dc->hasClipping() ? m_dc->clipRegion() & bounds : QRegion(bounds);
    m_singleClip = m_clip.rectCount() == 1;
    m_clipRect = m_singleClip ? m_clip.boundingRect() : QRect();
    // Both colours are opaque, so their premultiplied pixels are their ARGB values.
    m_pixel = m_colour.rgba();
    m_gapPixel = m_gapColour.rgba();
    // The painter holds the image unshared, so bits() does not copy it.
    m_bits = image->bits();
    m_stride = image->bytesPerLine();
    m_direct = true;
}

void PixelLineWriter::FillDirect(const QRect& rect, uint32_t pixel)
{
    // QRect's right and bottom are the last pixels inside, hence the <= in the loop and the + 1
    // for the end of std::fill. A rectangle outside the clip gives left > right or top > bottom
    // and fills nothing.
    auto fill = [&](const QRect& clip) {
        const int left = std::max(rect.left(), clip.left());
        const int right = std::min(rect.right(), clip.right());
        const int top = std::max(rect.top(), clip.top());
        const int bottom = std::min(rect.bottom(), clip.bottom());
        for (int y = top; y <= bottom && left <= right; ++y)
        {
            // The stride counts bytes, so it is applied before the cast to 32-bit pixels.
            auto* row = reinterpret_cast<uint32_t*>(m_bits + y * m_stride);
            std::fill(row + left, row + right + 1, pixel);
        }
    };
    if (m_singleClip)
        fill(m_clipRect);
    else
        for (const QRect& part : m_clip)
            fill(part);
}

void PixelLineWriter::Flush()
{
    // The open run has to go out first: it may be the only thing pending, and on the direct path
    // it is written here while the batch stays empty.
    EndRun();
    // The painter's state may change once the pixels so far are out.
    m_directChecked = false;
    if (m_batch.empty())
        return;
    // Only hint, pen and brush are changed, so the painter's clip, transform and opacity still
    // apply to the batch.
    m_dc->save();
    m_dc->setRenderHint(QPainter::Antialiasing, false);
    m_dc->setPen(Qt::NoPen);
    m_dc->setBrush(m_batchOn ? m_colour : m_gapColour);
    m_dc->drawRects(m_batch.data(), int(m_batch.size()));
    m_dc->restore();
    m_batch.clear();
}

void PixelLineWriter::LineTo(QPoint p)
{
    // The position still moves without a painter or with an empty pen, so that later lines start
    // from the right point.
    if (!m_dc || m_null)
    {
        m_pos = p;
        return;
    }
    if (m_width > 1)
    {
        // The painter draws wide lines itself, so pending pixels, such as those from SetPixel,
        // must go out first to stay beneath. Each segment is a separate drawLine call, and its
        // dashes start afresh.
        Flush();
        m_dc->save();
        m_dc->setRenderHint(QPainter::Antialiasing, false);
        m_dc->setPen(m_widePen);
        m_dc->setBrush(Qt::NoBrush);
        if (!m_paintGaps)
            m_dc->setBackgroundMode(Qt::TransparentMode);
        m_dc->drawLine(m_pos, p);
        m_dc->restore();
        m_pos = p;
        return;
    }
    QPoint from = m_pos;
    QPoint to = p;
    m_pos = p;
    const auto inBounds = [this](QPoint q) {
        return q.x() >= m_bounds.left() && q.x() <= m_bounds.right() && q.y() >= m_bounds.top() &&
               q.y() <= m_bounds.bottom();
    };
    if (inBounds(from) && inBounds(to))
    {
        Rasterise(from, to, false);
        return;
    }
    // Liang-Barsky against the bounds; a clipped end is drawn, since the true end
    // pixel lies outside anyway.
    const double x0 = from.x(), y0 = from.y();
    // The differences are taken in double because far-off int coordinates could overflow when
    // subtracted.
    const double dx = double(to.x()) - x0, dy = double(to.y()) - y0;
    // Entry and exit are kept as fractions t0 and t1 of the line. With x bounds -1 to 800, a level
    // line from x = -1000 to 1000 has p4 = {-2000, 2000, 0, 0}; its q4 starts with -999 and 1800,
    // which gives t0 = 0.4995 and t1 = 0.9. The drawn part runs from x = -1 to x = 800.
    const double p4[4] = {-dx, dx, -dy, dy};
    const double q4[4] = {x0 - m_bounds.left(), m_bounds.right() - x0, y0 - m_bounds.top(),
                          m_bounds.bottom() - y0};
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 4; ++k)
    {
        // The line runs parallel to this bound: it is either wholly beyond it, or not limited by
        // it. This also avoids a division by zero.
        if (p4[k] == 0.0)
        {
            if (q4[k] < 0.0)
                return;
            continue;
        }
        const double r = q4[k] / p4[k];
        if (p4[k] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        // The line would leave the bounds before entering them, so it misses them altogether.
        if (t0 > t1)
            return;
    }
    const QPoint a(RoundToInt(x0 + t0 * dx), RoundToInt(y0 + t0 * dy));
    const QPoint b(RoundToInt(x0 + t1 * dx), RoundToInt(y0 + t1 * dy));
    Rasterise(a, b, t1 < 1.0);
}

void PixelLineWriter::Rasterise(QPoint from, QPoint to, bool includeEnd)
{
    if (!m_pattern && (from.x() == to.x() || from.y() == to.y()))
    {
        // Solid rows and columns (axes, grid lines, the spans of curve columns) go
        // to the painter as one rectangle each.
        EndRun();
        if (from == to)
        {
            if (includeEnd)
                Add(QRect(from, QSize(1, 1)), true);
            return;
        }
        // The last pixel lies one step short of the end, in the direction of travel: from x = 2 to
        // 10 covers 2 to 9, and from 10 to 2 covers 10 to 3. The next line starts with the pixel
        // left out.
        QPoint last = to;
        if (!includeEnd)
            last -= QPoint(from.x() == to.x() ? 0 : (to.x() > from.x() ? 1 : -1),
                           from.y() == to.y() ? 0 : (to.y() > from.y() ? 1 : -1));
        // A line may run leftwards or upwards, while QRect needs its top-left corner first.
        Add(QRect(QPoint(std::min(from.x(), last.x()), std::min(from.y(), last.y())),
                  QPoint(std::max(from.x(), last.x()), std::max(from.y(), last.y()))),
            true);
        return;
    }
    if (from.x() == to.x() || from.y() == to.y())
    {
        // Patterned rows and columns (dotted grid lines) go a pattern element at
        // a time: the pixels and their order are those of the walk below.
        EndRun();
        const bool horizontal = from.y() == to.y();
        const int length = (horizontal ? std::abs(to.x() - from.x()) : std::abs(to.y() - from.y())) +
                           (includeEnd ? 1 : 0);
        const int dir = horizontal ? (to.x() >= from.x() ? 1 : -1) : (to.y() >= from.y() ? 1 : -1);
        // Each pass takes what is left of the current pattern element, or of the line if that is
        // shorter. A fresh {18, 6} over 30 pixels gives 18 on, 6 off, 6 on and leaves 12 of the
        // dash for the next line. A length of 0 draws nothing and leaves the pattern where it was.
        for (int done = 0; done < length;)
        {
            const bool on = m_patternIndex % 2 == 0;
            const int n = std::min(m_patternLeft, length - done);
            m_patternLeft -= n;
            if (m_patternLeft <= 0)
            {
                m_patternIndex = (m_patternIndex + 1) % m_patternLen;
                m_patternLeft = m_pattern[m_patternIndex];
            }
            if (on || m_paintGaps)
            {
                // Offsets of the first and last pixel of this element from the start; with dir =
                // -1 the last is the smaller, which the min and max below sort out.
                const int a = dir * done;
                const int b = dir * (done + n - 1);
                const QPoint first = horizontal ? QPoint(from.x() + a, from.y()) : QPoint(from.x(), from.y() + a);
                const QPoint last = horizontal ? QPoint(from.x() + b, from.y()) : QPoint(from.x(), from.y() + b);
                Add(QRect(QPoint(std::min(first.x(), last.x()), std::min(first.y(), last.y())),
                          QPoint(std::max(first.x(), last.x()), std::max(first.y(), last.y()))),
                    on);
            }
            done += n;
        }
        return;
    }
    // Bresenham; the end pixel is left out unless asked for.
    int x = from.x();
    int y = from.y();
    const int x1 = to.x();
    const int y1 = to.y();
    const int dx = std::abs(x1 - x);
    const int dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1;
    const int sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    // From (0,0) to (4,2), err starts at 4 - 2 = 2 and the walk plots (0,0), (1,1), (2,1) and
    // (3,2), stopping before (4,2). Both steps test the same e2, taken before either changes err;
    // this is what lets one pass move diagonally.
    while (x != x1 || y != y1)
    {
        Plot(x, y, PatternOn());
        const int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y += sy;
        }
    }
    if (includeEnd)
        Plot(x, y, PatternOn());
    // Closing the run here keeps later rectangles, which go directly to Add, behind this line in
    // drawing order.
    EndRun();
}

// Draws one pixel in the line colour whatever the pen's width, and neither asks nor advances the
// dash pattern. The current position stays as it is.
void PixelLineWriter::SetPixel(QPoint p)
{
    if (!m_dc || m_null)
        return;
    EndRun();
    Add(QRect(p, QSize(1, 1)), true);
}

// ---- CClipRegion

CClipRegion::CClipRegion(QPainter* dc, const PixelRect& rect) : m_dc(dc)
{
    // An empty rectangle sets no clip at all, so drawing is then not limited by this object.
    // Otherwise the region replaces the clip the painter had.
    if (m_dc && !rect.IsEmpty())
    {
        m_region = QRegion(rect.Inclusive());
        m_dc->setClipRegion(m_region);
    }
}

CClipRegion::CClipRegion(QPainter* dc, const std::vector<QPoint>& points) : m_dc(dc)
{
    // Fewer than three points enclose no area, and the painter's clip is left alone. Parts that a
    // self-crossing outline covers twice lie outside the region under the odd-even rule.
    if (m_dc && points.size() >= 3)
    {
        m_region = QRegion(QPolygon(QList<QPoint>(points.begin(), points.end())), Qt::OddEvenFill);
        m_dc->setClipRegion(m_region);
    }
}

CClipRegion::~CClipRegion()
{
    Restore();
}

bool CClipRegion::Restore()
{
    if (!m_dc)
        return false;
    // Clipping is switched off altogether; a clip that was set before this object does not come
    // back, so these objects do not nest. Calling Restore early is allowed, as the destructor then
    // merely switches clipping off once more.
    m_dc->setClipping(false);
    m_region = QRegion();
    return true;
}

// ---- Lines and rectangles

void DrawLineWithEndPixel(QPainter* dc, QPoint p1, QPoint p2)
{
    if (!dc)
        return;
    PixelLineWriter writer(dc, dc->pen(), false);
    writer.MoveTo(p1);
    writer.LineTo(p2);
    // Adds the pixel that LineTo leaves out. It appears even where a dash pattern has a gap, and
    // it makes a line with p1 equal to p2 a single dot.
    writer.SetPixel(p2);
}

void DrawLineWithPen(QPainter* dc, QPoint p1, QPoint p2, const QPen* pen)
{
    if (!dc || !pen)
        return;
    // Unlike DrawLineWithEndPixel, gaps in the pen are never painted here, whatever the painter's
    // background mode.
    PixelLineWriter writer(dc, *pen, true);
    writer.MoveTo(p1);
    writer.LineTo(p2);
    writer.SetPixel(p2);
}

void DrawLineColor(QPainter* dc, QPoint p1, QPoint p2, COLORREF colour)
{
    const QPen pen = MakeStylePen(0, 1, colour);
    DrawLineWithPen(dc, p1, p2, &pen);
}

void DrawHorzLineInRect(QPainter* dc, const PixelRect& rect, int y, const QPen* pen)
{
    DrawLineWithPen(dc, QPoint(rect.left, y), QPoint(rect.right, y), pen);
}

void DrawVertLineInRect(QPainter* dc, const PixelRect& rect, int x, const QPen* pen)
{
    DrawLineWithPen(dc, QPoint(x, rect.top), QPoint(x, rect.bottom), pen);
}

void DrawRectOutline(QPainter* dc, const PixelRect& rect, const QPen* pen)
{
    if (!dc || !pen || rect.IsEmpty())
        return;
    PixelLineWriter writer(dc, *pen, true);
    OutlineInclusive(writer, rect);
}

void DrawRectOutlineColor(QPainter* dc, const CAreaGraph* area, COLORREF colour)
{
    if (!area)
        return;
    const QPen pen = MakeStylePen(0, 1, colour);
    DrawRectOutline(dc, area->area, &pen);
}

void DrawRectPenBrush(QPainter* dc, const PixelRect& rect, const QPen* pen, const QBrush* brush)
{
    if (!dc || !pen || !brush || rect.IsEmpty())
        return;
    // The outline lies on the rectangle's own edge pixels, so it has to come after the fill.
    dc->fillRect(rect.Inclusive(), *brush);
    PixelLineWriter writer(dc, *pen, false);
    OutlineInclusive(writer, rect);
}

void DrawRectPenColor(QPainter* dc, const PixelRect& rect, const QPen* pen, COLORREF colour)
{
    const QBrush brush(ColorFromRef(colour));
    DrawRectPenBrush(dc, rect, pen, &brush);
}

void FillRectColor(QPainter* dc, const PixelRect& rect, COLORREF colour)
{
    if (!dc || rect.IsEmpty())
        return;
    dc->fillRect(rect.Inclusive(), ColorFromRef(colour));
}

void DrawFilledRectOutlined(QPainter* dc, const PixelRect& rect, const QPen* pen, COLORREF colour)
{
    if (!pen)
        return;
    FillRectColor(dc, rect, colour);
    // DrawRectOutline leaves gaps unpainted, so the fill shows between the dashes;
    // DrawRectPenBrush paints them in the background colour when the painter is in opaque mode.
    DrawRectOutline(dc, rect, pen);
}

// Draws the zero-degree leg from the centre outwards, then the arc from its end, anticlockwise on
// screen for a positive sweep. The second leg is not drawn.
void DrawAngleArc(QPainter* dc, QPoint centre, double sweepDeg, const QPen* pen, double radius)
{
    if (!dc || !pen)
        return;
    const int r = RoundToInt(radius);
    PixelLineWriter writer(dc, *pen, false);
    writer.MoveTo(centre);
    writer.LineTo(QPoint(centre.x() + r, centre.y()));
    // Chords of about two pixels follow the arc closely enough for whole pixels.
    const double sweep = sweepDeg * kDegToRad;
    // A sweep of 90 degrees at radius 100 is 157.08 pixels long and gets 79 chords. At least one
    // step keeps the division below valid, and the upper limit bounds the work for huge radii.
    const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) * r / 2.0)), 1, 100000);
    for (int k = 1; k <= steps; ++k)
    {
        const double a = sweep * k / steps;
        // Pixel rows count downwards, so the sine is subtracted to make positive angles go up.
        writer.LineTo(QPoint(centre.x() + RoundToInt(r * std::cos(a)), centre.y() - RoundToInt(r * std::sin(a))));
    }
}

void FillTriangle(QPainter* dc, const QPoint points[3], const QPen* pen)
{
    if (!dc || !pen || !points)
        return;
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(Qt::NoPen);
    QColor fill = pen->color();
    fill.setAlpha(255);
    dc->setBrush(fill);
    dc->drawPolygon(points, 3);
    dc->restore();
    // Tracing the edges with the same pen makes sure that the three corner pixels themselves are
    // covered.
    PixelLineWriter writer(dc, *pen, false);
    writer.MoveTo(points[0]);
    writer.LineTo(points[1]);
    writer.LineTo(points[2]);
    writer.LineTo(points[0]);
}

// ---- Text

void DrawTextTransparent(QPainter* dc, const QString& text, QPoint point, unsigned align,
                         const QFont* font, COLORREF textColour)
{
    DrawTextAt(dc, text, point, align, font, textColour, nullptr);
}

void DrawTextOpaque(QPainter* dc, const QString& text, QPoint point, unsigned align,
                    const QFont* font, COLORREF textColour, COLORREF backColour)
{
    const QColor back = ColorFromRef(backColour);
    DrawTextAt(dc, text, point, align, font, textColour, &back);
}

void FillRectWithText(QPainter* dc, const QString& text, const PixelRect& rect, const QFont* font,
                      COLORREF textColour, COLORREF fillColour)
{
    if (!dc || !font || rect.IsEmpty())
        return;
    FillRectColor(dc, rect, fillColour);
    DrawTextTransparent(dc, text, QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
                        TA_BOTTOM | TA_CENTER, font, textColour);
}

void DrawTextCentred(QPainter* dc, const QString& text, QPoint point, const QFont* font,
                     COLORREF textColour)
{
    PixelRect size;
    if (!dc || !MeasureTextShared(font, text, size))
        return;
    // The anchor is the bottom of the cell, so it is moved down by half the text height: a height
    // of 14 around y = 100 puts the bottom at 107.
    DrawTextTransparent(dc, text, QPoint(point.x(), point.y() + size.Height() / 2), TA_BOTTOM | TA_CENTER,
                        font, textColour);
}

void DrawTextOpaqueCentred(QPainter* dc, const QString& text, QPoint point, const QFont* font,
                           COLORREF textColour, COLORREF backColour)
{
    PixelRect size;
    if (!dc || !MeasureTextShared(font, text, size))
        return;
    DrawTextOpaque(dc, text, QPoint(point.x(), point.y() + size.Height() / 2), TA_BOTTOM | TA_CENTER, font,
                   textColour, backColour);
}

void DrawTextInRect(QPainter* dc, const QString& text, const PixelRect& rect, const QFont* font,
                    COLORREF textColour, COLORREF backColour)
{
    if (!dc || !font || rect.IsEmpty())
        return;
    const QFontMetrics fm(*font, dc->device());
    const int lineHeight = fm.ascent() + fm.descent();
    // Read before the mode is overridden below. In opaque mode each line gets its own background,
    // as wide as its text and not as the rectangle.
    const bool opaque = dc->backgroundMode() == Qt::OpaqueMode;
    QString lines = text;
    // The pairs are replaced first; otherwise each "\r\n" would count as two line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    dc->save();
    // Intersecting keeps a clip the caller has set. Lines are not wrapped: what runs past the
    // right or bottom edge is cut off here.
    dc->setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
    dc->setFont(*font);
    dc->setPen(ColorFromRef(textColour));
    dc->setBackgroundMode(Qt::TransparentMode);
    int top = rect.top;
    for (const QString& line : lines.split(QLatin1Char('\n')))
    {
        if (opaque)
            dc->fillRect(QRect(rect.left, top, fm.horizontalAdvance(line), lineHeight), ColorFromRef(backColour));
        dc->drawText(QPoint(rect.left, top + fm.ascent()), line);
        top += lineHeight;
    }
    dc->restore();
}

void DrawTextCentredAt(COLORREF textColour, const QString& text, int x, int y, QPainter* dc,
                       const QFont* font)
{
    QSize size;
    if (!MeasureTextSize(text, dc, font, size))
        return;
    // TA_LEFT and TA_TOP are both 0, so CellTopLeft takes this point as the corner unchanged. A
    // width of 41 centred on x = 100 starts at 100 - 20 + 1 = 81.
    DrawTextTransparent(dc, text, QPoint(x - size.width() / 2 + 1, y - size.height() / 2), TA_LEFT | TA_TOP,
                        font, textColour);
}

// ---- Anti-aliased shapes

void DrawLineAA(QPainter* dc, QPointF p1, QPointF p2, COLORREF colour, float width)
{
    if (!dc)
        return;
    AaScope scope(dc, true);
    dc->setPen(AaPen(colour, width));
    dc->drawLine(QLineF(p1, p2));
}

void DrawCircleAA(QPainter* dc, COLORREF lineColour, COLORREF fillColour, QPointF centre, double r)
{
    if (!dc)
        return;
    AaScope scope(dc, true);
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    dc->setPen(Qt::NoPen);
    dc->setBrush(ColorFromRef(fillColour));
    dc->drawEllipse(box);
    dc->setPen(AaPen(lineColour));
    dc->setBrush(Qt::NoBrush);
    dc->drawEllipse(box);
}

void DrawFilledCircle(COLORREF lineColour, COLORREF fillColour, QPainter* dc, const PixelRect& rect)
{
    if (!dc)
        return;
    // Only the width sets the diameter, and the bottom edge plays no part: left 10, right 20 and
    // top 30 give the centre (15, 35) and radius 5.
    const double d = rect.right - rect.left;
    DrawCircleAA(dc, lineColour, fillColour, QPointF(rect.left + d / 2, rect.top + d / 2), d / 2);
}

void DrawPolygonAA(QPainter* dc, const QPointF* points, int count, COLORREF lineColour, COLORREF fillColour)
{
    if (!dc || !points || count <= 0)
        return;
    // Smoothing is not switched on here, so the painter's current hint decides how the edges look.
    AaScope scope(dc, false);
    dc->setPen(Qt::NoPen);
    // An alpha of 100 out of 255 lets what lies under the polygon show through; the outline below
    // is opaque.
    dc->setBrush(ColorFromRef(fillColour, 100));
    dc->drawPolygon(points, count, Qt::OddEvenFill);
    dc->setPen(AaPen(lineColour));
    dc->setBrush(Qt::NoBrush);
    dc->drawPolygon(points, count, Qt::OddEvenFill);
}

void DrawShadowBox(QPainter* dc, COLORREF lineColour, COLORREF fillColour, const PixelRect& rect)
{
    if (!dc)
        return;
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    // The box covers most of its shadow, leaving a two-pixel strip on the right and below. Both
    // fills come before the scope, so that its half-pixel shift does not move them.
    dc->fillRect(box.translated(2, 2), QColor(0, 0, 0, 60));
    dc->fillRect(box, ColorFromRef(fillColour));
    AaScope scope(dc, false);
    dc->setPen(AaPen(lineColour));
    dc->setBrush(Qt::NoBrush);
    dc->drawRect(QRectF(box.x(), box.y(), box.width(), box.height()));
}

void DrawMarker(QPainter* dc, int style, QPoint centre, int size, COLORREF lineColour, COLORREF fillColour)
{
    if (!dc)
        return;
    const int x = centre.x();
    const int y = centre.y();
    const int a = size;
    // Styles 2 and 12 use the size as a diameter, the other styles in the switch, except 1, as a
    // reach from the centre: size 8 gives a circle from x - 4 to x + 4, but style 4 spans x - 8 to
    // x + 8.
    const int g = a / 2;
    const QPen pen = AaPen(lineColour);
    const QBrush brush(ColorFromRef(fillColour));
    AaScope scope(dc, true);
    dc->setPen(pen);
    dc->setBrush(Qt::NoBrush);
    auto line = [dc](int xa, int ya, int xb, int yb) { dc->drawLine(QLineF(xa, ya, xb, yb)); };
    auto fill = [&](std::initializer_list<QPointF> pts, bool outline) {
        const QPolygonF polygon(pts);
        dc->setPen(Qt::NoPen);
        dc->setBrush(brush);
        dc->drawPolygon(polygon);
        if (outline)
        {
            dc->setPen(pen);
            dc->setBrush(Qt::NoBrush);
            dc->drawPolygon(polygon);
        }
    };
    switch (style)
    {
    case 1:
    {
        const int u = RoundToInt(a * 0.5);
        line(x - u, y - u, x + u, y + u);
        line(x - u, y + u, x + u, y - u);
        break;
    }
    case 2: dc->drawEllipse(QRectF(x - g, y - g, a, a)); break;
    // Styles 4 to 7 are triangles with their tip on the centre point. Only this one can get an
    // outline, and it is skipped when it would have the colour of the fill.
    case 4: fill({QPointF(x - a, y - a), QPointF(x, y), QPointF(x + a, y - a)}, lineColour != fillColour); break;
    case 5: fill({QPointF(x, y), QPointF(x - a, y + a), QPointF(x + a, y + a)}, false); break;
    case 6: fill({QPointF(x, y), QPointF(x + a, y + a), QPointF(x + a, y - a)}, false); break;
    case 7: fill({QPointF(x, y), QPointF(x - a, y + a), QPointF(x - a, y - a)}, false); break;
    case 8:
        line(x, y - a, x, y + a);
        line(x - a, y, x + a, y);
        break;
    case 9:
        line(x - a, y - a, x, y);
        line(x, y, x + a, y - a);
        break;
    case 10:
        line(x + a, y + a, x, y);
        line(x, y, x + a, y - a);
        line(x, y, x + 3 * a, y);
        break;
    case 11:
        line(x - a, y + a, x, y);
        line(x, y, x - a, y - a);
        line(x, y, x - 3 * a, y);
        break;
    case 12:
        dc->setPen(Qt::NoPen);
        dc->setBrush(brush);
        dc->drawEllipse(QRectF(x - g, y - g, a, a));
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        dc->drawEllipse(QRectF(x - g, y - g, a, a));
        break;
    // A style without a case, such as 3, draws nothing.
    default: break;
    }
}

void DrawArrow(const QPen* pen, int x1, int y1, int x2, int y2, QPainter* dc, double headAngleDeg,
               COLORREF shaftColour)
{
    if (!dc || !pen)
        return;
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    const double length = std::hypot(dx, dy);
    // Without a length there is no direction, and the divisions below would fail; neither shaft
    // nor head is drawn.
    if (length == 0.0)
        return;
    DrawLineColor(dc, QPoint(x1, y1), QPoint(x2, y2), shaftColour);
    // Multiplied by dx and dy, g goes 3.5 pixels to the side and h goes 7 / tan(angle) pixels back
    // from the tip. An arrow from (0,0) to (100,0) with 45 degrees has g = 0.035 and h = -0.07, so
    // its rear corners lie at x = 93 and y = 3.5 and -3.5 before rounding.
    const double g = 7.0 / (2.0 * length);
    const double h = -7.0 / (std::tan(headAngleDeg * kDegToRad) * length);
    // A head angle of 0 makes the tangent 0 and h infinite; the shaft then stays without a head.
    if (!std::isfinite(h))
        return;
    const QPoint head[3] = {
        QPoint(x2, y2),
        QPoint(RoundToInt(x2 + h * dx - g * dy), RoundToInt(y2 + h * dy + g * dx)),
        QPoint(RoundToInt(x2 + h * dx + g * dy), RoundToInt(y2 + h * dy - g * dx)),
    };
    FillTriangle(dc, head, pen);
}

void DrawArrow(const QPen* pen, int x1, int y1, int x2, int y2, QPainter* dc, double headAngleDeg)
{
    // The local shared pointer keeps the scheme alive until the colour has been read.
    const std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    DrawArrow(pen, x1, y1, x2, y2, dc, headAngleDeg, scheme ? scheme->Color(SchemeEntry::cursor) : 0x00CA0B);
}

// ---- Geometry

bool IsPointInRect(const PixelRect* rect, const QPoint* point)
{
    if (!rect || !point)
        return false;
    return rect->left <= point->x() && point->x() <= rect->right && rect->top <= point->y() &&
           point->y() <= rect->bottom;
}

double ToClockAngle(double angleDeg)
{
    // Turns an anticlockwise angle from the x axis into a clockwise one from straight up: 0 gives
    // 450 and then 90, 180 gives 270, and -90 gives 180. An input of 90 gives 360, not 0.
    return NormaliseDegrees(360.0 - NormaliseDegrees(angleDeg) + 90.0);
}

QPointF PointOnCircle(double angleDeg, double r, double cx, double cy)
{
    // The four axis directions are returned exactly, because the cosine of 90 degrees comes out as
    // a tiny non-zero number in floating point. IntersectRaySegment compares signs of such
    // differences and would take that residue for a direction.
    if (angleDeg == 0.0 || angleDeg == 360.0)
        return QPointF(cx + r, cy);
    if (angleDeg == 90.0)
        return QPointF(cx, cy + r);
    if (angleDeg == 180.0)
        return QPointF(cx - r, cy);
    if (angleDeg == 270.0)
        return QPointF(cx, cy - r);
    const double a = angleDeg * kDegToRad;
    return QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
}

bool IntersectRaySegment(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4, QPointF& point)
{
    constexpr double kEps = 1e-9;
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    // Parallel lines count as no hit, even when the segment lies on the ray. The output point is
    // written only on success.
    if (d == 0.0)
        return false;
    const double a = x1 * y2 - y1 * x2;
    const double b = x3 * y4 - y3 * x4;
    // This is the crossing of the two infinite lines. For the ray from (1,1) through (2,1) and the
    // segment (4,0) to (4,3), d = 3, a = -1 and b = 12, which gives the point (4, 1).
    const double px = (a * (x3 - x4) - (x1 - x2) * b) / d;
    const double py = (a * (y3 - y4) - (y1 - y2) * b) / d;
    if (px < std::min(x3, x4) - kEps || px > std::max(x3, x4) + kEps || py < std::min(y3, y4) - kEps ||
        py > std::max(y3, y4) + kEps)
        return false;
    // Rounding leaves an intersection on an axis-parallel ray a hair off the ray's
    // line; within the same tolerance it counts as on it.
    auto side = [](double v) { return std::fabs(v) <= kEps ? 0 : Sign(v); };
    // The crossing must lie on the same side of the start as the ray's second point, which rejects
    // hits behind the start. A hit at the start itself has side 0 on both axes and is rejected
    // too.
    if (Sign(x2 - x1) != side(px - x1) || Sign(y2 - y1) != side(py - y1))
        return false;
    point = QPointF(px, py);
    return true;
}

void ClipRayToScaleRect(const CScale& xScale, const CScale& yScale, std::vector<QPointF>& out, double x,
                        double y, double angleDeg)
{
    // A scale may run backwards, with min above max, so the limits are sorted first.
    const double xMin = std::min(xScale.min, xScale.max);
    const double xMax = std::max(xScale.min, xScale.max);
    const double yMin = std::min(yScale.min, yScale.max);
    const double yMax = std::max(yScale.min, yScale.max);
    const QPointF second = PointOnCircle(angleDeg, 1.0, x, y);
    const bool inside = x >= xMin && x <= xMax && y >= yMin && y <= yMax;
    // From outside, an edge is tested only if the start lies on its inner side, so the result is
    // where the ray leaves the rectangle, not where it enters. With both scales 0 to 10, a ray
    // from (-5, 5) at 0 degrees gives (10, 5) and not (0, 5). Hits are appended to out without
    // clearing it, and a ray through a corner can add that corner twice.
    auto test = [&](bool applies, double ax, double ay, double bx, double by) {
        QPointF hit;
        if ((inside || applies) && IntersectRaySegment(x, y, second.x(), second.y(), ax, ay, bx, by, hit))
            out.push_back(hit);
    };
    test(y < yMax, xMin, yMax, xMax, yMax);
    test(x < xMax, xMax, yMin, xMax, yMax);
    test(y > yMin, xMin, yMin, xMax, yMin);
    test(x > xMin, xMin, yMin, xMin, yMax);
}
