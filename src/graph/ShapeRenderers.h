#pragma once

#include "graph/DrawPrimitives.h"

#include <QRect>

class ITransform;
class QPainter;

// Shapes that cursors and overlays draw on a canvas's data layer, on the pixel
// rules of DrawPrimitives.h. Values map to pixels through the canvas's transforms.

// The zoom rectangle {x, y, width, height}: with a plot rectangle first dash-dot
// guide lines from its left and bottom edges to the rectangle; then the rectangle
// filled in the fill colour at alpha 20 and outlined in the line colour.
void DrawZoomRect(QPainter* dc, const ITransform* tx, const ITransform* ty, COLORREF lineColour,
                  COLORREF fillColour, const QRect& rect, const PixelRect* plot);
