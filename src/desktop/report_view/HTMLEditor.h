#pragma once

#include "pages/reports/ReportView.h"

#include <QByteArray>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QPageLayout;
class QPageRanges;
class QPrinter;
class QWebEngineProfile;
class ReportSchemeHandler;

// The report page's view on Qt WebEngine. The document comes from memory
// through a private URL scheme (setHtml refuses documents above 2 MB); page
// scripts are off and navigation away from the document is refused. Reading
// only: copy, select all and unselect work, paste, cut and delete do nothing.
// User-interface thread only.
class HTMLEditor : public QWebEngineView, public IReportView
{
    Q_OBJECT
public:
    explicit HTMLEditor(QWidget* parent = nullptr);
    ~HTMLEditor() override;

    // Before the application object: the shared GL contexts, then PrepareEngine.
    static void PrepareApplication();
    // Before the first object of the engine (also after the application object):
    // the sandbox rule and the document scheme. Once; later calls do nothing.
    static void PrepareEngine();
    // Registers the view with the report page.
    static void Register();

    QWidget* Widget() override { return this; }
    void ShowDocument(const QString& html) override;
    bool IsLoading() const override { return m_loading; }
    // The print dialog, then PrintTo its printer.
    void Print() override;
    // A printer set to a PDF file gets the engine's own PDF on the printer's
    // paper, margins and orientation (text stays text); a real printer gets
    // the pages drawn. The printer is kept until the engine is done with it.
    void PrintTo(const std::shared_ptr<QPrinter>& printer);
    // Told once a PDF file was written (reason empty) or was not (the reason,
    // which a message box also says).
    std::function<void(const QString& path, const QString& reason)> onPdfWritten;

    // The address the current document is served under.
    QUrl DocumentUrl() const { return m_url; }
    const QByteArray& DocumentBytes() const { return m_bytes; }

    static const char* SchemeName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    // True when the key was one of the view's (and is consumed).
    bool HandleKey(QKeyEvent* key);
    void OnLoadFinished(bool ok);
    void PrintToPdfFile(const QString& path, const QPageLayout& layout, const QPageRanges& ranges);

    QWebEngineProfile* m_profile = nullptr;
    ReportSchemeHandler* m_handler = nullptr;
    QByteArray m_bytes;
    QUrl m_url;
    quint64 m_serial = 0;
    bool m_loading = false;
};

// Turns the engine's sandbox off for the root user (effectiveUser 0), who cannot
// run it, unless it is off already; gives the warning to print then, otherwise
// an empty text.
QString PrepareEngineSandbox(unsigned effectiveUser);

// The PDF bytes into the file at path, whole or not at all; false with the
// reason when it cannot be written.
bool WritePdfFile(const QString& path, const QByteArray& pdf, QString& reason);
