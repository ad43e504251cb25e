/*
 * Builds the ODBC connection strings for an old database, either an Access file or an SQL Server
 * database, and opens the connection. CreateOldDbReader picks the reader class from the source.
 * For an Access reader, ChooseDriver has to run before the string is built for its choice to
 * appear there, and Connect adds checks of the file around the driver's own attempt.
 */
#include "db_admin/PvxDb.h"

#include "db_admin/ImportDbDlgModel.h"
#include "db_server/OdbcEnv.h"

CPVX_DB::CPVX_DB(const QString& servicePath, IDbError* errorSink) : ODBC_Server(errorSink), m_servicePath(servicePath)
{
}

CPVX_DB::~CPVX_DB() = default;

QString CPVX_DB::GetConnectionString() const
{
    return QString();
}

CPVX_MDB_DB::CPVX_MDB_DB(const QString& databasePath, const QString& servicePath, IDbError* errorSink)
    : CPVX_DB(servicePath, errorSink), m_databasePath(databasePath)
{
    // The Access driver of this platform is an 8-bit one.
    SetNarrowConnect(true);
}

QString CPVX_MDB_DB::GetConnectionString() const
{
    // Until ChooseDriver has stored a name, the first known driver name stands in.
    return AccessFileConnectionString(m_driver.isEmpty() ? AccessDriverNames().value(0) : m_driver, m_databasePath);
}

bool CPVX_MDB_DB::Connect(const QString& connectionString, void* parentWindow, int isolation)
{
    // A path the driver cannot be given is refused with its reason, not passed on.
    if (connectionString.isEmpty()) {
        // Only an empty argument leads to this check; a string supplied by the caller goes on to
        // the driver as it is.
        if (const QString why = AccessPathRefusal(m_databasePath); !why.isEmpty()) {
            Report(why);
            return false;
        }
    }
    if (CPVX_DB::Connect(connectionString, parentWindow, isolation)) {
        // The driver opens a cut file and fails or reads nonsense later: the file
        // is looked at first (not a stand-in reached through another driver).
        if (connectionString == CPVX_MDB_DB::GetConnectionString()) {
            if (const QString problem = AccessFileProblem(m_databasePath); !problem.isEmpty()) {
                // Closed before reporting, so that a false return leaves no connection open on a
                // file that was refused.
                Disconnect();
                Report(problem);
                return false;
            }
        }
        return true;
    }
    // The driver may say nothing of the file itself.
    if (const QString problem = AccessFileProblem(m_databasePath); !problem.isEmpty())
        Report(problem);
    return false;
}

void CPVX_MDB_DB::ChooseDriver()
{
    m_driver = DriverForConnection(AccessDriverNames());
}

CPVX_SQL_DB::CPVX_SQL_DB(const QString& driver, const QString& server, const QString& database, const QString& user,
                         const QString& password, int trusted, const QString& servicePath, IDbError* errorSink)
    : CPVX_DB(servicePath, errorSink),
      m_driver(driver),
      m_server(server),
      m_database(database),
      m_user(user),
      m_password(password),
      m_trusted(trusted)
{
}

QString CPVX_SQL_DB::GetConnectionString() const
{
    // The three values go into one arg() call, which replaces all places in a single pass: a
    // database named "a%1b" keeps its "%1", where chained calls would substitute into it.
    const QString text = QStringLiteral("Driver=%1;Server=%2;Database=%3;")
                             .arg(BraceConnectionValue(m_driver), BraceConnectionValue(m_server),
                                  BraceConnectionValue(m_database));
    // With a trusted connection the stored user and password stay out of the string.
    if (m_trusted != 0)
        return text + QStringLiteral("Trusted_Connection=Yes;MARS_Connection=Yes;");
    return text + QStringLiteral("Uid=%1;Pwd=%2;").arg(BraceConnectionValue(m_user), BraceConnectionValue(m_password));
}

namespace {

OldDbReaderMaker g_readerMaker;

} // namespace

void SetOldDbReaderMaker(OldDbReaderMaker maker)
{
    g_readerMaker = std::move(maker);
}

std::unique_ptr<CPVX_DB> CreateOldDbReader(const OldDbSource& source, IDbError* sink)
{
    // An installed maker comes before the choice of kind, so it receives Access and server sources
    // alike.
    if (g_readerMaker)
        return g_readerMaker(source, sink);
    if (source.sql)
        return std::make_unique<CPVX_SQL_DB>(source.driver, source.server, source.database, source.user,
                                             source.password, source.trusted ? 1 : 0, source.servicePath, sink);
    return std::make_unique<CPVX_MDB_DB>(source.databasePath, source.servicePath, sink);
}
