// The alarm report of the sample printed to a PDF file through the real main
// frame: the tree's root clicked, Report tab > Add > Report > Alarms, then
// Print, the print dialog answered as a user prints to a file. The file holds
// the report's text on the paper chosen in the dialog.
#include "AlarmReportKit.h"
#include "desktop/report_view/PrintDialogAnswerer.h"

#include "pages/reports/HTMLTab.h"
#include "pages/reports/ReportView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using realprogram::RealProgram;
using realprogram::WaitUntil;

using reporttest::kEngineReady;

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

TEST(RealReportPdf, TheAlarmReportPrintedToAFileKeepsItsTextOnTheChosenPaper)
{
    ASSERT_TRUE(kEngineReady);
    RealProgram program;
    ASSERT_TRUE(program.Start(QSize(1366, 768)));
    HTMLTab* page = nullptr;
    // A question the report asks on its way is answered as offered, and told.
    QStringList answered;
    ASSERT_TRUE(reporttest::OpenAlarmReport(program, page, answered));
    EXPECT_TRUE(answered.isEmpty()) << answered.join(" / ").toStdString();
    RealProgram::SaveFramePictures(program.Frame(), nullptr, QStringLiteral("report_page_alarms"));
    if (const QString out = qEnvironmentVariable("PVX_RENDER_DIR"); !out.isEmpty()) {
        // The engine's frame is not in the frame's own picture: its view, once it has drawn.
        QWidget* view = page->View()->Widget();
        QElapsedTimer settle;
        settle.start();
        WaitUntil([&] { return settle.elapsed() > 1500; });
        (view->focusProxy() ? view->focusProxy() : view)->grab().save(out + QStringLiteral("/report_page_alarms_view.png"));
    }

    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/alarms.pdf");
    {
        printtest::PrintToFileAnswerer answer(pdf, QStringLiteral("A4"), QStringLiteral("15"));
        ASSERT_TRUE(program.ClickRibbonButton(33382));
        ASSERT_TRUE(answer.Done()) << answer.error.toStdString();
    }
    // The file appears whole once the engine's PDF is written.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(pdf); }));

    // A4 is 210 x 297 mm: 595.28 x 841.89 points (the engine rounds to its own units).
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 595.28, 1.0) << info.toStdString();
    EXPECT_NEAR(size.captured(2).toDouble(), 841.89, 1.0) << info.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString& part : {QStringLiteral("Alarm Report"), QStringLiteral("Pump P-101"), QStringLiteral("Motor DE"),
                                QStringLiteral("Velocity RMS")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in the PDF's text:\n" << text.toStdString();
    if (const QString out = qEnvironmentVariable("PVX_RENDER_DIR"); !out.isEmpty())
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf, out + "/sample_alarm_report_pdf"});
}

} // namespace
