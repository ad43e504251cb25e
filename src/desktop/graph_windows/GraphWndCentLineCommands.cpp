// The centre-line window's commands, context menu, keys, cursor and time, its
// label operations, zoom, automatic scales, unit and copy.
#include "graph_windows/GraphWndCentLine.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/Units.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/SpeedCanvas.h"
#include "graph/XYCanvas.h"
#include "graph/ZoomModel.h"
#include "graph_windows/CentLineRules.h"
#include "graph_windows/GraphPrompts.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QCursor>

#include <cfloat>

// Context menu

CGraphMenu GraphWnd_CentLine::BuildContextMenu()
{
    if (!GetBuffer())
        return CGraphMenu();
    // GetLegend is null until a scale stage has filled the legend, so the menu state depends on
    // whether there is one to act on.
    SpeedDomainMenuState state = MenuStateAt(GetViewType(), GetLegend() != nullptr);
    CentLineModeList(state.modes);
    return BuildCentLineMenu(state);
}

void GraphWnd_CentLine::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // Stored before the menu opens, because the label commands later read the click point, canvas
    // and overlay from the context. The point is in canvas pixels, while the menu itself opens at
    // the global mouse position.
    Context().Set(QPoint(x, y), canvas, overlay);
    if (!GetBuffer())
        return;
    TrackMenu(BuildContextMenu(), QCursor::pos());
}

bool GraphWnd_CentLine::OnCommand(int id)
{
    // A shared command counts as taken, or the ribbon would run it a second time.
    if (GetBuffer() && (OnSharedCommand(id) || OnLegendCommand(id))) {
        ResetContext();
        return true;
    }
    if (GetBuffer()) {
        // The results of the operations are dropped: a label command that was refused or dismissed
        // continues exactly like one that succeeded.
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
        // The context is cleared before CloseWindow and the method returns straight after it, so
        // no member is used once the window has been closed.
        case 33581:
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
            // Choosing the mode already in force does nothing, which spares a switch and keeps the
            // zoomed ranges.
            if (mode != GetViewType())
                ApplyViewType(mode);
            break;
        }
        default:
            break;
        }
    }
    // The context is valid for one command only. It is cleared after the switch, since the label
    // operations read it, and the base class then receives the id even if it was handled above.
    ResetContext();
    return CSpeedDomainWnd::OnCommand(id);
}

// Cursor and time

void GraphWnd_CentLine::SetCursorType(int type)
{
    const int mode = GetViewType();
    ToggleCursorType(type, mode == kCentLineModePair || mode == kCentLineModeGaps);
}

void GraphWnd_CentLine::SetTime(double time)
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return;
    CINTrendGen_StaticDC* current = nullptr;
    // The loop does not stop at a match, so the last current generator would win if there were
    // several. With none, null is passed on.
    for (int i = 0; i < buffer->GetGeneratorCount(); ++i) {
        if (buffer->GetGenerator(i)->IsCurrent())
            current = buffer->GetGenerator(i);
    }
    const int mode = GetViewType();
    MoveCursorToTime(time, mode == kCentLineModePair || mode == kCentLineModeGaps, current);
}

// Keys

void GraphWnd_CentLine::OnGraphKey(int key, int, unsigned flags, IGraph* canvas)
{
    if (!GetBuffer())
        return;
    // Lets the shared key handling and the commands below act on the canvas that had the key;
    // cleared again at the end.
    Context().SetCanvas(canvas);
    if (!OnSharedKey(key, flags)) {
        const int mode = GetViewType();
        // The cursor steps along the points of one line. In gaps mode that is the current gap A
        // line, which leads for both canvases.
        if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
            (mode == kCentLineModePair || mode == kCentLineModeGaps))
            StepCursorAlong(mode == kCentLineModePair ? FindCurrentPair() : FindCurrentLine(m_gapA),
                            key == Qt::Key_Right);
        else if (key == Qt::Key_C && (flags & kFlagCtrl))
            CopyGraph();
    }
    ResetContext();
}

// Labels

void GraphWnd_CentLine::AddCursorLabel()
{
    AddLabel();
    // AddLabel stores the current canvas in the context when none was set, and that must not leak
    // into the next command.
    Context().SetCanvas(nullptr);
}

// Finds an anchor, composes a text for it, asks the user and then stores the label. The anchor is
// the cursor position if a cursor is on, otherwise the clicked point.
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
        // A command given without a click, as from AddCursorLabel, has no canvas, so the canvas of
        // the current line is used.
        if (!canvas) {
            canvas = CurrentCanvas();
            Context().SetCanvas(canvas);
        }
        line = CanvasLine(canvas);
        if (!line || !line->GetPointAtCursor(&GetCursor(), x, y))
            return false;
    } else {
        // With neither cursor nor clicked canvas there is no position to take.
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
            // On the pair canvas both axes are amplitudes, so there is no time to snap to and the
            // click itself is the anchor: a click at X 0.2, Y 0.5 is labelled with these values.
            x = vx;
            y = vy;
        }
    }
    QString text;
    // The line form decides the proposed text: a value line names its value with the Y unit, a
    // combined line both coordinates with their units. Other forms take no label.
    const int form = line->GetLineForm();
    if (form == kNTrendValueLine)
        text = CurveLabelText(x, y, line->GetUnitTextY());
    else if (form == kNTrendCombinedLine)
        text = PairLabelText(x, y, line->GetUnitTextX(), line->GetUnitTextY());
    else
        return false;
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(text);
    // Dismissing the dialog is not an error, so this returns true with nothing stored. EditLabelOf
    // returns false in the same case.
    if (!GetGraphPrompts()->AskLabel(this, model))
        return true;
    // The write right is checked after the dialog and before anything is stored, so a refusal
    // costs the entered text but changes no data.
    if (!CheckDataWrite())
        return false;
    FocusFirstCanvas();
    if (!AddLabelNear(canvas, line, model, x, y))
        return false;
    setFocus(Qt::OtherFocusReason);
    if (IsEnabled())
        Request(5);
    return true;
}

// With full set, as for the menu command, the focus goes to the first canvas for the store and
// then back to the window. The double click passes false and leaves the focus alone.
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
    if (!StoreLabelEdit(label, model, line))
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
    IGraph* canvas = Context().Canvas();
    CMovableLabel* label = UserLabel(Context().Overlay());
    INTrendProvider* line = CanvasLine(canvas);
    // Canvas, label and line must all be known before the user is asked, so a confirmation never
    // appears for a deletion that cannot be carried out.
    if (!canvas || !label || !line)
        return false;
    if (!ConfirmLabelDelete(GraphWndText("Common", "msgReallyDelete", "Really want to delete?")))
        return false;
    setFocus(Qt::OtherFocusReason);
    return DeleteLabelNow(line, label);
}

bool GraphWnd_CentLine::DeleteAllUserLabels()
{
    CINTrendGen_StaticDC* generator = CurrentGenerator(GetBuffer());
    // The canvas only has to be present; it does not select what is deleted. That is decided by
    // the current generator, so other cells are not passed to the deletion.
    if (!Context().Canvas() || !generator)
        return false;
    if (!ConfirmLabelDelete(
            GraphWndText("Labels", "Msg_ReallyDelUsrLbl", "Really want to delete all user labels?")))
        return false;
    setFocus(Qt::OtherFocusReason);
    return DeleteUserLabelsNow(generator);
}

void GraphWnd_CentLine::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    const int mode = GetViewType();
    if (!GetBuffer() || (mode != kCentLineModePair && mode != kCentLineModeGaps))
        return;
    Context().Set(QPoint(x, y), canvas, overlay);
    // A new label would be invisible while labels are hidden. The user either agrees to show them,
    // and the double click continues, or it ends here with nothing changed.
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
        if (UserLabel(overlay)) {
            // On the pair canvas a double click on an existing user label does nothing: it is not
            // edited there, and no second label is added on top of it.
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
    // The dialog offers a single amplitude scale, so it opens only if all lines share one unit.
    // With two units in m_gaps nothing is asked and only the focus is set.
    if (mode == kCentLineModeGaps && m_gaps.GetCount() == 1) {
        // The time scale is edited as a copy and written back on OK, while the amplitude scale
        // below is handed over by address.
        CScale time = GetTimeScale();
        CScale dataTime;
        if (LinesTimeRange(m_gapA, dataTime)) {
            CScale a;
            CScale b;
            LinesValueRange(m_gapA, a);
            LinesValueRange(m_gapB, b);
            CScale data;
            // The data range spans both gaps, because the two canvases share this scale.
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
        // Only a combined line whose first part is present can be zoomed; otherwise the method
        // ends before any scale is looked up.
        if (!combined || !combined->GetFirst())
            return false;
        CScale xData;
        CScale yData;
        NiceLineRange(pair, false, xData);
        NiceLineRange(pair, true, yData);
        const UnitDesc unit = pair->GetUnit();
        // X and Y are looked up under the same unit, that of the pair, but in separate sets, so
        // the two axes can be given different ranges.
        CScale* yScale = m_pairY.Find(unit);
        CScale* xScale = m_pairX.Find(unit);
        if (yScale && xScale) {
            CZoomDlgModel model;
            model.AddScale(GraphWndText("Common", "YShort", "Y"), yScale, &yData, GetUnitText(unit), nullptr);
            model.AddScale(GraphWndText("Common", "XShort", "X"), xScale, &xData, GetUnitText(unit), nullptr);
            // The dialog edits both scales in place here too, so the worker is stopped first. Its
            // answer is not needed, and the pass is requested again in either case.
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
    // Only the amplitude scales of the mode in force are released; zoomed ranges of the other mode
    // stay. The time scale is shared, so it is refitted in both modes.
    if (mode == kCentLineModePair) {
        m_pairY.SetAllAuto();
        m_pairX.SetAllAuto();
    } else if (mode == kCentLineModeGaps) {
        m_gaps.SetAllAuto();
    }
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
    // In gaps mode the gap A line serves only to reach the generator, which holds the amplitude
    // unit.
    INTrendProvider* line = mode == kCentLineModePair ? FindCurrentPair()
                            : mode == kCentLineModeGaps ? FindCurrentLine(m_gapA)
                                                        : nullptr;
    auto* generator = line ? dynamic_cast<CINTrendGen_StaticDC*>(line->GetGenerator()) : nullptr;
    if (!generator)
        return;
    UnitDesc display;
    UnitDesc kept;
    // The flag picks one of two units of the generator. The display unit determines which units
    // are offered and, further down, which scales are removed.
    generator->GetAmplitudeUnit(display, false);
    generator->GetAmplitudeUnit(kept, true);
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(display, false, false), kept, display,
                                   chosen)) {
        Cancel();
        // Scales are kept per unit, so the entries of the old display unit are removed before the
        // buffer changes over. Otherwise a range fitted or zoomed in that unit would remain in the
        // set.
        if (mode == kCentLineModePair) {
            m_pairX.Remove(display);
            m_pairY.Remove(display);
        } else {
            m_gaps.Remove(display);
        }
        GetBuffer()->SetAmplitudeUnit(chosen);
        // The items carry numbers and unit texts already formatted in the old unit, so they are
        // dropped and not merely redrawn.
        GetCursorBar().RemoveAllItems();
        if (IsEnabled())
            Request(2);
    }
    setFocus(Qt::OtherFocusReason);
}

bool GraphWnd_CentLine::CopyGraph()
{
    const int mode = GetViewType();
    // The mode is 0 without a buffer, so testing it first also guards the GetBuffer call behind
    // it. A single cell is copied with a title, several cells without one.
    if ((mode == kCentLineModePair || mode == kCentLineModeGaps) && GetBuffer()->GetGeneratorCount() <= 1)
        return CopyWithTitleToClipboard();
    return CopyToClipboard();
}
