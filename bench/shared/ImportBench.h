#pragma once

// What the benchmarks of an old plant's import share: the program's folders
// in a folder of their own with the old SQLite driver registered, and the new
// database each import writes into.

#include "desktop/db_admin/OldDbTestReader.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace importbench {

// The program's and the common data folders below `folder`; false when the
// driver could not be registered.
inline bool UseFolders(const QString& folder)
{
    platform::SetProgramFolderOverride(folder);
    platform::SetCommonAppDataOverride(folder + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    return olddbtest::RegisterDriver(folder);
}

// A new database "Target<run>" in `folder` with its root, default sub types
// and severities, opened again as the import finds a new database: with its
// tree loaded. Null when any step fails.
inline std::unique_ptr<DB_SQLite> NewTarget(const QString& folder, int run)
{
    const QString path = folder + QStringLiteral("/target%1.wqd").arg(run);
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("Target%1").arg(run), nullptr);
    if (!db->CreateDbFile(path))
        return nullptr;
    db->CSqliteDb::Close();
    db->SetDbFilePath(path);
    int code = 0;
    if (!db->Open(code, false, nullptr) || !db->CreateDefaultContent())
        return nullptr;
    db->WriteCurrentVersion();
    db->Close();
    db->FreeTree();
    if (!db->Open(code, false, nullptr) || !db->TreeRoot)
        return nullptr;
    return db;
}

// One statement on a connection of the ODBC API alone, for the baselines
// that read the old file without our connection layer.
class BareConnection
{
public:
    BareConnection() = default;
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;
    ~BareConnection()
    {
        if (m_stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        if (m_dbc) {
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        }
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

protected:
    bool ConnectWith(const QByteArray& text)
    {
        return SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)) &&
               SQL_SUCCEEDED(SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
               SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc)) &&
               SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())),
                                              SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)) &&
               SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
    }

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

} // namespace importbench
