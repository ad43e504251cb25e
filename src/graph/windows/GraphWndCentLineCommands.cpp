// The centre-line window's commands, context menu, keys, cursor and time, its
// label operations, zoom, automatic scales, unit and copy.
#include "graph/windows/GraphWndCentLine.h"

#include "calc/lines/NTrendBuffer.h"
#include "calc/lines/NTrendGen.h"
#include "calc/lines/NTrendProvider.h"
#include "common/Units.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/SpeedCanvas.h"
#include "graph/XYCanvas.h"
#include "graph/ZoomModel.h"
#include "graph/windows/CentLineRules.h"
#include "graph/windows/GraphPrompts.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QCursor>

#include <cfloat>

// Context menu

CGraphMenu GraphWnd_CentLine::BuildContextMenu()
{
    // The menu is built from this snapshot alone, so everything BuildCentLineMenu needs has to be
    // copied into it here.
    SpeedDomainMenuState state;
    if (!GetBuffer())
        return CGraphMenu();
    state.hasData = HasData();
    // The overlay comes from the context that OpenContextMenu has just stored; kind 0 stands for a
    // click that hit no overlay.
    state.overlayKind = Context().Overlay() ? Context().Overlay()->GetKind() : 0;
    state.mode = GetViewType();
    CentLineModeList(state.modes);
    GetCursorTypeList(state.cursorTypes);
    state.cursorType = GetCursor().GetType();
    const GraphView* view = GetGraphView();
    state.grid = view ? view->Grid : 4;
    state.labelsShown = AreLabelsShown() != 0;
    // A legend is offered only from two generators up, so a buffer with a single one never shows
    // that part of the menu.
    state.legendOffered = GetLegend() && GetBuffer()->GetGeneratorCount() > 1;
    state.legendPos = LegendPosition(GetParams());
    return BuildCentLineMenu(state);
}

// Stores the click in the context before the menu opens and leaves it there, because the label
// commands in OnCommand find their canvas, point and overlay through it. The stored point is in
// the coordinates handed in, while the menu itself opens at the global cursor position.
void GraphWnd_CentLine::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    Context().Set(QPoint(x, y), canvas, overlay);
    if (!GetBuffer())
        return;
    TrackMenu(BuildContextMenu(), QCursor::pos());
}

// Offers the id to the shared and legend handlers first, then to this window's own cases, and
// finally to the base class. The own cases, apart from closing, fall through to the base class,
// whose answer is the return value. Without a buffer only the base class sees the id.
bool GraphWnd_CentLine::OnCommand(int id)
{
    // A shared command counts as taken, or the ribbon would run it a second time.
    if (GetBuffer() && (OnSharedCommand(id) || OnLegendCommand(id))) {
        ResetContext();
        return true;
    }
    if (GetBuffer()) {
        switch (id) {
        case 33560:
        case 33639:
            AddLabel();
            break;
        case 33564:
            DeleteLabel();
            break;
        case 33566:
            EditLabel();
            break;
        case 33569:
            CopyGraph();
            break;
        case 33581:
            // The running pass is stopped and the context cleared before the window closes, and
            // the method returns at once so that nothing here touches the window afterwards.
            Cancel();
            ResetContext();
            CloseWindow();
            return true;
        case 33583:
            ChangeAmplitudeUnit();
            break;
        case 33657:
            DeleteAllUserLabels();
            break;
        case kCmdCentLineGaps:
        case kCmdCentLinePair: {
            const int mode = id == kCmdCentLineGaps ? kCentLineModeGaps : kCentLineModePair;
            // Choosing the mode that is already shown changes nothing.
            if (mode != GetViewType())
                ApplyViewType(mode);
            break;
        }
        default:
            break;
        }
    }
    ResetContext();
    return CSpeedDomainWnd::OnCommand(id);
}

// Cursor and time

void GraphWnd_CentLine::SetCursorType(int type)
{
    if (!GetBuffer())
        return;
    // Picking the active type again switches the cursor off: with type 3 active, a second 3
    // becomes 0.
    if (type == GetCursor().GetType())
        type = 0;
    const int mode = GetViewType();
    // A cursor outside the visible time range is brought to its upper end before it is switched
    // on: with a scale of 10 to 50 and a cursor at 70, it moves to 50. Taking the larger limit
    // also works for a scale whose min lies above its max.
    if (type >= 1 && type <= 9 && (mode == kCentLineModePair || mode == kCentLineModeGaps) &&
        !GetTimeScale().Contains(GetCursor().GetX()))
        GetCursor().SetX(std::max(GetTimeScale().min, GetTimeScale().max), 0);
    ApplyCursorType(type);
    SyncTime();
}

// Stops the running pass, sets the type and brings the cursor bar in line with it. Returns false
// without data or when the bar can't be switched.
bool GraphWnd_CentLine::ApplyCursorType(int type)
{
    if (!HasData())
        return false;
    Cancel();
    const bool wasOn = GetCursor().GetType() != 0;
    // Going from one active type to another, such as 1 to 3, keeps the canvas layout and needs
    // only request 5. Switching on or off lays the canvases out again and asks for 4.
    const bool relayout = !(wasOn && type != 0);
    GetCursor().SetType(type);
    if (!SwitchCursorBar(type))
        return false;
    if (relayout)
        LayoutCanvases();
    RebuildCursorBar();
    if (IsEnabled())
        Request(relayout ? 4 : 5);
    return true;
}

// Moves the cursor to a given time. Outside the pair and gaps modes the time is not used and only
// a request is made.
void GraphWnd_CentLine::SetTime(double time)
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return;
    const int mode = GetViewType();
    if (mode != kCentLineModePair && mode != kCentLineModeGaps) {
        if (IsEnabled())
            Request(5);
        return;
    }
    if (GetCursor().GetType() == 0) {
        // The position is set before the cursor is switched on, so it is already in place when
        // ApplyCursorType makes its request; that is also why this path makes none of its own.
        GetCursor().SetX(time, 0);
        ApplyCursorType(1);
        return;
    }
    CINTrendGen_StaticDC* current = nullptr;
    // The loop has no break, so if several generators were flagged current the last one would
    // count.
    for (int i = 0; i < buffer->GetGeneratorCount(); ++i) {
        if (buffer->GetGenerator(i)->IsCurrent())
            current = buffer->GetGenerator(i);
    }
    CScale range;
    // std::clamp requires its lower bound not to exceed the upper one, so an inverted range leaves
    // the cursor where it is. With a range of 10 to 20, a time of 25 ends at 20.
    if (!current || !current->GetRangeX(range) || range.min > range.max)
        return;
    GetCursor().SetX(std::clamp(time, range.min, range.max), 0);
    if (IsEnabled())
        Request(5);
}

// Keys

void GraphWnd_CentLine::OnGraphKey(int key, int, unsigned flags, IGraph* canvas)
{
    if (!GetBuffer())
        return;
    // The canvas is in the context only while the key is handled. The cases leave with break
    // rather than return so that ResetContext at the end clears it.
    Context().SetCanvas(canvas);
    const bool shift = (flags & kFlagShift) != 0;
    const bool ctrl = (flags & kFlagCtrl) != 0;
    CBufferNTrendCells* buffer = GetBuffer();
    switch (key) {
    case Qt::Key_Tab:
        FocusNextWindow();
        break;
    case Qt::Key_Space:
        FocusPlantTree();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int mode = GetViewType();
        if (mode != kCentLineModePair && mode != kCentLineModeGaps)
            break;
        // In gaps mode the steps follow the current line of m_gapA; m_gapB has no part in choosing
        // the next point.
        INTrendProvider* line = mode == kCentLineModePair ? FindCurrentPair() : FindCurrentLine(m_gapA);
        // Only cursor type 1 is stepped. With another type, or without a line, the arrow keys
        // still synchronise the time and make a request.
        if (GetCursor().GetType() == 1 && line) {
            if (key == Qt::Key_Right)
                line->MoveCursorNext(&GetCursor());
            else
                line->MoveCursorPrev(&GetCursor());
        }
        SyncTime();
        if (IsEnabled())
            Request(5);
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!shift)
            break;
        if (buffer->GetGeneratorCount() > 1) {
            int current = -1;
            for (int i = 0; i < buffer->GetGeneratorCount(); ++i) {
                if (buffer->GetGenerator(i)->IsCurrent())
                    current = i;
            }
            // The selection doesn't wrap: with three generators and the first one current, Up
            // gives -1 and nothing moves. The test on current matters too, since with none flagged
            // Down would give 0 and select the first.
            const int next = key == Qt::Key_Up ? current - 1 : current + 1;
            if (current >= 0 && next >= 0 && next < buffer->GetGeneratorCount())
                buffer->GetGenerator(next)->MakeCurrent();
        }
        SetCursorBarDirty();
        if (IsEnabled())
            Request(4);
        break;
    case Qt::Key_C:
        if (ctrl)
            CopyGraph();
        break;
    default:
        break;
    }
    ResetContext();
}

// Labels

void GraphWnd_CentLine::AddCursorLabel()
{
    // AddLabel may put the current canvas into the context by itself, so it is taken out again
    // here and a later command doesn't act on it.
    AddLabel();
    Context().SetCanvas(nullptr);
}

// Finds the anchor point and its line, asks for the text, then stores the label. An active cursor
// supplies the anchor, otherwise the clicked point does. A declined dialog returns true, as it is
// not a failure; false means that no point was found, writing was refused or storing failed.
bool GraphWnd_CentLine::AddLabel()
{
    if (!GetBuffer())
        return false;
    Cancel();
    IGraph* canvas = Context().Canvas();
    INTrendProvider* line = nullptr;
    double x = 0.0;
    double y = 0.0;
    if (GetCursor().GetType() != 0) {
        // With a cursor the label needs no click, so the current canvas can stand in for a missing
        // one. Without a cursor there is no such substitute, because the pixel position belongs to
        // a particular canvas.
        if (!canvas) {
            canvas = CurrentCanvas();
            Context().SetCanvas(canvas);
        }
        line = CanvasLine(canvas);
        if (!line || !line->GetPointAtCursor(&GetCursor(), x, y))
            return false;
    } else {
        if (!canvas)
            return false;
        line = CanvasLine(canvas);
        double vx = 0.0;
        double vy = 0.0;
        if (!line || !canvas->PixelToValues(Context().Point(), &vx, &vy))
            return false;
        if (IsTrendCanvas(canvas)) {
            // The anchor snaps to the stored point nearest in time.
            if (!line->FindNearestPoint(vx, &x, &y))
                return false;
        } else {
            // Other canvases take the clicked values as they are, without looking for a stored
            // point.
            x = vx;
            y = vy;
        }
    }
    QString text;
    // The line's form decides the text: a value line passes only its Y unit, a combined line
    // passes units for both axes. No other form can carry a new label.
    const int form = line->GetLineForm();
    if (form == kNTrendValueLine)
        text = CurveLabelText(x, y, line->GetUnitTextY());
    else if (form == kNTrendCombinedLine)
        text = PairLabelText(x, y, line->GetUnitTextX(), line->GetUnitTextY());
    else
        return false;
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(text);
    if (!GetGraphPrompts()->AskLabel(this, model))
        return true;
    // Asked after the dialog but before anything is altered, so a refusal leaves the line and the
    // label display as they were.
    if (!CheckDataWrite())
        return false;
    FocusFirstCanvas();
    // Shown with their overlays made first: a line stores exactly the labels it
    // holds, so adding to unloaded ones would drop the hidden stored labels.
    if (!AreLabelsShown())
        ShowLabels(true);
    // The visible ranges decide where the label box goes. AddLabelAt receives both that place and
    // the anchor x, y, which are separate points.
    CScale xRange;
    CScale yRange;
    canvas->GetXRange(&xRange);
    canvas->GetYRange(&yRange);
    const QPointF place = PlaceNewLabel(x, xRange, yRange);
    if (!line->AddLabelAt(model.text, model.linkToValue, place.x(), place.y(), x, y))
        return false;
    setFocus(Qt::OtherFocusReason);
    if (IsEnabled())
        Request(5);
    return true;
}

// Shared by the menu command and the double click. Only the command passes full, which moves the
// focus to the first canvas before the change and back to the window once it is stored.
bool GraphWnd_CentLine::EditLabelOf(IGraph* canvas, IMovable* overlay, bool full)
{
    CMovableLabel* label = UserLabel(overlay);
    INTrendProvider* line = CanvasLine(canvas);
    if (!label || !line)
        return false;
    CLabelDlgModel model = CLabelDlgModel::ForLabel(&label->m_text, label->m_type);
    if (!GetGraphPrompts()->AskLabel(this, model))
        return false;
    if (!CheckDataWrite())
        return false;
    if (full)
        FocusFirstCanvas();
    label->SetText(model.text, model.linkToValue ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly);
    if (auto* saved = dynamic_cast<CMovableLabelSaved*>(label))
        saved->m_owner = nullptr;
    // Saving writes the line's whole set of labels, not just the edited one.
    if (!line->SaveLabels())
        return false;
    if (full)
        setFocus(Qt::OtherFocusReason);
    if (IsEnabled())
        Request(5);
    return true;
}

bool GraphWnd_CentLine::EditLabel()
{
    Cancel();
    IGraph* canvas = Context().Canvas();
    return canvas && EditLabelOf(canvas, Context().Overlay(), true);
}

bool GraphWnd_CentLine::DeleteLabel()
{
    // Unlike EditLabel, this stops the running pass only after the user has agreed and writing is
    // allowed, so declining leaves the pass undisturbed.
    IGraph* canvas = Context().Canvas();
    CMovableLabel* label = UserLabel(Context().Overlay());
    INTrendProvider* line = CanvasLine(canvas);
    if (!canvas || !label || !line)
        return false;
    const QString caption = GraphWndText("Common", "Delete", "Delete") + QLatin1Char('?');
    if (!GetGraphPrompts()->AskOkCancel(this, caption,
                                        GraphWndText("Common", "msgReallyDelete", "Really want to delete?")))
        return false;
    if (!CheckDataWrite())
        return false;
    setFocus(Qt::OtherFocusReason);
    Cancel();
    // The guid is copied and the context's overlay dropped before the deletion; from here on the
    // label pointer must not be used.
    const QString guid = label->GetGuid();
    Context().ClearOverlay();
    const bool deleted = line->DeleteLabel(guid);
    // Requested even if the deletion failed, because the pass was stopped above.
    if (IsEnabled())
        Request(5);
    return deleted;
}

bool GraphWnd_CentLine::DeleteAllUserLabels()
{
    // The labels of the current generator are removed, whichever canvas was clicked; the canvas
    // only has to be present.
    CINTrendGen_StaticDC* generator = CurrentGenerator(GetBuffer());
    if (!Context().Canvas() || !generator)
        return false;
    const QString caption = GraphWndText("Common", "Delete", "Delete") + QLatin1Char('?');
    if (!GetGraphPrompts()->AskOkCancel(
            this, caption,
            GraphWndText("Labels", "Msg_ReallyDelUsrLbl", "Really want to delete all user labels?")))
        return false;
    if (!CheckDataWrite())
        return false;
    setFocus(Qt::OtherFocusReason);
    Cancel();
    Context().ClearOverlay();
    const bool stored = RemoveUserLabels(generator);
    if (IsEnabled())
        Request(5);
    return stored;
}

void GraphWnd_CentLine::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    const int mode = GetViewType();
    if (!GetBuffer() || (mode != kCentLineModePair && mode != kCentLineModeGaps))
        return;
    Context().Set(QPoint(x, y), canvas, overlay);
    // Hidden labels must be made visible first, with the user's consent. Declining leaves them
    // hidden and adds nothing.
    if (AreLabelsShown() == 0) {
        if (!GetGraphPrompts()->AskOkCancel(
                this, GraphWndText("Labels", "AddLabel", "Add Label"),
                GraphWndText("Labels", "Msg_UsrLblNoDisp_DispAndAdd",
                             "User labels are not displayed. Do you want view and add new label?"))) {
            ResetContext();
            return;
        }
        ShowLabels(true);
    }
    if (canvas) {
        // A double click on a user label edits it, and anywhere else on a canvas adds one. Labels
        // outside the trend canvas are left alone.
        if (UserLabel(overlay)) {
            if (IsTrendCanvas(canvas) && CanvasLine(canvas))
                EditLabelOf(canvas, overlay, false);
        } else {
            AddLabel();
        }
    }
    ResetContext();
}

// Zoom, scales, unit, copy

bool GraphWnd_CentLine::ZoomDialog()
{
    if (!GetBuffer())
        return false;
    const int mode = GetViewType();
    // The dialog offers one amplitude scale, so it opens only while there is exactly one unit
    // entry; with two units only the focus is set.
    if (mode == kCentLineModeGaps && m_gaps.GetCount() == 1) {
        // The time scale is edited as a copy and written back on OK, whereas the amplitude scale
        // is handed over by address.
        CScale time = GetTimeScale();
        CScale dataTime;
        if (LinesTimeRange(m_gapA, dataTime)) {
            CScale a;
            CScale b;
            LinesValueRange(m_gapA, a);
            LinesValueRange(m_gapB, b);
            CScale data;
            data.FitValues(a.min, a.max, b.min, b.max);
            CNUnitScalesBase::Entry* entry = m_gaps.GetAt(0);
            CZoomDlgModel model;
            model.AddScale(GraphWndText("Common", "Amplitude", "Amplitude") + QLatin1Char(' ') +
                               GraphWndText("ChannelSensors", "Channel_2D_A", "A") + QLatin1Char(' ') +
                               GraphWndText("ChannelSensors", "Channel_2D_B", "B"),
                           &entry->scale, &data, GetUnitText(entry->unit), nullptr);
            model.AddTimeScale(GraphWndText("Common", "TrendTimeInt", "Trend Time Interval"), &time, &dataTime);
            // OK edits the scales in place: the worker must not read them meanwhile.
            Cancel();
            if (GetGraphPrompts()->AskZoom(this, model))
                GetTimeScale() = time;
            // Also after Cancel: the pass stopped for the dialog runs again.
            if (IsEnabled())
                Request(4);
        }
    } else if (mode == kCentLineModePair && m_pairX.GetCount() == 1 && m_pairY.GetCount() == 1) {
        INTrendProvider* pair = FindCurrentPair();
        auto* combined = dynamic_cast<CNTrendProvider_Combined*>(pair);
        if (!combined || !combined->GetFirst())
            return false;
        CScale xData;
        CScale yData;
        NiceLineRange(pair, false, xData);
        NiceLineRange(pair, true, yData);
        const UnitDesc unit = pair->GetUnit();
        // Both axes of a pair have the same unit, so one key finds both scales.
        CScale* yScale = m_pairY.Find(unit);
        CScale* xScale = m_pairX.Find(unit);
        if (yScale && xScale) {
            CZoomDlgModel model;
            model.AddScale(GraphWndText("Common", "YShort", "Y"), yScale, &yData, GetUnitText(unit), nullptr);
            model.AddScale(GraphWndText("Common", "XShort", "X"), xScale, &xData, GetUnitText(unit), nullptr);
            Cancel();
            GetGraphPrompts()->AskZoom(this, model);
            if (IsEnabled())
                Request(4);
        }
    }
    setFocus(Qt::OtherFocusReason);
    return true;
}

void GraphWnd_CentLine::OpenZoomDialog() { ZoomDialog(); }

void GraphWnd_CentLine::AutoScale()
{
    if (!GetBuffer())
        return;
    Cancel();
    const int mode = GetViewType();
    if (mode == kCentLineModePair) {
        m_pairY.SetAllAuto();
        m_pairX.SetAllAuto();
    } else if (mode == kCentLineModeGaps) {
        m_gaps.SetAllAuto();
    }
    // The time scale returns to automatic in every mode, while the value scales do so only in the
    // mode that shows them.
    GetTimeScale().isAuto = 1;
    if (IsEnabled())
        Request(3);
}

void GraphWnd_CentLine::OpenUnitDialog() { ChangeAmplitudeUnit(); }

void GraphWnd_CentLine::ChangeAmplitudeUnit()
{
    if (!GetBuffer())
        return;
    const int mode = GetViewType();
    // In modes other than pair and gaps the line stays null, and the method ends before asking.
    INTrendProvider* line = mode == kCentLineModePair ? FindCurrentPair()
                            : mode == kCentLineModeGaps ? FindCurrentLine(m_gapA)
                                                        : nullptr;
    auto* generator = line ? dynamic_cast<CINTrendGen_StaticDC*>(line->GetGenerator()) : nullptr;
    if (!generator)
        return;
    UnitDesc display;
    UnitDesc kept;
    generator->GetAmplitudeUnit(display, false);
    generator->GetAmplitudeUnit(kept, true);
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(display, false, false), kept, display,
                                   chosen)) {
        Cancel();
        // Scales are filed by unit, so the entries of the old display unit are removed before the
        // buffer switches; limits set in the old unit must not be carried on.
        if (mode == kCentLineModePair) {
            m_pairX.Remove(display);
            m_pairY.Remove(display);
        } else {
            m_gaps.Remove(display);
        }
        // The new unit applies to the whole buffer, not just to the generator it was read from.
        GetBuffer()->SetAmplitudeUnit(chosen);
        GetCursorBar().RemoveAllItems();
        if (IsEnabled())
            Request(2);
    }
    setFocus(Qt::OtherFocusReason);
}

bool GraphWnd_CentLine::CopyGraph()
{
    // A single generator in pair or gaps mode is copied with its title, everything else without.
    // The buffer must exist in those modes; OnCommand and OnGraphKey check that before calling.
    const int mode = GetViewType();
    if ((mode == kCentLineModePair || mode == kCentLineModeGaps) && GetBuffer()->GetGeneratorCount() <= 1)
        return CopyWithTitleToClipboard();
    return CopyToClipboard();
}
