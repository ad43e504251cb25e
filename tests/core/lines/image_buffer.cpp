/*
 * Stores encoded pictures in a temporary SQLite database and checks how an image buffer lists,
 * steps through, decodes and draws them. The fixture saves two image cells, and each test then
 * builds a buffer over the cells it names, so records must be stored before the buffer is made.
 * From the buffer the path goes through the current group to its providers and their records,
 * where the bytes stay undecoded until a picture is asked for or a canvas draws it. The drawing
 * tests compare single pixels to check the fit, the centring and the colour key.
 */
#include "support/DbTestSupport.h"

#include "lines/ImageBuffer.h"
#include "db/DbSqlite.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/ImageCanvas.h"
#include "model/Branch.h"
#include "model/DataCellRecord.h"
#include "model/dbinterface/BinRecord.h"
#include "model/dbinterface/GraphParams.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Writes the picture into memory through Qt's image writer, so the database receives the bytes of
// a real file in the given format, not raw pixels.
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, format);
    writer.write(image);
    return bytes;
}

// A tall 10 x 40 picture: the left half opaque magenta, the right half green.
QImage TallKeyed()
{
    // RGB32 has no usable alpha channel, so when the left half shows the background later, that
    // comes from its colour and not from stored transparency.
    QImage image(10, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, x < 5 ? qRgb(255, 0, 255) : qRgb(0, 160, 0));
    return image;
}

// Two image cells in a real database: the first with a PNG, a JPEG and
// garbage bytes, the second without pictures.
class ImageBuffer : public testing::Test
{
protected:
    // The steps build on each other: the database must be open before the root is saved, the root
    // must be there before cells are added under it, and a cell needs its ID before records can be
    // stored for it.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, tmp.path() + QStringLiteral("/Plant.wqd")));
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(db->SaveTreeItem(root));
        // Sets the root by hand unless the tree already holds this very object after the save.
        if (db->TreeRoot.Get() != root)
            db->TreeRoot.Reset(root);
        pictures = dbtest::AddSavedCell<CDataCellImg>(db.get(), root, QStringLiteral("Photos"));
        empty = dbtest::AddSavedCell<CDataCellImg>(db.get(), root, QStringLiteral("None"));
        QImage square(8, 8, QImage::Format_RGB32);
        square.fill(qRgb(20, 40, 200));
        Store(Encode(TallKeyed(), "png"), 1000.0);
        Store(Encode(square, "jpg"), 2000.0);
        // These bytes have no image format, yet they are stored like the others and count as a
        // third provider. The failure shows up at decoding.
        Store(QByteArray("not a picture at all"), 3000.0);
    }
    // Saves the bytes as one more record of the first cell. The record just points at the caller's
    // bytes, so they must outlive the call. A temporary argument does, as it lives to the end of
    // the calling statement.
    void Store(const QByteArray& bytes, double time)
    {
        BinRecord record;
        record.DateTime = TimeValueToTimestamp(time);
        record.Data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
        record.DataLength = int(bytes.size());
        record.XmlInfo = QStringLiteral("<info/>");
        ASSERT_TRUE(db->SaveBinRecordFwd(pictures->ID, 0, record));
    }
    // Refills the fixture's one parameter object, clearing it first so that a second buffer in the
    // same test starts with its own cells. Cells are passed on by ID, so they must have been
    // saved.
    std::unique_ptr<CBuffer_Image> MakeBuffer(std::vector<CDataCell*> cells)
    {
        params.Cells.Clear();
        for (CDataCell* cell : cells)
            params.Cells.AddNew()->DataCellId = cell->ID;
        return std::make_unique<CBuffer_Image>(&params, db.get());
    }

    // Members are destroyed in reverse order, so the database goes before the sink it was given
    // and before the folder that holds its file.
    QTemporaryDir tmp;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CDataCellImg* pictures = nullptr;
    CDataCellImg* empty = nullptr;
    GraphParams params;
};

TEST_F(ImageBuffer, CellWithoutPicturesShowsNothing)
{
    auto buffer = MakeBuffer({empty});
    // A cell without pictures still gets its group, which is merely empty. A buffer without cells,
    // further down, has no group at all and gives null for both the group and the cell.
    ASSERT_EQ(buffer->GetGroupCount(), 1);
    EXPECT_EQ(buffer->GetCurrentGroup()->GetProviderCount(), 0);
    EXPECT_FALSE(buffer->HasStoredImages());
    std::vector<IDataProvider*> shown;
    EXPECT_FALSE(buffer->GetShownProviders(shown));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(buffer->NextImage());
    EXPECT_EQ(buffer->GetCurrentGroup()->GetCurrentIndex(), 0);
    EXPECT_TRUE(buffer->GetTitleText().isEmpty());
    EXPECT_EQ(buffer->GetCurrentCell(), empty);

    auto none = MakeBuffer({});
    EXPECT_EQ(none->GetCurrentGroup(), nullptr);
    EXPECT_EQ(none->GetCurrentCell(), nullptr);
    EXPECT_FALSE(none->NextImage());
    EXPECT_FALSE(none->GetShownProviders(shown));
}

TEST_F(ImageBuffer, SteppingClampsAtBothEnds)
{
    auto buffer = MakeBuffer({pictures, empty});
    EXPECT_TRUE(buffer->HasStoredImages());
    EXPECT_TRUE(buffer->ContainsCell(empty));
    CImgProviderGroup* group = buffer->GetCurrentGroup();
    // All three records belong to the first cell. The second cell is part of the buffer but adds
    // nothing to this group.
    ASSERT_EQ(group->GetProviderCount(), 3);
    EXPECT_EQ(group->GetProvider(0)->GetRecord()->m_time, 1000.0);
    EXPECT_EQ(buffer->GetTitleText(), pictures->GetPath(true));
    // A step against either end leaves the index where it is and still returns true: the second
    // step to index 2 and the last step to 0 move nothing. False is what the empty cell gave.
    const struct
    {
        bool next;
        int index;
    } steps[] = {{false, 0}, {true, 1}, {true, 2}, {true, 2}, {false, 1}, {false, 0}, {false, 0}};
    for (const auto& step : steps) {
        EXPECT_TRUE(step.next ? buffer->NextImage() : buffer->PreviousImage());
        EXPECT_EQ(group->GetCurrentIndex(), step.index);
    }
    // After the walk the index is back at 0, so the list holds that one provider and not the whole
    // group.
    std::vector<IDataProvider*> shown;
    ASSERT_TRUE(buffer->GetShownProviders(shown));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], group->GetProvider(0));
    EXPECT_EQ(shown[0]->GetKind(), kLineKindImage);
}

TEST_F(ImageBuffer, PicturesAreDecodedOnlyWhenDrawn)
{
    auto buffer = MakeBuffer({pictures});
    CImgProviderGroup* group = buffer->GetCurrentGroup();
    // Building the buffer has decoded nothing yet, which is the state the checks after the frame
    // are measured against.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(group->GetProvider(i)->GetRecord()->HasPicture()) << i;

    CGraphImage canvas(nullptr);
    canvas.Resize(201, 101);
    // The JPEG is listed ahead of the PNG on purpose: the order of this list, not the order in the
    // group, decides which picture the frame decodes.
    canvas.m_images = {group->GetProvider(1), group->GetProvider(0)};
    canvas.m_imageSource = buffer.get();
    ASSERT_TRUE(canvas.RenderFrame());
    // Only the first listed picture (the JPEG) was decoded.
    EXPECT_TRUE(group->GetProvider(1)->GetRecord()->HasPicture());
    EXPECT_EQ(group->GetProvider(1)->GetRecord()->GetPictureSize(), QSize(8, 8));
    EXPECT_FALSE(group->GetProvider(0)->GetRecord()->HasPicture());
    EXPECT_FALSE(group->GetProvider(2)->GetRecord()->HasPicture());

    // Garbage bytes give no picture, and a frame of it fails.
    EXPECT_EQ(group->GetProvider(2)->GetImage(), nullptr);
    EXPECT_FALSE(group->GetProvider(2)->GetRecord()->HasPicture());
    // With the undecodable record as the sole picture there is nothing to fall back on, so the
    // frame reports failure.
    canvas.m_images = {group->GetProvider(2)};
    EXPECT_FALSE(canvas.RenderFrame());
}

TEST_F(ImageBuffer, TallPictureIsFittedCentredAndKeyed)
{
    auto buffer = MakeBuffer({pictures});
    // Asking for the image decodes it, so the record can be drawn without a canvas.
    CImgRec* record = buffer->GetCurrentGroup()->GetProvider(0)->GetImage();
    ASSERT_NE(record, nullptr);
    // Box 200 x 100 from (0, 0): the 10 x 40 picture becomes 25 x 100 at
    // x = 100 - 12 = 88.
    QImage target(201, 101, QImage::Format_ARGB32);
    // White occurs in neither half of the picture, so a white pixel afterwards means that nothing
    // was painted there.
    target.fill(qRgb(255, 255, 255));
    {
        QPainter dc(&target);
        ASSERT_TRUE(record->Draw(&dc, PixelRect{0, 0, 200, 100}));
        // An empty box or a missing painter is refused, and the target keeps what the first call
        // drew.
        EXPECT_FALSE(record->Draw(&dc, PixelRect{0, 0, 0, 100}));
        EXPECT_FALSE(record->Draw(nullptr, PixelRect{0, 0, 200, 100}));
    }
    struct Probe
    {
        int x, y;
        QRgb colour;
    };
    // The height limits the scale: 100 / 40 = 2.5 against 200 / 10 = 20. The picture then covers
    // about x = 88 to 112 with the colour change near 100, so 92 and 108 lie well inside their
    // halves while 87 and 114 lie just outside.
    const Probe probes[] = {
        {87, 50, qRgb(255, 255, 255)}, // left of the picture
        {92, 50, qRgb(255, 255, 255)}, // magenta half: the background shows
        {92, 1, qRgb(255, 255, 255)},
        {108, 50, qRgb(0, 160, 0)},   // green half, full height
        {108, 1, qRgb(0, 160, 0)},
        {108, 98, qRgb(0, 160, 0)},
        {114, 50, qRgb(255, 255, 255)}, // right of the picture
    };
    for (const Probe& p : probes)
        EXPECT_EQ(target.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // On the canvas the keyed half shows the canvas background.
    CGraphImage canvas(nullptr);
    canvas.Resize(301, 151);
    canvas.m_images = {buffer->GetCurrentGroup()->GetProvider(0)};
    canvas.m_imageSource = buffer.get();
    ASSERT_TRUE(canvas.RenderFrame());
    ASSERT_TRUE(canvas.RedrawData());
    const QImage data = canvas.GetDataLayer();
    const QRgb background = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)).rgba();
    // The picture is centred near x = 150 and about 37 pixels wide at this height, so five pixels
    // to either side fall in the magenta and the green half.
    EXPECT_EQ(data.pixel(145, 75), background);
    EXPECT_EQ(data.pixel(155, 75), qRgb(0, 160, 0));
    // The rendered layer is written to disk just when this variable names a folder. A plain run
    // leaves no file behind.
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        data.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("image_canvas_keyed.png")));
}

TEST_F(ImageBuffer, PictureOverTheSizeLimitIsNotDrawn)
{
    // 1 bit per pixel in the file, over 256 MiB as a 32-bit picture.
    QImage huge(8200, 8200, QImage::Format_Mono);
    // As 32-bit pixels this takes 8200 x 8200 x 4 = 268,960,000 bytes, slightly more than the
    // 268,435,456 of 256 MiB. At one bit per pixel it is about 8.4 million bytes, so the test
    // itself stays cheap.
    huge.fill(1);
    Store(Encode(huge, "png"), 4000.0);
    auto buffer = MakeBuffer({pictures});
    CImgProviderGroup* group = buffer->GetCurrentGroup();
    // The record is listed like the others. The limit takes effect when the picture is asked for,
    // which gives null and leaves the record without one.
    ASSERT_EQ(group->GetProviderCount(), 4);
    EXPECT_EQ(group->GetProvider(3)->GetImage(), nullptr);
    EXPECT_FALSE(group->GetProvider(3)->GetRecord()->HasPicture());
}

} // namespace
