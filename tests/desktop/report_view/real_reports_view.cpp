// The three reports of a small plant, built from a database file and shown,
// printed and pictured the way the report page does it.
#include "PrintDialogAnswerer.h"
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

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Milliseconds in a day: 24 * 60 * 60 * 1000. The readings lie whole days apart, counted from kT0.
constexpr double kDay = 86400000.0;
constexpr double kT0 = 9000.0 * kDay;

// Gives the tool's standard output, or an empty string when it cannot be started or has not ended
// within a minute. The exit code is not looked at, so a caller notices a failed tool only because
// the text it expects is not in the output.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

// Each test gets its own database with a small plant: one site, one pump, two measuring points and
// three cells with readings. The reports are built from this tree and the pages are opened on the
// same database object.
class PlantReports : public dbtest::DbFolderTest
{
protected:
    // Shows the page with the html appended and waits until the engine has shown it.
    static bool ShowReport(HTMLTab& page, const QString& html)
    {
        page.show();
        // The counter is shared with the callback because page.onShown stays set after this
        // function has returned; a plain local would be gone when a later load calls it.
        auto shown = std::make_shared<int>(0);
        page.onShown = [shown] { ++*shown; };
        // A refused append ends here at once, without waiting for a load that would not come. The
        // html is handed over by address, so it has to live through the call; a temporary argument
        // does, until the caller's whole expression ends.
        return page.AppendReport(&html) && WaitUntil([shown] { return *shown > 0; });
    }

    void SetUp() override
    {
        // The base class goes first: path, used below to open the database, comes from it.
        dbtest::DbFolderTest::SetUp();
        platform::LocaleInfo info;
        platform::SetLocaleOverride(&info);
        MakeCurrentDb(path);
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->ReadSeverities());
        // The plant below uses sev[1] to sev[3], so fewer than four severities must stop the
        // set-up before those are indexed.
        ASSERT_GE(db->Severities.size(), 4u);
        for (const SeverityRec& s : db->Severities)
            sev.push_back(s.ID);
        // The name carries two letters outside ASCII on purpose: the first test looks for it in
        // the shown page to prove the encoding on the whole way from the database object to the
        // engine.
        CBranch* site = AddBranch(db->TreeRoot.Get(), kBranchPlain, QStringLiteral("Site \u010Cerven\u00E1"));
        CBranch* pump = AddBranch(site, kBranchMachine, QStringLiteral("Pump 1"));
        pump->SeverityId = sev[3];
        CBranch* de = AddBranch(pump, kBranchMeasPoint2D, QStringLiteral("Drive end"));
        CBranch* nde = AddBranch(pump, kBranchMeasPoint1D, QStringLiteral("Non-drive end"));
        // Each pair is a value and the severity it raised, oldest first. In all three cells the
        // severity given for the cell itself equals that of its last reading, so the tree and the
        // history tell the same story.
        Cell(de, "Velocity", sev[3], {{0.0040, sev[1]}, {0.0045, sev[2]}, {0.0071, sev[3]}});
        Cell(de, "Envelope", sev[2], {{0.0021, sev[1]}, {0.0030, sev[2]}});
        Cell(nde, "Velocity", sev[1], {{0.0020, sev[1]}, {0.0018, sev[1]}});
    }
    void TearDown() override
    {
        // The database object goes before the base class clears up, since it was opened on the
        // file the base class provides.
        db.reset();
        platform::SetLocaleOverride(nullptr);
        dbtest::DbFolderTest::TearDown();
    }
    // Links the branch under its parent before saving it. A failed save is recorded but the branch
    // is still returned, so the set-up runs on and the test reports the failure.
    CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        parent->AddChild(branch);
        EXPECT_TRUE(branch->SaveToDb());
        return branch;
    }
    // Saves a wideband cell with one reading a day from kT0: for three readings the last, i = 2,
    // is stamped kT0 + 2 * kDay, which is day 9002.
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
        // Set on the object in memory only, after the readings are saved; nothing here writes it
        // back to the file.
        cell->SeverityId = severity;
    }

    // Declared before db, which is opened with its address: members are destroyed in reverse
    // order, so the sink outlives the database object even if TearDown did not reset it.
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    // The severity IDs in the order in which the database lists them. Tests and set-up name a
    // severity by its place here, not by a fixed ID.
    std::vector<int> sev;
};

// Follows the three fragments through one page: built from the same selection, appended in turn,
// read back as plain text and then printed, where each report must take one sheet.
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
        // Ten days from kT0 take in every reading of the plant, the latest of which lies two days
        // after the start.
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
        // The count is taken before the append, so the wait ends only on a load that follows it.
        // Waiting for each fragment keeps the next append from meeting a document that is still
        // loading.
        const int before = shown;
        ASSERT_TRUE(page.AppendReport(fragment));
        ASSERT_TRUE(WaitUntil([&] { return shown > before; }));
    }
    QString text;
    bool read = false;
    // The engine answers later through the callback, so the text may be read only after the flag
    // is set; until then it is empty.
    view->page()->toPlainText([&](const QString& t) {
        text = t;
        read = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return read; }));
    // indexOf gives -1 for a missing heading, so these three checks prove presence as well as
    // order: with the structure report at 0 or later, a missing alarm report would fail as -1 > s.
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
    // Connected before the print starts so that the signal cannot be missed. The success flag is
    // left aside, because the page count read from the file below would fail for a file that was
    // not written.
    QObject::connect(view->page(), &QWebEnginePage::pdfPrintingFinished, view,
                     [&](const QString&, bool) { finished = true; });
    view->page()->printToPdf(pdf);
    ASSERT_TRUE(WaitUntil([&] { return finished; }));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // The line break in the pattern matters: without it a count such as 30 would match as well.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")).match(info).hasMatch()) << info.toStdString();

    if (const QByteArray render = qgetenv("PVX_RENDER_DIR"); !render.isEmpty()) {
        const QString out = QString::fromLocal8Bit(render);
        view->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0)"), QWebEngineScript::ApplicationWorld);
        // The script runs in a world apart from the page's own scripts. Scrolling to the top is
        // needed because the view may stand further down after the appends.
        QElapsedTimer settle;
        settle.start();
        // Not a check: the condition only keeps events running for a second, so that the engine
        // can deliver the scrolled frame before the picture is taken.
        WaitUntil([&] { return settle.elapsed() > 1000; });
        (view->focusProxy() ? view->focusProxy() : static_cast<QWidget*>(view))->grab().save(out + "/plant_reports_top.png");
        // A distance far beyond the document's height; the browser stops at the end, so the height
        // need not be known.
        view->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 20000000)"), QWebEngineScript::ApplicationWorld);
        settle.restart();
        WaitUntil([&] { return settle.elapsed() > 1000; });
        (view->focusProxy() ? view->focusProxy() : static_cast<QWidget*>(view))->grab().save(out + "/plant_reports_end.png");
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf, out + "/plant_reports_pdf"});
    }
}

// The alarm report printed to a PDF file from the print dialog: the file holds
// the report's text (not a picture of each sheet) on the paper and within the
// margins chosen there.
TEST_F(PlantReports, TheAlarmReportPrintedToAPdfFileKeepsItsTextOnTheChosenPaper)
{
    std::vector<I_DB_TreeItem*> selection = {db->TreeRoot.Get()};
    QString alarm;
    {
        CAlarmReport report;
        report.SetItems(selection);
        ASSERT_EQ(report.BuildHtml(alarm), 1);
    }
    HTMLTab page(QStringLiteral("Report"), db.get(),
                 std::make_unique<ReportDocument>(QString(), QString(), QStringLiteral("")), nullptr);
    page.resize(900, 700);
    ASSERT_TRUE(ShowReport(page, alarm));
    auto* view = dynamic_cast<HTMLEditor*>(page.View());
    ASSERT_NE(view, nullptr);

    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/alarms.pdf");
    bool told = false;
    QString reason;
    // Called once the file is finished or has failed; an empty reason stands for success, which
    // the test checks after the wait.
    view->onPdfWritten = [&](const QString& path, const QString& why) {
        told = true;
        reason = why;
        EXPECT_EQ(path, pdf);
    };
    {
        // Must exist before PrintReport, which opens the dialog that it answers with the file
        // name, the paper and the margins in millimetres. The scope ends its work as soon as the
        // dialog has been dealt with.
        printtest::PrintToFileAnswerer answer(pdf, QStringLiteral("A5"), QStringLiteral("20"));
        page.PrintReport();
        ASSERT_TRUE(answer.Done()) << answer.error.toStdString();
    }
    // Closing the dialog does not mean that the file is complete, so the tools below may read it
    // only after the callback.
    ASSERT_TRUE(WaitUntil([&] { return told; }));
    EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();

    // A5 is 148 x 210 mm: 419.53 x 595.28 points (the engine rounds to its own units).
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // Captures width and height in points, 1/72 inch: 148 mm / 25.4 * 72 = 419.53. The order of
    // the two numbers also shows that the sheet is upright.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 419.53, 1.0) << info.toStdString();
    EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 1.0) << info.toStdString();
    // The dash sends the text to standard output, which is what RunTool returns.
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString& part : {QStringLiteral("Alarm Report"), QStringLiteral("Pump 1"), QStringLiteral("Drive end"),
                                QStringLiteral("Velocity"), QStringLiteral("Envelope")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in the PDF's text:\n" << text.toStdString();
    // Every word within the 20 mm (56.69 points) margins of each sheet.
    const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // With -bbox the tool writes one word element per word, with its box in points measured from
    // the top left corner of the sheet.
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""));
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++words;
        const double xMin = m.captured(1).toDouble(), yMin = m.captured(2).toDouble();
        const double xMax = m.captured(3).toDouble(), yMax = m.captured(4).toDouble();
        // The limit of 56.0 leaves 0.69 points for rounding below the exact margin of 56.69. On
        // the far sides the limits come to 363.53 and 539.28.
        EXPECT_GE(xMin, 56.0);
        EXPECT_GE(yMin, 56.0);
        EXPECT_LE(xMax, 419.53 - 56.0);
        EXPECT_LE(yMax, 595.28 - 56.0);
    }
    // Guards the loop above: with no output from the tool it would run zero times and pass without
    // having checked a word.
    EXPECT_GT(words, 10);
    if (const QByteArray render = qgetenv("PVX_RENDER_DIR"); !render.isEmpty()) {
        const QString out = QString::fromLocal8Bit(render);
        // QFile::copy does not overwrite, so a file left by an earlier run has to go first.
        QFile::remove(out + QStringLiteral("/alarm_report_a5.pdf"));
        QFile::copy(pdf, out + QStringLiteral("/alarm_report_a5.pdf"));
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, out + "/alarm_report_a5_pdf"});
    }
}

// A PDF file that cannot be written is said with its path and reason, once.
TEST_F(PlantReports, APdfFileThatCannotBeWrittenIsSaid)
{
    HTMLTab page(QStringLiteral("Report"), db.get(),
                 std::make_unique<ReportDocument>(QString(), QString(), QStringLiteral("")), nullptr);
    ASSERT_TRUE(ShowReport(page, QStringLiteral("<p>Pump 1 alarm</p>")));
    auto* view = dynamic_cast<HTMLEditor*>(page.View());
    ASSERT_NE(view, nullptr);
    QTemporaryDir dir;
    // A folder that is not there stops root too.
    const QString pdf = dir.path() + QStringLiteral("/gone/alarms.pdf");
    int told = 0;
    QString reason;
    view->onPdfWritten = [&](const QString&, const QString& why) {
        ++told;
        reason = why;
    };
    // Goes to the view directly, without the dialog. The printer is held by a shared pointer, as
    // PrintTo takes it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    view->PrintTo(printer);
    ASSERT_TRUE(WaitUntil([&] { return told > 0; }));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    QMessageBox* box = nullptr;
    // The box is searched among the top-level windows, because the view hands out no pointer to
    // it, and it need not be up yet when the callback comes.
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shownBox = qobject_cast<QMessageBox*>(window); shownBox && shownBox->isVisible())
                box = shownBox;
        return box != nullptr;
    }));
    // The box shows the path as the platform writes it, so the expected text is converted the same
    // way.
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(pdf))) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains(reason)) << box->text().toStdString();
    if (const QByteArray render = qgetenv("PVX_RENDER_DIR"); !render.isEmpty())
        box->grab().save(QString::fromLocal8Bit(render) + QStringLiteral("/pdf_not_written_box.png"));
    box->close();
}

// Escape typed into the print dialog (its focus on the file name) closes it,
// as in every dialog: the report view's own keys stay in the view.
TEST_F(PlantReports, EscapeClosesThePrintDialog)
{
    HTMLTab page(QStringLiteral("Report"), db.get(),
                 std::make_unique<ReportDocument>(QString(), QString(), QStringLiteral("")), nullptr);
    ASSERT_TRUE(ShowReport(page, QStringLiteral("<p>Pump 1 alarm</p>")));
    bool escaped = false;
    bool forced = false;
    int ticks = 0;
    // PrintReport does not return while the dialog is open, so the key has to come from a timer
    // that fires inside the dialog's own event loop.
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = printtest::OpenModal();
        // Ticks before the dialog is up, or with some other modal window in front, do nothing and
        // do not count towards the limit.
        if (!modal || qstrcmp(modal->metaObject()->className(), "QPrintDialog") != 0)
            return;
        if (!escaped) {
            escaped = true;
            // Sent to the widget that has the focus, as typing would be, so the key takes the same
            // way up to the dialog as a user's.
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
        } else if (++ticks > 40) {
            // Still open a while after the key: closed here, so that the test can fail.
            forced = true;
            // Reached on the 41st tick after the key, about two seconds at 50 ms each. Without it
            // a dialog that ignores Escape would hold the test for good.
            static_cast<QDialog*>(modal)->reject();
        }
    });
    user.start();
    page.PrintReport();
    user.stop();
    EXPECT_TRUE(escaped);
    EXPECT_FALSE(forced) << "Escape did not close the print dialog";
}

} // namespace
