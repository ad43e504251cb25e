/*
 * Carries out the user's actions on a speed-domain window and keeps its cursor, cursor bar,
 * canvases and labels in step. An action typically stops the worker with Cancel, changes the view
 * parameters, the buffer or the cursor, and then calls Request with the stage to redo. The worker
 * reads the same buffer, so that order matters. The buffer may be null for the whole life of the
 * window, which is why the methods test it first. Canvas widgets are matched to canvases and rows
 * by index alone.
 */
#include "graph_windows/SpeedDomainWnd.h"

#include "calc/DataRights.h"
#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/TimeValue.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/GraphDialogModels.h"
#include "graph/GraphPagePorts.h"
#include "graph/MovableLabel.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_windows/CentLineRules.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/SpeedDomainRules.h"
#include "graph_windows/SpeedLineFaces.h"
#include "graph_windows/StaticWndRules.h"
#include "model/Branch.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>

CSpeedDomainWnd::CSpeedDomainWnd(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWnd(params, db, parent, ownsParams)
{
    m_cursor.m_owner = this;
    // The root is read from the database, so both pointers are needed; otherwise m_buffer stays
    // null and the tests in the methods below make them return early.
    if (params && db)
        m_buffer = std::make_unique<CBufferNTrendCells>(db->TreeRoot.Get(), params);
}

// Members of this class are destroyed before the base class destructor runs, so the worker has to
// be stopped in this body and not left to the base.
CSpeedDomainWnd::~CSpeedDomainWnd()
{
    // The worker reads the buffer; it must be gone first.
    StopWorker();
    m_buffer.reset();
}

bool CSpeedDomainWnd::ContainsCell(const CDataCell* cell) const { return m_buffer && m_buffer->ContainsCell(cell); }

// Asks the buffer which generator is current and returns the cell of the first match; null when
// there is no buffer or no generator matches.
CDataCell* CSpeedDomainWnd::GetCurrentCell()
{
    if (!m_buffer)
        return nullptr;
    for (int i = 0; i < m_buffer->GetGeneratorCount(); ++i) {
        CINTrendGen_StaticDC* generator = m_buffer->GetGenerator(i);
        if (m_buffer->IsCurrent(generator))
            return generator->GetCell();
    }
    return nullptr;
}

int CSpeedDomainWnd::OnCursorMoved()
{
    if (!m_buffer || m_cursor.GetType() == 0)
        return 0;
    SyncTime();
    return 0;
}

void CSpeedDomainWnd::RefreshCursorBar(int)
{
    // The flags are ignored. The bar is invalidated even when the cursor is off, while
    // OnCursorMoved passes the time on only when it is on.
    InvalidateCursorBar();
    OnCursorMoved();
}

void CSpeedDomainWnd::ReloadGraph(bool) { Reload(); }

void CSpeedDomainWnd::Reload() {}

bool CSpeedDomainWnd::ReloadIfChanged()
{
    if (!m_buffer || !m_buffer->CheckModified())
        return false;
    Reload();
    return true;
}

void CSpeedDomainWnd::SendTimeToPage()
{
    // With the cursor off nothing is sent, unlike GetTime, which then answers with the maximum of
    // the time scale.
    if (!m_buffer || m_cursor.GetType() == 0)
        return;
    if (IGraphPage* page = FindPage())
        page->BroadcastTime(m_cursor.GetX(), this);
}

bool CSpeedDomainWnd::GetTime(double& time)
{
    // Set here as well because the && below skips SpeedDomainTime when there is no buffer, and the
    // caller must still get 0.
    time = 0.0;
    return m_buffer && SpeedDomainTime(m_cursor.GetType(), m_cursor.GetX(), m_timeScale, time);
}

void CSpeedDomainWnd::UpdateCaption() { SetCaption(GetTitle()); }

QString CSpeedDomainWnd::GetTitle() const { return m_buffer ? m_buffer->GetTitle() : QString(); }

bool CSpeedDomainWnd::SaveChanges()
{
    if (!m_buffer)
        return false;
    // An empty buffer counts as saved, and this is tested before the view-only check: a view-only
    // database gives true without data and false with it.
    if (!m_buffer->HasData())
        return true;
    // A view-only database keeps its cells as they are.
    if (GetDb() && GetDb()->IsViewOnly())
        return false;
    return m_buffer->SaveView();
}

bool CSpeedDomainWnd::HasData() { return m_buffer && m_buffer->HasData(); }

GraphView* CSpeedDomainWnd::GetGraphView() { return GetParams() ? &GetParams()->ViewParams : nullptr; }

void CSpeedDomainWnd::SetGraphType(int type)
{
    // Choosing the mode already in use does nothing, which spares a needless rebuild of the
    // canvases.
    if (m_buffer && type != GetViewType())
        ApplyViewType(type);
}

int CSpeedDomainWnd::GetGridType() const
{
    // Without parameters the 0 passed here is outside 1 to 4, so the result is 4.
    return SpeedDomainGrid(GetParams() ? GetParams()->ViewParams.Grid : 0);
}

bool CSpeedDomainWnd::GetAlarmLevel(int& level) const
{
    level = -1;
    return false;
}

bool CSpeedDomainWnd::IsCancelled() const { return GetCancelFlag()->load() != 0; }

bool CSpeedDomainWnd::OnSharedCommand(int id)
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    // GridOfCommand gives 0 for an id that is no grid command, and the id then goes on to the
    // switch.
    if (const int grid = GridOfCommand(id)) {
        SetGrid(grid);
        return true;
    }
    switch (id) {
    case kCmdCursorNone:
        SetCursorType(0);
        return true;
    case kCmdCursorSingle:
        SetCursorType(1);
        return true;
    case 33621:
        AutoScale();
        return true;
    case 33630:
        SaveAsPng();
        return true;
    case 33632:
        PrintGraph();
        return true;
    case 33641:
        ShowLabels(buffer->GetDisplayUserLabel() == 0);
        return true;
    case 33691:
        OpenZoomDialog();
        return true;
    default:
        return false;
    }
}

bool CSpeedDomainWnd::OnLegendCommand(int id)
{
    const int position = LegendPosOfCommand(id);
    if (!GetBuffer() || position == 0)
        return false;
    GetBuffer()->SetLegendPos(position);
    if (IsEnabled())
        Request(5);
    return true;
}

bool CSpeedDomainWnd::SwitchCursorBar(int type)
{
    if (type != 0) {
        // An existing bar is kept but emptied, because BeginCursorBarItems lets items be added
        // only to an empty bar.
        if (GetCursorBar().IsCreated())
            GetCursorBar().RemoveAllItems();
        else if (!CreateCursorBar())
            return false;
        return true;
    }
    if (!GetCursorBar().IsCreated())
        return false;
    GetCursorBar().RemoveAllItems();
    return DestroyCursorBar();
}

CMovableLabel* CSpeedDomainWnd::UserLabel(IMovable* overlay)
{
    // The kind is compared before the cast, so an overlay of another kind gives null without a
    // dynamic_cast; labels that are not of the user type are turned down below.
    auto* label = overlay && overlay->GetKind() == IMovable::kKindLabel ? dynamic_cast<CMovableLabel*>(overlay)
                                                                         : nullptr;
    return label && label->m_type == CMovableLabel::kTypeUser ? label : nullptr;
}

void CSpeedDomainWnd::SetGrid(int grid)
{
    if (!m_buffer || !GetParams())
        return;
    // The value is normalised before it is stored: a grid of 7 is kept as 4.
    GetParams()->ViewParams.Grid = SpeedDomainGrid(grid);
    Request(4);
}

bool CSpeedDomainWnd::AreLabelsShown()
{
    return m_buffer && SpeedDomainLabelsShown(GetParams(), GetUserSettings().DisplayUserLabel) != 0;
}

void CSpeedDomainWnd::ShowLabels(bool show)
{
    if (!m_buffer)
        return;
    Cancel();
    // Must be read before the assignment below, since AreLabelsShown looks at the same field. The
    // field is written even when visibility stays the same, so a graph that followed the user
    // setting has its own value from then on.
    const bool old = AreLabelsShown();
    if (GetParams())
        GetParams()->ViewParams.DisplayUserLabel = show ? 1 : 0;
    if (show == old)
        return;
    // The overlays are rebuilt: no command may reach an old one.
    Context().ClearOverlay();
    for (int i = 0; i < m_buffer->GetGeneratorCount(); ++i)
        m_buffer->GetGenerator(i)->ReloadOverlays();
    Request(2);
}

bool CSpeedDomainWnd::CanAddCursorLabel()
{
    const int type = m_cursor.GetType();
    // The range is wider than the types offered by GetCursorTypeList, which are 0 and 1; type 0
    // means there is no cursor to put a label at.
    return m_buffer && type >= 1 && type <= 9;
}

void CSpeedDomainWnd::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries)
{
    if (!m_buffer)
        return;
    GraphRibbonEntry none;
    none.value = 0;
    none.text = GraphWndText("Cursors", "None", "None");
    entries.push_back(none);
    GraphRibbonEntry single;
    single.value = 1;
    single.text = GraphWndText("Cursors", "Simple", "Single");
    entries.push_back(single);
}

void CSpeedDomainWnd::AddCursorMenuItems(CGraphMenu& menu)
{
    std::vector<GraphRibbonEntry> types;
    GetCursorTypeList(types);
    ::AddCursorMenuItems(menu, types, m_cursor.GetType());
}

bool CSpeedDomainWnd::EnsureActiveLine(const std::vector<INTrendProvider*>* first,
                                       const std::vector<INTrendProvider*>* second,
                                       const std::vector<INTrendProvider*>* third)
{
    // A missing first list ends the call even when the second or third is given; those two may be
    // null and are skipped.
    if (!first)
        return false;
    const std::vector<INTrendProvider*>* lists[] = {first, second, third};
    // All lists are searched before anything is changed, so an active line in the third list is
    // kept and the first list's front line does not replace it.
    for (const auto* list : lists) {
        if (!list)
            continue;
        for (INTrendProvider* line : *list) {
            if (line && line->IsActive())
                return true;
        }
    }
    for (const auto* list : lists) {
        if (!list || list->empty())
            continue;
        INTrendProvider* line = list->front();
        // Only the front line of the first non-empty list is tried. If it is null or its generator
        // is of another type, the answer is false and the later lists are not looked at.
        auto* generator = line ? dynamic_cast<CINTrendGen_StaticDC*>(line->GetGenerator()) : nullptr;
        if (!generator)
            return false;
        generator->SetActiveLine(line);
        return true;
    }
    return false;
}

void CSpeedDomainWnd::AppendLineLabels(INTrendProvider* line, std::vector<IMovable*>& list)
{
    if (!line)
        return;
    if (MovableList* labels = line->GetLabels())
        list.insert(list.end(), labels->begin(), labels->end());
}

bool CSpeedDomainWnd::GetPhaseType(int& type)
{
    if (!m_buffer)
        return false;
    type = m_buffer->GetPhaseType();
    return true;
}

void CSpeedDomainWnd::SetPhaseType(int type)
{
    if (!m_buffer)
        return;
    Cancel();
    m_buffer->SetPhaseType(type);
    // Marks the items as outdated without removing them; BeginCursorBarItems empties the bar at
    // the next rebuild.
    SetCursorBarDirty();
    Request(2);
    // The data list shows the phases in the window's range too.
    if (IGraphDocument* document = FindDocument(); document && document->GetDataListGraph() == this)
        document->RefreshDataList();
}

bool CSpeedDomainWnd::CheckDataWrite()
{
    // Without a database only the user's right counts. The warning is shown here, so a caller
    // needs no message of its own when it gets false.
    if (HasDataWriteRight() && !(GetDb() && GetDb()->IsViewOnly()))
        return true;
    GetGraphPrompts()->ShowWarning(this, g_strCommon.Warning, g_strCommon.msgNoPremision);
    return false;
}

SpeedDomainMenuState CSpeedDomainWnd::MenuStateAt(int mode, bool legendExists)
{
    SpeedDomainMenuState state;
    state.hasData = HasData();
    state.overlayKind = Context().Overlay() ? Context().Overlay()->GetKind() : 0;
    state.mode = mode;
    GetCursorTypeList(state.cursorTypes);
    state.cursorType = m_cursor.GetType();
    const GraphView* view = GetGraphView();
    state.grid = view ? view->Grid : 4;
    state.labelsShown = AreLabelsShown() != 0;
    // With a single generator there is nothing to tell apart, so the legend is offered from two
    // on.
    state.legendOffered = legendExists && m_buffer && m_buffer->GetGeneratorCount() > 1;
    state.legendPos = LegendPosition(GetParams());
    return state;
}

// Canvas widgets

QWidget* CSpeedDomainWnd::AddCanvasView(IGraph* canvas, const QRect& pane)
{
    QWidget* view = ShowCanvasWidget(canvas, pane);
    // The order of the calls fixes the index of each widget, which LayoutCanvases uses as the row
    // and UpdateCanvases as the canvas number.
    m_canvasViews.push_back(view);
    return view;
}

void CSpeedDomainWnd::DisposeCanvasViews()
{
    for (QWidget* view : m_canvasViews)
        DisposeCanvasView(view);
    // The pointers are dropped with the widgets, so a later layout or repaint cannot reach a
    // disposed one.
    m_canvasViews.clear();
}

void CSpeedDomainWnd::LayoutCanvases()
{
    if (!m_buffer || m_canvasViews.empty())
        return;
    std::vector<QRect> rows;
    // The geometry is set only after a complete split, so rows[i] exists for each widget; on
    // failure all widgets keep their old places.
    if (!SplitRows(int(m_canvasViews.size()), GetCanvasArea(), rows))
        return;
    for (size_t i = 0; i < m_canvasViews.size(); ++i)
        m_canvasViews[i]->setGeometry(rows[i]);
}

void CSpeedDomainWnd::ResizeCanvasViews()
{
    if (!m_buffer)
        return;
    Cancel();
    GetCursorBar().UpdatePosition(GetClientRect().width());
    LayoutCanvases();
    if (IsEnabled())
        Request(4);
}

void CSpeedDomainWnd::UpdateCanvases(const std::vector<IGraph*>& canvases, int now)
{
    for (size_t i = 0; i < canvases.size(); ++i) {
        // A canvas with no widget at its index is invalidated even when an immediate repaint is
        // asked for.
        if (now && i < m_canvasViews.size())
            m_canvasViews[i]->repaint();
        else
            canvases[i]->Invalidate();
    }
}

// An empty list gives true, as all_of does; after a failure the remaining canvases are not
// rendered.
bool CSpeedDomainWnd::RenderCanvasFrames(const std::vector<IGraph*>& canvases)
{
    // RenderFrame writes the no-data text itself for an empty canvas.
    return std::all_of(canvases.begin(), canvases.end(), [](IGraph* canvas) { return canvas->RenderFrame(); });
}

void CSpeedDomainWnd::RedrawCanvasData(const std::vector<IGraph*>& canvases)
{
    for (IGraph* canvas : canvases)
        canvas->RedrawData();
}

bool CSpeedDomainWnd::DrawWindowPicture(QPainter* painter, const QRect& target, QString* caption,
                                        const std::function<bool(QPainter*, const QRect&)>& drawCanvases)
{
    if (caption)
        *caption = GetCaption();
    if (!m_buffer || !painter)
        return false;
    const QRect client = GetClientRect();
    QImage picture = NewClientPicture();
    bool drawn = false;
    {
        // The inner block ends this painter, so that drawing into the picture is finished before
        // the picture itself is drawn onto the target.
        QPainter dc(&picture);
        int bar = 0;
        if (GetCursorBar().IsCreated() && client.height() > 0) {
            // Scales the bar height from window to picture pixels: a bar of 30 in a window 600
            // high takes 60 in a picture 1200 high. The height test above keeps the division from
            // dividing by zero.
            bar = int(double(picture.height()) * GetCursorBar().GetHeight() / client.height());
            GetCursorBar().Paint(&dc, QRect(0, 0, picture.width(), bar));
        }
        drawn = drawCanvases(&dc, QRect(0, bar, picture.width(), picture.height() - bar));
    }
    if (!drawn)
        return false;
    // A window-sized picture stretched onto the target.
    painter->drawImage(target, picture);
    if (IsEnabled())
        Request(4);
    return true;
}

bool CSpeedDomainWnd::DrawCanvasRows(QPainter* painter, const QRect& target, QString* caption,
                                     const std::vector<IGraph*>& canvases)
{
    if (canvases.empty()) {
        // DrawWindowPicture is not reached on this path, so the caption has to be filled in here.
        if (caption)
            *caption = GetCaption();
        return false;
    }
    // The lambda may hold canvases by reference because DrawWindowPicture calls it before
    // returning and does not keep it.
    return DrawWindowPicture(painter, target, caption, [&canvases](QPainter* dc, const QRect& area) {
        std::vector<QRect> rows;
        if (!SplitRows(int(canvases.size()), area, rows))
            return false;
        for (size_t i = 0; i < canvases.size(); ++i)
            canvases[i]->RenderTo(dc, ToPixelRect(rows[i]));
        return true;
    });
}

// Modes and cursor

bool CSpeedDomainWnd::SwitchViewType(int storedViewType, CSpeedLineLegend* legendToHide)
{
    if (!m_buffer)
        return false;
    Cancel();
    // Stored before the canvases are created, so they are built with the new mode already in the
    // view. It stays stored if the cursor bar then fails and the method returns false.
    if (GraphView* view = GetGraphView())
        view->ViewType = storedViewType;
    if (GetCursorBar().IsCreated())
        GetCursorBar().RemoveAllItems();
    if (m_cursor.GetType() != 0) {
        if (!CreateCursorBar())
            return false;
    } else if (!DestroyCursorBar()) {
        return false;
    }
    CreateCanvases();
    if (legendToHide)
        legendToHide->Hide();
    if (IsEnabled())
        Request(2);
    // Comes after CreateCanvases, since the focus must go to one of the new canvases.
    FocusFirstCanvas();
    return true;
}

bool CSpeedDomainWnd::ApplyCursorType(int type)
{
    if (!HasData())
        return false;
    Cancel();
    const bool wasOn = m_cursor.GetType() != 0;
    // True when the bar appears or goes away. Going from 0 to 1 needs a new layout and stage 4;
    // from 1 to 1 the bar stays and stage 5 is enough. wasOn has to be read before SetType
    // overwrites the old type.
    const bool relayout = !(wasOn && type != 0);
    m_cursor.SetType(type);
    if (!SwitchCursorBar(type))
        return false;
    if (relayout)
        LayoutCanvases();
    RebuildCursorBar();
    if (IsEnabled())
        Request(relayout ? 4 : 5);
    return true;
}

void CSpeedDomainWnd::ToggleCursorType(int type, bool onTime)
{
    if (!m_buffer)
        return;
    if (type == m_cursor.GetType())
        type = 0;
    // The larger of the two ends is taken because a scale may run backwards: for one from 100 to
    // 20 the cursor starts at 100.
    if (type >= 1 && type <= 9 && onTime && !m_timeScale.Contains(m_cursor.GetX()))
        m_cursor.SetX(std::max(m_timeScale.min, m_timeScale.max), 0);
    ApplyCursorType(type);
    SyncTime();
}

void CSpeedDomainWnd::MoveCursorToTime(double time, bool shown, CINTrendGen_StaticDC* current)
{
    if (!m_buffer)
        return;
    if (!shown) {
        if (IsEnabled())
            Request(5);
        return;
    }
    if (m_cursor.GetType() == 0) {
        // The position is set before the cursor is turned on, so the bar built by ApplyCursorType
        // already has the new time. It is not limited to a range on this path.
        m_cursor.SetX(time, 0);
        ApplyCursorType(1);
        return;
    }
    CScale range;
    // std::clamp needs a lower bound that is not above the upper one, so a reversed range is
    // refused. In a range of 10 to 50, a time of 70 puts the cursor at 50.
    if (!current || !current->GetRangeX(range) || range.min > range.max)
        return;
    m_cursor.SetX(std::clamp(time, range.min, range.max), 0);
    if (IsEnabled())
        Request(5);
}

bool CSpeedDomainWnd::BeginCursorBarItems()
{
    if (!m_buffer || !HasData() || m_buffer->GetGeneratorCount() < 1 || !GetCursorBar().IsCreated())
        return false;
    // A dirty bar is emptied so that the count below is 0 and the caller refills it. A bar that is
    // not dirty and has items gives false, which prevents the same items from being added twice.
    if (IsCursorBarDirty()) {
        ClearCursorBarDirty();
        GetCursorBar().RemoveAllItems();
    }
    return GetCursorBar().GetItemCount() == 0 && m_cursor.GetType() == 1;
}

void CSpeedDomainWnd::AddCursorDateItem()
{
    GetCursorBar().AddDateTime(&m_cursor, FormatFileTimeMs(TimeValueToFileTime(m_cursor.GetX())),
                               GraphWndText("Common", "DateTime", "Date/Time") + QLatin1Char(':'));
}

// Keys

bool CSpeedDomainWnd::OnSharedKey(int key, unsigned flags)
{
    if (OnFocusKey(key))
        return true;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Without Shift the key is reported as handled although nothing happens, so the caller
        // does not process it further.
        if (!(flags & kFlagShift))
            return true;
        if (m_buffer && m_buffer->GetGeneratorCount() > 1) {
            int current = -1;
            for (int i = 0; i < m_buffer->GetGeneratorCount(); ++i) {
                if (m_buffer->GetGenerator(i)->IsCurrent())
                    current = i;
            }
            const int next = key == Qt::Key_Up ? current - 1 : current + 1;
            // The selection stops at both ends and does not wrap: with three generators and number
            // 2 current, Down gives 3 and is ignored. When none is current, current stays -1 and
            // nothing is selected.
            if (current >= 0 && next >= 0 && next < m_buffer->GetGeneratorCount())
                m_buffer->GetGenerator(next)->MakeCurrent();
        }
        SetCursorBarDirty();
        if (IsEnabled())
            Request(4);
        return true;
    default:
        return false;
    }
}

void CSpeedDomainWnd::StepCursorAlong(INTrendProvider* line, bool next)
{
    // Without a line or a single cursor the position stays as it is, but the time is still
    // synchronised and stage 5 requested.
    if (m_cursor.GetType() == 1 && line) {
        if (next)
            line->MoveCursorNext(&m_cursor);
        else
            line->MoveCursorPrev(&m_cursor);
    }
    SyncTime();
    if (IsEnabled())
        Request(5);
}

// Labels

bool CSpeedDomainWnd::ConfirmLabelDelete(const QString& question)
{
    const QString caption = GraphWndText("Common", "Delete", "Delete") + QLatin1Char('?');
    // The question comes first, so a user who cancels never sees the missing-permission warning;
    // data rights are checked only after OK.
    return GetGraphPrompts()->AskOkCancel(this, caption, question) && CheckDataWrite();
}

bool CSpeedDomainWnd::DeleteLabelNow(INTrendProvider* line, CMovableLabel* label)
{
    Cancel();
    // The GUID is copied out first, so the deletion below depends neither on the overlay held by
    // the context nor on the label object.
    const QString guid = label->GetGuid();
    Context().ClearOverlay();
    const bool deleted = line->DeleteLabel(guid);
    if (IsEnabled())
        Request(5);
    return deleted;
}

bool CSpeedDomainWnd::DeleteUserLabelsNow(CINTrendGen_StaticDC* generator)
{
    Cancel();
    // The context must let go of its overlay before the labels are removed, otherwise it could
    // still point to one of them.
    Context().ClearOverlay();
    const bool stored = RemoveUserLabels(generator);
    if (IsEnabled())
        Request(5);
    return stored;
}

bool CSpeedDomainWnd::AddLabelNear(IGraph* canvas, INTrendProvider* line, const CLabelDlgModel& model, double x,
                                   double y)
{
    // Shown with their overlays made first: a line stores exactly the labels it
    // holds, so adding to unloaded ones would drop the hidden stored labels.
    if (!AreLabelsShown())
        ShowLabels(true);
    CScale xRange;
    CScale yRange;
    canvas->GetXRange(&xRange);
    canvas->GetYRange(&yRange);
    // Only the position of the label is worked out from the visible ranges; the anchor passed to
    // AddLabelAt stays exactly at x and y.
    const QPointF place = PlaceNewLabel(x, xRange, yRange);
    return line->AddLabelAt(model.text, model.linkToValue, place.x(), place.y(), x, y);
}

bool CSpeedDomainWnd::StoreLabelEdit(CMovableLabel* label, const CLabelDlgModel& model, INTrendProvider* line)
{
    label->SetText(model.text, model.linkToValue ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly);
    if (auto* saved = dynamic_cast<CMovableLabelSaved*>(label))
        saved->m_owner = nullptr;
    // The label already has its new text and frame at this point, so a false result means that
    // storing failed, not that the edit was undone.
    return line->SaveLabels();
}
