/*
 * Owns the process's ODBC environment handle and answers what can be reached through it: installed
 * drivers, the servers a driver offers, and the way an Access file is named to its driver.
 * GetOdbcEnv builds the object on first use; its constructor allocates the handle, asks for ODBC 3
 * behaviour and reads the driver list. A failure there is only logged, so users of the handle must
 * test it for null. Driver choices read the list afresh and follow the caller's order of
 * preference. Connections hang on this handle, so it has to be freed after them.
 */
#include "db_server/OdbcEnv.h"

#include "db_server/OdbcText.h"
#include "common/TimeValue.h"

#include <QFile>
#include <QFileInfo>

#include <sql.h>
#include <sqlext.h>

#include <memory>

// The line is built before the lock is taken, which then covers only the append. The text goes in
// last, because a "%1" inside it would otherwise be replaced by a later arg call.
void ODBCLog::Add(const QString& text)
{
    const SYSTEMTIME now = GetLocalTime();
    const QString line = QStringLiteral("{%1/%2/%3 %4:%5:%6.%7  %8\n")
                             .arg(now.wYear, 4, 10, QLatin1Char('0'))
                             .arg(now.wMonth, 2, 10, QLatin1Char('0'))
                             .arg(now.wDay, 2, 10, QLatin1Char('0'))
                             .arg(now.wHour, 2, 10, QLatin1Char('0'))
                             .arg(now.wMinute, 2, 10, QLatin1Char('0'))
                             .arg(now.wSecond, 2, 10, QLatin1Char('0'))
                             .arg(now.wMilliseconds, 3, 10, QLatin1Char('0'))
                             .arg(text);
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.append(line);
}

QStringList ODBCLog::Lines() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

ODBCEnv::ODBCEnv()
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        m_log.Add(QStringLiteral("ODBC : Error while allocating the env. handle"));
        return;
    }
    m_env = env;
    // ODBC wants the version declared before drivers are listed or connections allocated, hence
    // the place between the allocation and ReadDrivers.
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        m_log.Add(QStringLiteral("ODBC : Error while setting the env. attr"));
    ReadDrivers();
}

ODBCEnv::~ODBCEnv()
{
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(m_env));
}

void ODBCEnv::ReadDrivers()
{
    // Cleared ahead of the handle test, so that without an environment the list is empty rather
    // than stale.
    m_drivers.clear();
    if (!m_env)
        return;
    SQLWCHAR description[128];
    SQLWCHAR attributes[1024];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        const SQLRETURN rc = SQLDriversW(static_cast<SQLHENV>(m_env), direction, description, 128,
                                         &descriptionLength, attributes, 1024, &attributesLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        m_drivers.push_back(FromSqlWchar(description));
        direction = SQL_FETCH_NEXT;
    }
}

bool ODBCEnv::IsDriverInstalled(const QString& driverName)
{
    ReadDrivers();
    for (const QString& driver : m_drivers) {
        if (driver.compare(driverName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ODBCEnv::FirstInstalledDriver(const QStringList& names)
{
    ReadDrivers();
    return PickInstalledDriver(names, m_drivers);
}

QStringList MySqlDriverNames()
{
    return {QStringLiteral("MySQL ODBC 5.3 Unicode Driver"), QStringLiteral("MariaDB Unicode")};
}

QStringList AccessDriverNames()
{
    return {QStringLiteral("Microsoft Access Driver (*.mdb)"), QStringLiteral("MDBTools")};
}

// The tests run in order and the first that matches gives the reason. The empty path comes first
// because front() needs at least one character.
QString AccessPathRefusal(const QString& path)
{
    bool control = false;
    for (QChar c : path)
        control = control || c.category() == QChar::Other_Control;
    // Position matters: "C:/DSNs/a=b.mdb" is refused, while "a=DSN.mdb" passes because its '='
    // stands before the "DSN".
    const qsizetype dsn = path.indexOf(QStringLiteral("DSN"));
    QString why;
    if (path.isEmpty())
        why = QStringLiteral("no file was named");
    else if (path.contains(QLatin1Char(';')))
        why = QStringLiteral("its path holds a ';', where the driver ends the name");
    else if (control)
        why = QStringLiteral("its path holds a control character");
    else if (path.front().isSpace() || path.front() == QLatin1Char('{'))
        why = QStringLiteral("its path starts with a blank or a '{'");
    else if (dsn >= 0 && path.indexOf(QLatin1Char('='), dsn) > dsn)
        why = QStringLiteral("its path holds \"DSN\" and then a '=', which the driver takes for a data source");
    else if (path.toUtf8().size() > 255)
        why = QStringLiteral("its path is longer than the driver's 255 bytes");
    if (why.isEmpty())
        return QString();
    // Both values go in with one arg call, so a "%2" within the path stays as it is.
    return QStringLiteral("The Access file cannot be opened through the ODBC driver: %1. Move or rename it: %2")
        .arg(why, path);
}

QString AccessFileConnectionString(const QString& driver, const QString& path)
{
    if (!AccessPathRefusal(path).isEmpty())
        return QString();
    // The usual driver's own spelling of the key; Debian's needs it in capitals.
    const bool mdbTools = driver.compare(QStringLiteral("MDBTools"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("Driver={%1};%2=%3;").arg(driver, mdbTools ? QStringLiteral("DBQ") : QStringLiteral("Dbq"), path);
}

QString AccessFileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The Access file does not exist: %1").arg(path);
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("The Access file cannot be read: %1 (%2)")
            .arg(path, info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
    // Every Jet and ACE file names its format from its fifth byte on.
    const QByteArray head = file.read(19);
    // The first four bytes are skipped; both format names have 15 characters, which makes up the
    // 19 bytes read.
    if (head.size() < 19 || (head.mid(4) != "Standard Jet DB" && head.mid(4) != "Standard ACE DB"))
        return QStringLiteral("The file is no Access database: %1").arg(path);
    // The version byte at 20 gives the page size (0: Jet 3, 2 KiB; else 4 KiB); a
    // file is whole pages, at least the header page and the catalogue's.
    file.seek(20);
    const QByteArray version = file.read(1);
    // A version byte that cannot be read counts as the 4 KiB format. The smallest accepted file is
    // three pages, 6144 or 12288 bytes.
    const qint64 page = !version.isEmpty() && version[0] == 0 ? 2048 : 4096;
    if (info.size() < 3 * page || info.size() % page != 0)
        return QStringLiteral("The Access file is cut short: %1 (%2 bytes, not whole pages of %3)")
            .arg(path)
            .arg(info.size())
            .arg(page);
    return QString();
}

// The outer loop runs over the wanted names, so their order decides and not that of the installed
// list. The result has the spelling of the installed driver.
QString PickInstalledDriver(const QStringList& names, const std::vector<QString>& installed)
{
    for (const QString& name : names) {
        for (const QString& driver : installed) {
            if (driver.compare(name, Qt::CaseInsensitive) == 0)
                return driver;
        }
    }
    return QString();
}

QString DriverForConnection(const QStringList& names)
{
    ODBCEnv* env = GetOdbcEnv();
    const QString found = env ? env->FirstInstalledDriver(names) : QString();
    return found.isEmpty() ? names.value(0) : found;
}

// The result is true on every path, so callers look at what was added to servers. The browse
// call's return code is not used: the answer buffer starts zeroed, and a call that writes nothing
// yields no names.
bool ODBCEnv::BrowseServers(std::vector<QString>& servers, const QString& driverName)
{
    if (!m_env)
        return true;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, static_cast<SQLHENV>(m_env), &dbc)))
        return true;
    const std::u16string request = ToSqlText(QStringLiteral("DRIVER={%1};").arg(driverName));
    std::vector<SQLWCHAR> answer(8196, 0);
    SQLSMALLINT answerLength = 0;
    SQLBrowseConnectW(dbc, SqlChars(request), SQL_NTS, answer.data(), SQLSMALLINT(answer.size() - 1), &answerLength);
    // A driver may report the full length of an answer it had to cut, so the length is held within
    // the buffer.
    const int length = qBound(0, int(answerLength), int(answer.size() - 1));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(answer.data()), length);
    for (const QString& name : ParseBrowseServerList(text))
        servers.push_back(name);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    return true;
}

// For "SERVER={A,,B};UID=?" this gives A and B. A name is taken only at a ',' or '}', so one cut
// off by the end of the answer is dropped.
std::vector<QString> ParseBrowseServerList(const QString& answer)
{
    std::vector<QString> names;
    const qsizetype open = answer.indexOf(QLatin1Char('{'));
    if (open < 0)
        return names;
    QString name;
    for (qsizetype i = open + 1; i < answer.size(); ++i) {
        const QChar c = answer[i];
        if (c == QLatin1Char(',') || c == QLatin1Char('}')) {
            if (!name.isEmpty())
                names.push_back(name);
            name.clear();
            if (c == QLatin1Char('}'))
                break;
        } else {
            name.append(c);
        }
    }
    return names;
}

namespace {
std::unique_ptr<ODBCEnv>& Instance()
{
    static std::unique_ptr<ODBCEnv> env;
    return env;
}
} // namespace

ODBCEnv* GetOdbcEnv()
{
    std::unique_ptr<ODBCEnv>& env = Instance();
    if (!env)
        env = std::make_unique<ODBCEnv>();
    return env.get();
}

// Pointers handed out by GetOdbcEnv dangle after this, and a later call there would build a new
// environment.
void FreeOdbcEnv() { Instance().reset(); }

bool EnumOdbcServers(std::vector<QString>& servers, const QString& driverName)
{
    return GetOdbcEnv()->BrowseServers(servers, driverName);
}
