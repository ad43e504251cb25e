/*
 * Runs a spectrum window by turning the current view type into lines, canvases and scales fed from
 * one record buffer. User-interface calls such as Reload, ApplyViewType and AutoScale change the
 * mode, the records or the automatic flags and then request a worker stage. PrepareMode settles a
 * mode the records can show, Load fetches the line pointers for it, and Compute rebuilds bands and
 * labels on those lines. Canvases hold plain pointers to lines, scales and cursors of the window,
 * so canvases must go before what they point to, and the buffer goes last.
 */
#include "graph_windows/GraphWndSpec.h"

#include "lines/BufferSpec.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendProvider.h"
#include "graph/Canvas.h"
#include "graph/GraphPagePorts.h"
#include "graph/MovableOverlays.h"
#include "graph/SpecCanvas.h"
#include "graph/StaticCanvas.h"
#include "graph/WaterfallCanvas.h"
#include "graph_windows/SpecWndRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>

namespace {

void SetAuto(std::vector<CScale>& scales)
{
    for (CScale& scale : scales)
        scale.isAuto = 1;
}

} // namespace

GraphWnd_Spec::GraphWnd_Spec(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWndDyn(params, db, parent, ownsParams)
{
    m_cursor.m_owner = this;
    m_trendCursor.m_owner = this;
    // The buffer exists just when both parameters and database are given; the other methods test
    // it and do nothing or answer false or empty without it. It receives the address of m_cursor,
    // so the cursor must outlive it.
    if (params && db) {
        m_buffer = std::make_unique<CBuffer_Spec>(db, params, GetCancelFlag(), &m_cursor);
        SetRecordBuffer(m_buffer.get());
    }
}

GraphWnd_Spec::~GraphWnd_Spec()
{
    // The order matters: the worker stages use the lines and scales, so the worker stops first.
    // The canvases go next, because they point into the vectors cleared below.
    StopWorker();
    DestroyCanvases();
    m_bandLegend.reset();
    m_shownLines.clear();
    m_trendProviders.clear();
    m_trendCanvasLines.clear();
    m_trendCanvasScales.clear();
    m_trendScales.clear();
    m_amplitudeLine = nullptr;
    m_phaseLine = nullptr;
    // The base lets go of its buffer pointer before the buffer is destroyed.
    SetRecordBuffer(nullptr);
    m_buffer.reset();
}

int GraphWnd_Spec::GetDefaultViewType() const
{
    const int v = GetUserSettings().SpecViewType;
    return v >= 1 && v <= 6 ? v : kSpecViewAmplitude;
}

bool GraphWnd_Spec::HasData() { return m_buffer && m_buffer->HasLoadedRecords(); }

bool GraphWnd_Spec::HasLabels() { return m_buffer && SpecHasLabels(GetViewType()); }

bool GraphWnd_Spec::IsStackedView()
{
    return m_buffer && IsStackedAllowed() && GetViewType() == kSpecViewStacked;
}

bool GraphWnd_Spec::SaveChanges()
{
    if (!m_buffer)
        return false;
    // Without loaded records there is no view to store, which counts as success; a missing buffer
    // counts as failure.
    if (!m_buffer->HasLoadedRecords())
        return true;
    return m_buffer->SaveViewToCell();
}

UnitDesc GraphWnd_Spec::GetDisplayUnit() const { return GetYUnit(); }

QString GraphWnd_Spec::RecordTitle() const { return m_buffer ? m_buffer->GetCaption() : QString(); }

void GraphWnd_Spec::UpdateCaption() { SetCaption(RecordTitle()); }

void GraphWnd_Spec::MarkTrendScalesAuto() { SetAuto(m_trendScales); }

// Time

void GraphWnd_Spec::SendTimeToPage() { BroadcastTimeToPage(); }

bool GraphWnd_Spec::GetTime(double& time) { return CurrentRecordTime(m_buffer.get(), time); }

void GraphWnd_Spec::SetTime(double time)
{
    if (!m_buffer)
        return;
    // The worker is cancelled before the selection moves, because its stages read the current
    // record.
    Cancel();
    m_buffer->SelectNearestTime(time);
    UpdateCaption();
    ClearCursorBar();
    const int mode = GetViewType();
    // Just the flagged scales are fitted again; the others keep the range they have.
    const SpecAutoScales flags = SpecSetTimeFlags(mode, GetParams()->ViewParams.ScaleType);
    if (flags.amplitude)
        m_amplitudeScale.isAuto = 1;
    if (flags.phase)
        m_phaseScale.isAuto = 1;
    // A stage of 0 means that this mode needs no worker run after a change of time.
    if (const int stage = SpecSetTimeStage(mode))
        Request(stage);
}

// Lines and canvases

IGraph* GraphWnd_Spec::NewLineCanvas(int type) { return new CGraphSpec(this, type); }

IGraph* GraphWnd_Spec::NewWaterfallCanvas() { return new CGraphSpecWaterfall(this); }

bool GraphWnd_Spec::FillStackedLines()
{
    std::vector<CProviderSpecAmplitude*> lines;
    if (!m_buffer->GetAmplitudeLines(lines))
        return false;
    // The shown lines are replaced only after the buffer has delivered, so a failure leaves the
    // earlier list in place. An empty list is accepted here, unlike in Load.
    m_shownLines.assign(lines.begin(), lines.end());
    return true;
}

void GraphWnd_Spec::BindLineCanvas(IGraph* canvas, IProviderLine* line, CScale& yScale)
{
    // The cast relies on canvas having come from NewLineCanvas. The canvas keeps the address of
    // yScale, so the scale must live as long as the binding.
    auto* spectrum = static_cast<CGraphSpec*>(canvas);
    spectrum->m_line = dynamic_cast<IProviderSpecLine*>(line);
    spectrum->m_xScale = &m_orderScale;
    spectrum->m_yScale = &yScale;
    spectrum->m_view = GetGraphView();
    spectrum->m_dataObject = &m_cursor;
    spectrum->SetEmpty(false);
}

void GraphWnd_Spec::BindWaterfallCanvas(IGraph* canvas)
{
    BindWaterfall(static_cast<CGraphSpecWaterfall*>(canvas), &m_cursor);
}

void GraphWnd_Spec::OnSize()
{
    if (!m_buffer)
        return;
    Cancel();
    if (GetCursorBar().IsCreated())
        GetCursorBar().UpdatePosition(GetClientRect().width());
    LayoutCanvases();
    if (IsEnabled())
        Request(4);
}

bool GraphWnd_Spec::GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items)
{
    // Items are appended to the list, which is not cleared first. False means that the line is not
    // shown in this mode; a line that is shown gives true even if it has no items.
    if (!m_buffer || !line || !items)
        return false;
    // Trend lines are looked up first and whatever the view type; they share one canvas, so each
    // of them yields the items of the whole trend pane.
    for (IProviderTrend* trend : m_trendProviders) {
        if (static_cast<IDataProvider*>(trend) == line)
            return TrendCanvasItems(GetTrendCanvas(), items);
    }
    auto addBands = [this, items](IProviderLine* l) {
        auto* spectrum = dynamic_cast<CProviderSpecAmplitude*>(l);
        std::vector<CMovableBand*>* bands = spectrum ? spectrum->GetBandList() : nullptr;
        if (!bands)
            return;
        for (CMovableBand* band : *bands) {
            // A band learns its owner here, when it is handed out, so bands rebuilt by Compute get
            // this window again on the next call.
            band->m_owner = this;
            items->push_back(band);
        }
    };
    auto addLabels = [items](IProviderLine* l) {
        auto* spectrum = dynamic_cast<IProviderSpecLine*>(l);
        if (MovableList* labels = spectrum ? spectrum->GetLabelList() : nullptr)
            items->insert(items->end(), labels->begin(), labels->end());
    };
    const int mode = GetViewType();
    switch (mode) {
    case kSpecViewAmplitude:
    case kSpecViewAmplitudePhase:
    case kSpecViewTrend:
        if (m_amplitudeLine && line == static_cast<IDataProvider*>(m_amplitudeLine)) {
            addBands(m_amplitudeLine);
            addLabels(m_amplitudeLine);
            return true;
        }
        if (mode == kSpecViewAmplitudePhase && m_phaseLine && line == static_cast<IDataProvider*>(m_phaseLine)) {
            addLabels(m_phaseLine);
            return true;
        }
        return false;
    case kSpecViewWaterfall:
    case kSpecViewStacked:
        for (IProviderLine* shown : m_shownLines) {
            if (shown && line == static_cast<IDataProvider*>(shown)) {
                addBands(shown);
                // Waterfall lines offer bands but no labels, which matches Compute: it rebuilds
                // labels for the stacked view and not for the waterfall.
                if (mode == kSpecViewStacked)
                    addLabels(shown);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

// Worker stages

bool GraphWnd_Spec::PrepareMode()
{
    if (!m_buffer)
        return false;
    SpecRecordState state;
    state.multipleRecords = m_buffer->HasMultipleRecords();
    CRecSpec* record = m_buffer->GetCurrentRecord();
    state.hasCurrent = record != nullptr;
    state.currentHasPhase = record && record->HasPhase();
    // A cell count of 0 counts as a single cell too.
    state.singleCell = m_buffer->GetCellCount() < 2;
    const int mode = GetViewType();
    // The view type asked for may not suit the records. The replacement is written back to the
    // parameters, so it outlasts this run.
    const int prepared = SpecPreparedViewType(mode, state);
    if (prepared != mode)
        GetParams()->ViewParams.ViewType = prepared;
    return true;
}

bool GraphWnd_Spec::Load()
{
    if (!m_buffer)
        return false;
    // The old pointers are dropped before anything can fail, so an early return never leaves lines
    // of an earlier load behind.
    m_amplitudeLine = nullptr;
    m_phaseLine = nullptr;
    m_trendProviders.clear();
    m_shownLines.clear();
    // A window without records is a valid empty window, not a failed stage.
    if (!m_buffer->HasLoadedRecords())
        return true;
    CProviderSpecAmplitude* amplitude = nullptr;
    switch (GetViewType()) {
    case kSpecViewAmplitude:
        if (!m_buffer->GetCurrentAmplitudeLine(amplitude))
            return false;
        m_amplitudeLine = amplitude;
        return true;
    case kSpecViewAmplitudePhase: {
        if (!m_buffer->GetCurrentAmplitudeLine(amplitude))
            return false;
        m_amplitudeLine = amplitude;
        CProviderSpecPhase* phase = nullptr;
        if (!m_buffer->ReloadShown() || !m_buffer->GetCurrentPhaseLine(phase))
            return false;
        m_phaseLine = phase;
        return true;
    }
    case kSpecViewTrend:
        if (!m_buffer->GetCurrentAmplitudeLine(amplitude))
            return false;
        m_amplitudeLine = amplitude;
        // Without a trend buffer the stage still succeeds, with the amplitude line and an empty
        // provider list.
        if (GetViewType() == kSpecViewTrend && m_buffer->GetTrendBuffer())
            return m_buffer->GetTrendBuffer()->GetShownProviders(m_trendProviders);
        return true;
    case kSpecViewWaterfall:
    case kSpecViewStacked: {
        std::vector<CProviderSpecAmplitude*> lines;
        // An empty list fails the stage, since these two modes have nothing to draw without lines.
        if (!m_buffer->GetAmplitudeLines(lines) || lines.empty())
            return false;
        m_shownLines.assign(lines.begin(), lines.end());
        return true;
    }
    default:
        return true;
    }
}

bool GraphWnd_Spec::Compute()
{
    if (!m_buffer)
        return false;
    // A line that is no amplitude spectrum counts as done, not as an error. Labels are rebuilt
    // only after the bands have succeeded.
    auto bandsAndLabels = [](IProviderLine* line, bool labels) {
        auto* spectrum = dynamic_cast<CProviderSpecAmplitude*>(line);
        if (!spectrum)
            return true;
        if (!spectrum->RebuildBands())
            return false;
        return !labels || spectrum->RebuildLabels();
    };
    switch (GetViewType()) {
    case kSpecViewAmplitude:
    case kSpecViewTrend:
        return !m_amplitudeLine || bandsAndLabels(m_amplitudeLine, true);
    case kSpecViewAmplitudePhase:
        if (m_amplitudeLine && !bandsAndLabels(m_amplitudeLine, true))
            return false;
        // The phase line gets labels but no bands; without a phase line the stage succeeds.
        if (auto* phase = dynamic_cast<IProviderSpecLine*>(m_phaseLine))
            return phase->RebuildLabels();
        return true;
    case kSpecViewWaterfall:
        // The results are not used here, so a line whose bands cannot be rebuilt does not stop the
        // remaining lines. The stacked case works the same way.
        for (IProviderLine* line : m_shownLines)
            bandsAndLabels(line, false);
        return true;
    case kSpecViewStacked:
        for (IProviderLine* line : m_shownLines)
            bandsAndLabels(line, true);
        return true;
    default:
        return true;
    }
}

bool GraphWnd_Spec::FrequencyRange(CScale& scale) const { return ShownXRange(scale); }

bool GraphWnd_Spec::TrendPaneStep()
{
    // The time range is fitted only while its flag is set; otherwise the existing range stays and
    // TrendTimeRange is not called.
    if (m_trendTimeScale.isAuto && !TrendTimeRange(m_trendTimeScale))
        return false;
    if (!UpdateTrendScales())
        return false;
    auto* trend = static_cast<CGraphStatic*>(GetTrendCanvas());
    m_trendCanvasLines.assign(m_trendProviders.begin(), m_trendProviders.end());
    // The list holds addresses of elements of m_trendScales, so it is built anew after
    // UpdateTrendScales. Resizing that vector later could leave these pointers dangling. Entry i
    // must belong to entry i of m_trendCanvasLines.
    m_trendCanvasScales.clear();
    for (CScale& scale : m_trendScales)
        m_trendCanvasScales.push_back(&scale);
    trend->m_trends = &m_trendCanvasLines;
    trend->m_yScales = &m_trendCanvasScales;
    trend->m_xScale = &m_trendTimeScale;
    trend->m_view = GetGraphView();
    trend->m_dataObject = &m_trendCursor;
    trend->SetEmpty(false);
    PlaceTrendCursor();
    return true;
}

bool GraphWnd_Spec::CalcScales() { return m_buffer && CalcModeScales(false, true); }

void GraphWnd_Spec::Finish()
{
    // There may be no waterfall canvas; the cast keeps a null pointer null, so the test covers
    // that case.
    if (auto* waterfall = static_cast<CGraphSpecWaterfall*>(GetWaterfallCanvas()))
        waterfall->RedrawExtra();
}

// Operations of the user-interface thread

void GraphWnd_Spec::Reload(bool full)
{
    Cancel();
    if (!m_buffer)
        return;
    if (full) {
        // A full reload drops the borrowed line pointers before the record vectors they came from
        // are deleted.
        m_amplitudeLine = nullptr;
        m_phaseLine = nullptr;
        m_shownLines.clear();
        m_trendProviders.clear();
        m_trendCanvasLines.clear();
        m_buffer->DeleteRecVectors();
        m_buffer->CreateRecVectors();
    }
    if (GetCursorBar().IsCreated())
        GetCursorBar().RemoveAllItems();
    m_bandLegend.reset();
    CreateCanvases();
    // A full reload fits these scales again, while a partial one clears the flags and so keeps the
    // present ranges, including those the user set. Depth and trend time are fitted again in both
    // cases.
    for (CScale* scale : {&m_orderScale, &m_amplitudeScale, &m_phaseScale})
        scale->isAuto = full ? 1 : 0;
    for (CScale& scale : m_trendScales)
        scale.isAuto = full ? 1 : 0;
    m_depthScale.isAuto = 1;
    m_trendTimeScale.isAuto = 1;
    if (HasFocusInside())
        FocusFirstCanvas();
    if (IsEnabled())
        Request(2);
}

bool GraphWnd_Spec::ApplyViewType(int mode)
{
    Cancel();
    if (!m_buffer)
        return false;
    mode = SpecStoredViewType(mode);
    GetParams()->ViewParams.ViewType = mode;
    // On false the new mode is already stored in the parameters, but canvases and scales are
    // unchanged and no worker run is requested.
    if (!FollowCursorBar(m_cursor.GetType()))
        return false;
    m_bandLegend.reset();
    CreateCanvases();
    Update(1);
    // The flags can only switch fitting on: a scale without its flag keeps both its range and its
    // present automatic state.
    const SpecAutoScales flags =
        SpecApplyViewTypeFlags(mode, GetParams()->ViewParams.ScaleType, m_buffer->IsAutoScale());
    if (flags.amplitude)
        m_amplitudeScale.isAuto = 1;
    if (flags.phase)
        m_phaseScale.isAuto = 1;
    if (flags.depth)
        m_depthScale.isAuto = 1;
    if (flags.trendTime)
        m_trendTimeScale.isAuto = 1;
    if (flags.trendValues)
        MarkTrendScalesAuto();
    if (flags.freeTrendData)
        m_buffer->FreeTrendData();
    FocusModeCanvas(false);
    if (IsEnabled())
        Request(2);
    return true;
}

void GraphWnd_Spec::SetGraphType(int type)
{
    // Choosing the type already shown returns early, so it neither rebuilds the canvases nor
    // starts the worker.
    if (!m_buffer || type == GetViewType())
        return;
    ApplyViewType(type);
}

void GraphWnd_Spec::AutoScale()
{
    if (!m_buffer)
        return;
    // The scale type is stored even when the mode has nothing to fit and the method returns below.
    GetParams()->ViewParams.ScaleType = 1;
    const SpecAutoScales flags = SpecAutoScaleFlags(GetViewType());
    if (flags == SpecAutoScales())
        return;
    if (flags.frequency)
        m_orderScale.isAuto = 1;
    if (flags.amplitude)
        m_amplitudeScale.isAuto = 1;
    if (flags.phase)
        m_phaseScale.isAuto = 1;
    if (flags.trendTime)
        m_trendTimeScale.isAuto = 1;
    if (flags.trendValues)
        MarkTrendScalesAuto();
    // Depth has no test of its own: it is fitted again whenever the mode has at least one flag.
    // Stage 3 then fits the scales without loading the lines again.
    m_depthScale.isAuto = 1;
    if (IsEnabled())
        Request(3);
}

void GraphWnd_Spec::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    if (!m_buffer)
        return;
    // This gathers the same record facts as PrepareMode. Keep the two in step, or the list could
    // offer a type that PrepareMode then replaces.
    SpecRecordState state;
    state.multipleRecords = m_buffer->HasMultipleRecords();
    CRecSpec* record = m_buffer->GetCurrentRecord();
    state.hasCurrent = record != nullptr;
    state.currentHasPhase = record && record->HasPhase();
    state.singleCell = m_buffer->GetCellCount() < 2;
    for (const GraphRibbonEntry& entry : SpecGraphTypeList(state))
        entries.push_back(entry);
}
