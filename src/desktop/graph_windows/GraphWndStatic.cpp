/*
 * Shows a set of trends either together in one canvas (view 1) or one per canvas in a grid (view
 * 3). Reload rebuilds the canvases, marks the scales auto and requests the worker stages: Load
 * reads the trends, CalcScales derives the scales and binds the canvases to them, and RenderFrames
 * and RenderData draw. The canvases hold pointers into this window's vectors, so work must be
 * cancelled before those change. In view 3, canvas i belongs to trend i, and methods compare the
 * two counts before using that pairing.
 */
#include "graph_windows/GraphWndStatic.h"

#include "calc/DataRights.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendProvider.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "graph/ColorScheme.h"
#include "graph/CurveColors.h"
#include "graph/GraphDialogModels.h"
#include "graph/GraphLayout.h"
#include "graph/GraphPagePorts.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/StaticCanvas.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/ExportDataDlg.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/TimeWndRules.h"
#include "model/DataCell.h"
#include "model/DataCellStatic.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <QCursor>
#include <QPainter>

#include <algorithm>
#include <cfloat>

namespace {

// A PixelRect's right and bottom lie one past the last pixel, so width is a plain difference: left
// 10 and right 110 give a width of 100.
QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// Uses left + width because QRect::right() is one less than that. A QRect at 10 with width 100
// reports right() as 109, while the PixelRect needs 110.
PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace

// The buffer exists only when both params and db are given. Without it the window stays inert,
// which is why methods test m_buffer first.
GraphWnd_Static::GraphWnd_Static(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWnd(params, db, parent, ownsParams)
{
    if (params && db) {
        m_buffer = std::make_unique<CBufferTrendCells>(db, params);
        m_cursor.m_owner = this;
    }
}

// The order matters. The worker goes first because it uses everything below; the canvases go
// before the trends and scales they point to; the buffer that supplied the trend pointers goes
// last.
GraphWnd_Static::~GraphWnd_Static()
{
    StopWorker();
    DestroyCanvases();
    m_shownTrends.clear();
    m_scaleGroups.reset();
    m_legend.reset();
    m_buffer.reset();
}

// Narrows the buffer's view to 0, 1 or 3, so the rest of the class need not handle other values. 0
// also stands for a missing buffer, and no canvas is created for it.
int GraphWnd_Static::GetViewType() const
{
    if (!m_buffer)
        return 0;
    const int view = m_buffer->GetViewType();
    // This kind has no view 2: showing view 1 beats a blank window.
    if (view == 1 || view == 2)
        return 1;
    return view == 3 ? 3 : 0;
}

bool GraphWnd_Static::IsCancelled() const { return GetCancelFlag()->load() != 0; }

void GraphWnd_Static::RequestReload()
{
    Context().ClearOverlay();
    Request(2);
}

bool GraphWnd_Static::ContainsCell(const CDataCell* cell) const { return m_buffer && m_buffer->ContainsCell(cell); }

bool GraphWnd_Static::GetAlarmLevel(int& level) const
{
    // Set before the buffer is asked, so the caller reads -1 when there is no buffer.
    level = -1;
    return m_buffer && m_buffer->GetMaxSeverity(level);
}

CDataCell* GraphWnd_Static::GetCurrentCell() { return m_buffer ? m_buffer->GetCurrentCell() : nullptr; }

IProviderTrend* GraphWnd_Static::GetCurrentTrend()
{
    for (IProviderTrend* trend : m_shownTrends) {
        if (trend && trend->IsCurrent())
            return trend;
    }
    return nullptr;
}

IGraph* GraphWnd_Static::GetActiveCanvas()
{
    const int view = GetViewType();
    if (view == 1)
        return m_canvases.empty() ? nullptr : m_canvases.front();
    // Load empties and refills m_shownTrends separately from the canvases, so the counts can
    // differ for a while. Pairing by index would then pick the wrong canvas, and null is returned
    // instead.
    if (view != 3 || m_canvases.size() != m_shownTrends.size())
        return nullptr;
    for (size_t i = 0; i < m_shownTrends.size(); ++i) {
        if (m_shownTrends[i] && m_shownTrends[i]->IsCurrent())
            return m_canvases[i];
    }
    return nullptr;
}

// In view 1 the canvas argument is ignored, because the single canvas holds all trends and the
// current one answers for it. In view 3 the position of the canvas gives the trend.
IProviderTrend* GraphWnd_Static::GetCanvasTrend(IGraph* canvas)
{
    const int view = GetViewType();
    if (view == 1)
        return GetCurrentTrend();
    if (view != 3 || m_canvases.size() != m_shownTrends.size())
        return nullptr;
    for (size_t i = 0; i < m_canvases.size(); ++i) {
        if (m_canvases[i] == canvas)
            return m_shownTrends[i];
    }
    return nullptr;
}

// Canvases

void GraphWnd_Static::DestroyCanvases()
{
    Context().Clear();
    // The widgets go before the canvases they display.
    for (QWidget* view : m_canvasViews)
        DisposeCanvasView(view);
    m_canvasViews.clear();
    for (CGraphStatic* canvas : m_canvases)
        DisposeCanvas(canvas);
    m_canvases.clear();
    // Cleared after the canvases, which received pointers into these two vectors in BindCanvases.
    m_canvasTrends.clear();
    m_canvasScales.clear();
}

// Adds to both lists together, so a canvas and its widget share an index; Update and
// LayoutCanvases depend on that.
void GraphWnd_Static::AddCanvas(CGraphStatic* canvas, const QRect& pane)
{
    QWidget* view = ShowCanvasWidget(canvas, pane);
    m_canvases.push_back(canvas);
    m_canvasViews.push_back(view);
}

// Starts from nothing each time. A false result leaves the window without canvases, for instance
// with no buffer, with view 0 or when the grid cannot be split.
bool GraphWnd_Static::CreateCanvases()
{
    DestroyCanvases();
    if (!m_buffer)
        return false;
    const QRect area = GetCanvasArea();
    const int view = GetViewType();
    if (view == 1) {
        AddCanvas(new CGraphStatic(this, 1), area);
        return true;
    }
    if (view != 3)
        return false;
    std::vector<IProviderTrend*> shown;
    m_buffer->GetShownProviders(shown);
    // Stored here as well as in Load, so that canvas count and trend count agree as soon as the
    // canvases exist.
    m_shownTrends = shown;
    if (GetUserSettings().StackedGraphCnt <= 0)
        return false;
    std::vector<PixelRect> panes;
    // The split must give exactly one pane per trend. Any other number would break the pairing of
    // canvas i with trend i.
    if (!SplitStackedGrid(GetUserSettings().StackedGraphColumnCnt, int(shown.size()), ToPixelRect(area), panes) ||
        panes.size() != shown.size())
        return false;
    for (const PixelRect& pane : panes)
        AddCanvas(new CGraphStatic(this, 1), ToQRect(pane));
    return true;
}

// Moves the existing widgets and creates none. If the counts do not match, the old geometry stays
// until the canvases are rebuilt.
void GraphWnd_Static::LayoutCanvases()
{
    if (m_canvasViews.empty())
        return;
    const QRect area = GetCanvasArea();
    const int view = GetViewType();
    if (view == 1) {
        m_canvasViews.front()->setGeometry(area);
        return;
    }
    if (view != 3 || m_canvases.size() != m_shownTrends.size())
        return;
    std::vector<PixelRect> panes;
    if (!SplitStackedGrid(GetUserSettings().StackedGraphColumnCnt, int(m_canvases.size()), ToPixelRect(area),
                           panes) ||
        panes.size() != m_canvasViews.size())
        return;
    for (size_t i = 0; i < m_canvasViews.size(); ++i)
        m_canvasViews[i]->setGeometry(ToQRect(panes[i]));
}

void GraphWnd_Static::OnSize()
{
    if (!m_buffer)
        return;
    // Work for the old size is cancelled before widgets and canvases get their new geometry.
    Cancel();
    if (CCursorBarWidget* widget = GetCursorBarWidget())
        widget->UpdatePosition();
    LayoutCanvases();
    if (IsEnabled())
        Request(4);
}

void GraphWnd_Static::FocusFirstCanvas()
{
    if (!m_canvasViews.empty())
        m_canvasViews.front()->setFocus(Qt::OtherFocusReason);
}

// Worker stages

void GraphWnd_Static::Update(int now)
{
    for (size_t i = 0; i < m_canvases.size(); ++i) {
        // repaint() draws before it returns, so a nonzero now blocks until each view has been
        // painted. A canvas without a widget is invalidated instead.
        if (now && i < m_canvasViews.size())
            m_canvasViews[i]->repaint();
        else
            m_canvases[i]->Invalidate();
    }
}

bool GraphWnd_Static::PrepareMode() { return false; }

bool GraphWnd_Static::Load()
{
    if (!m_buffer)
        return false;
    PostClearCursorBar();
    // Emptied first and filled again only after all trends have been reloaded. A cancelled load
    // therefore leaves an empty list, not a half-read one.
    m_shownTrends.clear();
    const int view = GetViewType();
    if (view != 1 && view != 3)
        return false;
    std::vector<IProviderTrend*> shown;
    const bool ok = m_buffer->GetShownProviders(shown);
    // The values are read again into the same trend objects: the cursor bar
    // and the overlays that the user-interface thread still holds stay valid.
    for (IProviderTrend* trend : shown) {
        if (IsCancelled())
            return false;
        if (trend)
            trend->Reload();
    }
    // The list is stored even if ok is false, so whatever GetShownProviders delivered can still be
    // used by the other methods.
    m_shownTrends = shown;
    m_legendDirty = true;
    return ok;
}

// Gives one entry per shown trend, including null ones, so the positions match m_shownTrends and
// the value scales computed from them.
std::vector<StaticTrendRange> GraphWnd_Static::TrendRanges() const
{
    std::vector<StaticTrendRange> ranges;
    for (IProviderTrend* trend : m_shownTrends) {
        StaticTrendRange r;
        if (trend) {
            double time = 0.0;
            double value = 0.0;
            // Asking for point 0 is the test for having any points at all; the time and value it
            // returns are not used.
            r.hasPoints = trend->GetPoint(0, time, value);
            r.x = CScale(0.0, 1.0, 1);
            trend->GetRangeX(r.x);
            trend->GetRangeY(r.y);
        }
        ranges.push_back(r);
    }
    return ranges;
}

// Null trends get a default unit instead of being skipped, because ScaleGroups receives trends,
// scales and units as parallel lists.
std::vector<UnitDesc> GraphWnd_Static::TrendUnits() const
{
    std::vector<UnitDesc> units;
    for (IProviderTrend* trend : m_shownTrends)
        units.push_back(trend ? trend->GetUnit() : UnitDesc());
    return units;
}

// Tells whether a fixed maximum from the settings applies. It needs one unit common to all trends,
// since a single maximum cannot serve several units. m_buffer is used without a test, so callers
// must check it first, as CalcScales does.
bool GraphWnd_Static::FixedValueMax(double& max)
{
    const cUserGlobalSettings& settings = GetUserSettings();
    if (!settings.FixScaleYEnable || !m_buffer->HaveSameUnit() || GetDisplayUnit().row == UR_None)
        return false;
    IProviderTrend* trend = GetCurrentTrend();
    CDataCell* cell = GetCurrentCell();
    if (!trend || !cell)
        return false;
    const UnitDesc unit = trend->GetUnit();
    UnitDesc userUnit;
    GetUserDisplayUnit(&unit, cell, userUnit);
    if (userUnit.row == UR_None)
        return false;
    return FixedYRange(settings, userUnit, userUnit, cell->IsEnvelope(), max);
}

// Hands each canvas its trends, scales and settings by pointer. With three trends, view 1 gives
// canvas 0 all three, while in view 3 canvas 1 gets just trend 1.
void GraphWnd_Static::BindCanvases(bool empty)
{
    const int view = GetViewType();
    // Both outer vectors get their full size before any address is taken. Growing them later could
    // move the elements and leave the canvases pointing at freed memory, and the same holds for
    // m_valueScales.
    m_canvasTrends.assign(m_canvases.size(), {});
    m_canvasScales.assign(m_canvases.size(), {});
    for (size_t c = 0; c < m_canvases.size(); ++c) {
        for (size_t i = 0; i < m_shownTrends.size(); ++i) {
            if (view == 3 && i != c)
                continue;
            m_canvasTrends[c].push_back(m_shownTrends[i]);
            // A missing scale is entered as null so that the trend and scale lists of a canvas
            // stay the same length.
            m_canvasScales[c].push_back(i < m_valueScales.size() ? &m_valueScales[i] : nullptr);
        }
        CGraphStatic* canvas = m_canvases[c];
        canvas->SetEmpty(empty);
        canvas->SetCancelFlag(GetCancelFlag());
        canvas->m_trends = &m_canvasTrends[c];
        canvas->m_yScales = &m_canvasScales[c];
        canvas->m_xScale = &m_timeScale;
        canvas->m_view = GetGraphView();
        canvas->m_dataObject = &m_cursor;
        canvas->m_flag = GetUserSettings().DisplayMeasAlarm;
        // A stacked canvas draws its own trend, current or not.
        canvas->m_selectedTrend = view == 3 ? 0 : -1;
    }
}

bool GraphWnd_Static::CalcScales()
{
    if (!m_buffer || IsCancelled())
        return false;
    const int view = GetViewType();
    // View 1 needs exactly one canvas and view 3 at least one; any other combination has nothing
    // to bind.
    if (!(view == 1 && m_canvases.size() == 1) && !(view == 3 && !m_canvases.empty()))
        return false;
    const std::vector<StaticTrendRange> ranges = TrendRanges();
    const bool anyPoints =
        std::any_of(ranges.begin(), ranges.end(), [](const StaticTrendRange& r) { return r.hasPoints; });
    // Calculated once and then marked as fixed, so a time range set afterwards survives further
    // runs until Reload sets the flag again.
    if (m_timeScale.isAuto) {
        m_timeScale = StaticTimeRange(ranges);
        m_timeScale.isAuto = 0;
    }
    // Without points the value scales are not recalculated. They keep their ranges if their number
    // still fits, or become 0 to 1 just below.
    if (anyPoints) {
        double fixed = 0.0;
        if (FixedValueMax(fixed))
            ApplyFixedValueScales(fixed, int(m_shownTrends.size()), m_valueScales);
        else
            ComputeStaticValueScales(ranges, m_buffer->HaveSameUnit(), m_valueScales);
    }
    if (m_valueScales.size() != m_shownTrends.size())
        m_valueScales.assign(m_shownTrends.size(), CScale(0.0, 1.0, 1));
    // The addresses are collected only now that m_valueScales has its final size; a later resize
    // could leave the scale groups and canvases with dangling pointers.
    std::vector<CScale*> scales;
    for (CScale& s : m_valueScales)
        scales.push_back(&s);
    m_scaleGroups = std::make_unique<ScaleGroups>(m_shownTrends, scales, TrendUnits());
    m_scaleGroups->UnifyRanges();
    BindCanvases(!anyPoints);
    // A cancel that arrived during the calculation is reported as failure, even though the scales
    // are already bound.
    return !IsCancelled();
}

bool GraphWnd_Static::RenderFrames()
{
    for (CGraphStatic* canvas : m_canvases) {
        // Cancel is tested before each canvas, so a stacked view can stop between two panes. A
        // frame that fails to render ends the stage too.
        if (IsCancelled() || !canvas->RenderFrame())
            return false;
    }
    return true;
}

bool GraphWnd_Static::RenderData()
{
    for (CGraphStatic* canvas : m_canvases) {
        if (IsCancelled())
            return false;
        canvas->RedrawData();
    }
    return true;
}

// Returns -1 for no group: before CalcScales has run, outside view 1, or for an index out of
// range. GetScaleGroupCount reports 0 for the first two cases.
int GraphWnd_Static::GetScaleGroup(int trend)
{
    // Stacked canvases hold one trend each: no groups there.
    if (!m_scaleGroups || GetViewType() != 1 || trend < 0 || trend >= int(m_shownTrends.size()))
        return -1;
    return m_scaleGroups->FindGroup(m_shownTrends[size_t(trend)]);
}

int GraphWnd_Static::GetScaleGroupCount()
{
    return m_scaleGroups && GetViewType() == 1 ? m_scaleGroups->Count() : 0;
}

void GraphWnd_Static::ApplyGroupScale(int group, const CScale& scale)
{
    if (m_scaleGroups)
        m_scaleGroups->SetGroupRange(group, scale);
}

// Overlays

void GraphWnd_Static::BuildTrendLegend()
{
    if (!m_buffer || m_shownTrends.size() < 2)
        return;
    // The legend object is kept and refilled, so the pointer GetCanvasItems has handed out stays
    // valid.
    if (!m_legend)
        m_legend = std::make_unique<CMovableLegend>();
    // Rebuilt whenever trends, units or the view changed, so names and units
    // never go stale.
    m_legend->m_group.title = QStringLiteral("#Trend Legend");
    m_legend->m_group.entries.clear();
    const bool same = m_buffer->HaveSameUnit();
    CCurveColors palette;
    for (size_t i = 0; i < m_shownTrends.size(); ++i) {
        IProviderTrend* trend = m_shownTrends[i];
        QString name;
        if (!trend || !m_buffer->GetLegendName(trend, name) || name.isEmpty())
            continue;
        // The unit is added to the name only when units differ, as it would otherwise repeat on
        // each entry.
        if (!same)
            name += QStringLiteral(" [") + GetUnitText(trend->GetUnit()) + QLatin1Char(']');
        // The colour follows the trend's position, not the number of entries. If trend 1 is
        // skipped, trend 2 still gets colour 2, the same index that RebuildCursorBar uses.
        m_legend->m_group.entries.push_back({name, palette.GetColor(int(i))});
    }
    m_legend->Measure();
    m_legendDirty = false;
}

bool GraphWnd_Static::GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items)
{
    if (!items || !m_buffer)
        return false;
    auto* trend = dynamic_cast<IProviderTrend*>(line);
    if (!trend)
        return false;
    const int view = GetViewType();
    if (view != 1 && view != 3)
        return false;
    // A trend that is no longer shown adds no items but still counts as handled, hence true.
    if (view == 1 && std::find(m_shownTrends.begin(), m_shownTrends.end(), trend) == m_shownTrends.end())
        return true;
    // The items are plain pointers; the labels come from the trend's list and the legend stays
    // owned by this window.
    if (MovableList* labels = trend->GetLabelList())
        items->insert(items->end(), labels->begin(), labels->end());
    if (view == 1 && m_shownTrends.size() > 1) {
        if (!m_legend || m_legendDirty)
            BuildTrendLegend();
        if (m_legend)
            items->push_back(m_legend.get());
    }
    return true;
}

// Time, cursor and caption

void GraphWnd_Static::SendTimeToPage()
{
    IGraphPage* page = FindPage();
    // Without a cursor there is no time to send. Passing this tells the page which window the time
    // came from.
    if (page && m_cursor.GetType() != 0)
        page->BroadcastTime(m_cursor.GetX(), this);
}

bool GraphWnd_Static::GetTime(double& time)
{
    time = 0.0;
    if (!m_buffer)
        return false;
    return StaticWindowTime(m_cursor.GetType(), m_cursor.GetX(), m_timeScale, time);
}

void GraphWnd_Static::SetTime(double time)
{
    if (!m_buffer)
        return;
    if (m_cursor.GetType() == 0) {
        // The position is set before the cursor is switched on, so that the new cursor starts at
        // the requested time.
        m_cursor.SetX(time, 0);
        ApplyCursorType(1);
        return;
    }
    IProviderTrend* trend = GetCurrentTrend();
    if (!trend)
        return;
    CScale range(0.0, 1.0, 1);
    trend->GetRangeX(range);
    Cancel();
    // The time is held within the current trend's range: with data from 10 to 20, a request for 25
    // puts the cursor at 20.
    m_cursor.SetX(ClampToRange(time, range.min, range.max), 0);
    Request(5);
}

void GraphWnd_Static::SyncTime()
{
    const cUserGlobalSettings& settings = GetUserSettings();
    // Either setting is enough to share the time with the page; the data list is synchronised
    // regardless.
    if (settings.AlignTime || settings.LockCursor)
        SendTimeToPage();
    SyncDataList();
}

void GraphWnd_Static::UpdateCaption() { SetCaption(m_buffer ? m_buffer->GetTitle() : QString()); }

bool GraphWnd_Static::SaveChanges() { return m_buffer && m_buffer->SaveViewToCell(); }

void GraphWnd_Static::RefreshCursorBar(int)
{
    if (!GetCursorBar().IsCreated())
        return;
    GetCursorBar().UpdateValues();
    if (CCursorBarWidget* widget = GetCursorBarWidget())
        widget->update();
}

void GraphWnd_Static::UpdateCursorBar(void*) { RefreshCursorBar(0); }

void GraphWnd_Static::RebuildCursorBar()
{
    if (!m_buffer || !GetCursorBar().IsCreated() || !m_buffer->HasAnyPoints())
        return;
    CCursorbar& bar = GetCursorBar();
    // Items are removed only when the bar is marked dirty. A bar that still holds items is left
    // alone by the test below, so a change in trends or units must set the dirty mark to become
    // visible.
    if (IsCursorBarDirty()) {
        ClearCursorBarDirty();
        bar.RemoveAllItems();
    }
    const int view = GetViewType();
    if (bar.GetItemCount() > 0 || m_cursor.GetType() != 1 || (view != 1 && view != 3))
        return;
    bar.AddDateTime(&m_cursor, FormatFileTimeMs(TimeValueToFileTime(m_cursor.GetX())),
                    GraphWndText("Common", "DateTime", "Date/Time"));
    CCurveColors palette;
    // Colours tell the values apart when several trends share one canvas. Stacked panes and a
    // single trend pass 0 instead.
    const bool coloured = m_shownTrends.size() > 1 && view != 3;
    for (size_t i = 0; i < m_shownTrends.size(); ++i) {
        IProviderTrend* trend = m_shownTrends[i];
        if (!trend)
            continue;
        double value = 0.0;
        // A trend without a value at the cursor still gets its place in the bar, shown as dashes.
        const QString text = trend->GetValueAtCursor(&m_cursor, value) ? FormatNumber(value, 5) : QStringLiteral("---");
        const QString label = i == 0 ? GraphWndText("Common", "Value", "Value") + QLatin1Char(':') : QString();
        bar.AddStatValY(&m_cursor, trend, coloured ? palette.GetColor(int(i)) : 0, text, label,
                        GetUnitText(trend->GetUnit()));
    }
    if (CCursorBarWidget* widget = GetCursorBarWidget())
        widget->update();
}

// Also depends on the stacked permission, which GetViewType ignores. DrawTo can therefore withdraw
// the permission for a while and still read view 3.
bool GraphWnd_Static::IsStackedView() { return m_buffer && IsStackedAllowed() && GetViewType() == 3; }

void GraphWnd_Static::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries)
{
    GraphRibbonEntry none;
    none.value = 0;
    none.text = GraphWndText("Cursors", "None", "None");
    GraphRibbonEntry single;
    single.value = 1;
    single.text = GraphWndText("Cursors", "Simple", "Single");
    entries.push_back(none);
    entries.push_back(single);
}

bool GraphWnd_Static::HasData() { return m_buffer && m_buffer->HasAnyPoints(); }

GraphView* GraphWnd_Static::GetGraphView() { return m_buffer ? m_buffer->GetGraphView() : nullptr; }

// Prefers the display unit the buffer gives for the current trend and falls back to the trend's
// own unit. With no current trend the result is a default unit.
UnitDesc GraphWnd_Static::GetDisplayUnit() const
{
    UnitDesc unit;
    const int view = GetViewType();
    if (!m_buffer || (view != 1 && view != 3))
        return unit;
    // GetCurrentTrend is not const, but it only searches the list, so the cast changes nothing in
    // the object.
    auto* self = const_cast<GraphWnd_Static*>(this);
    IProviderTrend* trend = self->GetCurrentTrend();
    if (!trend || !m_buffer->GetDisplayUnit(unit, trend))
        return trend ? trend->GetUnit() : UnitDesc();
    return unit;
}

// unit is overwritten even when the result is false; false means that no unit is known.
bool GraphWnd_Static::GetStaticDisplayUnit(UnitDesc& unit)
{
    unit = GetDisplayUnit();
    return unit.row != UR_None;
}

// Reload

void GraphWnd_Static::Reload()
{
    if (!m_buffer)
        return;
    // Cancelled first, because the next steps replace canvases the worker may be using.
    Cancel();
    ClearCursorBar();
    CreateCanvases();
    // The auto mark is what makes CalcScales work out the time range again; without it the
    // previous range would remain.
    m_timeScale.isAuto = 1;
    for (CScale& s : m_valueScales)
        s.isAuto = 1;
    m_legendDirty = true;
    // The old widgets are gone at this point, so keyboard focus is moved to the first new one.
    if (HasFocusInside())
        FocusFirstCanvas();
    if (IsEnabled())
        RequestReload();
}

bool GraphWnd_Static::ReloadIfChanged()
{
    if (!m_buffer || !m_buffer->CheckNewData())
        return false;
    Reload();
    return true;
}

// Picture

bool GraphWnd_Static::DrawTo(QPainter* painter, const QRect& target, QString* caption)
{
    // The caption is filled in before the checks, so the caller gets it even when nothing can be
    // drawn.
    if (caption)
        *caption = GetCaption();
    if (!painter || !m_buffer)
        return false;
    const QRect client = GetClientRect();
    QImage picture = NewClientPicture();
    const bool stacked = IsStackedAllowed();
    // Stacked display is switched off while the picture is drawn, and the saved state is put back
    // afterwards. An early return added between the two would leave it off.
    SetStackedAllowed(false);
    {
        // The inner scope ends this painter before the picture is copied to the target; a QImage
        // should not be read while a painter is still active on it.
        QPainter dc(&picture);
        // Scales the bar to the picture: a bar 40 high in a client area of 400 takes 120 of a
        // picture 1200 high. The height test prevents a division by zero.
        const int bar = GetCursorBar().IsCreated() && client.height() > 0
                            ? picture.height() * GetCursorBar().GetHeight() / client.height()
                            : 0;
        if (bar > 0)
            GetCursorBar().Paint(&dc, QRect(0, 0, picture.width(), bar));
        const PixelRect area{0, bar, picture.width(), picture.height()};
        const int view = GetViewType();
        if (view == 1 && m_canvases.size() == 1) {
            m_canvases.front()->RenderTo(&dc, area);
        } else if (view == 3 && !m_canvases.empty()) {
            std::vector<PixelRect> panes;
            // One pane per canvas is required here too; if the split fails, the picture keeps just
            // the cursor bar.
            if (SplitRectIntoPanes(int(m_canvases.size()), area, panes, true) && panes.size() == m_canvases.size()) {
                for (size_t i = 0; i < m_canvases.size(); ++i)
                    m_canvases[i]->RenderTo(&dc, panes[i]);
            }
        }
    }
    SetStackedAllowed(stacked);
    painter->drawImage(target, picture);
    if (IsEnabled())
        Request(4);
    return false;
}
