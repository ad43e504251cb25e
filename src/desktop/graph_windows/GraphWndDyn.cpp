/*
 * Drives a graph window that shows the lines of a record buffer as one amplitude pane, two panes,
 * a waterfall or a stacked grid. A pass starts with CreateCanvases, which builds the canvases for
 * the view type; CalcModeScales then fits the scales and binds lines to those canvases, and
 * RenderFrames, RenderData and Update draw them. m_views pairs a canvas with its widget, while
 * stacked canvases and m_shownLines are matched purely by index, so code that uses both compares
 * their sizes first. A scale with isAuto set is still to be fitted, and fitting clears the mark.
 * DrawTo and CopyGraph reuse the same canvases for pictures, then request a redraw of the window.
 */
#include "graph_windows/GraphWndDyn.h"

#include "calc/DataRights.h"
#include "calc/DynBuffer.h"
#include "calc/ProviderLine.h"
#include "calc/RecVector.h"
#include "graph/Canvas.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/StaticCanvas.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/TimeWndRules.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>

namespace {

// PixelRect has exclusive right and bottom edges here, so the width is simply right minus left.
QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Adds the width instead of calling QRect::right(), which returns left + width - 1. A rectangle at
// x 10 and 100 wide gives right = 110, where QRect::right() would say 109 and lose a pixel on each
// round trip.
PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace

CGraphWndDyn::CGraphWndDyn(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWnd(params, db, parent, ownsParams)
{
}

CGraphWndDyn::~CGraphWndDyn()
{
    // Stopping comes before the releases below, because the drawing stages work on these same
    // canvases and lines.
    StopWorker();
    DestroyCanvases();
    m_shownLines.clear();
    m_trendScales.clear();
}

// A stored type counts only from 1 to 6; 0 or 7, for example, falls back to GetDefaultViewType().
// Without a buffer or parameters the answer is 0, before any default is asked for.
int CGraphWndDyn::GetViewType() const
{
    if (!m_recordBuffer || !GetParams())
        return 0;
    const int stored = GetParams()->ViewParams.ViewType;
    return stored >= 1 && stored <= 6 ? stored : GetDefaultViewType();
}

// The flag is atomic, so it can be polled between canvases while another thread sets it.
bool CGraphWndDyn::IsCancelled() const { return GetCancelFlag()->load() != 0; }

bool CGraphWndDyn::HasRecordsNow() const { return m_recordBuffer && m_recordBuffer->HasRecords(); }

// Only a stored ScaleType of 2 counts as fixed; missing parameters read as not fixed.
bool CGraphWndDyn::IsFixedScale() const { return GetParams() && GetParams()->ViewParams.ScaleType == 2; }

// Points into the parameters, not at a copy, so writes through it change the window's settings and
// the pointer must not be kept longer than the parameters.
GraphView* CGraphWndDyn::GetGraphView() { return GetParams() ? &GetParams()->ViewParams : nullptr; }

// Leaves out null slots, so callers use the entries without checking. The single canvases come
// first, then the stacked ones in line order.
std::vector<IGraph*> CGraphWndDyn::GetExistingCanvases() const
{
    std::vector<IGraph*> out;
    for (IGraph* canvas : {m_amplitudeCanvas, m_phaseCanvas, m_waterfallCanvas, m_trendCanvas}) {
        if (canvas)
            out.push_back(canvas);
    }
    for (IGraph* canvas : m_stackedCanvases) {
        if (canvas)
            out.push_back(canvas);
    }
    return out;
}

// Returns null for a canvas that was not registered through Adopt, so callers test the result.
QWidget* CGraphWndDyn::GetCanvasView(const IGraph* canvas) const
{
    for (const auto& [c, view] : m_views) {
        if (c == canvas)
            return view;
    }
    return nullptr;
}

// Shared operations

bool CGraphWndDyn::ContainsCell(const CDataCell* cell) const
{
    return cell && BufferContainsCell(m_recordBuffer, cell);
}

bool CGraphWndDyn::GetAlarmLevel(int& level) const { return BufferAlarmLevel(m_recordBuffer, level); }

CDataCell* CGraphWndDyn::GetCurrentCell() { return BufferCurrentCell(m_recordBuffer); }

// The result tells whether a reload was issued; an unchanged buffer costs only the check.
bool CGraphWndDyn::ReloadIfChanged(bool full)
{
    if (!m_recordBuffer || !m_recordBuffer->HasCellChanged())
        return false;
    Reload(full);
    return true;
}

// The text is written only when true is returned; otherwise the caller's string keeps its old
// content.
bool CGraphWndDyn::GetDataNote(bool wanted, QString& text)
{
    if (!m_recordBuffer || !wanted || !m_recordBuffer->IsRecordListMode())
        return false;
    text = g_strCommon.msgSparseRecords;
    return true;
}

void CGraphWndDyn::SetGrid(int grid)
{
    if (!m_recordBuffer || !GetParams())
        return;
    // Values outside 1 to 4 are stored as 4, so 0 and 7 both end up as 4.
    GetParams()->ViewParams.Grid = grid >= 1 && grid <= 4 ? grid : 4;
    Request(2);
}

void CGraphWndDyn::ShowLabels(bool show)
{
    if (!m_recordBuffer || !GetParams())
        return;
    GetParams()->ViewParams.DisplayUserLabel = show ? 1 : 0;
    Request(2);
}

bool CGraphWndDyn::AreLabelsShown()
{
    if (!m_recordBuffer || !GetParams())
        return false;
    // A negative value means this graph has no choice of its own, and the user-wide setting
    // decides. ShowLabels stores 0 or 1, so after it has run the graph no longer follows that
    // setting.
    const int stored = GetParams()->ViewParams.DisplayUserLabel;
    return stored < 0 ? GetUserSettings().DisplayUserLabel != 0 : stored != 0;
}

void CGraphWndDyn::ReloadOrRelayout()
{
    if (!m_recordBuffer)
        return;
    Cancel();
    CRecVectorBase* vector = m_recordBuffer->GetCurrentVector();
    // The order matters: the dialog runs first, and the buffer reloads its records only if the
    // dialog reports success. If either step fails, the other branch issues a new request, since
    // the work was already cancelled above.
    if (vector && vector->SelectRecordsByDialog() && m_recordBuffer->ReloadShown())
        Reload(false);
    else
        Request(4);
    setFocus(Qt::OtherFocusReason);
}

void CGraphWndDyn::SetPhaseType(int type)
{
    if (!m_recordBuffer || !GetParams())
        return;
    // Only 1 and 2 are kept; anything else becomes 1.
    GetParams()->ViewParams.PhaseType = type == 1 || type == 2 ? type : 1;
    Request(2);
}

// Refills an existing bar only. Creating or destroying the bar is left to FollowCursorBar.
void CGraphWndDyn::RefreshCursorBarItems()
{
    if (!m_recordBuffer || !GetCursorBar().IsCreated())
        return;
    GetCursorBar().RemoveAllItems();
    RebuildCursorBar();
}

// Finds the line behind a canvas. Amplitude and phase have one line each, a waterfall holds many
// and so answers with the one on the current record, and a stacked canvas is looked up by its
// index. The trend canvas matches none of these and yields null.
IProviderLine* CGraphWndDyn::GetCanvasLine(const IGraph* canvas) const
{
    if (!m_recordBuffer || !canvas)
        return nullptr;
    if (canvas == m_amplitudeCanvas)
        return m_amplitudeLine;
    if (canvas == m_phaseCanvas)
        return m_phaseLine;
    if (canvas == m_waterfallCanvas) {
        for (IProviderLine* line : m_shownLines) {
            if (line && line->IsCurrentRecord())
                return line;
        }
        return nullptr;
    }
    // With unequal counts an index could name the wrong line or run past the end of m_shownLines.
    if (m_stackedCanvases.size() != m_shownLines.size())
        return nullptr;
    for (size_t i = 0; i < m_stackedCanvases.size(); ++i) {
        if (m_stackedCanvases[i] == canvas)
            return m_shownLines[i];
    }
    return nullptr;
}

void CGraphWndDyn::FocusFirstCanvas()
{
    for (IGraph* canvas : {m_amplitudeCanvas, m_phaseCanvas, m_waterfallCanvas,
                           m_stackedCanvases.empty() ? nullptr : m_stackedCanvases.front()}) {
        if (QWidget* view = canvas ? GetCanvasView(canvas) : nullptr) {
            view->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The leading :: in the last call reaches the free function; without it the name would resolve to
// this method.
void CGraphWndDyn::FillCursorTypeMenu(CGraphMenu& menu)
{
    std::vector<GraphRibbonEntry> entries;
    GetCursorTypeList(entries);
    ::FillCursorTypeMenu(menu, entries, GetOwnCursorType());
}

// Ranges

bool CGraphWndDyn::FixedAmplitudeRange(CScale& scale)
{
    double v = 0.0;
    // The user setting is tested first, so the buffer is not asked when fixed scaling is off. On
    // false the scale is untouched and the caller fits it from the lines instead.
    if (!GetUserSettings().FixScaleYEnable || !FixedRangeEnd(m_recordBuffer, v))
        return false;
    scale.min = 0.0;
    scale.max = v;
    return true;
}

namespace {

// The union of the lines' own ranges along one axis; false when none has one
// or the pass was cancelled.
bool UnionOfLineRanges(const std::vector<IProviderLine*>& lines, const std::atomic<int32_t>* cancel,
                       bool (IProviderLine::*range)(CScale&), CScale& scale)
{
    if (lines.empty())
        return false;
    // The limits start inverted so that the first range found replaces both. Ranges 2 to 5 and -1
    // to 3 then give -1 to 5.
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (IProviderLine* line : lines) {
        // Polled for each line, so a cancel takes effect without going through the rest of a long
        // list.
        if (cancel && cancel->load() != 0)
            return false;
        CScale scratch;
        if (!line || !(line->*range)(scratch))
            continue;
        low = std::min(low, scratch.min);
        high = std::max(high, scratch.max);
    }
    // Rejects the untouched start values and also a union of zero width: if every line reports 3
    // to 3, the result is false and the scale stays as it was.
    if (!(high > low))
        return false;
    scale.min = low;
    scale.max = high;
    return true;
}

} // namespace

// Works on the list passed in, not on m_shownLines, and accepts a null cancel flag for a pass that
// cannot be interrupted.
bool CGraphWndDyn::AmplitudeRangeOf(const std::vector<IProviderLine*>& lines, const std::atomic<int32_t>* cancel,
                                    CScale& scale)
{
    return UnionOfLineRanges(lines, cancel, &IProviderLine::GetRangeY, scale);
}

// Reads Z from the first and last line only, so the list must be ordered by Z for the range to
// cover the lines between. The list's direction is kept: Z running from 300 down to 100 gives min
// 300 and max 100. A single line gives equal ends.
bool CGraphWndDyn::DepthRangeOf(const std::vector<IProviderLine*>& lines, CScale& scale)
{
    if (lines.empty() || !lines.front() || !lines.back())
        return false;
    double first = 0.0;
    double last = 0.0;
    if (!lines.front()->GetZValue(first) || !lines.back()->GetZValue(last))
        return false;
    scale.min = first;
    scale.max = last;
    return true;
}

bool CGraphWndDyn::AmplitudeRangeOfLines(CScale& scale) const
{
    return m_recordBuffer && AmplitudeRangeOf(m_shownLines, GetCancelFlag(), scale);
}

bool CGraphWndDyn::DepthRangeOfLines(CScale& scale) const
{
    return m_recordBuffer && DepthRangeOf(m_shownLines, scale);
}

// Layout

std::vector<PixelRect> CGraphWndDyn::ModePanes(int mode, const PixelRect& area)
{
    // Stays empty for the stacked mode, whose grid depends on the number of lines, and for unknown
    // modes.
    std::vector<PixelRect> panes;
    if (mode == kDynViewAmplitude || mode == kDynViewWaterfall) {
        panes.push_back(area);
    } else if (mode == kDynViewAmplitudePhase || mode == kDynViewAmplitudeTrend) {
        // A failed split is cleared, so callers see either two panes or none, never a partial
        // list.
        if (!SplitRectIntoPanes(2, area, panes, false) || panes.size() != 2)
            panes.clear();
    }
    return panes;
}

// Scales the bar from window pixels to picture pixels: a 30 pixel bar in a 600 pixel window takes
// 100 pixels of a 2000 pixel picture. The product is formed in 64 bits so that large pictures
// cannot overflow it, and the division rounds down.
int CGraphWndDyn::BarBandHeight(int pictureHeight, int barHeight, int clientHeight)
{
    if (barHeight <= 0 || clientHeight <= 0 || pictureHeight <= 0)
        return 0;
    return int(int64_t(pictureHeight) * barHeight / clientHeight);
}

// The stacked mode qualifies only below two cells: a count of 1 is copied with a title, a count of
// 2 without.
bool CGraphWndDyn::CopiesWithTitle(int mode, int cellCount)
{
    return (mode >= kDynViewAmplitude && mode <= kDynViewWaterfall) || (mode == kDynViewStacked && cellCount < 2);
}

// Succeeds only with exactly one pane per shown line, which lets callers index panes and lines
// together. On false the panes may hold a partial result and must not be used.
bool CGraphWndDyn::StackedPanes(const PixelRect& area, std::vector<PixelRect>& panes) const
{
    const int n = int(m_shownLines.size());
    panes.clear();
    return n > 0 && SplitStackedGrid(GetUserSettings().StackedGraphColumnCnt, n, area, panes) &&
           int(panes.size()) == n;
}

void CGraphWndDyn::LayoutCanvases()
{
    if (!m_recordBuffer)
        return;
    const PixelRect area = ToPixelRect(GetCanvasArea());
    const int mode = GetViewType();
    // Skips a canvas that is null or has no widget, so the branches below need no checks of their
    // own.
    auto place = [this](IGraph* canvas, const PixelRect& pane) {
        if (QWidget* view = canvas ? GetCanvasView(canvas) : nullptr)
            view->setGeometry(ToQRect(pane));
    };
    if (mode == kDynViewStacked) {
        std::vector<PixelRect> panes;
        // If the lines have changed since the canvases were made, the widgets stay where they are
        // until CreateCanvases builds a matching set.
        if (m_stackedCanvases.size() != m_shownLines.size() || !StackedPanes(area, panes))
            return;
        for (size_t i = 0; i < m_stackedCanvases.size(); ++i)
            place(m_stackedCanvases[i], panes[i]);
        return;
    }
    const std::vector<PixelRect> panes = ModePanes(mode, area);
    if (mode == kDynViewAmplitude && panes.size() == 1)
        place(m_amplitudeCanvas, panes[0]);
    else if (mode == kDynViewWaterfall && panes.size() == 1)
        place(m_waterfallCanvas, panes[0]);
    else if (panes.size() == 2) {
        place(m_amplitudeCanvas, panes[0]);
        place(mode == kDynViewAmplitudePhase ? m_phaseCanvas : m_trendCanvas, panes[1]);
    }
}

void CGraphWndDyn::OnSize()
{
    if (!m_recordBuffer)
        return;
    // Running work is cancelled before the widgets change size; the request at the end starts it
    // again for the new geometry.
    Cancel();
    LayoutCanvases();
    if (IsEnabled())
        Request(4);
}

// Canvases

void CGraphWndDyn::Adopt(IGraph* canvas, const PixelRect& pane)
{
    // The pair recorded here is what GetCanvasView and DestroyCanvas search, so a canvas shown by
    // other means would be neither laid out nor have its widget disposed of.
    QWidget* view = ShowCanvasWidget(canvas, ToQRect(pane));
    m_views.emplace_back(canvas, view);
}

// Takes over the canvas and disposes of the previous one first, so the argument must not be the
// canvas already held. Null just empties the slot. The three setters below follow the same rules.
void CGraphWndDyn::SetAmplitudeCanvas(IGraph* canvas, const PixelRect& pane)
{
    DestroyCanvas(m_amplitudeCanvas);
    m_amplitudeCanvas = canvas;
    if (canvas)
        Adopt(canvas, pane);
}

void CGraphWndDyn::SetPhaseCanvas(IGraph* canvas, const PixelRect& pane)
{
    DestroyCanvas(m_phaseCanvas);
    m_phaseCanvas = canvas;
    if (canvas)
        Adopt(canvas, pane);
}

void CGraphWndDyn::SetWaterfallCanvas(IGraph* canvas, const PixelRect& pane)
{
    DestroyCanvas(m_waterfallCanvas);
    m_waterfallCanvas = canvas;
    if (canvas)
        Adopt(canvas, pane);
}

void CGraphWndDyn::SetTrendCanvas(IGraph* canvas, const PixelRect& pane)
{
    DestroyCanvas(m_trendCanvas);
    m_trendCanvas = canvas;
    if (canvas)
        Adopt(canvas, pane);
}

// Call it in the order of m_shownLines, because the position in the list is the only link between
// canvas and line.
void CGraphWndDyn::AddStackedCanvas(IGraph* canvas, const PixelRect& pane)
{
    if (!canvas)
        return;
    m_stackedCanvases.push_back(canvas);
    Adopt(canvas, pane);
}

// Disposes of the widget and its m_views entry before the canvas that the widget shows. The
// pointer is taken by reference so that the member or list element itself becomes null.
void CGraphWndDyn::DestroyCanvas(IGraph*& canvas)
{
    if (!canvas)
        return;
    auto it = std::find_if(m_views.begin(), m_views.end(), [canvas](const auto& v) { return v.first == canvas; });
    if (it != m_views.end()) {
        DisposeCanvasView(it->second);
        m_views.erase(it);
    }
    DisposeCanvas(canvas);
    canvas = nullptr;
}

void CGraphWndDyn::DestroyCanvases()
{
    // The weak context reference must not outlive what it points at.
    Context().Clear();
    DestroyCanvas(m_amplitudeCanvas);
    DestroyCanvas(m_phaseCanvas);
    DestroyCanvas(m_waterfallCanvas);
    DestroyCanvas(m_trendCanvas);
    for (IGraph*& canvas : m_stackedCanvases)
        DestroyCanvas(canvas);
    // The loop leaves null entries behind; clearing them makes the list size equal the number of
    // canvases again.
    m_stackedCanvases.clear();
}

// Worker stages

void CGraphWndDyn::Update(int now)
{
    for (IGraph* canvas : GetExistingCanvases()) {
        QWidget* view = GetCanvasView(canvas);
        // repaint() paints before it returns, while Invalidate() only marks the canvas. A canvas
        // without a widget is invalidated even when immediate painting is asked for.
        if (now && view)
            view->repaint();
        else
            canvas->Invalidate();
    }
}

// Stops at the first canvas that fails, leaving the later ones without a new frame.
bool CGraphWndDyn::RenderFrames()
{
    for (IGraph* canvas : GetExistingCanvases()) {
        if (!canvas->RenderFrame())
            return false;
    }
    return true;
}

bool CGraphWndDyn::RenderData()
{
    for (IGraph* canvas : GetExistingCanvases()) {
        // Checked before each canvas, so a cancelled pass may leave the first canvases redrawn and
        // the rest with their old data.
        if (IsCancelled())
            return false;
        canvas->RedrawData();
    }
    return true;
}

// Pictures

bool CGraphWndDyn::DrawTo(QPainter* painter, const QRect& target, QString* caption)
{
    // Set before the checks, so the caller gets a caption even when nothing can be drawn.
    if (caption)
        *caption = GetCaption();
    if (!m_recordBuffer || !painter)
        return false;
    const QRect client = GetClientRect();
    QImage picture = NewClientPicture();
    const bool stacked = IsStackedAllowed();
    // The old value is put back after the block, so a return added in between would leave the
    // stacked view switched off.
    SetStackedAllowed(false);
    {
        // The block's scope ends this painter before the finished image is drawn onto the target.
        QPainter dc(&picture);
        const int bar = GetCursorBar().IsCreated()
                            ? BarBandHeight(picture.height(), GetCursorBar().GetHeight(), client.height())
                            : 0;
        // Panes are worked out again in picture pixels below the bar band, because the widgets'
        // own geometry is in window pixels.
        const PixelRect area{0, bar, picture.width(), picture.height()};
        // Called only inside a branch that has canvases to draw, so the bar is not painted over an
        // otherwise empty picture.
        auto paintBar = [&]() {
            if (bar > 0)
                GetCursorBar().Paint(&dc, QRect(0, 0, picture.width(), bar));
        };
        const int mode = GetViewType();
        const std::vector<PixelRect> panes = ModePanes(mode, area);
        if (mode == kDynViewAmplitude && m_amplitudeCanvas && panes.size() == 1) {
            paintBar();
            m_amplitudeCanvas->RenderTo(&dc, panes[0]);
        } else if (mode == kDynViewWaterfall && m_waterfallCanvas && panes.size() == 1) {
            paintBar();
            m_waterfallCanvas->RenderTo(&dc, panes[0]);
        } else if ((mode == kDynViewAmplitudePhase || mode == kDynViewAmplitudeTrend) && panes.size() == 2) {
            IGraph* lower = mode == kDynViewAmplitudePhase ? m_phaseCanvas : m_trendCanvas;
            if (m_amplitudeCanvas && lower) {
                paintBar();
                m_amplitudeCanvas->RenderTo(&dc, panes[0]);
                lower->RenderTo(&dc, panes[1]);
            }
        } else if (mode == kDynViewStacked && !m_stackedCanvases.empty()) {
            std::vector<PixelRect> grid;
            // The grid is sized by the number of canvases, not of shown lines, so it fits the loop
            // below even if the two differ.
            if (TimePicturePanes(int(m_stackedCanvases.size()), area, grid)) {
                paintBar();
                for (size_t i = 0; i < m_stackedCanvases.size(); ++i)
                    m_stackedCanvases[i]->RenderTo(&dc, grid[i]);
            }
        }
    }
    SetStackedAllowed(stacked);
    painter->drawImage(target, picture);
    // The screen's own canvases were just used for the picture, so the window asks for a fresh
    // pass.
    if (IsEnabled())
        Request(4);
    return false;
}

bool CGraphWndDyn::CopyGraph()
{
    if (!m_recordBuffer)
        return false;
    // The copy is drawn through DrawTo with the stacked view off, so the user
    // interface never waits for the worker to redraw the stack first.
    const bool copied = CopiesWithTitle(GetViewType(), m_recordBuffer->GetVectorCount()) ? CopyWithTitleToClipboard()
                                                                                        : CopyToClipboard();
    if (IsEnabled())
        Request(4);
    return copied;
}

IProviderLine* CGraphWndDyn::GetCurrentLine()
{
    if (!m_recordBuffer)
        return nullptr;
    const int mode = GetViewType();
    // These modes answer with the amplitude line without asking whether it is on the current
    // record; GetActiveCanvas makes that check itself. Other modes search the shown lines and may
    // return null.
    if (mode >= kDynViewAmplitude && mode <= kDynViewAmplitudeTrend)
        return m_amplitudeLine;
    for (IProviderLine* line : m_shownLines) {
        if (line && line->IsCurrentRecord())
            return line;
    }
    return nullptr;
}

// Returns a canvas only when its line is on the current record. In the amplitude and phase mode
// that is the phase canvas, not the amplitude one.
IGraph* CGraphWndDyn::GetActiveCanvas()
{
    if (!m_recordBuffer)
        return nullptr;
    const int mode = GetViewType();
    if (mode == kDynViewAmplitude || mode == kDynViewAmplitudeTrend)
        return m_amplitudeLine && m_amplitudeLine->IsCurrentRecord() ? GetAmplitudeCanvas() : nullptr;
    if (mode == kDynViewAmplitudePhase)
        return m_phaseLine && m_phaseLine->IsCurrentRecord() ? GetPhaseCanvas() : nullptr;
    if (mode == kDynViewWaterfall)
        return GetCurrentLine() ? GetWaterfallCanvas() : nullptr;
    if (mode == kDynViewStacked && GetStackedCanvases().size() == m_shownLines.size()) {
        for (size_t i = 0; i < m_shownLines.size(); ++i) {
            if (m_shownLines[i] && m_shownLines[i]->IsCurrentRecord())
                return GetStackedCanvases()[i];
        }
    }
    return nullptr;
}

// Canvases and scales of the modes

bool CGraphWndDyn::CreateCanvases()
{
    // The old canvases go even if a later step fails, so a false result can leave the window with
    // none.
    DestroyCanvases();
    if (!m_recordBuffer)
        return false;
    const PixelRect area = ToPixelRect(GetCanvasArea());
    const int mode = GetViewType();
    const std::vector<PixelRect> panes = ModePanes(mode, area);
    switch (mode) {
    case kDynViewAmplitude:
        // Indexing without a size check is valid because ModePanes gives exactly one pane for this
        // mode, as it does for the waterfall.
        SetAmplitudeCanvas(NewLineCanvas(1), panes[0]);
        return true;
    case kDynViewAmplitudePhase:
    case kDynViewAmplitudeTrend:
        // Here the split can fail and leave no panes, so the count is checked before indexing.
        if (panes.size() != 2)
            return false;
        SetAmplitudeCanvas(NewLineCanvas(1), panes[0]);
        if (mode == kDynViewAmplitudePhase)
            SetPhaseCanvas(NewLineCanvas(2), panes[1]);
        else
            SetTrendCanvas(new CGraphStatic(this, 4), panes[1]);
        return true;
    case kDynViewWaterfall:
        SetWaterfallCanvas(NewWaterfallCanvas(), panes[0]);
        return true;
    case kDynViewStacked: {
        // The lines must be refilled before the grid is computed, since StackedPanes takes its
        // pane count from them.
        m_shownLines.clear();
        if (!FillStackedLines())
            return false;
        std::vector<PixelRect> grid;
        // Leaving here keeps the new lines but makes no canvases, a state the size comparisons
        // elsewhere have to catch.
        if (GetUserSettings().StackedGraphCnt < 1 || !StackedPanes(area, grid))
            return false;
        for (const PixelRect& pane : grid)
            AddStackedCanvas(NewLineCanvas(1), pane);
        return true;
    }
    default:
        return false;
    }
}

// Decides what missing lines mean. With no records the canvases are marked empty and the step
// counts as done; with records present the lines should exist, so the result is false.
bool CGraphWndDyn::EmptyWhenNoRecords(const std::vector<IGraph*>& canvases)
{
    const bool empty = !HasRecordsNow();
    if (empty) {
        for (IGraph* canvas : canvases) {
            if (canvas)
                canvas->SetEmpty(true);
        }
    }
    return empty;
}

bool CGraphWndDyn::ShownXRange(CScale& scale) const
{
    return UnionOfLineRanges(m_shownLines, GetCancelFlag(), &IProviderLine::GetRangeX, scale);
}

// Fits only scales still marked automatic and clears the mark, so later passes keep the same
// range. On failure the scale concerned stays automatic, though one fitted earlier in the call
// remains fitted.
bool CGraphWndDyn::FitShownScales()
{
    if (m_orderScale.isAuto) {
        if (!ShownXRange(m_orderScale))
            return false;
        m_orderScale.isAuto = 0;
    }
    if (m_amplitudeScale.isAuto) {
        // The user's fixed range takes priority and is used as it is; ApplyRange runs only on a
        // range taken from the lines.
        if (!FixedAmplitudeRange(m_amplitudeScale)) {
            if (!AmplitudeRangeOfLines(m_amplitudeScale))
                return false;
            m_amplitudeScale.ApplyRange(0.0, DBL_MAX);
        }
        m_amplitudeScale.isAuto = 0;
    }
    // A missing depth range does not fail the step. The scale stays automatic and is tried again
    // on the next pass.
    if (m_depthScale.isAuto && DepthRangeOfLines(m_depthScale))
        m_depthScale.isAuto = 0;
    return true;
}

// Requires m_amplitudeLine and the amplitude canvas to exist; CalcModeScales checks both before
// each call.
bool CGraphWndDyn::AmplitudePaneStep(bool fromZero)
{
    if (m_orderScale.isAuto) {
        m_amplitudeLine->GetRangeX(m_orderScale);
        m_orderScale.isAuto = 0;
    }
    if (m_amplitudeScale.isAuto) {
        if (!FixedAmplitudeRange(m_amplitudeScale)) {
            m_amplitudeLine->GetRangeY(m_amplitudeScale);
            // Magnitudes start at 0; dB values below 0 keep their own end.
            const bool zero = fromZero || m_amplitudeScale.min >= 0.0;
            // Without fromZero, a minimum of -60 passes -DBL_MAX as the lower limit, while a
            // minimum of 0.2 passes 0.
            m_amplitudeScale.ApplyRange(zero ? 0.0 : -DBL_MAX, DBL_MAX);
        }
        m_amplitudeScale.isAuto = 0;
    }
    BindLineCanvas(GetAmplitudeCanvas(), m_amplitudeLine, m_amplitudeScale);
    return true;
}

// Needs the canvases from CreateCanvases and returns false if the mode's canvas is missing. The
// parameters cover special cases: singleFromZero affects the single amplitude pane only, and
// otherModesOnlyEmpty only view types not listed here.
bool CGraphWndDyn::CalcModeScales(bool singleFromZero, bool otherModesOnlyEmpty)
{
    const std::atomic<int32_t>* cancel = GetCancelFlag();
    switch (GetViewType()) {
    case kDynViewAmplitude: {
        IGraph* canvas = GetAmplitudeCanvas();
        if (!canvas)
            return false;
        if (!m_amplitudeLine)
            return EmptyWhenNoRecords({canvas});
        // The canvas gets a pointer to the flag, not its present value, so a cancel set later is
        // seen while it draws.
        canvas->SetCancelFlag(cancel);
        return AmplitudePaneStep(singleFromZero);
    }
    case kDynViewAmplitudePhase: {
        IGraph* phase = GetPhaseCanvas();
        if (!GetAmplitudeCanvas() || !phase)
            return false;
        if (!m_amplitudeLine || !m_phaseLine)
            return EmptyWhenNoRecords({phase});
        GetAmplitudeCanvas()->SetCancelFlag(cancel);
        phase->SetCancelFlag(cancel);
        // Two-pane modes always ask for a start at zero, whatever singleFromZero says.
        AmplitudePaneStep(true);
        if (m_phaseScale.isAuto) {
            m_phaseLine->GetRangeY(m_phaseScale);
            m_phaseScale.isAuto = 0;
        }
        BindLineCanvas(phase, m_phaseLine, m_phaseScale);
        return true;
    }
    case kDynViewAmplitudeTrend: {
        IGraph* trend = GetTrendCanvas();
        if (!GetAmplitudeCanvas() || !trend)
            return false;
        if (!m_amplitudeLine || m_trendProviders.empty())
            return EmptyWhenNoRecords({trend});
        GetAmplitudeCanvas()->SetCancelFlag(cancel);
        trend->SetCancelFlag(cancel);
        AmplitudePaneStep(true);
        return TrendPaneStep();
    }
    case kDynViewWaterfall: {
        IGraph* waterfall = GetWaterfallCanvas();
        if (!waterfall)
            return false;
        if (m_shownLines.empty())
            return EmptyWhenNoRecords({waterfall});
        waterfall->SetCancelFlag(cancel);
        if (!FitShownScales())
            return false;
        BindWaterfallCanvas(waterfall);
        return true;
    }
    case kDynViewStacked: {
        const std::vector<IGraph*>& canvases = GetStackedCanvases();
        if (canvases.empty())
            return false;
        if (m_shownLines.empty())
            return EmptyWhenNoRecords(canvases);
        if (canvases.size() != m_shownLines.size() || !FitShownScales())
            return false;
        for (size_t i = 0; i < canvases.size(); ++i) {
            canvases[i]->SetCancelFlag(cancel);
            // Every stacked canvas gets the same amplitude scale, fitted over all shown lines, so
            // heights can be compared between panes.
            BindLineCanvas(canvases[i], m_shownLines[i], m_amplitudeScale);
        }
        return true;
    }
    default:
        // With otherModesOnlyEmpty set, an unlisted mode succeeds only while there are no records;
        // otherwise it always succeeds.
        return !otherModesOnlyEmpty || !HasRecordsNow();
    }
}

// Brings the bar in line with the cursor type, where 0 means no bar. Old items are removed in
// either case and are not refilled here. An existing bar is kept for a non-zero type, and false
// means that creating or destroying it failed.
bool CGraphWndDyn::FollowCursorBar(int cursorType)
{
    if (GetCursorBar().IsCreated())
        GetCursorBar().RemoveAllItems();
    if (cursorType != 0)
        return GetCursorBar().IsCreated() || CreateCursorBar();
    return !GetCursorBar().IsCreated() || DestroyCursorBar();
}

void CGraphWndDyn::FocusModeCanvas(bool onlyWithFocus)
{
    // A preview filled from the tree leaves the focus in the tree.
    if (onlyWithFocus && !HasFocusInside())
        return;
    // The first canvas that has a widget takes the focus, so two-pane modes focus the amplitude
    // pane and the stacked mode its first graph.
    for (IGraph* canvas : {m_amplitudeCanvas, m_phaseCanvas, m_trendCanvas, m_waterfallCanvas,
                           m_stackedCanvases.empty() ? nullptr : m_stackedCanvases.front()}) {
        if (QWidget* view = canvas ? GetCanvasView(canvas) : nullptr) {
            view->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}
