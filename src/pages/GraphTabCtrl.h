#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class CDataCell;
class CNoteTab;
class CTab;
class HTMLTab;
class GraphParams;
class I_Db;
class QStackedWidget;
class QTabBar;

// The tab strip of a database window's graph pane: a bottom tab bar over the
// stack of its pages. Every tab holds one CTab; the last tab is the "+" page
// that new pages are put before. It knows its fast-view page (or none) and
// the pages the item summary generated (by their flag). Indexes are tab
// indexes, -1 for none. User-interface thread only.
class CGraphTabCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit CGraphTabCtrl(I_Db* db, QWidget* parent = nullptr);
    ~CGraphTabCtrl() override;

    I_Db* GetDb() const { return m_db; }
    int GetTabCount() const;
    // Null outside the strip.
    CTab* GetPage(int index) const;
    int GetActiveTabIndex() const;
    CTab* GetActivePage() const;
    // Activates the tab; when that makes the fast-view page active,
    // onFastviewActivated is called. Indexes outside the strip are ignored.
    void ActivateTab(int index);
    // The same without that call: for the code that fills the fast view.
    void SetActivePage(CTab* page);
    int FindTab(const CTab* page) const;
    // The page whose name equals the text exactly, or null.
    CTab* FindTabByName(const QString& name) const;
    bool HasTab(const CTab* page) const { return FindTab(page) >= 0; }
    int GetNewPageTabIndex() const;
    CTab* GetFastviewPage() const { return m_fastview; }
    // The notes page; none until ShowNotesPage made it.
    CNoteTab* GetNotesPage() const { return m_notes; }
    // Makes the notes page before the last tab when missing and activates it.
    CNoteTab* ShowNotesPage();
    // The report page, made before "+" (at 0 without "+") on first use.
    HTMLTab* GetReportTab();
    HTMLTab* FindReportTab() const { return m_report; }

    // A new page of the name at the strip position (clamped into the strip),
    // flagged generated.
    CTab* CreateGeneratedPage(const QString& name, int position);
    // Creates the fast-view page with the title before "+" when missing, flags
    // and activates it.
    CTab* EnsureFastviewPage(const QString& title);
    // Every window of every generated page destroyed, last page first.
    void ClearGeneratedPages();
    // Generated pages without a window closed.
    void CloseEmptyGeneratedPages();
    void ActivateFirstGeneratedPage();
    // Removes the page from the strip and destroys it with its windows; the
    // fast-view page is forgotten with it.
    void CloseTab(CTab* page);
    // Every page's graph windows that show the cell, and the pages' icons.
    void CloseGraphsOfCell(const CDataCell* cell);
    // Template pages rebuilt from their layouts for a new selection.
    void RefreshTemplatePages();

    // A disc of the COLORREF as the tab's icon; a value above 0xFFFFFF (or
    // negative) removes it.
    void SetTabAlarmIcon(int index, int colour);
    // The worst alarm colour of every page as its icon.
    void UpdateAlarmIcons();
    // The icon currently shown (tests): null without one.
    QImage GetTabIconImage(int index) const;

    // Stops (false) or resumes the strip's repainting while pages change.
    void SetRedraw(bool redraw);

    // Called when the fast-view page becomes the active tab.
    std::function<void()> onFastviewActivated;
    // Handed to every page made here (template pages ask it for their cells).
    std::function<bool(GraphParams* params, int entry, CDataCell*& cell)> matchTemplateCell;

    QTabBar* TabBar() const { return m_tabs; }

private:
    CTab* InsertPage(const QString& name, int position);
    CTab* InsertMadePage(CTab* page, const QString& name, int position);
    void OnCurrentChanged(int index);

    I_Db* m_db = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::vector<CTab*> m_pages; // in tab order, owned through the stack
    CTab* m_fastview = nullptr;
    HTMLTab* m_report = nullptr;
    CNoteTab* m_notes = nullptr;
    bool m_changing = false;
};
