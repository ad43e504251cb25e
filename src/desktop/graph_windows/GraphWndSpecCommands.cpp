// The spectrum window's context menu, its command handler and the label, zoom,
// speed, axis and export commands they start.
#include "graph_windows/GraphWndSpec.h"

#include "lines/BufferSpec.h"
#include "lines/TrendProvider.h"
#include "graph/Canvas.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/SpecCursorRules.h"
#include "graph_windows/SpecLabelRules.h"
#include "graph_windows/RecordWndMenu.h"
#include "graph_windows/SpecMenuRules.h"
#include "graph_windows/SpecTrendRules.h"
#include "graph_windows/SpecWndRules.h"
#include "model/Branch.h"
#include "model/GraphView.h"
#include "model/dbinterface/BearingRec.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "common/NumberText.h"
#include "graph/GraphPagePorts.h"
#include "calc/DataRights.h"
#include "settings/UserGlobalSettings.h"


#include <algorithm>
#include <cmath>

namespace {

// Labels are recognised by their kind before the cast. Null and other overlays, bands among them,
// give null, which callers read as no label.
CMovableLabel* AsLabel(IMovable* overlay)
{
    return overlay && overlay->GetKind() == IMovable::kKindLabel ? dynamic_cast<CMovableLabel*>(overlay) : nullptr;
}

QString DeleteCaption() { return GraphWndText("Common", "Delete", "Delete") + QLatin1Char('?'); }

// The ids do not follow the order of the unit codes (33591 is 3, 33592 is 1), so a table is needed
// instead of a subtraction. 0 means the id is no axis unit command, and OnCommand then goes on to
// its next test.
int AxisXUnitOfCommand(int id)
{
    switch (id) {
    case 33591: return 3;
    case 33592: return 1;
    case 33593: return 4;
    case 33594: return 2;
    case 33595: return 5;
    default: return 0;
    }
}

// 0 tells OnCommand that the id selects no view, so a view with the code 0 could not be reached
// this way.
int ViewTypeOfCommand(int id)
{
    switch (id) {
    case GraphWnd_Spec::kCmdViewAmplitude: return 1;
    case GraphWnd_Spec::kCmdViewAmplitudePhase: return 2;
    case GraphWnd_Spec::kCmdViewAmplitudeTrend: return 3;
    case GraphWnd_Spec::kCmdViewStacked: return 6;
    case GraphWnd_Spec::kCmdViewWaterfall: return 4;
    default: return 0;
    }
}

int SpecCursorTypeOfCommand(int id)
{
    for (const GraphRibbonEntry& entry : SpecCursorTypeList()) {
        if (entry.commandId == id)
            return entry.value;
    }
    // The miss is -1 and not 0 because 0 is itself a cursor type; OnCommand accepts any result
    // from 0 upwards.
    return -1;
}

// The record speed in Hz, 0 when the record has none.
double RecordSpeedHz(CRecSpec* record)
{
    if (!record)
        return 0.0;
    bool undefined = false;
    const double speed = record->GetSpeedHz(&undefined);
    // Undefined, zero, negative and huge values all become 0, so callers need only test for more
    // than 0. A speed of 25 comes back as 25, and 1.7976931348623157e308 as 0.
    return !undefined && speed > 0.0 && speed < 1.0e300 ? speed : 0.0;
}

// The label (x, y) text of a line.
QString LineLabelText(IProviderLine* line, double x, double y)
{
    QString xUnit;
    QString yUnit;
    line->GetUnitTextX(xUnit);
    line->GetUnitTextY(yUnit);
    return SpecLabelText(x, xUnit, y, yUnit);
}

// Halfway up the canvas's y scale.
bool HalfwayUp(IGraph* canvas, double& y)
{
    CScale range;
    // On failure y is left as the caller set it; AddUserLabel relies on this for its fallback
    // position.
    if (!canvas || !canvas->GetYRange(&range))
        return false;
    // A y scale from -10 to 30 gives -10 + 0.5 * 40 = 10.
    y = range.min + 0.5 * (range.max - range.min);
    return true;
}

} // namespace

// Rights

bool GraphWnd_Spec::CheckDataWrite()
{
    // Before any dialog opens: a refused right shows the warning and stores nothing.
    if (HasDataWriteRight() && !(GetDb() && GetDb()->IsViewOnly()))
        return true;
    // Reached when the right is missing or the database is view-only; having no database does not
    // refuse by itself. Callers only have to return on false, as the user has been told here.
    GetGraphPrompts()->ShowWarning(this, GraphWndText("Common", "Warning", "Warning"),
                                   GraphWndText("Common", "msgNoPremision",
                                                "You do not have permission for this operation."));
    return false;
}

// Context menu

SpecMenuState GraphWnd_Spec::MenuState()
{
    SpecMenuState s;
    CBuffer_Spec* buffer = m_buffer.get();
    // Without a buffer the state goes back with its defaults, so the menu can still be built.
    if (!buffer)
        return s;
    s.hasRecords = buffer->HasLoadedRecords();
    if (IMovable* overlay = Context().Overlay()) {
        CMovableLabel* label = AsLabel(overlay);
        // An overlay that is no label, such as a band, counts as Other; labels are split into the
        // user's own and the rest.
        s.overlay = !label                                   ? SpecMenuOverlay::Other
                    : label->m_type == CMovableLabel::kTypeUser ? SpecMenuOverlay::UserLabel
                                                             : SpecMenuOverlay::OtherLabel;
    }
    s.mode = GetViewType();
    GetGraphTypeList(s.graphTypes);
    GetCursorTypeList(s.cursorTypes);
    s.cursorType = m_cursor.GetType();
    CRecSpec* record = buffer->GetCurrentRecord();
    CDataCell* cell = record ? record->Cell : nullptr;
    s.cellHasBands = cell && cell->HasBands();
    s.axisXUnit = buffer->GetAxisXUnit();
    s.recordHasSpeed = RecordSpeedHz(record) > 0.0;
    s.axisYType = buffer->GetSpecAxeTypeY();
    const cUserGlobalSettings& user = GetUserSettings();
    const GraphParams* params = GetParams();
    const GraphView* view = params ? &params->ViewParams : nullptr;
    // Without view parameters 0 is passed, which lies below the lowest valid value 1, and the
    // user's global setting goes along as the last argument. The order, sort and legend entries
    // follow the same pattern.
    s.axisXType = SpecSetting(view ? view->SpecAxeTypeX : 0, 1, 3, user.SpecTpAxeTypeX);
    s.detectType = buffer->GetViewDetectTp();
    s.orderType = SpecSetting(view ? view->OrderType : 0, 1, 2, user.OrderType);
    s.sortBy = SpecSetting(view ? view->WaterfallAxeZ : 0, 1, 3, user.SortMeasBy);
    s.phaseType = buffer->GetPhaseType();
    // The grid has no user setting behind it, so a constant takes that place; the scale type below
    // does the same with 1.
    s.grid = SpecSetting(view ? view->Grid : 0, 1, 4, 4);
    s.bandViewType = buffer->GetBandViewType();
    s.scaleType = SpecSetting(buffer->GetScaleType(), 1, 2, 1);
    s.hasLabels = HasLabels();
    s.userLabelsShown = buffer->GetDisplayUserLabel();
    s.labelLayer = buffer->GetDisplayLabel();
    s.bandLegend = GetBandLegend() != nullptr;
    s.legendPos = view ? SpecSetting(view->LegendPos, 1, 9, user.LegendAlign) : 1;
    return s;
}

CGraphMenu GraphWnd_Spec::BuildContextMenu() { return BuildSpecMenu(MenuState()); }

void GraphWnd_Spec::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // The context is set first because MenuState reads the overlay from it, and the command chosen
    // later finds its canvas, point and overlay there.
    Context().Set(QPoint(x, y), canvas, overlay);
    if (!m_buffer)
        return;
    TrackMenuAt(BuildContextMenu(), GetCanvasView(canvas), QPoint(x, y));
}

// Commands

bool GraphWnd_Spec::OnCommand(int id)
{
    CBuffer_Spec* buffer = m_buffer.get();
    // The spectrum commands need a buffer; without one only the base sees the id.
    if (!buffer)
        return CGraphWndDyn::OnCommand(id);
    // The second runner is asked only if the first declined the id, so no command is run by both.
    bool handled = RunSettingCommand(
                       id, [this](int grid) { SetGrid(grid); }, [this](int order) { SetOrderType(order); },
                       [this](int key) { SetSortBy(key); }) ||
                   RunRecordWndCommand(*this, id);
    if (!handled) {
        handled = true;
        switch (id) {
        case 33560: AddLabelAtPoint(); break;
        case 33564: DeleteLabel(); break;
        case 33566: EditLabel(); break;
        case 33569: CopyGraph(); break;
        case kSpecCmdPeakJump:
        case kSpecCmdRibbonPeakJump: PeakJump(); break;
        case kSpecCmdEnterSpeed:
        case kSpecCmdRibbonEnterSpeed: EnterSpeed(); break;
        case 33621: AutoScaleAtPoint(); break;
        case 33639: AddLabelAtCursor(); break;
        // The menu entry is a toggle, so the opposite of the current display state is passed.
        case 33641: ShowLabels(!buffer->GetDisplayUserLabel()); break;
        case 33655: SaveAsUser(); break;
        case 33657: DeleteAllUserLabels(); break;
        case kSpecCmdAddBand: AddBand(); break;
        case kSpecCmdEditBand: EditBand(); break;
        case kSpecCmdDeleteBand: DeleteBand(); break;
        case kSpecCmdNewBandLimits: NewBandLimits(); break;
        case kSpecCmdEditBandLimits: EditBandLimits(); break;
        case 33707:
            // Type 1 also makes the scales under the menu's canvas automatic. Type 2 is only set,
            // and the scale members are not touched here.
            buffer->SetScaleType(1);
            AutoScaleAtPoint();
            break;
        case 33708: buffer->SetScaleType(2); break;
        case 33744:
        case 33745:
            Cancel();
            // The phase scale becomes automatic before the type changes, so limits set for the old
            // phase type do not carry over.
            m_phaseScale.isAuto = 1;
            SetPhaseType(ChoiceValueOfCommand(PhaseTypeChoices(), id));
            RefreshCursorBarItems();
            break;
        case kSpecCmdExport: ExportTrend(); break;
        case kSpecCmdQuantityCycle: CycleQuantity(); break;
        case kSpecCmdQuantityAcc: SetQuantity(4); break;
        case kSpecCmdQuantityVel: SetQuantity(3); break;
        case kSpecCmdQuantityDisp: SetQuantity(2); break;
        case kSpecCmdChangeLayer: CycleLabelLayer(); break;
        case kSpecCmdScrollLine: ScrollLine(); break;
        default:
            // Each lookup yields 0 for an id that is not in its list, and the chain moves on to
            // the next. A choice whose value is 0 would therefore pass as not found; cursor types,
            // where 0 is valid, use -1 instead.
            if (const int detect = ChoiceValueOfCommand(DetectTypeChoices(), id)) {
                SetDetectType(detect);
            } else if (const int bands = ChoiceValueOfCommand(SpecBandViewChoices(), id)) {
                SetBandsMode(bands);
            } else if (const int axisX = ChoiceValueOfCommand(SpecAxisXTypeChoices(), id)) {
                SetAxisXType(axisX);
            } else if (const int axisY = ChoiceValueOfCommand(SpecAxisYTypeChoices(), id)) {
                SetAxisYType(axisY);
            } else if (const int unit = AxisXUnitOfCommand(id)) {
                SetAxisXUnit(unit);
            } else if (const int layer = ChoiceValueOfCommand(SpecLabelLayerChoices(), id)) {
                SetLabelLayer(layer);
            } else if (const int position = ChoiceValueOfCommand(SpecLegendPosChoices(), id)) {
                SetLegendPosition(position);
            } else if (const int mode = ViewTypeOfCommand(id)) {
                // Choosing the view already shown counts as handled but applies nothing.
                if (mode != GetViewType())
                    ApplyViewType(mode);
            } else if (const int type = SpecCursorTypeOfCommand(id); type >= 0) {
                SetCursorType(type);
            } else {
                handled = false;
            }
            break;
        }
    }
    // The page-position commands belong to the base; every command passes.
    const bool base = CGraphWndDyn::OnCommand(id);
    // The base is called on its own line above: inside this expression the || would skip it for a
    // command already handled.
    return handled || base;
}

// Labels

IProviderLine* GraphWnd_Spec::ContextLine()
{
    IGraph* canvas = Context().Canvas();
    // The line is derived from the canvas at each call, so callers can ask again after a change
    // and must expect null.
    return canvas ? GetCanvasLine(canvas) : nullptr;
}

CMovableLabel* GraphWnd_Spec::LiveContextLabel(IProviderLine* line)
{
    // Labels are rebuilt with every load: only a label that is still one of
    // the line's is used, and the pointer is compared before it is touched.
    auto* spectrum = dynamic_cast<IProviderSpecLine*>(line);
    MovableList* labels = spectrum ? spectrum->GetLabelList() : nullptr;
    IMovable* overlay = Context().Overlay();
    // The search compares addresses only, so a pointer to a label that is gone is never followed.
    if (!overlay || !labels || std::find(labels->begin(), labels->end(), overlay) == labels->end())
        return nullptr;
    return AsLabel(overlay);
}

bool GraphWnd_Spec::ShowUserLabelsFor(IProviderLine* line)
{
    // The line holds the stored user labels only while they are shown, and a
    // save writes what it holds: they are loaded before one is added.
    GraphParams* params = GetParams();
    // Nothing to do if the labels are already shown or there are no parameters to change; both
    // count as success.
    if (!params || params->ViewParams.DisplayUserLabel != 0)
        return true;
    // The switch is set before the rebuild so that the rebuild takes in the stored user labels.
    params->ViewParams.DisplayUserLabel = 1;
    Context().ClearOverlay();
    auto* spectrum = dynamic_cast<IProviderSpecLine*>(line);
    // False means the stored labels could not be loaded. Callers must stop then, since saving an
    // incomplete list would lose the labels missing from it.
    return !spectrum || spectrum->RebuildLabels();
}

bool GraphWnd_Spec::AddUserLabel(IGraph* canvas, IProviderLine* line, const QString& text, int style, double x,
                                 double y)
{
    // If the canvas gives no y range, the box stays at the height of the anchor.
    double boxY = y;
    HalfwayUp(canvas, boxY);
    // A failed add goes back to the stored labels, so the window does not show one that was not
    // saved.
    if (!line->AddLabel(text, x, y, style, 0, 0)) {
        ShowStoredLabelsOf(line);
        return false;
    }
    // The box goes halfway up the pane, the anchor stays on the line.
    auto* spectrum = dynamic_cast<IProviderSpecLine*>(line);
    MovableList* labels = spectrum ? spectrum->GetLabelList() : nullptr;
    // The new label is expected at the end of the list. Type and text are compared before its box
    // is moved, so another label that happens to be last is not shifted.
    CMovableLabel* added = labels && !labels->empty() ? AsLabel(labels->back()) : nullptr;
    if (added && added->m_type == CMovableLabel::kTypeUser && added->m_text == text) {
        added->m_boxX = x;
        added->m_boxY = boxY;
        // The box was moved after the label had been added, so the labels are saved again to keep
        // its position.
        if (!line->SaveLabels()) {
            ShowStoredLabelsOf(line);
            return false;
        }
    }
    return true;
}

void GraphWnd_Spec::ShowStoredLabelsOf(IProviderLine* line)
{
    // The context is cleared before the rebuild, which replaces the labels its overlay may point
    // to.
    Context().ClearOverlay();
    if (auto* spectrum = dynamic_cast<IProviderSpecLine*>(line))
        spectrum->RebuildLabels();
    Request(5);
}

void GraphWnd_Spec::AddLabelAtPoint()
{
    IGraph* canvas = Context().Canvas();
    IProviderLine* line = ContextLine();
    if (!m_buffer || !canvas || !line)
        return;
    Cancel();
    double x = 0.0;
    double pointY = 0.0;
    // A point that cannot be turned into axis values ends the command before the rights check and
    // the dialog.
    if (!canvas->PixelToValues(Context().Point(), &x, &pointY))
        return;
    // The label takes the line's value at the clicked x, not the height of the click: a click well
    // above the line still anchors on it.
    const double y = line->GetValueAtX(x);
    if (!CheckDataWrite())
        return;
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(LineLabelText(line, x, y));
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    Cancel();
    // Comes after the dialog, so a cancelled one does not switch the user labels on.
    if (!ShowUserLabelsFor(line))
        return;
    // A label linked to its value is framed; otherwise only the box is used.
    const int style = model.linkToValue ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly;
    if (AddUserLabel(canvas, line, model.text, style, x, y))
        Request(5);
}

void GraphWnd_Spec::AddLabelAtCursor()
{
    IGraph* canvas = Context().Canvas();
    IProviderLine* line = ContextLine();
    if (!m_buffer || !canvas || !line || !CheckDataWrite())
        return;
    Cancel();
    if (!ShowUserLabelsFor(line))
        return;
    const double x = m_cursor.GetX();
    // The value is asked for with the whole cursor and not just its x, and there is no dialog: the
    // text is built from the two values.
    const double y = line->GetValueAtCursor(&m_cursor);
    if (AddUserLabel(canvas, line, LineLabelText(line, x, y), CMovableLabel::kStyleFramed, x, y))
        Request(5);
}

void GraphWnd_Spec::EditLabel()
{
    Cancel();
    IProviderLine* line = ContextLine();
    CMovableLabel* label = LiveContextLabel(line);
    // Only the user's own labels can be edited; a generated one ends here before any warning about
    // rights.
    if (!m_buffer || !label || label->m_type != CMovableLabel::kTypeUser || !CheckDataWrite())
        return;
    // The text is copied out of the label, so the model does not depend on the label's lifetime.
    const QString stored = label->GetText();
    CLabelDlgModel model = CLabelDlgModel::ForLabel(&stored, label->m_style);
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    Cancel();
    // The dialog may have outlived a load: the label must still be the line's.
    label = LiveContextLabel(line);
    const int style = model.linkToValue ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly;
    // There are three outcomes: an update is redrawn, a refused one goes back to the stored
    // labels, and a label that vanished during the dialog changes nothing.
    if (label && line->UpdateLabel(label, model.text, style))
        Request(5);
    else if (label)
        ShowStoredLabelsOf(line);
}

void GraphWnd_Spec::DeleteLabel()
{
    Cancel();
    IProviderLine* line = ContextLine();
    if (!m_buffer || !LiveContextLabel(line))
        return;
    if (!GetGraphPrompts()->AskOkCancel(this, DeleteCaption(),
                                        GraphWndText("Common", "msgReallyDelete", "Really want to delete?")))
        return;
    if (!CheckDataWrite())
        return;
    Cancel();
    // The question may have outlasted a load, so the label is looked up again; if it is gone,
    // nothing is deleted.
    CMovableLabel* label = LiveContextLabel(line);
    if (!label)
        return;
    // The overlay goes with the deletion: the context must not keep it.
    Context().ClearOverlay();
    if (line->DeleteLabel(label))
        Request(5);
    else
        ShowStoredLabelsOf(line);
}

void GraphWnd_Spec::DeleteAllUserLabels()
{
    IProviderLine* line = ContextLine();
    if (!m_buffer || !line)
        return;
    if (!GetGraphPrompts()->AskOkCancel(
            this, DeleteCaption(),
            GraphWndText("Labels", "Msg_ReallyDelUsrLbl", "Really want to delete all user labels?")))
        return;
    if (!CheckDataWrite())
        return;
    Cancel();
    Context().ClearOverlay();
    // After a failure the stored labels are loaded and drawn again, so the display matches what
    // was kept.
    if (!line->DeleteAllLabels()) {
        ShowStoredLabelsOf(line);
        return;
    }
    // The deletion empties the line: its generated and the cell's labels come back.
    if (auto* spectrum = dynamic_cast<IProviderSpecLine*>(line))
        spectrum->RebuildLabels();
    Request(5);
}

void GraphWnd_Spec::SaveAsUser()
{
    IGraph* canvas = Context().Canvas();
    IProviderLine* line = ContextLine();
    Cancel();
    CMovableLabel* label = LiveContextLabel(line);
    // A label that is already the user's own has nothing to convert and ends the command.
    if (!m_buffer || !canvas || !label || label->m_type == CMovableLabel::kTypeUser || !CheckDataWrite())
        return;
    // A generated bearing label carries its bearing's name as its id.
    const QString text =
        SpecUserTextOfGenerated(label->m_text, label->m_type == CMovableLabel::kTypeBearing, label->m_guid);
    // Text and anchor are copied before ShowUserLabelsFor, whose rebuild can destroy this label.
    // After that call the label pointer must not be used.
    const double x = label->m_anchorX;
    const double y = label->m_anchorY;
    Context().ClearOverlay();
    if (!ShowUserLabelsFor(line))
        return;
    if (AddUserLabel(canvas, line, text, CMovableLabel::kStyleFramed, x, y))
        Request(5);
}

void GraphWnd_Spec::SetLabelLayer(int layer)
{
    if (!m_buffer || !GetParams())
        return;
    Cancel();
    // The rule gets both the chosen and the current layer, so its result can differ from the one
    // clicked.
    GetParams()->ViewParams.DisplayLabel = SpecChosenLabelLayer(layer, m_buffer->GetDisplayLabel());
    Context().ClearOverlay();
    Request(2);
}

void GraphWnd_Spec::CycleLabelLayer()
{
    // The exact line type is needed because the choice of the next layer asks it which layers have
    // labels.
    auto* line = dynamic_cast<CProvideSpecLine*>(GetCurrentLine());
    if (!m_buffer || !line || !GetParams())
        return;
    Cancel();
    // Whether a layer has labels is the line's answer (the off and speed layers always do).
    const int next =
        SpecNextLabelLayer(m_buffer->GetDisplayLabel(), [line](int layer) { return line->HasGeneratedLabels(layer); });
    // A negative result means there is no other layer to go to: the user is told and the stored
    // layer stays.
    if (next < 0)
        GetGraphPrompts()->ShowInfo(this, GraphWndText("Common", "Info", "Info"),
                                    GraphWndText("Labels", "Msg_NoDefCycleLabels",
                                                 "No exist labels between would be to switch."));
    else
        GetParams()->ViewParams.DisplayLabel = next;
    Context().ClearOverlay();
    Request(2);
}

bool GraphWnd_Spec::CanScrollLine()
{
    // Scrolling applies to label layer 2 only, with labels available in the window.
    if (!m_buffer || !HasLabels() || m_buffer->GetDisplayLabel() != 2)
        return false;
    CDataCell* cell = GetCurrentCell();
    I_DB_TreeItem* parent = cell ? cell->Parent : nullptr;
    // The item class is checked before the static_cast below, which does no check of its own.
    if (!parent || parent->GetItemClass() != kItemClassBranch)
        return false;
    std::vector<BearingRec> bearings;
    // With a single bearing there is nothing to step to, so at least two are required.
    return static_cast<CBranch*>(parent)->GetInheritedBearings(bearings) && bearings.size() > 1;
}

void GraphWnd_Spec::ScrollLine()
{
    if (!CanScrollLine())
        return;
    Cancel();
    const int mode = GetViewType();
    if (mode >= 1 && mode <= 3) {
        auto* line = dynamic_cast<CProvideSpecLine*>(GetAmplitudeLine());
        if (!GetAmplitudeCanvas() || !line)
            return;
        Context().ClearOverlay();
        // The bearing is stepped before the rebuild, so the new labels are made for the newly
        // selected one.
        line->SelectPreviousBearing();
        line->RebuildLabels();
        Request(5);
    } else if (mode == 6) {
        // In the stacked view only the first amplitude line found is stepped; the break keeps the
        // others from stepping as well. View types other than 1, 2, 3 and 6 change nothing here.
        for (IProviderLine* shown : GetShownLines()) {
            if (auto* line = dynamic_cast<CProviderAmplitude*>(shown)) {
                line->SelectPreviousBearing();
                break;
            }
        }
        Context().ClearOverlay();
        Request(2);
    }
}

void GraphWnd_Spec::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    Context().Set(QPoint(x, y), canvas, overlay);
    if (!m_buffer || !HasLabels())
        return;
    CMovableLabel* label = AsLabel(overlay);
    // A double click on a generated label does nothing; SaveAsUser is the way to make one the
    // user's own.
    if (label && label->m_type != CMovableLabel::kTypeUser)
        return;
    // A label added while user labels are hidden would not be seen, so the user is asked to switch
    // them on first.
    if (GetParams() && GetParams()->ViewParams.DisplayUserLabel == 0) {
        if (!GetGraphPrompts()->AskOkCancel(
                this, GraphWndText("Labels", "AddLabel", "Add Label"),
                GraphWndText("Labels", "Msg_UsrLblNoDisp_DispAndAdd",
                             "User labels are not displayed. Do you want view and add new label?")))
            return;
        Cancel();
        if (!ShowUserLabelsFor(ContextLine()))
            return;
        Request(2);
    }
    if (!ContextLine())
        return;
    // If the labels have just been switched on, ShowUserLabelsFor has cleared the overlay, so this
    // finds no label and a new one is added at the clicked point.
    if (LiveContextLabel(ContextLine()))
        EditLabel();
    else
        AddLabelAtPoint();
}

bool GraphWnd_Spec::CanAddCursorLabel()
{
    const int type = m_cursor.GetType();
    const int mode = GetViewType();
    // Cursor types 1 to 9 qualify, so type 0 does not, and neither does the waterfall, view type
    // 4.
    return m_buffer && type >= 1 && type <= 9 && (mode == 1 || mode == 2 || mode == 3 || mode == 6);
}

void GraphWnd_Spec::AddCursorLabel()
{
    const int mode = GetViewType();
    // The stacked view passes CanAddCursorLabel but is turned away here, as this command works on
    // the amplitude canvas.
    if (!CanAddCursorLabel() || mode == 6 || !GetAmplitudeCanvas() || !GetAmplitudeLine())
        return;
    // AddLabelAtCursor takes its canvas and line from the context, so the amplitude canvas has to
    // be put there first.
    Context().SetCanvas(GetAmplitudeCanvas());
    AddLabelAtCursor();
}

// Speed

void GraphWnd_Spec::EnterSpeed()
{
    auto* line = dynamic_cast<CProvideSpecLine*>(GetCurrentLine());
    CRecSpec* record = line ? line->GetRecord() : nullptr;
    if (!m_buffer || !record)
        return;
    const int axis = m_buffer->GetAxisXUnit();
    // No speed is entered while the x axis is in unit 5; the command ends without a message.
    if (axis == 5)
        return;
    const bool placed = m_cursor.GetType() != 0;
    const UnitDesc unit = placed ? GetFreqUnitDescriptor(axis) : GetUserSettings().Speed;
    if (!CheckDataWrite())
        return;
    Cancel();
    // A placed cursor proposes its own position: at 25 on the axis the dialog offers 25 in the
    // axis unit. Without one, the record's speed is offered in the user's speed unit.
    const double proposal = placed ? m_cursor.GetX() : line->GetSpeed(unit);
    const QString none = SpecNoSpeedText();
    // Zero, negative and huge proposals appear as the no-speed text, which is also the one entry
    // in the list.
    QString text = proposal > 0.0 && proposal < 1.0e300 ? FormatNumber(proposal, 6) : none;
    const QString label = GraphWndText("Common", "Speed", "Speed") + QStringLiteral(" [") + GetUnitText(unit) +
                          QStringLiteral("]:");
    const QString caption = GraphWndText("Common", "EnterSpeed", "Enter speed");
    if (GetGraphPrompts()->AskEditCombo(this, caption, label, QStringList{none}, text)) {
        bool remove = false;
        double speed = 0.0;
        if (!SpecParseEnteredSpeed(text, remove, speed)) {
            // A typed text that is no speed: refused, nothing stored.
            GetGraphPrompts()->ShowWarning(this, GraphWndText("Common", "Error", "Error"),
                                           GraphWndText("Common", "msgInvalidVal", "Invalid value"));
        } else {
            Cancel();
            // The no-value marker removes the record's speed.
            if (record->SetRecordSpeed(remove ? 1.7976931348623157e308 : speed, unit)) {
                m_depthScale.isAuto = 1;
                Request(2);
                // The document is looked up only if the window is on a page; otherwise there is no
                // data list to refresh.
                IGraphDocument* document = FindPage() ? FindDocument() : nullptr;
                if (document && GetUserSettings().DisplayDataList)
                    document->RefreshDataList();
            }
        }
    }
    setFocus(Qt::OtherFocusReason);
}

// Export

void GraphWnd_Spec::ExportTrend()
{
    if (!m_buffer || GetViewType() != 3)
        return;
    IProviderTrend* current = nullptr;
    // Empty entries are skipped. If more than one trend is current, the last one is exported.
    for (IProviderTrend* trend : m_trendProviders) {
        if (trend && trend->IsCurrent())
            current = trend;
    }
    if (!current)
        return;
    Cancel();
    // The export gets the unit now shown on the y axis.
    GetGraphPrompts()->ShowTrendExport(this, current, GetYUnit());
}
