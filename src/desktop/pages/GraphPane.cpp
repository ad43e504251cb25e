/*
 * Puts one CGraphTabCtrl into a plain widget and passes the tab queries and commands straight to
 * it. The work on graphs goes through ForEachGraph, which walks the pages from first to last,
 * whether active or not; GetActiveGraph, FocusNextGraphWindow and StoreGraphViewOfCell look at the
 * active page alone. The constructor creates the tab control, so the methods use m_tabs without a
 * null test.
 */
#include "pages/GraphPane.h"

#include "pages/GraphTabCtrl.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"

#include <QVBoxLayout>

CGraphPane::CGraphPane(I_Db* db, QWidget* parent) : QWidget(parent), m_db(db)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new CGraphTabCtrl(db, this);
    layout->addWidget(m_tabs, 1);
}

int CGraphPane::GetTabCount() const
{
    return m_tabs->GetTabCount();
}

int CGraphPane::GetActiveTab() const
{
    return m_tabs->GetActiveTabIndex();
}

void CGraphPane::ActivateTab(int index)
{
    m_tabs->ActivateTab(index);
}

IGraphWnd* CGraphPane::GetActiveGraph() const
{
    CTab* page = m_tabs->GetActivePage();
    CPageGraphWnd* window = page ? page->GetActiveGraphWnd() : nullptr;
    return window ? window->GetGraph() : nullptr;
}

bool CGraphPane::FocusNextGraphWindow()
{
    CTab* page = m_tabs->GetActivePage();
    if (!page || page->GetWindows().empty())
        return false;
    page->FocusNextWindow();
    return true;
}

bool CGraphPane::GetTabAlarmColor(int index, int& colour) const
{
    // Preset before the page is looked up, so the caller gets the no-alarm value even when the
    // answer is false.
    colour = CTab::kNoAlarmColor;
    CTab* page = m_tabs->GetPage(index);
    if (!page || !page->IsGraphPage())
        return false;
    page->GetAlarmColor(&colour);
    return true;
}

void CGraphPane::SetTabAlarmIcon(int index, int colour)
{
    m_tabs->SetTabAlarmIcon(index, colour);
}

namespace {

// Gathers a page's graph windows into a local list first and then calls fn on each. The list holds
// plain pointers, so fn must not destroy a window that is still to come.
template <class Fn>
void ForEachGraph(CGraphTabCtrl* tabs, Fn fn)
{
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        std::vector<CPageGraphWnd*> graphs;
        tabs->GetPage(i)->CollectGraphWnds(graphs);
        for (CPageGraphWnd* graph : graphs)
            fn(graph);
    }
}

} // namespace

bool CGraphPane::RefreshOnlineGraphs()
{
    // Every window is asked, not only up to the first that reloads: each
    // remembers the stamps it has seen.
    bool any = false;
    ForEachGraph(m_tabs, [&any](CPageGraphWnd* graph) {
        CGraphWnd* window = graph->GetGraphWindow();
        if (window && !window->IsTornDown() && window->ReloadIfNewData())
            any = true;
    });
    return any;
}

void CGraphPane::ReloadAllGraphs()
{
    ForEachGraph(m_tabs, [](CPageGraphWnd* graph) { graph->ReloadGraph(true); });
}

void CGraphPane::ReloadGraphsOfCell(const CDataCell* cell)
{
    ForEachGraph(m_tabs, [cell](CPageGraphWnd* graph) {
        if (graph->ContainsCell(cell))
            graph->ReloadGraph(true);
    });
}

void CGraphPane::CloseGraphsOfCell(const CDataCell* cell)
{
    m_tabs->CloseGraphsOfCell(cell);
}

int CGraphPane::ResetAllGraphViews()
{
    // The view is reset before the reload, so the reload already runs with the defaults. A page
    // window without a graph window is still reloaded.
    ForEachGraph(m_tabs, [](CPageGraphWnd* graph) {
        if (CGraphWnd* window = graph->GetGraphWindow())
            window->ResetViewParams();
        graph->ReloadGraph(true);
    });
    return 1;
}

bool CGraphPane::StoreGraphViewOfCell(const CDataCell* cell)
{
    CTab* page = m_tabs->GetActivePage();
    if (!cell || !page)
        return false;
    std::vector<CPageGraphWnd*> graphs;
    page->CollectGraphWnds(graphs);
    for (CPageGraphWnd* graph : graphs) {
        CGraphWnd* window = graph->GetGraphWindow();
        // The tests run from left to right: SaveChanges is reached only for a window that shows
        // the cell, and the first success leaves later windows unasked.
        if (window && graph->ContainsCell(cell) && window->SaveChanges())
            return true;
    }
    return false;
}
