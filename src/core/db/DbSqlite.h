#pragma once

#include "common/TimeValue.h"
#include "db/SqliteDb.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/SensorRec.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class IDbError;
class I_InfoWnd;
class QWidget;

// The two modal dialogs of the SQLite prototype. The user interface installs its
// windows (DB_SQLite::SetDialogs); tests answer them. Each returns the dialog's
// modal result, 1 when the user confirmed, and then the entered name and the path.
class ISqliteDbDialogs
{
public:
    virtual ~ISqliteDbDialogs() = default;
    // CNewDbSQLiteDlg: name of the new database and full path of its new file.
    // Coming in empty, the dialog proposes them; otherwise they are what a refused
    // attempt typed, shown again.
    virtual int RunNewDbSQLiteDlg(QString& name, QString& path) = 0;
    // AddDbSQLiteDlg: name under which an existing file is added, and its path.
    virtual int RunAddDbSQLiteDlg(QString& name, QString& path) = 0;
};

// Plant database in an SQLite file (".wqd"). Every statement runs through the
// connection base, which serialises the calls; one thread uses the object at a time.
// The registry keeps one object with an empty name as the back end's prototype.
class DB_SQLite : public I_Db, public CSqliteDb, public IDbTransactionControl
{
public:
    static constexpr int kNewCommandId = 32792;

    // The sink is not owned and may be null.
    DB_SQLite(const QString& name, IDbError* errorSink);
    ~DB_SQLite() override;

    // Process-wide; null (the default) answers every dialog with cancel. Not owned.
    static void SetDialogs(ISqliteDbDialogs* dialogs);

    bool DeleteDatabase(QWidget* parent) override;
    I_Db* CreateNewDatabase(QWidget* parent) override;
    I_Db* OpenFileAsNew(const QString& name, const QString& filePath) override;
    I_Db* AddExistingViaDialog() override;

    QString GetTypeName() const override;
    // The file path.
    QString GetConnectionText() const override;
    bool Exists() override;
    I_Db* CreateInstance(const QString& name, IDbError* errorSink) override;
    bool IsFileBased() override;
    bool Compress(I_InfoWnd* progress) override;
    bool GetFileSize(quint64& bytes) override;
    bool GetFileSizeMB(double& mebibytes) override;
    // Free pages times page size, in MiB: what VACUUM would give back.
    bool GetReleasableMB(double& mebibytes) override;
    int GetNewCommandId() override;

    bool CreateOrUpgradeTable(const QString& table, const DbColumnDef* columns, int count, bool flag) override;
    bool CreateIndex(const QString& table, const DbColumnDef* columns, int count) override;

    // Tbl_Info; the row read and written is the one with the largest ID. Each
    // write runs in one write transaction; a failed commit gives false.
    bool ReadVersion(int& version, int& pvxVersion, int& routeFormat) override;
    bool WriteVersion(int version, int pvxVersion) override;
    bool ReadOnlineLock(QString& lock) override;
    bool WriteOnlineLock(const QString& lock) override;
    bool ReadXmlInfo(QString& text) override;
    bool WriteXmlInfo(const QString& text) override;

    bool Close() override;
    // resultCode: 1 until the table check sets another code.
    bool Open(int& resultCode, bool flag, I_InfoWnd* progress) override;
    bool IsOpen() override;
    // "BEGIN IMMEDIATE;" (the write lock is taken before the first read). A
    // begin that fails on an open file leaves a transaction in which every write
    // fails, ended by the commit (false) or the rollback.
    bool BeginTransaction() override;
    // False when the commit failed or the transaction was taken back; it is
    // rolled back then.
    bool CommitTransaction() override;
    IDbTransactionControl* TransactionControl() override { return this; }
    bool IsInTransaction() override;
    // For the transaction scope: a scope that saw a failed write ends its
    // transaction with "ROLLBACK;" instead of committing half of the change.
    bool RollbackTransaction() override;
    void SetTransactionFailed(bool failed) override;
    bool IsTransactionFailed() const override;
    bool SaveSettings() override;
    bool LoadSettings() override;

    // Tree and cell storage (DbSqliteTree.cpp)
    bool ReadBranches(TreeItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to) override;
    bool ReadCells(CellItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to) override;
    // In the table's own order: sorting whole rows would hold every row with its
    // texts at once, in the library's sorter and in the row array.
    bool ReadCellsEach(const std::function<bool(const CellItemRec&)>& onRow, I_InfoWnd* progress, double from,
                       double to) override;
    bool ReadCell(CDataCell* cell) override;
    bool RereadTreeItem(CBranch* branch) override;
    bool GetTreeItemModified(I_DB_TreeItem* item, DbTimestamp& modified) override;
    bool ReadModifiedStamps(ModifiedStamps& stamps) override;
    bool GetCellModified(CDataCell* cell, SYSTEMTIME& modified) override;
    bool SetCellModified(CDataCell* cell, const SYSTEMTIME& modified) override;
    bool SaveTreeItem(CBranch* branch) override;
    bool SaveCellRow(CDataCell* cell) override;
    bool SaveCellDataState(CDataCell* cell) override;
    bool SaveGraphView(CDataCell* cell) override;
    // The root is never deleted. On success the branch is unlinked and destroyed.
    bool DeleteTreeItem(CBranch* branch, I_InfoWnd* progress, double from, double to) override;
    // On success the cell is unlinked from its parent but not destroyed.
    bool DeleteCellRows(CDataCell* cell) override;
    // DeleteCellRows, then destroys the cell.
    bool DeleteCell(CDataCell* cell) override;
    bool SaveDynRecordLabels(CDataCell* cell, int recordId, const Labels& labels) override;
    bool ReadDynRecordLabels(CDataCell* cell, int recordId, Labels& labels) override;
    bool DynRecordExists(CDataCell* cell, int recordId) override;
    int GetNewDbRouteFormat() override;

    // Dynamic records (DbSqliteDyn.cpp). The six REAL columns Min1 ... DC_B hold
    // 8-byte images of the header; an image that a REAL cannot carry bit for bit
    // (a NaN, negative zero) is stored as an 8-byte BLOB in the same column.
    bool ReadDynRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                       unsigned char*& data, int& dataLength, int& form) override;
    bool SaveDynRecord(CDataCell* cell, int& recordId, const FILETIME& time, const DynRecordHeader& header,
                       const unsigned char* blob, int blobLength, int form) override;
    bool UpdateDynRecordParams(CDataCell* cell, int recordId, const DynRecordHeader& header,
                               const FILETIME* time) override;
    bool CountDynRecords(CDataCell* cell, int& count) override;
    // False when a delete failed: the deletes are then rolled back.
    bool DeleteDynRecordsByIds(CDataCell* cell, const int* recordIds, int count, I_InfoWnd* progress,
                               double from, double to) override;
    bool GetDynTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last) override;
    bool ListDynRecords(CDataCell* cell, DynRecordEntry*& entries, int& count, I_InfoWnd* progress, double from,
                        double to) override;
    bool ResetDynSeverities(CDataCell* cell) override;

    // Static value blocks (DbSqliteStat.cpp): rows of GetStatTableName, listed
    // in ascending ID. A row whose Size claims more bytes than its Data holds,
    // or more than kMaxStatBlockBytes, is refused.
    static constexpr int kMaxStatBlockBytes = 10000000;
    bool ListStatBlocks(CDataCell* cell, StatBlockInfo*& blocks, int& count) override;
    bool ReadStatBlock(CDataCell* cell, StatBlockInfo& block, unsigned char*& data) override;
    bool ReadAllStatBlocks(CDataCell* cell, std::vector<StatBlockInfo>& blocks,
                           std::vector<unsigned char*>& data) override;
    bool StoreStatBlock(CDataCell* cell, const StatBlockInfo& block, const unsigned char* data) override;
    bool DeleteStatBlock(CDataCell* cell, const StatBlockInfo& block) override;
    bool GetStatTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last) override;

    // Cell states, old cell bands, severities (DbSqliteAlarms.cpp). New row ids
    // are the connection's last insert row id. Saving never touches a cache.
    bool ReadCellStates() override;
    bool ReadCellState(int id) override;
    bool SaveCellState(I_DB_TreeItem* cell, int& id, const QString& name, double valMin, double valMax) override;
    bool DeleteCellState(int id) override;
    // True only when every state of the cell was deleted.
    bool DeleteCellStates(I_DB_TreeItem* cell) override;
    bool ReadCellBands(int itemId, int isBranch, std::vector<CellBandRec>& bands) override;
    // False when the rows could not be read or one of them not deleted.
    bool DeleteCellBands(I_DB_TreeItem* item) override;
    bool ReadSeverities() override;
    // Every row is tried; false when any insert or update failed.
    bool SaveSeverities(std::vector<SeverityRec>& severities) override;
    bool DeleteSeverityRow(int id) override;

    // Notes and marks (DbSqliteNotes.cpp). Texts and names go in as bound
    // parameters; a save reports no new id.
    bool ReadCellNotes(CDataCell* cell, std::vector<NoteRec>& notes) override;
    bool ReadTreeNotes(I_DB_TreeItem* item, std::vector<NoteRec>& notes) override;
    bool DeleteCellNotes(CDataCell* cell, const int* noteId) override;
    bool DeleteTreeNotes(I_DB_TreeItem* item, const int* noteId) override;
    bool SaveCellNote(CDataCell* cell, int noteId, const DbTimestamp& time, const QString& text) override;
    bool SaveTreeNote(I_DB_TreeItem* item, int noteId, const DbTimestamp& time, const DbTimestamp& confirmTime,
                      const QString& text, int type, bool confirm) override;
    bool ReadGraphMarks(CDataCell* cell, int dataId, std::vector<GraphMarkRec>& marks) override;
    bool ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks) override;
    bool DeleteTreeMarks(I_DB_TreeItem* item, const int* markId) override;
    bool SaveTreeMark(I_DB_TreeItem* item, const TreeMarkRec& mark) override;
    // For deleting a cell or a tree item in the same transaction: a cell's notes,
    // graph marks and old band rows (IsBranch 0), or a branch's notes, marks and
    // old band rows (IsBranch 1). SQLite reuses the ids of deleted rows, so rows
    // left behind would pass to the next new item. True for an item never saved;
    // false for an item of another class or when a delete failed.
    bool DeleteNotesMarksAndOldBands(I_DB_TreeItem* item);

    // Sensor and bearing catalogues, placements and bearings of branches
    // (DbSqliteCatalogues.cpp). Names are bound parameters; new row ids are the
    // connection's last insert row id. No operation opens a transaction.
    bool ReadSensors() override;
    bool SaveSensorRow(SensorRec& sensor) override;
    // Placements that used the sensor keep their copy of its data, SensorId 0.
    bool DeleteSensorRow(int id) override;
    // An empty table leaves BearingCache as it was.
    bool ReadBearings() override;
    bool SaveBearing(BearingRec& bearing) override;
    bool DeleteBearing(const int* id) override;
    // False, the list unchanged, when the branch has no rows.
    bool ReadTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings) override;
    bool SaveTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings) override;
    bool DeleteTreeBearing(CBranch* branch, const int* id) override;
    // The set is reset first; false when the branch has no rows.
    bool ReadTreeSensors(CBranch* branch, TreeSensorSet& sensors) override;
    // Between the two calls (nested ones count) ReadTreeSensors answers from
    // one read of every branch's rows, made at its first call: a set-up build
    // for many units reads the placements of every point, and each read of one
    // branch goes through the whole table. A save of placements drops the read.
    void BeginTreeSensorBatch();
    void EndTreeSensorBatch();
    // Reads the open batch's rows now, if not read yet.
    void LoadTreeSensorBatch();
    // Compiles the statements that store the cell's values (static or dynamic),
    // for a store to come; true when one was compiled. A waiting collector does
    // it for the cells it is about to store.
    bool PrecompileCellStores(CDataCell* cell);
    // Updates the branch's rows by placement ID when it has any, else inserts
    // six rows and makes the set the branch's own; kSensorIdIgnore placements
    // are skipped.
    bool SaveTreeSensors(CBranch* branch, TreeSensorSet& sensors) override;

    // Images (DbSqliteImages.cpp): rows of Tbl_Images, the picture as the PNG
    // bytes of ImgData. Reads borrow the process-wide shared buffer; a picture
    // that does not decode stays null without a report.
    bool DeleteImage(int id) override;
    bool DeleteImagesOfType(int type) override;
    bool SaveImage(tImage& image) override;
    bool ReadImageData(int id, QImage*& picture) override;
    bool ReadImage(int id, tImage& image) override;
    bool ReadImages(std::vector<tImage*>& images) override;
    bool ReadImagesOfType(std::vector<tImage*>& images, int type) override;
    bool ReadFirstImageOfType(int type, QImage*& picture) override;
    bool FindImageIdOfSubType(int type, int subType, int& id) override;
    bool FindImageByNameAndSize(const tImage& image, int& id) override;
    bool FindImageIdByName(const QString& name, int& id) override;
    bool RetypeAllImages() override;

    // Online status and units (DbSqliteOnline.cpp). Unit parameter texts go in
    // as bound parameters; a new unit's id is the connection's last insert row id.
    bool ReadOnlineStatus(int& viewOnly, int& statInterval, int& dynInterval) override;
    bool WriteOnlineStatus(int viewOnly, int statInterval, int dynInterval) override;
    bool ReadOnlineUnits(std::vector<std::pair<int, QString>>& units) override;
    bool SaveOnlineUnit(int& id, const QString& params) override;
    bool DeleteOnlineUnit(int id) override;

    // Sub types, routes, page templates (DbSqliteSubTypes.cpp). Names, GUIDs and
    // texts go in as bound parameters; new row ids are the connection's last
    // insert row id. A stored cell count larger than the CellList blob holds
    // reads as the number of ids the blob holds.
    bool ReadSubTypes() override;
    bool DeleteSubTypeRow(int id) override;
    bool SaveSubTypeRow(int& id, const QString& name, MeasConditionsBlock data) override;
    bool ReadRoutes(RouteRow*& rows, unsigned& count) override;
    bool DeleteRouteRow(CRoute* route) override;
    bool SaveRouteRow(RouteRow& row) override;
    bool ReadTabTemplates() override;
    bool SaveTabTemplateRow(Protocol* tabTemplate) override;
    bool DeleteTabTemplateRow(Protocol* tabTemplate) override;

    // Recordings and binary records (DbSqliteRecords.cpp): rows of Tbl_Records
    // with their four part files "data", "header", "preview", "tail" in a
    // folder, and rows of Tbl_Cell_Bin. Part file paths are made here from the
    // column names, never from stored text; new row ids are the connection's
    // last insert row id. The blob copies accept only plain identifiers and an
    // "ID=<number>" condition. A binary record whose Data is not a blob, or
    // holds fewer bytes than its length claims, is refused with an error text.
    using CSqliteDb::ReadBlobToFile;
    using CSqliteDb::WriteBlobFromFile;
    bool ReadBlobToFile(const QString& table, const QString& column, const QString& condition,
                        const QString& filePath) override;
    bool WriteBlobFromFile(const QString& table, const QString& column, const QString& condition,
                           const QString& filePath) override;
    bool ListRecordRows(CDataCell* cell, RecordRow*& rows, int& count) override;
    bool StoreRecord(CDataCell* cell, RecordRow& row, const QString& folder) override;
    bool DeleteRecordRow(CDataCell* cell, const std::vector<RecordRow>& rows, I_InfoWnd* progress, double from,
                         double to) override;
    bool ReadRecordParts(CDataCell* cell, const RecordRow& row, const QString& folder) override;
    bool CountBinRecords(int cellId, int type, int& count) override;
    bool SaveBinRecord(int cellId, int type, BinRecord& record) override;
    bool ReadBinRecordData(int recordId, unsigned char*& data, int& length) override;
    bool DeleteBinRecord(int recordId) override;
    bool ListBinRecords(int cellId, int type, BinRecord*& records, int& count) override;

    // Old limit groups and levels (DbSqliteLimits.cpp). Names are bound
    // parameters; new row ids are the connection's last insert row id. Level
    // reads borrow the process-wide shared buffer. A level with an ID below 1
    // is inserted.
    bool ReadCellLimitGroups(int cellId, int kind, std::vector<LimitGroupRec>& groups) override;
    bool ReadAllLimitGroups(std::vector<LimitGroupRec>& groups) override;
    bool SaveLimitGroup(LimitGroupRec& group) override;
    bool DeleteAllLimitGroups() override;
    bool DeleteLimitGroup(int id) override;
    // Every level of the cell's groups goes, then the groups; false when a
    // read or a delete failed.
    bool DeleteCellLimitGroups(I_DB_TreeItem* cell) override;
    bool SaveLimitLevel(LimitLevelRec& level, int groupId) override;
    bool ReadLimitLevelsWithSeverity(int groupId, std::vector<LimitLevelRec>& levels) override;
    bool ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels) override;
    bool DeleteAllLimitLevels() override;
    bool DeleteLimitLevel(int id) override;

    // Route-format conversion (DbRouteFormat.cpp): the rows of every cell's own
    // tables move into Tbl_Cell_Stats and Tbl_Cell_Dyns, the own tables are
    // dropped and Route_Format becomes 1, all in one transaction. A row keeps
    // its ID unless another cell's row holds it already; then the cell's rows
    // are shifted past the largest ID of the shared table, its graph marks
    // follow, and its cached record headers are dropped. The first failed step
    // rolls everything back: format 0 and every old table stay. Without a
    // loaded tree only the format is written, and only while no cell table
    // exists. The override runs the worker without a progress window.
    void ConvertToRouteFormat() override;
    // progress may be null; from..to is the percent range it fills. True when
    // the database is in the route format afterwards.
    bool ConvertToRouteFormat(I_InfoWnd* progress, double from, double to);

    // 0 none, 1 full, 2 incremental; 255 when unreadable or another value.
    virtual int GetAutoVacuum();
    // mode 0, 1 or 2; a change from or to none rebuilds the file (VACUUM).
    virtual bool SetAutoVacuum(int mode);

    // The file the object stands for (from db.ini or a dialog); the connection
    // opens this path.
    void SetDbFilePath(const QString& path);
    QString GetDbFilePath() const;

protected:
    // Makes the tables of the cells inserted since the last statement, and
    // writes the cells' kept modification stamps before a statement that names
    // the cell table.
    void BeforeCall(const QString& sql) override;

private:
    // A new cell's value table; false when the table could not be made.
    bool CreateCellTable(const QString& table, bool dynamic);
    bool CheckTables(int& resultCode, I_InfoWnd* progress);
    bool ReadInfoRowCount(int& count, const QString& failureText);
    bool ReadInfoLastId(int& id);
    // The bodies of the Tbl_Info writes, run inside their transaction.
    bool WriteVersionRow(int version, int pvxVersion);
    bool WriteOnlineLockRow(const QString& lock);
    bool WriteXmlInfoRow(const QString& text);

    QString m_dbFilePath;
    bool m_transactionFailed = false;
    // Inside a transaction the tables of new cells are made together, just before
    // the next statement that is not a cell insert (the commit at the latest): a
    // table made between two inserts changes the schema, and the library would
    // compile the insert again for every cell. Guarded by the connection's lock.
    struct PendingCellTable
    {
        QString name;
        bool dynamic = false;
    };
    std::vector<PendingCellTable> m_pendingCellTables;
    bool m_insertingCell = false;
    // Inside a transaction a cell's modification stamp is kept here (cell id,
    // stamp) and written once, before the commit or before the next statement
    // that names the cell table: a store sets it after every record, and other
    // connections see only the last one of the transaction. Reading it on this
    // connection gets the kept one. A new cell's data state (has-data flag and
    // last measurement) is kept with its stamp and written in the same row
    // update. Guarded by the connection's lock.
    struct PendingStamp
    {
        DbTimestamp stamp;
        bool dataState = false;
        std::int32_t hasData = 0;
        DbTimestamp measured;
    };
    std::map<std::int32_t, PendingStamp> m_pendingStamps;
    // A kept data state could not be written: the transaction must not commit.
    bool m_dataStateLost = false;
    // Stamps this connection read or wrote while it held the write lock: none
    // can change them but this connection, until its transaction ends. A store
    // checks its cell's stamp before every record. Dropped at the transaction's
    // end and before any other statement on the cell table; guarded by the
    // connection's lock.
    std::unordered_map<std::int32_t, DbTimestamp> m_knownStamps;
    // Writes the kept stamps (none kept afterwards); dropped when the
    // transaction has ended without its commit. False when a data state failed.
    bool WritePendingStamps();
    // The texts of the statements that store a cell's values, kept by cell id
    // (each follows from the id and the route format alone): made once, and the
    // same kept text lets the statement cache find its statement without
    // reading the text. Guarded by the connection's lock.
    struct CellStoreTexts
    {
        int routeFormat = -1;
        bool dynMade = false;
        bool statMade = false;
        QString dynInsert;
        QString dynCount;
        QString statInsert;
        QString statList;
    };
    std::unordered_map<std::int32_t, CellStoreTexts> m_cellStoreTexts;
    CellStoreTexts& KeptTextsOf(CDataCell* cell);
    // Each kind's texts are made at its first use.
    const CellStoreTexts& DynTextsOf(CDataCell* cell);
    const CellStoreTexts& StatTextsOf(CDataCell* cell);
    // Set while a kept text runs: it names only its cell's value table, so the
    // kept stamps need not be written before it (and its text is not searched).
    bool m_runningStoreText = false;
    class StoreTextRun
    {
    public:
        explicit StoreTextRun(DB_SQLite& db) : m_db(db) { m_db.m_runningStoreText = true; }
        ~StoreTextRun() { m_db.m_runningStoreText = false; }
        StoreTextRun(const StoreTextRun&) = delete;
        StoreTextRun& operator=(const StoreTextRun&) = delete;

    private:
        DB_SQLite& m_db;
    };
    // In the shared table (route format 1) every statement selects the cell's
    // rows: joiner and "CellId=<id>"; a cell's own table holds only its rows.
    QString CellCondition(const CDataCell* cell, const QString& joiner) const;
    // The placements of a sensor batch. Changed under the connection's lock and
    // m_sensorBatchMutex both (in that order); a read rows' look-up takes only
    // the latter, so that builds go on while the connection is busy.
    struct TreeSensorBatch
    {
        bool read = false; // the rows are read (ok tells whether that worked)
        bool ok = false;
        std::map<std::int32_t, TreeSensorSet> sets; // of the branches with rows
    };
    std::unique_ptr<TreeSensorBatch> m_sensorBatch;
    std::mutex m_sensorBatchMutex;
    int m_sensorBatchDepth = 0;
    // From the batch's read rows: whether the branch has rows (sensors set);
    // nothing when no batch is open or its rows are not read.
    std::optional<bool> FindInSensorBatch(std::int32_t treeId, TreeSensorSet& sensors);
};
