/*
 * Tests the account file at two levels: the accountfile functions on bytes and text alone, and
 * CUserAccounts loading and saving uaccap.rem in a folder of its own. The store tests share one
 * pattern: put the file in a known state, call Load or Save, then look at the disc again through
 * FileText, ReadBytes and FileMode, so that the result is not taken from the store's memory alone.
 * ScopedAccountStore has already written a file when a test body starts, which is why tests
 * overwrite it or change its mode instead of creating it.
 */
#include "settings/AccountFile.h"
#include "settings/PasswordHash.h"
#include "settings/UserAccounts.h"

#include "support/AccountsTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using accountstest::ScopedAccountStore;

namespace {

// One complete record with its fields in the order the parser demands. It lacks the enableAcc
// prefix, so each text built from it has to put that in front.
const char kViewRecord[] = "{name=view;password=;fullName=View;isAdmin=0;[ACCNT#2;DTBASE#2;DATA#2;TREE#2;ROUTE#2;ONLINE#2;]};";

QString FilePath(const ScopedAccountStore& scope)
{
    return scope.Folder() + QStringLiteral("/uaccap.rem");
}

// The ASSERT macros return from this helper only, not from the calling test, and they need a void
// function. The destructor of f closes and flushes the file, so the bytes are on the disc before
// the caller goes on to Load.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of the account file as it is on the disc now.
QString FileText(const QString& path, int* version = nullptr)
{
    int v = 0;
    QString text;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
    // Decode the caller still gets a text, and the failure is already recorded.
    EXPECT_TRUE(accountfile::Decode(ReadBytes(path), v, text));
    if (version)
        *version = v;
    return text;
}

unsigned FileMode(const QString& path)
{
    struct stat st {};
    // The mask removes the file type bits, leaving the permissions. A failed stat gives 0xFFFF,
    // which no masked mode can equal as the largest is 0777, so a missing file fails a mode check
    // instead of passing by accident.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0xFFFFu;
}

} // namespace

TEST(AccountFileTest, LayoutIsVersionByteAndScrambledUtf16)
{
    const QString text = QStringLiteral("enableAcc=1;") + QString::fromUtf8(kViewRecord);
    const QByteArray bytes = accountfile::Encode(2, text);
    // One version byte, then two bytes for each UTF-16 unit; size() of a QString counts units, not
    // characters.
    ASSERT_EQ(bytes.size(), 1 + 2 * text.size());
    EXPECT_EQ(bytes[0], 2);
    // XOR cancels the key: (0x65 ^ k) ^ (0 ^ k) = 0x65 for whatever k is, so the check needs no
    // knowledge of the key itself.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]) ^ static_cast<unsigned char>(bytes[2]),
              static_cast<unsigned>('e')); // 'e' then 0, both scrambled by one key byte
    int version = 0;
    QString back;
    ASSERT_TRUE(accountfile::Decode(bytes + QByteArray(1, 'x'), version, back)); // odd last byte ignored
    EXPECT_EQ(version, 2);
    EXPECT_EQ(back, text);
    EXPECT_EQ(accountfile::Scramble(accountfile::Scramble(bytes)), bytes);
    // 0x80 and above are negative versions: plain passwords.
    QByteArray old = bytes;
    // The version byte is stored unscrambled, so it can be replaced without touching the text
    // behind it. As a signed byte 0xFF reads as -1.
    old[0] = static_cast<char>(0xFF);
    ASSERT_TRUE(accountfile::Decode(old, version, back));
    EXPECT_EQ(version, -1);
}

TEST(AccountFileTest, PlainPasswordsOfAVersionOneFileAreHashedAndWrittenBack)
{
    ScopedAccountStore scope;
    const QString path = FilePath(scope);
    WriteBytes(path, accountfile::Encode(1, QStringLiteral("enableAcc=1;{name=boss;password=secret-1;fullName=Boss;"
                                                           "isAdmin=1;[ACCNT#4;]};")
                                               + QString::fromUtf8(kViewRecord)));
    CUserAccounts& store = scope.Store();
    QString error;
    store.Load(scope.Folder(), &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(store.GetAccountsEnabled(), 1);
    // Exactly the two records of the file: the default accounts are not added to a file that
    // brings accounts of its own.
    ASSERT_EQ(store.GetAccounts().size(), 2u);
    EXPECT_TRUE(IsPasswordHash(store.Find(QStringLiteral("boss"))->Password));
    int version = 0;
    const QString text = FileText(path, &version);
    EXPECT_EQ(version, 2);
    EXPECT_FALSE(text.contains(QStringLiteral("secret-1")));
    // No Save was called, so Load itself wrote the file. The hash on the disc must be the one in
    // memory; hashing a second time for the file would give another salt and another text.
    EXPECT_TRUE(text.contains(store.Find(QStringLiteral("boss"))->Password));
    EXPECT_EQ(FileMode(path), 0600u);

    EXPECT_FALSE(store.LogIn(QStringLiteral("boss"), QStringLiteral("secret-2")));
    EXPECT_TRUE(store.LogIn(QStringLiteral("boss"), QStringLiteral("secret-1")));
    EXPECT_FALSE(store.MustChangePassword());
}

TEST(AccountFileTest, RecordsReadAsTheFormatSays)
{
    struct Case
    {
        const char* text;
        size_t accounts; // read from the file, before any defaults
        int enabled;
    };
    // What the parser tolerates: no records at all, blanks around the number, a value that is no
    // number (read as 0), a last record cut off by the end of the text (dropped, the one before it
    // kept), and empty items in the rights list. An isAdmin of 7 is kept as 7, not reduced to 1.
    const Case cases[] = {
        {"enableAcc=1;", 0, 1},
        {"enableAcc= 1 ;{name=a;password=;fullName=A;isAdmin=0;[ACCNT#2;]};", 1, 1},
        {"enableAcc=x;{name=a;password=;fullName=A;isAdmin=0;[ACCNT#2;]};{name=b;password=", 1, 0},
        {"enableAcc=0;{name=a;password=;fullName=A [x];isAdmin=7;[;;TREE#3;;]};", 1, 0},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so a ParseText that leaves enabled unset is noticed.
        int enabled = -5;
        std::vector<std::unique_ptr<UserAccount>> accounts;
        ASSERT_TRUE(accountfile::ParseText(QString::fromUtf8(c.text), enabled, accounts)) << c.text;
        EXPECT_EQ(accounts.size(), c.accounts) << c.text;
        EXPECT_EQ(enabled, c.enabled) << c.text;
    }
    int enabled = 0;
    std::vector<std::unique_ptr<UserAccount>> accounts;
    ASSERT_TRUE(accountfile::ParseText(QString::fromUtf8(cases[3].text), enabled, accounts));
    EXPECT_EQ(accounts[0]->FullName, QStringLiteral("A [x]"));
    EXPECT_EQ(accounts[0]->IsAdmin, 7);
    // In the order of GetList, where TREE is the fourth. Categories the record does not name stay
    // at level 0.
    const int expectedLevels[] = {0, 0, 0, 3, 0, 0};
    int k = 0;
    for (const RightRequest* right : accounts[0]->Rights.GetList())
        EXPECT_EQ(right->level, expectedLevels[k++]) << right->name.toStdString();
}

// A file that is there but cannot be read is kept aside; the store comes up closed:
// accounts on, the default accounts only, and one message for the user.
TEST(AccountFileTest, UnreadableFilesAreKeptAsideAndTheStoreStaysClosed)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const QString good = QStringLiteral("enableAcc=1;") + QString::fromUtf8(kViewRecord);
    // Each entry breaks one rule: a known version, a version byte at all, the fixed field order,
    // at least one right, known category names, the enableAcc prefix, and the # between category
    // and level. The last entry shows that one malformed record condemns the whole file, unlike a
    // record merely cut off at the end.
    const Case cases[] = {
        {"version 3", accountfile::Encode(3, good)},
        {"empty file", QByteArray()},
        {"password before name",
         accountfile::Encode(2, QStringLiteral("enableAcc=1;{password=;name=view;fullName=View;isAdmin=0;[ACCNT#2;]};"))},
        {"empty rights", accountfile::Encode(2, QStringLiteral("enableAcc=1;{name=v;password=;fullName=V;isAdmin=0;[]};"))},
        {"unknown right", accountfile::Encode(2, QStringLiteral("enableAcc=1;{name=v;password=;fullName=V;isAdmin=0;[PRINT#4;]};"))},
        {"no enableAcc", accountfile::Encode(2, QStringLiteral("enable=1;") + QString::fromUtf8(kViewRecord))},
        {"good record then a bad one",
         accountfile::Encode(2, good + QStringLiteral("{name=x;password=;fullName=X;isAdmin=0;[ACCNT2;]};"))},
    };
    for (const Case& c : cases) {
        ScopedAccountStore scope;
        const QString path = FilePath(scope);
        WriteBytes(path, c.bytes);
        CUserAccounts& store = scope.Store();
        QString error;
        store.Load(scope.Folder(), &error);
        EXPECT_FALSE(error.isEmpty()) << c.what;
        // The kept copy holds the original bytes, not a decoded or repaired form.
        EXPECT_EQ(ReadBytes(path + QStringLiteral(".bad")), c.bytes) << c.what;
        EXPECT_EQ(store.GetAccountsEnabled(), 1) << c.what;
        ASSERT_EQ(store.GetAccounts().size(), 4u) << c.what;
        EXPECT_EQ(store.GetAccounts()[0]->GetName(), QStringLiteral("admin")) << c.what;
        // Accounts on with nobody logged in denies everything. Falling back to accounts off would
        // grant every right without a log-in, so a damaged file would open the program.
        EXPECT_FALSE(HasWriteRight(RIGHT_DATA)) << c.what;
        // The new file holds the closed state, so the next start stays closed too.
        EXPECT_TRUE(FileText(path).startsWith(QStringLiteral("enableAcc=1;{name=admin;"))) << c.what;
        EXPECT_EQ(FileMode(path), 0600u) << c.what;

        // A second unreadable file does not overwrite the first one kept.
        WriteBytes(path, QByteArray("\x03junk"));
        store.Load(scope.Folder(), &error);
        EXPECT_EQ(ReadBytes(path + QStringLiteral(".bad")), c.bytes) << c.what;
        // The next free name gets a number: .bad is taken, so .1.bad follows. The j is no
        // hexadecimal digit, so \x03 stays one byte, an unknown version.
        EXPECT_EQ(ReadBytes(path + QStringLiteral(".1.bad")), QByteArray("\x03junk")) << c.what;
    }
}

TEST(AccountFileTest, ValuesWithSeparatorsRoundTrip)
{
    ScopedAccountStore scope;
    CUserAccounts& store = scope.Store();
    UserAccount* odd = store.AddAccount();
    odd->Name = QStringLiteral("x;y}z");
    // Holds the characters the format itself uses, and ends in a backslash: written unescaped,
    // that one would swallow the separator behind the value.
    odd->FullName = QStringLiteral("Údržba {A}; [B] = #1 \\ C\\");
    odd->Rights.TREE.level = 3;
    store.SetAccountsEnabled(1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(FileMode(FilePath(scope)), 0600u);
    // On the disc x;y}z becomes x\;y\}z; the doubled backslashes are C++ notation.
    EXPECT_TRUE(FileText(FilePath(scope)).contains(QStringLiteral("{name=x\\;y\\}z;password=;")));

    store.Load(scope.Folder());
    // The four default accounts and the added one. Load rebuilds the list instead of appending to
    // it, so odd must not be used from here on and the account is looked up again.
    ASSERT_EQ(store.GetAccounts().size(), 5u);
    const UserAccount* back = store.Find(QStringLiteral("x;y}z"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FullName, QStringLiteral("Údržba {A}; [B] = #1 \\ C\\"));
    EXPECT_EQ(back->Rights.TREE.level, 3);
    EXPECT_EQ(store.GetAccountsEnabled(), 1);

    // Files written before escapes existed read as before, backslashes included.
    int enabled = 0;
    std::vector<std::unique_ptr<UserAccount>> accounts;
    ASSERT_TRUE(accountfile::ParseText(
        QStringLiteral("enableAcc=0;{name=a;password=;fullName=Dept\\Room 2 [old];isAdmin=0;[ACCNT#2;]};"), enabled,
        accounts));
    EXPECT_EQ(accounts[0]->FullName, QStringLiteral("Dept\\Room 2 [old]"));
}

TEST(AccountFileTest, SavingReplacesTheFileWholeAndOwnerOnly)
{
    ScopedAccountStore scope;
    const QString path = FilePath(scope);
    // Loosens the mode first, so that 0600 afterwards can only come from Save and not from the
    // file that was there.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    CUserAccounts& store = scope.Store();
    store.SetAccountsEnabled(1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(FileMode(path), 0600u);
    // Hidden files are listed too, so a temporary file left beside the real one would show.
    EXPECT_EQ(QDir(scope.Folder()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("uaccap.rem")}));
    EXPECT_TRUE(FileText(path).startsWith(QStringLiteral("enableAcc=1;")));

    // A folder made for the file is the owner's alone.
    store.Load(scope.Folder() + QStringLiteral("/new"));
    EXPECT_EQ(FileMode(scope.Folder() + QStringLiteral("/new")), 0700u);
    EXPECT_EQ(FileMode(scope.Folder() + QStringLiteral("/new/uaccap.rem")), 0600u);

    store.Reset();
    // After Reset the store is no longer loaded, and Save reports failure.
    EXPECT_FALSE(store.Save());
}
