#pragma once

#include "app/controls/MyTree.h"
#include "tree/TreeIconCache.h"

#include <QColor>
#include <QString>

#include <memory>
#include <unordered_set>
#include <vector>

class CBranch;
class CDataCell;
class CGraphColorScheme;
class I_Db;
class I_DB_TreeItem;
class IDbTreeHost;
class TreeFilter;

// The plant tree of one open database, the left pane of its database window:
// one owner-drawn row per shown branch or data cell with icon, alarm disc,
// name and additional-information suffix, the tree's own keys, the selection
// collectors the commands work on, and the refresh of items that another
// connection changed. The items belong to the database; the window is reached
// through the host. User-interface thread only.
class CDBTree : public CMyTree
{
    Q_OBJECT
public:
    // root: the database's plant tree (may be null); host may be null (tests).
    CDBTree(I_DB_TreeItem* root, IDbTreeHost* host, QWidget* parent = nullptr);
    ~CDBTree() override;

    I_DB_TreeItem* GetRoot() const { return m_root; }
    I_Db* GetDb() const;
    IDbTreeHost* GetHost() const { return m_host; }
    TreeFilter* GetFilter() const { return m_filter.get(); }
    TreeIconCache& IconCache() const { return m_icons; }

    // Filling: all rows removed, the root's subtree shown collapsed, the root
    // expanded and the branch states computed from the cells.
    void Reload();
    // Forgets every row (before the database frees its tree).
    void RemoveAllRows();
    // The first row becomes the only selected row and the caret.
    void SelectFirstRow();

    // Rows.
    void ShowSubtreeCollapsed(I_DB_TreeItem* item);
    void EnsureVisible(I_DB_TreeItem* item);
    void GoToItem(I_DB_TreeItem* item);
    // Null: the root.
    void UpdateItemHeights(I_DB_TreeItem* item = nullptr);

    // The selected rows' items in row order.
    void GetSelectedDbItems(std::vector<I_DB_TreeItem*>& items) const;
    void GetSelectedDataCells(std::vector<CDataCell*>& cells) const;
    void GetSelectionSubtrees(std::vector<I_DB_TreeItem*>& items) const;

    // Row drawing rules.
    int GetItemHeight(I_DB_TreeItem* item) const;
    const QImage* GetItemIcon(I_DB_TreeItem* item) const;
    bool GetCellKindIcon(int kind, const QImage*& picture) const;
    bool GetImageIcon(int imageId, const QImage*& picture) const;
    void FreeIconCache();
    bool GetBranchInfo(CBranch* branch, QString& suffix) const;
    // Always 1; appends to suffix.
    int GetCellInfo(CDataCell* cell, QString& suffix) const;
    // Name and suffix as the row shows them.
    QString GetRowText(I_DB_TreeItem* item) const;
    // The row's text colour, given the colour the base chose (window text, or
    // highlight text for a selected row).
    QColor GetRowTextColor(I_DB_TreeItem* item, bool selected, const QColor& baseText) const;
    // COLORREF of the alarm disc; false when the row has none.
    bool GetAlarmDiscColor(I_DB_TreeItem* item, int& colour) const;

    // Selection change and keys.
    void OnSelectionChanged();
    void OnItemClicked(int x, int y);
    void OnTreeKey(int key, Qt::KeyboardModifiers modifiers);
    CDataCell* FindNextMatchingCell(CDataCell* cell) const;
    CDataCell* FindPrevMatchingCell(CDataCell* cell) const;

    // Refresh. item null: the root.
    bool RefreshChangedItems(I_DB_TreeItem* item);
    void RefreshTabAlarmIcons();

    // Drag and drop.
    void RegisterDropFormats();
    int RowFromPoint(int x, int y) const;
    void ActivateParentFrame();

    // CMyTree hooks.
    void AfterLButtonDown(Qt::KeyboardModifiers keys, int x, int y) override;
    void AfterKeyDown(int key) override;
    void DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const override;
    int GetRowHeight(I_TreeItem* item) const override;
    void BeginDrag() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Text heights of the two tree fonts, measured again only when the colour
    // scheme (which holds the fonts) was replaced.
    void MeasureFonts() const;
    bool MoveSelectionTo(I_DB_TreeItem* item);
    // Whether a cell holds stored data. A cell without the stored flag counts its
    // data in the database; that answer is kept until the cell is re-read or the
    // tree reloaded, so painting does not ask the database for every row.
    bool CellHasData(CDataCell* cell) const;

    I_DB_TreeItem* m_root = nullptr;
    IDbTreeHost* m_host = nullptr;
    mutable TreeIconCache m_icons;
    std::unique_ptr<TreeFilter> m_filter;
    mutable int m_cellTextHeight = -1;
    mutable int m_branchTextHeight = -1;
    mutable std::shared_ptr<const CGraphColorScheme> m_measuredScheme;
    mutable std::unordered_set<const CDataCell*> m_cellsWithoutData;
    // The item last expanded automatically while dragging over the tree.
    I_DB_TreeItem* m_dragHoverItem = nullptr;
    bool m_dropFormatsRegistered = false;
    Qt::KeyboardModifiers m_keyModifiers;
};
