/*
 * Puts the sample database, db.ini and the bearing library in place by copying shipped backups; an
 * existing target is left as it is. The three restore functions share a pattern: succeed early
 * when the target exists, return false when the backup is missing, else hand both paths to
 * CopyOwnerFile. That helper fills a sibling file and renames it at the end, so the target's name
 * appears only on a finished copy.
 */
#include "app/SampleDatabase.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "model/BearingLibrary.h"
#include "platform/FileCreate.h"

#include <QDir>
#include <QFile>

namespace {

// Copies to a sibling first and renames, so an interrupted start never leaves
// a cut database that later starts would take for the sample. A copy that
// fails leaves nothing and gives its reason, naming the file.
bool CopyOwnerFile(const QString& source, const QString& target, QString* error)
{
    // For db.ini the copy grows as db.ini.part in the same folder, so the final rename stays
    // within one folder.
    const QString temp = target + QStringLiteral(".part");
    const auto fail = [&](const QString& why) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Cannot copy %1 to %2: %3")
                         .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target), why);
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    // Drops a part left by an interrupted run, so the copy starts from a newly made file.
    QFile::remove(temp);
    if (!platform::CreateFileIfMissing(temp))
        return fail(QStringLiteral("the file cannot be made"));
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(out.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return fail(in.errorString());
        if (n == 0)
            break;
        // A short write counts as a failure too, not only a negative result.
        if (out.write(buffer, n) != n)
            return fail(out.errorString());
    }
    // Buffered bytes may reach the disk only here or in close(), so a full disk can show up this
    // late; both are checked before the rename.
    if (!out.flush())
        return fail(out.errorString());
    out.close();
    if (out.error() != QFileDevice::NoError)
        return fail(out.errorString());
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename does not overwrite: if the target has appeared meanwhile, it stays and this
    // copy is dropped.
    if (!QFile::rename(temp, target))
        return fail(QStringLiteral("the copy cannot take the file's name"));
    return true;
}

} // namespace

bool EnsureOwnerFolder(const QString& path)
{
    if (PathExists(path))
        return true;
    if (!CreateDirectoryPath(path))
        return false;
    // Reached only for a folder made just now; one that existed keeps its permissions.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool RestoreDbIniFromBackup(QString* error)
{
    EnsureOwnerFolder(GetDataFolder());
    const QString ini = GetDbIniPath();
    if (FileExists(ini))
        return true;
    const QString backup = GetExeDataFolder() + QStringLiteral("/dbIniBckp.ini");
    if (!FileExists(backup))
        return false;
    return CopyOwnerFile(backup, ini, error);
}

bool RestoreSampleDatabase(std::uint64_t& size, QString* error)
{
    size = 0;
    const QString path = GetDbFolder() + QStringLiteral("/PVX_2014.wqd");
    if (FileExists(path)) {
        GetFileLength(path, size);
        // The result is ignored on purpose of the return value: true speaks for the database
        // alone, while error may still carry the reason db.ini could not be copied.
        RestoreDbIniFromBackup(error);
        return true;
    }
    const QString backup = GetExeDataFolder() + QStringLiteral("/demoDbBckp.wqd");
    if (!FileExists(backup))
        return false;
    if (!EnsureOwnerFolder(GetDataFolder()) || !EnsureOwnerFolder(GetDbFolder())) {
        if (error)
            *error = QStringLiteral("Cannot make the folder %1").arg(QDir::toNativeSeparators(GetDbFolder()));
        return false;
    }
    if (!CopyOwnerFile(backup, path, error))
        return false;
    GetFileLength(path, size);
    RestoreDbIniFromBackup(error);
    return true;
}

bool RestoreBearingLibraryFromBackup(QString* error)
{
    const QString library = GetBearingLibraryPath();
    if (FileExists(library))
        return true;
    const QString backup = GetExeDataFolder() + QStringLiteral("/UserBearings.lbr");
    // Both cases return false without touching error.
    if (!FileExists(backup) || !EnsureOwnerFolder(GetDataFolder()))
        return false;
    return CopyOwnerFile(backup, library, error);
}
