#pragma once

#include "calc/TrendPoint.h"
#include "graph/DrawPrimitives.h"
#include "graph/Ticks.h"

#include <QPointF>
#include <QPolygon>

#include <cstdint>
#include <vector>

class CAreaGraph;
class ITransform;
class QFont;
class QPainter;
class QPen;

// Renderers of whole plot elements: axes with ticks and numbers, grids, curves,
// range bars, filled areas, trend point curves, polylines and bar charts. The
// canvases choose what and with which colours; the pixel rules are those of
// DrawPrimitives.h. Values map to pixels through the canvas's transforms.
//
// The whole-pixel forms never hand the painter more than a few runs per pixel
// column: samples that fall into one column become one vertical span from their
// minimum to their maximum. The AA forms draw every sample, anti-aliased.
//
// Sample arrays are 32-bit floats; sample i lies at x = i * step + offset.
// Index ranges first..last are inclusive; parts outside 0..count-1 are dropped.

// One bar of a bar chart, in values.
struct BarPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Axes and grids. The pen's colour is also the colour of the numbers. Labels that
// would stick out past the limits are left out at the ends of the axis.
void DrawAxisX(QPainter* dc, const PixelRect& plot, const std::vector<TickLabel>& ticks, const QFont* font,
               const QPen* pen, int leftLimit, int rightLimit, bool drawTicks);
void DrawAxisY(QPainter* dc, const PixelRect& plot, const std::vector<TickLabel>& ticks, const QFont* font,
               const QPen* pen, int limitA, int limitB, bool drawTicks);
// The Y axis in strip axisIndex of a layout with several Y axes.
void DrawAxisYOfArea(QPainter* dc, const CAreaGraph& area, const std::vector<TickLabel>& ticks,
                     const QFont* font, const QPen* pen, int axisIndex);
void DrawGridX(QPainter* dc, const PixelRect& plot, const std::vector<TickLabel>& ticks, const QPen* pen);
void DrawGridY(QPainter* dc, const PixelRect& plot, const std::vector<TickLabel>& ticks, const QPen* pen);

// Curves.
void DrawCurve(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
               const QPen* pen, int first, int last, double step, double offset);
void DrawCurveAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
                 const QPen* pen, int first, int last, double step);
// One vertical segment per index from the first array's value to the second's;
// small caps when the bars stand far enough apart. Leaves the painter unclipped.
void DrawRangeBars(QPainter* dc, const PixelRect& plot, const ITransform* tx, const ITransform* ty,
                   const float* lower, const float* upper, int count, const QPen* pen, int first, int last,
                   double step);
void DrawRangeBarsAA(QPainter* dc, const PixelRect& plot, const ITransform* tx, const ITransform* ty,
                     const float* lower, const float* upper, int count, const QPen* pen, int first, int last,
                     double step);
// The outline FillCurveArea fills and strokes: from the zero line at the first
// sample along the samples (one span per pixel column) down to the zero line at
// the last; empty for an empty or inverted range.
QPolygon CurveAreaPolygon(const ITransform* tx, const ITransform* ty, const float* samples, int count, int first,
                          int last, bool baseline, double step, double offset);
// The area between the curve and the value 0; baseline false lowers the base one
// pixel so that the outline's bottom edge hides under the axis.
void FillCurveArea(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
                   int first, int last, const QPen* pen, COLORREF colour, COLORREF selectedColour, bool selected,
                   bool baseline, double step, double offset);
// FillCurveArea's outline alone, over the polygon CurveAreaPolygon gave.
void StrokeCurveArea(QPainter* dc, const QPolygon& polygon, const QPen* pen);
// The polygon through the curve points alone (closed from last back to first).
void FillCurveAreaAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
                     int first, int last, const QPen* pen, COLORREF colour, COLORREF selectedColour,
                     bool selected, double step, double offset);
// FillCurveAreaAA's outline alone.
void StrokeCurveAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
                   int first, int last, const QPen* pen, double step, double offset);
// Trend line clipped to the clip rectangle, with circular markers 10 pixels across
// in the alarm colour of their point (or markerBackColour, the graph background,
// for points without alarm or with neutral markers).
void DrawPointCurve(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& clip,
                    const TrendPoint* points, int count, const QPen* pen, int first, int last, bool markers,
                    COLORREF colour, bool wide, bool neutralMarkers, COLORREF markerBackColour);
// The same with the colour scheme's graph background for the plain markers.
void DrawPointCurve(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& clip,
                    const TrendPoint* points, int count, const QPen* pen, int first, int last, bool markers,
                    COLORREF colour, bool wide, bool neutralMarkers);
void DrawPointCurveAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& clip,
                      const TrendPoint* points, int count, const QPen* pen, int first, int last, bool markers,
                      bool whiteMarkers);
// Points 0..min(lastIndex, count - 1).
void DrawPolyline(QPainter* dc, const ITransform* tx, const ITransform* ty, const QPointF* points, int count,
                  const QPen* pen, int lastIndex);
// The pen's style and width in the colour; wide makes it 2 pixels.
void DrawPolylinePen(QPainter* dc, const ITransform* tx, const ITransform* ty, const QPointF* points, int count,
                     const QPen* pen, int lastIndex, COLORREF colour, bool wide);
void DrawPolylineAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const QPointF* points, int count,
                    COLORREF colour);
// Bars from the value 0 to each pair's y, 10 to 30 pixels wide.
void DrawBars(QPainter* dc, const ITransform* tx, const ITransform* ty, const BarPoint* pairs, int count,
              int lastIndex, const QPen* pen, COLORREF colour, COLORREF selectedColour, bool selected);
