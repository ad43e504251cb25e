#pragma once

#include "db/SqliteDb.h"
#include "db/interface/I_Db.h"
#include "model/DbTransaction.h"

#include <QString>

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
    static constexpr int kBusyTimeoutMs = 30000;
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

    // Tbl_Info; the row read and written is the one with the largest ID.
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
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool IsInTransaction() override;
    // For the transaction scope: a scope that saw a failed write ends its
    // transaction with "ROLLBACK;" instead of committing half of the change.
    bool RollbackTransaction() override;
    void SetTransactionFailed(bool failed) override;
    bool IsTransactionFailed() const override;
    bool SaveSettings() override;
    bool LoadSettings() override;

    // Tree and cell storage (DbSqliteTree.cpp)

    // 0 none, 1 full, 2 incremental; 255 when unreadable or another value.
    virtual int GetAutoVacuum();
    // mode 0, 1 or 2; a change from or to none rebuilds the file (VACUUM).
    virtual bool SetAutoVacuum(int mode);

    // The file the object stands for (from db.ini or a dialog); the connection
    // opens this path.
    void SetDbFilePath(const QString& path);
    QString GetDbFilePath() const;

private:
    bool CheckTables(int& resultCode, I_InfoWnd* progress);
    bool ReadInfoRowCount(int& count, const QString& failureText);
    bool ReadInfoLastId(int& id);

    QString m_dbFilePath;
    bool m_transactionFailed = false;
};
