/*
 * Builds a graph menu as a plain tree of items, without creating any widgets, and looks commands
 * up in it by id. Entries keep the order in which they were appended, and a submenu is stored
 * inside its parent item.
 */
#include "graph/windows/GraphMenu.h"

#include "graph/IGraphWnd.h"

// The enabled and checked arguments count only with hasState: false, false, true gives an enabled
// item that cannot be checked. The returned reference lasts until the next append, which may move
// the items.
GraphMenuItem& CGraphMenu::AppendItem(const QString& text, int id, bool enabled, bool hasState, bool checked)
{
    GraphMenuItem item;
    item.text = text;
    item.id = id;
    item.enabled = hasState ? enabled : true;
    item.checkable = hasState;
    item.checked = hasState && checked;
    m_items.push_back(std::move(item));
    return m_items.back();
}

void CGraphMenu::AppendSeparator()
{
    GraphMenuItem item;
    item.separator = true;
    m_items.push_back(std::move(item));
}

// Copies the items, so fill the submenu first; an empty one leaves no entry.
void CGraphMenu::AppendSubmenu(const QString& text, const CGraphMenu& submenu)
{
    if (submenu.IsEmpty())
        return;
    GraphMenuItem item;
    item.text = text;
    item.submenu = submenu.Items();
    m_items.push_back(std::move(item));
}

namespace {

// Searches depth first and returns the first match in menu order. Separators and submenu headings
// never match, whatever their id.
const GraphMenuItem* FindIn(const std::vector<GraphMenuItem>& items, int id)
{
    for (const GraphMenuItem& item : items) {
        if (!item.separator && !item.IsSubmenu() && item.id == id)
            return &item;
        if (const GraphMenuItem* inner = FindIn(item.submenu, id))
            return inner;
    }
    return nullptr;
}

} // namespace

const GraphMenuItem* CGraphMenu::Find(int id) const { return FindIn(m_items, id); }

void FillCursorTypeMenu(CGraphMenu& menu, const std::vector<GraphRibbonEntry>& cursorTypes, int currentType)
{
    // Only values 0 and 1 have a command here. With currentType 1 the single cursor is checked;
    // with 2 neither item is.
    for (const GraphRibbonEntry& entry : cursorTypes) {
        if (entry.value != 0 && entry.value != 1)
            continue;
        menu.AppendItem(entry.text, entry.value == 0 ? kCmdCursorNone : kCmdCursorSingle, true, true,
                        entry.value == currentType);
    }
}

void AddCursorMenuItems(CGraphMenu& menu, const std::vector<GraphRibbonEntry>& cursorTypes, int currentType)
{
    FillCursorTypeMenu(menu, cursorTypes, currentType);
}
