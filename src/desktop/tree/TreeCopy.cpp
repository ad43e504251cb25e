/*
 * Copies tree items with their settings, and on request their readings, below another item.
 * CopyItemTo hands over to CopyBranch or CopyCell, which save the new row, link it and note source
 * and copy in a CopyMap; branches recurse through CopyItemTo. The copies still carry the band
 * guids of the source until FixCopiedReferences, run with the finished map, renews bands, ignored
 * lists and limit packs. CellsAskingBandLink finds beforehand the cells that need an answer in
 * BandLinkAnswers, which the pack step reads. TransferIcons, DropCopiesFromMap and CopiesNotStored
 * work on the results.
 */
#include "tree/TreeCopy.h"

#include "tree/TreeFilter.h"
#include "tree/libraries/AlarmLevelUsers.h"

#include "common/DataPaths.h"
#include "settings/StrManager.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/ModifiedStamps.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "platform/InfoWnd.h"

#include <QImage>

#include <algorithm>
#include <unordered_set>

namespace {

bool IsBranch(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch;
}

bool IsCell(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassCell;
}

bool IsSpectrumKind(const CDataCell* cell)
{
    const int kind = cell->GetKind();
    return kind == 7 || kind == 8;
}

bool PackWorthCopying(const LimitsPack& pack)
{
    return pack.limits.GetCount() > 0 || pack.alarmId.GetCount() > 0;
}

// The band of that guid on item or the nearest ancestor that has it.
std::unique_ptr<BandXml> FindBandUpTree(I_DB_TreeItem* item, const QString& guid)
{
    for (I_DB_TreeItem* at = item; at; at = at->GetParent()) {
        BandList bands;
        at->GetBands(bands, true);
        for (std::unique_ptr<BandXml>& band : bands) {
            if (band && band->guid == guid)
                return std::move(band);
        }
    }
    return nullptr;
}

bool HasEffectiveBand(I_DB_TreeItem* item, const QString& guid)
{
    BandList bands;
    CollectEffectiveBands(item, bands, 1, 0);
    return std::any_of(bands.begin(), bands.end(), [&](const auto& b) { return b && b->guid == guid; });
}

} // namespace

// Returns an empty string for a guid without a pair; callers take that as a band that was not
// copied along. Of two pairs with one old guid the first counts.
QString GuidMap::Lookup(const QString& oldGuid) const
{
    for (const auto& pair : m_pairs) {
        if (pair.first == oldGuid)
            return pair.second;
    }
    return {};
}

bool IsInSubtree(I_DB_TreeItem* root, I_DB_TreeItem* item)
{
    return root && item && item->IsSelfOrDescendantOf(root);
}

void RemoveNestedItems(std::vector<I_DB_TreeItem*>& items)
{
    // An item goes when one of its ancestors is listed; one set of the listed
    // items makes this linear in the depths.
    const std::unordered_set<const I_DB_TreeItem*> listed(items.begin(), items.end());
    std::vector<I_DB_TreeItem*> kept;
    kept.reserve(items.size());
    for (I_DB_TreeItem* item : items) {
        bool nested = false;
        for (const I_DB_TreeItem* up = item ? item->GetParent() : nullptr; up && !nested; up = up->GetParent())
            nested = listed.count(up) != 0;
        if (!nested)
            kept.push_back(item);
    }
    items = std::move(kept);
}

bool CopyBandsWithNewGuids(I_DB_TreeItem* source, I_DB_TreeItem* copy, GuidMap& guids)
{
    BandList own;
    source->GetBands(own, true);
    BandList copies;
    for (const std::unique_ptr<BandXml>& band : own) {
        if (!band)
            continue;
        std::unique_ptr<BandXml> c = CopyBand(*band);
        // The copy needs a guid of its own, as source and copy may lie in the same tree; the
        // recorded pair lets ignored lists and limit packs follow.
        c->guid = CreateGuidString();
        c->branchId = -1;
        guids.Add(band->guid, c->guid);
        copies.push_back(std::move(c));
    }
    // Taken before SetBands so that a refused save can put the old bands back and memory keeps
    // agreeing with the database.
    const std::unique_ptr<BandsXml> stored = copy->CloneBands();
    copy->SetBands(copies);
    if (copy->SaveToDb())
        return true;
    copy->SetBandsXml(stored.get());
    return false;
}

bool RemapIgnoredBands(I_DB_TreeItem* source, I_DB_TreeItem* copy, const GuidMap& guids)
{
    std::vector<QString> ignored;
    SplitString(source->GetIgnoredInheritedBands(), QStringLiteral(";"), ignored);
    QString text;
    // Guids renewed by this copy survive, the others go: "A;B" with just A mapped to X becomes
    // "X;", because B is not a band of the copied part.
    for (const QString& guid : ignored) {
        const QString mapped = guids.Lookup(guid);
        if (!mapped.isEmpty())
            text += mapped + QLatin1Char(';');
    }
    const QString stored = copy->GetIgnoredInheritedBands();
    copy->SetIgnoredInheritedBands(text);
    if (copy->SaveToDb())
        return true;
    copy->SetIgnoredInheritedBands(stored);
    return false;
}

TreeCopier::TreeCopier(I_Db* treeDb, ITreeCopyRows* rows) : m_treeDb(treeDb), m_rows(rows) {}

int& TreeCopier::CopyCounter()
{
    static int counter = 0;
    return counter;
}

// Called after the row was saved. The copy joins m_stage, the list of copies that the open
// transaction could still take back, and m_rows hears of it just when it is visible.
void TreeCopier::Link(I_DB_TreeItem* destination, I_DB_TreeItem* copy)
{
    copy->Parent = destination;
    destination->AddChild(copy);
    m_stage.push_back(copy);
    if (m_rows && copy->IsVisible())
        m_rows->CopyLinked(copy);
}

bool TreeCopier::CopyItemTo(I_DB_TreeItem* destination, I_DB_TreeItem* source, CopyMap& map, I_InfoWnd* progress,
                            bool withReadings, const QString& name, double fromPercent, double toPercent)
{
    if (!destination || !source)
        return false;
    // A cell does not take children here, so a copy aimed at it goes beside it, below its parent.
    if (!IsBranch(destination))
        destination = destination->GetParent();
    if (!destination)
        return false;
    // Nested items pass here as well, so a large branch is committed in steps of kCommitEvery
    // while it is being copied.
    if (++CopyCounter() % kCommitEvery == 0) {
        I_Db* db = destination->GetDb();
        if (db && db->IsInTransaction()) {
            CDbTransaction stage(db);
            // After a successful commit the copies so far are stored, and m_stage is emptied
            // because a later rollback no longer takes them back. If the commit fails they stay
            // listed.
            if (stage.CommitAndRestart())
                m_stage.clear();
        }
    }
    if (IsBranch(source))
        return CopyBranch(destination, source, map, progress, withReadings, name, fromPercent, toPercent);
    if (IsCell(source))
        return CopyCell(destination, static_cast<CDataCell*>(source), map, progress, withReadings, name,
                        fromPercent, toPercent);
    return false;
}

bool TreeCopier::CopyBranch(I_DB_TreeItem* destination, I_DB_TreeItem* sourceItem, CopyMap& map,
                            I_InfoWnd* progress, bool withReadings, const QString& name, double fromPercent,
                            double toPercent)
{
    auto* source = static_cast<CBranch*>(sourceItem);
    auto* target = static_cast<CBranch*>(destination);
    CBranch* copy = source->CloneTo(target);
    if (!copy)
        return false;
    // Places the copy last, with room before it: if the highest child has 5000, it gets 6000.
    copy->SortId = destination->GetMaxChildSortId() + 1000;
    copy->SetBandsXml(source->Bands.get());
    copy->IgnrInhBands = source->IgnrInhBands;
    if (source->Params)
        source->Params->CopyTo(copy->Params.get());
    copy->SeverityId = withReadings ? source->SeverityId : 0;
    copy->Expanded = 0;
    if (!name.isEmpty())
        copy->Name = name;
    I_Db* db = destination->GetDb();
    // Link comes further down, so the copy can be deleted here without being taken out of the
    // child list. m_failed tells a refused row from other reasons for false.
    if (!db || !db->SaveTreeItem(copy)) {
        delete copy;
        m_failed = true;
        return false;
    }
    source->AddToSameNamedGroup(copy);
    I_Db* sourceDb = source->GetDb();
    if (withReadings && sourceDb) {
        std::vector<NoteRec> notes;
        if (sourceDb->ReadTreeNotes(source, notes)) {
            for (const NoteRec& note : notes) {
                // A note that cannot be saved ends the notes, not the copy; a refused mark below
                // is treated more strictly.
                if (!db->SaveTreeNote(copy, 0, FileTimeToTimestamp(note.Time), FileTimeToTimestamp(note.ConfirmTime),
                                      note.Text, note.Type, note.Confirm != 0))
                    break;
            }
        }
    }
    // A mark the database refuses ends the copy as a refused row does; the
    // copy joins the stage all the same, which goes back with the transaction.
    bool marksStored = true;
    if (sourceDb) {
        std::vector<TreeMarkRec> marks;
        if (sourceDb->ReadTreeMarks(source, marks)) {
            int id = 0;
            for (TreeMarkRec& mark : marks) {
                // The marks get the ids 0, -1, -2 and so on, which keeps them distinct and
                // replaces the ids of the source.
                mark.ID = id--;
                if (!db->SaveTreeMark(copy, mark)) {
                    m_failed = true;
                    marksStored = false;
                    break;
                }
            }
        }
    }
    map[source] = copy;
    Link(destination, copy);
    if (!marksStored)
        return false;

    const auto& children = source->GetChildren();
    const std::vector<I_DB_TreeItem*> order(children.begin(), children.end());
    const double n = double(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        double from = fromPercent;
        double to = toPercent;
        if (progress && fromPercent != toPercent) {
            // Each child gets an equal slice: with 0 to 100 and four children, the second runs
            // from 25 to 50, and its own children divide that further.
            from = fromPercent + double(i) * (toPercent - fromPercent) / n;
            to = fromPercent + double(i + 1) * (toPercent - fromPercent) / n;
            progress->SetText(FormatPrintf(QStringLiteral("%2.1f%% - %s"), {from, copy->GetPath(true)}));
            progress->SetProgress(from);
        }
        if (!CopyItemTo(copy, order[i], map, progress, withReadings, QString(), from, to))
            return false;
    }
    // The copier must have been made with the destination's database; with another one this gives
    // false without setting m_failed, and a parent branch stops after its first child.
    return m_treeDb == db;
}

bool TreeCopier::CopyCell(I_DB_TreeItem* destination, CDataCell* source, CopyMap& map, I_InfoWnd* progress,
                          bool withReadings, const QString& name, double fromPercent, double toPercent)
{
    I_Db* db = destination->GetDb();
    CDataCell* copy = source->Clone(db, destination);
    if (!copy)
        return false;
    copy->SortId = destination->GetMaxChildSortId() + 1000;
    copy->SetBandsXml(source->GetBandsXml());
    copy->IgnrInhBands = source->IgnrInhBands;
    if (source->GetCellParams() && copy->GetCellParams())
        source->GetCellParams()->CopyTo(copy->GetCellParams());
    // Severity and user labels go with the readings, so a copy without them starts with -1 and an
    // empty set; a branch takes 0 instead.
    if (!withReadings) {
        copy->SeverityId = -1;
        copy->UserLabels = std::make_unique<Labels>();
    }
    if (!name.isEmpty())
        copy->Name = name;
    if (!db || !db->SaveCell(copy)) {
        delete copy;
        m_failed = true;
        return false;
    }
    Link(destination, copy);
    if (withReadings) {
        source->CopyDataTo(copy, progress, fromPercent, toPercent);
        std::vector<NoteRec> notes;
        if (source->GetDb() && source->GetDb()->ReadCellNotes(source, notes)) {
            for (const NoteRec& note : notes) {
                if (!db->SaveCellNote(copy, 0, FileTimeToTimestamp(note.Time), note.Text))
                    break;
            }
        }
    } else {
        copy->SeverityId = -1;
    }
    map[source] = copy;
    return m_treeDb == db;
}

// The three passes must run in this order, each over the whole map. A cell may ignore or limit a
// band owned by a copied ancestor, and the map's order need not follow the tree, so guids has to
// be complete before the first lookup. A refused save ends the work with earlier copies already
// changed.
bool TreeCopier::FixCopiedReferences(const CopyMap& map, I_DB_TreeItem* destination)
{
    static_cast<void>(destination);
    GuidMap guids;
    for (const auto& [source, copy] : map)
        if (!CopyBandsWithNewGuids(source, copy, guids))
            return false;
    if (!guids.IsEmpty()) {
        for (const auto& [source, copy] : map)
            if (!RemapIgnoredBands(source, copy, guids))
                return false;
    }
    for (const auto& [source, copy] : map) {
        if (IsCell(source) && IsCell(copy) &&
            !CopyLimitPacks(static_cast<CDataCell*>(source), static_cast<CDataCell*>(copy), guids))
            return false;
    }
    return true;
}

// Each pack's band is chosen in steps: the renewed guid if its band was copied too, else the old
// guid if that band reaches the copy in the same database. A spectrum cell with neither gets a
// local copy of the band when BandLinkAnswers holds true for it, or loses the pack; other kinds
// keep the pack with an empty band guid. Previous packs of the copy are replaced.
bool TreeCopier::CopyLimitPacks(CDataCell* source, CDataCell* copy, GuidMap& guids)
{
    std::vector<LimitsPack*> packs;
    GetLimitPacks(source, packs, true);
    const bool sameDb = source->GetDb() == copy->GetDb();
    std::vector<SeverityRec> destinationLevels;
    if (!sameDb && copy->GetDb())
        copy->GetDb()->GetSeverities(destinationLevels);
    auto answer = BandLinkAnswers.find(source);
    const bool localCopy = answer != BandLinkAnswers.end() && answer->second;

    std::vector<std::unique_ptr<LimitsPack>> copies;
    for (LimitsPack* pack : packs) {
        if (!PackWorthCopying(*pack))
            continue;
        QString band = guids.Lookup(pack->bandGuid);
        if (band.isEmpty() && sameDb && HasEffectiveBand(copy, pack->bandGuid))
            band = pack->bandGuid;
        if (band.isEmpty() && IsSpectrumKind(source)) {
            if (!localCopy)
                continue;
            std::unique_ptr<BandXml> found = FindBandUpTree(source, pack->bandGuid);
            if (!found)
                continue;
            std::unique_ptr<BandXml> local = CopyBand(*found);
            local->guid = CreateGuidString();
            local->name = found->name + QStringLiteral("(#copy)");
            local->branchId = -1;
            BandList own;
            copy->GetBands(own, true);
            own.push_back(std::move(local));
            const QString newGuid = own.back()->guid;
            const std::unique_ptr<BandsXml> stored = copy->CloneBands();
            copy->SetBands(own);
            if (!copy->SaveToDb()) {
                copy->SetBandsXml(stored.get());
                return false;
            }
            // The next pack of this cell on the same band finds the new guid by Lookup, so the
            // local band is made once.
            guids.Add(pack->bandGuid, newGuid);
            band = newGuid;
        }
        auto c = std::make_unique<LimitsPack>();
        pack->CopyTo(c.get());
        c->guid = CreateGuidString();
        c->bandGuid = band;
        if (!sameDb && source->GetDb()) {
            // Alarm ids are particular to a database, so an id is translated through its level:
            // one with level 3 in the source becomes what FindAlarmIdByLevel gives for 3 among the
            // destination's levels. An id the source cannot read is left as it is.
            for (SDS_INT* id : c->alarmId) {
                SeverityRec level;
                if (source->GetDb()->GetSeverity(id->iVal, level))
                    id->iVal = FindAlarmIdByLevel(&destinationLevels, level.Severity);
            }
        }
        copies.push_back(std::move(c));
    }
    copy->SetLimitPacks(std::move(copies));
    // A refused save leaves the copy without packs, as the database holds it.
    if (copy->SaveToDb())
        return true;
    copy->SetLimitPacks({});
    return false;
}

bool TreeCopier::TransferIcons(const CopyMap& map, I_Db* sourceDb, I_Db* destinationDb)
{
    if (!sourceDb || !destinationDb || sourceDb == destinationDb)
        return false;
    // Maps an old icon id to its new one, so an icon used by many items is transferred once.
    std::map<int, int> newIds;
    for (const auto& entry : map) {
        const int id = entry.first->IcoId;
        if (id <= 0 || newIds.count(id))
            continue;
        tImage image;
        if (!sourceDb->ReadImage(id, image))
            continue;
        int found = 0;
        if (destinationDb->FindImageByNameAndSize(image, found) && found > 0) {
            newIds[id] = found;
            continue;
        }
        image.ID = 0;
        if (destinationDb->SaveImage(image) && image.ID > 0)
            newIds[id] = image.ID;
    }
    bool changed = false;
    for (const auto& [source, copy] : map) {
        auto it = newIds.find(source->IcoId);
        if (source->IcoId <= 0 || it == newIds.end())
            continue;
        const int32_t stored = copy->IcoId;
        copy->IcoId = it->second;
        // A refused save puts the old icon id back and ends the loop; items done before keep
        // theirs, and the result is true if there was at least one.
        if (!copy->SaveToDb()) {
            copy->IcoId = stored;
            break;
        }
        changed = true;
    }
    return changed;
}

// Repeats the band choice of CopyLimitPacks ahead of the copy, so a change to one must be made in
// the other. A cell is listed once, at its first pack that would find no band.
std::vector<CDataCell*> TreeCopier::CellsAskingBandLink(const std::vector<I_DB_TreeItem*>& items,
                                                        I_DB_TreeItem* target)
{
    std::vector<CDataCell*> asking;
    if (!target)
        return asking;
    if (!IsBranch(target))
        target = target->GetParent();
    std::vector<I_DB_TreeItem*> tops = items;
    // Without this a cell selected together with its branch would be collected twice and asked
    // about twice.
    RemoveNestedItems(tops);
    // Bands owned inside the copied part get new guids: packs on them map.
    std::vector<I_DB_TreeItem*> copied;
    for (I_DB_TreeItem* item : tops)
        item->CollectSubtree(copied);
    std::unordered_set<QString> owned;
    for (I_DB_TreeItem* item : copied) {
        BandList bands;
        item->GetBands(bands, true);
        for (const auto& band : bands) {
            if (band)
                owned.insert(band->guid);
        }
    }
    for (I_DB_TreeItem* item : copied) {
        if (!IsCell(item))
            continue;
        auto* cell = static_cast<CDataCell*>(item);
        if (!IsSpectrumKind(cell))
            continue;
        std::vector<LimitsPack*> packs;
        GetLimitPacks(cell, packs, true);
        const bool sameDb = target && cell->GetDb() == target->GetDb();
        for (LimitsPack* pack : packs) {
            if (!PackWorthCopying(*pack) || owned.count(pack->bandGuid))
                continue;
            if (sameDb && HasEffectiveBand(target, pack->bandGuid))
                continue;
            asking.push_back(cell);
            break;
        }
    }
    return asking;
}

void DropCopiesFromMap(const std::vector<I_DB_TreeItem*>& copies, CopyMap& map)
{
    // The list holds copies, which are the map's values and not its keys, so the whole map is
    // searched; erase() returns the next position and keeps the loop valid.
    const std::unordered_set<const I_DB_TreeItem*> dropped(copies.begin(), copies.end());
    for (auto it = map.begin(); it != map.end();) {
        if (dropped.count(it->second))
            it = map.erase(it);
        else
            ++it;
    }
}

std::vector<I_DB_TreeItem*> CopiesNotStored(I_Db* db, const std::vector<I_DB_TreeItem*>& copies)
{
    ModifiedStamps stamps;
    // If the stamps cannot be read, every copy counts as not stored, since none can be confirmed.
    if (copies.empty() || !db || !db->ReadModifiedStamps(stamps))
        return copies;
    std::vector<I_DB_TreeItem*> gone;
    for (I_DB_TreeItem* copy : copies) {
        const StampTable& table = IsBranch(copy) ? stamps.Branches : stamps.Cells;
        if (copy->ID <= 0 || !table.Find(copy->ID))
            gone.push_back(copy);
    }
    return gone;
}
