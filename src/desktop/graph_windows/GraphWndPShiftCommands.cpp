// The phase-shift window's commands, context menu, keys, cursor and time,
// labels, zoom, automatic scales and copy.
#include "graph_windows/GraphWndPShift.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/Units.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/SpeedCanvas.h"
#include "graph/ZoomModel.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/PShiftRules.h"
#include "model/GraphView.h"

#include <QCursor>

CGraphMenu GraphWnd_PShift::BuildContextMenu()
{
    // Without a buffer there is no mode or phase type to build from, so the menu stays empty.
    if (!GetBuffer())
        return CGraphMenu();
    SpeedDomainMenuState state = MenuStateAt(GetViewType(), GetLegend() != nullptr);
    state.phaseType = PShiftPhaseType(GetGraphView());
    return BuildPShiftMenu(state);
}

void GraphWnd_PShift::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // Stored before the menu opens, because the label commands chosen from it read the clicked
    // point, canvas and overlay from the context.
    Context().Set(QPoint(x, y), canvas, overlay);
    if (GetBuffer())
        TrackMenu(BuildContextMenu(), QCursor::pos());
}

bool GraphWnd_PShift::OnCommand(int id)
{
    // The context stays for a later ribbon command, as the window's own menu left it.
    // A shared command counts as taken, or the ribbon would run it a second time.
    if (GetBuffer() && (OnSharedCommand(id) || OnLegendCommand(id)))
        return true;
    // Most cases end with break and still reach the base class, whose result is returned; the
    // results of the label calls are not used. Only closing the window returns from inside the
    // switch.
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
            CopyToClipboard();
            break;
        case 33581:
            // The pass is stopped before the window closes, and the return keeps the base class
            // from handling the command on a closing window.
            Cancel();
            CloseWindow();
            return true;
        case 33657:
            DeleteAllUserLabels();
            break;
        case 33744:
        case 33745: {
            // Command 33744 selects phase type 2 and 33745 type 1. Choosing the type already in
            // use changes nothing, so a zoomed phase range is kept.
            const int type = id == 33744 ? 2 : 1;
            if (type != GetBuffer()->GetPhaseType()) {
                // A range fitted for the old phase type does not suit the new one, so it is opened
                // for a new fit before the type changes. The ratio and coherence scales keep their
                // ranges.
                m_phaseScales.SetAllAuto();
                SetPhaseType(type);
            }
            break;
        }
        case kCmdPShiftTrends:
            if (GetViewType() != kPShiftModeTrends)
                ApplyViewType(kPShiftModeTrends);
            break;
        default:
            break;
        }
    }
    return CSpeedDomainWnd::OnCommand(id);
}

// Cursor and time

void GraphWnd_PShift::SetCursorType(int type) { ToggleCursorType(type, GetViewType() == kPShiftModeTrends); }

void GraphWnd_PShift::SetTime(double time)
{
    MoveCursorToTime(time, GetViewType() == kPShiftModeTrends, CurrentGenerator(GetBuffer()));
}

// Keys

void GraphWnd_PShift::OnGraphKey(int key, int, unsigned flags, IGraph* canvas)
{
    if (!GetBuffer())
        return;
    // A key can arrive without a click before it, so the context is pointed at the canvas that
    // received it.
    Context().SetCanvas(canvas);
    if (OnSharedKey(key, flags))
        return;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        CINTrendGen_StaticDC* generator = CurrentGenerator(GetBuffer());
        INTrendProvider* line = generator ? generator->GetActiveLine() : nullptr;
        // Stepping needs cursor type 1 and an active line in the current cell; otherwise the arrow
        // key does nothing. Right passes true and left passes false.
        if (GetCursor().GetType() == 1 && line && line->IsActive())
            StepCursorAlong(line, key == Qt::Key_Right);
    } else if (key == Qt::Key_C && (flags & kFlagCtrl)) {
        CopyGraph();
    }
}

bool GraphWnd_PShift::CopyGraph()
{
    if (GetViewType() == kPShiftModeTrends && GetBuffer() && GetBuffer()->GetGeneratorCount() <= 1)
        return CopyWithTitleToClipboard();
    return CopyToClipboard();
}

// Labels

bool GraphWnd_PShift::AddLabel()
{
    if (!GetBuffer())
        return false;
    // Load replaces the line vectors, so the worker is stopped before a line is picked and its
    // points are read.
    Cancel();
    IGraph* canvas = Context().Canvas();
    // A null, foreign or lineless canvas gives no line, so past the next test the canvas is known
    // to be valid too.
    INTrendProvider* line = CanvasLine(canvas);
    if (!line)
        return false;
    double x = 0.0;
    double y = 0.0;
    // With a cursor shown, the label goes to the cursor's point on the line, wherever the click
    // was. Without one, the clicked pixel is turned into values and moved to the nearest point of
    // the line, so a click between two points labels one of them and not the spot itself.
    if (GetCursor().GetType() != 0) {
        if (!line->GetPointAtCursor(&GetCursor(), x, y))
            return false;
    } else {
        double vx = 0.0;
        double vy = 0.0;
        if (!canvas->PixelToValues(Context().Point(), &vx, &vy) || !line->FindNearestPoint(vx, &x, &y))
            return false;
    }
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(CurveLabelText(x, y, line->GetUnitTextY()));
    // Leaving the dialog without OK counts as handled, hence true although nothing is stored;
    // false is kept for a label that could not be placed or written.
    if (!GetGraphPrompts()->AskLabel(this, model))
        return true;
    // The write right is tested after the dialog but before anything is stored, so a refusal
    // leaves the labels unchanged.
    if (!CheckDataWrite())
        return false;
    FocusFirstCanvas();
    if (!AddLabelNear(canvas, line, model, x, y))
        return false;
    if (IsEnabled())
        Request(5);
    return true;
}

bool GraphWnd_PShift::EditLabelOf(IGraph* canvas, IMovable* overlay)
{
    CMovableLabel* label = UserLabel(overlay);
    INTrendProvider* line = CanvasLine(canvas);
    // An overlay that is not a user label, such as the legend, yields no label and cannot be
    // edited here.
    if (!label || !line)
        return false;
    CLabelDlgModel model = CLabelDlgModel::ForLabel(&label->m_text, label->m_type);
    // The order matters: the write right is asked for only once the user has confirmed the dialog.
    if (!GetGraphPrompts()->AskLabel(this, model) || !CheckDataWrite())
        return false;
    if (!StoreLabelEdit(label, model, line))
        return false;
    if (IsEnabled())
        Request(5);
    return true;
}

bool GraphWnd_PShift::EditLabel()
{
    Cancel();
    IGraph* canvas = Context().Canvas();
    if (!canvas)
        return false;
    FocusFirstCanvas();
    return EditLabelOf(canvas, Context().Overlay());
}

bool GraphWnd_PShift::DeleteLabel()
{
    // Canvas, label and line must all be known before the question is asked, so the user never
    // confirms a deletion that has no target.
    IGraph* canvas = Context().Canvas();
    CMovableLabel* label = UserLabel(Context().Overlay());
    INTrendProvider* line = CanvasLine(canvas);
    if (!canvas || !label || !line)
        return false;
    if (!ConfirmLabelDelete(GraphWndText("Common", "msgReallyDelete", "Really want to delete?")))
        return false;
    FocusFirstCanvas();
    return DeleteLabelNow(line, label);
}

bool GraphWnd_PShift::DeleteAllUserLabels()
{
    // The deletion is given the current generator and not the clicked line. The context canvas
    // only has to be set; it does not choose whose labels go.
    CINTrendGen_StaticDC* generator = CurrentGenerator(GetBuffer());
    if (!Context().Canvas() || !generator)
        return false;
    if (!ConfirmLabelDelete(
            GraphWndText("Labels", "Msg_ReallyDelUsrLbl", "Really want to delete all user labels?")))
        return false;
    FocusFirstCanvas();
    return DeleteUserLabelsNow(generator);
}

void GraphWnd_PShift::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    if (!GetBuffer() || GetViewType() != kPShiftModeTrends)
        return;
    // AddLabel takes its canvas and point from the context, so this has to be set before it is
    // called below.
    Context().Set(QPoint(x, y), canvas, overlay);
    // A label added while labels are hidden would not be seen, so the user is asked first.
    // Refusing changes nothing; agreeing shows the labels and goes on to add or edit in the same
    // double-click.
    if (AreLabelsShown() == 0) {
        if (!GetGraphPrompts()->AskOkCancel(
                this, GraphWndText("Labels", "AddLabel", "Add Label"),
                GraphWndText("Labels", "Msg_UsrLblNoDisp_DispAndAdd",
                             "User labels are not displayed. Do you want view and add new label?")))
            return;
        ShowLabels(true);
    }
    if (!canvas)
        return;
    // A double-click on a user label edits it, and anywhere else it adds one. If the canvas has no
    // line, a hit label is left alone and no new one is added over it.
    if (UserLabel(overlay)) {
        if (CanvasLine(canvas))
            EditLabelOf(canvas, overlay);
    } else {
        AddLabel();
    }
}

// Zoom and scales

bool GraphWnd_PShift::ZoomDialog()
{
    if (!GetBuffer())
        return false;
    // The dialog has one row for each quantity, so each must have exactly one unit; then entry 0
    // is the whole set. With two phase units, for example, no dialog opens.
    if (GetViewType() == kPShiftModeTrends && m_phaseScales.GetCount() == 1 && m_ratioScales.GetCount() == 1 &&
        m_coherenceScales.GetCount() == 1) {
        // The time scale is edited as a copy and written back only on OK, while the other three
        // are edited through pointers to their entries. The variables after it receive the full
        // ranges of the data.
        CScale time = GetTimeScale();
        CScale dataTime;
        CScale phase;
        CScale ratio;
        CScale coherence;
        CNUnitScalesBase::Entry* phaseEntry = m_phaseScales.GetAt(0);
        CNUnitScalesBase::Entry* ratioEntry = m_ratioScales.GetAt(0);
        CNUnitScalesBase::Entry* coherenceEntry = m_coherenceScales.GetAt(0);
        // All three entries and all four data ranges are needed; if one is missing, the dialog is
        // skipped and the running pass goes on undisturbed.
        if (TimeRangeAll(m_phase, m_ratio, m_coherence, dataTime) && phaseEntry && PhaseRange(m_phase, phase) &&
            ratioEntry && RatioRange(m_ratio, ratio) && coherenceEntry && CoherenceRange(m_coherence, coherence)) {
            CZoomDlgModel model;
            model.AddScale(GraphWndText("Common", "PhaseDiff", "\u03A6B-\u03A6A"), &phaseEntry->scale, &phase,
                           GetUnitText(phaseEntry->unit), nullptr);
            model.AddScale(GraphWndText("Common", "AmplFrac", "B/A"), &ratioEntry->scale, &ratio, QString(), nullptr);
            model.AddScale(GraphWndText("Common", "Coherence", "Coherence"), &coherenceEntry->scale, &coherence,
                           QString(), nullptr);
            model.AddTimeScale(GraphWndText("Common", "TrendTimeInt", "Trend Time Interval"), &time, &dataTime);
            // OK edits the scales in place: the worker must not read them meanwhile.
            Cancel();
            if (GetGraphPrompts()->AskZoom(this, model))
                GetTimeScale() = time;
            // Also after Cancel: the pass stopped for the dialog runs again.
            if (IsEnabled())
                Request(4);
        }
    }
    setFocus(Qt::OtherFocusReason);
    // The result is false on every path, so it does not tell a caller whether the scales were
    // changed.
    return false;
}

void GraphWnd_PShift::AutoScale()
{
    if (!GetBuffer() || GetViewType() != kPShiftModeTrends)
        return;
    // The pass may be fitting these same scales, so it is stopped before they are opened again.
    // The scale stage then fits each of them once and keeps the result.
    Cancel();
    m_phaseScales.SetAllAuto();
    m_ratioScales.SetAllAuto();
    m_coherenceScales.SetAllAuto();
    GetTimeScale().isAuto = 1;
    if (IsEnabled())
        Request(3);
}
