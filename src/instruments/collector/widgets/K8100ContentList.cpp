#include "instruments/collector/widgets/K8100ContentList.h"

#include "instruments/collector/K8100ContentRules.h"
#include "instruments/collector/K8100Meas.h"

#include <QBrush>
#include <QColor>
#include <QFont>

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
    return index.isValid() ? static_cast<I_TreeItem*>(index.internalPointer()) : nullptr;
}

I_TreeItem* CK8100ContentList::Child(I_TreeItem* parent, int row) const
{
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
    I_TreeItem* parent = item->GetNodeType() == 0 ? nullptr : item->GetParent();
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
    return parent ? createIndex(RowOf(parent), 0, parent) : QModelIndex();
}

int CK8100ContentList::rowCount(const QModelIndex& parent) const
{
    I_TreeItem* item = ItemAt(parent);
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
