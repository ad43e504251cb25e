#pragma once

#include <QRect>
#include <QString>

#include <vector>

// What the page list asks of its pages, by page id.
class ITabPageEvents
{
public:
    virtual ~ITabPageEvents() = default;
    // May the current page be left? A page that answers false keeps its tab.
    virtual bool CheckPage(int id) { return true; }
    // The old page first gets the focus (so that an editor on it commits), then
    // is disabled and hidden.
    virtual void Deactivate(int id) {}
    // The new page gets the focus, is shown and enabled and initialised again.
    virtual void Activate(int id) {}
};

// The rules of the page tab control without a window: named pages in tab order, the
// current one, switching with the current page's veto, selection by name.
class TabPageSet
{
public:
    explicit TabPageSet(ITabPageEvents* events) : m_events(events) {}

    // Appends a page; the first becomes current (and is activated). Returns its index.
    int AddPage(const QString& name, int id);
    // False when the current page refused or no page has the name (exact match).
    bool SelectPage(const QString& name);
    // Asks the current page first; an index outside the pages changes no page.
    bool SelectPageIndex(int index);
    // The tab bar moved to index (the user's click was allowed): switch pages.
    void SwitchTo(int index);
    // Allowed before a change of tab.
    bool CanLeave() const;
    QString GetCurrentPageName() const;
    int CurrentIndex() const { return m_current; }
    int CurrentId() const;
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Deactivates the current page and forgets every page.
    void RemoveAllPages();

    // Where a page lies: below tab 0's rectangle, inside the control's client area.
    static QRect PageRect(const QRect& firstTab, const QRect& client);

private:
    struct Page
    {
        QString name;
        int id;
    };
    ITabPageEvents* m_events;
    std::vector<Page> m_pages;
    int m_current = -1;
};
