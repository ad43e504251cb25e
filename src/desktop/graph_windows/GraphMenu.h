#pragma once

#include <QString>

#include <initializer_list>
#include <span>
#include <vector>

struct GraphRibbonEntry;

// A context menu as data: what the window kinds build and tests read. A thin
// builder (ShowGraphMenu) shows it as a QMenu and hands the chosen command id to
// the window's OnCommand.
struct GraphMenuItem
{
    QString text;
    int id = 0;
    bool enabled = true;
    // checkable: the item carries a check state; checked: the mark is shown.
    bool checkable = false;
    bool checked = false;
    bool separator = false;
    std::vector<GraphMenuItem> submenu;

    bool IsSubmenu() const { return !submenu.empty(); }
};

class CGraphMenu
{
public:
    // Appends at the running position. The enabled and check flags apply only
    // when hasState is set (an item without state is enabled and unchecked).
    GraphMenuItem& AppendItem(const QString& text, int id, bool enabled = true, bool hasState = false,
                              bool checked = false);
    void AppendSeparator();
    // A submenu from another menu's items; an empty submenu is not added.
    void AppendSubmenu(const QString& text, const CGraphMenu& submenu);

    const std::vector<GraphMenuItem>& Items() const { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }
    // The item of that command, searched through the submenus; null when none.
    const GraphMenuItem* Find(int id) const;

private:
    std::vector<GraphMenuItem> m_items;
};

// The cursor commands of the menus.
inline constexpr int kCmdCursorNone = 33555;
inline constexpr int kCmdCursorSingle = 33556;

// One item per entry of a window's cursor-type list (value = cursor type) of type
// 0 (command 33555) or 1 (33556), other types skipped; each enabled and checked
// when its type is currentType. Both the order and static windows' form and the
// speed-domain windows' form of this rule are this one call.
void FillCursorTypeMenu(CGraphMenu& menu, const std::vector<GraphRibbonEntry>& cursorTypes, int currentType);
void AddCursorMenuItems(CGraphMenu& menu, const std::vector<GraphRibbonEntry>& cursorTypes, int currentType);

// One choice of a view setting in a menu: the item's text (language-file
// section, key and English default), its command and the setting's value it
// stands for. Tables of these give both the submenu and what its commands set.
struct GraphMenuChoice
{
    const char* section;
    const char* key;
    const char* english;
    int id;
    int value;
};
// The choices as items in table order, each checkable, ticked where the value
// is current.
CGraphMenu SettingChoiceMenu(std::span<const GraphMenuChoice> choices, int current);
CGraphMenu SettingChoiceMenu(std::initializer_list<GraphMenuChoice> choices, int current);
// The value of the table's row of that command; 0 for a command not in it.
int ChoiceValueOfCommand(std::span<const GraphMenuChoice> choices, int command);

// The entries of the windows' graph-type lists (text from "GraphViewType",
// ribbon image 29) and cursor-type lists (text from "Cursors"; command 0 where
// the window's menu maps the type itself).
GraphRibbonEntry GraphTypeEntry(const char* key, const char* english, int view, int command);
GraphRibbonEntry CursorTypeEntry(int type, const char* key, const char* english, int command = 0);
// "None" (0) and "Single" (1).
void AppendNoneAndSingleCursors(std::vector<GraphRibbonEntry>& entries);
