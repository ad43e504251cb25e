#pragma once

#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

// The environment's own record of its set-up failures, kept in memory only.
class ODBCLog
{
public:
    // Appends "{yyyy/mm/dd hh:mm:ss.mmm  text\n" with the local time.
    void Add(const QString& text);
    QStringList Lines() const;

private:
    mutable std::mutex m_lock;
    QStringList m_lines;
};

// The one ODBC 3 environment of a process: connections are allocated on its handle,
// the server back ends ask it whether their driver is installed. Created on first
// use from the thread that opens or lists databases, deleted at exit.
class ODBCEnv
{
public:
    ODBCEnv();
    ~ODBCEnv();
    ODBCEnv(const ODBCEnv&) = delete;
    ODBCEnv& operator=(const ODBCEnv&) = delete;

    // The environment handle (an SQLHENV); null when allocating it failed.
    void* GetHandle() const { return m_env; }

    // Refills the list of installed driver descriptions.
    void ReadDrivers();
    const std::vector<QString>& GetDrivers() const { return m_drivers; }
    // Reads the driver list afresh and compares without regard to letter case.
    bool IsDriverInstalled(const QString& driverName);
    // The first of names (a back end's driver names, the usual one first) that
    // the installed drivers hold, read afresh; empty when none is installed.
    QString FirstInstalledDriver(const QStringList& names);
    // Appends the names of the first braced value list of the driver's browse
    // answer (the servers offered for SERVER); true also when nothing was found.
    bool BrowseServers(std::vector<QString>& servers, const QString& driverName);

    const ODBCLog& GetLog() const { return m_log; }

private:
    void* m_env = nullptr;
    std::vector<QString> m_drivers;
    ODBCLog m_log;
};

// The process-wide environment, made on first use.
ODBCEnv* GetOdbcEnv();

// The names a driver is registered under: the usual one first, then those of
// other installations (Debian's odbc-mariadb and odbc-mdbtools).
QStringList MySqlDriverNames();
QStringList AccessDriverNames();
// Why an Access file's path cannot be put into a connection string safely, for
// the user; empty when it can. Debian's mdbtools driver takes the name after the
// key as it stands up to the first ';', skips leading blanks, takes "DSN" with a
// '=' anywhere after it for a data source name and copies the name into a buffer
// of 256 bytes; a brace in front would start a quoted value for other parsers.
QString AccessPathRefusal(const QString& path);
// The connection string of an Access file through the named driver, the path as
// it stands after the key ("DBQ" in capitals for mdbtools, which takes no other
// spelling and keeps braces as part of the name); empty when AccessPathRefusal
// refuses the path.
QString AccessFileConnectionString(const QString& driver, const QString& path);
// What is wrong with the named file for an Access driver (missing, unreadable,
// no Jet or ACE database); empty when nothing is seen from outside. Debian's
// mdbtools driver refuses such a file without a diagnostic record.
QString AccessFileProblem(const QString& path);
// The first of names found in installed (letter case aside); empty when none.
QString PickInstalledDriver(const QStringList& names, const std::vector<QString>& installed);
// The driver a connection string names: the first installed of names, else the
// first name (whose failure to connect then says what is missing).
QString DriverForConnection(const QStringList& names);
// Deletes the process-wide environment (at exit, after every connection is gone).
void FreeOdbcEnv();
bool EnumOdbcServers(std::vector<QString>& servers, const QString& driverName);

// The names of the first "{a,b,...}" list of a browse answer; empty names dropped.
std::vector<QString> ParseBrowseServerList(const QString& answer);
