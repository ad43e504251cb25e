#pragma once

#include "db_server/OdbcServer.h"
#include "model/dbinterface/DbColumnDef.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// What the server database dialog collects (new database or an existing one).
struct ServerDbDialogValues
{
    QString database;
    QString server;
    QString user;
    QString password;
    bool trusted = false;
    bool online = false;
    // The values are what the user typed before, shown again after a refusal;
    // false the first time (the dialog's own defaults).
    bool typed = false;
};

// The dialog of the server back ends; the user interface installs its window,
// tests answer it. Returns 1 when the user confirmed; values come in as the
// dialog is to show them and go out as confirmed.
class IServerDbDialog
{
public:
    virtual ~IServerDbDialog() = default;
    virtual int RunServerDbDialog(const QString& driverName, const QString& displayName, bool newDatabase,
                                  ServerDbDialogValues& values) = 0;
};

// A plant database on MS SQL Server 2008, reached over ODBC. The 2012 and MySQL back
// ends derive from it. Every statement commits by itself until a transaction is
// begun: then auto-commit is off until the commit (or the rollback of a failed
// scope). One thread uses an object at a time; the wrapper serialises statements.
class DB_MsSql_2008 : public I_Db, public ODBC_Server_2008, public IDbTransactionControl
{
public:
    DB_MsSql_2008(const QString& name, IDbError* errorSink);
    ~DB_MsSql_2008() override;

    // Process-wide; null (the default) answers the dialog with cancel. Not owned.
    static void SetDialog(IServerDbDialog* dialog);

    bool DeleteDatabase(QWidget* parent) override;
    I_Db* CreateNewDatabase(QWidget* parent) override;
    I_Db* OpenFileAsNew(const QString& name, const QString& filePath) override;
    I_Db* AddExistingViaDialog() override;

    QString GetTypeName() const override;
    QString GetDisplayName() const override;
    // "server, database, user" ("--" for the user of a trusted connection).
    QString GetConnectionText() const override;
    // The back end's ODBC driver is installed.
    bool Exists() override;
    I_Db* CreateInstance(const QString& name, IDbError* errorSink) override;
    bool IsFileBased() override { return false; }
    bool Compress(I_InfoWnd*) override { return false; }
    bool GetFileSize(quint64&) override { return false; }
    bool GetFileSizeMB(double&) override { return false; }
    bool GetReleasableMB(double&) override { return false; }
    int GetNewCommandId() override;
    int GetNewDbRouteFormat() override;

    // Without its connection (a server gone) the status is not asked for: it counts as
    // view-only, as a status that cannot be read does, without a statement refused at
    // every update of the commands' states.
    bool IsViewOnly() override;
    bool ReadOnlineStatus(int& viewOnly, int& statInterval, int& dynInterval) override;
    bool WriteOnlineStatus(int viewOnly, int statInterval, int dynInterval) override;
    bool CreateOrUpgradeTable(const QString& table, const DbColumnDef* columns, int count, bool flag) override;
    bool CreateIndex(const QString& table, const DbColumnDef* columns, int count) override;
    QString GetStatTableName(CDataCell* cell) override;
    QString GetDynTableName(CDataCell* cell) override;
    bool ReadVersion(int& version, int& pvxVersion, int& routeFormat) override;
    bool WriteVersion(int version, int pvxVersion) override;
    bool ReadOnlineLock(QString& lock) override;
    bool WriteOnlineLock(const QString& lock) override;
    bool ReadXmlInfo(QString& text) override;
    bool WriteXmlInfo(const QString& text) override;

    bool Close() override;
    bool Open(int& resultCode, bool flag, I_InfoWnd* progress) override;
    bool IsOpen() override;
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool IsInTransaction() override;
    bool SaveSettings() override;
    bool LoadSettings() override;

    bool RollbackTransaction() override;
    void SetTransactionFailed(bool failed) override { m_transactionFailed = failed; }
    bool IsTransactionFailed() const override { return m_transactionFailed; }

    // The blob copies of the interface are the wrapper's.
    bool ReadBlobToFile(const QString& table, const QString& column, const QString& condition,
                        const QString& filePath) override;
    bool WriteBlobFromFile(const QString& table, const QString& column, const QString& condition,
                           const QString& filePath) override;

    bool ReadOnlineUnits(std::vector<std::pair<int, QString>>& units) override;
    bool SaveOnlineUnit(int& id, const QString& params) override;
    bool DeleteOnlineUnit(int id) override;

    // Tree and cell rows (DbServerTree.cpp). New ids are the connection's own last
    // insert. A refused or failed insert leaves the item with the caller.
    bool ReadBranches(TreeItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to) override;
    bool ReadCells(CellItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to) override;
    bool ReadCell(CDataCell* cell) override;
    bool RereadTreeItem(CBranch* branch) override;
    bool GetTreeItemModified(I_DB_TreeItem* item, DbTimestamp& modified) override;
    bool SaveTreeItem(CBranch* branch) override;
    bool SaveCellRow(CDataCell* cell) override;
    bool SaveGraphView(CDataCell* cell) override;
    // True only when the item's own row is gone; the item is destroyed then.
    bool DeleteTreeItem(CBranch* branch, I_InfoWnd* progress, double from, double to) override;
    // On success the cell is unlinked from its parent but not destroyed.
    bool DeleteCellRows(CDataCell* cell) override;
    bool DeleteCell(CDataCell* cell) override;
    bool SaveDynRecordLabels(CDataCell* cell, int recordId, const Labels& labels) override;
    bool ReadDynRecordLabels(CDataCell* cell, int recordId, Labels& labels) override;
    bool DynRecordExists(CDataCell* cell, int recordId) override;

    // Dynamic records and static value blocks (DbServerDyn.cpp). Data reads copy
    // only the bytes the row holds; a record beyond the shared buffer is refused.
    bool GetCellModified(CDataCell* cell, SYSTEMTIME& modified) override;
    bool SetCellModified(CDataCell* cell, const SYSTEMTIME& modified) override;
    bool ReadDynRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                       unsigned char*& data, int& dataLength, int& form) override;
    bool SaveDynRecord(CDataCell* cell, int& recordId, const FILETIME& time, const DynRecordHeader& header,
                       const unsigned char* blob, int blobLength, int form) override;
    bool UpdateDynRecordParams(CDataCell* cell, int recordId, const DynRecordHeader& header,
                               const FILETIME* time) override;
    bool CountDynRecords(CDataCell* cell, int& count) override;
    // False when a batch failed: the batches are then taken back.
    bool DeleteDynRecordsByIds(CDataCell* cell, const int* recordIds, int count, I_InfoWnd* progress,
                               double from, double to) override;
    bool GetDynTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last) override;
    bool ListDynRecords(CDataCell* cell, DynRecordEntry*& entries, int& count, I_InfoWnd* progress, double from,
                        double to) override;
    bool ResetDynSeverities(CDataCell* cell) override;
    bool ListStatBlocks(CDataCell* cell, StatBlockInfo*& blocks, int& count) override;
    bool ReadStatBlock(CDataCell* cell, StatBlockInfo& block, unsigned char*& data) override;
    bool StoreStatBlock(CDataCell* cell, const StatBlockInfo& block, const unsigned char* data) override;
    bool DeleteStatBlock(CDataCell* cell, const StatBlockInfo& block) override;
    bool GetStatTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last) override;

    // Notes and marks (DbServerNotes.cpp). Texts are bound parameters; a save
    // reports no new id.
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

    // Old limit groups and levels (DbServerLimits.cpp). Level reads borrow the
    // process-wide shared buffer.
    bool ReadCellLimitGroups(int cellId, int kind, std::vector<LimitGroupRec>& groups) override;
    bool ReadAllLimitGroups(std::vector<LimitGroupRec>& groups) override;
    bool SaveLimitGroup(LimitGroupRec& group) override;
    bool DeleteAllLimitGroups() override;
    bool DeleteLimitGroup(int id) override;
    // False only when the groups cannot be read.
    bool DeleteCellLimitGroups(I_DB_TreeItem* cell) override;
    bool SaveLimitLevel(LimitLevelRec& level, int groupId) override;
    bool ReadLimitLevelsWithSeverity(int groupId, std::vector<LimitLevelRec>& levels) override;
    bool ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels) override;
    bool DeleteAllLimitLevels() override;
    bool DeleteLimitLevel(int id) override;

    // Recordings of record cells and the move into the shared cell tables
    // (DbServerRecords.cpp).
    bool ListRecordRows(CDataCell* cell, RecordRow*& rows, int& count) override;
    bool StoreRecord(CDataCell* cell, RecordRow& row, const QString& folder) override;
    bool DeleteRecordRow(CDataCell* cell, const std::vector<RecordRow>& rows, I_InfoWnd* progress, double from,
                         double to) override;
    bool ReadRecordParts(CDataCell* cell, const RecordRow& row, const QString& folder) override;
    void ConvertToRouteFormat() override;
    // Every cell's rows are copied first; the old tables go and Route_Format
    // becomes 1 only when all copies are in. A failed copy takes the copies back
    // and is reported: the database stays as it was. True in the route format.
    bool ConvertToRouteFormat(I_InfoWnd* progress, double from, double to);

    // Sub types, routes, cell states, old band rows, severities and page
    // templates (DbServerCatalogues.cpp). Every value is a bound parameter; the
    // readers fill I_Db's lists.
    bool ReadSubTypes() override;
    bool DeleteSubTypeRow(int id) override;
    bool SaveSubTypeRow(int& id, const QString& name, MeasConditionsBlock data) override;
    // A stored cell count beyond the stored list reads as the ids the list holds.
    bool ReadRoutes(RouteRow*& rows, unsigned& count) override;
    bool DeleteRouteRow(CRoute* route) override;
    bool SaveRouteRow(RouteRow& row) override;
    bool ReadCellStates() override;
    bool ReadCellState(int id) override;
    bool SaveCellState(I_DB_TreeItem* cell, int& id, const QString& name, double valMin, double valMax) override;
    bool DeleteCellState(int id) override;
    // True only when every state of the cell was deleted.
    bool DeleteCellStates(I_DB_TreeItem* cell) override;
    // False when the rows cannot be counted or read.
    bool ReadCellBands(int itemId, int isBranch, std::vector<CellBandRec>& bands) override;
    bool DeleteCellBands(I_DB_TreeItem* item) override;
    bool ReadSeverities() override;
    // Every entry is tried; false when any write failed.
    bool SaveSeverities(std::vector<SeverityRec>& severities) override;
    bool DeleteSeverityRow(int id) override;
    bool ReadTabTemplates() override;
    bool SaveTabTemplateRow(Protocol* tabTemplate) override;
    bool DeleteTabTemplateRow(Protocol* tabTemplate) override;

    // Sensors and bearings (DbServerSensors.cpp). Bearing coefficients are bound
    // doubles.
    bool ReadSensors() override;
    bool SaveSensorRow(SensorRec& sensor) override;
    bool DeleteSensorRow(int id) override;
    bool ReadBearings() override;
    bool SaveBearing(BearingRec& bearing) override;
    bool DeleteBearing(const int* id) override;
    bool ReadTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings) override;
    bool SaveTreeBearings(CBranch* branch, std::vector<BearingRec>& bearings) override;
    bool DeleteTreeBearing(CBranch* branch, const int* id) override;
    bool ReadTreeSensors(CBranch* branch, TreeSensorSet& sensors) override;
    bool SaveTreeSensors(CBranch* branch, TreeSensorSet& sensors) override;

    // The picture library (DbServerImages.cpp): PNG bytes in ImgData. A picture
    // that does not encode is stored without bytes; a write reports its result.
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

    // The SQL type of a column type code; empty for an unknown code.
    virtual QString GetSqlTypeName(int typeCode) const;
    // The table name as the statements use it.
    virtual QString GetQualifiedTableName(const QString& table) const;

    // Names the driver of the last connection, before one the type name.
    QString BuildConnectionString() const;
    // A refusal is shown as one text (ConnectionFailureText).
    bool ConnectToServer(QWidget* parent);
    // A refusal is not reported: failure gets the text for the user.
    virtual bool ConnectToServer(QString& failure);
    void ReportText(const QString& text);
    // One text for a refused connection: the back end's word, then in words
    // which server and port, which user and the driver's reason. Never the
    // password, not even where the driver's message would hold it.
    QString ConnectionFailureText(const ConnectFailure& failure) const;
    // The server as the connection names it, with its port: "db.example, port 3306".
    virtual QString ServerAndPortText() const;

    // 1-64 characters without control characters; the name goes into CREATE, USE
    // and DROP only as a quoted identifier.
    static bool IsValidDatabaseName(const QString& name);
    // The database name as a quoted identifier of this server's SQL.
    virtual QString QuoteDatabaseName(const QString& name) const;

    QString Server;
    QString User;
    QString Password; // in memory only; db.ini keeps the protected form
    bool Trusted = false;

protected:
    // After a lost link: the server and the database again, unless a transaction
    // was broken off (it fails; the next command connects).
    bool Reconnect(QString& failure) override;
    // Shows a finished text as it stands (no time stamp).
    void ShowText(const QString& text);
    // New object of the back end's own class.
    virtual DB_MsSql_2008* MakeSame(const QString& name, IDbError* errorSink) const;
    // The server dialog, then a new unconnected object of this class with its values;
    // null when cancelled or when the name is refused (refusedText is reported).
    // values: shown, and what the user confirmed.
    DB_MsSql_2008* RunDialogForNewObject(bool newDatabase, const QString& refusedText, ServerDbDialogValues& values);
    // Whether the dialog's online choice is taken over for a new database.
    virtual bool TakesOnlineChoice() const { return false; }
    // Key=value pairs that this driver needs after the user's part.
    virtual QString ConnectionOptions() const { return QStringLiteral("MARS_Connection=Yes;"); }
    // The server part of the connection string.
    virtual QString ServerPart() const;
    // The names the back end's ODBC driver is registered under, the type name first.
    virtual QStringList DriverNames() const { return {GetTypeName()}; }
    // SELECT of the one column of the Tbl_Info row with the largest ID.
    virtual QString XmlInfoSelect() const;
    // The row count of a table (COUNT(*)); false when it cannot be read.
    bool CountRows(const QString& table, int& count, const QString& what = QStringLiteral("*"));
    bool ReadMaxId(const QString& table, int& id);
    // The id the last insert on this connection made (another process's rows
    // cannot interfere, as they could with MAX(ID)).
    virtual bool ReadLastInsertId(int& id);

    // The Interval column as the cell statements name it, and the column the cell
    // count counts (MySQL reserves the word).
    virtual QString IntervalColumn() const;
    virtual QString CellCountColumn() const;
    // Pictures pass through the process-wide shared buffer (else a buffer of
    // their own length).
    virtual bool UsesSharedImageBuffer() const;
    // " WHERE CellId = <id>" in route format, else empty (the cell's own table).
    QString CellCondition(CDataCell* cell) const;
    // Whether a dynamic-record table has the FirstLineFreq column, which this
    // program adds to server tables (the previous one stored no first-line
    // frequency there); tables without it read 0. Asked once per table.
    bool HasFirstLineColumn(const QString& table);
    // The columns a server table is made or extended with: the dynamic-record
    // tables get FirstLineFreq after the common ones.
    static std::vector<DbColumnDef> ServerColumns(const DbColumnDef* columns, int count);
    void NoteFirstLineColumn(const QString& table, bool present);
    void ForgetFirstLineColumn(const QString& table);
    // An INSERT that gives the key column its values (MS SQL needs IDENTITY_INSERT).
    virtual QString WithExplicitIds(const QString& table, const QString& insert) const;
    // The conversion's copy of one cell's dynamic records into the shared table.
    bool MoveDynRows(CDataCell* cell, const QString& oldTable, const QString& newTable, const QString& names,
                     const QString& selected, QString& copySql);

private:
    std::mutex m_columnsLock;
    std::map<QString, bool> m_firstLineColumn; // by bare lower-case table name
    // The installed driver name the last connection used; empty before one.
    QString m_driver;
    bool m_inTransaction = false;
    bool m_transactionFailed = false;
    template <typename Rec>
    bool ReadAllRows(const QString& table, const QString& countColumn, const QString& select,
                     std::vector<ColumnBinding> (*columns)(Rec&, bool), Rec*& rows, int& count, I_InfoWnd* progress,
                     double from, double to);
    bool CountDynRecordRow(CDataCell* cell, int recordId, int& rows);
    // Count, then the rows into a vector of records; counted gets the count.
    template <typename Row>
    bool ReadRowArray(const QString& countSql, const QString& rowSql, std::vector<ColumnBinding> (*columns)(Row&),
                      std::vector<Row>& rows, int* counted = nullptr);
    bool DeleteRowIfPresent(const QString& table, int id);
    bool CountImages(const QString& where, int& count);
    bool ReadImageIds(const QString& where, const QString& order, int maxCount, std::vector<std::int32_t>& ids);
    // The picture's bytes after the other targets' columns; use sees them while they are held.
    bool ReadImageBytes(int id, const QString& columns, std::vector<ColumnBinding> targets,
                        const std::function<void(const void*, int)>& use);
    bool ReadImageList(std::vector<tImage*>& images, const QString& where);
    template <typename Row, typename Out, typename Make>
    bool ReadOwnedRows(const QString& countSql, const QString& rowSql, std::vector<ColumnBinding> (*columns)(Row&),
                       std::vector<Out>& out, Make make);
    bool DeleteOwnedRows(const QString& table, const char* ownerColumn, int ownerId, const int* rowId);
    bool ReadGroupRows(const QString& condition, std::vector<LimitGroupRec>& groups);
    bool ReadLevelRows(int groupId, const QString& select, std::vector<LimitLevelRec>& levels);
    bool ReadTimeRange(const QString& table, CDataCell* cell, const QString& firstColumn, const QString& lastColumn,
                       TimeValue& first, TimeValue& last);
};

// MS SQL Server 2012 and 2014.
class DB_MsSql_2012 : public DB_MsSql_2008
{
public:
    using DB_MsSql_2008::DB_MsSql_2008;
    QString GetTypeName() const override;
    QString GetDisplayName() const override;
    int GetNewCommandId() override;

protected:
    DB_MsSql_2008* MakeSame(const QString& name, IDbError* errorSink) const override;
    bool TakesOnlineChoice() const override { return true; }
};

// MySQL (and MariaDB). The server field may carry a port as "host:port".
class DB_MySql : public DB_MsSql_2012
{
public:
    using DB_MsSql_2012::DB_MsSql_2012;
    QString GetTypeName() const override;
    QString GetDisplayName() const override;
    int GetNewCommandId() override;
    int GetNewDbRouteFormat() override;

    bool CreateOrUpgradeTable(const QString& table, const DbColumnDef* columns, int count, bool flag) override;
    bool CreateIndex(const QString& table, const DbColumnDef* columns, int count) override;
    QString GetSqlTypeName(int typeCode) const override;
    QString GetQualifiedTableName(const QString& table) const override;
    QString QuoteDatabaseName(const QString& name) const override;
    // The session's time zone is UTC, so wall-clock stamps pass DATETIME(3) and older
    // TIMESTAMP(3) columns unchanged.
    using DB_MsSql_2008::ConnectToServer;
    bool ConnectToServer(QString& failure) override;
    QString ServerAndPortText() const override;

protected:
    DB_MsSql_2008* MakeSame(const QString& name, IDbError* errorSink) const override;
    // Found rows instead of changed rows, so an update that matches a row with the
    // same values counts as done (the wrapper fails an update that matched none).
    QString ConnectionOptions() const override { return QStringLiteral("Option=2;"); }
    QString ServerPart() const override;
    QStringList DriverNames() const override;
    QString BlobLengthFunction() const override { return QStringLiteral("LENGTH"); }
    QString WithExplicitIds(const QString& table, const QString& insert) const override;
    // A NULL would make an older TIMESTAMP column take the current time, and a
    // DATETIME NOT NULL column refuse it.
    QString ZeroTimestampText() const override { return QStringLiteral("0000-00-00 00:00:00"); }
    QString IntervalColumn() const override;
    QString CellCountColumn() const override;
    bool UsesSharedImageBuffer() const override;
    bool ReadLastInsertId(int& id) override;
};

// Adds the three server back ends to the registry's list (MySQL, MS SQL Server 2008,
// MS SQL Server 2012), before InitDbRegistry. Idempotent.
void RegisterServerBackends();
