#pragma once

#include "calc/Scale.h"
#include "common/MemLimiter.h"
#include "graph/DrawPrimitives.h"

#include <QPoint>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class CAreaGraph;
class IGraphWnd;
class IProviderLine;
class ITransform;
class QPainter;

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

// One pair of transforms per pane of a waterfall: each spectrum's pane maps the
// shared ranges onto its own rectangle.
class PaneTransforms
{
public:
    PaneTransforms();
    PaneTransforms(const PaneTransforms&) = delete;
    PaneTransforms& operator=(const PaneTransforms&) = delete;
    ~PaneTransforms();

    // X from the X range onto [left, right], Y from the Y range onto [bottom, top].
    // False without both scales and the rectangle, or for an axis type that makes
    // no transform (nothing is appended then).
    bool Add(const CScale* xScale, const CScale* yScale, const PixelRect* pane, int xAxisType, int yAxisType,
             double xFloor, double yFloor);
    // Null for an index not below the count.
    const ITransform* GetX(size_t i) const;
    const ITransform* GetY(size_t i) const;
    const PixelRect* GetRect(size_t i) const;
    size_t Count() const { return m_panes.size(); }
    void Clear();

private:
    struct Pane
    {
        std::unique_ptr<ITransform> x;
        std::unique_ptr<ITransform> y;
        PixelRect rect;
    };
    std::vector<Pane> m_panes;
};

// Something on a canvas that shows a readout when the pointer comes near it.
class IInfoObject
{
public:
    virtual ~IInfoObject() = default;
    virtual bool IsNear(QPoint point) = 0;
    virtual int IsEnabled() = 0;
    // True when the shown state changed.
    virtual bool SetShown(QPoint point) = 0;
    virtual bool Draw(QPainter* dc, bool visible) = 0;
    virtual bool Click() = 0;
    virtual QPoint GetAnchor() = 0;
};

// The depth marker of one waterfall spectrum at the bottom-right corner of its
// pane: near the pointer it shows the spectrum's depth text; a click makes the
// spectrum current. Click runs on the user-interface thread, Draw on the worker.
class CZAxeInfo : public IInfoObject, public IReleaseObj
{
public:
    // Manhattan distance at which the pointer counts as near.
    static constexpr int kNearDistance = 20;

    CZAxeInfo(QPoint anchor, IGraphWnd* owner, IProviderLine* line) : m_anchor(anchor), m_owner(owner), m_line(line)
    {
    }

    bool IsNear(QPoint point) override;
    int IsEnabled() override { return m_enabled; }
    bool SetShown(QPoint point) override;
    bool Draw(QPainter* dc, bool visible) override;
    bool Click() override;
    QPoint GetAnchor() override { return m_anchor; }
    bool IsShown() const { return m_shown != 0; }
    void Show(bool shown) { m_shown = shown ? 1 : 0; }
    IProviderLine* GetLine() const { return m_line; }

private:
    int32_t m_enabled = 1;
    QPoint m_anchor;
    IGraphWnd* m_owner = nullptr;
    IProviderLine* m_line = nullptr;
    int32_t m_shown = 0;
};
