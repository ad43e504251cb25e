#include "pages/GraphPane.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

CGraphPane::CGraphPane(I_Db* db, QWidget* parent) : QWidget(parent), m_db(db)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->addTab(QStringLiteral("+"));
    m_pages = new QStackedWidget(this);
    auto* empty = new QWidget(m_pages);
    empty->setAutoFillBackground(true);
    QPalette p = empty->palette();
    p.setColor(QPalette::Window, Qt::white);
    empty->setPalette(p);
    m_pages->addWidget(empty);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_tabs, 0, Qt::AlignLeft);
}

int CGraphPane::GetTabCount() const
{
    return m_tabs->count();
}

int CGraphPane::GetActiveTab() const
{
    return m_tabs->currentIndex();
}

void CGraphPane::ActivateTab(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

IGraphWnd* CGraphPane::GetActiveGraph() const
{
    return nullptr;
}

bool CGraphPane::RefreshOnlineGraphs()
{
    return false;
}
