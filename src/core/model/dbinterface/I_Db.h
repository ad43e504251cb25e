#pragma once

#include "model/dbinterface/BearingRec.h"
#include "model/dbinterface/CellStateRec.h"
#include "model/dbinterface/OwnedPtr.h"
#include "model/dbinterface/SensorRec.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/SubTypeRec.h"
#include "model/dbinterface/XmlDbInfoParams.h"
#include "common/TimeValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class IDbError;
class CDbTransaction;
class I_InfoWnd;
class QImage;
class QWidget;

// Plant model and the subsystems above it; used here only through pointers.
class CBranch;
class CDataCell;
class I_DB_TreeItem;
class CRoute;
class Protocol;
class OnlineUnitList;
struct ModifiedStamps;
class IOnlineUnit;
class Labels;
class tImage;
struct TreeSensorSet;

struct BinRecord;
struct CellBandRec;
struct CellItemRec;
struct DynRecordBounds;
struct DbColumnDef;
class IDbTransactionControl;
struct DynRecordEntry;
struct DynRecordHeader;
struct OrderItem;
struct PairItem;
struct ValueItem;
struct GraphMarkRec;
struct LimitGroupRec;
struct LimitLevelRec;
struct NoteRec;
struct RecordRow;
struct RouteRow;
struct StatBlockInfo;
struct TreeItemRec;
struct TreeMarkRec;

// The database interface: every read and write of a plant database goes through
// one I_Db per registered database, made by a back end and owned by the registry.
// Each virtual operation has a harmless default (false, 0 or null) so that a back
// end implements only what it supports; callers treat false, 0 and null as failure.
//
// One thread uses an object at a time (the user-interface thread of the desktop
// program, the worker of the collection service); nothing here is locked.
//
// Conventions of the arguments:
// - Arrays of records that a reader returns (TreeItemRec, CellItemRec,
//   StatBlockInfo, DynRecordEntry, RecordRow, RouteRow, BinRecord) are allocated
//   with new[] by the back end; the caller frees them with delete[].
// - Byte blocks that a reader returns (record data, static blocks, binary data) are
//   allocated with malloc; the caller frees them with free (CMemRelease).
// - Progress windows may be null and are not owned; from and to are the percent
//   range of the bar that the operation fills.
// - Times as FILETIME and DbTimestamp are local wall-clock times.
class I_Db
{
public:
    I_Db(const QString& name, IDbError* errorSink);
    I_Db(const I_Db&) = delete;
    I_Db& operator=(const I_Db&) = delete;

    QString GetName() const { return Name; }
    // Deletes the tree, the route objects and the page templates; the caches stay.
    void FreeTree();

    virtual bool DeleteDatabase(QWidget* parent);
    // Prototype operations: a new database object, or null.
    virtual I_Db* CreateNewDatabase(QWidget* parent);
    virtual I_Db* OpenFileAsNew(const QString& name, const QString& filePath);
    virtual I_Db* AddExistingViaDialog();

    // Runs after the back end's destructor. Frees the online-unit list, the info
    // record and the containers; a tree, routes or templates that FreeTree did not
    // free are deleted here too.
    virtual ~I_Db();

    // The "Type" value in db.ini.
    virtual QString GetTypeName() const = 0;
    virtual QString GetDisplayName() const;
    // Where the database lives (file path or server).
    virtual QString GetConnectionText() const = 0;
    virtual bool Exists();
    // Prototype factory of a new object of the same back end.
    virtual I_Db* CreateInstance(const QString& name, IDbError* errorSink);
    virtual bool IsFileBased();
    virtual bool Compress(I_InfoWnd* progress);
    virtual bool GetFileSize(quint64& bytes);
    virtual bool GetFileSizeMB(double& mebibytes);
    virtual bool GetReleasableMB(double& mebibytes);
    virtual int GetNewCommandId();

    // Tbl_OnlineStatus; intervals in seconds.
    virtual bool ReadOnlineStatus(int& viewOnly, int& statInterval, int& dynInterval);
    virtual bool WriteOnlineStatus(int viewOnly, int statInterval, int dynInterval);
    // A database without online units is never view-only; with units the stored
    // flag is read at most every 10 s, and a status that cannot be read counts as
    // view-only.
    virtual bool IsViewOnly();
    virtual bool SetViewOnly(int viewOnly);
    // Intervals below 1 read as 60 (static) and 3600 (dynamic).
    virtual bool GetIntervals(int& statInterval, int& dynInterval);
    virtual bool SetIntervals(int statInterval, int dynInterval);

    // flag: set when the tables are checked on opening; the SQLite back end ignores it.
    virtual bool CreateOrUpgradeTable(const QString& table, const DbColumnDef* columns, int count, bool flag);
    // A back end without indexes keeps this: true, nothing created.
    virtual bool CreateIndex(const QString& table, const DbColumnDef* columns, int count);
    // The tables of a cell's static value blocks and dynamic records: the shared
    // ones when Route_Format is 1, else the cell's own by its ID. A back end
    // that names its tables in a schema qualifies these names.
    virtual QString GetStatTableName(CDataCell* cell);
    virtual QString GetDynTableName(CDataCell* cell);

    // Tbl_Info.
    virtual bool ReadVersion(int& version, int& pvxVersion, int& routeFormat);
    virtual bool WriteVersion(int version, int pvxVersion);
    virtual bool ReadOnlineLock(QString& lock);
    virtual bool WriteOnlineLock(const QString& lock);
    virtual bool ReadXmlInfo(QString& text);
    virtual bool WriteXmlInfo(const QString& text);

    virtual bool Close();
    virtual bool Open(int& resultCode, bool flag, I_InfoWnd* progress);
    // Open with a result code of its own, which is dropped.
    virtual bool EnsureOpen(bool flag, I_InfoWnd* progress);
    virtual bool IsOpen();
    virtual bool BeginTransaction();
    virtual bool CommitTransaction();
    virtual bool IsInTransaction();
    // Its rollback and failure mark, when it offers them (every transaction
    // scope asks; the cast across the bases is slow).
    virtual IDbTransactionControl* TransactionControl();
    // The database's section of db.ini.
    virtual bool SaveSettings();
    virtual bool LoadSettings();

    // Notes and marks; a null id pointer means every row of the item.
    virtual bool ReadCellNotes(CDataCell* cell, std::vector<NoteRec>& notes);
    virtual bool ReadTreeNotes(I_DB_TreeItem* item, std::vector<NoteRec>& notes);
    virtual bool DeleteCellNotes(CDataCell* cell, const int* noteId);
    virtual bool DeleteTreeNotes(I_DB_TreeItem* item, const int* noteId);
    virtual bool SaveCellNote(CDataCell* cell, int noteId, const DbTimestamp& time, const QString& text);
    virtual bool SaveTreeNote(I_DB_TreeItem* item, int noteId, const DbTimestamp& time,
                              const DbTimestamp& confirmTime, const QString& text, int type, bool confirm);
    virtual bool ReadGraphMarks(CDataCell* cell, int dataId, std::vector<GraphMarkRec>& marks);
    virtual bool ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks);
    virtual bool DeleteTreeMarks(I_DB_TreeItem* item, const int* markId);
    // Reads the item's marks and deletes them one by one; true only when every
    // deletion succeeded (also when there were none); false for a null item.
    virtual bool DeleteAllTreeMarks(I_DB_TreeItem* item);
    virtual bool SaveTreeMark(I_DB_TreeItem* item, const TreeMarkRec& mark);

    virtual bool GetCellModified(CDataCell* cell, SYSTEMTIME& modified);
    virtual bool SetCellModified(CDataCell* cell, const SYSTEMTIME& modified);

    // Dynamic records. form: 0 raw items, 1 packed-float part list.
    virtual bool ReadDynRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                               unsigned char*& data, int& dataLength, int& form);
    virtual bool SaveDynRecord(CDataCell* cell, int& recordId, const FILETIME& time,
                               const DynRecordHeader& header, const unsigned char* blob, int blobLength, int form);
    // A stored record of the dynamic cell has exactly this time (to the
    // millisecond); searched in the cell's headers, loaded through the cell.
    virtual bool HasDynRecordAtTime(CDataCell* cell, const FILETIME& time);
    // time may be null: the stored time stays.
    virtual bool UpdateDynRecordParams(CDataCell* cell, int recordId, const DynRecordHeader& header,
                                       const FILETIME* time);
    virtual bool CountDynRecords(CDataCell* cell, int& count);
    virtual bool DeleteDynRecordsByIds(CDataCell* cell, const int* recordIds, int count, I_InfoWnd* progress,
                                       double from, double to);

    // Static value blocks.
    virtual bool ListStatBlocks(CDataCell* cell, StatBlockInfo*& blocks, int& count);
    virtual bool ReadStatBlock(CDataCell* cell, StatBlockInfo& block, unsigned char*& data);
    // Every block of the cell in id order with its stored bytes (malloc, one per
    // block, the caller frees them), as ListStatBlocks and ReadStatBlock give
    // them, for reading the values: TimeFrom and TimeTo may be left unread
    // (zero). False, with nothing handed over, when a block cannot be read. The
    // base lists and then reads block by block.
    virtual bool ReadAllStatBlocks(CDataCell* cell, std::vector<StatBlockInfo>& blocks,
                                   std::vector<unsigned char*>& data);
    virtual bool StoreStatBlock(CDataCell* cell, const StatBlockInfo& block, const unsigned char* data);
    virtual bool DeleteStatBlock(CDataCell* cell, const StatBlockInfo& block);
    virtual bool GetStatTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last);
    virtual bool GetDynTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last);
    // Sum of the value counts of the cell's blocks.
    virtual bool CountStatValues(CDataCell* cell, int& count);
    virtual bool ListDynRecords(CDataCell* cell, DynRecordEntry*& entries, int& count, I_InfoWnd* progress,
                                double from, double to);
    virtual bool ResetDynSeverities(CDataCell* cell);

    // Sub types, routes.
    virtual bool ReadSubTypes();
    virtual bool DeleteSubTypeRow(int id);
    virtual bool SaveSubTypeRow(int& id, const QString& name, MeasConditionsBlock data);
    virtual bool ReadRoutes(RouteRow*& rows, unsigned& count);
    virtual bool DeleteRouteRow(CRoute* route);
    virtual bool SaveRouteRow(RouteRow& row);

    // Cell states, old cell bands, severities.
    virtual bool ReadCellStates();
    virtual bool ReadCellState(int id);
    virtual bool SaveCellState(I_DB_TreeItem* cell, int& id, const QString& name, double valMin, double valMax);
    virtual bool DeleteCellState(int id);
    virtual bool DeleteCellStates(I_DB_TreeItem* cell);
    virtual bool ReadCellBands(int itemId, int isBranch, std::vector<CellBandRec>& bands);
    virtual bool DeleteCellBands(I_DB_TreeItem* item);
    virtual bool ReadSeverities();
    virtual bool SaveSeverities(std::vector<SeverityRec>& severities);
    virtual bool DeleteSeverityRow(int id);

    // Page templates.
    virtual bool ReadTabTemplates();
    virtual bool SaveTabTemplateRow(Protocol* tabTemplate);
    virtual bool DeleteTabTemplateRow(Protocol* tabTemplate);

    // Images; pictures are new QImages that the caller owns.
    virtual bool DeleteImage(int id);
    virtual bool DeleteImagesOfType(int type);
    virtual bool SaveImage(tImage& image);
    virtual bool ReadImageData(int id, QImage*& picture);
    virtual bool ReadImage(int id, tImage& image);
    virtual bool ReadImages(std::vector<tImage*>& images);
    virtual bool ReadImagesOfType(std::vector<tImage*>& images, int type);
    // picture must be null on entry.
    virtual bool ReadFirstImageOfType(int type, QImage*& picture);
    virtual bool FindImageIdOfSubType(int type, int subType, int& id);
    virtual bool FindImageByNameAndSize(const tImage& image, int& id);
    virtual bool FindImageIdByName(const QString& name, int& id);
    virtual bool RetypeAllImages();

    // Old limit tables. ReadLimitGroups: a cell id below 1 reads every group,
    // another the cell's groups of all kinds; a failed read empties the vector.
    bool ReadLimitGroups(int cellId, std::vector<LimitGroupRec>& groups);
    virtual bool ReadCellLimitGroups(int cellId, int kind, std::vector<LimitGroupRec>& groups);
    virtual bool ReadAllLimitGroups(std::vector<LimitGroupRec>& groups);
    virtual bool SaveLimitGroup(LimitGroupRec& group);
    virtual bool DeleteAllLimitGroups();
    virtual bool DeleteLimitGroup(int id);
    virtual bool DeleteCellLimitGroups(I_DB_TreeItem* cell);
    virtual bool SaveLimitLevel(LimitLevelRec& level, int groupId);
    virtual bool ReadLimitLevelsWithSeverity(int groupId, std::vector<LimitLevelRec>& levels);
    virtual bool ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels);
    virtual bool DeleteAllLimitLevels();
    virtual bool DeleteLimitLevel(int id);

    // Sensor and bearing catalogues, placements and bearings of branches.
    virtual bool ReadSensors();
    virtual bool SaveSensorRow(SensorRec& sensor);
    virtual bool DeleteSensorRow(int id);
    virtual bool ReadBearings();
    virtual bool SaveBearing(BearingRec& bearing);
    virtual bool DeleteBearing(const int* id);
    virtual bool ReadTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings);
    virtual bool SaveTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings);
    virtual bool DeleteTreeBearing(CBranch* branch, const int* id);
    virtual bool ReadTreeSensors(CBranch* branch, TreeSensorSet& sensors);
    virtual bool SaveTreeSensors(CBranch* branch, TreeSensorSet& sensors);

    // Tree and cell rows.
    virtual bool ReadBranches(TreeItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to);
    virtual bool ReadCells(CellItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to);
    // Every cell row handed to onRow in turn, in no particular order; false from
    // onRow ends the read with false. The default reads them all with ReadCells;
    // a back end that can hold one row at a time instead overrides it.
    virtual bool ReadCellsEach(const std::function<bool(const CellItemRec&)>& onRow, I_InfoWnd* progress,
                               double from, double to);
    virtual bool DeleteCellRows(CDataCell* cell);
    virtual bool SaveTreeItem(CBranch* branch);
    virtual bool RereadTreeItem(CBranch* branch);
    virtual bool GetTreeItemModified(I_DB_TreeItem* item, DbTimestamp& modified);
    // Every row's Modified of Tbl_Tree and Tbl_Cell, one statement per table.
    // False (stamps emptied) when the back end has no such read or it failed;
    // callers then ask item by item.
    virtual bool ReadModifiedStamps(ModifiedStamps& stamps);
    virtual bool DeleteTreeItem(CBranch* branch, I_InfoWnd* progress, double from, double to);
    virtual bool SaveCellRow(CDataCell* cell);
    virtual bool SaveGraphView(CDataCell* cell);
    // SaveCellRow.
    virtual bool SaveCell(CDataCell* cell);
    // What storing values changes in a cell's row: its has-data flag and last
    // measurement (and its modification time). The rest of the row stays as
    // stored, so that an edit another program made meanwhile is kept. This
    // default saves the whole row.
    virtual bool SaveCellDataState(CDataCell* cell);
    virtual bool DeleteCell(CDataCell* cell);
    virtual bool ReadCell(CDataCell* cell);
    virtual bool SaveDynRecordLabels(CDataCell* cell, int recordId, const Labels& labels);
    virtual bool ReadDynRecordLabels(CDataCell* cell, int recordId, Labels& labels);
    virtual bool DynRecordExists(CDataCell* cell, int recordId);
    // Route format that new databases of the back end get (1: shared tables).
    virtual int GetNewDbRouteFormat();
    virtual void ConvertToRouteFormat();
    virtual void ClearStatDcValues();

    // Stored records. condition is an SQL expression made by the code, e.g. "ID=12".
    virtual bool ReadBlobToFile(const QString& table, const QString& column, const QString& condition,
                                const QString& filePath);
    virtual bool WriteBlobFromFile(const QString& table, const QString& column, const QString& condition,
                                   const QString& filePath);
    virtual bool ListRecordRows(CDataCell* cell, RecordRow*& rows, int& count);
    virtual bool StoreRecord(CDataCell* cell, RecordRow& row, const QString& folder);
    virtual bool DeleteRecordRow(CDataCell* cell, const std::vector<RecordRow>& rows, I_InfoWnd* progress,
                                 double from, double to);
    virtual bool ReadRecordParts(CDataCell* cell, const RecordRow& row, const QString& folder);

    // Online units.
    virtual OnlineUnitList* GetOnlineUnits();
    virtual void CopyOnlineUnits(std::vector<IOnlineUnit*>& units);
    virtual bool GetOnlineUnitName(const QString& guid, QString& name);
    virtual bool ReadOnlineUnits(std::vector<std::pair<int, QString>>& units);
    virtual bool SaveOnlineUnit(int& id, const QString& params);
    virtual bool DeleteOnlineUnit(int id);

    // Binary records; the image cells call the forwarders.
    virtual bool CountBinRecords(int cellId, int type, int& count);
    virtual bool SaveBinRecordFwd(int cellId, int type, BinRecord& record);
    virtual bool ListBinRecordsFwd(int cellId, int type, BinRecord*& records, int& count);
    virtual bool ReadBinRecordDataFwd(int recordId, unsigned char*& data, int& length);
    virtual bool DeleteBinRecordFwd(int recordId);
    virtual bool SaveBinRecord(int cellId, int type, BinRecord& record);
    virtual bool ReadBinRecordData(int recordId, unsigned char*& data, int& length);
    virtual bool DeleteBinRecord(int recordId);
    virtual bool ListBinRecords(int cellId, int type, BinRecord*& records, int& count);

    // Static value blocks (I_DbStatValues.cpp): one body for every back end over
    // the block primitives above. A cell's values are kept sorted by time (to the
    // millisecond, one value per millisecond) in blocks of at most
    // kStatBlockValues, each a measurement blob with its checksum. Value arrays
    // are new[] (delete[]). Failures go to the error sink.
    static constexpr int kStatBlockValues = 10000;
    // Rewrites all stored values of a static cell; values are sorted and thinned
    // in place (count may shrink). Blocks whose checksum, first and last time and
    // count did not change are not rewritten; surplus old blocks are deleted. A
    // failure marks the open transaction failed, so nothing half-written stays.
    bool SaveStatValues(CDataCell* cell, struct StatValue* values, int& count, I_InfoWnd* progress,
                        double from, double to);
    // Adds values (sorted and thinned in place): values after the stored ones
    // gather in a small block behind the newest one (the cell's tail), merged
    // into it in one rewrite once they are many; others are merged with the
    // newest blocks at once. Blocks are added after it as they fill. Opens no
    // transaction of its own.
    bool AppendStatValues(CDataCell* cell, StatValue* values, int& count);
    // Merges the cell's tail into its newest block now (nothing to do: true);
    // the blocks are then those of one append after the other.
    bool MergeStatTail(CDataCell* cell);
    // values: null when the cell has none.
    bool ReadAllStatValues(CDataCell* cell, StatValue*& values, int& count, I_InfoWnd* progress, double from,
                           double to);
    // kind 1..4: the last n days, weeks, months of 30 days, years of 365 days
    // before the newest block's end; kind 5: the last n values.
    bool ReadStatValuesForPeriod(CDataCell* cell, StatValue*& values, int& count, int kind, int n);
    // The block row re-read into block and its value bytes unpacked (malloc, at
    // least Count x 64 bytes). A row whose count or lengths do not fit its data
    // is refused. A checksum that does not match is reported once per block and
    // database object, and the values are read all the same.
    bool ReadStatBlockValues(CDataCell* cell, StatBlockInfo& block, unsigned char*& values);
    // The checks and unpacking of ReadStatBlockValues for a row already read;
    // takes over stored (freed here).
    bool UnpackStatBlockValues(CDataCell* cell, const StatBlockInfo& block, unsigned char* stored,
                               unsigned char*& values);
    // Zeroes DcA, DcB and Flags of every stored value of every static cell of the
    // loaded tree.
    void ClearStatDcValuesOfTree();
    // Sorts by time value only when the array is out of order.
    static void SortStatValues(StatValue* values, int count);
    // Sorts, then keeps the first value of each millisecond; always true.
    static bool SortAndThinStatValues(StatValue* values, int& count);

    // Per-database settings (I_DbIni.cpp): keys of the database's own section of
    // db.ini in the data folder, the section named exactly like the database. The
    // back ends keep their connection settings there, a secret only in encrypted
    // form. Writes return the profile layer's result.
    bool WriteIniString(const QString& key, const QString& value);
    // The value, or def when the key is missing; up to 4095 characters, so that a
    // long file path comes back whole.
    void ReadIniString(const QString& key, const QString& def, QString& value);
    // Writes "true" or "false".
    bool WriteIniBool(const QString& key, bool value);
    // True exactly when the text is "true" (letter case counts); a missing key
    // reads as the text of def.
    void ReadIniBool(const QString& key, bool def, bool& value);
    // Removes every key of the section; the empty section line stays.
    bool DeleteIniSection();

    // Dynamic records (I_DbDynRecords.cpp): the writers and readers of each kind,
    // one body for every back end over the primitives above. The item count is
    // the header's DataLength. Record ids are in/out: below 1 stores a new record
    // and hands its id back. The writers set the header's bounds in place and
    // pack the items while DynCompress is on. Item arrays are new[] blocks, the
    // payload of ReadDynRecordData a malloc block. A record whose header claims
    // more items than its data holds is refused with an error text.
    bool StoreDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& header,
                        const unsigned char* payload, int payloadLength, int form, const FILETIME& time);
    // The same with the payload's blob made already (PackBlob of it), so that a
    // caller may make it on another thread.
    bool StoreDynRecordBlob(CDataCell* cell, int& recordId, const DynRecordHeader& header,
                            const std::vector<std::uint8_t>& blob, int form, const FILETIME& time);
    // The bounds SaveTimeRecord and SaveSpectrumRecord set in the header, for a
    // caller that stores the packed items itself through StoreDynRecordBlob.
    static void SetTimeRecordBounds(DynRecordHeader& header, const ValueItem* samples, int count);
    static void SetSpectrumRecordBounds(DynRecordHeader& header, const ValueItem* lines, int count);
    // The same in two steps: the extremes of the items, found where the items
    // are packed, and later the header's bounds from them.
    static DynRecordBounds TimeRecordBounds(const ValueItem* samples, int count);
    static DynRecordBounds SpectrumRecordBounds(const ValueItem* lines, int count);
    static void SetTimeRecordBounds(DynRecordHeader& header, const DynRecordBounds& bounds);
    static void SetSpectrumRecordBounds(DynRecordHeader& header, const DynRecordBounds& bounds);
    bool SaveSpectrumRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                            const ValueItem* lines);
    // Lines with phase (amplitude, degrees).
    bool SaveSpectrumRecordEx(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                              const PairItem* lines);
    bool SaveTimeRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                        const ValueItem* samples);
    bool SaveOrbitRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                         const PairItem* points);
    bool SaveKRYLRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                        const PairItem* items);
    // Always stored raw (form 0).
    bool SaveOrderRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                         const OrderItem* items);
    // The unpacked payload; form 0 raw items, 1 packed part list.
    bool ReadDynRecordData(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                           unsigned char*& payload, int& payloadLength, int& form);
    // Amplitudes and status bytes; a stored phase is dropped.
    bool ReadSpectrumRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                            ValueItem*& lines);
    // Lines stored without phase come back with phase 0.0.
    bool ReadSpectrumRecordEx(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                              PairItem*& lines);
    // Fail unless the stored Type is 0. ReadOrbitRecord reads orbits and KRYL records.
    bool ReadTimeRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                        ValueItem*& samples);
    bool ReadOrbitRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                         PairItem*& items);
    // Stored values, records, recordings or images of a cell of any kind.
    bool GetRecordCount(CDataCell* cell, int& count);
    // ids {-1} with count 1 deletes every record of the cell; then updates the
    // has-data bit, drops the cell's header cache and saves the cell.
    bool DeleteDynRecords(CDataCell* cell, const int* recordIds, int count, I_InfoWnd* progress, double from,
                          double to);

    // Severity and cell-state caches, tree notes (I_DbSeverities.cpp): one body
    // for every back end over the operations above. Lookups search the severity
    // cache linearly in its order, first match wins; an empty cache counts as not
    // loaded. An id that is not found leaves the output untouched.
    // No reload: an empty cache gives false.
    bool GetSeverityColor(int id, int& color);
    bool GetSeverityName(int id, QString& name);
    // An empty cache is read again first (ReadSeverities).
    bool GetSeverityLevel(int id, int& severity);
    bool GetSeverity(int id, SeverityRec& severity);
    // Reloads an empty cache (its result ignored) and copies the cache out.
    std::vector<SeverityRec>& GetSeverities(std::vector<SeverityRec>& severities);
    // Deletes the row and drops the id from the cache; false for an id below 0.
    // Items, records and limit levels that name the id keep it.
    bool DeleteSeverity(int id);
    // Copies of the cached states of the cell in cache order; an empty cache is
    // read again first (its result ignored).
    std::vector<CellStateRec> GetCellStates(I_DB_TreeItem* cell);
    // The four severities of a new database (Ok, Warning, Alert, Danger) as new
    // rows in one SaveSeverities; when that succeeds the cache is read again.
    // The result of the save.
    bool CreateDefaultSeverities();
    // Writes the edited notes of a tree item over its stored notes, paired by
    // position: an equal note (times to the millisecond, text, type, confirm) is
    // left, a changed one rewritten under the stored note's ID, extra ones added,
    // stored notes beyond the list deleted. The first failed write ends it with
    // false.
    bool SaveTreeNotes(I_DB_TreeItem* item, const std::vector<NoteRec>& notes);

    // Sensor cache and image look-ups (I_DbCatalogues.cpp): one body for every
    // back end over the catalogue and image operations above. The sensor cache
    // is SensorCache, kept in step with Tbl_Sensors by these helpers.
    // The first cached sensor with that ID, or null; valid until the cache changes.
    SensorRec* FindSensor(int id);
    // ID below 1: the row is inserted and the sensor (with its new ID) cached.
    // Otherwise the row is updated and, once that succeeded, the cached record
    // of that ID (if any) takes the new values.
    bool SaveSensor(SensorRec& sensor);
    // Deletes the row, then drops the cached record; false for a null id or one below 1.
    bool DeleteSensor(const int* id);
    // FindImageIdByName.
    bool FindImageId(const QString& name, int& id);
    // The picture of the image of that name with the smallest ID, as ReadImageData.
    bool LoadImageByName(const QString& name, QImage*& picture);

    // Online flag, lock and collector names (I_DbOnline.cpp): one body for every
    // back end over the Tbl_Info and Tbl_OnlineStatus operations above.
    // "IsOnlineDb" of the info record, read from Tbl_Info on first use; 0 when it
    // cannot be read (and read again on the next call).
    int IsOnlineDb();
    // Sets "IsOnlineDb" and writes the record. A record not read yet is read from
    // Tbl_Info first, so its other members keep their stored values. The write's result.
    bool SetOnlineDb(int value);
    bool SetDebugDbFlag();
    // The computer's name while a collection service works on the database; empty otherwise.
    bool SetOnlineLock(const QString& lock);
    // True when the lock cannot be read or is not empty.
    bool IsOnlineLocked();
    // "VelkoJX_" + name and "\\.\pipe\" + name; the platform layer maps the pipe
    // name to its local socket.
    void GetCollectorServiceName(QString& name) const;
    void GetCollectorPipeName(QString& name) const;

    // Sub-type cache, route list and page templates (I_DbSubTypes.cpp): one body
    // for every back end over the row operations above. The caches change only
    // after a successful write.
    // id -1 stores a new template and caches it; any other id must be cached and
    // is rewritten; 0 and other ids below -1 fail without writing.
    bool SaveSubType(int& id, const QString& name, const MeasConditionsBlock& data);
    // False without writing when the id is not cached.
    bool DeleteSubType(int id);
    // First cached match or null; valid until the cache changes. Names compare exactly.
    SubTypeRec* FindSubType(int id);
    SubTypeRec* FindSubTypeByName(const QString& name);
    // A new route (ID -1) joins the route list once stored; the list owns it then.
    bool SaveRoute(CRoute* route);
    // True at once for a route never stored; false for one not in the list. The
    // route is destroyed and the others renumbered once its row is deleted.
    bool DeleteRoute(CRoute* route);
    bool RouteNameExists(const QString& name) const;
    void FreeTabTemplates();
    // A new template (ID below 1) joins the template list once stored.
    bool SaveTabTemplate(Protocol* tabTemplate);
    // After its row is deleted the template is destroyed, in the list or not.
    bool DeleteTabTemplate(Protocol* tabTemplate);

    // Recordings of record cells (I_DbRecords.cpp): one body for every back end
    // over the record operations above, keeping bit 0 of the cell's DbFlags (has
    // data) in step.
    // The vector is emptied, then filled with the cell's rows.
    bool ReadRecordList(CDataCell* cell, std::vector<RecordRow>& rows);
    // StoreRecord; on success a clear has-data bit is set and the cell saved.
    // The result is that of the store.
    bool SaveRecord(CDataCell* cell, RecordRow& row, const QString& folder);
    // DeleteRecordRow; when no row is left the has-data bit is cleared and the
    // cell saved. False when the rows left cannot be read (the bit stays).
    bool DeleteRecords(CDataCell* cell, const std::vector<RecordRow>& rows, I_InfoWnd* progress, double from,
                       double to);
    // folder + "/" + name, only when name is one plain name component: not
    // empty, no '/' or '\\', not "." or "..", no ':' (drive prefix). Names that
    // come from stored text are joined through here.
    static bool JoinPlainFileName(const QString& folder, const QString& name, QString& path);

    // Creating, opening, checking and upgrading databases (db/DbOpen.cpp, in the
    // library db: these bodies use the tree loader and the model, so nothing in
    // the database interface or the model may call them). Questions and messages reach the
    // user through IDbOpenPrompts (db/DbOpen.h).
    // Run by Open of every back end after connecting: tables, version, backup and
    // upgrade of an older file, tree and catalogues. resultCode is set on failure
    // (0 backup, 3 tree loaded, 4 tables, 5 newer format, 6 tree, 7 catalogues,
    // 8 upgrade declined, 9 locked by a collection) and also to 6 with true for
    // a database without branch rows (no tree then); otherwise left as it was.
    bool CheckAndUpgradeTables(int& resultCode, I_InfoWnd* progress);
    bool CreateTables();
    // True when the format version (read unless it is 10 already) is at most 10.
    bool ReadVersionInfo();
    bool WriteCurrentVersion();
    // Rebuilds the route list from the stored rows; false only when they cannot be read.
    bool LoadRoutes();
    // Root branch named like the database with its six sensor placements, the 15
    // default sub types, the severities and the icons of the program's "icons"
    // folder. False when the root could not be saved (nothing else written).
    bool CreateDefaultContent();
    bool CreateDefaultSubType(int preset);
    bool CreateDefaultIcons();
    // On a back end's prototype; the database returned is registered and closed,
    // null after a failure (the object is then deleted).
    I_Db* SetUpNewDatabase(I_Db* db);
    I_Db* AddDatabaseViaDialog();
    I_Db* OpenDatabaseFile(const QString& name, const QString& filePath);
    // "major.minor.build" of PVX_Version; empty when it is 0 or below.
    void GetWriterVersionText(QString& text) const;

    // State shared by all back ends; the storage code of every back end and the
    // importers (store flag) work on it directly.
    IDbError* ErrorSink = nullptr; // not owned
    QString Name;                  // key in the registry and db.ini section
    int32_t ViewOnly = 0;          // Tbl_OnlineStatus flag as last read
    TimeValue StatusReadTime = 0;  // when ViewOnly was last read
    int32_t NewDbOnline = 0;       // online choice of a server back end's new-database dialog
    int32_t Version = -1;          // format version of Tbl_Info; -1 unknown
    int32_t PVX_Version = 0;       // major * 10000 + minor * 100 + build
    int32_t Route_Format = 0;      // 1: all cells in the shared tables
    std::unique_ptr<XmlDbInfoParams> InfoRecord; // null until first needed
    // While set, a new dynamic record whose time the cell already holds is not
    // stored; the importers of instrument data set it for a transfer.
    bool StoreFlag = false;
    std::vector<SubTypeRec> SubTypes;
    std::vector<COwnedPtr<CRoute>> Routes;
    std::vector<CellStateRec> CellStates;
    CellStateRec CurrentCellState;
    std::vector<SeverityRec> Severities; // ascending Severity
    std::vector<COwnedPtr<Protocol>> TabTemplates;
    std::vector<SensorRec> SensorCache;
    std::vector<BearingRec> BearingCache;
    int32_t BearingCacheLoaded = 0;
    COwnedPtr<CBranch> TreeRoot;          // null while no tree is loaded
    COwnedPtr<OnlineUnitList> OnlineUnits; // null until first asked for

private:
    // The rest of SaveStatValues once the cell's blocks are listed (sorted values).
    // dataStateOnly: the cell's row gets only what the values change in it
    // (SaveCellDataState), else the whole row is saved.
    bool WriteStatBlocks(CDataCell* cell, const StatValue* values, int count, const StatBlockInfo* oldBlocks,
                         int oldCount, I_InfoWnd* progress, double from, double to, CDbTransaction& tr,
                         bool dataStateOnly);

    // {cell id, block id} of static blocks whose checksum mismatch was reported;
    // graph workers read blocks too, hence the lock.
    std::mutex m_crcReportLock;
    std::set<std::pair<int32_t, int32_t>> m_crcReported;
};
