/*
 * Checks how DB_SQLite saves, finds, lists, deletes and retypes images, using a fresh database
 * file in a temporary directory for each test. The tests act through db and look at Tbl_Images
 * through raw, a second SQLite connection to the same file, so what was stored is not judged only
 * by the code that stored it. Expected pictures are not kept anywhere: Picture(seed) is computed
 * again and compared by SamePixels. Each test ends by checking that sink is empty, so a lookup
 * that merely finds nothing must return false without reporting a text.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/Image.h"

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

class Images : public ::testing::Test
{
protected:
    // raw is opened last because CreateAndOpen first has to create the file and its tables. A
    // failed ASSERT here makes googletest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        sqlite3_open16(path.utf16(), &raw);
    }
    void TearDown() override
    {
        // list owns its images, so a test that reads images into a vector of its own moves the
        // pointers here to have them deleted.
        for (tImage* image : list)
            delete image;
        sqlite3_close(raw);
        db->Close();
    }

    // Runs a query on the second connection and returns the first column of its first row. The
    // result is -12345 when the statement does not compile or yields no row, so a broken query
    // cannot pass for a count of 0 or a comparison result of 0 or 1.
    long long RawInt(const QString& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        long long value = -12345;
        if (sqlite3_prepare16_v2(raw, sql.utf16(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        // Reached on failure too: sqlite3_finalize accepts the null pointer left behind by a
        // failed prepare.
        sqlite3_finalize(stmt);
        return value;
    }
    bool RawExec(const QString& sql) const
    {
        return sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // A small picture with a colour per pixel, partly transparent.
    static QImage Picture(int seed)
    {
        // The seed changes red and blue, so pictures of different seeds differ. For seed 3 the
        // pixel at x = 2, y = 1 has red 63, green 50 and blue 21. Red reaches 180 + seed at x = 6,
        // so it fits a byte for the seeds used here, up to 50. Column 0 has alpha 128, which shows
        // whether transparency survives the round trip.
        QImage picture(7, 5, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 30 + seed, y * 50, seed * 7 % 256, x == 0 ? 128 : 255));
        }
        return picture;
    }
    static bool SamePixels(const QImage& a, const QImage& b)
    {
        // QImage's operator== is false for images of different formats, and a decoded picture need
        // not come back as ARGB32. Converting both sides leaves size and pixels to decide.
        return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
    }

    // Saves a new image and returns its id.
    int Save(const QString& name, int type, int subType, int seed)
    {
        // A negative ID makes SaveImage insert a row and write the new id back into the record,
        // which is what gets returned. The save is checked with EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        tImage image;
        image.ID = -3; // the picture library's ids of unsaved images
        image.Name = name;
        image.Type = type;
        image.SubType = subType;
        image.Note = QStringLiteral("note of ") + name;
        image.Picture = std::make_unique<QImage>(Picture(seed));
        EXPECT_TRUE(db->SaveImage(image));
        return image.ID;
    }

    QTemporaryDir dir;
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    sqlite3* raw = nullptr;
    // Owning pointers, deleted in TearDown.
    std::vector<tImage*> list;
};

TEST_F(Images, SavedAsPngFoundAndReadBackPixelEqual)
{
    // If this name were pasted into the SQL text, its quote would end the literal early. It must
    // come back unchanged from the save, the read and the finders.
    const QString name = QStringLiteral("O'Brien's pump\"; DROP TABLE Tbl_Images;--");
    tImage image;
    image.Name = name;
    image.Type = 2;
    image.Note = QStringLiteral("left 'side'");
    // The size in the record plays no part in what is stored: after the read below, DataSize is
    // the length of the stored bytes, not -1.
    image.DataSize = -1;
    image.Picture = std::make_unique<QImage>(Picture(3));
    ASSERT_TRUE(db->SaveImage(image));
    ASSERT_GT(image.ID, 0);
    EXPECT_EQ(RawInt(QStringLiteral("SELECT MAX(ID) FROM Tbl_Images")), image.ID);
    // The comparison is done in SQL so that RawInt can return it as 1 or 0. hex() writes capital
    // letters, so the literal must use them too.
    EXPECT_EQ(RawInt(QStringLiteral("SELECT hex(substr(ImgData, 1, 4)) = '89504E47' FROM Tbl_Images")), 1);
    const long long stored = RawInt(QStringLiteral("SELECT length(ImgData) FROM Tbl_Images"));

    tImage read;
    ASSERT_TRUE(db->ReadImage(image.ID, read));
    EXPECT_EQ(read.ID, image.ID);
    EXPECT_EQ(read.Name, name);
    EXPECT_EQ(read.Type, 2);
    EXPECT_EQ(read.SubType, 0);
    EXPECT_EQ(read.Note, image.Note);
    EXPECT_EQ(read.DataSize, stored);
    ASSERT_TRUE(read.Picture);
    EXPECT_TRUE(SamePixels(*read.Picture, Picture(3)));

    int id = 0;
    ASSERT_TRUE(db->FindImageIdByName(name, id));
    EXPECT_EQ(id, image.ID);
    // Reset, so that the second finder has to write the id itself.
    id = 0;
    ASSERT_TRUE(db->FindImageId(name, id));
    EXPECT_EQ(id, image.ID);
    // The search takes name, type and size from the record, so it needs read, whose DataSize is
    // the stored length; image still holds -1.
    ASSERT_TRUE(db->FindImageByNameAndSize(read, id));
    EXPECT_EQ(id, image.ID);

    QImage* loaded = nullptr;
    ASSERT_TRUE(db->LoadImageByName(name, loaded));
    // LoadImageByName hands over a new QImage through the pointer, and the caller has to delete
    // it.
    std::unique_ptr<QImage> owned(loaded);
    ASSERT_TRUE(owned);
    EXPECT_TRUE(SamePixels(*owned, Picture(3)));

    // A second save updates the same row.
    image.Name = QStringLiteral("renamed");
    // image.ID is now positive, which turns the save into an update: the row count stays 1 and the
    // id stays valid.
    image.Picture = std::make_unique<QImage>(Picture(9));
    ASSERT_TRUE(db->SaveImage(image));
    EXPECT_EQ(RawInt(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images")), 1);
    tImage again;
    ASSERT_TRUE(db->ReadImage(image.ID, again));
    EXPECT_EQ(again.Name, QStringLiteral("renamed"));
    EXPECT_TRUE(SamePixels(*again.Picture, Picture(9)));
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

TEST_F(Images, FindersByNameTypeSubTypeAndSize)
{
    const int iconA = Save(QStringLiteral("icon"), 1, 3, 1);
    const int iconB = Save(QStringLiteral("icon"), 1, 3, 2);
    const int photo = Save(QStringLiteral("photo"), 2, 0, 3);
    // The first table below relies on this order when it expects iconA for the shared name.
    ASSERT_LT(iconA, iconB);

    struct NameCase
    {
        QString name;
        bool found;
        int id;
    };
    // Names match exactly, including case. A finder that fails leaves the caller's 77 in place.
    const std::vector<NameCase> names = {
        {QStringLiteral("icon"), true, iconA}, // the smaller of two ids
        {QStringLiteral("photo"), true, photo},
        {QStringLiteral("none"), false, 77}, // id untouched
        {QStringLiteral("ICON"), false, 77},
    };
    for (const NameCase& c : names) {
        int id = 77;
        EXPECT_EQ(db->FindImageIdByName(c.name, id), c.found) << c.name.toStdString();
        EXPECT_EQ(id, c.id) << c.name.toStdString();
    }

    struct SubTypeCase
    {
        int type, subType;
        bool found;
        int id;
    };
    // Type and subtype must both match. Type 1 exists only with subtype 3, and subtype 3 only with
    // type 1, so 1/0 and 3/3 find nothing.
    const std::vector<SubTypeCase> subTypes = {{1, 3, true, iconA}, {2, 0, true, photo}, {1, 0, false, 77}, {3, 3, false, 77}};
    for (const SubTypeCase& c : subTypes) {
        int id = 77;
        EXPECT_EQ(db->FindImageIdOfSubType(c.type, c.subType, id), c.found) << c.type << "/" << c.subType;
        EXPECT_EQ(id, c.id) << c.type << "/" << c.subType;
    }

    tImage probe;
    ASSERT_TRUE(db->ReadImage(photo, probe));
    struct SizeCase
    {
        int type, dataSize;
        bool found;
        int id;
    };
    // Unlike the two finders above, this one overwrites the id with -1 when nothing matches.
    const std::vector<SizeCase> sizes = {
        {2, probe.DataSize, true, photo},
        {1, probe.DataSize, false, -1},     // other type
        {2, probe.DataSize + 1, false, -1}, // other size
        {2, -1, false, -1},                 // a new library picture
    };
    for (const SizeCase& c : sizes) {
        tImage image;
        image.Name = QStringLiteral("photo");
        image.Type = c.type;
        image.DataSize = c.dataSize;
        int id = 77;
        EXPECT_EQ(db->FindImageByNameAndSize(image, id), c.found) << c.type << "/" << c.dataSize;
        EXPECT_EQ(id, c.id) << c.type << "/" << c.dataSize;
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

TEST_F(Images, ListsAreAppendedInNameOrderAndSkipImagesWithoutData)
{
    // ReadImages appends, so this image must still be at index 0 after the real read.
    tImage* existing = new tImage;
    list.push_back(existing);
    EXPECT_FALSE(db->ReadImages(list)); // empty table
    EXPECT_EQ(list.size(), 1u);

    Save(QStringLiteral("b"), 2, 0, 1);
    Save(QStringLiteral("c"), 1, 0, 2);
    Save(QStringLiteral("a"), 2, 0, 3);
    tImage empty;
    // Sorts before "a", so it would show up as list[1] if images without data were not skipped.
    empty.Name = QStringLiteral("0 without picture");
    empty.Type = 2;
    ASSERT_TRUE(db->SaveImage(empty));
    EXPECT_EQ(RawInt(QStringLiteral("SELECT ImgData IS NULL FROM Tbl_Images WHERE ID = %1").arg(empty.ID)), 1);

    ASSERT_TRUE(db->ReadImages(list));
    // One existing image plus three with data. They were saved as b, c, a, so the expected order
    // can only come from the names, not from the ids.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], existing);
    EXPECT_EQ(list[1]->Name, QStringLiteral("a"));
    EXPECT_EQ(list[2]->Name, QStringLiteral("b"));
    EXPECT_EQ(list[3]->Name, QStringLiteral("c"));
    EXPECT_TRUE(SamePixels(*list[1]->Picture, Picture(3)));

    std::vector<tImage*> ofType;
    ASSERT_TRUE(db->ReadImagesOfType(ofType, 2));
    ASSERT_EQ(ofType.size(), 2u);
    EXPECT_EQ(ofType[0]->Name, QStringLiteral("a"));
    EXPECT_EQ(ofType[1]->Name, QStringLiteral("b"));
    // The second read allocated its own objects; list takes them over for TearDown.
    list.insert(list.end(), ofType.begin(), ofType.end());
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

TEST_F(Images, ReadsWithoutDataOrWithAPictureAlreadyThere)
{
    // No bytes: the image stays as it was.
    tImage unchanged;
    unchanged.Name = QStringLiteral("before");
    EXPECT_FALSE(db->ReadImage(1, unchanged)); // empty table
    const int first = Save(QStringLiteral("first"), 1, 0, 1);
    // A NULL column and a blob of length zero must be treated alike.
    for (const QString& data : {QStringLiteral("NULL"), QStringLiteral("x''")}) {
        ASSERT_TRUE(RawExec(QStringLiteral("INSERT INTO Tbl_Images(Name, Type, SubType, ImgData) VALUES('e', 1, 0, %1)")
                                .arg(data)));
        const int id = static_cast<int>(RawInt(QStringLiteral("SELECT MAX(ID) FROM Tbl_Images")));
        EXPECT_FALSE(db->ReadImage(id, unchanged));
        EXPECT_EQ(unchanged.Name, QStringLiteral("before"));
        QImage* picture = nullptr;
        EXPECT_FALSE(db->ReadImageData(id, picture));
        EXPECT_EQ(picture, nullptr);
    }

    // A picture already held is kept.
    tImage holding;
    holding.Picture = std::make_unique<QImage>(Picture(50));
    QImage* kept = holding.Picture.get();
    ASSERT_TRUE(db->ReadImage(first, holding));
    EXPECT_EQ(holding.Name, QStringLiteral("first"));
    EXPECT_EQ(holding.Picture.get(), kept);
    EXPECT_TRUE(SamePixels(*kept, Picture(50)));
    // A pointer that is already set counts as success here and is left alone. ReadFirstImageOfType
    // answers false in the same situation.
    QImage* output = kept;
    EXPECT_TRUE(db->ReadImageData(first, output));
    EXPECT_EQ(output, kept);

    // Bytes that are no picture: the read succeeds, the picture stays null.
    ASSERT_TRUE(RawExec(QStringLiteral("INSERT INTO Tbl_Images(Name, Type, SubType, ImgData) VALUES('junk', 5, 0, x'0102')")));
    const int junk = static_cast<int>(RawInt(QStringLiteral("SELECT MAX(ID) FROM Tbl_Images")));
    tImage bad;
    // ReadImage succeeds because the row has bytes, and reports their count of 2 even though they
    // do not decode. The functions that deliver only a picture return false for the same row.
    EXPECT_TRUE(db->ReadImage(junk, bad));
    EXPECT_EQ(bad.DataSize, 2);
    EXPECT_FALSE(bad.Picture);
    QImage* undecoded = nullptr;
    EXPECT_FALSE(db->ReadImageData(junk, undecoded)) << "a picture that does not decode is no success";
    EXPECT_EQ(undecoded, nullptr);
    EXPECT_FALSE(db->LoadImageByName(QStringLiteral("junk"), undecoded));
    QImage* none = nullptr;
    EXPECT_FALSE(db->ReadFirstImageOfType(5, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

TEST_F(Images, FirstOfTypeDeleteAndRetype)
{
    const int a = Save(QStringLiteral("z"), 1, 1, 1);
    Save(QStringLiteral("a"), 1, 2, 2);
    Save(QStringLiteral("c"), 2, 0, 3);

    QImage preset = Picture(0);
    QImage* output = &preset;
    // The output pointer must be null on entry; otherwise the call returns false and keeps the
    // caller's picture.
    EXPECT_FALSE(db->ReadFirstImageOfType(1, output));
    EXPECT_EQ(output, &preset);
    output = nullptr;
    ASSERT_TRUE(db->ReadFirstImageOfType(1, output)); // the smallest id, not the first name
    std::unique_ptr<QImage> first(output);
    EXPECT_TRUE(SamePixels(*first, Picture(1)));
    output = nullptr;
    EXPECT_FALSE(db->ReadFirstImageOfType(4, output));
    EXPECT_EQ(output, nullptr);

    // Removes "z", leaving "a" with type 1/2 and "c" with type 2/0. Retyping turns both into 1/0,
    // hence the count of 2, and deleting type 1 then empties the table.
    ASSERT_TRUE(db->DeleteImage(a));
    EXPECT_EQ(RawInt(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images WHERE ID = %1").arg(a)), 0);
    ASSERT_TRUE(db->RetypeAllImages());
    EXPECT_EQ(RawInt(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images WHERE Type = 1 AND SubType = 0")), 2);
    ASSERT_TRUE(db->DeleteImagesOfType(1));
    EXPECT_EQ(RawInt(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images")), 0);
    EXPECT_TRUE(db->RetypeAllImages()); // also on an empty table
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

} // namespace
