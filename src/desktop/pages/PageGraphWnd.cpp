/*
 * Puts one graph window on a page: the widget creates the graph for its kind as a child filling
 * it, and passes calls through to it. Without a graph it paints a placeholder and answers from the
 * cell entries in the parameters and the database tree. Requests that concern the neighbours, such
 * as shared time, cursor, focus and stacking, go the other way, to the page the widget sits on.
 * The destructor first marks the widget as closing, then leaves the page, then tears the graph
 * down; the graph's destroyed signal and the alarm icon depend on that mark.
 */
#include "pages/PageGraphWnd.h"

#include "app/RibbonLayout.h"
#include "graph_windows/GraphWndAPS.h"
#include "graph_windows/GraphWndCentLine.h"
#include "graph_windows/GraphWndEmpty.h"
#include "graph_windows/GraphWndImg.h"
#include "graph_windows/GraphWndKRYL.h"
#include "graph_windows/GraphWndOrbit.h"
#include "graph_windows/GraphWndOrdA.h"
#include "graph_windows/GraphWndPShift.h"
#include "graph_windows/GraphWndSpec.h"
#include "graph_windows/GraphWndStatic.h"
#include "graph_windows/GraphWndTime.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/SeverityRec.h"
#include "pages/GraphTabCtrl.h"
#include "pages/Tab.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The title bar of a placeholder window.
constexpr int kPlaceholderCaption = 20;

} // namespace

// An Empty graph is made even without parameters or database, the other kinds need both. When
// nothing is created, m_graph stays null and the widget acts as a placeholder, which is why the
// methods below test it.
CPageGraphWnd::CPageGraphWnd(PageGraphKind kind, GraphParams* params, I_Db* db, QWidget* page)
    : QWidget(page), m_kind(kind), m_params(params), m_db(db)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    if (kind == PageGraphKind::Empty) {
        m_graph = new GraphWnd_Empty(params, db, this, false);
    } else if (params && db) {
        switch (kind) {
        case PageGraphKind::Time: m_graph = new GraphWnd_Time(params, db, this, false); break;
        case PageGraphKind::Static: m_graph = new GraphWnd_Static(params, db, this, false); break;
        case PageGraphKind::OrdA: m_graph = new GraphWnd_OrdA(params, db, this, false); break;
        case PageGraphKind::Spec: m_graph = new GraphWnd_Spec(params, db, this, false); break;
        case PageGraphKind::KRYL: m_graph = new GraphWnd_KRYL(params, db, this, false); break;
        case PageGraphKind::Orbit: m_graph = new GraphWnd_Orbit(params, db, this, false); break;
        case PageGraphKind::APS: m_graph = new GraphWnd_APS(params, db, this, false); break;
        case PageGraphKind::CentLine: m_graph = new GraphWnd_CentLine(params, db, this, false); break;
        case PageGraphKind::PShift: m_graph = new GraphWnd_PShift(params, db, this, false); break;
        case PageGraphKind::Img: m_graph = new GraphWnd_Img(params, db, this, false); break;
        default: break;
        }
    }
    if (m_graph) {
        // Focus given to this widget lands in the graph, so the page can treat both as one window.
        setFocusProxy(m_graph);
        setMinimumSize(m_graph->minimumSize());
        m_graph->setGeometry(rect());
        // A window closed by its own close box takes its page item along.
        connect(m_graph, &QObject::destroyed, this, [this] {
            // The destructor deletes the graph itself and sets m_closing before that; the signal
            // then must not ask for a second deletion.
            if (!m_closing)
                deleteLater();
        });
    }
}

CPageGraphWnd::~CPageGraphWnd()
{
    // Has to come first: both RemoveWindow and the graph's teardown may lead back into this
    // object, and UpdateAlarmIcon and the destroyed handler check the mark.
    m_closing = true;
    // When the page itself is being destroyed, Qt deletes its children from the base class
    // destructor. The parent is no longer a CTab by then, the cast gives null, and the half
    // destroyed page is not called.
    if (CTab* page = qobject_cast<CTab*>(parentWidget()))
        page->RemoveWindow(this);
    // The window saves into the parameters as it goes: before they do.
    if (m_graph) {
        m_graph->Teardown();
        delete m_graph.data();
    }
}

// Never null: a placeholder stands in as its own graph, so callers such as BroadcastCursor need no
// check.
IGraphWnd* CPageGraphWnd::GetGraph()
{
    if (m_graph)
        return m_graph.data();
    return this;
}

void CPageGraphWnd::SetStoreViewOnClose(bool store)
{
    // The choice is kept here as well as handed on, since a placeholder has no graph to hold it.
    m_storeViewOnClose = store;
    if (m_graph)
        m_graph->SetSaveOnClose(store);
}

void CPageGraphWnd::SetTime(double time)
{
    if (m_graph)
        m_graph->SetTime(time);
}

void CPageGraphWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_graph)
        m_graph->setGeometry(rect());
}

bool CPageGraphWnd::BroadcastTime(double time, IGraphWnd* sender)
{
    CTab* page = GetPage();
    if (!sender)
        return false;
    // The page's list holds these outer widgets, not the graphs inside, so this is passed in place
    // of the sender. Without a page there is nobody to tell, and that counts as success.
    return page ? CTab::BroadcastTime(page->GetWindows(), time, this) : true;
}

bool CPageGraphWnd::BroadcastCursor(double x, IGraphWnd* sender)
{
    if (!sender)
        return false;
    if (CTab* page = GetPage()) {
        for (ITabWnd* window : page->GetWindows()) {
            // The static_cast is unchecked and relies on IsGraphWnd() being true for CPageGraphWnd
            // objects alone. The window that reports the cursor is left out.
            if (window != this && window->IsGraphWnd())
                static_cast<CPageGraphWnd*>(window)->GetGraph()->ReceiveCursor(x, sender);
        }
    }
    return true;
}

void CPageGraphWnd::FocusNextWindow(IGraphWnd*)
{
    if (CTab* page = GetPage())
        page->FocusNextAfter(this);
}

void CPageGraphWnd::RemoveWindow(IGraphWnd*)
{
    // The destructor calls the page's RemoveWindow again if the widget still sits on that page, so
    // the page has to cope with a window it no longer lists.
    if (CTab* page = GetPage())
        page->RemoveWindow(this);
}

void CPageGraphWnd::ChangeZOrder(IGraphWnd*, int mode)
{
    if (CTab* page = GetPage())
        page->ChangeZOrder(this, mode);
}

void CPageGraphWnd::BringItemsToTop()
{
    if (CTab* page = GetPage())
        page->BringItemsToTop();
}

void CPageGraphWnd::StoreRelativeRect(IGraphWnd*) { ITabWnd::StoreRelativeRect(); }

void CPageGraphWnd::UpdateAlarmIcon()
{
    // The page that deletes this item recomputes its icon itself.
    CTab* page = GetPage();
    if (!page || m_closing)
        return;
    // Stays in force if the page reports no colour, so an earlier alarm icon is replaced.
    int colour = CTab::kNoAlarmColor;
    page->GetAlarmColor(&colour);
    // The tab control need not be the direct parent, so the search climbs until it meets one. The
    // nearest one ends the search, even if it does not know the page.
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<CGraphTabCtrl*>(w)) {
            const int index = tabs->FindTab(page);
            if (index >= 0)
                tabs->SetTabAlarmIcon(index, colour);
            return;
        }
    }
}

QWidget* CPageGraphWnd::GetPlacedWidget(IGraphWnd*) { return this; }

// The caller owns the returned item. The place is that of this outer widget, and the graph's
// settings travel as the text form of the parameters, which must exist.
ProtocolItem* CPageGraphWnd::MakeProtocolItem() const
{
    auto* item = new ProtocolItem;
    FillRecordPlace(*item);
    item->Type = ProtocolItem::kGraph;
    item->text = m_params->ToText();
    return item;
}

QRect CPageGraphWnd::GetClientArea() const
{
    // The graph reports its client area in its own coordinates; adding its position gives those of
    // this widget.
    if (m_graph)
        return m_graph->GetClientRect().translated(m_graph->pos());
    // A widget lower than the title bar is all title: with a height of 15 the bar takes 15 and the
    // area below has height 0, not a negative one.
    const int caption = std::min(kPlaceholderCaption, height());
    return QRect(0, caption, width(), height() - caption);
}

void CPageGraphWnd::RestartLoad()
{
    // Counted with or without a graph, as in ReloadGraph.
    ++m_reloads;
    if (m_graph)
        m_graph->RestartLoad();
}

void CPageGraphWnd::RequestLayout()
{
    if (m_graph)
        m_graph->RequestStage(4);
    update();
}

QString CPageGraphWnd::GetCaption() const
{
    if (m_graph)
        return m_graph->GetCaption();
    QStringList names;
    // Unnamed cells are skipped, so the caption has no empty places between commas.
    for (const SVPXCRec* cell : m_params->Cells) {
        if (!cell->DCName.isEmpty())
            names.push_back(cell->DCName);
    }
    return names.join(QStringLiteral(", "));
}

bool CPageGraphWnd::ContainsCell(const CDataCell* cell) const
{
    // The empty window shows no cell, but its entry still names the cells the
    // page looks for (a deleted cell takes the entry with it).
    if (m_graph && m_kind != PageGraphKind::Empty)
        return m_graph->ContainsCell(cell);
    if (!cell)
        return false;
    for (const SVPXCRec* entry : m_params->Cells) {
        if (entry->DataCellId == cell->ID)
            return true;
    }
    return false;
}

// The level handed back is a severity id, or -1 when no cell has an alarm. Without a database tree
// the answer is still true, with -1.
bool CPageGraphWnd::GetAlarmLevel(int& level) const
{
    if (m_graph)
        return m_graph->GetAlarmLevel(level);
    level = -1;
    I_DB_TreeItem* root = m_db ? m_db->TreeRoot.Get() : nullptr;
    if (!root)
        return true;
    // The most severe level by rank, not by id.
    int worstRank = 0;
    for (const SVPXCRec* entry : m_params->Cells) {
        const CDataCell* cell = entry->DataCellId > 0 ? FindDataCellById(root, entry->DataCellId) : nullptr;
        // Entries whose cell is gone from the tree, has no severity or names one the database does
        // not know are passed over and do not end the search.
        SeverityRec severity;
        if (!cell || cell->GetSeverityId() <= 0 || !m_db->GetSeverity(cell->GetSeverityId(), severity))
            continue;
        // With rank 2 under id 7 and rank 5 under id 3, the level becomes 3. Equal ranks keep the
        // earlier cell, and a rank of 0 or less never counts.
        if (severity.Severity > worstRank) {
            worstRank = severity.Severity;
            level = severity.ID;
        }
    }
    return true;
}

CDataCell* CPageGraphWnd::GetCurrentCell() { return m_graph ? m_graph->GetCurrentCell() : FirstCell(); }

// The first entry that still has a cell in the tree, which need not be the first entry of the
// list; null if there is none.
CDataCell* CPageGraphWnd::FirstCell() const
{
    I_DB_TreeItem* root = m_db ? m_db->TreeRoot.Get() : nullptr;
    if (!root)
        return nullptr;
    for (const SVPXCRec* entry : m_params->Cells) {
        if (entry->DataCellId > 0) {
            if (CDataCell* cell = FindDataCellById(root, entry->DataCellId))
                return cell;
        }
    }
    return nullptr;
}

void CPageGraphWnd::ReloadGraph(bool fullRescale)
{
    ++m_reloads;
    if (m_graph)
        m_graph->ReloadGraph(fullRescale);
    update();
}

UnitDesc CPageGraphWnd::GetDisplayUnit() const
{
    if (m_graph)
        return m_graph->GetDisplayUnit();
    UnitDesc unit;
    // FirstCell may give null, so GetCellDisplayUnit has to accept it.
    GetCellDisplayUnit(FirstCell(), unit);
    return unit;
}

bool CPageGraphWnd::GetTime(double& time) const
{
    // Gives the caller a defined value when there is no graph and the answer is false.
    time = 0.0;
    return m_graph && m_graph->GetTime(time);
}

bool CPageGraphWnd::DrawTo(QPainter* painter, const QRect& target, const QRect&, QString* title, int refresh)
{
    if (m_graph)
        return m_graph->DrawTo(painter, target, title);
    // Title and painter are each optional: a call with a null painter just fetches the caption.
    if (title)
        *title = GetCaption();
    if (painter)
        Paint(*painter, target);
    if (refresh)
        update();
    return true;
}

// Serves both the screen and DrawTo, so everything is placed relative to r and not to the widget's
// own rectangle. The painter may be the caller's, so its state is saved and restored.
void CPageGraphWnd::Paint(QPainter& painter, const QRect& r) const
{
    painter.save();
    painter.fillRect(r, QColor(250, 250, 250));
    const int caption = std::min(kPlaceholderCaption, r.height());
    const QRect bar(r.left(), r.top(), r.width(), caption);
    painter.fillRect(bar, hasFocus() ? QColor(153, 180, 209) : QColor(191, 205, 219));
    painter.setPen(Qt::black);
    painter.drawText(bar.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, GetCaption());
    painter.setPen(QColor(128, 128, 128));
    // QPainter draws an outline one pixel beyond the width and height it is given, hence the -1 to
    // keep the right and bottom edges inside r.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.drawText(r.adjusted(0, caption, 0, 0), Qt::AlignCenter, GraphWndClassName(m_kind));
    painter.restore();
}

void CPageGraphWnd::paintEvent(QPaintEvent*)
{
    // The graph covers the whole widget, so the placeholder would never be seen.
    if (m_graph)
        return;
    QPainter painter(this);
    Paint(painter, rect());
}

void CPageGraphWnd::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // The title bar's colour depends on the focus, so it is repainted. The base handler called
    // next ignores the event, which lets the press go on to the page.
    update();
    QWidget::mousePressEvent(event);
}

void CPageGraphWnd::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    entries.clear();
    if (m_graph) {
        m_graph->GetGraphTypeList(entries);
        return;
    }
    // The placeholder offers the default entries, which carry a command id; the cursor entries
    // below carry a type number in value instead.
    for (const RibbonSubItem& item : GetDefaultGraphTypeItems()) {
        GraphRibbonEntry entry;
        entry.text = AppText(item.text);
        entry.commandId = item.id;
        entry.image = item.smallImage;
        entries.push_back(entry);
    }
}

void CPageGraphWnd::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries)
{
    entries.clear();
    if (m_graph) {
        m_graph->GetCursorTypeList(entries);
        return;
    }
    // The default cursor list holds the types 0 to 9 in order.
    int type = 0;
    for (const RibbonSubItem& item : GetDefaultCursorItems()) {
        GraphRibbonEntry entry;
        entry.text = AppText(item.text);
        // The type is the entry's place in the list, so reordering or inserting default items
        // changes which type each one selects.
        entry.value = type++;
        entries.push_back(entry);
    }
}
