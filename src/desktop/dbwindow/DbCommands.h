#pragma once

#include <QString>

#include <utility>
#include <vector>

class CDataCell;
class CRoute;
class I_Db;
class I_DB_TreeItem;
struct RightRequest;

// Command ids of the tree and data-cell editing commands of the database window.
namespace DbCmd {
constexpr int AddBranch = 32808;
constexpr int AddCellMenu = 32809;
constexpr int Templates = 33504;
constexpr int FirstTemplate = 33452;
constexpr int LastTemplate = 33502;
constexpr int Copy = 57634;
constexpr int Cut = 57635;
constexpr int Paste = 57637;
constexpr int Delete = 32810;
constexpr int Properties = 32812;
constexpr int EditData = 32821;
constexpr int Sensors = 32858;
constexpr int Bearings = 32907;
constexpr int Alerts = 33161;
constexpr int IconLibrary = 33326;
constexpr int DisplayIcons = 33325;
constexpr int ExtendedInfo = 33399;
constexpr int Filter = 33320;
constexpr int ExpandAll = 33339;
constexpr int CollapseAll = 33340;
constexpr int ResetViewParam = 33387;
// The binary-input kind has no ribbon entry; the tree's menu sends this.
constexpr int AddBinaryInput = 33844;
} // namespace DbCmd

// The library dialogs the window opens for these commands.
enum class DbLibraryDialog { Sensors, Bearings, Alerts, Icons };

// What the editing commands need of their database window: the tree's caret
// and selection, the tree's own operations, the dialogs and the boxes. The
// window implements it over its widgets; tests replace it.
class IDbCommandHost
{
public:
    virtual ~IDbCommandHost() = default;

    virtual I_Db* CommandDb() = 0;
    virtual bool HasTree() = 0;
    // The item of the caret row; null when there is none.
    virtual I_DB_TreeItem* CurrentItem() = 0;
    // The selected rows' items in row order.
    virtual void SelectedItems(std::vector<I_DB_TreeItem*>& items) = 0;

    virtual void ShowWarning(const QString& text, const QString& caption) = 0;
    virtual void SetWaitCursor(bool on) = 0;

    // Tree operations.
    virtual void TreeAddBranch() = 0;
    virtual void TreeMarkSelection(bool cut) = 0;
    virtual bool TreeCanPaste() = 0;
    virtual void TreePaste() = 0;
    virtual void TreeDeleteSelection() = 0;
    // True when the properties changed something.
    virtual bool TreeEditProperties() = 0;
    // A saved new cell: linked under its parent, the parent expanded, the cell
    // selected, the tree focused.
    virtual void TreeLinkNewCell(CDataCell* cell) = 0;
    virtual void TreeFocus() = 0;
    virtual void TreeRepaint() = 0;
    // The tree's icon measures forgotten, its rows measured again, repainted.
    virtual void TreeIconsChanged() = 0;
    // Applies the tree's filter, when it has one.
    virtual void TreeApplyFilter() = 0;
    virtual bool TreeFilterActive() = 0;
    virtual void TreeExpandAll() = 0;
    virtual void TreeCollapseAll() = 0;
    virtual void RepaintWindow() = 0;

    // Modal data-cell dialog for new cells; true on OK.
    virtual bool RunNewCellsDialog(const std::vector<CDataCell*>& cells) = 0;
    // Modal library dialog; true on OK.
    virtual bool RunLibraryDialog(DbLibraryDialog dialog) = 0;
    // The route list of the window shows a cell added to a route.
    virtual void RouteListAddCell(CRoute* route, CDataCell* cell) = 0;

    // Every graph of every page reads its data again.
    virtual void PagesReloadAllGraphs() = 0;
    // The graph windows drop their own view settings for the global ones.
    virtual void PagesUseGlobalViews() = 0;
};

// Enable rules and actions of the tree and data-cell editing commands. Widget
// free: the window routes ids here. User-interface thread only.
class DbCommands
{
public:
    explicit DbCommands(IDbCommandHost& host) : m_host(host) {}

    // False when the id is none of these commands.
    bool OnUpdate(int id, bool& enabled, bool& checked);
    bool OnCommand(int id);

    // {command id, localised kind name} of the add-cell drop-down, in its order.
    static std::vector<std::pair<int, QString>> FillAddCellCommandList();
    // Kind id of an add-cell command; 0 for any other id.
    static int KindOfAddCellCommand(int id);

    // The selected branches in row order.
    void GetSelectedBranches(std::vector<I_DB_TreeItem*>& branches);
    // New cells of the kind under each selected branch; the number saved.
    int AddCells(int kind);
    // New cells from the database's sub-type at that list offset; the number saved.
    int AddCellsFromTemplate(int offset);
    // Takes the cells: saved and linked on OK, discarded otherwise. The number saved.
    int RunNewCellsDialog(std::vector<CDataCell*>& cells);
    // The selection's cells get default graph settings; the number reset.
    int ResetGraphViews();

private:
    // False after the no-right warning.
    bool CheckWrite(const RightRequest& category);
    bool IsViewOnly();
    bool CutRefused();
    // A new cell that joins a route visiting its measuring point.
    struct RouteJoin
    {
        CRoute* route;
        CDataCell* cell;
    };
    void AddToRoutes(CDataCell* cell, std::vector<RouteJoin>& joins);
    // Each route with its new cells stored; a refused one keeps its cells.
    void StoreRouteJoins(const std::vector<RouteJoin>& joins);

    IDbCommandHost& m_host;
};
