/*
 * Connects a plant database to MS SQL Server or MySQL over ODBC and handles its transactions,
 * stored settings, and creation or removal through a dialog. The base class holds the common
 * course of each operation and calls virtual methods for what differs between servers: driver
 * names, the server part of the connection string, identifier quoting and steps after connecting.
 * Opening goes from the name check through connection and USE to the table check, and each step
 * needs the one before. Two flags, m_inTransaction and m_transactionFailed, tie the transaction
 * methods to closing and reconnecting.
 */
#include "db_server/DbMsSql.h"

#include "db/DbOpen.h"
#include "db/DbRegistry.h"
#include "db_server/OdbcEnv.h"
#include "db_server/ServerPassword.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StrDb.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace {

// Returned by reference, so that SetDialog can assign the pointer that RunDialogForNewObject
// reads.
IServerDbDialog*& Dialog()
{
    static IServerDbDialog* dialog = nullptr;
    return dialog;
}

} // namespace

DB_MsSql_2008::DB_MsSql_2008(const QString& name, IDbError* errorSink)
    : I_Db(name, errorSink), ODBC_Server_2008(errorSink)
{
}

DB_MsSql_2008::~DB_MsSql_2008()
{
    // The tree is freed only after a successful close, as on the failure path of Open. Virtual
    // calls made here reach this class's versions, since the derived parts are already gone.
    if (ODBC_Server::IsConnected() && Close())
        FreeTree();
}

void DB_MsSql_2008::SetDialog(IServerDbDialog* dialog) { Dialog() = dialog; }

// The text has two uses: SaveSettings stores it as "Type", and by default it is the ODBC driver
// name to look for. Changing it affects both.
QString DB_MsSql_2008::GetTypeName() const { return QStringLiteral("Sql Server Native Client 10.0"); }
QString DB_MsSql_2008::GetDisplayName() const { return QStringLiteral("Online [MS SQL Server 2008]"); }
int DB_MsSql_2008::GetNewCommandId() { return 32794; }
int DB_MsSql_2008::GetNewDbRouteFormat() { return 1; }

QString DB_MsSql_2012::GetTypeName() const { return QStringLiteral("Sql Server Native Client 11.0"); }
QString DB_MsSql_2012::GetDisplayName() const { return QStringLiteral("Online [MS SQL Server 2012/14]"); }
int DB_MsSql_2012::GetNewCommandId() { return 33511; }

QString DB_MySql::GetTypeName() const { return QStringLiteral("MySQL ODBC 5.3 Unicode Driver"); }
QString DB_MySql::GetDisplayName() const { return QStringLiteral("Online [MySQL]"); }
int DB_MySql::GetNewCommandId() { return 33858; }
int DB_MySql::GetNewDbRouteFormat() { return 0; }

// A derived back end has to override this, or the dialog and CreateInstance would produce an
// object of its base class with the wrong driver and SQL.
DB_MsSql_2008* DB_MsSql_2008::MakeSame(const QString& name, IDbError* errorSink) const
{
    return new DB_MsSql_2008(name, errorSink);
}
DB_MsSql_2008* DB_MsSql_2012::MakeSame(const QString& name, IDbError* errorSink) const
{
    return new DB_MsSql_2012(name, errorSink);
}
DB_MsSql_2008* DB_MySql::MakeSame(const QString& name, IDbError* errorSink) const
{
    return new DB_MySql(name, errorSink);
}

I_Db* DB_MsSql_2008::CreateInstance(const QString& name, IDbError* errorSink) { return MakeSame(name, errorSink); }

bool DB_MsSql_2008::Exists() { return !GetOdbcEnv()->FirstInstalledDriver(DriverNames()).isEmpty(); }

QStringList DB_MySql::DriverNames() const { return MySqlDriverNames(); }

QString DB_MsSql_2008::GetConnectionText() const
{
    return QStringLiteral("%1, %2, %3").arg(Server, Name, Trusted ? QStringLiteral("--") : User);
}

void DB_MsSql_2008::ReportText(const QString& text)
{
    // The text goes in as an argument and not as the format, so a percent sign in it is not taken
    // for a placeholder.
    if (ErrorSink)
        ErrorSink->ReportError(QStringLiteral("%s"), {text});
}

void DB_MsSql_2008::ShowText(const QString& text)
{
    if (ErrorSink)
        ErrorSink->ShowError(text);
}

namespace {

// "host:port" names a MySQL server on another port than 3306; port 0 without one.
void SplitMySqlServer(const QString& server, QString& host, int& port)
{
    // "db:3307" gives host "db" and port 3307. "db:" and "db:70000" fail the number or range test,
    // so the whole text stays the host and the port is 0.
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    bool numeric = false;
    port = colon > 0 ? server.mid(colon + 1).toInt(&numeric) : 0;
    if (numeric && port > 0 && port < 65536) {
        host = server.left(colon);
        return;
    }
    port = 0;
    host = server;
}

// The driver's reason when it found no server at the address, as opposed to a
// server that answered and refused.
bool IsServerNotReached(const ConnectFailure& failure)
{
    static const int notReached[] = {2002, 2003, 2005, 2006, 2013};
    // SQLSTATE classes are tried first; the driver's native codes then catch failures reported
    // under another state.
    if (failure.state.startsWith(QStringLiteral("08")) || failure.state.startsWith(QStringLiteral("HYT")))
        return true;
    return std::find(std::begin(notReached), std::end(notReached), failure.native) != std::end(notReached);
}

} // namespace

QString DB_MsSql_2008::ServerPart() const { return QStringLiteral("Server=%1;").arg(QuoteConnectionValue(Server)); }

QString DB_MySql::ServerPart() const
{
    QString host;
    int port = 0;
    SplitMySqlServer(Server, host, port);
    // The separate Port key is written only for a port found in the server field; otherwise the
    // whole field goes in as the server.
    if (port > 0)
        return QStringLiteral("Server=%1;Port=%2;").arg(QuoteConnectionValue(host)).arg(port);
    return DB_MsSql_2008::ServerPart();
}

QString DB_MsSql_2008::ServerAndPortText() const
{
    // "host,port" names the port; "host\instance" an instance, whose port the
    // server's browser gives.
    const QString host = Server.isEmpty() ? QStringLiteral("(local)") : Server;
    // The comma is tested before the backslash because an explicit port takes precedence:
    // "db,1444" gives "db, port 1444", "db\plant" stays as it is, and an empty field gives
    // "(local), port 1433".
    const qsizetype comma = host.lastIndexOf(QLatin1Char(','));
    if (comma > 0)
        return QStringLiteral("%1, port %2").arg(host.left(comma).trimmed(), host.mid(comma + 1).trimmed());
    if (host.contains(QLatin1Char('\\')))
        return host;
    return QStringLiteral("%1, port 1433").arg(host);
}

QString DB_MySql::ServerAndPortText() const
{
    QString host;
    int port = 0;
    SplitMySqlServer(Server, host, port);
    return QStringLiteral("%1, port %2").arg(host.isEmpty() ? QStringLiteral("localhost") : host).arg(port > 0 ? port : 3306);
}

QString DB_MsSql_2008::ConnectionFailureText(const ConnectFailure& failure) const
{
    QString what = QStringLiteral("The connection could not be made.");
    // A refused login is tested first, so it is never described as an unreachable server.
    if (failure.state == QStringLiteral("28000"))
        what = QStringLiteral("The server refused the user name or the password.");
    else if (IsServerNotReached(failure))
        what = QStringLiteral("The server could not be reached.");
    const QString user =
        Trusted ? QStringLiteral("the account of this computer (trusted connection)") : QStringLiteral("\"%1\"").arg(User);
    QString reason = failure.message.isEmpty() ? QStringLiteral("(no reason given)") : failure.message;
    // Drivers may quote parts of the connection string in their messages, so the password is
    // masked before the text is put together. The empty check matters: replacing an empty string
    // would insert asterisks between all characters.
    if (!Password.isEmpty())
        reason.replace(Password, QStringLiteral("********"));
    // One arg call with all values replaces the markers in a single pass, so a "%2" inside a
    // server name or driver message is left alone.
    return QStringLiteral("%1\n\n%2\nServer: %3\nUser: %4\nThe driver says: %5")
        .arg(g_strDb.FailToConnect, what, ServerAndPortText(), user, reason);
}

// Joins driver, server, login and driver options in that order. User and password are quoted
// because a semicolon in them would otherwise end the value early. A trusted connection carries
// neither.
QString DB_MsSql_2008::BuildConnectionString() const
{
    const QString driver = QStringLiteral("Driver={%1};").arg(m_driver.isEmpty() ? DriverNames().value(0) : m_driver);
    if (Trusted)
        return driver + ServerPart() + QStringLiteral("Trusted_Connection=Yes;") + ConnectionOptions();
    return driver + ServerPart()
           + QStringLiteral("Uid=%1;Pwd=%2;").arg(QuoteConnectionValue(User), QuoteConnectionValue(Password))
           + ConnectionOptions();
}

bool DB_MsSql_2008::ConnectToServer(QWidget*)
{
    QString failure;
    // The QString argument selects the virtual overload, so a MySQL object also runs its time zone
    // step here.
    if (ConnectToServer(failure))
        return true;
    // An empty text means that the failure has already been reported by a statement; showing it
    // would open an empty box.
    if (!failure.isEmpty())
        ShowText(failure);
    return false;
}

bool DB_MsSql_2008::ConnectToServer(QString& failure)
{
    // The driver has to be chosen before the string is built, since BuildConnectionString reads
    // m_driver.
    m_driver = DriverForConnection(DriverNames());
    ConnectFailure refused;
    QString connection = BuildConnectionString();
    // Read uncommitted: reads do not wait for other sessions' writes, but can see rows that are
    // later rolled back.
    const bool connected = ConnectQuietly(connection, SQL_TXN_READ_UNCOMMITTED, refused);
    connection.fill(QLatin1Char(' ')); // it holds the password
    failure = connected ? QString() : ConnectionFailureText(refused);
    return connected;
}

bool DB_MySql::ConnectToServer(QString& failure)
{
    // The base call clears failure on success, so a refused SET below returns false with an empty
    // text. The connection is dropped then, because stamps would be converted in a session with
    // another time zone.
    if (!DB_MsSql_2008::ConnectToServer(failure))
        return false;
    if (!Execute(QStringLiteral("SET time_zone = '+00:00';"))) {
        // Said by the statement.
        Disconnect();
        return false;
    }
    return true;
}

bool DB_MsSql_2008::Reconnect(QString& failure)
{
    // A transaction's earlier statements went with the old connection: the rest
    // must not be committed over a new one.
    if (m_inTransaction) {
        // m_inTransaction stays set, so the owner's later commit still arrives, finds the failure
        // flag and returns false.
        m_transactionFailed = true;
        return false;
    }
    if (!IsValidDatabaseName(Name) || !ConnectToServer(failure))
        return false;
    // A new connection has not selected the plant database yet; without this, later statements
    // would run against the login's default one.
    if (!Execute(QStringLiteral("USE %1;").arg(QuoteDatabaseName(Name)))) {
        Disconnect();
        return false;
    }
    return true;
}

// Has to pass before a name is put into a statement. Length counts UTF-16 units. Spaces, brackets
// and backticks are allowed, as QuoteDatabaseName deals with them.
bool DB_MsSql_2008::IsValidDatabaseName(const QString& name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Only the closing bracket needs doubling, since it alone could end the identifier: a]b becomes
// [a]]b].
QString DB_MsSql_2008::QuoteDatabaseName(const QString& name) const
{
    QString quoted = name;
    quoted.replace(QStringLiteral("]"), QStringLiteral("]]"));
    return QLatin1Char('[') + quoted + QLatin1Char(']');
}

QString DB_MySql::QuoteDatabaseName(const QString& name) const
{
    QString quoted = name;
    quoted.replace(QStringLiteral("`"), QStringLiteral("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

bool DB_MsSql_2008::IsOpen() { return ODBC_Server::IsConnected(); }

bool DB_MsSql_2008::IsViewOnly()
{
    if (ODBC_Server::IsConnected())
        return I_Db::IsViewOnly();
    // Without a connection the online units decide: true with at least one, false with none.
    std::vector<IOnlineUnit*> units;
    CopyOnlineUnits(units);
    return !units.empty();
}

bool DB_MsSql_2008::Open(int& resultCode, bool, I_InfoWnd* progress)
{
    // Stays 1 for a refused name or USE; a failed connection sets kResultNotADatabase, and the
    // table check may set its own value.
    resultCode = 1;
    if (!IsValidDatabaseName(Name)) {
        ReportText(g_strDb.FailToConnect);
        return false;
    }
    QString failure;
    if (!ConnectToServer(failure)) {
        // Said here, in one box: the caller's own word would be a second one.
        if (!failure.isEmpty())
            ShowText(failure);
        resultCode = kResultNotADatabase;
        return false;
    }
    if (!Execute(QStringLiteral("USE %1;").arg(QuoteDatabaseName(Name)))) {
        Close();
        return false;
    }
    if (!CheckAndUpgradeTables(resultCode, progress)) {
        if (Close())
            FreeTree();
        return false;
    }
    return true;
}

bool DB_MsSql_2008::Close()
{
    // Also after a lost connection: a transaction it broke off must not stop the
    // next one of a reopened database.
    m_inTransaction = false;
    m_transactionFailed = false;
    if (!ODBC_Server::IsConnected())
        return true;
    return Disconnect();
}

bool DB_MsSql_2008::BeginTransaction()
{
    // Transactions do not nest: a second begin returns false and leaves the running one untouched.
    if (m_inTransaction)
        return false;
    if (!SetAutoCommit(false)) {
        ReportText(QStringLiteral("Dbase : error while setting AutoCommit State"));
        return false;
    }
    // Set only once auto-commit is really off; otherwise a commit would be expected for statements
    // that had each committed already.
    m_inTransaction = true;
    m_transactionFailed = false;
    return true;
}

bool DB_MsSql_2008::CommitTransaction()
{
    if (!m_inTransaction)
        return false;
    m_inTransaction = false;
    // With the failure flag set this ends in a rollback and returns false even if that rollback
    // worked, so true means the data was committed.
    const bool committed = EndTransaction(!m_transactionFailed) && !m_transactionFailed;
    m_transactionFailed = false;
    // Runs whether or not the commit worked, so that later single statements commit by themselves
    // again.
    SetAutoCommit(true);
    return committed;
}

bool DB_MsSql_2008::RollbackTransaction()
{
    if (!m_inTransaction)
        return false;
    m_inTransaction = false;
    m_transactionFailed = false;
    const bool rolledBack = EndTransaction(false);
    SetAutoCommit(true);
    return rolledBack;
}

bool DB_MsSql_2008::IsInTransaction() { return m_inTransaction; }

bool DB_MsSql_2008::SaveSettings()
{
    // Clearing the section first leaves no keys of earlier settings behind. A failure to protect
    // the password is reported, but the other settings are still written.
    DeleteIniSection();
    QString error;
    const QString stored = ProtectServerPassword(Password, &error);
    if (!error.isEmpty())
        ReportText(error);
    WriteIniString(QStringLiteral("Type"), GetTypeName());
    WriteIniString(QStringLiteral("Dbase"), Name);
    WriteIniString(QStringLiteral("User"), User);
    WriteIniString(QStringLiteral("Server"), Server);
    WriteIniString(QStringLiteral("Passsword"), stored);
    WriteIniBool(QStringLiteral("Trusted"), Trusted);
    return true;
}

bool DB_MsSql_2008::LoadSettings()
{
    // The key texts have to match those in SaveSettings letter for letter. "Type" is not read
    // here, as the object already has its class.
    ReadIniString(QStringLiteral("Dbase"), QString(), Name);
    ReadIniString(QStringLiteral("User"), QString(), User);
    ReadIniString(QStringLiteral("Server"), QString(), Server);
    QString stored;
    ReadIniString(QStringLiteral("Passsword"), QString(), stored);
    Password = UnprotectServerPassword(stored);
    ReadIniBool(QStringLiteral("Trusted"), false, Trusted);
    return true;
}

DB_MsSql_2008* DB_MsSql_2008::RunDialogForNewObject(bool newDatabase, const QString& refusedText,
                                                     ServerDbDialogValues& values)
{
    IServerDbDialog* dialog = Dialog();
    if (!dialog || dialog->RunServerDbDialog(DriverForConnection(DriverNames()), GetDisplayName(), newDatabase, values) != 1)
        return nullptr;
    // Set before the name is checked. The values are passed by reference, so the caller can show
    // the dialog again with them.
    values.typed = true;
    if (!IsValidDatabaseName(values.database)) {
        ReportText(refusedText);
        return nullptr;
    }
    DB_MsSql_2008* db = MakeSame(values.database, ErrorSink);
    db->Server = values.server;
    db->User = values.user;
    db->Password = values.password;
    db->Trusted = values.trusted;
    // The online choice counts only for a new database on a back end that accepts it: the 2012
    // class and MySQL, which inherits the answer.
    if (newDatabase && TakesOnlineChoice())
        db->NewDbOnline = values.online ? 1 : 0;
    return db;
}

// Returns an object that is already connected with the new database selected; the caller owns it.
// Only a refused connection repeats the dialog: cancelling or an invalid name ends the method with
// null.
I_Db* DB_MsSql_2008::CreateNewDatabase(QWidget*)
{
    // A refused connection is said and the dialog shown again with what was typed.
    ServerDbDialogValues values;
    DB_MsSql_2008* db = nullptr;
    for (;;) {
        db = RunDialogForNewObject(true, g_strDb.CannotCreate, values);
        if (!db)
            return nullptr;
        QString failure;
        if (db->ConnectToServer(failure))
            break;
        if (!failure.isEmpty())
            ShowText(failure);
        // Each round creates a fresh object from the confirmed values, so the refused one has to
        // go first.
        delete db;
    }
    values.password.fill(QLatin1Char(' '));
    const QString quoted = db->QuoteDatabaseName(db->Name);
    // CREATE has to come before USE, and the second runs only if the first succeeded.
    if (!db->Execute(QStringLiteral("CREATE DATABASE %1;").arg(quoted))
        || !db->Execute(QStringLiteral("USE %1;").arg(quoted))) {
        ReportText(g_strDb.CannotCreate);
        delete db;
        return nullptr;
    }
    return db;
}

// The object comes back unconnected, so a wrong server or password shows up only when it is
// opened.
I_Db* DB_MsSql_2008::AddExistingViaDialog()
{
    ServerDbDialogValues values;
    return RunDialogForNewObject(false, g_strDb.FailToConnect, values);
}

I_Db* DB_MsSql_2008::OpenFileAsNew(const QString&, const QString&) { return nullptr; }

bool DB_MsSql_2008::DeleteDatabase(QWidget* parent)
{
    // A connection is made if there is none; its refusal has been shown by then, so no second
    // message follows.
    if (!ODBC_Server::IsConnected() && !ConnectToServer(parent))
        return false;
    if (!IsValidDatabaseName(Name) || !Execute(QStringLiteral("DROP DATABASE %1;").arg(QuoteDatabaseName(Name)))) {
        ReportText(g_strDb.CannotDrop);
        return false;
    }
    return true;
}

bool DB_MsSql_2008::ReadBlobToFile(const QString& table, const QString& column, const QString& condition,
                                   const QString& filePath)
{
    // The qualified name is essential: an unqualified call would reach this override again and
    // recurse without end.
    return ODBC_Server::ReadBlobToFile(table, column, condition, filePath);
}

bool DB_MsSql_2008::WriteBlobFromFile(const QString& table, const QString& column, const QString& condition,
                                      const QString& filePath)
{
    return ODBC_Server::WriteBlobFromFile(table, column, condition, filePath);
}

namespace {
struct Registered
{
    // The order here is the order of the registry's list. Each function creates an object without
    // a database name, which can then load its settings.
    Registered()
    {
        RegisterDbBackendKind([](IDbError* sink) -> I_Db* { return new DB_MySql(QString(), sink); }, true);
        RegisterDbBackendKind([](IDbError* sink) -> I_Db* { return new DB_MsSql_2008(QString(), sink); }, true);
        RegisterDbBackendKind([](IDbError* sink) -> I_Db* { return new DB_MsSql_2012(QString(), sink); }, true);
    }
};
} // namespace

// The static local is constructed on the first call only, so further calls register nothing twice.
void RegisterServerBackends() { static Registered once; }
