// The sample's alarm report on the report page of the real main frame, at the
// laptop's 1366 x 768 and at 1920 x 1080: every cell in an alarm colour writes
// its value and letter bold in black or white, set in the cell, so that the
// Danger red does not swallow them. With PVX_RENDER_DIR set, the report view
// as drawn at each size.
#include "RealProgramKit.h"
#include "TabClicks.h"

#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/reports/HTMLTab.h"
#include "pages/reports/ReportView.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

using realprogram::RealProgram;
using realprogram::WaitUntil;

const bool kEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

QToolButton* MenuButton(CMyMFCRibbonBar* ribbon, const QString& text)
{
    for (QToolButton* button : ribbon->findChildren<QToolButton*>())
        if (button->isVisible() && button->menu() && realprogram::PlainText(button->text()) == text)
            return button;
    return nullptr;
}

TEST(RealReportColours, TheAlarmCellsOfTheReportWriteBoldInAColourOfTheirOwn)
{
    ASSERT_TRUE(kEngineReady);
    RealProgram program;
    ASSERT_TRUE(program.Start(QSize(1366, 768)));
    const std::vector<I_TreeItem*> items = program.AllTreeItems();
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(program.ClickTreeItem(items.front()));
    QTabBar* tabs = program.Ribbon()->findChild<QTabBar*>();
    ASSERT_TRUE(ClickTabOf(tabs, QStringLiteral("Report")));
    QApplication::processEvents();
    QToolButton* report = MenuButton(program.Ribbon(), QStringLiteral("Report"));
    ASSERT_NE(report, nullptr);
    {
        realprogram::ModalAnswerer answer;
        realprogram::MenuPicker picker({QStringLiteral("Alarms")});
        picker.Arm();
        QTest::mousePress(report, Qt::LeftButton, {}, QPoint(report->width() / 2, report->height() / 4));
        QTest::mouseRelease(report, Qt::LeftButton, {}, QPoint(report->width() / 2, report->height() / 4));
        ASSERT_TRUE(WaitUntil([&] { return picker.Finished(); }, 5000));
        ASSERT_TRUE(picker.Error().isEmpty()) << picker.Error().toStdString();
        QApplication::processEvents();
    }
    HTMLTab* page = program.DbWindow()->GetGraphPane()->GetTabCtrl()->FindReportTab();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && !page->Document().IsEmpty(); }));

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
