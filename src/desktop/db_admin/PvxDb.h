#pragma once

#include "common/Progress.h"
#include "db_server/OdbcServer.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class CPVX_MDB_SRV;
struct OldDbSource;
class I_Db;
class IDbError;

// The reading side of an import of a database of the previous generation: an
// ODBC connection to the old database. Created for one import, connected only
// while it converts, deleted right after.
class CPVX_DB : public ODBC_Server, public CProgress
{
public:
    CPVX_DB(const QString& servicePath, IDbError* errorSink);
    ~CPVX_DB() override;

    // The ODBC connection string of the old database; empty here.
    virtual QString GetConnectionString() const;
    // Picks the installed driver the connection string names; called before connecting.
    virtual void ChooseDriver() {}

    const QString& GetServicePath() const { return m_servicePath; }
    int GetResult() const { return m_result; }

    // Converts the old database into target, a new, set-up database, on the
    // worker of a progress window; true when the conversion ran to its end.
    // A log with lines is written to the private temporary folder and shown
    // through the registered viewer. User-interface thread.
    bool Convert(I_Db* target);
    // After a conversion that ended early: the text for the user, and whether
    // the target database itself was deleted (its registration is the
    // caller's to remove).
    const QString& GetFailureText() const { return m_failureText; }
    bool IsTargetDeleted() const { return m_targetDeleted; }

    // Whether the rows are read without ORDER BY and sorted here: the Access
    // driver of this platform runs only a bare "SELECT <columns> FROM <table>".
    virtual bool SortsRowsItself() const;
    // The reader of the service database, not connected yet.
    virtual std::unique_ptr<CPVX_MDB_SRV> CreateServiceReader(IDbError* sink) const;

    // The conversion's own state, set from its worker.
    std::map<int, int>& SubTypeCache() { return m_subTypes; }
    void SetResult(int result) { m_result = result; }
    void SetFailure(const QString& text, bool targetDeleted)
    {
        m_failureText = text;
        m_targetDeleted = targetDeleted;
    }
    IDbError* GetErrorSink() const { return m_sink; }

protected:
    QString m_servicePath;
    int m_result = 0; // 1 after a conversion that ran to its end
    std::map<int, int> m_subTypes; // preset number -> sub type id of the target
    QString m_failureText;
    bool m_targetDeleted = false;
};

// An old Access database file, read through the Access ODBC driver.
class CPVX_MDB_DB : public CPVX_DB
{
public:
    CPVX_MDB_DB(const QString& databasePath, const QString& servicePath, IDbError* errorSink);
    // The path as it stands after the key; empty for a path the driver cannot be
    // given (AccessPathRefusal), which Connect then refuses with the reason.
    QString GetConnectionString() const override;
    // A failed connection adds what is wrong with the file (AccessFileProblem).
    bool Connect(const QString& connectionString, void* parentWindow, int isolation) override;
    // The Access driver installed under one of its names (Debian's "MDBTools").
    void ChooseDriver() override;

private:
    QString m_databasePath;
    QString m_driver;
};

// An old database on SQL Server. The password lives in memory only.
class CPVX_SQL_DB : public CPVX_DB
{
public:
    CPVX_SQL_DB(const QString& driver, const QString& server, const QString& database, const QString& user,
                const QString& password, int trusted, const QString& servicePath, IDbError* errorSink);
    QString GetConnectionString() const override;
    // SQL Server sorts.
    bool SortsRowsItself() const override { return false; }

private:
    QString m_driver;
    QString m_server;
    QString m_database;
    QString m_user;
    QString m_password;
    int m_trusted = 0;
};

// The reader of the chosen old database: an Access file or a server database.
// Tests install a maker of readers over another driver; null restores these.
using OldDbReaderMaker = std::function<std::unique_ptr<CPVX_DB>(const OldDbSource& source, IDbError* sink)>;
void SetOldDbReaderMaker(OldDbReaderMaker maker);
std::unique_ptr<CPVX_DB> CreateOldDbReader(const OldDbSource& source, IDbError* sink);
