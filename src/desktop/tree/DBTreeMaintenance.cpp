// The tree's maintenance commands: forced evaluation, change of the
// instrument code, the multigraph, export, sorting, the online flags, the
// developer commands, and the re-application of the filter's visibility.
#include "tree/DBTree.h"

#include "tree/DbTreeHost.h"
#include "tree/TreeCommands.h"
#include "tree/TreeFilter.h"
#include "tree/TreePrompts.h"
#include "tree/TreeTexts.h"
#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/InfoWindow.h"
#include "app/controls/OneValueDialogs.h"
#include "calc/CellAlarmEvaluation.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "settings/EnumTexts.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"
#include "settings/UserAccounts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Runs the maintenance commands on the selected or caret items of the tree, and rebuilds its rows
// when the filter's visibility changes. A command typically checks the user's right, gathers its
// cells or branches, asks what it needs and then works through them, stopping or skipping where
// the database refuses. Evaluation, sorting and clearing hold a CDbTransaction and commit at the
// end; the change of instrument and the channel numbering save item by item without opening one
// here. Graph, export and collection service calls go through m_host, which may be null. The
// choice and file prompts at the end pass through replaceable hooks.
bool IsBranch(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch;
}

bool IsCell(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassCell;
}

// A wait cursor for the life of the scope.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so nested scopes work as long as each set is matched
    // by one restore. A copy would restore twice, which is why copying is deleted.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Lists the rows depth first, each parent ahead of its children. A hidden item takes its whole
// subtree with it, even children that are visible themselves; a collapsed item keeps its own row
// but not those below. With root and A expanded, the result is root at level 0, A at 1, its child
// A1 at 2, then A's sibling B at 1. Items not reached keep their old level.
void ShowRows(CDBTree& tree, I_DB_TreeItem* item, bool parentShown, std::vector<I_TreeItem*>& rows, int level)
{
    const bool shown = parentShown && item->IsVisible();
    if (!shown)
        return;
    item->SetLevel(level);
    rows.push_back(item);
    if (!item->IsExpanded())
        return;
    for (I_DB_TreeItem* child : item->GetChildren())
        ShowRows(tree, child, true, rows, level + 1);
}

} // namespace

void CDBTree::ForceEvaluation()
{
    if (!CheckRight(RIGHT_DATA))
        return;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    if (items.empty())
        return;
    // Each item gets its own transaction, progress window and graph reload, so a large selection
    // repeats all three.
    for (I_DB_TreeItem* item : items)
        ForceEvaluateItem(item);
    viewport()->update();
    RefreshTabAlarmIcons();
}

// Checks no right itself; ForceEvaluation does so before calling it. The progress window is closed
// before the graphs reload.
void CDBTree::ForceEvaluateItem(I_DB_TreeItem* item)
{
    if (!item)
        return;
    WaitCursor wait;
    CDbTransaction tr(GetDb());
    CInfoWindow info(g_strCommon.Evaluation, QString(), true);
    RecomputeAlarms(item, &info, 0.0, 100.0);
    info.close();
    if (m_host)
        m_host->ReloadAllGraphs();
    RefreshTabAlarmIcons();
    tr.Commit();
}

void CDBTree::RecomputeItems(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress)
{
    if (items.empty())
        return;
    // Gives each item an equal share of the progress range: with 4 items the step is 25, and the
    // item at index 2 reports from 50 to 75. The empty list has returned before the division.
    const double step = 100.0 / double(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        RecomputeAlarms(items[i], progress, double(i) * step, double(i + 1) * step);
}

// Works with the caller's progress window or, when given null, with one of its own. A null list
// does nothing at all, while an empty one still reloads the graphs.
void CDBTree::ReevaluateItems(const std::vector<I_DB_TreeItem*>* items, I_InfoWnd* progress)
{
    if (!items)
        return;
    CDbTransaction tr(GetDb());
    std::unique_ptr<CInfoWindow> own;
    if (progress) {
        progress->SetText(g_strCommon.Evaluation);
    } else {
        own = std::make_unique<CInfoWindow>(g_strCommon.Evaluation, QString(), true);
        progress = own.get();
    }
    RecomputeItems(*items, progress);
    // Closes the window made here before the graphs reload and does nothing to one lent by the
    // caller. In the first case progress now dangles and must not be used below.
    own.reset();
    if (m_host)
        m_host->ReloadAllGraphs();
    tr.Commit();
}

void CDBTree::ChangeInstrument()
{
    if (!CheckRight(RIGHT_DATA))
        return;
    QStringList names;
    // The order of this list is the order offered to the user. The chosen name is parsed back into
    // its code further down, so every name put here must be one ParseInstrumentTypeName
    // understands.
    for (int type : {1, 2, 6, 3, 4, 5, 7})
        names << GetInstrumentTypeName(type);
    QString chosen;
    if (!TreePrompts::Choose(this, g_strTreePopup.ChangeInstrument, g_strCommon.Instrument, names, chosen))
        return;
    const int code = ParseInstrumentTypeName(chosen);
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : items)
        item->CollectCells(cells);
    int changed = 0;
    bool refused = false;
    {
        // The inner scope gives the normal cursor back before the message box appears.
        WaitCursor wait;
        for (CDataCell* cell : cells) {
            // The first cell the database refuses ends the change: it said why once.
            if (!ChangeCellInstrument(cell, code)) {
                refused = true;
                break;
            }
            ++changed;
        }
    }
    // If the third of 5 cells is refused, the message gets 2 and 5, and the first two keep the new
    // instrument. For a single cell the count would add nothing.
    if (refused && cells.size() > 1)
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                          FormatPrintf(g_strTreeCopy.Msg_savedOfFmt, {changed, int(cells.size())}));
}

// Returns false only when a save is refused. A cell with nothing to change, such as one without a
// database, without a positive ID or with unreadable values, counts as done, so it does not end
// the loop in ChangeInstrument.
bool CDBTree::ChangeCellInstrument(CDataCell* cell, int code)
{
    I_Db* db = cell->GetDb();
    if (!db)
        return true;
    if (cell->IsStatic()) {
        if (cell->ID <= 0)
            return true;
        StatValue* values = nullptr;
        int count = 0;
        if (!db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0))
            return true;
        // ReadAllStatValues hands over a new array; this owner frees it on every way out below.
        const std::unique_ptr<StatValue[]> owned(values);
        // The instrument byte of a stored value is its mark.
        for (int i = 0; i < count; ++i)
            values[i].Mark = static_cast<uint8_t>(code);
        return !values || count <= 0 || db->SaveStatValues(cell, values, count, nullptr, 0.0, 100.0);
    }
    if (!cell->IsDynamic())
        return true;
    auto* dynamic = static_cast<CDataCellDynamic*>(cell);
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (!dynamic->GetRecordHeaders(entries, count, nullptr, 0.0, 0.0))
        return true;
    const std::unique_ptr<DynRecordEntry[]> owned(entries);
    for (int i = 0; i < count; ++i) {
        // The speed parameters are written as one set, so the speed and both DC values are carried
        // over from the header and only the instrument differs. A refusal partway leaves the
        // earlier records with the new code.
        DynRecordSpeedParams params;
        params.Speed_Hz = entries[i].Header.Speed_Hz;
        params.DC_A = entries[i].Header.DC_A;
        params.DC_B = entries[i].Header.DC_B;
        params.Instrument = code;
        if (!dynamic->SetRecordSpeedParams(entries[i].Id, params))
            return false;
    }
    return true;
}

// Picks the selected cells that can share a graph. All static cells are taken, but dynamic ones
// must be of the same kind as the first dynamic cell met: with a static cell followed by dynamic
// kinds 3, 4 and 3, the cell of kind 4 is left out. Selection order thus decides which kind wins.
std::vector<CDataCell*> CDBTree::MultiGraphCells() const
{
    std::vector<CDataCell*> cells;
    GetSelectedDataCells(cells);
    const bool filterOn = m_filter && m_filter->IsActive();
    std::vector<CDataCell*> chosen;
    int dynamicKind = -1;
    for (CDataCell* cell : cells) {
        // Tested before the kind is fixed, so a cell hidden by the filter cannot decide which
        // dynamic kind is shown.
        if (filterOn && !cell->IsVisible())
            continue;
        if (cell->IsStatic()) {
            chosen.push_back(cell);
        } else if (cell->IsDynamic()) {
            if (dynamicKind < 0)
                dynamicKind = cell->GetKind();
            if (cell->GetKind() == dynamicKind)
                chosen.push_back(cell);
        }
    }
    return chosen;
}

void CDBTree::CreateMultiGraph()
{
    const std::vector<CDataCell*> cells = MultiGraphCells();
    if (m_host && !cells.empty())
        m_host->AddMultiGraph(cells);
}

void CDBTree::ExportCell()
{
    auto* item = static_cast<I_DB_TreeItem*>(GetCaretItem());
    // Works on the caret item, not the selection. IsCell also rejects a null caret, so it has to
    // stand before the cast.
    if (!IsCell(item) || !static_cast<CDataCell*>(item)->IsStatic() || !m_host)
        return;
    auto* cell = static_cast<CDataCell*>(item);
    UnitDesc unit;
    GetCellDisplayUnit(cell, unit);
    m_host->ExportStaticCell(cell, unit);
}

void CDBTree::SortChildren()
{
    if (!CheckRight(RIGHT_TREE))
        return;
    WaitCursor wait;
    auto* item = static_cast<I_DB_TreeItem*>(GetCaretItem());
    I_Db* db = GetDb();
    if (!item || !db)
        return;
    // A copy, because the loops below take children out of the item and put them back.
    std::vector<I_DB_TreeItem*> children = item->GetChildren();
    if (children.empty())
        return;
    CDbTransaction tr(db);
    // The smallest sort ID in use becomes the start of an unbroken run: children with 12, 7 and 9
    // are renumbered 7, 8 and 9 in name order.
    int k = children.front()->GetSortId();
    for (I_DB_TreeItem* child : children)
        k = std::min(k, child->GetSortId());
    // UTF-16 code-unit order: upper case and digits before lower case, no
    // numeric order.
    std::sort(children.begin(), children.end(), [](const I_DB_TreeItem* a, const I_DB_TreeItem* b) {
        // std::sort is not stable, so children with equal names may change places.
        return QString::compare(a->GetName(), b->GetName(), Qt::CaseSensitive) < 0;
    });
    std::vector<std::pair<I_DB_TreeItem*, int>> old;
    // All children leave the parent before the first returns, so none is added next to a sibling
    // that still carries its old sort ID.
    for (size_t j = 0; j < children.size(); ++j) {
        old.emplace_back(children[j], children[j]->GetSortId());
        item->RemoveChild(children[j]);
        children[j]->SetSortId(k + int(j));
    }
    bool ok = true;
    for (I_DB_TreeItem* child : children) {
        item->AddChild(child);
        // After the first refused save the remaining children are no longer saved, but they are
        // still added back, so none is lost from the tree in memory.
        ok = ok && child->SaveToDb();
    }
    // A refused save takes the whole order back, in the file and on the screen.
    if (!tr.Check(ok)) {
        for (const auto& [child, sortId] : old) {
            item->RemoveChild(child);
            child->SetSortId(sortId);
        }
        for (const auto& [child, sortId] : old)
            item->AddChild(child);
    }
    setUpdatesEnabled(false);
    // Dropping the child rows and expanding again rebuilds them in the new order. Painting is off
    // meanwhile, so the collapsed state is not seen. A collapsed item has no child rows to
    // rebuild.
    if (item->IsExpanded()) {
        RemoveItemRows(item, true);
        item->SetExpanded(false);
        ExpandItem(item, false);
    }
    setUpdatesEnabled(true);
    viewport()->update();
    tr.Commit();
}

void CDBTree::SetOnlineFlag(int command)
{
    // One right covers all four commands, the debug flag included.
    if (!CheckRight(RIGHT_ONLINE))
        return;
    I_Db* db = GetDb();
    if (!db)
        return;
    switch (command) {
    case TreeCmd::SetOnlineDb:
        db->SetOnlineDb(1);
        break;
    case TreeCmd::SetNormalDb:
        db->SetOnlineDb(0);
        break;
    case TreeCmd::UnlockDb:
        // Releasing the lock under a running collection would let two writers
        // at the units.
        if (m_host && m_host->IsCollectionServiceRunning()) {
            ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoDelTreeRunJX);
            return;
        }
        if (!TreeDlgPrompts::Ask(this, g_strCommon.Confirm, QStringLiteral("#Unlock DB?"), true))
            return;
        db->SetOnlineLock(QString());
        break;
    case TreeCmd::DebugDb:
        db->SetDebugDbFlag();
        break;
    default:
        break;
    }
}

void CDBTree::ClearData()
{
    if (!CheckRight(RIGHT_DATA))
        return;
    std::vector<CDataCell*> cells;
    GetSelectedDataCells(cells);
    if (cells.empty()) {
        ShowDialogMessage(this, QMessageBox::NoIcon, QStringLiteral("Varování"), QStringLiteral("Vyberte prvky stromu"));
        return;
    }
    if (!TreeDlgPrompts::Ask(this, QStringLiteral("Potvrzení"), QStringLiteral("Vymazat data?"), true))
        return;
    CDbTransaction tr(GetDb());
    CInfoWindow info(QString(), QString(), true);
    QElapsedTimer shown;
    shown.start();
    const int n = int(cells.size());
    for (int i = 0; i < n; ++i) {
        // Redraws the progress at most once in 50 ms, so that a long run of quick cells is not
        // slowed by its own display.
        if (shown.elapsed() >= 50) {
            info.SetProgress(100.0 * i / n);
            shown.restart();
        }
        CDataCell* cell = cells[size_t(i)];
        // The first refusal ends the loop, but the commit below is still reached with the cells
        // handled so far.
        if (!cell->DeleteAllData())
            break;
        // The old alarm states go before the evaluation, which then sees a cell without data.
        cell->ClearAlarmStates(nullptr, 0.0, 100.0);
        cell->EvaluateAlarms(nullptr, 0.0, 100.0);
    }
    viewport()->update();
    info.close();
    tr.Commit();
}

void CDBTree::ImportCellFile()
{
    if (!CheckRight(RIGHT_DATA))
        return;
    std::vector<CDataCell*> cells;
    GetSelectedDataCells(cells);
    // Any selection other than exactly one cell is ignored without a message.
    if (cells.size() != 1)
        return;
    const QString path = TreePrompts::OpenFile(this, QStringLiteral("CSV (*.csv)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    WaitCursor wait;
    cells.front()->ImportTextFile(path);
}

void CDBTree::NumberChannels()
{
    if (!CheckRight(RIGHT_DATA))
        return;
    QString text = QStringLiteral("1");
    if (!TreeDlgPrompts::Name(this, QStringLiteral("#Set channel from.."), QStringLiteral("#First channel:"), text))
        return;
    int first = 0;
    if (!TreeCommands::ParseFirstChannel(text, first)) {
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Error, g_strCommon.msgInvalidVal);
        return;
    }
    // Channels are entered counting from 1 but stored from 0: an entry of 1 gives the first point
    // Channel 0 and the next one Channel 1.
    int counter = first - 1;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    for (I_DB_TreeItem* item : items) {
        if (!IsBranch(item) || !static_cast<CBranch*>(item)->IsMeasPoint())
            continue;
        auto* point = static_cast<CBranch*>(item);
        CBranch* owner = nullptr;
        TreeSensorRec placement;
        // Only a sensor placed on the point itself is numbered. One found on another branch
        // belongs to that branch, and changing it here would give this point a placement of its
        // own. Points skipped here use up no number.
        if (!point->FindInheritedSensor(1, owner, placement) || owner != point)
            continue;
        TreeSensorSet copy;
        if (!point->GetSensors(copy, false))
            continue;
        // The counter moves on even if the save below is refused, so that point's number stays
        // unused.
        copy.GetPos(1)->Channel = counter++;
        // The change is made in a copy and reaches the point only after the save, so a refusal
        // leaves the sensors in memory as they were. A point without a positive ID is changed in
        // memory alone.
        if (point->ID > 0 && (!point->GetDb() || !point->GetDb()->SaveTreeSensors(point, copy)))
            continue;
        point->Sensors.Assign(copy);
        point->SensorsLoaded = 1;
    }
    viewport()->update();
}

void CDBTree::FftTest()
{
    if (!CheckRight(RIGHT_DATA))
        return;
    const QString error = QStringLiteral("Chyba");
    std::vector<CDataCell*> selected;
    GetSelectedDataCells(selected);
    if (selected.size() != 1) {
        ShowDialogMessage(this, QMessageBox::Warning, error, QStringLiteral("Vyberte 1 bunku"));
        return;
    }
    CDataCell* cell = selected.front();
    // The cast to CDataCellDynamic further down rests on this test.
    if (!cell->IsTimeWave() || !cell->IsDynamic()) {
        ShowDialogMessage(this, QMessageBox::Warning, error, QStringLiteral("Vyberte bunku casovy zaznam"));
        return;
    }
    QString text = QStringLiteral("0,3");
    if (!TreeDlgPrompts::Name(this, QStringLiteral("Zadejte max caru"), QStringLiteral("hodnota"), text))
        return;
    bool ok = false;
    const double limit = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok) {
        ShowDialogMessage(this, QMessageBox::Warning, error,
                          FormatPrintf(QStringLiteral("Nelze prevest '%s' na cislo"), {text}));
        return;
    }
    QString window;
    if (!TreePrompts::Choose(this, QStringLiteral("Zadejte okno"), QStringLiteral("Okno"),
                             {QStringLiteral("Rect"), QStringLiteral("Hann")}, window))
        return;
    const bool hann = window == QLatin1String("Hann");
    auto* source = static_cast<CDataCellDynamic*>(cell);
    DynRecordEntry* raw = nullptr;
    int count = 0;
    bool read = false;
    {
        CInfoWindow info(QStringLiteral("Nacitani dat"), QString(), true);
        read = source->GetRecordHeaders(raw, count, &info, 0.0, 100.0);
    }
    // Takes ownership before the result is tested, so the headers are freed on the failure path
    // too.
    const std::unique_ptr<DynRecordEntry[]> entries(raw);
    if (!read) {
        ShowDialogMessage(this, QMessageBox::Warning, error, QStringLiteral("Nelze nacist data"));
        return;
    }
    I_Db* db = cell->GetDb();
    CDataCell* made = cell->Clone(db, cell->GetParent());
    if (!made) {
        ShowDialogMessage(this, QMessageBox::Warning, QStringLiteral("Varování"),
                          QStringLiteral("Nelze vytvorit novou bunku"));
        return;
    }
    made->Name = FormatPrintf(QStringLiteral("%s_FFT/IFFT_%g"), {cell->Name, limit});
    // The clone is saved before any record is stored in it. Until ShowNewItem it belongs to this
    // method, which deletes it if the save fails.
    if (!made->SaveToDb()) {
        delete made;
        ShowDialogMessage(this, QMessageBox::Warning, QStringLiteral("Varování"),
                          QStringLiteral("Nelze vytvorit novou bunku"));
        return;
    }
    ShowNewItem(made);
    auto* clone = static_cast<CDataCellDynamic*>(made);
    double kept = 0.0;
    double rms = 0.0;
    for (int r = 0; r < count; ++r) {
        FILETIME time;
        DynRecordHeader header;
        ValueItem* samples = nullptr;
        if (!db->ReadTimeRecord(cell, entries[r].Id, time, header, samples))
            continue;
        const std::unique_ptr<ValueItem[]> owned(samples);
        const int n = header.DataLength;
        if (n < 2)
            continue;
        // A power of two has a single bit set, so n & (n - 1) is 0: 1024 & 1023 gives 0, while
        // 1000 & 999 gives 992 and asks. The question comes for each such record, and refusing
        // ends the loop with the records already stored left in the clone.
        if ((n & (n - 1)) != 0 &&
            !TreeDlgPrompts::Ask(this, QStringLiteral("varování"),
                                 FormatPrintf(QStringLiteral("Počet vzorků není 2^n(%d) pokračovat?"), {n}), true))
            break;
        const TreeCommands::FftRoundTrip trip =
            TreeCommands::FftLimitRoundTrip(samples, n, limit, hann);
        if (trip.samples.empty())
            continue;
        std::vector<ValueItem> out(trip.samples.size());
        for (size_t i = 0; i < out.size(); ++i)
            out[i].Value = trip.samples[i];
        int id = 0;
        clone->StoreTime(&id, int(out.size()), header.Avg, out.data(), header.DC_A, header.Instrument, time,
                         header.DataStep, header.Speed_Hz);
        // Overwritten by each record, so the name ends up with the figures of the last one stored,
        // or with zeros if there was none.
        kept = trip.keptPercent;
        rms = trip.rmsPercent;
    }
    made->Name = FormatPrintf(hann ? QStringLiteral("%s - cmp:%g %% rms :%g %% Hanning")
                                   : QStringLiteral("%s - cmp:%g %% rms :%g %% Rect"),
                              {made->Name, kept, rms});
    const QString stored = made->Name;
    if (!made->SaveToDb())
        made->Name = stored;
    viewport()->update();
}

// The item does not narrow the work: whichever one is given, the rows are rebuilt from the root. A
// null item in a tree without a root returns false and leaves the rows alone.
bool CDBTree::ApplyVisibility(I_DB_TreeItem* item)
{
    if (!item)
        item = m_root;
    if (!item)
        return false;
    // The rows of the whole tree are worked out in one walk and replaced in
    // one block, so a filter over a large tree stays linear.
    std::vector<I_TreeItem*> rows;
    if (m_root)
        ShowRows(*this, m_root, true, rows, 0);
    return Rows().ReplaceRows(rows);
}

namespace TreePrompts {
namespace {
// The hook is a local static, created on first use, so it can be set or read at any point of
// program start. It is empty until SetChoose fills it.
ChooseFn& ChooseHook()
{
    static ChooseFn hook;
    return hook;
}
OpenFileFn& OpenFileHook()
{
    static OpenFileFn hook;
    return hook;
}
} // namespace

void SetChoose(ChooseFn choose)
{
    // An empty function brings the built-in dialog back.
    ChooseHook() = std::move(choose);
}

void SetOpenFile(OpenFileFn open)
{
    OpenFileHook() = std::move(open);
}

bool Choose(QWidget* parent, const QString& caption, const QString& label, const QStringList& choices,
            QString& chosen)
{
    // A hook replaces the dialog completely, and its result is returned as it is. On the dialog
    // path chosen is written only after acceptance, so cancelling leaves the caller's value alone.
    if (ChooseHook())
        return ChooseHook()(parent, caption, label, choices, chosen);
    OneParamComboDlg dialog(caption, label, &choices, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = dialog.value;
    return true;
}

QString OpenFile(QWidget* parent, const QString& filter)
{
    if (OpenFileHook())
        return OpenFileHook()(parent, filter);
    // Qt returns an empty string when the user cancels, which ImportCellFile takes as the sign to
    // stop; a hook must keep to the same convention.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}
} // namespace TreePrompts
