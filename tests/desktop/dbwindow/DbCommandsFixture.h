/*
 * Wires DbCommands to a host and a database held in memory, around a small tree of branches with
 * one cell. A test sets the caret, the selection and the answers it wants as plain fields, runs a
 * command, and compares the host's calls, the saved routes or the tree itself. The host keeps a
 * pointer to the database and the commands work through the host, so the three are built in that
 * order.
 */
#pragma once

// The database window's commands over a fake database and a fake host that
// writes down what the commands asked of it. The database can be told to
// refuse route saves.

#include "dbwindow/DbCommands.h"


#include "support/AccountsTestSupport.h"
#include "support/FakeDb.h"
#include "model/CellMeasDef.h"
#include "model/DataCellFactory.h"
#include "model/GraphView.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "model/dbinterface/XmlDbInfoParams.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dbcommandstest {

class CommandDb : public FakeDb
{
public:
    bool IsViewOnly() override { return viewOnly; }
    bool ReadOnlineLock(QString& lock) override
    {
        // The text is handed over even when lockReadable is false, so a test can pair a failed
        // read with any text.
        lock = lockText;
        return lockReadable;
    }
    bool SaveRouteRow(RouteRow& row) override
    {
        // Recorded before the refusal is decided: savedRoutes lists attempts, including those that
        // returned false.
        savedRoutes.push_back(row.Name.toStdString());
        return !refuseRoutes;
    }
    void SetOnline(int online)
    {
        // Installs a new record each time, so anything a test changed in the previous one is lost.
        InfoRecord = std::make_unique<XmlDbInfoParams>();
        InfoRecord->IsOnlineDb = online;
    }

    bool viewOnly = false;
    QString lockText;
    bool lockReadable = true;
    bool refuseRoutes = false;
    std::vector<std::string> savedRoutes;
};

// Gives "-" for a null item, so it can be logged without a check at the caller.
inline std::string Name(const I_DB_TreeItem* item) { return item ? item->GetName().toStdString() : "-"; }

class FakeHost : public IDbCommandHost
{
public:
    explicit FakeHost(I_Db* db) : db(db) {}

    I_Db* CommandDb() override { return db; }
    bool HasTree() override { return true; }
    I_DB_TreeItem* CurrentItem() override { return caret; }
    // Replaces whatever the caller's vector held with a copy of the selection.
    void SelectedItems(std::vector<I_DB_TreeItem*>& items) override { items = selection; }
    // Logged as "warn " plus the text, the form that kNoRight and kLocked below are written in;
    // the second argument is left out.
    void ShowWarning(const QString& text, const QString&) override { calls.push_back("warn " + text.toStdString()); }
    // Not logged, so expected call lists need no entries for the cursor.
    void SetWaitCursor(bool) override {}
    void TreeAddBranch() override { calls.push_back("add branch"); }
    void TreeMarkSelection(bool cut) override { calls.push_back(cut ? "mark cut" : "mark copy"); }
    bool TreeCanPaste() override { return canPaste; }
    void TreePaste() override { calls.push_back("paste"); }
    void TreeDeleteSelection() override { calls.push_back("delete"); }
    bool TreeEditProperties() override
    {
        calls.push_back("properties");
        return propertiesChanged;
    }
    void TreeLinkNewCell(CDataCell* cell) override
    {
        // Really links the cell, so that later looks at the tree find it. The cell must already
        // know its parent, which is used here without a null check.
        cell->GetParent()->AddChild(cell);
        calls.push_back("link under " + Name(cell->GetParent()));
    }
    void TreeFocus() override { calls.push_back("focus"); }
    void TreeRepaint() override { calls.push_back("repaint tree"); }
    void TreeIconsChanged() override { calls.push_back("icons"); }
    void TreeApplyFilter() override { calls.push_back("filter"); }
    bool TreeFilterActive() override { return false; }
    void TreeExpandAll() override { calls.push_back("expand"); }
    void TreeCollapseAll() override { calls.push_back("collapse"); }
    void RepaintWindow() override { calls.push_back("repaint"); }
    bool RunNewCellsDialog(const std::vector<CDataCell*>& cells) override
    {
        // The line names the parent of each offered cell, in order: cells under point and point2
        // give "dialog point point2".
        std::string line = "dialog";
        for (CDataCell* cell : cells) {
            line += " " + Name(cell->GetParent());
            // Plays the user's choice in the dialog by writing it into each cell. This happens
            // even when dialogOk is false, so cancelled runs also leave the value set.
            cell->ToRoute = toRoute;
            // Marks the new cell itself for a failing save, since a test cannot name a cell that
            // the command has yet to create. The cast holds only if the host was given a FakeDb or
            // a class derived from it.
            if (failSaveUnder && cell->GetParent() == failSaveUnder)
                static_cast<FakeDb*>(db)->FailSave.insert(cell);
        }
        calls.push_back(line);
        return dialogOk;
    }
    bool RunLibraryDialog(DbLibraryDialog dialog) override
    {
        // Logs the numeric value of the enumerator, so reordering that enum changes the expected
        // text.
        calls.push_back("library " + std::to_string(int(dialog)));
        return dialogOk;
    }
    void RouteListAddCell(CRoute* route, CDataCell*) override { calls.push_back("route " + route->Name.toStdString()); }
    void PagesReloadAllGraphs() override { calls.push_back("reload graphs"); }
    void PagesUseGlobalViews() override { calls.push_back("global views"); }

    // A borrowed pointer; the database has to outlive the host.
    I_Db* db;
    I_DB_TreeItem* caret = nullptr;
    std::vector<I_DB_TreeItem*> selection;
    bool canPaste = false;
    bool propertiesChanged = false;
    bool dialogOk = true;
    int toRoute = 0;
    // Compared by address with a cell's direct parent; null turns the failure off.
    I_DB_TreeItem* failSaveUnder = nullptr;
    std::vector<std::string> calls;
};

inline const std::string kNoRight = "warn Access denied! Insufficient access rights.";
inline const std::string kLocked =
    "warn Can not delete or move tree item when running online data collection (database is lock).";

// root - machine - point (cell "known", stored as 10)
//                - point2
class CommandTest : public ::testing::Test
{
protected:
    CommandTest()
    {
        root = new CBranch(&db, nullptr, kBranchPlain);
        root->SetName(QStringLiteral("root"));
        root->ID = 1;
        // The root is handed to the database before the branches are added, so the tree hangs on
        // db while the fixture's pointers merely refer into it.
        db.TreeRoot.Reset(root);
        machine = AddBranch(root, kBranchMachine, "machine", 2);
        point = AddBranch(machine, kBranchMeasPoint1D, "point", 3);
        point2 = AddBranch(machine, kBranchMeasPoint3D, "point2", 4);
        known = CreateDataCell(1, &db, point);
        known->SetName(QStringLiteral("known"));
        known->ID = 10;
        // Creating the cell with a parent does not put it among the parent's children; this second
        // step does, as in TreeLinkNewCell.
        point->AddChild(known);
    }

    // Gives the branch its parent and also enters it in the parent's child list, so the links work
    // in both directions. The parent must not be null.
    CBranch* AddBranch(CBranch* parent, int type, const char* name, int id)
    {
        auto* branch = new CBranch(&db, parent, type);
        branch->SetName(QString::fromLatin1(name));
        branch->ID = id;
        parent->AddChild(branch);
        return branch;
    }

    void AddRoute(const char* name, std::vector<int32_t> ids)
    {
        RouteRow row;
        // Numbers follow the count before the insertion: the first route gets 1, the second 2.
        row.ID = int32_t(db.Routes.size()) + 1;
        row.Name = QString::fromLatin1(name);
        row.CellList = ids;
        // Kept equal to the length of the list, so the row describes itself consistently.
        row.CellCount = int32_t(ids.size());
        db.Routes.emplace_back(new CRoute(&db, row));
    }

    // Changes just what the host will answer. Caret and selection are independent, so a test may
    // set a caret that is not among the selected items.
    void Select(I_DB_TreeItem* caret, std::vector<I_DB_TreeItem*> selection)
    {
        host.caret = caret;
        host.selection = std::move(selection);
    }

    // Returns the kinds of the cells as text, not their names, in child order. Direct children
    // alone are looked at, and branches among them are skipped.
    std::vector<std::string> CellsUnder(CBranch* branch)
    {
        std::vector<std::string> names;
        for (I_DB_TreeItem* child : branch->GetChildren())
            if (child->GetItemClass() == kItemClassCell)
                names.push_back(std::to_string(static_cast<CDataCell*>(child)->GetKind()));
        return names;
    }

    accountstest::ScopedAccountStore accounts;
    // Members are built in the order written and destroyed in reverse: host takes the address of
    // db, and commands is given host, so moving these lines would break the set-up.
    CommandDb db;
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CBranch* point2 = nullptr;
    CDataCell* known = nullptr;
    FakeHost host{&db};
    DbCommands commands{host};
};

} // namespace dbcommandstest
