/*
 * Builds a pane with a tab bar below an empty white page and answers questions about it. The
 * constructor adds the single "+" tab and nothing here adds another, so the graph queries give
 * fixed answers: null or false. Index checks go against the bar's own count.
 */
#include "pages/GraphPane.h"

#include <QPainter>
#include <QPixmap>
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

bool CGraphPane::FocusNextGraphWindow()
{
    return false;
}

// The colour set here lies just above 0xFFFFFF, so handing it on to SetTabAlarmIcon clears the
// icon instead of drawing a disc.
bool CGraphPane::GetTabAlarmColor(int, int& colour) const
{
    // The strip holds only the "+" tab, which is no graph page.
    colour = 0x1000000;
    return false;
}

void CGraphPane::SetTabAlarmIcon(int index, int colour)
{
    if (index < 0 || index >= m_tabs->count())
        return;
    if (colour > 0xFFFFFF || colour < 0) {
        m_tabs->setTabIcon(index, QIcon());
        return;
    }
    QPixmap disc(12, 12);
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    // Red sits in the lowest byte: 0x0000FF gives QColor(255, 0, 0) and 0xFF0000 gives blue.
    painter.setBrush(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    // The half-pixel inset leaves room for the outline, which would otherwise be cut at the
    // pixmap's edge.
    painter.drawEllipse(QRectF(0.5, 0.5, 11.0, 11.0));
    painter.end();
    m_tabs->setTabIcon(index, QIcon(disc));
}

bool CGraphPane::RefreshOnlineGraphs()
{
    return false;
}
