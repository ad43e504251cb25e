#pragma once

#include "db/interface/BearingRec.h"
#include "db/interface/CellStateRec.h"
#include "db/interface/OwnedPtr.h"
#include "db/interface/SensorRec.h"
#include "db/interface/SeverityRec.h"
#include "db/interface/SubTypeRec.h"
#include "db/interface/XmlDbInfoParams.h"
#include "model/common/TimeValue.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class IDbError;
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
class IOnlineUnit;
class Labels;
class tImage;
struct TreeSensorSet;

struct BinRecord;
struct CellBandRec;
struct CellItemRec;
struct DbColumnDef;
struct DynRecordEntry;
struct DynRecordHeader;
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

    // Old limit tables.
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
    virtual bool DeleteCellRows(CDataCell* cell);
    virtual bool SaveTreeItem(CBranch* branch);
    virtual bool RereadTreeItem(CBranch* branch);
    virtual bool GetTreeItemModified(I_DB_TreeItem* item, DbTimestamp& modified);
    virtual bool DeleteTreeItem(CBranch* branch, I_InfoWnd* progress, double from, double to);
    virtual bool SaveCellRow(CDataCell* cell);
    virtual bool SaveGraphView(CDataCell* cell);
    // SaveCellRow.
    virtual bool SaveCell(CDataCell* cell);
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
};
