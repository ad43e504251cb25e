/*
 * Runs the database window's commands for moving through the tree, confirming alarms, editing
 * routes, controlling data collection, assigning online units and compressing the database.
 * OnUpdate gives the enabled and checked states and OnCommand routes an id to its action; both
 * return false for a foreign id. Where a command needs a write right, it is tested when the
 * command runs, not when it is enabled. The confirmation commands share ChangeConfirmation, which
 * remembers the alarm states, runs the change in a transaction and restores the states on failure.
 * Start and Stop are enabled from m_state, which PollCollectionState refreshes at intervals.
 */
#include "dbwindow/DbNavCommands.h"

#include "app/AppTexts.h"
#include "app/DbErrorBox.h"
#include "db/DbOpen.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/StrDb.h"
#include "platform/InfoWnd.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <functional>

namespace {

// Time values are compared with this directly, so the host's Now() has to count in milliseconds.
constexpr double kPollIntervalMs = 3000.0;
// Releasable space up to and including this many megabytes is not worth a compression: 0.1 gets
// the message that none is needed, 0.2 gets the question.
constexpr double kNoCompressBelowMB = 0.1;

// Accepts null and answers false, so callers can pass GetParent() without a test of their own. A
// true answer is what permits the static_cast to CBranch in the code below.
bool IsBranch(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch;
}

QString CommonText(const char* key, const char* english) { return AppText("Common", key, english); }

// Shows the wait cursor for the length of a scope, so that every early return takes it away again.
// It cannot be copied, because the end of a copy would switch the cursor off while the first
// object still needs it.
class WaitCursor
{
public:
    explicit WaitCursor(IDbNavHost& host) : m_host(host) { m_host.SetWaitCursor(true); }
    ~WaitCursor() { m_host.SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IDbNavHost& m_host;
};

// Fills the first placeholder still in the text and returns the text unchanged when none is left.
// Nested calls therefore fill from left to right: with 12.34 and then 80.0, "%2.1fMB of %2.1fMB"
// becomes "12.3MB of 80.0MB".
QString FillMB(QString text, double value)
{
    // The language file's "%2.1f" placeholders, filled in order.
    const int at = text.indexOf(QStringLiteral("%2.1f"));
    if (at < 0)
        return text;
    // 5 is the length of the placeholder "%2.1f"; the unit behind it stays.
    return text.replace(at, 5, QString::number(value, 'f', 1));
}

// The alarm states of the whole tree and the confirmation times of its cells,
// which a confirmation changes in the item's subtree and passes up to the
// root. Given back when the database did not keep the change; the cells'
// data caches go too, so that the alarm states of their values are read
// again as stored.
class AlarmStates
{
public:
    // Must be built before the change begins, since it copies the values as they are at that
    // moment. It starts at the root and not at the item, because severities are also passed up to
    // branches outside the item's subtree. A null item or one without a root leaves both lists
    // empty, and Restore then does nothing.
    explicit AlarmStates(I_DB_TreeItem* item)
    {
        I_DB_TreeItem* root = item ? item->GetRoot() : nullptr;
        if (!root)
            return;
        std::vector<I_DB_TreeItem*> items;
        root->CollectSubtree(items);
        for (I_DB_TreeItem* one : items) {
            if (one->GetItemClass() == kItemClassCell) {
                auto* cell = static_cast<CDataCell*>(one);
                m_cells.push_back({cell, cell->GetConfirmDtTm(), cell->GetConfirmDtTmBckp()});
            }
            m_severities.emplace_back(one, one->GetSeverityId());
        }
    }

    // Works on the plain pointers taken in the constructor, so no item of the tree may be deleted
    // between the two.
    void Restore() const
    {
        for (const CellTimes& times : m_cells) {
            XmlCellParams* params = times.cell->GetCellParams();
            // The time and its backup go back as a pair, since undoing a confirmation depends on
            // both being the stored ones. A cell without parameters is passed over here but still
            // loses its data cache below.
            if (params && (params->ConfirmDtTm != times.confirmed || params->ConfirmDtTm_Bckp != times.backup)) {
                params->ConfirmDtTm = times.confirmed;
                params->ConfirmDtTm_Bckp = times.backup;
            }
            times.cell->DropDataCache();
        }
        for (const auto& [item, severity] : m_severities)
            item->SetSeverityId(severity);
    }

private:
    // The confirmation times of one cell as they were before the change.
    struct CellTimes
    {
        CDataCell* cell;
        double confirmed;
        double backup;
    };
    std::vector<CellTimes> m_cells;
    std::vector<std::pair<I_DB_TreeItem*, int>> m_severities;
};

// Said when the database refused a confirmation change without a word of its own.
QString ConfirmationNotStoredText()
{
    return QStringLiteral("The confirmation was not stored: the database did not take the change. "
                          "The tree shows the alarm states as they are stored.");
}

// What a confirmation command did: nothing began, the database took the
// change, or it refused it and the tree has its stored states back.
enum class ConfirmationChange { None, Stored, Refused };

// Runs one confirmation change as a unit. The callback does the work and sets its argument to the
// branch from which severities are to be recalculated; leaving it null says that nothing began.
// Success needs four things: the callback returns true, it named a branch, no database error box
// appeared meanwhile, and both the save of the branch and the commit succeed. In each other case
// the remembered states are put back.
ConfirmationChange ChangeConfirmation(IDbNavHost& host, I_DB_TreeItem* item, const std::function<bool(CBranch*&)>& change)
{
    // The note, the values' alarm states and the tree's are one transaction:
    // the database keeps all of them or none, and the tree then shows what it
    // had. A refused write of the evaluation is known by the box the database
    // showed for it (an evaluation also gives false for a cell without limits).
    const AlarmStates before(item);
    const int errorsBefore = CountShownDbErrors();
    CBranch* concerned = nullptr;
    CDbTransaction transaction(item->GetDb());
    // The order matters: the callback has to run first, because it fills in the branch and may
    // raise the error count that the next two tests read.
    bool ok = change(concerned) && concerned && CountShownDbErrors() == errorsBefore;
    if (ok) {
        // The branch's own severity comes first, as the ancestors are updated from it; the save
        // then takes in the results of both steps.
        concerned->RecalcSeverity();
        concerned->UpdateSeverityUpwards();
        ok = concerned->SaveWithRelatives();
    }
    // The transaction hears of the outcome before the commit, so that a failed step is not kept.
    // Commit runs in both cases, and its result counts only together with ok.
    transaction.Check(ok);
    const bool committed = transaction.Commit();
    if (ok && committed)
        return ConfirmationChange::Stored;
    before.Restore();
    // A count that has risen means the database has already shown its own box; a second one would
    // tell the user the same thing twice.
    if (CountShownDbErrors() == errorsBefore)
        host.ShowError(ConfirmationNotStoredText(), CommonText("Error", "Error"));
    // A change that never began leaves the tree as it was.
    return concerned ? ConfirmationChange::Refused : ConfirmationChange::None;
}

} // namespace

// Tells the user about a missing right itself, so a caller only has to stop on false.
bool DbNavCommands::CheckWrite(const RightRequest& category)
{
    if (HasWriteRight(category))
        return true;
    m_host.ShowWarning(CommonText("msgNoPremision", "Access denied! Insufficient access rights."),
                       CommonText("Warning", "Warning"));
    return false;
}

bool DbNavCommands::OnUpdate(int id, bool& enabled, bool& checked)
{
    enabled = false;
    checked = false;
    switch (id) {
    case DbNavCmd::NextMachine:
    case DbNavCmd::NextPoint:
    case DbNavCmd::DateInterval:
    case DbNavCmd::RouteNew:
    case DbNavCmd::OnlineUnits:
    case DbNavCmd::Compress:
    case DbNavCmd::AssignOnlineUnit:
        enabled = true;
        return true;
    case DbNavCmd::DateIntervalOn:
        enabled = true;
        checked = GetUserSettings().EnableNextMachDateInt != 0;
        return true;
    case DbNavCmd::Confirm:
    case DbNavCmd::ConfirmCancel:
    case DbNavCmd::ConfirmUndo: {
        // Exactly one selected item enables these; none or several disable them. SingleSelected
        // tests this again when the command runs and tells the user why it stops.
        std::vector<I_DB_TreeItem*> items;
        m_host.SelectedItems(items);
        enabled = items.size() == 1;
        return true;
    }
    case DbNavCmd::RouteDelete:
        enabled = m_host.RouteListCan(RouteListOp::Delete);
        return true;
    case DbNavCmd::RouteDeleteItems:
        enabled = m_host.RouteListCan(RouteListOp::DeleteItems);
        return true;
    case DbNavCmd::RouteRename:
        enabled = m_host.RouteListCan(RouteListOp::Rename);
        return true;
    case DbNavCmd::Start:
        // Brings the state up to date before the rule reads it. Calling this for both Start and
        // Stop is cheap, since the second call falls within the interval and returns at once.
        PollCollectionState();
        enabled = IsStartEnabled();
        return true;
    case DbNavCmd::Stop:
        PollCollectionState();
        enabled = IsStopEnabled();
        return true;
    default:
        return false;
    }
}

bool DbNavCommands::OnCommand(int id)
{
    switch (id) {
    case DbNavCmd::NextMachine:
        GoToNext(true);
        return true;
    case DbNavCmd::NextPoint:
        GoToNext(false);
        return true;
    case DbNavCmd::DateInterval: {
        // The dialog edits a copy, so a cancelled one leaves the stored interval alone.
        TimeValueRange range = GetUserSettings().NextMachDateInt;
        if (m_host.AskDateRange(CommonText("DateInt", "Date interval"), range))
            GetUserSettings().NextMachDateInt = range;
        return true;
    }
    case DbNavCmd::DateIntervalOn:
        GetUserSettings().EnableNextMachDateInt = GetUserSettings().EnableNextMachDateInt ? 0 : 1;
        return true;
    case DbNavCmd::Confirm:
        Confirm();
        return true;
    case DbNavCmd::ConfirmCancel:
        RemoveConfirmation();
        return true;
    case DbNavCmd::ConfirmUndo:
        UndoConfirmation();
        return true;
    case DbNavCmd::RouteNew:
    case DbNavCmd::RouteDelete:
    case DbNavCmd::RouteDeleteItems:
    case DbNavCmd::RouteRename: {
        // The four ids share one right check; the last branch of the chain stands for
        // RouteDeleteItems.
        const RouteListOp op = id == DbNavCmd::RouteNew      ? RouteListOp::New
                               : id == DbNavCmd::RouteDelete ? RouteListOp::Delete
                               : id == DbNavCmd::RouteRename ? RouteListOp::Rename
                                                             : RouteListOp::DeleteItems;
        if (CheckWrite(RIGHT_ROUTE))
            m_host.RouteListDo(op);
        return true;
    }
    case DbNavCmd::Start:
        Start();
        return true;
    case DbNavCmd::Stop:
        Stop();
        return true;
    case DbNavCmd::OnlineUnits:
        // The right is tested first, so the dialog does not open without it, and the tree is
        // repainted only when the dialog returns true.
        if (CheckWrite(RIGHT_ONLINE) && m_host.RunOnlineUnitsDialog())
            m_host.TreeRepaint();
        return true;
    case DbNavCmd::AssignOnlineUnit:
        AssignOnlineUnit();
        return true;
    case DbNavCmd::Compress:
        CompressDatabase();
        return true;
    default:
        return false;
    }
}

// Refreshes what the Start and Stop rules know: whether the collector service runs, whether the
// database carries an online lock and whether that lock is this computer's. Each early return
// leaves the last known state in place, so the buttons keep their state instead of flickering when
// a read is not possible.
void DbNavCommands::PollCollectionState()
{
    I_Db* db = m_host.CommandDb();
    if (!db)
        return;
    const TimeValue now = m_host.Now();
    const double since = now - m_state.pollTime;
    // Start and Stop are asked in the same instant: one read for both. A clock that
    // went back reads at once.
    if (m_state.pollTime >= 0.0 && since >= 0.0 && since < kPollIntervalMs)
        return;
    // A database whose connection is gone is not asked: the ribbon asks at every
    // focus change, and each failed read would show a box that moves the focus.
    if (!db->IsOpen())
        return;
    // Noted before the read, so that one that fails waits for the interval too.
    m_state.pollTime = now;
    QString lock;
    if (!db->ReadOnlineLock(lock))
        return;
    // The name is asked for once and then kept, even when it came back empty.
    if (!m_computerNameRead) {
        m_computerName = m_host.ComputerName();
        m_computerNameRead = true;
    }
    // Without a name the lock cannot be compared. Going on would also make an empty lock equal to
    // the empty name, and an unlocked database would count as locked by this computer.
    if (m_computerName.isEmpty())
        return;
    QString serviceName;
    db->GetCollectorServiceName(serviceName);
    m_state.serviceRunning = m_host.IsServiceRunning(serviceName) ? 1 : 0;
    m_state.lockSet = lock.isEmpty() ? 0 : 1;
    m_state.lockMine = lock == m_computerName ? 1 : 0;
    // A pending start ends once the service is seen running, a pending stop once it is seen
    // stopped. Until then the flag keeps its button disabled.
    if (m_state.serviceRunning)
        m_state.startPending = 0;
    else
        m_state.stopPending = 0;
}

// Start is refused while a start is pending, while the service runs under this computer's lock, or
// while another computer holds the lock. A service that runs with no lock set does not block it.
bool DbNavCommands::IsStartEnabled() const
{
    const bool lockedElsewhere = m_state.lockSet && !m_state.lockMine;
    return !(m_state.startPending || (m_state.serviceRunning && m_state.lockMine) || lockedElsewhere);
}

// Stop needs something to end: a running service or a set lock. With the service stopped but this
// computer's lock still set, Stop is enabled; with another computer's lock it is not.
bool DbNavCommands::IsStopEnabled() const
{
    const bool lockedElsewhere = m_state.lockSet && !m_state.lockMine;
    return !(m_state.stopPending || (!m_state.serviceRunning && !m_state.lockSet) || lockedElsewhere);
}

// Searches from the first selected item and moves the tree to the hit; without a hit the selection
// stays. The date interval switch only affects the machine search, where it picks the variant that
// looks for data.
void DbNavCommands::GoToNext(bool machine)
{
    std::vector<I_DB_TreeItem*> items;
    m_host.SelectedItems(items);
    if (items.empty())
        return;
    WaitCursor wait(m_host);
    I_DB_TreeItem* item = items.front();
    CBranch* found = nullptr;
    if (!machine)
        found = item->FindNextMeasPoint();
    else if (GetUserSettings().EnableNextMachDateInt)
        found = item->FindNextMachineWithData();
    else
        found = item->FindNextMachine();
    if (found)
        m_host.TreeGoTo(found);
}

// Gives the one selected item, or null after telling the user that none or too many are selected,
// so callers return without a message of their own.
I_DB_TreeItem* DbNavCommands::SingleSelected()
{
    std::vector<I_DB_TreeItem*> items;
    m_host.SelectedItems(items);
    if (items.empty()) {
        m_host.ShowInfo(CommonText("msgNoSelTreeItem", "Not selected tree item"), CommonText("Info", "Info"));
        return nullptr;
    }
    if (items.size() > 1) {
        m_host.ShowInfo(CommonText("msgSelOnlyOneTIt", "Select only one tree item"), CommonText("Info", "Info"));
        return nullptr;
    }
    return items.front();
}

// Does nothing when the host has no progress window. For 5.0 the text reads "5.0%".
void DbNavCommands::Progress(double percent)
{
    if (I_InfoWnd* progress = m_host.Progress())
        progress->SetTextAndProgress(QStringLiteral("%1%").arg(percent, 0, 'f', 1), percent);
}

// Needed after a refused change as well as after a stored one: the restored cells have lost their
// data caches, so the graphs have to read their values again.
void DbNavCommands::AfterConfirmChange()
{
    m_host.TreeRepaint();
    m_host.RecalcTabIcons();
    m_host.ReloadActivePageGraphs();
}

// Confirms the alarms of the selected branch or cell up to a time. That time is the active graph's
// record when there is one; otherwise the user is asked, with the current time as the proposal.
// The change itself runs in ChangeConfirmation, and the focus returns to the graph only if the
// time came from it.
void DbNavCommands::Confirm()
{
    if (!CheckWrite(RIGHT_DATA) || !m_host.HasTree() || !m_host.HasActivePage())
        return;
    I_DB_TreeItem* item = SingleSelected();
    if (!item)
        return;
    TimeValue time = 0.0;
    const bool fromGraph = m_host.ActiveGraphRecordTime(time);
    if (!fromGraph) {
        time = m_host.Now();
        if (!m_host.AskDateTime(CommonText("Confirm", "Confirm"), time))
            return;
    }
    {
        // The inner block ends the wait cursor before the views are refreshed and the focus moves.
        WaitCursor wait(m_host);
        const ConfirmationChange stored = ChangeConfirmation(m_host, item, [&](CBranch*& concerned) {
            if (IsBranch(item)) {
                // Named before the note is written, so a refused note counts as a refused change
                // and the views are refreshed.
                concerned = static_cast<CBranch*>(item);
                if (!concerned->AddConfirmationNote(time))
                    return false;
                concerned->ConfirmCells(time);
                concerned->ReevaluateAlarms(0.0, 100.0, m_host.Progress());
                return true;
            }
            auto* cell = static_cast<CDataCell*>(item);
            // The parent is tested first, so no note is written for a cell without a branch above
            // it, whose severity could not be passed on.
            if (!IsBranch(cell->GetParent()) || !cell->AddConfirmationNote(time))
                return false;
            cell->SetConfirmDtTm(time);
            // The result is not used, because false can also mean a cell without limits; a failed
            // write shows in the error count instead.
            cell->EvaluateAlarms(m_host.Progress(), 0.0, 100.0);
            // A cell passes its new state on through its parent, so the parent is where the
            // recalculation starts.
            concerned = static_cast<CBranch*>(cell->GetParent());
            return true;
        });
        if (stored == ConfirmationChange::None)
            return;
    }
    AfterConfirmChange();
    if (fromGraph)
        m_host.FocusActiveGraph();
}

// Follows the same steps as Confirm with a time of 0.0, which stands for no confirmation, so
// nothing is asked. The alarm evaluation fills the progress range from 20 to 70, between the fixed
// steps set before and after it.
void DbNavCommands::RemoveConfirmation()
{
    if (!CheckWrite(RIGHT_DATA) || !m_host.HasTree() || !m_host.HasActivePage())
        return;
    I_DB_TreeItem* item = SingleSelected();
    if (!item)
        return;
    {
        WaitCursor wait(m_host);
        Progress(5.0);
        const ConfirmationChange stored = ChangeConfirmation(m_host, item, [&](CBranch*& concerned) {
            if (IsBranch(item)) {
                concerned = static_cast<CBranch*>(item);
                if (!concerned->AddConfirmationNote(0.0))
                    return false;
                Progress(10.0);
                concerned->ConfirmCells(0.0);
                Progress(20.0);
                concerned->ReevaluateAlarms(20.0, 70.0, m_host.Progress());
                return true;
            }
            auto* cell = static_cast<CDataCell*>(item);
            if (!IsBranch(cell->GetParent()) || !cell->AddConfirmationNote(0.0))
                return false;
            Progress(10.0);
            cell->SetConfirmDtTm(0.0);
            Progress(20.0);
            cell->EvaluateAlarms(m_host.Progress(), 20.0, 70.0);
            concerned = static_cast<CBranch*>(cell->GetParent());
            return true;
        });
        // Set on each outcome, so the progress display does not stay part way after a refused
        // change.
        Progress(100.0);
        if (stored == ConfirmationChange::None)
            return;
    }
    AfterConfirmChange();
}

// Works on a branch in each case: a selected cell is replaced by its parent. The note and the undo
// thus belong to the parent branch, whereas Confirm and RemoveConfirmation change the selected
// cell alone.
void DbNavCommands::UndoConfirmation()
{
    if (!CheckWrite(RIGHT_DATA) || !m_host.HasTree() || !m_host.HasActivePage())
        return;
    I_DB_TreeItem* item = SingleSelected();
    if (!item)
        return;
    CBranch* branch = nullptr;
    if (IsBranch(item))
        branch = static_cast<CBranch*>(item);
    else if (IsBranch(item->GetParent()))
        branch = static_cast<CBranch*>(item->GetParent());
    if (!branch) {
        m_host.ShowInfo(QStringLiteral("#Error void CDBChild::OnUndoConfirm(): item isn't CBranch and has no parent"),
                        CommonText("Info", "Info"));
        return;
    }
    {
        WaitCursor wait(m_host);
        const ConfirmationChange stored = ChangeConfirmation(m_host, branch, [&](CBranch*& concerned) {
            concerned = branch;
            if (!branch->AddUndoConfirmationNote())
                return false;
            branch->UndoConfirmCells();
            branch->ReevaluateAlarms(0.0, 100.0, m_host.Progress());
            return true;
        });
        if (stored == ConfirmationChange::None)
            return;
    }
    AfterConfirmChange();
}

// Hands the start to the host's collection log, with 1 for start where Stop passes 2. The error
// box appears when the host reports that it could not run it.
void DbNavCommands::Start()
{
    if (!CheckWrite(RIGHT_ONLINE))
        return;
    // The service layer asks for the authority it needs itself: the program is
    // never restarted with raised rights for this.
    if (!m_host.RunCollectionLog(1, CommonText("StartDatColl", "Start Data Collection")))
        m_host.ShowError(QStringLiteral("The data collection service cannot be started from this program."),
                         CommonText("Error", "Error"));
}

void DbNavCommands::Stop()
{
    if (!CheckWrite(RIGHT_ONLINE))
        return;
    if (!m_host.RunCollectionLog(2, CommonText("StopDatColl", "Stop Data Collection")))
        m_host.ShowError(QStringLiteral("The data collection service cannot be stopped from this program."),
                         CommonText("Error", "Error"));
}

// Gives one online unit, or none, to each measuring point in the selected subtrees. Points are
// saved one at a time without a common transaction, so those stored before a refusal keep the new
// unit.
void DbNavCommands::AssignOnlineUnit()
{
    I_Db* db = m_host.CommandDb();
    if (!db || !m_host.HasTree())
        return;
    // Assigning changes stored points and their online use.
    if (!CheckWrite(RIGHT_DATA) || !CheckWrite(RIGHT_ONLINE))
        return;
    std::vector<I_DB_TreeItem*> items;
    m_host.SelectedSubtrees(items);
    std::vector<CBranch*> points;
    // The subtrees also hold cells and other branches; only measuring points take a unit.
    for (I_DB_TreeItem* item : items)
        if (IsBranch(item) && static_cast<CBranch*>(item)->IsMeasPoint())
            points.push_back(static_cast<CBranch*>(item));
    std::vector<IOnlineUnit*> units;
    db->CopyOnlineUnits(units);
    std::vector<std::pair<QString, int>> choices;
    choices.emplace_back(CommonText("None", "< None >"), -1);
    // The value of a choice is its index in units, and -1 stands for none. A null entry still gets
    // a line, with an empty name, so that the indexes stay in step; choosing it ends the command
    // below.
    for (size_t i = 0; i < units.size(); ++i)
        choices.emplace_back(units[i] ? units[i]->GetName() : QString(), int(i));
    QString text;
    int value = -1;
    if (!m_host.AskChoice(QStringLiteral("#Set Online Unit"), QStringLiteral("#Uni:"), choices, text, value))
        return;
    QString guid;
    // For -1 the GUID stays empty, and the points are saved without a unit.
    if (value >= 0 && value < int(units.size())) {
        // The list may have changed while the dialog was open.
        if (!units[size_t(value)] || units[size_t(value)]->GetName() != text)
            return;
        guid = units[size_t(value)]->GetGuid();
    }
    // Point by point; the first the database refuses keeps its unit, and so
    // do the points after it, so that the tree shows what is stored.
    const int errorsBefore = CountShownDbErrors();
    size_t stored = 0;
    for (CBranch* point : points) {
        const QString before = point->GetOnlineInstrumentGuid();
        point->SetOnlineInstrumentGuid(guid);
        // The old unit goes back into the point in memory, because the database still holds it;
        // the points after it have not been touched.
        if (!point->SaveToDb()) {
            point->SetOnlineInstrumentGuid(before);
            break;
        }
        ++stored;
    }
    m_host.TreeRepaint();
    // Also true when the selection held no measuring point: 0 of 0 were stored, and nothing is
    // reported.
    if (stored == points.size())
        return;
    // After a partial success the message appears even if the database has shown a box, since that
    // box cannot say how many points were changed. With 5 points and the third refused, stored is
    // 2: the text says 2 of 5 and names points[2], the refused one.
    if (stored > 0 || CountShownDbErrors() == errorsBefore)
        m_host.ShowError(QStringLiteral("%1 of %2 points were given the unit; \"%3\" and the points after it were "
                                        "not: the database did not take the change.")
                             .arg(stored)
                             .arg(points.size())
                             .arg(points[stored]->GetName()),
                         CommonText("Error", "Error"));
}

// Compresses the database after a right check, a size check and a question to the user. Nothing is
// changed before the user agrees.
void DbNavCommands::CompressDatabase()
{
    I_Db* db = m_host.CommandDb();
    if (!db)
        return;
    if (!CheckWrite(RIGHT_DTBASE))
        return;
    const QString errorCaption = CommonText("Error", "Error");
    double releasable = 0.0;
    if (!db->GetReleasableMB(releasable)) {
        m_host.ShowError(QStringLiteral("#DB can't be shrinked"), errorCaption);
        return;
    }
    if (!db->IsOpen()) {
        int result = 0;
        if (!db->Open(result, false, nullptr)) {
            // The open has told the user already about an empty, foreign or
            // damaged file (by its name), a declined upgrade and a running
            // collection; otherwise the user's words for a failed connection.
            constexpr int kNewerVersion = 5;
            constexpr int kUpgradeDeclined = 8;
            constexpr int kCollectionRunning = 9;
            // The three excluded results end the command without a second box. A newer version
            // gets its own text, the remaining ones the general connection text.
            if (result != kResultNotADatabase && result != kUpgradeDeclined && result != kCollectionRunning)
                m_host.ShowError(result == kNewerVersion ? g_strDb.CantOpenHighVer : g_strDb.FailToConnect,
                                 errorCaption);
            return;
        }
    }
    double size = 0.0;
    if (!db->GetFileSizeMB(size))
        return;
    const QString infoCaption = CommonText("Info", "Info");
    if (releasable <= kNoCompressBelowMB) {
        m_host.ShowInfo(FillMB(CommonText("msgNoFreeSpace",
                                          "No compress is needed. Database has smallest possible size (%2.1fMB)."),
                               size),
                        infoCaption);
        return;
    }
    // The inner call fills the releasable space and the outer one the file size, so a translated
    // text must keep the two placeholders in that order.
    const QString question = FillMB(
        FillMB(CommonText("msgBeforeCompressInfo", "Compression can release %2.1fMB. Actual size of database is "
                                                   "%2.1fMB. Do you want compress?"),
               releasable),
        size);
    if (!m_host.AskOkCancel(question, infoCaption))
        return;
    if (!m_host.RunCompress(CommonText("Compress", "Compress")))
        m_host.ShowError(QStringLiteral("#Shrink error"), errorCaption);
}
