/*
 * Remembers where a child window stood and puts it back, maximised or not.
 */
#include "app/ChildFrame.h"

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void CChildFrame::StorePlacement()
{
    m_placementMaximized = isMaximized();
    // For a maximised window normalGeometry() gives the rectangle it would return to, so the
    // stored one is not the maximised size.
    m_placement = m_placementMaximized ? normalGeometry() : geometry();
    m_placementStored = true;
}

bool CChildFrame::RestorePlacement()
{
    if (!m_placementStored)
        return false;
    // Leaves any maximised state first, so that the rectangle becomes the normal geometry that a
    // later showMaximized() returns to.
    showNormal();
    setGeometry(m_placement);
    if (m_placementMaximized)
        showMaximized();
    return true;
}
