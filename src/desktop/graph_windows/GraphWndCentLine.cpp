/*
 * Shows the centre-line cells of a buffer as one X-Y canvas in pair mode or as two stacked trend
 * canvases in gaps mode, and implements the worker stages that fill them. Load takes the lines of
 * the mode in force from the buffer, CalcScales fits the scales and connects lines, scales and
 * cursor to the canvases, and the render stages then run over both canvas lists. The canvases work
 * on the window's own scales and on curve faces from m_faces, so lines, faces and canvases have to
 * be dropped together. Reload does this after cancelling the worker and before rebuilding the
 * buffer, then requests the stages again.
 */
#include "graph_windows/GraphWndCentLine.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/NumberText.h"
#include "graph/CurveColors.h"
#include "graph/GraphLayout.h"
#include "graph/MovableOverlays.h"
#include "graph/SpeedCanvas.h"
#include "graph/XYCanvas.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/CentLineRules.h"
#include "graph_windows/SpeedDomainRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

GraphWnd_CentLine::GraphWnd_CentLine(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CSpeedDomainWnd(params, db, parent, ownsParams)
{
}

GraphWnd_CentLine::~GraphWnd_CentLine()
{
    // The worker stages use the canvases and the line lists, so the worker is stopped before
    // either is taken down.
    StopWorker();
    // Called here because a virtual call made from the base destructor would no longer reach this
    // override, and the canvases of both lists would be left over.
    DestroyCanvases();
    m_legend.Release();
    m_gapA.clear();
    m_gapB.clear();
    m_pairs.clear();
}

// Worked out at each call, never cached. The 0 returned without a buffer equals neither mode (pair
// is 1, gaps is 2), so a plain mode test also fails when there is no buffer.
int GraphWnd_CentLine::GetViewType() const { return GetBuffer() ? CentLineViewType(GetParams() ? &GetParams()->ViewParams : nullptr) : 0; }

bool GraphWnd_CentLine::HasLabels()
{
    const int mode = GetViewType();
    return GetBuffer() && (mode == kCentLineModePair || mode == kCentLineModeGaps);
}

void GraphWnd_CentLine::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    // Cleared before the buffer test, so a list the caller reuses comes back empty when there is
    // no buffer.
    entries.clear();
    if (GetBuffer())
        CentLineModeList(entries);
}

// Canvases

void GraphWnd_CentLine::DestroyCanvases()
{
    // The stored context may point at one of these canvases or at an overlay on it, so it is
    // forgotten first. The views go next, as they were added for the canvases deleted below.
    ResetContext();
    DisposeCanvasViews();
    for (CGraphNStatic* canvas : m_trendCanvases)
        DisposeCanvas(canvas);
    m_trendCanvases.clear();
    for (CGraphXY* canvas : m_pairCanvases)
        DisposeCanvas(canvas);
    m_pairCanvases.clear();
}

// CreateCanvases destroys both lists and then fills at most one, so the stages can pass this
// joined list on without testing the mode.
std::vector<IGraph*> GraphWnd_CentLine::AllCanvases() const
{
    std::vector<IGraph*> canvases(m_trendCanvases.begin(), m_trendCanvases.end());
    canvases.insert(canvases.end(), m_pairCanvases.begin(), m_pairCanvases.end());
    return canvases;
}

// Starts from nothing each time: the old canvases are gone even when false is returned for a
// missing buffer or an unknown mode.
bool GraphWnd_CentLine::CreateCanvases()
{
    DestroyCanvases();
    if (!GetBuffer())
        return false;
    const QRect area = GetCanvasArea();
    const int mode = GetViewType();
    if (mode == kCentLineModePair) {
        auto* canvas = new CGraphXY(this, kCentLineCanvasPair);
        m_pairCanvases.push_back(canvas);
        AddCanvasView(canvas, area);
        return true;
    }
    if (mode == kCentLineModeGaps) {
        std::vector<QRect> rows;
        // If the area cannot be split, both canvases get the whole of it. The loop below needs two
        // entries in rows either way.
        if (!SplitRows(2, area, rows))
            rows = {area, area};
        for (int i = 0; i < 2; ++i) {
            // Gap A has to come first: ScalesForGaps matches canvases to line lists by position,
            // while CurrentCanvas goes by the canvas id.
            auto* canvas = new CGraphNStatic(this, i == 0 ? kCentLineCanvasGapA : kCentLineCanvasGapB);
            m_trendCanvases.push_back(canvas);
            AddCanvasView(canvas, rows[size_t(i)]);
        }
        return true;
    }
    return false;
}

void GraphWnd_CentLine::OnSize() { ResizeCanvasViews(); }

void GraphWnd_CentLine::FocusFirstCanvas()
{
    // Only a trend canvas takes the focus this way, never the pair canvas.
    if (!m_trendCanvases.empty() && !CanvasViews().empty())
        CanvasViews().front()->setFocus(Qt::OtherFocusReason);
}

// Lines

INTrendProvider* GraphWnd_CentLine::FindCurrentLine(const std::vector<INTrendProvider*>& lines, int* index) const
{
    // Being current is a property of the generator, not of the line. Null lines and generators of
    // another type are skipped, and the first match wins: if only the second of three lines has a
    // current generator, that line is returned with index 1.
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* generator = lines[i] ? dynamic_cast<CINTrendGen_StaticDC*>(lines[i]->GetGenerator()) : nullptr;
        if (generator && generator->IsCurrent()) {
            if (index)
                *index = int(i);
            return lines[i];
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

INTrendProvider* GraphWnd_CentLine::FindCurrentPair() const { return FindCurrentLine(m_pairs); }

IGraph* GraphWnd_CentLine::CurrentCanvas()
{
    if (!GetBuffer())
        return nullptr;
    const int mode = GetViewType();
    if (mode == kCentLineModePair)
        return FindCurrentPair() && !m_pairCanvases.empty() ? m_pairCanvases.front() : nullptr;
    if (mode == kCentLineModeGaps) {
        // Gap A is asked first, so its canvas wins when both lists hold a current line. The 0
        // means that neither does, and the test of wanted below keeps it from matching a canvas
        // id.
        const int wanted = FindCurrentLine(m_gapA)   ? kCentLineCanvasGapA
                           : FindCurrentLine(m_gapB) ? kCentLineCanvasGapB
                                                     : 0;
        for (CGraphNStatic* canvas : m_trendCanvases) {
            if (wanted && canvas->GetCanvasId() == wanted)
                return canvas;
        }
    }
    return nullptr;
}

bool GraphWnd_CentLine::IsTrendCanvas(IGraph* canvas) const
{
    // Compares addresses only and does not look into the canvas. A positive answer is what permits
    // the static_cast in CanvasLine.
    return canvas && std::find(m_trendCanvases.begin(), m_trendCanvases.end(), canvas) != m_trendCanvases.end();
}

// Goes by the active line of the canvas, whereas FindCurrentLine goes by the current generator. A
// null canvas matches neither list and gives null.
INTrendProvider* GraphWnd_CentLine::CanvasLine(IGraph* canvas) const
{
    if (IsTrendCanvas(canvas)) {
        auto* face = dynamic_cast<CSpeedCurveFace*>(static_cast<CGraphNStatic*>(canvas)->GetActiveLine());
        return face ? face->Line() : nullptr;
    }
    for (CGraphXY* pair : m_pairCanvases) {
        if (pair == canvas) {
            auto* face = dynamic_cast<CXYLineFace*>(pair->GetActiveLine());
            return face ? face->Line() : nullptr;
        }
    }
    return nullptr;
}

// Worker stages

void GraphWnd_CentLine::Update(int now) { UpdateCanvases(AllCanvases(), now); }

bool GraphWnd_CentLine::Load()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    PostClearCursorBar();
    // An empty buffer counts as success here; CalcScales marks the canvases empty for it.
    if (!buffer->HasData())
        return true;
    // Collected in locals and assigned together at the end: an unknown mode leaves the members
    // untouched, while a successful load also empties the lists that belong to the other mode.
    std::vector<INTrendProvider*> gapA;
    std::vector<INTrendProvider*> gapB;
    std::vector<INTrendProvider*> pairs;
    const int mode = GetViewType();
    if (mode == kCentLineModePair) {
        std::vector<IProviderPolar*> polars;
        buffer->CollectCentreLinePolars(polars);
        for (IProviderPolar* polar : polars) {
            // Polars that are not trend providers are dropped here, so m_pairs holds no null
            // entries.
            if (auto* line = dynamic_cast<INTrendProvider*>(polar))
                pairs.push_back(line);
        }
    } else if (mode == kCentLineModeGaps) {
        buffer->CollectDCALines(gapA);
        buffer->CollectDCBLines(gapB);
    } else {
        return false;
    }
    m_gapA = gapA;
    m_gapB = gapB;
    m_pairs = pairs;
    return true;
}

bool GraphWnd_CentLine::ScalesForGaps()
{
    // The loop further down pairs canvas 0 with gap A and canvas 1 with gap B, so exactly two
    // canvases are required.
    if (m_trendCanvases.size() != 2)
        return false;
    const bool hasData = GetBuffer()->HasData();
    for (CGraphNStatic* canvas : m_trendCanvases) {
        canvas->SetEmpty(!hasData);
        canvas->SetCancelFlag(GetCancelFlag());
        canvas->m_markers = GetUserSettings().DisplayMeasAlarm;
    }
    if (IsCancelled())
        return false;
    if (!hasData)
        return true;
    // Fitted before the canvases are touched, so a failed fit leaves their providers as they were.
    // Both gaps go into the same m_gaps, which gives the two canvases one amplitude scale per
    // unit.
    if (!FitGapScales(m_gapA, m_gapB, GetTimeScale(), m_gaps))
        return false;
    const std::vector<INTrendProvider*>* lists[2] = {&m_gapA, &m_gapB};
    for (size_t i = 0; i < 2; ++i) {
        CGraphNStatic* canvas = m_trendCanvases[i];
        // The stage runs repeatedly on the same canvases, for instance after AutoScale; without
        // clearing, each fit would add the faces once more.
        canvas->ClearProviders();
        for (ISpeedCurve* face : m_faces.Make(*lists[i]))
            canvas->AddProvider(face);
        canvas->SetScales(&GetTimeScale(), &m_gaps, nullptr);
        canvas->m_view = GetGraphView();
        canvas->m_cursor = &GetCursor();
    }
    return true;
}

bool GraphWnd_CentLine::ScalesForPairs()
{
    if (m_pairCanvases.size() != 1)
        return false;
    CGraphXY* canvas = m_pairCanvases.front();
    const bool hasData = GetBuffer()->HasData();
    canvas->SetEmpty(!hasData);
    canvas->SetCancelFlag(GetCancelFlag());
    if (IsCancelled())
        return false;
    if (!hasData)
        return true;
    if (!FitPairScales(m_pairs, GetTimeScale(), m_pairX, m_pairY))
        return false;
    canvas->m_lines.clear();
    for (INTrendProvider* pair : m_pairs) {
        // A pair for which no face can be made is left out of the plot and does not fail the
        // stage.
        if (CXYLineFace* face = m_faces.MakePair(pair))
            canvas->m_lines.push_back(face);
    }
    // The canvas receives addresses, not copies, of the time scale, unit scales and cursor held by
    // this window, so it must not be drawn after the window has gone.
    canvas->m_timeRange = &GetTimeScale();
    canvas->m_xUnits = &m_pairX;
    canvas->m_yUnits = &m_pairY;
    canvas->m_view = GetGraphView();
    canvas->m_cursor = &GetCursor();
    return true;
}

bool GraphWnd_CentLine::CalcScales()
{
    if (!GetBuffer())
        return false;
    const int mode = GetViewType();
    // A mode that is neither gaps nor pair ends as false without touching a canvas.
    const bool ok = mode == kCentLineModeGaps ? ScalesForGaps() : mode == kCentLineModePair && ScalesForPairs();
    // Rebuilt at every fit, so its entries follow the lines and the mode.
    if (ok)
        BuildLegend();
    return ok;
}

bool GraphWnd_CentLine::RenderFrames() { return RenderCanvasFrames(AllCanvases()); }

bool GraphWnd_CentLine::RenderData()
{
    RedrawCanvasData(AllCanvases());
    return true;
}

// Cursor bar

void GraphWnd_CentLine::RebuildCursorBar()
{
    if (!BeginCursorBarItems())
        return;
    CBufferNTrendCells* buffer = GetBuffer();
    CCurveColors palette;
    const bool coloured = buffer->GetGeneratorCount() > 1;
    CCursorbar& bar = GetCursorBar();
    ICCursor* cursor = &GetCursor();
    const int mode = GetViewType();
    if (mode == kCentLineModePair) {
        int index = -1;
        // The index is the line's place in m_pairs and selects the palette colour, so the third
        // pair takes colour 2. With a single cell the colour stays 0.
        INTrendProvider* pair = FindCurrentLine(m_pairs, &index);
        if (!pair)
            return;
        const COLORREF colour = coloured ? palette.GetColor(index) : 0;
        AddCursorDateItem();
        double x = 0.0;
        double y = 0.0;
        // The date item has been added by now, so a cursor without a point on the pair still gets
        // its date.
        if (!pair->GetPointAtCursor(cursor, x, y))
            return;
        // The X and Y cells read the pair through its curve face.
        std::vector<ISpeedCurve*> faces = m_faces.Make({pair});
        ISpeedCurve* face = faces.empty() ? nullptr : faces.front();
        bar.AddNTrendValX(cursor, face, coloured ? colour : 0, FormatNumber(x, 5), QStringLiteral("X:"),
                          pair->GetUnitTextX());
        bar.AddNTrendValY(cursor, face, coloured ? colour : 0, FormatNumber(y, 5), QStringLiteral("Y:"),
                          pair->GetUnitTextY());
    } else if (mode == kCentLineModeGaps) {
        int index = -1;
        INTrendProvider* a = FindCurrentLine(m_gapA, &index);
        INTrendProvider* b = FindCurrentLine(m_gapB);
        if (!a || !b)
            return;
        // The index found for gap A colours both values, which shows that A and B belong to the
        // same cell.
        const COLORREF colour = coloured ? palette.GetColor(index) : 0;
        AddCursorDateItem();
        double t = 0.0;
        double v = 0.0;
        if (!a->GetPointAtCursor(cursor, t, v))
            return;
        ISpeedCurve* faceA = m_faces.Make({a}).front();
        bar.AddNTrendValY(cursor, faceA, colour, FormatNumber(v, 5),
                          GraphWndText("ChannelSensors", "Channel_2D_A", "A") + QLatin1Char(':'), a->GetUnitTextY());
        // Overwrites t and v, which is possible because the gap A value has already been formatted
        // into its item.
        if (!b->GetPointAtCursor(cursor, t, v))
            return;
        ISpeedCurve* faceB = m_faces.Make({b}).front();
        bar.AddNTrendValY(cursor, faceB, colour, FormatNumber(v, 5),
                          GraphWndText("ChannelSensors", "Channel_2D_B", "B") + QLatin1Char(':'), b->GetUnitTextY());
    }
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

// Legend and overlays

bool GraphWnd_CentLine::BuildLegend()
{
    CBufferNTrendCells* buffer = GetBuffer();
    // A legend is built for two or more cells only; GetCanvasItems applies the same limit before
    // it offers the legend.
    if (!buffer || buffer->GetGeneratorCount() <= 1)
        return false;
    // Each mode lists its own lines: the pairs in mode 1, the gap-A lines in mode 2.
    const int mode = GetViewType();
    m_legend.Fill(mode == kCentLineModePair   ? m_pairs
                  : mode == kCentLineModeGaps ? m_gapA
                                              : std::vector<INTrendProvider*>());
    return true;
}

// Appends to items without clearing it, the legend ahead of the line's labels. True means that the
// request was valid, even if nothing was added.
bool GraphWnd_CentLine::GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items)
{
    if (!items || !GetBuffer())
        return false;
    if (GetBuffer()->GetGeneratorCount() > 1 && m_legend.IsShown())
        items->push_back(m_legend.Shown());
    const int mode = GetViewType();
    INTrendProvider* source = LineOfFace(line);
    if ((mode == kCentLineModePair || mode == kCentLineModeGaps) && source)
        AppendLineLabels(source, *items);
    return true;
}

// Reload and modes

void GraphWnd_CentLine::Reload()
{
    if (!GetBuffer())
        return;
    // The order matters from here on. The worker stops first, then everything pointing at lines
    // (lists, canvases, faces) is dropped, because the lines belong to the buffer's generators and
    // Rebuild comes after.
    Cancel();
    ClearCursorBar();
    m_legend.Hide();
    m_gapA.clear();
    m_gapB.clear();
    m_pairs.clear();
    DestroyCanvases();
    m_faces.Clear();
    GetBuffer()->Rebuild();
    CreateCanvases();
    // Zoomed ranges do not survive a reload: every unit scale of both modes and the shared time
    // scale are marked for a new fit.
    m_pairX.SetAllAuto();
    m_gaps.SetAllAuto();
    m_pairY.SetAllAuto();
    GetTimeScale().isAuto = 1;
    FocusFirstCanvas();
    if (IsEnabled())
        Request(2);
}

bool GraphWnd_CentLine::ApplyViewType(int mode)
{
    // The legend lists the lines of the new mode once they are loaded.
    return SwitchViewType(CentLineStoredViewType(mode), &m_legend);
}

// Page drawing

bool GraphWnd_CentLine::DrawTo(QPainter* painter, const QRect& target, QString* caption)
{
    const int mode = GetViewType();
    std::vector<IGraph*> canvases;
    if (mode == kCentLineModePair)
        canvases.assign(m_pairCanvases.begin(), m_pairCanvases.end());
    else if (mode == kCentLineModeGaps)
        canvases.assign(m_trendCanvases.begin(), m_trendCanvases.end());
    // In gaps mode the rows follow the canvas order, gap A above gap B. An unknown mode passes an
    // empty list.
    return DrawCanvasRows(painter, target, caption, canvases);
}
