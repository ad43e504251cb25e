#pragma once

#include "calc/Scale.h"

#include <QPoint>

#include <climits>
#include <cstdint>

class CAreaGraph;
class ITransform;
class QPainter;
struct PixelRect;

// The zoom rectangle a left drag draws on a canvas, in client pixels. INT_MIN in a
// coordinate means "not set". User-interface thread, except Draw (worker, stage 5).
struct ZoomRect
{
    static constexpr int32_t kUnset = INT_MIN;
    // A drag up to this distance (and a plot rectangle up to this size) zooms nothing.
    static constexpr int kMinDrag = 14;

    int32_t startX = kUnset;
    int32_t startY = kUnset;
    int32_t endX = kUnset;
    int32_t endY = kUnset;

    bool IsSet() const { return startX != kUnset && startY != kUnset; }
    bool HasEnd() const { return endX != kUnset && endY != kUnset; }
    void Clear() { startX = startY = endX = endY = kUnset; }
    void Start(QPoint point) { Clear(); startX = point.x(); startY = point.y(); }

    // Sets the end, clamped into the region where the rectangle started.
    void UpdateEnd(QPoint point, const CAreaGraph* layout);
    // Writes the dragged range into the scales: false when nothing could be applied
    // (missing parts or too short a drag). madeAuto: the drag went up and left inside
    // the plot, so both scales became automatic. keep leaves the rectangle set.
    bool Apply(const ITransform* tx, const ITransform* ty, const CAreaGraph* layout, CScale* xScale,
               CScale* yScale, bool* madeAuto, bool limitToPlot, bool keep);
    // Draws the rectangle being dragged; limit (may be null) replaces the plot's top
    // and right edges.
    bool Draw(QPainter* dc, const ITransform* tx, const ITransform* ty, const CAreaGraph* layout,
              const PixelRect* limit) const;
};

// The state of a middle-button pan: the ranges when it began, the start point and
// the zone (0 none, 1 X strip, 2 Y strip, 3 canvas area).
struct PanState
{
    CScale savedX;
    CScale savedY;
    QPoint start{-1, -1};
    int32_t zone = 0;
    bool active = false;

    bool Begin(const CScale* xScale, const CScale* yScale, const QPoint* point, const CAreaGraph* layout);
    // Shifts the scales by the distance the pointer moved since the start.
    bool Move(const QPoint* point, const ITransform* tx, const ITransform* ty, CScale* xScale, CScale* yScale) const;
    void End();
};
