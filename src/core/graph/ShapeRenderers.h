#pragma once

#include "graph/DrawPrimitives.h"

#include <QRect>
#include <QString>

#include <vector>

class ITransform;
class QFont;
class QPainter;
class QPen;

// Shapes that cursors and overlays draw on a canvas's data layer, on the pixel
// rules of DrawPrimitives.h. Values map to pixels through the canvas's transforms.

// The zoom rectangle {x, y, width, height}: with a plot rectangle first dash-dot
// guide lines from its left and bottom edges to the rectangle; then the rectangle
// filled in the fill colour at alpha 20 and outlined in the line colour.
void DrawZoomRect(QPainter* dc, const ITransform* tx, const ITransform* ty, COLORREF lineColour,
                  COLORREF fillColour, const QRect& rect, const PixelRect* plot);

// Vertical marks at the x pixels with their labels above them on a line 4 text
// heights below the plot top, when the plot is tall enough, the label line lies
// above yLimit and the labels fit between the marks; otherwise bare lines over the
// full height. selected: one flag per mark choosing the selected pen and colour.
// Nothing for mismatched lists or no marks.
void DrawHarmonicMarks(QPainter* dc, const PixelRect& plot, const std::vector<int>& xs, int yLimit,
                       const std::vector<QString>& labels, const std::vector<bool>& selected, const QFont* font,
                       const QPen* pen, const QPen* selectedPen, COLORREF textColour, COLORREF selectedTextColour);

class CScale;
struct TickLabel;

// Waterfall frame: the back plane is the front one shifted by (corner.x - left,
// corner.y - bottom). front: the whole plot area (its left and bottom are the
// front panel's); the back wall runs up to its top and on to its right.
void DrawWaterfallCorner(QPainter* dc, const PixelRect& front, QPoint corner, const QPen* pen);
void DrawWaterfallGridX(QPainter* dc, const PixelRect& front, const std::vector<TickLabel>& ticks, QPoint corner,
                        const QPen* pen);
void DrawWaterfallGridY(QPainter* dc, const PixelRect& front, const std::vector<TickLabel>& ticks, QPoint corner,
                        const QPen* pen);

// The value as an axis number with the decimals, its own engineering exponent and
// thousands grouping.
QString FormatAxisValue(double value, int decimals);

// Rings of a polar plot every step about the centre value, for ring indices
// firstRing .. ringEnd - 1, with the two axes through the centre. Ring values are
// written only when 0.9 of a step on screen is wider than the step's text.
void DrawPolarGrid(QPainter* dc, const PixelRect& clip, const ITransform* tx, const ITransform* ty, const QPen* pen,
                   const QFont* font, int firstRing, int ringEnd, COLORREF textColour, QPointF centre, double step);
// The two sensor-direction rays (angles in degrees) from the centre to the border of
// the scales' value rectangle, each with its lettered marker where it leaves.
void DrawSensorDirections(QPainter* dc, const PixelRect& clip, const ITransform* tx, const ITransform* ty,
                          const CScale& xScale, const CScale& yScale, COLORREF colourA, COLORREF colourB,
                          COLORREF markerOutline, const QFont* font, double angleA, double angleB, QPointF centre);

struct LabelItem
{
    COLORREF colour = 0;
    QString text;
};
// A label standing on the anchor; its items (a coloured marker and "in" with the
// first three letters of the item text) above the label text.
void DrawLabelWithItems(QPainter* dc, QPoint anchor, const QString& text, const QFont* font, COLORREF textColour,
                        COLORREF backColour, const std::vector<LabelItem>& items);
// The rectangle the block of DrawLabelWithItems covers for the anchor (right and
// bottom not inside).
PixelRect LabelWithItemsRect(QPoint anchor, const QString& text, const QFont* font,
                             const std::vector<LabelItem>& items);
// Moves the anchor so that the block lies inside the bounds: left when it passes
// their right side, down when it passes their top, then up and right likewise.
// False, anchor unchanged, when the block is wider or taller than the bounds.
bool FitLabelWithItems(QPoint& anchor, const QString& text, const QFont* font, const std::vector<LabelItem>& items,
                       const PixelRect& bounds);

// The Qt brush pattern of a band hatch style: 0 horizontal, 1 vertical, 2 forward
// diagonal, 3 backward diagonal, 4 cross, 5 diagonal cross; other numbers take the
// nearest of these.
Qt::BrushStyle HatchPattern(int hatchStyle);
struct BandFill
{
    PixelRect rect;
    COLORREF colour = 0;
};
// The fills, then the band rectangle hatched (transparent between the hatch lines)
// and its sides down to the foot's y and its top edge in the pen.
void DrawHatchedBand(QPainter* dc, const std::vector<BandFill>& fills, const PixelRect& band, const QPen* pen,
                     int hatchStyle, const QColor& hatchColour, QPoint foot);
// The dimension of a band from x1 to x2 at the level value: extension lines, the
// arrowed dimension line, the two values and the grey brackets. The values stay
// inside the rectangle: moved in from a side they would pass, below the line
// where its top would cut them, the lower one a line off where they would meet.
void DrawBandDimension(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& rect,
                       const QString& text, const QFont* font, const QPen* pen, COLORREF textColour,
                       COLORREF backColour, double x1, double x2, double level);

struct ValueZone
{
    double low = 0.0;
    double high = 0.0;
    COLORREF colour = 0;
};
// Fills the rectangle's columns between each zone's values, cut to the visible
// range; zones wholly outside it are skipped; later zones over earlier ones.
void FillValueZones(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& rect,
                    const std::vector<ValueZone>& zones, const CScale& visible);

// A vertical marker at the time value with its caption; left or right of the plot
// an arrow marker at the edge with the caption and the date.
void DrawTimeMarker(const PixelRect& plot, QPainter* dc, const ITransform* tx, COLORREF textColour,
                    COLORREF backColour, const QString& caption, const QFont* font, double time);
