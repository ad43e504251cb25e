/*
 * Decides which ribbon and shortcut ids the frame knows, reports their enable and check state, and
 * carries them out. IsHandled guards both GetState and Run, so a new id has to be added there as
 * well as in the two switches. Dialogs, windows, menus and file checks go through m_host, while
 * view flags and accounts are read from the global settings objects. Run changes those globals and
 * GetState reads them afresh on each call, so no command state is cached here.
 */
#include "app/MainFrameCommands.h"

#include "app/AppTexts.h"
#include "app/DbWindow.h"
#include "model/dbinterface/I_Db.h"
#include "platform/Paths.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QUrl>

namespace {

// A language code that can stand as one folder name: letters, digits, '-' and '_'.
bool IsPlainCode(const QString& code)
{
    // An empty code would give a path without a language folder; on false, HelpPage goes on to the
    // English page.
    if (code.isEmpty() || code.size() > 32)
        return false;
    // Dots and slashes fail, so the code cannot lead out of the help folder: "deu" passes, "../x"
    // stops at its first character.
    for (const QChar c : code) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'-' || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

bool AccountsOn()
{
    return GetUserAccounts().GetAccountsEnabled() != 0;
}

} // namespace

bool CMainFrameCommands::IsHandled(int id) const
{
    switch (id) {
    case kNew:
    case kOpen:
    case kPreview:
    case kNotes:
    case kDataList:
    case kSettings:
    case kManage:
    case kLogIn:
    case kLogOut:
    case kHelp:
    case kManualRefresh:
    case kUpdate:
    case kWindowList:
        return true;
    default:
        // Instrument ids form a closed range, both ends included.
        return id >= kFirstInstrument && id <= kLastInstrument;
    }
}

// Both outputs are cleared first, so an unknown id returns false with defined values; a known one
// starts enabled and its case may narrow that.
bool CMainFrameCommands::GetState(int id, bool& enabled, bool& checked)
{
    enabled = false;
    checked = false;
    if (!IsHandled(id))
        return false;
    const cUserGlobalSettings& settings = GetUserSettings();
    enabled = true;
    switch (id) {
    case kPreview:
        checked = settings.PreviewTab != 0;
        break;
    case kNotes:
        checked = settings.NotesTab != 0;
        break;
    case kDataList:
        checked = settings.DisplayDataList != 0;
        break;
    case kManage:
        enabled = HasWriteRight(RIGHT_ACCNT);
        break;
    case kLogIn:
        enabled = AccountsOn();
        break;
    case kLogOut:
        // The user is looked up only when accounts are on; without a current user there is nobody
        // to log out.
        enabled = AccountsOn() && GetUserAccounts().GetCurrentUser();
        break;
    case kUpdate:
        enabled = !DownloadPage().isEmpty();
        break;
    default:
        // One instrument window at a time: its buttons stay disabled while one exists.
        if (id >= kFirstInstrument && id <= kLastInstrument)
            enabled = !m_host.HasInstrumentWindow();
        break;
    }
    return true;
}

// True means the id is known, not that the action took place: a missing right or a cancelled
// dialog still gives true.
bool CMainFrameCommands::Run(int id)
{
    if (!IsHandled(id))
        return false;
    switch (id) {
    case kNew:
        NewDatabase();
        break;
    case kOpen:
        if (!HasReadRight(RIGHT_DTBASE)) {
            m_host.WarnNoPermission();
            break;
        }
        m_host.RunOpenDbDlg();
        m_host.UpdateDatabaseList();
        break;
    case kPreview:
    case kNotes:
    case kDataList:
        ToggleView(id);
        break;
    case kSettings:
        Settings();
        break;
    case kManage:
        // The element is disabled without the right; a shortcut still checks.
        if (HasWriteRight(RIGHT_ACCNT))
            m_host.RunUserAccountsDlg();
        break;
    case kLogIn:
        m_host.RunLogInDlg();
        m_host.UpdateTitle();
        break;
    case kLogOut:
        LogOut();
        break;
    case kHelp:
        Help();
        break;
    case kManualRefresh:
        for (IDbWindow* window : m_host.GetDbWindows())
            window->RefreshAll();
        break;
    case kUpdate:
        if (!DownloadPage().isEmpty())
            m_host.OpenUrl(DownloadPage());
        break;
    case kWindowList:
        m_host.RunWindowListDlg();
        break;
    default:
        // IsHandled has filtered the ids, so only instrument ids arrive here.
        if (!HasWriteRight(RIGHT_ROUTE)) {
            m_host.WarnNoPermission();
            break;
        }
        // Checked again because Run does not consult GetState; a second window is silently not
        // opened.
        if (!m_host.HasInstrumentWindow())
            m_host.OpenInstrumentWindow(id);
        break;
    }
    return true;
}

// With several back ends this only shows the menu and returns without updating the list; with none
// it does nothing.
void CMainFrameCommands::NewDatabase()
{
    const std::vector<I_Db*> backends = m_host.GetBackends();
    if (backends.size() > 1) {
        m_host.ShowBackendMenu(backends);
        return;
    }
    // The one back end is SQLite; CreateNewDatabase checks the right itself.
    if (!backends.empty() && m_host.CreateNewDatabase(backends.front()))
        m_host.UpdateDatabaseList();
}

void CMainFrameCommands::ToggleView(int id)
{
    cUserGlobalSettings& settings = GetUserSettings();
    // A reference into the settings, so the flip below changes the stored value. Any id other than
    // kPreview and kNotes selects DisplayDataList.
    int& flag = id == kPreview ? settings.PreviewTab : id == kNotes ? settings.NotesTab : settings.DisplayDataList;
    flag = flag ? 0 : 1;
    const bool on = flag != 0;
    for (IDbWindow* window : m_host.GetDbWindows()) {
        if (id == kPreview)
            window->ShowPreview(on);
        else if (id == kNotes)
            window->ShowNotesPage(on);
        else
            window->ShowDataList(on);
    }
}

void CMainFrameCommands::Settings()
{
    // Taken before the dialog runs, since afterwards the old value can no longer be read from the
    // settings.
    const int alarmEval = GetUserSettings().AlarmEvalType;
    if (!m_host.RunSettingsDlg())
        return;
    const bool alarmEvalChanged = alarmEval != GetUserSettings().AlarmEvalType;
    for (IDbWindow* window : m_host.GetDbWindows()) {
        I_Db* db = window->GetDb();
        // View-only databases are skipped; a window without a database still gets the new
        // settings.
        if (db && db->IsViewOnly())
            continue;
        window->ApplyChangedSettings(alarmEvalChanged);
    }
}

void CMainFrameCommands::LogOut()
{
    if (!m_host.AskYesNo(AppText("Common", "MsgLogOutQuest", "Do you want to log out?"),
                         AppText("Common", "Question", "Question")))
        return;
    if (!AccountsOn())
        return;
    GetUserAccounts().LogOut();
    m_host.SetWaitCursor(true);
    // The list is held in its own vector, so closing windows does not change what the loop walks.
    const std::vector<IDbWindow*> windows = m_host.GetDbWindows();
    for (IDbWindow* window : windows)
        m_host.CloseDbWindow(window);
    // Comes after the logout because the title names the logged-in user.
    m_host.UpdateTitle();
    m_host.SetWaitCursor(false);
}

// Accepts only an http or https URL with a host; anything else gives an empty string, which
// disables the update command. A bare host name without a scheme parses as a path, so it is
// rejected too.
QString CMainFrameCommands::DownloadPage(const QString& configured)
{
    const QUrl url(configured.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return QString();
    return url.toString();
}

QString CMainFrameCommands::DownloadPage()
{
#ifdef PVX_DOWNLOAD_PAGE
    return DownloadPage(QStringLiteral(PVX_DOWNLOAD_PAGE));
#else
    return QString();
#endif
}

QString CMainFrameCommands::HelpFolder()
{
    return platform::ProgramFolder() + QStringLiteral("/help");
}

// Tries the language's own page, then the English one: "deu.lng" becomes "deu" and looks for
// deu/index.htm under the help folder.
QString CMainFrameCommands::HelpPage(const QString& helpFolder, const QString& languageFile,
                                     IMainFrameCommandHost& host, QString* missing)
{
    QString code = languageFile;
    if (code.endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive))
        code.chop(4);
    if (IsPlainCode(code)) {
        const QString page = helpFolder + u'/' + code + QStringLiteral("/index.htm");
        if (host.FileExists(page))
            return page;
    }
    const QString english = helpFolder + QStringLiteral("/eng/index.htm");
    if (host.FileExists(english))
        return english;
    // Written only when both lookups fail, and names the English page even if another language was
    // tried first.
    if (missing)
        *missing = english;
    return QString();
}

void CMainFrameCommands::Help()
{
    QString missing;
    const QString page = HelpPage(HelpFolder(), GetLanguageSetting().second, m_host, &missing);
    if (page.isEmpty()) {
        m_host.ShowInfo(AppText("Common", "msgFileNotFound", "File %s not found!").replace(QStringLiteral("%s"), missing),
                        AppText("Common", "Info", "Info"));
        return;
    }
    m_host.ShowHelpPage(page);
}
