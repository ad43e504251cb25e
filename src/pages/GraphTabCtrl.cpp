/*
 * Keeps the pages in three places at once: the m_pages vector, the tab bar and the widget stack.
 * Vector and bar share one order, so a tab index is also a page index; the stack is addressed by
 * widget, so its order does not matter. Pages enter through InsertMadePage and leave through
 * CloseTab or the destructor. A tab change arrives in OnCurrentChanged, which shows the page and
 * reports the fast view unless m_changing is set. m_fastview, m_report and m_notes point into the
 * same list and are cleared before their page is deleted.
 */
#include "pages/GraphTabCtrl.h"

#include "pages/PageGraphWnd.h"
#include "pages/NoteTab.h"
#include "pages/PageTexts.h"
#include "pages/Tab.h"
#include "pages/reports/HTMLTab.h"

#include "model/dbinterface/Protocol.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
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
    painter.setBrush(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    painter.drawEllipse(QRectF(1.0, 1.0, kIconSize - 2.0, kIconSize - 2.0));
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
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_tabs, 0, Qt::AlignLeft);
    InsertPage(QStringLiteral("+"), 0);
    // Connected only after "+" is in, so the slot does not run for that first insertion;
    // InsertMadePage shows the page itself.
    connect(m_tabs, &QTabBar::currentChanged, this, &CGraphTabCtrl::OnCurrentChanged);
}

CGraphTabCtrl::~CGraphTabCtrl()
{
    // The pages go before the strip, so none reaches back into a half-gone list.
    m_changing = true;
    m_fastview = nullptr;
    m_report = nullptr;
    m_notes = nullptr;
    // The list is emptied into a local before the first delete. A page that calls back while it is
    // destroyed gets -1 from FindTab, and CloseTab then returns without deleting it a second time.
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
    // The bar emits no currentChanged when the index stays the same, so OnCurrentChanged would not
    // run and the stack has to be set here.
    if (index == m_tabs->currentIndex()) {
        m_stack->setCurrentWidget(m_pages[size_t(index)]);
        return;
    }
    m_tabs->setCurrentIndex(index);
}

// m_changing mutes onFastviewActivated during the switch, while OnCurrentChanged still shows the
// page. The earlier value is put back, not false, so a call nested in another muted step stays
// muted. A null or unknown page becomes index -1, which ActivateTab ignores.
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

CTab* CGraphTabCtrl::InsertPage(const QString& name, int position)
{
    return InsertMadePage(new CTab(name, m_db, ProtocolTab::kFree, m_stack), name, position);
}

CTab* CGraphTabCtrl::InsertMadePage(CTab* page, const QString& name, int position)
{
    // With three pages, position 7 becomes 3 (the end) and -2 becomes 0.
    position = std::clamp(position, 0, GetTabCount());
    page->MatchTemplateCell = matchTemplateCell;
    m_stack->addWidget(page);
    // The vector grows before the bar does, because insertTab may emit currentChanged at once and
    // OnCurrentChanged looks the index up in m_pages.
    m_pages.insert(m_pages.begin() + position, page);
    const bool changing = m_changing;
    m_changing = true;
    m_tabs->insertTab(position, name);
    m_changing = changing;
    // The bar may have moved its current index past the new tab.
    if (CTab* active = GetActivePage())
        m_stack->setCurrentWidget(active);
    return page;
}

HTMLTab* CGraphTabCtrl::GetReportTab()
{
    if (!m_report) {
        const int plus = GetNewPageTabIndex();
        auto* page = new HTMLTab(g_strTab.ProtocolTab, m_db, m_stack);
        // Inserting at the index of "+" pushes "+" to the right: with "+" at 2, the report page
        // takes 2 and "+" moves to 3. Unlike ShowNotesPage, this method makes no call to activate
        // its page.
        InsertMadePage(page, g_strTab.ProtocolTab, plus >= 0 ? plus : 0);
        m_report = page;
    }
    return m_report;
}

CNoteTab* CGraphTabCtrl::ShowNotesPage()
{
    if (!m_notes) {
        auto* page = new CNoteTab(g_strTab.TabNote, m_db, m_stack);
        // The place goes by the page count, not by the name "+": three pages give 2, and an empty
        // strip gives 0 instead of -1.
        InsertMadePage(page, g_strTab.TabNote, std::max(0, GetTabCount() - 1));
        m_notes = page;
    }
    SetActivePage(m_notes);
    return m_notes;
}

CTab* CGraphTabCtrl::CreateGeneratedPage(const QString& name, int position)
{
    CTab* page = InsertPage(name, position);
    page->SetGenerated(true);
    return page;
}

CTab* CGraphTabCtrl::EnsureFastviewPage(const QString& title)
{
    // The title counts only when the page is made; a page that exists already keeps its old one.
    if (!m_fastview) {
        const int plus = GetNewPageTabIndex();
        m_fastview = InsertPage(title, plus >= 0 ? plus : GetTabCount());
        m_fastview->SetFastView(true);
    }
    SetActivePage(m_fastview);
    return m_fastview;
}

void CGraphTabCtrl::ClearGeneratedPages()
{
    // The walk runs on m_pages itself, so ClearPage must not add or close tabs.
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it) {
        if ((*it)->IsGenerated())
            (*it)->ClearPage();
    }
}

void CGraphTabCtrl::CloseEmptyGeneratedPages()
{
    // A copy is walked because CloseTab erases from m_pages, which would invalidate the loop's
    // iterators.
    const std::vector<CTab*> pages = m_pages;
    for (CTab* page : pages) {
        if (page->IsGenerated() && page->GetWindows().empty())
            CloseTab(page);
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

// A page that is null or no longer in the list is ignored, so closing the same page twice does no
// harm as long as the pointer is only compared. The page leaves the vector, the bar and the stack
// before it is deleted, so a lookup during its destructor no longer finds it.
void CGraphTabCtrl::CloseTab(CTab* page)
{
    const int index = FindTab(page);
    if (index < 0)
        return;
    if (page == m_fastview)
        m_fastview = nullptr;
    if (page == m_report)
        m_report = nullptr;
    if (page == m_notes)
        m_notes = nullptr;
    const bool changing = m_changing;
    m_changing = true;
    // Erased before removeTab, which may emit currentChanged at once; OnCurrentChanged then finds
    // the vector already matching the shortened strip. m_changing keeps the fast view from being
    // reported if it becomes the current tab this way.
    m_pages.erase(m_pages.begin() + index);
    m_tabs->removeTab(index);
    m_stack->removeWidget(page);
    m_changing = changing;
    delete page;
    // The stack picks its own next widget when one is removed, which need not be the bar's active
    // tab, so the two are matched again.
    if (CTab* active = GetActivePage())
        m_stack->setCurrentWidget(active);
}

void CGraphTabCtrl::CloseGraphsOfCell(const CDataCell* cell)
{
    for (CTab* page : m_pages)
        page->RemoveGraphsOfCell(cell, true);
    // Done last, since a removed graph may have been the one that gave its tab the colour.
    UpdateAlarmIcons();
}

void CGraphTabCtrl::RefreshTemplatePages()
{
    for (CTab* page : m_pages) {
        if (!page->HasTemplateLayout())
            continue;
        page->RemoveAllItems();
        page->BuildFromLayout();
    }
}

void CGraphTabCtrl::SetTabAlarmIcon(int index, int colour)
{
    if (index < 0 || index >= GetTabCount())
        return;
    if (colour > 0xFFFFFF || colour < 0) {
        m_tabs->setTabIcon(index, QIcon());
        // The tab data mirrors the icon and is cleared with it; GetTabIconImage then reads an
        // empty variant and returns a null image.
        m_tabs->setTabData(index, QVariant());
        return;
    }
    const QImage disc = AlarmDisc(colour);
    m_tabs->setTabIcon(index, QIcon(QPixmap::fromImage(disc)));
    m_tabs->setTabData(index, disc);
}

QImage CGraphTabCtrl::GetTabIconImage(int index) const
{
    if (index < 0 || index >= GetTabCount())
        return QImage();
    return m_tabs->tabData(index).value<QImage>();
}

void CGraphTabCtrl::UpdateAlarmIcons()
{
    for (int i = 0; i < GetTabCount(); ++i) {
        // Reset for each page, so that a page which leaves the value untouched does not take over
        // the colour of the tab before it.
        int colour = CTab::kNoAlarmColor;
        m_pages[size_t(i)]->GetAlarmColor(&colour);
        SetTabAlarmIcon(i, colour);
    }
}

void CGraphTabCtrl::SetRedraw(bool redraw)
{
    m_tabs->setUpdatesEnabled(redraw);
    if (redraw)
        m_tabs->update();
}

void CGraphTabCtrl::OnCurrentChanged(int index)
{
    CTab* page = GetPage(index);
    if (page)
        m_stack->setCurrentWidget(page);
    // The page is tested for null before the comparison: with index -1 and no fast view both
    // pointers are null and would otherwise count as a match.
    if (!m_changing && page && page == m_fastview && onFastviewActivated)
        onFastviewActivated();
}
