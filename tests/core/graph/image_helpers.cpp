/*
 * Checks the picture helpers one by one: PNG encoding and decoding, fitting, cropping, resizing,
 * stretching, the magenta key and resource loading. Small pictures with known pixels go in, and
 * sizes, pixels and return values are compared. Many helpers hand their result over in a slot
 * passed by reference, and the tests pin down how each treats a filled slot. Loading and encoding
 * refuse one and leave it alone, while cropping and resizing replace its contents.
 */
#include "graph/ImageHelpers.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A 5 x 3 picture whose every pixel differs.
QImage Pattern()
{
    // Red grows with x and green with y, so a swapped or shifted pixel shows. Alpha falls by 10
    // per column: pixel (4, 2) is (160, 160, 200) with alpha 215, so a lost alpha channel shows as
    // well.
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgba(40 * x, 80 * y, 200, 255 - 10 * x));
    return image;
}

TEST(ImageHelpers, PngRoundTripKeepsSizeAndPixels)
{
    const QImage original = Pattern();
    QByteArray png;
    ASSERT_TRUE(SaveImageToPngBuffer(&original, png));
    ASSERT_FALSE(png.isEmpty());
    // The hex escape ends at P, which is not a hex digit; a letter from A to F there would be read
    // as part of the number.
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    // A buffer already in the slot is refused and left alone.
    QByteArray second = "held";
    EXPECT_FALSE(SaveImageToPngBuffer(&original, second));
    EXPECT_EQ(second, QByteArray("held"));

    std::unique_ptr<QImage> decoded;
    ASSERT_TRUE(LoadImageFromBuffer(reinterpret_cast<const unsigned char*>(png.constData()), int(png.size()), decoded));
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->size(), original.size());
    // The decoder may choose another format than the original's, so both are converted before
    // their pixels are compared.
    const QImage a = original.convertToFormat(QImage::Format_ARGB32);
    const QImage b = decoded->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
    // A full slot is refused and keeps its picture.
    QImage* held = decoded.get();
    EXPECT_FALSE(LoadImageFromBuffer(reinterpret_cast<const unsigned char*>(png.constData()), int(png.size()), decoded));
    EXPECT_EQ(decoded.get(), held);
}

TEST(ImageHelpers, NoPictureAndFailedEncodeGiveFalse)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    QByteArray truncated;
    const QImage original = Pattern();
    ASSERT_TRUE(SaveImageToPngBuffer(&original, truncated));
    // Twenty bytes keep the PNG signature but end inside the header chunk, so the data looks like
    // a PNG and still cannot be decoded.
    truncated.truncate(20);
    const Case cases[] = {
        {"text", QByteArray("0123456789")},
        {"truncated png", truncated},
        {"zeros", QByteArray(64, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QImage> slot;
        EXPECT_FALSE(LoadImageFromBuffer(reinterpret_cast<const unsigned char*>(c.bytes.constData()),
                                         int(c.bytes.size()), slot));
        EXPECT_EQ(slot, nullptr);
    }
    std::unique_ptr<QImage> slot;
    EXPECT_FALSE(LoadImageFromBuffer(nullptr, 10, slot));

    // Nothing to encode: false, and no bytes reported.
    const QImage none;
    // Two ways to have nothing: a QImage object without pixels, and further down no object at all.
    QByteArray png;
    EXPECT_FALSE(SaveImageToPngBuffer(&none, png));
    EXPECT_TRUE(png.isEmpty());
    EXPECT_FALSE(SaveImageToPngBuffer(nullptr, png));
}

TEST(ImageHelpers, PictureOverTheSizeLimitIsRefused)
{
    // 1 bit per pixel keeps the file and Qt's own decoding small; as a 32-bit
    // picture it would need 8200 * 8200 * 4 bytes, over 256 MiB.
    QImage huge(8200, 8200, QImage::Format_Mono);
    huge.fill(0);
    QByteArray png;
    ASSERT_TRUE(SaveImageToPngBuffer(&huge, png));
    std::unique_ptr<QImage> slot;
    EXPECT_FALSE(LoadImageFromBuffer(reinterpret_cast<const unsigned char*>(png.constData()), int(png.size()), slot));
    EXPECT_EQ(slot, nullptr);
    // Just under the limit (8000 * 8000 * 4 bytes) it decodes.
    QImage large(8000, 8000, QImage::Format_Mono);
    large.fill(0);
    QByteArray fits;
    ASSERT_TRUE(SaveImageToPngBuffer(&large, fits));
    // The slot can be used again because the refused decode left it empty.
    EXPECT_TRUE(LoadImageFromBuffer(reinterpret_cast<const unsigned char*>(fits.constData()), int(fits.size()), slot));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->size(), QSize(8000, 8000));
}

TEST(ImageHelpers, FitSizeKeepAspect)
{
    struct Case
    {
        int boxW, boxH, imageW, imageH;
        bool ok;
        int w, h;
    };
    // The side that hits the box first sets the scale. 3 x 2 in 100 x 100 gives a height of 100 *
    // 2 / 3 = 66.7, rounded to 67; 50 x 50 in 100 x 80 is enlarged to 80 x 80. With a zero image
    // side the outputs keep their -1.
    const Case cases[] = {
        {100, 100, 200, 100, true, 100, 50}, {100, 100, 100, 200, true, 50, 100},
        {100, 80, 50, 50, true, 80, 80},     {200, 100, 10, 40, true, 25, 100},
        {100, 100, 3, 2, true, 100, 67},     {100, 100, 0, 10, false, -1, -1},
        {100, 100, 10, 0, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxW << "x" << c.boxH << " " << c.imageW << "x" << c.imageH);
        int w = -1;
        int h = -1;
        EXPECT_EQ(FitSizeKeepAspect(c.boxW, c.boxH, c.imageW, c.imageH, w, h), c.ok);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(ImageHelpers, CropResizeAndStretch)
{
    const QImage original = Pattern();
    std::unique_ptr<QImage> slot = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    // Right and bottom are exclusive: 1 to 4 and 1 to 3 give 3 x 2 pixels, and pixel (2, 1) of the
    // crop is (3, 2) of the original. The picture already in the slot is replaced.
    ASSERT_TRUE(CropBitmap(&original, slot, 1, 1, 4, 3));
    ASSERT_EQ(slot->size(), QSize(3, 2));
    EXPECT_EQ(slot->format(), original.format());
    EXPECT_EQ(slot->pixel(0, 0), original.pixel(1, 1));
    EXPECT_EQ(slot->pixel(2, 1), original.pixel(3, 2));
    // Without image or pixels the slot is cleared.
    EXPECT_FALSE(CropBitmap(nullptr, slot, 0, 0, 1, 1));
    EXPECT_EQ(slot, nullptr);
    slot = std::make_unique<QImage>(original);
    // Left and right are both 2, so no column is left to copy.
    EXPECT_FALSE(CropBitmap(&original, slot, 2, 2, 2, 3));
    EXPECT_EQ(slot, nullptr);

    slot = std::make_unique<QImage>(original);
    ASSERT_TRUE(ResizeBitmap(slot, 10, 6));
    EXPECT_EQ(slot->size(), QSize(10, 6));
    EXPECT_EQ(slot->format(), original.format());
    EXPECT_FALSE(ResizeBitmap(slot, 0, 6));
    std::unique_ptr<QImage> empty;
    EXPECT_FALSE(ResizeBitmap(empty, 10, 6));

    // Nearest neighbour: a 2 x 1 black-white picture stretched to 8 x 2 gives
    // two hard halves without grey between them.
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(0, 0, 0));
    two.setPixel(1, 0, qRgb(255, 255, 255));
    QImage target(10, 4, QImage::Format_RGB32);
    target.fill(qRgb(255, 0, 0));
    {
        QPainter dc(&target);
        // The corners (1, 1) and (9, 3) are exclusive at the far end, which makes 8 x 2. Each
        // source pixel covers four columns: 1 to 4 black, 5 to 8 white, while columns 0 and 9 and
        // row 0 stay red.
        DrawImageStretched(&dc, &two, 1, 1, 9, 3);
    }
    for (int x = 0; x < 10; ++x) {
        SCOPED_TRACE(x);
        const QRgb expected = x < 1 || x >= 9 ? qRgb(255, 0, 0) : (x < 5 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        EXPECT_EQ(target.pixel(x, 1), expected);
        EXPECT_EQ(target.pixel(x, 2), expected);
        EXPECT_EQ(target.pixel(x, 0), qRgb(255, 0, 0));
    }

    // A region of one picture stretched into another.
    QImage copy(4, 4, QImage::Format_RGB32);
    copy.fill(qRgb(0, 0, 0));
    {
        QPainter dc(&copy);
        // The target rectangle comes first, then the source. One source pixel, the last of its row
        // and column, fills all 16 target pixels; the conversion to RGB32 drops its alpha, so
        // nothing of the black background mixes in.
        EXPECT_TRUE(StretchDCRegion(&dc, original.convertToFormat(QImage::Format_RGB32), QRect(0, 0, 4, 4),
                                    QRect(4, 2, 1, 1)));
    }
    EXPECT_EQ(copy.pixel(3, 3), original.convertToFormat(QImage::Format_RGB32).pixel(4, 2));
}

TEST(ImageHelpers, MagentaBecomesTransparent)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 255));
    // One step away from the key colour; the match must be exact, so this pixel stays opaque.
    image.setPixel(1, 0, qRgb(254, 0, 255));
    image.setPixel(2, 0, qRgb(10, 20, 30));
    const QImage keyed = MakeMagentaTransparent(image);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(keyed.pixel(1, 0), qRgb(254, 0, 255));
    EXPECT_EQ(keyed.pixel(2, 0), qRgb(10, 20, 30));
}

TEST(ImageHelpers, ResourcePictureLoadsOnlyIntoAnEmptySlot)
{
    std::unique_ptr<QImage> slot;
    ASSERT_TRUE(LoadPngResource(slot, 507));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->size(), QSize(16, 16));
    // Some pixels are drawn, the corners are transparent.
    EXPECT_EQ(qAlpha(slot->pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(slot->pixel(8, 8)), 255);
    QImage* held = slot.get();
    // A filled slot is refused even for an id that loads.
    EXPECT_FALSE(LoadPngResource(slot, 507));
    EXPECT_EQ(slot.get(), held);
    std::unique_ptr<QImage> other;
    // There is no picture under this id, and the slot stays empty.
    EXPECT_FALSE(LoadPngResource(other, 508));
    EXPECT_EQ(other, nullptr);
}

} // namespace
