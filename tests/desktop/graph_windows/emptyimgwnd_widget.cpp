// The empty window's text and page picture, and the image window's picture
// steps, inert mouse and absence from page pictures.
#include "SpeedPlantKit.h"

#include "lines/ImageBuffer.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/ImageCanvas.h"
#include "graph_windows/GraphWndEmpty.h"
#include "graph_windows/GraphWndImg.h"
#include "model/DataCellRecord.h"
#include "model/dbinterface/BinRecord.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using graphkit::FakePage;

// Reads the scheme on each call, so the comparison colour follows whatever scheme is current when
// a picture is examined.
QColor Background() { return ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)); }

// The box of the pixels that differ from the background; empty for none.
QRect InkBox(const QImage& image)
{
    // A default rectangle is null and united() then returns the other operand, so the first
    // differing pixel sets the box. If none differs, it stays empty and isEmpty() tells the caller
    // so.
    QRect box;
    // The comparison covers the alpha byte too, and this colour is opaque. A transparent pixel
    // would therefore count as ink, which is why images passed in must be filled first.
    const QRgb bg = Background().rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != bg)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Checks the pure geometry without a window. For a client of 201 x 101 the middle is (100, 50);
// text of 60 x 12 starts at 100 - 30 = 70 and 50 - 12 = 38.
TEST(EmptyWnd, TextRectIsCentredWithItsBottomOnTheMiddle)
{
    struct Case
    {
        QSize client;
        QSize text;
        // Text wider than the client is neither clipped nor moved: for width 150 the middle is 74,
        // and text of 180 starts at 74 - 90 = -16.
        QRect expected;
    };
    // Inside the client less one pixel right and bottom: x middle (w - 1) / 2,
    // y middle (h - 1) / 2.
    const Case cases[] = {
        {QSize(201, 101), QSize(60, 12), QRect(70, 38, 60, 12)},
        {QSize(400, 300), QSize(100, 14), QRect(149, 135, 100, 14)},
        {QSize(150, 60), QSize(180, 12), QRect(-16, 17, 180, 12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmptyWndTextRect(QRect(QPoint(0, 0), c.client), c.text), c.expected) << c.client.width();
}

TEST(EmptyWnd, PictureShowsTheTextAtEverySizeAndStretchesIntoPages)
{
    FakePage page;
    page.show();
    GraphWnd_Empty window(nullptr, nullptr, &page);
    window.show();
    // The sizes grow and then shrink, so a picture kept from an earlier size would fail the size
    // check in one of the rounds.
    for (QSize size : {QSize(300, 200), QSize(640, 480), QSize(180, 90)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QApplication::processEvents();
        const QImage& picture = window.GetPicture();
        ASSERT_EQ(picture.size(), window.GetClientRect().size());
        const QRect ink = InkBox(picture);
        ASSERT_FALSE(ink.isEmpty()) << "the text is drawn";
        const int middleY = (picture.height() - 1) / 2;
        const int middleX = (picture.width() - 1) / 2;
        EXPECT_LE(ink.bottom(), middleY) << "nothing below the middle";
        // The text rectangle ends at the middle, but the glyphs may leave some rows free at its
        // bottom, hence the slack of 6 pixels.
        EXPECT_GE(ink.bottom(), middleY - 6) << "the text ends near it";
        EXPECT_NEAR(ink.center().x(), middleX, 3);
        // Samples one pixel about halfway between the text and the lower edge. With height 200 and
        // ink ending at 97, that is row 97 + 1 + 103 / 2 = 149.
        EXPECT_EQ(picture.pixelColor(ink.center().x(), ink.bottom() + 1 + (picture.height() - ink.bottom()) / 2),
                  Background());
    }
    graphkit::SaveRender(window.grab().toImage(), QStringLiteral("empty_window.png"));
    EXPECT_FALSE(window.HasData());
    EXPECT_TRUE(window.HasLabels());

    // Drawn into a page twice the size: the picture stretched.
    const QImage picture = window.GetPicture();
    QImage target(picture.size() * 2, QImage::Format_ARGB32_Premultiplied);
    // The white fill makes the page opaque. If the stretched picture left part of it uncovered,
    // that white would count as ink wherever the scheme's background is another colour.
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        QString caption = QStringLiteral("kept");
        EXPECT_TRUE(window.DrawTo(&painter, target.rect(), &caption));
        EXPECT_EQ(caption, QStringLiteral("kept"));
    }
    const QRect ink = InkBox(picture);
    const QRect stretched = InkBox(target);
    EXPECT_NEAR(stretched.left(), 2 * ink.left(), 2);
    // A source row b covers the rows 2b and 2b + 1 after doubling, so the last inked row lands on
    // 2b + 1. The tolerance allows for blending at the edges.
    EXPECT_NEAR(stretched.bottom(), 2 * ink.bottom() + 1, 2);
    EXPECT_NEAR(stretched.width(), 2 * ink.width(), 3);
}

QByteArray Png(QColor colour)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    QImageWriter(&device, "png").write(image);
    return bytes;
}

class ImgWnd : public GraphWnd_Img
{
public:
    using GraphWnd_Img::GraphWnd_Img;
    // The worker is stopped while this class is still whole. Once this destructor has finished,
    // the latch is gone and a late Finish() would no longer reach the override.
    ~ImgWnd() override { StopWorker(); }
    // Replaces the base handling and just counts the pass, which is what the waiting test thread
    // looks at.
    void Finish() override { passes.Done(); }
    graphkit::PassLatch passes;
};

TEST(ImgWnd, UpAndDownStepPicturesAndKeepThemAtTheEnds)
{
    QTemporaryDir tmp;
    speedkit::SpeedPlant plant;
    plant.Open(tmp.path());
    auto* cell = dbtest::AddSavedCell<CDataCellImg>(plant.db.get(), plant.point, QStringLiteral("Photos"));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        const QByteArray bytes = Png(colours[i]);
        BinRecord record;
        record.DateTime = TimeValueToTimestamp(1000.0 * (i + 1));
        // The record borrows the bytes of the PNG array, which lives until the end of this loop
        // round and so outlasts the save. The cast is needed because the field points to non-const
        // data.
        record.Data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
        record.DataLength = int(bytes.size());
        record.XmlInfo = QStringLiteral("<info/>");
        ASSERT_TRUE(plant.db->SaveBinRecordFwd(cell->ID, 0, record));
    }
    FakePage page;
    page.resize(500, 400);
    page.show();
    auto* params = speedkit::SpeedPlant::NewParams({cell}, 1);
    ImgWnd window(params, plant.db.get(), &page);
    window.setGeometry(0, 0, 400, 300);
    window.show();
    window.RestartLoad();
    ASSERT_TRUE(window.passes.WaitFor(1));
    QApplication::processEvents();
    ASSERT_TRUE(window.HasData());
    window.UpdateCaption();
    graphkit::SaveRender(window.grab().toImage(), QStringLiteral("image_window.png"));
    CImgProviderGroup* group = window.GetBuffer()->GetCurrentGroup();
    ASSERT_NE(group, nullptr);
    const int first = group->GetCurrentIndex();
    // Up at the first picture stays, then Down to the last and once more.
    int index = first;
    int passes = 1;
    const int last = group->GetProviderCount() - 1;
    ASSERT_EQ(last, 2);
    for (int key : {int(Qt::Key_Up), int(Qt::Key_Down), int(Qt::Key_Down), int(Qt::Key_Down)}) {
        // The expected index comes from the test's own counter, not from the group. Starting at 0,
        // the keys give 0, 1, 2 and again 2, so both ends are tried.
        const int expected = std::clamp(index + (key == Qt::Key_Down ? 1 : -1), 0, last);
        static_cast<IGraphWnd*>(&window)->OnCanvasKey(key, 1, 0, window.GetCanvas());
        // The latch counts passes from the start: the first load was 1, so the four keys wait for
        // 2 to 5. A key that stays at an end must still produce a pass, or this wait fails.
        ASSERT_TRUE(window.passes.WaitFor(++passes)) << "every step reloads and redraws";
        EXPECT_EQ(group->GetCurrentIndex(), expected);
        // The new picture replaces the old one; providers must not pile up from step to step.
        EXPECT_EQ(window.GetProviders().size(), 1u);
        index = expected;
    }
    EXPECT_EQ(index, last);

    // Mouse and page pictures: nothing.
    static_cast<IGraphWnd*>(&window)->OnCanvasDoubleClick(0, 5, 5, window.GetCanvas(), nullptr);
    static_cast<IGraphWnd*>(&window)->OpenContextMenu(0, 5, 5, window.GetCanvas(), nullptr);
    QImage target(200, 100, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    QString caption = QStringLiteral("kept");
    EXPECT_FALSE(window.DrawTo(&painter, target.rect(), &caption));
    // Painting has to be ended before the image's pixels are read back.
    painter.end();
    EXPECT_EQ(caption, QStringLiteral("kept"));
    int drawn = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            drawn += target.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_EQ(drawn, 0) << "no picture drawn";
}

} // namespace
