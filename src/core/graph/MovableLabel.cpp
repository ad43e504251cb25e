/*
 * Handles text labels that point at a place on a curve: measuring, hit testing, dragging, drawing,
 * saving and laying out generated ones in rows. Box and anchor are kept as axis values and turned
 * into pixels at each use, while the box size is kept in pixels and must be measured again when
 * the text changes. HitTest and Press both record the part under the pointer, which Drag moves and
 * Draw marks with handles. Press also remembers the place, so that a commit without the write
 * right can put the label back.
 */
#include "graph/MovableLabel.h"

#include "calc/DataRights.h"
#include "calc/ProviderLine.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/Scale.h"
#include "common/NumericHelpers.h"

#include <QPainter>

#include <cfloat>
#include <cmath>

namespace {

// Rounding lets a pixel stored through ToValue come back as the same pixel despite small
// floating-point errors.
int Px(const ITransform* t, double v) { return RoundToInt(t->ToPixel(v)); }

} // namespace

CMovableLabel::CMovableLabel() : m_boxX(DBL_MAX), m_boxY(DBL_MAX), m_anchorX(DBL_MAX), m_anchorY(DBL_MAX) {}

void CMovableLabel::Measure()
{
    const auto scheme = GetGraphColorScheme();
    PixelRect r;
    if (!m_text.isEmpty() && MeasureTextShared(&scheme->Font(SchemeEntry::label), m_text, r))
    {
        // The 8 pixels are the 4 pixel margin that Draw leaves on each side: a text of 60 by 12
        // gives a box of 68 by 20.
        m_width = r.right - r.left + 8;
        m_height = r.bottom - r.top + 8;
    }
    else
    {
        // An empty text still gets its frame.
        m_width = 8;
        m_height = 8;
    }
}

void CMovableLabel::Set(const QString& guid, const QString& text, int style, int type, int lineKind, double boxX,
                        double boxY, double anchorX, double anchorY)
{
    m_guid = guid;
    m_text = text;
    m_style = style;
    m_type = type;
    m_lineKind = lineKind;
    m_boxX = boxX;
    m_boxY = boxY;
    m_anchorX = anchorX;
    m_anchorY = anchorY;
    // A part found for the earlier content must not carry over to the new one.
    m_part = kPartNone;
    Measure();
}

// Box and anchor stay where they are; only the size follows the new text.
void CMovableLabel::SetText(const QString& text, int style)
{
    m_text = text;
    m_style = style;
    Measure();
}

bool CMovableLabel::GetPixels(const ITransform* x, const ITransform* y, PixelRect& box, QPoint& anchor) const
{
    // A size below 1 means that nothing has been measured yet, so there is no box to give.
    if (!x || !y || m_width < 1 || m_height < 1)
        return false;
    const int bx = Px(x, m_boxX);
    const int by = Px(y, m_boxY);
    // The hit box reaches 3 pixels further on the left and top only: a box at 100 with width 68
    // gives 97 to 168. Draw takes these 3 pixels off again.
    box = {bx - 3, by - 3, bx + m_width, by + m_height};
    anchor = QPoint(Px(x, m_anchorX), Px(y, m_anchorY));
    return true;
}

// With boxEdgesIn the right and bottom edge pixels count as inside, as HitTest asks; Press leaves
// them out.
int CMovableLabel::FindPart(const ITransform* x, const ITransform* y, const QPoint& point, bool boxEdgesIn) const
{
    PixelRect box;
    QPoint anchor;
    if (!GetPixels(x, y, box, anchor))
        return kPartNone;
    const bool inBox = point.x() >= box.left && point.y() >= box.top &&
                       (boxEdgesIn ? point.x() <= box.right && point.y() <= box.bottom
                                   : point.x() < box.right && point.y() < box.bottom);
    // The box is tested before the anchor, so it wins where the two overlap. The anchor can be
    // grabbed only in the framed style, the one that always shows it.
    if (m_style == kStyleFramed)
    {
        if (inBox)
            return kPartBox;
        const double dx = point.x() - anchor.x();
        const double dy = point.y() - anchor.y();
        return std::sqrt(dx * dx + dy * dy) <= kAnchorRadius ? kPartAnchor : kPartNone;
    }
    if (m_style == kStyleBoxOnly)
        return inBox ? kPartBox : kPartNone;
    return kPartNone;
}

int CMovableLabel::HitTest(const ITransform* x, const ITransform* y, const QRect&, const QPoint& point)
{
    // Kept as well as returned, because Draw uses m_part to choose the handles of a hot label.
    m_part = FindPart(x, y, point, true);
    return m_part != kPartNone ? 1 : 0;
}

void CMovableLabel::Press(const ITransform* x, const ITransform* y, const QRect&, const QPoint& point)
{
    m_dragPart = 0;
    m_part = FindPart(x, y, point, false);
    if (m_part != kPartNone)
    {
        m_dragPart = 1;
        RememberPlace();
    }
}

// Only user labels move; for other types the call changes nothing.
void CMovableLabel::Drag(const ITransform* x, const ITransform* y, const QRect&, const QPoint& point)
{
    if (!x || !y || m_type != kTypeUser)
        return;
    if (m_part == kPartBox)
    {
        // Half the size is taken off so that the box centres on the pointer: at x = 200 with width
        // 68 its left edge goes to 166.
        m_boxX = x->ToValue(point.x() - m_width / 2.0);
        m_boxY = y->ToValue(point.y() - m_height / 2.0);
    }
    else if (m_part == kPartAnchor)
    {
        m_anchorX = x->ToValue(point.x());
        m_anchorY = y->ToValue(point.y());
    }
}

int CMovableLabel::GetPointerMode(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point)
{
    // Labels that cannot be dragged give a fixed answer instead of the base class's one for
    // draggable overlays.
    return m_type == kTypeUser ? IMovable::GetPointerMode(x, y, plot, point) : 1;
}

bool CMovableLabel::Draw(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot)
{
    PixelRect hitBox;
    QPoint a;
    if (!dc || plot.IsEmpty() || !GetPixels(x, y, hitBox, a))
        return false;
    const auto scheme = GetGraphColorScheme();
    const COLORREF line = scheme->Color(SchemeEntry::label);
    const COLORREF back = scheme->Color(SchemeEntry::grph_bg);
    const PixelRect box{hitBox.left + 3, hitBox.top + 3, hitBox.right, hitBox.bottom};

    // Generated labels without a frame show their leader and marker only while hot. These are
    // drawn first, so the box lies on top where they meet.
    if (m_style == kStyleFramed || (m_type != kTypeUser && m_hot))
    {
        // The leader rises straight from the anchor for 70 percent of the height, then slants to
        // the middle of the box's bottom. With the anchor at y = 200 and the bottom at 100, the
        // knee is at 130; for an anchor above the bottom edge the sign turns and the knee lies
        // below the anchor.
        const QPointF knee(a.x(), a.y() - std::trunc(0.7 * (a.y() - box.bottom)));
        DrawLineAA(dc, a, knee, line, 1.0F);
        DrawLineAA(dc, knee, QPointF((box.left + box.right) / 2.0, box.bottom), line, 1.0F);
        DrawMarker(dc, 1, a, 5, line, back);
    }
    DrawShadowBox(dc, line, back, box);
    const PixelRect textRect{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
    DrawTextInRect(dc, m_text, textRect, &scheme->Font(SchemeEntry::label), scheme->Color(SchemeEntry::labelFont),
                   back);
    if (m_hot)
    {
        if (m_part == kPartBox)
        {
            for (const QPointF c : {QPointF(box.left, box.top), QPointF(box.right, box.top),
                                    QPointF(box.left, box.bottom), QPointF(box.right, box.bottom)})
                DrawCircleAA(dc, line, back, c, 3.0);
        }
        else if (m_part == kPartAnchor)
        {
            DrawCircleAA(dc, line, back, a, 3.0);
        }
    }
    return true;
}

void CMovableLabel::RememberPlace()
{
    m_pressBoxX = m_boxX;
    m_pressBoxY = m_boxY;
    m_pressAnchorX = m_anchorX;
    m_pressAnchorY = m_anchorY;
    m_hasPressPlace = true;
}

void CMovableLabel::RestorePlace()
{
    // Without an earlier press the saved values mean nothing and must not overwrite the place.
    if (!m_hasPressPlace)
        return;
    m_boxX = m_pressBoxX;
    m_boxY = m_pressBoxY;
    m_anchorX = m_pressAnchorX;
    m_anchorY = m_pressAnchorY;
}

// Has a side effect when it refuses: the label jumps back to where it was pressed, so the screen
// does not show a place that was not saved.
bool CMovableLabel::MayStore()
{
    if (CheckDataWriteRight())
        return true;
    RestorePlace();
    return false;
}

// Saves through the line, which writes its labels together. The drag state is cleared whether or
// not anything was saved.
void CMovableLabelDyn::Commit(IGraph*)
{
    if (m_line && MayStore())
        m_line->SaveLabels();
    m_selected = 0;
    m_dragPart = 0;
}

// Same course as the commit above, but saved through the owner.
void CMovableLabelSaved::Commit(IGraph*)
{
    if (m_owner && MayStore())
        m_owner->SaveLabels();
    m_selected = 0;
    m_dragPart = 0;
}

// Lays the labels out from left to right in rows below the plot's top. The places are stored as
// axis values, so they fit only the scales given here and need a new layout when those change. An
// empty list succeeds.
bool PlaceGeneratedLabels(const std::vector<CMovableLabel*>* labels, const ITransform* x, const ITransform* y,
                          const PixelRect* plot, int rowGap, double firstRowOffset, const CScale* xScale)
{
    if (!labels || !x || !y || !plot || !xScale)
        return false;
    const double h = rowGap;
    double px = plot->left + h;
    double py = plot->top + firstRowOffset;
    double nextRow = py;
    int prevType = 0;
    QString prevGuid = QStringLiteral("?!");
    std::vector<CMovableLabel*> row;
    bool first = true;
    for (CMovableLabel* label : *labels)
    {
        if (!label)
            continue;
        if (first)
        {
            first = false;
            prevType = label->m_type;
            prevGuid = label->m_guid;
        }
        else
        {
            // A change of type always starts a row. Bearing labels then break only when the guid
            // changes, even past the right edge; others wrap when they no longer fit. With left 0,
            // right 200, gap 10 and widths of 68, boxes start at 10 and 88, and a third would need
            // 166 + 68 + 10 = 244, so it wraps.
            bool newRow = label->m_type != prevType;
            if (!newRow)
            {
                if (label->m_type == CMovableLabel::kTypeBearing)
                    newRow = label->m_guid != prevGuid;
                else
                    newRow = px + label->m_width + h > plot->right;
            }
            if (newRow)
            {
                py = nextRow + h;
                px = plot->left + h;
                prevType = label->m_type;
                prevGuid = label->m_guid;
                // Only the labels of the current row are kept, so after the loop this holds the
                // last row.
                row.clear();
            }
        }
        row.push_back(label);
        // Follows the tallest label, so the next row clears the whole row above it.
        nextRow = std::max(nextRow, py + label->m_height);
        label->m_boxX = x->ToValue(px);
        label->m_boxY = y->ToValue(py);
        label->m_style = CMovableLabel::kStyleBoxOnly;
        px += label->m_width + h;
    }
    // Only the bottom row gets leaders, and only where the anchor is within the x scale; a leader
    // from a higher row down to its anchor could run across the rows beneath.
    for (CMovableLabel* label : row)
    {
        if (xScale->Contains(label->m_anchorX))
            label->m_style = CMovableLabel::kStyleFramed;
    }
    return true;
}
