#pragma once

#include "common/Progress.h"
#include "db/server/OdbcServer.h"

#include <QString>

#include <map>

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

    const QString& GetServicePath() const { return m_servicePath; }
    int GetResult() const { return m_result; }

protected:
    QString m_servicePath;
    int m_result = 0; // 1 after a conversion that ran to its end
    std::map<int, int> m_subTypes; // preset number -> sub type id of the target
};

// An old Access database file, read through the Access ODBC driver.
class CPVX_MDB_DB : public CPVX_DB
{
public:
    CPVX_MDB_DB(const QString& databasePath, const QString& servicePath, IDbError* errorSink);
    QString GetConnectionString() const override;

private:
    QString m_databasePath;
};

// An old database on SQL Server. The password lives in memory only.
class CPVX_SQL_DB : public CPVX_DB
{
public:
    CPVX_SQL_DB(const QString& driver, const QString& server, const QString& database, const QString& user,
                const QString& password, int trusted, const QString& servicePath, IDbError* errorSink);
    QString GetConnectionString() const override;

private:
    QString m_driver;
    QString m_server;
    QString m_database;
    QString m_user;
    QString m_password;
    int m_trusted = 0;
};
