/*
 * Runs the program's start-up as one ordered series of calls on IStartupPlatform. Run prepares
 * folders, settings and language, may hand over to a running instance, then creates the main frame
 * and opens the first database. The class holds no state besides the platform reference, so what
 * one step leaves for the next lives in the platform.
 */
#include "app/StartupSequence.h"

QString CStartupSequence::EnglishLanguageFile() const
{
    return m_platform.GetLanguageFolder() + QStringLiteral("/eng.lng");
}

bool IsPlainLanguageFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The colon is refused as well, so "eng.lng" passes while "C:eng.lng" and "../eng.lng" do not.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

void CStartupSequence::LoadLanguageFile()
{
    const CStringPair chosen = m_platform.GetLanguageSetting();
    // A name that is not plain and a file that does not exist both fall through to English; a
    // language loaded here leaves the saved setting unchanged.
    if (IsPlainLanguageFileName(chosen.second)) {
        const QString path = m_platform.GetLanguageFolder() + QLatin1Char('/') + chosen.second;
        if (m_platform.FileExists(path)) {
            m_platform.LoadLanguage(path);
            return;
        }
    }
    const QString english = EnglishLanguageFile();
    if (m_platform.FileExists(english)) {
        m_platform.LoadLanguage(english);
        m_platform.SetLanguageSetting(CStringPair(QStringLiteral("English"), QStringLiteral("eng.lng")));
        m_platform.SaveSettings();
        return;
    }
    m_platform.ShowMessage(QStringLiteral("Language file '%1' not found! Using english.").arg(english),
                           QStringLiteral("Error"));
    m_platform.SetLanguageSetting(CStringPair(QStringLiteral("---"), QString()));
    m_platform.SaveSettings();
}

StartupOutcome CStartupSequence::Run()
{
    m_platform.EnsureDataFolders();
    m_platform.BeginAccountsLoad();
    m_platform.RestoreSampleDatabase();
    m_platform.LoadGraphColors();
    const QString english = EnglishLanguageFile();
    m_platform.RegisterStringSections();
    if (m_platform.CreateUserSettingsIfMissing()) {
        m_platform.LoadSettings();
        m_platform.ShowLanguageChoice();
    }
    // Runs on every start, after the first-start choice, and must come before LoadLanguageFile,
    // which reads the language setting.
    m_platform.LoadSettings();
    LoadLanguageFile();

    if (m_platform.IsOneInstanceOn()) {
        // Only Running ends this start, with exit code 0 and before the registry, accounts or
        // frame are touched; First and Failed both go on.
        if (m_platform.AcquireSingleInstance() == IStartupPlatform::InstanceState::Running) {
            m_platform.HandOffToRunningInstance(m_platform.GetCommandLineFile());
            return StartupOutcome{false, 0};
        }
    }

    m_platform.LoadDbRegistry();
    // Checked even when another language was loaded, so a missing eng.lng ends the start with exit
    // code 2.
    if (!m_platform.FileExists(english)) {
        m_platform.ShowMessage(QStringLiteral("Language file '%1' for found!").arg(english), QStringLiteral("Error"));
        return StartupOutcome{false, kExitNoEnglishFile};
    }
    m_platform.RegisterDragFormats();
    m_platform.PrepareFrameSupport();
    if (m_platform.IsSplashOn())
        m_platform.ShowSplash(kSplashLifetimeMs);
    const QString startupFile = m_platform.GetCommandLineFile();
    m_platform.LoadUserAccounts();
    if (!m_platform.CreateMainFrame(startupFile))
        return StartupOutcome{false, kExitFrameFailed};
    // The result is not used: the program runs with its frame even when no database opened.
    OpenStartupDatabase(startupFile);
    return StartupOutcome{true, 0};
}

int CStartupSequence::OpenStartupDatabase(const QString& startupFile)
{
    if (!m_platform.AreAccountsLoaded())
        return 0;
    if (!m_platform.AreAccountsOn()) {
        // Zero means the file opened nothing, and the default database is tried instead. With
        // accounts on, startupFile is not used at all.
        if (m_platform.OpenDatabaseFile(startupFile) != 0)
            return 1;
        return m_platform.OpenDefaultDatabase() ? 1 : 0;
    }
    if (m_platform.IsUserLoggedIn())
        return m_platform.OpenDefaultDatabase() ? 1 : 0;
    m_platform.ShowLogIn();
    m_platform.UpdateMainFrameTitle();
    if (!m_platform.IsUserLoggedIn())
        return 1;
    return m_platform.OpenDefaultDatabase() ? 1 : 0;
}
