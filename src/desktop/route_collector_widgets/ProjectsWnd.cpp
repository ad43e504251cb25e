#include "route_collector_widgets/ProjectsWnd.h"

#include "app/DbWindow.h"
#include "app/MainFrame.h"
#include "instruments/Instrument.h"
#include "route_collector_widgets/ProjectList.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>

#include <algorithm>

CEmptyContentWnd::CEmptyContentWnd(QWidget* parent) : QWidget(parent) {}

void CEmptyContentWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(160, 160, 160));
}

CProjectsWnd::CProjectsWnd(CInstrument* instrument, IInstrumentPrompts* prompts, bool storeNeedsInstrument,
                           QWidget* parent)
    : QWidget(parent), m_instrument(instrument)
{
    m_commands = std::make_unique<CInstrumentCommands>(instrument, this, prompts, storeNeedsInstrument);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);
    m_list = new CProjectList(this, instrument, m_splitter);
    m_empty = new CEmptyContentWnd(m_splitter);
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_empty);
    m_splitter->setStretchFactor(0, 4);
    m_splitter->setStretchFactor(1, 6);
    m_right = m_empty;
    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int pos, int) { m_listWidth = pos; });
    Refill();
}

CProjectsWnd::~CProjectsWnd()
{
    // The content panes belong to their projects, which may outlive this pane.
    if (m_right && m_right != m_empty) {
        m_right->hide();
        m_right->setParent(nullptr);
    }
}

int CProjectsWnd::ListWidth() const
{
    // The list's width of the last split in which both halves had room; the
    // first 40 % before any.
    const QList<int> sizes = m_splitter->sizes();
    const int total = m_splitter->width();
    if (sizes.size() >= 2 && sizes.front() > 0 && total - sizes.front() > m_splitter->handleWidth())
        return sizes.front();
    if (m_listWidth > 0 && m_listWidth < total)
        return m_listWidth;
    return total * 2 / 5;
}

void CProjectsWnd::SetRightPane(QWidget* pane)
{
    if (pane == m_right && m_splitter->count() == 2 && pane->isVisible())
        return;
    const int left = ListWidth();
    // Only the list and the new pane stay in the splitter: a hidden pane kept
    // there would hold its place at no width, and the next pane would get none.
    for (int i = m_splitter->count() - 1; i >= 1; --i) {
        QWidget* other = m_splitter->widget(i);
        if (other == pane)
            continue;
        // Back under this pane, out of the splitter, until it is shown again.
        other->hide();
        other->setParent(this);
    }
    if (m_splitter->indexOf(pane) != 1)
        m_splitter->insertWidget(1, pane);
    pane->show();
    m_right = pane;
    const int total = m_splitter->width();
    if (total > 0)
        m_splitter->setSizes({left, std::max(total - left - m_splitter->handleWidth(), 1)});
    m_listWidth = left;
    update();
}

void CProjectsWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list starts with 40 % of the width; later the user's split stays.
    if (!m_ratioSet && width() > 0) {
        m_ratioSet = true;
        const int left = width() * 2 / 5;
        m_splitter->setSizes({left, width() - left});
        m_listWidth = left;
    }
}

void CProjectsWnd::ShowEmptyPane() { SetRightPane(m_empty); }

void CProjectsWnd::ShowContent(CInstrumentProject* project)
{
    if (project && project->CreateContentWindow(this))
        if (auto* pane = qobject_cast<QWidget*>(project->GetContentWindow())) {
            SetRightPane(pane);
            return;
        }
    ShowEmptyPane();
}

bool CProjectsWnd::IsContentShown(CInstrumentProject* project) const
{
    return project && m_right != m_empty && project->GetContentWindow() == m_right;
}

void CProjectsWnd::TakeInStoredData()
{
    if (!theMainFrame)
        return;
    for (CMyChildFrame* child : theMainFrame->GetMdiChildren()) {
        if (child->GetWindowKind() == MdiKindDatabase)
            static_cast<IDbWindow*>(child)->RefreshOnlineData();
    }
}

std::vector<CInstrumentProject*> CProjectsWnd::SelectedProjects() const { return m_list->SelectedProjects(); }

void CProjectsWnd::DeleteRows() { m_list->DeleteRows(); }

void CProjectsWnd::Refill()
{
    m_list->Refill();
    // A project that went with its shown pane leaves the place to the empty pane.
    if (!m_right)
        ShowEmptyPane();
    // New content panes start as hidden children of this pane.
    if (std::vector<CInstrumentProject*>* projects = m_instrument ? m_instrument->GetProjects() : nullptr)
        for (CInstrumentProject* project : *projects)
            if (auto* pane = project ? qobject_cast<QWidget*>(project->GetContentWindow()) : nullptr)
                if (pane != m_right)
                    pane->hide();
}

void CProjectsWnd::Repaint()
{
    m_list->RefreshRows();
    m_list->viewport()->update();
    if (m_right)
        m_right->update();
}
