/*
 * Prints a page of three sheets to a PDF and judges the paper by its pixels. PrintedPage sets up
 * the page, its Print method writes the PDF with PrintTabTo and hands it to pdfinfo and pdftoppm,
 * and the tests then count dark pixels in horizontal bands of each picture. Both tools must be on
 * the search path.
 */
#include "support/FakeDb.h"

#include "model/DataCellFactory.h"
#include "model/dbinterface/Protocol.h"
#include "pages/PageGraphWnd.h"
#include "pages/PagePrint.h"
#include "pages/Tab.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// PVX_RENDER_DIR wins when it is set, so the pictures outlive the test. Otherwise they go to the
// temporary directory, which is deleted with its QTemporaryDir object.
QString RenderDir(const QTemporaryDir& fallback)
{
    return qEnvironmentVariable("PVX_RENDER_DIR", fallback.path());
}

QString Run(const QString& program, const QStringList& arguments)
{
    // A tool that fails to start raises no error here and gives an empty string. It shows up
    // later, as a missing "Pages:" line or a null picture.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Pixels darker than light grey in a band of rows (fractions of the height).
int DarkPixels(const QImage& image, double fromY, double toY)
{
    int dark = 0;
    // Both limits are truncated and the end row is left out, so bands that touch share no row. In
    // a picture 468 rows high, 0.85 starts at row 397.
    for (int y = int(fromY * image.height()); y < int(toY * image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160)
                ++dark;
        }
    }
    return dark;
}

struct PrintedPage
{
    FakeDb db;
    CTab page{"Report_1", &db, ProtocolTab::kA4};

    PrintedPage()
    {
        page.resize(600, 400);
        page.show();
        page.AddSheet();
        page.AddSheet();
        QApplication::processEvents();
    }
    // This body runs before the members are destroyed, so the tree is released while page and db
    // still exist.
    ~PrintedPage() { db.TreeRoot.Reset(nullptr); }

    // The page into a PDF of A4 sheets; the sheets as PNG pictures.
    std::vector<QImage> Print(const QString& dir, const QString& name, QString* info)
    {
        const QString pdf = dir + "/" + name + ".pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_TRUE(PrintTabTo(page, printer));
        *info = Run("pdfinfo", {pdf});
        Run("pdftoppm", {"-r", "40", "-png", pdf, dir + "/" + name});
        std::vector<QImage> sheets;
        // pdftoppm numbers its files from 1, unpadded for so few pages. A missing file loads as a
        // null image, which the callers assert against.
        for (int i = 1; i <= 3; ++i)
            sheets.push_back(QImage(QString("%1/%2-%3.png").arg(dir, name).arg(i)));
        return sheets;
    }
};

TEST(PagePrintWidget, ThreeA4SheetsWithAWindowAcrossTheirBoundary)
{
    PrintedPage printed;
    CTab& page = printed.page;
    ASSERT_EQ(page.GetSheets(), 3);
    auto* root = new CBranch(&printed.db, nullptr, kBranchPlain);
    CDataCell* cell = CreateDataCell(DCK_Wideband, &printed.db, root);
    cell->ID = 5;
    cell->Name = "Velocity RMS";
    root->AddChild(cell);
    printed.db.TreeRoot.Reset(root);

    const QRect pageRect = page.GetPageRect();
    // The window starts 120 pixels above the sheet boundary and is 240 high, so 120 pixels fall on
    // either side. On a page 600 wide a sheet is about 848 high, and 120 pixels are some 14
    // percent of it: inside the bands of 15 percent tested below.
    const int sheet = SheetHeight(PxRect::FromQRect(pageRect), 3, page.GetPageAspect());
    CPageGraphWnd* graph = nullptr;
    page.AddGraphForCell(cell, &graph, QRect(100, sheet - 120, 300, 240));
    ASSERT_NE(graph, nullptr);

    QTemporaryDir tmp;
    QString info;
    const std::vector<QImage> sheets = printed.Print(RenderDir(tmp), "printed_page", &info);
    // The \b keeps a count such as 30 from passing as 3.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    for (const QImage& image : sheets)
        ASSERT_FALSE(image.isNull());
    // The window's lower half on the first sheet's foot, its upper half on the
    // second sheet's head, nothing on the third.
    EXPECT_GT(DarkPixels(sheets[0], 0.85, 1.0), 50);
    EXPECT_EQ(DarkPixels(sheets[0], 0.0, 0.8), 0);
    EXPECT_GT(DarkPixels(sheets[1], 0.0, 0.15), 50);
    EXPECT_EQ(DarkPixels(sheets[1], 0.2, 1.0), 0);
    EXPECT_EQ(DarkPixels(sheets[2], 0.0, 1.0), 0);
}

// The number of sheets comes from the page and not from its windows, so blank sheets are printed
// too.
TEST(PagePrintWidget, APageWithoutWindowsPrintsWhiteSheets)
{
    PrintedPage printed;
    QTemporaryDir tmp;
    QString info;
    const std::vector<QImage> sheets = printed.Print(tmp.path(), "empty_page", &info);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
    for (const QImage& image : sheets) {
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(DarkPixels(image, 0.0, 1.0), 0);
    }
}

} // namespace
