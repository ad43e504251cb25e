#include "app/SampleDatabase.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "model/BearingLibrary.h"

#include <QFile>

namespace {

// Copies to a sibling first and renames, so an interrupted start never leaves
// a cut database that later starts would take for the sample.
bool CopyOwnerFile(const QString& source, const QString& target)
{
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    if (!CopyFileForEveryone(source, temp))
        return false;
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace

bool EnsureOwnerFolder(const QString& path)
{
    if (PathExists(path))
        return true;
    if (!CreateDirectoryPath(path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool RestoreDbIniFromBackup()
{
    EnsureOwnerFolder(GetDataFolder());
    const QString ini = GetDbIniPath();
    if (FileExists(ini))
        return true;
    const QString backup = GetExeDataFolder() + QStringLiteral("/dbIniBckp.ini");
    if (!FileExists(backup))
        return false;
    return CopyOwnerFile(backup, ini);
}

bool RestoreSampleDatabase(std::uint64_t& size)
{
    size = 0;
    const QString path = GetDbFolder() + QStringLiteral("/PVX_2014.wqd");
    if (FileExists(path)) {
        GetFileLength(path, size);
        RestoreDbIniFromBackup();
        return true;
    }
    const QString backup = GetExeDataFolder() + QStringLiteral("/demoDbBckp.wqd");
    if (!FileExists(backup))
        return false;
    if (!EnsureOwnerFolder(GetDataFolder()) || !EnsureOwnerFolder(GetDbFolder()))
        return false;
    if (!CopyOwnerFile(backup, path))
        return false;
    GetFileLength(path, size);
    RestoreDbIniFromBackup();
    return true;
}

bool RestoreBearingLibraryFromBackup()
{
    const QString library = GetBearingLibraryPath();
    if (FileExists(library))
        return true;
    const QString backup = GetExeDataFolder() + QStringLiteral("/UserBearings.lbr");
    if (!FileExists(backup) || !EnsureOwnerFolder(GetDataFolder()))
        return false;
    return CopyOwnerFile(backup, library);
}
