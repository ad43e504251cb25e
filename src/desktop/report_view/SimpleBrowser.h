#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

// A window hosting the web engine that keeps it filling itself and passes its
// events on as signals. It shows only local files below its root folder (and
// "about:blank"); every other address is refused. Scripts of the pages are off.
// User-interface thread only.
class SimpleBrowser : public QWidget
{
    Q_OBJECT
public:
    SimpleBrowser();
    ~SimpleBrowser() override;

    // Creates the window at rect in parent and the engine inside it, then shows
    // "about:blank". False when the engine cannot be made.
    bool Create(const QRect& rect, QWidget* parent);
    // Clears the navigated flag and goes to address (a local path or a URL);
    // nothing happens while there is no engine.
    void Navigate(const QString& address);

    // The folder whose files may be shown (canonical form kept).
    void SetRoot(const QString& folder);
    QString Root() const { return m_root; }
    // Whether a navigation to url is allowed.
    bool Allows(const QUrl& url) const;

    bool IsNavigated() const { return m_navigated; }
    QWebEngineView* View() const { return m_view; }

Q_SIGNALS:
    // Answer true into cancel to stop it; refused addresses never get here.
    void beforeNavigate(const QUrl& url, bool& cancel);
    void documentComplete(const QUrl& url);
    void downloadBegin();
    void progressChange(int progress, int progressMax);
    void downloadComplete();
    void navigateComplete(const QUrl& url);
    void statusTextChange(const QString& text);
    void titleChange(const QString& title);
    // An address refused as outside the root.
    void navigationRefused(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class HelpPage;
    bool AskNavigation(const QUrl& url, bool isMainFrame);

    QWebEngineView* m_view = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    QString m_root;
    bool m_navigated = false;
};
