#pragma once

#include "common/StringPair.h"

#include <QString>

// What the start-up of the program needs from its surroundings. The program
// passes the real folders, settings, windows and databases; tests pass a fake
// that records the calls. Every call runs on the user-interface thread.
class IStartupPlatform
{
public:
    enum class InstanceState
    {
        First,   // this process holds the single-instance lock now
        Running, // another instance holds it
        Failed,  // the lock could not be set up; the program runs without it
    };

    virtual ~IStartupPlatform() = default;

    // The data folder and the database folder, created (owner-only) when missing.
    virtual void EnsureDataFolders() = 0;
    // Starts the work of the accounts load that may run beside the rest of the
    // start-up (on a first start, hashing the default passwords); LoadUserAccounts
    // takes it over later.
    virtual void BeginAccountsLoad() = 0;
    // The sample database and the database list restored from the program's
    // data folder when the database folder lacks them.
    virtual void RestoreSampleDatabase() = 0;
    virtual void LoadGraphColors() = 0;
    virtual void RegisterStringSections() = 0;
    // True on a first start (the settings file had to be made).
    virtual bool CreateUserSettingsIfMissing() = 0;
    virtual void LoadSettings() = 0;
    virtual bool SaveSettings() = 0;
    virtual void ShowLanguageChoice() = 0;
    virtual CStringPair GetLanguageSetting() = 0;
    virtual void SetLanguageSetting(const CStringPair& language) = 0;
    // The language folder, without a trailing separator.
    virtual QString GetLanguageFolder() = 0;
    virtual bool FileExists(const QString& path) = 0;
    virtual void LoadLanguage(const QString& path) = 0;
    // An owner-less message box with OK.
    virtual void ShowMessage(const QString& text, const QString& caption) = 0;

    virtual bool IsOneInstanceOn() = 0;
    virtual InstanceState AcquireSingleInstance() = 0;
    // Sends the cleaned command-line file (empty: only bring the running
    // instance to the front) to the running instance.
    virtual void HandOffToRunningInstance(const QString& file) = 0;

    virtual void LoadDbRegistry() = 0;
    virtual void RegisterDragFormats() = 0;
    virtual void PrepareFrameSupport() = 0; // look, placement store, shortcuts
    virtual bool IsSplashOn() = 0;
    virtual void ShowSplash(int lifetimeMs) = 0;
    // The file parameter of the command line, cleaned.
    virtual QString GetCommandLineFile() = 0;
    virtual void LoadUserAccounts() = 0;
    // Creates and shows the main frame; false when it cannot be made.
    virtual bool CreateMainFrame(const QString& startupFile) = 0;

    virtual bool AreAccountsLoaded() = 0;
    virtual bool AreAccountsOn() = 0;
    virtual bool IsUserLoggedIn() = 0;
    virtual void ShowLogIn() = 0;
    virtual void UpdateMainFrameTitle() = 0;
    // Nonzero when a database window was opened or activated.
    virtual int OpenDatabaseFile(const QString& path) = 0;
    virtual bool OpenDefaultDatabase() = 0;
};

struct StartupOutcome
{
    bool run = false; // enter the event loop with the main frame shown
    int exitCode = 0; // when not running
};

// The start-up of the desktop program, in its fixed order.
class CStartupSequence
{
public:
    static constexpr int kSplashLifetimeMs = 4000;
    // The English language file must exist even when another language is used.
    static constexpr int kExitNoEnglishFile = 2;
    static constexpr int kExitFrameFailed = 3;

    explicit CStartupSequence(IStartupPlatform& platform) : m_platform(platform) {}

    StartupOutcome Run();
    // The start-up database: the command-line file or the default database, or
    // with accounts on the default database after the log-in. 1 when something
    // opened (or nobody logged in), 0 otherwise.
    int OpenStartupDatabase(const QString& startupFile);

    // The English language file of the language folder.
    QString EnglishLanguageFile() const;

private:
    void LoadLanguageFile();

    IStartupPlatform& m_platform;
};

// A language file name from the settings may be joined to the language folder
// only when it is one plain name: not empty, no separators, not "." or "..".
bool IsPlainLanguageFileName(const QString& name);
