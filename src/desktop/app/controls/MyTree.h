#pragma once

#include "app/controls/DragDrop.h"
#include "app/controls/TreeRowModel.h"

#include <QAbstractListModel>
#include <QListView>

class CMyTree;

// The rows of a tree list as an item model: one row per shown item, its item pointer
// under Qt::UserRole, its name as display text.
class TreeListItemModel : public QAbstractListModel, public ITreeRowListener
{
    Q_OBJECT
public:
    TreeListItemModel(TreeRowModel& rows, CMyTree* view);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Without the base's virtual round trips: a layout asks for every row's index.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void RowsAboutToBeInserted(int first, int count) override;
    void RowsInserted() override;
    void RowsAboutToBeRemoved(int first, int count) override;
    void RowsRemoved() override;
    void StateChanged() override;

private:
    TreeRowModel& m_rows;
    CMyTree* m_view;
};

// The owner-drawn tree list: a list of the shown items of a tree with tree lines,
// expander boxes, multiple selection and its own keys and mouse, drawing each row's
// content through the derived list. The rules live in TreeRowModel; the items belong
// to the owner, who adds and removes their rows.
class CMyTree : public QListView, public IDragSource, public IDragTarget
{
    Q_OBJECT
public:
    explicit CMyTree(QWidget* parent = nullptr);
    ~CMyTree() override;

    TreeRowModel& Rows() { return m_rows; }
    const TreeRowModel& Rows() const { return m_rows; }

    // The operations of the row model, for the owner.
    I_TreeItem* GetItemAt(int row) const { return m_rows.GetItemAt(row); }
    int FindItemIndex(const I_TreeItem* item) const { return m_rows.FindItemIndex(item); }
    I_TreeItem* GetCaretItem() const { return m_rows.GetCaretItem(); }
    int InsertItem(I_TreeItem* item, bool keepExpanded) { return m_rows.InsertItem(item, keepExpanded); }
    int AddItem(I_TreeItem* item, bool keepExpanded) { return m_rows.AddItem(item, keepExpanded); }
    int AddItemTree(I_TreeItem* item) { return m_rows.AddItemTree(item); }
    int RemoveItemRows(I_TreeItem* item, bool keepOwnRow) { return m_rows.RemoveItemRows(item, keepOwnRow); }
    int ExpandItem(I_TreeItem* item, bool scroll) { return m_rows.ExpandItem(item, scroll); }
    void ExpandAll(I_TreeItem* item) { m_rows.ExpandAll(item); }
    int CollapseItem(I_TreeItem* item) { return m_rows.CollapseItem(item); }
    void CollapseAll(I_TreeItem* item) { m_rows.CollapseAll(item); }
    void ToggleItem(I_TreeItem* item) { m_rows.ToggleItem(item); }
    int SelectItem(I_TreeItem* item) { return m_rows.SelectItem(item); }
    bool IsItemSelected(const I_TreeItem* item) const { return m_rows.IsItemSelected(item); }
    int GetSelectedCount() const { return m_rows.GetSelectedCount(); }
    void GetSelectedItems(std::vector<I_TreeItem*>& items) const { m_rows.GetSelectedItems(items); }
    I_TreeItem* ItemFromPoint(const QPoint& point, int* row = nullptr) const;

    // Paints one row (the delegate calls it).
    void PaintRow(QPainter& painter, const QRect& rect, int row) const;

    // Hooks of the derived lists; the base does nothing.
    virtual void DeleteSelection() {}
    virtual void CopySelection() {}
    virtual void CutSelection() {}
    virtual void PasteSelection() {}
    virtual void AfterLButtonDown(Qt::KeyboardModifiers keys, int x, int y) {}
    virtual void AfterLButtonUp(Qt::KeyboardModifiers keys, int x, int y) {}
    virtual void AfterRButtonDown(Qt::KeyboardModifiers keys, int x, int y) {}
    virtual void AfterLButtonDblClk(Qt::KeyboardModifiers keys, int x, int y) {}
    virtual void AfterKeyDown(int key) {}
    virtual void DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const {}
    virtual int GetRowHeight(I_TreeItem* item) const { return 18; }
    // No brush: the window colour.
    virtual QBrush GetRowBrush(I_TreeItem* item) const { return QBrush(); }
    virtual void BeginDrag() {}

    void SyncScrollFromRows();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TreeRowModel m_rows;
    TreeListItemModel* m_model;
    bool m_syncing = false;
};
