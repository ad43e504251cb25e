/*
 * Drives the models behind the database dialogs the way their windows would, by calling the
 * handlers for typing, browsing and choosing and then reading back names, paths and enabled
 * states. The fixture keeps the default database folder inside a temporary one and starts each
 * test with a new registry and no remembered user folder. Handler order matters in these tests,
 * since a model's answer depends on what was typed or chosen before.
 */
#include "DbDialogTest.h"
#include "support/DbTestSupport.h"

#include "db_admin/DbAdminTexts.h"
#include "db_admin/DbDialogModels.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbDialogs = dbdialogtest::Folders;

TEST_F(DbDialogs, NewSQLiteNameAndPathRules)
{
    NewDbSQLiteDlgModel model;
    model.Open(g_strNewDbSQLiteDlg.DefDbName);
    EXPECT_EQ(model.GetName(), QStringLiteral("New_Tree"));
    EXPECT_EQ(model.GetPath(), GetDbFolder() + QStringLiteral("/New_Tree.wqd"));
    EXPECT_FALSE(model.IsPathEnabled());

    // A typed path keeps its folder and extension when the name changes.
    model.OnLocationChanged(false);
    EXPECT_TRUE(model.IsPathEnabled());
    // The location has to be switched away from the default first, which is what enables the path
    // field.
    model.OnPathChanged(QStringLiteral("/data/plants/New_Tree.db3"));
    model.OnNameChanged(QStringLiteral("Plant1"));
    EXPECT_EQ(model.GetPath(), QStringLiteral("/data/plants/Plant1.db3"));

    // The root folder gives one separator.
    model.OnBrowsed(QStringLiteral("/"));
    // Browsing changes just the folder: the name Plant1 and the typed extension db3 stay, and the
    // root's own slash isn't doubled.
    EXPECT_EQ(model.GetPath(), QStringLiteral("/Plant1.db3"));

    // Back to the default location: the proposed path again.
    model.OnLocationChanged(true);
    // The proposal is built anew from the default folder and the current name, so the typed db3
    // gives way to wqd.
    EXPECT_EQ(model.GetPath(), GetDbFolder() + QStringLiteral("/Plant1.wqd"));
}

// Shown again after a file that could not be made: what was typed, at the
// location it was typed for.
TEST_F(DbDialogs, NewSQLiteReopensWithWhatWasTyped)
{
    NewDbSQLiteDlgModel model;
    model.Open(g_strNewDbSQLiteDlg.DefDbName);
    model.OnNameChanged(QStringLiteral("Plant1"));
    // These are the model's own last values, so it keeps the location it had, here the default
    // one.
    model.Reopen(model.GetName(), model.GetPath());
    EXPECT_EQ(model.GetName(), QStringLiteral("Plant1"));
    EXPECT_EQ(model.GetPath(), GetDbFolder() + QStringLiteral("/Plant1.wqd"));
    EXPECT_TRUE(model.IsDefaultLocation());

    // Its own last values keep the other location, even where the path is the
    // default folder's.
    model.OnLocationChanged(false);
    model.OnPathChanged(GetDbFolder() + QStringLiteral("/Plant1.wqd"));
    // The path alone would point to the default location, but the user had chosen the other one,
    // and that choice wins.
    model.Reopen(QStringLiteral("Plant1"), GetDbFolder() + QStringLiteral("/Plant1.wqd"));
    EXPECT_FALSE(model.IsDefaultLocation());

    // Values of a fresh dialog: the location by the path.
    const struct
    {
        QString path;
        bool defaultLocation;
    } rows[] = {{GetDbFolder() + QStringLiteral("/Full plant.wqd"), true},
                {QStringLiteral("/mnt/full/Full plant.wqd"), false}};
    for (const auto& row : rows) {
        NewDbSQLiteDlgModel fresh;
        // A model that was never opened has no earlier choice to keep, so the folder of the path
        // decides, and the path field is enabled just for the other location.
        fresh.Reopen(QStringLiteral("Full plant"), row.path);
        EXPECT_EQ(fresh.GetName(), QStringLiteral("Full plant"));
        EXPECT_EQ(fresh.GetPath(), row.path);
        EXPECT_EQ(fresh.IsDefaultLocation(), row.defaultLocation) << row.path.toStdString();
        EXPECT_EQ(fresh.IsPathEnabled(), !row.defaultLocation);
    }
}

TEST_F(DbDialogs, NewSQLiteAcceptChecksNamesAndRemembersTheFolder)
{
    RegisterDb(new DB_SQLite(QStringLiteral("Plant"), nullptr));
    NewDbSQLiteDlgModel model;
    model.Open(QStringLiteral("x"));
    struct Row
    {
        const char* name;
        DbNameCheck result;
    };
    // Names are compared with their case, so plant is accepted beside the registered Plant.
    const Row rows[] = {{"", DbNameCheck::EmptyName}, {"Plant", DbNameCheck::AlreadyExists}, {"plant", DbNameCheck::Ok}};
    for (const Row& r : rows) {
        model.OnNameChanged(QString::fromLatin1(r.name));
        EXPECT_EQ(model.Accept(), r.result) << r.name;
    }
    const QString other = dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    model.OnLocationChanged(false);
    model.OnPathChanged(other + QStringLiteral("/plant.wqd"));
    EXPECT_EQ(model.Accept(), DbNameCheck::Ok);
    // Accepting a path outside the default location stores its folder, with a slash at the end, as
    // the user's database folder.
    EXPECT_EQ(GetUserSettings().UserDbDir, other + QLatin1Char('/'));

    // A remembered folder that has gone is replaced by the default one.
    GetUserSettings().UserDbDir = dir.filePath(QStringLiteral("gone"));
    // The call also writes the default folder back into the setting, so it must come before the
    // check of the setting below.
    EXPECT_EQ(GetUserDbFolder(), GetDbFolder());
    EXPECT_EQ(GetUserSettings().UserDbDir, GetDbFolder());
}

TEST_F(DbDialogs, AddSQLiteTakesTheFileNameAndKeepsATypedName)
{
    AddDbSQLiteDlgModel model;
    EXPECT_FALSE(model.IsOkEnabled());
    // An empty path, as from a cancelled file dialog, changes nothing.
    model.OnFileChosen(QString());
    EXPECT_FALSE(model.HasPath());
    model.OnFileChosen(QStringLiteral("/data/Plant.wqd"));
    EXPECT_EQ(model.GetName(), QStringLiteral("Plant"));
    EXPECT_TRUE(model.IsOkEnabled());
    model.OnNameChanged(QStringLiteral("Mine"));
    // The first file filled the empty name; now that a name was typed, a new file changes the path
    // alone.
    model.OnFileChosen(QStringLiteral("/data/Other.wqd"));
    EXPECT_EQ(model.GetName(), QStringLiteral("Mine"));
    EXPECT_EQ(model.GetPath(), QStringLiteral("/data/Other.wqd"));
    model.OnNameChanged(QString());
    EXPECT_FALSE(model.IsOkEnabled());
    // Blanks only are no name either.
    model.OnNameChanged(QStringLiteral("   "));
    EXPECT_FALSE(model.IsOkEnabled());
}

TEST_F(DbDialogs, ServerDialogModes)
{
    RegisterDb(new DB_SQLite(QStringLiteral("Taken"), nullptr));
    // The last argument selects creating a database; with false, as below, an existing one is
    // added and the online choice is hidden and off.
    NewDbMsSqlDlgModel created(QStringLiteral("drv"), QStringLiteral("Online [MySQL]"), true);
    EXPECT_EQ(created.Caption(), QStringLiteral("New SQL Database - Online [MySQL]"));
    EXPECT_TRUE(created.IsOnlineVisible());
    EXPECT_TRUE(created.online);
    EXPECT_TRUE(created.AreCredentialsEnabled());
    // A trusted connection needs no user name or password, so those fields are disabled.
    created.trusted = true;
    EXPECT_FALSE(created.AreCredentialsEnabled());

    NewDbMsSqlDlgModel added(QStringLiteral("drv"), QStringLiteral("x"), false);
    EXPECT_FALSE(added.IsOnlineVisible());
    EXPECT_FALSE(added.online);

    int asked = 0;
    // Stands in for the server search and counts its calls. It returns the names unsorted, so the
    // sorted result shows that the model orders them.
    auto lister = [&asked](const QString& driver) {
        ++asked;
        EXPECT_EQ(driver, QStringLiteral("drv"));
        return QStringList{"zeta", "alpha"};
    };
    EXPECT_EQ(added.OnServerListOpened(lister), (QStringList{"alpha", "zeta"}));
    // Opening the list again must use the servers found the first time, so the count stays at 1.
    added.OnServerListOpened(lister);
    EXPECT_EQ(asked, 1);

    added.database = QStringLiteral("Taken");
    EXPECT_EQ(added.Accept(), DbNameCheck::AlreadyExists);
    added.database = QStringLiteral("taken");
    EXPECT_EQ(added.Accept(), DbNameCheck::Ok);
}

TEST_F(DbDialogs, VacuumModeChanges)
{
    // Without a database the choices are disabled, and Accept has to cope with the null pointer.
    VacuumModeDlgModel none(nullptr);
    EXPECT_FALSE(none.AreChoicesEnabled());
    none.Accept(1); // nothing to change

    dbtest::RecordingSink sink;
    DB_SQLite db(QStringLiteral("V"), &sink);
    ASSERT_TRUE(dbtest::CreateAndOpen(db, dir.filePath(QStringLiteral("v.wqd"))));
    VacuumModeDlgModel model(&db);
    ASSERT_TRUE(model.AreChoicesEnabled());
    const int start = model.GetMode();
    // Picks a mode that differs from the current one whatever the database starts with: 1 becomes
    // 2, and 0 or 2 becomes 1. Otherwise an Accept that did nothing could pass.
    const int target = start == 1 ? 2 : 1;
    model.Accept(target);
    EXPECT_EQ(db.GetAutoVacuum(), target);
    VacuumModeDlgModel again(&db);
    again.Accept(-1); // no single choice: nothing changes
    EXPECT_EQ(db.GetAutoVacuum(), target);
}

} // namespace
