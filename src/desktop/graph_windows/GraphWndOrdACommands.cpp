// The order-analysis window's context menu, its command handler, the zoom and
// unit dialogs, the view setters and the label commands.
#include "calc/ProviderLine.h"
#include "graph_windows/GraphWndOrdA.h"

#include "calc/DynBuffer.h"
#include "lines/OrdARec.h"
#include "lines/TrendProvider.h"
#include "graph/Canvas.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph/ZoomModel.h"
#include "graph_windows/ExportDataDlg.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/OrdAWndRules.h"
#include "graph_windows/SpecLabelRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The kind is asked first, so the cast runs only for overlays that call themselves labels. A null
// overlay, or one of another kind, gives null.
CMovableLabel* AsLabel(IMovable* overlay)
{
    return overlay && overlay->GetKind() == IMovable::kKindLabel ? dynamic_cast<CMovableLabel*>(overlay) : nullptr;
}

QString DeleteCaption() { return GraphWndText("Common", "Delete", "Delete"); }

// A user label with its box at (boxX, boxY) and its anchor at (anchorX,
// anchorY). The line places a new box by whole offsets from the anchor, which
// would put it off its place on small amplitudes: the box is set after.
bool AddUserLabel(IProviderLine* line, const QString& text, double boxX, double boxY, int flag, double anchorX,
                  double anchorY)
{
    // The offsets go in as zero because the box gets its exact place further down. A false result
    // means no label was added, and the callers then go back to the stored labels.
    if (!line->AddLabel(text, anchorX, anchorY, flag, 0, 0))
        return false;
    auto* ordA = dynamic_cast<CProvideOrdALine*>(line);
    MovableList* labels = ordA ? ordA->GetLabelList() : nullptr;
    // The new label is looked for at the end of the line's list. Its type and text are compared as
    // well before it is moved, so that a different label in that place is not shifted.
    CMovableLabel* added = labels && !labels->empty() ? AsLabel(labels->back()) : nullptr;
    // The label has already been added at this point, so this still counts as success. It merely
    // keeps the place the line gave it.
    if (!added || added->m_type != CMovableLabel::kTypeUser || added->GetText() != text)
        return true;
    added->m_boxX = boxX;
    added->m_boxY = boxY;
    // The box was moved after AddLabel returned, so the list has to be saved again for the new
    // place to be kept.
    return line->SaveLabels();
}

} // namespace

// Context menu

CGraphMenu GraphWnd_OrdA::BuildContextMenu()
{
    OrdAMenuState s;
    s.hasRecords = m_buffer && HasData();
    if (CMovableLabel* label = AsLabel(Context().Overlay()))
        s.overlay = label->m_type == CMovableLabel::kTypeUser ? MenuOverlay::UserLabel : MenuOverlay::OtherLabel;
    else if (Context().Overlay())
        s.overlay = MenuOverlay::Other;
    // Without records the menu is built from the overlay kind alone. The settings below are read
    // only when there is something to apply them to.
    if (!s.hasRecords)
        return BuildOrdAWndMenu(s);
    const GraphView& view = GetParams()->ViewParams;
    const cUserGlobalSettings& user = GetUserSettings();
    s.viewType = GetViewType();
    GetGraphTypeList(s.graphTypes);
    GetCursorTypeList(s.cursorTypes);
    s.cursorType = m_cursor.GetType();
    s.detectType = OrdAMenuDetectType(view.ViewDetectTp, user.DetectType);
    s.orderType = MenuOrderType(view.OrderType, user.OrderType);
    s.sortKey = MenuSortKey(view.WaterfallAxeZ);
    s.phaseType = OrdAMenuPhaseType(view.PhaseType, user.PhaseType);
    s.grid = MenuGrid(view.Grid);
    s.scaleType = MenuScaleType(view.ScaleType);
    // The canvas is tested for null first. Otherwise a click outside any canvas, in a view without
    // a waterfall canvas, would compare null with null and count as a click on the waterfall.
    s.onWaterfall = Context().Canvas() && Context().Canvas() == GetWaterfallCanvas();
    s.labelsShown = AreLabelsShown();
    s.displayLabel = OrdAMenuDisplayLabel(view.DisplayLabel);
    return BuildOrdAWndMenu(s);
}

void GraphWnd_OrdA::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // The context is set before the menu is built, because BuildContextMenu reads the overlay and
    // canvas from it. The commands chosen from the menu later find their target there too.
    Context().Set(QPoint(x, y), canvas, overlay);
    TrackMenuAt(BuildContextMenu(), canvas ? GetCanvasView(canvas) : nullptr, QPoint(x, y));
}

// Commands

bool GraphWnd_OrdA::OnCommand(int id)
{
    if (!m_buffer)
        return CGraphWndDyn::OnCommand(id);
    // The two shared handlers are tried in turn, and the second runs only if the first did not
    // take the id. The switch below sees only ids that both of them left.
    bool handled = RunSettingCommand(
                       id, [this](int grid) { SetGrid(grid); }, [this](int order) { SetOrderType(order); },
                       [this](int key) { SortBy(key); }) ||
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
            AddLabelAtPoint();
            break;
        case kCmdDeleteLabel:
            DeleteContextLabel();
            break;
        case kCmdEditLabel:
            EditContextLabel();
            break;
        case kCmdCopyToClipboard:
            CopyGraph();
            break;
        case kCmdOrdADetectRms:
        case kCmdOrdADetectZeroPeak:
        case kCmdOrdADetectPeakPeak:
            SetDetectType(ChoiceValueOfCommand(DetectTypeChoices(), id));
            break;
        case kCmdAutoScale:
            AutoScaleContextPane();
            break;
        case kCmdAddToCursor:
            AddLabelAtCursor(Context().Canvas(), ContextLine());
            break;
        case kCmdDisplayUser:
            ShowLabels(!AreLabelsShown());
            break;
        case kCmdOrdADisplayGeneral:
            SetGeneratedLabels(3);
            break;
        case kCmdOrdADisplayGear:
            SetGeneratedLabels(4);
            break;
        case kCmdOrdADisplayBlade:
            SetGeneratedLabels(5);
            break;
        case kCmdSaveAsUser:
            SaveContextLabelAsUser();
            break;
        case kCmdDeleteAllUser:
            DeleteAllUserLabels();
            break;
        case kCmdScaleAuto:
            GetParams()->ViewParams.ScaleType = 1;
            AutoScaleContextPane();
            break;
        // Only the choice is stored: no scale is flagged as automatic and no redraw is requested,
        // unlike the automatic case above.
        case kCmdScaleFixed:
            GetParams()->ViewParams.ScaleType = 2;
            break;
        case kCmdViewAmplitude:
        case kCmdViewAmplitudePhase:
        case kCmdViewAmplitudeTrend:
        case kCmdViewStacked:
        case kCmdViewWaterfall: {
            const int mode = id == kCmdViewAmplitude        ? kDynViewAmplitude
                             : id == kCmdViewAmplitudePhase ? kDynViewAmplitudePhase
                             : id == kCmdViewAmplitudeTrend ? kDynViewAmplitudeTrend
                             : id == kCmdViewStacked        ? kDynViewStacked
                                                            : kDynViewWaterfall;
            // Choosing the view that is already shown does nothing, which spares a needless
            // rebuild.
            if (mode != GetViewType())
                SetGraphType(mode);
            break;
        }
        case kCmdOrdAPhase180:
        case kCmdOrdAPhase360:
            // The phase type changes the span of the phase axis, so a range chosen for the former
            // type is given up before the new type is set.
            m_phaseScale.isAuto = 1;
            SetPhaseType(ChoiceValueOfCommand(PhaseTypeChoices(), id));
            RefreshCursorBarItems();
            break;
        case kCmdOrdAExport:
            ExportTrend();
            break;
        default:
            handled = false;
            break;
        }
    }
    // The base class gets the command even when it was handled here, and either result counts as
    // handled. A new case must therefore allow for the base seeing the same id.
    const bool base = CGraphWndDyn::OnCommand(id);
    return handled || base;
}

// This shows the pattern of the setters: Cancel first, then change the state, then Request. The
// order matters because a Cancel after the Request would stop the redraw just asked for.
void GraphWnd_OrdA::SetDetectType(int type)
{
    Cancel();
    GetParams()->ViewParams.ViewDetectTp = type;
    m_amplitudeScale.isAuto = 1;
    m_phaseScale.isAuto = 1;
    RefreshCursorBarItems();
    Request(2);
}

// Needs a buffer, which OnCommand has checked before it gets here. The amplitude and phase scales
// go through FlagRecordScales and so keep a fixed scale, while the depth scale is always made
// automatic because its axis now shows another quantity.
void GraphWnd_OrdA::SortBy(int key)
{
    Cancel();
    FlagRecordScales();
    m_depthScale.isAuto = 1;
    GetParams()->ViewParams.WaterfallAxeZ = key;
    // SortRecords takes no key, so the new one has to be in the view parameters before this call.
    m_buffer->SortRecords();
    Request(2);
    SetCaption(GetRecordCaption());
}

void GraphWnd_OrdA::SetOrderType(int type)
{
    if (!m_buffer)
        return;
    Cancel();
    m_depthScale.isAuto = 1;
    GetParams()->ViewParams.OrderType = type;
    m_buffer->SortRecords();
    FlagRecordScales();
    Request(2);
    SyncDataList();
}

// The layer asked for is weighed against the one now displayed, and the result is stored in the
// buffer. The overlay is dropped first because the generated labels change, and the context must
// not keep pointing at one of the former ones.
void GraphWnd_OrdA::SetGeneratedLabels(int layer)
{
    Cancel();
    Context().ClearOverlay();
    m_buffer->SetDisplayLabel(SpecChosenLabelLayer(layer, m_buffer->GetDisplayLabel()));
    Request(2);
}

// Finds the scales that belong to the clicked pane and flags them as automatic. The early return
// on a null canvas also keeps the comparisons below from matching a pane that does not exist in
// the current view.
void GraphWnd_OrdA::AutoScaleContextPane()
{
    IGraph* canvas = Context().Canvas();
    if (!canvas)
        return;
    if (canvas == GetAmplitudeCanvas() || canvas == GetWaterfallCanvas()) {
        m_amplitudeScale.isAuto = 1;
    } else if (canvas == GetPhaseCanvas()) {
        m_phaseScale.isAuto = 1;
    } else if (canvas == GetTrendCanvas()) {
        m_trendTimeScale.isAuto = 1;
        for (CScale& scale : m_trendScales)
            scale.isAuto = 1;
        // The trend pane has its own time and value scales, so it returns here and leaves the
        // order and depth scales as they are.
        Request(3);
        return;
    } else if (!GetStackedCanvases().empty()) {
        m_amplitudeScale.isAuto = 1;
    } else {
        return;
    }
    m_orderScale.isAuto = 1;
    m_depthScale.isAuto = 1;
    Request(3);
}

void GraphWnd_OrdA::ExportTrend()
{
    if (GetViewType() != kDynViewAmplitudeTrend)
        return;
    IProviderTrend* active = nullptr;
    // The search does not stop at the first match: if several providers are current, the last one
    // is exported. With none current, no dialog opens.
    for (IProviderTrend* provider : m_trendProviders) {
        if (provider && provider->IsCurrent())
            active = provider;
    }
    if (!active)
        return;
    ExportDataDlg dialog(this, active, m_buffer->GetViewUnit());
    dialog.exec();
}

// Zoom and unit dialogs

void GraphWnd_OrdA::OpenZoomDialog()
{
    if (!m_buffer)
        return;
    const int mode = GetViewType();
    // The range test relies on the order of the view constants. kDynViewWaterfall2 lies within
    // that range and has to be excluded by name.
    if (mode < kDynViewAmplitude || mode > kDynViewStacked || mode == kDynViewWaterfall2)
        return;
    Cancel();
    const QString amplitudeName = GraphWndText("GraphViewType", "Amplitude", "Amplitude");
    const QString xName = GraphWndText("Common", "XShort", "X");
    // The dialog works on this copy. The buffer gets the scale type only after the dialog was
    // accepted.
    int scaleType = m_buffer->GetScaleType();
    CZoomDlgModel model;
    // The model is given the addresses of these scales, so they are declared outside the branches
    // below and still exist when AskZoom runs.
    CScale ampData(0.0, 1.0, 0);
    CScale xData(0.0, 1.0, 0);
    CScale phaseData(0.0, 1.0, 0);
    CScale trendCopy(0.0, 1.0, 0);
    CScale trendData(0.0, 1.0, 0);
    CScale timeData(0.0, 1.0, 0);
    bool withTrend = false;
    if (mode <= kDynViewAmplitudeTrend) {
        IProviderLine* line = m_amplitudeLine;
        if (!line || (mode == kDynViewAmplitudePhase && !m_phaseLine))
            return;
        // A fixed amplitude range takes precedence. Only without one is the range taken from the
        // line's own values, with 0 as the lower limit.
        if (!FixedAmplitudeRange(ampData)) {
            line->GetRangeY(ampData);
            ampData.ApplyRange(0.0, DBL_MAX);
        }
        line->GetRangeX(xData);
        model.AddScale(amplitudeName, &m_amplitudeScale, &ampData, LineUnitTextY(line), &scaleType);
        if (mode == kDynViewAmplitudePhase) {
            m_phaseLine->GetRangeY(phaseData);
            model.AddScale(GraphWndText("GraphViewType", "Phase", "Phase"), &m_phaseScale, &phaseData,
                           LineUnitTextY(m_phaseLine), nullptr);
        }
        model.AddScale(xName, &m_orderScale, &xData, LineUnitTextX(line), nullptr);
        // The trend can be zoomed here only when there is exactly one trend scale, since the
        // dialog offers a single trend range.
        if (mode == kDynViewAmplitudeTrend && m_trendScales.size() == 1 && GetTrendCanvas()) {
            withTrend = true;
            // The dialog edits a copy of the range now on the canvas, so the trend scales stay
            // untouched if it is dismissed.
            GetTrendCanvas()->GetYRange(&trendCopy);
            if (TrendValueRange(trendData)) {
                // Leaves a tenth of the span free above the highest value: a trend from 2 to 12
                // gets a maximum of 2 + 1.1 * 10 = 13.
                trendData.max = trendData.min + 1.1 * (trendData.max - trendData.min);
                trendData.ApplyRange(0.0, DBL_MAX);
            }
            TrendTimeRange(timeData);
            model.AddScale(GraphWndText("Common", "TrendAmplitude", "Trend Amplitude"), &trendCopy, &trendData,
                           LineUnitTextY(line), nullptr);
            model.AddTimeScale(GraphWndText("Common", "TrendTimeInt", "Trend Time Interval"), &m_trendTimeScale,
                               &timeData);
        }
    } else {
        // The views with several lines take their units from the current line, but their ranges
        // from the lines shown together.
        IProviderLine* line = GetCurrentLine();
        if (!line)
            return;
        if (!FixedAmplitudeRange(ampData) && AmplitudeRangeOfLines(ampData))
            ampData.ApplyRange(0.0, DBL_MAX);
        // The limits start the wrong way round so that the first range found replaces both. Lines
        // covering 0 to 10 and 2 to 16 give 0 to 16. If no line has a range, high stays below low
        // and xData keeps its 0 to 1.
        double low = DBL_MAX;
        double high = -DBL_MAX;
        for (IProviderLine* shown : m_shownLines) {
            CScale scratch;
            if (shown && shown->GetRangeX(scratch)) {
                low = std::min(low, scratch.min);
                high = std::max(high, scratch.max);
            }
        }
        if (high > low) {
            xData.min = low;
            xData.max = high;
        }
        model.AddScale(amplitudeName, &m_amplitudeScale, &ampData, LineUnitTextY(line), &scaleType);
        model.AddScale(xName, &m_orderScale, &xData, LineUnitTextX(line), nullptr);
    }
    if (GetGraphPrompts()->AskZoom(this, model)) {
        Cancel();
        // An empty range is not taken over, since an axis needs a span other than zero. Otherwise
        // the copy's limits and its automatic flag go to the trend scales together.
        if (withTrend && trendCopy.max - trendCopy.min != 0.0) {
            for (CScale& scale : m_trendScales) {
                scale.min = trendCopy.min;
                scale.max = trendCopy.max;
                scale.isAuto = trendCopy.isAuto;
            }
        }
        if (scaleType > 0)
            m_buffer->SetScaleType(scaleType);
        Request(4);
    }
    // The focus returns to the window whether the dialog was accepted or not, so that the keys
    // work on the graph again.
    setFocus(Qt::OtherFocusReason);
}

// Nothing changes until a unit is chosen. After that, whatever was worked out in the former unit
// has to go: the value scales, the items of the cursor bar and, in the trend view, the trend data.
void GraphWnd_OrdA::OpenUnitDialog()
{
    if (!m_buffer)
        return;
    const UnitDesc current = m_buffer->GetCurrentCellUnit();
    UnitDesc userUnit;
    GetUserDisplayUnit(&current, GetCurrentCell(), userUnit);
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(current, false, false), userUnit,
                                   m_buffer->GetViewUnit(), chosen)) {
        Cancel();
        GetParams()->ViewParams.ViewUnit = chosen;
        // A range given in the old unit has no meaning in the new one, so these scales are made
        // automatic even when the scale type is fixed.
        m_amplitudeScale.isAuto = 1;
        m_phaseScale.isAuto = 1;
        for (CScale& scale : m_trendScales)
            scale.isAuto = 1;
        if (GetCursorBar().IsCreated())
            GetCursorBar().RemoveAllItems();
        if (GetViewType() == kDynViewAmplitudeTrend)
            m_buffer->FreeTrendData();
        Request(2);
    }
    setFocus(Qt::OtherFocusReason);
}

// Labels

double GraphWnd_OrdA::MiddleOf(IGraph* canvas)
{
    // Gives the height at which new label boxes are placed: a pane from 2 to 10 gives 6. Without a
    // canvas or a range the result is 0.
    CScale range;
    if (!canvas || !canvas->GetYRange(&range))
        return 0.0;
    return range.min + 0.5 * (range.max - range.min);
}

// The line is looked up anew from the canvas at each call and not kept, because the lines can be
// rebuilt between the click and the command.
IProviderLine* GraphWnd_OrdA::ContextLine() { return GetCanvasLine(Context().Canvas()); }

// A label that is not null also proves that the line is not null, since the list it was found in
// came from that line. The edit and delete commands rely on this and do not test the line
// themselves.
CMovableLabel* GraphWnd_OrdA::LiveContextLabel(IProviderLine* line)
{
    // Labels are rebuilt with the lines: only a label still among the line's
    // is used, compared before it is touched.
    auto* ordA = dynamic_cast<CProvideOrdALine*>(line);
    MovableList* labels = ordA ? ordA->GetLabelList() : nullptr;
    IMovable* overlay = Context().Overlay();
    if (!overlay || !labels || std::find(labels->begin(), labels->end(), overlay) == labels->end())
        return nullptr;
    return AsLabel(overlay);
}

// The way back after a failed store. The list in memory may differ from what was stored, so it is
// rebuilt, and the overlay is cleared first because it may point into the old list.
void GraphWnd_OrdA::ShowStoredLabelsOf(IProviderLine* line)
{
    Context().ClearOverlay();
    if (auto* ordA = dynamic_cast<CProvideOrdALine*>(line))
        ordA->RebuildLabels();
    Request(5);
}

// Requests no redraw; that is left to the caller. When the labels were hidden, label pointers
// taken before the call must not be used after it, because the lists are rebuilt.
void GraphWnd_OrdA::ShowUserLabels()
{
    if (AreLabelsShown())
        return;
    Cancel();
    GetParams()->ViewParams.DisplayUserLabel = 1;
    // The line stores its whole list: the stored labels come back first, else
    // the next store would drop the ones that were hidden.
    Context().ClearOverlay();
    auto rebuild = [](IProviderLine* line) {
        if (auto* ordA = dynamic_cast<CProvideOrdALine*>(line))
            ordA->RebuildLabels();
    };
    rebuild(m_amplitudeLine);
    rebuild(m_phaseLine);
    for (IProviderLine* line : m_shownLines)
        rebuild(line);
}

// The box goes to the cursor's order at middle height, and the anchor to the line's value there.
// CheckDataWrite comes last in the test, so it is asked only when a label could be added at all.
void GraphWnd_OrdA::AddLabelAtCursor(IGraph* canvas, IProviderLine* line)
{
    if (!m_buffer || !canvas || !line || !CheckDataWrite())
        return;
    ShowUserLabels();
    Cancel();
    const double x = m_cursor.GetX();
    const double y = line->GetValueAtCursor(&m_cursor);
    const QString text = SpecLabelText(x, LineUnitTextX(line), y, LineUnitTextY(line));
    if (AddUserLabel(line, text, x, MiddleOf(canvas), 1, x, y))
        Request(5);
    else
        ShowStoredLabelsOf(line);
}

void GraphWnd_OrdA::AddLabelAtPoint()
{
    IGraph* canvas = Context().Canvas();
    IProviderLine* line = ContextLine();
    if (!m_buffer || !canvas || !line || !CheckDataWrite())
        return;
    double x = 0.0;
    double y = 0.0;
    if (!canvas->PixelToValues(Context().Point(), &x, &y))
        return;
    // Moves the click to the nearest order the line has, so that the label names a real one. If
    // the order nearest to a click at 2.1 is 2, the label goes to 2. Without a match the clicked x
    // is kept.
    if (auto* orders = dynamic_cast<IProviderOrdALine*>(line)) {
        double order = 0.0;
        double value = 0.0;
        int index = -1;
        if (orders->FindNearestOrder(x, order, value, index))
            x = order;
    }
    // The value comes from the line at that order; the height of the click is not used.
    y = line->GetValueAtX(x);
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(SpecLabelText(x, LineUnitTextX(line), y, LineUnitTextY(line)));
    // The dialog is asked before anything changes, so dismissing it leaves hidden labels hidden
    // and a running redraw undisturbed.
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    ShowUserLabels();
    Cancel();
    if (AddUserLabel(line, model.text, x, MiddleOf(canvas), model.linkToValue, x, line->GetValueAtX(x)))
        Request(5);
    else
        ShowStoredLabelsOf(line);
}

void GraphWnd_OrdA::EditContextLabel()
{
    IProviderLine* line = ContextLine();
    CMovableLabel* label = LiveContextLabel(line);
    if (!m_buffer || !label || !CheckDataWrite())
        return;
    const QString stored = label->GetText();
    CLabelDlgModel model = CLabelDlgModel::ForLabel(&stored, label->m_style);
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    Cancel();
    // The line changes and stores the label in one call. If that fails, the stored labels are
    // brought back, so the window does not show a text that was not kept.
    if (line->UpdateLabel(label, model.text, model.linkToValue))
        Request(5);
    else
        ShowStoredLabelsOf(line);
}

void GraphWnd_OrdA::DeleteContextLabel()
{
    IProviderLine* line = ContextLine();
    CMovableLabel* label = LiveContextLabel(line);
    if (!m_buffer || !label || !CheckDataWrite())
        return;
    // The question comes after the write check, so the user is not asked to confirm something that
    // could not be done.
    if (!GetGraphPrompts()->AskOkCancel(this, DeleteCaption(),
                                        GraphWndText("Common", "msgReallyDelete", "Really want to delete?")))
        return;
    Cancel();
    if (line->DeleteLabel(label)) {
        // The context still points at the label just deleted and must let go of it.
        Context().ClearOverlay();
        Request(5);
    } else {
        ShowStoredLabelsOf(line);
    }
}

void GraphWnd_OrdA::DeleteAllUserLabels()
{
    IProviderLine* line = ContextLine();
    if (!m_buffer || !line || !CheckDataWrite())
        return;
    if (!GetGraphPrompts()->AskOkCancel(
            this, DeleteCaption(),
            GraphWndText("Labels", "Msg_ReallyDelUsrLbl", "Really want to delete all user labels?")))
        return;
    Cancel();
    // The clicked label may be among those about to be deleted, so the overlay is cleared
    // beforehand. On this path no label pointer is needed any more.
    Context().ClearOverlay();
    if (line->DeleteAllLabels())
        Request(5);
    else
        ShowStoredLabelsOf(line);
}

// Makes a user label from the clicked one, with the same text and anchor. The box is not copied
// but placed at the anchor's order at middle height, as for a label added at the cursor.
void GraphWnd_OrdA::SaveContextLabelAsUser()
{
    IGraph* canvas = Context().Canvas();
    IProviderLine* line = ContextLine();
    CMovableLabel* label = LiveContextLabel(line);
    if (!m_buffer || !canvas || !label || !CheckDataWrite())
        return;
    // Showing the user labels rebuilds the list: the label is read first.
    const QString text = label->GetText();
    const double anchorX = label->m_anchorX;
    const double anchorY = label->m_anchorY;
    ShowUserLabels();
    Cancel();
    if (AddUserLabel(line, text, anchorX, MiddleOf(canvas), 1, anchorX, anchorY))
        Request(5);
    else
        ShowStoredLabelsOf(line);
}
