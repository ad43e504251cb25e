#include "db/DbRegistry.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/I_Db.h"
#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "common/TextHelpers.h"
#include "platform/Profile.h"

#include <algorithm>

namespace {

const QString kGeneralSection = QStringLiteral("General");
const QString kDefaultDbKey = QStringLiteral("DefaultDB");
const QString kVersionKey = QStringLiteral("Version");
const QString kTypeKey = QStringLiteral("Type");
// Names read from db.ini ("Type", "DefaultDB") are cut to 127 characters.
constexpr int kNameBuffer = 128;
// A db.ini of a later format is left alone.
constexpr int kSupportedVersion = 1;

struct BackendKind
{
    I_Db* (*makePrototype)(IDbError* errorSink);
    // A server back end is offered only when its ODBC driver is installed
    // (I_Db::Exists of its prototype); a file back end always is.
    bool needsDriver;
};

// In the order of the back-end list: SQLite, then what RegisterDbBackendKind added
// (the server back ends live in a library above this one).
std::vector<BackendKind>& BackendKinds()
{
    static std::vector<BackendKind> kinds{
        {[](IDbError* sink) -> I_Db* { return new DB_SQLite(QString(), sink); }, false},
    };
    return kinds;
}

struct Registry
{
    std::unique_ptr<IDbError> errorSink;
    std::vector<std::unique_ptr<I_Db>> prototypes; // one per entry of BackendKinds()
    std::vector<I_Db*> backends;                   // the offered prototypes, not owned
    std::vector<I_Db*> databases;                  // owned
    QString defaultDbName;
};

Registry& State()
{
    static Registry registry;
    return registry;
}

// GetPrivateProfileInt: an optional sign and the leading decimal digits; a text
// without digits gives 0, a missing or empty value the default.
int ReadProfileInt(const QString& file, const QString& section, const QString& key, int def)
{
    const QString text = platform::ReadProfileString(file, section, key, QString(), kNameBuffer);
    if (text.isEmpty())
        return def;
    qsizetype pos = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++pos;
    }
    qint64 value = 0;
    for (; pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 0x80; ++pos) {
        value = value * 10 + (text[pos].unicode() - u'0');
        if (value > INT32_MAX)
            return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// db.ini must exist before its sections are read: the legacy registry of the
// previous program is taken over once, otherwise an empty Unicode file is made.
void EnsureDbIni(const QString& iniPath)
{
    if (FileExists(iniPath))
        return;
    const QString legacy = GetLegacyDbIniPath();
    if (FileExists(legacy))
        CopyFileForEveryone(legacy, iniPath);
    else
        CreateUnicodeTextFile(iniPath);
}

} // namespace

void RegisterDbBackendKind(I_Db* (*makePrototype)(IDbError* errorSink), bool needsDriver)
{
    BackendKinds().push_back({makePrototype, needsDriver});
}

void InitDbRegistry() { InitDbRegistry(nullptr); }

void InitDbRegistry(std::unique_ptr<IDbError> errorSink)
{
    FreeDbRegistry();
    Registry& registry = State();
    registry.errorSink = errorSink ? std::move(errorSink) : std::make_unique<CDbErrorMB>();
    for (const BackendKind& kind : BackendKinds())
        registry.prototypes.emplace_back(kind.makePrototype(registry.errorSink.get()));
}

void FreeDbRegistry()
{
    Registry& registry = State();
    DeleteRegisteredDbs();
    registry.backends.clear();
    registry.prototypes.clear();
    registry.errorSink.reset();
    registry.defaultDbName.clear();
}

IDbError* GetDbErrorSink() { return State().errorSink.get(); }

int GetDbBackendList()
{
    Registry& registry = State();
    registry.backends.clear();
    for (std::size_t i = 0; i < registry.prototypes.size(); ++i) {
        I_Db* prototype = registry.prototypes[i].get();
        if (!BackendKinds()[i].needsDriver || prototype->Exists())
            registry.backends.push_back(prototype);
    }
    return static_cast<int>(registry.backends.size());
}

const std::vector<I_Db*>& GetDbBackends() { return State().backends; }

I_Db* FindDbBackendByType(const QString& typeName)
{
    for (I_Db* backend : State().backends) {
        if (backend->GetTypeName() == typeName)
            return backend;
    }
    return nullptr;
}

I_Db* FindDbBackendByCommand(int commandId)
{
    for (I_Db* backend : State().backends) {
        if (backend->GetNewCommandId() == commandId)
            return backend;
    }
    return nullptr;
}

int LoadDbRegistry()
{
    Registry& registry = State();
    DeleteRegisteredDbs();
    CreateDirectoryPath(GetDataFolder());
    CreateDirectoryPath(GetDbFolder());
    const QString iniPath = GetDbIniPath();
    EnsureDbIni(iniPath);

    if (ReadProfileInt(iniPath, kGeneralSection, kVersionKey, 1) > kSupportedVersion)
        return 0;

    QStringList sections;
    GetIniSectionNames(iniPath, sections);
    for (const QString& section : sections) {
        if (section == kGeneralSection) {
            registry.defaultDbName =
                platform::ReadProfileString(iniPath, section, kDefaultDbKey, QString(), kNameBuffer);
            continue;
        }
        const QString type = platform::ReadProfileString(iniPath, section, kTypeKey, QString(), kNameBuffer);
        I_Db* backend = FindDbBackendByType(type);
        if (!backend)
            continue;
        std::unique_ptr<I_Db> db(backend->CreateInstance(section, registry.errorSink.get()));
        if (!db)
            continue;
        db->LoadSettings();
        if (db->Exists())
            RegisterDb(db.release());
    }
    return static_cast<int>(registry.databases.size());
}

void DeleteRegisteredDbs()
{
    std::vector<I_Db*> databases;
    databases.swap(State().databases);
    for (I_Db* db : databases)
        delete db;
}

void RegisterDb(I_Db* db)
{
    Registry& registry = State();
    std::vector<I_Db*>& databases = registry.databases;
    if (!db || std::find(databases.begin(), databases.end(), db) != databases.end())
        return;
    const std::int32_t hash = GetDbNameHash(db);
    for (const I_Db* other : databases) {
        if (GetDbNameHash(other) == hash && registry.errorSink) {
            registry.errorSink->ReportError(
                QStringLiteral("#Databases %s and %s have the same name hash; measured routes cannot tell them apart"),
                {PrintfArg(other->GetName()), PrintfArg(db->GetName())});
            break;
        }
    }
    databases.push_back(db);
}

void UnregisterDb(I_Db* db)
{
    std::vector<I_Db*>& databases = State().databases;
    const auto found = std::find(databases.begin(), databases.end(), db);
    if (found != databases.end())
        databases.erase(found);
}

const std::vector<I_Db*>& GetRegisteredDbs() { return State().databases; }

I_Db* FindRegisteredDb(const QString& name)
{
    for (I_Db* db : State().databases) {
        if (db->GetName() == name)
            return db;
    }
    return nullptr;
}

std::int32_t GetDbNameHash(const QString& name) { return static_cast<std::int32_t>(HashText(name)); }

std::int32_t GetDbNameHash(const I_Db* db) { return GetDbNameHash(db ? db->GetName() : QString()); }

I_Db* FindRegisteredDbByHash(std::int32_t hash)
{
    // Measured values carry only the hash: when two databases share it, none is
    // the right one for sure.
    I_Db* found = nullptr;
    for (I_Db* db : State().databases) {
        if (GetDbNameHash(db) != hash)
            continue;
        if (found)
            return nullptr;
        found = db;
    }
    return found;
}

QString GetDefaultDbName() { return State().defaultDbName; }

bool SetDefaultDb(I_Db* db)
{
    Registry& registry = State();
    if (db) {
        if (db->GetName() == registry.defaultDbName)
            return true;
        registry.defaultDbName = db->GetName();
    } else {
        registry.defaultDbName.clear();
    }
    // Never a null text: that would delete the key instead of emptying it.
    const QString value = registry.defaultDbName.isEmpty() ? QStringLiteral("") : registry.defaultDbName;
    return platform::WriteProfileString(GetDbIniPath(), kGeneralSection, kDefaultDbKey, value);
}
