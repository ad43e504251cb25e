/*
 * Tests the database registry, which reads db.ini, makes an object for each usable section and
 * keeps the name of the default database. A fixture moves the folders into a temporary directory
 * and starts a registry with one SQLite prototype. Its helpers read and write the ini file
 * directly, so a test can compare what the registry does with what the file holds. Data runs from
 * Put or PutDb through LoadDbRegistry to the registered objects, or from a setter back to the file
 * and Raw. The registry is global state, so setup and teardown must frame the tests that use it.
 * Registering passes ownership to it; unregistering hands it back.
 */
#include "support/DbTestSupport.h"

#include "db/DbRegistry.h"

#include "db/DbSqlite.h"
#include "common/TextHelpers.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Type names are compared with letter case: "sqlite" matches no backend in the tests below, so
// this spelling must equal both the prototype's GetTypeName and the Type value in db.ini.
const QString kSqliteType = QStringLiteral("SQLite");

// Returns raw bytes, so byte order marks and untouched files can be checked exactly. A file that
// can't be opened gives an empty array, the same result as an empty file.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program folder and the common application data point into a temporary
// folder, so the data folder is <common>/PVX and the legacy registry
// <common>/WQT/db.ini. The registry starts with its SQLite prototype listed.
class DbRegistryTest : public testing::Test
{
protected:
    // Both overrides come before ResetDataFolderForTests, so the data folder asked for next is
    // worked out from the temporary paths. If an assertion fails here, gtest skips the test body
    // but still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        const QString prog = tmp.path() + QStringLiteral("/prog");
        common = tmp.path() + QStringLiteral("/common");
        ASSERT_TRUE(QDir().mkpath(prog));
        ASSERT_TRUE(QDir().mkpath(common));
        platform::SetProgramFolderOverride(prog);
        platform::SetCommonAppDataOverride(common);
        ResetDataFolderForTests();
        ASSERT_EQ(GetDataFolder(), common + QStringLiteral("/PVX"));
        ini = GetDbIniPath();
        InitDbRegistry();
        // The result is the number of listed prototypes. NewSqliteDb looks its prototype up in
        // this list, so the listing has to happen before a test makes databases.
        ASSERT_EQ(GetDbBackendList(), 1);
    }

    // The registry is freed while the folders still point into the temporary directory. The
    // directory itself lasts longer, since tmp is destroyed with the fixture after TearDown.
    void TearDown() override
    {
        FreeDbRegistry();
        dbtest::ClearTestFolders();
    }

    // An empty file in the database folder; DB_SQLite only asks whether it exists.
    QString MakeDbFile(const QString& fileName)
    {
        const QString path = GetDbFolder() + QLatin1Char('/') + fileName;
        // EXPECT is used because the ASSERT macros return without a value and so fit only
        // functions that return void.
        EXPECT_TRUE(QDir().mkpath(GetDbFolder()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Writes to the profile file past the registry, as an edit from outside would. An empty file
    // argument means db.ini. A null value stores no key, and it removes one that is there. A
    // failed assertion here ends this helper but not the calling test.
    void Put(const QString& section, const QString& key, const QString& value, const QString& file = {})
    {
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        ASSERT_TRUE(platform::WriteProfileString(file.isEmpty() ? ini : file, section, key, value));
    }

    // Writes the keys of one database section, with Dbase equal to the section name. The section
    // comes into being with its first key, so the order of PutDb calls sets the order of sections
    // in the file.
    void PutDb(const QString& section, const QString& type, const QString& dbFile)
    {
        Put(section, QStringLiteral("Type"), type);
        Put(section, QStringLiteral("Dbase"), section);
        Put(section, QStringLiteral("DbFile"), dbFile);
    }

    // The default text tells a missing key from an empty one: a key stored without a value reads
    // back as an empty string, not as the default.
    QString Raw(const QString& section, const QString& key) const
    {
        return platform::ReadProfileString(ini, section, key, QStringLiteral("<missing>"), 4096);
    }

    // Names come in registry order, so comparing the lists checks the order as well as the
    // contents.
    static QStringList RegisteredNames()
    {
        QStringList names;
        for (const I_Db* db : GetRegisteredDbs())
            names << db->GetName();
        return names;
    }

    // Asks the listed prototype for a new instance that reports to the registry's current error
    // sink. The object isn't registered: the caller owns it until it is handed over. Without a
    // path the database file path is empty, which is enough for tests that look at names and
    // settings.
    std::unique_ptr<I_Db> NewSqliteDb(const QString& name, const QString& path = {})
    {
        I_Db* prototype = FindDbBackendByType(kSqliteType);
        EXPECT_NE(prototype, nullptr);
        std::unique_ptr<I_Db> db(prototype->CreateInstance(name, GetDbErrorSink()));
        if (auto* sqlite = dynamic_cast<DB_SQLite*>(db.get()))
            sqlite->SetDbFilePath(path);
        return db;
    }

    QTemporaryDir tmp;
    QString common;
    QString ini;
};

// Needs no fixture, since the hash depends on the name alone. The shift grows by 3 per character
// and starts again after nine of them: index 8 shifts by 24, index 9 by 0.
TEST(DbNameHash, ValuesOfTheHashRule)
{
    // Worked by hand: h = 0x518a96b3, h ^= c << (3 * (i mod 9)).
    const struct
    {
        const char16_t* name;
        std::uint32_t hash;
    } cases[] = {
        {u"", 0x518a96b3u},
        {u"A", 0x518a96f2u},  // ^ 0x41
        {u"AB", 0x518a94e2u}, // ^ 0x42 << 3 = 0x210
        {u"a", 0x518a96d2u},  // letter case counts
        // Index 9 shifts by 0 again: the two outer A's cancel, the shifts 3..24 leave
        // bits 3, 6, 27 and 30 = 0x48000048.
        {u"AAAAAAAAAA", 0x198a96fbu},
        // The A's at shifts 0..21 leave 0x09000009; 0xffff << 24 keeps only 0xff000000.
        {u"AAAAAAAA\xffff", 0xa78a96bau},
        // A character outside the basic plane counts as its two UTF-16 units:
        // 0xd83d, then 0xde00 << 3 = 0x6f000.
        {u"\xd83d\xde00", 0x518cbe8eu},
    };
    for (const auto& c : cases) {
        // fromUtf16 reads up to the terminating zero, so the first case is an empty name and its
        // hash is the bare start value.
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(GetDbNameHash(name), static_cast<std::int32_t>(c.hash)) << name.toStdString();
    }
    // The result is signed. 0xa78a96ba has its top bit set, so it reads as 2810877626 - 4294967296
    // = -1484089670.
    EXPECT_EQ(GetDbNameHash(QStringLiteral("AAAAAAAA\xffff")), -1484089670);

    // The overload for objects hashes the database's name, so it must agree with the AB case of
    // the table.
    DB_SQLite db(QStringLiteral("AB"), nullptr);
    EXPECT_EQ(GetDbNameHash(&db), static_cast<std::int32_t>(0x518a94e2u));
}

TEST_F(DbRegistryTest, BackendListHasTheSqlitePrototype)
{
    ASSERT_EQ(GetDbBackends().size(), 1u);
    I_Db* sqlite = GetDbBackends().front();
    EXPECT_EQ(sqlite->GetTypeName(), kSqliteType);
    // The prototype has no name. It serves to make named instances and is found by type or by
    // command, not among the registered databases.
    EXPECT_TRUE(sqlite->GetName().isEmpty());
    EXPECT_EQ(sqlite->ErrorSink, GetDbErrorSink());
    EXPECT_NE(GetDbErrorSink(), nullptr);

    EXPECT_EQ(FindDbBackendByType(kSqliteType), sqlite);
    EXPECT_EQ(FindDbBackendByType(QStringLiteral("sqlite")), nullptr);
    EXPECT_EQ(FindDbBackendByType(QStringLiteral("MySQL ODBC 5.3 Unicode Driver")), nullptr);
    EXPECT_EQ(FindDbBackendByCommand(32792), sqlite);
    // A command without a backend gives null, and so does 0, so callers have to check the result.
    for (int command : {32794, 33511, 33858, 0})
        EXPECT_EQ(FindDbBackendByCommand(command), nullptr) << command;
}

// The sections differ in one respect each: a file that doesn't exist, no Type key, a type without
// a backend, a type in the wrong letter case. Loading has to pass over these and go on with the
// sections behind them, which is why a valid one stands last.
TEST_F(DbRegistryTest, LoadRegistersExistingDatabasesInFileOrder)
{
    const QString beta = MakeDbFile(QStringLiteral("beta.wqd"));
    const QString alpha = MakeDbFile(QStringLiteral("alpha.wqd"));
    Put(QStringLiteral("General"), QStringLiteral("DefaultDB"), QStringLiteral("Beta"));
    PutDb(QStringLiteral("Beta"), kSqliteType, beta);
    PutDb(QStringLiteral("Gone"), kSqliteType, GetDbFolder() + QStringLiteral("/gone.wqd"));
    PutDb(QStringLiteral("NoType"), QString(), alpha);
    PutDb(QStringLiteral("Server"), QStringLiteral("MySQL ODBC 5.3 Unicode Driver"), alpha);
    PutDb(QStringLiteral("WrongCase"), QStringLiteral("sqlite"), alpha);
    PutDb(QStringLiteral("Alpha"), kSqliteType, alpha);
    // Taken after the last Put, so the later comparison shows that loading alone writes nothing,
    // not even to drop sections it can't use.
    const QByteArray before = FileBytes(ini);

    EXPECT_EQ(LoadDbRegistry(), 2);
    // Beta stays ahead of Alpha as in the file, so the list isn't sorted by name. Two of the six
    // database sections are left.
    EXPECT_EQ(RegisteredNames(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
    EXPECT_EQ(GetRegisteredDbs()[0]->GetConnectionText(), beta);
    EXPECT_EQ(GetRegisteredDbs()[1]->GetConnectionText(), alpha);
    EXPECT_EQ(GetRegisteredDbs()[0]->ErrorSink, GetDbErrorSink());
    EXPECT_EQ(GetDefaultDbName(), QStringLiteral("Beta"));
    // Skipped sections stay as they were.
    EXPECT_EQ(FileBytes(ini), before);

    // Loading again starts from an empty list.
    EXPECT_EQ(LoadDbRegistry(), 2);
    EXPECT_EQ(RegisteredNames(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
}

// The name General is reserved in exactly this spelling. In lower case it is an ordinary database
// section, and a DefaultDB key inside it doesn't set the default.
TEST_F(DbRegistryTest, SectionGeneralInOtherCaseIsADatabase)
{
    const QString file = MakeDbFile(QStringLiteral("g.wqd"));
    PutDb(QStringLiteral("general"), kSqliteType, file);
    Put(QStringLiteral("general"), QStringLiteral("DefaultDB"), QStringLiteral("general"));

    EXPECT_EQ(LoadDbRegistry(), 1);
    EXPECT_EQ(RegisteredNames(), QStringList{QStringLiteral("general")});
    EXPECT_TRUE(GetDefaultDbName().isEmpty());
}

// A version above 1 makes the load return 0 and leave the file as it is. Text that isn't a number,
// a negative number and a missing key pass as version 1 does, while 3.0 counts as too new.
TEST_F(DbRegistryTest, VersionAboveOneIgnoresTheFile)
{
    const QString file = MakeDbFile(QStringLiteral("one.wqd"));
    const struct
    {
        const char* version; // nullptr: no key
        int registered;
    } cases[] = {
        {nullptr, 1}, {"1", 1}, {"0", 1}, {"abc", 1}, {"-5", 1}, {"2", 0}, {"10", 0}, {"3.0", 0},
    };
    for (const auto& c : cases) {
        // Each case starts from a new file, so a Version key from the case before can't decide the
        // result.
        QFile::remove(ini);
        PutDb(QStringLiteral("One"), kSqliteType, file);
        Put(QStringLiteral("General"), QStringLiteral("DefaultDB"), QStringLiteral("One"));
        if (c.version)
            Put(QStringLiteral("General"), QStringLiteral("Version"), QString::fromLatin1(c.version));
        const QByteArray before = FileBytes(ini);

        EXPECT_EQ(LoadDbRegistry(), c.registered) << (c.version ? c.version : "none");
        EXPECT_EQ(static_cast<int>(GetRegisteredDbs().size()), c.registered);
        // The file must survive in both outcomes: a registry that is too new is ignored, not
        // replaced by an empty one.
        EXPECT_EQ(FileBytes(ini), before);
    }
}

// Starts without even a data folder. The load has to create the folders and a db.ini that holds
// just the two bytes FF FE, the UTF-16 little-endian byte order mark.
TEST_F(DbRegistryTest, MissingDbIniBecomesAnEmptyUnicodeFile)
{
    ASSERT_FALSE(QFileInfo::exists(GetDataFolder()));

    EXPECT_EQ(LoadDbRegistry(), 0);
    // The length is given so that the array holds exactly these two bytes.
    EXPECT_EQ(FileBytes(ini), QByteArray("\xff\xfe", 2));
    EXPECT_TRUE(QFileInfo(GetDbFolder()).isDir());
    EXPECT_TRUE(GetRegisteredDbs().empty());
}

// The takeover depends on db.ini being absent. The legacy file is copied byte for byte, then
// loaded like any other registry.
TEST_F(DbRegistryTest, LegacyRegistryIsTakenOver)
{
    const QString file = MakeDbFile(QStringLiteral("old.wqd"));
    const QString legacy = GetLegacyDbIniPath();
    ASSERT_EQ(legacy, common + QStringLiteral("/WQT/db.ini"));
    ASSERT_TRUE(QDir().mkpath(common + QStringLiteral("/WQT")));
    Put(QStringLiteral("Old"), QStringLiteral("Type"), kSqliteType, legacy);
    Put(QStringLiteral("Old"), QStringLiteral("Dbase"), QStringLiteral("Old"), legacy);
    Put(QStringLiteral("Old"), QStringLiteral("DbFile"), file, legacy);

    EXPECT_EQ(LoadDbRegistry(), 1);
    EXPECT_EQ(RegisteredNames(), QStringList{QStringLiteral("Old")});
    EXPECT_EQ(FileBytes(ini), FileBytes(legacy));

    // Once db.ini exists the legacy file is not read again.
    Put(QStringLiteral("Old"), QStringLiteral("Type"), QStringLiteral("none"), legacy);
    // The legacy type no longer names a backend, so reading that file again would give 0
    // databases. The result 1 shows that the copy was used.
    EXPECT_EQ(LoadDbRegistry(), 1);
}

// The name has a space, a letter outside ASCII and square brackets, which also delimit section
// lines. It must come back unchanged as a section name, or FindRegisteredDb would not find it.
TEST_F(DbRegistryTest, SavedSettingsLoadBack)
{
    const QString path = MakeDbFile(QStringLiteral("plant.wqd"));
    const QString name = QStringLiteral("Plant \u00c4 [2]");
    std::unique_ptr<I_Db> db = NewSqliteDb(name, path);
    ASSERT_TRUE(db);
    // No load has run yet that could have created the data folder, so the test makes it before
    // saving.
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    EXPECT_TRUE(db->SaveSettings());
    EXPECT_TRUE(FileBytes(ini).startsWith(QByteArray("\xff\xfe", 2)));
    EXPECT_EQ(Raw(name, QStringLiteral("Type")), kSqliteType);

    EXPECT_EQ(LoadDbRegistry(), 1);
    I_Db* loaded = FindRegisteredDb(name);
    ASSERT_NE(loaded, nullptr);
    // Loading builds an object of its own from the file. The one that was saved was not registered
    // and still belongs to the test.
    EXPECT_NE(loaded, db.get());
    EXPECT_EQ(loaded->GetTypeName(), kSqliteType);
    EXPECT_EQ(loaded->GetConnectionText(), path);
}

// Registering ignores null and an object that is already listed, and unregistering twice does no
// harm. Both change just the list in memory: db.ini doesn't exist before or after.
TEST_F(DbRegistryTest, RegisterAndUnregister)
{
    auto alpha = NewSqliteDb(QStringLiteral("Alpha"));
    auto beta = NewSqliteDb(QStringLiteral("Beta"));

    RegisterDb(alpha.get());
    RegisterDb(beta.get());
    RegisterDb(alpha.get());
    RegisterDb(nullptr);
    EXPECT_EQ(RegisteredNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_FALSE(QFileInfo::exists(ini));

    EXPECT_EQ(FindRegisteredDb(QStringLiteral("Beta")), beta.get());
    EXPECT_EQ(FindRegisteredDb(QStringLiteral("beta")), nullptr);
    EXPECT_EQ(FindRegisteredDbByHash(GetDbNameHash(QStringLiteral("Beta"))), beta.get());
    // The hash counts letter case, so the lower-case name finds nothing here, just as in the
    // search by name.
    EXPECT_EQ(FindRegisteredDbByHash(GetDbNameHash(QStringLiteral("beta"))), nullptr);

    UnregisterDb(alpha.get());
    UnregisterDb(alpha.get());
    EXPECT_EQ(RegisteredNames(), QStringList{QStringLiteral("Beta")});
    EXPECT_EQ(alpha->GetName(), QStringLiteral("Alpha")); // still the caller's object
    EXPECT_FALSE(QFileInfo::exists(ini));

    // The registry owns what is registered.
    DeleteRegisteredDbs();
    // DeleteRegisteredDbs has already destroyed this object. release gives up the pointer without
    // deleting, because the unique_ptr would otherwise delete it a second time. alpha was
    // unregistered before and stays with its own pointer.
    beta.release();
    EXPECT_TRUE(GetRegisteredDbs().empty());
    EXPECT_EQ(FindRegisteredDb(QStringLiteral("Beta")), nullptr);
}

// Two names with one hash make a search by hash ambiguous. The registry keeps both databases,
// reports the clash once and returns null for that hash instead of picking one.
TEST_F(DbRegistryTest, NameHashSharedByTwoDatabasesFindsNeither)
{
    // Indexes 0 and 9 are not shifted, so swapping their letters keeps the hash.
    const QString first = QStringLiteral("ABCDEFGHIJ");
    const QString second = QStringLiteral("JBCDEFGHIA");
    ASSERT_EQ(GetDbNameHash(first), GetDbNameHash(second));
    EXPECT_EQ(HashText(first), std::uint32_t(GetDbNameHash(first)));

    auto sink = std::make_unique<dbtest::RecordingSink>();
    // The registry takes over the sink, so a plain pointer is kept to look at the messages. It is
    // valid as long as the registry holds this sink.
    dbtest::RecordingSink* seen = sink.get();
    InitDbRegistry(std::move(sink));
    // The second InitDbRegistry starts anew, so the prototypes are listed again before the
    // databases are made. These then get the recording sink.
    ASSERT_EQ(GetDbBackendList(), 1);
    auto a = NewSqliteDb(first);
    auto b = NewSqliteDb(second);
    auto c = NewSqliteDb(QStringLiteral("Other"));
    RegisterDb(a.release());
    EXPECT_TRUE(seen->texts.isEmpty());
    // With one of the two names registered the hash is still unique, so the search works until the
    // second arrives.
    EXPECT_EQ(FindRegisteredDbByHash(GetDbNameHash(first)), FindRegisteredDb(first));

    RegisterDb(b.release());
    ASSERT_EQ(seen->texts.size(), 1);
    EXPECT_TRUE(seen->Saw(first) && seen->Saw(second)) << seen->texts.first().toStdString();
    EXPECT_EQ(FindRegisteredDbByHash(GetDbNameHash(first)), nullptr);
    EXPECT_EQ(RegisteredNames(), (QStringList{first, second}));

    RegisterDb(c.release());
    // A database with a different hash adds no message and is found by its hash, although the
    // clash of the other two remains.
    EXPECT_EQ(seen->texts.size(), 1);
    EXPECT_EQ(FindRegisteredDbByHash(GetDbNameHash(QStringLiteral("Other"))), FindRegisteredDb(QStringLiteral("Other")));
}

// Follows the default name in memory and in the file side by side. A call writes only when the
// name differs from the one remembered, so an edit made in between stays until the default really
// changes.
TEST_F(DbRegistryTest, DefaultDatabase)
{
    auto plant = NewSqliteDb(QStringLiteral("Plant"));
    auto other = NewSqliteDb(QStringLiteral("Other"));
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));

    EXPECT_TRUE(SetDefaultDb(plant.get()));
    EXPECT_EQ(GetDefaultDbName(), QStringLiteral("Plant"));
    EXPECT_EQ(Raw(QStringLiteral("General"), QStringLiteral("DefaultDB")), QStringLiteral("Plant"));

    // The same database again writes nothing: the changed file stays changed.
    Put(QStringLiteral("General"), QStringLiteral("DefaultDB"), QStringLiteral("Edited"));
    EXPECT_TRUE(SetDefaultDb(plant.get()));
    EXPECT_EQ(Raw(QStringLiteral("General"), QStringLiteral("DefaultDB")), QStringLiteral("Edited"));

    // Null empties the value but keeps the key.
    EXPECT_TRUE(SetDefaultDb(nullptr));
    EXPECT_TRUE(GetDefaultDbName().isEmpty());
    EXPECT_EQ(Raw(QStringLiteral("General"), QStringLiteral("DefaultDB")), QString());
    EXPECT_TRUE(platform::ProfileSectionKeys(ini, QStringLiteral("General")).contains(QStringLiteral("DefaultDB")));

    // Null has cleared the remembered name, so setting Plant again counts as a change and is
    // written.
    EXPECT_TRUE(SetDefaultDb(plant.get()));
    EXPECT_EQ(Raw(QStringLiteral("General"), QStringLiteral("DefaultDB")), QStringLiteral("Plant"));
    EXPECT_TRUE(SetDefaultDb(other.get()));
    EXPECT_EQ(Raw(QStringLiteral("General"), QStringLiteral("DefaultDB")), QStringLiteral("Other"));

    // The file has no database sections, yet the default name is taken from it: loading doesn't
    // demand that the default is a registered database.
    EXPECT_EQ(LoadDbRegistry(), 0);
    EXPECT_EQ(GetDefaultDbName(), QStringLiteral("Other"));
}

// A directory at the path of db.ini can't be opened for writing, so setting and clearing the
// default both have to return false.
TEST_F(DbRegistryTest, DefaultDatabaseReportsAFailedWrite)
{
    auto plant = NewSqliteDb(QStringLiteral("Plant"));
    ASSERT_TRUE(QDir().mkpath(ini)); // a folder where the file should be

    EXPECT_FALSE(SetDefaultDb(plant.get()));
    EXPECT_FALSE(SetDefaultDb(nullptr));
}

// A database keeps its settings in the section that bears its name, so equal keys of two databases
// don't meet. The test goes through text, long text, null and booleans, then empties one section
// and checks that the other is untouched.
TEST_F(DbRegistryTest, PerDatabaseSettings)
{
    auto db = NewSqliteDb(QStringLiteral("Plant 1"));
    auto neighbour = NewSqliteDb(QStringLiteral("Plant 2"));
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));

    EXPECT_TRUE(db->WriteIniString(QStringLiteral("Server"), QStringLiteral("host-1")));
    EXPECT_TRUE(neighbour->WriteIniString(QStringLiteral("Server"), QStringLiteral("host-2")));
    EXPECT_EQ(Raw(QStringLiteral("Plant 1"), QStringLiteral("Server")), QStringLiteral("host-1"));
    QString text;
    db->ReadIniString(QStringLiteral("Server"), QStringLiteral("def"), text);
    EXPECT_EQ(text, QStringLiteral("host-1"));
    db->ReadIniString(QStringLiteral("User"), QStringLiteral("def"), text);
    EXPECT_EQ(text, QStringLiteral("def"));

    // A long file path comes back whole.
    const QString longPath = QStringLiteral("/srv/") + QString(300, QLatin1Char('p')) + QStringLiteral(".wqd");
    // The path has 5 + 300 + 4 = 309 characters, so a read that stops at a shorter fixed length
    // would fail the comparison below.
    EXPECT_TRUE(db->WriteIniString(QStringLiteral("DbFile"), longPath));
    db->ReadIniString(QStringLiteral("DbFile"), QString(), text);
    EXPECT_EQ(text, longPath);

    // A null text writes an empty value instead of deleting the key.
    EXPECT_TRUE(db->WriteIniString(QStringLiteral("User"), QString()));
    EXPECT_EQ(Raw(QStringLiteral("Plant 1"), QStringLiteral("User")), QString());

    EXPECT_TRUE(db->WriteIniBool(QStringLiteral("Trusted"), true));
    EXPECT_EQ(Raw(QStringLiteral("Plant 1"), QStringLiteral("Trusted")), QStringLiteral("true"));
    EXPECT_TRUE(db->WriteIniBool(QStringLiteral("Trusted"), false));
    EXPECT_EQ(Raw(QStringLiteral("Plant 1"), QStringLiteral("Trusted")), QStringLiteral("false"));

    // Only the exact text true reads as true. The default applies when the key is missing, not
    // when its value is unknown: with default true, "1", "True" and an empty value still give
    // false.
    const struct
    {
        const char* stored; // nullptr: no key
        bool def;
        bool expected;
    } bools[] = {
        {"true", false, true}, {"false", true, false}, {"True", true, false}, {"1", true, false},
        {"", true, false},     {nullptr, true, true},  {nullptr, false, false},
    };
    for (const auto& c : bools) {
        // A missing key is produced by a null value at the platform level, since WriteIniString
        // would store an empty value instead.
        if (c.stored)
            ASSERT_TRUE(db->WriteIniString(QStringLiteral("Flag"), QString::fromLatin1(c.stored)));
        else
            ASSERT_TRUE(platform::WriteProfileString(ini, QStringLiteral("Plant 1"), QStringLiteral("Flag"), QString()));
        // Starts as the opposite of the expected result, so a read that leaves the variable unset
        // is noticed.
        bool value = !c.expected;
        db->ReadIniBool(QStringLiteral("Flag"), c.def, value);
        EXPECT_EQ(value, c.expected) << (c.stored ? c.stored : "missing") << " def " << c.def;
    }

    EXPECT_TRUE(db->DeleteIniSection());
    EXPECT_TRUE(platform::ProfileSectionKeys(ini, QStringLiteral("Plant 1")).isEmpty());
    // Deleting removes the keys but leaves the section name in the file, so a listed section may
    // have no keys at all.
    EXPECT_TRUE(platform::ProfileSectionNames(ini).contains(QStringLiteral("Plant 1")));
    EXPECT_EQ(Raw(QStringLiteral("Plant 2"), QStringLiteral("Server")), QStringLiteral("host-2"));
    EXPECT_TRUE(FileBytes(ini).startsWith(QByteArray("\xff\xfe", 2)));

    // The prototype has no section to write into.
    EXPECT_FALSE(FindDbBackendByType(kSqliteType)->WriteIniString(QStringLiteral("Server"), QStringLiteral("x")));
}

// Shows that the bare section name left by DeleteIniSection doesn't bring the database back, since
// there is no Type to load it by.
TEST_F(DbRegistryTest, EmptiedSectionIsSkippedAtTheNextLoad)
{
    const QString file = MakeDbFile(QStringLiteral("p.wqd"));
    PutDb(QStringLiteral("Plant"), kSqliteType, file);
    ASSERT_EQ(LoadDbRegistry(), 1);

    I_Db* db = FindRegisteredDb(QStringLiteral("Plant"));
    ASSERT_NE(db, nullptr);
    // Unregistering gives the object back to the test, which must delete it. Deleted while still
    // listed, it would leave a dangling pointer for the next load.
    UnregisterDb(db);
    EXPECT_TRUE(db->DeleteIniSection());
    delete db;

    EXPECT_EQ(LoadDbRegistry(), 0);
    EXPECT_TRUE(platform::ProfileSectionNames(ini).contains(QStringLiteral("Plant")));
}

} // namespace
