/*
 * Provides the common frame and behaviour of a graph window: border, caption, close box, dragging
 * and sizing, cursor bar, menus, keys and closing. A load goes from RestartLoad through Request to
 * the worker, whose messages come back to HandleWorkerMessage and from there to hooks for the
 * window kinds. Page and document are looked up among the parent widgets at each use, and calls to
 * them are skipped when none is found. Teardown runs once, guarded by m_tornDown, which also
 * silences late worker messages. Painting and mouse handling share the same geometry functions, so
 * the drawn close box is the one that reacts.
 */
#include "graph_windows/GraphWnd.h"

#include "app/AppTexts.h"
#include "app/DbErrorBox.h"
#include "calc/DataRights.h"
#include "calc/DynBuffer.h"
#include "calc/RecVector.h"
#include "graph/Canvas.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/GraphPagePorts.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphMenuView.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/GraphWndRules.h"
#include "graph_windows/TimeWndRules.h"
#include "graph_windows/ViewSaveEpisodes.h"
#include "model/DataCell.h"
#include "settings/StrCommon.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The client widget: the graph background behind canvases and bar.
class CGraphClient : public QWidget
{
public:
    // Promises Qt that paintEvent covers every pixel, so Qt does not erase first; the fill has to
    // keep covering the whole rect.
    explicit CGraphClient(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)));
    }
};

} // namespace

QString GraphWndText(const char* section, const char* key, const char* english)
{
    return AppText(section, key, english);
}

CGraphWnd::CGraphWnd(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : QWidget(parent), m_params(params), m_ownsParams(ownsParams), m_db(db)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kGraphMinWidth, kGraphMinHeight);
    setMouseTracking(true);
    m_client = new CGraphClient(this);
    m_client->setGeometry(GetClientRect());
    // The window filters its own events too, so Tab is seen here before QWidget::event turns it
    // into a focus change.
    installEventFilter(this);
    m_client->installEventFilter(this);
    // The lambda holds a bare this pointer, so the destructor has to take the target away again.
    SetReadyTarget(this, [this](int message) { HandleWorkerMessage(message); });
}

// The order matters: the worker stops first, ahead of the bar, the parameters and the members that
// a running pass could still use. The parameters are deleted only if the constructor was told that
// this window owns them.
CGraphWnd::~CGraphWnd()
{
    StopWorker();
    SetReadyTarget(nullptr, nullptr);
    // The bar's widget reads the bar, which goes with this object's members.
    DestroyCursorBar();
    if (m_ownsParams)
        delete m_params;
    m_params = nullptr;
}

void CGraphWnd::SetCaption(const QString& text)
{
    if (text == m_caption)
        return;
    m_caption = text;
    setWindowTitle(text);
    update();
}

QRect CGraphWnd::GetClientRect() const { return GraphClientRect(size()); }

// The result is in the client widget's coordinates, hence x = 0. A 400 x 300 client with a
// 40-pixel bar leaves (0, 40, 400, 260). A bar higher than the client is cut to 300, which gives
// height 0 and not a negative one.
QRect CGraphWnd::GetCanvasArea() const
{
    const QRect client = GetClientRect();
    const int bar = m_cursorBar.IsCreated() ? std::min(m_cursorBar.GetHeight(), client.height()) : 0;
    return QRect(0, bar, client.width(), client.height() - bar);
}

// The widget to move, raise or hide: the one the page names for this window, or the window itself
// when there is no page or it names none. Callers therefore need no null check.
QWidget* CGraphWnd::PlacedWidget() const
{
    IGraphPage* page = FindPage();
    QWidget* placed = page ? page->GetPlacedWidget(const_cast<CGraphWnd*>(this)) : nullptr;
    return placed ? placed : const_cast<CGraphWnd*>(this);
}

// Starts at the parent and returns the nearest ancestor that implements the interface. Nothing is
// cached, so the answer stays right after the window gets another parent.
IGraphPage* CGraphWnd::FindPage() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* page = dynamic_cast<IGraphPage*>(w))
            return page;
    }
    return nullptr;
}

IGraphDocument* CGraphWnd::FindDocument() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* document = dynamic_cast<IGraphDocument*>(w))
            return document;
    }
    return nullptr;
}

bool CGraphWnd::HasFocusInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void CGraphWnd::ToggleMaximised()
{
    QWidget* placed = PlacedWidget();
    QWidget* page = placed->parentWidget();
    if (!m_maximised) {
        // Taken before the widget is stretched, as this is what the next toggle restores.
        m_normalGeometry = placed->geometry();
        if (page)
            placed->setGeometry(page->rect());
        m_maximised = true;
    } else {
        m_maximised = false;
        placed->setGeometry(m_normalGeometry);
        if (IGraphPage* p = FindPage())
            p->BringItemsToTop();
    }
    StoreRelativeRect();
    update();
}

void CGraphWnd::StoreRelativeRect()
{
    if (IGraphPage* page = FindPage())
        page->StoreRelativeRect(this);
}

// Cursor bar

bool CGraphWnd::CreateCursorBar()
{
    if (m_cursorBar.IsCreated())
        return true;
    // The bar comes before its widget, which is built on a pointer to it, so a failed Create
    // leaves no widget behind.
    if (!m_cursorBar.Create(this, m_client->width()))
        return false;
    m_cursorBarWidget = new CCursorBarWidget(&m_cursorBar, m_client);
    m_cursorBarWidget->show();
    m_cursorBarWidget->installEventFilter(this);
    return true;
}

bool CGraphWnd::DestroyCursorBar()
{
    if (!m_cursorBar.IsCreated())
        return true;
    // Deleted before the bar it points to, then nulled because resizeEvent and ClearCursorBar test
    // the pointer.
    delete m_cursorBarWidget;
    m_cursorBarWidget = nullptr;
    m_cursorBar.Destroy();
    return true;
}

void CGraphWnd::HandleWorkerMessage(int message)
{
    // A message can still arrive between closing and the deferred deletion; the canvases are gone
    // by then, so it is dropped.
    if (m_tornDown)
        return;
    switch (message) {
    case kMsgDataReady:
        OnDataReady();
        break;
    case kMsgClearCursorBar:
        ClearCursorBar();
        break;
    case kMsgScalesReady:
        OnScalesReady();
        break;
    default:
        break;
    }
}

void CGraphWnd::ClearCursorBar()
{
    if (m_cursorBar.IsCreated()) {
        m_cursorBar.RemoveAllItems();
        if (m_cursorBarWidget)
            m_cursorBarWidget->update();
    }
}

void CGraphWnd::OnDataReady() { RebuildCursorBar(); }

void CGraphWnd::OnScalesReady() { UpdateCaption(); }

// Marks the items as stale and asks for a rebuild at once. The flag is used up in
// CursorBarWantsItems, which empties the bar, so a rebuild that asks there first fills it from
// scratch.
void CGraphWnd::InvalidateCursorBar()
{
    m_cursorBarDirty = true;
    RebuildCursorBar();
}

void CGraphWnd::RebuildCursorBar() {}

void CGraphWnd::PostScalesReady() { IGraphThread::PostScalesReady(); }

void CGraphWnd::PostDataReady() { IGraphThread::PostDataReady(); }

void CGraphWnd::RestartLoad()
{
    // A pass still running draws on the canvases about to be replaced.
    Cancel();
    PrepareMode();
    CreateCanvases();
    SetEnabled(true);
    Request(2);
}

// Page sync and the data list

void CGraphWnd::SetTime(double) {}

bool CGraphWnd::GetTime(double& time)
{
    time = 0.0;
    return false;
}

// The two settings act independently: AlignTime sends the time to the page even when the data list
// is off, while the row selection needs the list, a page, a document and a valid time.
void CGraphWnd::SyncTime()
{
    const cUserGlobalSettings& settings = GetUserSettings();
    if (settings.AlignTime)
        SendTimeToPage();
    if (!settings.DisplayDataList || !FindPage())
        return;
    double time = 0.0;
    IGraphDocument* document = FindDocument();
    if (document && GetTime(time))
        document->SelectDataListRow(time);
}

void CGraphWnd::SyncDataList()
{
    if (!FindPage() || !GetCurrentCell() || !GetUserSettings().DisplayDataList)
        return;
    IGraphDocument* document = FindDocument();
    if (!document)
        return;
    // The list is switched to this graph before the row is selected; the other way round, the
    // selection would apply to whatever the list showed before.
    document->ShowGraphInDataList(this);
    double time = 0.0;
    if (GetTime(time))
        document->SelectDataListRow(time);
}

void CGraphWnd::SyncDataList(unsigned, QPoint) { SyncDataList(); }

// Type 0 is the "None" cursor, which has no position to send. Without a page the result is false
// as well; otherwise it is the page's answer.
bool CGraphWnd::SendCursorToPage(int cursorType, double x)
{
    if (cursorType == 0)
        return false;
    IGraphPage* page = FindPage();
    return page && page->BroadcastCursor(x, this);
}

void CGraphWnd::UnbindDataList()
{
    if (!GetUserSettings().DisplayDataList)
        return;
    IGraphDocument* document = FindDocument();
    // Closing one window must not clear the list while it shows another graph.
    if (document && document->GetDataListGraph() == this)
        document->UnbindDataList();
}

void CGraphWnd::RefreshDocumentViews()
{
    if (!FindPage())
        return;
    if (IGraphDocument* document = FindDocument()) {
        document->RefreshDataList();
        document->UpdateAlarmIcons();
        document->RecalcTreeSeverity();
    }
}

void CGraphWnd::FocusNextWindow()
{
    if (IGraphPage* page = FindPage())
        page->FocusNextWindow(this);
}

void CGraphWnd::FocusPlantTree()
{
    if (IGraphDocument* document = FindDocument())
        document->FocusPlantTree();
}

// Repaints on gain and loss alike, because the frame's colours depend on the focus; the ribbon is
// touched on gain only. The canvas is not used, so focusInEvent can pass null.
void CGraphWnd::OnCanvasFocus(IGraph*, bool focused)
{
    update();
    if (!focused)
        return;
    IGraphDocument* document = FindDocument();
    if (!document)
        return;
    if (GetUserSettings().AutoSwitchRibbTab)
        document->ActivateGraphRibbonCategory();
    document->RefreshGraphRibbonItems();
}

// Saving and closing

bool CGraphWnd::SaveChangesIfAllowed() { return HasDataWriteRight() && SaveChanges(); }

bool CGraphWnd::SaveChanges() { return false; }

void CGraphWnd::SaveViewOnClose()
{
    if (!HasDataWriteRight())
        return;
    ViewSaveEpisodes& episodes = GetViewSaveEpisodes();
    const std::int64_t now = ViewSaveClockMs();
    if (!episodes.MayStore(m_db, now)) {
        // What the store would have put into the cell first: the view stays
        // the user's for the cell's next window.
        CDataCell* cell = GetCurrentCell();
        if (cell && cell->View && m_params)
            m_params->ViewParams.CopyTo(cell->View.get());
        return;
    }
    // A false from SaveChanges need not mean a database error (the base version simply returns
    // false), so the count of shown errors decides: 3 before and 4 after is a refusal, while 3 and
    // 3 reports nothing to the episodes.
    const int said = CountShownDbErrors();
    if (SaveChanges())
        episodes.Stored(m_db);
    else if (CountShownDbErrors() != said)
        episodes.Refused(m_db, now);
}

void CGraphWnd::ResetViewParams()
{
    if (!m_params)
        return;
    GraphView fresh;
    fresh.CopyTo(&m_params->ViewParams);
}

// May be called from this window's own mouse or close handler, which still runs on the object
// afterwards, hence deleteLater and not delete. A second call does nothing.
void CGraphWnd::CloseWindow()
{
    if (m_tornDown)
        return;
    Teardown();
    hide();
    if (QWidget* placed = PlacedWidget(); placed != this)
        placed->hide();
    deleteLater();
}

void CGraphWnd::Teardown()
{
    if (m_tornDown)
        return;
    // Set before the steps below, so a call that finds its way back here through the page or the
    // document returns at once.
    m_tornDown = true;
    UnbindDataList();
    // The running pass has to end before the context is cleared and the canvases are destroyed
    // further down.
    Cancel();
    if (m_saveOnClose && (!m_db || !m_db->IsViewOnly()))
        SaveViewOnClose();
    if (IGraphPage* page = FindPage()) {
        page->RemoveWindow(this);
        page->UpdateAlarmIcon();
    }
    m_context.Clear();
    DestroyCanvases();
}

void CGraphWnd::closeEvent(QCloseEvent* event)
{
    // Ignored so that Qt does not close the widget itself; CloseWindow does the hiding and the
    // deletion.
    event->ignore();
    CloseWindow();
}

// Commands

bool CGraphWnd::OnCommand(int id)
{
    // A negative mode means the id is not a stacking command, and false tells the caller so. A
    // stacking command counts as handled even when there is no page to carry it out.
    const int mode = StackingModeOfCommand(id);
    if (mode < 0)
        return false;
    if (IGraphPage* page = FindPage())
        page->ChangeZOrder(this, mode);
    return true;
}

bool CGraphWnd::DrawTo(QPainter*, const QRect&, QString*) { return false; }

// Id 0 stands for "nothing chosen", so an item with id 0 can never run a command. True means that
// OnCommand took the id.
bool CGraphWnd::TrackMenu(const CGraphMenu& menu, const QPoint& globalPoint)
{
    const int id = ShowGraphMenu(menu, this, globalPoint);
    return id != 0 && OnCommand(id);
}

// point is in the coordinates of source, or of the client widget when source is null.
bool CGraphWnd::TrackMenuAt(const CGraphMenu& menu, QWidget* source, const QPoint& point)
{
    if (menu.IsEmpty())
        return false;
    return TrackMenu(menu, (source ? source : m_client)->mapToGlobal(point));
}

// Kinds' hooks

void CGraphWnd::OnSize() {}

void CGraphWnd::DestroyCanvases() {}

void CGraphWnd::OnGraphKey(int, int, unsigned, IGraph*) {}

void CGraphWnd::ReloadLabelsToShow() {}

// Changes the setting and reloads the labels but requests no drawing; ConfirmHiddenLabels does
// that itself afterwards.
void CGraphWnd::SwitchLabelsOn()
{
    if (AreLabelsShown() || !GetParams())
        return;
    GetParams()->ViewParams.DisplayUserLabel = 1;
    ReloadLabelsToShow();
}

void CGraphWnd::ShowStoredLabels()
{
    Context().ClearOverlay();
    ReloadLabelsToShow();
    Request(5);
}

// True means that labels are shown and the caller may go on to add one. If the user cancels,
// neither the setting nor the running pass is touched.
bool CGraphWnd::ConfirmHiddenLabels()
{
    if (AreLabelsShown())
        return true;
    const QString text = GraphWndText("Labels", "Msg_UsrLblNoDisp_DispAndAdd",
                                      "User labels are not displayed. Do you want view and add new label?");
    if (!GetGraphPrompts()->AskOkCancel(this, GraphWndText("Labels", "AddLabel", "Add Label"), text))
        return false;
    // The pass is cancelled before the settings it may be reading change, and a new one is
    // requested once they are in place.
    Cancel();
    SwitchLabelsOn();
    Request(2);
    return true;
}

void CGraphWnd::OnCanvasKey(int key, int repeat, unsigned flags, IGraph* canvas)
{
    // Tab and Space never reach here from our canvases (the filter takes them),
    // but a canvas without the filter still gets the window's meaning.
    if (!OnFocusKey(key))
        OnGraphKey(key, repeat, flags, canvas);
}

bool CGraphWnd::OnFocusKey(int key)
{
    switch (ClassifyGraphKey(key)) {
    case GraphKeyAction::NextWindow:
        FocusNextWindow();
        return true;
    case GraphKeyAction::PlantTree:
        FocusPlantTree();
        return true;
    case GraphKeyAction::GraphKey:
        break;
    }
    return false;
}

void CGraphWnd::OnCanvasMouseDown(unsigned, int, int) { SyncDataList(); }

void CGraphWnd::OnCanvasMouseMove(unsigned flags, int x, int y)
{
    // Only Shift together with the middle button drags the window by its canvas; other moves are
    // left alone.
    if (!(flags & kFlagShift) || !(flags & kFlagMiddleButton))
        return;
    QWidget* placed = PlacedWidget();
    QWidget* page = placed->parentWidget();
    QWidget* source = m_mouseSource ? m_mouseSource.data() : m_client;
    if (!page)
        return;
    // x and y belong to the widget under the mouse, so they are mapped to the parent of the placed
    // widget, where move() counts. The widget is then centred on the pointer: at (500, 300), one
    // of 200 x 100 goes to (400, 250).
    const QPoint point = source->mapTo(page, QPoint(x, y));
    placed->move(point.x() - placed->width() / 2, point.y() - placed->height() / 2);
    // The place follows, or the next page resize would put the window back.
    StoreRelativeRect();
    placed->update();
}

// A canvas widget has to pass through here, or the filter sees neither its focus keys nor the
// mouse events that set m_mouseSource.
void CGraphWnd::AdoptCanvasWidget(QWidget* widget)
{
    if (widget)
        widget->installEventFilter(this);
}

QWidget* CGraphWnd::ShowCanvasWidget(IGraph* canvas, const QRect& pane)
{
    auto* view = new CCanvasWidget(canvas, m_client);
    view->setGeometry(pane);
    AdoptCanvasWidget(view);
    view->show();
    return view;
}

// Events

bool CGraphWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const GraphKeyAction action = ClassifyGraphKey(key->key());
        // Tab counts only without modifiers, which leaves combinations such as Ctrl+Tab to Qt,
        // whereas the plant tree key is taken with any. Returning true ends the delivery of the
        // event.
        if (action == GraphKeyAction::NextWindow && key->modifiers() == Qt::NoModifier) {
            FocusNextWindow();
            return true;
        }
        if (action == GraphKeyAction::PlantTree) {
            FocusPlantTree();
            return true;
        }
    } else if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
        // The event itself passes on. The widget is noted because OnCanvasMouseMove gets bare
        // coordinates and has to know whose they are.
        if (auto* w = qobject_cast<QWidget*>(watched))
            m_mouseSource = w;
    }
    return QWidget::eventFilter(watched, event);
}

bool CGraphWnd::event(QEvent* event)
{
    // Lives until QWidget::event returns, so it spans the handlers called from there.
    WidgetHandlerScope scope(this);
    return QWidget::event(event);
}

void CGraphWnd::keyPressEvent(QKeyEvent* event)
{
    // The repeat argument is 1 for a first press and 2 for auto-repeat; the canvas is null because
    // the key came to the window itself.
    OnGraphKey(event->key(), event->isAutoRepeat() ? 2 : 1, 0, nullptr);
}

void CGraphWnd::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    OnCanvasFocus(nullptr, true);
}

void CGraphWnd::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CGraphWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The client gets its new size first, since the bar lies inside it and GetCanvasArea, which
    // OnSize may use, is computed below the bar.
    m_client->setGeometry(GetClientRect());
    if (m_cursorBarWidget)
        m_cursorBarWidget->UpdatePosition();
    OnSize();
}

void CGraphWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintFrame(painter);
}

void CGraphWnd::PaintFrame(QPainter& painter)
{
    const QRect window(QPoint(0, 0), size());
    const QRect client = GetClientRect();
    const bool focused = HasFocusInside();
    painter.save();
    // With the client cut out of the clip, the frame can be drawn as one filled rectangle without
    // painting over the graph.
    painter.setClipRegion(QRegion(window).subtracted(QRegion(client)));
    painter.setPen(QPen(GraphFrameOutline(focused), 1));
    painter.setBrush(GraphFrameFill(focused));
    // A 1-pixel outline reaches one pixel past the rectangle's width and height, hence the -1: a
    // 300-wide window needs 299 to cover pixels 0 to 299.
    painter.drawRect(window.adjusted(0, 0, -1, -1));

    const QRect box = GraphCloseBox(window, client, m_maximised);
    painter.setBrush(GraphCloseBoxFill());
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    QPoint a1, a2, b1, b2;
    GraphCloseCross(box, a1, a2, b1, b2);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(a1, a2);
    painter.drawLine(b1, b2);

    const QRect caption = GraphCaptionBox(window, client);
    const QFont& font = GetGraphColorScheme()->Font(SchemeEntry::controls);
    const QFontMetrics metrics(font);
    // Measured with the same font that is set for drawing below; with another one the fitted text
    // could be too wide for the box.
    const QString text = FitCaptionText(m_caption, caption.width(),
                                        [&metrics](const QString& t) { return metrics.horizontalAdvance(t); });
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setClipRect(caption);
    // Top left of the box, as the frame always drew it.
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

void CGraphWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    const QRect window(QPoint(0, 0), size());
    const QRect client = GetClientRect();
    // Tested first, because a press here would otherwise start a drag, and nothing more should be
    // done with a window that has just closed.
    if (GraphCloseBox(window, client, m_maximised).contains(p)) {
        CloseWindow();
        return;
    }
    SyncDataList();
    QWidget* placed = PlacedWidget();
    placed->raise();
    setFocus(Qt::MouseFocusReason);
    // A maximised window is still raised and focused, but it can be neither moved nor sized.
    if (m_maximised)
        return;
    // Global, because positions relative to the window would shift as it moves under the pointer.
    m_dragStart = event->globalPosition().toPoint();
    m_dragGeometry = placed->geometry();
    const int b = kGraphFrameWidth;
    m_sizeEdges = {};
    // Edges combine into corners: with a border of 4 in a 300 x 200 window, a press at (2, 198)
    // sets left and bottom. A press away from all four edges moves the window.
    if (p.x() < b)
        m_sizeEdges |= Qt::LeftEdge;
    if (p.x() >= width() - b)
        m_sizeEdges |= Qt::RightEdge;
    if (p.y() < b)
        m_sizeEdges |= Qt::TopEdge;
    if (p.y() >= height() - b)
        m_sizeEdges |= Qt::BottomEdge;
    m_drag = m_sizeEdges ? Drag::Size : Drag::Move;
}

void CGraphWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    QWidget* placed = PlacedWidget();
    // Counted from the press and applied to the starting geometry, not to the last step. After the
    // pointer has gone past the minimum size and come back, the edge is therefore under it again.
    const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
    if (m_drag == Drag::Move) {
        placed->move(m_dragGeometry.topLeft() + delta);
        return;
    }
    QRect g = m_dragGeometry;
    // The opposite edge stays put while the dragged one stops at the minimum size. QRect's right()
    // is left + width - 1, hence the +1 and -1: with right 299 and a minimum of 100, left stops at
    // 200.
    if (m_sizeEdges & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + delta.x(), g.right() + 1 - kGraphMinWidth));
    if (m_sizeEdges & Qt::RightEdge)
        g.setRight(std::max(g.right() + delta.x(), g.left() + kGraphMinWidth - 1));
    if (m_sizeEdges & Qt::TopEdge)
        g.setTop(std::min(g.top() + delta.y(), g.bottom() + 1 - kGraphMinHeight));
    if (m_sizeEdges & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + delta.y(), g.top() + kGraphMinHeight - 1));
    placed->setGeometry(g);
}

void CGraphWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag != Drag::None && event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        // The page is told the new place once, at the end of the drag, and not at each step.
        StoreRelativeRect();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CGraphWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Only the strip above the client toggles the size, and the close box within it is left out.
    if (event->button() == Qt::LeftButton && p.y() < GetClientRect().top() &&
        !GraphCloseBox(QRect(QPoint(0, 0), size()), GetClientRect(), m_maximised).contains(p)) {
        m_drag = Drag::None;
        ToggleMaximised();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CGraphWnd::BroadcastTimeToPage()
{
    double time = 0.0;
    IGraphPage* page = FindPage();
    if (page && GetTime(time))
        page->BroadcastTime(time, this);
}

// time is cleared before the checks, so a false result leaves 0.0 and not an old value.
bool CGraphWnd::CurrentRecordTime(CDynBufferBase* buffer, double& time)
{
    time = 0.0;
    CDynRec* record = buffer ? buffer->GetCurrentRecordBase() : nullptr;
    if (!record)
        return false;
    time = GetRecordTime(record->Header);
    return true;
}

// Collects what FixedYRange needs: the settings, the buffer's view unit, the user's display unit
// for the cell and whether the cell is an envelope. Without a buffer or a current cell it returns
// false and leaves end as it was.
bool CGraphWnd::FixedRangeEnd(CDynBufferBase* buffer, double& end)
{
    CDataCell* cell = buffer ? GetCurrentCell() : nullptr;
    if (!cell)
        return false;
    UnitDesc userUnit;
    const UnitDesc cellUnit = buffer->GetCurrentCellUnit();
    GetUserDisplayUnit(&cellUnit, cell, userUnit);
    return FixedYRange(GetUserSettings(), buffer->GetViewUnit(), userUnit, cell->IsEnvelope(), end);
}

// Goes further than SaveChangesIfAllowed: it also rejects a view-only database, and it tells the
// user why nothing happens.
bool CGraphWnd::CheckDataWrite()
{
    if (HasDataWriteRight() && !(GetDb() && GetDb()->IsViewOnly()))
        return true;
    GetGraphPrompts()->ShowWarning(this, g_strCommon.Warning, g_strCommon.msgNoPremision);
    return false;
}

bool CGraphWnd::BufferContainsCell(CDynBufferBase* buffer, const CDataCell* cell)
{
    return buffer && buffer->ContainsCell(cell);
}

bool CGraphWnd::BufferAlarmLevel(CDynBufferBase* buffer, int& level)
{
    // Set up front, so level has a defined value even when there is no buffer to ask.
    level = -1;
    return buffer && buffer->GetMaxSeverity(level);
}

CDataCell* CGraphWnd::BufferCurrentCell(CDynBufferBase* buffer)
{
    CRecVectorBase* vector = buffer ? buffer->GetCurrentVector() : nullptr;
    return vector ? vector->GetCell() : nullptr;
}

// Tells whether the bar must be filled, and changes state on the way: a pending dirty flag is used
// up and the old items go. Three items without the flag give false; after InvalidateCursorBar the
// same bar is emptied and gives true until items are added. Without a bar the flag stays set for
// later.
bool CGraphWnd::CursorBarWantsItems()
{
    if (!m_cursorBar.IsCreated())
        return false;
    if (m_cursorBarDirty) {
        m_cursorBarDirty = false;
        m_cursorBar.RemoveAllItems();
    }
    return m_cursorBar.GetItemCount() == 0;
}
