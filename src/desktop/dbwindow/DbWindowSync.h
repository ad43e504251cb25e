#pragma once

#include "common/TimeValue.h"

#include <vector>

class CDataCell;
class I_DB_TreeItem;
class IGraphWnd;

// What the window's synchronisation asks of the data list.
class IDataListPort
{
public:
    virtual ~IDataListPort() = default;
    // False when the cell is the one shown and force is not set.
    virtual bool ShowCell(CDataCell* cell, bool force) = 0;
    virtual void ShowGraph(IGraphWnd* graph, bool force) = 0;
    // Selects the row of that time; its index, or -1 (selection unchanged).
    virtual int SelectTimeRow(TimeValue time) = 0;
    virtual IGraphWnd* GetBoundGraph() const = 0;
    virtual void SetBoundGraph(IGraphWnd* graph) = 0;
};

// What it asks of the plant tree.
class IDbWindowTreePort
{
public:
    virtual ~IDbWindowTreePort() = default;
    // The first item of the tree's selection, null when nothing is selected.
    virtual I_DB_TreeItem* GetFirstSelectedItem() = 0;
    // The cells of the selection: selected cells and every cell below
    // selected branches, without duplicates.
    virtual void GetSelectedCells(std::vector<CDataCell*>& cells) = 0;
};

// What it asks of the graph pane and its tab strip.
class IDbWindowPagesPort
{
public:
    virtual ~IDbWindowPagesPort() = default;
    // The active graph window of the active page, null when none.
    virtual IGraphWnd* GetActiveGraph() = 0;
    virtual int GetPageCount() = 0;
    virtual void ActivatePage(int index) = 0;
};

// Keeps the plant tree, the graph pane and the data list of a database window
// in step: the window holds no selection of its own, the panes reach one
// another through this. Reads DisplayDataList from the user settings at each
// call. User-interface thread only; the ports are not owned.
class CDbWindowSync
{
public:
    CDbWindowSync(IDbWindowTreePort* tree, IDataListPort* list, IDbWindowPagesPort* pages);

    // The tree's selection changed: the list follows the first selected item
    // when it is a data cell (bound to the active graph when that shows the
    // very cell), else it is emptied.
    void OnTreeSelectionChanged();
    // The first data cell of the tree's selection into the list (not forced).
    void ShowSelectedCellInDataList();
    // The list's row of that time selected; its index or a negative value.
    int SelectDataListTime(TimeValue time);
    // Ctrl with a digit 1 to 9 activates the page at index 0 to 8 when the
    // strip has it. True for such a key (the window then takes the focus),
    // false for every other key, which goes on unchanged.
    bool OnKey(int key, bool ctrl);
    // The page of that index activated; false when the strip has none.
    bool ActivatePage(int index);
    // A ribbon command, before its normal routing: an id (its low 16 bits) of
    // the active graph's graph-type list, or the command of one of its cursor
    // types, goes to that graph's command handler. True when the graph took it.
    bool RouteGraphCommand(unsigned commandId);
    // A graph window goes away: the list lets go of it and empties.
    void OnGraphDestroyed(IGraphWnd* graph);

private:
    IDbWindowTreePort* m_tree = nullptr;
    IDataListPort* m_list = nullptr;
    IDbWindowPagesPort* m_pages = nullptr;
};
