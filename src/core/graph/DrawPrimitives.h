#pragma once

#include "settings/IniRW.h"

#include <QColor>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <vector>

class QBrush;
class QFont;
class QPainter;
class CAreaGraph;
class CScale;

// Drawing primitives on a graph layer. The device is a QPainter open on a QImage
// (Format_ARGB32_Premultiplied) without a transform; layers are painted on the
// graph worker threads, so nothing here touches a QPixmap or a widget.
//
// Pixel rules (the same on every layer, so curves, frames and cursors line up):
// - A rectangle {left, top, right, bottom} given to a fill or outline primitive is
//   inclusive: its right column and bottom row are painted as well.
// - A 1-pixel line from p1 to p2 leaves out p2; the "with end pixel" forms then set
//   p2 in the pen's colour. Lines are rasterised here (Bresenham), not by Qt, whose
//   end-point rules differ.
// - Pen styles follow the GDI numbering (0 solid, 1 dash, 2 dot, 3 dash-dot,
//   4 dash-dot-dot, 5 null, 6 inside-frame); a dotted 1-pixel pen paints one pixel
//   on, one off. Gaps are left unpainted in the painter's transparent background
//   mode and painted in its background colour in opaque mode.
// - The "AA" forms draw anti-aliased with floating-point coordinates, pixel centres
//   at whole numbers.
// Every primitive leaves the painter's pen, brush, font, background and render hints
// as it found them. A null painter, pen, brush or font where one is needed, or an
// empty rectangle where an area is needed, draws nothing.

// A device rectangle counted as the drawing code counts it: width = right - left.
// Primitives that take it as inclusive paint right - left + 1 columns.
struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // No area: right <= left or bottom <= top.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // The pixels of the inclusive rectangle.
    QRect Inclusive() const { return QRect(left, top, right - left + 1, bottom - top + 1); }
    bool operator==(const PixelRect&) const = default;
};

#ifndef _WIN32
// Text alignment flags of the text primitives: the anchor point is the left, centre
// or right of the text cell and its top, bottom or baseline.
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
#endif

// 0x00BBGGRR to a Qt colour with the given alpha.
QColor ColorFromRef(COLORREF colour, int alpha = 255);
COLORREF ColorToRef(const QColor& colour);
// A pen of a GDI style number (unknown numbers are solid), width (0 counts as 1)
// and colour.
QPen MakeStylePen(int style, int width, COLORREF colour);

// Scoped clip of a painter. Clip regions do not nest: ending one leaves the painter
// unclipped, whatever was in force before.
class CClipRegion
{
public:
    // Clips to the inclusive rectangle; a null painter or an empty rectangle sets
    // no clip.
    CClipRegion(QPainter* dc, const PixelRect& rect);
    // Clips to the polygon (odd-even rule); fewer than 3 points set no clip.
    CClipRegion(QPainter* dc, const std::vector<QPoint>& points);
    CClipRegion(const CClipRegion&) = delete;
    CClipRegion& operator=(const CClipRegion&) = delete;
    ~CClipRegion();

    static CClipRegion CClipRegionPolygon(QPainter* dc, const std::vector<QPoint>& points)
    {
        return CClipRegion(dc, points);
    }

    // Removes any clip from the painter; false without a painter.
    bool Restore();

private:
    QPainter* m_dc = nullptr;
    QRegion m_region;
};

// Lines and rectangles (whole pixels).
void DrawLineWithEndPixel(QPainter* dc, QPoint p1, QPoint p2);
void DrawLineWithPen(QPainter* dc, QPoint p1, QPoint p2, const QPen* pen);
void DrawLineColor(QPainter* dc, QPoint p1, QPoint p2, COLORREF colour);
void DrawHorzLineInRect(QPainter* dc, const PixelRect& rect, int y, const QPen* pen);
void DrawVertLineInRect(QPainter* dc, const PixelRect& rect, int x, const QPen* pen);
void DrawRectOutline(QPainter* dc, const PixelRect& rect, const QPen* pen);
void DrawRectOutlineColor(QPainter* dc, const CAreaGraph* area, COLORREF colour);
void DrawRectPenBrush(QPainter* dc, const PixelRect& rect, const QPen* pen, const QBrush* brush);
void DrawRectPenColor(QPainter* dc, const PixelRect& rect, const QPen* pen, COLORREF colour);
void FillRectColor(QPainter* dc, const PixelRect& rect, COLORREF colour);
void DrawFilledRectOutlined(QPainter* dc, const PixelRect& rect, const QPen* pen, COLORREF colour);
// From the centre a line to (centre.x + r, centre.y), then the arc sweeping by
// sweepDeg degrees, counter-clockwise on screen for positive angles.
void DrawAngleArc(QPainter* dc, QPoint centre, double sweepDeg, const QPen* pen, double radius);
// A filled polygon of the pen's colour, outlined with the pen.
void FillTriangle(QPainter* dc, const QPoint points[3], const QPen* pen);

// Text. The point is an anchor whose meaning the TA_ flags give; the text cell is
// the font's ascent plus descent high.
void DrawTextTransparent(QPainter* dc, const QString& text, QPoint point, unsigned align,
                         const QFont* font, COLORREF textColour);
void DrawTextOpaque(QPainter* dc, const QString& text, QPoint point, unsigned align,
                    const QFont* font, COLORREF textColour, COLORREF backColour);
// Fills the rectangle, then writes the text standing on its centre line.
void FillRectWithText(QPainter* dc, const QString& text, const PixelRect& rect, const QFont* font,
                      COLORREF textColour, COLORREF fillColour);
// Centres the text on the point (measured on the shared measuring device).
void DrawTextCentred(QPainter* dc, const QString& text, QPoint point, const QFont* font,
                     COLORREF textColour);
void DrawTextOpaqueCentred(QPainter* dc, const QString& text, QPoint point, const QFont* font,
                           COLORREF textColour, COLORREF backColour);
// Left/top in the rectangle, one row per line of the text, clipped to it; the cells
// are filled with the background colour only in the painter's opaque mode.
void DrawTextInRect(QPainter* dc, const QString& text, const PixelRect& rect, const QFont* font,
                    COLORREF textColour, COLORREF backColour);
// The letters inside the sensor-direction markers.
void DrawTextCentredAt(COLORREF textColour, const QString& text, int x, int y, QPainter* dc,
                       const QFont* font);

// Anti-aliased shapes (floating-point, alpha 255 unless stated).
void DrawLineAA(QPainter* dc, QPointF p1, QPointF p2, COLORREF colour, float width);
void DrawCircleAA(QPainter* dc, COLORREF lineColour, COLORREF fillColour, QPointF centre, double r);
// Diameter right - left; the rectangle's height is not used.
void DrawFilledCircle(COLORREF lineColour, COLORREF fillColour, QPainter* dc, const PixelRect& rect);
// Fill alpha 100, outline alpha 255.
void DrawPolygonAA(QPainter* dc, const QPointF* points, int count, COLORREF lineColour,
                   COLORREF fillColour);
// Shadow of alpha 60 at (+2, +2), then the box filled and outlined.
void DrawShadowBox(QPainter* dc, COLORREF lineColour, COLORREF fillColour, const PixelRect& rect);
// Point markers, styles 1 to 12 (3 and unknown styles draw nothing).
void DrawMarker(QPainter* dc, int style, QPoint centre, int size, COLORREF lineColour,
                COLORREF fillColour);

// Shaft from (x1, y1) to (x2, y2) in the shaft colour (the scheme's cursor colour),
// then a head at the end 7 pixels wide and 7 / tan(angle) long; the head angle is in
// degrees. A shaft of length 0 draws nothing.
void DrawArrow(const QPen* pen, int x1, int y1, int x2, int y2, QPainter* dc, double headAngleDeg,
               COLORREF shaftColour);
// The same with the shaft in the colour scheme's cursor colour.
void DrawArrow(const QPen* pen, int x1, int y1, int x2, int y2, QPainter* dc, double headAngleDeg);

// Geometry.
bool IsPointInRect(const PixelRect* rect, const QPoint* point);
// Counter-clockwise from the positive x axis to clockwise from the top, in [0, 360].
double ToClockAngle(double angleDeg);
QPointF PointOnCircle(double angleDeg, double r, double cx, double cy);
bool IntersectRaySegment(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, QPointF& point);
// Appends where the ray from (x, y) at the angle meets the border of the value
// rectangle of the two scales: Y maximum, X maximum, Y minimum, X minimum edges.
void ClipRayToScaleRect(const CScale& xScale, const CScale& yScale, std::vector<QPointF>& out,
                        double x, double y, double angleDeg);

// Rasterises 1-pixel lines with a pen's pattern. MoveTo/LineTo as on a device
// context: LineTo leaves out its end pixel; the pattern runs on across LineTo calls.
// Wider pens are handed to Qt (aliased, round caps). Pixels of one row or column are
// merged into one run. On a layer image the painter would fill exactly (opaque
// colours, no transform, opacity or blending) runs are written into the image at
// once, inside the painter's clip; elsewhere they are handed to the painter in
// batches (one call for a whole curve). Pixels reach the layer at Flush at the
// latest, when the writer ends: a primitive flushes before it draws anything else
// over the same pixels or changes the clip.
class PixelLineWriter
{
public:
    // forceTransparent leaves gaps unpainted whatever the painter's background mode.
    PixelLineWriter(QPainter* dc, const QPen& pen, bool forceTransparent);
    PixelLineWriter(const PixelLineWriter&) = delete;
    PixelLineWriter& operator=(const PixelLineWriter&) = delete;
    ~PixelLineWriter() { Flush(); }

    void MoveTo(QPoint p) { m_pos = p; }
    void LineTo(QPoint p);
    // Sets one pixel in the pen's colour (no pattern).
    void SetPixel(QPoint p);
    QPoint Position() const { return m_pos; }
    void Flush();

private:
    bool PatternOn();
    void Plot(int x, int y, bool on);
    void Rasterise(QPoint from, QPoint to, bool includeEnd);
    void EndRun();
    void Add(const QRect& rect, bool on);
    // Whether runs can be written into the layer's memory (m_direct).
    void CheckDirect();
    void FillDirect(const QRect& rect, uint32_t pixel);

    QPainter* m_dc;
    QColor m_colour;
    QColor m_gapColour;
    bool m_paintGaps = false;
    bool m_null = false;
    int m_width = 1;
    QPen m_widePen;
    const int* m_pattern = nullptr;
    int m_patternLen = 0;
    int m_patternIndex = 0;
    int m_patternLeft = 0;
    QPoint m_pos;
    // The device with a pixel of margin: lines are clipped to it before they are
    // rasterised, so a wild coordinate costs no more than an on-screen line.
    QRect m_bounds;
    // Pending run of equal-coloured pixels along a row or a column.
    QRect m_run;
    bool m_runOn = false;
    bool m_hasRun = false;
    // Finished runs of one colour, not yet painted.
    std::vector<QRect> m_batch;
    bool m_batchOn = true;
    // Runs go straight into the layer image: its pixels, the clip in force.
    bool m_directChecked = false;
    bool m_direct = false;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QRegion m_clip;
    bool m_singleClip = false;
    QRect m_clipRect;
    uint32_t m_pixel = 0;
    uint32_t m_gapPixel = 0;
};
