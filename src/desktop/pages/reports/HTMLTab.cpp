/*
 * Shows a growing report document in a pluggable view that fills the page. RegisterReportView has
 * to run before a page is built, because the constructor asks the factory for its view once. Each
 * change goes to the document first and then as whole text to the view, so a page without a view
 * still collects reports.
 */
#include "pages/reports/HTMLTab.h"

#include "model/dbinterface/Protocol.h"
#include "pages/reports/ReportView.h"

#include <QWidget>

namespace {

ReportViewFactory& Factory()
{
    // Created at the first call, so a registration made during static initialisation finds it
    // ready.
    static ReportViewFactory factory;
    return factory;
}

} // namespace

void RegisterReportView(ReportViewFactory factory) { Factory() = std::move(factory); }

IReportView* CreateReportView(QWidget* parent) { return Factory() ? Factory()(parent) : nullptr; }

HTMLTab::HTMLTab(const QString& name, I_Db* db, QWidget* parent)
    : HTMLTab(name, db, std::make_unique<ReportDocument>(), parent)
{
}

HTMLTab::HTMLTab(const QString& name, I_Db* db, std::unique_ptr<ReportDocument> document, QWidget* parent)
    : CTab(name, db, ProtocolTab::kFree, parent), m_document(std::move(document))
{
    setAcceptDrops(false);
    m_view = CreateReportView(this);
    if (m_view) {
        m_view->Widget()->setGeometry(rect());
        m_view->Widget()->show();
        // onShown is looked up when a load ends, so it may be set after construction; failed loads
        // call it too.
        m_view->onLoaded = [this](bool) {
            if (onShown)
                onShown();
        };
    }
}

HTMLTab::~HTMLTab()
{
    // The view's widget is a child that outlives this destructor body, so a late load must no
    // longer reach this page.
    if (m_view)
        m_view->onLoaded = nullptr;
}

void HTMLTab::RemoveAllItems()
{
    m_document->Clear();
    if (m_view)
        m_view->ShowDocument(m_document->Text());
}

bool HTMLTab::AppendReport(const QString* fragment)
{
    m_document->AppendReport(fragment ? *fragment : QString());
    if (!m_view)
        return false;
    m_view->ShowDocument(m_document->Text());
    return true;
}

void HTMLTab::PrintReport()
{
    if (m_view)
        m_view->Print();
}

bool HTMLTab::IsBusy() const { return m_view && m_view->IsLoading(); }

void HTMLTab::resizeEvent(QResizeEvent* event)
{
    CTab::resizeEvent(event);
    if (m_view)
        m_view->Widget()->setGeometry(rect());
}

void HTMLTab::paintEvent(QPaintEvent*)
{
    // The view covers the page; nothing of the graph page shows through.
}
