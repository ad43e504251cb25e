#pragma once

#include <cstdint>

class IGraph;
class ITransform;
class QPoint;
class QRect;

// Base of everything the user can grab on a canvas: cursors and the movable
// overlays (bands, labels, trend limits, legends, the waterfall angle
// readout). The canvases and cursors of the graphs derive from it; the line
// providers here hand such objects out and take them back, so the base sits
// below the graphs. Transforms map axis values to client pixels of the canvas;
// the plot rectangle and the point are client pixels too. User-interface thread
// only, except drawing, which the canvases do on their worker.
class IMovable
{
public:
    // GetKind codes.
    static constexpr int kKindNone = 0;
    static constexpr int kKindCursor = 1;
    static constexpr int kKindWaterfallAngle = 2;
    static constexpr int kKindBand = 4;
    static constexpr int kKindLabel = 5;
    static constexpr int kKindTrendLimit = 7;
    static constexpr int kKindLegend = 8;
    static constexpr int kKindSensorLegend = 9;
    // GetPointerMode: the canvas's closed-hand and open-hand pointers.
    static constexpr int kPointerClosedHand = 3;
    static constexpr int kPointerOpenHand = 2;

    IMovable() = default;
    IMovable(const IMovable&) = default;
    IMovable& operator=(const IMovable&) = default;
    virtual ~IMovable();

    virtual int GetKind();
    virtual void SetHot(int hot);
    virtual int IsHot();
    virtual void Select();
    // After a drag ended: stores the new place. The base only lets go.
    virtual void Commit(IGraph* canvas);
    virtual void Deselect(int flag);
    virtual int GetDragPart();
    virtual void Press(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point);
    virtual int IsSelected();
    virtual void Drag(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point);
    virtual int HitTest(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point);
    // Closed hand while the left button is down (as the GUI's key-state hook
    // reports it), else the open hand.
    virtual int GetPointerMode(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point);

protected:
    int32_t m_hot = 0;
    int32_t m_selected = 0;
    int32_t m_dragPart = 0; // which part a press grabbed; 0 none
};

// What every cursor kind adds: its x position in the line's x unit and its
// type (0 none, 1 single, 2 harmonic, 3 sideband, 4 delta RMS, 5 delta max,
// 6 band, 7 periodic, 8 delta 0-P, 9 delta P-P).
class ICCursor : public IMovable
{
public:
    virtual double GetX() = 0;
    // notify non-zero: the owner refreshes its cursor bar.
    virtual void SetX(double x, int notify) = 0;
    virtual void SetType(int type) = 0;
    virtual int GetType() = 0;
};
