/*
 * Connects the report page and the help to an HTML module that is loaded only when one of them is
 * first needed. Registration just stores the path and installs two callbacks; each callback goes
 * through Load, which resolves both entry points or reports why it could not. The path, the
 * library, the entry points and the failure sink share one static record, without a lock.
 */
#include "pages/reports/WebViewLoader.h"

#include "app/MainFrame.h"
#include "pages/reports/ReportView.h"
#include "pages/reports/WebViewModule.h"

#include <QLibrary>
#include <QMessageBox>

namespace {

struct WebViewModule
{
    QString path;
    // Never unloaded: views and the engine's threads live until the end.
    QLibrary* library = nullptr;
    // Both pointers must be set before the module counts as loaded.
    CreateReportViewEntry createView = nullptr;
    ShowHelpEntry showHelp = nullptr;
    QString error;
    WebViewFailureSink failureSink;
};

WebViewModule& Module()
{
    // Built on the first call, so it is ready whichever function here is called first.
    static WebViewModule module;
    return module;
}

void TellFailure(QWidget* parent, const QString& text)
{
    WebViewModule& module = Module();
    if (module.failureSink)
        module.failureSink(parent, text);
    else
        QMessageBox::warning(parent, QStringLiteral("HTML view"), text);
}

// Loads the module once; a failure is kept and told at every later try.
bool Load(QWidget* parent)
{
    WebViewModule& module = Module();
    if (module.createView && module.showHelp)
        return true;
    // A stored error skips the loading, so later tries only repeat the message until a new path is
    // registered.
    if (module.error.isEmpty()) {
        if (!module.library)
            module.library = new QLibrary(module.path);
        if (!module.library->load()) {
            module.error = module.library->errorString();
        } else {
            module.createView =
                reinterpret_cast<CreateReportViewEntry>(module.library->resolve(kCreateReportViewEntry));
            module.showHelp = reinterpret_cast<ShowHelpEntry>(module.library->resolve(kShowHelpEntry));
            if (!module.createView || !module.showHelp)
                module.error = QStringLiteral("%1 lacks its entry points").arg(module.path);
        }
    }
    if (module.createView && module.showHelp)
        return true;
    TellFailure(parent, QStringLiteral("The HTML view could not be started: %1").arg(module.error));
    return false;
}

} // namespace

void RegisterWebViewModule(const QString& modulePath)
{
    WebViewModule& module = Module();
    if (!IsWebViewModuleLoaded()) {
        // Another file: a failure of the last one is forgotten.
        delete module.library;
        // With no library and no error, the next Load starts afresh with the new path. Once a
        // module is loaded this branch is skipped and the first path stays in force.
        module.library = nullptr;
        module.error.clear();
        module.path = modulePath;
    }
    // The callbacks capture nothing and look the record up when called, so they use the path
    // registered last.
    RegisterReportView([](QWidget* parent) -> IReportView* {
        if (!Load(parent))
            return nullptr;
        IReportView* view = Module().createView(parent);
        if (!view)
            TellFailure(parent, QStringLiteral("The HTML view could not be made."));
        return view;
    });
    // The result of showHelp is dropped, because the module has already told the user of a
    // failure.
    SetHelpViewer([](const QString& page, const QString& helpFolder, const QString& caption, QWidget* parent) {
        if (Load(parent))
            Module().showHelp(page, helpFolder, caption, parent);
    });
}

bool IsWebViewModuleLoaded()
{
    const WebViewModule& module = Module();
    return module.createView && module.showHelp;
}

void SetWebViewFailureSink(WebViewFailureSink sink)
{
    // Replaces the earlier sink; an empty one brings the warning box back.
    Module().failureSink = std::move(sink);
}
