#pragma once

#include <QString>

#include <functional>

class QWidget;

// The view that shows the report page's document. The HTML engine lives in
// a library of its own; the program registers its view here.
class IReportView
{
public:
    virtual ~IReportView() = default;

    virtual QWidget* Widget() = 0;
    // Shows the whole document (loaded asynchronously), then scrolls to its end.
    virtual void ShowDocument(const QString& html) = 0;
    // True from ShowDocument until the document has loaded.
    virtual bool IsLoading() const = 0;
    // The print dialog, then the document printed.
    virtual void Print() = 0;
    // Called when a load has finished (ok: the engine loaded it).
    std::function<void(bool ok)> onLoaded;
};

// Makes the view as a child of parent; null without a registered engine.
using ReportViewFactory = std::function<IReportView*(QWidget* parent)>;
void RegisterReportView(ReportViewFactory factory);
IReportView* CreateReportView(QWidget* parent);
