#include "app/ChildFrame.h"

CMyChildFrame::CMyChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // No sunken edge around the client: the panes reach the frame.
    setContentsMargins(0, 0, 0, 0);
}

void CMyChildFrame::StorePlacement()
{
    // A maximised child keeps its own size to go back to (a child widget has no
    // normal geometry to read: it is empty).
    m_placementMaximized = isMaximized();
    m_placement = m_placementMaximized ? QRect() : geometry();
    m_placementStored = true;
}

bool CMyChildFrame::RestorePlacement()
{
    if (!m_placementStored)
        return false;
    if (m_placementMaximized) {
        // Straight back: a detour through the normal size lays the panes out and
        // draws the graphs at it.
        if (!isMaximized())
            showMaximized();
        return true;
    }
    showNormal();
    setGeometry(m_placement);
    return true;
}
