#pragma once

#include "pages/PageStrip.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CDataCell;
class CNoteTab;
class CTab;
class HTMLTab;
class GraphParams;
class I_Db;
class Protocol;
class ProtocolTab;
class QMenu;
class QPrinter;
class QStackedWidget;
class QTabBar;

// The tab strip of a database window's graph pane: a bottom tab bar over the
// stack of its pages. Every tab holds one CTab; the last tab is the "+" page
// that new pages are put before. Besides the user's pages it holds the
// fast-view, notes and report pages and the pages the plant tree generated
// (by their flag). It names, renames, activates and closes pages, draws the
// tabs' alarm icons, saves the active page as a record and opens stored
// pages again; the rules are PageStrip's. Indexes are tab indexes, -1 for
// none. User-interface thread only.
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
    // Activates the tab and shows its page; when that makes the fast-view
    // page active, onFastviewActivated is called. Indexes outside the strip
    // are ignored.
    void ActivateTab(int index);
    // The same without that call: for the code that fills the fast view.
    void SetActivePage(CTab* page);
    int FindTab(const CTab* page) const;
    // The page whose name equals the text exactly, or null.
    CTab* FindTabByName(const QString& name) const;
    bool IsNameTaken(const QString& name) const { return FindTabByName(name) != nullptr; }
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
    PageStrip::Kind KindOf(const CTab* page) const;
    // The tab's label (the page name with its marks).
    QString GetTabLabel(int index) const;

    // What the strip does when its window starts: the notes page (notesTab),
    // the fast view at the front (previewTab), the first tab active.
    void ShowStartPages(bool previewTab, bool notesTab);
    // A page as a tab at position (clamped into the strip): its label, the
    // drop hand-over of "+", its alarm icon.
    CTab* InsertPage(CTab* page, int position);
    // A new page from a saved page record (built from it), or an empty free
    // page without one.
    CTab* AddPage(const QString& name, int position, const ProtocolTab* record);
    CTab* AddNewPage(const QString& name, int position, int pageFormat);
    // The user's new page before the last tab, activated: format 0 takes
    // Other_v2/ReportPageFormat; askName shows the name prompt (null when
    // cancelled).
    CTab* AddNewTab(bool askName, int pageFormat);
    // A new page of the name at the strip position (clamped into the strip),
    // flagged generated (the plant tree's tagged pages).
    CTab* CreateGeneratedPage(const QString& name, int position);
    // Creates the fast-view page with the title at the front when missing,
    // flags and activates it.
    CTab* EnsureFastviewPage(const QString& title);
    // Every window of every generated page destroyed, last page first.
    void ClearGeneratedPages();
    // Generated pages without a window closed.
    void CloseEmptyGeneratedPages();
    void ActivateFirstGeneratedPage();
    // Removes the page from the strip and destroys it with its windows; the
    // fast-view, notes or report page is forgotten with it. When it was the
    // active page a neighbour that is no special page becomes active.
    void CloseTab(CTab* page);
    // Every page but "+", the fast view and the notes page, last tab first.
    void CloseAllPages();
    // Every page's graph windows that show the cell, and the pages' icons.
    void CloseGraphsOfCell(const CDataCell* cell);
    // The same for a cell that is deleted: the windows store no view of it.
    void RemoveGraphsOfCellAllPages(const CDataCell* cell);
    // Template pages rebuilt from their layouts for a new selection.
    void RefreshTemplatePages();

    // The page takes the name; a template's label gets " (*)".
    void SetPageName(CTab* page, const QString& name);
    // The name prompt for the active ordinary graph page.
    void RenameActivePage();

    // The active page as a new record (*out, owned by the caller, also when
    // it holds no page), a template when asTemplate.
    void BuildProtocol(Protocol** out, bool asTemplate);
    // Opens the first page of a stored record at the front, after asking to
    // close open pages of its name (No: nothing happens).
    void OpenProtocol(const Protocol* protocol);
    // The report page prints its document; other pages go through the print
    // dialog sheet by sheet.
    void PrintActiveTab();

    // The tab menu of a tab (null for "+", notes and no page) and its
    // commands on the tab remembered by the last right or middle click.
    std::unique_ptr<QMenu> MakeTabMenu(int index);
    void OnCommand(int id);
    void SetMenuTab(int index) { m_menuTab = index; }
    int GetMenuTab() const { return m_menuTab; }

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
    // The user's answers; tests replace them. askName: the text prompt (true
    // and the text on OK); showError: the taken-name message; askYesNo: true
    // for Yes; choosePrinter: the print dialog (true when a printer was set up).
    std::function<bool(const QString& title, int maxLength, QString& text)> askName;
    std::function<void(const QString& text, const QString& caption)> showError;
    std::function<bool(const QString& text, const QString& caption)> askYesNo;
    std::function<bool(QPrinter& printer)> choosePrinter;

    QTabBar* TabBar() const { return m_tabs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTab* MakeFreePage(const QString& name, int position);
    std::vector<PageStrip::Kind> Kinds() const;
    QStringList Names() const;
    void OnCurrentChanged(int index);

    I_Db* m_db = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::vector<CTab*> m_pages; // in tab order, owned through the stack
    CTab* m_fastview = nullptr;
    HTMLTab* m_report = nullptr;
    CNoteTab* m_notes = nullptr;
    int m_menuTab = -1;
    bool m_changing = false;
};
