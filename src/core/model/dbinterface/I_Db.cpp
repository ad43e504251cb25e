/*
 * Supplies the base behaviour shared by the database back ends: failing defaults for operations a
 * back end may lack, and a few complete bodies built on those operations. The complete bodies call
 * the virtual primitives, so a back end that overrides only a primitive such as ReadOnlineStatus
 * or ListStatBlocks gets the helpers above it as well. Cached state is the view-only flag with its
 * read time, the online-unit list loaded on first use, and the tree with its routes and templates.
 * The caches are plain members without locking, so calls on one object must not overlap.
 */
#include "model/dbinterface/I_Db.h"

#include "model/DataCell.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/ModifiedStamps.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/dbinterface/TreeMarkRec.h"


namespace {

// A cached view-only flag older than this is read again (ms).
constexpr double kViewOnlyRefreshMs = 10000.0;
// Intervals of a status without a row, or with one below 1 (seconds).
constexpr int kDefaultStatInterval = 60;
constexpr int kDefaultDynInterval = 3600;

} // namespace

I_Db::I_Db(const QString& name, IDbError* errorSink) : ErrorSink(errorSink), Name(name) {}

// The back end's part of the object is already destroyed here, so a virtual call made during this
// clean-up reaches the defaults of this class and no longer the database. The unit list goes
// first, while the tree and the other members still exist.
I_Db::~I_Db()
{
    OnlineUnits.Free();
    InfoRecord.reset();
    FreeTree();
}

// Also run by the destructor, so it must work on a tree that was freed before. The routes and
// templates are held by owning pointers, so clearing the vectors destroys the objects, and raw
// pointers to them kept elsewhere become invalid.
void I_Db::FreeTree()
{
    TreeRoot.Free();
    Routes.clear();
    TabTemplates.clear();
}

bool I_Db::DeleteDatabase(QWidget*) { return false; }
I_Db* I_Db::CreateNewDatabase(QWidget*) { return nullptr; }
I_Db* I_Db::OpenFileAsNew(const QString&, const QString&) { return nullptr; }
I_Db* I_Db::AddExistingViaDialog() { return nullptr; }

// Falls back on the type name, which each back end has to supply because it is pure virtual.
QString I_Db::GetDisplayName() const { return GetTypeName(); }
bool I_Db::Exists() { return false; }
I_Db* I_Db::CreateInstance(const QString&, IDbError*) { return nullptr; }
bool I_Db::IsFileBased() { return false; }
bool I_Db::Compress(I_InfoWnd*) { return false; }
bool I_Db::GetFileSize(quint64&) { return false; }
bool I_Db::GetFileSizeMB(double&) { return false; }
bool I_Db::GetReleasableMB(double&) { return false; }
int I_Db::GetNewCommandId() { return 0; }

bool I_Db::ReadOnlineStatus(int&, int&, int&) { return false; }
bool I_Db::WriteOnlineStatus(int, int, int) { return false; }

// Answers from the cached flag while it is fresh and otherwise reads the status row. With a flag
// read at 0 ms, a call at 9000 ms uses the cache and one at 10001 ms reads again; an age of
// exactly 10000 ms still counts as fresh.
bool I_Db::IsViewOnly()
{
    std::vector<IOnlineUnit*> units;
    CopyOnlineUnits(units);
    if (units.empty())
        return false;
    const TimeValue now = GetNowTimeValue();
    if (now - StatusReadTime > kViewOnlyRefreshMs) {
        int statInterval = 0;
        int dynInterval = 0;
        int flag = ViewOnly;
        // On failure neither ViewOnly nor StatusReadTime changes, so the next call tries the read
        // again instead of waiting out the refresh time.
        if (!ReadOnlineStatus(flag, statInterval, dynInterval))
            return true;
        ViewOnly = flag;
        StatusReadTime = now;
    }
    // Only the value 1 means view-only; another stored number, such as 2, reads as false.
    return ViewOnly == 1;
}

// WriteOnlineStatus takes all three values at once, so the intervals are read first and written
// back unchanged. If that read fails nothing is written, since the zeros in the locals would
// replace the stored intervals.
bool I_Db::SetViewOnly(int viewOnly)
{
    int flag = 0;
    int statInterval = 0;
    int dynInterval = 0;
    if (!ReadOnlineStatus(flag, statInterval, dynInterval))
        return false;
    if (!WriteOnlineStatus(viewOnly, statInterval, dynInterval))
        return false;
    // The cache follows only after a successful write. StatusReadTime stays, so the age of the
    // flag still counts from the last read.
    ViewOnly = viewOnly;
    return true;
}

// The row is read into locals, so after a failure the caller's variables keep their values. A
// stored pair of 0 and 900 comes back as 60 and 900.
bool I_Db::GetIntervals(int& statInterval, int& dynInterval)
{
    int flag = 0;
    int stat = 0;
    int dyn = 0;
    if (!ReadOnlineStatus(flag, stat, dyn))
        return false;
    statInterval = stat < 1 ? kDefaultStatInterval : stat;
    dynInterval = dyn < 1 ? kDefaultDynInterval : dyn;
    return true;
}

// Keeps the stored view-only flag by reading it first. The intervals are written as given: 0 is
// stored as 0, and GetIntervals replaces it when reading.
bool I_Db::SetIntervals(int statInterval, int dynInterval)
{
    int flag = 0;
    int stat = 0;
    int dyn = 0;
    if (!ReadOnlineStatus(flag, stat, dyn))
        return false;
    return WriteOnlineStatus(flag, statInterval, dynInterval);
}

bool I_Db::CreateOrUpgradeTable(const QString&, const DbColumnDef*, int, bool) { return false; }
bool I_Db::CreateIndex(const QString&, const DbColumnDef*, int) { return true; }

// With format 1 the cell is not looked at, so even null gives the shared name. Otherwise cell 12
// gives "Tbl_Cell_Stat_12" and null gives an empty name, which a caller has to check before
// building a statement.
QString I_Db::GetStatTableName(CDataCell* cell)
{
    if (Route_Format == 1)
        return QStringLiteral("Tbl_Cell_Stats");
    return cell ? QStringLiteral("Tbl_Cell_Stat_%1").arg(cell->ID) : QString();
}

// Follows the same rule as GetStatTableName: "Tbl_Cell_Dyns" for format 1, else for example
// "Tbl_Cell_Dyn_12".
QString I_Db::GetDynTableName(CDataCell* cell)
{
    if (Route_Format == 1)
        return QStringLiteral("Tbl_Cell_Dyns");
    return cell ? QStringLiteral("Tbl_Cell_Dyn_%1").arg(cell->ID) : QString();
}

// The interface is not a base of I_Db, so the cast looks at the actual back-end object; it gives
// null when that class does not implement the interface. A back end that does can override this
// and return itself without the cast.
IDbTransactionControl* I_Db::TransactionControl() { return dynamic_cast<IDbTransactionControl*>(this); }

bool I_Db::ReadVersion(int&, int&, int&) { return false; }
bool I_Db::WriteVersion(int, int) { return false; }
bool I_Db::ReadOnlineLock(QString&) { return false; }
bool I_Db::WriteOnlineLock(const QString&) { return false; }
bool I_Db::ReadXmlInfo(QString&) { return false; }
bool I_Db::WriteXmlInfo(const QString&) { return false; }

bool I_Db::Close() { return false; }
bool I_Db::Open(int&, bool, I_InfoWnd*) { return false; }

// Calls Open without asking IsOpen first, so the handling of a database that is already open lies
// with the back end's Open.
bool I_Db::EnsureOpen(bool flag, I_InfoWnd* progress)
{
    int resultCode = 1;
    return Open(resultCode, flag, progress);
}

bool I_Db::IsOpen() { return false; }
bool I_Db::BeginTransaction() { return false; }
bool I_Db::CommitTransaction() { return false; }
bool I_Db::IsInTransaction() { return false; }
bool I_Db::SaveSettings() { return false; }
bool I_Db::LoadSettings() { return false; }

bool I_Db::ReadCellNotes(CDataCell*, std::vector<NoteRec>&) { return false; }
bool I_Db::ReadTreeNotes(I_DB_TreeItem*, std::vector<NoteRec>&) { return false; }
bool I_Db::DeleteCellNotes(CDataCell*, const int*) { return false; }
bool I_Db::DeleteTreeNotes(I_DB_TreeItem*, const int*) { return false; }
bool I_Db::SaveCellNote(CDataCell*, int, const DbTimestamp&, const QString&) { return false; }
bool I_Db::SaveTreeNote(I_DB_TreeItem*, int, const DbTimestamp&, const DbTimestamp&, const QString&, int, bool)
{
    return false;
}
bool I_Db::ReadGraphMarks(CDataCell*, int, std::vector<GraphMarkRec>&) { return false; }
bool I_Db::ReadTreeMarks(I_DB_TreeItem*, std::vector<TreeMarkRec>&) { return false; }
bool I_Db::DeleteTreeMarks(I_DB_TreeItem*, const int*) { return false; }

bool I_Db::DeleteAllTreeMarks(I_DB_TreeItem* item)
{
    if (!item)
        return false;
    std::vector<TreeMarkRec> marks;
    // Rows left in the vector by a failed read are dropped, so nothing is deleted on the strength
    // of an incomplete list.
    if (!ReadTreeMarks(item, marks))
        marks.clear();
    bool allDeleted = true;
    // A failed deletion does not end the loop. If the second of three marks fails, the first and
    // third are still deleted and the result is false.
    for (const TreeMarkRec& mark : marks) {
        const int id = mark.ID;
        // The address of an id limits the deletion to that mark; a null pointer here would mean
        // all marks of the item.
        if (!DeleteTreeMarks(item, &id))
            allDeleted = false;
    }
    return allDeleted;
}

bool I_Db::SaveTreeMark(I_DB_TreeItem*, const TreeMarkRec&) { return false; }

bool I_Db::GetCellModified(CDataCell*, SYSTEMTIME&) { return false; }
bool I_Db::SetCellModified(CDataCell*, const SYSTEMTIME&) { return false; }

// Like most defaults here, this leaves its reference arguments untouched, so a caller must
// initialise data and the lengths itself and not rely on them after false.
bool I_Db::ReadDynRecord(CDataCell*, int, FILETIME&, DynRecordHeader&, unsigned char*&, int&, int&) { return false; }
bool I_Db::SaveDynRecord(CDataCell*, int&, const FILETIME&, const DynRecordHeader&, const unsigned char*, int, int)
{
    return false;
}
bool I_Db::HasDynRecordAtTime(CDataCell* cell, const FILETIME& time)
{
    // The order of the tests matters: the null check protects the calls after it, and a cell that
    // is not dynamic is answered without searching its records.
    return cell && cell->IsDynamic() && cell->HasRecordAtTime(time);
}
bool I_Db::UpdateDynRecordParams(CDataCell*, int, const DynRecordHeader&, const FILETIME*) { return false; }
bool I_Db::CountDynRecords(CDataCell*, int&) { return false; }
bool I_Db::DeleteDynRecordsByIds(CDataCell*, const int*, int, I_InfoWnd*, double, double) { return false; }

bool I_Db::ListStatBlocks(CDataCell*, StatBlockInfo*&, int&) { return false; }
bool I_Db::ReadStatBlock(CDataCell*, StatBlockInfo&, unsigned char*&) { return false; }
bool I_Db::StoreStatBlock(CDataCell*, const StatBlockInfo&, const unsigned char*) { return false; }
bool I_Db::DeleteStatBlock(CDataCell*, const StatBlockInfo&) { return false; }
bool I_Db::GetStatTimeRange(CDataCell*, TimeValue&, TimeValue&) { return false; }
bool I_Db::GetDynTimeRange(CDataCell*, TimeValue&, TimeValue&) { return false; }

// Adds up the counts in the block list without reading the value bytes: blocks of 10000, 10000 and
// 250 values give 20250. The caller's count is written only on success.
bool I_Db::CountStatValues(CDataCell* cell, int& count)
{
    StatBlockInfo* blocks = nullptr;
    int blockCount = 0;
    if (!ListStatBlocks(cell, blocks, blockCount)) {
        // The list may have been allocated before the failure, so it is freed on this path too;
        // delete[] on null does nothing.
        delete[] blocks;
        return false;
    }
    int total = 0;
    // A successful listing without an array counts as no values and gives 0.
    for (int i = 0; blocks && i < blockCount; ++i)
        total += blocks[i].Count;
    delete[] blocks;
    count = total;
    return true;
}

bool I_Db::ListDynRecords(CDataCell*, DynRecordEntry*&, int&, I_InfoWnd*, double, double) { return false; }
bool I_Db::ResetDynSeverities(CDataCell*) { return false; }

bool I_Db::ReadSubTypes() { return false; }
bool I_Db::DeleteSubTypeRow(int) { return false; }
bool I_Db::SaveSubTypeRow(int&, const QString&, MeasConditionsBlock) { return false; }
bool I_Db::ReadRoutes(RouteRow*&, unsigned&) { return false; }
bool I_Db::DeleteRouteRow(CRoute*) { return false; }
bool I_Db::SaveRouteRow(RouteRow&) { return false; }

bool I_Db::ReadCellStates() { return false; }
bool I_Db::ReadCellState(int) { return false; }
bool I_Db::SaveCellState(I_DB_TreeItem*, int&, const QString&, double, double) { return false; }
bool I_Db::DeleteCellState(int) { return false; }
bool I_Db::DeleteCellStates(I_DB_TreeItem*) { return false; }
bool I_Db::ReadCellBands(int, int, std::vector<CellBandRec>&) { return false; }
bool I_Db::DeleteCellBands(I_DB_TreeItem*) { return false; }
bool I_Db::ReadSeverities() { return false; }
bool I_Db::SaveSeverities(std::vector<SeverityRec>&) { return false; }
bool I_Db::DeleteSeverityRow(int) { return false; }

bool I_Db::ReadTabTemplates() { return false; }
bool I_Db::SaveTabTemplateRow(Protocol*) { return false; }
bool I_Db::DeleteTabTemplateRow(Protocol*) { return false; }

bool I_Db::DeleteImage(int) { return false; }
bool I_Db::DeleteImagesOfType(int) { return false; }
bool I_Db::SaveImage(tImage&) { return false; }
bool I_Db::ReadImageData(int, QImage*&) { return false; }
bool I_Db::ReadImage(int, tImage&) { return false; }
bool I_Db::ReadImages(std::vector<tImage*>&) { return false; }
bool I_Db::ReadImagesOfType(std::vector<tImage*>&, int) { return false; }
bool I_Db::ReadFirstImageOfType(int, QImage*&) { return false; }
bool I_Db::FindImageIdOfSubType(int, int, int&) { return false; }
bool I_Db::FindImageByNameAndSize(const tImage&, int&) { return false; }
bool I_Db::FindImageIdByName(const QString&, int&) { return false; }
bool I_Db::RetypeAllImages() { return false; }

bool I_Db::ReadCellLimitGroups(int, int, std::vector<LimitGroupRec>&) { return false; }

// Not virtual, so the choice of reader and the clearing after a failure hold for every back end.
// Cell id 0 or -1 reads all groups, while 7 calls ReadCellLimitGroups(7, 4, groups).
bool I_Db::ReadLimitGroups(int cellId, std::vector<LimitGroupRec>& groups)
{
    // Kind 4: the groups of every kind.
    const bool ok = cellId < 1 ? ReadAllLimitGroups(groups) : ReadCellLimitGroups(cellId, 4, groups);
    // Removes rows that a reader added before it failed, so that no caller works with part of the
    // groups.
    if (!ok)
        groups.clear();
    return ok;
}
bool I_Db::ReadAllLimitGroups(std::vector<LimitGroupRec>&) { return false; }
bool I_Db::SaveLimitGroup(LimitGroupRec&) { return false; }
bool I_Db::DeleteAllLimitGroups() { return false; }
bool I_Db::DeleteLimitGroup(int) { return false; }
bool I_Db::DeleteCellLimitGroups(I_DB_TreeItem*) { return false; }
bool I_Db::SaveLimitLevel(LimitLevelRec&, int) { return false; }
bool I_Db::ReadLimitLevelsWithSeverity(int, std::vector<LimitLevelRec>&) { return false; }
bool I_Db::ReadLimitLevels(int, std::vector<LimitLevelRec>&) { return false; }
bool I_Db::DeleteAllLimitLevels() { return false; }
bool I_Db::DeleteLimitLevel(int) { return false; }

bool I_Db::ReadSensors() { return false; }
bool I_Db::SaveSensorRow(SensorRec&) { return false; }
bool I_Db::DeleteSensorRow(int) { return false; }
bool I_Db::ReadBearings() { return false; }
bool I_Db::SaveBearing(BearingRec&) { return false; }
bool I_Db::DeleteBearing(const int*) { return false; }
bool I_Db::ReadTreeBearings(CBranch*, std::vector<BearingRec>&) { return false; }
bool I_Db::SaveTreeBearings(CBranch*, std::vector<BearingRec>&) { return false; }
bool I_Db::DeleteTreeBearing(CBranch*, const int*) { return false; }
bool I_Db::ReadTreeSensors(CBranch*, TreeSensorSet&) { return false; }
bool I_Db::SaveTreeSensors(CBranch*, TreeSensorSet&) { return false; }

bool I_Db::ReadBranches(TreeItemRec*&, int&, I_InfoWnd*, double, double) { return false; }
bool I_Db::ReadCells(CellItemRec*&, int&, I_InfoWnd*, double, double) { return false; }
bool I_Db::ReadCellsEach(const std::function<bool(const CellItemRec&)>& onRow, I_InfoWnd* progress, double from,
                         double to)
{
    CellItemRec* rows = nullptr;
    int count = 0;
    const bool read = ReadCells(rows, count, progress, from, to);
    // Ownership is taken before the result is checked, so the array is freed after a failed read,
    // when onRow stops the loop and when it throws.
    const std::unique_ptr<CellItemRec[]> owned(rows);
    if (!read)
        return false;
    for (int i = 0; i < count; ++i) {
        // The row belongs to the array freed on return, so onRow must copy what it wants to keep.
        // False therefore means either a failed read or a stop by onRow, and a caller that needs
        // to tell them apart has to note the stop itself.
        if (!onRow(rows[i]))
            return false;
    }
    return true;
}
bool I_Db::DeleteCellRows(CDataCell*) { return false; }
bool I_Db::SaveTreeItem(CBranch*) { return false; }
bool I_Db::RereadTreeItem(CBranch*) { return false; }
bool I_Db::GetTreeItemModified(I_DB_TreeItem*, DbTimestamp&) { return false; }
bool I_Db::ReadModifiedStamps(ModifiedStamps& stamps)
{
    // Emptied even though nothing is read, so that stamps from an earlier call are not taken for
    // current ones.
    stamps.Branches.Clear();
    stamps.Cells.Clear();
    return false;
}
bool I_Db::DeleteTreeItem(CBranch*, I_InfoWnd*, double, double) { return false; }
bool I_Db::SaveCellRow(CDataCell*) { return false; }
bool I_Db::SaveGraphView(CDataCell*) { return false; }
bool I_Db::SaveCell(CDataCell* cell) { return SaveCellRow(cell); }

// The defaults form a chain of virtual calls, SaveCellDataState to SaveCell to SaveCellRow, so
// overriding SaveCellRow alone serves all three. An override of SaveCellRow must not call SaveCell
// while that still has its default, or the two would call each other without end.
bool I_Db::SaveCellDataState(CDataCell* cell) { return SaveCell(cell); }
bool I_Db::DeleteCell(CDataCell*) { return false; }
bool I_Db::ReadCell(CDataCell*) { return false; }
bool I_Db::SaveDynRecordLabels(CDataCell*, int, const Labels&) { return false; }
bool I_Db::ReadDynRecordLabels(CDataCell*, int, Labels&) { return false; }
bool I_Db::DynRecordExists(CDataCell*, int) { return false; }
// Format 0 means tables per cell, as GetStatTableName and GetDynTableName name them; a back end
// that wants shared tables for new databases returns 1.
int I_Db::GetNewDbRouteFormat() { return 0; }
void I_Db::ConvertToRouteFormat() {}
// One body for every back end: zero the DC values of every static cell of the tree.
void I_Db::ClearStatDcValues() { ClearStatDcValuesOfTree(); }

bool I_Db::ReadBlobToFile(const QString&, const QString&, const QString&, const QString&) { return false; }
bool I_Db::WriteBlobFromFile(const QString&, const QString&, const QString&, const QString&) { return false; }
bool I_Db::ListRecordRows(CDataCell*, RecordRow*&, int&) { return false; }
bool I_Db::StoreRecord(CDataCell*, RecordRow&, const QString&) { return false; }
bool I_Db::DeleteRecordRow(CDataCell*, const std::vector<RecordRow>&, I_InfoWnd*, double, double) { return false; }
bool I_Db::ReadRecordParts(CDataCell*, const RecordRow&, const QString&) { return false; }

OnlineUnitList* I_Db::GetOnlineUnits()
{
    // The list is stored in the member before Load runs, so a call to this method during loading
    // gets the same list instead of creating a second one. As the member is then set, a failed
    // load is not repeated by later calls.
    if (!OnlineUnits) {
        // The list is kept even when loading failed: the units read stay usable.
        OnlineUnits.Reset(new OnlineUnitList(this), [](OnlineUnitList* list) {
            // The deleter travels with the pointer, so DeleteAll runs before the list is destroyed
            // whenever OnlineUnits is freed.
            list->DeleteAll();
            delete list;
        });
        OnlineUnits->Load();
    }
    return OnlineUnits.Get();
}

// The vector is emptied first, so units from an earlier call do not stay in it when there is no
// list.
void I_Db::CopyOnlineUnits(std::vector<IOnlineUnit*>& units)
{
    units.clear();
    if (OnlineUnitList* list = GetOnlineUnits())
        list->GetUnits(units);
}

bool I_Db::GetOnlineUnitName(const QString& guid, QString& name)
{
    OnlineUnitList* list = GetOnlineUnits();
    return list && list->GetNameByGuid(guid, name);
}

bool I_Db::ReadOnlineUnits(std::vector<std::pair<int, QString>>&) { return false; }
bool I_Db::SaveOnlineUnit(int&, const QString&) { return false; }
bool I_Db::DeleteOnlineUnit(int) { return false; }

bool I_Db::CountBinRecords(int, int, int&) { return false; }

// This and the next three forwarders pass their arguments on unchanged through a virtual call. A
// back end that implements SaveBinRecord, ListBinRecords, ReadBinRecordData and DeleteBinRecord
// therefore serves callers of both sets; without them the failing defaults below answer.
bool I_Db::SaveBinRecordFwd(int cellId, int type, BinRecord& record)
{
    return SaveBinRecord(cellId, type, record);
}

bool I_Db::ListBinRecordsFwd(int cellId, int type, BinRecord*& records, int& count)
{
    return ListBinRecords(cellId, type, records, count);
}

bool I_Db::ReadBinRecordDataFwd(int recordId, unsigned char*& data, int& length)
{
    return ReadBinRecordData(recordId, data, length);
}

bool I_Db::DeleteBinRecordFwd(int recordId) { return DeleteBinRecord(recordId); }

bool I_Db::SaveBinRecord(int, int, BinRecord&) { return false; }
bool I_Db::ReadBinRecordData(int, unsigned char*&, int&) { return false; }
bool I_Db::DeleteBinRecord(int) { return false; }
bool I_Db::ListBinRecords(int, int, BinRecord*&, int&) { return false; }
