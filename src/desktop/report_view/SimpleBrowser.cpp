/*
 * Wraps a web engine view in a widget that confines it to one folder. Create builds the profile,
 * the page and the view and turns the page's events into the widget's signals. Navigate then loads
 * an address, and the page hands each navigation request back to AskNavigation, which applies
 * Allows before listeners get a say. SetRoot has to come before the first local page, because an
 * empty root refuses every file.
 */
#include "report_view/SimpleBrowser.h"

#include "report_view/HTMLEditor.h"

#include <QDir>
#include <QFileInfo>
#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The engine's navigation hook: every request goes through the browser's rules.
class HelpPage : public QWebEnginePage
{
public:
    HelpPage(QWebEngineProfile* profile, SimpleBrowser* browser) : QWebEnginePage(profile, browser), m_browser(browser)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return m_browser->AskNavigation(url, isMainFrame);
    }
    // A null page means that a link asking for a new window or tab opens nothing, so no page
    // exists outside these navigation rules.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    SimpleBrowser* m_browser;
};

SimpleBrowser::SimpleBrowser() = default;

SimpleBrowser::~SimpleBrowser()
{
    // The page goes before its profile.
    if (m_view) {
        // Profile and page are both children of this widget and the profile was made first, so
        // Qt's own child clean-up would delete it while the page still uses it.
        QWebEnginePage* current = m_view->page();
        m_view->setPage(nullptr);
        delete current;
    }
}

bool SimpleBrowser::Create(const QRect& rect, QWidget* parent)
{
    // A second call keeps the existing engine and ignores the new rect and parent.
    if (m_view)
        return true;
    setParent(parent);
    setGeometry(rect);
    setAttribute(Qt::WA_NoSystemBackground);
    // The engine reads its sandbox setting and schemes at start, so this must precede the first
    // profile.
    HTMLEditor::PrepareEngine();
    // In memory only: the help leaves nothing on disc.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_view = new QWebEngineView(this);
    auto* page = new HelpPage(m_profile, this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Lets a help page load pictures and style sheets lying beside it as files.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setGeometry(0, 0, width(), height());

    // The signals are connected before the first Navigate, so listeners also hear about the blank
    // page.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_navigated = false;
        Q_EMIT downloadBegin();
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { Q_EMIT progressChange(progress, 100); });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
        // Set after a failed load too: the flag says that loading ended, not that it succeeded.
        m_navigated = true;
        Q_EMIT downloadComplete();
        Q_EMIT documentComplete(m_view->url());
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { Q_EMIT navigateComplete(url); });
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& link) { Q_EMIT statusTextChange(link); });
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) { Q_EMIT titleChange(title); });
    show();
    m_view->show();
    Navigate(QStringLiteral("about:blank"));
    return true;
}

void SimpleBrowser::Navigate(const QString& address)
{
    if (!m_view)
        return;
    m_navigated = false;
    const QUrl url = QFileInfo(address).isAbsolute() ? QUrl::fromLocalFile(address) : QUrl(address);
    m_view->setUrl(url);
}

void SimpleBrowser::SetRoot(const QString& folder)
{
    // The canonical path is empty for a folder that does not exist, and Allows then refuses all
    // local files.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    m_root = canonical;
}

bool SimpleBrowser::Allows(const QUrl& url) const
{
    if (url == QUrl(QStringLiteral("about:blank")))
        return true;
    if (!url.isLocalFile() || m_root.isEmpty())
        return false;
    // Links resolved first, so that none leads out of the root.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty())
        return false;
    // The added slash keeps sibling folders out: with root /help, /help/a.html passes and
    // /helpers/a.html does not.
    return path.startsWith(m_root + u'/');
}

bool SimpleBrowser::AskNavigation(const QUrl& url, bool isMainFrame)
{
    if (!Allows(url)) {
        Q_EMIT navigationRefused(url);
        return false;
    }
    // Frames inside a page must pass Allows as well, but listeners are asked about the main frame
    // only.
    if (!isMainFrame)
        return true;
    bool cancel = false;
    // The answer comes back through the reference, so a listener must be connected directly; a
    // queued one would run after cancel has been read.
    Q_EMIT beforeNavigate(url, cancel);
    return !cancel;
}

void SimpleBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(0, 0, width(), height());
}
