// Printing an A4 page of three sheets with 20 placeholder graphs and 20 text
// boxes, and of thirty sheets with ten times the items: into a PDF, and
// painted into pictures of the printer's pixel size. Each against a bare
// QPainter drawing what the sheets show (per graph its frames, caption bar,
// placeholder fill, texts and the outline; the text boxes print nothing) at
// the same device rectangles, into the same PDF engine and the same pictures.
// Prints ours, the baseline, the ratio at both sizes and the growth.
#include "shared/TimeReporter.h"

#include "pages/PagePrint.h"
#include "pages/Tab.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/CellMeasDef.h"
#include "model/dbinterface/Protocol.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kSheets = 3;
constexpr int kGraphs = 20;

// sheets sheets of graphs graphs in four columns, a text box under each.
struct Page
{
    std::unique_ptr<CBranch> point{new CBranch(nullptr, nullptr, kBranchMeasPoint1D)};
    CTab page{QStringLiteral("Report_1"), nullptr, ProtocolTab::kA4};
    std::vector<QRect> graphs; // page coordinates

    Page(int sheets, int count)
    {
        page.resize(800, 600);
        for (int s = 1; s < sheets; ++s)
            page.AddSheet();
        const QRect all = page.GetPageRect();
        const int rows = count / 4;
        for (int i = 0; i < count; ++i) {
            CDataCell* cell = CreateDataCell(DCK_Wideband, nullptr, point.get());
            cell->ID = 10 + i;
            point->AddChild(cell);
            const int x = (i % 4) * all.width() / 4;
            const int y = (i / 4) * all.height() / rows;
            const QRect graph(x, y, all.width() / 4 - 4, all.height() / (2 * rows));
            page.AddGraphForCell(cell, nullptr, graph);
            page.AddText2Item(nullptr, QRect(x, y + all.height() / (2 * rows) + 4, all.width() / 4 - 4, 30));
            graphs.push_back(graph.translated(-all.topLeft()));
        }
    }
};

// One page of each size, made once; gone before the application.
std::map<int, std::unique_ptr<Page>> g_pages;

Page& ThePage(int sheets)
{
    auto& page = g_pages[sheets];
    if (!page)
        page = std::make_unique<Page>(sheets, kGraphs * sheets / kSheets);
    return *page;
}

void SetUpPrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// What a sheet of the page shows, drawn with the painter alone: the rectangles
// of the graphs on it scaled from the page to the device, the texts in the
// graphs' face (the PDF embeds the fonts used, so the face counts).
void BareSheet(QPainter& painter, const Page& page, int sheets, int sheet, QSize size)
{
    const QRect all = page.page.GetPageRect();
    const double scale = double(size.width()) / all.width();
    const int sheetHeight = all.height() / sheets;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    for (size_t i = 0; i < page.graphs.size(); ++i) {
        const QRect& g = page.graphs[i];
        if (g.bottom() < sheet * sheetHeight || g.top() >= (sheet + 1) * sheetHeight)
            continue;
        const QRect frame(int(g.left() * scale), int((g.top() - sheet * sheetHeight) * scale), int(g.width() * scale),
                          int(g.height() * scale));
        const int titleHeight = std::max(frame.height() / 8, 1);
        const QRect title(frame.left(), frame.top(), frame.width(), titleHeight);
        const QRect client = frame.adjusted(1, titleHeight, -1, -1);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.drawRect(client.adjusted(-1, 0, 0, 0));
        painter.fillRect(client, QColor(250, 250, 250));
        const QRect bar(client.left(), client.top(), client.width(), std::min(20, client.height()));
        painter.fillRect(bar, QColor(191, 205, 219));
        painter.drawText(bar.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         QStringLiteral("Cell %1").arg(i));
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(client.adjusted(0, 0, -1, -1));
        painter.drawText(client.adjusted(0, bar.height(), 0, 0), Qt::AlignCenter, QStringLiteral("Trend"));
        painter.fillRect(title, Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(title.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("Cell %1").arg(i));
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
        painter.drawLine(frame.bottomRight(), frame.bottomLeft());
        painter.drawLine(frame.bottomLeft(), frame.topLeft());
    }
}

void BM_PrintToPdf(benchmark::State& state)
{
    Page& page = ThePage(int(state.range(0)));
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::ScreenResolution);
        SetUpPrinter(printer, dir.filePath(QStringLiteral("page.pdf")));
        benchmark::DoNotOptimize(PrintTabTo(page.page, printer));
    }
}
BENCHMARK(BM_PrintToPdf)->Arg(kSheets)->Arg(10 * kSheets)->Unit(benchmark::kMillisecond);

void BM_BarePdf(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    Page& page = ThePage(sheets);
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::ScreenResolution);
        SetUpPrinter(printer, dir.filePath(QStringLiteral("bare.pdf")));
        const QSize size = printer.pageRect(QPrinter::DevicePixel).toRect().size();
        QPainter painter(&printer);
        for (int sheet = 0; sheet < sheets; ++sheet) {
            if (sheet > 0)
                printer.newPage();
            BareSheet(painter, page, sheets, sheet, size);
        }
        benchmark::DoNotOptimize(painter.end());
    }
}
BENCHMARK(BM_BarePdf)->Arg(kSheets)->Arg(10 * kSheets)->Unit(benchmark::kMillisecond);

QSize PrinterPixels()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, dir.filePath(QStringLiteral("unused.pdf")));
    return printer.pageRect(QPrinter::DevicePixel).toRect().size();
}

void BM_PaintIntoImages(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    Page& page = ThePage(sheets);
    const QSize size = PrinterPixels();
    for (auto _ : state) {
        for (int sheet = 0; sheet < sheets; ++sheet) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            page.page.PrintSheet(painter, sheet, size.width(), size.height());
            painter.end();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(BM_PaintIntoImages)->Arg(kSheets)->Arg(10 * kSheets)->Unit(benchmark::kMillisecond);

void BM_BareImages(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    Page& page = ThePage(sheets);
    const QSize size = PrinterPixels();
    for (auto _ : state) {
        for (int sheet = 0; sheet < sheets; ++sheet) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            BareSheet(painter, page, sheets, sheet, size);
            painter.end();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(BM_BareImages)->Arg(kSheets)->Arg(10 * kSheets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "3 sheets of 20 graphs into a PDF vs bare QPainter into a PDF", "BM_PrintToPdf",
                    "BM_BarePdf", kSheets);
    PrintComparison(reporter, "3 sheets of 20 graphs into pictures vs bare QPainter into pictures",
                    "BM_PaintIntoImages", "BM_BareImages", kSheets);
    g_pages.clear();
    return 0;
}
