/*
 * Keeps one shared list of marked tree items and repaints the windows concerned when the content
 * changes.
 */
#include "tree/TreeClipboard.h"

#include <QWidget>

TreeClipboard& TreeClipboard::Instance()
{
    static TreeClipboard clipboard;
    return clipboard;
}

void TreeClipboard::Set(const std::vector<I_DB_TreeItem*>& items, QWidget* markingWindow, Mode mode)
{
    // Clearing first repaints the previous marking window, which may differ from the new one.
    Clear();
    m_items = items;
    m_lookup.insert(items.begin(), items.end());
    m_markingWindow = markingWindow;
    m_mode = mode;
    if (m_markingWindow)
        m_markingWindow->update();
}

void TreeClipboard::Clear()
{
    QWidget* former = m_markingWindow;
    m_items.clear();
    m_lookup.clear();
    m_markingWindow = nullptr;
    m_mode = None;
    if (former)
        former->update();
}
