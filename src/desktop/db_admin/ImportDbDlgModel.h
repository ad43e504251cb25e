#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class IDbError;
class ODBCEnum;

// The rules of the two import source dialogs, without widgets. They only
// collect where the old data are; the import reads the choice after OK.

// ImportDbDlg: an old database file and its service database file, picked in
// the file pickers or typed into their fields.
class ImportDbDlgModel
{
public:
    // chosen: the picked file, empty when the picker was cancelled (clears the path).
    void OnDatabaseBrowsed(const QString& chosen) { m_databasePath = chosen; }
    void OnServiceBrowsed(const QString& chosen) { m_servicePath = chosen; }
    // The fields' texts as they stand when OK is pressed or a picker opens.
    void OnFieldsRead(const QString& database, const QString& service);
    // Empty when OK may close the dialog; else what is wrong with the paths, for a
    // box that leaves the dialog open: no database file, or a file given that is
    // not there (the service file may be left empty).
    QString Refusal() const;
    bool Accept() const { return Refusal().isEmpty(); }
    const QString& GetDatabasePath() const { return m_databasePath; }
    const QString& GetServicePath() const { return m_servicePath; }

private:
    QString m_databasePath;
    QString m_servicePath;
};

// ImportDbDlg_SQL: driver, server, database, credentials and the service file.
class ImportDbDlgSqlModel
{
public:
    using ServerLister = std::function<std::vector<QString>(const QString& driverName)>;

    enum class ListResult
    {
        Ok,
        ConnectFailed, // "Can't connect sql server"
        ReadFailed,    // "Can't read database names"
    };

    // The SQL Server drivers of the 2008 and 2012 back ends that are installed.
    static QStringList AvailableDrivers();

    // The texts of the fields as the dialog shows them.
    void ReadFields(const QString& driver, const QString& server, const QString& database, const QString& user,
                    const QString& password, const QString& servicePath);
    // The server list asks the driver only while it is empty.
    const QStringList& OnServerListOpened(const ServerLister& lister);
    // Every opening connects again; a successful read replaces the list, so
    // names do not repeat, a failed one keeps it. enumerator: not connected;
    // disconnected afterwards.
    ListResult OnDatabaseListOpened(ODBCEnum& enumerator);
    const QStringList& GetServers() const { return m_servers; }
    const QStringList& GetDatabases() const { return m_databases; }

    void SetTrusted(bool trusted) { m_trusted = trusted; }
    bool IsTrusted() const { return m_trusted; }
    bool AreCredentialsEnabled() const { return !m_trusted; }
    // Driver, server and either the trusted flag or user and password; each value
    // in braces so that ';' or '}' cannot add keys.
    QString ConnectionString() const;

    const QString& GetDriver() const { return m_driver; }
    const QString& GetServer() const { return m_server; }
    const QString& GetDatabaseName() const { return m_database; }
    const QString& GetUser() const { return m_user; }
    const QString& GetPassword() const { return m_password; }
    const QString& GetServicePath() const { return m_servicePath; }

private:
    QString m_driver;
    QString m_server;
    QString m_database;
    QString m_user;
    QString m_password;
    QString m_servicePath;
    bool m_trusted = false;
    QStringList m_servers;
    QStringList m_databases;
};

// Where the old data are, as the import source dialog left it.
struct OldDbSource
{
    bool sql = false;
    QString databasePath; // Access file
    QString servicePath;
    QString driver; // server database
    QString server;
    QString database;
    QString user;
    QString password; // in memory only
    bool trusted = false;
};

// "{" + value + "}" with every "}" doubled: a connection-string value that
// cannot end early.
QString BraceConnectionValue(const QString& value);
