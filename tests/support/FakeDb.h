/*
 * Backs the database interface with plain containers, so a test can preset what a read gives and
 * look up afterwards what the model wrote. Branches and cells are saved through one shared
 * routine, while the other calls work directly on their own container. A transaction moves only a
 * flag and counters: a rollback leaves rows and ids handed out since the begin in place.
 * Containers are keyed by item address, except the old band rows, which are matched by item ID and
 * a branch flag.
 */
#pragma once

// A small in-memory I_Db for tests of the plant model. Header only: it derives
// from I_Db, so a test that includes it links the model library
// itself (pvx_testsupport links the platform layer only).
//
// Tree rows: saves are recorded in order and can be made to fail per item;
// an item saved with ID -1 gets the next id. Transactions are a flag with the
// failure mark and rollback of IDbTransactionControl; begins, commits and
// rollbacks are counted. Sensors, bearings, notes, marks and old band rows are
// kept in maps keyed by the item.

#include "model/dbinterface/CellBandRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/SensorRec.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

class FakeDb : public I_Db, public IDbTransactionControl
{
public:
    FakeDb() : I_Db(QStringLiteral("fake"), nullptr) {}

    QString GetTypeName() const override { return QStringLiteral("Fake"); }
    QString GetConnectionText() const override { return QString(); }

    bool BeginTransaction() override
    {
        // A nested begin is refused and not counted, so Begins tells how many transactions were
        // really opened.
        if (InTransaction)
            return false;
        InTransaction = true;
        ++Begins;
        return true;
    }
    // The failure mark is not consulted: with TransactionFailed set, a commit still succeeds and
    // counts, so the choice between commit and rollback rests with the caller.
    bool CommitTransaction() override
    {
        if (!InTransaction)
            return false;
        InTransaction = false;
        ++Commits;
        return true;
    }
    bool IsInTransaction() override { return InTransaction; }
    bool RollbackTransaction() override
    {
        if (!InTransaction)
            return false;
        InTransaction = false;
        ++Rollbacks;
        return true;
    }
    void SetTransactionFailed(bool failed) override { TransactionFailed = failed; }
    bool IsTransactionFailed() const override { return TransactionFailed; }

    bool SaveTreeItem(CBranch* branch) override { return SaveItem(branch); }
    bool SaveCell(CDataCell* cell) override { return SaveItem(cell); }
    bool DeleteTreeItem(CBranch* branch, I_InfoWnd*, double, double) override
    {
        // Recorded before the result is decided, so Deleted also lists attempts that FailDelete
        // turned down. The rows kept for the branch stay in their maps.
        Deleted.push_back(branch);
        return !FailDelete;
    }
    bool GetTreeItemModified(I_DB_TreeItem* item, DbTimestamp& modified) override
    {
        // An item without a stored time gives false and leaves the caller's timestamp untouched.
        auto it = StoredModified.find(item);
        if (it == StoredModified.end())
            return false;
        modified = it->second;
        return true;
    }
    bool RereadTreeItem(CBranch* branch) override
    {
        Reread.push_back(branch);
        return true;
    }

    bool ReadTreeSensors(CBranch* branch, TreeSensorSet& sensors) override
    {
        // Counted before the failure check, so refused reads are included.
        ++SensorReads;
        if (FailSensorRead.count(branch))
            return false;
        // A lookup by find adds no entry for an unknown branch; such a branch reads successfully
        // as a reset sensor set.
        auto it = StoredSensors.find(branch);
        if (it == StoredSensors.end())
            sensors.Reset();
        else
            sensors.Assign(it->second);
        return true;
    }
    bool SaveTreeSensors(CBranch* branch, TreeSensorSet& sensors) override
    {
        StoredSensors[branch].Assign(sensors);
        return true;
    }

    bool ReadTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings) override
    {
        ++BearingReads;
        if (FailBearings)
            return false;
        bearings = StoredBearings[branch];
        return true;
    }
    bool SaveTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings) override
    {
        if (FailBearings)
            return false;
        // Ids are written into the caller's vector before it is copied, so both sides hold the
        // same ones. With NextId at 100, bearings with IDs 0 and 7 come out as 100 and 7. The
        // stored list is then replaced as a whole.
        for (BearingRec& b : bearings) {
            if (b.ID <= 0)
                b.ID = NextId++;
        }
        StoredBearings[branch] = bearings;
        return true;
    }
    bool DeleteTreeBearing(CBranch* branch, const int* id) override
    {
        if (FailBearings || !id)
            return false;
        // An id that is not in the list removes nothing and still counts as success.
        auto& list = StoredBearings[branch];
        list.erase(std::remove_if(list.begin(), list.end(), [id](const BearingRec& b) { return b.ID == *id; }),
                   list.end());
        return true;
    }

    bool ReadTreeNotes(I_DB_TreeItem* item, std::vector<NoteRec>& notes) override
    {
        notes = Notes[item];
        return true;
    }
    bool SaveTreeNote(I_DB_TreeItem* item, int noteId, const DbTimestamp& time, const DbTimestamp& confirmTime,
                      const QString& text, int type, bool confirm) override
    {
        if (FailNotes)
            return false;
        NoteRec note;
        // Ids below 1 mean a new note: 0 or -1 takes the next number, 12 is kept.
        note.ID = noteId < 1 ? NextId++ : noteId;
        note.Time = TimestampToFileTime(time);
        note.ConfirmTime = TimestampToFileTime(confirmTime);
        note.Text = text;
        note.Type = type;
        note.Confirm = confirm ? 1 : 0;
        Notes[item].push_back(note);
        return true;
    }

    bool ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks) override
    {
        marks = Marks[item];
        return true;
    }

    bool ReadCellBands(int itemId, int isBranch, std::vector<CellBandRec>& bands) override
    {
        bands.clear();
        for (const CellBandRec& rec : OldBands) {
            // Both fields must match, so a cell row and a branch row with the same number stay
            // apart.
            if (rec.CellId == itemId && rec.IsBranch == isBranch)
                bands.push_back(rec);
        }
        return true;
    }
    bool DeleteCellBands(I_DB_TreeItem* item) override
    {
        // Gives the same 1 or 0 that ReadCellBands compares with IsBranch.
        const int isBranch = item->GetItemClass() == kItemClassBranch ? 1 : 0;
        OldBands.erase(std::remove_if(OldBands.begin(), OldBands.end(),
                                      [&](const CellBandRec& r) { return r.CellId == item->ID && r.IsBranch == isBranch; }),
                       OldBands.end());
        return true;
    }

    // Records the save; fails for items in FailSave; gives unsaved items an id.
    bool SaveItem(I_DB_TreeItem* item)
    {
        // Both lists grow together and before the failure check: SavedInTransaction[i] tells
        // whether Saved[i] was attempted inside a transaction, and refused saves are listed too.
        Saved.push_back(item);
        SavedInTransaction.push_back(InTransaction);
        if (FailSave.count(item))
            return false;
        // Reached only when the save succeeds, so a refused item keeps its negative ID. An ID of 0
        // is kept here, whereas a bearing with 0 gets a new one.
        if (item->ID < 0)
            item->ID = NextId++;
        return true;
    }

    bool InTransaction = false;
    int Begins = 0;
    int Commits = 0;
    int Rollbacks = 0;
    bool TransactionFailed = false;
    // One counter serves tree items, bearings and notes, so no number is handed out twice across
    // them.
    int NextId = 100;
    std::vector<I_DB_TreeItem*> Saved;
    std::vector<bool> SavedInTransaction;
    std::set<const I_DB_TreeItem*> FailSave;
    std::vector<CBranch*> Deleted;
    bool FailDelete = false;
    std::vector<CBranch*> Reread;
    std::map<const I_DB_TreeItem*, DbTimestamp> StoredModified;
    int SensorReads = 0;
    std::set<const CBranch*> FailSensorRead;
    std::map<const CBranch*, TreeSensorSet> StoredSensors;
    int BearingReads = 0;
    bool FailBearings = false;
    std::map<const CBranch*, std::vector<BearingRec>> StoredBearings;
    bool FailNotes = false;
    std::map<const I_DB_TreeItem*, std::vector<NoteRec>> Notes;
    std::map<const I_DB_TreeItem*, std::vector<TreeMarkRec>> Marks;
    std::vector<CellBandRec> OldBands;
};
