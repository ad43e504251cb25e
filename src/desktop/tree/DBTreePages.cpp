// The graph pages that follow the plant tree's selection: item summary, fast
// view, template pages, notes page, data list and the graph drop-downs of the
// ribbon. The rules live in ItemSummary, FastView, TemplateMatch and
// GraphRibbonMenus; this is where the tree hands their results to its window.
#include "tree/DBTree.h"

#include "tree/DbTreeHost.h"
#include "tree/FastView.h"
#include "tree/GraphRibbonMenus.h"
#include "tree/ItemSummary.h"
#include "tree/TemplateMatch.h"

#include "graph/IGraphWnd.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

namespace {

// The cell's record index must be read before its window can show it.
bool NeedsRecordIndex(CDataCell* cell)
{
    // A cell that is not a CDataCellDynamic fails the cast and gives false, so static cells alone
    // do not start the loading task.
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    return dynamic && !dynamic->IsDataCacheValid();
}

std::uint32_t LoadFastviewRoutine(ProgressState* state)
{
    // UpdateFastview passes the address of m_fastviewCells as an integer in the parameter, so that
    // vector must stay alive and unchanged while the task reads it.
    auto* tree = static_cast<CDBTree*>(state->owner);
    const auto* cells = reinterpret_cast<const std::vector<CDataCell*>*>(state->parameter);
    if (tree && cells)
        tree->LoadFastviewCells(*cells);
    return 0;
}

FastView::ReadNotesFn NotesReader()
{
    return [](CBranch* branch, std::vector<NoteRec>& notes) {
        if (I_Db* db = branch ? branch->GetDb() : nullptr)
            db->ReadTreeNotes(branch, notes);
    };
}

} // namespace

void CDBTree::PrepareTabs()
{
    std::vector<CDataCell*> cells;
    GetSelectedDataCells(cells);
    if (!m_host || !m_host->HasGraphTabs())
        return;
    // Cells without data are told apart by the predicate; when none counts, the plan's
    // countedCells is 0 and the user gets a message once the strip repaints again.
    const ItemSummary::Plan plan = ItemSummary::MakePlan(cells, [](CDataCell* cell) { return cell->HasData(); });

    m_host->SetGraphTabsRedraw(false);
    m_host->ClearGeneratedPages();
    // New pages go in front of the "+" tab, or at the start of the strip when there is none (-1
    // becomes 0). The index is passed on by reference and grows with each page made, which keeps
    // plan order: starting at 3, two new pages land at 3 and 4 and position ends at 5, while
    // reusing an existing page leaves it alone.
    int position = m_host->GetNewPageTabIndex();
    if (position < 0)
        position = 0;
    for (const ItemSummary::Page& page : plan.pages) {
        std::vector<IGraphWnd*> created;
        PrepareTabsGroup(page.name, position, page.windows, created);
    }
    m_host->FinishGeneratedPages();
    m_host->SetGraphTabsRedraw(true);
    if (plan.countedCells == 0)
        m_host->ShowInformation(g_strCommon.Info, g_strCommon.msgNFoundDCellWithData);
    setFocus(Qt::OtherFocusReason);
}

// Builds one page of the plan. The page is requested inside the loop, so a page without windows is
// not made here; repeated requests find the page by name and do not move position again.
void CDBTree::PrepareTabsGroup(const QString& name, int& position, const std::vector<std::vector<CDataCell*>>& windows,
                               std::vector<IGraphWnd*>& created)
{
    if (!m_host)
        return;
    std::vector<IGraphWnd*> made;
    for (const std::vector<CDataCell*>& window : windows) {
        m_host->EnsureGeneratedPage(name, position);
        // A null graph is skipped, so the reload and the caller's list receive real windows only.
        if (IGraphWnd* graph = m_host->AddGraphToPage(name, window))
            made.push_back(graph);
    }
    m_host->ReloadGraphWindows(made);
    m_host->TileGraphPage(name);
    created.insert(created.end(), made.begin(), made.end());
}

// Brings the preview page and the notes page into step with the selection. Without force a missing
// preview page is not made, and an inactive one is not filled.
void CDBTree::UpdateFastview(bool force)
{
    if (!m_host)
        return;
    const cUserGlobalSettings& settings = GetUserSettings();
    if (force && !m_host->HasFastviewPage())
        m_host->EnsureFastviewPage();
    if (settings.PreviewTab && m_host->HasFastviewPage() && m_host->IsFastviewPageActive() &&
        !m_host->IsRouteCategoryActive()) {
        std::vector<I_DB_TreeItem*> selected;
        GetSelectedDbItems(selected);
        std::vector<CDataCell*> cells = FastView::CollectCells(selected);
        // The comparison covers cell pointers and their order, so an unchanged selection costs no
        // reload; force fills the page again even then.
        if (force || cells != m_fastviewCells) {
            m_host->ClearFastviewPage();
            // The member is set before RunTask because the task works on its address, not on the
            // local vector.
            m_fastviewCells = std::move(cells);
            bool loadNeeded = false;
            for (CDataCell* cell : m_fastviewCells)
                loadNeeded = NeedsRecordIndex(cell) || loadNeeded;
            if (loadNeeded) {
                // Automatic refresh is restarted below only if it was really stopped here;
                // StopAutoRefresh is not called at all unless the setting is 1.
                const bool stopped = settings.AutoResfresh == 1 && m_host->StopAutoRefresh();
                RunTask(&LoadFastviewRoutine, this, g_strCommon.LoadingData,
                        reinterpret_cast<quintptr>(&m_fastviewCells));
                if (stopped)
                    m_host->RestartAutoRefresh();
                setFocus(Qt::OtherFocusReason);
            }
            m_host->ShowFastviewCells(m_fastviewCells);
        }
        m_host->ActivateFastviewPage();
    }
    // Notes do not depend on the cell comparison above: they are collected and filled again on
    // each call.
    if (settings.NotesTab && m_host->HasNotesPage()) {
        std::vector<I_DB_TreeItem*> selected;
        GetSelectedDbItems(selected);
        m_host->FillNotesPage(FastView::CollectSelectionNotes(selected, NotesReader()));
    }
}

void CDBTree::LoadFastviewCells(const std::vector<CDataCell*>& cells)
{
    // Also keeps the division below from having a zero divisor.
    if (cells.empty())
        return;
    // Each cell gets an equal share of the progress bar: with four cells the step is 25, so the
    // third one (i = 2) reports from 50 to 75.
    const double step = 100.0 / double(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const double from = double(i) * step;
        SetProgress(from);
        // Static cells have no record index; their windows read values themselves.
        if (auto* dynamic = dynamic_cast<CDataCellDynamic*>(cells[i]))
            dynamic->LoadDataCache(GetInfoWnd(), from, from + step);
    }
}

void CDBTree::CloseFastview()
{
    if (m_host)
        m_host->CloseFastviewPage();
    // Forgetting the cells makes the next UpdateFastview see a difference for the same non-empty
    // selection, so a newly made page is filled.
    m_fastviewCells.clear();
}

void CDBTree::RefreshNotesPage()
{
    if (!m_host)
        return;
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    const std::vector<FastView::NoteRow> rows = FastView::CollectBranchNotes(selected, NotesReader());
    // An empty list leaves the page as it was.
    if (!rows.empty() && m_host->HasNotesPage())
        m_host->FillNotesPage(rows);
}

bool CDBTree::MatchTemplateCell(GraphParams* params, int index, CDataCell*& cell) const
{
    // Cleared first, so the caller gets null, not a stale cell, whenever the result is false.
    cell = nullptr;
    if (!params)
        return false;
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    cell = TemplateMatch::FindMatchingCell(TemplateMatch::Candidates(selected), *params, index);
    return cell != nullptr;
}

void CDBTree::RefreshTemplatePages()
{
    if (m_host)
        m_host->RefreshTemplatePages();
}

void CDBTree::SyncDataList()
{
    // The window binds the list to the active graph when it shows the first
    // selected cell, else shows that cell (or nothing).
    if (m_host)
        m_host->OnTreeSelectionChanged();
}

void CDBTree::UpdateGraphRibbonMenus()
{
    // A non-null graph implies a host, which is why m_host is used unchecked below. Without an
    // active graph the drop-downs and both flags keep their last state.
    IGraphWnd* graph = m_host ? m_host->GetActiveGraphWindow() : nullptr;
    if (!graph)
        return;
    std::vector<GraphRibbonEntry> graphTypes;
    graph->GetGraphTypeList(graphTypes);
    std::vector<GraphRibbonEntry> cursors;
    graph->GetCursorTypeList(cursors);
    const std::vector<GraphRibbonEntry> cursorItems = GraphRibbonMenus::CursorItems(cursors);
    m_graphTypeMenuFilled = !graphTypes.empty();
    // Tested on the mapped list: a window that offers only cursor types outside the table counts
    // as having no cursor menu.
    m_cursorMenuFilled = !cursorItems.empty();
    m_host->SetGraphRibbonMenus(graphTypes, cursorItems);
}
