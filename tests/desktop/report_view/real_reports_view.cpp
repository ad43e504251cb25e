// The three reports of a small plant, built from a database file and shown,
// printed and pictured the way the report page does it.
#include "ViewTestWait.h"
#include "support/DbTestSupport.h"

#include "model/DataCellStatic.h"
#include "model/dbinterface/StatValue.h"
#include "pages/reports/AlarmReport.h"
#include "pages/reports/BasicReport.h"
#include "pages/reports/HTMLTab.h"
#include "pages/reports/StructureReport.h"
#include "report_view/HTMLEditor.h"
#include "platform/Locale.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <gtest/gtest.h>

namespace {

constexpr double kDay = 86400000.0;
constexpr double kT0 = 9000.0 * kDay;

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

class PlantReports : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        platform::LocaleInfo info;
        platform::SetLocaleOverride(&info);
        MakeCurrentDb(path);
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->ReadSeverities());
        ASSERT_GE(db->Severities.size(), 4u);
        for (const SeverityRec& s : db->Severities)
            sev.push_back(s.ID);
        CBranch* site = AddBranch(db->TreeRoot.Get(), kBranchPlain, QStringLiteral("Site \u010Cerven\u00E1"));
        CBranch* pump = AddBranch(site, kBranchMachine, QStringLiteral("Pump 1"));
        pump->SeverityId = sev[3];
        CBranch* de = AddBranch(pump, kBranchMeasPoint2D, QStringLiteral("Drive end"));
        CBranch* nde = AddBranch(pump, kBranchMeasPoint1D, QStringLiteral("Non-drive end"));
        Cell(de, "Velocity", sev[3], {{0.0040, sev[1]}, {0.0045, sev[2]}, {0.0071, sev[3]}});
        Cell(de, "Envelope", sev[2], {{0.0021, sev[1]}, {0.0030, sev[2]}});
        Cell(nde, "Velocity", sev[1], {{0.0020, sev[1]}, {0.0018, sev[1]}});
    }
    void TearDown() override
    {
        db.reset();
        platform::SetLocaleOverride(nullptr);
        dbtest::DbFolderTest::TearDown();
    }
    CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        parent->AddChild(branch);
        EXPECT_TRUE(branch->SaveToDb());
        return branch;
    }
    void Cell(CBranch* parent, const char* name, int severity, const std::vector<std::pair<double, int>>& readings)
    {
        CDataCell* cell = dbtest::AddSavedCell<CDataCellWideband>(db.get(), parent, QString::fromUtf8(name));
        std::vector<StatValue> values(readings.size());
        for (size_t i = 0; i < readings.size(); ++i) {
            values[i].SetTimeValue(kT0 + double(i) * kDay);
            values[i].Value = readings[i].first;
            values[i].AlarmId = readings[i].second;
        }
        int count = int(values.size());
        EXPECT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));
        cell->SeverityId = severity;
    }

    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::vector<int> sev;
};

TEST_F(PlantReports, ThreeReportsShowAndPrintOneSheetEach)
{
    std::vector<I_DB_TreeItem*> selection = {db->TreeRoot.Get()};
    QString structure;
    QString alarm;
    QString basic;
    {
        CStructureReport report;
        report.SetItems(selection);
        ASSERT_EQ(report.BuildHtml(structure), 1);
    }
    {
        CAlarmReport report;
        report.SetItems(selection);
        ASSERT_EQ(report.BuildHtml(alarm), 1);
    }
    {
        ReportTimeSpan span;
        span.mode = FromTo;
        span.from = TimeValueToSystemTime(kT0);
        span.to = TimeValueToSystemTime(kT0 + 10 * kDay);
        CBasicReport report(span);
        report.SetItems(selection);
        ASSERT_EQ(report.BuildHtmlGrouped(basic), 1);
    }
    HTMLTab page(QStringLiteral("Report"), db.get(),
                 std::make_unique<ReportDocument>(QString(), QString(), QStringLiteral("")), nullptr);
    page.resize(900, 700);
    page.show();
    int shown = 0;
    page.onShown = [&] { ++shown; };
    auto* view = dynamic_cast<HTMLEditor*>(page.View());
    ASSERT_NE(view, nullptr);
    for (const QString* fragment : {&structure, &alarm, &basic}) {
        const int before = shown;
        ASSERT_TRUE(page.AppendReport(fragment));
        ASSERT_TRUE(WaitUntil([&] { return shown > before; }));
    }
    QString text;
    bool read = false;
    view->page()->toPlainText([&](const QString& t) {
        text = t;
        read = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return read; }));
    const qsizetype s = text.indexOf(QStringLiteral("Structure Report"));
    const qsizetype a = text.indexOf(QStringLiteral("Alarm Report"));
    const qsizetype b = text.indexOf(QStringLiteral("Basic Report"));
    EXPECT_GE(s, 0);
    EXPECT_GT(a, s);
    EXPECT_GT(b, a);
    // The tree's non-ASCII name arrives intact through the UTF-8 document.
    EXPECT_TRUE(text.contains(QStringLiteral("Site \u010Cerven\u00E1")));

    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/plant.pdf");
    bool finished = false;
    QObject::connect(view->page(), &QWebEnginePage::pdfPrintingFinished, view,
                     [&](const QString&, bool) { finished = true; });
    view->page()->printToPdf(pdf);
    ASSERT_TRUE(WaitUntil([&] { return finished; }));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")).match(info).hasMatch()) << info.toStdString();

    if (const QByteArray render = qgetenv("PVX_RENDER_DIR"); !render.isEmpty()) {
        const QString out = QString::fromLocal8Bit(render);
        view->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0)"), QWebEngineScript::ApplicationWorld);
        QElapsedTimer settle;
        settle.start();
        WaitUntil([&] { return settle.elapsed() > 1000; });
        (view->focusProxy() ? view->focusProxy() : static_cast<QWidget*>(view))->grab().save(out + "/plant_reports_top.png");
        view->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 20000000)"), QWebEngineScript::ApplicationWorld);
        settle.restart();
        WaitUntil([&] { return settle.elapsed() > 1000; });
        (view->focusProxy() ? view->focusProxy() : static_cast<QWidget*>(view))->grab().save(out + "/plant_reports_end.png");
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf, out + "/plant_reports_pdf"});
    }
}

} // namespace
