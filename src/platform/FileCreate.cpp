/*
 * Creates folders and empty files through POSIX calls and takes write permission for others off
 * what it has just made. Something that exists already counts as success only if it is of the
 * right kind, and its mode is left alone.
 */
#include "platform/FileCreate.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Strips write permission for "others" in case the umask allowed it.
void DropWorldWrite(const QByteArray& path)
{
    struct stat st {};
    // The mode also holds the file type, which the mask 07777 cuts off: 0100666 becomes 0664.
    if (::stat(path.constData(), &st) == 0 && (st.st_mode & S_IWOTH))
        ::chmod(path.constData(), st.st_mode & ~S_IWOTH & 07777);
}

} // namespace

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
    // Create one level at a time so each new folder gets 0777 & ~umask, minus world write.
    const QStringList parts = clean.split(QLatin1Char('/'));
    QString current;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            current += QLatin1Char('/');
        current += parts[i];
        // An absolute path splits with an empty first part: "/a/b" skips the first round, then
        // makes "/a" and "/a/b".
        if (current.isEmpty() || current == QLatin1String("/"))
            continue;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0777) == 0) {
            DropWorldWrite(native);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    // EEXIST is accepted above for a plain file too, so the final check decides.
    return QFileInfo(clean).isDir();
}

bool CreateFileIfMissing(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes test and creation one step, so an existing file is never opened.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        DropWorldWrite(native);
        return true;
    }
    if (errno == EEXIST)
        return QFileInfo(path).isFile();
    return false;
}

} // namespace platform
