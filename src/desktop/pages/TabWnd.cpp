/*
 * Links a window to the page it sits on, found through the window's Qt parent; storing the place
 * and changing the stacking do nothing without one.
 */
#include "pages/TabWnd.h"

#include "model/dbinterface/Protocol.h"
#include "pages/Tab.h"

#include <QWidget>

ITabWnd::~ITabWnd() = default;

bool ITabWnd::DrawTo(QPainter*, const QRect&, const QRect&, QString*, int) { return false; }

CTab* ITabWnd::GetPage()
{
    QWidget* window = GetWindow();
    return window ? qobject_cast<CTab*>(window->parentWidget()) : nullptr;
}

void ITabWnd::StoreRelativeRect()
{
    CTab* page = GetPage();
    if (!page)
        return;
    m_rel = ComputeRelativeRect(GetWindow()->geometry(), page->GetPageRect());
}

void ITabWnd::ChangeZOrder(int mode)
{
    if (CTab* page = GetPage())
        page->ChangeZOrder(this, mode);
}

void ITabWnd::FillRecordPlace(ProtocolItem& item) const
{
    // Fractions become percent: a left edge of 0.25 is stored as x = 25.
    item.x = m_rel.left * 100.0;
    item.y = m_rel.top * 100.0;
    item.w = m_rel.width * 100.0;
    item.h = m_rel.height * 100.0;
}
