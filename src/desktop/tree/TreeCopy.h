#pragma once

#include <QString>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CDataCell;
class I_Db;
class I_DB_TreeItem;
class I_InfoWnd;

// Old band guid -> new band guid, filled during one copy or move. Lookup
// compares exactly and gives an empty text for an unknown guid.
class GuidMap
{
public:
    void Add(const QString& oldGuid, const QString& newGuid) { m_pairs.emplace_back(oldGuid, newGuid); }
    QString Lookup(const QString& oldGuid) const;
    bool IsEmpty() const { return m_pairs.empty(); }
    const std::vector<std::pair<QString, QString>>& Pairs() const { return m_pairs; }

private:
    std::vector<std::pair<QString, QString>> m_pairs;
};

// Source item -> its copy, for every branch and cell one operation copied.
using CopyMap = std::map<I_DB_TreeItem*, I_DB_TreeItem*>;

// item lies in root's subtree (root itself included).
bool IsInSubtree(I_DB_TreeItem* root, I_DB_TreeItem* item);
// Drops every item that lies below another item of the list; the rest keep
// their order.
void RemoveNestedItems(std::vector<I_DB_TreeItem*>& items);
// The source's own bands (ignored ones too) become the copy's under new
// guids, each pair noted in guids; the copy is saved. False when the database
// refused the save: the copy then keeps the bands it had.
bool CopyBandsWithNewGuids(I_DB_TreeItem* source, I_DB_TreeItem* copy, GuidMap& guids);
// The copy's ignore list: the source's guids that have new ones, each followed
// by ";"; the copy is saved. False when the database refused the save: the
// copy then keeps the list it had.
bool RemapIgnoredBands(I_DB_TreeItem* source, I_DB_TreeItem* copy, const GuidMap& guids);

// Where the copy reports the items it linked into the tree, so that their rows
// can be shown. May be called on the copy's worker thread.
class ITreeCopyRows
{
public:
    virtual ~ITreeCopyRows() = default;
    virtual void CopyLinked(I_DB_TreeItem* item) = 0;
};

// The copy of subtrees under another branch, possibly of another database,
// and the repair of the references inside the copy. Touches no window: rows
// go to the rows sink, the band-link question is answered beforehand.
class TreeCopier
{
public:
    // treeDb: the database of the tree the copies are shown in.
    TreeCopier(I_Db* treeDb, ITreeCopyRows* rows);

    // Answers to the band-link question, by source cell: true creates a local
    // copy of the band. A cell without an answer counts as No.
    std::map<const CDataCell*, bool> BandLinkAnswers;

    bool CopyItemTo(I_DB_TreeItem* destination, I_DB_TreeItem* source, CopyMap& map, I_InfoWnd* progress,
                    bool withReadings, const QString& name, double fromPercent, double toPercent);
    // The repairs end at the first save the database refuses (its sink said
    // why once): false then.
    bool FixCopiedReferences(const CopyMap& map, I_DB_TreeItem* destination);
    bool CopyLimitPacks(CDataCell* source, CDataCell* copy, GuidMap& guids);
    // Icons of the copies carried into the destination database; true when
    // any copy took a new icon id. The first refused save of a copy ends it,
    // that copy keeping its stored id.
    bool TransferIcons(const CopyMap& map, I_Db* sourceDb, I_Db* destinationDb);

    // Copies made since the open transaction stage began, in creation order:
    // they go with the stage when it is rolled back.
    const std::vector<I_DB_TreeItem*>& StageItems() const { return m_stage; }
    void ForgetStage() { m_stage.clear(); }
    bool Failed() const { return m_failed; }

    // Calls of CopyItemTo over the program run; every 50th commits the open
    // transaction and begins a new one.
    static int& CopyCounter();
    static constexpr int kCommitEvery = 50;

    // The source cells (below the items) whose limit packs would ask the
    // band-link question when copied under target.
    static std::vector<CDataCell*> CellsAskingBandLink(const std::vector<I_DB_TreeItem*>& items,
                                                       I_DB_TreeItem* target);

private:
    bool CopyBranch(I_DB_TreeItem* destination, I_DB_TreeItem* source, CopyMap& map, I_InfoWnd* progress,
                    bool withReadings, const QString& name, double fromPercent, double toPercent);
    bool CopyCell(I_DB_TreeItem* destination, CDataCell* source, CopyMap& map, I_InfoWnd* progress,
                  bool withReadings, const QString& name, double fromPercent, double toPercent);
    void Link(I_DB_TreeItem* destination, I_DB_TreeItem* copy);

    I_Db* m_treeDb = nullptr;
    ITreeCopyRows* m_rows = nullptr;
    std::vector<I_DB_TreeItem*> m_stage;
    bool m_failed = false;
};

// After a rollback: the copies of the list whose row the database no longer
// holds (all of them when the rows cannot be read). A stage may have been
// committed in between by a copy of readings, so the list alone does not say.
std::vector<I_DB_TreeItem*> CopiesNotStored(I_Db* db, const std::vector<I_DB_TreeItem*>& copies);

// Drops the entries whose copy is one of copies.
void DropCopiesFromMap(const std::vector<I_DB_TreeItem*>& copies, CopyMap& map);

// The record handed to the paste copy's worker.
struct CopyTask
{
    std::vector<I_DB_TreeItem*> items;
    I_DB_TreeItem* target = nullptr;
    bool withReadings = false;
    QString name; // empty: no new name
    int result = 1;
    // Asked on the user-interface thread before the task.
    std::map<const CDataCell*, bool> bandLinkAnswers;
    // Filled by the worker: the copies, and those whose transaction stage was
    // rolled back (unlinked already; the tree frees them after their rows).
    CopyMap map;
    std::vector<I_DB_TreeItem*> dropped;
    bool reevaluated = false;
    bool iconsChanged = false;
    // Filled by the worker: the top-level items, and how many of them the
    // database holds copies of; refused when it refused a copy.
    int total = 0;
    int copied = 0;
    bool refused = false;
};
