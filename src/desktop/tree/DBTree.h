#pragma once

#include "app/controls/MyTree.h"
#include "common/Progress.h"
#include "tree/TreeDragRules.h"
#include "tree/TreeIconCache.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CBranch;
class CDataCell;
class CGraphColorScheme;
class GraphParams;
class I_Db;
class I_DB_TreeItem;
class IDbTreeHost;
class IGraphWnd;
class TreeFilter;
class I_InfoWnd;
struct RightRequest;
struct TreeMenuItem;
struct CopyTask;

// The plant tree of one open database, the left pane of its database window:
// one owner-drawn row per shown branch or data cell with icon, alarm disc,
// name and additional-information suffix, the tree's own keys, the selection
// collectors the commands work on, and the refresh of items that another
// connection changed. The items belong to the database; the window is reached
// through the host. User-interface thread only.
class CDBTree : public CMyTree, public CProgress
{
    Q_OBJECT
public:
    // root: the database's plant tree (may be null); host may be null (tests).
    CDBTree(I_DB_TreeItem* root, IDbTreeHost* host, QWidget* parent = nullptr);
    ~CDBTree() override;

    I_DB_TreeItem* GetRoot() const { return m_root; }
    I_Db* GetDb() const;
    IDbTreeHost* GetHost() const { return m_host; }
    TreeFilter* GetFilter() const { return m_filter.get(); }
    TreeIconCache& IconCache() const { return m_icons; }

    // Filling: all rows removed, the root's subtree shown collapsed, the root
    // expanded and the branch states computed from the cells.
    void Reload();
    // Forgets every row (before the database frees its tree).
    void RemoveAllRows();
    // The first row becomes the only selected row and the caret.
    void SelectFirstRow();

    // Rows.
    void ShowSubtreeCollapsed(I_DB_TreeItem* item);
    void EnsureVisible(I_DB_TreeItem* item);
    void GoToItem(I_DB_TreeItem* item);
    // Null: the root.
    void UpdateItemHeights(I_DB_TreeItem* item = nullptr);

    // The selected rows' items in row order.
    void GetSelectedDbItems(std::vector<I_DB_TreeItem*>& items) const;
    void GetSelectedDataCells(std::vector<CDataCell*>& cells) const;
    void GetSelectionSubtrees(std::vector<I_DB_TreeItem*>& items) const;

    // Row drawing rules.
    int GetItemHeight(I_DB_TreeItem* item) const;
    const QImage* GetItemIcon(I_DB_TreeItem* item) const;
    bool GetCellKindIcon(int kind, const QImage*& picture) const;
    bool GetImageIcon(int imageId, const QImage*& picture) const;
    void FreeIconCache();
    bool GetBranchInfo(CBranch* branch, QString& suffix) const;
    // Always 1; appends to suffix.
    int GetCellInfo(CDataCell* cell, QString& suffix) const;
    // Name and suffix as the row shows them.
    QString GetRowText(I_DB_TreeItem* item) const;
    // The row's text colour, given the colour the base chose (window text, or
    // highlight text for a selected row).
    QColor GetRowTextColor(I_DB_TreeItem* item, bool selected, const QColor& baseText) const;
    // COLORREF of the alarm disc; false when the row has none.
    bool GetAlarmDiscColor(I_DB_TreeItem* item, int& colour) const;

    // Selection change and keys.
    void OnSelectionChanged();
    void OnItemClicked(int x, int y);
    void OnTreeKey(int key, Qt::KeyboardModifiers modifiers);
    CDataCell* FindNextMatchingCell(CDataCell* cell) const;
    CDataCell* FindPrevMatchingCell(CDataCell* cell) const;

    // Graph pages from the selection. The item summary: generated pages per
    // kind and quantity with windows of the selected cells.
    void PrepareTabs();
    // One page of it: the page of the name (made at position, which then
    // advances, when missing) gets the windows; created collects them.
    void PrepareTabsGroup(const QString& name, int& position, const std::vector<std::vector<CDataCell*>>& windows,
                          std::vector<IGraphWnd*>& created);
    // The fast view; force: rebuilt even for the same cells (the page was
    // activated, switched on, the right pane or the filter changed).
    void UpdateFastview(bool force);
    void CloseFastview();
    // Progress worker: loads the record indexes of the cells; touches no
    // window.
    void LoadFastviewCells(const std::vector<CDataCell*>& cells);
    void RefreshNotesPage();
    // The page factory's question for entry index of a template window.
    bool MatchTemplateCell(GraphParams* params, int index, CDataCell*& cell) const;
    void RefreshTemplatePages();
    // The data list follows the first selected cell.
    void SyncDataList();
    // The ribbon's graph drop-downs follow the active graph window.
    void UpdateGraphRibbonMenus();
    const std::vector<CDataCell*>& GetFastviewCells() const { return m_fastviewCells; }
    bool IsGraphTypeMenuFilled() const { return m_graphTypeMenuFilled; }
    bool IsCursorMenuFilled() const { return m_cursorMenuFilled; }

    // Refresh. item null: the root.
    bool RefreshChangedItems(I_DB_TreeItem* item);
    void RefreshTabAlarmIcons();

    // Drag and drop.
    void RegisterDropFormats();
    int RowFromPoint(int x, int y) const;
    void ActivateParentFrame();
    int DragOver(std::uint16_t formatId, const QByteArray& bytes, int keyState, const QPoint& point) override;
    int Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point) override;
    // The monotonic clock of the hover handling (ms); tests set their own.
    void SetDragClock(std::function<std::int64_t()> clock);
    // The item last expanded by hovering during the current drag.
    I_DB_TreeItem* DragHoverItem() const { return m_dragHoverItem; }

    // Clipboard, copy and move. The key hooks check the TREE right (Cut also
    // the online lock) before marking or pasting.
    void CopySelection() override;
    void CutSelection() override;
    void PasteSelection() override;
    // The menu commands' paste (rights checked by the window).
    void PasteClipboard();
    bool HasSelection() const;
    bool CanPaste() const;
    // Copies items under target behind a dialog (none when both presets are
    // given) on a progress worker; the result flag of the copy, 0 on Cancel.
    int PasteCopy(I_DB_TreeItem* target, const std::vector<I_DB_TreeItem*>& items, bool pasteMode,
                  const bool* presetReadings = nullptr, const QString* presetName = nullptr);
    // 1 for a move inside one database, else the result of the last copy.
    int MoveItems(I_DB_TreeItem* target, std::vector<I_DB_TreeItem*> items, CDBTree* sourceTree);
    // Reorders items among target's siblings; always 0.
    int InsertBeside(I_DB_TreeItem* target, const std::vector<I_DB_TreeItem*>& items, CDBTree* sourceTree,
                     bool before);
    // The progress worker of PasteCopy: changes only data; rows reach this
    // window by queued calls.
    std::uint32_t CopyItemsWorker(CopyTask& task, I_InfoWnd* progress);

    // Maintenance commands.
    void ForceEvaluation();
    void ForceEvaluateItem(I_DB_TreeItem* item);
    // Alarm states of the items computed again; progress may be null (an own
    // information window then).
    void ReevaluateItems(const std::vector<I_DB_TreeItem*>* items, I_InfoWnd* progress);
    void ChangeInstrument();
    void CreateMultiGraph();
    void ExportCell();
    void SortChildren();
    void ClearData();
    void ImportCellFile();
    void NumberChannels();
    void FftTest();
    void SetOnlineFlag(int command);
    // False when the database refused the change (its sink said why).
    bool ChangeCellInstrument(CDataCell* cell, int code);
    // The cells a multigraph takes: every static cell, and of the dynamic ones
    // those of the kind met first (only visible ones while the filter is on).
    std::vector<CDataCell*> MultiGraphCells() const;
    // Rows added and removed so that exactly the visible items show below
    // item, in one pass; true when any row changed.
    bool ApplyVisibility(I_DB_TreeItem* item);
    // Alarm states of the items computed again, without windows (any thread).
    void RecomputeItems(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress);
    // Shows the refusal when the target's or an item's database is an online
    // database whose lock is set.
    bool MoveRefusedByLock(const std::vector<I_DB_TreeItem*>& items, I_DB_TreeItem* target);
    // Warns and answers false without the write right of the category.
    bool CheckRight(const RightRequest& category);

    // Commands: the context menu, the routing of command ids and the commands
    // whose logic lives in the tree.
    std::vector<TreeMenuItem> BuildContextMenu() const;
    void ShowContextMenu(int x, int y);
    bool OnCommand(int command);
    // The key left of 1, held while the right button goes down, adds the
    // developer entries.
    void SetDeveloperKeyHeld(bool held) { m_developerKey = held; }
    bool EditProperties();
    void AddBranch();
    // A new folder under parent through the properties dialog; null on Cancel.
    CBranch* CreateBranchUnder(I_DB_TreeItem* parent);
    void ShowNewItem(I_DB_TreeItem* item);
    void CreatePointGroup();
    void OnTemplateCommand(int index);
    void DeleteSelection() override;
    void AfterRButtonDown(Qt::KeyboardModifiers keys, int x, int y) override;

    // CMyTree hooks.
    void AfterLButtonDown(Qt::KeyboardModifiers keys, int x, int y) override;
    void AfterKeyDown(int key) override;
    void DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const override;
    int GetRowHeight(I_TreeItem* item) const override;
    void BeginDrag() override;

    // The fonts and icon settings are checked once for the whole layout, not
    // for every row it asks; when every row has the same height the view is
    // told so and asks only one.
    void doItemsLayout() override;
    // The row's kept height (the row model measures each row once, as it is
    // placed, and again after the heights were forgotten).
    int LayoutRowHeight(int row) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    std::int64_t DragNow() const;
    void ResetDragHover();
    void DragHover(const QPoint& point, I_DB_TreeItem* firstDragged, I_DB_TreeItem* target);
    int MoveBetweenDatabases(I_DB_TreeItem* target, I_DB_TreeItem* branch, std::vector<I_DB_TreeItem*> items,
                             CDBTree* sourceTree);
    // Rows removed and the copies freed (an item below another one goes with it).
    void FreeDroppedCopies(const std::vector<I_DB_TreeItem*>& dropped);
    // The rows of an item the database kept where it was (a refused move or
    // deletion), in this tree and the source tree, opened as they were.
    void ShowRowsAgain(I_DB_TreeItem* item, bool expanded, CDBTree* sourceTree = nullptr);
    // Text heights of the two tree fonts, measured again only when the colour
    // scheme (which holds the fonts) was replaced.
    void MeasureFonts() const;
    // Empties the kept row heights when the fonts or icon settings changed.
    void CheckKeptHeights() const;
    // The row model's measurement of a run of rows; the settings are checked
    // once per run.
    void MeasureRows(I_TreeItem* const* items, int* heights, size_t count) const;
    // The kept heights by kind and of every row go (fonts, icons or settings changed).
    void ForgetHeights() const;
    bool MoveSelectionTo(I_DB_TreeItem* item);
    // Whether a cell holds stored data. A cell without the stored flag counts its
    // data in the database; that answer is kept until the cell is re-read or the
    // tree reloaded, so painting does not ask the database for every row.
    bool CellHasData(CDataCell* cell) const;

    I_DB_TreeItem* m_root = nullptr;
    IDbTreeHost* m_host = nullptr;
    mutable TreeIconCache m_icons;
    std::unique_ptr<TreeFilter> m_filter;
    mutable int m_cellTextHeight = -1;
    mutable int m_branchTextHeight = -1;
    mutable std::shared_ptr<const CGraphColorScheme> m_measuredScheme;
    // Row heights by row class and cell kind or branch picture id: a layout asks
    // for every row, and a row's height depends on nothing else but the fonts and
    // the icon settings the heights were made with. Emptied when those change,
    // when the icons are freed and when the heights are updated.
    mutable std::unordered_map<std::uint64_t, int> m_rowHeights;
    // The same for ids from -1 to kSmallHeightIds - 2, by (branch, cell, id + 1);
    // -1 unknown.
    static constexpr int kSmallHeightIds = 64;
    mutable std::array<int, 3 * kSmallHeightIds> m_smallHeights{};
    // What a row's height depends on: its kind and its id (a cell's kind, else
    // the picture id), and its place in m_smallHeights (-1 for other ids).
    struct HeightKind
    {
        bool branch;
        bool cell;
        int id;
        int slot;
    };
    static HeightKind HeightKindOf(const I_DB_TreeItem* item);
    mutable int m_heightsIcons = -1;
    mutable int m_heightsIconSize = -1;
    // Set while a run of rows is measured whose heights were checked at its start.
    mutable bool m_heightsChecked = false;
    mutable std::unordered_set<const CDataCell*> m_cellsWithoutData;
    TreeDragHover m_hover;
    std::function<std::int64_t()> m_dragClock;
    // The item last expanded automatically while dragging over the tree.
    I_DB_TreeItem* m_dragHoverItem = nullptr;
    bool m_dropFormatsRegistered = false;
    // The cells the fast-view page shows, in the order they were added.
    std::vector<CDataCell*> m_fastviewCells;
    bool m_graphTypeMenuFilled = false;
    bool m_cursorMenuFilled = false;
    Qt::KeyboardModifiers m_keyModifiers;
    bool m_developerKey = false;
};
