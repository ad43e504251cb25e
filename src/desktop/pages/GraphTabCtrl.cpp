/*
 * Keeps a tab bar and a stack of pages in step: m_pages[i] belongs to tab i, while the stack is
 * addressed by widget, so its own order does not matter. InsertPage and CloseTab change both sides
 * together. A selection runs from ActivateTab to the bar, whose currentChanged signal brings
 * OnCurrentChanged to show the page. m_changing is set while the code itself changes the strip,
 * which keeps onFastviewActivated quiet. Mouse presses on the bar arrive in eventFilter, and the
 * context menu's choice goes on to OnCommand with the tab remembered in m_menuTab.
 */
#include "pages/GraphTabCtrl.h"

#include "graph_widgets/CanvasWidget.h"

#include "app/controls/OneValueDialogs.h"
#include "model/dbinterface/Protocol.h"
#include "pages/NoteTab.h"
#include "pages/PageGraphWnd.h"
#include "pages/PagePrint.h"
#include "pages/PageTexts.h"
#include "pages/Tab.h"
#include "pages/TabWnd.h"
#include "pages/reports/HTMLTab.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIconSize = 12;

// The tab's disc: anti-aliased, a one-pixel black outline.
QImage AlarmDisc(int colour)
{
    QImage disc(kIconSize, kIconSize, QImage::Format_ARGB32);
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    // Red sits in the lowest byte and blue in the third: 0x0000FF gives QColor(255, 0, 0), pure
    // red, and 0xFF0000 gives blue.
    painter.setBrush(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    painter.drawEllipse(QRectF(1.0, 1.0, kIconSize - 2.0, kIconSize - 2.0));
    // Local objects are destroyed only after the return value is made, so the painter has to let
    // go of the image here.
    painter.end();
    return disc;
}

} // namespace

CGraphTabCtrl::CGraphTabCtrl(I_Db* db, QWidget* parent) : QWidget(parent), m_db(db)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setIconSize(QSize(kIconSize, kIconSize));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // The filter sees the bar's events before the bar does, which lets eventFilter replace its
    // mouse handling.
    m_tabs->installEventFilter(this);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_tabs, 0, Qt::AlignLeft);
    // Inserted before the signal is connected, so OnCurrentChanged does not run for this first
    // tab; InsertPage puts the page on the stack's top itself.
    MakeFreePage(QStringLiteral("+"), 0);
    connect(m_tabs, &QTabBar::currentChanged, this, &CGraphTabCtrl::OnCurrentChanged);

    // The dialogs are held as replaceable functions. The methods that use them test for an empty
    // one first, and an empty question counts as cancelled or refused.
    askName = [this](const QString& title, int maxLength, QString& text) {
        return AskForString(title, maxLength, this, text);
    };
    showError = [this](const QString& text, const QString& caption) {
        QMessageBox::critical(this, caption, text, QMessageBox::Ok);
    };
    askYesNo = [this](const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No, this);
        box.setWindowModality(Qt::ApplicationModal);
        return box.exec() == QMessageBox::Yes;
    };
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

CGraphTabCtrl::~CGraphTabCtrl()
{
    // The pages go before the strip, so none reaches back into a half-gone list.
    m_changing = true;
    m_fastview = nullptr;
    m_report = nullptr;
    m_notes = nullptr;
    // The list is emptied before the first page is deleted, so a lookup made during a page's
    // destruction finds no page instead of a dangling pointer.
    const std::vector<CTab*> pages = std::move(m_pages);
    m_pages.clear();
    for (CTab* page : pages)
        delete page;
}

int CGraphTabCtrl::GetTabCount() const { return int(m_pages.size()); }

CTab* CGraphTabCtrl::GetPage(int index) const
{
    return index >= 0 && index < GetTabCount() ? m_pages[size_t(index)] : nullptr;
}

int CGraphTabCtrl::GetActiveTabIndex() const { return m_tabs->currentIndex(); }

CTab* CGraphTabCtrl::GetActivePage() const { return GetPage(GetActiveTabIndex()); }

void CGraphTabCtrl::ActivateTab(int index)
{
    if (index < 0 || index >= GetTabCount())
        return;
    // The bar sends no currentChanged when the index stays the same, so the page is shown directly
    // here; otherwise OnCurrentChanged does it.
    if (index == m_tabs->currentIndex()) {
        m_stack->setCurrentWidget(m_pages[size_t(index)]);
        m_pages[size_t(index)]->ShowPage();
        return;
    }
    m_tabs->setCurrentIndex(index);
}

// Activates a page without calling onFastviewActivated. The former flag is restored rather than
// cleared, so a call nested in another guarded change does not end that guard early. A page not in
// the strip gives -1, which ActivateTab ignores.
void CGraphTabCtrl::SetActivePage(CTab* page)
{
    const bool changing = m_changing;
    m_changing = true;
    ActivateTab(FindTab(page));
    m_changing = changing;
}

int CGraphTabCtrl::FindTab(const CTab* page) const
{
    if (!page)
        return -1;
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

CTab* CGraphTabCtrl::FindTabByName(const QString& name) const
{
    for (CTab* page : m_pages) {
        if (page->GetName() == name)
            return page;
    }
    return nullptr;
}

int CGraphTabCtrl::GetNewPageTabIndex() const
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->GetName() == QLatin1String("+"))
            return int(i);
    }
    return -1;
}

// The order of the tests decides: the fast view is known only by its pointer and comes first, the
// "+" page only by its name and comes last, and what remains is a graph page. The page must not be
// null.
PageStrip::Kind CGraphTabCtrl::KindOf(const CTab* page) const
{
    if (page == m_fastview)
        return PageStrip::Kind::FastView;
    if (page->IsNotesPage())
        return PageStrip::Kind::Notes;
    if (page->IsReportPage())
        return PageStrip::Kind::Report;
    if (page->GetName() == QLatin1String("+"))
        return PageStrip::Kind::Plus;
    return PageStrip::Kind::Graph;
}

QString CGraphTabCtrl::GetTabLabel(int index) const { return m_tabs->tabText(index); }

// Entry i describes page i, so an index that PageStrip works out from this list can be handed to
// GetPage or ActivateTab.
std::vector<PageStrip::Kind> CGraphTabCtrl::Kinds() const
{
    std::vector<PageStrip::Kind> kinds;
    kinds.reserve(m_pages.size());
    for (const CTab* page : m_pages)
        kinds.push_back(KindOf(page));
    return kinds;
}

QStringList CGraphTabCtrl::Names() const
{
    QStringList names;
    for (const CTab* page : m_pages)
        names << page->GetName();
    return names;
}

// The notes page goes in before the fast view, which then takes position 0. With both asked for,
// the strip reads fast view, notes, "+", and the fast view ends up active.
void CGraphTabCtrl::ShowStartPages(bool previewTab, bool notesTab)
{
    if (notesTab)
        ShowNotesPage();
    if (previewTab)
        EnsureFastviewPage(g_strTab.FastView);
    ActivateTab(0);
}

CTab* CGraphTabCtrl::MakeFreePage(const QString& name, int position)
{
    return InsertPage(new CTab(name, m_db, ProtocolTab::kFree, m_stack), position);
}

// Every page enters the strip here, and from then on it is deleted by CloseTab or the destructor.
// The position is clamped: 5 in a strip of three tabs becomes 3, and a negative one becomes 0.
CTab* CGraphTabCtrl::InsertPage(CTab* page, int position)
{
    if (!page)
        return nullptr;
    position = std::clamp(position, 0, GetTabCount());
    page->MatchTemplateCell = matchTemplateCell;
    if (page->GetName() == QLatin1String("+"))
        page->onDropOnNewPage = [this] { return AddNewTab(false, 0); };
    m_stack->addWidget(page);
    // The page gets the stack's size at once, even if it is not the one on top, so that layout
    // work done before it is first shown has real dimensions.
    page->setGeometry(m_stack->rect());
    // The page is in the list before the bar learns of the tab, so a currentChanged sent from
    // insertTab finds the right page at that index.
    m_pages.insert(m_pages.begin() + position, page);
    const bool changing = m_changing;
    m_changing = true;
    m_tabs->insertTab(position, PageStrip::InsertLabel(page->GetName(), page->IsTemplate()));
    m_changing = changing;
    // The bar may have moved its current index past the new tab.
    if (CTab* active = GetActivePage())
        m_stack->setCurrentWidget(active);
    int colour = CTab::kNoAlarmColor;
    page->GetAlarmColor(&colour);
    SetTabAlarmIcon(position, colour);
    return page;
}

CTab* CGraphTabCtrl::AddPage(const QString& name, int position, const ProtocolTab* record)
{
    if (!record)
        return MakeFreePage(name, position);
    CTab* page = InsertPage(new CTab(name, m_db, record, m_stack), position);
    // Built once the page has its place, so the saved places land right.
    page->UpdateScrollBars();
    page->LoadProtocolTab();
    return page;
}

CTab* CGraphTabCtrl::AddNewPage(const QString& name, int position, int pageFormat)
{
    return InsertPage(new CTab(name, m_db, pageFormat, m_stack), position);
}

// Returns null when the user cancels the name prompt or there is no prompt to call. Without
// asking, the proposed name is used as it is. The parameter askName hides the member of the same
// name, hence this->askName below.
CTab* CGraphTabCtrl::AddNewTab(bool askName, int pageFormat)
{
    const int format = PageStrip::NewPageFormat(pageFormat, GetUserSettings().ReportPageFormat);
    const QString proposal = PageStrip::ProposeName(PageStrip::NamePattern(pageFormat), Names());
    QString name = proposal;
    if (askName) {
        for (;;) {
            QString entered = name;
            if (!this->askName || !this->askName(g_strTab.EditTabName, PageStrip::kNameMax, entered))
                return nullptr;
            if (PageStrip::CheckNewName(entered, Names()) == PageStrip::NameCheck::Taken) {
                if (showError)
                    showError(g_strTab.TabExists, g_strCommon.Error);
                // A taken name is thrown away and the next round starts again from the proposal.
                name = proposal;
                continue;
            }
            name = entered;
            break;
        }
    }
    // The new page goes in front of the last tab: with A, B, "+" the count is 3, the position 2,
    // and the result A, B, new, "+".
    CTab* page = AddNewPage(name, GetTabCount() - 1, format);
    SetActivePage(page);
    return page;
}

// Creates the report page on first use, in front of "+" or at the start when there is none. It
// does not activate the page; CloseTab clears m_report, so a later call makes a new one.
HTMLTab* CGraphTabCtrl::GetReportTab()
{
    if (!m_report) {
        const int plus = GetNewPageTabIndex();
        auto* page = new HTMLTab(g_strTab.ProtocolTab, m_db, m_stack);
        m_report = page;
        InsertPage(page, plus >= 0 ? plus : 0);
    }
    return m_report;
}

CNoteTab* CGraphTabCtrl::ShowNotesPage()
{
    if (!m_notes) {
        auto* page = new CNoteTab(g_strTab.TabNote, m_db, m_stack);
        m_notes = page;
        InsertPage(page, std::max(0, GetTabCount() - 1));
    }
    SetActivePage(m_notes);
    return m_notes;
}

CTab* CGraphTabCtrl::CreateGeneratedPage(const QString& name, int position)
{
    CTab* page = MakeFreePage(name, position);
    page->SetGenerated(true);
    return page;
}

CTab* CGraphTabCtrl::EnsureFastviewPage(const QString& title)
{
    if (!m_fastview) {
        auto* page = new CTab(title, m_db, ProtocolTab::kFree, m_stack);
        page->SetFastView(true);
        // Set before the page enters the strip, because KindOf recognises the fast view by this
        // pointer alone and would otherwise take it for a graph page.
        m_fastview = page;
        InsertPage(page, 0);
    }
    SetActivePage(m_fastview);
    return m_fastview;
}

// Empties the generated pages but leaves their tabs in place. The loop runs over m_pages itself,
// so ClearPage must not add or remove pages; CloseEmptyGeneratedPages is the separate step that
// does.
void CGraphTabCtrl::ClearGeneratedPages()
{
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it) {
        if ((*it)->IsGenerated())
            (*it)->ClearPage();
    }
}

void CGraphTabCtrl::CloseEmptyGeneratedPages()
{
    // CloseTab erases from m_pages, which would invalidate the iterators, so the loop runs over a
    // copy.
    const std::vector<CTab*> pages = m_pages;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        if ((*it)->IsGenerated() && (*it)->GetWindows().empty())
            CloseTab(*it);
    }
}

void CGraphTabCtrl::ActivateFirstGeneratedPage()
{
    for (CTab* page : m_pages) {
        if (page->IsGenerated()) {
            SetActivePage(page);
            return;
        }
    }
}

void CGraphTabCtrl::CloseTab(CTab* page)
{
    const int index = FindTab(page);
    if (index < 0)
        return;
    // Read before the removal, since removeTab moves the bar's current index.
    const bool wasActive = index == GetActiveTabIndex();
    // The special pointers are cleared along with the page, so the Ensure, Show and Get methods
    // create a fresh page next time instead of returning a closed one.
    if (page == m_fastview)
        m_fastview = nullptr;
    if (page == m_report)
        m_report = nullptr;
    if (page == m_notes)
        m_notes = nullptr;
    const bool changing = m_changing;
    // Removing the current tab makes the bar pick a neighbour and signal it. The guard keeps that
    // interim choice from counting as an activation of the fast view.
    m_changing = true;
    m_pages.erase(m_pages.begin() + index);
    m_tabs->removeTab(index);
    m_stack->removeWidget(page);
    m_changing = changing;
    if (m_menuTab == index)
        m_menuTab = -1;
    // A page whose own handler (or a window's on it) runs goes once the event loop is back.
    DisposeWidget(page);
    // Kinds() no longer contains the closed page here, while index is still its old position, so
    // the tab that followed it now has that index.
    if (wasActive)
        ActivateTab(PageStrip::ActivateAfterClose(index, Kinds()));
    else if (CTab* active = GetActivePage())
        m_stack->setCurrentWidget(active);
}

void CGraphTabCtrl::CloseAllPages()
{
    // The indexes are worked out once, before the first page goes, and each removal moves the
    // later pages down by one. CloseAllOrder therefore has to give an order that stays valid while
    // pages disappear.
    for (const int index : PageStrip::CloseAllOrder(Kinds()))
        CloseTab(GetPage(index));
}

void CGraphTabCtrl::CloseGraphsOfCell(const CDataCell* cell)
{
    for (CTab* page : m_pages)
        page->RemoveGraphsOfCell(cell, true);
    // A removed graph may have supplied its page's alarm colour, so the icons are worked out
    // again. RemoveGraphsOfCellAllPages leaves them alone.
    UpdateAlarmIcons();
}

void CGraphTabCtrl::RemoveGraphsOfCellAllPages(const CDataCell* cell)
{
    for (CTab* page : m_pages)
        page->RemoveGraphsOfCell(cell, false);
}

void CGraphTabCtrl::RefreshTemplatePages()
{
    for (CTab* page : m_pages) {
        if (!page->HasTemplateLayout())
            continue;
        // The old items go first, otherwise the rebuilt layout would be added to them.
        page->RemoveAllItems();
        page->BuildFromLayout();
    }
}

// Changes the page's name and its tab label together, so that lookups by name agree with what the
// strip shows. For a page not in the strip neither changes.
void CGraphTabCtrl::SetPageName(CTab* page, const QString& name)
{
    const int index = FindTab(page);
    if (index < 0)
        return;
    page->SetName(name);
    m_tabs->setTabText(index, PageStrip::RenamedLabel(name, page->IsTemplate()));
}

void CGraphTabCtrl::RenameActivePage()
{
    CTab* page = GetActivePage();
    if (!page || !page->IsGraphPage() || !askName)
        return;
    const QString current = page->GetName();
    QStringList others = Names();
    // Takes out one occurrence only: with pages A, A, "+" and the first renamed, the other A stays
    // in the list and still counts as taken.
    others.removeOne(current);
    for (;;) {
        // Each round offers the current name again, not the text just refused. Inside the switch,
        // continue goes on with this outer loop.
        QString entered = current;
        if (!askName(g_strTab.EditTabName, PageStrip::kNameMax, entered))
            return;
        switch (PageStrip::CheckRename(entered, current, others)) {
        case PageStrip::NameCheck::Keep:
            return;
        case PageStrip::NameCheck::AskAgain:
            continue;
        case PageStrip::NameCheck::Taken:
            if (showError)
                showError(g_strTab.TabExists, g_strCommon.Error);
            continue;
        case PageStrip::NameCheck::Accept:
            SetPageName(page, entered);
            return;
        }
    }
}

// The caller takes ownership of the result. *out is overwritten without being read, so it must not
// hold the last pointer to an earlier protocol. Without an active page a null source is passed on.
void CGraphTabCtrl::BuildProtocol(Protocol** out, bool asTemplate)
{
    if (!out)
        return;
    CTab* page = GetActivePage();
    PageStrip::ProtocolSource source;
    if (page) {
        source.kind = KindOf(page);
        source.name = page->GetName();
        source.pageFormat = page->GetPageFormat();
        source.sheets = page->GetSheets();
        for (ITabWnd* window : page->GetWindows()) {
            if (ProtocolItem* item = window->MakeProtocolItem())
                source.items.push_back(item);
        }
    }
    *out = PageStrip::BuildProtocol(page ? &source : nullptr, asTemplate).release();
}

void CGraphTabCtrl::OpenProtocol(const Protocol* protocol)
{
    const ProtocolTab* record = protocol ? protocol->GetFirstTab() : nullptr;
    if (!record)
        return;
    // Closing a page shifts the indexes, so the conflicts are worked out afresh after each one
    // until none is left. A refusal ends the whole opening, but pages closed in earlier rounds
    // stay closed.
    for (;;) {
        std::vector<PageStrip::PageFacts> facts;
        for (CTab* page : m_pages)
            facts.push_back({KindOf(page), page->GetName()});
        const std::vector<int> conflicts = PageStrip::OpenConflicts(facts, record->Name);
        if (conflicts.empty())
            break;
        CTab* open = GetPage(conflicts.front());
        const QString question = FillOnePlaceholder(
            g_strTab.PageOpenedAlreadyFmt, QStringLiteral("Page '%s' opened already.\nDo you want to close it?"),
            open->GetName());
        if (!askYesNo || !askYesNo(question, g_strCommon.Warning))
            return;
        CloseTab(open);
    }
    CTab* page = AddPage(record->Name, 0, record);
    SetActivePage(page);
    page->setFocus(Qt::OtherFocusReason);
}

void CGraphTabCtrl::PrintActiveTab()
{
    CTab* page = GetActivePage();
    if (!page)
        return;
    // A report page prints through its own method, so the printer choice below is not offered for
    // it.
    if (page->IsReportPage()) {
        static_cast<HTMLTab*>(page)->PrintReport();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter || !choosePrinter(printer))
        return;
    // A failed job is aborted by the printer; nothing is shown.
    PrintTabTo(*page, printer);
}

// Returns null when the index names no page or the kind of page has no entries. Each action
// carries its command number as data, which eventFilter reads back after the menu closes.
std::unique_ptr<QMenu> CGraphTabCtrl::MakeTabMenu(int index)
{
    CTab* page = GetPage(index);
    if (!page)
        return nullptr;
    const std::vector<PageStrip::MenuEntry> entries = PageStrip::TabMenu(KindOf(page));
    if (entries.empty())
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    for (const PageStrip::MenuEntry& entry : entries) {
        QAction* action = menu->addAction(entry.text);
        action->setData(entry.command);
    }
    return menu;
}

void CGraphTabCtrl::OnCommand(int id)
{
    CTab* page = GetPage(m_menuTab);
    const PageStrip::Kind kind = page ? KindOf(page) : PageStrip::Kind::Graph;
    // Close and clear act on the page the menu was opened for, print and rename on the active
    // page, which a right click does not change. The clear case uses the page without a test, so
    // RouteCommand must not answer it when there is none.
    const PageStrip::Action action = PageStrip::RouteCommand(id, page != nullptr, kind);
    if (id == PageStrip::kCmdClose || id == PageStrip::kCmdCloseAll)
        m_menuTab = -1;
    switch (action) {
    case PageStrip::Action::ClosePage:
        CloseTab(page);
        break;
    case PageStrip::Action::CloseAll:
        CloseAllPages();
        break;
    case PageStrip::Action::ClearPage:
        page->RemoveAllItems();
        break;
    case PageStrip::Action::PrintActive:
        PrintActiveTab();
        break;
    case PageStrip::Action::RenameActive:
        RenameActivePage();
        break;
    case PageStrip::Action::None:
        break;
    }
}

bool CGraphTabCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_tabs || event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // tabAt gives -1 beside the tabs, and GetPage turns that into null, so the cases below need to
    // test only the page.
    const int index = m_tabs->tabAt(mouse->position().toPoint());
    CTab* page = GetPage(index);
    switch (mouse->button()) {
    case Qt::LeftButton:
        // The strip's own rule replaces the bar's selection by the mouse.
        if (page && KindOf(page) == PageStrip::Kind::Plus)
            AddNewTab(true, 1);
        else if (page)
            ActivateTab(index);
        // The press is swallowed even when it hit no tab, so the bar never makes a selection of
        // its own.
        return true;
    case Qt::MiddleButton:
        m_menuTab = index;
        // Only a press that closes a page is swallowed; on other tabs it goes on to the bar.
        if (page && PageStrip::IsClosable(KindOf(page))) {
            CloseTab(page);
            m_menuTab = -1;
            return true;
        }
        return QWidget::eventFilter(watched, event);
    case Qt::RightButton: {
        m_menuTab = index;
        std::unique_ptr<QMenu> menu = MakeTabMenu(index);
        if (!menu)
            return true;
        // exec waits until the menu closes and gives null when nothing was chosen. The menu owns
        // the action, so it has to live until the command number has been read.
        if (QAction* chosen = menu->exec(mouse->globalPosition().toPoint()))
            OnCommand(chosen->data().toInt());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CGraphTabCtrl::SetTabAlarmIcon(int index, int colour)
{
    if (index < 0 || index >= GetTabCount())
        return;
    // Black, 0, is a valid colour and gets a disc; only values outside 0 to 0xFFFFFF remove the
    // icon.
    if (colour > 0xFFFFFF || colour < 0) {
        m_tabs->setTabIcon(index, QIcon());
        m_tabs->setTabData(index, QVariant());
        return;
    }
    const QImage disc = AlarmDisc(colour);
    m_tabs->setTabIcon(index, QIcon(QPixmap::fromImage(disc)));
    // The image is also kept as the tab's data, where GetTabIconImage reads it. The bar moves it
    // along with the tab when others are inserted or removed; a tab without a disc yields a null
    // image.
    m_tabs->setTabData(index, disc);
    m_tabs->update();
}

QImage CGraphTabCtrl::GetTabIconImage(int index) const
{
    if (index < 0 || index >= GetTabCount())
        return QImage();
    return m_tabs->tabData(index).value<QImage>();
}

// The colour is preset for each page, so one that reports nothing loses its icon instead of
// inheriting the previous page's colour.
void CGraphTabCtrl::UpdateAlarmIcons()
{
    for (int i = 0; i < GetTabCount(); ++i) {
        int colour = CTab::kNoAlarmColor;
        m_pages[size_t(i)]->GetAlarmColor(&colour);
        SetTabAlarmIcon(i, colour);
    }
}

// Holds back the painting of the strip only; the page area goes on updating.
void CGraphTabCtrl::SetRedraw(bool redraw)
{
    m_tabs->setUpdatesEnabled(redraw);
    if (redraw)
        m_tabs->update();
}

// The page is shown on guarded changes too; only the callback is held back. Clicking the fast
// view's tab calls it, while EnsureFastviewPage, which goes through SetActivePage, does not. An
// index of -1, sent when the last tab goes, finds no page and does nothing.
void CGraphTabCtrl::OnCurrentChanged(int index)
{
    CTab* page = GetPage(index);
    if (page) {
        m_stack->setCurrentWidget(page);
        page->ShowPage();
    }
    if (!m_changing && page && page == m_fastview && onFastviewActivated)
        onFastviewActivated();
}
