#pragma once

#include "db/server/OdbcServer.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"

#include <QString>

// What the server database dialog collects (new database or an existing one).
struct ServerDbDialogValues
{
    QString database;
    QString server;
    QString user;
    QString password;
    bool trusted = false;
    bool online = false;
};

// The dialog of the server back ends; the user interface installs its window,
// tests answer it. Returns 1 when the user confirmed.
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

    // The SQL type of a column type code; empty for an unknown code.
    virtual QString GetSqlTypeName(int typeCode) const;
    // The table name as the statements use it.
    virtual QString GetQualifiedTableName(const QString& table) const;

    QString BuildConnectionString() const;
    virtual bool ConnectToServer(QWidget* parent);
    void ReportText(const QString& text);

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
    // New object of the back end's own class.
    virtual DB_MsSql_2008* MakeSame(const QString& name, IDbError* errorSink) const;
    // The server dialog, then a new unconnected object of this class with its values;
    // null when cancelled or when the name is refused (refusedText is reported).
    DB_MsSql_2008* RunDialogForNewObject(bool newDatabase, const QString& refusedText);
    // Whether the dialog's online choice is taken over for a new database.
    virtual bool TakesOnlineChoice() const { return false; }
    // Key=value pairs that this driver needs after the user's part.
    virtual QString ConnectionOptions() const { return QStringLiteral("MARS_Connection=Yes;"); }
    // The server part of the connection string.
    virtual QString ServerPart() const;
    // SELECT of the one column of the Tbl_Info row with the largest ID.
    virtual QString XmlInfoSelect() const;
    // The row count of a table (COUNT(*)); false when it cannot be read.
    bool CountRows(const QString& table, int& count, const QString& what = QStringLiteral("*"));
    bool ReadMaxId(const QString& table, int& id);
    // The id the last insert on this connection made (another process's rows
    // cannot interfere, as they could with MAX(ID)).
    virtual bool ReadLastInsertId(int& id);

private:
    bool m_inTransaction = false;
    bool m_transactionFailed = false;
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
    // The session's time zone is UTC, so wall-clock stamps pass TIMESTAMP(3) unchanged.
    bool ConnectToServer(QWidget* parent) override;

protected:
    DB_MsSql_2008* MakeSame(const QString& name, IDbError* errorSink) const override;
    // Found rows instead of changed rows, so an update that matches a row with the
    // same values counts as done (the wrapper fails an update that matched none).
    QString ConnectionOptions() const override { return QStringLiteral("Option=2;"); }
    QString ServerPart() const override;
    QString XmlInfoSelect() const override;
    QString BlobLengthFunction() const override { return QStringLiteral("LENGTH"); }
    bool ReadLastInsertId(int& id) override;
};

// Adds the three server back ends to the registry's list (MySQL, MS SQL Server 2008,
// MS SQL Server 2012), before InitDbRegistry. Idempotent.
void RegisterServerBackends();
