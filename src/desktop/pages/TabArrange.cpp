// The page's operations that place many windows at once: drops of plant-tree
// items, the fast-view fill and the arrangement commands. The rectangles come
// from PageLayouts; here they are applied to the page's windows.
#include "pages/Tab.h"

#include "app/controls/DragFormats.h"
#include "common/NumericHelpers.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/Protocol.h"
#include "pages/PageGraphWnd.h"
#include "pages/TabWnd.h"
#include "settings/UserGlobalSettings.h"

namespace {

// Looked up anew on each call. DragOver and Drop turn away format 0 before comparing, so an id of
// 0 never counts as a match.
std::uint16_t TreeFormat()
{
    return DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB));
}

// The items of a "TreeLB" payload of this process; null when the bytes do
// not decode, the handle names nothing here or the count does not match.
const std::vector<I_DB_TreeItem*>* DraggedItems(const QByteArray& bytes)
{
    TreeLBPayload payload;
    // A negative count is refused before the cast below, where -1 would turn into a huge size_t.
    if (!DecodePayload(bytes, payload) || payload.count < 0)
        return nullptr;
    const auto* items = DragHandles::Resolve<std::vector<I_DB_TreeItem*>>(payload.items);
    if (!items || items->size() != size_t(payload.count))
        return nullptr;
    return items;
}

} // namespace

// Answers for the cursor only and changes nothing on the page. One item of the cell class among
// the dragged ones is enough for a link; null entries are skipped.
int CTab::DragOver(std::uint16_t formatId, const QByteArray& bytes, int, const QPoint&)
{
    if (formatId == 0 || formatId != TreeFormat())
        return kDropEffectNone;
    const std::vector<I_DB_TreeItem*>* items = DraggedItems(bytes);
    // The notes and report pages show their own content, not graphs.
    if (!items || IsNotesPage() || IsReportPage())
        return kDropEffectNone;
    for (const I_DB_TreeItem* item : *items) {
        if (item && item->GetItemClass() == kItemClassCell)
            return kDropEffectLink;
    }
    return kDropEffectNone;
}

// Places the graphs for the dropped cells. It returns 1 after placing them and also for a format
// that is not the tree's, and 0 when a tree payload gives nothing to place or the page shows no
// graphs.
int CTab::Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point)
{
    if (formatId == 0 || formatId != TreeFormat())
        return 1;
    const std::vector<I_DB_TreeItem*>* items = DraggedItems(bytes);
    if (!items || items->empty() || IsNotesPage() || IsReportPage())
        return 0;
    // The "+" page passes the drop on to the page the callback hands it and returns that page's
    // answer. The test against this page stops the call from recursing into itself.
    if (m_name == QLatin1String("+")) {
        CTab* page = onDropOnNewPage ? onDropOnNewPage() : nullptr;
        return page && page != this ? page->Drop(formatId, bytes, effect, point) : 0;
    }
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : *items) {
        if (item)
            item->CollectCells(cells);
    }
    if (cells.empty())
        return 0;

    const PxRect page = PxRect::FromQRect(GetPageRect());
    // With Ctrl held all cells share one graph window. Without it a single cell gets a window at
    // the drop point, and several cells get one window each in a grid over the page, where the
    // drop point plays no part.
    if (IsCtrlDown()) {
        CPageGraphWnd* window = nullptr;
        AddGraphForCells(cells, &window, DropRect(page, m_sheets, point.x(), point.y(), false).ToQRect());
        if (window)
            window->GetGraph()->RestartLoad();
    } else if (cells.size() == 1) {
        CPageGraphWnd* window = nullptr;
        AddGraphForCell(cells.front(), &window, DropRect(page, m_sheets, point.x(), point.y(), true).ToQRect());
        if (window)
            window->GetGraph()->RestartLoad();
    } else {
        // In collection order, so the tree's order reads left to right, top down.
        const std::vector<PxRect> rects = TwoColumnGrid(int(cells.size()), page);
        std::vector<CPageGraphWnd*> made;
        // Ends at the shorter of the two lists, so a cell without a rectangle gets no window.
        // Loading starts in a second pass, after all windows have been placed.
        for (size_t i = 0; i < cells.size() && i < rects.size(); ++i) {
            CPageGraphWnd* window = nullptr;
            AddGraphForCell(cells[i], &window, rects[i].ToQRect());
            if (window)
                made.push_back(window);
        }
        for (CPageGraphWnd* window : made)
            window->GetGraph()->RestartLoad();
    }
    // Done after every successful drop, whereas ShowCellsOneGraphEach aligns the times only when
    // the AlignTime setting is on.
    SyncTimeToFirstGraph();
    UpdateAlarmColor();
    return 1;
}

// Appends the new windows to the caller's list and leaves what is already in it. Unlike Drop it
// does not call RestartLoad, so that is left to the caller.
void CTab::ShowCellsOneGraphEach(const std::vector<CDataCell*>& cells, std::vector<CPageGraphWnd*>& windows)
{
    // Null cells are dropped before counting, so the layout reserves no rectangle for them and has
    // no gaps.
    std::vector<CDataCell*> shown;
    for (CDataCell* cell : cells) {
        if (cell)
            shown.push_back(cell);
    }
    if (shown.empty())
        return;
    const QSize client = GetClientSize();
    const PageLayout layout = FastViewFill(int(shown.size()), PxRect{0, 0, client.width(), client.height()});
    // The scroll state is settled before any window is placed. A new range sends the view back to
    // the top and keeps the horizontal offset; a value other than SetRange or Hide leaves the
    // scrolling as it is.
    if (layout.scroll == LayoutScroll::SetRange) {
        m_bars.vertical = ScrollBarState{0, layout.scrollRange, client.height(), true};
        ScrollTo(QPoint(m_scroll.x(), 0));
        ApplyBars();
    } else if (layout.scroll == LayoutScroll::Hide) {
        HideVerticalScroll();
    }
    for (size_t i = 0; i < shown.size() && i < layout.rects.size(); ++i) {
        CPageGraphWnd* window = nullptr;
        AddGraphForCell(shown[i], &window, layout.rects[i].ToQRect());
        if (window)
            windows.push_back(window);
    }
    if (GetUserSettings().AlignTime)
        SyncTimeToFirstGraph();
    UpdateAlarmColor();
}

// Keeps the page's size but drops its offset: a page of 800 by 600 at (0, -300) becomes 800 by 600
// at (0, 0). The arrangement commands call ResetScroll before they use it.
PxRect CTab::PageRectAtOrigin() const
{
    const QRect page = GetPageRect();
    return PxRect{0, 0, page.width(), page.height()};
}

// Gives window i rectangle i, so the order of m_windows decides who goes where. Windows beyond the
// last rectangle keep their place.
void CTab::ApplyLayout(const PageLayout& layout)
{
    if (layout.scroll == LayoutScroll::SetRange) {
        m_bars.vertical = ScrollBarState{0, layout.scrollRange, GetClientSize().height(), true};
        ApplyBars();
    }
    for (size_t i = 0; i < m_windows.size() && i < layout.rects.size(); ++i) {
        QWidget* w = m_windows[i]->GetWindow();
        w->setGeometry(layout.rects[i].ToQRect());
        w->show();
    }
    // The relative places are stored in a pass of their own, once all windows have their new
    // geometry.
    for (size_t i = 0; i < m_windows.size() && i < layout.rects.size(); ++i)
        m_windows[i]->StoreRelativeRect();
}

void CTab::TileItems()
{
    if (m_format == ProtocolTab::kFree)
        UpdateFreePageScroll();
    ResetScroll();
    const int n = int(m_windows.size());
    if (n == 0)
        return;
    // Two windows go one above the other by way of TileRows; other counts are left to TileLayout,
    // which also gets the client size.
    if (n == 2) {
        TileRows();
        return;
    }
    const QSize client = GetClientSize();
    ApplyLayout(TileLayout(n, PxRect{0, 0, client.width(), client.height()}, PageRectAtOrigin()));
}

void CTab::TileRows()
{
    ResetScroll();
    ApplyLayout(TileRowsLayout(int(m_windows.size()), PageRectAtOrigin()));
}

void CTab::TileColumns()
{
    ResetScroll();
    ApplyLayout(TileColumnsLayout(int(m_windows.size()), PageRectAtOrigin()));
}

void CTab::CascadeItems()
{
    const int n = int(m_windows.size());
    if (n == 0)
        return;
    // A single window has nothing to overlap, so it is tiled instead.
    if (n == 1) {
        TileItems();
        return;
    }
    ResetScroll();
    ApplyLayout(CascadeLayout(n, PageRectAtOrigin()));
    // The last window ends on top.
    BringItemsToTop();
}

// A fast-view page is tiled again each time it is shown, so places set there by hand last only
// until then.
void CTab::ShowPage()
{
    show();
    if (m_fastView)
        TileItems();
}
