// A time window's picture written as a PNG through a scripted file dialog and
// printed to a PDF printer: sizes, curve pixels, the failures and the cancels.
#include "GraphWndTestKit.h"

#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph_windows/GraphWndTime.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using FinishWnd = graphkit::Counted<GraphWnd_Time>;

QRgb Colour(SchemeEntry entry) { return ColorFromRef(GetGraphColorScheme()->Color(entry)).rgb(); }

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

class Pictures : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        GetUserSettings().TimeViewType = 1;
        GetUserSettings().DisplayDataList = 0;
        ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 2));
        page.show();
    }
    FinishWnd* Make(QSize client)
    {
        window = std::make_unique<FinishWnd>(plant.NewParams(1), plant.db.get(), &page);
        window->setGeometry(QRect(QPoint(0, 0), client + QSize(8, 30)));
        window->show();
        window->RestartLoad();
        EXPECT_TRUE(window->passes.WaitFor(1));
        QCoreApplication::processEvents();
        return window.get();
    }
    // A PDF printer of a sheet 496 points wide at 720 dpi without margins: 4960
    // pixels wide (whole points, so the PDF keeps the width exactly).
    static std::unique_ptr<QPrinter> PdfPrinter(const QString& file)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        printer->setResolution(720);
        printer->setFullPage(true);
        printer->setPageSize(QPageSize(QSize(496, 700), QStringLiteral("Sheet")));
        printer->setPageMargins(QMarginsF(0, 0, 0, 0));
        return printer;
    }
    // The rows and columns of the rendered first page that hold the colour.
    static QRect Extent(const QString& pdf, int dpi, QRgb colour, int tolerance = 24)
    {
        const QString prefix = QFileInfo(pdf).absolutePath() + "/page";
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                           QStringLiteral("-singlefile"), pdf, prefix});
        const QImage page(prefix + ".png");
        QRect extent;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb p = page.pixel(x, y);
                if (std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                    std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                    extent |= QRect(x, y, 1, 1);
            }
        return extent;
    }

    QTemporaryDir tmp;
    graphkit::TimePlant plant;
    graphkit::FakePage page;
    graphkit::ScriptedPrompts prompts;
    std::unique_ptr<FinishWnd> window;
};

TEST_F(Pictures, PngHasTheClientSizeAndTheCurve)
{
    FinishWnd* w = Make(QSize(480, 300));
    prompts.savePath = tmp.path() + "/Graph.png";
    EXPECT_EQ(w->SaveAsPng(), CGraphWnd::PictureResult::Saved);
    // "Graph" in the user's pictures folder, at home without one; never in
    // the working folder.
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QDir(pictures).exists())
        pictures = QDir::homePath();
    EXPECT_EQ(QFileInfo(prompts.proposed).fileName(), QStringLiteral("Graph"));
    EXPECT_EQ(QFileInfo(prompts.proposed).absolutePath(), QDir(pictures).absolutePath());
    EXPECT_EQ(prompts.suffix, QStringLiteral("png"));
    EXPECT_TRUE(prompts.messages.isEmpty());
    const QImage back(prompts.savePath);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(480, 300));
    // The curve is drawn in the plot, nowhere in the top rows of titles.
    EXPECT_GT(CountColour(back, Colour(SchemeEntry::signal)), 200);
    EXPECT_EQ(CountColour(back.copy(0, 0, 480, 10), Colour(SchemeEntry::signal)), 0);
}

TEST_F(Pictures, PngFailuresSaySoAndCancelIsNoFailure)
{
    FinishWnd* w = Make(QSize(300, 200));
    struct Case
    {
        const char* name;
        bool ok; // the dialog's OK
        QString path;
        CGraphWnd::PictureResult result;
        bool message;
    };
    using R = CGraphWnd::PictureResult;
    const Case cases[] = {
        {"empty path", true, QString(), R::Failed, true},
        {"no such folder", true, tmp.path() + "/missing/sub/Graph.png", R::Failed, true},
        {"no encoder", true, tmp.path() + "/Graph.nosuchformat", R::Failed, true},
        {"cancel", false, tmp.path() + "/cancelled.png", R::Cancelled, false},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        prompts.saveOk = c.ok;
        prompts.savePath = c.path;
        EXPECT_EQ(w->SaveAsPng(), c.result) << c.name;
        EXPECT_EQ(prompts.messages.size(), c.message ? 1 : 0) << c.name;
        if (c.message) {
            EXPECT_EQ(prompts.messages.front(), QStringLiteral("File path does not exist")) << c.name;
        }
        if (!c.path.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.path)) << c.name;
        }
    }
    // A long path is taken whole (no fixed-size buffer).
    const QString deep = tmp.path() + "/" + QString(200, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    prompts.messages.clear();
    prompts.saveOk = true;
    prompts.savePath = deep + "/" + QString(200, QLatin1Char('n')) + ".png";
    EXPECT_EQ(w->SaveAsPng(), R::Saved);
    EXPECT_TRUE(QFile::exists(prompts.savePath));
}

TEST_F(Pictures, PrintIsOnePageAndAWholeMultipleOfTheWindow)
{
    // A coloured background makes the drawn extent measurable on the sheet.
    const COLORREF oldBack = GetGraphColorScheme()->Color(SchemeEntry::grph_bg);
    SetGraphColor(SchemeEntry::grph_bg, 0x00C0FF); // orange
    const QRgb orange = qRgb(0xFF, 0xC0, 0x00);
    struct Case
    {
        QSize client;
        QSize printed; // device pixels at 720 dpi
    };
    const Case cases[] = {
        {{500, 100}, {4960, 900}},  // 4960 / 500 = 9
        {{6200, 300}, {4960, 240}}, // wider than the sheet: scaled by 0.8
    };
    for (const Case& c : cases) {
        Make(c.client);
        const QString pdf = tmp.path() + QStringLiteral("/graph%1.pdf").arg(c.client.width());
        auto printer = PdfPrinter(pdf);
        ASSERT_EQ(printer->pageLayout().paintRectPixels(printer->resolution()).width(), 4960);
        prompts.printer = std::move(printer);
        ASSERT_TRUE(window->PrintGraph()) << c.client.width();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Graph"))) << "document name";
        // At 72 dpi the sheet is a tenth of the device pixels.
        const QRect drawn = Extent(pdf, 72, orange);
        EXPECT_NEAR(drawn.left(), 0, 1);
        EXPECT_NEAR(drawn.top(), 0, 1);
        EXPECT_NEAR(drawn.width(), c.printed.width() / 10, 2) << c.client.width();
        EXPECT_NEAR(drawn.height(), c.printed.height() / 10, 2) << c.client.width();
    }
    SetGraphColor(SchemeEntry::grph_bg, oldBack);
}

TEST_F(Pictures, PrintCancelledPrintsNothing)
{
    Make(QSize(300, 200));
    prompts.printer.reset();
    EXPECT_FALSE(window->PrintGraph());
    EXPECT_EQ(prompts.printerAsks, 1) << "the print dialog was shown";
    EXPECT_TRUE(prompts.messages.isEmpty()) << "a cancel is no failure to report";
    // The cancel left nothing half done: the next print makes its page.
    const QString pdf = tmp.path() + "/after-cancel.pdf";
    prompts.printer = PdfPrinter(pdf);
    EXPECT_TRUE(window->PrintGraph());
    EXPECT_EQ(prompts.printerAsks, 2);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

} // namespace
