// The commands, context menu, keys, labels, units, zoom and cursor of the
// amplitude-and-phase-against-speed window.
#include "graph_windows/GraphWndAPS.h"

#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/NumericHelpers.h"
#include "graph/Canvas.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph/PolarCanvas.h"
#include "graph/SpeedCanvas.h"
#include "graph/ZoomModel.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/SpeedDomainRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QPointer>

#include <cfloat>

namespace {

constexpr int kCmdClose = 33581;

// The kind is compared first, so a null overlay or one of another kind, such as the legend, gives
// null. Callers test the result instead of the kind.
CMovableLabel* AsLabel(IMovable* overlay)
{
    return overlay && overlay->GetKind() == IMovable::kKindLabel ? dynamic_cast<CMovableLabel*>(overlay) : nullptr;
}

bool IsOverTime(int mode) { return mode == kAPSModeAmpPhsSpdTime || mode == kAPSModeAmpPhsTime; }

// The x kind of a line: 1 a curve over time, 2 a pair.
int XKindOf(INTrendProvider* line) { return line ? line->GetLineForm() : 0; }

// The line whose unit the unit command changes: the polar pair is a vector
// of amplitude and phase, shown in the amplitude's unit.
INTrendProvider* UnitLineOf(INTrendProvider* line)
{
    // For a null line the cast also yields null and the null is handed back, so callers may pass
    // the result of a lookup directly and test once afterwards.
    if (auto* polar = dynamic_cast<CAPNTrendPolarProvider*>(line))
        return polar->GetFirst();
    return line;
}

QString DeleteCaption() { return GraphWndText("Common", "Delete", "Delete") + QLatin1Char('?'); }

} // namespace

// Context menu

APSMenuState GraphWnd_APS::MenuState()
{
    // Every field gets a value even without a buffer: phase type 1, labels off and no legend. The
    // active line is taken from the mode shown, so the same cell can give different menu states in
    // different modes.
    APSMenuState s;
    CBufferNTrendCells* buffer = GetBuffer();
    s.hasData = HasData();
    IMovable* overlay = Context().Overlay();
    // -1 stands for no overlay, which keeps it apart from the real overlay kinds.
    s.overlayKind = overlay ? overlay->GetKind() : -1;
    s.mode = GetViewType();
    GetGraphTypeList(s.graphTypes);
    GetCursorTypeList(s.cursorTypes);
    s.cursorType = GetCursorType();
    INTrendProvider* active = UnitLineOf(CurrentActiveLine());
    // Quantity 14 disables the unit entry, matching OpenUnitDialog, which returns without asking
    // for that quantity. In polar mode the test is made on the amplitude line behind the pair.
    s.amplitudeUnitEnabled = active && active->GetUnit().GetQuantity() != 14;
    s.phaseType = buffer ? buffer->GetPhaseType() : 1;
    s.grid = GetGridType();
    s.labelsShown = buffer && buffer->GetDisplayUserLabel() == 1;
    s.legendOffered = GetLegend() && buffer && buffer->GetGeneratorCount() > 1;
    const GraphParams* params = GetParams();
    const int own = params ? params->ViewParams.LegendPos : 1;
    // The window's own position counts only within 1 to 9; otherwise the user setting decides. A
    // stored 0 gives LegendAlign, a stored 3 gives 3, and without parameters the result is 1.
    s.legendPos = !params ? 1 : own >= 1 && own <= 9 ? own : GetUserSettings().LegendAlign;
    return s;
}

CGraphMenu GraphWnd_APS::BuildContextMenu() { return BuildAPSMenu(MenuState()); }

QWidget* GraphWnd_APS::ViewOf(IGraph* canvas) const
{
    // Views that are not canvas widgets are skipped by the cast. Null is returned when no view
    // shows the canvas, so the result can reach TrackMenuAt as null.
    for (QWidget* view : CanvasViews()) {
        auto* canvasView = dynamic_cast<CCanvasWidget*>(view);
        if (canvasView && canvasView->GetCanvas() == canvas)
            return view;
    }
    return nullptr;
}

void GraphWnd_APS::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    if (!GetBuffer())
        return;
    // The context has to be stored before the menu is built: MenuState reads the overlay from it,
    // and the label command chosen later works on the canvas, point and overlay kept here.
    Context().Set(QPoint(x, y), canvas, overlay);
    TrackMenuAt(BuildContextMenu(), ViewOf(canvas), QPoint(x, y));
}

// Commands

bool GraphWnd_APS::OnCommand(int id)
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return CSpeedDomainWnd::OnCommand(id);
    bool handled = true;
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
        CopyToClipboardByCells();
        break;
    // The close is queued so that the window is not closed inside its own command handler, which
    // still calls the base below. The QPointer turns null if the window is destroyed before the
    // queued call runs.
    case kCmdClose: {
        Cancel();
        QPointer<GraphWnd_APS> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->CloseWindow();
            },
            Qt::QueuedConnection);
        break;
    }
    case 33583:
        OpenUnitDialog();
        break;
    case 33657:
        DeleteAllUserLabels();
        break;
    case kCmdPhase180:
    case kCmdPhase360: {
        const int type = id == kCmdPhase180 ? 2 : 1;
        // Choosing the type already in use does nothing, so a zoomed phase range survives it. A
        // real change flags the phase scales, because the phase range depends on the type and the
        // old one would not fit.
        if (type != buffer->GetPhaseType()) {
            Cancel();
            m_phaseScales.SetAllAuto();
            SetPhaseType(type);
        }
        break;
    }
    case 33823:
        ChangeSpeedUnit();
        break;
    default:
        // Shared commands are tried first and leave handled true. After them, both lookups use 0
        // for "not my command", so an id unknown to both ends in the last branch and only the base
        // can still take it.
        if (OnSharedCommand(id))
            break;
        if (const int position = APSLegendPosOfCommand(id)) {
            buffer->SetLegendPos(position);
            Request(5);
        } else if (const int mode = APSModeOfCommand(id)) {
            // Picking the mode already shown is handled without a call, which avoids new canvases
            // and a stage 2 run for nothing.
            if (mode != GetViewType())
                ApplyViewType(mode);
        } else {
            handled = false;
        }
        break;
    }
    // The page-position commands belong to the base; every command passes.
    const bool base = CSpeedDomainWnd::OnCommand(id);
    // The base has already run at this point, whatever the switch did. False means that neither
    // level knew the command.
    return handled || base;
}

void GraphWnd_APS::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    // The list is emptied before the buffer test, so a caller reusing its vector gets no stale
    // entries when there is no data.
    entries.clear();
    if (GetBuffer())
        entries = APSGraphTypes();
}

bool GraphWnd_APS::ApplyViewType(int mode)
{
    if (!GetBuffer())
        return false;
    Cancel();
    // A mode outside 1 to 5 is not stored as given: the mode then comes from APSViewType with the
    // user's setting. For example 4 is stored as 4, while 0 or 6 takes the setting's route.
    if (GetParams())
        GetParams()->ViewParams.ViewType =
            mode >= 1 && mode <= 5 ? mode : APSViewType(nullptr, GetUserSettings().APSViewType);
    if (GetCursorBar().IsCreated())
        GetCursorBar().RemoveAllItems();
    // The bar is made or removed before the canvases are created. A failure returns here, with the
    // old canvases still in place and no stage requested.
    if (GetCursorType() != 0) {
        if (!CreateCursorBar())
            return false;
    } else if (GetCursorBar().IsCreated() && !DestroyCursorBar()) {
        return false;
    }
    CreateCanvases();
    Request(2);
    FocusFirstCanvas();
    return true;
}

void GraphWnd_APS::Reload()
{
    if (!GetBuffer())
        return;
    // Stages are cancelled before the canvases are replaced, and the scale flags are set before
    // the new request, so the scale stage that follows finds them and fits again instead of
    // keeping a zoom.
    Cancel();
    ClearCursorBar();
    CreateCanvases();
    m_ampScales.SetAllAuto();
    m_phaseScales.SetAllAuto();
    m_speedScales.SetAllAuto();
    GetTimeScale().isAuto = 1;
    FocusFirstCanvas();
    Request(2);
}

void GraphWnd_APS::AutoScale()
{
    if (!GetBuffer())
        return;
    Cancel();
    // Apart from the time scale, only scales used by the current mode are flagged. In amplitude
    // against speed, for instance, a zoomed phase range is left alone and is still there on return
    // to a mode with phase.
    switch (GetViewType()) {
    case kAPSModeAmpPhsSpdTime:
    case kAPSModeAmpPhsTime:
        m_ampScales.SetAllAuto();
        m_phaseScales.SetAllAuto();
        m_speedScales.SetAllAuto();
        break;
    case kAPSModeAmpPhsSpeed:
        m_ampScales.SetAllAuto();
        m_phaseScales.SetAllAuto();
        m_speedScale.isAuto = 1;
        break;
    case kAPSModeAmpSpeed:
        m_ampScales.SetAllAuto();
        m_speedScale.isAuto = 1;
        break;
    case kAPSModePolar:
        m_polarX.isAuto = 1;
        m_polarY.isAuto = 1;
        break;
    default:
        break;
    }
    GetTimeScale().isAuto = 1;
    // Stage 3 is enough because the lines and their values stay the same; only their ranges are
    // fitted anew.
    Request(3);
}

// Keys and mouse

void GraphWnd_APS::StepCurrentCell(int step)
{
    // The buffer is not tested here, so the caller must have done so, as OnGraphKey does.
    CBufferNTrendCells* buffer = GetBuffer();
    int current = -1;
    for (int i = 0; i < buffer->GetGeneratorCount(); ++i) {
        if (buffer->GetGenerator(i)->IsCurrent())
            current = i;
    }
    // The step stops at both ends and does not wrap. With three cells and current 2, a step of 1
    // gives 3, which is out of range, so cell 2 stays current. With no current cell nothing is
    // selected either.
    const int next = current + step;
    if (current >= 0 && next >= 0 && next < buffer->GetGeneratorCount())
        buffer->GetGenerator(next)->MakeCurrent();
    SetCursorBarDirty();
    Request(4);
}

void GraphWnd_APS::OnGraphKey(int key, int, unsigned flags, IGraph* canvas)
{
    // The canvas is stored before any key is handled, so label commands that follow act on the
    // canvas that had the key.
    Context().SetCanvas(canvas);
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return;
    // A modifier counts when either the event's flags or the live keyboard state reports it.
    const bool shift = (flags & kFlagShift) != 0 || IsShiftDown();
    const bool ctrl = (flags & kFlagCtrl) != 0 || IsCtrlDown();
    if (OnFocusKey(key))
        return;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        INTrendProvider* line = CurrentActiveLine();
        // The arrows move the cursor only for cursor type 1 and only along an active line. Other
        // cursor types leave the key without effect.
        if (GetCursorType() != 1 || !line || !line->IsActive())
            return;
        // The move notifies, which syncs the page's time.
        const bool moved = key == Qt::Key_Right ? line->MoveCursorNext(&GetCursor()) : line->MoveCursorPrev(&GetCursor());
        if (moved)
            Request(5);
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (shift && buffer->GetGeneratorCount() > 1)
            StepCurrentCell(key == Qt::Key_Up ? -1 : 1);
        return;
    case Qt::Key_C:
        if (ctrl)
            CopyToClipboardByCells();
        return;
    default:
        return;
    }
}

bool GraphWnd_APS::CopyToClipboardByCells()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    // An empty buffer also takes the titled copy. The result only says that a buffer existed, not
    // that the clipboard accepted the picture.
    if (buffer->GetGeneratorCount() <= 1)
        CopyWithTitleToClipboard();
    else
        CopyToClipboard();
    return true;
}

// Cursor

void GraphWnd_APS::SetCursorType(int type)
{
    if (!GetBuffer())
        return;
    // Choosing the active type switches the cursor off: type 2 while 2 is on becomes 0. The
    // position is then left alone, since only a cursor being shown has to lie in the visible time
    // range.
    if (type == GetCursorType()) {
        type = 0;
    } else if (type >= 1 && type <= 9 && !GetTimeScale().Contains(GetCursor().GetX())) {
        const int mode = GetViewType();
        double to = 0.0;
        // Against speed the time scale is not the x axis, so the latest time among the pairs is
        // used instead. GetRangeZ supplies each pair's time range; pairs ending at 10 and 14 put
        // the cursor at 14.
        if (mode == kAPSModeAmpPhsSpeed || mode == kAPSModeAmpSpeed) {
            bool any = false;
            for (INTrendProvider* line : m_ampPairs) {
                auto* pair = dynamic_cast<CNTrendProvider_Combined*>(line);
                CScale range;
                if (pair && pair->GetRangeZ(range)) {
                    // The flag any lets the first range set the value outright, so the initial 0
                    // never takes part in the comparison. The inner maximum accepts a range whose
                    // ends are reversed.
                    to = any ? std::max(to, std::max(range.min, range.max)) : std::max(range.min, range.max);
                    any = true;
                }
            }
        } else {
            to = GetTimeScale().max;
        }
        GetCursor().SetX(to, 0);
    }
    ApplyCursorType(type);
    SyncTime();
}

bool GraphWnd_APS::ApplyCursorType(int type)
{
    if (!HasData())
        return false;
    Cancel();
    const bool wasOn = GetCursorType() != 0;
    // The canvases are laid out again unless the cursor merely changes from one visible type to
    // another. Going from 1 to 2 needs stage 5 only; going from 0 to 1 needs a new layout and
    // stage 4.
    const bool relayout = !(wasOn && type != 0);
    GetCursor().SetType(type);
    if (!SwitchCursorBar(type))
        return false;
    int stage = 5;
    if (relayout) {
        LayoutCanvases();
        stage = 4;
    }
    RebuildCursorBar();
    Request(stage);
    return true;
}

void GraphWnd_APS::SetTime(double time)
{
    if (!GetBuffer())
        return;
    const int mode = GetViewType();
    if (mode < 1 || mode > 5) {
        Request(5);
        return;
    }
    // With the cursor off, the incoming time is taken without limits and cursor type 1 is switched
    // on. The clamping further down applies only to a cursor already shown.
    if (GetCursorType() == 0) {
        GetCursor().SetX(time, 0);
        ApplyCursorType(1);
        return;
    }
    // The current cell's time range of its amplitude and phase values.
    CINTrendGen_StaticDC* current = nullptr;
    for (int i = 0; i < GetBuffer()->GetGeneratorCount(); ++i) {
        if (GetBuffer()->GetGenerator(i)->IsCurrent())
            current = GetBuffer()->GetGenerator(i);
    }
    INTrendProvider* amplitude = nullptr;
    INTrendProvider* phase = nullptr;
    CScale range;
    CScale phaseRange;
    // Without an amplitude range for the current cell there is nothing to clamp to, so the cursor
    // stays and no stage is requested. A missing phase line is accepted and leaves the amplitude
    // range as it is.
    if (!current || !current->GetAmplitudeLine(0, amplitude) || !amplitude || !amplitude->GetRangeX(range))
        return;
    if (current->GetPhaseLine(0, phase) && phase && phase->GetRangeX(phaseRange)) {
        range.min = std::min(range.min, phaseRange.min);
        range.max = std::max(range.max, phaseRange.max);
    }
    // The ends are ordered first because std::clamp requires the lower bound not to exceed the
    // upper. With amplitude over 10 to 20 and phase over 12 to 25, a time of 30 becomes 25.
    GetCursor().SetX(std::clamp(time, std::min(range.min, range.max), std::max(range.min, range.max)), 1);
    Request(5);
}

// Labels

INTrendProvider* GraphWnd_APS::ContextLine()
{
    IGraph* canvas = Context().Canvas();
    if (IsPolarCanvas(canvas))
        return dynamic_cast<INTrendProvider*>(CurrentPolarPair());
    // The static cast is valid only because IsTrendCanvas has confirmed the pointer first. A null
    // or foreign canvas falls through to the null result.
    if (auto* trend = IsTrendCanvas(canvas) ? static_cast<CGraphNStatic*>(canvas) : nullptr) {
        // The canvas's curve of the current cell, as the canvas draws it.
        ISpeedCurve* curve = trend->GetActiveLine();
        return curve ? dynamic_cast<INTrendProvider*>(curve->GetPolarData()) : nullptr;
    }
    return nullptr;
}

bool GraphWnd_APS::AddLabel()
{
    if (!GetBuffer())
        return false;
    Cancel();
    IGraph* canvas = Context().Canvas();
    INTrendProvider* line = ContextLine();
    if (!line)
        return false;
    double x = 0.0;
    double y = 0.0;
    double t = 0.0;
    const bool polar = IsPolarCanvas(canvas);
    // The labelled point has three sources: the line's point at the cursor time when a cursor is
    // shown, the pointer's own values on the polar canvas, or the line's point nearest the pointer
    // on a trend canvas. In the polar case t stays 0.
    if (GetCursorType() != 0) {
        t = GetCursor().GetX();
        if (!line->FindNearestPoint(t, &x, &y))
            return false;
    } else if (polar) {
        // The values under the pointer themselves.
        if (!canvas->PixelToValues(Context().Point(), &x, &y))
            return false;
    } else {
        double px = 0.0;
        double py = 0.0;
        if (!canvas->PixelToValues(Context().Point(), &px, &py))
            return false;
        // The point of the line nearest in the plane gives the time; a curve
        // over time without it takes the time under the pointer.
        IProviderPolarData* data = line;
        if (!data->FindTimeAt(nullptr, px, py, t))
            t = px;
        if (!line->FindNearestPoint(t, &x, &y))
            return false;
    }
    QString text;
    if (!APSLabelText(XKindOf(line), t, x, y, line->GetUnitTextX(), line->GetUnitTextY(), text))
        return false;
    // Write access is checked before the dialog, so nobody types a text that could not be stored.
    if (!CheckDataWrite())
        return false;
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(text);
    // Dismissing the dialog returns true: the command was carried out, and false is kept for cases
    // where no label could be made.
    if (!GetGraphPrompts()->AskLabel(this, model))
        return true;
    FocusFirstCanvas();
    // Cancelled a second time because the dialog ran in between and a stage may have been
    // requested while it was open. The overlays are rebuilt next.
    Cancel();
    ShowLabelOverlays();
    CScale xRange;
    CScale yRange;
    if (!canvas->GetXRange(&xRange) || !canvas->GetYRange(&yRange))
        return false;
    const QPointF place = APSLabelPlace(x, xRange.min, xRange.max, yRange.min, yRange.max);
    // Two positions are stored: place is where the label box goes, while x and y are the point of
    // the line it refers to.
    if (!line->AddLabelAt(model.text, model.linkToValue, place.x(), place.y(), x, y))
        return false;
    Request(5);
    return true;
}

void GraphWnd_APS::ShowLabelOverlays()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (buffer->GetDisplayUserLabel() == 0)
        buffer->SetDisplayUserLabel(1);
    // A label is stored with the line's overlays, and stored labels without
    // an overlay go: the overlays of hidden labels are made first, so adding
    // one keeps the others.
    Context().ClearOverlay();
    // The overlays of all cells are reloaded, not just the current cell's, because the display
    // flag applies to the whole buffer.
    for (int i = 0; i < buffer->GetGeneratorCount(); ++i)
        buffer->GetGenerator(i)->ReloadOverlays();
}

CMovableLabel* GraphWnd_APS::LiveContextLabel(INTrendProvider* line)
{
    // A reload of the line's values rebuilds its overlays: only a label that
    // is still one of the line's is used.
    // The pointer is compared before it is touched: it may be gone.
    IMovable* overlay = Context().Overlay();
    MovableList* labels = line ? line->GetLabels() : nullptr;
    // Membership in this line's list also ensures that the later save or delete goes to the line
    // that owns the label.
    if (!overlay || !labels || std::find(labels->begin(), labels->end(), overlay) == labels->end())
        return nullptr;
    return AsLabel(overlay);
}

void GraphWnd_APS::EditLabel()
{
    Cancel();
    INTrendProvider* line = ContextLine();
    CMovableLabel* label = LiveContextLabel(line);
    if (!GetBuffer() || !Context().Canvas() || !label || !line || !CheckDataWrite())
        return;
    const QString stored = label->GetText();
    CLabelDlgModel model = CLabelDlgModel::ForLabel(&stored, label->m_style);
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    FocusFirstCanvas();
    // The style carries the link choice: framed for a text linked to the value, box only
    // otherwise.
    label->SetText(model.text, model.linkToValue ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly);
    if (line->SaveLabels())
        Request(5);
}

void GraphWnd_APS::DeleteLabel()
{
    Cancel();
    INTrendProvider* line = ContextLine();
    CMovableLabel* label = LiveContextLabel(line);
    if (!GetBuffer() || !Context().Canvas() || !label || !line)
        return;
    if (!GetGraphPrompts()->AskOkCancel(this, DeleteCaption(),
                                        GraphWndText("Common", "msgReallyDelete", "Really want to delete?")))
        return;
    if (!CheckDataWrite())
        return;
    FocusFirstCanvas();
    Cancel();
    // The overlay goes with the deletion: the context must not keep it.
    const QString guid = label->GetGuid();
    Context().ClearOverlay();
    line->DeleteLabel(guid);
    Request(5);
}

void GraphWnd_APS::DeleteAllUserLabels()
{
    CBufferNTrendCells* buffer = GetBuffer();
    CINTrendGen_StaticDC* current = nullptr;
    // The buffer is tested in the loop condition, so without one current stays null and the check
    // below ends the command.
    for (int i = 0; buffer && i < buffer->GetGeneratorCount(); ++i) {
        if (buffer->GetGenerator(i)->IsCurrent())
            current = buffer->GetGenerator(i);
    }
    if (!Context().Canvas() || !current)
        return;
    if (!GetGraphPrompts()->AskOkCancel(
            this, DeleteCaption(),
            GraphWndText("Labels", "Msg_ReallyDelUsrLbl", "Really want to delete all user labels?")))
        return;
    // Checked before the overlays go, so a refusal loses nothing.
    if (!CheckDataWrite())
        return;
    FocusFirstCanvas();
    Cancel();
    Context().ClearOverlay();
    // Only the current cell's labels are removed, though the canvases may show several cells. The
    // store call follows the removal so that the reduced set is what gets written.
    current->DeleteLabels();
    current->StoreAllLabels();
    Request(5);
}

void GraphWnd_APS::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    Context().Set(QPoint(x, y), canvas, overlay);
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer || !HasLabels())
        return;
    if (buffer->GetDisplayUserLabel() != 1) {
        if (!GetGraphPrompts()->AskOkCancel(
                this, GraphWndText("Labels", "AddLabel", "Add Label"),
                GraphWndText("Labels", "Msg_UsrLblNoDisp_DispAndAdd",
                             "User labels are not displayed. Do you want view and add new label?")))
            return;
        if (GetParams())
            GetParams()->ViewParams.DisplayUserLabel = 1;
        // The load rebuilds the overlays: the one hit goes.
        Context().ClearOverlay();
        Request(2);
    }
    if (!canvas)
        return;
    // The overlay is read back from the context, not from the parameter, since the branch above
    // may have dropped it.
    CMovableLabel* label = AsLabel(Context().Overlay());
    // A user label is edited on a trend canvas, while on the polar canvas the double click ends
    // here. Any other overlay, or none, leads to adding a label.
    if (label && label->m_type == CMovableLabel::kTypeUser) {
        if (IsTrendCanvas(canvas) && ContextLine())
            EditLabel();
        return;
    }
    AddLabel();
}

void GraphWnd_APS::AddCursorMarks()
{
    if (!GetBuffer() || !CanAddCursorLabel())
        return;
    if (!CheckDataWrite())
        return;
    Cancel();
    ShowLabelOverlays();
    const double t = GetCursor().GetX();
    const int mode = GetViewType();
    // Marks are stored only in the two modes over time, one for the current curve of each trend
    // canvas. In the other modes the call just shows the labels and redraws.
    if (IsOverTime(mode)) {
        for (CGraphNStatic* canvas : m_trendCanvases) {
            ISpeedCurve* curve = canvas ? canvas->GetActiveLine() : nullptr;
            INTrendProvider* line = curve ? dynamic_cast<INTrendProvider*>(curve->GetPolarData()) : nullptr;
            double y = 0.0;
            double x = 0.0;
            if (!line || !line->FindNearestPoint(t, &x, &y))
                continue;
            if (XKindOf(line) != 1)
                return;
            double pointTime = t;
            NTrendPoints points;
            int index = -1;
            // The lookup is repeated with an index to get the sample's own time. With the cursor
            // at 10.4 and the nearest sample at 10, the mark is placed at 10; without points the
            // cursor time is used.
            if (line->FindNearestPoint(t, &x, &y, &index) && line->GetPoints(points) && points && index >= 0)
                pointTime = (*points)[size_t(index)].t;
            QString text;
            APSLabelText(1, pointTime, x, y, QString(), line->GetUnitTextY(), text);
            CScale yRange;
            canvas->GetYRange(&yRange);
            // The box starts halfway up the visible range: for 2 to 6 that is 2 + 0.5 * 4 = 4.
            line->AddLabelAt(text, 1, pointTime, yRange.min + 0.5 * std::fabs(yRange.max - yRange.min), x, y);
        }
    }
    Request(5);
}

void GraphWnd_APS::AddCursorLabel() { AddCursorMarks(); }

// Units

void GraphWnd_APS::OpenUnitDialog()
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return;
    INTrendProvider* line = UnitLineOf(CurrentActiveLine());
    if (!line)
        return;
    const UnitDesc unit = line->GetUnit();
    const int quantity = unit.GetQuantity();
    if (quantity == 14)
        return;
    // Quantity 7 selects the speed unit; whatever else reaches this line is treated as an
    // amplitude unit.
    const bool speed = quantity == 7;
    UnitDesc kept;
    if (speed)
        buffer->GetSpeedUnit(kept, true);
    else
        buffer->GetAmplitudeUnit(kept, true);
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(unit, false, false), unit, kept, chosen)) {
        Cancel();
        if (speed) {
            // Scales are kept per unit, so the old unit's entry is removed before the change.
            // Otherwise its range would linger beside the new unit's, and the zoom dialog needs
            // exactly one entry.
            m_speedScales.Remove(unit);
            buffer->SetSpeedUnit(chosen);
        } else {
            m_ampScales.Remove(unit);
            buffer->SetAmplitudeUnit(chosen);
        }
        GetCursorBar().RemoveAllItems();
        Request(2);
    }
    setFocus(Qt::OtherFocusReason);
}

void GraphWnd_APS::ChangeSpeedUnit()
{
    CBufferNTrendCells* buffer = GetBuffer();
    CINTrendGen_StaticDC* current = nullptr;
    for (int i = 0; buffer && i < buffer->GetGeneratorCount(); ++i) {
        if (buffer->GetGenerator(i)->IsCurrent())
            current = buffer->GetGenerator(i);
    }
    INTrendProvider* speedLine = nullptr;
    // The speed line comes from the current cell's generator, not from the lines shown, so the
    // command also works in modes without a speed curve.
    if (!current || !current->GetSpeedLine(0, speedLine) || !speedLine)
        return;
    const UnitDesc shown = speedLine->GetUnit();
    UnitDesc kept;
    current->GetSpeedUnit(kept, true);
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(shown, false, false), shown, kept, chosen)) {
        Cancel();
        // The range is a pair of numbers in the old unit, so it must be fitted again: 0 to 3000 in
        // rpm would be 0 to 50 in Hz.
        m_speedScale.isAuto = 1;
        GetCursorBar().RemoveAllItems();
        buffer->SetSpeedUnit(chosen);
        m_speedScales.Remove(shown);
        Request(2);
    }
    setFocus(Qt::OtherFocusReason);
}

// Zoom

void GraphWnd_APS::OpenZoomDialog()
{
    if (!GetBuffer())
        return;
    OpenZoomFor(GetViewType());
    setFocus(Qt::OtherFocusReason);
}

void GraphWnd_APS::OpenZoomFor(int mode)
{
    const QString amplitudeName = GraphWndText("GraphViewType", "Amplitude", "Amplitude");
    const QString phaseName = GraphWndText("GraphViewType", "Phase", "Phase");
    const QString speedName = GraphWndText("DataType", "Speed", "Speed");
    const QString timeName = GraphWndText("Common", "TrendTimeInt", "Trend Time Interval");
    CBufferNTrendCells* buffer = GetBuffer();
    CScale& time = GetTimeScale();
    CZoomDlgModel model;
    bool hadNull = false;

    if (IsOverTime(mode)) {
        const bool withSpeed = mode == kAPSModeAmpPhsSpdTime;
        // The dialog has one row per quantity, so it opens only when each quantity has exactly one
        // unit in use. This also makes the GetAt(0) calls below valid. Speed is checked only in
        // the mode that shows it.
        if (m_ampScales.GetCount() != 1 || m_phaseScales.GetCount() != 1 ||
            (withSpeed && m_speedScales.GetCount() != 1))
            return;
        CScale copy = time;
        CScale timeData(0.0, 0.0, 0);
        FitUnion(m_ampLines, false, timeData, hadNull);
        CScale ampData(0.0, 0.0, 0);
        // A fixed amplitude range takes precedence over the data as the proposed full range. Only
        // without one are the values fitted, with 0 to 1 proposed when FitUnion reports hadNull.
        if (!FixedAmplitudeRange(ampData)) {
            CScale data(0.0, 0.0, 0);
            FitUnion(m_ampLines, true, data, hadNull);
            ampData = hadNull ? CScale(0.0, 1.0, 0) : FitValueRange(data.min, data.max, true);
        }
        CScale phaseData(0.0, 0.0, 0);
        FitPhaseRange(buffer->GetPhaseType(), phaseData);
        CScale speedData(0.0, 0.0, 0);
        if (withSpeed) {
            CScale data(0.0, 0.0, 0);
            FitUnion(m_speedLines, true, data, hadNull);
            speedData = hadNull ? CScale(0.0, 1.0, 0) : FitValueRange(data.min, data.max, false);
        }
        CNUnitScales::Entry* amp = m_ampScales.GetAt(0);
        CNUnitScales::Entry* phase = m_phaseScales.GetAt(0);
        model.AddScale(amplitudeName, &amp->scale, &ampData, GetUnitText(amp->unit), nullptr);
        model.AddScale(phaseName, &phase->scale, &phaseData, GetUnitText(phase->unit), nullptr);
        if (withSpeed) {
            CNUnitScales::Entry* speed = m_speedScales.GetAt(0);
            model.AddScale(speedName, &speed->scale, &speedData, GetUnitText(speed->unit), nullptr);
        }
        model.AddTimeScale(timeName, &copy, &timeData);
        if (GetGraphPrompts()->AskZoom(this, model)) {
            // The time scale was edited as a copy and is written back only after the stages are
            // cancelled. Stage 4 then draws with the chosen range.
            Cancel();
            time.min = copy.min;
            time.max = copy.max;
            time.isAuto = copy.isAuto;
            Request(4);
        }
        return;
    }

    if (mode == kAPSModeAmpPhsSpeed || mode == kAPSModeAmpSpeed) {
        const bool withPhase = mode == kAPSModeAmpPhsSpeed;
        if (m_ampScales.GetCount() != 1 || (withPhase && m_phaseScales.GetCount() != 1))
            return;
        // The first pair must exist because its x unit text labels the speed row further down.
        if (m_ampPairs.empty() || !m_ampPairs.front())
            return;
        CScale ampData(0.0, 0.0, 0);
        CScale data(0.0, 0.0, 0);
        FitUnion(m_ampPairs, true, data, hadNull);
        ampData = hadNull ? CScale(0.0, 1.0, 0) : FitValueRange(data.min, data.max, false);
        CScale phaseData(0.0, 0.0, 0);
        FitPhaseRange(buffer->GetPhaseType(), phaseData);
        CScale speedCopy = m_speedScale;
        CScale speedData(0.0, 0.0, 0);
        FitUnion(m_ampPairs, false, speedData, hadNull);
        CNTrendProvider_Combined* current = CurrentAmplitudePair();
        CScale timeData(DBL_MIN, DBL_MAX, 0);
        if (!current || !current->GetRangeZ(timeData))
            return;
        CNUnitScales::Entry* amp = m_ampScales.GetAt(0);
        model.AddScale(amplitudeName, &amp->scale, &ampData, GetUnitText(amp->unit), nullptr);
        if (withPhase) {
            CNUnitScales::Entry* phase = m_phaseScales.GetAt(0);
            model.AddScale(phaseName, &phase->scale, &phaseData, GetUnitText(phase->unit), nullptr);
        }
        model.AddScale(speedName, &speedCopy, &speedData, m_ampPairs.front()->GetUnitTextX(), nullptr);
        model.AddTimeScale(timeName, &time, &timeData);
        if (GetGraphPrompts()->AskZoom(this, model)) {
            Cancel();
            m_speedScale.min = speedCopy.min;
            m_speedScale.max = speedCopy.max;
            m_speedScale.isAuto = speedCopy.isAuto;
            Request(4);
        }
        return;
    }

    if (mode == kAPSModePolar) {
        if (m_polarPairs.empty() || !m_polarPairs.front())
            return;
        auto* pair = dynamic_cast<CNTrendProvider_Combined*>(CurrentPolarPair());
        if (!pair)
            return;
        // The proposal goes into copies: Cancel keeps the axes as they are.
        CScale x = m_polarX;
        CScale y = m_polarY;
        pair->GetRangeX(x);
        pair->GetRangeY(y);
        // Both axes get the same span around the centre, so equal amplitudes lie on a circle
        // whatever their phase.
        CentreAndEqualise(x, y);
        CScale timeData = time;
        pair->GetRangeZ(timeData);
        model.AddTimeScale(timeName, &time, &timeData);
        if (GetGraphPrompts()->AskZoom(this, model)) {
            Cancel();
            m_polarX = x;
            m_polarY = y;
            // With the flags cleared, a later scale stage keeps these ranges; left set, it would
            // fit the axes again and discard the zoom.
            m_polarX.isAuto = 0;
            m_polarY.isAuto = 0;
            Request(4);
        }
    }
}
