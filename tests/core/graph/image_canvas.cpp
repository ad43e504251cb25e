/*
 * Draws stored pictures through the image canvas and compares the resulting layers with known
 * pixels or with a reference picture painted here. Pictures reach the canvas as PNG bytes from an
 * in-memory provider, so decoding is part of the path. The tests set the canvas's record list and
 * source pointer, call RenderFrame and then RedrawData, and read the layers back. Failed frames,
 * mouse input that must have no effect, and the picture record's own file loading and drawing are
 * covered too.
 */
#include "CanvasTestKit.h"

#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/ImageCanvas.h"
#include "graph/ImageHelpers.h"
#include "graph/ImageRecord.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A stored picture held in memory, decoded on its first GetImage.
class MemoryPicture : public IImageProvider
{
public:
    // The picture is encoded once here; tests may overwrite m_png afterwards to make GetImage
    // fail.
    explicit MemoryPicture(const QImage& image) : m_record(1, 0.0) { SaveImageToPngBuffer(&image, m_png); }
    CImgRec* GetImage() override
    {
        // Counts calls, not decodes. The returned record belongs to this object, so the provider
        // must outlive its use.
        ++reads;
        const bool ok = m_record.LoadBytes(reinterpret_cast<const unsigned char*>(m_png.constData()),
                                           int(m_png.size()));
        return ok ? &m_record : nullptr;
    }
    CImgRec m_record;
    QByteArray m_png;
    int reads = 0;
};

QImage Filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The canvas background with the text written where the canvas writes it.
QImage TextPicture(const QString& text, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&image);
    const auto scheme = GetGraphColorScheme();
    const PixelRect rect{0, 0, size.width() - 1, size.height() - 1};
    // A new QImage has undefined contents, so the whole area is filled before the text goes on.
    FillRectColor(&dc, rect, scheme->Color(SchemeEntry::grph_bg));
    DrawTextTransparent(&dc, text, QPoint(rect.right / 2, rect.bottom / 2), TA_CENTER | TA_BOTTOM,
                        &scheme->Font(SchemeEntry::axe), scheme->Color(SchemeEntry::axe));
    return image;
}

bool SameImage(const QImage& a, const QImage& b)
{
    // Brings both to one format, so that size and pixels decide and not the way they are stored.
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

TEST(ImageCanvas, DrawsTheFirstPictureFitted)
{
    RecordingWnd wnd;
    CGraphImage canvas(&wnd);
    canvas.Resize(201, 101);
    MemoryPicture red(Filled(40, 20, qRgb(200, 0, 0)));
    MemoryPicture blue(Filled(40, 20, qRgb(0, 0, 200)));
    canvas.m_images = {&red, &blue};
    int source = 0;
    canvas.m_imageSource = &source;
    ASSERT_TRUE(canvas.RenderFrame());
    ASSERT_TRUE(canvas.RedrawData());
    // The 188 columns leave 194 - 188 = 6 spare, 3 on each side, so the picture starts near x = 6.
    // That puts x = 10 inside it, while 1 and 199 lie in the margin.
    const QImage data = canvas.GetDataLayer();
    // The plot is the rectangle less 3 pixels: 194 x 94 from (3, 3); the 2:1
    // picture becomes 188 x 94 (rounded), centred.
    EXPECT_EQ(data.pixel(100, 50), qRgb(200, 0, 0));
    EXPECT_EQ(data.pixel(10, 5), qRgb(200, 0, 0));
    EXPECT_EQ(data.pixel(1, 50), Background());
    EXPECT_EQ(data.pixel(199, 50), Background());
    // Only the first record is shown, and only it was read.
    EXPECT_EQ(blue.reads, 0);
    // A lower bound, since the canvas may ask for the record more than once.
    EXPECT_GE(red.reads, 1);
}

TEST(ImageCanvas, NoImageTexts)
{
    RecordingWnd wnd;
    CGraphImage canvas(&wnd);
    canvas.Resize(201, 101);
    // Resized: the data layer waits with "NO IMAGE.." until the worker draws.
    EXPECT_TRUE(SameImage(canvas.GetDataLayer(), TextPicture(QStringLiteral("NO IMAGE.."), QSize(201, 101))));
    // No image records: "#NO IMAGE.." is the frame, and no failure.
    ASSERT_TRUE(canvas.RenderFrame());
    EXPECT_TRUE(SameImage(canvas.GetFrameLayer(), TextPicture(QStringLiteral("#NO IMAGE.."), QSize(201, 101))));
    // Proves that the comparison can tell the two texts apart; without this the checks above could
    // pass with the wrong one.
    EXPECT_FALSE(SameImage(TextPicture(QStringLiteral("#NO IMAGE.."), QSize(201, 101)),
                           TextPicture(QStringLiteral("NO IMAGE.."), QSize(201, 101))));
}

TEST(ImageCanvas, FrameFailsWithoutSourceOrPicture)
{
    RecordingWnd wnd;
    CGraphImage canvas(&wnd);
    canvas.Resize(101, 101);
    MemoryPicture green(Filled(10, 10, qRgb(0, 200, 0)));
    int source = 0;
    canvas.m_images = {&green};
    canvas.m_imageSource = &source;
    // A good frame first, so there is a picture that the failures below could spoil.
    ASSERT_TRUE(canvas.RenderFrame());
    const QImage before = canvas.GetFrameLayer();
    struct Case
    {
        const char* name;
        bool source;
        IImageProvider* image;
    };
    MemoryPicture broken(Filled(10, 10, qRgb(0, 0, 0)));
    // These bytes do not decode, so GetImage returns null although the provider exists.
    broken.m_png = "no picture";
    // Each case breaks one thing. A null entry in the list is a failure, whereas an empty list is
    // a valid frame with a text.
    const Case cases[] = {{"no source", false, &green}, {"no picture", true, &broken}, {"null record", true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.m_images = {c.image};
        canvas.m_imageSource = c.source ? &source : nullptr;
        EXPECT_FALSE(canvas.RenderFrame());
        // The last picture stays.
        EXPECT_TRUE(SameImage(canvas.GetFrameLayer(), before));
    }
    QImage target(10, 10, QImage::Format_ARGB32);
    QPainter dc(&target);
    EXPECT_FALSE(canvas.DrawFrame(nullptr, PixelRect{0, 0, 10, 10}));
    // Left and right are both 0, so there is no width to draw into.
    EXPECT_FALSE(canvas.DrawFrame(&dc, PixelRect{0, 0, 0, 10}));
}

TEST(ImageCanvas, MouseAndWheelChangeNothing)
{
    RecordingWnd wnd;
    CGraphImage canvas(&wnd);
    canvas.Resize(101, 101);
    MemoryPicture green(Filled(10, 10, qRgb(0, 200, 0)));
    int source = 0;
    canvas.m_images = {&green};
    canvas.m_imageSource = &source;
    ASSERT_TRUE(canvas.RenderFrame());
    ASSERT_TRUE(canvas.RedrawData());
    const QImage before = canvas.GetDataLayer();
    // Left drag, middle drag, wheel and right click in turn; none may request a stage, report a
    // press to the window, set a zoom or alter the data layer.
    canvas.OnLButtonDown(kFlagLeftButton, 50, 50);
    canvas.OnMouseMove(kFlagLeftButton, 70, 70);
    canvas.OnLButtonUp(0, 70, 70);
    canvas.OnMButtonDown(kFlagMiddleButton, 50, 50);
    canvas.OnMouseMove(kFlagMiddleButton, 20, 20);
    canvas.OnMButtonUp(0, 20, 20);
    canvas.OnWheel(0, 240, 50, 50);
    canvas.OnRButtonUp(0, 50, 50);
    EXPECT_TRUE(wnd.stages.empty());
    EXPECT_TRUE(wnd.downs.empty());
    EXPECT_FALSE(canvas.m_zoomRect.IsSet());
    EXPECT_TRUE(SameImage(canvas.GetDataLayer(), before));
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    EXPECT_FALSE(canvas.GetTransforms(&tx, &ty));
    // Start values that the canvas would have no reason to produce, so an overwritten range would
    // show.
    CScale scale(2.0, 3.0);
    canvas.GetXRange(&scale);
    EXPECT_EQ(scale.min, 2.0);
    EXPECT_EQ(scale.max, 3.0);
}

TEST(ImageRecord, LoadFileDecodesOncePictureFilesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    // The name ends in .png but the contents are text, so the bytes have to decide and not the
    // extension.
    const QString text = dir.filePath(QStringLiteral("t.png"));
    ASSERT_TRUE(Filled(6, 3, qRgb(255, 0, 255)).save(picture));
    QFile garbage(text);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("no picture here");
    // Closing flushes the text to disk before LoadFile reads it.
    garbage.close();

    CImgRec broken(2, 0.0);
    EXPECT_FALSE(broken.LoadFile(text));
    EXPECT_FALSE(broken.LoadFile(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_FALSE(broken.HasPicture());

    CImgRec record(1, 0.0);
    ASSERT_TRUE(record.LoadFile(picture));
    EXPECT_EQ(record.GetPictureSize(), QSize(6, 3));
    // Held: a later load keeps it.
    EXPECT_TRUE(record.LoadFile(text));
    EXPECT_EQ(record.GetPictureSize(), QSize(6, 3));
    // All magenta: nothing drawn over the target.
    QImage target(20, 20, QImage::Format_ARGB32);
    target.fill(qRgb(1, 2, 3));
    {
        // The scope ends the painter before the target's pixels are read.
        QPainter dc(&target);
        // Draw still reports success when every pixel of the picture is transparent.
        ASSERT_TRUE(record.Draw(&dc, PixelRect{0, 0, 19, 19}));
    }
    EXPECT_EQ(target.pixel(10, 10), qRgb(1, 2, 3));
}

} // namespace
