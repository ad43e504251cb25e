/*
 * Builds a throwaway plant database on either back end and hands it over as one object, so the
 * same test steps can run on both. The factory opens or creates the database, stores the back end
 * with two functions that read and change rows outside it, then saves a root branch and a machine
 * below it. Tests add cells and branches through the plant object and end with Drop while the
 * factory still exists, because the SQLite file lies in the factory's temporary folder.
 */
#pragma once

// Plant databases of the shared back-end tests: an SQLite file and a database on
// the private MariaDB server, each with every table, a root branch and a machine.

#include "core/db_server/MariaDbServer.h"
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "db_server/DbMsSql.h"
#include "db_server/ServerPassword.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dbtest {

// Answers the server dialog without a window: the preset values go out and 1 is returned, which
// lets database creation go on unattended.
class FixedServerDialog : public IServerDbDialog
{
public:
    int RunServerDbDialog(const QString&, const QString&, bool, ServerDbDialogValues& out) override
    {
        out = values;
        return 1;
    }
    ServerDbDialogValues values;
};

// One database of a run: the back end, its tree and a way to change its rows
// behind the back end's back (as another program would).
struct PlantDb
{
    QString kind; // "sqlite" or "mysql"
    std::unique_ptr<I_Db> db;
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    // Returns true when the statements ran. They go past db, so objects already in the tree don't
    // change with the rows.
    std::function<bool(const QString&)> raw;
    // The text of the first column of the first row.
    std::function<QString(const QString&)> rawValue;
    // Stays empty for SQLite.
    QString serverName; // the server database's name

    // Without a parent the cell goes under machine, so Finish must have set that first. The cell
    // joins its owner before its row is saved; if saving fails it is taken out again before the
    // delete, so the owner keeps no dangling pointer. Null means that nothing was added.
    CDataCell* AddCell(int kind, const QString& name, CBranch* parent = nullptr)
    {
        CBranch* owner = parent ? parent : machine;
        CDataCell* cell = CreateDataCell(kind, db.get(), owner);
        if (!cell)
            return nullptr;
        cell->Name = name;
        owner->AddChild(cell);
        if (!db->SaveCellRow(cell)) {
            owner->RemoveChild(cell);
            delete cell;
            return nullptr;
        }
        return cell;
    }
    CBranch* AddBranch(CBranch* parent, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, 1);
        branch->Name = name;
        parent->AddChild(branch);
        if (!db->SaveTreeItem(branch)) {
            parent->RemoveChild(branch);
            delete branch;
            return nullptr;
        }
        return branch;
    }
};

// Makes both databases in the route format asked for; the server database is
// dropped again by Drop.
class PlantDbFactory
{
public:
    explicit PlantDbFactory(IDbError* sink) : m_sink(sink) {}

    testing::AssertionResult MakeSqlite(PlantDb& out, int routeFormat)
    {
        if (!m_dir.isValid())
            return testing::AssertionFailure() << "no temporary folder";
        // The counter keeps several databases of one factory apart: plant1.wqd, then plant2.wqd.
        const QString path = m_dir.filePath(QStringLiteral("plant%1.wqd").arg(++m_files));
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("plant"), m_sink);
        auto made = CreateAndOpen(*db, path);
        if (!made)
            return made;
        out.kind = QStringLiteral("sqlite");
        out.raw = [path](const QString& sql) { return Exec(path, sql).isEmpty(); };
        out.rawValue = [path](const QString& sql) {
            const QStringList rows = Query(path, sql);
            // Query joins columns with a bar, so a first row of "7|abc" gives "7"; no rows give an
            // empty string.
            return rows.isEmpty() ? QString() : rows.front().section(QLatin1Char('|'), 0, 0);
        };
        out.db = std::move(db);
        return Finish(out, routeFormat);
    }

    testing::AssertionResult MakeMySql(PlantDb& out, int routeFormat)
    {
        if (!SharedMariaDb().Ok())
            return testing::AssertionFailure() << SharedMariaDb().Error().toStdString();
        static int counter = 0;
        FixedServerDialog dialog;
        // Process id and counter keep names apart between test programs running at once and
        // between calls in one program, as in "Shared 4711 2". The spaces are why the statements
        // below put the name in backticks.
        dialog.values.database = QStringLiteral("Shared %1 %2").arg(::getpid()).arg(++counter);
        dialog.values.server = TestServerName();
        dialog.values.user = QString::fromLatin1(kTestUser);
        dialog.values.password = QString::fromLatin1(kTestPassword);
        // The dialog is a local object set for the whole class, so it is unset right after
        // creation, ahead of the first return that could leave a dangling pointer.
        DB_MsSql_2008::SetDialog(&dialog);
        DB_MySql prototype(QString(), m_sink);
        std::unique_ptr<I_Db> db(prototype.CreateNewDatabase(nullptr));
        DB_MsSql_2008::SetDialog(nullptr);
        if (!db)
            return testing::AssertionFailure() << "no server database";
        if (!db->CreateTables() || !db->WriteVersion(10, 20601))
            return testing::AssertionFailure() << "no server tables";
        const QString name = dialog.values.database;
        out.kind = QStringLiteral("mysql");
        out.serverName = name;
        // The name is captured by value because the function outlives this call. Each call starts
        // its own client process, so USE has to come with every statement.
        out.raw = [name](const QString& sql) {
            return SharedMariaDb().Sql(QStringLiteral("USE `%1`; %2").arg(name, sql));
        };
        out.rawValue = [name](const QString& sql) {
            QString value;
            SharedMariaDb().Sql(QStringLiteral("USE `%1`; %2").arg(name, sql), &value);
            // The client separates columns by tabs and rows by newlines: "7\tabc\n8\tdef" gives
            // "7".
            return value.section(QLatin1Char('\t'), 0, 0).section(QLatin1Char('\n'), 0, 0);
        };
        out.db = std::move(db);
        return Finish(out, routeFormat);
    }

    static void Drop(PlantDb& plant)
    {
        if (!plant.db)
            return;
        // The tree goes while its back end still exists, and the server database is deleted before
        // the connection closes. Afterwards root, machine and all cells are invalid; a second call
        // returns at the check above.
        plant.db->FreeTree();
        if (plant.kind == QLatin1String("mysql"))
            plant.db->DeleteDatabase(nullptr);
        plant.db->Close();
        plant.db.reset();
    }

private:
    testing::AssertionResult Finish(PlantDb& out, int routeFormat)
    {
        // Set before the first row is saved. The caller must already have moved the back end into
        // out.
        out.db->Route_Format = routeFormat;
        auto* root = new CBranch(out.db.get(), nullptr, 0);
        root->Name = QStringLiteral("Plant");
        if (!out.db->SaveTreeItem(root)) {
            delete root;
            return testing::AssertionFailure() << "root not saved";
        }
        out.root = root;
        out.machine = out.AddBranch(root, QStringLiteral("Machine"));
        if (!out.machine)
            return testing::AssertionFailure() << "machine not saved";
        return testing::AssertionSuccess();
    }

    IDbError* m_sink;
    QTemporaryDir m_dir;
    int m_files = 0;
};

} // namespace dbtest
