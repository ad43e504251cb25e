/*
 * Stacks the tree over the data list and lets a lying bar share out the height. A ratio of 1.0
 * stands for a hidden list. Resizing and showing or hiding the list both end in the bar's
 * RecalcLayout, which places all three widgets.
 */
#include "dbwindow/TreeSplit.h"

#include "dbwindow/SplitWnd.h"
#include "settings/UserGlobalSettings.h"

#include <QResizeEvent>

CTreeSplit::CTreeSplit(QWidget* tree, QWidget* dataList, QWidget* parent)
    : QWidget(parent), m_tree(tree), m_dataList(dataList)
{
    if (tree)
        tree->setParent(this);
    if (dataList)
        dataList->setParent(this);
    const cUserGlobalSettings& settings = GetUserSettings();
    // With the list hidden the bar sits on the bottom edge, the list out of sight.
    const double ratio = settings.DisplayDataList ? double(settings.DataListWndRelSize) : 1.0;
    // Created after the panes became children of this widget: all three then share its
    // coordinates, and the bar stacks on top.
    m_bar = new CHSplitWnd(ratio, tree, dataList, this);
}

CTreeSplit::~CTreeSplit()
{
    cUserGlobalSettings& settings = GetUserSettings();
    if (m_bar && settings.DisplayDataList)
        settings.DataListWndRelSize = float(ClampStoredSplitRatio(m_bar->GetRatio()));
    // Deleted only after its ratio has been read above.
    delete m_bar;
}

void CTreeSplit::SetDataListShown(bool shown)
{
    m_bar->SetRatio(shown ? double(GetUserSettings().DataListWndRelSize) : 1.0);
    m_bar->RecalcLayout(width(), height());
}

void CTreeSplit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bar->RecalcLayout(event->size().width(), event->size().height());
}
