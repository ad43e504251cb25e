// The context menu and the commands of the time-waveform window.
#include "graph_windows/GraphWndTime.h"

#include "calc/DynBuffer.h"
#include "calc/ProviderLine.h"
#include "graph/Canvas.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/RecordWndMenu.h"
#include "graph_windows/TimeWndRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QCursor>

#include <algorithm>

namespace {

QString DeleteCaption() { return GraphWndText("Common", "Delete", "Delete") + QLatin1Char('?'); }

} // namespace

void GraphWnd_Time::OpenContextMenu(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // The commands read the point, canvas and overlay from the context, so it is filled before the
    // menu is shown. The point stays in canvas pixels, as AddLabelAtContext passes it to
    // PixelToValues, while the menu opens at the global mouse position.
    Context().Set(QPoint(x, y), canvas, overlay);
    TrackMenu(BuildContextMenu(), QCursor::pos());
}

CGraphMenu GraphWnd_Time::BuildContextMenu()
{
    // The menu can also be built without a buffer; it then counts as having no records.
    const bool hasRecords = m_buffer && m_buffer->HasRecords();
    return BuildTimeWndMenu(ReadRecordMenuState(*this, hasRecords, GetViewType(), m_cursor->GetType()));
}

bool GraphWnd_Time::IsLiveOverlay(IMovable* overlay)
{
    if (!overlay)
        return false;
    // The overlay is only compared by address with the items the lines hold now and is never
    // dereferenced, so a pointer to a label that no longer exists can be tested too.
    for (IProviderLine* line : m_lines) {
        std::vector<IMovable*> items;
        GetCanvasItems(line, &items);
        if (std::find(items.begin(), items.end(), overlay) != items.end())
            return true;
    }
    return false;
}

bool GraphWnd_Time::OnCommand(int id)
{
    // An overlay rebuilt since the menu opened is no longer referenced.
    if (Context().Overlay() && !IsLiveOverlay(Context().Overlay()))
        Context().ClearOverlay();
    bool handled = true;
    // An id is offered to the cursor types first, then the graph types, the setting commands, the
    // shared record window commands and last the switch. The first match wins, so an id must not
    // be used by two of these groups.
    const int cursorType = CursorTypeOfCommand(id);
    std::vector<GraphRibbonEntry> types;
    GetGraphTypeList(types);
    const auto type = std::find_if(types.begin(), types.end(),
                                   [id](const GraphRibbonEntry& entry) { return entry.commandId == id; });
    // Zero is a valid cursor type, the one that switches the cursor off, so only a negative result
    // means that the id is no cursor command.
    if (cursorType >= 0) {
        SetCursorType(cursorType);
    } else if (type != types.end()) {
        // A known graph type counts as handled even when there is no buffer to apply it to.
        if (m_buffer)
            SetGraphType(type->value);
    } else if (!RunSettingCommand(
                   id, [this](int grid) { SetGrid(grid); }, [this](int order) { SetOrderType(order); },
                   [this](int key) { SetSortKey(key); }) &&
               !RunRecordWndCommand(*this, id)) {
        // The switch is reached only when both helpers returned false. If either took the command,
        // handled keeps its initial true.
        switch (id) {
        case kCmdAddLabel:
            AddLabelAtContext();
            break;
        case kCmdDeleteLabel:
            DeleteContextLabel();
            break;
        case kCmdEditLabel:
            EditContextLabel();
            break;
        case kCmdCopyToClipboard:
            CopyGraphToClipboard();
            break;
        case kCmdAutoScale:
            AutoScale();
            break;
        case kCmdAddToCursor:
            AddCursorLabel();
            break;
        case kCmdDisplayUser:
            if (m_buffer)
                ShowLabels(!AreLabelsShown());
            break;
        case kCmdSaveAsUser:
            SaveContextLabelAsUser();
            break;
        case kCmdDeleteAllUser:
            DeleteAllContextLabels();
            break;
        case kCmdScaleAuto:
            if (m_buffer) {
                m_buffer->SetScaleType(1);
                AutoScale();
            }
            break;
        case kCmdScaleFixed:
            // Stored only: the shown range changes with the next zoom or reload.
            if (m_buffer)
                m_buffer->SetScaleType(2);
            break;
        default:
            // Only an id that no group knows ends here; the result then depends on the base class
            // alone.
            handled = false;
            break;
        }
    }
    // The base class stands on the left of the operator so that it sees every id. With the
    // operands swapped, a command handled above would no longer reach it.
    return CGraphWnd::OnCommand(id) || handled;
}

// Label commands

void GraphWnd_Time::AddLabelAtContext()
{
    IGraph* canvas = Context().Canvas();
    IProviderLine* line = GetCanvasLine(canvas);
    if (!m_buffer || !line || !CheckDataWrite())
        return;
    double x = 0.0;
    double y = 0.0;
    // The pixel gives x and a first y; RecordValueAt then replaces y with the curve's value, so
    // the label is anchored on the curve and not where the mouse was.
    if (!canvas->PixelToValues(Context().Point(), &x, &y) || !RecordValueAt(line, x, y))
        return;
    QString xUnit;
    QString yUnit;
    line->GetUnitTextX(xUnit);
    line->GetUnitTextY(yUnit);
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(ProposedTimeLabelText(x, xUnit, y, yUnit));
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    SwitchLabelsOn();
    // The range starts as the window's Y scale and is then handed to the canvas, whose own range
    // decides where the box goes.
    CScale range = m_timeY;
    canvas->GetYRange(&range);
    AddUserLabel(line, model.text, model.linkToValue, x, y, LabelBoxNearTop(range.min, range.max));
}

void GraphWnd_Time::EditContextLabel()
{
    // Work is cancelled before the overlay is looked up, even if the checks below then end the
    // command.
    Cancel();
    auto* label = dynamic_cast<CMovableLabel*>(Context().Overlay());
    IProviderLine* line = GetCanvasLine(Context().Canvas());
    if (!m_buffer || !label || !line || !CheckDataWrite())
        return;
    EditLabel(label, line);
}

void GraphWnd_Time::DeleteContextLabel()
{
    IGraph* canvas = Context().Canvas();
    IMovable* overlay = Context().Overlay();
    IProviderLine* line = GetCanvasLine(canvas);
    if (!m_buffer || !line || !overlay || !CheckDataWrite())
        return;
    if (!GetGraphPrompts()->AskOkCancel(
            this, DeleteCaption(), GraphWndText("Common", "msgReallyDelete", "Really want to delete?")))
        return;
    Cancel();
    if (line->DeleteLabel(overlay)) {
        // The deleted label may still be the context's overlay, so the pointer is dropped before
        // the redraw is requested.
        Context().ClearOverlay();
        Request(5);
    } else {
        ShowStoredLabels();
    }
}

void GraphWnd_Time::DeleteAllContextLabels()
{
    IProviderLine* line = GetCanvasLine(Context().Canvas());
    if (!m_buffer || !line || !CheckDataWrite())
        return;
    if (!GetGraphPrompts()->AskOkCancel(this, DeleteCaption(),
                                        GraphWndText("Labels", "Msg_ReallyDelUsrLbl",
                                                     "Really want to delete all user labels?")))
        return;
    Cancel();
    if (line->DeleteAllLabels()) {
        // The overlay could be one of the deleted labels, so it is cleared here as well.
        Context().ClearOverlay();
        Request(5);
    } else {
        ShowStoredLabels();
    }
}

void GraphWnd_Time::SaveContextLabelAsUser()
{
    IGraph* canvas = Context().Canvas();
    auto* label = dynamic_cast<CMovableLabel*>(Context().Overlay());
    IProviderLine* line = GetCanvasLine(canvas);
    if (!m_buffer || !line || !label || !CheckDataWrite())
        return;
    // Text and anchor are copied first, so the label object is not read again once AddUserLabel
    // has cancelled work and changed the label list.
    const QString text = label->GetText();
    const double x = label->m_anchorX;
    const double y = label->m_anchorY;
    SwitchLabelsOn();
    CScale range = m_timeY;
    canvas->GetYRange(&range);
    // The new label is always linked to its value and its box goes to the middle of the range, as
    // in AddCursorLabel. No dialog is shown, and the source label is not modified here.
    AddUserLabel(line, text, 1, x, y, LabelBoxMiddle(range.min, range.max));
}

// Order and sort

void GraphWnd_Time::SetOrderType(int order)
{
    if (!m_buffer)
        return;
    Cancel();
    if (m_buffer->IsAutoScale()) {
        const int view = GetViewType();
        if (view < 1 || view > 3)
            return;
        FlagScales(true, false, false, false);
    }
    // Orders other than 1 and 2 are stored as 0, so 3 becomes 0. SortRecords takes no argument, so
    // the order has to be stored before it is called.
    GetParams()->ViewParams.OrderType = order == 1 || order == 2 ? order : 0;
    m_buffer->SortRecords();
    Request(2);
    SyncDataList();
}

void GraphWnd_Time::SetSortKey(int key)
{
    if (!m_buffer)
        return;
    Cancel();
    if (m_buffer->IsAutoScale())
        FlagScales(true, false, true, false);
    // As with the order type, the key is stored before the sort, and the request follows the sort.
    GetParams()->ViewParams.WaterfallAxeZ = key;
    m_buffer->SortRecords();
    Request(2);
    UpdateCaption();
}

// Pictures

bool GraphWnd_Time::CopiesOnePicture()
{
    const int view = GetViewType();
    // A stacked view counts as one picture only with exactly one vector. The buffer is used here
    // without a check, so callers must test it first, as CopyGraphToClipboard does.
    return view == 1 || IsSpectrumViewType(view) || (IsStackedViewType(view) && m_buffer->GetVectorCount() == 1);
}

bool GraphWnd_Time::CopyGraphToClipboard()
{
    if (!m_buffer)
        return false;
    // The pictures are drawn through DrawTo with the stacked view off, into an
    // image of the client size: nothing waits on the worker here.
    return CopiesOnePicture() ? CopyWithTitleToClipboard() : CopyToClipboard();
}
