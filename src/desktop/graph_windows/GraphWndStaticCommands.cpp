// The static-value trend window's commands, context menu, keys and labels.
#include "graph_windows/GraphWndStatic.h"

#include "calc/DataRights.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendProvider.h"
#include "common/NumericHelpers.h"
#include "graph/GraphDialogModels.h"
#include "graph/GraphPagePorts.h"
#include "graph/MovableLabel.h"
#include "graph/StaticCanvas.h"
#include "graph/ZoomModel.h"
#include "graph_windows/ExportDataDlg.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphPrompts.h"
#include "model/DataCell.h"
#include "model/DataCellStatic.h"
#include "model/GraphView.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <QCursor>

#include <cfloat>

// Entries are appended, so a caller's list keeps what it already holds. Each value is the type
// number that SetGraphType takes. BuildContextMenu fills its graph types through this method too,
// so an entry added here also reaches the facts the menu is built from.
void GraphWnd_Static::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    GraphRibbonEntry amplitude;
    amplitude.text = GraphWndText("GraphViewType", "Amplitude", "Amplitude");
    amplitude.value = 1;
    amplitude.commandId = StaticCmd::ViewAmplitude;
    amplitude.image = 29;
    entries.push_back(amplitude);
    // Stacking needs at least two trends; with one trend or no buffer only the amplitude entry is
    // offered.
    if (m_buffer && m_buffer->GetTrendCount() > 1) {
        GraphRibbonEntry stacked;
        stacked.text = GraphWndText("GraphViewType", "AmplitudeStacked", "Amplitude Stacked");
        stacked.value = 3;
        stacked.commandId = StaticCmd::ViewStacked;
        stacked.image = 29;
        entries.push_back(stacked);
    }
}

void GraphWnd_Static::SetGraphType(int type)
{
    if (type != GetViewType())
        ApplyViewType(type);
}

// Stores the view type, brings the cursor bar and the canvases in line with it, then asks for the
// cheapest stage that will do. False means there is no buffer or the bar could not be created or
// destroyed; in the latter case the new type is already stored.
bool GraphWnd_Static::ApplyViewType(int type)
{
    if (!m_buffer)
        return false;
    Cancel();
    GraphView* view = GetGraphView();
    // Types 1 to 3 are kept and anything else is stored as 0, so 3 stays 3 and 7 becomes 0.
    view->ViewType = type >= 1 && type <= 3 ? type : 0;
    ClearCursorBar();
    // The bar must exist exactly while the cursor type is not 0, so this creates a missing bar or
    // removes a leftover one.
    if (m_cursor.GetType() != 0) {
        if (!GetCursorBar().IsCreated() && !CreateCursorBar())
            return false;
    } else if (GetCursorBar().IsCreated() && !DestroyCursorBar()) {
        return false;
    }
    m_legendDirty = true;
    CreateCanvases();
    const int count = m_buffer->GetTrendCount();
    // With one common unit and room for all trends on a stacked page, new scales are enough and
    // the user's zoom survives. For example, 3 trends with StackedGraphCnt 4 take stage 3. With 6
    // trends, or with mixed units, the set of trends or axes differs between the views, so the
    // scales go back to automatic and the data is reloaded.
    if (m_buffer->HaveSameUnit() && GetUserSettings().StackedGraphCnt >= count) {
        Request(3);
    } else {
        m_timeScale.isAuto = 1;
        for (CScale& s : m_valueScales)
            s.isAuto = 1;
        RequestReload();
    }
    FocusFirstCanvas();
    return true;
}

// Switches the cursor type and makes the bar follow it. Without a buffer or any points it returns
// false before anything changes; a later false leaves the new type set.
bool GraphWnd_Static::ApplyCursorType(int type)
{
    if (!m_buffer || !m_buffer->HasAnyPoints())
        return false;
    Cancel();
    // Must be worked out before SetType, as it needs the old type. Going from 0 to 1 or from 1 to
    // 0 adds or removes the bar and so changes the room for the canvases; going from 1 to 2 does
    // not.
    const bool relayout = !(m_cursor.GetType() != 0 && type != 0);
    m_cursor.SetType(type);
    if (type == 0) {
        if (!GetCursorBar().IsCreated())
            return false;
        GetCursorBar().RemoveAllItems();
        if (!DestroyCursorBar())
            return false;
    } else if (GetCursorBar().IsCreated()) {
        // A bar that is already there is kept and only emptied; RebuildCursorBar below fills it
        // for the new type.
        GetCursorBar().RemoveAllItems();
    } else if (!CreateCursorBar()) {
        return false;
    }
    if (relayout)
        LayoutCanvases();
    RebuildCursorBar();
    // Stage 4 is needed when the canvases changed size; otherwise redrawing the cursor in stage 5
    // is enough.
    Request(relayout ? 4 : 5);
    return true;
}

void GraphWnd_Static::SetCursorType(int type)
{
    if (!m_buffer)
        return;
    // Picking the active type again switches the cursor off, so a second SetCursorType(1) acts as
    // type 0.
    if (type == m_cursor.GetType())
        type = 0;
    // A cursor outside the visible time range would not be seen, so it moves to the trend point
    // nearest the right end of the scale. This happens before ApplyCursorType, which rebuilds the
    // bar from the cursor's position.
    if (type >= 1 && type <= 9 && !m_timeScale.Contains(m_cursor.GetX())) {
        if (IProviderTrend* trend = GetCurrentTrend()) {
            double time = 0.0;
            if (trend->FindNearestPoint(m_timeScale.max, &time, nullptr, nullptr))
                m_cursor.SetX(time, 0);
        }
    }
    ApplyCursorType(type);
    SyncTime();
}

void GraphWnd_Static::SetGrid(int grid)
{
    if (!m_buffer)
        return;
    // The grid is stored even while the window is disabled; only the reload depends on the window
    // being enabled. Values outside 1 to 4 are stored as 0.
    GetGraphView()->Grid = grid >= 1 && grid <= 4 ? grid : 0;
    if (IsEnabled())
        RequestReload();
}

void GraphWnd_Static::SetLimitView(int value)
{
    if (!m_buffer)
        return;
    GraphView* view = GetGraphView();
    // The setting in effect is the view's own 1 or 2, else the user setting, where anything but 1
    // counts as 2. Comparing with this value means that a choice the user setting already gives is
    // not stored: with LimitViewType 0 and LimitView 1, asking for 1 returns here, while asking
    // for 2 stores 2. BuildContextMenu uses the same rule, so the two must change together.
    const int current = view->LimitViewType == 1 || view->LimitViewType == 2
                            ? view->LimitViewType
                            : (GetUserSettings().LimitView == 1 ? 1 : 2);
    if (value == current)
        return;
    Cancel();
    m_buffer->SetLimitViewType(value == 1 || value == 2 ? value : 0);
    Request(4);
}

void GraphWnd_Static::SetLegendPos(int pos)
{
    if (!m_buffer)
        return;
    Cancel();
    m_buffer->SetLegendPos(pos);
    Request(5);
}

// Only marks the scales as automatic; stage 3 works out the new ranges. The marks stay set when
// the window is disabled and no stage is requested.
void GraphWnd_Static::AutoScale()
{
    const int view = GetViewType();
    if (!m_buffer || (view != 1 && view != 3))
        return;
    Cancel();
    m_timeScale.isAuto = 1;
    for (CScale& s : m_valueScales)
        s.isAuto = 1;
    if (IsEnabled())
        Request(3);
}

bool GraphWnd_Static::AreLabelsShown() { return m_buffer && m_buffer->GetDisplayUserLabel() == 1; }

void GraphWnd_Static::ShowLabels(bool show)
{
    const int view = GetViewType();
    // Labels can be switched only where a canvas belongs to a single trend: view 1 with one trend,
    // or the stacked view.
    if (!m_buffer || !((view == 1 && m_buffer->GetTrendCount() < 2) || view == 3))
        return;
    Cancel();
    // Read before the setting changes, so that labels are loaded only on the step from hidden to
    // shown.
    const bool wasShown = AreLabelsShown();
    m_buffer->SetDisplayUserLabel(show ? 1 : 0);
    if (!wasShown && show) {
        for (IProviderTrend* trend : m_shownTrends) {
            if (trend)
                trend->LoadLabels();
        }
    }
    // RequestReload releases the overlay as well, but it is skipped for a disabled window, so the
    // context is cleared here in either case.
    Context().ClearOverlay();
    if (IsEnabled())
        RequestReload();
}

// Offers a unit only when all trends share one, and applies the choice through the current trend.
// Cancelling the dialog changes nothing except that the focus returns to the window.
void GraphWnd_Static::OpenUnitDialog()
{
    IProviderTrend* trend = GetCurrentTrend();
    if (!m_buffer || !trend || !m_buffer->HaveSameUnit())
        return;
    const UnitDesc source = trend->GetSourceUnit();
    UnitDesc userUnit;
    GetUserDisplayUnit(&source, GetCurrentCell(), userUnit);
    const GraphView* view = GetGraphView();
    const UnitDesc current = view ? view->ViewUnit : UnitDesc();
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(source, false, false), userUnit, current,
                                   chosen)) {
        Cancel();
        m_buffer->SetDisplayUnit(chosen, trend);
        const auto found = std::find(m_shownTrends.begin(), m_shownTrends.end(), trend);
        if (found != m_shownTrends.end() && size_t(found - m_shownTrends.begin()) < m_valueScales.size())
            m_valueScales[size_t(found - m_shownTrends.begin())].isAuto = 1;
        // The old limits are numbers in the previous unit and would not fit the converted values,
        // so the scales must be found again.
        for (CScale& s : m_valueScales)
            s.isAuto = 1;
        m_legendDirty = true;
        if (GetCursorBar().IsCreated()) {
            // The bar's figures carry the unit too, so the bar is marked dirty before it is
            // rebuilt.
            SetCursorBarDirty();
            RebuildCursorBar();
        }
        if (IGraphDocument* document = FindDocument())
            document->RefreshDataList();
        RequestReload();
    }
    setFocus(Qt::OtherFocusReason);
}

// Lets the user edit the current trend's value scale and the common time scale. The value scale is
// edited as a copy and written back only after OK, while the model gets the address of m_timeScale
// itself.
void GraphWnd_Static::OpenZoomDialog()
{
    IProviderTrend* trend = GetCurrentTrend();
    const int view = GetViewType();
    if (!m_buffer || !trend || (view != 1 && view != 3))
        return;
    Cancel();
    const auto found = std::find(m_shownTrends.begin(), m_shownTrends.end(), trend);
    const size_t index = size_t(found - m_shownTrends.begin());
    if (found == m_shownTrends.end() || index >= m_valueScales.size())
        return;
    std::vector<StaticTrendRange> ranges = TrendRanges();
    const bool same = m_buffer->HaveSameUnit();
    CScale timeData = StaticTimeRange(ranges);
    CScale edited = m_valueScales[index];
    CScale data;
    // Stacked panes with one common unit share a value range, so the data limits come from all the
    // trends and the first scale stands for the rest.
    if (view == 3 && same) {
        data = StaticDataRange(ranges, false);
        edited = m_valueScales.front();
    } else {
        data = StaticDataRange({ranges[index]}, true);
    }
    CZoomDlgModel model;
    model.AddScale(GraphWndText("GraphViewType", "Amplitude", "Amplitude"), &edited, &data,
                   GetUnitText(trend->GetUnit()), nullptr);
    model.AddTimeScale(GraphWndText("Common", "TrendTimeInt", "Trend Time Interval"), &m_timeScale, &timeData);
    if (GetGraphPrompts()->AskZoom(this, model)) {
        const UnitDesc unit = trend->GetUnit();
        for (size_t i = 0; i < m_valueScales.size() && i < m_shownTrends.size(); ++i) {
            // In view 1, trends with equal units share an axis and must keep equal scales. If the
            // units are A, B, A and the first trend is edited, scales 0 and 2 take the new range
            // and scale 1 keeps its own. Stacked panes with a common unit all take it; with mixed
            // units only the edited pane does.
            const bool takes = (view == 3 && same) || i == index ||
                               (view == 1 && m_shownTrends[i] && m_shownTrends[i]->GetUnit().IsEqual(unit));
            if (takes)
                m_valueScales[i] = edited;
        }
        Request(4);
    }
    setFocus(Qt::OtherFocusReason);
}

// Labels

bool GraphWnd_Static::MayChangeLabels()
{
    // The refusal shows msgNoPremision (through the right check's warning);
    // a view-only database refuses the same way.
    if (GetDb() && GetDb()->IsViewOnly()) {
        GetGraphPrompts()->ShowMessage(this, GraphWndText("Common", "msgNoPremision",
                                                          "You do not have permission for this operation."));
        return false;
    }
    // The user's right is asked for only after the view-only test; without a database that test is
    // skipped and the right alone decides.
    if (HasDataWriteRight())
        return true;
    GetGraphPrompts()->ShowMessage(this, GraphWndText("Common", "msgNoPremision",
                                                      "You do not have permission for this operation."));
    return false;
}

bool GraphWnd_Static::AddLabel()
{
    if (!m_buffer)
        return false;
    Cancel();
    if (!MayChangeLabels())
        return false;
    IGraph* canvas = Context().Canvas();
    IProviderTrend* trend = nullptr;
    double time = 0.0;
    double value = 0.0;
    // An active cursor decides the place and the current trend gets the label. Without a cursor
    // the context point is turned into values, and the label goes to the trend of the canvas that
    // was clicked.
    if (m_cursor.GetType() != 0) {
        trend = GetCurrentTrend();
        if (!trend || !trend->GetValueAtCursor(&m_cursor, value))
            return false;
        time = m_cursor.GetX();
        trend->FindNearestPoint(time, &time, &value, nullptr);
    } else {
        double x = 0.0;
        double y = 0.0;
        if (!canvas || !canvas->PixelToValues(Context().Point(), &x, &y))
            return false;
        trend = GetCanvasTrend(canvas);
        if (!trend || !trend->FindNearestPoint(x, &time, &value, nullptr))
            return false;
    }
    if (m_buffer->GetAxisXUnit() != 1)
        return false;
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(StaticLabelText(time, value, GetUnitText(trend->GetUnit())));
    if (!GetGraphPrompts()->AskLabel(this, model))
        return false;
    // Display is switched on only after the dialog was accepted, so cancelling leaves the setting
    // as it was.
    if (!AreLabelsShown())
        m_buffer->SetDisplayUserLabel(1);
    // These defaults matter in the cursor case, where the context may have no canvas to ask for
    // its ranges.
    CScale valueRange(0.0, 1.0);
    CScale timeRange = m_timeScale;
    if (canvas) {
        canvas->GetYRange(&valueRange);
        canvas->GetXRange(&timeRange);
    }
    double textTime = time;
    double textValue = value;
    StaticLabelPlacement(time, valueRange, timeRange, textTime, textValue);
    // The text position is passed as an offset from the labelled point, cut to whole numbers: a
    // text at 9.5 for a value of 4 gives 5.
    const bool added = trend->AddTrendLabel(model.text, model.linkToValue, time, value, int(textTime - time),
                                            int(textValue - value));
    Request(5);
    return added;
}

bool GraphWnd_Static::CanAddCursorLabel() { return m_cursor.GetType() >= 1 && m_cursor.GetType() <= 9; }

// Unlike AddLabel, this keeps the exact cursor time and the trend's value there instead of moving
// to the nearest point. It works only in view 1 with a single trend.
void GraphWnd_Static::AddCursorLabel()
{
    IProviderTrend* trend = GetCurrentTrend();
    double value = 0.0;
    if (!m_buffer || !CanAddCursorLabel() || m_buffer->GetTrendCount() > 1 || GetViewType() != 1 || !trend ||
        !trend->GetValueAtCursor(&m_cursor, value) || m_buffer->GetAxisXUnit() != 1)
        return;
    Cancel();
    if (!MayChangeLabels())
        return;
    const double time = m_cursor.GetX();
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(StaticLabelText(time, value, GetUnitText(trend->GetUnit())));
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    if (!AreLabelsShown())
        m_buffer->SetDisplayUserLabel(1);
    CScale valueRange(0.0, 1.0);
    if (!m_canvases.empty())
        m_canvases.front()->GetYRange(&valueRange);
    // The text goes to the middle of the visible value range with no time offset, so it stands
    // directly above or below its point. With a range of 0 to 10 and a value of 2, the offset is
    // 3.
    const double textValue = valueRange.min + (valueRange.max - valueRange.min) / 2.0;
    trend->AddTrendLabel(model.text, model.linkToValue, time, value, 0, int(textValue - value));
    Request(5);
}

// Works on the canvas and overlay held by the context, so the context must be set before the
// command arrives. Deleting all labels needs only a canvas with a trend; deleting or editing one
// also needs a label as overlay.
void GraphWnd_Static::LabelCommand(int id)
{
    IGraph* canvas = Context().Canvas();
    IProviderTrend* trend = canvas ? GetCanvasTrend(canvas) : nullptr;
    if (!m_buffer || !canvas || !trend)
        return;
    if (!MayChangeLabels())
        return;
    auto* label = dynamic_cast<CMovableLabel*>(Context().Overlay());
    const QString question = id == StaticCmd::DeleteAllUser
                                 ? GraphWndText("Labels", "Msg_ReallyDelUsrLbl", "Really want to delete all user labels?")
                                 : GraphWndText("Common", "msgReallyDelete", "Really want to delete?");
    if (id == StaticCmd::DeleteAllUser) {
        if (!GetGraphPrompts()->AskOkCancel(this, GraphWndText("Common", "Delete", "Delete") + QLatin1Char('?'),
                                            question))
            return;
        trend->DeleteAllLabels();
        // A redraw is requested only when the labels could be saved.
        if (trend->SaveLabels())
            Request(5);
        return;
    }
    if (!label)
        return;
    if (id == StaticCmd::DeleteLabel) {
        if (!GetGraphPrompts()->AskOkCancel(this, GraphWndText("Common", "Delete", "Delete") + QLatin1Char('?'),
                                            question))
            return;
        // The guid is copied and the context lets go of the overlay before the label is deleted,
        // so neither is read from a removed label. The label pointer must not be used after this.
        const QString guid = label->GetGuid();
        Context().ClearOverlay();
        trend->DeleteLabel(guid);
        Request(5);
        return;
    }
    Cancel();
    const QString stored = label->GetText();
    CLabelDlgModel model = CLabelDlgModel::ForLabel(&stored, label->m_style);
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    // The second argument is 1 for a text linked to the value and 2 for a free one.
    label->SetText(model.text, model.linkToValue ? 1 : 2);
    if (trend->SaveLabels())
        Request(5);
}

// Copy and export

bool GraphWnd_Static::CopyGraph()
{
    const int view = GetViewType();
    // The title is added for view 1 and for a stacked page with fewer than two trends.
    const bool titled = view == 1 || (view == 3 && m_shownTrends.size() < 2);
    const bool stacked = IsStackedView();
    // Stacked mode is switched off just for the copy and is restored whether or not the copy
    // succeeds. Stage 4 then lays the window out again.
    if (stacked)
        SetStackedAllowed(false);
    const bool copied = titled ? CopyWithTitleToClipboard() : CopyToClipboard();
    if (stacked) {
        SetStackedAllowed(true);
        Request(4);
    }
    return copied;
}

void GraphWnd_Static::ExportData()
{
    IProviderTrend* trend = GetCurrentTrend();
    if (!m_buffer || !trend)
        return;
    UnitDesc unit;
    // The chosen display unit comes first; the trend's own unit is the fallback.
    if (!m_buffer->GetDisplayUnit(unit, trend))
        unit = trend->GetUnit();
    auto* cell = dynamic_cast<CDataCellStatic*>(GetCurrentCell());
    if (!cell || unit.row == UR_None)
        return;
    RunExportDialog(this, cell, unit);
}

// Menu, double click and commands

void GraphWnd_Static::BuildContextMenu(CGraphMenu& menu)
{
    if (!m_buffer)
        return;
    StaticMenuFacts facts;
    facts.hasPoints = m_buffer->HasAnyPoints();
    IMovable* overlay = Context().Overlay();
    // 5: a label; any other overlay offers nothing.
    facts.overlayKind = overlay ? (dynamic_cast<CMovableLabel*>(overlay) ? 5 : -1) : 0;
    facts.viewType = GetViewType();
    facts.trendCount = m_buffer->GetTrendCount();
    facts.sameUnit = m_buffer->HaveSameUnit();
    facts.legendExists = m_legend != nullptr;
    facts.cursorType = m_cursor.GetType();
    const GraphView* view = GetGraphView();
    facts.grid = view ? view->Grid : 0;
    facts.limitView = view && (view->LimitViewType == 1 || view->LimitViewType == 2)
                          ? view->LimitViewType
                          : (GetUserSettings().LimitView == 1 ? 1 : 2);
    facts.labelsShown = AreLabelsShown();
    facts.legendPos = m_buffer->GetLegendPos();
    GetGraphTypeList(facts.graphTypes);
    GetCursorTypeList(facts.cursorTypes);
    BuildStaticContextMenu(facts, menu);
}

void GraphWnd_Static::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // Set before the menu is built, because both the menu and the label commands read the point,
    // canvas and overlay from the context. The point is the one handed in with the canvas, while
    // the menu opens at the mouse's screen position.
    Context().Set(QPoint(x, y), canvas, overlay);
    CGraphMenu menu;
    BuildContextMenu(menu);
    if (!menu.IsEmpty())
        TrackMenu(menu, QCursor::pos());
}

void GraphWnd_Static::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    Context().Set(QPoint(x, y), canvas, overlay);
    if (!m_buffer)
        return;
    if (!AreLabelsShown()) {
        if (!GetGraphPrompts()->AskOkCancel(
                this, GraphWndText("Labels", "AddLabel", "Add Label"),
                GraphWndText("Labels", "Msg_UsrLblNoDisp_DispAndAdd",
                             "User labels are not displayed. Do you want view and add new label?")))
            return;
        m_buffer->SetDisplayUserLabel(1);
        RequestReload();
    }
    if (!canvas)
        return;
    auto* label = dynamic_cast<CMovableLabel*>(overlay);
    // Only labels of the user type open for editing; a double click on anything else adds a new
    // label at the context point.
    if (label && label->m_type == CMovableLabel::kTypeUser)
        LabelCommand(StaticCmd::EditLabel);
    else
        AddLabel();
}

// Legend and grid commands are matched first by their helpers, then the single commands by the
// switch. True means the id was recognised, even if the action was refused or cancelled; unknown
// ids go to the base class.
bool GraphWnd_Static::OnCommand(int id)
{
    const int legend = LegendPosOfCommand(id);
    if (legend > 0) {
        SetLegendPos(legend);
        return true;
    }
    if (const int grid = GridOfCommand(id)) {
        SetGrid(grid);
        return true;
    }
    switch (id) {
    case kCmdCursorNone:
        SetCursorType(0);
        return true;
    case kCmdCursorSingle:
        // Because SetCursorType toggles, this command also switches an active single cursor off.
        SetCursorType(1);
        return true;
    case StaticCmd::AddLabel:
        AddLabel();
        return true;
    case StaticCmd::DeleteLabel:
    case StaticCmd::EditLabel:
    case StaticCmd::DeleteAllUser:
        LabelCommand(id);
        return true;
    case StaticCmd::Copy:
        CopyGraph();
        return true;
    case StaticCmd::Close:
        Cancel();
        CloseWindow();
        return true;
    case StaticCmd::UnitY:
        OpenUnitDialog();
        return true;
    case StaticCmd::AutoScale:
        AutoScale();
        return true;
    case StaticCmd::SaveAsImage:
        SaveAsPng();
        return true;
    case StaticCmd::Print:
        PrintGraph();
        return true;
    case StaticCmd::DisplayUser:
        ShowLabels(!AreLabelsShown());
        return true;
    case StaticCmd::LimitsOn:
        SetLimitView(1);
        return true;
    case StaticCmd::LimitsOff:
        SetLimitView(2);
        return true;
    case StaticCmd::Zoom:
        OpenZoomDialog();
        return true;
    case StaticCmd::ViewAmplitude:
        ApplyViewType(1);
        return true;
    case StaticCmd::ViewStacked:
        ApplyViewType(3);
        return true;
    case StaticCmd::Export:
        ExportData();
        return true;
    default:
        return CGraphWnd::OnCommand(id);
    }
}

// Keys

bool GraphWnd_Static::SnapCursorToTrend()
{
    IProviderTrend* trend = GetCurrentTrend();
    if (m_cursor.GetType() < 1 || m_cursor.GetType() > 9 || !trend)
        return false;
    double time = 0.0;
    if (!trend->FindNearestPoint(m_cursor.GetX(), &time, nullptr, nullptr) || time == m_cursor.GetX())
        return false;
    m_cursor.SetX(time, 0);
    return true;
}

// Common end of the trend and page steps; the caller has already cancelled the work and moved the
// buffer to its new trend. The snap comes first so that SyncTime works with the final cursor time.
void GraphWnd_Static::StepTail()
{
    if (SnapCursorToTrend())
        RefreshCursorBar(0);
    SyncTime();
    SyncDataList();
    // A step can bring other trends onto the stacked page, so its canvases are created again and
    // the old limits are dropped.
    if (GetViewType() == 3) {
        SetCursorBarDirty();
        m_timeScale.isAuto = 1;
        for (CScale& s : m_valueScales)
            s.isAuto = 1;
        CreateCanvases();
    }
    m_legendDirty = true;
    RequestReload();
}

// The modifiers come in as arguments, so the result does not depend on the live keyboard state.
// The canvas is in the context only while the key is handled: cases must leave with break, not
// return, or the reset at the end is missed.
void GraphWnd_Static::HandleKey(int key, IGraph* canvas, bool shift, bool control)
{
    if (!m_buffer)
        return;
    if (OnFocusKey(key))
        return;
    Context().SetCanvas(canvas);
    const int trends = m_buffer->GetTrendCount();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (shift && trends >= 2) {
            Cancel();
            if (key == Qt::Key_Up)
                m_buffer->PreviousTrend();
            else
                m_buffer->NextTrend();
            StepTail();
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (trends >= 2 && GetViewType() == 3) {
            Cancel();
            if (key == Qt::Key_PageUp)
                m_buffer->PageUp();
            else
                m_buffer->PageDown();
            StepTail();
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        IProviderTrend* trend = canvas ? GetCanvasTrend(canvas) : nullptr;
        int index = -1;
        if (m_cursor.GetType() < 1 || m_cursor.GetType() > 9 || !trend ||
            !trend->FindNearestPoint(m_cursor.GetX(), nullptr, nullptr, &index))
            break;
        // Steps from the point nearest the cursor: index 4 goes to 3 on Left and to 5 on Right. At
        // the first point Left gives -1 and the key does nothing, as does Right at the last point.
        index += key == Qt::Key_Left ? -1 : 1;
        std::vector<TrendPoint> points;
        if (index < 0 || !trend->GetPoints(points) || index >= int(points.size()))
            break;
        const double time = points[size_t(index)].time;
        // The cursor does not leave the visible time range, and the scale is not scrolled to
        // follow it. Work is cancelled only after this test, so a refused step disturbs nothing.
        if (!m_timeScale.Contains(time))
            break;
        Cancel();
        m_cursor.SetX(time, 0);
        RefreshCursorBar(0);
        SyncTime();
        Request(5);
        break;
    }
    case Qt::Key_C:
        if (control)
            CopyGraph();
        break;
    default:
        break;
    }
    Context().SetCanvas(nullptr);
}

void GraphWnd_Static::OnGraphKey(int key, int, unsigned, IGraph* canvas)
{
    // Reads the modifier state at the moment of the key press and passes it on.
    HandleKey(key, canvas, IsShiftDown(), IsCtrlDown());
}
