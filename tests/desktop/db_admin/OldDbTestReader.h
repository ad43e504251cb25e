#pragma once

#include "db_admin/PvxDb.h"
#include "db_server/PvxMdbSrv.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QString>

#include <memory>

// The old databases of these tests are SQLite files (no tool here writes
// Access files), read through Debian's SQLite ODBC driver under a private
// driver name. That driver cannot open a braced Database= value, so the path
// goes in as it is (the tests' paths hold no ';').
namespace olddbtest {

inline constexpr char kDriver[] = "PVX Old SQLite";

// Registers the driver in a private odbcinst.ini in folder.
inline bool RegisterDriver(const QString& folder)
{
    QFile ini(folder + QStringLiteral("/odbcinst.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(QByteArray("[") + kDriver + "]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
    // Debian's real Access driver, as its package registers it, for the real files.
    ini.write("[MDBTools]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\nFileUsage=1\n");
    ini.close();
    qputenv("ODBCSYSINI", folder.toLocal8Bit());
    return true;
}

// RegisterDriver in one folder for the whole process: the driver manager keeps
// the folder it read first, so a test's own folder would be gone for the next.
inline bool RegisterDriversOnce()
{
    static QTemporaryDir folder;
    return folder.isValid() && RegisterDriver(folder.path());
}

class ServiceDb : public CPVX_MDB_SRV
{
public:
    using CPVX_MDB_SRV::CPVX_MDB_SRV;
    QString GetConnectionString(const QString& path) const override
    {
        return QStringLiteral("Driver={%1};Database=%2;").arg(QLatin1String(kDriver), path);
    }
};

// The old-database reader over the SQLite driver; sorts: whether it leaves
// ORDER BY out and sorts itself, as through the Access driver.
class OldDb : public CPVX_MDB_DB
{
public:
    OldDb(const QString& path, const QString& servicePath, IDbError* sink, bool sorts = true)
        : CPVX_MDB_DB(path, servicePath, sink), m_path(path), m_sorts(sorts)
    {
    }
    QString GetConnectionString() const override
    {
        return QStringLiteral("Driver={%1};Database=%2;").arg(QLatin1String(kDriver), m_path);
    }
    bool SortsRowsItself() const override { return m_sorts; }
    std::unique_ptr<CPVX_MDB_SRV> CreateServiceReader(IDbError* sink) const override
    {
        return std::make_unique<ServiceDb>(sink);
    }

private:
    QString m_path;
    bool m_sorts;
};

// Runs the fixture generator beside these tests; the error text, empty on success.
inline QString MakeFixture(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral(PVX_OLD_DB_FIXTURES "/old_pvx_db.py")} + arguments);
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return QString::fromLocal8Bit(python.readAllStandardError()) + QStringLiteral(" (fixture failed)");
    return QString();
}

} // namespace olddbtest
