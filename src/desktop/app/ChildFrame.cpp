#include "app/ChildFrame.h"

CMyChildFrame::CMyChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // No sunken edge around the client: the panes reach the frame.
    setContentsMargins(0, 0, 0, 0);
}

void CMyChildFrame::StorePlacement()
{
    m_placementMaximized = isMaximized();
    m_placement = m_placementMaximized ? normalGeometry() : geometry();
    m_placementStored = true;
}

bool CMyChildFrame::RestorePlacement()
{
    if (!m_placementStored)
        return false;
    showNormal();
    setGeometry(m_placement);
    if (m_placementMaximized)
        showMaximized();
    return true;
}
