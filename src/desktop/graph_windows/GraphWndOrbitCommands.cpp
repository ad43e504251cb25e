// The orbit window's operations: page sync, cursors and the cursor bar, keys,
// the context menu and its commands.
#include "calc/ProviderLine.h"
#include "graph_windows/GraphWndOrbit.h"
#include "graph_windows/OrbitCanvasFace.h"

#include "calc/DataRights.h"
#include "lines/OrbitRec.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/GraphDialogModels.h"
#include "graph/GraphPagePorts.h"
#include "graph/MovableLabel.h"
#include "graph/PolarCanvas.h"
#include "graph/TimeCanvas.h"
#include "graph/ZoomModel.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/OrbitWndRules.h"
#include "graph_windows/RecordWndMenu.h"
#include "graph_windows/TimeWndRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace {

QString T(const char* section, const char* key, const char* english) { return GraphWndText(section, key, english); }

QString Number(double v) { return FormatNumber(v, 5); }

// A null orbit gives an empty text, so the cursor bar shows the value without a unit.
QString OrbitUnit(IProviderOrbit* orbit)
{
    QString text;
    if (orbit)
        orbit->GetUnitTextY(text);
    return text;
}

} // namespace

// Scales

void GraphWnd_Orbit::FlagAllScales()
{
    // Sets flags and nothing more: the ranges change when CalcScales next runs, so a caller has to
    // request a stage as well.
    m_timeX.isAuto = 1;
    FlagValueScales();
}

// Leaves the time range alone. The sort commands use this, so the visible time section survives a
// new record order.
void GraphWnd_Orbit::FlagValueScales()
{
    m_yA.isAuto = 1;
    m_yB.isAuto = 1;
    m_orbX.isAuto = 1;
    m_orbY.isAuto = 1;
}

// Lifecycle and page sync

void GraphWnd_Orbit::Reload(bool rebuild)
{
    if (!m_buffer)
        return;
    // The work is cancelled before the pointers and vectors it uses are changed.
    Cancel();
    if (rebuild) {
        // The lines come from the buffer and the face wraps the orbit, so these go before the
        // vectors are deleted and created anew. Without rebuild the vectors stay, and just
        // canvases, cursor bar and scales start afresh.
        m_lineA = nullptr;
        m_lineB = nullptr;
        m_orbit = nullptr;
        m_face.reset();
        m_buffer->DeleteRecVectors();
        m_buffer->CreateRecVectors();
    }
    ClearCursorBar();
    CreateCanvases();
    // Flagged whatever the scale type, unlike in SetTime and ApplyViewType: a reload fits the
    // ranges anew.
    FlagAllScales();
    FocusFirstCanvas();
    if (IsEnabled())
        Request(2);
}

bool GraphWnd_Orbit::ReloadIfChanged(bool rebuild)
{
    if (!m_buffer || !m_buffer->HasCellChanged())
        return false;
    Reload(rebuild);
    return true;
}

void GraphWnd_Orbit::SendTimeToPage() { BroadcastTimeToPage(); }

void GraphWnd_Orbit::SetTime(double time)
{
    if (!m_buffer)
        return;
    Cancel();
    // The record is chosen first, because the caption is then read from the buffer.
    m_buffer->SelectNearestTime(time);
    UpdateCaption();
    ClearCursorBar();
    // Scale type 2 is the one set by the fixed scale command; the ranges then stay, so records can
    // be compared on the same scale.
    if (m_buffer->GetScaleType() != 2)
        FlagAllScales();
    const int view = GetViewType();
    // View 3 has no canvas, so there is nothing to load or draw.
    if (view != 3)
        Request(2);
}

bool GraphWnd_Orbit::GetTime(double& time) { return CurrentRecordTime(m_buffer.get(), time); }

void GraphWnd_Orbit::UpdateCaption() { SetCaption(m_buffer ? m_buffer->GetTitleText() : QString()); }

bool GraphWnd_Orbit::ReceiveCursor(double x, IGraphWnd* sender)
{
    // Just another orbit window may pass its cursor on; a null sender is accepted.
    if (sender && sender->GetGraphWndKind() != kGraphWndOrbit)
        return false;
    // With a cursor already shown, moving it and requesting stage 5 is enough, and lines and
    // scales are kept.
    if (m_cursor.GetType() != 0) {
        m_cursor.SetX(x, 0);
        RefreshCursorBar(0);
        Request(5);
        return true;
    }
    // The position is set before the cursor is switched on, so that the new bar shows the received
    // time at once. Without records ApplyCursorType refuses and false is returned.
    m_cursor.SetX(x, 0);
    return ApplyCursorType(1);
}

bool GraphWnd_Orbit::SaveChanges() { return m_buffer && m_buffer->SaveViewToCell(); }

bool GraphWnd_Orbit::IsStackedView() { return GetViewType() == kOrbitViewOrbit; }

void GraphWnd_Orbit::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) { AppendNoneAndSingleCursors(entries); }

bool GraphWnd_Orbit::HasData() { return m_buffer && m_buffer->HasRecords(); }

GraphView* GraphWnd_Orbit::GetGraphView() { return GetParams() ? &GetParams()->ViewParams : nullptr; }

UnitDesc GraphWnd_Orbit::GetDisplayUnit() const { return m_buffer ? m_buffer->GetViewUnit() : UnitDesc(); }

void GraphWnd_Orbit::SetGrid(int grid)
{
    if (!m_buffer)
        return;
    // Grid styles run from 1 to 4 and anything else becomes 4: 2 stays 2, while 0 and 7 are stored
    // as 4.
    GetParams()->ViewParams.Grid = grid >= 1 && grid <= 4 ? grid : 4;
    Cancel();
    Request(2);
}

void GraphWnd_Orbit::AutoScale()
{
    if (!m_buffer || GetViewType() == kOrbitViewOrbit)
        return;
    Cancel();
    // The flags have to be set before the request, because the scale stage leaves unflagged ranges
    // as they are.
    FlagAllScales();
    Request(3);
}

bool GraphWnd_Orbit::AreLabelsShown()
{
    if (!m_buffer)
        return false;
    // A negative value means that this graph has no choice of its own and follows the user
    // setting; 0 hides and a positive value shows.
    const int shown = GetParams()->ViewParams.DisplayUserLabel;
    return (shown < 0 ? GetUserSettings().DisplayUserLabel : shown) != 0;
}

void GraphWnd_Orbit::ShowLabels(bool show)
{
    if (!m_buffer)
        return;
    Cancel();
    // Read before the parameter is overwritten, to tell a real switch from hidden to shown; just
    // that switch reads the labels here. Afterwards the graph holds 0 or 1 and no longer follows
    // the user setting.
    const bool wasShown = AreLabelsShown();
    GetParams()->ViewParams.DisplayUserLabel = show ? 1 : 0;
    if (!wasShown && show) {
        const int view = GetViewType();
        if ((view == 1 || view == 3 || view == 5) && m_lineA)
            m_lineA->LoadLabels();
        if ((view == 2 || view == 3 || view == 5) && m_lineB)
            m_lineB->LoadLabels();
        if ((view == 4 || view == 5) && m_orbit)
            m_orbit->RebuildLabels();
    }
    // The labels may have been rebuilt, so a remembered overlay could point to one that no longer
    // exists.
    Context().ClearOverlay();
    Request(2);
}

void GraphWnd_Orbit::ReloadOrRelayout()
{
    if (!m_buffer)
        return;
    Cancel();
    CRecVectorBase* vector = m_buffer->GetCurrentVector();
    // Evaluated from left to right: the dialog opens just when there is a vector, and the records
    // are read just when the dialog was accepted. In any other case the present graph is drawn
    // again.
    if (vector && vector->SelectRecordsByDialog() && m_buffer->ReloadShown())
        Reload(false);
    else
        Request(4);
    setFocus(Qt::OtherFocusReason);
}

bool GraphWnd_Orbit::GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items)
{
    // Null lines are turned away here, so callers such as IsLiveOverlay may pass m_lineA and
    // m_lineB without a check.
    if (!items || !line || !m_buffer)
        return false;
    MovableList* labels = nullptr;
    if (m_face && line == static_cast<IDataProvider*>(m_face.get()))
        labels = m_orbit->GetLabelList();
    else if (line == m_lineA && m_lineA)
        labels = m_lineA->GetLabelList();
    else if (line == m_lineB && m_lineB)
        labels = m_lineB->GetLabelList();
    // Appends to what the caller already has. The result tells whether the line has a list at all,
    // so an empty list still gives true.
    if (labels)
        items->insert(items->end(), labels->begin(), labels->end());
    return labels != nullptr;
}

// Views and cursors

void GraphWnd_Orbit::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    // Emptied first, so a window without buffer offers no views rather than a former list.
    entries.clear();
    if (!m_buffer)
        return;
    entries.push_back(GraphTypeEntry("SignalA", "Time A", kOrbitViewSignalA, kCmdViewSignalA));
    entries.push_back(GraphTypeEntry("SignalB", "Time B", kOrbitViewSignalB, kCmdViewSignalB));
    entries.push_back(GraphTypeEntry("Orbit", "Orbit", kOrbitViewOrbit, kCmdViewOrbit));
    entries.push_back(GraphTypeEntry("OrbitAB", "Orbit A B", kOrbitViewOrbitAB, kCmdViewOrbitAB));
}

void GraphWnd_Orbit::SetGraphType(int type)
{
    // Choosing the view already shown does nothing, which saves a new set of canvases and a load.
    if (type != GetViewType())
        ApplyViewType(type);
}

bool GraphWnd_Orbit::ApplyViewType(int type)
{
    if (!m_buffer)
        return false;
    Cancel();
    // A type outside 1 to 5 is stored as 0, and OrbitViewType then works out the view with the
    // help of the user setting. So 4 stays 4 and 9 becomes 0.
    GetParams()->ViewParams.ViewType = type >= 1 && type <= 5 ? type : 0;
    ClearCursorBar();
    // The bar has to match the cursor before the canvases are created, because they are placed in
    // the area it leaves.
    if (m_cursor.GetType() != 0) {
        if (!CreateCursorBar())
            return false;
    } else if (!DestroyCursorBar()) {
        return false;
    }
    CreateCanvases();
    Update(1);
    // A fixed scale keeps its ranges over a change of view; otherwise all five are fitted to the
    // data of the new view.
    if (m_buffer->GetScaleType() != 2)
        FlagAllScales();
    FocusFirstCanvas();
    Request(2);
    return true;
}

void GraphWnd_Orbit::SetCursorType(int type)
{
    if (!m_buffer)
        return;
    // Choosing the active type again switches the cursor off: type 1 while 1 is shown gives 0.
    ApplyCursorType(type == m_cursor.GetType() ? 0 : type);
    // With locked cursors the page gets the type after the switch, so switching off is passed on
    // too.
    if (GetUserSettings().LockCursor)
        SendCursorToPage(m_cursor.GetType(), m_cursor.GetX());
}

bool GraphWnd_Orbit::ApplyCursorType(int type)
{
    if (!m_buffer || !m_buffer->HasRecords())
        return false;
    Cancel();
    // Compared before the type is changed: from 0 to 1 or from 1 to 0 the bar appears or goes, and
    // the canvas area changes with it.
    const bool relayout = m_cursor.GetType() == 0 || type == 0;
    m_cursor.SetType(type);
    if (!SwitchRecordCursorBar(*this, type))
        return false;
    if (relayout)
        LayoutCanvases();
    RebuildCursorBar();
    // Stage 4 draws the canvases in their new size; when the bar stays, stage 5 is enough for the
    // new cursor.
    Request(relayout ? 4 : 5);
    return true;
}

// Type 0 means no cursor, so there is no position for a label. MoveCursorByKey tests the same
// range.
bool GraphWnd_Orbit::CanAddCursorLabel() { return m_cursor.GetType() >= 1 && m_cursor.GetType() <= 9; }

// The cursor bar

void GraphWnd_Orbit::RebuildCursorBar()
{
    CCursorbar& bar = GetCursorBar();
    // Without a bar there is nothing to fill; ApplyCursorType and ApplyViewType decide whether one
    // exists.
    if (!bar.IsCreated())
        return;
    // Items are added just for the single cursor. For another type the bar is still repainted
    // below.
    if (CursorBarWantsItems() && m_cursor.GetType() == kCursorSingle) {
        const double t = m_cursor.GetX();
        const QString tCaption = T("Common", "TimeShort", "t") + QLatin1Char(':');
        const QString value = T("Common", "Value", "Value");
        const QString a = T("ChannelSensors", "Channel_2D_A", "A");
        const QString b = T("ChannelSensors", "Channel_2D_B", "B");
        double x = 0.0;
        double y = 0.0;
        switch (GetViewType()) {
        case kOrbitViewSignalA:
        case kOrbitViewSignalB: {
            IProviderTimeLine* line = GetViewType() == kOrbitViewSignalA ? m_lineA : m_lineB;
            // The line is null until a load has succeeded; leaving the switch keeps the bar
            // without items instead of reading from it.
            if (!line)
                break;
            bar.AddValX(&m_cursor, false, Number(t), tCaption, LineUnitTextX(line));
            // The caption names the probe: in English view 1 shows "Value A:" and view 2 "Value
            // B:".
            bar.AddValY(&m_cursor, line, false, Number(line->GetValueAtCursor(&m_cursor)),
                        value + QLatin1Char(' ') + (line == m_lineA ? a : b) + QLatin1Char(':'), LineUnitTextY(line));
            break;
        }
        case kOrbitViewOrbit: {
            if (!m_orbit)
                break;
            QString timeUnit;
            m_orbit->GetTimeUnitText(timeUnit);
            // Fills x and y with the orbit's point at the cursor time, so both values belong to
            // the same moment.
            m_orbit->GetPolarPointAt(t, x, y);
            bar.AddValX(&m_cursor, false, Number(t), tCaption, timeUnit);
            // The pair reads as one entry, such as "Value: x y unit": the caption stands at X
            // alone and the unit at Y alone, as both axes share it.
            bar.AddOrbValX(&m_cursor, m_orbit, Number(x), value + QLatin1Char(':'));
            bar.AddOrbValY(&m_cursor, m_orbit, Number(y), QString(), OrbitUnit(m_orbit));
            break;
        }
        case kOrbitViewOrbitAB:
            // View 5 shows the time, both probe values and the orbit point together, so all three
            // sources must be loaded before any item is added.
            if (!m_lineA || !m_lineB || !m_orbit)
                break;
            m_orbit->GetPolarPointAt(t, x, y);
            bar.AddValX(&m_cursor, false, Number(t), tCaption, LineUnitTextX(m_lineA));
            bar.AddValY(&m_cursor, m_lineA, false, Number(m_lineA->GetValueAtCursor(&m_cursor)),
                        value + QLatin1Char(' ') + a + QLatin1Char(':'), LineUnitTextY(m_lineA));
            // The word "Value" stands before A alone, which keeps the five items short: "Value
            // A:", then "B:", "X:" and "Y:".
            bar.AddValY(&m_cursor, m_lineB, false, Number(m_lineB->GetValueAtCursor(&m_cursor)),
                        b + QLatin1Char(':'), LineUnitTextY(m_lineB));
            bar.AddOrbValX(&m_cursor, m_orbit, Number(x),
                           T("ChannelSensors", "Channel_3D_X", "X") + QLatin1Char(':'));
            bar.AddOrbValY(&m_cursor, m_orbit, Number(y), T("ChannelSensors", "Channel_3D_Y", "Y") + QLatin1Char(':'),
                           OrbitUnit(m_orbit));
            break;
        default:
            break;
        }
    }
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

void GraphWnd_Orbit::RefreshCursorBar(int)
{
    if (!GetCursorBar().IsCreated())
        return;
    // Refreshes the values of the items already there; new items come from RebuildCursorBar.
    GetCursorBar().UpdateValues();
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

void GraphWnd_Orbit::UpdateCursorBar(void*) { RefreshCursorBar(0); }

// Keys

void GraphWnd_Orbit::StepRecord(int step)
{
    if (!m_buffer)
        return;
    // The work on the old record is cancelled before the buffer moves to another one.
    Cancel();
    m_buffer->StepRecord(step);
    // Follows the step, so that the time passed on and the caption belong to the new record.
    SyncTime();
    UpdateCaption();
    SetCursorBarDirty();
    // Without automatic scaling the ranges stay, which keeps successive records comparable.
    if (m_buffer->IsAutoScale())
        FlagAllScales();
    Request(2);
}

void GraphWnd_Orbit::MoveCursorByKey(bool left)
{
    const int type = m_cursor.GetType();
    // Needs a shown cursor and a canvas in the context; OnGraphKey sets that canvas just before
    // the call.
    if (type < 1 || type > 9 || !m_buffer || !Context().Canvas())
        return;
    double orbitStep = 0.0;
    double stepA = 0.0;
    double stepB = 0.0;
    // A source that is missing or has no step is passed to OrbitKeyStep as null, so it cannot be
    // mistaken for a step of 0. If no step can be found, the cursor stays.
    const bool hasOrbit = m_orbit && m_orbit->GetKeyStep(orbitStep);
    const bool hasA = m_lineA && m_lineA->GetStepX(stepA);
    const bool hasB = m_lineB && m_lineB->GetStepX(stepB);
    double step = 1.0;
    if (!OrbitKeyStep(hasOrbit ? &orbitStep : nullptr, hasA ? &stepA : nullptr, hasB ? &stepB : nullptr, step))
        return;
    const double x = StepCursorX(m_cursor.GetX(), step, IsCtrlDown(), left);
    // A step that would leave the shown time range is dropped, not cut to the edge: with a range
    // of 0 to 10, a new position of 10.5 leaves the cursor where it was.
    if (m_timeX.Contains(x)) {
        m_cursor.SetX(x, 0);
        RefreshCursorBar(0);
    }
    Request(5);
    // Sends the position the cursor really has, which is the old one when the step was dropped.
    if (GetUserSettings().LockCursor)
        SendCursorToPage(type, m_cursor.GetX());
}

void GraphWnd_Orbit::OnGraphKey(int key, int, unsigned, IGraph* canvas)
{
    if (OnFocusKey(key))
        return;
    // The context holds the canvas just while the key is handled and is cleared at the end, so a
    // later command cannot act on it by accident.
    Context().SetCanvas(canvas ? canvas : GetActiveCanvas());
    switch (key) {
    case Qt::Key_Up:
        // Up moves one record forward in the buffer's order and Down one back.
        StepRecord(1);
        break;
    case Qt::Key_Down:
        StepRecord(-1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        MoveCursorByKey(key == Qt::Key_Left);
        break;
    case Qt::Key_C:
        if (IsCtrlDown())
            CopyGraphToClipboard();
        break;
    default:
        break;
    }
    Context().SetCanvas(nullptr);
}

// Menu and commands

void GraphWnd_Orbit::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // Point, canvas and overlay are kept here because the chosen command gets just its id;
    // OnCommand reads them back.
    Context().Set(QPoint(x, y), canvas, overlay);
    TrackMenu(BuildContextMenu(), QCursor::pos());
}

CGraphMenu GraphWnd_Orbit::BuildContextMenu()
{
    const bool hasRecords = m_buffer && m_buffer->HasRecords();
    return BuildOrbitWndMenu(ReadRecordMenuState(*this, hasRecords, GetViewType(), m_cursor.GetType()));
}

bool GraphWnd_Orbit::IsLiveOverlay(IMovable* overlay)
{
    // Collects the labels that exist now and looks for the pointer among them. Lines that are not
    // loaded add nothing, and a null overlay gives false.
    std::vector<IMovable*> items;
    if (m_face)
        GetCanvasItems(m_face.get(), &items);
    GetCanvasItems(m_lineA, &items);
    GetCanvasItems(m_lineB, &items);
    return overlay && std::find(items.begin(), items.end(), overlay) != items.end();
}

bool GraphWnd_Orbit::OnCommand(int id)
{
    // The labels are rebuilt by every load: an overlay from before is gone.
    if (Context().Overlay() && !IsLiveOverlay(Context().Overlay()))
        Context().ClearOverlay();
    IGraph* canvas = Context().Canvas();
    // The handlers are tried in turn: the setting commands, then those shared by record windows,
    // and the switch below just when neither took the id.
    bool handled = RunSettingCommand(
                       id, [this](int grid) { SetGrid(grid); }, [this](int order) { SetOrderType(order); },
                       [this](int key) { SetSortKey(key); }) ||
                   RunRecordWndCommand(*this, id);
    if (!handled) {
        handled = true;
        switch (id) {
        case kCmdCursorNone:
            SetCursorType(0);
            break;
        case kCmdCursorSingle:
            SetCursorType(1);
            break;
        case kCmdAddLabel:
            // The canvas decides the kind of label: the polar one gets an orbit label, a probe
            // canvas a time label. The test for null is needed because m_polar is null in views 1
            // and 2 and would match.
            if (canvas && canvas == m_polar)
                AddOrbitLabelAt(canvas, Context().Point());
            else if (IProviderTimeLine* line = TimeLineOf(canvas))
                AddTimeLabelAt(line, canvas, Context().Point());
            break;
        case kCmdDeleteLabel:
            DeleteContextLabel();
            break;
        case kCmdEditLabel:
            Cancel();
            // The overlay may be null or something other than a label; the cast then gives null
            // and nothing is edited.
            if (auto* label = dynamic_cast<CMovableLabel*>(Context().Overlay()); label && canvas && m_buffer)
                EditLabel(label, canvas);
            break;
        case kCmdCopyToClipboard:
            CopyGraphToClipboard();
            break;
        case kCmdAutoScale:
            AutoScale();
            break;
        case kCmdAddToCursor:
            if (canvas && canvas == m_polar)
                AddOrbitLabelAtCursor(true);
            else if (IProviderTimeLine* line = TimeLineOf(canvas))
                AddTimeLabelAtCursor(line, true);
            break;
        case kCmdDisplayUser:
            if (m_buffer)
                ShowLabels(!AreLabelsShown());
            break;
        case kCmdDeleteAllUser:
            DeleteAllContextLabels();
            break;
        case kCmdScaleAuto:
            if (m_buffer) {
                // The type is set before AutoScale flags the ranges, so later records are scaled
                // automatically as well.
                m_buffer->SetScaleType(1);
                AutoScale();
            }
            break;
        case kCmdScaleFixed:
            // Nothing is redrawn: the present ranges stay and are kept from now on when the time
            // or the view changes.
            if (m_buffer)
                m_buffer->SetScaleType(2);
            break;
        case kCmdViewSignalA:
            SetGraphType(kOrbitViewSignalA);
            break;
        case kCmdViewSignalB:
            SetGraphType(kOrbitViewSignalB);
            break;
        case kCmdViewOrbit:
            SetGraphType(kOrbitViewOrbit);
            break;
        case kCmdViewOrbitAB:
            SetGraphType(kOrbitViewOrbitAB);
            break;
        default:
            handled = false;
            break;
        }
    }
    // The canvas belongs to the command just done. For an unknown id it is left for the base class
    // call that follows.
    if (handled)
        Context().SetCanvas(nullptr);
    // The base class stands on the left of the ||, so it is called even when the command was
    // handled here.
    return CGraphWnd::OnCommand(id) || handled;
}

void GraphWnd_Orbit::SetOrderType(int order)
{
    if (!m_buffer)
        return;
    Cancel();
    // Another order can bring another record to the front, so the value ranges are fitted again
    // while the time range stays.
    FlagValueScales();
    // Just 1 and 2 are kept as they are; any other order, such as 3, is stored as 0.
    GetParams()->ViewParams.OrderType = order == 1 || order == 2 ? order : 0;
    m_buffer->SortRecords();
    if (IsEnabled())
        Request(2);
    SyncDataList();
}

void GraphWnd_Orbit::SetSortKey(int key)
{
    if (!m_buffer)
        return;
    Cancel();
    FlagValueScales();
    // This window keeps its sort key in WaterfallAxeZ, and SortRecords has to run after it is
    // stored. The key is taken without a range check.
    GetParams()->ViewParams.WaterfallAxeZ = key;
    m_buffer->SortRecords();
    Request(2);
    UpdateCaption();
    SyncDataList();
}

bool GraphWnd_Orbit::CopyGraphToClipboard()
{
    if (!m_buffer)
        return false;
    // Drawn through DrawTo with the stacked view off into a client-size image:
    // nothing spins on the worker.
    const int view = GetViewType();
    if (view >= 1 && view <= 5)
        CopyWithTitleToClipboard();
    else
        CopyToClipboard();
    return true;
}

