// The commands of the plant tree: context menu, routing, properties, adding a
// branch, deleting with its reference check, point groups and templates.
#include "tree/DBTree.h"

#include "tree/DbTreeHost.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeCommands.h"
#include "tree/TreeTexts.h"
#include "tree/itemdlg/TreeDlg.h"
#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/InfoWindow.h"
#include "app/controls/OneValueDialogs.h"
#include "app/controls/SmallControls.h"
#include "common/TextHelpers.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QMenu>

#include <memory>

namespace {

// A longer name is cut to this many characters by CreatePointGroup, not refused.
constexpr int kMaxGroupNameLength = 50;

// Tells the user about a missing right itself, so callers just return when it gives false.
bool CheckWrite(QWidget* parent, const RightRequest& category)
{
    if (HasWriteRight(category))
        return true;
    ShowDialogMessage(parent, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoPremision);
    return false;
}

// Debug builds let everyone in; other builds need a logged-in administrator, and having no current
// user counts as no. BuildContextMenu passes the answer to the menu, and OnCommand asks again for
// commands that reach it another way.
bool DeveloperAllowed()
{
#ifndef NDEBUG
    return true;
#else
    const UserAccount* user = GetUserAccounts().GetCurrentUser();
    return user && user->IsAdmin;
#endif
}

void AppendTo(QMenu* menu, const std::vector<TreeMenuItem>& items)
{
    // Recurses for submenus. Only plain entries carry an id in their data; separators and submenu
    // titles have none, and ShowContextMenu uses that to tell a real choice from an empty one.
    for (const TreeMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (!item.sub.empty()) {
            QMenu* sub = menu->addMenu(item.text);
            sub->setEnabled(item.enabled);
            AppendTo(sub, item.sub);
        } else {
            QAction* action = menu->addAction(item.text);
            action->setData(item.id);
            action->setEnabled(item.enabled);
        }
    }
}

} // namespace

// Only gathers facts; which entries appear and which are enabled is decided in
// TreeCommands::BuildMenu. With no database the template list stays empty.
std::vector<TreeMenuItem> CDBTree::BuildContextMenu() const
{
    TreeMenuFacts facts;
    facts.caret = static_cast<I_DB_TreeItem*>(GetCaretItem());
    GetSelectedDbItems(facts.selected);
    if (I_Db* db = GetDb()) {
        // Keeps the order of SubTypes, because OnTemplateCommand uses the command's offset as an
        // index into that same list.
        for (const SubTypeRec& t : db->SubTypes)
            facts.templates << t.Name;
    }
    facts.canPaste = CanPaste();
    facts.developerKey = m_developerKey;
    facts.developerAllowed = DeveloperAllowed();
    return TreeCommands::BuildMenu(facts);
}

void CDBTree::AfterRButtonDown(Qt::KeyboardModifiers, int x, int y)
{
    ShowContextMenu(x, y);
}

void CDBTree::ShowContextMenu(int x, int y)
{
    OnSelectionChanged();
    const std::vector<TreeMenuItem> items = BuildContextMenu();
    if (items.empty())
        return;
    QMenu menu(this);
    AppendTo(&menu, items);
    // The position arrives in viewport coordinates and must be mapped to the screen. The call
    // blocks until the menu closes, and the chosen action belongs to the menu, so it is read
    // before the menu leaves scope.
    QAction* chosen = menu.exec(viewport()->mapToGlobal(QPoint(x, y)));
    if (!chosen || !chosen->data().isValid())
        return;
    // What the tree does not handle goes on to the window's command routing.
    const int command = chosen->data().toInt();
    if (!OnCommand(command) && m_host)
        m_host->OnTreeHostCommand(command);
}

// True means the command is dealt with, even if a missing right or a cancelled dialog meant
// nothing changed. False lets ShowContextMenu pass it to the host.
bool CDBTree::OnCommand(int command)
{
    switch (TreeCommands::RouteOf(command)) {
    case TreeCommands::Route::Host:
        // A host that declines the command does not end the routing: the switch below still gets a
        // try.
        if (m_host && m_host->OnTreeHostCommand(command))
            return true;
        break;
    case TreeCommands::Route::PointGroup:
        CreatePointGroup();
        return true;
    case TreeCommands::Route::Template:
        // The distance from the first template id is the template's index: FirstTemplate + 2 gives
        // index 2.
        OnTemplateCommand(command - TreeCmd::FirstTemplate);
        return true;
    case TreeCommands::Route::Own:
        break;
    }
    // Reported as handled, so that a developer command which is not allowed does not travel on to
    // the host.
    if (TreeCommands::IsDeveloperCommand(command) && !DeveloperAllowed())
        return true;
    switch (command) {
    case TreeCmd::Delete:
        DeleteSelection();
        break;
    case TreeCmd::ForceEval:
        ForceEvaluation();
        break;
    case TreeCmd::ChangeInstrument:
        ChangeInstrument();
        break;
    case TreeCmd::MultiGraph:
        CreateMultiGraph();
        break;
    case TreeCmd::Export:
        ExportCell();
        break;
    case TreeCmd::SortChildren:
        SortChildren();
        break;
    case TreeCmd::SetOnlineDb:
    case TreeCmd::SetNormalDb:
    case TreeCmd::UnlockDb:
    case TreeCmd::DebugDb:
        SetOnlineFlag(command);
        break;
    case TreeCmd::AssignUnit:
        // The right is checked before the host is looked at, so a user without it gets the message
        // in either case.
        if (CheckRight(RIGHT_ONLINE) && m_host)
            m_host->AssignOnlineUnit();
        break;
    case TreeCmd::ClearData:
        ClearData();
        break;
    case TreeCmd::ImportFile:
        ImportCellFile();
        break;
    case TreeCmd::NumberChannels:
        NumberChannels();
        break;
    case TreeCmd::FftTest:
        FftTest();
        break;
    case TreeCmd::Properties:
        EditProperties();
        break;
    case TreeCmd::ItemSummary:
        PrepareTabs();
        break;
    default:
        // Leaves before setFocus, so an unknown command does not pull the focus to the tree.
        return false;
    }
    setFocus();
    return true;
}

// Gives the tree's other source files access to the check that is local to this one.
bool CDBTree::CheckRight(const RightRequest& category)
{
    return CheckWrite(this, category);
}

void CDBTree::OnTemplateCommand(int index)
{
    if (!CheckWrite(this, RIGHT_TREE))
        return;
    I_Db* db = GetDb();
    // The index comes from plain arithmetic on a command id, so both ends are checked against the
    // current SubTypes before the host uses it.
    if (m_host && db && index >= 0 && index < int(db->SubTypes.size()))
        m_host->AddCellsFromTemplate(index);
}

// Works on a selection of cells only or of branches only. For cells the result is true even when
// the host changed nothing; for branches it is true only if the dialog was accepted.
bool CDBTree::EditProperties()
{
    if (!CheckWrite(this, RIGHT_DATA))
        return false;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    if (items.empty())
        return false;
    std::vector<CDataCell*> cells;
    std::vector<CBranch*> branches;
    for (I_DB_TreeItem* item : items) {
        if (item->GetItemClass() == kItemClassCell)
            cells.push_back(static_cast<CDataCell*>(item));
        else if (item->GetItemClass() == kItemClassBranch)
            branches.push_back(static_cast<CBranch*>(item));
    }
    bool result = false;
    // Comparing sizes proves that the selection is of one kind. With two cells and one branch,
    // neither 2 nor 1 equals 3, so the mixed selection ends in the last branch and returns false.
    if (cells.size() == items.size()) {
        if (m_host && m_host->EditCells(cells)) {
            m_host->ReloadAllGraphs();
            if (CBranch* root = m_root && m_root->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(m_root)
                                                                                      : nullptr)
                root->RecalcSeverity();
            RefreshTabAlarmIcons();
        }
        result = true;
    } else if (branches.size() == items.size()) {
        CTreeDlg dialog(parentWidget(), GetDb(), branches);
        // The callback captures this tree; that holds because the dialog is a local object and is
        // gone before the method returns.
        dialog.SetAlarmIconRefresh([this] { RefreshTabAlarmIcons(); });
        result = dialog.exec() == QDialog::Accepted;
        if (result) {
            if (GetUserSettings().NotesTab)
                RefreshNotesPage();
            if (m_host)
                m_host->ReloadAllGraphs();
        }
    } else {
        return false;
    }
    UpdateItemHeights();
    viewport()->update();
    return result;
}

// Returns null when the parent is no branch or the user cancels. The new branch belongs to the
// unique_ptr until the dialog is accepted, so cancelling frees it without the parent ever having
// known it.
CBranch* CDBTree::CreateBranchUnder(I_DB_TreeItem* parent)
{
    if (!parent || parent->GetItemClass() != kItemClassBranch)
        return nullptr;
    auto branch = std::make_unique<CBranch>(parent->GetDb(), parent, kBranchPlain);
    // Puts the branch last: with a highest child id of 3000 it gets 4000. It must be set before
    // the dialog runs, because the dialog's OK is what saves the branch.
    branch->SetSortId(parent->GetMaxChildSortId() + 1000);
    CTreeDlg dialog(parentWidget(), parent->GetDb(), {branch.get()});
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The dialog's OK saved the branch; it gets its place among the children.
    CBranch* added = branch.release();
    parent->AddChild(added);
    return added;
}

void CDBTree::AddBranch()
{
    if (!CheckWrite(this, RIGHT_TREE))
        return;
    // Works from the caret item, not from the whole selection.
    auto* caret = static_cast<I_DB_TreeItem*>(GetCaretItem());
    if (caret && caret->GetItemClass() == kItemClassBranch) {
        if (CBranch* added = CreateBranchUnder(caret)) {
            // Expanding a collapsed parent brings up the rows of its children, the new one among
            // them. Under an expanded parent the row is added singly, and only if there is none
            // yet, or the branch would appear twice.
            if (!caret->IsExpanded())
                ExpandItem(caret, false);
            else if (added->IsVisible() && FindItemIndex(added) < 0)
                AddItem(added, false);
            viewport()->update();
        }
    }
    setFocus();
}

void CDBTree::ShowNewItem(I_DB_TreeItem* item)
{
    if (!item || !item->GetParent())
        return;
    I_DB_TreeItem* parent = item->GetParent();
    // The item may already be linked to its parent; the test keeps it from being added a second
    // time.
    if (parent->IndexOfChild(item) < 0)
        parent->AddChild(item);
    if (!parent->IsExpanded())
        ExpandItem(parent, false);
    else if (item->IsVisible() && FindItemIndex(item) < 0)
        AddItem(item, false);
    setFocus();
}

// Needs at least two measuring points, all of the same machine; any other selection ends the
// command without a message. The group is stored with the machine, not with the points.
void CDBTree::CreatePointGroup()
{
    if (!CheckWrite(this, RIGHT_DATA))
        return;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    if (items.size() < 2)
        return;
    CBranch* machine = nullptr;
    std::vector<CBranch*> points;
    for (I_DB_TreeItem* item : items) {
        auto* point = item->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(item) : nullptr;
        if (!point || !point->IsMeasPoint())
            return;
        CBranch* own = point->FindMachine();
        // The first point sets the machine and each later one must match it.
        if (!own || (machine && own != machine))
            return;
        machine = own;
        points.push_back(point);
    }
    QStringList used;
    if (machine->Groups) {
        for (const GroupXml* g : machine->Groups->GroupVect)
            used << g->GroupName;
    }
    QString name = TreeCommands::ProposeGroupName(used);
    // Repeats until the name is usable or the user cancels. A blank name just brings the prompt
    // back; a name already taken is explained first. The comparison is case-sensitive, so "Pump"
    // and "pump" can both exist.
    for (;;) {
        if (!TreeDlgPrompts::Name(this, g_strTreePopup.CreatePointGroup, g_strTreePopup.PointGroup, name))
            return;
        // Cut before the duplicate check, so that two long names which differ only after the 50th
        // character are seen as the same.
        name = name.left(kMaxGroupNameLength);
        if (IsBlankText(name))
            continue;
        if (!used.contains(name))
            break;
        ShowDialogMessage(this, QMessageBox::Information, g_strCommon.Error,
                          FormatPrintf(g_strTreePopup.GroupAlreadyExFmt, {name}));
    }
    if (!machine->Groups)
        machine->Groups = std::make_unique<GroupsXml>();
    GroupXml* group = machine->Groups->GroupVect.AddNew();
    group->GroupName = name;
    // The group keeps the points' ids, not pointers to them.
    for (CBranch* point : points)
        group->MPoints.Add(new SDS_INT(point->ID));
    // A group the database did not store is not shown: the sink said why.
    if (!machine->SaveToDb())
        machine->Groups->GroupVect.Remove(group);
    viewport()->update();
}

// Runs in stages: refuse on missing rights or a locked online database, sort out items that are
// still referenced, ask the user, close the windows of affected cells, then delete item by item.
// Nothing is removed before the user has agreed.
void CDBTree::DeleteSelection()
{
    if (!CheckWrite(this, RIGHT_TREE))
        return;
    I_Db* db = GetDb();
    if (!db)
        return;
    if (db->IsOnlineDb() && db->IsOnlineLocked()) {
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoDelTreeRunJX);
        return;
    }
    // The clipboard may point at items that are about to be freed, so it is emptied first. It
    // stays empty even if the user then declines.
    TreeClipboard::Instance().Clear();
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    // The root itself cannot be deleted.
    std::erase(selected, m_root);
    if (selected.empty())
        return;

    std::vector<LimitGroupRec> groups;
    db->ReadAllLimitGroups(groups);
    std::vector<I_DB_TreeItem*> items;
    QString refusal;
    // Splits the selection: deletable items go to items, the reasons against the others to
    // refusal. The user is told about the refused ones and may still delete the rest.
    TreeCommands::CheckDeletable(selected, groups, items, refusal);
    if (!refusal.isEmpty()) {
        // Strips the separators left at the end, so "A,B,," becomes "A,B".
        while (refusal.endsWith(QLatin1Char(',')))
            refusal.chop(1);
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                          g_strActReference.NoDeleteRef + QLatin1Char('\n') + refusal);
    }
    if (items.empty())
        return;
    if (!TreeDlgPrompts::Ask(this, g_strCommon.Warning, TreeCommands::DeleteQuestion(items), true))
        return;

    // A pass of its own before the first deletion: windows showing a cell must be closed while the
    // cell still exists. For a branch this covers the cells collected from below it.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        I_DB_TreeItem* item = *it;
        if (!m_host)
            continue;
        std::vector<CDataCell*> cells;
        if (item->GetItemClass() == kItemClassCell)
            cells.push_back(static_cast<CDataCell*>(item));
        else
            item->CollectCells(cells);
        for (CDataCell* cell : cells)
            m_host->CloseCellWindows(cell);
    }

    const int n = int(items.size());
    bool failed = false;
    int k = 0;
    // The progress window goes before a word of how far the deletion got.
    auto info = std::make_unique<CInfoWindow>(
        FormatPrintf(QStringLiteral("%s (%d/%d)"), {g_strCommon.Deleting, 1, n}), QStringLiteral("0.0"), true);
    for (auto it = items.rbegin(); it != items.rend() && !failed; ++it) {
        I_DB_TreeItem* item = *it;
        info->SetCaption(FormatPrintf(QStringLiteral("%s (%d/%d)"), {g_strCommon.Deleting, ++k, n}));
        // Remembered so that an item the database refuses can be shown again as it was.
        const bool wasExpanded = item->IsExpanded();
        RemoveItemRows(item, false);
        if (m_host) {
            m_host->RemoveRouteCellItems(item);
            if (item->GetItemClass() == kItemClassBranch) {
                std::vector<CDataCell*> cells;
                item->CollectCells(cells);
                for (CDataCell* cell : cells)
                    m_host->RemoveRouteCellItems(cell);
            }
        }
        // One transaction per item: a failing item is rolled back alone, the
        // others stay deleted. The item is freed by its deletion. The first
        // refusal ends the deletion: the database said why once, and the
        // items after it are not tried.
        CDbTransaction tr(db);
        // Tree marks are deleted for branches only, and before the branch itself. If that fails,
        // the item's own deletion is not tried.
        bool ok = item->GetItemClass() != kItemClassBranch || db->DeleteAllTreeMarks(item);
        ok = ok && item->DeleteFromDb(info.get(), 0.0, 100.0);
        tr.Check(ok);
        // Called even after a failure, to end the transaction; the result matters only if the
        // deletion itself went well.
        const bool committed = tr.Commit();
        if (!ok) {
            failed = true;
            // An item that could not go keeps its place: its rows are shown again.
            ShowRowsAgain(item, wasExpanded);
        } else if (!committed) {
            // Gone from the tree already (its deletion freed it), kept by the file.
            failed = true;
        }
    }
    info.reset();
    if (m_root && m_root->GetItemClass() == kItemClassBranch)
        static_cast<CBranch*>(m_root)->RecalcSeverity();
    if (failed) {
        // The counter was already raised for the item that failed, so one is taken off: if the
        // third of five fails, k is 3 and the message says 2 of 5. A single item needs no count.
        if (n > 1)
            ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                              FormatPrintf(g_strTreeCopy.Msg_deletedOfFmt, {k - 1, n}));
    }
    viewport()->update();
}
