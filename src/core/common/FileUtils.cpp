/*
 * Answers questions about files, splits paths, and creates, copies, deletes, lists and reads files
 * and folders for the rest of the program. Deleting, listing and the existence test share
 * SplitPattern and MatchEntries, which give masks their Windows meaning on top of Qt's folder
 * listing. The creating functions build on one another, from a single folder or empty file up to
 * whole paths and copies. Failures come back as false, and ReadFileToMemory adds an error text.
 * The one piece of shared state is the folder picker, which has to be set before BrowseForFolder
 * can succeed.
 */
#include "common/FileUtils.h"

#include "platform/CodePage.h"
#include "platform/FileCreate.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace {

// Limit for the directory, name and extension that SplitPath returns, counted in QString units.
// The directory is measured as a whole, not folder by folder.
constexpr int kMaxPathPart = 255;

bool HasWildcard(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

// Gives -1 when there is no separator, which callers rely on: adding 1 then makes the file name
// start at 0. Outside Windows a backslash is an ordinary character of a name.
int LastSeparator(const QString& path)
{
#ifdef _WIN32
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
#else
    return path.lastIndexOf(QLatin1Char('/'));
#endif
}

// Windows treats "*.*" as every name, with or without a point.
QString QtMask(const QString& mask)
{
    return mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
}

// Entries of a folder matching a Windows mask, case-insensitive, hidden ones
// included, in file-system order.
QFileInfoList MatchEntries(const QString& folder, const QString& mask, QDir::Filters kinds)
{
    // Leaving out "." and ".." matters to the callers that delete or descend: with them a "*" mask
    // would reach the folder itself and its parent.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    return dir.entryInfoList(QStringList{QtMask(mask)},
                             kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Unsorted);
}

void SplitPattern(const QString& path, QString& folder, QString& mask)
{
    // "/a/b*.txt" gives "/a" and "b*.txt". "/x" keeps "/" as its folder, and a bare "x" gives an
    // empty folder, which MatchEntries takes as the current one.
    const int sep = LastSeparator(path);
    folder = sep < 0 ? QString() : path.left(sep == 0 ? 1 : sep);
    mask = path.mid(sep + 1);
}

bool RemoveEntry(const QFileInfo& info)
{
    // A link to a folder is removed as a link; going into it would delete the contents of a folder
    // that lies elsewhere.
    if (info.isDir() && !info.isSymLink())
        return QDir(info.filePath()).removeRecursively();
    return QFile::remove(info.filePath());
}

std::mutex& PickerMutex()
{
    static std::mutex m;
    return m;
}

FolderPicker& Picker()
{
    static FolderPicker picker;
    return picker;
}

} // namespace

bool IsRemovableDevice(const QByteArray& device)
{
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).fileName();
    if (name.isEmpty())
        return false;
    // The class entry is a link, and resolving it leads to the real device folder, where a
    // partition lies inside its disc: for /dev/sdb1 the path ends in sdb/sdb1, so the loop next
    // looks in sdb.
    const QString sysPath = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sysPath.isEmpty())
        return false;
    // A partition has no flag of its own: its disc's is one folder up.
    for (const QString& dir : {sysPath, QFileInfo(sysPath).path()}) {
        QFile flag(dir + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString folder;
    QString mask;
    SplitPattern(path, folder, mask);
    // Wildcards count only in the last part of the path. The first match in file-system order
    // decides, so a folder found first gives false.
    if (HasWildcard(mask)) {
        const QFileInfoList matches = MatchEntries(folder, mask, QDir::AllEntries);
        return !matches.isEmpty() && !matches.first().isDir();
    }
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool PathExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool GetFileLength(const QString& path, std::uint64_t& length)
{
    length = 0;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    // A folder is a success with length 0, so true alone does not prove that path names a file.
    if (!info.isDir())
        length = std::uint64_t(info.size());
    return true;
}

bool GetFileWriteTime(const QString& path, FILETIME& writeTime)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    // The fields are filled with local time, not UTC, so compare the result only with times made
    // the same way.
    const QDateTime local = info.lastModified().toLocalTime();
    SYSTEMTIME st;
    st.wYear = std::uint16_t(local.date().year());
    st.wMonth = std::uint16_t(local.date().month());
    st.wDay = std::uint16_t(local.date().day());
    st.wHour = std::uint16_t(local.time().hour());
    st.wMinute = std::uint16_t(local.time().minute());
    st.wSecond = std::uint16_t(local.time().second());
    st.wMilliseconds = std::uint16_t(local.time().msec());
    return SystemTimeToFileTime(st, writeTime);
}

bool GetFileVersion(const QString& path, int& major, int& minor, int& build)
{
    // Only the running executable has a version here. Canonical paths let a link to it match too,
    // and a missing path resolves to an empty text, which cannot equal self.
    const QString self = QFileInfo(platform::ProgramFilePath()).canonicalFilePath();
    if (self.isEmpty() || QFileInfo(path).canonicalFilePath() != self)
        return false;
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    // Missing parts stay 0 and parts after the third are ignored: "2.7" gives 2, 7, 0. A part that
    // is not a number fails before the outputs are touched.
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
    }
    major = numbers[0];
    minor = numbers[1];
    build = numbers[2];
    return true;
}

bool SplitPath(const QString& path, QString& drive, QString& directory, QString& name,
               QString& extension)
{
    QString rest = path;
    QString d;
#ifdef _WIN32
    if (rest.size() >= 2 && rest[1] == QLatin1Char(':')) {
        d = rest.left(2);
        rest = rest.mid(2);
    }
#endif
    // The separator stays with the directory and the point with the extension, so the pieces
    // joined give the path again. "/data/log.tar.gz" splits into "/data/", "log.tar" and ".gz";
    // ".profile" has an empty name and is all extension.
    const int sep = LastSeparator(rest);
    const QString dir = rest.left(sep + 1);
    const QString file = rest.mid(sep + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? file : file.left(dot);
    const QString ext = dot < 0 ? QString() : file.mid(dot);
    // Checked before the outputs are assigned, so a false leaves them as the caller had them.
    if (dir.size() > kMaxPathPart || base.size() > kMaxPathPart || ext.size() > kMaxPathPart)
        return false;
    drive = d;
    directory = dir;
    name = base;
    extension = ext;
    return true;
}

bool GetFileNameFromPath(const QString& path, QString& fileName)
{
    QString drive, dir, name, ext;
    if (!SplitPath(path, drive, dir, name, ext))
        return false;
    fileName = name + ext;
    return true;
}

bool GetFolderFromPath(const QString& path, QString& folder)
{
    // Emptied first, so folder is empty after a failure, whereas GetFileNameFromPath leaves its
    // output alone. A folder found keeps its trailing separator.
    folder.clear();
    QString drive, dir, name, ext;
    if (!SplitPath(path, drive, dir, name, ext))
        return false;
    folder = drive + dir;
    return true;
}

bool CreateDirectoryForEveryone(const QString& path)
{
    // An existing path counts as a failure here, which is why CreateDirectoryPath skips the parts
    // that exist before calling. The parent must exist as well, since this makes one level only.
    if (path.isEmpty() || PathExists(path))
        return false;
    const QFileInfo info(path);
    if (!info.dir().exists())
        return false;
    return platform::CreateFolderPath(path) && QFileInfo(path).isDir();
}

bool CreateFileForEveryone(const QString& path)
{
    // An existing file is a success and keeps its contents; callers that want it empty truncate it
    // themselves.
    if (FileExists(path))
        return true;
    if (path.isEmpty())
        return false;
    return platform::CreateFileIfMissing(path) && FileExists(path);
}

bool CreateUnicodeTextFile(const QString& path)
{
    if (!CreateFileForEveryone(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The two bytes FF FE are the byte order mark of little-endian UTF-16. The flush brings a
    // write error out here instead of at the unseen close.
    const char bom[2] = {char(0xFF), char(0xFE)};
    return file.write(bom, 2) == 2 && file.flush();
}

bool CreateDirectoryPath(const QString& path)
{
    QString p = path;
    // Ending the path with exactly one separator makes SplitPath put all of it into directory:
    // "a/b" becomes "a/b/", with nothing left for name. An empty path or "/" ends up with an empty
    // directory below and fails.
    while (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    p += QLatin1Char('/');
    // Noted now because the leading separators are stripped below, after which "/srv/db" and
    // "srv/db" look alike.
    const bool absolute = p.startsWith(QLatin1Char('/'));

    QString drive, directory, name, ext;
    if (!SplitPath(p, drive, directory, name, ext))
        return false;
    while (directory.contains(QLatin1String("//")))
        directory.replace(QLatin1String("//"), QLatin1String("/"));
    while (directory.startsWith(QLatin1Char('/')))
        directory.remove(0, 1);
    while (directory.endsWith(QLatin1Char('/')))
        directory.chop(1);
    if (directory.isEmpty())
        return false;

    // A relative path grows from its first name, not from the root.
    QString current = drive;
    bool first = true;
    for (const QString& part : directory.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // "/srv/db" grows as "/srv" then "/srv/db", while "srv/db" grows as "srv" then "srv/db".
        // Folders made before a failing part are left in place.
        if (!first || absolute || !drive.isEmpty())
            current += QLatin1Char('/');
        current += part;
        first = false;
        if (PathExists(current))
            continue;
        if (!CreateDirectoryForEveryone(current) || !PathExists(current))
            return false;
    }
    return true;
}

bool CopyFileForEveryone(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    // Both files must exist for the comparison, because a missing file has an empty canonical
    // path. Comparing resolved paths also catches a target that is a link to the source.
    if (sourceInfo.exists() && targetInfo.exists()
        && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return false; // writing the target would empty the source
    if (!CreateFileForEveryone(target))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // A short write counts as a failure, for instance on a full disc.
        if (out.write(buffer, n) != n)
            return false;
    }
    return out.flush();
}

bool DeleteFileOrFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString folder;
    QString mask;
    SplitPattern(path, folder, mask);
    if (HasWildcard(mask)) {
        // A missing folder fails, but an existing one where nothing matches the mask is a success,
        // so emptying an empty folder gives true.
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            return false;
        bool ok = true;
        // RemoveEntry stands left of the && so that it runs for the remaining entries even after
        // one has failed.
        for (const QFileInfo& entry : MatchEntries(folder, mask, QDir::AllEntries))
            ok = RemoveEntry(entry) && ok;
        return ok;
    }
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone counts as missing; the second test
    // lets it be deleted all the same.
    if (!info.exists() && !info.isSymLink())
        return false;
    return RemoveEntry(info);
}

bool DeleteFolderContents(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QString pattern = folder;
    // Without the separator the mask would join the folder's name: "/tmp/x" would become
    // "/tmp/x*.*" and match the siblings of the folder instead of its contents.
    if (!pattern.endsWith(QLatin1Char('/')))
        pattern += QLatin1Char('/');
    return DeleteFileOrFolder(pattern + QStringLiteral("*.*"));
}

bool ListDrives(std::vector<DriveInfo>& drives)
{
    // Volumes are appended and drives is not cleared, so pass an empty vector for a fresh list.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        DriveInfo info;
        info.root = volume.rootPath();
        info.label = volume.name();
        info.removable = IsRemovableDevice(volume.device());
        drives.push_back(info);
    }
    return true;
}

bool ListSubfolders(const QString& folder, QStringList& names)
{
    names.clear();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return false;
    for (const QFileInfo& entry : MatchEntries(folder, QStringLiteral("*"), QDir::Dirs))
        names.append(entry.fileName());
    return true;
}

bool ListFiles(const QString& folder, const QString& mask, QStringList& names)
{
    names.clear();
    if (!QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).isDir())
        return false;
    const QFileInfoList matches = MatchEntries(folder, mask, QDir::AllEntries);
    for (const QFileInfo& entry : matches) {
        if (!entry.isDir())
            names.append(entry.fileName());
    }
    // "*" and "*.*" also match the folder's own "." entry.
    const QString m = QtMask(mask);
    // The result tells whether the mask matched, not whether names has entries. "*.log" without a
    // match gives false, a mask that matches only subfolders gives true with no names, and an
    // empty folder gives true for "*".
    return !matches.isEmpty() || m == QLatin1String("*");
}

bool ListFolderEntries(std::vector<FolderEntry>& entries, const QString& folder)
{
    QStringList files;
    // The results of the two listings are not used: an unreadable or missing folder just adds
    // nothing. Entries are appended depth first, the files of a folder before its subfolders, and
    // a subfolder before its own contents.
    ListFiles(folder, QStringLiteral("*.*"), files);
    for (const QString& name : files)
        entries.push_back({folder + QLatin1Char('/') + name, false});
    QStringList subfolders;
    ListSubfolders(folder, subfolders);
    for (const QString& name : subfolders) {
        const QString sub = folder + QLatin1Char('/') + name;
        entries.push_back({sub, true});
        // A linked folder is listed but not entered, since a link to a folder above would make the
        // recursion endless.
        if (!QFileInfo(sub).isSymLink())
            ListFolderEntries(entries, sub);
    }
    return true;
}

void SetFolderPicker(FolderPicker picker)
{
    std::lock_guard<std::mutex> lock(PickerMutex());
    Picker() = std::move(picker);
}

bool BrowseForFolder(const QString& initialFolder, QObject* owner, QString& path)
{
    // The picker is copied under the lock and called outside it, so a dialog that stays open does
    // not block SetFolderPicker, and the picker may even call that itself.
    FolderPicker picker;
    {
        std::lock_guard<std::mutex> lock(PickerMutex());
        picker = Picker();
    }
    if (!picker)
        return false;
    const QString chosen = picker(initialFolder, owner);
    // An empty choice or one that is not a folder leaves path unchanged.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return false;
    path = chosen;
    return true;
}

bool ReadTextFile(const QString& path, QString& text, std::int64_t charLimit)
{
    if (!FileExists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::int64_t read = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // The line feed has to go first, since in a CR LF ending the carriage return comes before
        // it.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString wide = platform::MultiByteToWide(line, platform::CP_ACP);
        text += wide;
        // Lines are appended to what text already holds, and the last one gets a line feed even if
        // the file has none.
        text += QLatin1Char('\n');
        // The limit is tested after a whole line and line feeds are not counted. With charLimit 10
        // and lines of 6 characters, reading stops after the second line at 12, with 14 characters
        // added.
        read += wide.size();
        if (read > charLimit)
            break;
    }
    return true;
}

bool ReadFileToMemory(const QString& path, QString& error, std::int64_t byteLimit,
                      std::size_t& length, std::uint8_t*& block)
{
    error.clear();
    length = 0;
    block = nullptr;
    const QByteArray native = QFile::encodeName(path);
    std::FILE* f = std::fopen(native.constData(), "rb");
    if (!f) {
        error = QStringLiteral("Cant open file %1 - %2").arg(path).arg(errno);
        return false;
    }
    struct stat st {};
    // The type is checked on the open handle because a folder can be opened for reading on some
    // systems, and its size says nothing about readable bytes.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved at once, because fclose may change errno.
        const int err = errno;
        std::fclose(f);
        error = QStringLiteral("Cant get file size %1 %2").arg(path).arg(err);
        return false;
    }
    const std::int64_t size = st.st_size;
    // A file of exactly byteLimit bytes is still accepted.
    if (size > byteLimit) {
        std::fclose(f);
        error = QStringLiteral("File %1 too big (%2, %3)").arg(path).arg(byteLimit).arg(size);
        return false;
    }
    // For an empty file nothing is allocated, and the null data takes the error branch below with
    // error number 0.
    std::uint8_t* data = size > 0 ? static_cast<std::uint8_t*>(std::malloc(std::size_t(size))) : nullptr;
    errno = 0;
    const std::size_t got = data ? std::fread(data, 1, std::size_t(size), f) : 0;
    const int err = errno;
    std::fclose(f);
    if (!data || got != std::size_t(size)) {
        std::free(data);
        error = QStringLiteral("Err reading file %1 - %2").arg(path).arg(err);
        return false;
    }
    length = std::size_t(size);
    // The block now belongs to the caller, who must release it with std::free because it came from
    // malloc. On the failure paths block stays null and length 0.
    block = data;
    return true;
}
