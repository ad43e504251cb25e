// The help pages the build puts beside the program, opened in the help browser
// as the Help command opens them: every page reached from index.htm loads, and
// every link and picture of every page names a file inside the help folder.
// With PVX_RENDER_DIR set, every page is also pictured there.
#include "ViewTestWait.h"
#include "report_view/SimpleBrowser.h"
#include "report_view/WebBrowserDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// The addresses of the page's links, style sheets and pictures as written.
QStringList References(const QString& html)
{
    static const QRegularExpression reference(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (auto it = reference.globalMatch(html); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

TEST(HelpPagesView, EveryLinkFromTheIndexStaysInTheHelpFolder)
{
    const QString help = QStringLiteral(PVX_PROGRAM_DIR "/help");
    const QString index = help + QStringLiteral("/eng/index.htm");
    ASSERT_TRUE(QFileInfo(index).isFile()) << index.toStdString();
    WebBrowserDlg dialog(index, QStringLiteral("Help"), nullptr, help);
    dialog.show();
    SimpleBrowser* browser = dialog.Browser();
    ASSERT_NE(browser, nullptr);
    QList<QUrl> completed;
    QList<QUrl> refused;
    QObject::connect(browser, &SimpleBrowser::documentComplete, [&](const QUrl& u) { completed << u; });
    QObject::connect(browser, &SimpleBrowser::navigationRefused, [&](const QUrl& u) { refused << u; });

    const QUrl start = QUrl::fromLocalFile(index);
    std::vector<QUrl> queue{start};
    std::set<QString> seen{start.toString()};
    for (size_t next = 0; next < queue.size(); ++next) {
        const QUrl page = queue[next];
        SCOPED_TRACE(page.fileName().toStdString());
        if (next > 0)
            browser->Navigate(page.toLocalFile());
        ASSERT_TRUE(WaitUntil([&] { return completed.contains(page); }));
        EXPECT_FALSE(browser->View()->page()->title().isEmpty());
        const QStringList references = References(PageHtml(browser->View()->page()));
        EXPECT_FALSE(references.isEmpty());
        for (const QString& reference : references) {
            const QUrl target = page.resolved(QUrl(reference));
            EXPECT_TRUE(target.isLocalFile()) << reference.toStdString();
            EXPECT_TRUE(browser->Allows(target)) << reference.toStdString() << " leaves the help folder or is missing";
            if (target.fileName().endsWith(QStringLiteral(".htm")) && seen.insert(target.toString()).second)
                queue.push_back(target);
        }
    }
    EXPECT_TRUE(refused.isEmpty());
    // The index and its seven topics.
    EXPECT_GE(queue.size(), 8u);

    if (const QString dir = qEnvironmentVariable("PVX_RENDER_DIR"); !dir.isEmpty()) {
        // Every page as the help shows it.
        for (const QUrl& page : queue) {
            browser->Navigate(page.toLocalFile());
            const qsizetype before = completed.size();
            ASSERT_TRUE(WaitUntil([&] { return completed.size() > before; }));
            QElapsedTimer settle;
            settle.start();
            WaitUntil([&] { return settle.elapsed() > 1500; });
            dialog.grab().save(dir + QStringLiteral("/help_%1.png").arg(page.fileName().section(QLatin1Char('.'), 0, 0)));
        }
    }
}

} // namespace
