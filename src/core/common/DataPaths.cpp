/*
 * Works out where the program's data, settings and resources lie and reads values from ini files.
 * The data folder is resolved on the first request from paths.ini and the common application data
 * folder, then kept in a cache behind a mutex, so a later change to paths.ini has no effect on a
 * running process. The paths of db.ini, cfg.ini and the databases build on that cached folder,
 * while language, help and shipped files hang off the program folder. The ini helpers keep no
 * state and leave the parsing to the platform's profile functions.
 */
#include "common/DataPaths.h"

#include "common/FileUtils.h"
#include "platform/Guid.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <mutex>

namespace {

const QString kUnresolved = QStringLiteral("---");
const QString kCommonAppDataToken = QStringLiteral("{commonappdata}");

// Guards the string behind DataFolderCache, which hands out a bare reference: hold this mutex for
// as long as that reference is used.
std::mutex& DataFolderMutex()
{
    static std::mutex m;
    return m;
}

// "---" until the folder is resolved, the same text that stands for a missing
// Data key in paths.ini; a resolved folder is a whole path and never reads so.
QString& DataFolderCache()
{
    static QString cache = kUnresolved;
    return cache;
}

QString ResolveDataFolder()
{
    const QString pathsIni = GetPathsIniPath();
    QString commonAppData;
    const bool haveCommonAppData = GetShellFolderPath(ShellFolder::CommonAppData, commonAppData);
    if (!FileExists(pathsIni))
        return commonAppData + QStringLiteral("/PVX");

    QString value;
    // kUnresolved as the default makes a missing key and a literal "---" look the same to the
    // tests below.
    ReadIniStringDefault(pathsIni, QStringLiteral("Paths"), QStringLiteral("Data"), kUnresolved, value);
    // paths.ini may come from a Windows installation.
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // This must come before the test for ".": when the common folder is unavailable the value
    // becomes "." here and the next test turns that into the program folder.
    if (value == kUnresolved)
        value = haveCommonAppData ? commonAppData : QStringLiteral(".");
    // The token is replaced only in a value that starts with a brace, and its case must match.
    // With a common folder of "/var/lib/app", "{commonappdata}/site" becomes "/var/lib/app/site".
    if (value == QLatin1String("."))
        value = GetModuleFolder();
    else if (value.startsWith(QLatin1Char('{')) && value.contains(kCommonAppDataToken))
        value.replace(kCommonAppDataToken, commonAppData);

    // A program folder already ends with a separator, so "/opt/app/" is tested as "/opt/app//PVX",
    // which names the same place as with a single one.
    const QString withPvx = value + QStringLiteral("/PVX");
    if (PathExists(withPvx))
        value = withPvx;
    return value;
}

} // namespace

bool GetShellFolderPath(ShellFolder folder, QString& path)
{
    path.clear();
    switch (folder) {
    case ShellFolder::CommonAppData:
        path = platform::CommonAppDataFolder();
        break;
    case ShellFolder::Documents:
        path = platform::DocumentsFolder();
        break;
    }
    return !path.isEmpty();
}

QString GetModuleFolder()
{
    QString folder = platform::ProgramFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString GetModuleFilePath()
{
    return platform::ProgramFilePath();
}

QString GetPathsIniPath()
{
    return GetModuleFolder() + QStringLiteral("paths.ini");
}

QString GetDataFolder()
{
    // The lock is held while the folder is resolved, so two first callers cannot both do the work.
    // The mutex is not recursive: ResolveDataFolder must never reach GetDataFolder or a path built
    // on it, or the thread blocks itself.
    std::lock_guard<std::mutex> lock(DataFolderMutex());
    QString& cache = DataFolderCache();
    if (cache == kUnresolved)
        cache = ResolveDataFolder();
    return cache;
}

void ResetDataFolderForTests()
{
    std::lock_guard<std::mutex> lock(DataFolderMutex());
    DataFolderCache() = kUnresolved;
}

QString GetDbIniPath()
{
    return GetDataFolder() + QStringLiteral("/db.ini");
}

QString GetCfgIniPath()
{
    return GetDataFolder() + QStringLiteral("/cfg.ini");
}

QString GetDbFolder()
{
    return GetDataFolder() + QStringLiteral("/DB");
}

QString GetLngFolder()
{
    return GetModuleFolder() + QStringLiteral("lng");
}

QString GetHelpFolder()
{
    return GetModuleFolder() + QStringLiteral("help");
}

QString GetExeDataFolder()
{
    return GetModuleFolder() + QStringLiteral("data");
}

QString GetDefaultUserCfgPath()
{
    return GetExeDataFolder() + QStringLiteral("/defusercfg.ini");
}

QString GetLegacyFolder()
{
    QString common;
    // The fallback keeps an empty common folder from turning the result into "/WQT" at the root of
    // the file system.
    if (!GetShellFolderPath(ShellFolder::CommonAppData, common))
        return QStringLiteral(".");
    return common + QStringLiteral("/WQT");
}

QString GetLegacyDbIniPath()
{
    return GetLegacyFolder() + QStringLiteral("/db.ini");
}

QString GetDataManagerExePath()
{
#ifdef _WIN32
    return GetModuleFolder() + QStringLiteral("QOX.exe");
#else
    return GetModuleFolder() + QStringLiteral("QOX");
#endif
}

QString GetTempFolder()
{
    QString folder = platform::PrivateTempFolder();
    // An empty folder stays empty; adding the separator to it would name the root folder instead.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void GetIniSectionNames(const QString& file, QStringList& names)
{
    names.clear();
    for (const QString& name : platform::ProfileSectionNames(file)) {
        if (!name.isEmpty())
            names.append(name);
    }
}

void GetIniSectionKeys(const QString& section, const QString& file, QStringList& keys)
{
    keys = platform::ProfileSectionKeys(file, section);
}

void ReadIniString(const QString& section, const QString& key, const QString& file, QString& value)
{
    value = platform::ReadProfileString(file, section, key, QString(), 4096);
}

QString ReadIniString(const QString& section, const QString& key, const QString& file)
{
    QString value;
    ReadIniString(section, key, file, value);
    return value;
}

bool HasIniValue(const QString& section, const QString& key, const QString& file)
{
    return !ReadIniString(section, key, file).isEmpty();
}

bool ReadIniStringDefault(const QString& file, const QString& section, const QString& key,
                          const QString& def, QString& value)
{
    value = platform::ReadProfileString(file, section, key, def, 512);
    if (value.isEmpty()) {
        value = def;
        return false;
    }
    return true;
}

QString CreateGuidString()
{
    return platform::NewGuidText();
}
