#pragma once

#include "graph/GraphLayout.h"
#include "graph/Ticks.h"
#include "graph/ZoomPan.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CGraphColorScheme;
class ICCursor;
class IGraphWnd;
class IMovable;
class ITransform;
class QFont;
class QPainter;

// Mouse flags the input handlers take (the host maps Qt's buttons and modifiers).
enum CanvasInputFlags : unsigned
{
    kFlagLeftButton = 0x0001,
    kFlagRightButton = 0x0002,
    kFlagShift = 0x0004,
    kFlagCtrl = 0x0008,
    kFlagMiddleButton = 0x0010,
};

// Keys the canvas handles itself (Qt key codes, so the host passes them unchanged).
inline constexpr int kKeyEscape = 0x01000000;
inline constexpr int kKeyHome = 0x01000010;

// Mouse pointer shapes of a canvas; the host maps them to Qt cursors.
enum CanvasCursorKind : int
{
    kCursorArrow = 1,
    kCursorOpenHand = 2,
    kCursorClosedHand = 3,
    kCursorSizeVer = 4,
    kCursorSizeHor = 5,
    kCursorCross = 6,
};

// Everything the axes part of a frame (background, grid, axes and their labels)
// is drawn from: two frames with equal keys get the same axes pixels. The kinds
// add their scales and settings as values and every axis's labels as ticks.
struct FrameAxesKey
{
    std::shared_ptr<const CGraphColorScheme> scheme; // colours, pens and fonts
    QSize layer;
    PixelRect rect;
    PixelRect area;
    PixelRect xStrip;
    PixelRect yStrip;
    std::vector<PixelRect> yAxisStrips;
    PixelRect plot;
    std::vector<double> values;
    std::vector<TickLabel> ticks;

    bool operator==(const FrameAxesKey&) const = default;
};

// The widget-free part of a canvas: its layers, layout, zoom rectangle, pan state
// and the rules of its input. A thin widget (graph_widgets) hosts it, forwards its
// events in client pixels and paints the data layer.
//
// Threads: the worker calls RenderFrame (stage 4) and RedrawData (stage 5); the
// user-interface thread calls the input handlers, Paint, ShowBusy and RenderTo.
// The lock guards the three layers. The worker paints a frame into an image of
// its own (the frame before last, or a new one) and swaps it in under the lock,
// so nobody ever reads a half-drawn frame.
class IGraph
{
public:
    IGraph(IGraphWnd* owner, int canvasId);
    IGraph(const IGraph&) = delete;
    IGraph& operator=(const IGraph&) = delete;
    virtual ~IGraph();

    // Kind operations (base bodies as documented).
    // Renders axes, grid and curves into dc, the fresh frame image.
    virtual bool DrawFrame(QPainter* dc, const PixelRect& rect);
    // Composes the frame layer and the data drawn over it into dc.
    virtual bool DrawData(QPainter* dc, const PixelRect& rect);
    virtual bool DrawExtra(QPainter* dc, const PixelRect& rect);
    virtual bool GetTransforms(const ITransform** x, const ITransform** y);
    // Stage 5: redraws the data layer.
    virtual bool RedrawData();
    // True when every frame DrawFrame returns true for paints each pixel of the
    // worker's layer (the rectangle it gets is the whole layer): the layer is
    // then handed over with the picture of the frame before last still on it.
    virtual bool FrameCoversLayer() const;
    virtual void ShowContextMenu(unsigned flags, int x, int y);
    // delta: whole notches of 120 (see OnWheel); x, y client pixels.
    virtual void OnWheelZoom(unsigned flags, int delta, int x, int y);
    virtual bool GetXRange(CScale* scale);
    virtual bool GetYRange(CScale* scale);
    virtual bool PixelToValues(QPoint point, double* x, double* y);
    virtual void* GetData();
    virtual bool GetMovables(std::vector<IMovable*>* movables);

    // Stage 4 (worker): the client rectangle less one pixel; "No Data" when empty.
    bool RenderFrame();
    // User-interface thread: cancels the worker first (never under the canvas lock),
    // renders the canvas at the rectangle's size into target at its top-left and
    // re-creates the layers at the client size (they stay blank until the worker
    // draws again).
    bool RenderTo(QPainter* target, const PixelRect& rect);
    // Re-creates the three layers at the rectangle's size (right - left + 1 wide).
    bool CreateBuffers(const PixelRect& rect);
    // The host's resize: new client size, new layers showing "Loading".
    virtual void Resize(int width, int height);
    // Fills the rectangle with the background and writes "No Data" at its centre.
    static void DrawNoDataText(QPainter* dc, const PixelRect& rect);
    // Under the lock: the frame layer into the data layer at the area's top-left.
    void CopyFrameToData();
    // Under the lock, while a pass runs (or without an owner): the frame and the
    // busy text on the data layer.
    void ShowBusy(bool invalidate);
    bool IsCancelled() const;
    // Paints the data layer into the client rectangle (user-interface thread).
    void Paint(QPainter* dc);

    // Overlays under the pointer: sets one hot and the pointer kind; found: one was
    // hit; changed: a hot state changed.
    void TrackMovables(const std::vector<IMovable*>& movables, const ITransform* tx, const ITransform* ty,
                       QPoint point, bool* found, bool* changed);
    static IMovable* PickHotMovable(const std::vector<IMovable*>& movables);
    bool NotifyCursorMoved();

    // Input from the host (client pixels; flags CanvasInputFlags). Kinds with
    // their own mouse protocol override the presses and releases.
    virtual void OnLButtonDown(unsigned flags, int x, int y);
    virtual void OnLButtonUp(unsigned flags, int x, int y);
    virtual void OnMButtonDown(unsigned flags, int x, int y);
    void OnLButtonDblClk(unsigned flags, int x, int y);
    // Kinds add their own move and release handling; the bases tell the owner of
    // every move, end a pan and open the context menu.
    virtual void OnMouseMove(unsigned flags, int x, int y);
    virtual void OnMButtonUp(unsigned flags, int x, int y);
    virtual void OnRButtonUp(unsigned flags, int x, int y);
    // angleDelta is summed per canvas; each full 120 passes on as one notch, so the
    // small steps of a touchpad add up and a single small step changes nothing.
    void OnWheel(unsigned flags, int angleDelta, int x, int y);
    void OnKeyDown(int key, int repeat, unsigned flags);
    void OnFocus(bool focused);
    // A release up to this long after the press is a click.
    static constexpr double kClickMs = 200.0;
    // True when the release now is a click after the last left press; clears the
    // press time.
    bool TakeClick();
    // A left press is stored (and not yet taken by a release).
    bool HasPressTime() const { return m_pressTime >= 0.0; }

    void SetCursorKind(int kind);
    int GetCursorKind() const { return m_cursorKind; }

    // Titles of a plot with one Y axis, drawn into dc (the data layer).
    void DrawTitles(QPainter* dc, const CAreaGraph* layout, const QString& xTitle, const QString& yTitle,
                    const QString& info1, const QString& info2, const QString& info3);
    // Several Y axes: one title above each Y axis strip (as many titles as strips,
    // else nothing); a single title as DrawTitles.
    void DrawTitlesMulti(QPainter* dc, const CAreaGraph* layout, const QString& xTitle,
                         const std::vector<QString>& yTitles, const QString& info1, const QString& info2,
                         const QString& info3);
    // The titles against a box inside the plot (a pane): the X title at the box's
    // bottom right, the Y title centred above its left edge; info4 centred over the
    // plot below the other info lines.
    void DrawTitlesInBox(QPainter* dc, const CAreaGraph* layout, const PixelRect& box, const QString& xTitle,
                         const QString& yTitle, const QString& info1, const QString& info2, const QString& info3,
                         const QString& info4);

    // The busy timer of long data drawings (waterfalls): while it runs the host
    // ticks OnTimer every kBusyMs on the user-interface thread, which shows the frame
    // drawn so far with the busy text. The hooks start and stop the host's timer;
    // the worker calls StartBusyTimer and StopBusyTimer, so the hooks must queue.
    static constexpr int kBusyTimerId = 1;
    static constexpr int kBusyMs = 500;
    void SetBusyTimerHooks(std::function<void(int id, int ms)> start, std::function<void(int id)> stop);
    void StartBusyTimer();
    void StopBusyTimer();
    bool IsBusyTimerRunning() const { return m_timerId.load() != 0; }
    // The host's timer tick; a tick that arrives after the stop does nothing.
    void OnTimer(int id);

    // Owner-side set-up (user-interface thread, worker idle).
    IGraphWnd* GetOwner() const { return m_owner; }
    int GetCanvasId() const { return m_canvasId; }
    void SetCancelFlag(const std::atomic<int32_t>* flag) { m_cancel = flag; }
    void SetEmpty(bool empty) { m_empty = empty; }
    bool IsEmpty() const { return m_empty; }
    QSize GetClientSize() const { return m_client; }
    // The host's repaint request (any thread may call it; the host queues it).
    void SetInvalidate(std::function<void()> invalidate) { m_invalidate = std::move(invalidate); }
    // Asks the host to repaint (any thread: the host's hook queues it).
    void Invalidate();
    // Milliseconds of a monotonic clock; tests replace it.
    void SetClock(std::function<double()> clock) { m_clock = std::move(clock); }

    // When dc paints the data layer: the extra layer copied over it first.
    void CopyExtraIntoData(QPainter* dc) const;
    // Copies of the layers (tests, pictures); under the lock.
    QImage GetDataLayer();
    QImage GetFrameLayer();
    // How often a frame drew its axes part rather than reusing the kept one.
    int GetFrameAxesDrawCount() const { return m_axesDrawn; }

    CAreaGraph m_layout;
    ZoomRect m_zoomRect;
    PanState m_pan;

protected:
    // Runs f on the data layer under the lock, the painter ended before unlocking.
    // An empty canvas gets its frame (the no-data text) instead; f does not run.
    bool PaintDataLayer(const std::function<bool(QPainter*)>& f);
    // The same on the frame layer itself, for kinds whose busy ticks show a frame
    // while it is being drawn.
    bool PaintFrameLayer(const std::function<bool(QPainter*)>& f);
    const QImage& FrameLayer() const { return m_frame; }
    // The extra layer (the waterfalls' composition of frame, highlight and cursor).
    bool PaintExtraLayer(const std::function<bool(QPainter*)>& f);
    // Copies the frame layer over the canvas area of dc, replacing what is there
    // (the first step of every data layer).
    void DrawFrameLayer(QPainter* dc) const;
    // The key of the axes part of a frame over rect with the current layout and
    // scheme; the kind adds its values and ticks.
    FrameAxesKey MakeFrameAxesKey(QPainter* dc, const PixelRect& rect) const;
    // The axes part of a frame into dc (a painter on a whole layer image, nothing
    // drawn on it yet but the background): drawn by draw, or, when key equals
    // the key of the last one drawn, copied from the pixels kept of it. A change
    // of data alone then redraws only the curves over the kept axes. Called by
    // the worker's frames and by RenderTo, never at the same time.
    void DrawFrameAxes(QPainter* dc, FrameAxesKey key, const std::function<void()>& draw);
    // Ends a press on the overlays under the mouse: a click deselects them, a drag
    // commits their new place (to commitCanvas, cancelling the worker first when
    // asked). True when any overlay was hot.
    bool ReleaseHotMovables(bool click, IGraph* commitCanvas, bool cancelWorkerOnCommit);
    double Now() const;
    // The owner's context menu at the point, for the hot one of this canvas's
    // overlays (if any).
    void OpenMenuForHotMovable(unsigned flags, int x, int y);
    // The values at the point through GetTransforms; false without both.
    bool ValuesThroughTransforms(QPoint point, double* x, double* y);

    // Steps of the point canvases' own mouse handling (trends, speed-domain, XY
    // and polar canvases); each asks the owner for the stage that follows.
    // A left drag moves the hot overlay, else the grabbed cursor (moveCursor),
    // else the zoom rectangle's end.
    void DragOnLeftButton(const std::vector<IMovable*>& movables, const ITransform* tx, const ITransform* ty,
                          QPoint point, ICCursor* cursor, const std::function<void()>& moveCursor);
    // Hovering tracks the overlays under the pointer; stage 5 when a hot state
    // changed.
    void HoverMovables(const std::vector<IMovable*>& movables, const ITransform* tx, const ITransform* ty,
                       QPoint point);
    // A release lets go of the grabbed cursor: placed where it is, the cursor bar
    // refreshed. False when the cursor was not grabbed.
    bool ReleaseGrabbedCursor(ICCursor* cursor);
    // ReleaseHotMovables, then stage 5 after a click or 2 after a drag; false
    // when no overlay was hot.
    bool ReleaseOverlays(bool click, IGraph* commitCanvas, bool cancelWorkerOnCommit);
    // Ends the zoom rectangle at end, applies it to the scales and clears it; the
    // stage that follows: 3 made automatic, 4 zoomed, 5 nothing applied.
    int ApplyZoomRect(QPoint end, const ITransform* tx, const ITransform* ty, CScale* xScale, CScale* yScale);

    IGraphWnd* m_owner = nullptr;
    std::recursive_mutex m_lock;
    QImage m_frame;
    QImage m_data;
    QImage m_extra;
    // The worker's alone: the frame before the current one, drawn over next.
    QImage m_spare;
    const std::atomic<int32_t>* m_cancel = nullptr;
    std::atomic<int> m_timerId{0};
    std::function<void(int, int)> m_startTimer;
    std::function<void(int)> m_stopTimer;
    double m_pressTime = -1.0;
    int m_canvasId = 0;
    bool m_empty = false;
    int m_cursorKind = kCursorArrow;
    int m_wheelSum = 0;
    QSize m_client;
    FrameAxesKey m_axesKey;
    QImage m_axes;
    int m_axesDrawn = 0;
    std::function<void()> m_invalidate;
    std::function<double()> m_clock;
};

// Runs the canvas's busy timer for the scope of a long drawing.
class CBusyTimerScope
{
public:
    explicit CBusyTimerScope(IGraph* canvas) : m_canvas(canvas)
    {
        if (m_canvas)
            m_canvas->StartBusyTimer();
    }
    CBusyTimerScope(const CBusyTimerScope&) = delete;
    CBusyTimerScope& operator=(const CBusyTimerScope&) = delete;
    ~CBusyTimerScope()
    {
        if (m_canvas)
            m_canvas->StopBusyTimer();
    }

private:
    IGraph* m_canvas;
};
