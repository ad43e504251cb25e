// Printing a three-sheet A4 page of 20 placeholder graphs and 20 text boxes
// into a PDF against painting the same sheets into three pictures of the
// printer's pixel size: the cost of the PDF engine beside the drawing itself.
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
#include <memory>

namespace {

struct Page
{
    std::unique_ptr<CBranch> point{new CBranch(nullptr, nullptr, kBranchMeasPoint1D)};
    CTab page{QStringLiteral("Report_1"), nullptr, ProtocolTab::kA4};

    Page()
    {
        page.resize(800, 600);
        page.AddSheet();
        page.AddSheet();
        const QRect all = page.GetPageRect();
        for (int i = 0; i < 20; ++i) {
            CDataCell* cell = CreateDataCell(DCK_Wideband, nullptr, point.get());
            cell->ID = 10 + i;
            point->AddChild(cell);
            const int x = (i % 4) * all.width() / 4;
            const int y = (i / 4) * all.height() / 5;
            page.AddGraphForCell(cell, nullptr, QRect(x, y, all.width() / 4 - 4, all.height() / 10));
            page.AddText2Item(nullptr, QRect(x, y + all.height() / 10 + 4, all.width() / 4 - 4, 30));
        }
    }
};

void SetUpPrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

void BM_PrintToPdf(benchmark::State& state)
{
    Page page;
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::ScreenResolution);
        SetUpPrinter(printer, dir.filePath(QStringLiteral("page.pdf")));
        benchmark::DoNotOptimize(PrintTabTo(page.page, printer));
    }
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond);

void BM_PaintIntoImages(benchmark::State& state)
{
    Page page;
    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, dir.filePath(QStringLiteral("unused.pdf")));
    const QSize size = printer.pageRect(QPrinter::DevicePixel).toRect().size();
    for (auto _ : state) {
        for (int sheet = 0; sheet < 3; ++sheet) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            page.page.PrintSheet(painter, sheet, size.width(), size.height());
            painter.end();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(BM_PaintIntoImages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto pdf = reporter.times.find("BM_PrintToPdf");
    const auto images = reporter.times.find("BM_PaintIntoImages");
    if (pdf != reporter.times.end() && images != reporter.times.end() && images->second > 0) {
        std::printf("three sheets into a PDF: %.3f ms, into three pictures: %.3f ms, PDF / pictures: %.2f\n",
                    pdf->second, images->second, pdf->second / images->second);
    }
    return 0;
}
