#include "analyser_widgets/ZR8ProRouteTreeWnd.h"

#include "app/controls/DragFormats.h"
#include "app/controls/InfoWindow.h"
#include "graph/ColorScheme.h"
#include "instruments/Instrument.h"
#include "analyser/ZR8CellFit.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8RouteRows.h"
#include "analyser/ZR8StorePlan.h"
#include "analyser/ZR8TreeStore.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"

#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>

namespace {

const QFont& RowFont(const CZR8RouteItem* node)
{
    const std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    return scheme->Font(node && node->GetLevel() == 3 ? SchemeEntry::treeDtCell : SchemeEntry::treeBranch);
}

QColor Colour(uint32_t rgb) { return QColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF); }

std::uint16_t FormatId(const char* name)
{
    return DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(name));
}

// The dragged plant-tree items of a "TreeLB" payload of this process; null when
// the bytes do not decode or name nothing here.
const std::vector<I_DB_TreeItem*>* DraggedItems(const QByteArray& bytes)
{
    TreeLBPayload payload;
    if (!DecodePayload(bytes, payload) || payload.count < 0)
        return nullptr;
    const auto* items = DragHandles::Resolve<std::vector<I_DB_TreeItem*>>(payload.items);
    return items && items->size() == size_t(payload.count) ? items : nullptr;
}

// The frame holding the pane comes to the front, so the user sees where the
// items go.
void BringParentFrameToTop(QWidget* content)
{
    for (QWidget* w = content; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            sub->raise();
            return;
        }
    }
    QWidget* top = content->window();
    top->raise();
    top->activateWindow();
}

// The plant tree list as the store sees it.
class PlantTreeView : public IZR8PlantTreeView
{
public:
    explicit PlantTreeView(CMyTree* tree) : m_tree(tree) {}
    void InsertItem(I_DB_TreeItem* item) override
    {
        if (m_tree)
            m_tree->InsertItem(item, true);
    }
    void Invalidate() override
    {
        if (m_tree)
            m_tree->viewport()->update();
    }

private:
    QPointer<CMyTree> m_tree;
};

} // namespace

CZR8ProRouteTreeWnd::CZR8ProRouteTreeWnd(CInstrumentProject* project, QWidget* parent)
    : CMyTree(parent), m_project(project)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Register(viewport());
    AddFormat(FormatId(kDragFormatTreeLB));
    // The route outlives the window: it owns it as its content.
    if (auto* route = dynamic_cast<CZR8InstrumentRoute*>(project))
        route->SetNodeView(this);
}

CInstrumentRoute* CZR8ProRouteTreeWnd::Route() const
{
    return m_project && m_project->GetType() == 0 ? dynamic_cast<CInstrumentRoute*>(m_project) : nullptr;
}

std::vector<CZR8RouteItem*> CZR8ProRouteTreeWnd::SelectedNodes() const
{
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    std::vector<CZR8RouteItem*> nodes;
    for (I_TreeItem* item : items)
        if (auto* node = dynamic_cast<CZR8RouteItem*>(item))
            nodes.push_back(node);
    return nodes;
}

void CZR8ProRouteTreeWnd::ShowItem(I_TreeItem* item, bool keepExpanded) { AddItem(item, keepExpanded); }
void CZR8ProRouteTreeWnd::ShowItemTree(I_TreeItem* item) { AddItemTree(item); }
void CZR8ProRouteTreeWnd::ShowNode(CZR8RouteItem* node) { AddItem(node, true); }

bool CZR8ProRouteTreeWnd::CanDropOnCell(QObject*, CDataCell* cell)
{
    if (!cell)
        return false;
    const std::vector<CZR8RouteItem*> nodes = SelectedNodes();
    return nodes.size() == 1 && MeasItemFitsCell(cell, nodes.front());
}

bool CZR8ProRouteTreeWnd::DropOnCell(CDataCell* cell, I_InfoWnd* progress, double fromPercent, double toPercent)
{
    const std::vector<CZR8RouteItem*> nodes = SelectedNodes();
    if (nodes.size() != 1)
        return false;
    // The store operations' warnings are not shown for a drop.
    QStringList messages;
    return ZR8DropOnCell(nodes.front(), cell, progress, fromPercent, toPercent, &messages);
}

int CZR8ProRouteTreeWnd::StoreIntoTree(QObject* plantTree, CBranch* branch, bool all)
{
    std::vector<CZR8RouteItem*> nodes;
    if (all) {
        for (int row = 0; row < Rows().RowCount(); ++row)
            if (auto* node = dynamic_cast<CZR8RouteItem*>(GetItemAt(row)))
                nodes.push_back(node);
    } else {
        nodes = SelectedNodes();
    }
    if (nodes.empty() || !branch)
        return 0;
    PlantTreeView view(qobject_cast<CMyTree*>(plantTree));
    CInfoWindow popup(QString(), QString(), true);
    CZR8TreeStore store(branch, &view, &popup);
    return store.Store(nodes) ? 1 : 0;
}

void CZR8ProRouteTreeWnd::DeleteSelectedItems()
{
    auto* route = dynamic_cast<CZR8InstrumentRoute*>(Route());
    if (!route)
        return;
    // A node below another selected one goes with it.
    for (CZR8RouteItem* node : ZR8TopNodes(SelectedNodes())) {
        if (!RemoveItemRows(node, false))
            continue;
        // Without its root the route starts again from nothing, so the next
        // drop shows a new root.
        if (node == route->GetRootItem())
            route->ClearItemTree();
        else
            route->RemoveRouteItem(node);
    }
    viewport()->update();
}

int CZR8ProRouteTreeWnd::DragOver(std::uint16_t formatId, const QByteArray& bytes, int, const QPoint&)
{
    if (!Route() || formatId == 0 || formatId != FormatId(kDragFormatTreeLB))
        return kDropEffectNone;
    BringParentFrameToTop(this);
    const std::vector<I_DB_TreeItem*>* items = DraggedItems(bytes);
    if (!items)
        return kDropEffectNone;
    std::vector<CDataCell*> cells;
    CollectCellsOfItems(items, &cells);
    return cells.empty() ? kDropEffectNone : kDropEffectCopy;
}

int CZR8ProRouteTreeWnd::Drop(std::uint16_t formatId, const QByteArray& bytes, int, const QPoint&)
{
    CInstrumentRoute* route = Route();
    if (!route || formatId == 0 || formatId != FormatId(kDragFormatTreeLB))
        return 0;
    const std::vector<I_DB_TreeItem*>* items = DraggedItems(bytes);
    if (!items)
        return 0;
    std::vector<CDataCell*> cells;
    CollectCellsOfItems(items, &cells);
    if (cells.empty())
        return 0;
    route->AddTreeItems(*items);
    viewport()->update();
    viewport()->repaint();
    return 1;
}

void CZR8ProRouteTreeWnd::BeginDrag()
{
    if (SelectedNodes().empty())
        return;
    SourceWindowPayload payload;
    payload.source = DragHandles::Add<IZR8RouteDropSource>(this);
    StartDrag(this, FormatId(kDragFormatZR8Tree), kDropEffectCopy | kDropEffectMove | kDropEffectLink,
              EncodePayload(payload));
    DragHandles::Remove(payload.source);
}

void CZR8ProRouteTreeWnd::DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const
{
    auto* node = dynamic_cast<CZR8RouteItem*>(item);
    if (!node)
        return;
    painter.save();
    // The scheme's font is shared with other threads' copies: draw with a copy.
    const QFont font = RowFont(node);
    painter.setFont(font);
    painter.setPen(Colour(ZR8RowTextColour(IsItemSelected(item), node->HasData())));
    const QString name = node->GetName();
    const QFontMetrics metrics(font);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    const QString result = ZR8ResultText(node->Definition());
    if (!result.isEmpty()) {
        const int x = ZR8ResultTextX(content.left(), metrics.horizontalAdvance(name));
        QRect rest = content;
        rest.setLeft(x);
        painter.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, result);
    }
    painter.restore();
}

int CZR8ProRouteTreeWnd::GetRowHeight(I_TreeItem* item) const
{
    return QFontMetrics(RowFont(dynamic_cast<CZR8RouteItem*>(item))).height();
}

void RegisterZR8RouteTreeWindow()
{
    RegisterZR8RouteTreeWnd([](CInstrumentProject* project, QObject* parent, IZR8RouteTreeView*& view) -> QObject* {
        auto* window = new CZR8ProRouteTreeWnd(project, qobject_cast<QWidget*>(parent));
        window->show();
        view = window;
        return window;
    });
}
