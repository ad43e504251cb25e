/*
 * Collects the lines of a buffer in a worker pass, fits one scale per unit and binds both to the
 * canvases, which then draw them. Load fills three line vectors, CalcScales fits the scales and
 * binds the lines, and the render stages come last; the cursor bar, the legend and the overlay
 * lookup read the same vectors. The view mode rules the layout: three canvases for the trends, one
 * when there are no values, and CalcScales refuses a canvas count that does not match it. One
 * index stands for the same cell in all three vectors.
 */
#include "graph_windows/GraphWndPShift.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/NumberText.h"
#include "graph/CurveColors.h"
#include "graph/GraphLayout.h"
#include "graph/MovableOverlays.h"
#include "graph/SpeedCanvas.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/PShiftRules.h"
#include "graph_windows/SpeedDomainRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

GraphWnd_PShift::GraphWnd_PShift(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CSpeedDomainWnd(params, db, parent, ownsParams)
{
}

GraphWnd_PShift::~GraphWnd_PShift()
{
    // The worker stages use the canvases and the line vectors, so the worker has to end before
    // either is taken down. Leaving this to the base destructor would be too late, as the members
    // of this class are gone by then.
    StopWorker();
    DestroyCanvases();
    m_legend.Release();
    m_phase.clear();
    m_ratio.clear();
    m_coherence.clear();
}

// Without a buffer the result is 0, which is neither the trends mode (1) nor the empty mode (2),
// so the tests against both fail.
int GraphWnd_PShift::GetViewType() const { return GetBuffer() ? PShiftViewType(GetParams() ? &GetParams()->ViewParams : nullptr) : 0; }

bool GraphWnd_PShift::HasLabels() { return GetBuffer() && GetViewType() == kPShiftModeTrends; }

void GraphWnd_PShift::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    // Cleared before the buffer test, so a window without a buffer gives an empty list and not the
    // caller's old entries.
    entries.clear();
    if (GetBuffer())
        PShiftModeList(entries);
}

// Canvases

void GraphWnd_PShift::DestroyCanvases()
{
    // The command context can hold a pointer to one of these canvases and has to forget it before
    // they are disposed of.
    ResetContext();
    DisposeCanvasViews();
    for (CGraphNStatic* canvas : m_canvases)
        DisposeCanvas(canvas);
    // The pointers are dead by now. An empty list also lets this run twice, for example from
    // CreateCanvases and later from the destructor.
    m_canvases.clear();
}

// Old canvases go first, so a missing buffer or an unknown mode returns false and leaves the
// window with none.
bool GraphWnd_PShift::CreateCanvases()
{
    DestroyCanvases();
    if (!GetBuffer())
        return false;
    const int mode = GetViewType();
    // The order of the ids fixes the index in m_canvases: CalcScales puts phase on 0, ratio on 1
    // and coherence on 2.
    std::vector<int> ids;
    if (mode == kPShiftModeTrends)
        ids = {kPShiftCanvasPhase, kPShiftCanvasRatio, kPShiftCanvasCoherence};
    else if (mode == kPShiftModeEmpty)
        ids = {kPShiftCanvasPhase};
    else
        return false;
    std::vector<QRect> rows;
    // If the area cannot be split, every canvas gets the whole of it, so that rows[i] exists for
    // each id in the loop below.
    if (!SplitRows(int(ids.size()), GetCanvasArea(), rows))
        rows.assign(ids.size(), GetCanvasArea());
    for (size_t i = 0; i < ids.size(); ++i) {
        auto* canvas = new CGraphNStatic(this, ids[i]);
        m_canvases.push_back(canvas);
        AddCanvasView(canvas, rows[i]);
    }
    return true;
}

void GraphWnd_PShift::LayoutCanvases()
{
    const int mode = GetViewType();
    if (mode == kPShiftModeTrends || mode == kPShiftModeEmpty)
        CSpeedDomainWnd::LayoutCanvases();
}

void GraphWnd_PShift::OnSize() { ResizeCanvasViews(); }

void GraphWnd_PShift::FocusFirstCanvas()
{
    // Only a window that holds the focus passes it on (see the orbit window).
    if (!HasFocusInside())
        return;
    if (!CanvasViews().empty())
        CanvasViews().front()->setFocus(Qt::OtherFocusReason);
}

bool GraphWnd_PShift::IsOwnCanvas(IGraph* canvas) const
{
    // Only addresses are compared and the canvas itself is not read, so a pointer can be tested
    // here before anything is cast or called on it.
    return canvas && std::find(m_canvases.begin(), m_canvases.end(), canvas) != m_canvases.end();
}

INTrendProvider* GraphWnd_PShift::CanvasLine(IGraph* canvas) const
{
    // This test is what makes the static_cast below valid, since the list holds nothing but
    // CGraphNStatic objects.
    if (!IsOwnCanvas(canvas))
        return nullptr;
    auto* face = dynamic_cast<CSpeedCurveFace*>(static_cast<CGraphNStatic*>(canvas)->GetActiveLine());
    return face ? face->Line() : nullptr;
}

IGraph* GraphWnd_PShift::CurrentCanvas()
{
    CINTrendGen_StaticDC* generator = CurrentGenerator(GetBuffer());
    INTrendProvider* active = generator ? generator->GetActiveLine() : nullptr;
    if (!active)
        return nullptr;
    // Canvases are searched in their row order, so the first one with an active line wins: phase
    // before ratio before coherence.
    for (CGraphNStatic* canvas : m_canvases) {
        for (ISpeedCurve* curve : canvas->Curves()) {
            auto* face = dynamic_cast<CSpeedCurveFace*>(curve);
            if (face && face->Line() && face->Line()->IsActive())
                return canvas;
        }
    }
    return nullptr;
}

// Worker stages

void GraphWnd_PShift::Update(int now) { UpdateCanvases(AllCanvases(), now); }

bool GraphWnd_PShift::PrepareMode()
{
    // Only the way into the empty mode is handled here. The way back, once values have arrived, is
    // taken by Load.
    if (GetBuffer() && !GetBuffer()->HasData()) {
        if (GraphView* view = GetGraphView())
            view->ViewType = kPShiftModeEmpty;
    }
    return false;
}

bool GraphWnd_PShift::Load()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    PostClearCursorBar();
    // No values is not a failed load: the result is true and CalcScales will mark the canvases as
    // empty.
    if (!buffer->HasData())
        return true;
    const int mode = GetViewType();
    if (mode == kPShiftModeEmpty) {
        // Values arrived after the graph opened empty: back to the three trends,
        // on the user-interface thread once this pass has ended.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call runs later from the event queue, so every condition is tested again:
                // the window may be closing, the mode may have changed or the values may be gone.
                // With this as the context object, Qt drops the call if the window is destroyed
                // first.
                if (!IsTornDown() && GetViewType() == kPShiftModeEmpty && GetBuffer() && GetBuffer()->HasData())
                    ApplyViewType(kPShiftModeTrends);
            },
            Qt::QueuedConnection);
        return false;
    }
    if (mode != kPShiftModeTrends)
        return false;
    // The members are replaced whole from these local lists, so a second load does not add the
    // same lines again.
    std::vector<INTrendProvider*> phase;
    std::vector<INTrendProvider*> ratio;
    std::vector<INTrendProvider*> coherence;
    buffer->CollectPhaseLines(phase);
    buffer->CollectAmplitudeLines(ratio);
    buffer->CollectDCALines(coherence);
    m_phase = phase;
    m_ratio = ratio;
    m_coherence = coherence;
    EnsureActiveLine(&m_phase, &m_coherence, nullptr);
    return true;
}

void GraphWnd_PShift::FitAll()
{
    // A fitted time range clears the flag, and later passes then keep the range until Reload or
    // AutoScale sets it again.
    if (GetTimeScale().isAuto && TimeRangeAll(m_phase, m_ratio, m_coherence, GetTimeScale()))
        GetTimeScale().isAuto = 0;
    // One row for each quantity: its lines, the scales to fill and the function that finds the
    // range. The three functions share a signature, so a single loop serves them all.
    struct Fit
    {
        const std::vector<INTrendProvider*>* lines;
        CNUnitScales* scales;
        bool (*range)(const std::vector<INTrendProvider*>&, CScale&);
    };
    const Fit fits[] = {
        {&m_phase, &m_phaseScales, &PhaseRange},
        {&m_ratio, &m_ratioScales, &RatioRange},
        {&m_coherence, &m_coherenceScales, &CoherenceRange},
    };
    for (const Fit& fit : fits) {
        if (fit.lines->empty() || !fit.lines->front())
            continue;
        // The unit of the first line stands for the whole list, and the fitted range is stored
        // under that unit only.
        const UnitDesc unit = fit.lines->front()->GetUnit();
        // A unit that is no longer automatic has been fitted before or set by the user, and its
        // range must survive this pass.
        if (!fit.scales->IsAuto(unit))
            continue;
        CScale range;
        // The coherence range is 0 to 1.75 even when no line gave one.
        if (!fit.range(*fit.lines, range) && fit.range != &CoherenceRange)
            continue;
        range.isAuto = 0;
        fit.scales->SetScale(unit, range);
        // Marks the unit as fitted. Without it each pass would fit again and overwrite a range the
        // user has zoomed; SetAllAuto opens the unit for one new fit.
        fit.scales->SetManual(unit);
    }
}

void GraphWnd_PShift::Bind(CGraphNStatic* canvas, const std::vector<INTrendProvider*>& lines, CNUnitScales* scales)
{
    // CalcScales runs again on the same canvases, so the old curves go first; otherwise two passes
    // over two cells would leave four curves in place of two.
    canvas->ClearProviders();
    for (ISpeedCurve* face : m_faces.Make(lines))
        canvas->AddProvider(face);
    canvas->SetScales(&GetTimeScale(), scales, nullptr);
    canvas->m_view = GetGraphView();
    // All canvases point at the window's one cursor, so a single position serves the three trends.
    canvas->m_cursor = &GetCursor();
}

bool GraphWnd_PShift::CalcScales()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    const int mode = GetViewType();
    const bool hasData = buffer->HasData();
    if (mode == kPShiftModeTrends) {
        // The mode can differ from the one the canvases were created for, and the fixed indexes 0
        // to 2 below need exactly three.
        if (m_canvases.size() != 3)
            return false;
        for (CGraphNStatic* canvas : m_canvases) {
            canvas->SetEmpty(!hasData);
            canvas->SetCancelFlag(GetCancelFlag());
            canvas->m_markers = GetUserSettings().DisplayMeasAlarm;
        }
        if (IsCancelled())
            return false;
        // Empty canvases count as success, but there is nothing to fit or bind.
        if (!hasData)
            return true;
        FitAll();
        Bind(m_canvases[0], m_phase, &m_phaseScales);
        Bind(m_canvases[1], m_ratio, &m_ratioScales);
        Bind(m_canvases[2], m_coherence, &m_coherenceScales);
        // The legend of several cells, over the ratio lines.
        BuildLegend();
        return true;
    }
    if (mode == kPShiftModeEmpty) {
        if (m_canvases.size() != 1)
            return false;
        m_canvases.front()->SetEmpty(!hasData);
        m_canvases.front()->SetCancelFlag(GetCancelFlag());
        if (IsCancelled())
            return false;
        if (!hasData)
            return true;
        FitAll();
        Bind(m_canvases.front(), m_phase, &m_phaseScales);
        return true;
    }
    return false;
}

bool GraphWnd_PShift::RenderFrames() { return RenderCanvasFrames(AllCanvases()); }

bool GraphWnd_PShift::RenderData()
{
    RedrawCanvasData(AllCanvases());
    return true;
}

void GraphWnd_PShift::OnDataReady() { CSpeedDomainWnd::OnDataReady(); }

// Cursor bar

void GraphWnd_PShift::RebuildCursorBar()
{
    if (!BeginCursorBarItems() || GetViewType() != kPShiftModeTrends)
        return;
    CBufferNTrendCells* buffer = GetBuffer();
    int index = -1;
    // Finds the current cell through its ratio line; the loop ends at the first match, and -1
    // means that no cell is current.
    for (size_t i = 0; i < m_ratio.size() && index < 0; ++i) {
        auto* generator = m_ratio[i] ? dynamic_cast<CINTrendGen_StaticDC*>(m_ratio[i]->GetGenerator()) : nullptr;
        if (generator && generator->IsCurrent())
            index = int(i);
    }
    // The index found among the ratio lines is used for the other two lists, so index 1 reads the
    // second phase and the second coherence line. A shorter list leaves the bar without values.
    if (index < 0 || size_t(index) >= m_phase.size() || size_t(index) >= m_coherence.size())
        return;
    INTrendProvider* phase = m_phase[size_t(index)];
    INTrendProvider* ratio = m_ratio[size_t(index)];
    INTrendProvider* coherence = m_coherence[size_t(index)];
    CCurveColors palette;
    // Several cells are told apart by palette colour; a single one is written in black (0).
    const COLORREF colour = buffer->GetGeneratorCount() > 1 ? palette.GetColor(index) : 0;
    CCursorbar& bar = GetCursorBar();
    ICCursor* cursor = &GetCursor();
    AddCursorDateItem();
    double t = 0.0;
    double v = 0.0;
    // The chain stops at the first line that is missing or has no point at the cursor: without a
    // phase value, neither ratio nor coherence is shown. Each step overwrites v, so it is
    // formatted before the next one reads its point.
    if (phase && phase->GetPointAtCursor(cursor, t, v) &&
        bar.AddNTrendValY(cursor, m_faces.Make({phase}).front(), colour, FormatNumber(v, 5),
                          GraphWndText("Common", "PhaseDiff", "\u03A6B-\u03A6A") + QLatin1Char(':'),
                          phase->GetUnitTextY()) &&
        ratio && ratio->GetPointAtCursor(cursor, t, v) &&
        bar.AddNTrendValY(cursor, m_faces.Make({ratio}).front(), colour, FormatNumber(v, 5),
                          GraphWndText("Common", "AmplFrac", "B/A") + QLatin1Char(':'), QString()) &&
        coherence && coherence->GetPointAtCursor(cursor, t, v)) {
        bar.AddNTrendValY(cursor, m_faces.Make({coherence}).front(), colour, FormatNumber(v, 5),
                          GraphWndText("Common", "CoherShort", "Coher") + QLatin1Char(':'), QString());
    }
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

// Legend and overlays

bool GraphWnd_PShift::BuildLegend()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer || buffer->GetGeneratorCount() <= 1)
        return false;
    m_legend.Fill(m_ratio);
    return true;
}

bool GraphWnd_PShift::GetCanvasItems(IDataProvider* face, std::vector<IMovable*>* items)
{
    if (!items || !GetBuffer())
        return false;
    // The empty mode has no overlays, which is a valid answer and not a failure.
    if (GetViewType() != kPShiftModeTrends)
        return true;
    // The canvas hands in the drawing face, while m_ratio holds the lines behind the faces, so the
    // line is needed for the search below.
    INTrendProvider* line = LineOfFace(face);
    // The legend of the cells sits on the ratio trend.
    if (GetBuffer()->GetGeneratorCount() > 1 && line &&
        std::find(m_ratio.begin(), m_ratio.end(), line) != m_ratio.end()) {
        if (m_legend.IsShown())
            items->push_back(m_legend.Shown());
    }
    if (line)
        AppendLineLabels(line, *items);
    return true;
}

// Reload and modes

void GraphWnd_PShift::Reload()
{
    if (!GetBuffer())
        return;
    // Has to come before CreateCanvases, which destroys the canvases that a running pass may still
    // be using.
    Cancel();
    ClearCursorBar();
    CreateCanvases();
    // With everything automatic again, the next scale stage fits the new data. Ranges zoomed by
    // the user are lost here.
    m_phaseScales.SetAllAuto();
    m_ratioScales.SetAllAuto();
    m_coherenceScales.SetAllAuto();
    GetTimeScale().isAuto = 1;
    FocusFirstCanvas();
    if (IsEnabled())
        Request(2);
}

bool GraphWnd_PShift::ApplyViewType(int mode) { return SwitchViewType(PShiftStoredViewType(mode)); }

// Page drawing

bool GraphWnd_PShift::DrawTo(QPainter* painter, const QRect& target, QString* caption)
{
    return DrawCanvasRows(painter, target, caption, AllCanvases());
}
