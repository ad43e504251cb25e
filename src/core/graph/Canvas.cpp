/*
 * Draws a graph into off-screen layers and shows the result in a widget. RenderFrame draws the
 * frame into a separate image and swaps it in, PaintDataLayer lets a function draw the data layer,
 * and Paint copies that data layer to the screen. One recursive mutex guards the layers, so a
 * method holding it may call another that takes it. Mouse and key handlers move the overlays,
 * which are movables, cursor and zoom rectangle, and ask the owner window for a numbered redraw
 * stage. The virtual methods defined here as one-liners are neutral defaults for kinds that lack
 * the feature.
 */
#include "graph/Canvas.h"

#include "calc/Movable.h"
#include "graph/ColorScheme.h"
#include "graph/IGraphWnd.h"
#include "graph/Scale.h"
#include "settings/StrCommon.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <chrono>

namespace {

constexpr QImage::Format kLayerFormat = QImage::Format_ARGB32_Premultiplied;

QImage NewLayer(QSize size)
{
    // An empty size gives a null image, which the drawing methods test for before they open a
    // painter.
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    QImage image(size, kLayerFormat);
    image.fill(ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)));
    return image;
}

PixelRect ClientLessOne(QSize client)
{
    // Rectangles here include their last pixel: a client of 800 x 600 gives 0, 0, 799, 599, and
    // CreateBuffers adds the one back. A client without width gives right = -1, which
    // CreateBuffers refuses.
    return PixelRect{0, 0, client.width() - 1, client.height() - 1};
}

QPoint CentreOf(const PixelRect& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

IGraph::IGraph(IGraphWnd* owner, int canvasId) : m_owner(owner), m_canvasId(canvasId)
{
    m_clock = [] {
        using namespace std::chrono;
        // A steady clock does not jump when the system time is set, so the press length measured
        // in TakeClick stays right.
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    };
}

IGraph::~IGraph() = default;

// False counts as a failed frame, so RenderFrame keeps the present picture for a kind that does
// not draw its own.
bool IGraph::DrawFrame(QPainter*, const PixelRect&) { return false; }
bool IGraph::DrawData(QPainter*, const PixelRect&) { return false; }
// Unlike the others this reports success, since having nothing extra to draw is no failure.
bool IGraph::DrawExtra(QPainter*, const PixelRect&) { return true; }
bool IGraph::GetTransforms(const ITransform**, const ITransform**) { return false; }
bool IGraph::RedrawData() { return false; }
bool IGraph::FrameCoversLayer() const { return false; }
void IGraph::OnWheelZoom(unsigned, int, int, int) {}
bool IGraph::GetXRange(CScale*) { return false; }
bool IGraph::GetYRange(CScale*) { return false; }
bool IGraph::PixelToValues(QPoint, double*, double*) { return false; }
void* IGraph::GetData() { return nullptr; }
bool IGraph::GetMovables(std::vector<IMovable*>*) { return false; }

void IGraph::ShowContextMenu(unsigned flags, int x, int y)
{
    if (m_owner)
        m_owner->OpenContextMenu(flags, x, y, this, nullptr);
}

void IGraph::OpenMenuForHotMovable(unsigned flags, int x, int y)
{
    if (!m_owner)
        return;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    // The movable passed on is null when none is hot.
    m_owner->OpenContextMenu(flags, x, y, this, PickHotMovable(movables));
}

void IGraph::DragOnLeftButton(const std::vector<IMovable*>& movables, const ITransform* tx, const ITransform* ty,
                              QPoint point, ICCursor* cursor, const std::function<void()>& moveCursor)
{
    bool moved = true;
    // The order is the priority: a hot movable goes before a grabbed cursor, and that before the
    // zoom rectangle. One mouse move changes only one of them.
    if (IMovable* hot = PickHotMovable(movables))
        hot->Drag(tx, ty, m_layout.plot.Inclusive(), point);
    else if (cursor && cursor->IsHot() && cursor->IsSelected())
        moveCursor();
    else if (m_zoomRect.IsSet())
        m_zoomRect.UpdateEnd(point, &m_layout);
    else
        moved = false;
    if (moved && m_owner)
        m_owner->RequestStage(5);
}

void IGraph::HoverMovables(const std::vector<IMovable*>& movables, const ITransform* tx, const ITransform* ty,
                           QPoint point)
{
    bool found = false;
    bool changed = false;
    TrackMovables(movables, tx, ty, point, &found, &changed);
    // A redraw is requested only when some hot state changed, so moving over empty plot area costs
    // none.
    if (changed && m_owner)
        m_owner->RequestStage(5);
}

bool IGraph::ReleaseGrabbedCursor(ICCursor* cursor)
{
    // A null cursor or one that is not hot returns false, which tells the caller that there was
    // nothing to release.
    if (!cursor || !cursor->IsHot())
        return false;
    cursor->SetHot(0);
    cursor->SetX(cursor->GetX(), 1);
    if (m_owner)
        m_owner->RefreshCursorBar(0);
    return true;
}

bool IGraph::ReleaseOverlays(bool click, IGraph* commitCanvas, bool cancelWorkerOnCommit)
{
    if (!ReleaseHotMovables(click, commitCanvas, cancelWorkerOnCommit))
        return false;
    // A click only deselects and asks for stage 5, as hovering and dragging do. The end of a drag
    // has committed a change and asks for stage 2.
    if (m_owner)
        m_owner->RequestStage(click ? 5 : 2);
    return true;
}

// Returns the stage number that fits the result: 5 when nothing was applied, 4 for a new range, 3
// when Apply reported madeAuto. The end point must be set before Apply reads the rectangle, and
// the rectangle is cleared in every case.
int IGraph::ApplyZoomRect(QPoint end, const ITransform* tx, const ITransform* ty, CScale* xScale, CScale* yScale)
{
    m_zoomRect.UpdateEnd(end, &m_layout);
    bool madeAuto = false;
    const bool applied = m_zoomRect.Apply(tx, ty, &m_layout, xScale, yScale, &madeAuto, true, false);
    m_zoomRect.Clear();
    return applied ? (madeAuto ? 3 : 4) : 5;
}

bool IGraph::ValuesThroughTransforms(QPoint point, double* x, double* y)
{
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    GetTransforms(&tx, &ty);
    // Both transforms are needed before either output is written, so on false x and y are
    // untouched. Either pointer may be null when only one value is wanted.
    if (!tx || !ty)
        return false;
    if (x)
        *x = tx->ToValue(point.x());
    if (y)
        *y = ty->ToValue(point.y());
    return true;
}

bool IGraph::RenderFrame()
{
    const PixelRect rect = ClientLessOne(m_client);
    // The frame before the last one is drawn over again when it has the size: a
    // new image of a layer's size costs more in page faults than its drawing.
    QImage fresh;
    // The swap takes the spare out of its member; it comes back at the end, so two images take
    // turns as long as the size stays.
    fresh.swap(m_spare);
    // A kind that paints every pixel of its frame needs no background first:
    // the kept axes replace the old picture, or its axes part fills the layer.
    const bool covered = !m_empty && FrameCoversLayer();
    // A new layer is already filled with the background, so only a reused one needs the fill.
    if (fresh.size() != m_client || fresh.format() != kLayerFormat)
        fresh = NewLayer(m_client);
    else if (!covered)
        fresh.fill(ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)));
    if (fresh.isNull())
        return false;
    bool ok = true;
    {
        // The block ends the painter before the image is swapped; an image must not change hands
        // while it is being painted on.
        QPainter dc(&fresh);
        if (m_empty)
            DrawNoDataText(&dc, rect);
        else
            ok = DrawFrame(&dc, rect);
    }
    // A failed or cancelled frame keeps the last picture.
    if (ok)
    {
        // Drawing ran without the lock, which is held just for the swap, so Paint does not wait
        // for a slow frame.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_frame.swap(fresh);
    }
    // Holds the previous frame after success and the unfinished image after a failure. Either can
    // be reused, as the next call fills or covers it first.
    m_spare.swap(fresh);
    return ok;
}

// Draws the whole graph at another size into a foreign painter. The layers are rebuilt for that
// size and afterwards for the client again, which leaves them holding only the background until
// the next rendering.
bool IGraph::RenderTo(QPainter* target, const PixelRect& rect)
{
    if (!target || rect.right < rect.left || rect.bottom < rect.top)
        return false;
    // The worker must stay away from the layers while they are re-created; it is
    // stopped before any canvas lock is taken.
    if (m_owner)
        m_owner->CancelWorker();
    // The drawing starts at 0, 0 and is placed at the end: a target from 10, 20 to 409, 319
    // becomes 0, 0 to 399, 299, an image of 400 x 300.
    const PixelRect local{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    const QSize size(local.right + 1, local.bottom + 1);
    QImage temp = NewLayer(size);
    CreateBuffers(local);
    {
        QPainter dc(&temp);
        if (m_empty)
            DrawNoDataText(&dc, local);
        else
        {
            QImage frame = NewLayer(size);
            bool ok = false;
            {
                QPainter fp(&frame);
                ok = DrawFrame(&fp, local);
            }
            if (ok)
            {
                std::lock_guard<std::recursive_mutex> lock(m_lock);
                // The frame must be in its member before DrawData runs, because DrawFrameLayer
                // copies from there.
                m_frame.swap(frame);
            }
            DrawData(&dc, local);
            DrawExtra(&dc, local);
        }
    }
    target->drawImage(QPoint(rect.left, rect.top), temp);
    CreateBuffers(ClientLessOne(m_client));
    return true;
}

bool IGraph::CreateBuffers(const PixelRect& rect)
{
    if (rect.right < rect.left || rect.bottom < rect.top)
        return false;
    const QSize size(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    // The three layers are replaced under one lock, so no other holder of it sees them with
    // different sizes.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_frame = NewLayer(size);
    m_data = NewLayer(size);
    m_extra = NewLayer(size);
    return true;
}

void IGraph::Resize(int width, int height)
{
    m_client = QSize(width, height);
    // Held over both steps, so that Paint cannot show the blank layer before the loading text is
    // in it. CreateBuffers takes the same mutex again.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CreateBuffers(ClientLessOne(m_client));
    if (!m_data.isNull())
    {
        const auto scheme = GetGraphColorScheme();
        QPainter dc(&m_data);
        DrawTextTransparent(&dc, g_strCommon.Loading, CentreOf(ClientLessOne(m_client)), TA_CENTER | TA_BOTTOM,
                            &scheme->Font(SchemeEntry::axe), scheme->Color(SchemeEntry::axe));
    }
}

void IGraph::DrawNoDataText(QPainter* dc, const PixelRect& rect)
{
    if (!dc)
        return;
    const auto scheme = GetGraphColorScheme();
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    DrawTextTransparent(dc, g_strCommon.NoData, CentreOf(rect), TA_CENTER | TA_BOTTOM,
                        &scheme->Font(SchemeEntry::axe), scheme->Color(SchemeEntry::axe));
}

void IGraph::CopyFrameToData()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const PixelRect& area = m_layout.area;
    if (area.IsEmpty() || m_data.isNull() || m_frame.isNull())
        return;
    QPainter dc(&m_data);
    DrawFrameLayer(&dc);
}

bool IGraph::ReleaseHotMovables(bool click, IGraph* commitCanvas, bool cancelWorkerOnCommit)
{
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    bool anyHot = false;
    for (IMovable* m : movables) {
        if (!m || !m->IsHot())
            continue;
        anyHot = true;
        // A click deselects the movable without committing it; only the end of a drag goes on to
        // the lines below.
        if (click) {
            m->Deselect(0);
            continue;
        }
        // The worker is stopped before Commit hands over the change, not after it.
        if (cancelWorkerOnCommit && m_owner)
            m_owner->CancelWorker();
        m->SetHot(0);
        m->Commit(commitCanvas);
    }
    return anyHot;
}

void IGraph::DrawFrameLayer(QPainter* dc) const
{
    const PixelRect& area = m_layout.area;
    const QPainter::CompositionMode mode = dc->compositionMode();
    // Source mode replaces the pixels instead of blending them. The old mode is put back because
    // the caller goes on drawing with this painter.
    dc->setCompositionMode(QPainter::CompositionMode_Source);
    dc->drawImage(QPoint(area.left, area.top), m_frame, QRect(0, 0, area.Width() + 1, area.Height() + 1));
    dc->setCompositionMode(mode);
}

// Gathers what the kept axes picture depends on: colour scheme, layer size and layout. A kind
// whose axes depend on more has to add it to the key, or DrawFrameAxes would show the old axes
// after a change.
FrameAxesKey IGraph::MakeFrameAxesKey(QPainter* dc, const PixelRect& rect) const
{
    FrameAxesKey key;
    key.scheme = GetGraphColorScheme();
    if (dc && dc->device())
        key.layer = QSize(dc->device()->width(), dc->device()->height());
    key.rect = rect;
    key.area = m_layout.area;
    key.xStrip = m_layout.xStrip;
    key.yStrip = m_layout.yStrip;
    key.yAxisStrips = m_layout.yAxisStrips;
    key.plot = m_layout.plot;
    return key;
}

void IGraph::DrawFrameAxes(QPainter* dc, FrameAxesKey key, const std::function<void()>& draw)
{
    // Only an image can be copied for later use, so for any other paint device the axes are drawn
    // directly. The device type test is what makes the cast valid.
    QImage* layer = dc && dc->device() && dc->device()->devType() == QInternal::Image
                        ? static_cast<QImage*>(dc->device())
                        : nullptr;
    // The kept picture is used only when size, format and key all match; it then replaces the
    // whole layer and draw is not called.
    if (layer && !m_axes.isNull() && m_axes.size() == layer->size() && m_axes.format() == layer->format() &&
        key == m_axesKey)
    {
        const QPainter::CompositionMode mode = dc->compositionMode();
        dc->setCompositionMode(QPainter::CompositionMode_Source);
        dc->drawImage(QPoint(0, 0), m_axes);
        dc->setCompositionMode(mode);
        return;
    }
    draw();
    // Counts real drawings, not the copies taken from the kept picture.
    ++m_axesDrawn;
    if (!layer)
    {
        m_axes = QImage();
        return;
    }
    // A deep copy: the painter goes on drawing the curves into the layer.
    m_axes = layer->copy();
    m_axesKey = std::move(key);
}

void IGraph::ShowBusy(bool invalidate)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // With an owner the text appears only while the worker state is above 1. Without one it is
    // drawn on every call.
    if (m_owner && m_owner->GetWorkerState() <= 1)
        return;
    // The plain frame goes in first, so the text stands on the axes and not on a half-drawn
    // picture.
    CopyFrameToData();
    if (!m_data.isNull())
    {
        const auto scheme = GetGraphColorScheme();
        QPainter dc(&m_data);
        DrawTextOpaque(&dc, g_strCommon.Drawing, CentreOf(m_layout.area), TA_CENTER | TA_BOTTOM,
                       &scheme->Font(SchemeEntry::axe), scheme->Color(SchemeEntry::axe),
                       scheme->Color(SchemeEntry::grph_bg));
    }
    if (invalidate)
        Invalidate();
}

bool IGraph::IsCancelled() const
{
    // Without a cancel flag nothing counts as cancelled, and only the value 1 does.
    return m_cancel && m_cancel->load() == 1;
}

void IGraph::Paint(QPainter* dc)
{
    if (!dc)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The widget paints opaquely: every pixel of the client is drawn, or it keeps
    // the picture from before the last change of size.
    const QRect client(QPoint(0, 0), m_client);
    QRegion uncovered(client);
    if (!m_data.isNull())
    {
        // The layer is opaque: a plain copy gives the pixels blending would. Seen
        // as RGB32 (the same memory, no copy) it matches the opaque format of a
        // window's backing store, so the copy is a line-by-line blit on this thread
        // rather than a conversion spread over the thread pool.
        const QRect shown = client.intersected(m_data.rect());
        // This image borrows the memory of m_data, so it is valid only while the lock keeps that
        // layer from being replaced.
        const QImage opaque(m_data.constBits(), m_data.width(), m_data.height(), m_data.bytesPerLine(),
                            QImage::Format_RGB32);
        const QPainter::CompositionMode mode = dc->compositionMode();
        dc->setCompositionMode(QPainter::CompositionMode_Source);
        dc->drawImage(shown.topLeft(), opaque, shown);
        dc->setCompositionMode(mode);
        // What is left gets the background: a layer 700 wide in a client 800 wide leaves a strip
        // of 100 pixels at the right.
        uncovered -= shown;
    }
    const QColor background = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg));
    for (const QRect& r : uncovered)
        dc->fillRect(r, background);
}

// Runs f on the data layer with the lock held throughout, so Paint waits until f is done. f is not
// called for an empty canvas or a missing layer, and otherwise its result is returned.
bool IGraph::PaintDataLayer(const std::function<bool(QPainter*)>& f)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_data.isNull())
        return false;
    QPainter dc(&m_data);
    // Nothing to show: the frame holds the no-data text over the whole layer
    // (an empty canvas has no layout), and nothing is drawn over it.
    if (m_empty) {
        if (m_frame.isNull())
            return false;
        dc.setCompositionMode(QPainter::CompositionMode_Source);
        dc.drawImage(QPoint(0, 0), m_frame);
        return true;
    }
    const bool ok = f(&dc);
    dc.end(); // the picture is complete before anyone may paint it
    return ok;
}

QImage IGraph::GetDataLayer()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A deep copy, since the layer may be drawn on again as soon as the lock is released.
    return m_data.copy();
}

QImage IGraph::GetFrameLayer()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_frame.copy();
}

void IGraph::Invalidate()
{
    if (m_invalidate)
        m_invalidate();
}

double IGraph::Now() const
{
    return m_clock ? m_clock() : 0.0;
}

void IGraph::TrackMovables(const std::vector<IMovable*>& movables, const ITransform* tx, const ITransform* ty,
                           QPoint point, bool* found, bool* changed)
{
    if (found)
        *found = false;
    if (changed)
        *changed = false;
    const QRect plot = m_layout.plot.Inclusive();
    bool hit = false;
    for (IMovable* movable : movables)
    {
        if (!movable)
            continue;
        // The first hit in list order wins and later entries are no longer tested, so at most one
        // movable ends up hot even where several overlap.
        const bool thisHit = !hit && movable->HitTest(tx, ty, plot, point) != 0;
        const int newHot = thisHit ? 1 : 0;
        // Compared before SetHot overwrites the old state. When the pointer goes from one movable
        // to another, both differ and one redraw is due.
        if (changed && (movable->IsHot() != 0) != (newHot != 0))
            *changed = true;
        movable->SetHot(newHot);
        if (thisHit)
        {
            hit = true;
            SetCursorKind(movable->GetPointerMode(tx, ty, plot, point));
        }
    }
    if (!hit)
        SetCursorKind(kCursorArrow);
    if (found)
        *found = hit;
}

// Returns the first hot movable or null, and also clears the hot state of any others, so a drag
// cannot move two at once.
IMovable* IGraph::PickHotMovable(const std::vector<IMovable*>& movables)
{
    IMovable* hot = nullptr;
    for (IMovable* movable : movables)
    {
        if (!movable || !movable->IsHot())
            continue;
        if (!hot)
            hot = movable;
        else
            movable->SetHot(0);
    }
    return hot;
}

bool IGraph::NotifyCursorMoved()
{
    if (!m_owner)
        return false;
    m_owner->UpdateCursorBar(GetData());
    return true;
}

void IGraph::OnLButtonDown(unsigned flags, int x, int y)
{
    // Noted even without an owner, because TakeClick measures from here.
    m_pressTime = Now();
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    if (m_cursorKind == kCursorOpenHand)
        SetCursorKind(kCursorClosedHand);
}

void IGraph::OnLButtonUp(unsigned, int, int)
{
    if (m_cursorKind == kCursorClosedHand)
        SetCursorKind(kCursorOpenHand);
}

void IGraph::OnMButtonDown(unsigned flags, int x, int y)
{
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
}

void IGraph::OnLButtonDblClk(unsigned flags, int x, int y)
{
    const QPoint point(x, y);
    // A double click outside the plot, for instance on an axis, is ignored.
    if (!m_owner || !IsPointInRect(&m_layout.plot, &point))
        return;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    m_owner->OnCanvasDoubleClick(flags, x, y, this, PickHotMovable(movables));
}

void IGraph::OnMouseMove(unsigned flags, int x, int y)
{
    if (m_owner)
        m_owner->OnCanvasMouseMove(flags, x, y);
}

void IGraph::OnMButtonUp(unsigned, int, int)
{
    m_pan.End();
}

void IGraph::OnRButtonUp(unsigned flags, int x, int y)
{
    ShowContextMenu(flags, x, y);
}

void IGraph::OnWheel(unsigned flags, int angleDelta, int x, int y)
{
    m_wheelSum += angleDelta;
    // Small steps are collected until they make a full notch of 120. Three events of 50 give sums
    // of 50, 100 and 150; the third zooms by one notch and leaves 30. Division towards zero does
    // the same for negative sums.
    const int notches = m_wheelSum / 120;
    if (notches == 0)
        return;
    m_wheelSum -= notches * 120;
    OnWheelZoom(flags, notches * 120, x, y);
}

void IGraph::OnKeyDown(int key, int repeat, unsigned flags)
{
    if (!m_owner)
        return;
    // Escape first drops a zoom rectangle and does nothing else; a second press reaches the cases
    // below.
    if (key == kKeyEscape && m_zoomRect.IsSet())
    {
        m_zoomRect.Clear();
        m_owner->RequestStage(5);
        return;
    }
    if (key == kKeyEscape || key == kKeyHome)
    {
        std::vector<IMovable*> movables;
        GetMovables(&movables);
        // On a canvas with movables, Escape and Home end here and are not passed to the owner.
        // Movables of the waterfall angle kind become hot without the pointer being on them.
        if (!movables.empty())
        {
            for (IMovable* movable : movables)
                if (movable && movable->GetKind() == IMovable::kKindWaterfallAngle)
                    movable->SetHot(1);
            m_owner->RequestStage(5);
            return;
        }
    }
    m_owner->OnCanvasKey(key, repeat, flags, this);
}

void IGraph::OnFocus(bool focused)
{
    if (m_owner)
        m_owner->OnCanvasFocus(this, focused);
}

// Tells a click from a drag by the time since the press. The press time is then set to -1, so a
// second call without a new press returns false.
bool IGraph::TakeClick()
{
    const bool click = m_pressTime >= 0.0 && Now() - m_pressTime <= kClickMs;
    m_pressTime = -1.0;
    return click;
}

void IGraph::SetCursorKind(int kind)
{
    // Zero means no wish, and the present pointer stays.
    if (kind != 0)
        m_cursorKind = kind;
}

namespace {

struct TitleStyle
{
    const QFont* font;
    COLORREF text;
    COLORREF back;
};

TitleStyle AxisTitleStyle()
{
    const auto scheme = GetGraphColorScheme();
    return TitleStyle{&scheme->Font(SchemeEntry::axe), scheme->Color(SchemeEntry::axe),
                      scheme->Color(SchemeEntry::grph_bg)};
}

QSize Measure(const QFont* font, const QString& s)
{
    PixelRect r;
    // A text that cannot be measured counts as 0 x 0.
    if (!MeasureTextRect(nullptr, font, s, r))
        return QSize(0, 0);
    return QSize(r.Width(), r.Height());
}

bool HasAxes(const CAreaGraph& layout)
{
    return layout.xStrip.Height() > 0 && layout.yStrip.Width() > 0;
}

// Whether titles of these sizes fit inside the box: 60 % of its width and 50 % of
// its height exceed every one of them.
bool TitlesFit(const PixelRect& box, const std::vector<QSize>& sizes)
{
    return std::all_of(sizes.begin(), sizes.end(), [&box](QSize s) {
        // In a box of 200 x 100 each title must be narrower than 120 and lower than 50 pixels.
        return 0.6 * box.Width() > s.width() && 0.5 * box.Height() > s.height();
    });
}

// The info lines top-down from top inside the region, each only when it fits below
// the previous ones and can be shortened to the region's width; x and align place
// it. Returns the top below the last line drawn.
int DrawInfoLines(QPainter* dc, const TitleStyle& style, const PixelRect& region, int top, int x, unsigned align,
                  std::initializer_list<const QString*> lines)
{
    CClipRegion clip(dc, region);
    for (const QString* info : lines)
    {
        const QSize size = Measure(style.font, *info);
        QString line = *info;
        if (size.height() + top + 8 >= region.bottom || line.isEmpty() ||
            !ShortenTextToWidth(line, style.font, region.Width(), 0.4))
            continue;
        DrawTextOpaque(dc, line, QPoint(x, top), align | TA_TOP, style.font, style.text, style.back);
        top += size.height() + 4;
    }
    return top;
}

} // namespace

void IGraph::DrawTitles(QPainter* dc, const CAreaGraph* layout, const QString& xTitle, const QString& yTitle,
                        const QString& info1, const QString& info2, const QString& info3)
{
    if (!dc || !layout)
        return;
    const TitleStyle style = AxisTitleStyle();
    const QSize xs = Measure(style.font, xTitle);
    const QSize ys = Measure(style.font, yTitle);
    const PixelRect& plot = layout->plot;
    const bool hasAxes = HasAxes(*layout);
    // A plot no higher than two lines of the X title gets no text at all, not even the info lines.
    if (!(2 * xs.height() < plot.Height()))
        return;
    // Both titles are drawn or neither; the info lines are tried in either case.
    const bool titles = hasAxes && TitlesFit(plot, {xs, ys});
    if (titles)
    {
        DrawTextOpaque(dc, xTitle, QPoint(plot.right, plot.bottom - 4), TA_RIGHT | TA_BOTTOM, style.font, style.text,
                       style.back);
        DrawTextOpaque(dc, yTitle, QPoint(plot.left + 4, plot.top - 8), TA_LEFT | TA_TOP, style.font, style.text,
                       style.back);
    }
    PixelRect region;
    // Keeps the info lines clear of the Y title: with plot.left 50 and a title 30 wide they may
    // start at 96, without titles at 62.
    region.left = (titles ? plot.left + 4 + ys.width() : plot.left) + 12;
    region.top = plot.top - 8;
    region.right = plot.right;
    // The X title is kept free in the same way: with plot.bottom 400 and a title 14 high the
    // region ends at 378, otherwise at 396.
    region.bottom = (titles ? plot.bottom - 4 - xs.height() : plot.bottom) - 4;
    DrawInfoLines(dc, style, region, hasAxes ? plot.top - 8 : plot.top, plot.right, TA_RIGHT,
                  {&info2, &info1, &info3});
}

void IGraph::DrawTitlesMulti(QPainter* dc, const CAreaGraph* layout, const QString& xTitle,
                             const std::vector<QString>& yTitles, const QString& info1, const QString& info2,
                             const QString& info3)
{
    if (!dc || !layout || yTitles.empty())
        return;
    if (yTitles.size() == 1)
    {
        DrawTitles(dc, layout, xTitle, yTitles.front(), info1, info2, info3);
        return;
    }
    const std::vector<PixelRect>& strips = layout->yAxisStrips;
    // Title i belongs to strip i, so nothing is drawn when the counts differ.
    if (strips.size() != yTitles.size())
        return;
    const TitleStyle style = AxisTitleStyle();
    const QSize xs = Measure(style.font, xTitle);
    // The X title comes first, which makes sizes[1] the first Y title.
    std::vector<QSize> sizes{xs};
    for (const QString& title : yTitles)
        sizes.push_back(Measure(style.font, title));
    const PixelRect& plot = layout->plot;
    const bool hasAxes = HasAxes(*layout);
    if (!(2 * xs.height() < plot.Height()))
        return;
    const bool titles = hasAxes && TitlesFit(plot, sizes);
    if (titles)
    {
        DrawTextOpaque(dc, xTitle, QPoint(plot.right, plot.bottom - 4), TA_RIGHT | TA_BOTTOM, style.font, style.text,
                       style.back);
        for (size_t i = 0; i < strips.size(); ++i)
            DrawTextOpaque(dc, yTitles[i], QPoint(strips[i].right, strips[i].top - 10), TA_CENTER | TA_BASELINE,
                           style.font, style.text, style.back);
    }
    PixelRect region;
    // The Y title is centred on the right edge of its strip, so only half its width reaches into
    // the region.
    region.left = (titles ? strips.front().right + sizes[1].width() / 2 : plot.left) + 12;
    region.top = plot.top - 8;
    region.right = plot.right;
    region.bottom = (titles ? plot.bottom - 4 - xs.height() : plot.bottom) - 4;
    DrawInfoLines(dc, style, region, hasAxes ? plot.top - 8 : plot.top, plot.right, TA_RIGHT,
                  {&info2, &info1, &info3});
}

void IGraph::DrawTitlesInBox(QPainter* dc, const CAreaGraph* layout, const PixelRect& box, const QString& xTitle,
                             const QString& yTitle, const QString& info1, const QString& info2,
                             const QString& info3, const QString& info4)
{
    if (!dc || !layout)
        return;
    const TitleStyle style = AxisTitleStyle();
    const QSize xs = Measure(style.font, xTitle);
    const QSize ys = Measure(style.font, yTitle);
    const PixelRect& plot = layout->plot;
    const bool hasAxes = HasAxes(*layout);
    if (!(2 * xs.height() < box.Height()))
        return;
    // The titles are measured against the box and placed on its edges, while the info lines keep
    // to the plot's top and right edge.
    const bool titles = hasAxes && TitlesFit(box, {xs, ys});
    if (titles)
    {
        DrawTextOpaque(dc, xTitle, QPoint(box.right, box.bottom - 4), TA_RIGHT | TA_BOTTOM, style.font, style.text,
                       style.back);
        DrawTextOpaque(dc, yTitle, QPoint(box.left, box.top - 16), TA_CENTER | TA_BASELINE, style.font, style.text,
                       style.back);
    }
    PixelRect region;
    region.left = (titles ? box.left + ys.width() / 2 : plot.left) + 4;
    region.top = plot.top - 8;
    region.right = plot.right;
    region.bottom = (titles ? box.bottom - 4 - xs.height() : plot.bottom) - 4;
    // The returned top puts the centred line below the lines just drawn, so they do not overlap.
    const int top = DrawInfoLines(dc, style, region, hasAxes ? plot.top - 8 : plot.top, plot.right, TA_RIGHT,
                                  {&info2, &info1, &info3});
    // The centred line spans the plot, not only the part right of the Y title.
    PixelRect centred = region;
    centred.left = plot.left;
    DrawInfoLines(dc, style, centred, top, (plot.left + plot.right) / 2, TA_CENTER, {&info4});
}

void IGraph::SetBusyTimerHooks(std::function<void(int, int)> start, std::function<void(int)> stop)
{
    m_startTimer = std::move(start);
    m_stopTimer = std::move(stop);
}

void IGraph::StartBusyTimer()
{
    // The exchange sets the id and gives the old one in a single step, so repeated starts, also
    // from several threads, call the hook once until the timer is stopped.
    if (m_timerId.exchange(kBusyTimerId) == 0 && m_startTimer)
        m_startTimer(kBusyTimerId, kBusyMs);
}

void IGraph::StopBusyTimer()
{
    // Clearing the id by exchange lets only one of several stops reach the hook.
    const int id = m_timerId.exchange(0);
    if (id != 0 && m_stopTimer)
        m_stopTimer(id);
}

void IGraph::OnTimer(int id)
{
    // An event still queued when the timer was stopped finds id 0 here and is ignored.
    if (id != 0 && id == m_timerId.load())
        ShowBusy(true);
}

bool IGraph::PaintExtraLayer(const std::function<bool(QPainter*)>& f)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_extra.isNull())
        return false;
    QPainter dc(&m_extra);
    const bool ok = f(&dc);
    dc.end();
    return ok;
}

void IGraph::CopyExtraIntoData(QPainter* dc) const
{
    // Works only for a painter already open on the data layer, as inside PaintDataLayer, which
    // holds the lock this method does not take. For another image, such as the one RenderTo uses,
    // it does nothing.
    if (!dc || dc->device() != &m_data || m_extra.isNull())
        return;
    const QPainter::CompositionMode mode = dc->compositionMode();
    dc->setCompositionMode(QPainter::CompositionMode_Source);
    dc->drawImage(QPoint(0, 0), m_extra);
    dc->setCompositionMode(mode);
}

// Draws straight into the shown frame under the lock, without the separate image of RenderFrame,
// so what f has drawn stays even when it returns false.
bool IGraph::PaintFrameLayer(const std::function<bool(QPainter*)>& f)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_frame.isNull())
        return false;
    QPainter dc(&m_frame);
    const bool ok = f(&dc);
    dc.end();
    return ok;
}
