#pragma once

#include <QLine>
#include <QRect>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class I_TreeItem;

// Observer of the row list (the item model of the tree list widget). Structural
// changes come as one block per operation.
class ITreeRowListener
{
public:
    virtual ~ITreeRowListener() = default;
    virtual void RowsAboutToBeInserted(int first, int count) {}
    virtual void RowsInserted() {}
    virtual void RowsAboutToBeRemoved(int first, int count) {}
    virtual void RowsRemoved() {}
    // Selection, caret or top row changed: repaint.
    virtual void StateChanged() {}
};

// What the painting of one row consists of, in row coordinates (the row rectangle
// given to Decorate). Lines run from p1 up to but excluding p2.
struct TreeRowDecoration
{
    int indent = 0;
    QRect content;              // where the derived list draws icon and text
    std::vector<QLine> lines;   // grey tree lines
    bool hasExpander = false;
    QRect expanderBox;          // filled white, outlined black (right/bottom exclusive)
    std::vector<QLine> signs;   // minus, and for a collapsed item the plus stroke (black)
    std::vector<QLine> shadow;  // light grey
};

// The rules of the owner-drawn tree list, without a window: the rows of the shown
// items in depth-first order, the item-to-row map, placement by sort id, expanding
// and collapsing, selection, keys, mouse, wheel, scrolling and the tree-line
// geometry. Items are not owned. User-interface thread only.
//
// Bulk operations (expanding a whole subtree, collapsing) change the rows as one
// block and rebuild the map once per operation, so expanding 50 000 items is linear.
// The memory of the large lists a model replaces or leaves behind is kept for the
// next model of the same thread (one list of each kind, the largest).
class TreeRowModel
{
public:
    TreeRowModel();
    ~TreeRowModel();
    TreeRowModel(const TreeRowModel&) = delete;
    TreeRowModel& operator=(const TreeRowModel&) = delete;

    void SetListener(ITreeRowListener* listener) { m_listener = listener; }
    // Row height in pixels of an item, asked whenever a row's height is needed;
    // 16 when none is set.
    void SetRowHeightFunction(std::function<int(I_TreeItem*)> height) { m_rowHeight = std::move(height); }
    // Kept heights instead, for owners whose heights change only when they say
    // so: heights[i] of items[i] for count items (an item may be null). Every
    // row is measured once as it is placed, in runs of rows while their items
    // are fresh in the cache (a whole-tree expansion does not visit its items a
    // second time), and keeps its height until ForgetRowHeights.
    using RowHeightsFunction = std::function<void(I_TreeItem* const* items, int* heights, size_t count)>;
    void SetRowHeightsFunction(RowHeightsFunction heights);
    // Every row is measured again when a height is next asked for. Const: the
    // kept heights are a cache of what the owner answers.
    void ForgetRowHeights() const { m_heightsStale = true; }
    // Every row has the same height (false without rows).
    bool RowHeightsUniform() const;
    // Height of the visible area in pixels.
    void SetClientHeight(int height) { m_clientHeight = height; }
    int ClientHeight() const { return m_clientHeight; }

    // Rows and items.
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    I_TreeItem* GetItemAt(int row) const;
    int FindItemIndex(const I_TreeItem* item) const;
    int CaretRow() const { return m_caretRow; }
    void SetCaretRow(int row) { m_caretRow = row; }
    I_TreeItem* GetCaretItem() const;
    int InsertItem(I_TreeItem* item, bool keepExpanded);
    int AddItem(I_TreeItem* item, bool keepExpanded);
    int AddItemTree(I_TreeItem* item);
    int RemoveItemRows(I_TreeItem* item, bool keepOwnRow);
    void RemoveAllRows();
    // The rows become exactly rows (an item shown when it is visible and its
    // parent is shown and expanded, as the caller computed them), in one block:
    // items that stay keep their selection, the caret stays on its item when
    // that is still shown. False when rows equal the current ones.
    bool ReplaceRows(const std::vector<I_TreeItem*>& rows);

    // Expanding and collapsing.
    int ExpandItem(I_TreeItem* item, bool scroll);
    void ExpandAll(I_TreeItem* item);
    int CollapseItem(I_TreeItem* item);
    void CollapseAll(I_TreeItem* item);
    void ToggleItem(I_TreeItem* item);
    void ToggleRow(int row);
    void EnsureChildrenVisible(I_TreeItem* item);
    static bool AreChildBranchesExpanded(const I_TreeItem* item);

    // Selection.
    int SelectItem(I_TreeItem* item);
    bool IsItemSelected(const I_TreeItem* item) const;
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    void ClearSelection();
    void SelectRange(int first, int last);
    void SelectAll();
    int GetSelectedCount() const;
    void GetSelectedIndexes(std::vector<int>& rows) const;
    void GetSelectedItems(std::vector<I_TreeItem*>& items) const;

    // Scrolling and geometry (rows from the top row down, y = 0 at the top row).
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row);
    int MaxTopRow() const;
    int RowHeight(int row) const;
    // Rectangle of a row relative to the top row, width given; empty above the top row.
    QRect RowRect(int row, int width) const;
    // Scrolls so that the row is wholly visible (what selecting a row does).
    void EnsureRowVisible(int row);
    // Item and row under a point, or null and -1.
    I_TreeItem* ItemFromPoint(int x, int y, int* row = nullptr) const;

    // Painting of one row, in the coordinates of rowRect.
    TreeRowDecoration Decorate(int row, const QRect& rowRect) const;

    // Input. Commands are the derived list's edit hooks, in the order to call them.
    enum Command { CmdDelete, CmdCopy, CmdCut, CmdPaste };
    struct KeyResult
    {
        bool handled = true;     // false for the two early stops: no focus, no hook
        bool waitCursor = false;
        std::vector<Command> commands;
    };
    KeyResult OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // False after a click on an expander (no hook is called then).
    bool OnLButtonDown(int x, int y, Qt::KeyboardModifiers modifiers);
    void OnLButtonUp();
    // True when a drag begins: left button down over a selection, moved, no drag running.
    bool OnMouseMove(int x, int y, bool leftButtonDown, bool dragRunning);
    void OnRButtonDown(int x, int y, Qt::KeyboardModifiers modifiers);
    void OnLButtonDblClk(int x, int y);
    void OnMouseWheel(int delta);

    int MouseState() const { return m_mouseState; }

    static constexpr int kLevelIndent = 20;
    static constexpr int kPageRows = 10;
    static constexpr int kWheelRows = 3;

private:
    class RowMap;

    bool IsShown(const I_TreeItem* item) const { return FindItemIndex(item) >= 0; }
    static bool IsInSubtree(const I_TreeItem* row, const I_TreeItem* item);
    bool HasLaterSibling(int row) const;
    bool InExpanderArea(int row, int x, int y) const;
    void MoveTo(int row, Qt::KeyboardModifiers modifiers);
    // heights: the kept heights of items when the caller measured them.
    void InsertBlock(int first, const std::vector<I_TreeItem*>& items, const std::vector<char>* selection,
                     std::vector<int>* heights = nullptr);
    // rows is the whole new row list, of which [first, first + count) are new
    // and the rest the current rows in order; it takes the place of the rows
    // (and heights, when given, of the kept heights), as one inserted block.
    void SwapInBlock(size_t first, size_t count, std::vector<I_TreeItem*>& rows, std::vector<int>* heights,
                     const std::vector<char>* selection);
    // The two ends of a block insertion around the change of the rows (and heights).
    void BeginInsert(size_t first, size_t count);
    void EndInsert(size_t first, size_t count, const std::vector<char>* selection);
    void MeasureRows(I_TreeItem* const* items, int* heights, size_t count) const;
    void EnsureRowHeights() const;
    void RemoveBlock(int first, int count);
    int EndOfSubtree(int row) const;
    void StateChanged();

    std::vector<I_TreeItem*> m_rows;
    std::vector<char> m_selected;
    std::unique_ptr<RowMap> m_map;
    int m_caretRow = 0;
    int m_mouseState = 0;
    int m_downX = -1;
    int m_downY = -1;
    int m_topRow = 0;
    int m_clientHeight = 0;
    std::function<int(I_TreeItem*)> m_rowHeight;
    RowHeightsFunction m_rowHeights;
    // Parallel to m_rows while m_rowHeights is set.
    mutable std::vector<int> m_heights;
    mutable bool m_heightsStale = false;
    ITreeRowListener* m_listener = nullptr;
};
