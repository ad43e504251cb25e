/*
 * Creates folders and files with exact modes by setting the mode again after creation, because the
 * umask filters what mkdir and open are given. Preparing a settings file builds on the other
 * steps: first the folders, then the file, then its mode. Failures come back as false, and folders
 * made before a failure stay.
 */
#include "platform/FileCreate.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool CreateFolderPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    QFileInfo info(clean);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    // One level at a time; the mode is set after the mkdir, since the umask may
    // have taken owner bits or left others' bits.
    const QStringList parts = clean.split(QLatin1Char('/'));
    // For "/a/b" the parts are "", "a" and "b", so current runs through "", "/a" and "/a/b"; the
    // empty start is skipped.
    QString current;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            current += QLatin1Char('/');
        current += parts[i];
        if (current.isEmpty() || current == QLatin1String("/"))
            continue;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), kOwnerFolderMode) == 0) {
            if (::chmod(native.constData(), kOwnerFolderMode) != 0)
                return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    // EEXIST in the loop also covers a plain file in the way, so the end result is tested here.
    return QFileInfo(clean).isDir();
}

bool CreateFileIfMissing(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the existence test and the creation one step, so the fchmod below only touches
    // a file made by this call.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerFileMode);
    if (fd >= 0) {
        const bool ok = ::fchmod(fd, kOwnerFileMode) == 0;
        ::close(fd);
        return ok;
    }
    if (errno == EEXIST)
        return QFileInfo(path).isFile();
    return false;
}

bool SetProgramFileMode(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0)
        return false;
    // lstat describes a link itself, so a link matches neither this test nor the next and ends in
    // the false below.
    if (S_ISREG(st.st_mode))
        return ::chmod(native.constData(), kProgramFileMode) == 0;
    if (S_ISDIR(st.st_mode))
        return ::chmod(native.constData(), kProgramFolderMode) == 0;
    return false;
}

bool PrepareOwnerSettingsFile(const QString& organization, const QString& application)
{
    // The temporary QSettings only supplies the file name and is gone before the file is made.
    const QString path = QSettings(organization, application).fileName();
    if (path.isEmpty() || !CreateFolderPath(QFileInfo(path).path()) || !CreateFileIfMissing(path))
        return false;
    return ::chmod(QFile::encodeName(path).constData(), kOwnerFileMode) == 0;
}

} // namespace platform
