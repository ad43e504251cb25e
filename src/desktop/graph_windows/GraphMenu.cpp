/*
 * Builds menu descriptions as plain item lists and provides the cursor and setting choices that
 * fill them. Items are appended in display order, submenus are nested as item lists, and Find
 * searches the whole tree by command id. The choice helpers work as a pair: SettingChoiceMenu
 * turns a table into checkable items, and ChoiceValueOfCommand maps the picked command back
 * through such a table.
 */
#include "graph_windows/GraphMenu.h"

#include "graph/IGraphWnd.h"
#include "graph_windows/GraphWnd.h"

// Without hasState the enabled and checked arguments are ignored: the item is enabled and not
// checkable. The returned reference points into the item vector, so the next append may invalidate
// it.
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

void CGraphMenu::AppendSubmenu(const QString& text, const CGraphMenu& submenu)
{
    // An empty submenu adds no entry at all.
    if (submenu.IsEmpty())
        return;
    GraphMenuItem item;
    item.text = text;
    item.submenu = submenu.Items();
    m_items.push_back(std::move(item));
}

namespace {

const GraphMenuItem* FindIn(const std::vector<GraphMenuItem>& items, int id)
{
    for (const GraphMenuItem& item : items) {
        if (!item.separator && !item.IsSubmenu() && item.id == id)
            return &item;
        // Depth first in menu order, so with duplicate ids the first one wins. The pointer refers
        // to the stored item and lasts only until the menu changes.
        if (const GraphMenuItem* inner = FindIn(item.submenu, id))
            return inner;
    }
    return nullptr;
}

} // namespace

const GraphMenuItem* CGraphMenu::Find(int id) const { return FindIn(m_items, id); }

void FillCursorTypeMenu(CGraphMenu& menu, const std::vector<GraphRibbonEntry>& cursorTypes, int currentType)
{
    for (const GraphRibbonEntry& entry : cursorTypes) {
        // Only types 0 and 1 have a command here; others are skipped, and if currentType is one of
        // those, no item is checked.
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

CGraphMenu SettingChoiceMenu(std::span<const GraphMenuChoice> choices, int current)
{
    CGraphMenu menu;
    for (const GraphMenuChoice& c : choices)
        menu.AppendItem(GraphWndText(c.section, c.key, c.english), c.id, true, true, c.value == current);
    return menu;
}

CGraphMenu SettingChoiceMenu(std::initializer_list<GraphMenuChoice> choices, int current)
{
    return SettingChoiceMenu(std::span<const GraphMenuChoice>(choices.begin(), choices.size()), current);
}

int ChoiceValueOfCommand(std::span<const GraphMenuChoice> choices, int command)
{
    for (const GraphMenuChoice& c : choices) {
        if (c.id == command)
            return c.value;
    }
    // Zero also stands for an unknown command, so it cannot be told from a choice whose value is
    // 0.
    return 0;
}

GraphRibbonEntry GraphTypeEntry(const char* key, const char* english, int view, int command)
{
    GraphRibbonEntry entry;
    entry.text = GraphWndText("GraphViewType", key, english);
    entry.value = view;
    entry.commandId = command;
    entry.image = 29;
    return entry;
}

GraphRibbonEntry CursorTypeEntry(int type, const char* key, const char* english, int command)
{
    GraphRibbonEntry entry;
    entry.value = type;
    entry.text = GraphWndText("Cursors", key, english);
    entry.commandId = command;
    return entry;
}

void AppendNoneAndSingleCursors(std::vector<GraphRibbonEntry>& entries)
{
    // Values 0 and 1 are the two that FillCursorTypeMenu accepts.
    entries.push_back(CursorTypeEntry(0, "None", "None"));
    entries.push_back(CursorTypeEntry(1, "Simple", "Single"));
}
