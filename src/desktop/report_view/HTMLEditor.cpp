#include "report_view/HTMLEditor.h"

#include <QApplication>
#include <QBuffer>
#include <QChildEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageRanges>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <cstdio>
#include <memory>

#include <unistd.h>

// Serves the one document of its view; every other address fails.
class ReportSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    explicit ReportSchemeHandler(HTMLEditor* view) : QWebEngineUrlSchemeHandler(view), m_view(view) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestUrl() != m_view->DocumentUrl()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(m_view->DocumentBytes());
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=UTF-8"), buffer);
    }

private:
    HTMLEditor* m_view;
};

namespace {

// Only the document's own address may be shown.
class ReportPage : public QWebEnginePage
{
public:
    ReportPage(QWebEngineProfile* profile, HTMLEditor* view) : QWebEnginePage(profile, view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return isMainFrame && url == m_view->DocumentUrl();
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    HTMLEditor* m_view;
};

} // namespace

const char* HTMLEditor::SchemeName() { return "pvxreport"; }

void HTMLEditor::PrepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PrepareEngine();
}

void HTMLEditor::PrepareEngine()
{
    // Once, before the first object of the engine: later registrations are ignored.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    const QString warning = PrepareEngineSandbox(::geteuid());
    if (!warning.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(warning));
    QWebEngineUrlScheme scheme(SchemeName());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString PrepareEngineSandbox(unsigned effectiveUser)
{
    // The engine refuses to start as root with its sandbox on and ends the
    // whole program; the user may have turned the sandbox off already.
    if (effectiveUser != 0 || qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0)
        return QString();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return QStringLiteral("Warning: running as root; the HTML view starts without its sandbox.");
}

HTMLEditor::HTMLEditor(QWidget* parent) : QWebEngineView(parent)
{
    PrepareEngine();
    // A profile of its own, kept in memory: nothing of a report is written
    // to disc, and the handler serves only this view.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_handler = new ReportSchemeHandler(this);
    m_profile->installUrlSchemeHandler(SchemeName(), m_handler);
    auto* page = new ReportPage(m_profile, this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::loadFinished, this, &HTMLEditor::OnLoadFinished);
}

HTMLEditor::~HTMLEditor()
{
    // The page goes before its profile.
    QWebEnginePage* current = page();
    setPage(nullptr);
    delete current;
}

void HTMLEditor::ShowDocument(const QString& html)
{
    m_bytes = html.toUtf8();
    // A new address for every document, so the engine never shows a stale one.
    m_url = QUrl(QStringLiteral("%1:report/%2").arg(QLatin1String(SchemeName())).arg(++m_serial));
    m_loading = true;
    page()->load(m_url);
}

void HTMLEditor::OnLoadFinished(bool ok)
{
    if (!m_loading)
        return;
    m_loading = false;
    // Scripts of the page stay off; this one runs in the application's world.
    page()->runJavaScript(QStringLiteral("if (document.body) { document.body.scrollTop = 100;"
                                         " window.scrollTo(0, 20000000); }"),
                          QWebEngineScript::ApplicationWorld);
    if (onLoaded)
        onLoaded(ok);
}

void HTMLEditor::Print()
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer);
}

void HTMLEditor::PrintTo(const std::shared_ptr<QPrinter>& printer)
{
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        PrintToPdfFile(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
        return;
    }
    // The printer must live until the engine has finished with it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &QWebEngineView::printFinished, this, [printer, connection](bool) {
        QObject::disconnect(*connection);
    });
    QWebEngineView::print(printer.get());
}

void HTMLEditor::PrintToPdfFile(const QString& path, const QPageLayout& layout, const QPageRanges& ranges)
{
    // The engine's own PDF keeps the text (a printer device would get one
    // picture per sheet); the file is written whole or not at all.
    QPointer<HTMLEditor> alive(this);
    page()->printToPdf(
        [alive, path](const QByteArray& pdf) {
            if (!alive)
                return;
            QString reason;
            if (pdf.isEmpty())
                reason = QStringLiteral("the HTML view made no PDF of it");
            else
                WritePdfFile(path, pdf, reason);
            if (alive->onPdfWritten)
                alive->onPdfWritten(path, reason);
            if (reason.isEmpty())
                return;
            // Not a nested event loop: the box lives on its own until it is closed.
            auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Print"),
                                        QStringLiteral("The report could not be printed to %1: %2.")
                                            .arg(QDir::toNativeSeparators(path), reason),
                                        QMessageBox::Ok, alive.data());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        },
        layout, ranges);
}

bool WritePdfFile(const QString& path, const QByteArray& pdf, QString& reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        reason = file.errorString().isEmpty() ? QStringLiteral("it cannot be written") : file.errorString();
        return false;
    }
    return true;
}

void HTMLEditor::childEvent(QChildEvent* event)
{
    // The engine's input widget comes and goes with the page; every child
    // gets the key filter (a window among them passes its keys on).
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWebEngineView::childEvent(event);
}

bool HTMLEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A window of its own (the print dialog, a message box) keeps its keys:
    // Escape closes it, and its fields copy and paste.
    if (const auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
        return QWebEngineView::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The view takes every key before the application's shortcuts.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

bool HTMLEditor::HandleKey(QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int k = key->key();
    const bool ctrl = mods == Qt::ControlModifier;
    const bool shift = mods == Qt::ShiftModifier;
    if ((ctrl && k == Qt::Key_C) || (ctrl && k == Qt::Key_Insert)) {
        page()->triggerAction(QWebEnginePage::Copy);
        return true;
    }
    if ((ctrl || mods == (Qt::ControlModifier | Qt::ShiftModifier)) && k == Qt::Key_A) {
        page()->triggerAction(QWebEnginePage::SelectAll);
        return true;
    }
    if ((mods == Qt::NoModifier || shift) && k == Qt::Key_Escape) {
        page()->triggerAction(QWebEnginePage::Unselect);
        return true;
    }
    // Reading only: paste, cut and delete are taken and do nothing.
    if ((ctrl && k == Qt::Key_V) || (shift && k == Qt::Key_Insert) || (ctrl && k == Qt::Key_X) ||
        (shift && k == Qt::Key_Delete) || (mods == Qt::NoModifier && k == Qt::Key_Delete))
        return true;
    return false;
}
