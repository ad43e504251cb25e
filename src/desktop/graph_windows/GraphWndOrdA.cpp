/*
 * Drives the order-analysis window from its record buffer to its canvases. Operations on the
 * user-interface thread change the view mode or the automatic flags of the scales and then request
 * a stage. The worker stages fetch line pointers from the buffer, rebuild their labels and fit the
 * flagged scales. Canvases are given addresses of the window's scales and cursor, and the lines
 * come from the buffer, so pointers are dropped before the things they point to. Many methods do
 * nothing without a buffer, which exists only when the window got both parameters and a database.
 */
#include "graph_windows/GraphWndOrdA.h"

#include "lines/OrdARec.h"
#include "graph/Canvas.h"
#include "graph/GraphLayout.h"
#include "graph/OrdACanvas.h"
#include "graph/StaticCanvas.h"
#include "graph/WaterfallCanvas.h"
#include "graph_windows/GraphMenu.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>

GraphWnd_OrdA::GraphWnd_OrdA(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWndDyn(params, db, parent, ownsParams)
{
    if (params && db) {
        // The buffer gets the worker's cancel flag and the address of the order cursor. The base
        // class receives only a raw pointer, while this class keeps ownership.
        m_buffer = std::make_unique<CBuffer_OrdA>(db, params, GetCancelFlag(), &m_cursor);
        SetRecordBuffer(m_buffer.get());
    }
    m_cursor.m_owner = this;
    m_trendCursor.m_owner = this;
}

GraphWnd_OrdA::~GraphWnd_OrdA()
{
    // The order matters. The worker stops first because its stages use the lines and the buffer,
    // then the canvases go, then the line pointers. The base class forgets the buffer before it is
    // destroyed, since its own destructor runs later.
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
    // A setting outside 1 to 6 falls back to the amplitude view, so 0 or 7 never reaches the mode
    // switches as a default.
    return v >= 1 && v <= 6 ? v : kDynViewAmplitude;
}

void GraphWnd_OrdA::UpdateCaption() { SetCaption(GetRecordCaption()); }

QString GraphWnd_OrdA::GetRecordCaption() const { return m_buffer ? m_buffer->GetTitleText() : QString(); }

bool GraphWnd_OrdA::SaveChanges() { return m_buffer && m_buffer->SaveViewToCell(); }

bool GraphWnd_OrdA::IsStackedView()
{
    return m_buffer && IsStackedAllowed() && GetViewType() == kDynViewStacked;
}

bool GraphWnd_OrdA::HasData() { return m_buffer && m_buffer->HasRecords(); }

// Lines and canvases

IGraph* GraphWnd_OrdA::NewLineCanvas(int type) { return new CGraphOrdA(this, type); }

IGraph* GraphWnd_OrdA::NewWaterfallCanvas() { return new CGraphOrdAWaterfall(this); }

bool GraphWnd_OrdA::FillStackedLines()
{
    std::vector<IProviderOrdALine*> lines;
    // The shown list is reloaded before the lines are fetched from it. If either step fails,
    // m_shownLines keeps its earlier content. Call this only while the buffer exists.
    if (!m_buffer->ReloadShown() || !m_buffer->GetAmplitudeLines(lines))
        return false;
    m_shownLines.assign(lines.begin(), lines.end());
    return true;
}

void GraphWnd_OrdA::BindLineCanvas(IGraph* canvas, IProviderLine* line, CScale& yScale)
{
    // The cast is unchecked and relies on NewLineCanvas, which creates canvases of exactly this
    // type. The line is cast with a check, so one of another type reaches the canvas as null.
    auto* orders = static_cast<CGraphOrdA*>(canvas);
    orders->SetLine(dynamic_cast<IProviderOrdALine*>(line), GetGraphView());
    // Every line canvas points to the same order scale, so the panes share one X range. The Y
    // scale is kept by address too, so yScale must outlive the canvas.
    orders->m_xScale = &m_orderScale;
    orders->m_yScale = &yScale;
    orders->m_dataObject = &m_cursor;
    orders->SetEmpty(false);
}

void GraphWnd_OrdA::BindWaterfallCanvas(IGraph* canvas)
{
    BindWaterfall(static_cast<CGraphOrdAWaterfall*>(canvas), &m_cursor);
}

// Worker stages

bool GraphWnd_OrdA::PrepareMode()
{
    if (!m_buffer)
        return false;
    const int mode = GetViewType();
    // Waterfall and stacked views need more than one record. With a single record the stored mode
    // itself changes to amplitude, so code that reads the mode afterwards sees the fallback.
    if ((mode == kDynViewWaterfall || mode == kDynViewStacked) && !m_buffer->HasMultipleRecords())
        GetParams()->ViewParams.ViewType = kDynViewAmplitude;
    return false;
}

bool GraphWnd_OrdA::Load()
{
    if (!m_buffer)
        return false;
    // The old pointers are cleared before ReloadShown, so a stage that ends early leaves null or
    // empty members and not lines from the previous load.
    m_amplitudeLine = nullptr;
    m_phaseLine = nullptr;
    m_shownLines.clear();
    m_trendProviders.clear();
    // Every fetch works on the buffer's shown list as it is now.
    const bool reloaded = m_buffer->ReloadShown();
    switch (GetViewType()) {
    case kDynViewAmplitude:
        m_amplitudeLine = m_buffer->GetCurrentAmplitudeLine();
        return true;
    case kDynViewAmplitudePhase:
        m_amplitudeLine = m_buffer->GetCurrentAmplitudeLine();
        // The phase line is fetched only after a successful reload. Otherwise it stays null, and
        // the stage still succeeds with the amplitude alone.
        if (reloaded)
            m_phaseLine = m_buffer->GetPhaseLine();
        return true;
    case kDynViewAmplitudeTrend:
        m_amplitudeLine = m_buffer->GetCurrentAmplitudeLine();
        return m_amplitudeLine && m_buffer->GetTrendProviders(m_trendProviders);
    case kDynViewWaterfall:
    case kDynViewStacked: {
        std::vector<IProviderOrdALine*> lines;
        // Unlike the amplitude views, these need the reloaded list and at least one line. An empty
        // result fails the stage and leaves m_shownLines empty.
        if (!reloaded || !m_buffer->GetAmplitudeLines(lines) || lines.empty())
            return false;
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
    // The checked cast yields null for a null line as well, so a missing phase or amplitude line
    // is skipped without a separate test.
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

bool GraphWnd_OrdA::CalcScales() { return m_buffer && CalcModeScales(true, false); }

void GraphWnd_OrdA::Finish()
{
    if (IGraph* waterfall = GetWaterfallCanvas())
        waterfall->RedrawData();
}

// Operations of the user-interface thread

void GraphWnd_OrdA::Reload(bool full)
{
    Cancel();
    if (!m_buffer)
        return;
    if (full) {
        // The line pointers came from the buffer's records, so they are cleared before the record
        // vectors are deleted and created again.
        m_amplitudeLine = nullptr;
        m_phaseLine = nullptr;
        m_shownLines.clear();
        m_trendProviders.clear();
        m_buffer->DeleteRecVectors();
        m_buffer->CreateRecVectors();
    }
    if (GetCursorBar().IsCreated())
        GetCursorBar().RemoveAllItems();
    CreateCanvases();
    // All scales go back to automatic here, also the ones the current mode does not show, so a
    // later mode change does not meet a range from the earlier data.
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
    // Under a fixed scale the amplitude and phase ranges are kept as they are. Choosing the mode
    // already shown returns earlier, so it does not reset a zoom.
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
    // The mode is stored before the canvases are created, because they follow the stored mode. A
    // value such as 9 is not stored, and the current view type stays.
    if (mode >= 1 && mode <= 6)
        GetParams()->ViewParams.ViewType = mode;
    if (!FollowCursorBar(m_cursor.GetType()))
        return false;
    CreateCanvases();
    Update(1);
    const bool fixed = IsFixedScale();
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
        // The fixed range concerns the amplitude only. Trend time and trend values are refitted
        // even when it applies, and the same goes for the depth axis of the waterfall.
        m_trendTimeScale.isAuto = 1;
        for (CScale& scale : m_trendScales)
            scale.isAuto = 1;
        break;
    case kDynViewWaterfall:
        if (!fixed)
            m_amplitudeScale.isAuto = 1;
        m_depthScale.isAuto = 1;
        break;
    default:
        break;
    }
    FocusModeCanvas(true);
    if (IsEnabled())
        Request(2);
    return true;
}

void GraphWnd_OrdA::AutoScale()
{
    if (!m_buffer)
        return;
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
        // An unknown mode leaves without requesting a stage. The scale type set above has changed
        // by then.
        return;
    }
    m_depthScale.isAuto = 1;
    // Starts at the scale stage, as the loaded lines stay valid and only their ranges have to be
    // fitted again.
    if (IsEnabled())
        Request(3);
}

void GraphWnd_OrdA::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    if (!m_buffer)
        return;
    entries.push_back(GraphTypeEntry("Amplitude", "Amplitude", kDynViewAmplitude, kCmdViewAmplitude));
    entries.push_back(
        GraphTypeEntry("AmplitudePhase", "Amplitude + Phase", kDynViewAmplitudePhase, kCmdViewAmplitudePhase));
    if (m_buffer->HasMultipleRecords()) {
        // The trend is offered only when the buffer has at most one vector. With 5 records and 2
        // vectors the list holds amplitude, amplitude with phase, stacked and waterfall; with 1
        // record it holds just the first two.
        if (m_buffer->GetVectorCount() <= 1)
            entries.push_back(
                GraphTypeEntry("AmplitudeTrend", "Amplitude + Trend", kDynViewAmplitudeTrend, kCmdViewAmplitudeTrend));
        entries.push_back(GraphTypeEntry("AmplitudeStacked", "Amplitude Stacked", kDynViewStacked, kCmdViewStacked));
        entries.push_back(GraphTypeEntry("Waterfall", "Waterfall", kDynViewWaterfall, kCmdViewWaterfall));
    }
}
