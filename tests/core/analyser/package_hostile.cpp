/*
 * Feeds ExtractProject one malformed item at a time from a table and checks that it fails at the
 * expected step. Every round builds a new target folder and a new outside folder, plants a link if
 * the case has one, packs the item, then opens and unpacks the package. The start of the error
 * text identifies the step that refused the item. Afterwards the outside folder, the target's
 * parent and the target itself are listed to show that nothing was added.
 */
#include "analyser/package/Package.h"

#include "PackageTool.h"
#include "ZR8TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace packagetest;

// Packages made to escape their folder, to allocate without bound or to pass
// off a damaged block: each fails its project with the message of its step,
// and nothing appears outside the folder it was unpacked into.
TEST(PackageHostile, RefusedAndNothingWrittenOutside)
{
    const QByteArray data(1000, 'z');
    // Starts from a well-formed item of 1000 bytes and replaces only the given fields, so each
    // case has one thing wrong. insert() overwrites a key that is already there.
    auto file = [&](const QString& name, QJsonObject overrides = {}) {
        QJsonObject item = FileItem(name, data);
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            item.insert(it.key(), it.value());
        return item;
    };
    struct Case
    {
        const char* what;
        QJsonObject item;
        const char* link; // a link planted in the target first: "name" to the outside file
        // Only the beginning of the message, because the rest may hold a temporary path that
        // differs on every run.
        const char* message;
    };
    // Bad names fail when the file or folder is created, bad positions and packed sizes when the
    // block is read, bad sizes when memory is allocated, and inconsistent streams when they are
    // decompressed. The stream holds 1000 bytes, so 1010 claims ten too many and 900 a hundred too
    // few. The large values are written as doubles, which JSON numbers hold exactly. 4294967296 is
    // 2^32, which would turn into 0 if cut to 32 bits.
    const Case cases[] = {
        {"climbs out", file("\\..\\x"), nullptr, "Err creating file"},
        {"climbs out later", file("\\a\\..\\..\\x"), nullptr, "Err creating file"},
        {"climbs out as a folder", DirItem("\\..\\d"), nullptr, "Err creating directory"},
        {"drive", file("C:\\x"), nullptr, "Err creating file"},
        {"drive after the separator", file("\\c:x"), nullptr, "Err creating file"},
        {"absolute (network)", file("\\\\host\\share\\x"), nullptr, "Err creating file"},
        {"absolute (slashes)", file("//x"), nullptr, "Err creating file"},
        {"NUL", file(QStringLiteral("\\a") + QChar(0) + QStringLiteral("b")), nullptr, "Err creating file"},
        {"empty part", file("\\a\\\\b"), nullptr, "Err creating file"},
        {"no name", file("\\"), nullptr, "Err creating file"},
        {"link to a folder on the way", file("\\sub\\x"), "sub", "Err creating file"},
        {"link as the file", file("\\f"), "f", "Err creating file"},
        {"link as a folder item", DirItem("\\sub"), "sub", "Err creating directory"},
        {"block past the index", file("\\x", {{"comp_size", 5000}}), nullptr, "Err reading file"},
        {"negative position", file("\\x", {{"pos", -1}}), nullptr, "Err reading file"},
        {"block of 4 GiB", file("\\x", {{"comp_size", 4294967296.0}}), nullptr, "Err reading file"},
        {"size of 2^40", file("\\x", {{"size", 1099511627776.0}, {"header", 0}}), nullptr, "Err allocating mem"},
        {"negative size", file("\\x", {{"size", -1}}), nullptr, "Err allocating mem"},
        {"cut stream", file("\\x", {{"cut", 4}}), nullptr, "Err decompress file"},
        {"size past the stream", file("\\x", {{"size", 1010}, {"header", 1010}}), nullptr, "Err decompress file"},
        {"header short of the size", file("\\x", {{"size", 1010}}), nullptr, "Err decompress file"},
        {"header below the stream", file("\\x", {{"size", 900}, {"header", 900}}), nullptr, "Err decompress file"},
        {"no-data header", file("\\x", {{"header", 4294967295.0}}), nullptr, "Err decompress file"},
        {"block shorter than its header", file("\\x", {{"comp_size", 60}}), nullptr, "Err decompress file"},
        {"unknown item type", QJsonObject{{"name", "\\x"}, {"type", 7}}, nullptr, "Unknown item type ? 7"},
    };
    for (const Case& c : cases) {
        // The target lies one level inside base, so an item that climbs out by one step would land
        // in base, where the listing below finds it.
        QTemporaryDir base, outside;
        const QString target = base.filePath(QStringLiteral("target"));
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(zr8test::WriteFile(outside.path(), QStringLiteral("f"), "keep"));
        if (c.link) {
            const QString name = QString::fromLatin1(c.link);
            // The link named "f" points at the outside file and any other at the outside folder.
            // It has to exist before unpacking, so that the item name runs into it.
            ASSERT_TRUE(QFile::link(name == QLatin1String("f") ? outside.filePath("f") : outside.path(),
                                    target + QLatin1Char('/') + name));
        }
        const QString path = base.filePath(QStringLiteral("p.qsx"));
        ASSERT_EQ(Pack(path, QJsonObject{{"projects", QJsonArray{Project("P", 1, QJsonArray{c.item})}}}), QString())
            << c.what;
        BDL::Package package;
        // Opening must succeed, since the index itself is readable. The bad item is refused only
        // when its project is unpacked.
        ASSERT_TRUE(package.Open(path)) << c.what;
        ASSERT_EQ(package.Index().Projects.GetCount(), 1) << c.what;
        QString error;
        EXPECT_FALSE(package.ExtractProject(package.Index().Projects.GetAt(0), target, nullptr, error, 0, 100))
            << c.what;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.message))) << c.what << ": " << error.toStdString();

        EXPECT_EQ(zr8test::Entries(outside.path()), QStringList{"f"}) << c.what;
        // The listing alone would miss a write through the planted link, which keeps the file's
        // name and changes its content, so the bytes are compared too.
        QFile kept(outside.filePath("f"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("keep")) << c.what;
        // The parent may hold only the package and the target folder.
        EXPECT_EQ(zr8test::Entries(base.path()), (QStringList{"p.qsx", "target"})) << c.what;
        // Nothing but the planted link, and no file half-written.
        EXPECT_EQ(zr8test::Entries(target), c.link ? QStringList{QString::fromLatin1(c.link)} : QStringList{})
            << c.what;
    }
}
