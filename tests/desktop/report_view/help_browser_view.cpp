/*
 * Checks that the help browser stays inside its folder, with a real web engine and pages written
 * to a temporary folder. SetRoot names the allowed folder and Allows judges an address against it;
 * a WebBrowserDlg makes its own SimpleBrowser and loads its page there. Loads finish on the event
 * loop, so the tests connect to the browser's signals and wait with WaitUntil. The last test runs
 * the dialog modally and therefore works from a timer.
 */
#include "ViewTestWait.h"
#include "report_view/SimpleBrowser.h"
#include "report_view/WebBrowserDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

QString RenderPath(const char* name)
{
    return qEnvironmentVariable("PVX_RENDER_DIR", QDir::tempPath()) + "/" + name;
}

void Write(const QString& path, const QString& html)
{
    QFile file(path);
    // A failed ASSERT leaves this helper, not the calling test, which goes on without the page.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html.toUtf8());
}

// A help folder beside a file outside it: help/eng/index.htm, help/eng/second.htm,
// a link help/eng/out.htm -> outside.htm, and pages that lead away by themselves.
struct HelpFolder
{
    // Deletes the folder and its pages when it goes; the tests declare the browser or dialog
    // later, so those go first.
    QTemporaryDir dir;
    QString help;
    QString eng;

    HelpFolder()
    {
        help = dir.path() + "/help";
        eng = help + "/eng";
        QDir().mkpath(eng);
        Write(eng + "/index.htm", "<html><head><title>Help index</title></head><body><h1>Contents</h1>"
                                  "<a href=\"second.htm\">Second page</a></body></html>");
        Write(eng + "/second.htm", "<html><head><title>Second</title></head><body>Second page text</body></html>");
        Write(dir.path() + "/outside.htm", "<html><body>outside</body></html>");
        QFile::link(dir.path() + "/outside.htm", eng + "/out.htm");
        // A refresh after 0 seconds leaves the page by itself, so the navigation starts from the
        // page with no click to simulate.
        Write(eng + "/tosecond.htm", "<html><head><meta http-equiv=\"refresh\" content=\"0;url=second.htm\">"
                                     "</head><body>on</body></html>");
        Write(eng + "/toweb.htm", "<html><head><meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1:9/\">"
                                  "</head><body>web</body></html>");
        Write(eng + "/toup.htm", "<html><head><meta http-equiv=\"refresh\" content=\"0;url=../../outside.htm\">"
                                 "</head><body>up</body></html>");
    }
};

} // namespace

TEST(HelpBrowserView, OnlyFilesBelowTheHelpFolder)
{
    HelpFolder folder;
    SimpleBrowser browser;
    browser.SetRoot(folder.help);
    // What counts is where a path really leads: eng/../eng/second.htm comes back into the folder
    // and passes, eng/../../outside.htm leaves it and fails. A missing file and the root folder
    // itself are refused as well.
    struct Case
    {
        QUrl url;
        bool allowed;
    } cases[] = {
        {QUrl::fromLocalFile(folder.eng + "/index.htm"), true},
        {QUrl::fromLocalFile(folder.eng + "/second.htm"), true},
        {QUrl::fromLocalFile(folder.eng + "/../eng/second.htm"), true},
        {QUrl("about:blank"), true},
        {QUrl::fromLocalFile(folder.dir.path() + "/outside.htm"), false},
        {QUrl::fromLocalFile(folder.eng + "/../../outside.htm"), false},
        {QUrl::fromLocalFile(folder.eng + "/out.htm"), false}, // a link out of the folder
        {QUrl::fromLocalFile(folder.eng + "/missing.htm"), false},
        {QUrl::fromLocalFile(folder.help), false},
        {QUrl::fromLocalFile(folder.help + "x/page.htm"), false}, // a sibling sharing the prefix
        {QUrl("http://example.com/index.htm"), false},
        {QUrl("https://example.com/"), false},
        {QUrl("data:text/html,<b>x</b>"), false},
        {QUrl("javascript:alert(1)"), false},
    };
    // Made before the loop runs: otherwise the sibling page could be refused for being missing,
    // and the case would say nothing about the shared prefix.
    QDir().mkpath(folder.help + "x");
    Write(folder.help + "x/page.htm", "<html></html>");
    for (const Case& c : cases)
        EXPECT_EQ(browser.Allows(c.url), c.allowed) << c.url.toString().toStdString();

    SimpleBrowser rootless;
    EXPECT_FALSE(rootless.Allows(QUrl::fromLocalFile(folder.eng + "/index.htm"))) << "no root, no files";
}

TEST(HelpBrowserView, ShowsLocalPagesAndRefusesTheRest)
{
    HelpFolder folder;
    WebBrowserDlg dialog(folder.eng + "/index.htm", "Help", nullptr, folder.help);
    // The title passed in appears when the dialog is shown; until then this fixed one stands
    // there. The browser too is asked for after show.
    EXPECT_EQ(dialog.windowTitle(), "#HTML Writer");
    dialog.show();
    SimpleBrowser* browser = dialog.Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Help");

    QStringList titles;
    QList<QUrl> completed;
    QList<QUrl> refused;
    // Connected before the first WaitUntil, as the engine reports from the event loop which that
    // runs.
    QObject::connect(browser, &SimpleBrowser::titleChange, [&](const QString& t) { titles << t; });
    QObject::connect(browser, &SimpleBrowser::documentComplete, [&](const QUrl& u) { completed << u; });
    QObject::connect(browser, &SimpleBrowser::navigationRefused, [&](const QUrl& u) { refused << u; });

    const QUrl index = QUrl::fromLocalFile(folder.eng + "/index.htm");
    ASSERT_TRUE(WaitUntil([&] { return completed.contains(index); }));
    EXPECT_TRUE(browser->IsNavigated());
    EXPECT_TRUE(titles.contains("Help index"));
    EXPECT_TRUE(PlainText(browser->View()->page()).contains("Second page"));
    EXPECT_EQ(browser->View()->geometry(), browser->rect()) << "the engine fills its window";
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog.grab().save(RenderPath("help_dialog.png")));

    // The page's own link to the second page is followed.
    browser->Navigate(folder.eng + "/tosecond.htm");
    const QUrl second = QUrl::fromLocalFile(folder.eng + "/second.htm");
    // The page asked for was tosecond.htm, so second.htm completing shows that a page may move on
    // by itself within the root.
    ASSERT_TRUE(WaitUntil([&] { return completed.contains(second); }));
    EXPECT_TRUE(PlainText(browser->View()->page()).contains("Second page text"));

    // Pages that lead away on their own, and addresses asked for directly.
    browser->Navigate(folder.eng + "/toweb.htm");
    ASSERT_TRUE(WaitUntil([&] { return refused.contains(QUrl("http://127.0.0.1:9/")); }));
    browser->Navigate(folder.eng + "/toup.htm");
    // Just the file name is compared, so the way the engine writes the folder part doesn't matter.
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(refused.begin(), refused.end(), [](const QUrl& u) { return u.fileName() == "outside.htm"; });
    }));
    browser->Navigate("http://127.0.0.1:9/direct");
    ASSERT_TRUE(WaitUntil([&] { return refused.contains(QUrl("http://127.0.0.1:9/direct")); }));
    // The body of outside.htm is the word outside; its absence shows that the refusal kept the
    // page from loading, beyond sending a signal.
    EXPECT_FALSE(PlainText(browser->View()->page()).contains("outside"));

    browser->resize(300, 200);
    EXPECT_EQ(browser->View()->geometry(), QRect(0, 0, 300, 200));
}

TEST(HelpBrowserView, EachDialogMakesItsOwnBrowser)
{
    HelpFolder folder;
    for (int i = 0; i < 2; ++i) {
        WebBrowserDlg dialog(folder.eng + "/second.htm", "Help");
        dialog.Open();
        ASSERT_NE(dialog.Browser(), nullptr);
        bool done = false;
        QObject::connect(dialog.Browser(), &SimpleBrowser::documentComplete, [&](const QUrl& u) {
            // Keeps a true once seen, so a later completion of another address can't undo it.
            done = done || u.fileName() == "second.htm";
        });
        ASSERT_TRUE(WaitUntil([&] { return done; })) << "the root defaults to the page's folder";
        EXPECT_TRUE(PlainText(dialog.Browser()->View()->page()).contains("Second page text"));
    }
}

// The help runs modally, as the program shows it; Escape typed where the user
// is (the page, which has the focus once it shows) closes it.
TEST(HelpBrowserView, EscapeOnThePageClosesTheModalHelp)
{
    HelpFolder folder;
    WebBrowserDlg dialog(folder.eng + "/index.htm", "Help", nullptr, folder.help);
    QWidget* typedInto = nullptr;
    bool pressed = false;
    // exec blocks until the dialog closes, so the key press has to come from a timer that fires in
    // its event loop.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        SimpleBrowser* browser = dialog.Browser();
        const bool loaded = browser && browser->IsNavigated() && browser->View()->url().fileName() == "index.htm";
        if (!loaded || pressed || QApplication::activeModalWidget() != &dialog)
            return;
        typedInto = QApplication::focusWidget();
        if (!typedInto)
            return;
        // Set before the key goes out, so a tick that comes while the key is handled can't press
        // twice.
        pressed = true;
        QTest::keyClick(typedInto, Qt::Key_Escape);
    });
    // A help that does not close gives up after a while instead of hanging the suite.
    QTimer::singleShot(20000, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
    driver.start();
    const int result = dialog.exec();
    ASSERT_TRUE(pressed) << "the page never loaded or took no focus";
    // The focus may sit on the view or on a widget inside it; both count as the page.
    EXPECT_TRUE(typedInto == dialog.Browser()->View() || dialog.Browser()->View()->isAncestorOf(typedInto))
        << "the page has the focus";
    // The fallback timer closes with Accepted, so Rejected tells that the key did it.
    EXPECT_EQ(result, QDialog::Rejected) << "Escape closed it";
    EXPECT_FALSE(dialog.isVisible());
}
