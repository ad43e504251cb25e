/*
 * Shows the plant tree of a database as rows, each with an item's name and a disc in the colour of
 * its severity. Reload rebuilds the rows from the root down, and AddRows recursively fills the
 * levels below it. A row carries only a raw pointer to its item under kItemRole, which
 * GetCurrentItem reads back, so rows must not be used after their items are freed.
 */
#include "tree/DBTree.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include <map>

namespace {

constexpr int kItemRole = Qt::UserRole + 1;

QColor FromColorRef(int colorRef)
{
    // A COLORREF keeps red in its lowest byte: 0x0000FF becomes QColor(255, 0, 0).
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

} // namespace

CDBTree::CDBTree(I_Db* db, QWidget* parent) : QTreeWidget(parent), m_db(db)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    Reload();
}

QIcon CDBTree::SeverityIcon(int severityId)
{
    // Grey remains when there is no database, the id is 0 or less, or the database knows no colour
    // for it.
    QColor colour(0xC0, 0xC0, 0xC0);
    int colorRef = 0;
    if (m_db && severityId > 0 && m_db->GetSeverityColor(severityId, colorRef))
        colour = FromColorRef(colorRef);
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 11.0, 11.0));
    return QIcon(picture);
}

void CDBTree::AddRows(QTreeWidgetItem* parentRow, I_DB_TreeItem* item)
{
    for (I_DB_TreeItem* child : item->GetChildren()) {
        auto* row = new QTreeWidgetItem(parentRow);
        row->setText(0, child->GetName());
        row->setIcon(0, SeverityIcon(child->GetSeverityId()));
        row->setData(0, kItemRole, QVariant::fromValue(static_cast<void*>(child)));
        // Cells keep the default font; among the other items only machine branches become bold.
        if (!dynamic_cast<CDataCell*>(child)) {
            QFont bold = row->font(0);
            bold.setBold(dynamic_cast<CBranch*>(child) && static_cast<CBranch*>(child)->Type == kBranchMachine);
            row->setFont(0, bold);
        }
        AddRows(row, child);
    }
}

void CDBTree::Reload()
{
    // Cleared before the check, so a tree without database or root ends up empty instead of
    // keeping old rows.
    clear();
    if (!m_db || !m_db->TreeRoot)
        return;
    CBranch* root = m_db->TreeRoot.Get();
    // Branches show the worst state of their cells.
    root->RecalcSeverity();
    auto* rootRow = new QTreeWidgetItem(this);
    rootRow->setText(0, root->GetName());
    rootRow->setIcon(0, SeverityIcon(root->GetSeverityId()));
    rootRow->setData(0, kItemRole, QVariant::fromValue(static_cast<void*>(root)));
    AddRows(rootRow, root);
    // Every branch open, so the first view shows the cells with their states.
    expandAll();
}

void CDBTree::SelectFirstRow()
{
    if (topLevelItemCount() == 0)
        return;
    setCurrentItem(topLevelItem(0));
    setFocus();
}

I_DB_TreeItem* CDBTree::GetCurrentItem() const
{
    QTreeWidgetItem* row = currentItem();
    return row ? static_cast<I_DB_TreeItem*>(row->data(0, kItemRole).value<void*>()) : nullptr;
}
