// The order-analysis window's cursors, cursor bar, keys, labels and the time
// and cursor exchange with the other windows of its page.
#include "calc/ProviderLine.h"
#include "graph_windows/GraphWndOrdA.h"

#include "calc/DynBuffer.h"
#include "lines/OrdARec.h"
#include "lines/TrendProvider.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/GraphDialogModels.h"
#include "graph/GraphPagePorts.h"
#include "graph/MovableLabel.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/OrdAWndRules.h"
#include "graph_windows/SpecCursorRules.h"
#include "graph_windows/SpecLabelRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

namespace {

QString Number(double v) { return FormatNumber(v, 5); }

} // namespace

// Cursor types

void GraphWnd_OrdA::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) { AppendNoneAndSingleCursors(entries); }

// Works as a switch: asking for the type already set turns the cursor off, so SetCursorType(1)
// with type 1 active applies 0.
void GraphWnd_OrdA::SetCursorType(int type)
{
    IProviderLine* line = GetCurrentLine();
    if (!line)
        return;
    const int current = m_cursor.GetType();
    // The cursor starts a tenth of the way into the visible orders, at 2 for a range of 0 to 20,
    // and then moves to the nearest order the line has.
    double x = m_orderScale.min + 0.1 * (m_orderScale.max - m_orderScale.min);
    if (auto* orders = dynamic_cast<IProviderOrdALine*>(line)) {
        double order = 0.0;
        double value = 0.0;
        int index = -1;
        if (orders->FindNearestOrder(x, order, value, index))
            x = order;
    }
    // The position is set before the type is applied, because ApplyCursorType fills the cursor bar
    // from it.
    m_cursor.SetX(x, 0);
    ApplyCursorType(type == current ? 0 : type);
    // The type is read back from the cursor and not taken from the argument, since the switch
    // above may have turned the cursor off.
    if (GetUserSettings().LockCursor)
        SendCursorToPage(m_cursor.GetType(), m_cursor.GetX());
}

// Sets the type and brings the cursor bar into line with it. A false result can come after the
// type was already changed, when the bar could not be created or removed, or when there was none
// to remove.
bool GraphWnd_OrdA::ApplyCursorType(int type)
{
    if (!m_buffer || !m_buffer->HasRecords())
        return false;
    Cancel();
    // The canvases need a new layout only when the bar appears or goes away. Going from type 0 to
    // 1 or from 1 to 0 does this; changing between two types that are not 0 does not.
    const bool relayout = !(m_cursor.GetType() != 0 && type != 0);
    m_cursor.SetType(type);
    CCursorbar& bar = GetCursorBar();
    if (type != 0) {
        if (bar.IsCreated())
            bar.RemoveAllItems();
        else if (!CreateCursorBar())
            return false;
    } else {
        if (!bar.IsCreated())
            return false;
        bar.RemoveAllItems();
        if (!DestroyCursorBar())
            return false;
    }
    int stage = 5;
    if (relayout) {
        LayoutCanvases();
        stage = 4;
    }
    if (GetViewType() == kDynViewAmplitudeTrend) {
        // The trend follows the order under the cursor: made anew.
        m_buffer->FreeTrendData();
        m_trendTimeScale.isAuto = 1;
        for (CScale& scale : m_trendScales)
            scale.isAuto = 1;
        Request(2);
        return true;
    }
    RebuildCursorBar();
    Request(stage);
    return true;
}

// Cursor bar

void GraphWnd_OrdA::RebuildCursorBar()
{
    CCursorbar& bar = GetCursorBar();
    // Only the single cursor has items here. For other types the bar is left as it is.
    if (!CursorBarWantsItems() || m_cursor.GetType() != 1)
        return;
    const QString xLabel = GraphWndText("Common", "FreqShort", "f") + QLatin1Char(':');
    const QString yLabel = GraphWndText("Common", "Value", "Value") + QLatin1Char(':');
    const int mode = GetViewType();
    // One line gives two items, the cursor's order and the line's value there, each with its own
    // unit.
    auto addSingle = [&](IProviderLine* line) {
        bar.AddValX(&m_cursor, true, Number(m_cursor.GetX()), xLabel, LineUnitTextX(line));
        bar.AddValY(&m_cursor, line, false, Number(line->GetValueAtCursor(&m_cursor)), yLabel, LineUnitTextY(line));
    };
    switch (mode) {
    case kDynViewAmplitude:
    case kDynViewAmplitudeTrend:
        if (m_amplitudeLine)
            addSingle(m_amplitudeLine);
        break;
    case kDynViewAmplitudePhase:
        if (m_amplitudeLine && m_phaseLine) {
            addSingle(m_amplitudeLine);
            // Both panes share the cursor's order, so the phase adds only its value, without
            // repeating the caption.
            bar.AddValY(&m_cursor, m_phaseLine, false, Number(m_phaseLine->GetValueAtCursor(&m_cursor)), QString(),
                        LineUnitTextY(m_phaseLine));
        }
        break;
    case kDynViewWaterfall:
        for (IProviderLine* line : m_shownLines) {
            if (IsCancelled())
                break;
            // Of the many lines in a waterfall only the current record's is listed. The search
            // gives up when the work is cancelled.
            if (line && line->IsCurrentRecord()) {
                addSingle(line);
                break;
            }
        }
        break;
    case kDynViewStacked:
        if (m_shownLines.empty() || !m_shownLines.front())
            break;
        bar.AddValX(&m_cursor, false, Number(m_cursor.GetX()), xLabel, LineUnitTextX(m_shownLines.front()));
        for (size_t i = 0; i < m_shownLines.size(); ++i) {
            IProviderLine* line = m_shownLines[i];
            if (!line)
                continue;
            // The caption stands only at the first line and the unit only at the last, so the
            // values read as one row. With three lines the first has the caption, the second
            // neither and the third the unit.
            bar.AddValY(&m_cursor, line, true, Number(line->GetValueAtCursor(&m_cursor)),
                        i == 0 ? yLabel : QString(), i + 1 == m_shownLines.size() ? LineUnitTextY(line) : QString());
        }
        break;
    default:
        break;
    }
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

void GraphWnd_OrdA::RefreshCursorBar(int)
{
    if (GetCursorBar().IsCreated()) {
        GetCursorBar().UpdateValues();
        if (GetCursorBarWidget())
            GetCursorBarWidget()->update();
    }
    // The trend canvas reports its cursor's moves here, the last one when the
    // dragged cursor is let go: that one selects the record of its time.
    if (m_trendCursor.IsHot()) {
        m_trendCursorDragged = true;
    } else if (m_trendCursorDragged) {
        // The flag is cleared before the call, so letting go selects the record once, and a
        // refresh that arises from the call does not select it again.
        m_trendCursorDragged = false;
        OnCursorMoved(&m_trendCursor);
    }
}

void GraphWnd_OrdA::UpdateCursorBar(void* sender)
{
    // The values are refreshed before the move is handled. The sender is passed on untouched,
    // because OnCursorMoved recognises the cursor by its address.
    RefreshCursorBar(0);
    OnCursorMoved(sender);
}

void GraphWnd_OrdA::OnCursorMoved(void* moved)
{
    Cancel();
    if (!m_buffer)
        return;
    if (GetViewType() != kDynViewAmplitudeTrend) {
        if (GetUserSettings().LockCursor)
            SendCursorToPage(m_cursor.GetType(), m_cursor.GetX());
        // The cancel above stops the redraw the press asked for: the cursor
        // would stay drawn at its old order.
        Request(5);
        return;
    }
    // Through a void pointer the addresses of an object and of its ICCursor base can differ, so
    // both are compared. With only one of them, a move reported through the other type would not
    // be recognised.
    const bool orderCursor = moved == static_cast<void*>(&m_cursor) ||
                             moved == static_cast<void*>(static_cast<ICCursor*>(&m_cursor));
    const bool trendCursor = moved == static_cast<void*>(&m_trendCursor) ||
                             moved == static_cast<void*>(static_cast<ICCursor*>(&m_trendCursor));
    if (orderCursor) {
        // The trend of the new order: regenerated when next read.
        m_trendProviders.clear();
        // The list is fetched again before the trends are freed, so the providers the buffer holds
        // now are the ones reset.
        m_buffer->GetTrendProviders(m_trendProviders);
        for (IProviderTrend* provider : m_trendProviders) {
            if (provider)
                provider->FreeMemory();
        }
        for (CScale& scale : m_trendScales)
            scale.isAuto = 1;
        TrendScales();
        Request(4);
    } else if (trendCursor) {
        // SetTime only selects the record in this window, and SyncTime then tells the others. They
        // are kept apart so that a time coming from outside can be set without being sent out
        // again.
        SetTime(m_trendCursor.GetX());
        SyncTime();
    } else {
        Request(5);
    }
}

// Time and cursor exchange

void GraphWnd_OrdA::SendTimeToPage() { BroadcastTimeToPage(); }

void GraphWnd_OrdA::SetTime(double time)
{
    if (!m_buffer)
        return;
    Cancel();
    m_buffer->SelectNearestTime(time);
    SetCaption(GetRecordCaption());
    // The values in the bar belong to the record that was current until now.
    ClearCursorBar();
    const int mode = GetViewType();
    // The waterfall shows many records at once, so a new current one needs only the late stage.
    // The other views show the current record's own data and start again from stage 2.
    if (mode == kDynViewWaterfall) {
        Request(5);
    } else if (mode >= kDynViewAmplitude && mode <= kDynViewStacked && mode != kDynViewWaterfall2) {
        FlagRecordScales();
        Request(2);
    }
}

bool GraphWnd_OrdA::GetTime(double& time) { return CurrentRecordTime(m_buffer.get(), time); }

bool GraphWnd_OrdA::ReceiveCursor(double x, IGraphWnd* sender)
{
    // Orders mean nothing to windows of another kind, so their cursors are refused. A call without
    // a sender is accepted.
    if (sender && sender->GetGraphWndKind() != kGraphWndOrdA)
        return false;
    if (m_cursor.GetType() != 0) {
        m_cursor.SetX(x, 1);
        Request(5);
        return true;
    }
    m_cursor.SetX(x, 0);
    // ApplyCursorType is used and not SetCursorType, which would move the cursor to its own
    // starting place and could send it back to the page.
    return ApplyCursorType(1);
}

void GraphWnd_OrdA::FlagRecordScales()
{
    // With a fixed scale the ranges stay as they are, so records can be compared on the same axes.
    // The setters that must override this flag the scales directly.
    if (IsFixedScale())
        return;
    m_amplitudeScale.isAuto = 1;
    m_phaseScale.isAuto = 1;
}

// Keys

void GraphWnd_OrdA::OnGraphKey(int key, int, unsigned flags, IGraph* canvas)
{
    // Keys that move the focus are taken first and do not reach the graph.
    if (OnFocusKey(key))
        return;
    // The canvas is in the context only while the key is handled, because StepCursor looks up its
    // line there. It is cleared at the end, so every case has to leave the switch by break and not
    // by return.
    Context().SetCanvas(canvas ? canvas : GetActiveCanvas());
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        StepRecords(key, IsShiftDown() || (flags & kFlagShift) != 0);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        StepCursor(key == Qt::Key_Right);
        break;
    case Qt::Key_C:
        if (IsCtrlDown() || (flags & kFlagCtrl) != 0)
            CopyGraph();
        break;
    default:
        break;
    }
    Context().SetCanvas(nullptr);
}

// With shift the keys change the current cell, otherwise the current record. Only a change of
// record is sent to the page as a time; a change of cell updates the data list instead.
void GraphWnd_OrdA::StepRecords(int key, bool shift)
{
    if (!m_buffer)
        return;
    const int mode = GetViewType();
    const int cells = m_buffer->GetVectorCount();
    const int stacked = GetUserSettings().StackedGraphCnt;
    // Any key that is not one of the first three counts as page down, so the caller must pass only
    // these four.
    const SpecKey which = key == Qt::Key_Up       ? SpecKey::Up
                          : key == Qt::Key_Down   ? SpecKey::Down
                          : key == Qt::Key_PageUp ? SpecKey::PageUp
                                                  : SpecKey::PageDown;
    if (shift) {
        if (cells < 2)
            return;
        Cancel();
        m_buffer->StepCurrentCell(SpecCellKeyStep(which, mode, cells, stacked));
        SyncDataList();
    } else {
        Cancel();
        switch (SpecRecordKeyStep(which, mode)) {
        case SpecRecordStep::Previous:
            m_buffer->StepToPreviousShown();
            break;
        case SpecRecordStep::Next:
            m_buffer->StepToNextShown();
            break;
        case SpecRecordStep::Back:
            // The page keys move by as many records as the stacked view shows: with a setting of
            // 4, page up goes back 4 and page down goes forward 4.
            m_buffer->StepRecord(-stacked);
            break;
        case SpecRecordStep::Forward:
            m_buffer->StepRecord(stacked);
            break;
        case SpecRecordStep::None:
            break;
        }
        SyncTime();
    }
    SetCaption(GetRecordCaption());
    // The rule decides from the view, the kind of step and the scale type what has to be redone.
    // It is asked after the step, and its stage 0 means that no redraw is requested.
    const OrdAStepEffect effect = OrdAKeyStepEffect(mode, shift, cells, IsFixedScale());
    if (effect.autoScales)
        FlagRecordScales();
    if (effect.barDirty)
        SetCursorBarDirty();
    if (effect.stage != 0)
        Request(effect.stage);
}

// Moves the single cursor from one order of the line to the next. The line comes from the canvas
// in the context, so OnGraphKey must have set that before.
void GraphWnd_OrdA::StepCursor(bool right)
{
    if (m_cursor.GetType() != 1 || !m_buffer || !Context().Canvas())
        return;
    auto* line = dynamic_cast<IProviderOrdALine*>(GetCanvasLine(Context().Canvas()));
    if (!line)
        return;
    const double from = m_cursor.GetX();
    const double x = right ? line->SnapToNextOrder(from) : line->SnapToPreviousOrder(from);
    // An order outside the visible range is not taken: with 0 to 10 shown and the next order at
    // 10.5, the cursor stays where it is.
    if (x >= m_orderScale.min && x <= m_orderScale.max)
        m_cursor.SetX(x, 1);
    // In the trend view the trend depends on this order, so the move goes through OnCursorMoved,
    // which resets the trend and requests the redraw itself.
    if (GetViewType() == kDynViewAmplitudeTrend) {
        OnCursorMoved(&m_cursor);
        return;
    }
    Request(5);
    if (GetUserSettings().LockCursor)
        SendCursorToPage(m_cursor.GetType(), m_cursor.GetX());
}

// Movables

bool GraphWnd_OrdA::GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items)
{
    auto* own = dynamic_cast<IProviderLine*>(line);
    return items && own && CollectMovables(own, *items);
}

// Gives the labels of a line if the current view shows that line. The pointers still belong to the
// line's own list and hold only until its labels are rebuilt. On false, items is left unchanged.
bool GraphWnd_OrdA::CollectMovables(IProviderLine* line, std::vector<IMovable*>& items)
{
    if (!line || !m_buffer)
        return false;
    // Replaces whatever items held. A line without labels also counts as success, with an empty
    // result.
    auto labelsOf = [&items](IProviderLine* of) {
        auto* ordA = dynamic_cast<CProvideOrdALine*>(of);
        items.clear();
        if (ordA && ordA->GetLabelList())
            items.assign(ordA->GetLabelList()->begin(), ordA->GetLabelList()->end());
        return true;
    };
    auto isShown = [this, line] {
        for (IProviderLine* shown : m_shownLines) {
            if (IsCancelled())
                return false;
            if (shown == line)
                return true;
        }
        return false;
    };
    switch (GetViewType()) {
    case kDynViewAmplitude:
    case kDynViewAmplitudeTrend:
        return line == m_amplitudeLine && labelsOf(line);
    case kDynViewAmplitudePhase:
        return (line == m_amplitudeLine || line == m_phaseLine) && labelsOf(line);
    case kDynViewWaterfall:
        if (!isShown())
            return false;
        // The waterfall shows no labels: its lines are recognised, but the list comes back empty.
        items.clear();
        return true;
    case kDynViewStacked:
        return isShown() && labelsOf(line);
    default:
        return false;
    }
}

// Labels at the cursor and by double click

bool GraphWnd_OrdA::CanAddCursorLabel()
{
    return m_buffer && m_cursor.GetType() >= 1 && m_cursor.GetType() <= 9;
}

// Uses the amplitude pane and its line directly, so it does not depend on where the user last
// clicked.
void GraphWnd_OrdA::AddCursorLabel() { AddLabelAtCursor(GetAmplitudeCanvas(), m_amplitudeLine); }

void GraphWnd_OrdA::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // ContextLine, LiveContextLabel and AddLabelAtPoint all read the context, so it has to be set
    // before any of them is called.
    Context().Set(QPoint(x, y), canvas, overlay);
    if (!m_buffer || !HasLabels())
        return;
    if (!CheckDataWrite())
        return;
    if (!AreLabelsShown()) {
        if (!GetGraphPrompts()->AskOkCancel(
                this, GraphWndText("Labels", "Msg_AddUSerLabelQ", "Add User Label?"),
                GraphWndText("Labels", "Msg_UsrLblNoDisp_DispAndAdd",
                             "User labels are not displayed. Do you want view and add new label?")))
            return;
        // If the labels were hidden, this also clears the overlay. The double click then finds no
        // label to edit and goes on to add a new one.
        ShowUserLabels();
        Request(2);
    }
    if (!canvas)
        return;
    IProviderLine* line = ContextLine();
    if (!line)
        return;
    CMovableLabel* label = LiveContextLabel(line);
    // Only user labels are edited by a double click. On any other label, or beside one, a new
    // label is added.
    if (label && label->m_type == CMovableLabel::kTypeUser) {
        const QString stored = label->GetText();
        CLabelDlgModel model = CLabelDlgModel::ForLabel(&stored, label->m_style);
        if (!GetGraphPrompts()->AskLabel(this, model))
            return;
        Cancel();
        // The dialog's link choice is kept as the label's style: framed when linked to the value,
        // box only when not. The label is changed in place, so it must be saved, or rebuilt from
        // the store if saving fails.
        label->SetText(model.text, model.linkToValue ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly);
        if (line->SaveLabels())
            Request(5);
        else
            ShowStoredLabelsOf(line);
        return;
    }
    AddLabelAtPoint();
}
