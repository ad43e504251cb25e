/*
 * Runs the file helpers against real files in a temporary folder: existence checks, path
 * splitting, creating, copying, deleting, listing, reading and the folder picker hook. Tests set
 * up their input through the fixture's Write, call one helper and look at the disk or at the
 * output arguments. Output arguments often start with a stale value, so a helper that forgets to
 * set or clear them is caught. A few tests change process-wide state, such as the umask, the
 * current folder or the installed picker, and put it back themselves.
 */
#include "common/FileUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace {

// Gives each test its own temporary folder, which is deleted with its contents when the fixture is
// destroyed.
class FileUtilsTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    QString P(const char* rel) const { return tmp.path() + QLatin1Char('/') + QString::fromUtf8(rel); }

    void Write(const char* rel, const QByteArray& bytes) const
    {
        // Creates the parent folders, so tests can write "t/s1/s2/deeper.txt" directly.
        QDir().mkpath(QFileInfo(P(rel)).path());
        QFile f(P(rel));
        // Opened without the Text flag, so the bytes, including "\r\n", reach the disk unchanged.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QByteArray Read(const char* rel) const
    {
        QFile f(P(rel));
        // The marker keeps a file that cannot be opened apart from an empty one, which reads as an
        // empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static QStringList Sorted(QStringList list)
    {
        // Folder listings have no promised order. The sort is case-sensitive, so "B.WQD" comes
        // before "a.wqd" in expected lists.
        list.sort();
        return list;
    }

    QTemporaryDir tmp;
};

} // namespace

TEST_F(FileUtilsTest, ExistenceOfFilesFoldersAndPatterns)
{
    Write("a.txt", "x");
    QDir().mkpath(P("sub"));
    struct Case
    {
        const char* rel;
        bool fileExists;
        bool pathExists;
    };
    // FileExists takes wildcards, ignores case and counts files only: "*.TXT" finds a.txt, but
    // "su?" matches just the folder sub and is false. PathExists accepts folders but does not
    // expand wildcards.
    const std::vector<Case> cases = {
        {"a.txt", true, true},  {"sub", false, true},   {"missing", false, false},
        {"*.TXT", true, false}, {"su?", false, false}, {"*.none", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(FileExists(P(c.rel)), c.fileExists);
        EXPECT_EQ(PathExists(P(c.rel)), c.pathExists);
    }
    EXPECT_FALSE(FileExists(QString()));

    // Starts at 99 so that both the real length and the zero set on failure are visible as writes.
    std::uint64_t length = 99;
    EXPECT_TRUE(GetFileLength(P("a.txt"), length));
    EXPECT_EQ(length, 1u);
    EXPECT_FALSE(GetFileLength(P("missing"), length));
    EXPECT_EQ(length, 0u);

    FILETIME ft;
    ASSERT_TRUE(GetFileWriteTime(P("a.txt"), ft));
    // lastModified() is in local time, so the hour taken from the FILETIME has to be local as
    // well, not UTC.
    const QDateTime modified = QFileInfo(P("a.txt")).lastModified();
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(ft, st));
    EXPECT_EQ(st.wYear, modified.date().year());
    EXPECT_EQ(st.wDay, modified.date().day());
    EXPECT_EQ(st.wHour, modified.time().hour());
    EXPECT_EQ(st.wSecond, modified.time().second());
    EXPECT_FALSE(GetFileWriteTime(P("missing"), ft));

    int major = 7, minor = 7, build = 7;
    EXPECT_FALSE(GetFileVersion(P("a.txt"), major, minor, build));
}

TEST(FileUtils, SplitPathLikeTheCRuntime)
{
    struct Case
    {
        QString path;
        bool ok;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // The extension starts at the last dot of the last component, so "arc.tar.gz" splits into
    // "arc.tar" and ".gz", ".hidden" is all extension, and the dot in "a.b/c" belongs to the
    // folder. A name of 255 characters passes and 256 fails; a folder part of 257, both slashes
    // included, fails too.
    const std::vector<Case> cases = {
        {QStringLiteral("/a/b/c.txt"), true, "/a/b/", "c", ".txt"},
        {QStringLiteral("name"), true, "", "name", ""},
        {QStringLiteral("/a/b/.hidden"), true, "/a/b/", "", ".hidden"},
        {QStringLiteral("a.b/c"), true, "a.b/", "c", ""},
        {QStringLiteral("/x/arc.tar.gz"), true, "/x/", "arc.tar", ".gz"},
        {QStringLiteral("/a/"), true, "/a/", "", ""},
        {QStringLiteral("/d/") + QString(255, QLatin1Char('n')) + QStringLiteral(".e"), true, "/d/", nullptr, ".e"},
        {QStringLiteral("/d/") + QString(256, QLatin1Char('n')), false, "", "", ""},
        {QLatin1Char('/') + QString(255, QLatin1Char('d')) + QStringLiteral("/f"), false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.left(40).toStdString());
        QString drive = QStringLiteral("?"), dir, name, ext;
        ASSERT_EQ(SplitPath(c.path, drive, dir, name, ext), c.ok);
        // The output strings are not checked after a failed split.
        if (!c.ok)
            continue;
        EXPECT_TRUE(drive.isEmpty());
        EXPECT_EQ(dir, QString::fromUtf8(c.dir));
        if (c.name) {
            EXPECT_EQ(name, QString::fromUtf8(c.name));
        }
        EXPECT_EQ(ext, QString::fromUtf8(c.ext));
    }
    QString text;
    EXPECT_TRUE(GetFileNameFromPath(QStringLiteral("/a/b/c.txt"), text));
    EXPECT_EQ(text, QStringLiteral("c.txt"));
    EXPECT_TRUE(GetFolderFromPath(QStringLiteral("/a/b/c.txt"), text));
    EXPECT_EQ(text, QStringLiteral("/a/b/"));
    // A 300-character name fails the whole split, even though only the folder is wanted, and the
    // "/a/b/" left in text from the previous call is cleared.
    EXPECT_FALSE(GetFolderFromPath(QStringLiteral("/d/") + QString(300, QLatin1Char('n')), text));
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(FileUtilsTest, CreateDirectoryPathCreatesEveryMissingFolder)
{
    // Doubled and trailing slashes are tolerated.
    EXPECT_TRUE(CreateDirectoryPath(P("a//b/")));
    EXPECT_TRUE(QFileInfo(P("a/b")).isDir());
    EXPECT_TRUE(CreateDirectoryPath(P("a/b")));   // exists already
    // The root is refused although it exists, unlike the existing folder above.
    EXPECT_FALSE(CreateDirectoryPath(QStringLiteral("/")));
    // A regular file in the middle of the path cannot become a folder.
    Write("file", "x");
    EXPECT_FALSE(CreateDirectoryPath(P("file/c")));

    // A relative path grows below the current folder, not below the root.
    const QString cwd = QDir::currentPath();
    // The current folder belongs to the whole process, so it is restored before the results are
    // checked.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    const bool relative = CreateDirectoryPath(QStringLiteral("rel/x"));
    QDir::setCurrent(cwd);
    EXPECT_TRUE(relative);
    EXPECT_TRUE(QFileInfo(P("rel/x")).isDir());

    // Creates one level only, and unlike CreateDirectoryPath reports an existing folder as
    // failure.
    EXPECT_TRUE(CreateDirectoryForEveryone(P("single")));
    EXPECT_FALSE(CreateDirectoryForEveryone(P("single")));       // exists
    EXPECT_FALSE(CreateDirectoryForEveryone(P("nope/deeper")));  // parent missing
}

TEST_F(FileUtilsTest, CreatedEntriesAreNeverWorldWritable)
{
    // With the mask at zero, the modes requested by the helpers reach the disk unfiltered. A
    // common mask of 022 would turn 0777 into 0755 and hide a world-writable request. The old mask
    // is restored before the first ASSERT, which could return early.
    const mode_t old = ::umask(0);
    const bool dirOk = CreateDirectoryPath(P("open/inner"));
    const bool fileOk = CreateFileForEveryone(P("open/f.ini"));
    ::umask(old);
    ASSERT_TRUE(dirOk);
    ASSERT_TRUE(fileOk);
    // "open" is included because it was created only as a step on the way to "open/inner".
    for (const char* rel : {"open", "open/inner", "open/f.ini"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(P(rel)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << rel;
    }
}

TEST_F(FileUtilsTest, CreatingFilesKeepsOrResetsContent)
{
    Write("keep.ini", "content");
    EXPECT_TRUE(CreateFileForEveryone(P("keep.ini")));
    EXPECT_EQ(Read("keep.ini"), QByteArray("content"));

    EXPECT_TRUE(CreateFileForEveryone(P("new.ini")));
    EXPECT_EQ(Read("new.ini"), QByteArray());
    EXPECT_FALSE(CreateFileForEveryone(P("missing/x.ini")));

    // Unlike CreateFileForEveryone, this discards existing content and leaves only FF FE, the
    // UTF-16 little-endian byte order mark.
    EXPECT_TRUE(CreateUnicodeTextFile(P("keep.ini")));
    EXPECT_EQ(Read("keep.ini"), QByteArray("\xFF\xFE"));
    EXPECT_TRUE(CreateUnicodeTextFile(P("u.ini")));
    EXPECT_EQ(Read("u.ini"), QByteArray("\xFF\xFE"));
    EXPECT_FALSE(CreateUnicodeTextFile(P("missing/u.ini")));
}

TEST_F(FileUtilsTest, CopyReplacesTargetAndReportsFailures)
{
    // The length is passed explicitly because the data starts with a zero byte, which would end a
    // C string at once: 3 bytes plus 7 letters make 10.
    Write("src.bin", QByteArray("\x00\x01\x02payload", 10));
    // Longer than the source, so bytes left over from the old target would show up in the
    // comparison.
    Write("dst.bin", "old old old old old");
    EXPECT_TRUE(CopyFileForEveryone(P("src.bin"), P("dst.bin")));
    EXPECT_EQ(Read("dst.bin"), QByteArray("\x00\x01\x02payload", 10));
    EXPECT_TRUE(CopyFileForEveryone(P("src.bin"), P("fresh.bin")));
    EXPECT_EQ(Read("fresh.bin"), Read("src.bin"));

    // A source that cannot be read is a failure, and the old target stays as it was.
    EXPECT_FALSE(CopyFileForEveryone(P("nosuch.bin"), P("dst.bin")));
    EXPECT_EQ(Read("dst.bin"), QByteArray("\x00\x01\x02payload", 10));
    // Copying a file onto itself must not empty it.
    EXPECT_FALSE(CopyFileForEveryone(P("src.bin"), P("./src.bin")));
    // The target was spelled "./src.bin", so comparing the two path texts would not reveal that
    // they name the same file.
    EXPECT_EQ(Read("src.bin").size(), 10);
    EXPECT_FALSE(CopyFileForEveryone(P("src.bin"), P("missing/dst.bin")));
}

TEST_F(FileUtilsTest, DeleteFilesFoldersAndPatterns)
{
    Write("d/x.tmp", "1");
    Write("d/y.TMP", "1");
    Write("d/z.keep", "1");
    Write("d/sub/deep.txt", "1");
    Write("d/.hidden", "1");
    Write("outside/precious.txt", "1");
    // A link to a folder outside d, to show that deleting d's contents removes the link without
    // following it.
    ASSERT_TRUE(QFile::link(P("outside"), P("d/link")));

    // The pattern ignores case, so y.TMP goes as well as x.tmp.
    EXPECT_TRUE(DeleteFileOrFolder(P("d/*.tmp")));
    EXPECT_EQ(Sorted(QDir(P("d")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)),
              (QStringList{".hidden", "link", "sub", "z.keep"}));
    // A pattern without matches succeeds as long as its folder exists; a plain missing path or a
    // missing folder is a failure.
    EXPECT_TRUE(DeleteFileOrFolder(P("d/*.none")));
    EXPECT_FALSE(DeleteFileOrFolder(P("d/missing")));
    EXPECT_FALSE(DeleteFileOrFolder(P("nodir/*.*")));

    // Removes hidden files and nested folders too, but keeps d itself.
    EXPECT_TRUE(DeleteFolderContents(P("d")));
    EXPECT_TRUE(QFileInfo(P("d")).isDir());
    EXPECT_TRUE(QDir(P("d")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(Read("outside/precious.txt"), QByteArray("1"));
    EXPECT_FALSE(DeleteFolderContents(QString()));

    // Without a wildcard, a folder is deleted together with its contents.
    EXPECT_TRUE(DeleteFileOrFolder(P("outside")));
    EXPECT_FALSE(PathExists(P("outside")));
}

TEST_F(FileUtilsTest, ListingFoldersAndFiles)
{
    QDir().mkpath(P("empty"));
    QStringList names{QStringLiteral("stale")};
    EXPECT_TRUE(ListSubfolders(P("empty"), names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(ListSubfolders(P("missing"), names));
    EXPECT_FALSE(ListFiles(P("missing"), QStringLiteral("*.*"), names));
    // An empty folder listed with "*.*" is a success with no names, whereas "*.none" further down
    // fails with no names, so the return value and the list must be read separately.
    EXPECT_TRUE(ListFiles(P("empty"), QStringLiteral("*.*"), names));
    EXPECT_TRUE(names.isEmpty());

    Write("t/a.wqd", "");
    Write("t/B.WQD", "");
    Write("t/noext", "");
    Write("t/s1/in.txt", "");
    Write("t/s1/s2/deeper.txt", "");
    QDir().mkpath(P("t/.h"));

    EXPECT_TRUE(ListSubfolders(P("t"), names));
    EXPECT_EQ(Sorted(names), (QStringList{".h", "s1"}));
    EXPECT_TRUE(ListFiles(P("t"), QStringLiteral("*.wqd"), names));
    EXPECT_EQ(Sorted(names), (QStringList{"B.WQD", "a.wqd"}));
    // "*.*" also matches names without a dot, such as noext, and leaves out the folders.
    EXPECT_TRUE(ListFiles(P("t"), QStringLiteral("*.*"), names));
    EXPECT_EQ(Sorted(names), (QStringList{"B.WQD", "a.wqd", "noext"}));
    EXPECT_FALSE(ListFiles(P("t"), QStringLiteral("*.none"), names));
    EXPECT_TRUE(names.isEmpty());

    std::vector<FolderEntry> entries;
    // Walks the whole tree and returns full paths, with a folder listed before what it contains.
    EXPECT_TRUE(ListFolderEntries(entries, P("t/s1")));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, P("t/s1/in.txt"));
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[1].path, P("t/s1/s2"));
    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_EQ(entries[2].path, P("t/s1/s2/deeper.txt"));

    // Drives depend on the machine, so only one entry with a root is required.
    std::vector<DriveInfo> drives;
    EXPECT_TRUE(ListDrives(drives));
    EXPECT_TRUE(std::any_of(drives.begin(), drives.end(), [](const DriveInfo& d) { return !d.root.isEmpty(); }));
}

TEST_F(FileUtilsTest, ReadFileToMemoryHonoursTheLimit)
{
    Write("ten.bin", QByteArray("0123456789"));
    Write("empty.bin", QByteArray());
    struct Case
    {
        const char* rel;
        std::int64_t limit;
        bool ok;
        const char* errorStart;
    };
    // The limit is inclusive: ten bytes pass with 10 and fail with 9. An empty file is reported as
    // a read error, not as a block of length zero.
    const std::vector<Case> cases = {
        {"ten.bin", 10, true, ""},
        {"ten.bin", 9, false, "File "},
        {"missing.bin", 100, false, "Cant open file "},
        {"empty.bin", 100, false, "Err reading file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        QString error = QStringLiteral("stale");
        std::size_t length = 5;
        // Any non-null address will do; failing rows must replace it with nullptr, or the free at
        // the end of the loop would get a stack address.
        std::uint8_t* block = reinterpret_cast<std::uint8_t*>(&length);
        EXPECT_EQ(ReadFileToMemory(P(c.rel), error, c.limit, length, block), c.ok);
        if (c.ok) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block), int(length)), QByteArray("0123456789"));
        } else {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.errorStart))) << error.toStdString();
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(length, 0u);
        }
        // The caller owns the block and releases it with free; after a failure it is null and free
        // does nothing.
        std::free(block);
    }
    QString error;
    std::size_t length = 0;
    std::uint8_t* block = nullptr;
    ReadFileToMemory(P("ten.bin"), error, 9, length, block);
    // The message gives the limit first and the actual size second.
    EXPECT_EQ(error, QStringLiteral("File %1 too big (9, 10)").arg(P("ten.bin")));
}

TEST_F(FileUtilsTest, ReadTextFileStopsAfterTheLimit)
{
    Write("t.txt", "first\r\nsecond caf\xE9\nthird");
    struct Case
    {
        std::int64_t limit;
        const char* expected;
    };
    // Whole lines are read until their text exceeds the limit. "first" has five characters, so
    // limit 4 stops after it while 5 goes on to the second line; even 0 yields one line. Line ends
    // become "\n", also after the last line, and byte E9 is decoded as a Latin-1 style character,
    // which is C3 A9 in UTF-8.
    const std::vector<Case> cases = {
        {0, "first\n"},
        {4, "first\n"},
        {5, "first\nsecond caf\xC3\xA9\n"},
        {1000, "first\nsecond caf\xC3\xA9\nthird\n"},
    };
    for (const Case& c : cases) {
        // The leading ">" must survive, because the text is appended to the string.
        QString text = QStringLiteral(">");
        EXPECT_TRUE(ReadTextFile(P("t.txt"), text, c.limit));
        EXPECT_EQ(text, QStringLiteral(">") + QString::fromUtf8(c.expected)) << c.limit;
    }
    QString text;
    EXPECT_FALSE(ReadTextFile(P("missing.txt"), text, 100));
}

TEST_F(FileUtilsTest, BrowseForFolderAsksTheInstalledPicker)
{
    QString path = QStringLiteral("unchanged");
    // No picker has been set in this test yet, so there is no one to ask and the call fails.
    EXPECT_FALSE(BrowseForFolder(tmp.path(), nullptr, path));

    QString seenInitial;
    SetFolderPicker([&](const QString& initial, QObject*) {
        seenInitial = initial;
        return tmp.path();
    });
    EXPECT_TRUE(BrowseForFolder(QStringLiteral("/start"), nullptr, path));
    EXPECT_EQ(path, tmp.path());
    EXPECT_EQ(seenInitial, QStringLiteral("/start"));

    // An empty answer counts as no choice, and path keeps its old value.
    SetFolderPicker([](const QString&, QObject*) { return QString(); });
    path = QStringLiteral("unchanged");
    EXPECT_FALSE(BrowseForFolder(QString(), nullptr, path));
    EXPECT_EQ(path, QStringLiteral("unchanged"));
    // The picker stays installed between calls, so it is removed to keep later tests from finding
    // it.
    SetFolderPicker({});
}
