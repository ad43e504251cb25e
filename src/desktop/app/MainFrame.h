#pragma once

#include "app/KeyboardShortcuts.h"
#include "db_admin/OpenDbDlg.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CMyChildFrame;
class CMainFrameCommands;
class IMainFrameCommandHost;
class IDbWindow;
class CMyMFCRibbonBar;
class I_Db;
class QMdiArea;
class QMdiSubWindow;
class QShortcut;
class QTimer;

// The one top-level window of the program: the ribbon over the area of child
// windows, one database window per open database and the instrument windows.
// It opens databases into windows, arranges its children, swaps panes when
// the route tab is shown and runs the automatic refresh. User-interface
// thread only.
class CMainFrame : public QMainWindow, public IDbWindowHost
{
    Q_OBJECT
public:
    // Tab indexes of the ribbon.
    enum Tab
    {
        TabTree = 0,
        TabGraph,
        TabReport,
        TabRoute,
        TabOnline,
        TabTools,
        TabHelp,
    };

    explicit CMainFrame(const QString& startupFile);
    ~CMainFrame() override;

    // The creation steps: look, ribbon, title. False when the frame cannot be made.
    bool Create();

    CMyMFCRibbonBar* GetRibbon() const { return m_ribbon; }
    QMdiArea* GetMdiArea() const { return m_mdi; }
    QString GetStartupFile() const { return m_startupFile; }

    // Title: the program title, version and logged-in user.
    void OnUpdateFrameTitle();

    // Children in z-order, topmost first.
    std::vector<CMyChildFrame*> GetMdiChildren() const;
    int GetMdiChildCount() override;
    IDbWindow* FindDbChild(I_Db* db) const;
    CMyChildFrame* FindInstrumentWindow() const;
    void ArrangeChildWindows();
    void TileChildren(bool vertically);
    void CascadeChildren();

    // Databases into windows.
    bool OpenDefaultDatabase();
    int OpenDatabaseFile(const QString& path);
    bool CreateNewDatabase(I_Db* backend);
    // A message of a second instance: an empty text brings the frame to the
    // front; a path opens when it names an existing database file.
    void OnHandOff(const QString& text);

    // IDbWindowHost
    bool ActivateDbWindow(I_Db* db) override;
    bool CreateDbWindow(I_Db* db, bool maximized) override;
    I_Db* GetActiveDb() override;
    void CloseDbWindow(I_Db* db) override;
    bool IsDbWindowMaximized(I_Db* db) override;
    void FocusDbTree(I_Db* db) override;
    void OnDatabaseListChanged() override;

    // Ribbon content that changes at run time.
    int UpdateDatabaseList();
    void FillCursorRibbonMenu();
    void FillGraphTypeRibbonMenu();
    void UpdateTemplatesMenu(I_Db* db);
    int ShowOnlineCategory(bool show);
    void RefreshGraphRibbonItems();
    // Called before the ribbon's tab changes: swaps the panes for the route tab.
    bool OnRibbonCategoryChanging(int tab);

    void StartAutoRefreshTimer(bool flag);
    // Stops the refresh timer; true when it was running.
    bool StopAutoRefreshTimer();
    bool IsAutoRefreshRunning() const;

    // Runs a ribbon or shortcut command.
    void OnCommand(int id);
    // Enable and check state of a command; false when nothing handles it.
    bool OnUpdateCommand(int id, bool& enabled, bool& checked);
    // Refreshes every ribbon element's enable and check state.
    void UpdateCommandStates();

    void ApplyLook(int id);
    int GetLook() const { return m_look; }

    // The keyboard dialog over the frame's shortcuts; they are stored and
    // applied when it closes.
    void RunKeyboardDialog();
    const CKeyboardShortcuts& GetShortcuts() const { return m_keyboard; }

Q_SIGNALS:
    void DatabaseWindowOpened(I_Db* db);

private:
    void OnAutoRefreshTimer();
    void OnRecentDatabase(int id);
    void RestoreAndRaise();
    // Replaces the frame's shortcut objects by those of the table.
    void ApplyShortcuts();

    std::unique_ptr<IMainFrameCommandHost> m_commandHost;
    std::unique_ptr<CMainFrameCommands> m_commands;
    QString m_startupFile;
    CMyMFCRibbonBar* m_ribbon = nullptr;
    QMdiArea* m_mdi = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_idleTimer = nullptr;
    QPointer<QMdiSubWindow> m_rememberedChild;
    int m_look = 0;
    bool m_created = false;
    CKeyboardShortcuts m_keyboard;
    std::vector<QShortcut*> m_shortcutObjects;
};

// Makes the instrument window of a command (32865 to 32868), or answers null for
// an id it does not know. Each family of instrument windows adds its own; the
// first window made wins. Without any the instrument buttons open nothing.
using InstrumentWindowMaker = CMyChildFrame* (*)(int id);
void AddInstrumentWindowMaker(InstrumentWindowMaker maker);
// The window of the first maker that knows the id; null when none does.
CMyChildFrame* MakeInstrumentWindow(int id);
// Shows a help page modally (page, the help folder it may not leave, caption,
// owner); registered by the program. Without one the system's viewer shows it.
using HelpViewer = std::function<void(const QString& page, const QString& helpFolder, const QString& caption,
                                      QWidget* parent)>;
void SetHelpViewer(HelpViewer viewer);

// The process's main frame while it exists, else null.
extern CMainFrame* theMainFrame;

// Rebuilds the main frame's title when there is a main frame.
void UpdateMainFrameTitle();
