#pragma once

#include "app/StartupSequence.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CDbAdminDialogs;
class CMainFrame;
class CSingleInstance;
class IDbOpenPrompts;

// The application object of the desktop program: runs the start-up over the
// real folders, settings and windows, the event loop, and the exit. One per
// process, made after the QApplication.
class CWQTApp : public IStartupPlatform
{
public:
    // --exit-after-start: no database window was opened, or not the one of
    // the file that the command line named.
    static constexpr int kExitNoDatabase = 4;
    // Name of the single-instance socket.
    static const QString kInstanceName;

    explicit CWQTApp(const QStringList& arguments);
    ~CWQTApp() override;

    // A first start's default passwords take longer to hash than the rest of
    // the start-up, so main begins them before the application object is made;
    // the start-up's own step then finds them under way.
    static void BeginAccountsLoadEarly();

    // Start-up, event loop and exit; the process's exit code.
    int Run();
    // The start-up sequence; false ends the program without an event loop.
    bool InitInstance();
    int ExitInstance();

    // Ends the program so that it starts again once it has closed. The
    // program never restarts itself with raised rights: "elevated" restarts
    // normally (the collection-service control asks for its own rights).
    void RequestApplicationExit(bool elevated);

    // Start-up phases with their durations in ms, for --exit-after-start.
    const std::vector<std::pair<QString, double>>& GetPhases() const { return m_phases; }

    // IStartupPlatform
    void EnsureDataFolders() override;
    void BeginAccountsLoad() override;
    void RestoreSampleDatabase() override;
    void LoadGraphColors() override;
    void RegisterStringSections() override;
    bool CreateUserSettingsIfMissing() override;
    void LoadSettings() override;
    bool SaveSettings() override;
    void ShowLanguageChoice() override;
    CStringPair GetLanguageSetting() override;
    void SetLanguageSetting(const CStringPair& language) override;
    QString GetLanguageFolder() override;
    bool FileExists(const QString& path) override;
    void LoadLanguage(const QString& path) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    bool IsOneInstanceOn() override;
    InstanceState AcquireSingleInstance() override;
    void HandOffToRunningInstance(const QString& file) override;
    void LoadDbRegistry() override;
    void RegisterDragFormats() override;
    void PrepareFrameSupport() override;
    bool IsSplashOn() override;
    void ShowSplash(int lifetimeMs) override;
    QString GetCommandLineFile() override;
    void LoadUserAccounts() override;
    bool CreateMainFrame(const QString& startupFile) override;
    bool AreAccountsLoaded() override;
    bool AreAccountsOn() override;
    bool IsUserLoggedIn() override;
    void ShowLogIn() override;
    void UpdateMainFrameTitle() override;
    int OpenDatabaseFile(const QString& path) override;
    bool OpenDefaultDatabase() override;

private:
    void Phase(const QString& name);

    QStringList m_arguments;
    bool m_exitAfterStart = false;
    bool m_restartRequested = false;
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<IDbOpenPrompts> m_prompts;
    std::unique_ptr<CDbAdminDialogs> m_dbDialogs; // the back ends' new and add dialogs
    CMainFrame* m_frame = nullptr;
    bool m_databaseOpened = false;
    bool m_commandLineFileOpened = false; // the file named on the command line
    int m_exitCode = 0;
    QElapsedTimer m_clock;
    std::vector<std::pair<QString, double>> m_phases;
};

// The process's application object while it exists, else null.
CWQTApp* GetApp();
// RequestApplicationExit of the application object, when there is one.
void RequestApplicationExit(bool elevated);
