/*
 * Builds the window around one instrument and connects its toolbar to the command rules. A button
 * carries a command id; a click goes through OnCommand to the CInstrumentCommands object reached
 * through the projects pane, which checks its rule and runs it. The same rules drive the enable
 * states, refreshed after a command, on a selection change and by a timer. Questions and messages
 * go through the prompts interface, by default message boxes over this window.
 */
#include "route_collector_widgets/InstrumentWnd.h"

#include "app/controls/InfoWindow.h"
#include "app/controls/OneValueDialogs.h"
#include "instruments/Instrument.h"
#include "route_collector_widgets/InstrumentRefValuesDlg.h"
#include "route_collector_widgets/ProjectList.h"
#include "route_collector_widgets/ProjectsWnd.h"
#include "settings/UserGlobalSettings.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Real message boxes over the window.
class CWindowPrompts : public IInstrumentPrompts
{
public:
    explicit CWindowPrompts(QWidget* owner) : m_owner(owner) {}

    bool AskYesNo(const QString& caption, const QString& text) override
    {
        return QMessageBox::question(m_owner, caption, text, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    }
    void ShowInfo(const QString& caption, const QString& text) override
    {
        QMessageBox::information(m_owner, caption, text);
    }
    void ShowError(const QString& caption, const QString& text) override
    {
        QMessageBox::critical(m_owner, caption, text);
    }
    bool AskForString(const QString& prompt, int maxLength, QString& text) override
    {
        return ::AskForString(prompt, maxLength, m_owner, text);
    }
    // Cancel returns false and leaves both modes untouched.
    bool EditRouteParams(int& expireMode, int& referenceMode) override
    {
        CInstrumentRefValuesDlg dialog(expireMode, referenceMode, m_owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const RouteParamsChoice choice = dialog.Choice();
        expireMode = choice.ExpireMode();
        referenceMode = choice.ReferenceMode();
        // Saving makes this choice the default that DefaultRouteParams reads for the next route,
        // and a ticked box stops the question from then on.
        choice.Store(GetUserSettings());
        return true;
    }
    std::unique_ptr<I_InfoWnd> CreateInfoWindow(const QString& caption) override
    {
        return std::make_unique<CInfoWindow>(caption, QString(), true);
    }
    void Sleep(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }

private:
    // Not owned. The window owns this object, so the pointer stays valid as long as the prompts
    // exist.
    QWidget* m_owner;
};

} // namespace

CInstrumentWnd::CInstrumentWnd(QWidget* parent) : CMyChildFrame(parent)
{
    m_ownPrompts = std::make_unique<CWindowPrompts>(this);
    m_prompts = m_ownPrompts.get();
}

CInstrumentWnd::~CInstrumentWnd()
{
    // The list rows and the content pane refer to projects that go with the instrument, while the
    // pane widgets live on until the base class destroys its children. Emptying them first leaves
    // no pointer to a deleted project. Without a successful Create there is no pane to empty.
    if (m_projects) {
        m_projects->ShowEmptyPane();
        m_projects->DeleteRows();
    }
    m_instrument.reset();
}

bool CInstrumentWnd::Create()
{
    // A repeated call changes nothing. After a failed one no widgets have been made, so Create may
    // be tried again.
    if (m_instrument)
        return true;
    m_instrument.reset(CreateInstrument());
    if (!m_instrument)
        return false;
    setWindowIcon(QIcon::fromTheme(QStringLiteral("network-wired")));

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_toolbar = new QToolBar(client);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setMovable(false);
    layout->addWidget(m_toolbar);
    // The toolbar must exist by now, since AddToolbarButton returns null without one.
    SetUpToolbar();
    // Takes the prompts set so far, so SetPrompts also works before Create.
    m_projects = new CProjectsWnd(m_instrument.get(), m_prompts, StoreNeedsInstrument(), client);
    layout->addWidget(m_projects, 1);
    setWidget(client);
    setWindowTitle(m_instrument->GetName());

    // Buttons follow the selection at once, the instrument's state on the timer.
    connect(m_projects->GetProjectList()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CInstrumentWnd::UpdateCommandStates);
    // The instrument can become ready or drop out without any user action, so its state is polled
    // four times a second.
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(250);
    connect(m_updateTimer, &QTimer::timeout, this, &CInstrumentWnd::UpdateCommandStates);
    m_updateTimer->start();
    UpdateCommandStates();
    return true;
}

void CInstrumentWnd::StoreSelected()
{
    if (m_projects)
        m_projects->Commands().Store();
}

CInstrument* CInstrumentWnd::CreateInstrument() { return nullptr; }
int CInstrumentWnd::GetInstrumentType() const { return 0; }
void CInstrumentWnd::SetUpToolbar() {}
bool CInstrumentWnd::StoreNeedsInstrument() const { return true; }

QAction* CInstrumentWnd::AddToolbarButton(int commandId, const QIcon& icon, const QString& text)
{
    if (!m_toolbar)
        return nullptr;
    QAction* action = m_toolbar->addAction(icon, text);
    // The id in the action's data is what UpdateCommandStates looks up; actions without data, such
    // as separators, are left alone there.
    action->setData(commandId);
    connect(action, &QAction::triggered, this, [this, commandId] { OnCommand(commandId); });
    return action;
}

QIcon CInstrumentWnd::ToolbarImage(int image)
{
    // Theme pictures for the strip's images: connect, disconnect, receive, send,
    // delete, store, (unused), import, export.
    static const char* const kNames[] = {"network-connect",  "network-disconnect", "go-down",
                                         "go-up",            "edit-delete",        "document-save",
                                         "view-refresh",     "document-import",    "document-export"};
    // Nine names give the valid indexes 0 to 8; -1 or 9 returns an empty icon.
    if (image < 0 || image >= int(std::size(kNames)))
        return {};
    return QIcon::fromTheme(QString::fromLatin1(kNames[image]));
}

// True means that the command was allowed and started, not that it succeeded: a failed Connect
// also returns true.
bool CInstrumentWnd::OnCommand(int commandId)
{
    if (!m_projects)
        return false;
    const bool ran = m_projects->Commands().Run(commandId);
    // Connecting or deleting changes what is allowed, so the buttons are refreshed now and not up
    // to 250 ms later.
    UpdateCommandStates();
    return ran;
}

bool CInstrumentWnd::IsCommandEnabled(int commandId) const
{
    return m_projects && m_projects->Commands().IsEnabled(commandId);
}

void CInstrumentWnd::UpdateCommandStates()
{
    if (!m_toolbar)
        return;
    for (QAction* action : m_toolbar->actions())
        if (action->data().isValid())
            action->setEnabled(IsCommandEnabled(action->data().toInt()));
}

void CInstrumentWnd::SetPrompts(IInstrumentPrompts* prompts)
{
    // The replacement must outlive its use here, and the running commands are switched over as
    // well so that both use the same object.
    m_prompts = prompts ? prompts : m_ownPrompts.get();
    if (m_projects)
        m_projects->Commands().SetPrompts(m_prompts);
}

IInstrumentPrompts& CInstrumentWnd::Prompts() const { return *m_prompts; }
