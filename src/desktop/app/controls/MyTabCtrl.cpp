/*
 * Keeps a tab bar, the page set m_set and the page widgets in step. A page's id is its index in
 * m_pages, and m_set works with ids and calls back through CheckPage, Deactivate and Activate. A
 * click on the bar arrives as currentChanged, while changes made by code set m_switching so that
 * the same signal is ignored.
 */
#include "app/controls/MyTabCtrl.h"

#include <QTabBar>

CMyTabCtrl::CMyTabCtrl(QWidget* parent) : QWidget(parent), m_tabs(new QTabBar(this)), m_set(this)
{
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_switching)
            return;
        // The bar changed already; a page that refuses takes its tab back.
        if (!m_set.CanLeave()) {
            m_switching = true;
            m_tabs->setCurrentIndex(m_set.CurrentIndex());
            m_switching = false;
            return;
        }
        m_set.SwitchTo(index);
    });
}

CMyTabCtrl::~CMyTabCtrl() = default;

QWidget* CMyTabCtrl::Page(int id) const
{
    // Null for an id out of range and, through QPointer, for a page its owner has deleted, so
    // callers must test the result.
    return id >= 0 && id < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(id)].data() : nullptr;
}

void CMyTabCtrl::AddPage(const QString& name, QWidget* page)
{
    m_pages.emplace_back(page);
    // QTabBar makes the first tab added to an empty bar current and signals it, before m_set knows
    // the page.
    m_switching = true;
    m_tabs->addTab(name);
    m_switching = false;
    m_set.AddPage(name, static_cast<int>(m_pages.size()) - 1);
    LayoutCurrent();
}

void CMyTabCtrl::SelectPage(const QString& name)
{
    const int before = m_set.CurrentIndex();
    if (m_set.SelectPage(name) || before != m_set.CurrentIndex()) {
        m_switching = true;
        m_tabs->setCurrentIndex(m_set.CurrentIndex());
        m_switching = false;
    }
}

void CMyTabCtrl::SelectPageIndex(int index)
{
    if (!m_set.SelectPageIndex(index))
        return;
    m_switching = true;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
}

QString CMyTabCtrl::GetCurrentPageName() const
{
    return m_set.GetCurrentPageName();
}

void CMyTabCtrl::RemoveAllPages()
{
    m_set.RemoveAllPages();
    m_switching = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_switching = false;
    // Drops only the pointers; the widgets stay with their owner.
    m_pages.clear();
}

bool CMyTabCtrl::CheckPage(int id)
{
    auto* check = dynamic_cast<IInfoTab*>(Page(id));
    return !check || check->CheckPage();
}

void CMyTabCtrl::Deactivate(int id)
{
    if (QWidget* page = Page(id)) {
        // Takes the focus from a control inside the page first, so one that stores its value on
        // focus loss does so while still enabled.
        page->setFocus(Qt::OtherFocusReason);
        page->setEnabled(false);
        page->hide();
    }
}

void CMyTabCtrl::Activate(int id)
{
    QWidget* page = Page(id);
    if (!page)
        return;
    page->setEnabled(true);
    page->show();
    page->setFocus(Qt::OtherFocusReason);
    if (auto* init = dynamic_cast<ITabPageInit*>(page))
        init->OnInitDialog();
    LayoutCurrent();
}

void CMyTabCtrl::LayoutCurrent()
{
    m_tabs->setGeometry(0, 0, width(), m_tabs->sizeHint().height());
    QWidget* page = Page(m_set.CurrentId());
    if (!page)
        return;
    const QRect tab = m_tabs->tabRect(0).translated(m_tabs->pos());
    const QRect area = TabPageSet::PageRect(tab, rect());
    const QWidget* container = page->parentWidget();
    // The page may have another parent than this control, so the offset between the two is taken
    // through their common window. With this control at (10, 40) and the container at (10, 0), the
    // area moves by (0, 40). The container must lie in the same window for mapTo to work. A page
    // without a parent is placed in global coordinates.
    const QPoint origin = container ? mapTo(window(), QPoint(0, 0)) - container->mapTo(window(), QPoint(0, 0))
                                    : mapToGlobal(QPoint(0, 0));
    page->setGeometry(area.translated(origin));
    page->raise();
    page->show();
}

void CMyTabCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutCurrent();
}
