#pragma once

#include <unordered_set>
#include <vector>

class I_DB_TreeItem;
class QWidget;

// The program-wide set of cut or copied tree items, with the tree window that
// shows them marked (in red) and the mode. One object for the whole program,
// so Copy in one database window and Paste in another copy between databases.
// User-interface thread only.
class TreeClipboard
{
public:
    enum Mode { None = 0, Copy = 1, Cut = 2 };

    static TreeClipboard& Instance();

    // Replaces the content; the items are not owned.
    void Set(const std::vector<I_DB_TreeItem*>& items, QWidget* markingWindow, Mode mode);
    // Items and lookup set cleared, marking window null, mode 0; the former
    // marking window is repainted so that its red rows go.
    void Clear();
    bool Contains(const I_DB_TreeItem* item) const { return m_lookup.count(item) != 0; }
    bool IsEmpty() const { return m_items.empty(); }
    const std::vector<I_DB_TreeItem*>& Items() const { return m_items; }
    QWidget* MarkingWindow() const { return m_markingWindow; }
    Mode GetMode() const { return m_mode; }

private:
    std::vector<I_DB_TreeItem*> m_items;
    std::unordered_set<const I_DB_TreeItem*> m_lookup;
    QWidget* m_markingWindow = nullptr;
    Mode m_mode = None;
};
