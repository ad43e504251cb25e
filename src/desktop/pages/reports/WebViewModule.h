#pragma once

class IReportView;
class QString;
class QWidget;

// The entry points of the module that holds the HTML views (Qt WebEngine). The
// program loads it on first use, so that the engine's libraries are not loaded
// at every start. Both are called on the user-interface thread.

// Makes a report view as a child of parent; null when the engine cannot make one.
using CreateReportViewEntry = IReportView* (*)(QWidget* parent);
inline constexpr const char* kCreateReportViewEntry = "pvx_CreateReportView";

// Shows a help page modally below folder; false when no browser could be made
// (the module has told the user then).
using ShowHelpEntry = bool (*)(const QString& page, const QString& folder, const QString& caption, QWidget* parent);
inline constexpr const char* kShowHelpEntry = "pvx_ShowHelp";

// The module's file name without its suffix, in the program folder.
inline constexpr const char* kWebViewModuleName = "pvx_webview";
