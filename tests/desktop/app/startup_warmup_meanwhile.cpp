#include "app/WQTAppWarmUp.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <thread>

namespace {

QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// On a thread of its own, so that the fonts are matched afresh and not taken
// from the interface thread's cache.
int WidthOnOwnThread(const QFont& font, const QString& text)
{
    int width = 0;
    std::thread([&] { width = QFontMetrics(font).horizontalAdvance(text); }).join();
    return width;
}

} // namespace

// The user-interface thread measures text and reads a picture whose format it
// must find out while the fonts and plug-ins are being set up beside it: it
// gets the fonts and the picture it gets once they are ready.
TEST(StartupWarmUpMeanwhile, TextAndPicturesOnTheInterfaceThreadAreThoseOfAfterwards)
{
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    const QByteArray png = PngOf(picture);
    const QString text = QStringLiteral("Plant tree (Alt+1)");
    QFont italic = QApplication::font();
    italic.setItalic(true);

    int width = 0;
    int italicWidth = 0;
    QImage read;
    QByteArray format;
    {
        CStartupWarmUp warmUp;
        warmUp.ApplicationMade();
        width = QFontMetrics(QApplication::font()).horizontalAdvance(text);
        QBuffer buffer;
        buffer.setData(png);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        format = reader.format();
        read = reader.read();
        italicWidth = QFontMetrics(italic).horizontalAdvance(text);
    }
    EXPECT_GT(width, 0);
    EXPECT_EQ(width, WidthOnOwnThread(QApplication::font(), text));
    EXPECT_EQ(italicWidth, WidthOnOwnThread(italic, text));
    EXPECT_EQ(format, QByteArray("png"));
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), picture);
}
