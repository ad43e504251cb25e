// The sample's alarm report on the report page of the real main frame, at the
// laptop's 1366 x 768 and at 1920 x 1080: every cell in an alarm colour writes
// its value and letter bold in black or white, set in the cell, so that the
// Danger red does not swallow them. With PVX_RENDER_DIR set, the report view
// as drawn at each size.
#include "AlarmReportKit.h"

#include "pages/reports/HTMLTab.h"
#include "pages/reports/ReportView.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

using realprogram::RealProgram;
using realprogram::WaitUntil;

using reporttest::kEngineReady;

TEST(RealReportColours, TheAlarmCellsOfTheReportWriteBoldInAColourOfTheirOwn)
{
    ASSERT_TRUE(kEngineReady);
    RealProgram program;
    ASSERT_TRUE(program.Start(QSize(1366, 768)));
    HTMLTab* page = nullptr;
    QStringList answered;
    ASSERT_TRUE(reporttest::OpenAlarmReport(program, page, answered));

    // Every cell with a background of an alarm colour (white is none).
    const QString html = page->Document().Text();
    const QRegularExpression coloured(QStringLiteral("<td bgcolor=\"#([0-9A-F]{6})\"([^>]*)>"));
    int cells = 0;
    bool danger = false;
    for (const QRegularExpressionMatch& cell : coloured.globalMatch(html)) {
        if (cell.captured(1) == QLatin1String("FFFFFF"))
            continue;
        ++cells;
        danger = danger || cell.captured(1) == QLatin1String("FF0000");
        EXPECT_TRUE(cell.captured(2).contains(QLatin1String("font-weight:bold"))) << cell.captured(0).toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("color:#(000000|FFFFFF)")).match(cell.captured(2)).hasMatch())
            << cell.captured(0).toStdString();
    }
    EXPECT_GT(cells, 0);
    EXPECT_TRUE(danger) << "the sample's report shows no Danger cell";

    if (const QString out = qEnvironmentVariable("PVX_RENDER_DIR"); !out.isEmpty()) {
        for (const QSize frame : {QSize(1366, 768), QSize(1920, 1080)}) {
            program.Frame()->resize(frame);
            QWidget* view = page->View()->Widget();
            QElapsedTimer settle;
            settle.start();
            WaitUntil([&] { return settle.elapsed() > 1500; });
            RealProgram::SaveFramePictures(program.Frame(), nullptr, QStringLiteral("alarm_report_frame"));
            (view->focusProxy() ? view->focusProxy() : view)
                ->grab()
                .save(out + QStringLiteral("/alarm_report_view_%1.png").arg(frame.width()));
        }
    }
}

} // namespace
