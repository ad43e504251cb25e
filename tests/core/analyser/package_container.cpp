/*
 * Checks the package format in both directions. BDL::Package writes a file that Read() turns into
 * JSON, and Pack() writes files that BDL::Package opens and unpacks. What comes out is compared
 * with the input as a map from item name to bytes, so a lost, extra or altered file shows up in
 * one comparison. The write order is Create, then the projects, then WriteIndex, because the index
 * lies behind the data blocks. Further tests cover the offset in the last eight bytes, the version
 * number, the size limit and writes that fail.
 */
#include "analyser/package/Package.h"

#include "common/FileUtils.h"
#include "common/Progress.h"

#include "PackageTool.h"
#include "ZR8TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <map>

using namespace packagetest;

namespace {

// A file that can't be opened gives "<missing>" instead of no bytes, so a missing file never
// compares equal to an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below folder by its item name ("\Data\x"), with its bytes.
std::map<QString, QByteArray> Files(const QString& folder)
{
    // Folders are left out of the map, so callers check an empty folder on its own. The path is
    // cut at the length of folder, which keeps the separator: "/t/q/Data/x" below "/t/q" gives
    // "/Data/x" and then "\Data\x". A folder passed with a trailing slash would lose that leading
    // separator.
    std::map<QString, QByteArray> files;
    std::vector<FolderEntry> entries;
    ListFolderEntries(entries, folder);
    for (const FolderEntry& e : entries)
        if (!e.isFolder)
            files[e.path.mid(folder.size()).replace(QLatin1Char('/'), QLatin1Char('\\'))] = ReadAll(e.path);
    return files;
}

// Bytes that compress, then some that do not.
QByteArray Content(int length, int seed)
{
    QByteArray bytes(length, '\0');
    // The sequence depends on the seed alone, so every run gets the same bytes. The arithmetic is
    // unsigned because it is meant to wrap around.
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        // For length 20000 the first 10000 bytes cycle through 'a' to 'g' and the rest are
        // pseudo-random. The top byte of x is used because the low bits of such a generator repeat
        // after few steps.
        bytes[i] = i < length / 2 ? char('a' + i % 7) : char(x >> 24);
    }
    return bytes;
}

// The test framework builds a new fixture for each test, so the tests never see each other's
// packages, and the folder goes away with the fixture.
class PackageContainer : public testing::Test
{
protected:
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PackageContainer, OurPackageIsReadByTheIndependentReader)
{
    // The source is a folder apart from dir, so the package being written can't turn up among the
    // files it packs.
    QTemporaryDir src;
    // The keys are item names as a package stores them. The set mixes a long file, an empty one, a
    // very short one, one inside a subfolder and names with angle brackets, which must come
    // through unescaped.
    const std::map<QString, QByteArray> files = {
        {"\\script", Content(20000, 1)}, {"\\info", QByteArray()}, {"\\a<b>.txt", "<x>"},
        {"\\Data\\Data_00001.bin", Content(3000, 2)}, {"\\tiny", "1234567"}};
    // Drops the leading backslash and turns the others around, so "\Data\Data_00001.bin" is
    // written as "Data/Data_00001.bin" below the source folder.
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(zr8test::WriteFile(src.path(), QString(name).mid(1).replace('\\', '/'), bytes));
    // An empty folder has no file that would imply it, so it survives only if the package stores
    // folders as items of their own.
    ASSERT_TRUE(zr8test::MakeFolder(src.path(), QStringLiteral("Ref")));

    const QString path = Path("out.qsi");
    {
        // The inner block destroys the writer before the file is read back, so nothing can remain
        // in its buffers.
        BDL::Package package;
        ASSERT_TRUE(package.Create(path));
        QString error;
        HeadlessInfoWnd progress;
        // The last two arguments bound the share of the progress bar this project may use.
        // Afterwards the value must lie from 10 up to, but not including, 30.
        ASSERT_TRUE(package.AddRouteProject(QStringLiteral("R<1>"), src.path(), &progress, error, 10, 30)) << error.toStdString();
        EXPECT_GE(progress.Percent(), 10.0);
        EXPECT_LT(progress.Percent(), 30.0);
        // One name, another kind: a second copy; the same kind again: refused.
        ASSERT_TRUE(package.AddProject(QStringLiteral("R<1>"), 3, src.path(), nullptr, error, 0, 100));
        EXPECT_FALSE(package.AddProject(QStringLiteral("R<1>"), 1, src.path(), nullptr, error, 0, 100));
        EXPECT_EQ(error, QStringLiteral("Project(1) with name R<1> exists already"));
        // A refused project must leave no trace in the index: after four further attempts and
        // checks, the reader below still finds just the two accepted projects.
        EXPECT_FALSE(package.AddProject(QStringLiteral("Gone"), 1, src.filePath("none"), nullptr, error, 0, 100));
        EXPECT_EQ(error, QStringLiteral("Err enumerating dir content %1").arg(src.filePath("none")));
        ASSERT_TRUE(package.WriteIndex());
    }

    const QJsonObject read = Read(path);
    ASSERT_FALSE(read.contains("error")) << read.value("error").toString().toStdString();
    EXPECT_EQ(read.value("ver").toInt(), 1);
    // The index starts right behind the last block, which starts at 0.
    EXPECT_EQ(read.value("index_offset").toInteger(), read.value("blocks_end").toInteger());
    const QJsonArray projects = read.value("projects").toArray();
    // The projects come in the order they were added. AddRouteProject takes no type and stores 1,
    // while the second call passed 3 itself.
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0].toObject().value("type").toInt(), 1);
    EXPECT_EQ(projects[1].toObject().value("type").toInt(), 3);
    // -1 means that no file item has been met yet. Only the first file of the first project sets
    // it, and its block must start at 0.
    qint64 firstPos = -1;
    for (const QJsonValue& p : projects) {
        EXPECT_EQ(p.toObject().value("name").toString(), QStringLiteral("R<1>"));
        std::map<QString, QByteArray> seen;
        QStringList order;
        for (const QJsonValue& v : p.toObject().value("items").toArray()) {
            const QJsonObject item = v.toObject();
            const QString name = item.value("name").toString();
            order << name;
            if (item.value("type").toInt() == 1) {
                // A folder has no block, so one check on the sum covers its size, packed size and
                // position.
                EXPECT_EQ(item.value("size").toInteger() + item.value("comp_size").toInteger() + item.value("pos").toInteger(), 0);
                continue;
            }
            if (firstPos < 0)
                firstPos = item.value("pos").toInteger();
            EXPECT_EQ(item.value("problems").toArray(), QJsonArray()) << name.toStdString();
            seen[name] = QByteArray::fromHex(item.value("hex").toString().toLatin1());
            // An empty file still owns a block, of 76 bytes, unlike a folder, which has none.
            if (item.value("size").toInt() == 0) {
                EXPECT_EQ(item.value("comp_size").toInt(), 76);
            }
        }
        EXPECT_EQ(seen, files);
        // Depth first: a folder comes right before what it holds.
        EXPECT_EQ(order.indexOf("\\Data") + 1, order.indexOf("\\Data\\Data_00001.bin")) << order.join(' ').toStdString();
        EXPECT_TRUE(order.contains("\\Ref"));
    }
    EXPECT_EQ(firstPos, 0);

    // And back here: both copies unpack to the same files.
    BDL::Package back;
    ASSERT_TRUE(back.Open(path));
    // Each copy gets its own target folder. With a shared one, files from the first copy could
    // hide what the second failed to unpack.
    for (int i = 0; i < 2; ++i) {
        QTemporaryDir out;
        QString error;
        ASSERT_TRUE(back.ExtractProject(back.Index().Projects.GetAt(i), out.path(), nullptr, error, 0, 100))
            << error.toStdString();
        EXPECT_EQ(Files(out.path()), files);
        EXPECT_TRUE(QFileInfo(out.filePath("Ref")).isDir());
    }
}

TEST_F(PackageContainer, IndependentPackageIsReadHere)
{
    // The opposite direction: the package is made by Pack(), so a mistake shared by this class's
    // writer and reader can't cancel itself out.
    const QByteArray big = Content(70000, 3);
    // Both projects have the same name and differ only in type, so they must stay two entries. One
    // folder item comes before a file inside it, and "\sub\none" stays empty.
    const QJsonObject layout{
        {"projects",
         QJsonArray{Project("Run<up>", 3,
                            QJsonArray{FileItem("\\empty", {}), FileItem("\\x<y>", "seven.."), DirItem("\\sub"),
                                       FileItem("\\sub\\big", big), DirItem("\\sub\\none")}),
                    Project("Run<up>", 1, QJsonArray{FileItem("\\script", "s")})}}};
    const QString path = Path("in.qsx");
    // Pack() answers with a text, and an empty one means the package was written.
    ASSERT_EQ(Pack(path, layout), QString());
    BDL::Package package;
    ASSERT_TRUE(package.Open(path));
    const BDL::ProjectList& index = package.Index();
    EXPECT_EQ(index.Ver, 1);
    ASSERT_EQ(index.Projects.GetCount(), 2);
    const BDL::Project* runup = index.Projects.GetAt(0);
    EXPECT_EQ(runup->Name, QStringLiteral("Run<up>"));
    EXPECT_EQ(runup->Type, 3);
    ASSERT_EQ(runup->Items.GetCount(), 5);
    EXPECT_EQ(runup->Items.GetAt(1)->Name, QStringLiteral("\\x<y>"));
    EXPECT_EQ(runup->Items.GetAt(0)->CompSize, 76);
    EXPECT_EQ(index.Projects.GetAt(1)->Type, 1);

    QTemporaryDir out;
    QString error;
    ASSERT_TRUE(package.ExtractProject(runup, out.path(), nullptr, error, 0, 100)) << error.toStdString();
    // The two folder items are absent here because Files() lists files only. The empty one is
    // checked separately below.
    const std::map<QString, QByteArray> expected = {{"\\empty", {}}, {"\\x<y>", "seven.."}, {"\\sub\\big", big}};
    EXPECT_EQ(Files(out.path()), expected);
    EXPECT_TRUE(QFileInfo(out.filePath("sub/none")).isDir());
}

TEST_F(PackageContainer, IndexTailsAndVersions)
{
    const QString good = Path("good.qsx");
    ASSERT_EQ(Pack(good, QJsonObject{{"projects", QJsonArray{Project("P", 1, QJsonArray{FileItem("\\f", "abc")})}}}),
              QString());
    const QByteArray all = ReadAll(good);
    // The last eight bytes of a package hold the index offset as a little-endian 64-bit number.
    // Only the copy changes: bytes shares its data with all until data() detaches it.
    auto withTail = [&](qint64 offset) {
        QByteArray bytes = all;
        qToLittleEndian<qint64>(offset, bytes.data() + bytes.size() - 8);
        return bytes;
    };
    // The true offset, read from the untouched package, is the base for the case that is off by
    // one.
    const qint64 indexAt = qFromLittleEndian<qint64>(all.constData() + all.size() - 8);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool opens;
        int projects;
    };
    // An offset is valid from 0 up to size - 8, where the tail begins. Eight zero bytes meet that
    // limit exactly, since 0 equals 8 - 8, and leave an index of no length with no projects. One
    // byte further, at size - 7, the index would have a negative length. An offset one byte early
    // still opens, but no project is read from it.
    const Case cases[] = {
        {"as written", all, true, 1},
        {"no bytes", {}, false, 0},
        {"seven bytes", QByteArray(7, '\0'), false, 0},
        {"eight zero bytes: no projects", QByteArray(8, '\0'), true, 0},
        {"negative offset", withTail(-1), false, 0},
        {"offset on the tail: empty index", withTail(all.size() - 8), true, 0},
        {"offset into the tail", withTail(all.size() - 7), false, 0},
        {"offset far past the end", withTail(qint64(1) << 40), false, 0},
        {"offset one early reads no index", withTail(indexAt - 1), true, 0},
    };
    for (const Case& c : cases) {
        const QString path = Path("case.qsx");
        // The previous case's file goes first, so a failed write can't leave old bytes to be
        // tested again.
        QFile::remove(path);
        zr8test::WriteFile(dir.path(), QStringLiteral("case.qsx"), c.bytes);
        BDL::Package package;
        EXPECT_EQ(package.Open(path), c.opens) << c.what;
        if (c.opens) {
            EXPECT_EQ(package.Index().Projects.GetCount(), c.projects) << c.what;
        }
    }

    // Versions 0 and 1 are accepted and 2 is refused, even though the package holds no projects
    // that could be misread.
    const struct
    {
        int ver;
        bool opens;
    } versions[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& v : versions) {
        const QString path = Path("ver.qsx");
        ASSERT_EQ(Pack(path, QJsonObject{{"ver", v.ver}, {"projects", QJsonArray{}}}), QString());
        BDL::Package package;
        EXPECT_EQ(package.Open(path), v.opens) << "Ver " << v.ver;
    }
}

TEST_F(PackageContainer, SizeLimitHoldsOnBothSides)
{
    constexpr int64_t kLimit = 1000;
    struct Case
    {
        int size;
        bool fits;
    };
    // The limit itself is still allowed: 1000 bytes pass and 1001 fail, both when packing and when
    // unpacking.
    for (const Case c : {Case{1000, true}, Case{1001, false}}) {
        QTemporaryDir src;
        ASSERT_TRUE(zr8test::WriteFile(src.path(), QStringLiteral("f"), Content(c.size, c.size)));
        BDL::Package writer;
        writer.SetMaxFileSize(kLimit);
        ASSERT_TRUE(writer.Create(Path("limit.qsi")));
        QString error;
        // AddProject returns a pointer, and null stands for failure.
        EXPECT_EQ(writer.AddProject(QStringLiteral("P"), 1, src.path(), nullptr, error, 0, 100) != nullptr, c.fits)
            << c.size;
        if (!c.fits) {
            EXPECT_EQ(error, QStringLiteral("Can't add file %1").arg(src.filePath("f")));
        }

        // Unpacking a package that holds such a file, under the same limit.
        const QString path = Path("limit.qsx");
        ASSERT_EQ(Pack(path, QJsonObject{{"projects", QJsonArray{Project("P", 1, QJsonArray{FileItem("\\f", Content(c.size, 0))})}}}),
                  QString());
        BDL::Package reader;
        // The limit belongs to each Package object and isn't taken from the file, so the reader
        // has to be given it as well.
        reader.SetMaxFileSize(kLimit);
        ASSERT_TRUE(reader.Open(path));
        QTemporaryDir out;
        EXPECT_EQ(reader.ExtractProject(reader.Index().Projects.GetAt(0), out.path(), nullptr, error, 0, 100), c.fits)
            << c.size;
        if (!c.fits) {
            // The message ends with a space after the size, and the comparison is exact. No file
            // may exist afterwards, so the size is refused before the target is created.
            EXPECT_EQ(error, QStringLiteral("Err allocating mem '%1' %2 ").arg(out.filePath("f")).arg(c.size));
            EXPECT_FALSE(QFileInfo::exists(out.filePath("f")));
        }
    }
    EXPECT_EQ(BDL::Package().MaxFileSize(), 500000000);
}

TEST_F(PackageContainer, FailedWritesAreFailures)
{
    // A device that takes no byte; it must survive the test (CI runs as root).
    const QString full = QStringLiteral("/dev/full");
    ASSERT_TRUE(QFileInfo(full).exists());
    QTemporaryDir src;
    ASSERT_TRUE(zr8test::WriteFile(src.path(), QStringLiteral("f"), "data"));
    {
        BDL::Package package;
        // Opening the device succeeds and only writing to it fails, so the failure has to surface
        // in AddFile and WriteIndex.
        ASSERT_TRUE(package.Create(full));
        BDL::Project project;
        EXPECT_FALSE(package.AddFile(&project, src.filePath("f"), QStringLiteral("\\f")));
        // A file whose block could not be written must not be listed, or the index would point at
        // data that isn't there.
        EXPECT_EQ(project.Items.GetCount(), 0);
        EXPECT_FALSE(package.WriteIndex());
    }
    // Without a successful Create, the calls must return false rather than write through a file
    // that was never opened.
    BDL::Package unopened;
    BDL::Project project;
    EXPECT_FALSE(unopened.AddFile(&project, src.filePath("f"), QStringLiteral("\\f")));
    EXPECT_FALSE(unopened.WriteIndex());
    EXPECT_FALSE(unopened.Create(dir.filePath("no/such/folder/p.qsi")));
    EXPECT_FALSE(unopened.LastError().isEmpty());
    EXPECT_TRUE(QFileInfo(full).exists());
}
