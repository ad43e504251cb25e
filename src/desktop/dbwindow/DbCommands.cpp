/*
 * Decides when the editing commands of the database window are enabled and carries them out,
 * reaching tree, dialogs and pages only through the host. OnUpdate answers for the menus, while
 * OnCommand makes its own checks and then acts. New cells take the longest path: AddCells or
 * AddCellsFromTemplate creates them, RunNewCellsDialog takes ownership, shows and saves them,
 * AddToRoutes notes which routes they should join, and StoreRouteJoins writes those routes at the
 * end. One table of add commands feeds the drop-down, the enable rule and the creation of cells.
 */
#include "dbwindow/DbCommands.h"

#include "app/AppTexts.h"
#include "app/DbErrorBox.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/GraphView.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Route.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace {

// One row ties a command id to the kind given to CreateDataCell, to its menu text and to its
// enable rule, so a new row reaches the list, OnUpdate and OnCommand together. The kind must not
// be 0, which KindOfAddCellCommand uses for an unknown id.
struct AddCellCommand
{
    int id;
    int kind;
    const char* key;
    const char* english;
    bool anyBranch; // Speed and DC go under any branch, the others under points
};

// In the order of the drop-down.
constexpr AddCellCommand kAddCellCommands[] = {
    {32886, 1, "Wideband", "Wideband", false},
    {32902, 2, "Env_Wideband", "Demod-Wideband", false},
    {32890, 9, "Time", "Time", false},
    {32904, 10, "Env_Time", "Demod-Time", false},
    {32888, 7, "Spec", "Spectrum", false},
    {32903, 8, "Env_Spec", "Demod-Spectrum", false},
    {32895, 6, "Speed", "Speed", true},
    {32894, 4, "DC", "DC", true},
    {32897, 13, "Order", "Order", false},
    {32896, 15, "KRYL", "KRYL", false},
    {32905, 5, "SMAX", "Smax", false},
    {33775, 16, "Record", "Record", false},
    {32892, 12, "Orbit", "Orbit", false},
    {32898, 14, "APS", "APS", false},
    {32900, 17, "Centerline", "Centerline", false},
    {33843, 18, "PhaseShift", "Phase Shift", false},
};

// Kept out of the table, so the drop-down list does not show it. As it has no row, AddCells
// accepts it under any branch.
constexpr int kBinaryInputKind = 20;

// Kinds a sub-type can make cells of.
constexpr int kTemplateKinds[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 14, 18};

// The pointer refers to the constant table and stays valid; null means the id is not one of its
// add commands.
const AddCellCommand* FindAddCellCommand(int id)
{
    for (const AddCellCommand& command : kAddCellCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

// Accepts null, so the result of CurrentItem can be passed in unchecked.
bool IsBranch(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch;
}

// The class test has to come first, since the static_cast is valid only for a branch.
bool IsMeasPoint(const I_DB_TreeItem* item)
{
    return IsBranch(item) && static_cast<const CBranch*>(item)->IsMeasPoint();
}

// Narrower than the add menu: kind 12 can be added by AddCells but gives null here, and the caller
// then skips that branch.
CDataCell* CreateCellOfKind(int kind, I_Db* db, I_DB_TreeItem* parent)
{
    if (std::find(std::begin(kTemplateKinds), std::end(kTemplateKinds), kind) == std::end(kTemplateKinds))
        return nullptr;
    return CreateDataCell(kind, db, parent);
}

// The measuring point a cell belongs to: its nearest ancestor that is one.
I_DB_TreeItem* MeasPointOf(I_DB_TreeItem* item)
{
    // The walk starts at the parent, so the item itself is never the answer, even if it is a
    // measuring point.
    for (I_DB_TreeItem* up = item ? item->GetParent() : nullptr; up; up = up->GetParent())
        if (IsMeasPoint(up))
            return up;
    return nullptr;
}

// Searches depth first and descends into branches only. The class is compared along with the ID,
// so a branch that happens to carry the same number does not count as the cell.
bool CellIsUnder(int32_t cellId, const I_DB_TreeItem* point)
{
    if (!point)
        return false;
    for (I_DB_TreeItem* child : point->GetChildren()) {
        if (child->GetItemClass() == kItemClassCell && child->ID == cellId)
            return true;
        // Cells of a point may sit under sub-folders of it.
        if (child->GetItemClass() == kItemClassBranch && CellIsUnder(cellId, child))
            return true;
    }
    return false;
}

// Ties the wait cursor to a scope, so it is switched off on every way out, exceptions included.
// Copying is forbidden because each copy would switch it off once more.
class WaitCursor
{
public:
    explicit WaitCursor(IDbCommandHost& host) : m_host(host) { m_host.SetWaitCursor(true); }
    ~WaitCursor() { m_host.SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IDbCommandHost& m_host;
};

} // namespace

std::vector<std::pair<int, QString>> DbCommands::FillAddCellCommandList()
{
    std::vector<std::pair<int, QString>> list;
    for (const AddCellCommand& command : kAddCellCommands)
        list.emplace_back(command.id, AppText("DataType", command.key, command.english));
    return list;
}

// Returns 0 for anything that is not an add command, and OnCommand relies on that to move on to
// its other ids. For example, 32888 gives 7.
int DbCommands::KindOfAddCellCommand(int id)
{
    if (id == DbCmd::AddBinaryInput)
        return kBinaryInputKind;
    const AddCellCommand* command = FindAddCellCommand(id);
    return command ? command->kind : 0;
}

// Shows the refusal itself, so callers just stop on false. Because of that box it belongs in
// carrying out a command, not in OnUpdate.
bool DbCommands::CheckWrite(const RightRequest& category)
{
    if (HasWriteRight(category))
        return true;
    m_host.ShowWarning(AppText("Common", "msgNoPremision", "Access denied! Insufficient access rights."),
                       AppText("Common", "Warning", "Warning"));
    return false;
}

// Having no database counts as view-only, which disables the editing commands without a separate
// null test in each.
bool DbCommands::IsViewOnly()
{
    I_Db* db = m_host.CommandDb();
    return !db || db->IsViewOnly();
}

// True means the action must stop and the user has already been told. Callers test it after
// CheckWrite, so at most one of the two boxes appears.
bool DbCommands::CutRefused()
{
    I_Db* db = m_host.CommandDb();
    // A lock that cannot be read counts as set.
    if (!db || !db->IsOnlineDb() || !db->IsOnlineLocked())
        return false;
    m_host.ShowWarning(AppText("Common", "msgNoDelTreeRunJX",
                               "Can not delete or move tree item when running online data collection (database is "
                               "lock)."),
                       AppText("Common", "Warning", "Warning"));
    return true;
}

// The return value says whether the id is known here; whether it can be used is in enabled. Both
// outputs are reset first, so an unknown id leaves them false. User rights play no part: a command
// may be enabled and still be refused by CheckWrite when chosen.
bool DbCommands::OnUpdate(int id, bool& enabled, bool& checked)
{
    enabled = false;
    checked = false;
    const bool editable = !IsViewOnly();
    I_DB_TreeItem* current = m_host.CurrentItem();
    // A lambda, so the selection is fetched only for the ids whose rule depends on it.
    auto selection = [this] {
        std::vector<I_DB_TreeItem*> items;
        m_host.SelectedItems(items);
        return items;
    };

    if (const AddCellCommand* command = FindAddCellCommand(id)) {
        // On a branch that is not a measuring point, 32895 (Speed) is enabled while 32888
        // (Spectrum) is not.
        enabled = editable && (command->anyBranch ? IsBranch(current) : IsMeasPoint(current));
        return true;
    }
    if (id >= DbCmd::FirstTemplate && id <= DbCmd::LastTemplate) {
        enabled = editable && IsMeasPoint(current);
        return true;
    }
    switch (id) {
    case DbCmd::AddBranch:
    case DbCmd::AddCellMenu:
        enabled = editable && IsBranch(current);
        return true;
    case DbCmd::Templates:
        enabled = editable && IsMeasPoint(current);
        return true;
    case DbCmd::Copy:
    case DbCmd::Cut:
        enabled = editable && !selection().empty();
        return true;
    case DbCmd::Paste:
        enabled = editable && m_host.TreeCanPaste();
        return true;
    case DbCmd::Delete: {
        // An item without a parent is a root, and a single one in the selection is enough to
        // disable Delete.
        const auto items = selection();
        enabled = editable && !items.empty()
                  && std::none_of(items.begin(), items.end(), [](I_DB_TreeItem* item) { return !item->GetParent(); });
        return true;
    }
    case DbCmd::Properties: {
        // The items must all be of one class: two branches pass, a branch and a cell do not. The
        // test for an empty list is needed because all_of is true for one.
        const auto items = selection();
        enabled = editable && !items.empty() && std::all_of(items.begin(), items.end(), [&](I_DB_TreeItem* item) {
                      return item->GetItemClass() == items.front()->GetItemClass();
                  });
        return true;
    }
    case DbCmd::EditData:
        // Looks at the current item, not the selection, and stays enabled in a view-only database.
        enabled = current && current->GetItemClass() == kItemClassCell;
        return true;
    case DbCmd::Sensors:
    case DbCmd::Bearings:
    case DbCmd::Alerts:
    case DbCmd::IconLibrary:
    case DbCmd::ExpandAll:
    case DbCmd::CollapseAll:
        enabled = true;
        return true;
    case DbCmd::DisplayIcons:
        enabled = true;
        checked = GetUserSettings().DisplayTreeIcons != 0;
        return true;
    case DbCmd::ExtendedInfo:
        enabled = true;
        checked = GetUserSettings().DisplayTreeExtInfo == 1;
        return true;
    case DbCmd::Filter:
        enabled = m_host.HasTree();
        checked = enabled && m_host.TreeFilterActive();
        return true;
    case DbCmd::ResetViewParam:
        enabled = !selection().empty();
        return true;
    default:
        return false;
    }
}

// Does not ask OnUpdate first, which is why CheckWrite and CutRefused are called in the cases
// themselves.
bool DbCommands::OnCommand(int id)
{
    if (const int kind = KindOfAddCellCommand(id)) {
        AddCells(kind);
        return true;
    }
    if (id >= DbCmd::FirstTemplate && id <= DbCmd::LastTemplate) {
        // The distance from the first template id is the index into the database's list of
        // sub-types.
        AddCellsFromTemplate(id - DbCmd::FirstTemplate);
        return true;
    }
    switch (id) {
    case DbCmd::AddBranch:
        if (CheckWrite(RIGHT_TREE))
            m_host.TreeAddBranch();
        return true;
    case DbCmd::Copy:
        if (CheckWrite(RIGHT_TREE))
            m_host.TreeMarkSelection(false);
        return true;
    case DbCmd::Cut:
        if (CheckWrite(RIGHT_TREE) && !CutRefused())
            m_host.TreeMarkSelection(true);
        return true;
    case DbCmd::Paste:
        if (CheckWrite(RIGHT_TREE))
            m_host.TreePaste();
        return true;
    case DbCmd::Delete:
        // Deleting changes the tree as much as moving does: the same right and lock.
        if (CheckWrite(RIGHT_TREE) && !CutRefused()) {
            m_host.TreeDeleteSelection();
            m_host.TreeFocus();
        }
        return true;
    case DbCmd::Properties:
        // The window is repainted only if the dialog reports true, but the focus returns to the
        // tree either way.
        if (m_host.TreeEditProperties())
            m_host.RepaintWindow();
        m_host.TreeFocus();
        return true;
    case DbCmd::Sensors:
        if (CheckWrite(RIGHT_DATA))
            m_host.RunLibraryDialog(DbLibraryDialog::Sensors);
        return true;
    case DbCmd::Bearings:
        if (CheckWrite(RIGHT_DATA))
            m_host.RunLibraryDialog(DbLibraryDialog::Bearings);
        return true;
    case DbCmd::Alerts:
        // The order of the conditions matters: without the right the dialog never opens, and
        // without a true result from it nothing is reloaded.
        if (CheckWrite(RIGHT_DATA) && m_host.RunLibraryDialog(DbLibraryDialog::Alerts)) {
            m_host.TreeRepaint();
            m_host.PagesReloadAllGraphs();
        }
        return true;
    case DbCmd::IconLibrary:
        if (CheckWrite(RIGHT_DATA))
            m_host.RunLibraryDialog(DbLibraryDialog::Icons);
        return true;
    case DbCmd::DisplayIcons:
        // Any value but 0 counts as on, so 2 switches to 0.
        GetUserSettings().DisplayTreeIcons = GetUserSettings().DisplayTreeIcons ? 0 : 1;
        m_host.TreeIconsChanged();
        return true;
    case DbCmd::ExtendedInfo:
        // Here only 1 counts as on, matching the check mark in OnUpdate, so 2 switches to 1.
        GetUserSettings().DisplayTreeExtInfo = GetUserSettings().DisplayTreeExtInfo == 1 ? 0 : 1;
        m_host.TreeRepaint();
        return true;
    case DbCmd::Filter:
        if (m_host.HasTree()) {
            m_host.TreeApplyFilter();
            m_host.TreeFocus();
        }
        return true;
    case DbCmd::ExpandAll:
        m_host.TreeExpandAll();
        return true;
    case DbCmd::CollapseAll:
        m_host.TreeCollapseAll();
        return true;
    case DbCmd::ResetViewParam:
        ResetGraphViews();
        return true;
    case DbCmd::EditData: // the tree's menu acts on it
    case DbCmd::AddCellMenu:
    case DbCmd::Templates:
        return true;
    default:
        return false;
    }
}

// Appends to the list in selection order and passes over selected cells and other items that are
// not branches.
void DbCommands::GetSelectedBranches(std::vector<I_DB_TreeItem*>& branches)
{
    std::vector<I_DB_TreeItem*> items;
    m_host.SelectedItems(items);
    for (I_DB_TreeItem* item : items)
        if (IsBranch(item))
            branches.push_back(item);
}

// Returns the number of cells saved, which is 0 when the right is missing, no selected branch fits
// or the dialog is cancelled.
int DbCommands::AddCells(int kind)
{
    if (!CheckWrite(RIGHT_TREE))
        return 0;
    std::vector<I_DB_TreeItem*> branches;
    GetSelectedBranches(branches);
    const AddCellCommand* command = nullptr;
    // Each kind occurs once in the table, so at most one row matches. Kind 20 matches none, leaves
    // command null and is thereby allowed under any branch.
    for (const AddCellCommand& entry : kAddCellCommands)
        if (entry.kind == kind)
            command = &entry;
    const bool anyBranch = !command || command->anyBranch;
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* branch : branches) {
        // Only where the enable rule would allow it: the caret row alone decides
        // the rule, but the whole selection is acted on.
        if (!anyBranch && !IsMeasPoint(branch))
            continue;
        if (CDataCell* cell = CreateDataCell(kind, m_host.CommandDb(), branch))
            cells.push_back(cell);
    }
    if (cells.empty())
        return 0;
    // The raw pointers change owner here; after the call this method must not touch the cells.
    return RunNewCellsDialog(cells);
}

// The offset counts from the first template id. With three sub-types in the database, 0 to 2 are
// accepted and 3 returns 0.
int DbCommands::AddCellsFromTemplate(int offset)
{
    if (!CheckWrite(RIGHT_TREE))
        return 0;
    I_Db* db = m_host.CommandDb();
    if (!db || offset < 0 || offset > DbCmd::LastTemplate - DbCmd::FirstTemplate
        || offset >= int(db->SubTypes.size()))
        return 0;
    const int subTypeId = db->SubTypes[size_t(offset)].ID;
    std::vector<I_DB_TreeItem*> branches;
    GetSelectedBranches(branches);
    if (branches.empty())
        return 0;
    const SubTypeRec* subType = db->FindSubType(subTypeId);
    if (!subType)
        return 0;
    CellMeasDef def;
    // The first four bytes of the sub-type hold the kind, lowest byte first: 7, 0, 0, 0 gives 7,
    // and 4, 1, 0, 0 gives 4 + 256 = 260. Shifting the bytes keeps the result independent of the
    // machine's byte order.
    def.kind = int32_t(subType->Data[0]) | int32_t(subType->Data[1]) << 8 | int32_t(subType->Data[2]) << 16
               | int32_t(subType->Data[3]) << 24;
    // The rest is the measuring block. std::copy checks no bounds, so the block must have room for
    // everything after the fourth byte.
    std::copy(subType->Data.begin() + 4, subType->Data.end(), def.block.begin());
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* branch : branches) {
        // Templates are offered on measuring points only.
        if (!IsMeasPoint(branch))
            continue;
        CDataCell* cell = CreateCellOfKind(def.kind, db, branch);
        // A kind that templates cannot make ends here for each branch, so the list stays empty and
        // no dialog opens.
        if (!cell)
            continue;
        cell->SetName(subType->Name);
        cell->SubType = subType->ID;
        cell->SetMeasConditions(def);
        cells.push_back(cell);
    }
    if (cells.empty())
        return 0;
    return RunNewCellsDialog(cells);
}

// Takes over the cells passed in. Those not saved, because of a view-only database, a cancelled
// dialog or a failed save, are deleted when owned goes out of scope.
int DbCommands::RunNewCellsDialog(std::vector<CDataCell*>& cells)
{
    std::vector<std::unique_ptr<CDataCell>> owned;
    for (CDataCell* cell : cells)
        owned.emplace_back(cell);
    // The caller's list is emptied so that no second set of pointers to the now owned cells
    // remains.
    cells.clear();
    // Tested only after the cells are wrapped, so that this early return frees them too.
    if (owned.empty() || IsViewOnly())
        return 0;
    std::vector<CDataCell*> shown;
    for (const auto& cell : owned)
        shown.push_back(cell.get());
    if (!m_host.RunNewCellsDialog(shown))
        return 0;
    int saved = 0;
    std::vector<RouteJoin> joins;
    // The order is save, release, link. A cell whose save fails stays in owned and does not hold
    // up the others: if the second of three fails, two are linked and the result is 2.
    for (auto& cell : owned) {
        if (!cell->SaveToDb())
            continue;
        CDataCell* linked = cell.release();
        m_host.TreeLinkNewCell(linked);
        ++saved;
        if (linked->ToRoute == 1)
            AddToRoutes(linked, joins);
    }
    // Routes are written once, after all cells, so three new cells for the same route cost one
    // SaveRoute instead of three.
    StoreRouteJoins(joins);
    return saved;
}

// Groups the joins by route and saves each route once. For the pairs (R1, a), (R2, a), (R1, b),
// the first pass stores R1 with both a and b, the second stores R2, and the third finds R1 done.
void DbCommands::StoreRouteJoins(const std::vector<RouteJoin>& joins)
{
    I_Db* db = m_host.CommandDb();
    if (!db || joins.empty())
        return;
    // A route the database refuses keeps the cells it had; the route list
    // shows a new cell only in a route that stored it.
    const int errorsBefore = CountShownDbErrors();
    // Names the routes that were not stored. If both of two routes are refused and the count of
    // shown errors has risen, the database's own box is enough; if only one of the two is refused,
    // the warning appears in any case.
    QStringList refused;
    std::vector<CRoute*> done;
    for (const RouteJoin& join : joins) {
        if (std::find(done.begin(), done.end(), join.route) != done.end())
            continue;
        done.push_back(join.route);
        // SaveRoute is given the route itself, so the new IDs must go into its list beforehand;
        // this copy is what the list returns to on refusal.
        const std::vector<int32_t> before = join.route->CellIds;
        for (const RouteJoin& other : joins)
            if (other.route == join.route)
                join.route->CellIds.push_back(other.cell->ID);
        if (!db->SaveRoute(join.route)) {
            join.route->CellIds = before;
            refused << join.route->GetName();
            continue;
        }
        for (const RouteJoin& other : joins)
            if (other.route == join.route)
                m_host.RouteListAddCell(join.route, other.cell);
    }
    // The database's box names why; this one says which routes, when some took
    // the cells or the database said nothing.
    if (!refused.isEmpty() && (done.size() > size_t(refused.size()) || CountShownDbErrors() == errorsBefore))
        m_host.ShowWarning(QStringLiteral("The new cells were stored, but not in the route(s) %1: the database did "
                                          "not take the change.")
                               .arg(QStringLiteral("\"") + refused.join(QStringLiteral("\", \"")) +
                                    QStringLiteral("\"")),
                           AppText("Common", "Warning", "Warning"));
}

// Only records which routes the cell should join and leaves their lists alone. Cells saved in the
// same batch are therefore all judged against the routes as they were before it.
void DbCommands::AddToRoutes(CDataCell* cell, std::vector<RouteJoin>& joins)
{
    I_Db* db = m_host.CommandDb();
    // A cell with no measuring point above it joins no route.
    I_DB_TreeItem* point = MeasPointOf(cell);
    if (!db || !point)
        return;
    for (auto& owned : db->Routes) {
        CRoute* route = owned.Get();
        if (!route)
            continue;
        auto& ids = route->CellIds;
        // A route that already lists the cell is passed over, so the ID is not entered twice.
        if (std::find(ids.begin(), ids.end(), cell->ID) != ids.end())
            continue;
        // A route qualifies if it already holds another cell of the same measuring point. If the
        // point has cells 10 and 11 and the new one is 12, a route with 10 and 30 takes it, while
        // a route with only 30 does not.
        const bool visitsPoint = std::any_of(ids.begin(), ids.end(), [&](int32_t id) {
            return id != cell->ID && CellIsUnder(id, point);
        });
        if (!visitsPoint)
            continue;
        joins.push_back({route, cell});
    }
}

// Gives every cell collected from the selected items a default view and returns how many of them
// were saved.
int DbCommands::ResetGraphViews()
{
    if (!CheckWrite(RIGHT_DATA) || !m_host.HasTree())
        return 0;
    WaitCursor wait(m_host);
    std::vector<I_DB_TreeItem*> items;
    m_host.SelectedItems(items);
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : items)
        item->CollectCells(cells);
    int reset = 0;
    {
        // The inner block sets the extent of the transaction: it spans all the saves and the page
        // update, and ends before the count is returned.
        CDbTransaction scope(m_host.CommandDb());
        for (CDataCell* cell : cells) {
            if (!cell)
                continue;
            // The old view is replaced before the save, so pointers to it must not be used
            // afterwards. If the save fails, the cell keeps the new view in memory but is not
            // counted.
            cell->View = std::make_unique<GraphView>();
            if (cell->SaveToDb())
                ++reset;
        }
        // Called once, when the loop has replaced the views, and also when the selection yielded
        // no cells.
        m_host.PagesUseGlobalViews();
    }
    return reset;
}
