#pragma once

#include <QTreeWidget>

class I_Db;
class I_DB_TreeItem;

// The plant tree of a database window: branches and data cells of the
// database's loaded tree, each row marked with the colour of its alarm state.
// This is the tree's first form: it shows, expands and selects; editing,
// drag and drop and the owner-drawn rows come with the tree's own part.
class CDBTree : public QTreeWidget
{
    Q_OBJECT
public:
    CDBTree(I_Db* db, QWidget* parent = nullptr);

    I_Db* GetDb() const { return m_db; }
    // Rebuilds the rows from the database's tree root.
    void Reload();
    // The first row selected and focused.
    void SelectFirstRow();
    I_DB_TreeItem* GetCurrentItem() const;

private:
    void AddRows(QTreeWidgetItem* parentRow, I_DB_TreeItem* item);
    QIcon SeverityIcon(int severityId);

    I_Db* m_db = nullptr;
};
