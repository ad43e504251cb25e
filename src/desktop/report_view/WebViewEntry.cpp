// The entry points of the HTML view module (see WebViewModule.h).
#include "pages/reports/WebViewModule.h"
#include "report_view/HTMLEditor.h"
#include "report_view/WebBrowserDlg.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT IReportView* pvx_CreateReportView(QWidget* parent)
{
    // With a parent given, Qt deletes the view along with it.
    return new HTMLEditor(parent);
}

extern "C" Q_DECL_EXPORT bool pvx_ShowHelp(const QString& page, const QString& folder, const QString& caption,
                                           QWidget* parent)
{
    WebBrowserDlg dialog(page, caption, parent, folder);
    // Opened ahead of exec() so that a missing browser can be returned as false instead of showing
    // an empty dialog; the show event's own Open() then finds the browser and returns early.
    dialog.Open();
    if (!dialog.Browser())
        return false;
    dialog.exec();
    return true;
}

// The signatures the loader expects.
static_assert(std::is_same_v<decltype(&pvx_CreateReportView), CreateReportViewEntry>);
static_assert(std::is_same_v<decltype(&pvx_ShowHelp), ShowHelpEntry>);
