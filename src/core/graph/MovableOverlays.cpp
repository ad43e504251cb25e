/*
 * Hit-tests, drags and paints a graph's overlays: alarm-limit lines, two legends and the
 * waterfall's angle handle. A limit goes through press, drag and commit: the press picks an index
 * and keeps a copy of the values, the drag overwrites the live list, and the commit stores that
 * list or, when the write right is refused, puts the copy back. The waterfall handle keeps no
 * copy; its drag writes straight into the view. The legends take no input, work out their place
 * from the plot rectangle at each draw, and leave themselves out when the plot is too small.
 */
#include "graph/MovableOverlays.h"

#include "calc/DataRights.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/OverlayPrompts.h"
#include "graph/Scale.h"
#include "graph/ShapeRenderers.h"
#include "model/GraphView.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrDataType.h"
#include "settings/StrManager.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

int Px(const ITransform* t, double v)
{
    // Close to a zoomed-in range a value can map to a pixel far outside int; the clamp keeps the
    // rounding to int defined and still leaves the point well off any screen.
    const double p = std::clamp(t->ToPixel(v), -1.0e7, 1.0e7);
    return RoundToInt(p);
}

} // namespace

// Trend limits.

int CMovableTrendLimit::FindLimit(const ITransform* y, const QRect& plot, const QPoint& point) const
{
    if (!y || !m_movable || !plot.contains(point))
        return -1;
    // The first limit in list order within the tolerance wins, not the nearest: with lines at
    // pixels 100 and 108 and the pointer at 107, index 0 is returned because it is 7 pixels away.
    for (size_t i = 0; i < m_thresholds.limits.size(); ++i)
    {
        if (std::abs(Px(y, m_thresholds.limits[i]) - point.y()) <= kHitTolerance)
            return static_cast<int>(i);
    }
    return -1;
}

int CMovableTrendLimit::HitTest(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point)
{
    // The index found here is the same field that Drag, Commit and DrawSelected read, so a hit
    // test that misses also drops the selection.
    m_selectedIndex = x ? FindLimit(y, plot, point) : -1;
    return m_selectedIndex >= 0 ? 1 : 0;
}

void CMovableTrendLimit::Press(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point)
{
    m_selectedIndex = x ? FindLimit(y, plot, point) : -1;
    m_dragPart = m_selectedIndex >= 0 ? 1 : 0;
    // Drag changes the live list in place, so this copy is the only way back when Commit is
    // refused.
    if (m_dragPart)
        m_pressLimits = m_thresholds.limits;
}

void CMovableTrendLimit::Drag(const ITransform* x, const ITransform* y, const QRect&, const QPoint& point)
{
    // The index is checked against the list again because the list is a public member and may have
    // become shorter since the press.
    if (!x || !y || m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_thresholds.limits.size()))
        return;
    m_thresholds.limits[m_selectedIndex] = y->ToValue(point.y());
}

void CMovableTrendLimit::Commit(IGraph*)
{
    m_selected = 0;
    if (m_trend)
    {
        // Without the write right nothing is stored and the pressed values return. The size
        // comparison keeps an old copy from replacing a list that has since got another number of
        // limits.
        if (!CheckDataWriteRight())
        {
            if (m_pressLimits.size() == m_thresholds.limits.size())
                m_thresholds.limits = m_pressLimits;
        }
        else if (m_trend->StoreMovedLimits())
        {
            // Alarm states depend on the limits, so they are evaluated again, but only once the
            // new limits have been stored.
            if (CDataCell* cell = m_trend->GetCell())
                ReevaluateCellAlarms(cell, m_owner);
        }
    }
    m_selectedIndex = -1;
    m_dragPart = 0;
}

bool CMovableTrendLimit::DrawSelected(QPainter* dc, const ITransform* y, const PixelRect& plot)
{
    if (!dc || !y || plot.IsEmpty() || m_selectedIndex < 0 ||
        m_selectedIndex >= static_cast<int>(m_thresholds.limits.size()))
        return false;
    const auto scheme = GetGraphColorScheme();
    const COLORREF axe = scheme->Color(SchemeEntry::axe);
    const double limit = m_thresholds.limits[m_selectedIndex];
    const int py = Px(y, limit);
    DrawLineAA(dc, QPointF(plot.left, py), QPointF(plot.right, py), axe, 1.0F);
    const int middle = (plot.left + plot.right) / 2;
    const QString text = FormatNumber(limit, 4);
    DrawTextOpaqueCentred(dc, text, QPoint(middle, py), &scheme->Font(SchemeEntry::axe), axe,
                          scheme->Color(SchemeEntry::grph_bg));
    QSize size;
    MeasureTextSize(text, dc, &scheme->Font(SchemeEntry::axe), size);
    // The arrows keep one text height plus 5 pixels from the line, clear of the value centred on
    // it: for a line at 200 and a text 14 high they sit at 181 and 219.
    const int t = size.height();
    DrawMarker(dc, 5, QPoint(middle, py - t - 5), 5, axe, axe);
    DrawMarker(dc, 4, QPoint(middle, py + t + 5), 5, axe, axe);
    return true;
}

bool CMovableTrendLimit::GetZone(int level, TrendLimitZone& zone)
{
    const int levels = static_cast<int>(m_thresholds.ids.size());
    if (!m_db || level < 0 || level >= levels || !m_thresholds.IsValid())
        return false;
    if (levels == 1)
    {
        zone.low = -DBL_MAX;
        zone.high = DBL_MAX;
    }
    else
    {
        // The limits are the borders between neighbouring levels, and the outermost zones are
        // open. With three levels and limits 5 and 8, level 0 reaches up to 5, level 1 runs from 5
        // to 8, and level 2 starts at 8.
        zone.low = level == 0 ? -DBL_MAX : m_thresholds.limits[level - 1];
        zone.high = level == levels - 1 ? DBL_MAX : m_thresholds.limits[level];
    }
    // The range is already filled in at this point, so a false from the severity lookup leaves a
    // zone with valid borders but no usable record.
    return m_db->GetSeverity(m_thresholds.ids[level], zone.severity);
}

// Legend.

namespace {

// The text height of "H", the legend's unit of spacing.
int LetterHeight(const QFont* font)
{
    PixelRect r;
    return MeasureTextShared(font, QStringLiteral("H"), r) ? r.bottom - r.top : 0;
}

// Gives 0 when the text cannot be measured, as LetterHeight does, so a failed measurement shrinks
// the layout instead of stopping it.
int TextWidth(const QFont* font, const QString& text)
{
    PixelRect r;
    return MeasureTextShared(font, text, r) ? r.right - r.left : 0;
}

} // namespace

void CMovableLegend::Measure()
{
    if (m_group.entries.empty())
        return;
    const auto scheme = GetGraphColorScheme();
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    const int h = LetterHeight(font);
    int widest = 0;
    for (const LegendEntry& entry : m_group.entries)
        widest = std::max(widest, TextWidth(font, entry.text));
    const int n = static_cast<int>(m_group.entries.size());
    // Across, the 5 letter heights are a margin, a swatch of two, a gap and a right margin; down,
    // each row takes one height plus one of spacing, with one more on top. For h 10, a widest text
    // of 60 and 3 entries the box is 110 by 70. Draw relies on the same spacing, so change both
    // together.
    m_box.right = m_box.left + widest + 5 * h;
    m_box.bottom = m_box.top + (2 * n + 1) * h;
}

void CMovableLegend::Draw(QPainter* dc, const CAreaGraph& layout, const GraphView* view)
{
    if (!dc || m_group.entries.empty())
        return;
    const int pos = view && view->LegendPos != 0 ? view->LegendPos : GetUserSettings().LegendAlign;
    int horizontal = 0;
    int vertical = 0;
    LegendPlaceFromPos(pos, horizontal, vertical);
    if (horizontal == 0)
        return;
    // An existing size is kept, so after the entries change Measure has to be called again for the
    // box to fit them.
    if (m_box.Width() <= 0 || m_box.Height() <= 0)
        Measure();
    const PixelRect& plot = layout.plot;
    const int width = m_box.Width();
    const int height = m_box.Height();
    // The legend appears only if the plot is at least twice its size both ways, so it covers at
    // most a quarter of the area.
    if (plot.Height() < 2 * height || plot.Width() < 2 * width)
        return;
    int left = plot.left + 12;
    if (horizontal == 2)
        left = (plot.left + plot.right) / 2 - width / 2;
    else if (horizontal == 3)
        left = plot.right - width;
    int top = plot.top + 12;
    if (vertical == 2)
        top = (plot.top + plot.bottom) / 2 - height / 2;
    else if (vertical == 3)
        top = plot.bottom - height;
    m_box = {left, top, left + width, top + height};

    const auto scheme = GetGraphColorScheme();
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    const QPen& pen = scheme->Pen(SchemeEntry::axe);
    DrawRectPenBrush(dc, m_box, &pen, &scheme->Brush(SchemeEntry::grph_bg));
    const int h = LetterHeight(font);
    const int textHeight = h;
    const COLORREF axe = scheme->Color(SchemeEntry::axe);
    // Text cells are taller than the letter; starting 3 pixels up centres the
    // letters in their rows.
    int y = m_box.top + h - 3;
    for (const LegendEntry& entry : m_group.entries)
    {
        DrawRectPenColor(dc, {m_box.left + h, y, m_box.left + 3 * h, y + textHeight - 1}, &pen, entry.colour);
        DrawTextTransparent(dc, entry.text, QPoint(m_box.left + 4 * h, y), TA_LEFT | TA_TOP, font, axe);
        y += 2 * h;
    }
}

// Waterfall angle handle.

QPoint CMovableWfAnglOvrlp::HandlePoint() const
{
    QPoint p(0, 0);
    if (m_canvas)
        m_canvas->GetAngleHandlePoint(p);
    return p;
}

int CMovableWfAnglOvrlp::HitTest(const ITransform*, const ITransform*, const QRect&, const QPoint& point)
{
    // Without a canvas HandlePoint gives (0, 0), which would otherwise count as a hit near the
    // window's corner.
    if (!m_canvas)
        return 0;
    const QPoint p = HandlePoint();
    const double dx = point.x() - p.x();
    const double dy = point.y() - p.y();
    return std::sqrt(dx * dx + dy * dy) <= kHitRadius ? 1 : 0;
}

void CMovableWfAnglOvrlp::Drag(const ITransform*, const ITransform*, const QRect& plot, const QPoint& point)
{
    if (!m_view)
        return;
    const PixelRect rect{plot.left(), plot.top(), plot.right(), plot.bottom()};
    double angle = -1.0;
    double overlap = -1.0;
    // Angle and overlap change together or not at all; for a point that gives no angle the view
    // keeps its last values.
    if (WaterfallAngleFromPoint(rect, point, angle, overlap))
    {
        m_view->WaterfallAngle = angle;
        m_view->WaterfallOverlap = overlap;
    }
}

void CMovableWfAnglOvrlp::Draw(QPainter* dc, const CAreaGraph& layout)
{
    if (!dc)
        return;
    const auto scheme = GetGraphColorScheme();
    const PixelRect& plot = layout.plot;
    const QPoint p = HandlePoint();
    double angle = -1.0;
    double overlap = -1.0;
    WaterfallAngleFromPoint(plot, p, angle, overlap);
    if (m_selected)
    {
        const QPen& pen = scheme->Pen(SchemeEntry::axe);
        DrawWaterfallCorner(dc, plot, p, &pen);
        double sweep = m_view ? m_view->WaterfallAngle : -1.0;
        // A view angle outside 0 to 90 means none is set there, and the global setting is used.
        if (sweep < 0.0 || sweep > 90.0)
            sweep = GetUserSettings().WaterfallAngle;
        const QPoint corner(plot.left, plot.bottom);
        const double dx = p.x() - corner.x();
        const double dy = p.y() - corner.y();
        // The radius is the distance from the corner to the handle, so the arc runs through the
        // handle.
        DrawAngleArc(dc, corner, sweep, &pen, std::trunc(std::sqrt(dx * dx + dy * dy)));
    }
    DrawMarker(dc, 12, p, 10, scheme->Color(SchemeEntry::signal), scheme->Color(SchemeEntry::grph_bg));
    const QString text = FormatPrintf(QStringLiteral("[%2.1f\u00B0; %3.1f%%]"), {angle, overlap});
    DrawTextOpaque(dc, text, QPoint(p.x() + 5, p.y() - 5), TA_LEFT | TA_BOTTOM, &scheme->Font(SchemeEntry::axe),
                   scheme->Color(SchemeEntry::axe), scheme->Color(SchemeEntry::grph_bg));
}

// Sensor legend.

void CMovableSensorLegend::Draw(QPainter* dc, const CAreaGraph& layout)
{
    if (!dc)
        return;
    const PixelRect& plot = layout.plot;
    const int w = plot.Width();
    const int h = plot.Height();
    bool full = false;
    int size = 0;
    // With the default sizes of 120 and 40, the full form needs a plot wider than 300 and higher
    // than 240 pixels, the compact one wider than 80 and higher than 40. A plot of 280 by 300
    // therefore gets the compact form.
    if (0.4 * w > m_fullSize && m_fullSize < h / 2.0)
    {
        full = true;
        size = m_fullSize;
    }
    else if (w / 2.0 > m_compactSize && h > m_compactSize)
    {
        size = m_compactSize;
    }
    else
    {
        return;
    }
    const CLinearTransform tx(0.0, 1.0, plot.left, plot.right);
    const CLinearTransform ty(0.0, 1.0, plot.top, plot.bottom);
    const QPointF ref(tx.ToPixel(m_posX), ty.ToPixel(m_posY));
    // The position names the top-right corner of the legend's square, not its centre. For a plot
    // with right edge 400 and top 0, the default position (1, 0) and size 120 put the centre at
    // (340, 60).
    const QPointF centre(ref.x() - size / 2.0, ref.y() + size / 2.0);
    const auto scheme = GetGraphColorScheme();
    const COLORREF axe = scheme->Color(SchemeEntry::axe);
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    const double arm = size / 2.0 - 0.15 * size;
    DrawLineAA(dc, QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()), axe, 1.0F);
    DrawLineAA(dc, QPointF(centre.x(), centre.y() - arm), QPointF(centre.x(), centre.y() + arm), axe, 1.0F);
    const double r = size / 4.0;
    const QPoint c(RoundToInt(centre.x()), RoundToInt(centre.y()));
    if (full)
        DrawMarker(dc, 2, c, size / 2, axe, scheme->Color(SchemeEntry::grph_bg));
    const int labelGap = TextWidth(font, QStringLiteral("-360\u00B0"));
    const struct
    {
        double angle;
        COLORREF colour;
        const QString* name;
    } sensors[2] = {{m_angleA, scheme->Color(SchemeEntry::sensorX), &g_strChannelSensors.Channel_2D_A},
                    {m_angleB, scheme->Color(SchemeEntry::sensorY), &g_strChannelSensors.Channel_2D_B}};
    for (const auto& sensor : sensors)
    {
        const double a = ToClockAngle(sensor.angle) * std::numbers::pi / 180.0;
        // Pixel y grows downwards, so the sine is negated to keep angles counter-clockwise on
        // screen.
        const QPointF dir(std::cos(a), -std::sin(a));
        const QPoint point(RoundToInt(centre.x() + r * dir.x()), RoundToInt(centre.y() + r * dir.y()));
        DrawMarker(dc, 12, point, full ? 8 : 5, sensor.colour, sensor.colour);
        if (!full)
            continue;
        DrawTextCentred(dc, *sensor.name, QPoint(point.x() + 10, point.y() - 10), font, axe);
        // Half the width of the longest expected angle text, plus 4 pixels, keeps the number off
        // its marker in every direction.
        const QPoint far(RoundToInt(centre.x() + (r + labelGap / 2.0 + 4) * dir.x()),
                         RoundToInt(centre.y() + (r + labelGap / 2.0 + 4) * dir.y()));
        DrawTextCentred(dc, FormatPrintf(QStringLiteral("%d\u00B0"), {static_cast<int>(sensor.angle)}), far, font,
                        axe);
    }
    // The zero mark is left out when a sensor stands at exactly 0, since that sensor's own number
    // already reads the same.
    if (full && m_angleA != 0.0 && m_angleB != 0.0)
        DrawTextCentred(dc, QStringLiteral("0\u00B0"), QPoint(c.x(), RoundToInt(centre.y() - size / 2.0)), font, axe);
}
