/*
 * Runs the list of online units: it shows them as rows, lets the user add, edit and delete them,
 * and sends commands to the selected ones, with questions, messages and file choices going through
 * IOnlineUnitsUi. Open comes first, as it takes the unit list from the database. Rebuild copies
 * the list's units into m_rows, and callers name units by their index there, so Add, Edit, Delete
 * and Cancel end with Rebuild once they have changed the list. Changes of the list are kept by Ok,
 * which saves it, or dropped by Cancel, which loads it again; commands sent to a unit are not
 * undone by Cancel.
 */
#include "online/OnlineUnitsController.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/CollectorService.h"
#include "online/K2316Unit.h"
#include "online/StrK2316InstrDlg.h"
#include "platform/InfoWnd.h"
#include "settings/StrCommon.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const strK2316InstrDlg& T() { return g_strK2316InstrDlg; }

QString Fill(const QString& format, const QList<PrintfArg>& args) { return FormatPrintf(format, args); }

// Points (with their cells) that name any online unit, in tree order.
void CollectOnlineCells(I_DB_TreeItem* item, std::vector<CDataCell*>& cells)
{
    if (!item)
        return;
    auto* branch = dynamic_cast<CBranch*>(item);
    // The cell's direct parent decides: the flag is worked out anew at each level, so a branch
    // without a unit of its own does not take over that of the branch above.
    const bool online = branch && !branch->GetOnlineInstrumentGuid().isEmpty();
    for (I_DB_TreeItem* child : item->GetChildren()) {
        if (auto* cell = dynamic_cast<CDataCell*>(child)) {
            if (online)
                cells.push_back(cell);
        } else {
            CollectOnlineCells(child, cells);
        }
    }
}

// Depth-first search that stops at the first branch naming the unit. A null item counts as not
// used, so Delete may pass a null root when there is no tree.
bool UsedInTree(I_DB_TreeItem* item, const QString& guid)
{
    if (!item)
        return false;
    auto* branch = dynamic_cast<CBranch*>(item);
    if (branch && branch->GetOnlineInstrumentGuid() == guid)
        return true;
    for (I_DB_TreeItem* child : item->GetChildren())
        if (UsedInTree(child, guid))
            return true;
    return false;
}

} // namespace

// Turns a six-digit serial into both unit texts: type "ABC" with "012345" gives the network id
// "ABC-012345" and the name "ABC_012345". On false neither output is touched, so the caller's
// texts stay as they were.
bool OnlineInstrEditRules::ExpandSerial(const QString& typeText, const QString& typed, QString& netId, QString& name)
{
    if (typed.size() != 6)
        return false;
    // Compares with '0' to '9' rather than asking QChar::isDigit, which would also accept the
    // digits of other scripts.
    for (const QChar c : typed)
        if (c < u'0' || c > u'9')
            return false;
    netId = typeText + u'-' + typed;
    name = typeText + u'_' + typed;
    return true;
}

bool OnlineInstrEditRules::EnterCloses(const UnitEditValues& values)
{
    return !values.name.isEmpty() && !values.netId.isEmpty();
}

// Returns the message for the first rule broken, or an empty string when the values can be added.
// field tells which input the message is about, 0 for the network id and 1 for the name, and is
// set ahead of each check so that every return carries the right one. Without a list the checks
// for duplicates find nothing.
QString OnlineInstrEditRules::ValidateAdd(const UnitEditValues& values, const OnlineUnitList* list, int& field)
{
    field = 0;
    if (values.netId.isEmpty())
        return T().Msg_EnterNetID;
    field = 1;
    if (values.name.isEmpty())
        return T().Msg_EnterUnitName;
    std::vector<IOnlineUnit*> units;
    if (list)
        list->GetUnits(units);
    for (IOnlineUnit* unit : units)
        if (unit->GetName() == values.name)
            return T().Msg_UnitNameExistsAlready;
    field = 0;
    for (IOnlineUnit* unit : units)
        if (unit->GetNetAddress() == values.netId)
            return T().Msg_UnitNetIDExistsAlready;
    return QString();
}

OnlineUnitsController::OnlineUnitsController(I_Db* db, IOnlineUnitsUi& ui) : m_db(db), m_ui(ui) {}

// The order here is shared with ColumnShares and RowTexts; a column added or moved in one must be
// changed in all three.
QStringList OnlineUnitsController::ColumnTitles()
{
    const strCommon& c = g_strCommon;
    return {c.State, c.Name, c.NetworkId, c.Comment, c.LockOnlPC, c.LockOnlDB, c.Enable};
}

// Percentages of the client width, adding up to 100.
std::vector<int> OnlineUnitsController::ColumnShares() { return {13, 13, 20, 22, 12, 12, 8}; }

// Gives each column its share of the client width, but at least its title's width, then takes any
// overrun back from columns with room to spare. Example: width 400 and titles of 40 each give 52,
// 52, 80, 88, 48, 48, 40, which is 408. The 8 too many are cut from a slack of 128 as 0, 0, 2, 3,
// 0, 0; the 3 lost to rounding come off the sixth column, leaving 400.
std::vector<int> OnlineUnitsController::ColumnWidths(int clientWidth, const std::vector<int>& titleWidths)
{
    const std::vector<int> shares = ColumnShares();
    clientWidth = std::max(clientWidth, 0);
    std::vector<int> widths;
    std::vector<int> titles;
    long long total = 0;
    long long slack = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        // Missing or negative title widths count as 0, so titleWidths may be shorter than the list
        // of columns.
        const int title = i < titleWidths.size() ? std::max(titleWidths[i], 0) : 0;
        const int width = std::max(clientWidth * shares[i] / 100, title);
        titles.push_back(title);
        widths.push_back(width);
        total += width;
        slack += width - title;
    }
    // A title wider than its share takes the room from the columns wider
    // than their titles, in proportion to what each has to spare.
    const long long excess = total - clientWidth;
    if (excess > 0 && slack > 0) {
        // No more than the slack can be taken: when the titles alone are wider than the client
        // area, the columns shrink to their titles and the total stays too wide.
        const long long taken = std::min(excess, slack);
        long long given = 0;
        size_t last = widths.size();
        for (size_t i = 0; i < widths.size(); ++i) {
            const long long spare = widths[i] - titles[i];
            if (spare <= 0)
                continue;
            // The product is formed in long long and divided last; dividing first would give 0 for
            // nearly every column.
            const long long cut = taken * spare / slack;
            widths[i] -= int(cut);
            given += cut;
            last = i;
        }
        // What the rounding left, from the last column that had some to spare.
        if (last < widths.size())
            widths[last] = std::max(titles[last], widths[last] - int(taken - given));
    }
    return widths;
}

// Debug builds allow the developer entries to everyone. Other builds need user accounts switched
// on and an administrator logged in, so with accounts switched off the entries are not available
// at all.
bool OnlineUnitsController::DeveloperMenuAllowed()
{
#ifndef NDEBUG
    return true;
#else
    const UserAccount* user = GetUserAccounts().GetCurrentUser();
    return GetUserAccounts().GetAccountsEnabled() && user && user->IsAdmin;
#endif
}

// Reduces a path to a name fit for proposing in a save dialog. Both separators are cut because the
// path may come from the unit or from this computer: "C:\cfg\a.cfg" and "cfg/a.cfg" both give
// "a.cfg". A path ending in a separator leaves nothing, and then the fallback is returned as it
// is.
QString OnlineUnitsController::PlainFileName(const QString& remotePath, const QString& fallback)
{
    QString name = remotePath.section(u'\\', -1).section(u'/', -1);
    // A drive prefix, dots only or control characters never reach a save dialog.
    name = name.section(u':', -1);
    QString plain;
    for (const QChar c : name)
        if (c.unicode() >= 0x20)
            plain += c;
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        return fallback;
    return plain;
}

QString OnlineUnitsController::RemoteFolder(const QString& remotePath)
{
    // The later of the two separators wins, so mixed paths are cut at their last part: "a/b\c.cfg"
    // gives "a/b". A bare file name has no folder and gives an empty string.
    const int cut = int(std::max(remotePath.lastIndexOf(u'\\'), remotePath.lastIndexOf(u'/')));
    return cut < 0 ? QString() : remotePath.left(cut);
}

bool OnlineUnitsController::Open()
{
    m_list = m_db ? m_db->GetOnlineUnits() : nullptr;
    if (!m_list)
        return false;
    Refresh();
    return true;
}

// Asks every unit for its state and locks, one after the other, so the wait grows with the number
// of units. The rows are rebuilt last, to show what was just read.
void OnlineUnitsController::Refresh()
{
    if (!m_list)
        return;
    m_ui.SetWaitCursor(true);
    std::vector<IOnlineUnit*> units;
    m_list->GetUnits(units);
    for (IOnlineUnit* unit : units) {
        unit->Ping();
        auto* k23 = dynamic_cast<CK2316_Unit*>(unit);
        // Locks are read after the ping because the ping may change the state. Only a disconnected
        // unit is left out; one in an undefined state is still asked.
        if (k23 && k23->GetState() != IOnlineUnit::kStateDisconnected)
            k23->ReadLocks();
    }
    m_ui.SetWaitCursor(false);
    Rebuild();
}

void OnlineUnitsController::Rebuild()
{
    // Cleared before the list is looked at, so that no rows of an earlier list remain when there
    // is none.
    m_rows.clear();
    if (m_list)
        m_list->GetUnits(m_rows);
}

// The one place where a row number becomes a unit. A row out of range, such as -1 for no
// selection, gives null, and the callers rely on that instead of checking the range themselves.
IOnlineUnit* OnlineUnitsController::Unit(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : nullptr;
}

QStringList OnlineUnitsController::RowTexts(int row) const
{
    IOnlineUnit* unit = Unit(row);
    if (!unit)
        return {};
    const strCommon& c = g_strCommon;
    const int state = unit->GetState();
    const QString stateText = state == IOnlineUnit::kStateConnected      ? c.Connected
                              : state == IOnlineUnit::kStateDisconnected ? c.Disconnected
                                                                         : c.Undefined;
    auto* k23 = dynamic_cast<CK2316_Unit*>(unit);
    const bool locksShown = k23 && state == IOnlineUnit::kStateConnected;
    return {stateText,
            unit->GetName(),
            unit->GetNetAddress(),
            unit->GetComment(),
            locksShown ? k23->GetComputerLock() : QStringLiteral("???"),
            locksShown ? k23->GetDbLock() : QStringLiteral("???"),
            unit->IsEnabled() ? c.Yes : c.No};
}

int OnlineUnitsController::RowImage(int row) const
{
    IOnlineUnit* unit = Unit(row);
    // Image 0 is for connected; any other state, and a row without a unit, gets image 1.
    return unit && unit->GetState() == IOnlineUnit::kStateConnected ? 0 : 1;
}

// Keeps the order of rows and drops those without a unit, so the result can be shorter than rows
// and even empty.
std::vector<IOnlineUnit*> OnlineUnitsController::Selected(const std::vector<int>& rows) const
{
    std::vector<IOnlineUnit*> units;
    for (int row : rows)
        if (IOnlineUnit* unit = Unit(row))
            units.push_back(unit);
    return units;
}

// Builds the menu for the selection: entries marked onlyOne are left out when several units are
// selected. The others stay, and all of them carry the same flag, true as soon as one selected
// unit is connected, so a command can still reach units that are not.
std::vector<UnitMenuItem> OnlineUnitsController::Menu(const std::vector<int>& rows, bool developerKey) const
{
    const std::vector<IOnlineUnit*> units = Selected(rows);
    if (units.empty())
        return {};
    bool anyConnected = false;
    for (IOnlineUnit* unit : units)
        anyConnected = anyConnected || unit->GetState() == IOnlineUnit::kStateConnected;
    const bool one = units.size() == 1;
    std::vector<UnitMenuItem> items;
    auto add = [&](int id, const QString& text, bool onlyOne) {
        if (!onlyOne || one)
            items.push_back({id, text, anyConnected});
    };
    add(OnlineUnitsCmd::Restart, T().RestartUnit, false);
    add(OnlineUnitsCmd::Shutdown, T().ShutdownUnit, false);
    add(OnlineUnitsCmd::DownloadGlobal, T().DwldGlobCfg, true);
    add(OnlineUnitsCmd::UploadGlobal, T().UpldGlobCfg, false);
    add(OnlineUnitsCmd::DownloadCell, T().DwldCellCfg, true);
    add(OnlineUnitsCmd::UploadCell, T().UpldCellCfg, false);
    add(OnlineUnitsCmd::ShowRegulators, T().DispBinReg, true);
    add(OnlineUnitsCmd::ResetRegulators, T().ResetBinReg, true);
    add(OnlineUnitsCmd::Lock, g_strCommon.Lock, true);
    add(OnlineUnitsCmd::Unlock, g_strCommon.Unlock, true);
    // Needs both the key held by the user and the permission. These entries also appear for
    // several units, but Developer then asks for a single one.
    if (developerKey && DeveloperMenuAllowed()) {
        add(OnlineUnitsCmd::LockByPc, QStringLiteral("#Lock by PC"), false);
        add(OnlineUnitsCmd::LockByDb, QStringLiteral("#Lock by DB"), false);
        add(OnlineUnitsCmd::UnlockPc, QStringLiteral("#Unlock PC"), false);
        add(OnlineUnitsCmd::UnlockDb, QStringLiteral("#Unlock DB"), false);
        add(OnlineUnitsCmd::StartEngine, QStringLiteral("#Start Meas Engine"), false);
        add(OnlineUnitsCmd::StopEngine, QStringLiteral("#Stop Meas Engine"), false);
        add(OnlineUnitsCmd::SaveLocalConfig, QStringLiteral("#Save Local Config"), false);
    }
    return items;
}

// Upload and download work with the same remote paths from the user settings, so a file fetched
// with a download entry goes back to the same place with the matching upload entry.
void OnlineUnitsController::RunCommand(int id, const std::vector<int>& rows)
{
    const cUserGlobalSettings& settings = GetUserSettings();
    switch (id) {
    case OnlineUnitsCmd::Restart:
        RunOnAll(rows, T().Msg_RestartQst, T().Msg_RestartFailedOnUnits, [](IOnlineUnit* u) { return u->Restart(); });
        return;
    case OnlineUnitsCmd::Shutdown:
        RunOnAll(rows, T().Msg_ShutdownQst, T().Msg_ShutdownFailedOnUnits,
                 [](IOnlineUnit* u) { return u->Shutdown(); });
        return;
    case OnlineUnitsCmd::DownloadGlobal:
        Download(rows, settings.K23GlobCnfgAlg);
        return;
    case OnlineUnitsCmd::UploadGlobal:
        Upload(rows, settings.K23GlobCnfgAlg);
        return;
    case OnlineUnitsCmd::DownloadCell:
        Download(rows, settings.K23CellCnfgAlg);
        return;
    case OnlineUnitsCmd::UploadCell:
        Upload(rows, settings.K23CellCnfgAlg);
        return;
    case OnlineUnitsCmd::ShowRegulators:
        if (CK2316_Unit* unit = SingleConnected(rows); unit && m_ui.AskYesNo(T().Msg_DispBinStatQst))
            m_ui.ShowText(T().DispBinReg, RegulatorReport(*unit));
        return;
    case OnlineUnitsCmd::ResetRegulators:
        if (CK2316_Unit* unit = SingleConnected(rows); unit && m_ui.AskYesNo(T().Msg_ResetRegulQst)) {
            m_ui.SetWaitCursor(true);
            const bool ok = unit->ResetRegulators();
            m_ui.SetWaitCursor(false);
            if (!ok)
                m_ui.Message(IOnlineUnitsUi::Box::Error, QStringLiteral("#Regulators reset failed!") + unit->GetName());
        }
        return;
    case OnlineUnitsCmd::Lock:
        LockOrUnlock(rows, true);
        return;
    case OnlineUnitsCmd::Unlock:
        LockOrUnlock(rows, false);
        return;
    default:
        // The permission is checked again here because the id comes from the caller and need not
        // have come from a menu built by Menu.
        if (DeveloperMenuAllowed())
            Developer(id, rows);
    }
}

// Asks once for the whole selection, then runs the action on every unit. A failure does not stop
// the rest: the names are gathered and shown in one message at the end.
void OnlineUnitsController::RunOnAll(const std::vector<int>& rows, const QString& question, const QString& failedTitle,
                                     const std::function<bool(IOnlineUnit*)>& action)
{
    const std::vector<IOnlineUnit*> units = Selected(rows);
    if (units.empty() || !m_ui.AskYesNo(question))
        return;
    QStringList failed;
    m_ui.SetWaitCursor(true);
    for (IOnlineUnit* unit : units)
        if (!action(unit))
            failed << unit->GetName();
    // The wait cursor is taken back before the message opens, as the user has to answer it; the
    // other commands keep the same order.
    m_ui.SetWaitCursor(false);
    if (!failed.isEmpty())
        m_ui.Message(IOnlineUnitsUi::Box::Warning, failedTitle + u'\n' + failed.join(u'\n'));
}

// Returns the selected unit for commands that work on exactly one, or null after telling the user
// why not. Callers just return on null and must not show a message of their own.
CK2316_Unit* OnlineUnitsController::SingleConnected(const std::vector<int>& rows)
{
    const std::vector<IOnlineUnit*> units = Selected(rows);
    auto* unit = units.empty() ? nullptr : dynamic_cast<CK2316_Unit*>(units.front());
    if (!unit) {
        m_ui.Message(IOnlineUnitsUi::Box::Warning, T().Msg_NoSelOnlnInstr);
        return nullptr;
    }
    if (units.size() > 1) {
        m_ui.Message(IOnlineUnitsUi::Box::Warning, T().Msg_SelOnlyOneInstr);
        return nullptr;
    }
    // Either sign of a connection is enough; the unit is refused only when both are missing.
    if (!unit->IsConnected() && unit->GetState() != IOnlineUnit::kStateConnected) {
        m_ui.Message(IOnlineUnitsUi::Box::Error, Fill(T().Msg_NoPingInstr, {unit->GetName()}));
        return nullptr;
    }
    return unit;
}

// Fetches the file from the unit to a place the user picks and then shows its text. An empty path
// means the dialog was cancelled, and nothing is transferred.
void OnlineUnitsController::Download(const std::vector<int>& rows, const QString& remotePath)
{
    CK2316_Unit* unit = SingleConnected(rows);
    if (!unit)
        return;
    const QString local = m_ui.AskSaveFile(QStringLiteral("Config (*.cfg)|*.cfg||"), RemoteFolder(remotePath),
                                           PlainFileName(remotePath, QStringLiteral("online.cfg")));
    if (local.isEmpty())
        return;
    m_ui.SetWaitCursor(true);
    const bool ok = unit->DownloadFile(remotePath, local);
    m_ui.SetWaitCursor(false);
    if (!ok) {
        m_ui.Message(IOnlineUnitsUi::Box::Error, Fill(T().Msg_ErrDwnldFile, {remotePath, unit->GetName()}));
        return;
    }
    // Shows the file as it was saved, read back from disk. If it cannot be opened, the text window
    // is left out without a message, as the download itself has succeeded.
    QFile file(local);
    if (file.open(QIODevice::ReadOnly))
        m_ui.ShowText(PlainFileName(local, local), QString::fromLocal8Bit(file.readAll()));
}

void OnlineUnitsController::Upload(const std::vector<int>& rows, const QString& remotePath)
{
    const std::vector<IOnlineUnit*> units = Selected(rows);
    if (units.empty()) {
        m_ui.Message(IOnlineUnitsUi::Box::Warning, T().Msg_NoSelOnlnInstr);
        return;
    }
    const QString local = m_ui.AskOpenFile(QStringLiteral("Config (*.cfg)|*.cfg||"), QStringLiteral("online.cfg"));
    if (local.isEmpty())
        return;
    // Failures are gathered per unit with their reason, so that one unreachable unit does not keep
    // the file from the others.
    QStringList failures;
    m_ui.SetWaitCursor(true);
    for (IOnlineUnit* base : units) {
        auto* unit = dynamic_cast<CK2316_Unit*>(base);
        if (!unit)
            continue;
        if (!unit->IsConnected() && unit->GetState() != IOnlineUnit::kStateConnected)
            failures << unit->GetName() + QStringLiteral(": Connection failed");
        else if (!unit->UploadFile(local, remotePath))
            failures << unit->GetName() + QStringLiteral(": File upload failed");
    }
    m_ui.SetWaitCursor(false);
    if (!failures.isEmpty())
        m_ui.Message(IOnlineUnitsUi::Box::Error, failures.join(u'\n'));
    else
        m_ui.Message(IOnlineUnitsUi::Box::Info, T().Msg_UploadOk);
}

// Puts this computer's lock on the unit or removes it. A lock held by another computer stops both
// directions; one of our own, or none, lets them go on.
void OnlineUnitsController::LockOrUnlock(const std::vector<int>& rows, bool lock)
{
    CK2316_Unit* unit = SingleConnected(rows);
    if (!unit)
        return;
    const QString me = GetLocalComputerName();
    const QString holder = unit->GetComputerLock();
    if (!holder.isEmpty() && holder != me) {
        m_ui.Message(IOnlineUnitsUi::Box::Warning,
                     lock ? T().Msg_LockedAlreadyByOtherUser : T().Msg_CantRemoveLockOtherUser);
        return;
    }
    m_ui.SetWaitCursor(true);
    // A lock that is not there needs no removing (the unit refuses to delete a missing file).
    const bool hasDb = !unit->LocksKnown() || !unit->GetDbLock().isEmpty();
    // While the locks have not been read, both are taken to exist and their removal is tried,
    // rather than leaving one behind.
    const bool hasComputer = !unit->LocksKnown() || !holder.isEmpty();
    // Locking sets the computer lock first and removes the database lock only if that worked, so a
    // failure does not leave the unit without either. Unlocking removes the database lock first
    // and stops there if that fails.
    const bool ok = lock ? unit->LockByComputer(me) && (!hasDb || unit->UnlockDb())
                         : (!hasDb || unit->UnlockDb()) && (!hasComputer || unit->UnlockComputer());
    m_ui.SetWaitCursor(false);
    if (!ok)
        m_ui.Message(IOnlineUnitsUi::Box::Error,
                     Fill(QStringLiteral("%s (%s)"), {lock ? T().Msg_LockFailed : T().Msg_UnlockFailed, unit->GetName()}));
    // Done after a failure too: the first of two steps may have worked, and the lock columns must
    // show what the unit really holds.
    Refresh();
}

void OnlineUnitsController::Developer(int id, const std::vector<int>& rows)
{
    const std::vector<IOnlineUnit*> units = Selected(rows);
    if (units.empty())
        return;
    // Acting on one of several after telling the user to pick one would surprise.
    if (units.size() > 1) {
        m_ui.Message(IOnlineUnitsUi::Box::Warning, T().Msg_SelOnlyOneInstr);
        return;
    }
    auto* unit = dynamic_cast<CK2316_Unit*>(units.front());
    if (!unit)
        return;
    // Stricter than SingleConnected: a connected state alone is not enough here, IsConnected
    // itself has to hold.
    if (!unit->IsConnected()) {
        m_ui.Message(IOnlineUnitsUi::Box::Error, Fill(T().Msg_NoPingInstr, {unit->GetName()}));
        return;
    }
    bool ok = true;
    QString failure;
    // The lock commands change what the lock columns show and need a refresh. Starting or stopping
    // the engine changes no column, and a refresh would ping every unit for nothing.
    bool refresh = true;
    switch (id) {
    case OnlineUnitsCmd::LockByPc: ok = unit->LockByComputer(GetLocalComputerName()); failure = T().Msg_LockFailed; break;
    case OnlineUnitsCmd::LockByDb: ok = unit->LockByDb(m_db ? m_db->GetName() : QString()); failure = T().Msg_LockFailed; break;
    case OnlineUnitsCmd::UnlockPc: ok = unit->UnlockComputer(); failure = T().Msg_UnlockFailed; break;
    case OnlineUnitsCmd::UnlockDb: ok = unit->UnlockDb(); failure = T().Msg_UnlockFailed; break;
    case OnlineUnitsCmd::StartEngine:
        ok = unit->StartMeasEngine();
        failure = T().Msg_StartMeasEngineFailed;
        refresh = false;
        break;
    case OnlineUnitsCmd::StopEngine:
        ok = unit->StopMeasEngine();
        failure = T().Msg_StopMeasEngineFailed;
        refresh = false;
        break;
    case OnlineUnitsCmd::SaveLocalConfig: {
        const QString path = m_ui.AskSaveFile(QStringLiteral("Script Export (*.k23)|*.k23||"), QString(),
                                              PlainFileName(unit->GetName() + QStringLiteral(".k23"), "unit.k23"));
        if (!path.isEmpty())
            unit->SaveCellConfigFile(path);
        // Returns directly, as neither the failure message nor the refresh below applies to the
        // export.
        return;
    }
    default:
        return;
    }
    if (!ok)
        m_ui.Message(IOnlineUnitsUi::Box::Error, Fill(QStringLiteral("%s (%s)"), {failure, unit->GetName()}));
    if (refresh)
        Refresh();
}

// Adds the unit from the dialog's values, then contacts it at once to show its state and locks and
// to compare configuration versions.
void OnlineUnitsController::Add()
{
    if (!m_list)
        return;
    UnitEditValues values;
    if (!m_ui.RunEditDialog(g_strCommon.Add, true, values))
        return;
    // Goes in empty; AddOrUpdate hands the new unit's guid back through it, and the unit is then
    // looked up by that guid.
    QString guid;
    if (!m_list->AddOrUpdate(guid, values.name, 1, values.netId, values.enable, values.comment, QString()))
        return;
    IOnlineUnit* unit = m_list->FindByGuid(guid);
    if (unit) {
        m_ui.SetWaitCursor(true);
        unit->RefreshState();
        if (auto* k23 = dynamic_cast<CK2316_Unit*>(unit))
            k23->ReadLocks();
        // Starts at a value that leads to no message, so the user is told something only when the
        // check itself sets -1 or 0.
        int verdict = 2;
        unit->CheckConfigVersion(verdict);
        m_ui.SetWaitCursor(false);
        if (verdict == -1)
            m_ui.Message(IOnlineUnitsUi::Box::Error, Fill(T().Msg_InstrumentMustBeUpdatedFmt, {unit->GetName()}));
        else if (verdict == 0)
            m_ui.Message(IOnlineUnitsUi::Box::Error, Fill(T().Msg_PVXMustBeUpdatedFmt, {unit->GetName()}));
    }
    Rebuild();
}

// With several units selected, the first one is edited. Its type parameters are not part of the
// dialog and are passed on unchanged, so that an edit does not lose them.
void OnlineUnitsController::Edit(const std::vector<int>& rows)
{
    const std::vector<IOnlineUnit*> units = Selected(rows);
    if (units.empty()) {
        m_ui.Message(IOnlineUnitsUi::Box::Warning, T().Msg_NoSelOnlnInstr);
        return;
    }
    IOnlineUnit* unit = units.front();
    UnitEditValues values{unit->GetType(), unit->GetName(), unit->GetNetAddress(), unit->GetComment(),
                          unit->IsEnabled()};
    if (!m_ui.RunEditDialog(g_strCommon.Edit, false, values))
        return;
    QString guid = unit->GetGuid();
    m_list->AddOrUpdate(guid, values.name, values.type, values.netId, values.enable, values.comment,
                        unit->GetTypeParams());
    m_ui.SetWaitCursor(true);
    // The network address may have been edited, so the state is asked for again. The same unit
    // object is used after the update, so AddOrUpdate has to keep the object of an existing guid.
    unit->RefreshState();
    m_ui.SetWaitCursor(false);
    Rebuild();
}

// Marks the selected units deleted, except those a branch of the tree still names, which are
// listed in a warning. Returns the row to select next, or -1 when no row is left.
int OnlineUnitsController::Delete(const std::vector<int>& rows)
{
    const std::vector<IOnlineUnit*> units = Selected(rows);
    if (units.empty()) {
        m_ui.Message(IOnlineUnitsUi::Box::Warning, T().Msg_NoSelOnlnInstr);
        return RowCount() > 0 ? 0 : -1;
    }
    QStringList used;
    I_DB_TreeItem* root = m_db && m_db->TreeRoot ? m_db->TreeRoot.Get() : nullptr;
    for (IOnlineUnit* unit : units) {
        if (UsedInTree(root, unit->GetGuid()))
            used << unit->GetName();
        else
            m_list->MarkDeleted(unit->GetGuid());
    }
    if (!used.isEmpty())
        m_ui.Message(IOnlineUnitsUi::Box::Warning, T().Msg_InstrumentUsedInTree + used.join(u'\n'));
    Rebuild();
    if (m_rows.empty())
        return -1;
    // Selects the row that moved up into the place of the first deleted one, or the last row. With
    // 5 units, deleting row 2 gives 2, while deleting row 4 gives min(4, 3) = 3.
    return std::min(rows.front(), RowCount() - 1);
}

bool OnlineUnitsController::Ok() { return m_list && m_list->Save(); }

void OnlineUnitsController::Cancel()
{
    if (m_list)
        m_list->Load();
    // Loading may change the units and their order, so the rows are taken from the list again.
    Rebuild();
}

// Downloads one small file per online cell from the unit and turns each into a line of text. The
// cells are those under any online unit, not just this one; a file that cannot be fetched only
// adds to the failed count.
QString OnlineUnitsController::RegulatorReport(CK2316_Unit& unit)
{
    const QString dashes = QString(45, u'-') + QStringLiteral("\r\n");
    QString text = QStringLiteral("Regulator values of Data Cells:\r\n") + dashes;
    std::vector<CDataCell*> cells;
    if (m_db && m_db->TreeRoot)
        CollectOnlineCells(m_db->TreeRoot.Get(), cells);
    const QString folder = GetUserSettings().K23BinRegDir;
    int online = 0, loaded = 0, failed = 0;
    I_InfoWnd* progress = m_ui.Progress();
    m_ui.SetWaitCursor(true);
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        ++online;
        // Set before the cell's download, so it tells what is finished: 4 cells show 0, 25, 50 and
        // 75. Progress may be null, and the report then runs without it.
        if (progress)
            progress->SetProgress(100.0 * double(i) / double(cells.size()));
        // The file name is the cell id padded to five digits: 42 becomes "00042". A longer id has
        // no such file and is skipped, yet it counts as online, so online can be more than loaded
        // and failed together.
        const QString id = QString::number(cell->ID).rightJustified(5, u'0');
        if (id.size() > 5)
            continue;
        QByteArray data;
        if (!unit.DownloadToBuffer(folder + u'\\' + id, data)) {
            ++failed;
            continue;
        }
        ++loaded;
        if (data.size() == 9) {
            double change = 0.0;
            uint64_t bits = 0; // little-endian double, then the oscillation flag
            // Goes from the last byte to the first, so byte 7 ends up on top whatever the byte
            // order of this computer: 00 00 00 00 00 00 F0 3F becomes 0x3FF0000000000000, which is
            // 1.0. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over
            // the bits already collected.
            for (int b = 7; b >= 0; --b)
                bits = bits << 8 | uint8_t(data.at(b));
            // Copies the bit pattern; a plain conversion would turn the integer's value into a
            // double instead.
            std::memcpy(&change, &bits, sizeof change);
            text += Fill(QStringLiteral("Change = %s;   Osc = %s;   Id[%d];   %s;   %s\r\n"),
                         {QString::number(change, 'g', 4), data.at(8) ? "1" : "0", int(cell->ID), cell->Name,
                          cell->GetPath(true)});
        } else {
            text += Fill(QStringLiteral("#Wrong regulator[id: %s] size..\n"), {id});
        }
    }
    m_ui.SetWaitCursor(false);
    text += dashes;
    text += Fill(QStringLiteral("Online cells %d, Load files %d, Failed %d\r\n"), {online, loaded, failed});
    return text;
}
