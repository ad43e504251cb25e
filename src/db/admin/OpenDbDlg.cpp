/*
 * Brings a database to the screen: an existing window is activated, otherwise the database is
 * opened and the registered host creates one. Without a host nothing is opened, while missing
 * prompts only make the process silent.
 */
#include "db/admin/OpenDbDlg.h"

#include "db/DbOpen.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StrDb.h"
#include "platform/InfoWnd.h"
#include "settings/StrManager.h"

#include <memory>

namespace {

IDbWindowHost* g_host = nullptr;

// Open result codes of I_Db::Open that need their own message.
constexpr int kResultNewerVersion = 5;
constexpr int kResultUpgradeDeclined = 8;

void ShowOpenFailure(I_Db* db, int code)
{
    // Declining the upgrade was the user's own choice, so no error is shown.
    if (code == kResultUpgradeDeclined)
        return;
    IDbOpenPrompts* prompts = GetDbOpenPrompts();
    QString text = g_strDb.FailToConnect;
    if (code == kResultNewerVersion) {
        text = g_strDb.CantOpenHighVer;
        QString version;
        db->GetWriterVersionText(version);
        if (!version.isEmpty())
            text += QLatin1Char(' ') + FormatPrintf(g_strDb.TryOpenInPVXVer, {version});
    }
    if (prompts)
        prompts->ShowMessage(text, QStringLiteral("Error"), IDbOpenPrompts::Icon::Error, false);
}

} // namespace

void COpenDbDlg::SetWindowHost(IDbWindowHost* host)
{
    g_host = host;
}

IDbWindowHost* COpenDbDlg::GetWindowHost()
{
    return g_host;
}

int COpenDbDlg::OpenDatabase(I_Db* db, QWidget* owner)
{
    if (!db || !g_host)
        return 0;
    if (g_host->ActivateDbWindow(db))
        return 1;
    IDbOpenPrompts* prompts = GetDbOpenPrompts();
    if (prompts)
        prompts->BeginWaitCursor();
    std::unique_ptr<I_InfoWnd> info = prompts ? prompts->ShowInfoWindow(g_strDb.TreeReading, QString()) : nullptr;
    // Starts at 1, which has no message of its own, so a failure that sets no code shows the
    // general text.
    int code = 1;
    const bool opened = db->Open(code, false, info.get());
    // Closes the progress window before a failure message can appear.
    info.reset();
    if (prompts)
        prompts->EndWaitCursor();
    if (!opened) {
        ShowOpenFailure(db, code);
        return 0;
    }
    // Only the first child window is maximised.
    return g_host->CreateDbWindow(db, g_host->GetMdiChildCount() == 0) ? 1 : 0;
}
