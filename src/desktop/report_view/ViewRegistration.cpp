// The views registered with the report page and the main frame when the program
// links this library itself (the tests do); the program loads the same views
// through WebViewModule.h instead.
#include "app/MainFrame.h"
#include "report_view/HTMLEditor.h"
#include "report_view/WebBrowserDlg.h"

void HTMLEditor::Register()
{
    RegisterReportView([](QWidget* parent) -> IReportView* { return new HTMLEditor(parent); });
}

void WebBrowserDlg::Register()
{
    SetHelpViewer([](const QString& page, const QString& helpFolder, const QString& caption, QWidget* parent) {
        WebBrowserDlg dialog(page, caption, parent, helpFolder);
        dialog.exec();
    });
}
