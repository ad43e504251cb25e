/*
 * Keeps the tree selection, the data list and the active graph window in step, and passes keys and
 * ribbon commands on to pages and graphs. A new tree selection goes to the list either through the
 * graph already showing the cell or as the cell alone. The three ports may be null, and each
 * method then does nothing or reports failure. The list's bound graph is the link to watch: it is
 * dropped when the selection moves to another cell or the graph is destroyed.
 */
#include "dbwindow/DbWindowSync.h"

#include "graph/IGraphWnd.h"
#include "model/DataCell.h"
#include "settings/UserGlobalSettings.h"
#include "tree/GraphRibbonMenus.h"

#include <algorithm>

#include <Qt>

CDbWindowSync::CDbWindowSync(IDbWindowTreePort* tree, IDataListPort* list, IDbWindowPagesPort* pages)
    : m_tree(tree), m_list(list), m_pages(pages)
{
}

void CDbWindowSync::OnTreeSelectionChanged()
{
    if (!GetUserSettings().DisplayDataList || !m_tree || !m_list)
        return;
    I_DB_TreeItem* item = m_tree->GetFirstSelectedItem();
    // The item class is checked before the cast, since the tree also holds items that are not
    // cells. For those, and for an empty selection, cell is null and the list is told to show no
    // cell.
    CDataCell* cell = item && item->GetItemClass() == kItemClassCell ? static_cast<CDataCell*>(item) : nullptr;
    IGraphWnd* graph = m_pages ? m_pages->GetActiveGraph() : nullptr;
    if (cell && graph && graph->GetCurrentCell() == cell) {
        m_list->ShowGraph(graph, false);
        TimeValue time = 0.0;
        if (graph->GetCurrentRecordTime(time))
            m_list->SelectTimeRow(time);
        return;
    }
    // A cell the bound graph does not show: its rows must not move that graph.
    if (cell && m_list->GetBoundGraph() && m_list->GetBoundGraph()->GetCurrentCell() != cell)
        m_list->SetBoundGraph(nullptr);
    m_list->ShowCell(cell, false);
}

void CDbWindowSync::ShowSelectedCellInDataList()
{
    if (!GetUserSettings().DisplayDataList || !m_tree || !m_list)
        return;
    // Takes the first non-null cell of the selection; without one, the list keeps what it shows.
    std::vector<CDataCell*> cells;
    m_tree->GetSelectedCells(cells);
    for (CDataCell* cell : cells) {
        if (cell) {
            m_list->ShowCell(cell, false);
            return;
        }
    }
}

int CDbWindowSync::SelectDataListTime(TimeValue time)
{
    return m_list ? m_list->SelectTimeRow(time) : -1;
}

bool CDbWindowSync::OnKey(int key, bool ctrl)
{
    if (!ctrl || key < Qt::Key_1 || key > Qt::Key_9)
        return false;
    // Ctrl+1 gives index 0 and Ctrl+9 index 8. The key counts as handled even if there is no such
    // page.
    ActivatePage(key - Qt::Key_1);
    return true;
}

bool CDbWindowSync::ActivatePage(int index)
{
    if (!m_pages || index < 0 || index >= m_pages->GetPageCount())
        return false;
    m_pages->ActivatePage(index);
    return true;
}

bool CDbWindowSync::RouteGraphCommand(unsigned commandId)
{
    IGraphWnd* graph = m_pages ? m_pages->GetActiveGraph() : nullptr;
    if (!graph)
        return false;
    // Only the low 16 bits are the command id: 0x18001 becomes 0x8001.
    const int id = int(commandId & 0xFFFFu);
    // The drop-downs hold what the active window listed: its graph types as
    // they are, its cursor types under their commands.
    std::vector<GraphRibbonEntry> types;
    graph->GetGraphTypeList(types);
    std::vector<GraphRibbonEntry> cursors;
    graph->GetCursorTypeList(cursors);
    const std::vector<GraphRibbonEntry> cursorItems = GraphRibbonMenus::CursorItems(cursors);
    const auto listed = [id](const std::vector<GraphRibbonEntry>& entries) {
        return std::any_of(entries.begin(), entries.end(),
                           [id](const GraphRibbonEntry& entry) { return entry.commandId == id; });
    };
    // An id the active graph did not list is refused here and never reaches its OnCommand.
    if (!listed(types) && !listed(cursorItems))
        return false;
    return graph->OnCommand(id);
}

void CDbWindowSync::OnGraphDestroyed(IGraphWnd* graph)
{
    // The pointer is only compared, never dereferenced, and a graph other than the bound one
    // leaves the list untouched.
    if (!m_list || !graph || m_list->GetBoundGraph() != graph)
        return;
    m_list->SetBoundGraph(nullptr);
    m_list->ShowCell(nullptr, true);
}
