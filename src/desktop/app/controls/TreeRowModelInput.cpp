// Mouse, wheel and keys of the tree list's row model.
#include "app/controls/TreeRowModel.h"

#include "model/TreeItem.h"

#include <algorithm>

// The one pixel wide rectangle serves only for the row's vertical position; the horizontal range
// follows from the item's level. A level 2 item gives indent 40 and x from 26 to 34, and a 16
// pixel row at y = 0 has its middle at 8, so y runs from 4 to 12, ends included.
bool TreeRowModel::InExpanderArea(int row, int x, int y) const
{
    const I_TreeItem* item = GetItemAt(row);
    const QRect rect = RowRect(row, 1);
    if (!item || rect.isNull())
        return false;
    const int indent = item->GetLevel() * kLevelIndent;
    const int middle = (rect.top() + rect.top() + rect.height()) / 2;
    return x >= indent - 14 && x <= indent - 6 && y >= middle - 4 && y <= middle + 4;
}

// A press on an already selected row only sets state 2 and keeps the selection, so that several
// rows can be dragged; OnLButtonUp reduces the selection if no drag took place. A press below the
// rows leaves selection and caret alone.
bool TreeRowModel::OnLButtonDown(int x, int y, Qt::KeyboardModifiers modifiers)
{
    int row = -1;
    I_TreeItem* item = ItemFromPoint(x, y, &row);
    m_mouseState = 0;
    if (!item)
        return true;
    const bool expanderArea = InExpanderArea(row, x, y);
    if (expanderArea && item->HasChildren()) {
        ToggleItem(item);
        return false;
    }
    const bool caretValid = m_caretRow >= 0 && m_caretRow < RowCount();
    if ((modifiers & Qt::ShiftModifier) && caretValid) {
        std::fill(m_selected.begin(), m_selected.end(), 0);
        // The range starts at the old caret, so this must run before the caret moves to the
        // clicked row. The next Shift click then extends from that row.
        SelectRange(m_caretRow, row);
    } else if (modifiers & Qt::ControlModifier) {
        SetRowSelected(row, !IsRowSelected(row));
    } else if (IsRowSelected(row)) {
        m_mouseState = 2;
    } else if (!expanderArea) {
        std::fill(m_selected.begin(), m_selected.end(), 0);
        SetRowSelected(row, true);
    }
    m_caretRow = row;
    m_downX = x;
    m_downY = y;
    StateChanged();
    return true;
}

void TreeRowModel::OnLButtonUp()
{
    // State 2 survives until here only when OnMouseMove has not begun a drag. Then the click
    // counts as a plain one and leaves just the caret row selected.
    if (m_mouseState == 2 && (GetSelectedCount() > 1 || !IsRowSelected(m_caretRow))) {
        std::fill(m_selected.begin(), m_selected.end(), 0);
        SetRowSelected(m_caretRow, true);
    }
    m_mouseState = 0;
    m_downX = -1;
    m_downY = -1;
}

bool TreeRowModel::OnMouseMove(int x, int y, bool leftButtonDown, bool dragRunning)
{
    if (dragRunning || !leftButtonDown || GetSelectedCount() == 0 || (x == m_downX && y == m_downY))
        return false;
    // Only a move after a press in this list starts a drag.
    if (m_downX == -1 && m_downY == -1)
        return false;
    // Dropping state 2 keeps the release from reducing the dragged selection. The press position
    // stays set until OnLButtonUp, so dragRunning is what stops later moves from reporting another
    // drag.
    m_mouseState = 0;
    return true;
}

// A right click on a selected row keeps the whole selection; on an unselected one it selects that
// row alone.
void TreeRowModel::OnRButtonDown(int x, int y, Qt::KeyboardModifiers modifiers)
{
    int row = -1;
    if (ItemFromPoint(x, y, &row)) {
        m_caretRow = row;
        if (modifiers & Qt::ControlModifier) {
            SetRowSelected(row, !IsRowSelected(row));
        } else if (!IsRowSelected(row)) {
            std::fill(m_selected.begin(), m_selected.end(), 0);
            SetRowSelected(row, true);
        }
    } else {
        ClearSelection();
        m_caretRow = -1;
    }
    StateChanged();
}

void TreeRowModel::OnLButtonDblClk(int x, int y)
{
    I_TreeItem* item = ItemFromPoint(x, y);
    if (item && item->HasChildren())
        ToggleItem(item);
}

void TreeRowModel::OnMouseWheel(int delta)
{
    // Only the sign of delta counts, not its size: a positive delta at top row 2 gives row 0, not
    // -1.
    SetTopRow(delta > 0 ? std::max(m_topRow - kWheelRows, 0) : m_topRow + kWheelRows);
}

// Shift only adds the target row to the selection, so going back over selected rows does not
// deselect them. Callers pass a row that exists.
void TreeRowModel::MoveTo(int row, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ShiftModifier))
        std::fill(m_selected.begin(), m_selected.end(), 0);
    SetRowSelected(row, true);
    EnsureRowVisible(row);
    m_caretRow = row;
    StateChanged();
}

TreeRowModel::KeyResult TreeRowModel::OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    KeyResult result;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    const int last = RowCount() - 1;
    // A caret outside the rows (after a right-click on empty space) moves from the
    // nearest end instead of to a row that does not exist.
    const int caret = std::clamp(m_caretRow, -1, last + 1);
    switch (key) {
    case Qt::Key_Return:
        ToggleRow(m_caretRow);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (last < 0)
            break;
        const int from = std::clamp(caret, 0, last);
        // With 25 rows and the caret at 20, page down stops at row 24.
        const int r = key == Qt::Key_PageUp ? std::max(from - kPageRows, 0) : std::min(from + kPageRows, last);
        std::fill(m_selected.begin(), m_selected.end(), 0);
        if (shift)
            SelectRange(std::min(r, from), std::max(r, from));
        // Shift is passed whatever the user held, because MoveTo would otherwise clear the range
        // selected just above.
        MoveTo(r, Qt::ShiftModifier);
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (key == Qt::Key_Left) {
            I_TreeItem* item = GetCaretItem();
            if (item && item->HasChildren() && item->IsExpanded())
                CollapseItem(item);
        }
        if (caret <= 0 || last < 0) {
            result.handled = false;
            return result;
        }
        // Left also moves up after collapsing. The collapsed rows lay below the caret, so caret -
        // 1 still exists; a caret clamped to last + 1 lands on the last row.
        MoveTo(std::min(caret - 1, last), modifiers);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (key == Qt::Key_Right) {
            I_TreeItem* item = GetCaretItem();
            if (item && item->HasChildren() && !item->IsExpanded())
                ExpandItem(item, true);
        }
        // The last row was counted before ExpandItem, so Right on the bottom row expands it but
        // leaves the caret there and reports the key as not handled.
        if (caret >= last) {
            result.handled = false;
            return result;
        }
        MoveTo(caret + 1, modifiers);
        break;
    case Qt::Key_Insert:
        if (ctrl)
            result.commands.push_back(CmdCopy);
        if (shift)
            result.commands.push_back(CmdPaste);
        break;
    case Qt::Key_Delete:
        result.commands.push_back(shift ? CmdCut : CmdDelete);
        break;
    case Qt::Key_A:
        if (ctrl)
            SelectAll();
        break;
    case Qt::Key_C:
        if (ctrl)
            result.commands.push_back(CmdCopy);
        break;
    case Qt::Key_V:
        if (ctrl)
            result.commands.push_back(CmdPaste);
        break;
    case Qt::Key_X:
        if (ctrl)
            result.commands.push_back(CmdCut);
        break;
    case Qt::Key_Asterisk:
        if (keypad) {
            if (I_TreeItem* first = GetItemAt(0)) {
                result.waitCursor = true;
                if (AreChildBranchesExpanded(first)) {
                    // Collapsing everything and then expanding the first item again leaves its
                    // direct children in view.
                    CollapseAll(first);
                    ExpandItem(first, false);
                } else {
                    ExpandAll(first);
                }
            }
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (keypad) {
            // Items are collected before the loop, since expanding and collapsing shift the row
            // numbers.
            std::vector<I_TreeItem*> items;
            GetSelectedItems(items);
            for (I_TreeItem* item : items) {
                if (key == Qt::Key_Plus)
                    ExpandAll(item);
                else
                    CollapseItem(item);
            }
        }
        break;
    default:
        break;
    }
    return result;
}
