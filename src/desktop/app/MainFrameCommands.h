#pragma once

#include <QString>

#include <vector>

class I_Db;
class IDbWindow;

// What the frame's own commands need of the frame: its windows, its boxes and
// the dialogs they open. The frame implements it; tests use a fake.
class IMainFrameCommandHost
{
public:
    virtual ~IMainFrameCommandHost() = default;

    // Database windows in z-order, topmost first, and the count of all children.
    virtual std::vector<IDbWindow*> GetDbWindows() = 0;
    virtual int GetChildCount() = 0;
    virtual bool HasInstrumentWindow() = 0;

    virtual void WarnNoPermission() = 0;
    virtual bool AskYesNo(const QString& text, const QString& caption) = 0;
    virtual void ShowInfo(const QString& text, const QString& caption) = 0;
    virtual void SetWaitCursor(bool on) = 0;

    virtual void RunUserAccountsDlg() = 0;
    virtual void RunLogInDlg() = 0;
    virtual void UpdateTitle() = 0;
    virtual void CloseDbWindow(IDbWindow* window) = 0;

    virtual std::vector<I_Db*> GetBackends() = 0;
    // The pop-up of back ends at the cursor; their choice arrives as a command.
    virtual void ShowBackendMenu(const std::vector<I_Db*>& backends) = 0;
    virtual bool CreateNewDatabase(I_Db* backend) = 0;
    virtual void UpdateDatabaseList() = 0;
    virtual void RunOpenDbDlg() = 0;

    // False when the dialog ended without OK.
    virtual bool RunSettingsDlg() = 0;
    virtual void OpenInstrumentWindow(int id) = 0;
    virtual bool FileExists(const QString& path) = 0;
    virtual void ShowHelpPage(const QString& path) = 0;
    // The address in the default browser.
    virtual void OpenUrl(const QString& address) = 0;
    // The dialog listing the frame's child windows.
    virtual void RunWindowListDlg() = 0;
};

// The enable rule and the action of the frame's own commands. Widget-free;
// user-interface thread only.
class CMainFrameCommands
{
public:
    static constexpr int kNew = 32824;
    static constexpr int kOpen = 33747;
    static constexpr int kPreview = 33159;
    static constexpr int kNotes = 33163;
    static constexpr int kDataList = 33191;
    static constexpr int kSettings = 32863;
    static constexpr int kManage = 33928;
    static constexpr int kLogIn = 33931;
    static constexpr int kLogOut = 33932;
    static constexpr int kFirstInstrument = 32865;
    static constexpr int kLastInstrument = 32868;
    static constexpr int kHelp = 33314;
    static constexpr int kManualRefresh = 33923;
    static constexpr int kUpdate = 33671;
    static constexpr int kWindowList = 131;

    explicit CMainFrameCommands(IMainFrameCommandHost& host) : m_host(host) {}

    // False when the id is not one of these commands.
    bool IsHandled(int id) const;
    bool GetState(int id, bool& enabled, bool& checked);
    bool Run(int id);

    // The help page for a language file name ("eng.lng"): the language's
    // index.htm in the help folder, else the English one; empty when neither
    // exists (the English path in missing). Only a plain code becomes part of
    // the path.
    static QString HelpPage(const QString& helpFolder, const QString& languageFile,
                            IMainFrameCommandHost& host, QString* missing = nullptr);
    static QString HelpFolder();
    // The download page this build was configured with when it is an http or
    // https address, else empty (the Update command is then disabled).
    static QString DownloadPage(const QString& configured);
    static QString DownloadPage();

private:
    void NewDatabase();
    void ToggleView(int id);
    void Settings();
    void LogOut();
    void Help();

    IMainFrameCommandHost& m_host;
};
