/*
 * Shows amplitude, phase and speed lines in one of five modes: stacked trend canvases over time,
 * stacked canvases against speed, or a single polar canvas. Canvases are made for the current mode
 * first; the worker's stages then collect the lines from the buffer, fit the scales still marked
 * automatic, bind lines and scales to the canvases and draw frames and data. Canvases, legend and
 * cursor bar all work from the same collected line lists, so a new mode needs new canvases as well
 * as a new load. The curve faces wrapped around the lines are shared by the worker and the
 * user-interface thread and are guarded by a mutex.
 */
#include "graph_windows/GraphWndAPS.h"

#include "lines/CanvasLines.h"
#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/NumberText.h"
#include "graph/CurveColors.h"
#include "graph/DrawPrimitives.h"
#include "graph/GraphLayout.h"
#include "graph/MovableOverlays.h"
#include "graph/PolarCanvas.h"
#include "graph/SpeedCanvas.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/SpeedDomainRules.h"
#include "graph_windows/TimeWndRules.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <cfloat>

namespace {

// n rows of equal height over the full width, top to bottom.
std::vector<QRect> SplitRows(const QRect& area, int n)
{
    std::vector<QRect> rows;
    // The empty list matters to DrawTo, which also splits the area for the canvas kind that the
    // mode does not use and expects zero rows for zero canvases.
    if (n <= 0)
        return rows;
    for (int i = 0; i < n; ++i) {
        // Both edges come from the full height rather than from a rounded row height, so rows meet
        // without gaps and the last one ends at the area's bottom. A height of 100 in 3 rows gives
        // offsets 0, 33 and 66 with heights 33, 33 and 34.
        const int top = area.top() + area.height() * i / n;
        const int bottom = area.top() + area.height() * (i + 1) / n;
        rows.emplace_back(area.left(), top, area.width(), bottom - top);
    }
    return rows;
}

} // namespace

GraphWnd_APS::GraphWnd_APS(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CSpeedDomainWnd(params, db, parent, ownsParams)
{
}

GraphWnd_APS::~GraphWnd_APS()
{
    StopWorker();
    // The bar's items read the curve faces, which go with this object.
    GetCursorBar().RemoveAllItems();
    // Called here because a virtual call from a base destructor no longer reaches this class's
    // override, and the canvas lists are gone by then.
    DestroyCanvases();
}

// Nothing is cached: the mode is worked out on every call from the parameters and the user's
// setting. It can therefore differ from the mode the existing canvases were made for, which is why
// CalcScales compares canvas counts before it indexes them.
int GraphWnd_APS::GetViewType() const { return APSViewType(GetParams(), GetUserSettings().APSViewType); }

bool GraphWnd_APS::HasLabels()
{
    const int mode = GetViewType();
    return GetBuffer() && mode >= 1 && mode <= 5;
}

// Lines

CNTrendProvider_Combined* GraphWnd_APS::CurrentAmplitudePair()
{
    // m_ampPairs is filled by Load in the two modes against speed only, so over time and in the
    // polar mode the answer is null. Entries that are null or not a combined pair are passed over.
    for (INTrendProvider* line : m_ampPairs) {
        auto* pair = dynamic_cast<CNTrendProvider_Combined*>(line);
        auto* generator = pair ? dynamic_cast<CINTrendGen_StaticDC*>(pair->GetGenerator()) : nullptr;
        if (generator && generator->IsCurrent())
            return pair;
    }
    return nullptr;
}

IProviderPolar* GraphWnd_APS::CurrentPolarPair()
{
    for (IProviderPolar* polar : m_polarPairs) {
        auto* line = dynamic_cast<INTrendProvider*>(polar);
        auto* generator = line ? dynamic_cast<CINTrendGen_StaticDC*>(line->GetGenerator()) : nullptr;
        if (generator && generator->IsCurrent())
            return polar;
    }
    return nullptr;
}

INTrendProvider* GraphWnd_APS::CurrentActiveLine()
{
    if (!GetBuffer())
        return nullptr;
    // Asks the buffer's generators and not the window's line lists, so the answer does not depend
    // on the mode. The first current generator decides, even when it has no active line, so
    // callers have to expect null.
    for (int i = 0; i < GetBuffer()->GetGeneratorCount(); ++i) {
        CINTrendGen_StaticDC* generator = GetBuffer()->GetGenerator(i);
        if (generator->IsCurrent())
            return generator->GetActiveLine();
    }
    return nullptr;
}

CSpeedCanvasCurve* GraphWnd_APS::CurveOf(INTrendProvider* line)
{
    if (!line)
        return nullptr;
    // The lock is needed because CalcScales asks for faces on the worker while RebuildCursorBar
    // asks on the user-interface thread. A face is made at the first request and owned by the map;
    // the pointer handed out stays good when further lines are added, since the map holds only the
    // owning pointer.
    std::lock_guard<std::mutex> lock(m_facesMutex);
    std::unique_ptr<CSpeedCanvasCurve>& face = m_curves[line];
    if (!face)
        face = std::make_unique<CSpeedCanvasCurve>(line);
    return face.get();
}

CPolarCanvasLine* GraphWnd_APS::PolarLineOf(IProviderPolar* line)
{
    if (!line)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_facesMutex);
    std::unique_ptr<CPolarCanvasLine>& face = m_polarLines[line];
    if (!face)
        face = std::make_unique<CPolarCanvasLine>(line);
    return face.get();
}

// Canvases

bool GraphWnd_APS::IsPolarCanvas(IGraph* canvas) const
{
    return canvas && std::find(m_polarCanvases.begin(), m_polarCanvases.end(), canvas) != m_polarCanvases.end();
}

bool GraphWnd_APS::IsTrendCanvas(IGraph* canvas) const
{
    return canvas && std::find(m_trendCanvases.begin(), m_trendCanvases.end(), canvas) != m_trendCanvases.end();
}

IGraph* GraphWnd_APS::GetActiveCanvas()
{
    INTrendProvider* active = CurrentActiveLine();
    if (!active)
        return nullptr;
    // Curves are matched by the address of their line, so the active line is converted to the same
    // base type before the comparison. Only trend canvases are searched; the polar mode gives
    // null.
    for (CGraphNStatic* canvas : m_trendCanvases) {
        for (ISpeedCurve* curve : canvas->Curves()) {
            if (curve && curve->GetPolarData() == static_cast<IProviderPolarData*>(active))
                return canvas;
        }
    }
    return nullptr;
}

void GraphWnd_APS::DestroyCanvases()
{
    // Nothing may reach a canvas or overlay of the old set.
    Context().Clear();
    // The widgets go before the canvases they were made for, so that none is left referring to a
    // canvas already disposed of.
    DisposeCanvasViews();
    for (CGraphNStatic* canvas : m_trendCanvases)
        DisposeCanvas(canvas);
    m_trendCanvases.clear();
    for (CGraphPolar* canvas : m_polarCanvases)
        DisposeCanvas(canvas);
    m_polarCanvases.clear();
}

void GraphWnd_APS::AddTrendCanvas(int id, const QRect& pane)
{
    auto* canvas = new CGraphNStatic(this, id);
    // The order of this list is the order of the rows from top to bottom, and CalcScales relies on
    // it: index 0 gets amplitude, 1 phase and 2 speed.
    m_trendCanvases.push_back(canvas);
    AddCanvasView(canvas, pane);
}

void GraphWnd_APS::AddPolarCanvas(int id, const QRect& pane)
{
    auto* canvas = new CGraphPolar(this, id);
    m_polarCanvases.push_back(canvas);
    AddCanvasView(canvas, pane);
}

// Starts from nothing each time, so it can be called again after a mode change. The old canvases
// are gone even when it returns false for lack of a buffer. The number of ids for the mode decides
// the number of rows.
bool GraphWnd_APS::CreateCanvases()
{
    DestroyCanvases();
    if (!GetBuffer())
        return false;
    const QRect area = GetCanvasArea();
    const int mode = GetViewType();
    const std::vector<int> ids = APSCanvasIds(mode);
    const std::vector<QRect> rows = SplitRows(area, int(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        if (mode == kAPSModePolar)
            AddPolarCanvas(ids[i], rows[i]);
        else
            AddTrendCanvas(ids[i], rows[i]);
    }
    return true;
}

void GraphWnd_APS::LayoutCanvases()
{
    const QRect area = GetCanvasArea();
    // Rows are counted from the existing views and not from the mode, so a resize only moves what
    // is there and never makes or removes a canvas.
    const std::vector<QRect> rows = SplitRows(area, int(CanvasViews().size()));
    for (size_t i = 0; i < CanvasViews().size(); ++i)
        CanvasViews()[i]->setGeometry(rows[i]);
}

void GraphWnd_APS::FocusFirstCanvas()
{
    // Only a window that holds the focus passes it on (see the orbit window).
    if (!HasFocusInside())
        return;
    // The polar mode has no trend canvas, so there the focus stays where it is.
    if (!m_trendCanvases.empty() && !CanvasViews().empty())
        CanvasViews().front()->setFocus(Qt::OtherFocusReason);
}

void GraphWnd_APS::OnSize()
{
    if (!GetBuffer())
        return;
    // The worker is cancelled before the panes change size, so that it does not go on with a
    // drawing meant for the old size. Stage 4 is requested only once the window is enabled; before
    // that the first load draws everything anyway.
    Cancel();
    LayoutCanvases();
    if (IsEnabled())
        Request(4);
}

// Worker stages

void GraphWnd_APS::Update(int now)
{
    // A non-zero now paints the widgets at once, inside this call, and returns. With zero this
    // loop has no effect and the canvases are only invalidated below.
    for (QWidget* view : CanvasViews()) {
        if (now)
            view->repaint();
    }
    if (now)
        return;
    for (CGraphNStatic* canvas : m_trendCanvases)
        canvas->Invalidate();
    for (CGraphPolar* canvas : m_polarCanvases)
        canvas->Invalidate();
}

// An empty buffer changes the view type in the window's parameters, not just a local value. The
// first load calls this before it creates the canvases, so they are made after the change.
bool GraphWnd_APS::PrepareMode()
{
    if (GetBuffer() && !GetBuffer()->HasData() && GetParams())
        GetParams()->ViewParams.ViewType = kAPSModeAmpSpeed;
    return true;
}

bool GraphWnd_APS::Load()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    PostClearCursorBar();
    // No data counts as success: CalcScales still runs, marks the canvases empty and stops before
    // it needs any line.
    if (!buffer->HasData())
        return true;
    m_ampLines.clear();
    m_phaseLines.clear();
    m_speedLines.clear();
    m_ampPairs.clear();
    m_phasePairs.clear();
    m_polarPairs.clear();
    // Over time the three lists run in parallel: index k in the amplitude, phase and speed lists
    // is taken as the same cell by RebuildCursorBar. Against speed, amplitude and phase pairs must
    // match in number, which CalcScales checks.
    switch (GetViewType()) {
    case kAPSModeAmpPhsSpdTime:
    case kAPSModeAmpPhsTime:
        buffer->CollectAmplitudeLines(m_ampLines);
        buffer->CollectPhaseLines(m_phaseLines);
        buffer->CollectSpeedLines(m_speedLines);
        EnsureActiveLine(&m_ampLines, &m_phaseLines, &m_speedLines);
        return true;
    case kAPSModeAmpPhsSpeed:
        buffer->CollectSpeedAmpLines(m_ampPairs);
        buffer->CollectSpeedPhaseLines(m_phasePairs);
        EnsureActiveLine(&m_ampPairs, &m_phasePairs);
        return true;
    case kAPSModeAmpSpeed:
        buffer->CollectSpeedAmpLines(m_ampPairs);
        EnsureActiveLine(&m_ampPairs);
        return true;
    case kAPSModePolar: {
        buffer->CollectAmpPhasePolars(m_polarPairs);
        // No canvas draws these in the polar mode; they supply the speed value of the cursor bar,
        // because a polar pair holds only amplitude and phase.
        buffer->CollectSpeedLines(m_speedLines);
        std::vector<INTrendProvider*> pairs;
        for (IProviderPolar* polar : m_polarPairs)
            pairs.push_back(dynamic_cast<INTrendProvider*>(polar));
        EnsureActiveLine(&pairs);
        return true;
    }
    default:
        return false;
    }
}

// Widens scale to cover the x or y ranges of all lines: 2 to 5 and 3 to 9 give 2 to 9. A null
// entry ends the search and sets hadNull, and the callers that fit values then use 0 to 1. When no
// line has a usable range, scale keeps the limits the caller put in, so callers preset them. The
// isAuto flag is left to the caller.
void GraphWnd_APS::FitUnion(const std::vector<INTrendProvider*>& lines, bool y, CScale& scale, bool& hadNull)
{
    hadNull = false;
    bool any = false;
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
    for (INTrendProvider* line : lines) {
        if (!line) {
            hadNull = true;
            break;
        }
        CScale range;
        if (!(y ? line->GetRangeY(range) : line->GetRangeX(range)))
            continue;
        // Reversed limits or limits at the ends of the double range mean that the line has no real
        // extent; a single one of them would stretch the union beyond use.
        if (range.min > range.max || range.min <= -DBL_MAX || range.max >= DBL_MAX)
            continue;
        lo = std::min(lo, range.min);
        hi = std::max(hi, range.max);
        any = true;
    }
    if (any) {
        scale.min = lo;
        scale.max = hi;
    }
}

// Fits once and then clears isAuto, so later passes of CalcScales keep the limits until something
// marks the scale automatic again.
void GraphWnd_APS::FitTimeScale()
{
    CScale& time = GetTimeScale();
    if (!time.isAuto)
        return;
    const int mode = GetViewType();
    bool hadNull = false;
    FitUnion(mode == kAPSModeAmpPhsSpdTime || mode == kAPSModeAmpPhsTime ? m_ampLines : m_ampPairs, false, time,
             hadNull);
    time.isAuto = 0;
}

// The single horizontal speed scale shared by the canvases against speed, taken from the x range
// of the amplitude pairs. Not to be confused with FitSpeedScales, which fits the vertical scales
// of the speed canvas over time.
void GraphWnd_APS::FitSpeedScale()
{
    if (!m_speedScale.isAuto)
        return;
    bool hadNull = false;
    FitUnion(m_ampPairs, false, m_speedScale, hadNull);
    m_speedScale.isAuto = 0;
}

// Gives 0 to the user's fixed top when that setting is on and applies to the current cell;
// otherwise returns false and leaves scale alone. Only FitAmplitudeScales asks for it, so the
// modes against speed always fit to the data.
bool GraphWnd_APS::FixedAmplitudeRange(CScale& scale)
{
    CDataCell* cell = GetCurrentCell();
    if (!GetUserSettings().FixScaleYEnable || !GetBuffer() || !GetBuffer()->HasData() || !cell)
        return false;
    UnitDesc shown;
    GetBuffer()->GetAmplitudeUnit(shown, false);
    UnitDesc cellUnit;
    cell->GetUnit(cellUnit, 0);
    UnitDesc userUnit;
    GetUserDisplayUnit(&cellUnit, cell, userUnit);
    double top = 0.0;
    if (!FixedYRange(GetUserSettings(), shown, userUnit, cell->IsEnvelope(), top))
        return false;
    scale = CScale(0.0, top, 0);
    return true;
}

// The scale is looked up by the unit of the first line. A fixed range of the user wins over the
// data; a null line in the list gives 0 to 1. Setting the unit to manual afterwards is what keeps
// this range on the next pass.
void GraphWnd_APS::FitAmplitudeScales()
{
    if (m_ampLines.empty() || !m_ampLines.front())
        return;
    const UnitDesc unit = m_ampLines.front()->GetUnit();
    if (!m_ampScales.IsAuto(unit))
        return;
    CScale range(0.0, 1.0, 0);
    if (!FixedAmplitudeRange(range)) {
        bool hadNull = false;
        CScale data(0.0, 1.0, 0);
        FitUnion(m_ampLines, true, data, hadNull);
        range = hadNull ? CScale(0.0, 1.0, 0) : FitValueRange(data.min, data.max, true);
    }
    m_ampScales.SetScale(unit, range);
    m_ampScales.SetManual(unit);
}

// Used for amplitude alone against speed. It is not interchangeable with the similar fit in
// CalcScales for amplitude and phase against speed, which passes false as the last argument of
// FitValueRange.
void GraphWnd_APS::FitPairAmplitudeScales()
{
    if (m_ampPairs.empty() || !m_ampPairs.front())
        return;
    const UnitDesc unit = m_ampPairs.front()->GetUnit();
    if (!m_ampScales.IsAuto(unit))
        return;
    bool hadNull = false;
    CScale data(0.0, 1.0, 0);
    FitUnion(m_ampPairs, true, data, hadNull);
    m_ampScales.SetScale(unit, hadNull ? CScale(0.0, 1.0, 0) : FitValueRange(data.min, data.max, true));
    m_ampScales.SetManual(unit);
}

void GraphWnd_APS::FitPhaseScales()
{
    if (m_phaseLines.empty() || !m_phaseLines.front())
        return;
    const UnitDesc unit = m_phaseLines.front()->GetUnit();
    CScale range(0.0, 360.0, 0);
    // The limits follow from the buffer's phase type and not from the values. When no range can be
    // given, the unit stays automatic and the next pass tries again.
    if (!m_phaseScales.IsAuto(unit) || !FitPhaseRange(GetBuffer()->GetPhaseType(), range))
        return;
    m_phaseScales.SetScale(unit, range);
    m_phaseScales.SetManual(unit);
}

void GraphWnd_APS::FitSpeedScales()
{
    if (m_speedLines.empty() || !m_speedLines.front())
        return;
    const UnitDesc unit = m_speedLines.front()->GetUnit();
    if (!m_speedScales.IsAuto(unit))
        return;
    bool hadNull = false;
    CScale data(0.0, 1.0, 0);
    FitUnion(m_speedLines, true, data, hadNull);
    m_speedScales.SetScale(unit, hadNull ? CScale(0.0, 1.0, 0) : FitValueRange(data.min, data.max, false));
    m_speedScales.SetManual(unit);
}

void GraphWnd_APS::BindTrendCanvas(CGraphNStatic* canvas, const std::vector<INTrendProvider*>& lines,
                                   CScale* xScale, CNUnitScales* yScales, CScale* thirdScale)
{
    // Clearing first makes the binding repeatable: CalcScales runs again on the same canvases, and
    // without this every pass would add the lines once more. The scales are handed over as
    // pointers to the window's own objects, so they have to outlive the canvases. The third scale
    // is null over time and the time range against speed.
    canvas->ClearProviders();
    for (INTrendProvider* line : lines) {
        if (line)
            canvas->AddProvider(CurveOf(line));
    }
    canvas->SetScales(xScale, yScales, thirdScale);
}

bool GraphWnd_APS::CalcScales()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    const bool hasData = buffer->HasData();
    // Done before the cancel and data checks, so that even a canvas without data has its cancel
    // flag and its empty mark when the frames are drawn.
    for (CGraphNStatic* canvas : m_trendCanvases) {
        canvas->SetCancelFlag(GetCancelFlag());
        canvas->SetEmpty(!hasData);
        canvas->m_markers = GetUserSettings().DisplayMeasAlarm;
    }
    for (CGraphPolar* canvas : m_polarCanvases) {
        canvas->SetCancelFlag(GetCancelFlag());
        canvas->SetEmpty(!hasData);
    }
    if (IsCancelled())
        return false;
    if (!hasData)
        return true;
    // The lines, units or mode may have changed since the legend was made.
    if (m_legend)
        BuildLegend();
    const int mode = GetViewType();
    for (CGraphNStatic* canvas : m_trendCanvases) {
        canvas->m_view = GetGraphView();
        canvas->m_cursor = &GetCursor();
    }
    for (CGraphPolar* canvas : m_polarCanvases) {
        canvas->m_view = GetGraphView();
        canvas->m_cursor = &GetCursor();
    }
    CScale& time = GetTimeScale();
    switch (mode) {
    case kAPSModeAmpPhsSpdTime:
        // The canvases may stem from another mode than the one just read; the count check keeps
        // the indexes below within the list.
        if (m_trendCanvases.size() != 3)
            return false;
        FitTimeScale();
        FitAmplitudeScales();
        FitPhaseScales();
        FitSpeedScales();
        BindTrendCanvas(m_trendCanvases[0], m_ampLines, &time, &m_ampScales, nullptr);
        BindTrendCanvas(m_trendCanvases[1], m_phaseLines, &time, &m_phaseScales, nullptr);
        BindTrendCanvas(m_trendCanvases[2], m_speedLines, &time, &m_speedScales, nullptr);
        return true;
    case kAPSModeAmpPhsTime:
        if (m_trendCanvases.size() != 2)
            return false;
        FitTimeScale();
        FitAmplitudeScales();
        FitPhaseScales();
        BindTrendCanvas(m_trendCanvases[0], m_ampLines, &time, &m_ampScales, nullptr);
        BindTrendCanvas(m_trendCanvases[1], m_phaseLines, &time, &m_phaseScales, nullptr);
        return true;
    case kAPSModeAmpPhsSpeed: {
        if (m_trendCanvases.size() != 2)
            return false;
        if (!m_ampPairs.empty() && m_ampPairs.front()) {
            const UnitDesc unit = m_ampPairs.front()->GetUnit();
            if (m_ampScales.IsAuto(unit)) {
                bool hadNull = false;
                CScale data(0.0, 1.0, 0);
                FitUnion(m_ampPairs, true, data, hadNull);
                m_ampScales.SetScale(unit, hadNull ? CScale(0.0, 1.0, 0) : FitValueRange(data.min, data.max, false));
                m_ampScales.SetManual(unit);
            }
        }
        if (!m_phasePairs.empty() && m_phasePairs.front()) {
            const UnitDesc unit = m_phasePairs.front()->GetUnit();
            CScale phase(0.0, 360.0, 0);
            if (m_phaseScales.IsAuto(unit) && FitPhaseRange(buffer->GetPhaseType(), phase)) {
                m_phaseScales.SetScale(unit, phase);
                m_phaseScales.SetManual(unit);
            }
        }
        FitSpeedScale();
        CNTrendProvider_Combined* current = CurrentAmplitudePair();
        if (!current)
            return false;
        // Against speed, time is the third dimension of a pair, so its range comes from the
        // current pair's z. The flag is cleared only when a range was found; otherwise the next
        // pass tries again.
        if (time.isAuto && current->GetRangeZ(time))
            time.isAuto = 0;
        // Cleared ahead of the size check, so that a mismatch between amplitude and phase pairs
        // leaves empty canvases instead of lines from the previous pass.
        for (CGraphNStatic* canvas : m_trendCanvases)
            canvas->ClearProviders();
        if (m_ampPairs.size() != m_phasePairs.size())
            return false;
        BindTrendCanvas(m_trendCanvases[0], m_ampPairs, &m_speedScale, &m_ampScales, &time);
        BindTrendCanvas(m_trendCanvases[1], m_phasePairs, &m_speedScale, &m_phaseScales, &time);
        return true;
    }
    case kAPSModeAmpSpeed: {
        if (m_trendCanvases.size() != 1)
            return false;
        CNTrendProvider_Combined* current = CurrentAmplitudePair();
        if (!current)
            return false;
        FitSpeedScale();
        FitPairAmplitudeScales();
        if (time.isAuto && current->GetRangeZ(time))
            time.isAuto = 0;
        BindTrendCanvas(m_trendCanvases[0], m_ampPairs, &m_speedScale, &m_ampScales, &time);
        return true;
    }
    case kAPSModePolar: {
        if (m_polarCanvases.size() != 1)
            return false;
        IProviderPolar* polar = CurrentPolarPair();
        auto* line = dynamic_cast<CNTrendProvider_Combined*>(polar);
        if (!polar || !line)
            return true;
        // One automatic scale is enough to refit x and y together, since CentreAndEqualise works
        // on both at once. The time range is replaced only when it is automatic itself, so a
        // chosen time range survives a refit of the axes.
        if (m_polarX.isAuto || m_polarY.isAuto || time.isAuto) {
            line->GetRangeX(m_polarX);
            line->GetRangeY(m_polarY);
            CentreAndEqualise(m_polarX, m_polarY);
            m_polarX.isAuto = 0;
            m_polarY.isAuto = 0;
            if (time.isAuto && line->GetRangeZ(time))
                time.isAuto = 0;
        }
        CGraphPolar* canvas = m_polarCanvases.front();
        canvas->m_line = PolarLineOf(polar);
        canvas->m_xScale = &m_polarX;
        canvas->m_yScale = &m_polarY;
        canvas->m_range = &time;
        return !IsCancelled();
    }
    default:
        return false;
    }
}

bool GraphWnd_APS::RenderFrames()
{
    bool ok = true;
    // The call stands before ok in the condition on purpose: the other way round, the first
    // failure would keep the remaining canvases from drawing their frames.
    for (CGraphNStatic* canvas : m_trendCanvases)
        ok = canvas->RenderFrame() && ok;
    for (CGraphPolar* canvas : m_polarCanvases)
        ok = canvas->RenderFrame() && ok;
    return ok;
}

bool GraphWnd_APS::RenderData()
{
    // Cancelling is tested before each canvas, so a stop takes effect between canvases, and those
    // not yet reached are not redrawn by this pass.
    for (CGraphNStatic* canvas : m_trendCanvases) {
        if (IsCancelled())
            return false;
        canvas->RedrawData();
    }
    for (CGraphPolar* canvas : m_polarCanvases) {
        if (IsCancelled())
            return false;
        canvas->RedrawData();
    }
    return true;
}

// Legend and overlays

bool GraphWnd_APS::BuildLegend()
{
    CBufferNTrendCells* buffer = GetBuffer();
    // With fewer than two generators there is nothing to tell apart, and false is returned without
    // touching an existing legend.
    if (!buffer || buffer->GetGeneratorCount() < 2)
        return false;
    CLegendGroup group;
    group.title = QStringLiteral("#Trend Legend");
    const int mode = GetViewType();
    // Rebuilt after every load (CalcScales), so a legend made in a speed
    // mode lists the cells once the window is back over time.
    if (mode == kAPSModeAmpPhsSpdTime || mode == kAPSModeAmpPhsTime) {
        CCurveColors palette;
        for (size_t i = 0; i < m_ampLines.size(); ++i) {
            // The colour follows the position in the list, not the number of entries made, so a
            // skipped null line does not shift the colours after it. RebuildCursorBar picks its
            // colour by the same index.
            if (m_ampLines[i])
                group.entries.push_back({m_ampLines[i]->GetName(), palette.GetColor(int(i))});
        }
    }
    if (!m_legend)
        m_legend = std::make_unique<CMovableLegend>();
    // Only the content is exchanged. The legend object itself stays, so pointers already handed
    // out by CollectMovables remain good.
    m_legend->m_group = group;
    return true;
}

bool GraphWnd_APS::CollectMovables(INTrendProvider* line, std::vector<IMovable*>& list)
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    const int mode = GetViewType();
    if (buffer->GetGeneratorCount() > 1 && line) {
        const bool overTime = mode == kAPSModeAmpPhsSpdTime || mode == kAPSModeAmpPhsTime;
        const bool againstSpeed = mode == kAPSModeAmpPhsSpeed || mode == kAPSModeAmpSpeed;
        const std::vector<INTrendProvider*>& amplitudes = overTime ? m_ampLines : m_ampPairs;
        // The legend belongs to amplitude lines only, so it appears on the amplitude canvas and
        // not again on those for phase and speed. The polar mode matches neither flag and gets
        // none.
        if ((overTime || againstSpeed) &&
            std::find(amplitudes.begin(), amplitudes.end(), line) != amplitudes.end()) {
            if (m_legend || BuildLegend())
                list.push_back(m_legend.get());
        }
    }
    if (mode >= 1 && mode <= 5 && line)
        AppendLineLabels(line, list);
    return true;
}

bool GraphWnd_APS::GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items)
{
    if (!items)
        return false;
    auto* trend = dynamic_cast<INTrendProvider*>(line);
    // The polar canvas hands its own face of the line; its line is the
    // current polar pair.
    if (!trend && GetViewType() == kAPSModePolar)
        trend = dynamic_cast<INTrendProvider*>(CurrentPolarPair());
    return CollectMovables(trend, *items);
}

// Cursor bar

namespace {

// The line's value at time t: none when t lies outside the line's times.
bool ValueAtTime(INTrendProvider* line, double t, double& y)
{
    if (!line)
        return false;
    // A combined pair carries time as z, a plain line as x, so the range to test depends on the
    // kind of line. With times from 10 to 20, a cursor at 25 gives false and no value.
    CScale times;
    if (auto* pair = dynamic_cast<CNTrendProvider_Combined*>(line)) {
        if (!pair->GetRangeZ(times))
            return false;
    } else if (!line->GetRangeX(times)) {
        return false;
    }
    if (t < std::min(times.min, times.max) || t > std::max(times.min, times.max))
        return false;
    double x = 0.0;
    return line->FindNearestPoint(t, &x, &y);
}

} // namespace

// Collects the lines of the current cell by mode, in the order amplitude, phase, speed, and then
// adds an item with its value at the cursor time for each. Does nothing unless BeginCursorBarItems
// asks for items.
void GraphWnd_APS::RebuildCursorBar()
{
    if (!BeginCursorBarItems())
        return;
    CBufferNTrendCells* buffer = GetBuffer();
    const double t = GetCursor().GetX();
    CCursorbar& bar = GetCursorBar();
    AddCursorDateItem();

    struct Item
    {
        INTrendProvider* line;
        QString label;
    };
    std::vector<Item> items;
    bool coloured = false;
    int colourIndex = 0;
    const QString amplitude = GraphWndText("Common", "Amplitude", "Amplitude") + QLatin1Char(':');
    const QString phase = GraphWndText("Common", "Phase", "Phase") + QLatin1Char(':');
    const QString speed = GraphWndText("DataType", "Speed", "Speed") + QLatin1Char(':');
    const int mode = GetViewType();
    if (mode == kAPSModeAmpPhsSpdTime || mode == kAPSModeAmpPhsTime) {
        int i = -1;
        for (size_t k = 0; k < m_ampLines.size(); ++k) {
            auto* generator = m_ampLines[k] ? dynamic_cast<CINTrendGen_StaticDC*>(m_ampLines[k]->GetGenerator())
                                            : nullptr;
            if (generator && generator->IsCurrent()) {
                i = int(k);
                break;
            }
        }
        const size_t needed = mode == kAPSModeAmpPhsSpdTime ? 3 : 2;
        // The current cell's index must exist in the other lists too before it is used there. If
        // the second cell is current, index 1 is read from each list and also selects the colour.
        if (i >= 0 && size_t(i) < m_phaseLines.size() && (needed == 2 || size_t(i) < m_speedLines.size())) {
            items.push_back({m_ampLines[size_t(i)], amplitude});
            items.push_back({m_phaseLines[size_t(i)], phase});
            if (needed == 3)
                items.push_back({m_speedLines[size_t(i)], speed});
            coloured = buffer->GetGeneratorCount() > 1;
            colourIndex = i;
        }
    } else if (mode == kAPSModeAmpPhsSpeed) {
        if (m_ampPairs.size() == m_phasePairs.size() || m_ampPairs.size() == 1) {
            CNTrendProvider_Combined* ampPair = CurrentAmplitudePair();
            CNTrendProvider_Combined* phasePair = nullptr;
            for (INTrendProvider* line : m_phasePairs) {
                auto* pair = dynamic_cast<CNTrendProvider_Combined*>(line);
                auto* generator = pair ? dynamic_cast<CINTrendGen_StaticDC*>(pair->GetGenerator()) : nullptr;
                if (generator && generator->IsCurrent())
                    phasePair = pair;
            }
            if (ampPair && phasePair) {
                // A speed pair holds speed first and the measured value second, so the amplitude
                // pair supplies both amplitude and speed.
                items.push_back({ampPair->GetSecond(), amplitude});
                items.push_back({phasePair->GetSecond(), phase});
                items.push_back({ampPair->GetFirst(), speed});
            }
        }
    } else if (mode == kAPSModeAmpSpeed) {
        if (CNTrendProvider_Combined* ampPair = CurrentAmplitudePair()) {
            items.push_back({ampPair->GetSecond(), amplitude});
            items.push_back({ampPair->GetFirst(), speed});
        }
    } else if (mode == kAPSModePolar) {
        auto* polar = m_polarPairs.empty() ? nullptr : dynamic_cast<CNTrendProvider_Combined*>(m_polarPairs.front());
        if (polar && !m_speedLines.empty()) {
            // Polar pairs are ordered differently from speed pairs: amplitude is first and phase
            // second.
            items.push_back({polar->GetFirst(), amplitude});
            items.push_back({polar->GetSecond(), phase});
            items.push_back({m_speedLines.front(), speed});
        }
    }
    CCurveColors palette;
    const COLORREF colour = coloured ? palette.GetColor(colourIndex) : 0;
    for (const Item& item : items) {
        double y = 0.0;
        // The first line without a value ends the row: if phase has none at this time, amplitude
        // is shown and speed is left out as well.
        if (!ValueAtTime(item.line, t, y))
            break;
        // The bar item keeps using the curve face after this call, which is why the destructor
        // empties the bar before the faces go.
        bar.AddNTrendValY(&GetCursor(), CurveOf(item.line), colour, FormatNumber(y, 5), item.label,
                          item.line->GetUnitTextY());
    }
    if (QWidget* widget = GetCursorBarWidget())
        widget->update();
}

// Picture

bool GraphWnd_APS::DrawTo(QPainter* painter, const QRect& target, QString* caption)
{
    // Rows are split from the picture's area and not from the panes on screen, so the picture may
    // have any size. Both canvas kinds are laid over the whole area without overlapping, because
    // CreateCanvases fills only one of the two lists.
    return DrawWindowPicture(painter, target, caption, [this](QPainter* dc, const QRect& area) {
        const std::vector<QRect> trendRows = SplitRows(area, int(m_trendCanvases.size()));
        if (trendRows.size() != m_trendCanvases.size())
            return false;
        for (size_t i = 0; i < m_trendCanvases.size(); ++i)
            m_trendCanvases[i]->RenderTo(dc, ToPixelRect(trendRows[i]));
        const std::vector<QRect> polarRows = SplitRows(area, int(m_polarCanvases.size()));
        if (polarRows.size() != m_polarCanvases.size())
            return false;
        for (size_t i = 0; i < m_polarCanvases.size(); ++i)
            m_polarCanvases[i]->RenderTo(dc, ToPixelRect(polarRows[i]));
        return true;
    });
}
