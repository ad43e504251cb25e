/*
 * Tests who may do what: the rights checks, the default accounts, log-in and password changes, and
 * last the password hash functions against fixed answers. HasReadRight and HasWriteRight take no
 * store; they answer from the one the current ScopedAccountStore provides, so its switch, its
 * logged-in user and that user's levels decide the result. The table tests for rights and log-ins
 * build a new scope for each case, so no user or level carries over into the next.
 */
#include "settings/PasswordHash.h"
#include "settings/UserAccounts.h"

#include "support/AccountsTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using accountstest::ScopedAccountStore;

namespace {

// Only User makes the level count. NotLoaded and NoUser deny whatever the level is, AccountsOff
// and Admin grant whatever it is.
enum class State { NotLoaded, AccountsOff, NoUser, Admin, User };

const char* StateName(State s)
{
    // Without a default label a compiler with switch warnings on can report a new State that has
    // no name here. The return behind the switch covers values outside the enumeration.
    switch (s) {
    case State::NotLoaded: return "not loaded";
    case State::AccountsOff: return "accounts off";
    case State::NoUser: return "no user";
    case State::Admin: return "administrator";
    case State::User: return "user";
    }
    return "?";
}

} // namespace

// Every category with every level, in every state of the store. The user holds the
// level in the asked category only; the other categories hold the opposite, so a
// check that looks at the wrong category fails.
TEST(UserAccountsTest, RightChecksByStateCategoryAndLevel)
{
    struct Case
    {
        State state;
        int level;
        bool read;
        bool write;
    };
    // Levels are no rising scale: 2 reads only, 3 writes only, 4 does both, and 0, 1 and 5 give
    // nothing. A check such as level >= 2 would therefore be wrong for reading at 3. The states
    // that ignore the level get the one that contradicts the expected answer: 4 where access is
    // denied, 0 where it is granted.
    const Case cases[] = {
        {State::NotLoaded, 4, false, false}, {State::AccountsOff, 0, true, true},
        {State::NoUser, 4, false, false},    {State::Admin, 0, true, true},
        {State::User, 0, false, false},      {State::User, 2, true, false},
        {State::User, 3, false, true},       {State::User, 4, true, true},
        {State::User, 1, false, false},      {State::User, 5, false, false},
    };
    const RightRequest* categories[] = {&RIGHT_ACCNT, &RIGHT_DTBASE, &RIGHT_DATA,
                                        &RIGHT_TREE,  &RIGHT_ROUTE,  &RIGHT_ONLINE};
    for (const Case& c : cases) {
        for (const RightRequest* category : categories) {
            ScopedAccountStore scope(c.state == State::AccountsOff ? ScopedAccountStore::Mode::AccountsOff
                                                                   : ScopedAccountStore::Mode::AccountsOn);
            CUserAccounts& store = scope.Store();
            UserAccount* account = store.AddAccount();
            account->Name = QStringLiteral("tester");
            account->IsAdmin = c.state == State::Admin ? 1 : 0;
            // Example: for DATA at level 2 the other five categories get 0, so reading is granted
            // only if DATA itself is looked at. At level 0 the others get 4, and a mix-up would
            // grant access.
            for (RightRequest* right : account->Rights.GetList())
                right->level = right->id == category->id ? c.level : (c.level == 0 ? 4 : 0);
            // A new account has an empty password, so the empty text logs it in. For NoUser the
            // tester exists with level 4 but is not logged in, which must not be enough.
            if (c.state == State::Admin || c.state == State::User) {
                ASSERT_TRUE(store.LogIn(QStringLiteral("tester"), QString()));
            }
            // Last, because Reset discards what was set up above; account must not be used after
            // it.
            if (c.state == State::NotLoaded)
                store.Reset();
            EXPECT_EQ(HasReadRight(*category), c.read) << StateName(c.state) << " " << c.level << " "
                                                       << category->name.toStdString();
            EXPECT_EQ(HasWriteRight(*category), c.write) << StateName(c.state) << " " << c.level << " "
                                                         << category->name.toStdString();
        }
    }
}

TEST(UserAccountsTest, DefaultAccountsOnAMissingFile)
{
    ScopedAccountStore scope;
    CUserAccounts& store = scope.Store();
    EXPECT_TRUE(store.IsLoaded());
    EXPECT_EQ(store.GetAccountsEnabled(), 0);
    EXPECT_EQ(store.GetVersion(), 2);
    struct Expected
    {
        const char* name;
        const char* fullName;
        bool password;
        int admin;
        // In the order of GetList: ACCNT, DTBASE, DATA, TREE, ROUTE, ONLINE.
        int levels[6];
    };
    const Expected expected[] = {
        {"admin", "Admin", true, 1, {4, 4, 4, 4, 4, 4}},
        {"poweruser", "Power", true, 0, {2, 2, 4, 4, 4, 4}},
        {"route", "Route", true, 0, {2, 2, 4, 2, 4, 2}},
        {"view", "View", false, 0, {2, 2, 2, 2, 2, 2}},
    };
    // What was created, and what the saved file gives back.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass looks at the accounts as created, the second at those read back, so a
        // value lost in writing or parsing fails in the second pass only.
        if (pass == 1)
            store.Load(scope.Folder());
        ASSERT_EQ(store.GetAccounts().size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            const UserAccount& a = *store.GetAccounts()[i];
            const Expected& e = expected[i];
            EXPECT_EQ(a.GetName(), QString::fromUtf8(e.name));
            EXPECT_EQ(a.FullName, QString::fromUtf8(e.fullName));
            EXPECT_EQ(a.IsAdmin, e.admin);
            // True only for the stored hash form; a password left in plain text would fail here as
            // well.
            EXPECT_EQ(IsPasswordHash(a.Password), e.password) << e.name;
            if (!e.password) {
                EXPECT_TRUE(a.Password.isEmpty());
            }
            int k = 0;
            for (const RightRequest* right : a.Rights.GetList())
                EXPECT_EQ(right->level, e.levels[k++]) << e.name << " " << right->name.toStdString();
        }
        EXPECT_EQ(store.GetAccountsEnabled(), 0);
    }
    // Every password gets its own salt.
    EXPECT_NE(store.GetAccounts()[0]->Password, store.GetAccounts()[1]->Password);
    const QString file = scope.Folder() + QStringLiteral("/uaccap.rem");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(UserAccountsTest, DefaultRightsOfTheBuiltInUsers)
{
    struct Case
    {
        const char* user;
        const RightRequest* category;
        bool write;
        bool expected;
    };
    // Follows from the default levels. Route holds 2, 2, 4, 2, 4, 2: TREE at 2 can be read but not
    // written, DATA at 4 can be written, DTBASE at 2 can only be read.
    const Case cases[] = {
        {"route", &RIGHT_TREE, true, false},  {"route", &RIGHT_DATA, true, true},
        {"route", &RIGHT_DTBASE, false, true}, {"route", &RIGHT_DTBASE, true, false},
        {"admin", &RIGHT_ACCNT, true, true},   {"view", &RIGHT_DATA, true, false},
        {"view", &RIGHT_ONLINE, false, true},  {"poweruser", &RIGHT_ACCNT, true, false},
    };
    for (const Case& c : cases) {
        ScopedAccountStore scope(ScopedAccountStore::Mode::AccountsOn);
        // Logs in with the account's default password. Admin and route must then still change
        // theirs, but that does not hold back their rights: HasWriteRight goes by the level alone.
        ASSERT_TRUE(scope.LogIn(QString::fromUtf8(c.user)));
        EXPECT_EQ(c.write ? HasWriteRight(*c.category) : HasReadRight(*c.category), c.expected)
            << c.user << " " << c.category->name.toStdString() << (c.write ? " write" : " read");
    }
}

// The default passwords are hashed side by side: each account gets its own
// hash of the initial password, none another's, none left empty.
TEST(UserAccountsTest, EachDefaultAccountHoldsItsOwnHashOfTheInitialPassword)
{
    ScopedAccountStore scope;
    CUserAccounts& store = scope.Store();
    const QString initial = store.GetInstallSettings().initialPassword;
    QStringList hashes;
    for (const char* name : {"admin", "poweruser", "route"}) {
        const UserAccount* account = store.Find(QString::fromUtf8(name));
        ASSERT_NE(account, nullptr) << name;
        EXPECT_TRUE(store.CheckPassword(*account, initial)) << name;
        EXPECT_FALSE(store.CheckPassword(*account, initial + u'x')) << name;
        hashes << account->Password;
    }
    // The password is the same for all three, so the texts differ only through their salts. If two
    // accounts had been given one hash, two entries would be left.
    hashes.removeDuplicates();
    EXPECT_EQ(hashes.size(), 3);
}

TEST(UserAccountsTest, LogInWithRightWrongAndEmptyPasswords)
{
    struct Case
    {
        const char* user;
        const char* password; // nullptr: an empty text
        bool ok;
        bool mustChange; // after the attempt; a failure keeps route's, logged in with the initial password
    };
    // Names are case-sensitive, so Admin is unknown. An account without a password accepts the
    // empty text only, and one with a password refuses the empty text.
    const Case cases[] = {
        {"admin", "5907", true, true},  {"admin", "5908", false, true}, {"admin", nullptr, false, true},
        {"Admin", "5907", false, true}, {"view", nullptr, true, false}, {"view", "5907", false, true},
        {"nobody", nullptr, false, true},
    };
    for (const Case& c : cases) {
        ScopedAccountStore scope(ScopedAccountStore::Mode::AccountsOn);
        CUserAccounts& store = scope.Store();
        // Somebody has to be logged in beforehand, otherwise it would not show that a failed
        // attempt leaves the current user in place.
        ASSERT_TRUE(scope.LogIn(QStringLiteral("route")));
        UserAccount* before = store.GetCurrentUser();
        const bool ok = store.LogIn(QString::fromUtf8(c.user), c.password ? QString::fromUtf8(c.password) : QString());
        EXPECT_EQ(ok, c.ok) << c.user;
        EXPECT_EQ(store.GetCurrentUser(), ok ? store.Find(QString::fromUtf8(c.user)) : before) << c.user;
        EXPECT_EQ(store.MustChangePassword(), c.mustChange) << c.user;
    }
    ScopedAccountStore off;
    // With accounts off even the correct empty password is refused, and no current user is set.
    EXPECT_FALSE(off.Store().LogIn(QStringLiteral("view"), QString()));
    EXPECT_EQ(off.Store().GetCurrentUser(), nullptr);
}

TEST(UserAccountsTest, NewPasswordsAreLongEnoughAndReplaceTheInitialOne)
{
    ScopedAccountStore scope(ScopedAccountStore::Mode::AccountsOn);
    CUserAccounts& store = scope.Store();
    ASSERT_TRUE(scope.LogIn(QStringLiteral("admin")));
    ASSERT_TRUE(store.MustChangePassword());
    // Valid until the Load below, which replaces the accounts; it is not used after that.
    UserAccount& admin = *store.Find(QStringLiteral("admin"));
    struct Case
    {
        const char* password;
        bool accepted;
    };
    // Seven characters are refused and eleven accepted. The accepted one comes last, as it
    // replaces the initial password and ends the state the refusals are tried in.
    const Case cases[] = {{"short", false}, {"1234567", false}, {"", false}, {"long enough", true}};
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(store.SetPassword(admin, QString::fromUtf8(c.password), &error), c.accepted) << c.password;
        // A refusal always brings a message, and a success leaves the text empty.
        EXPECT_EQ(error.isEmpty(), c.accepted) << c.password;
    }
    // Cleared by SetPassword itself; no new log-in is needed.
    EXPECT_FALSE(store.MustChangePassword());
    ASSERT_TRUE(store.Save());
    store.Load(scope.Folder());
    // LogIn refuses everyone while accounts are off, so the switch is set here whatever the file
    // held.
    store.SetAccountsEnabled(1);
    EXPECT_FALSE(store.LogIn(QStringLiteral("admin"), QStringLiteral("5907")));
    EXPECT_TRUE(store.LogIn(QStringLiteral("admin"), QStringLiteral("long enough")));
    EXPECT_FALSE(store.MustChangePassword());
}

TEST(UserAccountsTest, TwoAccountsOfOneNameFindTheFirst)
{
    ScopedAccountStore scope(ScopedAccountStore::Mode::AccountsOn);
    CUserAccounts& store = scope.Store();
    UserAccount* second = store.AddAccount();
    second->Name = QStringLiteral("view");
    // Makes the two accounts distinguishable: had LogIn taken the second one, the write check
    // below would be granted.
    second->IsAdmin = 1;
    EXPECT_EQ(store.Find(QStringLiteral("view")), store.GetAccounts()[3].get());
    ASSERT_TRUE(store.LogIn(QStringLiteral("view"), QString()));
    EXPECT_EQ(store.GetCurrentUser(), store.GetAccounts()[3].get());
    EXPECT_FALSE(HasWriteRight(RIGHT_DATA));
    store.LogOut();
    // Accounts are still on, so without a user even the reading that view had is gone.
    EXPECT_FALSE(HasReadRight(RIGHT_DATA));
}

// Known answers: PBKDF2-HMAC-SHA-256 over UTF-16LE, 1000 rounds, salt 00 01 .. 0f.
TEST(PasswordHashTest, KnownAnswersAndTheStoredShape)
{
    struct Case
    {
        const char* password;
        const char* stored;
    };
    // The stored text is the 16-byte salt as 32 hexadecimal digits, a colon, and the 32-byte hash
    // as 64 digits. VerifyPassword takes the salt from there to repeat the calculation. The last
    // password has letters outside ASCII, which pins the UTF-16 encoding.
    const Case cases[] = {
        {"5907", "000102030405060708090a0b0c0d0e0f:9bf2db447936dd0a644655cc891726659e47b1914d1397742bbfb64af35474a4"},
        {"", "000102030405060708090a0b0c0d0e0f:c5b301b1fd61bced63f00642a2304ec674519fbd7cd83c4bc83dafe1743f9855"},
        {"Heslo-ěšč",
         "000102030405060708090a0b0c0d0e0f:a00104f36a9814b2065fbbb68c5f0b0149d6207871e4f2595ff658e845a6d81b"},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_TRUE(IsPasswordHash(stored));
        EXPECT_TRUE(VerifyPassword(QString::fromUtf8(c.password), stored, 1000)) << c.password;
        EXPECT_FALSE(VerifyPassword(QString::fromUtf8(c.password) + u'x', stored, 1000)) << c.password;
        // The number of rounds is not part of the stored text. It has to be the same as when the
        // hash was made, so changing it makes existing hashes fail.
        EXPECT_FALSE(VerifyPassword(QString::fromUtf8(c.password), stored, 999)) << c.password;
        // Only lower-case digits are accepted, although upper-case ones would stand for the same
        // bytes.
        EXPECT_FALSE(VerifyPassword(QString::fromUtf8(c.password), stored.toUpper(), 1000)) << c.password;
    }
    const QString made = HashPassword(QStringLiteral("5907"), 1000);
    EXPECT_TRUE(IsPasswordHash(made));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("5907"), made, 1000));
    // Same password, same rounds, but a new salt for each call. Hashes can therefore not be
    // compared with each other; checking goes through VerifyPassword.
    EXPECT_NE(made, HashPassword(QStringLiteral("5907"), 1000));
    // A plain text in place of a hash never matches, not even the identical password.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("5907"), QStringLiteral("5907"), 1000));
    // Zero rounds yield an empty text instead of a weak hash. Empty is also what an account
    // without a password holds, so a caller has to tell the two apart before storing the result.
    EXPECT_TRUE(HashPassword(QStringLiteral("5907"), 0).isEmpty());
}
