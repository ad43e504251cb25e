// The built program's first start on a fresh home, as a whole process and
// headless: once it has ended, the account file is complete and the default
// accounts log in with the initial password.

#include "ProgramEnvironment.h"

#include "settings/AccountFile.h"
#include "settings/PasswordHash.h"
#include "settings/UserAccounts.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The program runs to its end before its files are looked at, so what the checks read is what a
// finished start leaves on disc.
TEST(FirstStart, AccountFileIsCompleteAndTheDefaultAccountsLogIn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = home.path();
    QProcessEnvironment env = PrivateProgramEnvironment(root);
    AddLeakSuppressions(env, QStringLiteral(PVX_LSAN_SUPPRESSIONS));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PVX_PROGRAM_FILE), {QStringLiteral("--exit-after-start")});
    ASSERT_TRUE(program.waitForFinished(240000));
    const QByteArray errors = program.readAllStandardError();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    ASSERT_EQ(program.exitCode(), 0) << errors.toStdString();

    QString folder;
    // The search goes through the whole home, so the test needs no knowledge of the folder the
    // program chose. QDir::Hidden lets it find dot files and enter dot folders.
    QDirIterator it(root, {CUserAccounts::kFileName}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (it.hasNext())
        folder = QFileInfo(it.next()).absolutePath();
    ASSERT_FALSE(folder.isEmpty()) << "no account file under " << root.toStdString();
    // No temporary file of the atomic write is left beside it.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".uaccap.rem.*")}, QDir::Files | QDir::Hidden).size(), 0);

    CUserAccounts store;
    // The iteration count and the initial password come from the data folder beside the program,
    // so the test follows these settings instead of repeating them.
    store.LoadInstallSettings(QFileInfo(QStringLiteral(PVX_PROGRAM_FILE)).absolutePath() + QStringLiteral("/data"));
    const int iterations = store.GetInstallSettings().iterations;
    const QString initial = store.GetInstallSettings().initialPassword;
    ASSERT_EQ(store.Load(folder), 1);
    EXPECT_EQ(store.GetVersion(), accountfile::kVersion);
    EXPECT_EQ(store.GetAccountsEnabled(), 0);
    ASSERT_EQ(store.GetAccounts().size(), 4u);
    for (const char* name : {"admin", "poweruser", "route"}) {
        SCOPED_TRACE(name);
        const UserAccount* account = store.Find(QString::fromLatin1(name));
        ASSERT_NE(account, nullptr);
        EXPECT_TRUE(IsPasswordHash(account->Password));
        EXPECT_TRUE(VerifyPassword(initial, account->Password, iterations));
    }
    // This account alone has no stored password, which is why its login at the end is given an
    // empty one.
    ASSERT_NE(store.Find(QStringLiteral("view")), nullptr);
    EXPECT_TRUE(store.Find(QStringLiteral("view"))->Password.isEmpty());

    // The file was loaded with accounts switched off (0), so they are switched on before any login
    // is tried.
    store.SetAccountsEnabled(1);
    // The right password with one more character must fail; a comparison of the beginning only
    // would let it in.
    EXPECT_FALSE(store.LogIn(QStringLiteral("admin"), initial + u'0'));
    EXPECT_TRUE(store.LogIn(QStringLiteral("admin"), initial));
    // Asked straight after admin's login, before the next login changes who is logged in.
    EXPECT_TRUE(store.MustChangePassword());
    EXPECT_TRUE(store.LogIn(QStringLiteral("view"), QString()));
}
