/*
 * Holds the rows and selection of the database list and carries out the commands on them, without
 * touching widgets. Fill copies the registry into m_rows, and the selection is kept as indices
 * into those rows. Commands turn the indices into I_Db pointers, ask for confirmation where data
 * or entries would go, work on the registry, and fill again when entries or sizes may have
 * changed. Rows hold plain pointers, and Forget deletes the object behind one, so after Forget the
 * old rows must not be used for their databases until Fill has run. Messages and questions go
 * through the process-wide prompts, while menus, import dialogs and list-change notices go through
 * m_ui.
 */
#include "db_admin/OpenDbDlgModel.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "common/NumberText.h"
#include "db/DbOpen.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "db_admin/DbAdminTexts.h"
#include "db_admin/OpenDbDlg.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StrDb.h"
#include "platform/InfoWnd.h"
#include "platform/Profile.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"
#include "settings/StrMenu.h"
#include "settings/UserAccounts.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace {

constexpr quint64 kMiB = 1048576;

using Icon = IDbOpenPrompts::Icon;

// Without registered prompts the message is dropped, so callers must not depend on the user having
// seen it.
void Message(const QString& text, const QString& caption, Icon icon = Icon::None)
{
    if (IDbOpenPrompts* prompts = GetDbOpenPrompts())
        prompts->ShowMessage(text, caption, icon, false);
}

// Without prompts nothing is confirmed: a process without windows changes nothing.
bool Ask(const QString& text, const QString& caption, Icon icon)
{
    IDbOpenPrompts* prompts = GetDbOpenPrompts();
    return prompts && prompts->AskYesNo(text, caption, icon);
}

std::unique_ptr<I_InfoWnd> InfoWindow(const QString& caption, const QString& text)
{
    IDbOpenPrompts* prompts = GetDbOpenPrompts();
    return prompts ? prompts->ShowInfoWindow(caption, text) : nullptr;
}

// The wait cursor for the length of a scope.
class WaitCursor
{
public:
    // The prompts are remembered, so the end call goes to the same object as the begin call even
    // if other prompts are registered in between.
    WaitCursor() : m_prompts(GetDbOpenPrompts())
    {
        if (m_prompts)
            m_prompts->BeginWaitCursor();
    }
    ~WaitCursor()
    {
        if (m_prompts)
            m_prompts->EndWaitCursor();
    }
    // A copy would end the same wait cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IDbOpenPrompts* m_prompts;
};

void SelectDatabaseFirst()
{
    Message(g_strDb.SelectDatabase, QCoreApplication::applicationName());
}

void WarnNoRight()
{
    Message(g_strCommon.msgNoPremision, g_strCommon.Warning, Icon::Warning);
}

// Whole MiB, rounded down but at least 1: 300 KiB gives 1, and 2.5 MiB gives 2. The upper limit
// keeps the cast to int from overflowing. A database that cannot tell its size gets dashes.
QString SizeText(I_Db* db)
{
    quint64 bytes = 0;
    if (!db->GetFileSize(bytes))
        return QStringLiteral("---");
    return FormatInteger(int(std::max<quint64>(1, std::min<quint64>(bytes / kMiB, 0x7fffffff))));
}

void CloseWindowOf(I_Db* db)
{
    if (IDbWindowHost* host = COpenDbDlg::GetWindowHost())
        host->CloseDbWindow(db);
}

} // namespace

// The default answer comes from the user accounts. The dialog does not override the two right
// checks, while another implementation may.
bool IOpenDbDlgUi::HasDbReadRight()
{
    return HasReadRight(RIGHT_DTBASE);
}

bool IOpenDbDlgUi::HasDbWriteRight()
{
    return HasWriteRight(RIGHT_DTBASE);
}

OpenDbDlgModel::OpenDbDlgModel(IOpenDbDlgUi& ui) : m_ui(ui) {}

// Reads the registry anew and drops the old selection, so indices obtained before this call no
// longer apply.
void OpenDbDlgModel::Fill()
{
    IDbWindowHost* host = COpenDbDlg::GetWindowHost();
    I_Db* active = host ? host->GetActiveDb() : nullptr;
    I_Db* defaultDb = FindRegisteredDb(GetDefaultDbName());
    m_rows.clear();
    for (I_Db* db : GetRegisteredDbs()) {
        Row row;
        row.db = db;
        row.isDefault = db == defaultDb;
        row.mark = row.isDefault ? QStringLiteral("*") : QString();
        row.name = db->GetName();
        row.driver = db->GetTypeName();
        row.size = SizeText(db);
        m_rows.push_back(row);
    }
    m_selection.clear();
    m_focus = -1;
    if (m_rows.empty())
        return;
    int chosen = -1;
    // The search for the active database starts at row 1. With the active database in row 0 and
    // the default in row 2, nothing is found here and the next loop chooses row 2; with the active
    // one in row 1, row 1 is chosen and the next loop is skipped.
    for (size_t i = 1; active && i < m_rows.size(); ++i) {
        if (m_rows[i].db == active)
            chosen = int(i);
    }
    for (size_t i = 0; chosen < 0 && i < m_rows.size(); ++i) {
        if (m_rows[i].isDefault)
            chosen = int(i);
    }
    // With neither an active nor a default match, the first row is taken, so a filled list starts
    // with exactly one row selected.
    m_focus = chosen < 0 ? 0 : chosen;
    m_selection = {m_focus};
}

// Drops indices outside the rows, then sorts and removes duplicates. With four rows, {3, 1, 3, 9}
// becomes {1, 3}. SelectedDbs and the others index m_rows without a check and depend on this.
void OpenDbDlgModel::SetSelection(std::vector<int> rows)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= int(m_rows.size()); }),
               rows.end());
    std::sort(rows.begin(), rows.end());
    // std::unique removes only neighbouring duplicates, so the sort must come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_selection = std::move(rows);
}

bool OpenDbDlgModel::IsSetAsDefaultEnabled() const
{
    return m_selection.size() == 1;
}

bool OpenDbDlgModel::IsShrinkEnabled() const
{
    // SingleSelected gives null for none or several rows, so the button is off in both cases.
    I_Db* db = SingleSelected();
    return db && db->IsFileBased();
}

QString OpenDbDlgModel::GetStatusText() const
{
    I_Db* db = SingleSelected();
    return db ? db->GetConnectionText() : QString();
}

bool OpenDbDlgModel::CanOpenFolder(int row) const
{
    // The range is tested before the row is read, so -1 is allowed. The cast limits this to
    // DB_SQLite, whose file path OpenFolder needs.
    return row >= 0 && row < int(m_rows.size()) && dynamic_cast<DB_SQLite*>(m_rows[size_t(row)].db);
}

OpenDbDlgModel::Command OpenDbDlgModel::CommandForKey(int key, bool shift, bool ctrl)
{
    switch (key) {
    case Qt::Key_O:
        return ctrl ? Command::Open : Command::None;
    case Qt::Key_I:
        if (!ctrl)
            return Command::None;
        return shift ? Command::ImportSql : Command::ImportMdb;
    case Qt::Key_Insert:
        return Command::Add;
    case Qt::Key_Delete:
        return shift ? Command::Delete : Command::Remove;
    case Qt::Key_Space:
        return Command::SetAsDefault;
    case Qt::Key_S:
        return Command::Shrink;
    default:
        return Command::None;
    }
}

// Opens the selected databases in row order and stops at the first failure. With A, B and C
// selected and B failing, A stays open, C is not tried, A's tree gets the focus and the result is
// false.
bool OpenDbDlgModel::Open(bool checkRight)
{
    if (checkRight && !m_ui.HasDbReadRight()) {
        WarnNoRight();
        return false;
    }
    const std::vector<I_Db*> dbs = SelectedDbs();
    if (dbs.empty()) {
        SelectDatabaseFirst();
        return false;
    }
    bool all = true;
    for (I_Db* db : dbs) {
        if (COpenDbDlg::OpenDatabase(db, nullptr) != 1) {
            all = false;
            break;
        }
        m_lastOpened = db;
    }
    if (m_lastOpened) {
        if (IDbWindowHost* host = COpenDbDlg::GetWindowHost())
            host->FocusDbTree(m_lastOpened);
    }
    return all;
}

void OpenDbDlgModel::AddToList()
{
    const std::vector<I_Db*>& backends = GetDbBackends();
    if (backends.empty())
        return;
    // With a single back end there is nothing to choose, so the menu is skipped.
    if (backends.size() == 1) {
        OnAddCommand(backends.front()->GetNewCommandId());
        return;
    }
    const int id = m_ui.ChooseBackend(backends);
    if (id != 0)
        OnAddCommand(id);
}

// False covers both an unknown command id and an add dialog that added nothing; the rows and the
// host's list are then left alone.
bool OpenDbDlgModel::OnAddCommand(int commandId)
{
    I_Db* backend = FindDbBackendByCommand(commandId);
    if (!backend || !backend->AddDatabaseViaDialog())
        return false;
    m_ui.DatabaseListChanged();
    Fill();
    return true;
}

void OpenDbDlgModel::Remove()
{
    // The pointers are collected before anything is removed, because the loop deletes the
    // databases while m_rows still refers to them.
    const std::vector<I_Db*> dbs = SelectedDbs();
    if (dbs.empty()) {
        SelectDatabaseFirst();
        return;
    }
    if (!Ask(g_strOpenDbDlg.RemoveConfirm + QStringLiteral("\n\n") + SelectedNames(), g_strCommon.Confirm,
             Icon::Question))
        return;
    for (I_Db* db : dbs) {
        // The window goes first, since Forget deletes the object that the window shows.
        CloseWindowOf(db);
        Forget(db);
    }
    Fill();
}

// Deletes the selected databases themselves and then their entries. One failure does not stop the
// rest: the user is asked for each whether to drop its entry anyway, and the names of those kept
// are gathered for one message at the end.
void OpenDbDlgModel::Delete()
{
    if (!m_ui.HasDbWriteRight()) {
        WarnNoRight();
        return;
    }
    const std::vector<I_Db*> dbs = SelectedDbs();
    if (dbs.empty()) {
        SelectDatabaseFirst();
        return;
    }
    if (!Ask(g_strOpenDbDlg.DeleteConfirm + QStringLiteral("\n\n") + SelectedNames(), g_strCommon.Confirm,
             Icon::Warning))
        return;
    QString failed;
    {
        // The inner scope ends the wait cursor before the summary message is shown.
        WaitCursor wait;
        for (I_Db* db : dbs) {
            CloseWindowOf(db);
            const bool deleted = db->DeleteDatabase(nullptr);
            if (deleted || Ask(g_strDb.DeleteFromListQuery, QString(), Icon::None)) {
                // The file is gone or the user lets it go: the entry goes too.
                if (db->Close())
                    db->FreeTree();
                Forget(db);
            } else {
                // The name is read from the database itself, which is still alive here because
                // only the other branch calls Forget.
                failed += db->GetName() + QLatin1Char('\n');
            }
        }
    }
    if (!failed.isEmpty())
        Message(g_strOpenDbDlg.DeleteFailed + QLatin1Char('\n') + failed, g_strCommon.Error, Icon::Error);
    m_ui.DatabaseListChanged();
    Fill();
}

// Changes the marks in the existing rows instead of filling again, so the selection and the focus
// row stay as they are.
void OpenDbDlgModel::SetAsDefault()
{
    // The Space key reaches this even while the button is off, so none or several selected rows
    // must be handled here too.
    I_Db* db = SingleSelected();
    if (!db)
        return;
    SetDefaultDb(db);
    for (Row& row : m_rows) {
        row.isDefault = row.db == db;
        row.mark = row.isDefault ? QStringLiteral("*") : QString();
    }
}

void OpenDbDlgModel::Shrink()
{
    // The S key calls this without regard to the button's state, so the conditions of
    // IsShrinkEnabled are tested again.
    I_Db* db = SingleSelected();
    if (!db || !db->IsFileBased())
        return;
    if (!Ask(g_strOpenDbDlg.ShrinkConfirm, g_strOpenDbDlg.Shrink, Icon::Question))
        return;
    quint64 before = 0;
    if (!db->GetFileSize(before)) {
        Message(QStringLiteral("#Shrink GetSize Err"), g_strCommon.Error, Icon::Error);
        return;
    }
    // Compress is reached only with an open database. This first information window ends with the
    // block, before the one for the shrinking is created.
    if (!db->IsOpen()) {
        std::unique_ptr<I_InfoWnd> info = InfoWindow(g_strDb.TreeReading, QString());
        if (!db->EnsureOpen(false, info.get()))
            return;
    }
    std::unique_ptr<I_InfoWnd> info = InfoWindow(g_strOpenDbDlg.Shrink, g_strMenu.Manage_Tree);
    db->Compress(info.get());
    quint64 after = 0;
    if (!db->GetFileSize(after)) {
        Message(QStringLiteral("#Shrink GetSize Err 2"), g_strCommon.Error, Icon::Error);
        return;
    }
    // Sizes are compared in whole KiB, so a smaller change may count as none: 5243000 and 5242900
    // bytes both give 5120, and the user is told that there was no free space.
    if (before / 1024 != after / 1024) {
        Message(FormatPrintf(g_strOpenDbDlg.ShrinkInfoFmt, {double(before) / kMiB, double(after) / kMiB}),
                g_strCommon.Info);
    } else {
        Message(g_strOpenDbDlg.ShrinkNoFreeSpace, g_strCommon.Info);
    }
    info.reset();
    // The size column is read again, which also resets the selection to the one Fill chooses.
    Fill();
}

bool OpenDbDlgModel::OpenFolder(int row)
{
    if (!CanOpenFolder(row))
        return false;
    auto* sqlite = dynamic_cast<DB_SQLite*>(m_rows[size_t(row)].db);
    QString drive, directory, name, extension;
    if (!SplitPath(sqlite->GetDbFilePath(), drive, directory, name, extension))
        return false;
    return m_ui.ExploreFolder(drive + directory);
}

// Asks for the source first, then creates and sets up a new SQLite database, and only then
// converts into it. A cancelled source dialog skips the creation but still refreshes the lists.
void OpenDbDlgModel::Import(bool sql)
{
    if (!m_ui.HasDbWriteRight()) {
        WarnNoRight();
        return;
    }
    if (IDbOpenPrompts* prompts = GetDbOpenPrompts())
        prompts->ShowMessage(g_strOpenDbDlg.ImportWarning, g_strCommon.Warning, Icon::Warning, true);
    if (m_ui.RunImportSource(sql)) {
        // Each step runs only if the one before gave a result, so a null target stands for a
        // missing back end as well as for a cancelled or failed creation.
        I_Db* sqlite = FindDbBackendByType(QStringLiteral("SQLite"));
        I_Db* made = sqlite ? sqlite->CreateNewDatabase(nullptr) : nullptr;
        I_Db* target = made ? sqlite->SetUpNewDatabase(made) : nullptr;
        // A cancelled or failed new database ends here; the list stays as it is.
        if (!target)
            return;
        // A failed conversion deletes the half-made database; its registration
        // must not stay behind pointing at no file, nor its db.ini section,
        // which the set-up wrote a moment ago.
        if (!m_ui.RunConversion(sql, target))
            Forget(target, true);
        else if (FindRegisteredDb(target->GetName()) == target && target->Close())
            target->FreeTree();
    }
    m_ui.DatabaseListChanged();
    Fill();
}

// The pointers are valid only until Forget is called for them.
std::vector<I_Db*> OpenDbDlgModel::SelectedDbs() const
{
    std::vector<I_Db*> dbs;
    for (int row : m_selection)
        dbs.push_back(m_rows[size_t(row)].db);
    return dbs;
}

// Each name ends with a line break, ready to stand below the confirmation question.
QString OpenDbDlgModel::SelectedNames() const
{
    QString names;
    for (int row : m_selection)
        names += m_rows[size_t(row)].name + QLatin1Char('\n');
    return names;
}

I_Db* OpenDbDlgModel::SingleSelected() const
{
    return m_selection.size() == 1 ? m_rows[size_t(m_selection.front())].db : nullptr;
}

// The order matters: the database leaves the registry first so that it can no longer be found
// there, its section is handled while its name can still be read, and the object is deleted last.
// The caller's pointer is invalid afterwards.
void OpenDbDlgModel::Forget(I_Db* db, bool wholeSection)
{
    UnregisterDb(db);
    if (wholeSection)
        platform::DeleteProfileSection(GetDbIniPath(), db->GetName());
    else
        db->DeleteIniSection();
    delete db;
}
