#pragma once

#include "app/ChildFrame.h"
#include "route_collector_widgets/InstrumentWndRules.h"

#include <QIcon>

#include <memory>

class CInstrument;
class CProjectsWnd;
class QAction;
class QTimer;
class QToolBar;

// The MDI child in which the user works with one instrument: a toolbar over the
// projects pane. Everything model-specific comes from the instrument and from
// the four virtuals a model window overrides. Two-phase: the maker constructs
// the window and then calls Create(), which calls those virtuals.
// User-interface thread.
class CInstrumentWnd : public CMyChildFrame
{
    Q_OBJECT
public:
    explicit CInstrumentWnd(QWidget* parent = nullptr);
    // Empties the project list, then deletes the instrument (its projects take
    // their content panes with them), then the panes.
    ~CInstrumentWnd() override;

    // Makes the instrument, the toolbar with the model's buttons and the projects
    // pane, and takes the instrument's name as title. False without an instrument.
    bool Create();

    int GetWindowKind() const override { return MdiKindInstrument; }
    // The Store command on the selected projects.
    void StoreSelected() override;

    // The model's instrument; the window owns it. None in the base.
    virtual CInstrument* CreateInstrument();
    // Collector 1, oil-condition collector 8, analysers 2 and 6; 0 in the base.
    virtual int GetInstrumentType() const;
    // Adds the model's buttons (AddToolbarButton); none in the base.
    virtual void SetUpToolbar();
    // Store wants a ready instrument; the collectors store what they downloaded.
    virtual bool StoreNeedsInstrument() const;

    CInstrument* GetInstrument() const { return m_instrument.get(); }
    CProjectsWnd* GetProjectsWnd() const { return m_projects; }
    QToolBar* GetToolBar() const { return m_toolbar; }

    // A button that runs the command; its enable state follows the command's rule.
    QAction* AddToolbarButton(int commandId, const QIcon& icon, const QString& text);
    // The standard picture of a toolbar image index (0 to 8) of the instrument strip.
    static QIcon ToolbarImage(int image);

    // Runs a command when its rule enables it; true when it ran.
    bool OnCommand(int commandId);
    bool IsCommandEnabled(int commandId) const;
    // Puts every button's enable state in line with its rule (also on a timer).
    void UpdateCommandStates();

    // The message boxes and input boxes of the commands; tests put their own in.
    // Not owned; null restores the window's own.
    void SetPrompts(IInstrumentPrompts* prompts);
    IInstrumentPrompts& Prompts() const;

private:
    std::unique_ptr<CInstrument> m_instrument;
    std::unique_ptr<IInstrumentPrompts> m_ownPrompts;
    IInstrumentPrompts* m_prompts = nullptr;
    QToolBar* m_toolbar = nullptr;
    CProjectsWnd* m_projects = nullptr;
    QTimer* m_updateTimer = nullptr;
};
