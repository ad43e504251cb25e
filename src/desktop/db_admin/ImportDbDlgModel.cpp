/*
 * Holds the choices of the two import dialogs and judges them without widgets. The file model
 * trims and checks two paths; the SQL model takes a snapshot of the fields through ReadFields(),
 * from which the server list, the database list and the connection string are built. ReadFields()
 * must therefore run before any of these is asked for.
 */
#include "db_admin/ImportDbDlgModel.h"

#include "db_admin/ODBCEnum.h"
#include "db_server/DbMsSql.h"
#include "settings/StrBearings.h"

#include <QFileInfo>

// For example, a}b becomes {a}}b}, and an empty value becomes {}.
QString BraceConnectionValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

void ImportDbDlgModel::OnFieldsRead(const QString& database, const QString& service)
{
    m_databasePath = database.trimmed();
    m_servicePath = service.trimmed();
}

QString ImportDbDlgModel::Refusal() const
{
    // Each text starts with the field's own label, so the user sees which path is meant.
    if (m_databasePath.isEmpty())
        return g_strImportDlg.MDBDatabaseFile + QStringLiteral(": no file is given.");
    const auto missing = [](const QString& label, const QString& path) {
        const QFileInfo info(path);
        if (!info.exists())
            return label + QStringLiteral(": the file does not exist: ") + path;
        return info.isFile() ? QString() : label + QStringLiteral(": this is no file: ") + path;
    };
    if (const QString why = missing(g_strImportDlg.MDBDatabaseFile, m_databasePath); !why.isEmpty())
        return why;
    // An empty service path is accepted, but one that is given must name an existing file.
    return m_servicePath.isEmpty() ? QString() : missing(g_strImportDlg.MDBServiceDatabase, m_servicePath);
}

QStringList ImportDbDlgSqlModel::AvailableDrivers()
{
    QStringList drivers;
    // These objects are made only to ask whether their driver is installed and what it is called.
    DB_MsSql_2008 server2008(QString(), nullptr);
    if (server2008.Exists())
        drivers << server2008.GetTypeName();
    DB_MsSql_2012 server2012(QString(), nullptr);
    if (server2012.Exists())
        drivers << server2012.GetTypeName();
    return drivers;
}

void ImportDbDlgSqlModel::ReadFields(const QString& driver, const QString& server, const QString& database,
                                     const QString& user, const QString& password, const QString& servicePath)
{
    m_driver = driver;
    m_server = server;
    m_database = database;
    m_user = user;
    m_password = password;
    m_servicePath = servicePath;
}

const QStringList& ImportDbDlgSqlModel::OnServerListOpened(const ServerLister& lister)
{
    if (m_servers.isEmpty() && lister) {
        for (const QString& server : lister(m_driver))
            m_servers << server;
    }
    return m_servers;
}

ImportDbDlgSqlModel::ListResult ImportDbDlgSqlModel::OnDatabaseListOpened(ODBCEnum& enumerator)
{
    ListResult result = ListResult::Ok;
    std::vector<QString> names;
    // The names go into a local list first, so a failure at either step leaves m_databases as it
    // was.
    if (!enumerator.Connect(ConnectionString(), nullptr, 1)) {
        result = ListResult::ConnectFailed;
    } else if (!enumerator.ReadDatabaseNames(names)) {
        result = ListResult::ReadFailed;
    } else {
        m_databases.clear();
        for (const QString& name : names)
            m_databases << name;
    }
    enumerator.Disconnect();
    return result;
}

QString ImportDbDlgSqlModel::ConnectionString() const
{
    // Both values go into one arg() call, which replaces the markers in a single pass; with
    // chained calls a "%2" inside the driver name would be taken for a marker.
    QString text = QStringLiteral("Driver=%1;Server=%2;").arg(BraceConnectionValue(m_driver), BraceConnectionValue(m_server));
    if (m_trusted)
        return text + QStringLiteral("Trusted_Connection=Yes;MARS_Connection=Yes;");
    return text + QStringLiteral("Uid=%1;Pwd=%2;").arg(BraceConnectionValue(m_user), BraceConnectionValue(m_password));
}
