#pragma once

#include "pages/Tab.h"
#include "pages/reports/ReportDocument.h"

#include <functional>
#include <memory>

class IReportView;

// The report page: the reports appended one after another into one document,
// shown by the registered view over the whole page. Accepts no drops.
class HTMLTab : public CTab
{
    Q_OBJECT
public:
    HTMLTab(const QString& name, I_Db* db, QWidget* parent = nullptr);
    // A page over a document of its own (tests give one with their style).
    HTMLTab(const QString& name, I_Db* db, std::unique_ptr<ReportDocument> document, QWidget* parent);
    ~HTMLTab() override;

    bool IsReportPage() const override { return true; }
    bool IsNotesPage() const override { return false; }
    // Back to the empty document.
    void RemoveAllItems() override;

    // Adds one report; false when the page has no view (the document keeps it).
    bool AppendReport(const QString* fragment);
    // Sends the document to the printer through the view's print dialog.
    void PrintReport();
    // While the view loads, the report commands wait.
    bool IsBusy() const;

    const ReportDocument& Document() const { return *m_document; }
    IReportView* View() const { return m_view; }
    // Called after each finished load.
    std::function<void()> onShown;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<ReportDocument> m_document;
    IReportView* m_view = nullptr; // owned through its widget
};
