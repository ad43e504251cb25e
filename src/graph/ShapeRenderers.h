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
