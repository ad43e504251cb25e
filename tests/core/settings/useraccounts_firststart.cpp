#include "settings/AccountFile.h"
#include "settings/PasswordHash.h"
#include "settings/UserAccounts.h"

#include "support/AccountsTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>

#include <sys/stat.h>

using accountstest::kTestIterations;

namespace {

const QString kInitial = QStringLiteral("5907");

// The account file as it is on the disc now, read by a store of its own: the
// four default accounts, accounts on or off as given, each password the
// initial one's hash.
void ExpectCompleteDefaultFile(const QString& folder, int iterations, int enabled = 0)
{
    const QString path = folder + u'/' + CUserAccounts::kFileName;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    int version = 0;
    QString text;
    ASSERT_TRUE(accountfile::Decode(file.readAll(), version, text));
    EXPECT_EQ(version, accountfile::kVersion);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CUserAccounts reader;
    reader.SetInstallSettings({iterations, kInitial});
    ASSERT_EQ(reader.Load(folder), 1);
    EXPECT_EQ(reader.GetAccountsEnabled(), enabled);
    ASSERT_EQ(reader.GetAccounts().size(), 4u);
    const char* names[] = {"admin", "poweruser", "route", "view"};
    for (size_t i = 0; i < 4; ++i) {
        const UserAccount& account = *reader.GetAccounts()[i];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(account.Name, QString::fromLatin1(names[i]));
        if (i < 3) {
            EXPECT_TRUE(IsPasswordHash(account.Password));
            EXPECT_TRUE(VerifyPassword(kInitial, account.Password, iterations));
        } else {
            EXPECT_TRUE(account.Password.isEmpty());
        }
    }
    // Three different salts: each account was hashed on its own.
    EXPECT_NE(reader.GetAccounts()[0]->Password, reader.GetAccounts()[1]->Password);
    EXPECT_NE(reader.GetAccounts()[1]->Password, reader.GetAccounts()[2]->Password);
    reader.SetAccountsEnabled(1);
    EXPECT_FALSE(reader.LogIn(QStringLiteral("admin"), QStringLiteral("5908")));
    EXPECT_TRUE(reader.LogIn(QStringLiteral("admin"), kInitial));
    EXPECT_TRUE(reader.MustChangePassword());
    EXPECT_TRUE(reader.LogIn(QStringLiteral("route"), kInitial));
    EXPECT_TRUE(reader.LogIn(QStringLiteral("view"), QString()));
}

// Counts the store's "passwords ready" notices; Wait returns after the first.
struct ReadyNotices
{
    std::atomic<int> count{0};
    std::latch first{1};

    std::function<void()> Callback()
    {
        return [this] {
            if (count.fetch_add(1) == 0)
                first.count_down();
        };
    }
    void Wait() { first.wait(); }
};

} // namespace

// The program's first start: hashing begins early, Load does not wait, and the
// file is written when the program finishes on its notice.
TEST(FirstStartAccounts, FileIsCompleteOnceThePasswordsAreReady)
{
    // Enough rounds that the hashing is still under way at the Load.
    const int iterations = 200000;
    QTemporaryDir dir;
    ReadyNotices ready;
    CUserAccounts store;
    store.SetInstallSettings({iterations, kInitial});
    store.BeginLoad(dir.path(), ready.Callback());
    ASSERT_TRUE(store.HasPendingPasswords());
    ASSERT_EQ(store.Load(dir.path()), 1);
    EXPECT_EQ(store.GetAccountsEnabled(), 0);
    EXPECT_TRUE(store.IsLoaded());
    ready.Wait();
    EXPECT_TRUE(store.FinishPendingPasswords());
    EXPECT_EQ(ready.count.load(), 1); // one notice for all three
    EXPECT_FALSE(store.HasPendingPasswords());
    ExpectCompleteDefaultFile(dir.path(), iterations);
}

// The notice may be handled before the Load (the language is still being
// chosen): the hashes stay for the Load, which then writes the file at once.
TEST(FirstStartAccounts, NoticeBeforeTheLoadKeepsTheHashesForIt)
{
    QTemporaryDir dir;
    ReadyNotices ready;
    CUserAccounts store;
    store.SetInstallSettings({kTestIterations, kInitial});
    store.BeginLoad(dir.path(), ready.Callback());
    ready.Wait();
    EXPECT_TRUE(store.FinishPendingPasswords());
    EXPECT_TRUE(store.HasPendingPasswords());
    EXPECT_FALSE(QFile::exists(dir.path() + u'/' + CUserAccounts::kFileName));
    ASSERT_EQ(store.Load(dir.path()), 1);
    EXPECT_FALSE(store.HasPendingPasswords());
    ExpectCompleteDefaultFile(dir.path(), kTestIterations);
}

// Whatever reaches the accounts first, before the notice came, gets them whole
// and the file is on the disc by then.
TEST(FirstStartAccounts, FirstUseWaitsForThePasswordsAndWritesTheFile)
{
    // Enough rounds that the hashing is still under way when the use comes.
    const int iterations = 200000;
    struct Use
    {
        const char* name;
        std::function<void(CUserAccounts&)> use;
        int enabled; // as the file holds it afterwards
    };
    const std::vector<Use> uses = {
        {"log-in", [](CUserAccounts& s) {
             s.SetAccountsEnabled(1);
             EXPECT_TRUE(s.LogIn(QStringLiteral("poweruser"), kInitial));
         }, 1},
        {"find", [](CUserAccounts& s) { EXPECT_TRUE(IsPasswordHash(s.Find(QStringLiteral("admin"))->Password)); }, 0},
        {"account list", [](CUserAccounts& s) { EXPECT_TRUE(IsPasswordHash(s.GetAccounts()[2]->Password)); }, 0},
        {"save", [](CUserAccounts& s) { EXPECT_TRUE(s.Save()); }, 0},
        {"end of the store", [](CUserAccounts& s) { s.Reset(); }, 0},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.name);
        QTemporaryDir dir;
        CUserAccounts store;
        store.SetInstallSettings({iterations, kInitial});
        store.BeginLoad(dir.path());
        ASSERT_EQ(store.Load(dir.path()), 1);
        u.use(store);
        EXPECT_FALSE(store.HasPendingPasswords());
        ExpectCompleteDefaultFile(dir.path(), iterations, u.enabled);
    }
}

TEST(FirstStartAccounts, NothingIsBegunOrWrittenOutsideAFirstStart)
{
    // An existing file: nothing to hash, and its accounts stay as they are.
    accountstest::ScopedAccountStore scope;
    const QString path = scope.Folder() + u'/' + CUserAccounts::kFileName;
    ASSERT_TRUE(QFile::exists(path));
    CUserAccounts later;
    later.SetInstallSettings({kTestIterations, kInitial});
    later.BeginLoad(scope.Folder());
    EXPECT_FALSE(later.HasPendingPasswords());

    // Begun but never loaded (a second instance hands over and ends): no file.
    QTemporaryDir dir;
    {
        CUserAccounts store;
        store.SetInstallSettings({kTestIterations, kInitial});
        store.BeginLoad(dir.path());
        EXPECT_TRUE(store.HasPendingPasswords());
        EXPECT_TRUE(store.FinishPendingPasswords());
        EXPECT_TRUE(store.HasPendingPasswords()); // kept for a Load
        store.DropPendingPasswords();
        EXPECT_FALSE(store.HasPendingPasswords());
    }
    EXPECT_FALSE(QFile::exists(dir.path() + u'/' + CUserAccounts::kFileName));

    // Begun for one folder, loaded from another: that one is made and written at once.
    QTemporaryDir other;
    CUserAccounts store;
    store.SetInstallSettings({kTestIterations, kInitial});
    store.BeginLoad(dir.path());
    ASSERT_EQ(store.Load(other.path()), 1);
    EXPECT_FALSE(store.HasPendingPasswords());
    ExpectCompleteDefaultFile(other.path(), kTestIterations);
    EXPECT_FALSE(QFile::exists(dir.path() + u'/' + CUserAccounts::kFileName));
}

namespace {

ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// A later start reads the file and leaves it alone unless a built-in account's
// full name is not the current language's (every write is a synced new file).
TEST(LaterStartAccounts, FileIsRewrittenOnlyWhenABuiltInNameChanged)
{
    accountstest::ScopedAccountStore scope;
    const QString path = scope.Folder() + u'/' + CUserAccounts::kFileName;
    const ino_t first = Inode(path);
    ASSERT_NE(first, ino_t(0));
    CUserAccounts store;
    store.SetInstallSettings({kTestIterations, kInitial});
    ASSERT_EQ(store.Load(scope.Folder()), 1);
    EXPECT_EQ(Inode(path), first);

    const QString current = store.Find(QStringLiteral("admin"))->FullName;
    store.Find(QStringLiteral("admin"))->FullName = QStringLiteral("Old name");
    ASSERT_TRUE(store.Save());
    const ino_t renamed = Inode(path);
    ASSERT_EQ(store.Load(scope.Folder()), 1);
    EXPECT_NE(Inode(path), renamed);
    EXPECT_EQ(store.Find(QStringLiteral("admin"))->FullName, current);
    CUserAccounts reader;
    reader.SetInstallSettings({kTestIterations, kInitial});
    ASSERT_EQ(reader.Load(scope.Folder()), 1);
    EXPECT_EQ(reader.Find(QStringLiteral("admin"))->FullName, current);
}
