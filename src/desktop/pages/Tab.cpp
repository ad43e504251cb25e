/*
 * Keeps the graph windows and items of one workspace page: builds them from data cells or a saved
 * record, places, scrolls and stacks them, and removes them again. Windows enter m_windows through
 * AppendWindow or CreateGraphWnd, and the list order doubles as stacking order and as the item
 * order of a saved page. Their places are stored as fractions of the page rectangle, which follows
 * from the client size, the scroll offset and the bars, so the bars have to be settled before
 * windows are laid out. ScrollTo moves windows and bars together, with m_applyingBars keeping the
 * bars' own signals out. Functions that change which graphs are present end in UpdateAlarmColor,
 * which passes the highest alarm level's colour to the tab strip.
 */
#include "pages/Tab.h"

#include "graph/ColorScheme.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Protocol.h"
#include "graph_widgets/CanvasWidget.h"
#include "app/DbErrorBox.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/ViewSaveEpisodes.h"
#include "pages/GraphTabCtrl.h"
#include "pages/PageGraphWnd.h"
#include "pages/PageTexts.h"
#include "pages/TabItems.h"
#include "pages/TabWnd.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

PageImagePicker& ImagePicker()
{
    // Created at the first call, so a picker can be registered from any start-up code without
    // depending on the order in which static objects are initialised. It stays empty until then.
    static PageImagePicker picker;
    return picker;
}

} // namespace

// Replaces an earlier picker; pages that ask through GetPageImagePicker afterwards see the new
// one.
void SetPageImagePicker(PageImagePicker picker)
{
    ImagePicker() = std::move(picker);
}

// Answers a reference to the shared function, which may be empty. Test it before calling, because
// calling an empty std::function throws.
const PageImagePicker& GetPageImagePicker()
{
    return ImagePicker();
}

CTab::CTab(const QString& name, I_Db* db, int pageFormat, QWidget* parent)
    : QWidget(parent), m_name(name), m_db(db), m_format(pageFormat)
{
    Init();
}

// A null record gives an empty page with the member defaults: format 1, one sheet, no template.
// Windows are not built here; LoadProtocolTab does that from the copied record.
CTab::CTab(const QString& name, I_Db* db, const ProtocolTab* record, QWidget* parent)
    : QWidget(parent), m_name(name), m_db(db)
{
    if (record) {
        m_origin = std::make_unique<ProtocolTab>();
        record->CopyTo(m_origin.get());
        m_format = m_origin->TabType;
        // A record with 0 or negative pages still yields one sheet, as the sheet count is taken to
        // be at least 1.
        m_sheets = std::max(m_origin->PagesNo, 1);
        m_template = m_origin->IsTemplate();
    }
    Init();
}

CTab::~CTab()
{
    // The windows go with the page; none may reach back into a half-gone list.
    const std::vector<ITabWnd*> windows = std::move(m_windows);
    // Windows that call RemoveWindow while being deleted then search an empty list and change
    // nothing. Left to QWidget's destructor, child widgets would go only after the members of CTab
    // are destroyed.
    m_windows.clear();
    for (ITabWnd* window : windows)
        delete window->GetWindow();
}

bool CTab::event(QEvent* event)
{
    // Lives until the base class has dispatched the event, so the paint, resize, wheel and mouse
    // handlers below all run inside it.
    WidgetHandlerScope scope(this);
    return QWidget::event(event);
}

void CTab::Init()
{
    // Plant-tree items are dropped on the page.
    Register(this);
    AddFormat(DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB)));
    setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar->hide();
    m_hbar->hide();
    // A bar moved by the user scrolls the page on its own axis and keeps the other offset. Values
    // set by ApplyBars or ScrollTo arrive with m_applyingBars set and are ignored, otherwise they
    // would re-enter ScrollTo halfway through an update.
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_applyingBars)
            ScrollTo(QPoint(m_scroll.x(), value));
    });
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_applyingBars)
            ScrollTo(QPoint(value, m_scroll.y()));
    });
}

void CTab::AddSheet()
{
    // The order matters: the bars take in the longer page first, then the fractions are taken anew
    // against it. If the page grows from 1000 to 2000 pixels, a window at 100 goes from 0.1 to
    // 0.05 and stays at pixel 100; with the old fraction the next layout would move it to 200.
    ++m_sheets;
    UpdateScrollBars();
    StoreAllRelativeRects();
}

// Goes by the shown flags in m_bars, not by the visibility of the bar widgets, so UpdateScrollBars
// can work with a new state before ApplyBars shows it. With a bar 17 wide, a page 800 wide has 783
// left; a page smaller than its bars answers 0, not a negative size.
QSize CTab::GetClientSize() const
{
    QSize client = size();
    if (m_bars.vertical.shown)
        client.rwidth() -= m_vbar->sizeHint().width();
    if (m_bars.horizontal.shown)
        client.rheight() -= m_hbar->sizeHint().height();
    return client.expandedTo(QSize(0, 0));
}

QRect CTab::GetPageRect() const { return PageRect(GetClientSize(), m_scroll, m_bars); }

// A format with a sheet size answers that sheet's ratio, however many sheets are stacked. Other
// formats use the current page rectangle, and 1 when it has no height, which avoids a division by
// zero.
float CTab::GetPageAspect() const
{
    float width = 0.0f, height = 0.0f;
    if (GetSheetSize(m_format, width, height))
        return width / height;
    const QRect page = GetPageRect();
    return page.height() > 0 ? float(page.width()) / float(page.height()) : 1.0f;
}

// Takes the window off the list without destroying it. A window that is no longer listed is no
// error, which the removal functions rely on when they unlist a window before disposing of it.
void CTab::RemoveWindow(ITabWnd* window)
{
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
}

void CTab::ChangeZOrder(ITabWnd* window, int mode)
{
    // When the list changed with mode 0, raising this one widget is enough. Otherwise the whole
    // list is raised again from the bottom up, so the widgets end in list order.
    if (ChangeZOrderList(m_windows, window, mode) && mode == 0) {
        window->GetWindow()->raise();
        return;
    }
    BringItemsToTop();
}

void CTab::BringItemsToTop()
{
    for (ITabWnd* window : m_windows)
        window->GetWindow()->raise();
    // The bars come last, or a window could cover them.
    m_vbar->raise();
    m_hbar->raise();
}

ITabWnd* CTab::GetFocusedWindow() const
{
    for (ITabWnd* window : m_windows) {
        QWidget* w = window->GetWindow();
        // Focus often sits in a child control of the window, so descendants count as well.
        if (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()))
            return window;
    }
    return nullptr;
}

void CTab::FocusNextWindow()
{
    if (m_windows.empty())
        return;
    FocusNextAfter(GetFocusedWindow());
}

void CTab::FocusNextAfter(ITabWnd* window)
{
    if (m_windows.empty())
        return;
    auto it = std::find(m_windows.begin(), m_windows.end(), window);
    // A null or unlisted window starts at the first entry, and the last one wraps round: with A,
    // B, C the focus goes from C to A. The first test must stay in front, since an end iterator
    // may not be advanced.
    if (it == m_windows.end() || ++it == m_windows.end())
        it = m_windows.begin();
    (*it)->GetWindow()->setFocus(Qt::TabFocusReason);
}

// First means lowest in the stacking order, so a change of z-order can change the answer and with
// it the graph that SyncTimeToFirstGraph follows.
CPageGraphWnd* CTab::GetFirstGraphWnd() const
{
    for (ITabWnd* window : m_windows) {
        if (window->IsGraphWnd())
            return static_cast<CPageGraphWnd*>(window);
    }
    return nullptr;
}

void CTab::CollectGraphWnds(std::vector<CPageGraphWnd*>& list) const
{
    for (ITabWnd* window : m_windows) {
        if (window->IsGraphWnd())
            list.push_back(static_cast<CPageGraphWnd*>(window));
    }
}

CPageGraphWnd* CTab::GetActiveGraphWnd() const
{
    QWidget* focus = QApplication::focusWidget();
    for (ITabWnd* window : m_windows) {
        QWidget* w = window->GetWindow();
        if (window->IsGraphWnd() && focus && (w == focus || w->isAncestorOf(focus)))
            return static_cast<CPageGraphWnd*>(window);
    }
    // A lone graph counts as active even when the focus is elsewhere, such as in a menu or another
    // pane.
    if (m_windows.size() == 1 && m_windows.front()->IsGraphWnd())
        return static_cast<CPageGraphWnd*>(m_windows.front());
    return nullptr;
}

CPageGraphWnd* CTab::FindGraphOfCell(const CDataCell* cell) const
{
    CPageGraphWnd* found = nullptr;
    for (ITabWnd* window : m_windows) {
        if (!window->IsGraphWnd() || !static_cast<CPageGraphWnd*>(window)->ContainsCell(cell))
            continue;
        // A second match makes the answer ambiguous, so the search ends with null instead of
        // favouring the lower window.
        if (found)
            return nullptr;
        found = static_cast<CPageGraphWnd*>(window);
    }
    return found;
}

bool CTab::BroadcastTime(const std::vector<ITabWnd*>& windows, double time, const ITabWnd* sender)
{
    if (!sender)
        return false;
    for (ITabWnd* window : windows) {
        if (window != sender && window->IsGraphWnd())
            static_cast<CPageGraphWnd*>(window)->SetTime(time);
    }
    return true;
}

void CTab::SetTimeAllGraphs(const std::vector<ITabWnd*>& windows, double time)
{
    for (ITabWnd* window : windows) {
        if (window->IsGraphWnd())
            static_cast<CPageGraphWnd*>(window)->SetTime(time);
    }
}

void CTab::SyncTimeToFirstGraph()
{
    if (m_windows.size() < 2)
        return;
    CPageGraphWnd* first = GetFirstGraphWnd();
    double time = 0.0;
    if (first && first->GetTime(time))
        SetTimeAllGraphs(m_windows, time);
}

void CTab::RemoveGraphsOfCell(const CDataCell* cell, bool keepView)
{
    if (!cell)
        return;
    // Runs backwards because entries are erased on the way: removing index 2 shifts only the
    // entries above it, which were already looked at.
    for (size_t i = m_windows.size(); i-- > 0;) {
        ITabWnd* window = m_windows[i];
        if (!window->IsGraphWnd() || !static_cast<CPageGraphWnd*>(window)->ContainsCell(cell))
            continue;
        m_windows.erase(m_windows.begin() + std::ptrdiff_t(i));
        // Has to be set before the window is disposed of, as the view is stored while it closes.
        if (!keepView)
            static_cast<CPageGraphWnd*>(window)->SetStoreViewOnClose(false);
        DisposeWidget(window->GetWindow());
    }
    UpdateAlarmColor();
}

void CTab::ClearPage()
{
    // The windows store their views as they go, in one transaction. While the
    // database refuses views none is begun, as none is stored; a begin or
    // commit it refuses (it said why) starts such a time.
    const int said = CountShownDbErrors();
    const std::int64_t now = ViewSaveClockMs();
    {
        std::unique_ptr<CDbTransaction> scope;
        if (GetViewSaveEpisodes().MayStore(m_db, now))
            scope = std::make_unique<CDbTransaction>(m_db);
        // Loops over a copy, since a window takes itself off m_windows as it goes and would
        // invalidate the iteration.
        const std::vector<ITabWnd*> windows = m_windows;
        for (ITabWnd* window : windows)
            DisposeWidget(window->GetWindow());
        m_windows.clear();
    }
    // Compared after the block above has ended the transaction, so an error shown at its commit is
    // counted too.
    if (CountShownDbErrors() != said)
        GetViewSaveEpisodes().Refused(m_db, now);
    UpdateAlarmColor();
}

void CTab::AppendWindow(ITabWnd* window)
{
    m_windows.push_back(window);
    window->GetWindow()->raise();
    m_vbar->raise();
    m_hbar->raise();
}

int CTab::AddTextItem(const ProtocolItem* record, const QRect& rect)
{
    AppendWindow(new CTabText(this, record, rect));
    return 1;
}

int CTab::AddText2Item(const ProtocolItem* record, const QRect& rect)
{
    AppendWindow(new CTabText2(this, record, rect));
    return 1;
}

int CTab::AddTimeItem(const ProtocolItem* record, const QRect& rect)
{
    AppendWindow(new CTabTime(this, record, rect));
    return 1;
}

int CTab::AddImageItem(const ProtocolItem* record, const QRect& rect)
{
    auto* item = new CTabImage(this, record, rect);
    AppendWindow(item);
    // Only a new image opens its editor; one restored from a record already has its content. The
    // answer is 1 whichever way the editing ends.
    if (!record && item->Edit())
        item->update();
    return 1;
}

bool CTab::CreateGraphWnd(GraphParams* params, CPageGraphWnd** out, const QRect& rect)
{
    // Owns params from the first line, so the early returns delete it. release() below hands it to
    // the window.
    std::unique_ptr<GraphParams> owned(params);
    if (out)
        *out = nullptr;
    if (!owned)
        return false;
    int kind = 0;
    if (m_template) {
        // On a template page the kind comes from the record, and the entries are bound again to
        // the cells that match now. An entry without a match gets id 0: with one match among three
        // entries the graph is still made, and with none the kind falls back to 0.
        kind = owned->dataType;
        int matches = 0;
        for (int i = 0; i < owned->Cells.GetCount(); ++i) {
            CDataCell* cell = nullptr;
            SVPXCRec* entry = owned->Cells.GetAt(i);
            if (MatchTemplateCell && MatchTemplateCell(owned.get(), i, cell) && cell) {
                entry->DataCellId = cell->ID;
                ++matches;
            } else {
                entry->DataCellId = 0;
            }
        }
        if (matches == 0)
            kind = 0;
    } else {
        // On an ordinary page the first entry whose cell is found in the tree with a kind other
        // than 0 decides. Entries whose cell is gone are passed over; without a database or tree
        // the kind stays 0.
        I_DB_TreeItem* root = m_db ? m_db->TreeRoot.Get() : nullptr;
        for (const SVPXCRec* entry : owned->Cells) {
            if (kind != 0 || !root)
                break;
            if (const CDataCell* cell = FindDataCellById(root, entry->DataCellId))
                kind = cell->GetKind();
        }
    }
    const PageGraphKind windowKind = PageGraphKindForCell(kind);
    if (windowKind == PageGraphKind::None)
        return false;
    auto* window = new CPageGraphWnd(windowKind, owned.release(), m_db, this);
    window->setGeometry(rect);
    window->show();
    // Taken after setGeometry, because later layouts place the window from this fraction and not
    // from rect.
    window->StoreRelativeRect();
    m_windows.push_back(window);
    // Loading starts once the window is placed and listed.
    if (CGraphWnd* graph = window->GetGraphWindow())
        graph->RestartLoad();
    if (m_windows.size() >= 2)
        window->raise();
    m_vbar->raise();
    m_hbar->raise();
    if (out)
        *out = window;
    return true;
}

void CTab::AddGraphForCell(CDataCell* cell, CPageGraphWnd** out, const QRect& rect)
{
    if (out)
        *out = nullptr;
    if (!cell)
        return;
    auto* params = new GraphParams;
    params->FillFromCell(cell);
    CreateGraphWnd(params, out, rect);
    UpdateAlarmColor();
}

void CTab::AddGraphForCells(std::vector<CDataCell*> cells, CPageGraphWnd** out, const QRect& rect)
{
    if (out)
        *out = nullptr;
    // Cells without data are turned into null and then removed together with entries that were
    // null already. The vector is a copy, so the caller's list is unaffected. If nothing is left,
    // no window is made and *out stays null.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        if (*it && !(*it)->HasData())
            *it = nullptr;
    }
    cells.erase(std::remove(cells.begin(), cells.end(), nullptr), cells.end());
    if (cells.empty())
        return;
    auto* params = new GraphParams;
    for (CDataCell* cell : cells)
        params->AddCell(cell);
    // The first cell that has data sets the view type for the whole graph.
    params->ViewParams.ViewType = ViewTypeForCells(cells.front()->GetKind(), params->ViewParams.ViewType);
    CreateGraphWnd(params, out, rect);
    UpdateAlarmColor();
}

// Adds windows in the record's item order, the order MakeProtocolTab wrote them in, which restores
// the stacking. It does not clear the page first, so calling it on a filled page would double the
// items.
void CTab::LoadProtocolTab()
{
    if (!m_origin)
        return;
    m_template = m_origin->IsTemplate();
    const QRect page = GetPageRect();
    for (const ProtocolItem* item : m_origin->Items) {
        // The record's place is scaled to the page size and then shifted by the page's origin,
        // which takes in the current scroll offset.
        const QRect rect = RectFromRecord(*item, page.size()).translated(page.topLeft());
        switch (item->Type) {
        case ProtocolItem::kText:
            AddTextItem(item, rect);
            break;
        case ProtocolItem::kTime:
            AddTimeItem(item, rect);
            break;
        case ProtocolItem::kImage:
            AddImageItem(item, rect);
            break;
        case ProtocolItem::kGraph: {
            auto* params = new GraphParams;
            params->FromText(item->text);
            // The answer is not needed: a graph for which no window can be made is left out and
            // the remaining items still load.
            CreateGraphWnd(params, nullptr, rect);
            break;
        }
        case ProtocolItem::kMissed:
        case ProtocolItem::kLastMeas:
        case ProtocolItem::kStats: {
            // Indexed by the distance from kMissed, so the names must keep the order and
            // consecutive numbering of these three kinds.
            static const char* const kNames[] = {"missed", "lastMeas", "stats"};
            // Reserved kinds nothing writes: said once, without blocking the rebuild.
            auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("TODO:"),
                                        QLatin1String(kNames[item->Type - ProtocolItem::kMissed]));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            break;
        }
        case ProtocolItem::kPlainText:
            AddText2Item(item, rect);
            break;
        default:
            break;
        }
    }
    SyncTimeToFirstGraph();
    UpdateAlarmColor();
}

void CTab::BuildFromLayout()
{
    if (!m_origin)
        return;
    LoadProtocolTab();
}

bool CTab::HasTemplateLayout() const
{
    return m_template && m_origin && m_origin->IsTemplate() && m_origin->Items.GetCount() > 0;
}

void CTab::ReloadGraphs(bool fullRescale)
{
    std::vector<CPageGraphWnd*> graphs;
    CollectGraphWnds(graphs);
    for (CPageGraphWnd* graph : graphs)
        graph->ReloadGraph(fullRescale);
    UpdateAlarmColor();
}

void CTab::AlignTimeToActiveGraph()
{
    if (m_windows.size() < 2)
        return;
    CPageGraphWnd* active = GetActiveGraphWnd();
    double time = 0.0;
    if (active && active->GetTime(time))
        SetTimeAllGraphs(m_windows, time);
}

// Items follow the stacking order, lowest first, and a window that answers null is left out. A
// page without an origin record is saved as kStoredPage; otherwise the type is kept, so a template
// remains one.
std::unique_ptr<ProtocolTab> CTab::MakeProtocolTab() const
{
    auto tab = std::make_unique<ProtocolTab>();
    tab->Name = m_name;
    tab->TabType = m_format;
    tab->PagesNo = m_sheets;
    tab->ProtocolType = m_origin ? m_origin->ProtocolType : ProtocolTab::kStoredPage;
    for (ITabWnd* window : m_windows) {
        if (ProtocolItem* item = window->MakeProtocolItem())
            tab->Items.Add(item);
    }
    return tab;
}

void CTab::RemoveAllItems()
{
    while (!m_windows.empty()) {
        // Unlisted before it is disposed of, so the loop advances even if the window itself is
        // destroyed later. Unlike ClearPage, no transaction is opened around the removal.
        ITabWnd* window = m_windows.back();
        m_windows.pop_back();
        DisposeWidget(window->GetWindow());
    }
    UpdateAlarmColor();
}

void CTab::UpdateScrollBars()
{
    PageScroll next = m_bars;
    bool reset = false;
    float sheetWidth = 0.0f, sheetHeight = 0.0f;
    // The client area depends on the bars shown; a second pass settles it.
    for (int pass = 0; pass < 2; ++pass) {
        // A free page's scrolling depends on its number of windows, a paper page's on its format
        // and sheets. A format with no known sheet size leaves the bars as they are.
        if (m_format == ProtocolTab::kFree)
            next = FreePageScroll(int(m_windows.size()), GetClientSize(), m_bars, reset);
        else if (GetSheetSize(m_format, sheetWidth, sheetHeight))
            next = PaperPageScroll(m_format, m_sheets, GetClientSize(), m_bars);
        else
            return;
        if (!next.changed)
            return;
        // If the same bars are shown as before, the client area has not changed and a second pass
        // would find nothing new. If a bar appeared, it took room, say 800 down to 783 in width,
        // and the sums are done again.
        const bool same = next.vertical.shown == m_bars.vertical.shown &&
                          next.horizontal.shown == m_bars.horizontal.shown;
        m_bars = next;
        if (same)
            break;
    }
    if (reset && m_scroll.y() > 0)
        ScrollTo(QPoint(m_scroll.x(), 0));
    ApplyBars();
}

// The counterpart of UpdateScrollBars for free pages only, with a single pass. Paper pages return
// at once because their scroll range does not depend on the windows.
void CTab::UpdateFreePageScroll()
{
    if (m_format != ProtocolTab::kFree)
        return;
    bool reset = false;
    const PageScroll next = FreePageScroll(int(m_windows.size()), GetClientSize(), m_bars, reset);
    if (!next.changed)
        return;
    m_bars = next;
    if (reset && m_scroll.y() > 0)
        ScrollTo(QPoint(m_scroll.x(), 0));
    ApplyBars();
}

void CTab::HideVerticalScroll()
{
    const int height = GetClientSize().height();
    // A page step equal to the whole height gives ApplyBars the range 0 to 0, so the hidden bar
    // has nowhere to go.
    m_bars.vertical = ScrollBarState{0, height, height, false};
    ScrollTo(QPoint(m_scroll.x(), 0));
    ApplyBars();
    update();
}

void CTab::ApplyBars()
{
    // setRange and setValue can both emit valueChanged; the flag stops that from scrolling the
    // page while the bars are half set.
    m_applyingBars = true;
    const QSize client = GetClientSize();
    const auto apply = [](QScrollBar* bar, const ScrollBarState& state, int position) {
        // The bar's value is the top of the visible part, so the last position lies one page step
        // before the end: a maximum of 2000 with a step of 600 gives 0 to 1400. A page shorter
        // than the step is held at the minimum.
        bar->setRange(state.minimum, std::max(state.maximum - state.pageStep, state.minimum));
        bar->setPageStep(std::max(state.pageStep, 1));
        bar->setSingleStep(kScrollLine);
        bar->setValue(position);
        bar->setVisible(state.shown);
    };
    apply(m_vbar, m_bars.vertical, m_scroll.y());
    apply(m_hbar, m_bars.horizontal, m_scroll.x());
    // The bars lie just outside the client area, in the strip that GetClientSize subtracted for
    // them.
    m_vbar->setGeometry(client.width(), 0, m_vbar->sizeHint().width(), client.height());
    m_hbar->setGeometry(0, client.height(), client.width(), m_hbar->sizeHint().height());
    m_applyingBars = false;
    // A hidden bar leaves no offset behind.
    QPoint position = m_scroll;
    if (!m_bars.vertical.shown)
        position.setY(0);
    if (!m_bars.horizontal.shown)
        position.setX(0);
    if (position != m_scroll)
        ScrollTo(position);
}

void CTab::ScrollTo(QPoint position)
{
    // Old minus new, because content moves against the scroll: going from 0 to 50 gives -50 and
    // shifts the windows up by 50. The position is taken as given; keeping it in range is up to
    // the callers.
    const QPoint delta = m_scroll - position;
    if (delta.isNull())
        return;
    m_scroll = position;
    for (ITabWnd* window : m_windows)
        window->GetWindow()->move(window->GetWindow()->pos() + delta);
    // The bars follow the new offset. Without the flag, setting the vertical bar would come back
    // here with a position of its own.
    m_applyingBars = true;
    m_vbar->setValue(m_scroll.y());
    m_hbar->setValue(m_scroll.x());
    m_applyingBars = false;
    update();
}

void CTab::ScrollBy(Qt::Orientation orientation, ScrollAction action, int tracked)
{
    // The leading :: reaches the free function that works out the new offset from the action and
    // bar state; the bare name would find the member instead.
    if (orientation == Qt::Vertical)
        ScrollTo(QPoint(m_scroll.x(), ::ScrollTo(action, m_scroll.y(), m_bars.vertical, tracked)));
    else
        ScrollTo(QPoint(::ScrollTo(action, m_scroll.x(), m_bars.horizontal, tracked), m_scroll.y()));
}

void CTab::ResetScroll() { ScrollTo(QPoint(0, 0)); }

// Places windows from their stored fractions, not from their current pixels, so rounding at one
// page size is not carried into the next. A window moved without StoreRelativeRect returns to its
// former place here.
void CTab::LayoutWindows()
{
    const QRect page = GetPageRect();
    for (ITabWnd* window : m_windows) {
        window->GetWindow()->setGeometry(PlaceRelative(window->GetRelativeRect(), page));
        window->GetWindow()->update();
    }
}

void CTab::StoreAllRelativeRects()
{
    for (ITabWnd* window : m_windows)
        window->StoreRelativeRect();
}

int CTab::GetAlarmColor(int* colour)
{
    // The highest level wins: graphs at 1 and 3 give the colour of 3. Without any graph reporting
    // a level, -1 is looked up.
    int level = -1;
    for (ITabWnd* window : m_windows) {
        int windowLevel = -1;
        if (window->IsGraphWnd() && static_cast<CPageGraphWnd*>(window)->GetAlarmLevel(windowLevel))
            level = std::max(level, windowLevel);
    }
    m_alarmComputed = true;
    int found = 0;
    if (m_db && m_db->GetSeverityColor(level, found)) {
        m_alarmColor = found;
        if (colour)
            *colour = found;
    } else {
        // The member keeps -1 while the caller gets kNoAlarmColor; the two markers for no colour
        // are not interchangeable.
        m_alarmColor = -1;
        if (colour)
            *colour = kNoAlarmColor;
    }
    return 1;
}

void CTab::UpdateAlarmColor()
{
    int colour = kNoAlarmColor;
    GetAlarmColor(&colour);
    // Climbs to the nearest tab strip, since other widgets may lie between it and the page. A page
    // outside a strip shows no icon.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* strip = qobject_cast<CGraphTabCtrl*>(w)) {
            strip->SetTabAlarmIcon(strip->FindTab(this), colour);
            return;
        }
    }
}

void CTab::OnCommand(unsigned id)
{
    // Both coordinates negative means that no right click is waiting. The point is used up below,
    // so a second add command needs a new click; an unknown id returns earlier and leaves it in
    // place.
    if (m_menuPoint.x() < 0 && m_menuPoint.y() < 0)
        return;
    QSize size;
    if (id == kCmdAddText || id == kCmdAddText2)
        size = QSize(100, 20);
    else if (id == kCmdAddTime)
        size = QSize(132, 20);
    else
        return;
    const QRect rect = PlaceAtMenuPoint(m_menuPoint, size, GetClientSize());
    m_menuPoint = QPoint(-1, -1);
    if (id == kCmdAddText)
        AddTextItem(nullptr, rect);
    else if (id == kCmdAddTime)
        AddTimeItem(nullptr, rect);
    else
        AddText2Item(nullptr, rect);
}

void CTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_name == QLatin1String("+")) {
        painter.fillRect(rect(), palette().color(QPalette::Button));
        return;
    }
    painter.fillRect(rect(), Qt::white);
    // A single sheet needs no end mark.
    if (m_sheets < 2)
        return;
    const QRect page = GetPageRect();
    QFont font = GetGraphColorScheme()->ArialFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The lines are offsets from the top of the page, so adding page.top() makes them scroll with
    // the content. The counter is raised first, so labels begin at 1.
    for (size_t i = 0; const int y : SheetLines(m_sheets, GetClientSize().width(), GetPageAspect())) {
        ++i;
        const int lineY = page.top() + y;
        painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        painter.drawLine(page.left(), lineY, page.left() + page.width(), lineY);
        const QString label =
            FillOnePlaceholder(g_strTab.EndPageFmt, QStringLiteral("End of report %d"), QString::number(i));
        const QSize box(metrics.horizontalAdvance(label), metrics.height());
        // Centred on the line in both directions: a label 100 wide on a page 600 wide begins at
        // 250. The white fill then interrupts the dotted line behind the text.
        const QRect labelRect(page.left() + (page.width() - box.width()) / 2, lineY - box.height() / 2, box.width(),
                              box.height());
        painter.fillRect(labelRect, Qt::white);
        painter.setPen(QColor(128, 128, 128));
        painter.drawText(labelRect, Qt::AlignCenter | Qt::TextSingleLine, label);
    }
}

void CTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Must come before LayoutWindows, which places windows in a page rectangle that depends on the
    // bars.
    UpdateScrollBars();
    LayoutWindows();
}

void CTab::wheelEvent(QWheelEvent* event)
{
    // One line per message whatever the wheel's step; towards the user scrolls down.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        ScrollBy(Qt::Vertical, delta > 0 ? ScrollAction::LineBack : ScrollAction::LineForward);
    QWidget::wheelEvent(event);
}

void CTab::mouseReleaseEvent(QMouseEvent* event)
{
    // Remembered in page coordinates for OnCommand, which places the new item there once a menu
    // entry is chosen.
    if (event->button() == Qt::RightButton)
        m_menuPoint = event->position().toPoint();
    QWidget::mouseReleaseEvent(event);
}
