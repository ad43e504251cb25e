/*
 * Keeps an ordered list of named pages and the index of the current one, and reports changes to an
 * optional event sink. Selecting asks the current page for permission, then SwitchTo deactivates
 * the old page before activating the new one.
 */
#include "app/controls/TabPageSet.h"

int TabPageSet::AddPage(const QString& name, int id)
{
    m_pages.push_back({name, id});
    const int index = PageCount() - 1;
    // The page is stored and made current before Activate, so a handler can already query it.
    if (m_current < 0) {
        m_current = index;
        if (m_events)
            m_events->Activate(id);
    }
    return index;
}

bool TabPageSet::CanLeave() const
{
    return m_current < 0 || !m_events || m_events->CheckPage(CurrentId());
}

bool TabPageSet::SelectPage(const QString& name)
{
    for (int i = 0; i < PageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)].name == name)
            return SelectPageIndex(i);
    return false;
}

bool TabPageSet::SelectPageIndex(int index)
{
    if (!CanLeave())
        return false;
    // The result is true even for an index out of range, which SwitchTo ignores.
    SwitchTo(index);
    return true;
}

void TabPageSet::SwitchTo(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    // Must precede the change of m_current, since CurrentId reads it.
    if (m_events && m_current >= 0)
        m_events->Deactivate(CurrentId());
    m_current = index;
    // Activated on every switch, also to the page that was current.
    if (m_events)
        m_events->Activate(CurrentId());
}

QString TabPageSet::GetCurrentPageName() const
{
    return m_current >= 0 ? m_pages[static_cast<size_t>(m_current)].name : QString();
}

int TabPageSet::CurrentId() const
{
    return m_current >= 0 ? m_pages[static_cast<size_t>(m_current)].id : -1;
}

void TabPageSet::RemoveAllPages()
{
    if (m_events && m_current >= 0)
        m_events->Deactivate(CurrentId());
    m_current = -1;
    m_pages.clear();
}

QRect TabPageSet::PageRect(const QRect& firstTab, const QRect& client)
{
    // Right and bottom edges exclusive, as the tab control measures them.
    const int x = firstTab.left();
    const int y = firstTab.top() + firstTab.height() + 1;
    // First tab (2, 2, 60x20) in a 300x200 client: origin (2, 23), size 296x175.
    return QRect(x, y, client.left() + client.width() - x - 2, client.top() + client.height() - y - 2);
}
