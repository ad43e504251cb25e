/*
 * Shows a collector project as a tree of up to three levels and trades its items with the plant
 * tree by drag and drop. The model keeps no copy of the rows: each index carries a bare item
 * pointer and the queries read the project anew, so Reset() has to follow a change. A drag out
 * sends only a handle to the pane, whose drop-source methods then do the work. A drag in sends a
 * handle to a vector of tree items, which Drop() turns into measurements before Refresh(). Storing
 * under a branch goes through one function shared by all panes.
 */
#include "route_collector_widgets/K8100ContentList.h"

#include "route_collector/K8100ContentRules.h"
#include "route_collector/K8100ContentWindow.h"
#include "route_collector_widgets/K8100TreeStore.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "route_collector/K8100Meas.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QItemSelectionModel>

#include <algorithm>

CK8100ContentList::CK8100ContentList(CInstrumentProject* project, QObject* parent)
    : QAbstractItemModel(parent), m_project(project)
{
}

void CK8100ContentList::Reset()
{
    beginResetModel();
    endResetModel();
}

I_TreeItem* CK8100ContentList::ItemAt(const QModelIndex& index) const
{
    // Null here means the invisible root, which Child() takes as a request for a machine.
    return index.isValid() ? static_cast<I_TreeItem*>(index.internalPointer()) : nullptr;
}

I_TreeItem* CK8100ContentList::Child(I_TreeItem* parent, int row) const
{
    // Without this check row -1 would pass the signed comparison with the machine count and index
    // far outside the vector.
    if (row < 0)
        return nullptr;
    if (!parent) {
        const auto machines = K8100ProjectMachines(m_project);
        return row < int(machines.size()) ? machines[size_t(row)] : nullptr;
    }
    return unsigned(row) < parent->GetChildCount() ? parent->GetChild(unsigned(row)) : nullptr;
}

int CK8100ContentList::RowOf(I_TreeItem* item) const
{
    // Node type 0 is a top row of this model, so its row is counted among the project's machines
    // whatever GetParent() would give.
    I_TreeItem* parent = item->GetNodeType() == 0 ? nullptr : item->GetParent();
    // Row and column 0 are mere fillers, since rowCount() reads only the pointer in the index.
    const int count = rowCount(parent ? createIndex(0, 0, parent) : QModelIndex());
    for (int row = 0; row < count; ++row)
        if (Child(parent, row) == item)
            return row;
    return 0;
}

QModelIndex CK8100ContentList::index(int row, int column, const QModelIndex& parent) const
{
    I_TreeItem* item = Child(ItemAt(parent), row);
    return item && column == 0 ? createIndex(row, 0, item) : QModelIndex();
}

QModelIndex CK8100ContentList::parent(const QModelIndex& child) const
{
    I_TreeItem* item = ItemAt(child);
    if (!item || item->GetNodeType() == 0)
        return {};
    I_TreeItem* parent = item->GetParent();
    // The index needs the parent's own row among its siblings, because Qt compares row and column
    // as well as pointer. For a measurement whose point is its machine's third child, that row is
    // 2.
    return parent ? createIndex(RowOf(parent), 0, parent) : QModelIndex();
}

int CK8100ContentList::rowCount(const QModelIndex& parent) const
{
    I_TreeItem* item = ItemAt(parent);
    // A missing item has two meanings: an invalid index is the root and counts the machines, a
    // valid index without a pointer has no children.
    if (!item)
        return parent.isValid() ? 0 : int(K8100ProjectMachines(m_project).size());
    return int(item->GetChildCount());
}

QVariant CK8100ContentList::data(const QModelIndex& index, int role) const
{
    I_TreeItem* item = ItemAt(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole: return item->GetName();
    case Qt::ForegroundRole:
        // The cast limits grey to measurements; other items return an empty variant, which leaves
        // the view's default colour.
        if (auto* meas = dynamic_cast<CK8100Meas*>(item); meas && !meas->HasValues())
            return QBrush(QColor(128, 128, 128));
        return {};
    case Qt::FontRole:
        // Measurements in the tree's second font: here the first one in italics.
        if (item->GetNodeType() == 2) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    default: return {};
    }
}

namespace {

constexpr int kContentDragEffects = kDropEffectCopy | kDropEffectMove | kDropEffectLink;

K8100StoreItemsFn& StoreItems()
{
    // Built on first use, so a store can be set without regard to the order in which static
    // objects are initialised.
    static K8100StoreItemsFn store;
    return store;
}

bool IsFormat(std::uint16_t id, const char* name)
{
    // Id 0 is refused first, so it cannot match even if the lookup itself gave 0.
    return id != 0 && id == DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(name));
}

} // namespace

void SetK8100StoreItems(K8100StoreItemsFn store) { StoreItems() = std::move(store); }

CK8100ContentView::CK8100ContentView(CInstrumentProject* project, QWidget* parent)
    : QTreeView(parent), m_model(new CK8100ContentList(project, this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setDragEnabled(true);
    // Qt's own item drops stay off; DragOver() and Drop() answer through IDragTarget instead.
    setDragDropMode(QAbstractItemView::DragOnly);
    // A scroll area gets its drag events at the viewport, so that widget is registered rather than
    // the view.
    Register(viewport());
    AddFormat(DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB)));
}

CInstrumentProject* CK8100ContentView::GetProject() const { return m_model->GetProject(); }

std::vector<I_TreeItem*> CK8100ContentView::SelectedItems() const
{
    std::vector<I_TreeItem*> items;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (I_TreeItem* item = m_model->ItemAt(index))
            items.push_back(item);
    return items;
}

void CK8100ContentView::Refresh()
{
    // Items are remembered instead of indexes because the reset invalidates every index. The
    // pointers are only compared afterwards.
    std::vector<I_TreeItem*> expanded;
    // A named std::function lets the lambda call itself. It descends only below expanded rows, so
    // an expanded row under a collapsed parent is not remembered.
    std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (isExpanded(index)) {
                expanded.push_back(m_model->ItemAt(index));
                collect(index);
            }
        }
    };
    collect(QModelIndex());
    m_model->Reset();
    std::function<void(const QModelIndex&)> reopen = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (std::find(expanded.begin(), expanded.end(), m_model->ItemAt(index)) != expanded.end()) {
                expand(index);
                reopen(index);
            }
        }
    };
    reopen(QModelIndex());
}

QByteArray CK8100ContentView::DragPayload(std::uint32_t& handle)
{
    // The handle must name the interface pointer: with several base classes its address can differ
    // from that of the view.
    IK8100ContentDropSource* source = this;
    handle = DragHandles::Add(source);
    return EncodePayload(SourceWindowPayload{handle});
}

void CK8100ContentView::startDrag(Qt::DropActions)
{
    if (SelectedItems().empty())
        return;
    std::uint32_t handle = 0;
    const QByteArray bytes = DragPayload(handle);
    StartDrag(this, DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatK8100Tree)),
              kContentDragEffects, bytes);
    // The payload holds nothing but the handle, so it has to stay registered until StartDrag()
    // returns, whatever the outcome of the drag.
    DragHandles::Remove(handle);
}

bool CK8100ContentView::CanDropOnCell(CDataCell* cell) { return K8100CanDropOnCell(SelectedItems(), cell); }

bool CK8100ContentView::DropOnCell(QObject* plantTree, CDataCell* cell)
{
    // The null test comes first because the call reads the cell's database.
    const bool stored = cell && K8100DropOnCell(SelectedItems(), cell->GetDb(), cell);
    if (auto* tree = qobject_cast<QWidget*>(plantTree))
        tree->update();
    viewport()->update();
    return stored;
}

int CK8100ContentView::StoreIntoTree(QObject* plantTree, CBranch* branch, bool all)
{
    // Calling an empty std::function would throw, so a program without a registered store gets 0
    // here.
    if (!StoreItems())
        return 0;
    std::vector<I_TreeItem*> items;
    // With all set, just the machines are passed and the selection is ignored; their points are
    // not listed separately.
    if (all) {
        for (CK8100Machine* machine : K8100ProjectMachines(GetProject()))
            items.push_back(machine);
    } else {
        items = SelectedItems();
    }
    return items.empty() ? 0 : StoreItems()(GetProject(), items, plantTree, branch);
}

bool CK8100ContentView::DraggedCells(std::uint16_t formatId, const QByteArray& bytes,
                                     std::vector<CDataCell*>& cells) const
{
    if (!IsFormat(formatId, kDragFormatTreeLB))
        return false;
    TreeLBPayload payload;
    if (!DecodePayload(bytes, payload) || payload.count < 0)
        return false;
    const auto* items = DragHandles::Resolve<std::vector<I_DB_TreeItem*>>(payload.items);
    // The count guards against a mismatched handle: a payload announcing 3 items with a vector of
    // 2 is refused.
    if (!items || items->size() != size_t(payload.count))
        return false;
    for (I_DB_TreeItem* item : *items)
        if (item)
            item->CollectCells(cells);
    // The cells are already collected when this answers false, so callers must go by the result
    // and not by whether the vector is filled.
    return K8100CanAcceptTreeCells(GetProject(), cells);
}

int CK8100ContentView::DragOver(std::uint16_t formatId, const QByteArray& bytes, int, const QPoint&)
{
    // The pane's window comes to the front on each call, even for a format that is then refused.
    QWidget* frame = window();
    frame->raise();
    frame->activateWindow();
    std::vector<CDataCell*> cells;
    return DraggedCells(formatId, bytes, cells) ? kDropEffectCopy : kDropEffectNone;
}

int CK8100ContentView::Drop(std::uint16_t formatId, const QByteArray& bytes, int, const QPoint&)
{
    std::vector<CDataCell*> cells;
    // DragOver() keeps nothing, so the payload is decoded and checked again at the drop.
    if (!DraggedCells(formatId, bytes, cells))
        return 0;
    const std::vector<CK8100Meas*> added = K8100DropTreeCells(GetProject(), cells);
    Refresh();
    return added.empty() ? 0 : 1;
}

void RegisterK8100ContentWindow()
{
    SetK8100StoreItems(StoreK8100ItemsInTree);
    RegisterK8100ContentWnd([](CInstrumentProject* project, QObject* parent) -> QObject* {
        // A parent that is no widget casts to null, which makes the pane a top-level window.
        auto* pane = new CK8100ContentView(project, qobject_cast<QWidget*>(parent));
        pane->show();
        return pane;
    });
}
