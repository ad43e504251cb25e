/*
 * Stores the measured data of a route in the plant database. StoreToDatabase checks root, database
 * and project folder, lists the route items and lets the instrument store each measurement that
 * has data into its cell, by measurement type. Notices follow for the branches, then the alarms of
 * the cells found are evaluated again and the severities passed up. One transaction object spans
 * all of this but is committed and restarted along the way, so a store that breaks off can leave
 * earlier items in the database.
 */
#include "analyser/ZR8RouteStore.h"

#include "common/FileUtils.h"
#include "db/DbRegistry.h"
#include "analyser/NoticesReader.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/MeasParams.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "platform/InfoWnd.h"

#include <unordered_map>
#include <utility>

namespace {

// Created on first use, so a hook can be installed however early, even before other statics of the
// program are ready.
DbTreeRepaintHook& RepaintHook()
{
    static DbTreeRepaintHook hook;
    return hook;
}

// The branch with that database id: the root itself or one of its subtree.
CBranch* FindBranchById(I_DB_TreeItem* item, int id)
{
    // An item that is not a branch ends the search here, so a cell with the same id is never
    // returned.
    auto* branch = dynamic_cast<CBranch*>(item);
    if (!branch)
        return nullptr;
    if (branch->ID == id)
        return branch;
    for (unsigned i = 0; i < branch->GetChildCount(); ++i) {
        if (CBranch* found = FindBranchById(dynamic_cast<I_DB_TreeItem*>(branch->GetChild(i)), id))
            return found;
    }
    return nullptr;
}

// The data cells of the tree by id, the first in depth-first order for an id
// that occurs twice: one walk instead of one per route item.
void MapCells(I_DB_TreeItem* item, std::unordered_map<int, CDataCell*>& cells)
{
    if (!item)
        return;
    for (I_DB_TreeItem* child : item->GetChildren()) {
        const int itemClass = child->GetItemClass();
        // emplace leaves an existing entry alone, which is what lets the first cell win for a
        // repeated id.
        if (itemClass == kItemClassCell)
            cells.emplace(child->ID, static_cast<CDataCell*>(child));
        else if (itemClass == kItemClassBranch)
            MapCells(child, cells);
    }
}

// Types handed to StoreStatic; StoreToDatabase tests this group before it compares with the named
// types.
bool IsStaticType(uint32_t type)
{
    switch (type) {
    case 1: case 12: case 15: case 17: case 20: case 21:
        return true;
    default:
        return false;
    }
}

} // namespace

// Reads year, month, day, hour, minute, second and millisecond in this order; text behind the
// seventh number is ignored. In "7--3" the first dash is the separator and the second a sign, so
// the second number is -3 and the name is refused by the range test.
bool ParseRecordFolderTime(const QString& name, SYSTEMTIME& time)
{
    // Seven numbers, optionally signed, each followed by one separator character.
    int numbers[7] = {};
    int pos = 0;
    const int n = int(name.size());
    for (int k = 0; k < 7; ++k) {
        if (k > 0) {
            if (pos >= n)
                return false;
            ++pos; // the separator, any character
        }
        while (pos < n && name[pos].isSpace())
            ++pos;
        const int begin = pos;
        if (pos < n && (name[pos] == QLatin1Char('-') || name[pos] == QLatin1Char('+')))
            ++pos;
        const int digits = pos;
        while (pos < n && name[pos] >= QLatin1Char('0') && name[pos] <= QLatin1Char('9'))
            ++pos;
        // At least one digit is required, and nine at most keep toInt within range: 999999999
        // still fits an int.
        if (pos == digits || pos - digits > 9)
            return false;
        numbers[k] = name.mid(begin, pos - begin).toInt();
    }
    for (int k = 0; k < 7; ++k) {
        // The fields of SYSTEMTIME have 16 bits; without this test 65536 would turn into 0 and
        // pass as a valid number.
        if (numbers[k] < 0 || numbers[k] > 65535)
            return false;
    }
    time = SYSTEMTIME();
    time.wYear = uint16_t(numbers[0]);
    time.wMonth = uint16_t(numbers[1]);
    time.wDay = uint16_t(numbers[2]);
    time.wHour = uint16_t(numbers[3]);
    time.wMinute = uint16_t(numbers[4]);
    time.wSecond = uint16_t(numbers[5]);
    time.wMilliseconds = uint16_t(numbers[6]);
    FILETIME check;
    // The converted time is thrown away; only whether the conversion succeeds matters. On false
    // the caller's time may already be filled in.
    return SystemTimeToFileTime(time, check);
}

void ReevaluateCellAlarms(CDataCell* cell, I_InfoWnd* progress, double start, double end)
{
    cell->EvaluateAlarms(progress, start, end);
    // Goes from the nearest branch to the top, after the cell itself, so each branch is
    // recalculated after the one below it. The loop ends at the first parent that is not a branch.
    for (auto* branch = dynamic_cast<CBranch*>(cell->Parent); branch;
         branch = dynamic_cast<CBranch*>(branch->Parent))
        branch->RecalcSeverity();
    if (progress)
        progress->SetProgress(end);
}

// An empty function switches repainting off, as RepaintDbTree tests the hook before it calls it.
void SetDbTreeRepaintHook(DbTreeRepaintHook hook) { RepaintHook() = std::move(hook); }

void RepaintDbTree(I_Db* db)
{
    if (RepaintHook())
        RepaintHook()(db);
}

// Lists a node before its children, in tree order. Without measurements only the upper levels
// remain, which is what StoreNotices needs, since notices belong to branches.
void CZR8InstrumentRoute::CollectItems(CZR8RouteItem* item, std::vector<CZR8RouteItem*>& items,
                                       bool withMeasurements)
{
    if (!item)
        return;
    if (item->Definition().GetLevel() == 3) {
        if (withMeasurements)
            items.push_back(item);
        return;
    }
    items.push_back(item);
    for (CZR8RouteItem* child : item->Children())
        CollectItems(child, items, withMeasurements);
}

// True when at least one notices file was handed on for a branch; StoreToDatabase then counts the
// route as stored even if no measurement had data.
bool CZR8InstrumentRoute::StoreNotices()
{
    QString folder;
    if (!GetProjectFolder(folder))
        return false;
    folder = zr8::JoinPath(folder, zr8::Name(zr8::NoticesFolder));
    QStringList files;
    if (!ListFiles(folder, QStringLiteral("Notices_*.txt"), files) || files.isEmpty())
        return false;
    std::vector<CZR8RouteItem*> items;
    CollectItems(GetRootItem(), items, false);
    bool read = false;
    for (CZR8RouteItem* item : items) {
        // Looked up for each item, because every definition carries its own database hash.
        I_Db* db = FindRegisteredDbByHash(item->Definition().GetDbId());
        CBranch* branch = db ? FindBranchById(db->TreeRoot.Get(), item->Definition().GetTreeItemId()) : nullptr;
        const QString name = zr8::NoticesFileName(item->GetItemNumber());
        // The name is built from the item number and checked against the listed files, so items
        // without notices are passed over.
        if (branch && IsTextInList(files, name)) {
            ReadNotices(branch, zr8::JoinPath(folder, name));
            read = true;
        }
    }
    return read;
}

bool CZR8InstrumentRoute::StoreToDatabase(I_InfoWnd* progress, double startPercent, double endPercent)
{
    // Drops the problems of an earlier run, so the messages belong to this one.
    ClearProblems();
    CZR8RouteItem* root = GetRootItem();
    if (!root) {
        AddStoreMessage(QStringLiteral("root not found"));
        return false;
    }
    I_Db* db = FindRegisteredDbByHash(root->Definition().GetDbId());
    if (!db) {
        AddStoreMessage(QStringLiteral("database Id:%1 not found").arg(root->Definition().GetDbId()));
        return false;
    }
    if (!db->IsOpen()) {
        int code = 0;
        if (!db->Open(code, false, nullptr)) {
            AddStoreMessage(QStringLiteral("database %1 - cant open").arg(db->GetName()));
            return false;
        }
    }
    std::vector<CZR8RouteItem*> items;
    CollectItems(root, items, true);
    QString folder;
    if (!GetProjectFolder(folder)) {
        AddStoreMessage(QStringLiteral("routepath not found"));
        return false;
    }

    // Begun after all the checks, so the early returns above never leave a transaction to undo.
    CDbTransaction transaction(db);
    const size_t n = items.size();
    // From 0 to 100 with 8 items each step is 12.5. Branch items count as well, and an empty list
    // must not divide by zero.
    const double step = n ? (endPercent - startPercent) / double(n) : 1.0;
    // The old setting is kept here and put back after the alarms; until then the flag is on for
    // every store.
    const bool skipEqualTimes = db->StoreFlag;
    db->StoreFlag = true;
    CZR8ProInstrument* instrument = GetZR8Instrument();
    std::unordered_map<int, CDataCell*> cellsById;
    MapCells(db->TreeRoot.Get(), cellsById);
    QStringList messages;
    std::vector<CDataCell*> cells;
    bool measured = false; // an item with data reached its cell
    double a = startPercent;
    for (size_t i = 0; i < n; ++i) {
        // Commits before items 0, 10, 20 and so on, which keeps each transaction short; what was
        // committed stays even if a later item fails.
        if (i % 10 == 0 && db->IsInTransaction())
            transaction.CommitAndRestart();
        CZR8RouteItem* item = items[i];
        const k6200::MeasItem& definition = item->Definition();
        // Root, machine and point items name branches, which are never cells
        // (their ids may equal a cell's, as branches and cells count apart):
        // each of them gets the warning, as every item whose cell is gone.
        const auto found = cellsById.find(definition.GetTreeItemId());
        CDataCell* cell =
            definition.GetLevel() != 3 || found == cellsById.end() ? nullptr : found->second;
        if (!cell) {
            messages.append(QStringLiteral("Store route warning - data cell %1 - %2 not found)")
                                .arg(definition.GetTreeItemId())
                                .arg(item->GetPath(true)));
            a += step;
            continue;
        }
        // Added even when the item has no data, so its alarms are evaluated again too. Two items
        // naming one cell add it twice.
        cells.push_back(cell);
        if (progress) {
            progress->SetText(QString::asprintf("%2.1f%% - ", a) + cell->GetPath(true));
            progress->SetProgress(a);
        }
        if (item->HasData()) {
            // The definition's type picks the store method, not the kind of the cell.
            const uint32_t type = definition.GetParams().GetType();
            measured = true;
            if (IsStaticType(type))
                instrument->StoreStatic(item, cell, &messages);
            else if (type == k6200::Speed)
                instrument->StoreSpeed(item, cell, &messages);
            else if (type == k6200::Kryl)
                instrument->StoreKryl(item, cell, &messages, progress, a, a + step);
            else if (type == k6200::Time || type == k6200::ETime)
                instrument->StoreTime(item, cell, &messages, progress, a, a + step);
            else if (type == k6200::Spectrum || type == k6200::ESpec)
                instrument->StoreSpectrum(item, cell, &messages, progress, a, a + step);
            else if (type == k6200::Orbit)
                instrument->StoreOrbit(item, cell, &messages, progress, a, endPercent);
            else if (type == k6200::Orda)
                instrument->StoreOrderAnalysis(item, cell, &messages, progress, a, endPercent);
            else if (type == k6200::Aps)
                instrument->StoreAmplitudePhase(item, cell, &messages);
            else if (type == k6200::PhaseShift)
                instrument->StorePhaseShift(item, cell, &messages);
            else if (type == k6200::Record)
                instrument->StoreRecords(item, cell, &messages);
        }
        a += step;
    }
    // Runs after the measurements and regardless of them, as notices can exist on a route without
    // data.
    const bool noted = StoreNotices();

    const size_t m = cells.size();
    // The bar starts again for the alarms: with 4 cells the ends are 0, 25, 50 and 75. With no
    // cells the loop does not run, so m is never a zero divisor.
    for (size_t k = 0; k < m; ++k) {
        ReevaluateCellAlarms(cells[k], progress, 0.0, double(float(100.0f * float(k) / float(m))));
        if (k % 10 == 0 && db->IsInTransaction())
            transaction.CommitAndRestart();
    }
    db->StoreFlag = skipEqualTimes;
    // The warnings collected in the loop join the route's messages only now, also when the result
    // is false.
    for (const QString& text : messages)
        AddStoreMessage(text);
    RepaintDbTree(db);
    transaction.Commit();
    // A route the analyser has not measured yet: the user is not told it was stored.
    if (!measured && !noted) {
        AddStoreMessage(QStringLiteral("no measured data - nothing stored"));
        return false;
    }
    return true;
}
