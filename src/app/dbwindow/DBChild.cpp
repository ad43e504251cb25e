/*
 * Puts a database's tree beside a stack of two panes, graph and route, and closes the database
 * when the window is destroyed.
 */
#include "app/dbwindow/DBChild.h"

#include "model/Branch.h"
#include "model/dbinterface/I_Db.h"
#include "pages/GraphPane.h"
#include "tree/DBTree.h"

#include <QSplitter>
#include <QStackedWidget>

CDBChild::CDBChild(I_Db* db, QWidget* parent) : IDbWindow(parent), m_db(db)
{
    setWindowTitle(db ? db->GetName() : QString());
    m_split = new QSplitter(Qt::Horizontal, this);
    // Without a database or a loaded root the tree gets null.
    m_tree = new CDBTree(db && db->TreeRoot ? db->TreeRoot.Get() : nullptr, nullptr, m_split);
    m_right = new QStackedWidget(m_split);
    m_graphPane = new CGraphPane(db, m_right);
    m_routePane = new QWidget(m_right);
    m_right->addWidget(m_graphPane);
    m_right->addWidget(m_routePane);
    m_split->addWidget(m_tree);
    m_split->addWidget(m_right);
    m_split->setStretchFactor(0, 0);
    // Extra width goes to the right side only; the tree keeps its width when the window grows.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({280, 720});
    setWidget(m_split);
}

CDBChild::~CDBChild()
{
    // The tree rows point into the loaded tree: drop them before the tree goes.
    if (m_tree)
        m_tree->RemoveAllRows();
    if (m_db) {
        // The tree is freed while the database is still open, and only after the rows that point
        // into it are gone.
        m_db->FreeTree();
        m_db->Close();
    }
}

void CDBChild::ShowRouteWindow(bool show)
{
    m_right->setCurrentWidget(show ? m_routePane : static_cast<QWidget*>(m_graphPane));
}

bool CDBChild::IsRouteWindowShown() const
{
    return m_right->currentWidget() == m_routePane;
}

void CDBChild::OnOpened()
{
    if (m_tree) {
        m_tree->SelectFirstRow();
        m_tree->setFocus();
    }
}

void CDBChild::RefreshOnlineData()
{
    // The tree is reloaded only when the graph pane reports true.
    if (m_graphPane && m_graphPane->RefreshOnlineGraphs() && m_tree)
        m_tree->Reload();
}

void RegisterDbWindow()
{
    // Must run before the main frame asks for a database window through this maker.
    SetDbWindowMaker([](I_Db* db) -> IDbWindow* { return new CDBChild(db); });
}
