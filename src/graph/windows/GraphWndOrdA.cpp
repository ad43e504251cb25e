/*
 * Runs a graph window that shows one amplitude line, the same line with a phase or trend pane, a
 * waterfall, or a stack of panes. In a worker pass, Load fetches line pointers from the buffer,
 * Compute rebuilds their labels, and CalcScales fits the scales and ties lines, scales and cursor
 * to the canvases. The canvases point at the window's own scales, and a scale's isAuto flag asks
 * the next pass to fit it again. Reload and ApplyViewType stop the pass, rebuild the canvases and
 * request a new one. Line pointers have to be dropped before the buffer deletes its records.
 */
#include "graph/windows/GraphWndOrdA.h"

#include "calc/lines/OrdARec.h"
#include "graph/Canvas.h"
#include "graph/GraphLayout.h"
#include "graph/OrdACanvas.h"
#include "graph/StaticCanvas.h"
#include "graph/WaterfallCanvas.h"
#include "graph/windows/GraphMenu.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>

namespace {

// The right and bottom edges are computed because QRect::right() and bottom() lie one pixel short
// of left plus width: left 10 and width 100 give 110 here, but right() would return 109.
PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace

GraphWnd_OrdA::GraphWnd_OrdA(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWndDyn(params, db, parent, ownsParams)
{
    // Without both params and db there is no buffer. The other methods test m_buffer before they
    // touch records.
    if (params && db) {
        // The buffer works with the window's cancel flag and the address of m_cursor.
        // SetRecordBuffer gets a plain pointer, and ownership stays with m_buffer.
        m_buffer = std::make_unique<CBuffer_OrdA>(db, params, GetCancelFlag(), &m_cursor);
        SetRecordBuffer(m_buffer.get());
    }
    m_cursor.m_owner = this;
    m_trendCursor.m_owner = this;
}

GraphWnd_OrdA::~GraphWnd_OrdA()
{
    // The order matters: the worker uses canvases, lines and buffer, so it stops first. The
    // canvases refer to lines and scales and go next, then the line pointers, and the buffer last,
    // after the base class has let go of it.
    StopWorker();
    DestroyCanvases();
    m_shownLines.clear();
    m_trendProviders.clear();
    m_amplitudeLine = nullptr;
    m_phaseLine = nullptr;
    SetRecordBuffer(nullptr);
    m_buffer.reset();
}

int GraphWnd_OrdA::GetDefaultViewType() const
{
    const int v = GetUserSettings().OrdaViewType;
    // A stored setting outside 1 to 6, such as 0 or 7, falls back to the amplitude view.
    return v >= 1 && v <= 6 ? v : kDynViewAmplitude;
}

// ScaleType 2 means fixed limits; AutoScale leaves that state by writing 1.
bool GraphWnd_OrdA::IsFixedScale() const { return GetParams() && GetParams()->ViewParams.ScaleType == 2; }

GraphView* GraphWnd_OrdA::GetGraphView() { return GetParams() ? &GetParams()->ViewParams : nullptr; }

void GraphWnd_OrdA::UpdateCaption() { SetCaption(GetRecordCaption()); }

QString GraphWnd_OrdA::GetRecordCaption() const { return m_buffer ? m_buffer->GetTitleText() : QString(); }

bool GraphWnd_OrdA::SaveChanges() { return m_buffer && m_buffer->SaveViewToCell(); }

bool GraphWnd_OrdA::IsStackedView()
{
    return m_buffer && IsStackedAllowed() && GetViewType() == kDynViewStacked;
}

bool GraphWnd_OrdA::HasData() { return m_buffer && m_buffer->HasRecords(); }

bool GraphWnd_OrdA::HasRecordsNow() { return m_buffer && m_buffer->HasRecords(); }

// Lines and canvases

bool GraphWnd_OrdA::CreateCanvases()
{
    // Old canvases go first, even if building the new ones then fails. The modes handled here are
    // the only ones that get canvases.
    DestroyCanvases();
    if (!m_buffer)
        return false;
    const PixelRect area = ToPixelRect(GetCanvasArea());
    const int mode = GetViewType();
    const std::vector<PixelRect> panes = ModePanes(mode, area);
    switch (mode) {
    case kDynViewAmplitude:
        SetAmplitudeCanvas(new CGraphOrdA(this, 1), panes[0]);
        break;
    case kDynViewAmplitudePhase:
    case kDynViewAmplitudeTrend:
        // Both panes are needed, so nothing is created unless the area could be divided into
        // exactly two.
        if (panes.size() != 2)
            return false;
        SetAmplitudeCanvas(new CGraphOrdA(this, 1), panes[0]);
        if (mode == kDynViewAmplitudePhase)
            SetPhaseCanvas(new CGraphOrdA(this, 2), panes[1]);
        else
            SetTrendCanvas(new CGraphStatic(this, 4), panes[1]);
        break;
    case kDynViewWaterfall:
        SetWaterfallCanvas(new CGraphOrdAWaterfall(this), panes[0]);
        break;
    case kDynViewStacked: {
        // The stack needs its lines now, not only in Load: m_shownLines is filled before the grid
        // is worked out, and CalcScales later insists on one canvas per shown line.
        std::vector<IProviderOrdALine*> lines;
        m_shownLines.clear();
        if (!m_buffer->ReloadShown() || !m_buffer->GetAmplitudeLines(lines))
            return false;
        m_shownLines.assign(lines.begin(), lines.end());
        std::vector<PixelRect> grid;
        if (GetUserSettings().StackedGraphCnt < 1 || !StackedPanes(area, grid))
            return false;
        for (const PixelRect& pane : grid)
            AddStackedCanvas(new CGraphOrdA(this, 1), pane);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Worker stages

bool GraphWnd_OrdA::PrepareMode()
{
    if (!m_buffer)
        return false;
    const int mode = GetViewType();
    // Waterfall and stacked views need more than one record. With a single one the stored mode
    // itself is changed to amplitude, so the stages that read GetViewType afterwards follow it.
    if ((mode == kDynViewWaterfall || mode == kDynViewStacked) && !m_buffer->HasMultipleRecords())
        GetParams()->ViewParams.ViewType = kDynViewAmplitude;
    return false;
}

bool GraphWnd_OrdA::Load()
{
    if (!m_buffer)
        return false;
    // The old pointers are dropped before ReloadShown changes the list they came from.
    m_amplitudeLine = nullptr;
    m_phaseLine = nullptr;
    m_shownLines.clear();
    m_trendProviders.clear();
    // Every fetch works on the buffer's shown list as it is now.
    const bool reloaded = m_buffer->ReloadShown();
    switch (GetViewType()) {
    case kDynViewAmplitude:
        m_amplitudeLine = m_buffer->GetCurrentAmplitudeLine();
        // True is returned even for a null line; CalcScales then decides whether the window is
        // simply empty.
        return true;
    case kDynViewAmplitudePhase:
        m_amplitudeLine = m_buffer->GetCurrentAmplitudeLine();
        // The phase line is fetched only from a freshly reloaded list and otherwise stays null,
        // which CalcScales handles like a missing line.
        if (reloaded)
            m_phaseLine = m_buffer->GetPhaseLine();
        return true;
    case kDynViewAmplitudeTrend:
        m_amplitudeLine = m_buffer->GetCurrentAmplitudeLine();
        return m_amplitudeLine && m_buffer->GetTrendProviders(m_trendProviders);
    case kDynViewWaterfall:
    case kDynViewStacked: {
        std::vector<IProviderOrdALine*> lines;
        if (!reloaded || !m_buffer->GetAmplitudeLines(lines) || lines.empty())
            return false;
        // Converts to the base pointers that m_shownLines holds; CalcScales casts them back when
        // it gives them to a canvas.
        m_shownLines.assign(lines.begin(), lines.end());
        return true;
    }
    default:
        return true;
    }
}

bool GraphWnd_OrdA::Compute()
{
    if (!m_buffer)
        return false;
    // A dynamic_cast of a null pointer gives null, so missing lines and lines of another type are
    // skipped without a separate test.
    auto rebuild = [](IProviderLine* line) {
        if (auto* ordA = dynamic_cast<CProvideOrdALine*>(line))
            ordA->RebuildLabels();
    };
    switch (GetViewType()) {
    case kDynViewAmplitude:
    case kDynViewAmplitudeTrend:
        rebuild(m_amplitudeLine);
        break;
    case kDynViewAmplitudePhase:
        m_amplitudeLine = m_buffer->GetCurrentAmplitudeLine();
        rebuild(m_amplitudeLine);
        rebuild(m_phaseLine);
        break;
    case kDynViewStacked:
        for (IProviderLine* line : m_shownLines)
            rebuild(line);
        break;
    default:
        break;
    }
    return true;
}

// Shared by the three modes with a single amplitude pane. Callers must have checked that both the
// amplitude line and its canvas exist, since neither is tested here.
bool GraphWnd_OrdA::AmplitudePaneStep()
{
    // Clearing the flag after the fit keeps the range through later passes, until something sets
    // isAuto again.
    if (m_orderScale.isAuto) {
        m_amplitudeLine->GetRangeX(m_orderScale);
        m_orderScale.isAuto = 0;
    }
    if (m_amplitudeScale.isAuto) {
        // A fixed range takes precedence over the data. Only a range fitted to the line goes
        // through ApplyRange.
        if (!FixedAmplitudeRange(m_amplitudeScale)) {
            m_amplitudeLine->GetRangeY(m_amplitudeScale);
            m_amplitudeScale.ApplyRange(0.0, DBL_MAX);
        }
        m_amplitudeScale.isAuto = 0;
    }
    auto* canvas = static_cast<CGraphOrdA*>(GetAmplitudeCanvas());
    canvas->SetLine(dynamic_cast<IProviderOrdALine*>(m_amplitudeLine), GetGraphView());
    // The canvas gets addresses, not copies, so a later change to the window's scales reaches it
    // without binding it again.
    canvas->m_xScale = &m_orderScale;
    canvas->m_yScale = &m_amplitudeScale;
    canvas->m_dataObject = &m_cursor;
    canvas->SetEmpty(false);
    return true;
}

// Fits common scales over all shown lines, so that every spectrum is drawn to the same limits. A
// false result leaves the flag of the unfinished scale set, and the next pass tries again.
bool GraphWnd_OrdA::FitShownScales()
{
    if (m_orderScale.isAuto) {
        // The limits start inverted so that the first line replaces both: ranges of 0 to 10 and 2
        // to 16 give 0 to 16.
        double low = DBL_MAX;
        double high = -DBL_MAX;
        for (IProviderLine* line : m_shownLines) {
            if (IsCancelled())
                return false;
            CScale scratch;
            if (!line || !line->GetRangeX(scratch))
                continue;
            low = std::min(low, scratch.min);
            high = std::max(high, scratch.max);
        }
        // If no line had a range, low is still above high and the test fails; it also rejects a
        // range of zero width.
        if (!(high > low))
            return false;
        m_orderScale.min = low;
        m_orderScale.max = high;
        m_orderScale.isAuto = 0;
    }
    if (m_amplitudeScale.isAuto) {
        if (!FixedAmplitudeRange(m_amplitudeScale)) {
            if (!AmplitudeRangeOfLines(m_amplitudeScale))
                return false;
            m_amplitudeScale.ApplyRange(0.0, DBL_MAX);
        }
        m_amplitudeScale.isAuto = 0;
    }
    // A depth range that can't be found is no failure: the flag simply stays set.
    if (m_depthScale.isAuto && DepthRangeOfLines(m_depthScale))
        m_depthScale.isAuto = 0;
    return true;
}

// Binds data to the canvases of the current mode. Where lines are missing, the result is true only
// if the buffer has no records at all, and the pane is then marked empty; records without lines
// count as failure.
bool GraphWnd_OrdA::CalcScales()
{
    if (!m_buffer)
        return false;
    switch (GetViewType()) {
    case kDynViewAmplitude: {
        IGraph* canvas = GetAmplitudeCanvas();
        if (!canvas)
            return false;
        if (!m_amplitudeLine) {
            const bool empty = !HasRecordsNow();
            if (empty)
                canvas->SetEmpty(true);
            return empty;
        }
        // The canvas shares the window's cancel flag.
        canvas->SetCancelFlag(GetCancelFlag());
        return AmplitudePaneStep();
    }
    case kDynViewAmplitudePhase: {
        auto* phase = static_cast<CGraphOrdA*>(GetPhaseCanvas());
        if (!GetAmplitudeCanvas() || !phase)
            return false;
        if (!m_amplitudeLine || !m_phaseLine) {
            const bool empty = !HasRecordsNow();
            if (empty)
                phase->SetEmpty(true);
            return empty;
        }
        GetAmplitudeCanvas()->SetCancelFlag(GetCancelFlag());
        phase->SetCancelFlag(GetCancelFlag());
        AmplitudePaneStep();
        if (m_phaseScale.isAuto) {
            m_phaseLine->GetRangeY(m_phaseScale);
            m_phaseScale.isAuto = 0;
        }
        phase->SetLine(dynamic_cast<IProviderOrdALine*>(m_phaseLine), GetGraphView());
        // The phase pane uses the same order scale as the amplitude pane, which keeps the two
        // aligned horizontally.
        phase->m_xScale = &m_orderScale;
        phase->m_yScale = &m_phaseScale;
        phase->m_dataObject = &m_cursor;
        phase->SetEmpty(false);
        return true;
    }
    case kDynViewAmplitudeTrend: {
        IGraph* trend = GetTrendCanvas();
        if (!GetAmplitudeCanvas() || !trend)
            return false;
        if (!m_amplitudeLine || m_trendProviders.empty()) {
            const bool empty = !HasRecordsNow();
            if (empty)
                trend->SetEmpty(true);
            return empty;
        }
        GetAmplitudeCanvas()->SetCancelFlag(GetCancelFlag());
        trend->SetCancelFlag(GetCancelFlag());
        AmplitudePaneStep();
        return TrendPaneStep();
    }
    case kDynViewWaterfall: {
        auto* waterfall = static_cast<CGraphOrdAWaterfall*>(GetWaterfallCanvas());
        if (!waterfall)
            return false;
        if (m_shownLines.empty()) {
            const bool empty = !HasRecordsNow();
            if (empty)
                waterfall->SetEmpty(true);
            return empty;
        }
        waterfall->SetCancelFlag(GetCancelFlag());
        if (!FitShownScales())
            return false;
        // One canvas takes all the lines together, and it alone is also given the depth scale.
        waterfall->m_spectra = m_shownLines;
        waterfall->m_xScale = &m_orderScale;
        waterfall->m_yScale = &m_amplitudeScale;
        waterfall->m_depthScale = &m_depthScale;
        waterfall->m_view = GetGraphView();
        waterfall->m_dataObject = &m_cursor;
        waterfall->SetEmpty(false);
        return true;
    }
    case kDynViewStacked: {
        const std::vector<IGraph*>& canvases = GetStackedCanvases();
        if (canvases.empty())
            return false;
        if (m_shownLines.empty()) {
            const bool empty = !HasRecordsNow();
            if (empty) {
                for (IGraph* canvas : canvases)
                    canvas->SetEmpty(true);
            }
            return empty;
        }
        // Canvases and lines are paired by index but come from separate steps, CreateCanvases and
        // Load. If the shown set changed in between, say 4 canvases against 3 lines, the loop
        // would run past the end, so the pass fails instead.
        if (canvases.size() != m_shownLines.size() || !FitShownScales())
            return false;
        for (size_t i = 0; i < canvases.size(); ++i) {
            auto* canvas = static_cast<CGraphOrdA*>(canvases[i]);
            canvas->SetCancelFlag(GetCancelFlag());
            canvas->SetLine(dynamic_cast<IProviderOrdALine*>(m_shownLines[i]), GetGraphView());
            canvas->m_xScale = &m_orderScale;
            canvas->m_yScale = &m_amplitudeScale;
            canvas->m_dataObject = &m_cursor;
            canvas->SetEmpty(false);
        }
        return true;
    }
    default:
        return true;
    }
}

void GraphWnd_OrdA::Finish()
{
    // Only waterfall mode has this canvas, so in the other modes nothing happens here.
    if (IGraph* waterfall = GetWaterfallCanvas())
        waterfall->RedrawData();
}

// Operations of the user-interface thread

void GraphWnd_OrdA::Reload(bool full)
{
    Cancel();
    if (!m_buffer)
        return;
    // A full reload also rebuilds the buffer's record vectors. The line pointers are cleared
    // before the old vectors are deleted, as they would otherwise dangle.
    if (full) {
        m_amplitudeLine = nullptr;
        m_phaseLine = nullptr;
        m_shownLines.clear();
        m_trendProviders.clear();
        m_buffer->DeleteRecVectors();
        m_buffer->CreateRecVectors();
    }
    if (GetCursorBar().IsCreated())
        GetCursorBar().RemoveAllItems();
    // Built after the record vectors, because the stacked layout takes its lines from the buffer.
    CreateCanvases();
    // Every scale is fitted anew, even with fixed scaling; in that case FixedAmplitudeRange
    // supplies the amplitude limits again.
    for (CScale* scale : {&m_orderScale, &m_amplitudeScale, &m_phaseScale, &m_depthScale, &m_trendTimeScale})
        scale->isAuto = 1;
    for (CScale& scale : m_trendScales)
        scale.isAuto = 1;
    if (HasFocusInside())
        FocusFirstCanvas();
    if (IsEnabled())
        Request(2);
}

void GraphWnd_OrdA::SetGraphType(int type)
{
    if (!m_buffer || type == GetViewType())
        return;
    // With fixed scaling the amplitude and phase limits carry over to the new mode.
    if (!IsFixedScale()) {
        m_amplitudeScale.isAuto = 1;
        m_phaseScale.isAuto = 1;
    }
    ApplyViewType(type);
}

bool GraphWnd_OrdA::ApplyViewType(int mode)
{
    Cancel();
    if (!m_buffer)
        return false;
    // A mode outside 1 to 6 is not stored: the rest still runs, but the canvases are rebuilt for
    // the mode already set.
    if (mode >= 1 && mode <= 6)
        GetParams()->ViewParams.ViewType = mode;
    if (GetCursorBar().IsCreated())
        GetCursorBar().RemoveAllItems();
    // The cursor bar must match the cursor, present when it is on and gone when it is off. This is
    // settled before CreateCanvases reads the canvas area, and a failure ends the switch with the
    // old canvases still in place.
    if (m_cursor.GetType() != 0) {
        if (!GetCursorBar().IsCreated() && !CreateCursorBar())
            return false;
    } else if (GetCursorBar().IsCreated() && !DestroyCursorBar()) {
        return false;
    }
    CreateCanvases();
    Update(1);
    const bool fixed = IsFixedScale();
    // Only scales of the new mode are flagged. The order scale is not among them, so a zoomed
    // order range survives a change of mode.
    switch (mode) {
    case kDynViewAmplitude:
    case kDynViewStacked:
        if (!fixed)
            m_amplitudeScale.isAuto = 1;
        break;
    case kDynViewAmplitudePhase:
        if (!fixed) {
            m_amplitudeScale.isAuto = 1;
            m_phaseScale.isAuto = 1;
        }
        break;
    case kDynViewAmplitudeTrend:
        if (!fixed)
            m_amplitudeScale.isAuto = 1;
        m_trendTimeScale.isAuto = 1;
        for (CScale& scale : m_trendScales)
            scale.isAuto = 1;
        break;
    case kDynViewWaterfall:
        if (!fixed)
            m_amplitudeScale.isAuto = 1;
        // Depth is fitted again even with fixed scaling, which governs only amplitude and phase
        // here.
        m_depthScale.isAuto = 1;
        break;
    default:
        break;
    }
    // The first canvas in this list that has a view takes the focus; for a stack that is the front
    // one.
    for (IGraph* canvas : {GetAmplitudeCanvas(), GetPhaseCanvas(), GetTrendCanvas(), GetWaterfallCanvas(),
                           GetStackedCanvases().empty() ? nullptr : GetStackedCanvases().front()}) {
        // Only a window that holds the focus passes it on: a preview filled
        // from the tree leaves it in the tree.
        if (!HasFocusInside())
            break;
        if (QWidget* view = canvas ? GetCanvasView(canvas) : nullptr) {
            view->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    if (IsEnabled())
        Request(2);
    return true;
}

void GraphWnd_OrdA::AutoScale()
{
    if (!m_buffer)
        return;
    // Written to the view parameters, so fixed scaling stays off for later mode changes too.
    GetParams()->ViewParams.ScaleType = 1;
    switch (GetViewType()) {
    case kDynViewAmplitude:
    case kDynViewWaterfall:
    case kDynViewStacked:
        m_orderScale.isAuto = 1;
        m_amplitudeScale.isAuto = 1;
        break;
    case kDynViewAmplitudePhase:
        m_orderScale.isAuto = 1;
        m_amplitudeScale.isAuto = 1;
        m_phaseScale.isAuto = 1;
        break;
    case kDynViewAmplitudeTrend:
        m_orderScale.isAuto = 1;
        m_amplitudeScale.isAuto = 1;
        m_trendTimeScale.isAuto = 1;
        for (CScale& scale : m_trendScales)
            scale.isAuto = 1;
        break;
    default:
        // An unhandled mode makes no request, though the scale type has already been changed.
        return;
    }
    // Flagged in every handled mode, though only waterfall and stacked passes fit it; in the
    // others the flag waits until one of those is shown.
    m_depthScale.isAuto = 1;
    if (IsEnabled())
        Request(3);
}

void GraphWnd_OrdA::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    if (!m_buffer)
        return;
    auto add = [&entries](const char* key, const char* english, int mode, int command) {
        GraphRibbonEntry entry;
        entry.text = GraphWndText("GraphViewType", key, english);
        entry.value = mode;
        entry.commandId = command;
        entry.image = 29;
        entries.push_back(entry);
    };
    add("Amplitude", "Amplitude", kDynViewAmplitude, kCmdViewAmplitude);
    add("AmplitudePhase", "Amplitude + Phase", kDynViewAmplitudePhase, kCmdViewAmplitudePhase);
    // These modes need several records, in line with the fallback in PrepareMode. The trend view
    // also requires at most one vector: with several records and two vectors the list has four
    // entries, with one vector it has five.
    if (m_buffer->HasMultipleRecords()) {
        if (m_buffer->GetVectorCount() <= 1)
            add("AmplitudeTrend", "Amplitude + Trend", kDynViewAmplitudeTrend, kCmdViewAmplitudeTrend);
        add("AmplitudeStacked", "Amplitude Stacked", kDynViewStacked, kCmdViewStacked);
        add("Waterfall", "Waterfall", kDynViewWaterfall, kCmdViewWaterfall);
    }
}
