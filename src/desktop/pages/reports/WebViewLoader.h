#pragma once

#include <QString>

#include <functional>

class QWidget;

// Registers the report view and the help viewer so that they come from the HTML
// view module at modulePath (a file name with or without its suffix), which is
// loaded on the first report or help page, not before. When the module cannot
// be loaded or has not the entry points, the report page gets no view, the help
// shows nothing, and the failure sink tells why; the program goes on.
// User-interface thread only.
void RegisterWebViewModule(const QString& modulePath);

// True once the module has been loaded.
bool IsWebViewModuleLoaded();

// Where a failure to make a view is told: by default a warning box over parent.
using WebViewFailureSink = std::function<void(QWidget* parent, const QString& text)>;
void SetWebViewFailureSink(WebViewFailureSink sink);
