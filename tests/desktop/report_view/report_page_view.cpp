/*
 * Drives the report page and its web view as a user would: fragments are appended, scrolled,
 * selected, copied, printed and cleared, and the result is read back from the engine. The engine
 * works asynchronously, so each step is followed by a wait that keeps events running until a
 * callback, a signal or a changed state shows it is done. The fixture's counter of finished loads
 * is the common measure: a test notes it, starts a load and waits for it to grow. Printed output
 * is judged from the PDF file through command line tools.
 */
#include "ViewTestWait.h"
#include "pages/reports/HTMLTab.h"
#include "pages/reports/ReportView.h"
#include "report_view/HTMLEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// An empty string stands for a tool that is not installed or takes longer than a minute; the
// checks on its output then fail in the test that asked.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString Report(int n, int paragraphs)
{
    QString html = QStringLiteral("<div class=\"myH1\">Report %1</div>").arg(n);
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p>Report %1 line %2</p>").arg(n).arg(i);
    return html;
}

// sendEvent delivers at once and takes no ownership, so the events may live on the stack. What the
// engine does with the key still comes later, and callers wait for its effect.
void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(target, &release);
}

class ReportPageView : public testing::Test
{
protected:
    void SetUp() override
    {
        page = std::make_unique<HTMLTab>(QStringLiteral("Report"), nullptr,
                                         std::make_unique<ReportDocument>(QString(), QString(), QStringLiteral("")),
                                         nullptr);
        page->resize(800, 600);
        page->show();
        // Counts every finished load of the page, including those started on the view directly.
        // Tests compare it with an earlier value instead of expecting a fixed number.
        page->onShown = [this] { ++shown; };
        view = dynamic_cast<HTMLEditor*>(page->View());
        ASSERT_NE(view, nullptr);
    }
    // The assertions here leave only this function, not the calling test: after a failed append
    // the test runs on, already marked as failed.
    void AppendAndWait(const QString& fragment)
    {
        const int before = shown;
        ASSERT_TRUE(page->AppendReport(&fragment));
        // The report commands wait while the document loads.
        EXPECT_TRUE(page->IsBusy());
        ASSERT_TRUE(WaitUntil([&] { return shown > before; }));
        EXPECT_FALSE(page->IsBusy());
    }
    // True only when the engine reports success before the wait runs out. The signal is connected
    // before the print starts, so even a quick finish is seen.
    bool PrintPdf(const QString& path)
    {
        bool finished = false;
        bool ok = false;
        QObject::connect(view->page(), &QWebEnginePage::pdfPrintingFinished, view, [&](const QString&, bool success) {
            finished = true;
            ok = success;
        });
        view->page()->printToPdf(path);
        return WaitUntil([&] { return finished; }) && ok;
    }
    std::unique_ptr<HTMLTab> page;
    // Belongs to the page; the fixture only borrows it, so it must not be used once the page is
    // gone.
    HTMLEditor* view = nullptr;
    int shown = 0;
};

// Forty paragraphs a report make the document taller than the window of 600 pixels, without which
// there would be nothing to scroll.
TEST_F(ReportPageView, ThreeReportsAreShownAndTheViewEndsAtTheBottom)
{
    for (int n = 1; n <= 3; ++n)
        AppendAndWait(Report(n, 40));
    const QString text = PlainText(view->page());
    const qsizetype one = text.indexOf(QStringLiteral("Report 1 line 39"));
    const qsizetype two = text.indexOf(QStringLiteral("Report 2 line 0"));
    const qsizetype three = text.indexOf(QStringLiteral("Report 3 line 39"));
    EXPECT_GE(one, 0);
    EXPECT_GT(two, one);
    EXPECT_GT(three, two);
    // The end of the document is in sight, as the document itself measures it.
    ASSERT_TRUE(WaitUntil([&] {
        // Asked anew on each turn, since scrolling may follow the load. Two pixels are allowed for
        // rounding: with a height of 2000 and a window of 600, a position of 1398 passes. A
        // position of 0 does not count, as a document that fits would otherwise pass.
        bool answered = false;
        QVariant atEnd;
        view->page()->runJavaScript(
            QStringLiteral("window.scrollY > 0 && window.scrollY + window.innerHeight >= "
                           "document.documentElement.scrollHeight - 2"),
            QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
                atEnd = v;
                answered = true;
            });
        // The answer must arrive before this turn ends, because the callback writes to its local
        // variables.
        WaitUntil([&] { return answered; });
        return atEnd.toBool();
    }));
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty()) {
        // The engine's compositor delivers its frame after the load.
        QElapsedTimer settle;
        settle.start();
        WaitUntil([&] { return settle.elapsed() > 1000; });
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        target->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/report_page.png"));
    }
}

TEST_F(ReportPageView, CopyPutsTheSelectionOnTheClipboardAndPasteChangesNothing)
{
    AppendAndWait(QStringLiteral("<p>Bearing A alarm</p>"));
    // The engine takes its keys through an inner widget, which the view names as its focus proxy;
    // keys sent to the view itself would not show what typing does.
    QWidget* input = view->focusProxy();
    ASSERT_NE(input, nullptr);
    // A known text first, so that finding the report's text later proves that the copy put it
    // there.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    SendKey(input, Qt::Key_A, Qt::ControlModifier);
    // The selection is made in the engine's own time; copying before it is there would find
    // nothing to copy.
    ASSERT_TRUE(WaitUntil([&] { return view->page()->selectedText().contains(QStringLiteral("Bearing A alarm")); }));
    SendKey(input, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil(
        [&] { return QApplication::clipboard()->text().contains(QStringLiteral("Bearing A alarm")); }));
    const QString textBefore = PlainText(view->page());
    // Both ways to paste, then cut and delete, all with the whole text still selected, so that any
    // editing would show as a changed text.
    for (const auto& [key, mods] : {std::pair{int(Qt::Key_V), Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{int(Qt::Key_Insert), Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                    std::pair{int(Qt::Key_X), Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{int(Qt::Key_Delete), Qt::KeyboardModifiers(Qt::NoModifier)}})
        SendKey(input, key, mods);
    EXPECT_EQ(PlainText(view->page()), textBefore);
    SendKey(input, Qt::Key_Escape, Qt::NoModifier);
    ASSERT_TRUE(WaitUntil([&] { return view->page()->selectedText().isEmpty(); }));
}

// Three short reports would fit on one sheet, so three pages can only come from the breaks between
// them.
TEST_F(ReportPageView, PrintedReportsStartOnNewSheetsWithoutTheNoprintParts)
{
    AppendAndWait(Report(1, 3) + QStringLiteral("<p class=\"noprint\">Screen only paragraph</p>"));
    AppendAndWait(Report(2, 3));
    AppendAndWait(Report(3, 3));
    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/report.pdf");
    ASSERT_TRUE(PrintPdf(pdf));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")).match(info).hasMatch()) << info.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The last line is looked for first: it shows that the text was really extracted, without
    // which the missing screen-only paragraph would prove nothing.
    EXPECT_TRUE(text.contains(QStringLiteral("Report 3 line 2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Screen only paragraph")));
    if (const QByteArray render = qgetenv("PVX_RENDER_DIR"); !render.isEmpty()) {
        QFile::copy(pdf, QString::fromLocal8Bit(render) + QStringLiteral("/report.pdf"));
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                                         QString::fromLocal8Bit(render) + QStringLiteral("/report_pdf")});
    }
}

TEST_F(ReportPageView, ClearingGoesBackToTheEmptyDocument)
{
    AppendAndWait(Report(1, 2));
    AppendAndWait(Report(2, 2));
    const int before = shown;
    page->RemoveAllItems();
    // Clearing loads the empty document like any other, so it too ends with onShown.
    ASSERT_TRUE(WaitUntil([&] { return shown > before; }));
    EXPECT_TRUE(page->Document().IsEmpty());
    EXPECT_FALSE(PlainText(view->page()).contains(QStringLiteral("Report")));
    AppendAndWait(Report(3, 2));
    // After clearing, the next report is the first one again and gets no page break before it,
    // which would print an empty sheet ahead of it.
    EXPECT_FALSE(page->Document().Text().contains(QStringLiteral("page-break-before")));
}

TEST_F(ReportPageView, LargeDocumentsLoadScriptsNeverRunAndNavigationStays)
{
    // Above the 2 MB that setHtml takes.
    QString big;
    // Each paragraph takes 94 bytes: 7 for the tags, 6 for the padded number, a space and 80
    // letters. 24000 of them make 2256000 bytes, above the 2097152 checked below.
    for (int i = 0; i < 24000; ++i)
        big += QStringLiteral("<p>%1 %2</p>").arg(i, 6, 10, QLatin1Char('0')).arg(QString(80, QLatin1Char('x')));
    big += QStringLiteral("<p>END OF BIG REPORT</p>");
    ASSERT_GT(big.toUtf8().size(), 2 * 1024 * 1024);
    AppendAndWait(big);
    EXPECT_TRUE(PlainText(view->page()).contains(QStringLiteral("END OF BIG REPORT")));

    int loads = shown;
    view->ShowDocument(QStringLiteral("<html><head><title>t</title></head><body><p id=\"p\">still</p>"
                                      "<script>document.title = 'ran'; document.getElementById('p').textContent = 'changed';"
                                      "</script></body></html>"));
    ASSERT_TRUE(WaitUntil([&] { return shown > loads; }));
    // The script would change both the title and the paragraph; each keeping its first value shows
    // that it did not run.
    EXPECT_EQ(view->page()->title(), QStringLiteral("t"));
    EXPECT_TRUE(PlainText(view->page()).contains(QStringLiteral("still")));

    // Kept to show below that every document shown gets an address of its own.
    const QUrl own = view->page()->url();
    // Two ways out of the document: a file on the disk, and another address under the view's own
    // scheme.
    view->page()->load(QUrl(QStringLiteral("file:///etc/passwd")));
    view->page()->load(QUrl(QStringLiteral("%1:report/other").arg(QLatin1String(HTMLEditor::SchemeName()))));
    // A later document proves the refused loads have been handled.
    loads = shown;
    view->ShowDocument(QStringLiteral("<p>last</p>"));
    ASSERT_TRUE(WaitUntil([&] { return shown > loads; }));
    EXPECT_NE(own, view->page()->url());
    EXPECT_EQ(view->page()->url(), view->DocumentUrl());
    // The text that the file would have shown had its load gone through.
    EXPECT_FALSE(PlainText(view->page()).contains(QStringLiteral("root:")));
}

} // namespace
