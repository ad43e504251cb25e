/*
 * Turns mouse drags into new axis ranges and keeps the per-pane transforms and depth markers of a
 * waterfall. A zoom runs through Start, UpdateEnd and Apply, while Draw shows the pending
 * rectangle; the region under the start point decides which axes it affects. A pan runs through
 * Begin, repeated Move calls and End, and each Move works from the ranges saved by Begin. Both
 * convert pixels to values through the transforms passed in, so these must belong to the layout
 * the pointer moved over.
 */
#include "graph/ZoomPan.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/Scale.h"
#include "graph/ShapeRenderers.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool In(const PixelRect& r, int x, int y)
{
    const QPoint p(x, y);
    return IsPointInRect(&r, &p);
}

QPoint Clamped(const PixelRect& r, int x, int y)
{
    // std::clamp is undefined when the upper bound is below the lower, so an inverted rectangle
    // collapses to its left or top edge.
    return QPoint(std::clamp(x, r.left, std::max(r.left, r.right)), std::clamp(y, r.top, std::max(r.top, r.bottom)));
}

// The strips as Apply and Draw see them: with a limit, the X strip ends at the
// plot's right and the Y strip starts at the plot's top.
struct Regions
{
    PixelRect plot;
    PixelRect xStrip;
    PixelRect yStrip;
    PixelRect corner;
};

Regions RegionsOf(const CAreaGraph& layout, bool limitToPlot)
{
    Regions r{layout.plot, layout.xStrip, layout.yStrip, layout.corner};
    if (limitToPlot)
    {
        r.xStrip.right = layout.plot.right;
        r.yStrip.top = layout.plot.top;
    }
    return r;
}

} // namespace

void ZoomRect::UpdateEnd(QPoint point, const CAreaGraph* layout)
{
    QPoint end = point;
    // The start point, not the current one, selects the region, so a drag that began in a strip
    // stays there. From the corner the direction is still open: the end is free inside the corner,
    // then goes to the Y strip when left of the plot and to the X strip otherwise.
    if (layout && IsSet())
    {
        if (In(layout->plot, startX, startY))
            end = Clamped(layout->plot, point.x(), point.y());
        else if (In(layout->xStrip, startX, startY))
            end = Clamped(layout->xStrip, point.x(), point.y());
        else if (In(layout->yStrip, startX, startY))
            end = Clamped(layout->yStrip, point.x(), point.y());
        else if (In(layout->corner, startX, startY) && !In(layout->corner, point.x(), point.y()))
            end = point.x() < layout->plot.left ? Clamped(layout->yStrip, point.x(), point.y())
                                                : Clamped(layout->xStrip, point.x(), point.y());
    }
    endX = end.x();
    endY = end.y();
}

bool ZoomRect::Apply(const ITransform* tx, const ITransform* ty, const CAreaGraph* layout, CScale* xScale,
                     CScale* yScale, bool* madeAuto, bool limitToPlot, bool keep)
{
    if (!tx || !ty || !layout || !xScale || !yScale)
        return false;
    // Every exit after this point goes through finish, which drops the rectangle unless keep is
    // set. The return above for missing parts leaves it in place.
    const auto finish = [&](bool result) {
        if (!keep)
            Clear();
        return result;
    };
    if (!IsSet() || !HasEnd())
        return finish(false);
    // Subtracting as doubles avoids integer overflow for far-apart coordinates.
    const double dx = double(endX) - double(startX);
    const double dy = double(endY) - double(startY);
    // The cast cuts the fraction, so a drag of 10 by 11 pixels (length 14.87) counts as 14 and is
    // refused, while 15 passes.
    if (static_cast<int64_t>(std::sqrt(dx * dx + dy * dy)) <= kMinDrag)
        return finish(false);
    // Written only from here on; after an earlier false return the caller's flag keeps its old
    // value.
    if (madeAuto)
        *madeAuto = false;
    const Regions r = RegionsOf(*layout, limitToPlot);
    // The ends are passed in drag order, so either one may be the larger value.
    const auto setX = [&](QPoint a, QPoint b) { xScale->SetOrdered(tx->ToValue(a.x()), tx->ToValue(b.x())); };
    const auto setY = [&](QPoint a, QPoint b) { yScale->SetOrdered(ty->ToValue(a.y()), ty->ToValue(b.y())); };
    // Strip and corner drags are clamped to the plot too, which keeps the new range inside the
    // visible one; a start in the corner left of the plot becomes the plot's left edge.
    const QPoint a = Clamped(r.plot, startX, startY);
    const QPoint b = Clamped(r.plot, endX, endY);
    if (In(r.plot, startX, startY))
    {
        // Each side must exceed the minimum by itself. A drag of 100 by 10 passes the length test
        // but leaves both scales alone, and still returns true.
        if (std::abs(dx) <= kMinDrag || std::abs(dy) <= kMinDrag)
            return finish(true);
        // Up and left, for example from (200, 150) to (120, 90), asks for automatic scaling; min
        // and max are not touched here.
        if (endX < startX && endY < startY)
        {
            xScale->isAuto = 1;
            yScale->isAuto = 1;
            if (madeAuto)
                *madeAuto = true;
        }
        else
        {
            setX(a, b);
            setY(a, b);
        }
    }
    else if (In(r.xStrip, startX, startY) || (In(r.corner, startX, startY) && endX > r.corner.right))
        setX(a, b);
    else if (In(r.yStrip, startX, startY) || (In(r.corner, startX, startY) && In(r.yStrip, endX, endY)))
        setY(a, b);
    return finish(true);
}

bool ZoomRect::Draw(QPainter* dc, const ITransform* tx, const ITransform* ty, const CAreaGraph* layout,
                    const PixelRect* limit) const
{
    if (!dc || !tx || !ty || !layout || !IsSet() || !HasEnd())
        return false;
    Regions r = RegionsOf(*layout, false);
    if (limit)
    {
        r.plot.top = limit->top;
        r.plot.right = limit->right;
        r.xStrip.right = limit->right;
        r.yStrip.top = limit->top;
    }
    const auto scheme = GetGraphColorScheme();
    const COLORREF line = scheme->Color(SchemeEntry::zoomAxe);
    QRect rect;
    int flag = 0;
    DragRectFromPoints(QPoint(startX, startY), QPoint(endX, endY), rect, flag);
    const int width = std::abs(endX - startX);
    const int height = std::abs(endY - startY);
    const int left = std::min(startX, endX);
    const int top = std::min(startY, endY);
    const PixelRect& area = layout->area;
    if (In(r.plot, startX, startY))
    {
        // The same threshold as in Apply: a rectangle that would not zoom is not shown, and this
        // still counts as success.
        if (width < kMinDrag + 1 || height < kMinDrag + 1)
            return true;
        if (endX < startX && endY < startY)
        {
            // The drag that switches to automatic scales gets a bare outline, as its corners do
            // not define a range.
            PixelRect outline{left, std::max(top, r.plot.top), left + width, top + height};
            DrawRectOutline(dc, outline, &scheme->Pen(SchemeEntry::zoomAxe));
        }
        else
            DrawZoomRect(dc, tx, ty, line, line, QRect(left, top, width, height), &r.plot);
    }
    else if (In(r.xStrip, startX, startY) || (In(r.corner, startX, startY) && endX > r.corner.right))
    {
        // The band spans the full height of the area because this drag changes X alone.
        if (width >= kMinDrag + 1)
            DrawZoomRect(dc, tx, ty, line, line, QRect(left, area.top, width, area.Height()), nullptr);
    }
    else if (In(r.yStrip, startX, startY) || (In(r.corner, startX, startY) && endY < r.corner.top))
    {
        // Likewise a band across the full width, for a drag that changes Y alone.
        if (height >= kMinDrag + 1)
            DrawZoomRect(dc, tx, ty, line, line, QRect(area.left, top, area.Width(), height), nullptr);
    }
    return true;
}

bool PanState::Begin(const CScale* xScale, const CScale* yScale, const QPoint* point, const CAreaGraph* layout)
{
    if (!xScale || !yScale || !point)
        return false;
    active = true;
    savedX = *xScale;
    savedY = *yScale;
    start = *point;
    // End leaves the old zone behind, so it is reset here. Without a layout it stays 0 and Move
    // shifts neither axis.
    zone = 0;
    if (layout)
    {
        // The order matters where the rectangles overlap: a strip pans its one axis, and the area
        // pans both only if no strip was hit.
        if (IsPointInRect(&layout->xStrip, point))
            zone = 1;
        else if (IsPointInRect(&layout->yStrip, point))
            zone = 2;
        else if (IsPointInRect(&layout->area, point))
            zone = 3;
    }
    return true;
}

bool PanState::Move(const QPoint* point, const ITransform* tx, const ITransform* ty, CScale* xScale,
                    CScale* yScale) const
{
    if (!point || !tx || !ty || !xScale || !yScale)
        return false;
    // End zeroes the saved ranges and sets the start to (-1, -1), so a Move after it stops here.
    if (savedX.max - savedX.min == 0.0 || savedY.max - savedY.min == 0.0 || start.x() < 0 || start.y() < 0)
        return false;
    // Shifting in pixels instead of values makes the same code fit linear and logarithmic axes.
    // Starting from the saved ends keeps the rounding of successive moves from adding up.
    const auto shifted = [](const ITransform* t, double value, int shift) {
        return t->ToValue(RoundHalfAway(t->ToPixel(value)) + shift);
    };
    if (point->x() != start.x() && (zone == 1 || zone == 3))
    {
        // Start minus current makes the content follow the pointer. With 0 to 100 over pixels 0 to
        // 200, dragging right by 20 gives shift -20 and the range -10 to 90.
        const int shift = start.x() - point->x();
        const double newMin = shifted(tx, savedX.min, shift);
        const double newMax = shifted(tx, savedX.max, shift);
        xScale->max = newMax;
        if (tx->GetType() == ITransform::Logarithmic)
        {
            // A logarithmic axis cannot show values below its floor.
            const auto* log = dynamic_cast<const CLogarithmTransform*>(tx);
            const double floor = log ? log->GetFloor() : 0.0;
            xScale->min = std::max(newMin, floor);
        }
        else
            xScale->min = newMin;
    }
    if (point->y() != start.y() && (zone == 2 || zone == 3))
    {
        const int shift = start.y() - point->y();
        yScale->min = shifted(ty, savedY.min, shift);
        yScale->max = shifted(ty, savedY.max, shift);
    }
    return true;
}

void PanState::End()
{
    // The zero spans are what makes Move refuse until the next Begin.
    savedX.min = savedX.max = 0.0;
    savedY.min = savedY.max = 0.0;
    start = QPoint(-1, -1);
    active = false;
}

// Defined here because the header only forward-declares ITransform, and destroying the unique_ptr
// members needs the complete type.
PaneTransforms::PaneTransforms() = default;
PaneTransforms::~PaneTransforms() = default;

void PaneTransforms::Clear()
{
    m_panes.clear();
}

bool PaneTransforms::Add(const CScale* xScale, const CScale* yScale, const PixelRect* pane, int xAxisType,
                         int yAxisType, double xFloor, double yFloor)
{
    if (!xScale || !yScale || !pane)
        return false;
    Pane entry;
    entry.rect = *pane;
    // Bottom is passed before top, since pixel rows grow downwards while values grow upwards. A
    // refused pane takes no index, so the next one added gets its place.
    if (!MakeTransform(entry.x, xAxisType, xScale->min, xScale->max, pane->left, pane->right, xFloor) ||
        !MakeTransform(entry.y, yAxisType, yScale->min, yScale->max, pane->bottom, pane->top, yFloor))
        return false; // a pane without both transforms would be drawn with none
    m_panes.push_back(std::move(entry));
    return true;
}

// The pane keeps ownership; the pointer is valid until Clear or destruction.
const ITransform* PaneTransforms::GetX(size_t i) const
{
    return i < m_panes.size() ? m_panes[i].x.get() : nullptr;
}

const ITransform* PaneTransforms::GetY(size_t i) const
{
    return i < m_panes.size() ? m_panes[i].y.get() : nullptr;
}

// Unlike the transforms, the rectangle lies inside the vector, so a later Add may invalidate this
// pointer.
const PixelRect* PaneTransforms::GetRect(size_t i) const
{
    return i < m_panes.size() ? &m_panes[i].rect : nullptr;
}

bool CZAxeInfo::IsNear(QPoint point)
{
    // Offsets of 12 and 8 add up to 20 and are near; 12 and 9 are not.
    return std::abs(point.x() - m_anchor.x()) + std::abs(point.y() - m_anchor.y()) <= kNearDistance;
}

bool CZAxeInfo::SetShown(QPoint point)
{
    // The state is compared before it is stored, so a pointer moving within the near zone reports
    // no change.
    const int32_t shown = IsNear(point) ? 1 : 0;
    const bool changed = shown != m_shown;
    m_shown = shown;
    return changed;
}

bool CZAxeInfo::Draw(QPainter* dc, bool visible)
{
    if (!dc || !m_line || !visible)
        return false;
    // A hidden readout is a normal state and not a failure, so nothing is painted and the result
    // is true.
    if (!m_shown)
        return true;
    const auto scheme = GetGraphColorScheme();
    DrawCircleAA(dc, scheme->Color(SchemeEntry::label), scheme->Color(SchemeEntry::grph_bg), QPointF(m_anchor), 3.0);
    QString text;
    m_line->GetInfoText(text);
    // Right and bottom alignment makes the text end 2 pixels up and left of the anchor, so it
    // grows into the pane from its bottom-right corner.
    DrawTextOpaque(dc, text, m_anchor - QPoint(2, 2), TA_RIGHT | TA_BOTTOM, &scheme->Font(SchemeEntry::label),
                   scheme->Color(SchemeEntry::axe), scheme->Color(SchemeEntry::grph_bg));
    return true;
}

bool CZAxeInfo::Click()
{
    // The line is made current before the owner is told to synchronise and post its scales. Either
    // pointer may be null; its part is skipped and the click still counts as handled.
    if (m_line)
        m_line->MakeCurrent();
    if (m_owner)
    {
        m_owner->SyncDataList(0, m_anchor);
        m_owner->PostScalesReady();
        if (GetUserSettings().AlignTime)
            m_owner->SendTimeToPage();
    }
    return true;
}
