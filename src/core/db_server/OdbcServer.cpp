/*
 * Runs SQL over one ODBC connection and moves values between the database and the caller's
 * variables, which binding lists describe. An operation opens a StatementScope, which takes the
 * lock, tries to reconnect after a lost link and owns the statement handle. Reads then fetch into
 * the targets, and writes bind or stream their parameters. Failures pass through the diagnostics,
 * which record the first error, tell the sink and drop the connection when the link is gone. Three
 * flags, m_linkLost, m_lossSaid and m_saidThisTurn, keep one loss from being told again by each
 * step that fails because of it.
 */
#include "db_server/OdbcServer.h"

#include "db/SqlRowCondition.h"
#include "db_server/OdbcEnv.h"
#include "db_server/OdbcText.h"
#include "common/SDStructure.h"
#include "model/dbinterface/DbError.h"
#include "settings/StrManager.h"
#include "platform/InfoWnd.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

SQLHSTMT Stmt(void* handle) { return static_cast<SQLHSTMT>(handle); }

// The C type a column of this binding is read as.
SQLSMALLINT ReadCType(const ColumnBinding& binding)
{
    switch (binding.type) {
    case BindType::Text:
    case BindType::Structure:
        return SQL_C_WCHAR;
    case BindType::Integer:
        return SQL_C_SLONG;
    case BindType::Real:
        // The size of the caller's variable decides between the two: 4 bytes are read as float,
        // any other size as double. The same rule picks the parameter type in ExecuteBoundImpl.
        return binding.size == 4 ? SQL_C_FLOAT : SQL_C_DOUBLE;
    case BindType::Binary:
        return SQL_C_BINARY;
    case BindType::Timestamp:
        return SQL_C_TYPE_TIMESTAMP;
    default:
        return SQL_C_DEFAULT;
    }
}

// Looks only at the start of the trimmed statement, in any letter case. ExecuteBoundImpl uses the
// answer to decide whether a row count of 0 is a failure.
bool IsSearchedChange(const QString& sql)
{
    const QString head = sql.trimmed().left(7).toUpper();
    return head.startsWith(QStringLiteral("UPDATE")) || head.startsWith(QStringLiteral("DELETE"));
}

bool IsTextType(BindType type) { return type == BindType::Text || type == BindType::Structure; }

// The bindings up to the end marker, at most max.
int UsedColumns(const std::vector<ColumnBinding>& columns, int max)
{
    // A null target ends the list, and so does size 0, except for text types, whose target is an
    // object and needs no size. Bindings behind such an entry are not counted even if they are
    // complete.
    int n = 0;
    for (const ColumnBinding& c : columns) {
        if (n >= max || !c.target || (c.size == 0 && !IsTextType(c.type)))
            break;
        ++n;
    }
    return n;
}

// Table names of the code: a plain identifier, on MS SQL Server with "[dbo]." before it.
bool IsCodeTableName(const QString& table)
{
    static const QString dbo = QStringLiteral("[dbo].");
    // Table names are pasted into the SQL text, since a '?' cannot stand for one. The prefix is
    // taken off once and the rest must pass as an identifier: "[dbo].Items" is tested as "Items".
    const QString bare = table.startsWith(dbo, Qt::CaseInsensitive) ? table.mid(dbo.size()) : table;
    return SqlRowCondition::IsPlainIdentifier(bare);
}

} // namespace

// Holds the statement lock and one statement handle; frees the handle on every way
// out unless the diagnostics released it with a lost connection.
class StatementScope
{
public:
    // The lock is taken in the initialiser list, before the connection is looked at, and is held
    // for the life of the scope. It is recursive, so a thread may open one scope inside another,
    // as a row callback that runs a statement of its own does. When the constructor leaves early,
    // handle stays null and Ok() says so.
    StatementScope(ODBC_Server& server, const char* notConnectedText) : m_server(server), m_guard(server.m_statementLock)
    {
        if (!server.IsConnected()) {
            // A connection that was never made or was closed on purpose is only reported; a
            // reconnect is tried just for one that broke.
            if (!server.m_linkLost) {
                server.Report(QString::fromLatin1(notConnectedText));
                return;
            }
            if (!server.ReconnectAfterLoss(notConnectedText))
                return;
        }
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(server.m_dbc), &stmt))) {
            // There is no statement to ask, so the reason comes from the connection handle.
            server.ReportConnectionDiagnostics();
            return;
        }
        handle = stmt;
    }
    // The body runs before m_guard is destroyed, so the handle is freed under the lock. Clearing
    // m_lossSaid here ends the silence that a lost connection put on the rest of this operation.
    ~StatementScope()
    {
        if (handle)
            SQLFreeHandle(SQL_HANDLE_STMT, Stmt(handle));
        m_server.m_lossSaid = false;
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

    bool Ok() const { return handle != nullptr; }
    // Passes handle by reference: after a lost link it comes back null, and the caller must not
    // use a copy it took earlier.
    void Diagnostics() { m_server.ReportStatementDiagnostics(handle); }
    // Runs a query whose rows are fetched next; false, and said, when the
    // driver refuses it.
    bool ExecuteQuery(const QString& sql)
    {
        std::u16string text = ToSqlText(sql);
        // Unlike in Execute, SQL_NO_DATA counts as a failure here, since the callers go on to
        // fetch from a result set.
        if (SQL_SUCCEEDED(SQLExecDirectW(Stmt(handle), SqlChars(text), SQL_NTS)))
            return true;
        Diagnostics();
        m_server.ReportFormat(QStringLiteral("DBase : error while executing SQL : '%s'"), {sql});
        return false;
    }

    void* handle = nullptr;

private:
    ODBC_Server& m_server;
    std::lock_guard<std::recursive_mutex> m_guard;
};

// The sink is borrowed and may be null; it is tested before use, and errors are recorded without
// it too.
ODBC_Server::ODBC_Server(IDbError* errorSink) : m_sink(errorSink) {}

ODBC_Server::~ODBC_Server()
{
    if (m_dbc) {
        // ODBC frees a connection handle only once it is disconnected, hence this order.
        SQLDisconnect(static_cast<SQLHDBC>(m_dbc));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_dbc));
        m_dbc = nullptr;
    }
}

// The text goes in as a value for "%s", so a percent sign in a driver message or a file name is
// not read as a format.
void ODBC_Server::Report(const QString& text)
{
    ReportFormat(QStringLiteral("%s"), {text});
}

// The exchange tests and sets the flag in one step, so of several callers in a turn only the first
// speaks. A stamped text goes the normal way through Report and is recorded; an unstamped one goes
// straight to the sink's ShowError and leaves the recorded first error alone.
void ODBC_Server::SayOncePerTurn(const QString& text, bool stamped)
{
    if (m_saidThisTurn->exchange(true))
        return;
    if (stamped)
        Report(text);
    else if (m_sink)
        m_sink->ShowError(text);
    ClearSaidAtNextTurn();
}

// The base class has no means to reconnect. Leaving the text empty makes ReconnectAfterLoss fall
// back on the not-connected text; an override can put its own reason there.
bool ODBC_Server::Reconnect(QString&) { return false; }

bool ODBC_Server::ReconnectAfterLoss(const char* notConnectedText)
{
    // Not in the turn that found the loss (it has said so), nor again in a turn
    // whose attempt failed: one command, one attempt, one text.
    if (m_reconnecting || m_saidThisTurn->load()) {
        SayOncePerTurn(QString::fromLatin1(notConnectedText));
        return false;
    }
    QString failure;
    // Reconnect may itself run statements, whose scopes would come back here while the link is
    // still down. The flag stops that recursion.
    m_reconnecting = true;
    const bool connected = Reconnect(failure);
    m_reconnecting = false;
    // The word of Reconnect is not enough: the connection must also be there, since the scope
    // allocates its statement on it next.
    if (connected && IsConnected())
        return true;
    if (failure.isEmpty())
        SayOncePerTurn(QString::fromLatin1(notConnectedText));
    else
        SayOncePerTurn(failure, false);
    return false;
}

// The posted call captures the flag's pointer and not this object, and it is queued, so it runs
// only when control is back in the event loop.
void ODBC_Server::ClearSaidAtNextTurn()
{
    // Posted once the text was shown (a box returns when it is closed), so the rest
    // of this command stays quiet and the next one says it again. Without an
    // application it stays said until the next connection.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [said = m_saidThisTurn] { said->store(false); }, Qt::QueuedConnection);
}

// The error is recorded before the sink is considered. TakeFirstError therefore finds it even when
// there is no sink or m_lossSaid keeps the sink quiet.
void ODBC_Server::ReportFormat(const QString& format, const QList<PrintfArg>& values)
{
    NoteError(FormatPrintf(format, values), false);
    if (m_sink && !m_lossSaid)
        m_sink->ReportError(format, values);
}

// Two slots are kept, the first text of any kind and the first that came from the driver. Later
// errors change neither until TakeFirstError empties them, because what follows a first failure is
// mostly its consequence.
void ODBC_Server::NoteError(const QString& text, bool diagnostic)
{
    std::lock_guard lock(m_errorLock);
    if (m_firstError.isEmpty())
        m_firstError = text;
    if (diagnostic && m_firstDiagnostic.isEmpty())
        m_firstDiagnostic = text;
}

// The driver's own record is preferred to a general text such as "DBase : error getting data".
// Both slots are emptied, so a second call without a new error returns an empty string.
QString ODBC_Server::TakeFirstError()
{
    std::lock_guard lock(m_errorLock);
    QString first = std::exchange(m_firstError, QString());
    QString diagnostic = std::exchange(m_firstDiagnostic, QString());
    return diagnostic.isEmpty() ? first : diagnostic;
}

// The window argument has no use here because the driver is told never to prompt.
bool ODBC_Server::Connect(const QString& connectionString, void*, int isolation)
{
    return ConnectImpl(connectionString, isolation, nullptr);
}

bool ODBC_Server::ConnectQuietly(const QString& connectionString, int isolation, ConnectFailure& failure)
{
    // Reset first, so that state, code and message of an earlier attempt do not survive into this
    // one.
    failure = ConnectFailure();
    return ConnectImpl(connectionString, isolation, &failure);
}

namespace {

// The first diagnostic record of a refused connection; the driver's and the
// driver manager's names in brackets ("[ma-3.1.15]", "[unixODBC][Driver Manager]")
// go.
ConnectFailure FirstConnectRecord(SQLHDBC dbc)
{
    ConnectFailure failure;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> message(1024, 0);
    SQLSMALLINT length = 0;
    // Must run while the refused handle still exists, as the records go with it. Without a record
    // the failure comes back empty.
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_DBC, dbc, 1, state, &native, message.data(),
                                      SQLSMALLINT(message.size()), &length)))
        return failure;
    failure.state = FromSqlWchar(state, 5);
    failure.native = int(native);
    QString text = FromSqlWchar(message.data(), qsizetype(message.size())).trimmed();
    // Takes off one bracketed name per turn: "[unixODBC][Driver Manager]Data source name not
    // found" ends as "Data source name not found". An opening bracket without a closing one stops
    // the loop and stays.
    while (text.startsWith(QLatin1Char('['))) {
        const qsizetype end = text.indexOf(QLatin1Char(']'));
        if (end < 0)
            break;
        text = text.mid(end + 1).trimmed();
    }
    failure.message = text;
    return failure;
}

} // namespace

// With failure set, the reason of a refused connection goes there and into the error record;
// without it the sink is told. The new handle stays in a local variable until the driver has
// connected, so each way out before that has to free it here.
bool ODBC_Server::ConnectImpl(const QString& connectionString, int isolation, ConnectFailure* failure)
{
    // Quietly, the set-up failures are the reason.
    const auto refuse = [this, failure](const QString& text) {
        if (failure) {
            failure->message = text;
            NoteError(text, false);
        } else
            Report(text);
    };
    if (m_dbc) {
        Report(QStringLiteral("Dbase :  allready connected -> disconnecting"));
        Disconnect();
    }
    ODBCEnv* env = GetOdbcEnv();
    SQLHDBC dbc = SQL_NULL_HDBC;
    // The handle test comes first, so no connection is allocated on an environment that could not
    // be created.
    if (!env->GetHandle()
        || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, static_cast<SQLHENV>(env->GetHandle()), &dbc))) {
        refuse(QStringLiteral("Dbase: error while allocating the connection handle"));
        return false;
    }
    // The timeout is in seconds. Both attributes are set before connecting, so they hold from the
    // first request on.
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0))) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        refuse(QStringLiteral("Dbase : error while setting connection attr"));
        return false;
    }
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(dbc, SQL_ATTR_TXN_ISOLATION,
                                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(isolation)), 0))) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        refuse(QStringLiteral("Dbase : error while setting connection attr isolation"));
        return false;
    }
    SQLSMALLINT completedLength = 0;
    // Never a prompt: unixODBC's drivers have no dialog to complete a string with, and
    // asked for one they answer "Couldn't determine setup library" instead of their
    // own reason for a refused connection (a wrong password, a server not reached).
    SQLRETURN rc = SQL_ERROR;
    // The narrow form hands the driver UTF-8 bytes through the 8-bit call; SelectEachRowSql reads
    // its text as UTF-8 under the same flag. The completed string is asked for but not used, only
    // wiped along with the input.
    if (m_narrowConnect) {
        QByteArray text = connectionString.toUtf8();
        std::vector<SQLCHAR> completed(1024, 0);
        rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, completed.data(),
                              SQLSMALLINT(completed.size()), &completedLength, SQL_DRIVER_NOPROMPT);
        // Both texts may hold a password.
        text.fill('\0');
        std::fill(completed.begin(), completed.end(), SQLCHAR(0));
    } else {
        std::u16string text = ToSqlText(connectionString);
        std::vector<SQLWCHAR> completed(1024, 0);
        rc = SQLDriverConnectW(dbc, nullptr, SqlChars(text), SQL_NTS, completed.data(), SQLSMALLINT(completed.size()),
                               &completedLength, SQL_DRIVER_NOPROMPT);
        std::fill(text.begin(), text.end(), u'\0');
        std::fill(completed.begin(), completed.end(), SQLWCHAR(0));
    }
    if (!SQL_SUCCEEDED(rc)) {
        if (failure) {
            *failure = FirstConnectRecord(dbc);
            // Quiet for the user, not for a caller that asks for the reason later.
            NoteError(failure->message, true);
        } else {
            m_dbc = dbc; // for the diagnostics
            ReportConnectionDiagnostics();
            // Lent to the member only for the call above. It must be null again before the handle
            // is freed, or the destructor would free it a second time.
            m_dbc = nullptr;
            Report(QStringLiteral("DBase : cannot estabilish the connection"));
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return false;
    }
    // From here on the object owns the handle. Clearing both flags lets the next loss be announced
    // and a reconnect be tried again.
    m_dbc = dbc;
    m_linkLost = false;
    m_saidThisTurn->store(false);
    // A failure is reported, but the connection stays up and the result is still true.
    if (!SetAutoCommit(true)) {
        ReportConnectionDiagnostics();
        Report(QStringLiteral("Dbase : error while setting AutoCommit State"));
    }
    return true;
}

// Having nothing to disconnect counts as success. If the driver refuses, as ODBC does while a
// transaction is open, the handle is kept so that the call can be repeated after the transaction
// has ended.
bool ODBC_Server::Disconnect()
{
    if (!m_dbc) {
        Report(QStringLiteral("DBase : allready disconnected"));
        return true;
    }
    if (!SQL_SUCCEEDED(SQLDisconnect(static_cast<SQLHDBC>(m_dbc)))) {
        ReportConnectionDiagnostics();
        Report(QStringLiteral("DBase : err disconnecting"));
        return false;
    }
    SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_dbc));
    m_dbc = nullptr;
    return true;
}

// Says nothing itself on failure; the caller decides whether to report. Turning autocommit off is
// what gives EndTransaction something to commit or roll back.
bool ODBC_Server::SetAutoCommit(bool on)
{
    if (!m_dbc)
        return false;
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    return SQL_SUCCEEDED(
        SQLSetConnectAttrW(static_cast<SQLHDBC>(m_dbc), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0));
}

bool ODBC_Server::EndTransaction(bool commit)
{
    if (!m_dbc)
        return false;
    // Waits for a statement running in another thread, so that its work is not committed or rolled
    // back halfway.
    std::lock_guard<std::recursive_mutex> guard(m_statementLock);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_dbc), commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) {
        ReportConnectionDiagnostics();
        return false;
    }
    return true;
}

// Reads all records of the statement before reporting any, because one with the lost-link state
// changes what is said: one joined text instead of one per record. It has to run before any other
// ODBC call on the handle, as the next call discards the records. The statement may be null on
// return.
void ODBC_Server::ReportStatementDiagnostics(void*& statement)
{
    if (!statement)
        return;
    QStringList records;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> message(1024, 0);
        SQLSMALLINT length = 0;
        if (SQLGetDiagRecW(SQL_HANDLE_STMT, Stmt(statement), record, state, &native, message.data(),
                           SQLSMALLINT(message.size()), &length)
            != SQL_SUCCESS)
            break;
        const QString sqlState = FromSqlWchar(state, 5);
        records << QStringLiteral("Msg %1 Status : <%2> Error<%3> | %4")
                       .arg(record)
                       .arg(sqlState)
                       .arg(native)
                       .arg(FromSqlWchar(message.data(), qsizetype(message.size())));
        if (sqlState.contains(QStringLiteral("08S01"))) {
            // The link is gone: drop the statement and the connection at once.
            SQLFreeHandle(SQL_HANDLE_STMT, Stmt(statement));
            // Tells the scope, through the reference, that its handle is gone, so its destructor
            // does not free it again.
            statement = nullptr;
            // The connection goes after its statement and is disconnected before it is freed, the
            // order ODBC asks for.
            SQLDisconnect(static_cast<SQLHDBC>(m_dbc));
            SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_dbc));
            m_dbc = nullptr;
            // Said once, with the driver's reason: the operation's own failure text
            // would only repeat it, and a user would get a box for each.
            NoteError(QStringLiteral("Database lost connection: ") + records.join(QStringLiteral("; ")), true);
            Report(QStringLiteral("Database lost connection: ") + records.join(QStringLiteral("; ")));
            // Set only after the report above, because ReportFormat keeps the sink quiet while it
            // is on. It lasts until the scope ends.
            m_lossSaid = true;
            // This lets the next scope try to reconnect, while m_saidThisTurn below holds that
            // attempt off until the current turn is over.
            m_linkLost = true;
            m_saidThisTurn->store(true);
            ClearSaidAtNextTurn();
            return;
        }
    }
    // Reached only when no record told of a lost link; now each one is noted as a diagnostic and
    // reported by itself.
    for (const QString& text : records) {
        NoteError(text, true);
        Report(text);
    }
}

// Works on m_dbc, so ConnectImpl has to lend it a handle that is not connected yet. In contrast to
// the statement version, it reports each record as it is read and never drops the connection.
void ODBC_Server::ReportConnectionDiagnostics()
{
    if (!m_dbc)
        return;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> message(1024, 0);
        SQLSMALLINT length = 0;
        if (SQLGetDiagRecW(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_dbc), record, state, &native, message.data(),
                           SQLSMALLINT(message.size()), &length)
            != SQL_SUCCESS)
            break;
        const QString text = QStringLiteral("Msg %1 Status : <%2> Error<%3> | %4")
                                 .arg(record)
                                 .arg(FromSqlWchar(state, 5))
                                 .arg(native)
                                 .arg(FromSqlWchar(message.data(), qsizetype(message.size())));
        NoteError(text, true);
        Report(text);
    }
}

bool ODBC_Server::Execute(const QString& sql)
{
    StatementScope scope(*this, "DBase : SqlExecute - not connected");
    if (!scope.Ok())
        return false;
    std::u16string text = ToSqlText(sql);
    const SQLRETURN rc = SQLExecDirectW(Stmt(scope.handle), SqlChars(text), SQL_NTS);
    // SQL_NO_DATA is what ODBC 3 answers for an UPDATE or DELETE that matched no row. Here that is
    // success; ExecuteBoundImpl treats such a change as a failure.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return true;
    scope.Diagnostics();
    ReportFormat(QStringLiteral("DBase : error while executing SQL '%s'"), {sql});
    return false;
}

// Takes the row limit in rowCount and gives back the number of rows stored. With a stride, each
// target is a field in an array of records that many bytes apart; with 0, each target is an array
// of its own. When all columns are of fixed size and a stride is given, they are bound once;
// otherwise each value is fetched singly. The caller's memory must have room for the whole limit.
bool ODBC_Server::FetchRows(const QString& sql, int& rowCount, int stride, I_InfoWnd* progress,
                            const QString& progressText, const std::vector<ColumnBinding>& columns, int maxColumns,
                            double from, double to, const std::vector<ParamBinding>* params)
{
    StatementScope scope(*this, "DBase : SqlGetData - not connected");
    if (!scope.Ok())
        return false;
    // Text parameters of a query are bound in place from copies that outlive the execution.
    std::vector<std::u16string> paramTexts;
    std::vector<SQLLEN> paramLengths;
    if (params) {
        // The driver keeps the addresses of these texts and lengths until execution. Reserving up
        // front keeps push_back from moving elements that are bound already.
        paramTexts.reserve(params->size());
        paramLengths.reserve(params->size());
        for (std::size_t k = 0; k < params->size() && k < std::size_t(kMaxParams); ++k) {
            const ParamBinding& p = (*params)[k];
            // Only text parameters are taken, and the first entry without a value or of another
            // type ends the list.
            if (!p.value || p.type != BindType::Text)
                break;
            paramTexts.push_back(ToSqlText(*static_cast<const QString*>(p.value)));
            paramLengths.push_back(SQLLEN(paramTexts.back().size() * sizeof(char16_t)));
            // The column size counts characters and the length bytes: "abc" gives 3 and 6. An
            // empty text still declares 1, since a size of 0 may be refused.
            if (!SQL_SUCCEEDED(SQLBindParameter(Stmt(scope.handle), SQLUSMALLINT(k + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                                SQL_WVARCHAR, std::max<SQLULEN>(1, paramTexts.back().size()), 0,
                                                paramTexts.back().data(), paramLengths.back(), &paramLengths.back()))) {
                scope.Diagnostics();
                Report(QStringLiteral("DBase : Put Data - BindParam Failed"));
                return false;
            }
        }
    }
    if (!scope.ExecuteQuery(sql))
        return false;
    const int used = UsedColumns(columns, maxColumns);
    std::vector<char*> targets(std::size_t(used), nullptr);
    for (int k = 0; k < used; ++k)
        targets[std::size_t(k)] = static_cast<char*>(columns[std::size_t(k)].target);

    // Rows of fixed-size columns into an array of records: the columns are bound
    // once and each fetch moves the binding on by one record, one driver call a
    // row instead of one a column.
    bool allFixed = stride != 0 && used > 0;
    // A text target is an object that has to be assigned to, so the driver cannot write into it;
    // one such column sends the query down the slower path.
    for (int k = 0; k < used && allFixed; ++k)
        allFixed = !IsTextType(columns[std::size_t(k)].type);
    if (allFixed) {
        SQLHSTMT h = Stmt(scope.handle);
        const int limit = rowCount;
        // The driver adds this to every data and indicator address at each fetch. With stride 40,
        // three columns and 8-byte indicators, the second column's indicator of row 2 lies at 2 *
        // 40 + 8 = 88, and 100 rows need 100 * 40 + 24 = 4024 bytes. The handle keeps the
        // variable's address, so it must outlive the fetches.
        SQLLEN offset = 0;
        // The indicators move with the offset too: room for every row.
        std::vector<char> indicators(std::size_t(std::max(limit, 1)) * std::size_t(stride)
                                     + std::size_t(used) * sizeof(SQLLEN));
        bool bound = SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_OFFSET_PTR, &offset, 0));
        for (int k = 0; k < used && bound; ++k) {
            const ColumnBinding& binding = columns[std::size_t(k)];
            bound = SQL_SUCCEEDED(SQLBindCol(h, SQLUSMALLINT(k + 1), ReadCType(binding), binding.target, binding.size,
                                             reinterpret_cast<SQLLEN*>(indicators.data() + k * sizeof(SQLLEN))));
        }
        // Not on a handle that a lost connection has freed already.
        const auto unbind = [&scope] {
            if (!scope.handle)
                return;
            SQLFreeStmt(Stmt(scope.handle), SQL_UNBIND);
            SQLSetStmtAttr(Stmt(scope.handle), SQL_ATTR_ROW_BIND_OFFSET_PTR, nullptr, 0);
        };
        if (!bound) {
            // Before unbind, whose calls on the same handle would discard the records.
            scope.Diagnostics();
            unbind();
            Report(QStringLiteral("DBase : error while getting data"));
            return false;
        }
        if (progress)
            progress->SetText(progressText);
        int r = 0;
        SQLRETURN fetched = SQL_SUCCESS;
        // The limit is tested before the fetch, because the fetch itself writes into the caller's
        // record; one row too many would land behind the array.
        while (r < limit) {
            if (progress && r % 20 == 0)
                progress->SetProgress(limit == 0 ? from : from + (to - from) * r / limit);
            // Must be set before SQLFetch, which reads it to find the record of row r.
            offset = SQLLEN(r) * stride;
            fetched = SQLFetch(h);
            if (fetched == SQL_NO_DATA || fetched == SQL_ERROR)
                break;
            for (int k = 0; k < used; ++k) {
                SQLLEN indicator = 0;
                // Copied out with memcpy because the stride need not be a multiple of the
                // indicator's alignment. It is read right after its row, before the next fetch can
                // write over it.
                std::memcpy(&indicator, indicators.data() + offset + k * sizeof(SQLLEN), sizeof indicator);
                if (indicator == SQL_NULL_DATA) {
                    const ColumnBinding& binding = columns[std::size_t(k)];
                    // For a NULL the driver leaves the target as it was, so the field is zeroed to
                    // keep old memory from looking like a value.
                    std::memset(static_cast<char*>(binding.target) + offset, 0, std::size_t(binding.size));
                }
            }
            ++r;
        }
        if (fetched == SQL_ERROR)
            scope.Diagnostics();
        unbind();
        // Set on errors too, so the caller learns how many records were filled before the failure.
        rowCount = r;
        if (fetched == SQL_ERROR) {
            Report(QStringLiteral("DBase : error getting data"));
            return false;
        }
        return true;
    }

    const int limit = rowCount;
    // In this path a fetch only moves the cursor and the values are pulled afterwards. Fetching
    // one row beyond the limit therefore writes nothing to the caller.
    SQLRETURN rc = SQLFetch(Stmt(scope.handle));
    if (progress)
        progress->SetText(progressText);
    int r = 0;
    while (rc != SQL_NO_DATA && rc != SQL_ERROR && r < limit) {
        // Every twentieth row moves the bar within the share given to this query: from 0.2 to 0.6,
        // row 60 of 200 shows 0.2 + 0.4 * 60 / 200 = 0.32.
        if (progress && r % 20 == 0)
            progress->SetProgress(limit == 0 ? from : from + (to - from) * r / limit);
        for (int k = 0; k < used; ++k) {
            const ColumnBinding& binding = columns[std::size_t(k)];
            char* target = targets[std::size_t(k)];
            const SQLUSMALLINT column = SQLUSMALLINT(k + 1);
            if (IsTextType(binding.type)) {
                QString value;
                SQLWCHAR piece[256];
                // Long text arrives in pieces. With 2-byte characters the driver is offered 510
                // bytes, which is 254 characters and a terminator, and the last unit stays zero. A
                // text of 300 characters thus comes as 254 with SQL_SUCCESS_WITH_INFO and then 46
                // with SQL_SUCCESS.
                for (;;) {
                    std::memset(piece, 0, sizeof piece);
                    SQLLEN indicator = 0;
                    const SQLRETURN got = SQLGetData(Stmt(scope.handle), column, SQL_C_WCHAR, piece, sizeof piece - 2,
                                                     &indicator);
                    if (got == SQL_SUCCESS_WITH_INFO) {
                        value += FromSqlWchar(piece, 255);
                        continue;
                    }
                    if (got == SQL_SUCCESS && indicator != SQL_NULL_DATA)
                        value += FromSqlWchar(piece, 255);
                    break;
                }
                // A NULL has added nothing to value, so it arrives as an empty text, and a
                // structure is parsed from an empty text.
                if (binding.type == BindType::Text)
                    *reinterpret_cast<QString*>(target) = value;
                else
                    reinterpret_cast<ISDStructure*>(target)->FromText(value);
            } else {
                SQLLEN indicator = 0;
                const SQLRETURN got =
                    SQLGetData(Stmt(scope.handle), column, ReadCType(binding), target, binding.size, &indicator);
                if (got == SQL_ERROR) {
                    scope.Diagnostics();
                    Report(QStringLiteral("DBase : error while getting data"));
                    return false;
                }
                if (indicator == SQL_NULL_DATA)
                    std::memset(target, 0, std::size_t(binding.size));
                // A 250-byte value read into 100 bytes gives 100, and a NULL, whose indicator is
                // negative, gives 0.
                if (binding.readLength) {
                    // Longer data is cut at the target's size; SQL_NO_TOTAL means it was.
                    const SQLLEN whole = indicator == SQL_NO_TOTAL ? SQLLEN(binding.size) : indicator;
                    *binding.readLength = whole < 0 ? 0 : int(std::min<SQLLEN>(whole, binding.size));
                }
            }
            // With stride 0 the step is the binding's size, so an Integer array moves on by 4
            // bytes. A text binding that is to receive several rows this way must therefore give
            // the size of its object.
            targets[std::size_t(k)] = target + (stride != 0 ? stride : binding.size);
        }
        ++r;
        rc = SQLFetch(Stmt(scope.handle));
    }
    rowCount = r;
    if (rc == SQL_ERROR) {
        scope.Diagnostics();
        Report(QStringLiteral("DBase : error getting data"));
        return false;
    }
    return true;
}

// Returns 1 for a row and 0 both for no row and for a failure; only the reported errors tell the
// last two apart.
int ODBC_Server::SelectRow(const QString& sql, const std::vector<ColumnBinding>& columns)
{
    int rows = 1;
    return FetchRows(sql, rows, 0, nullptr, QString(), columns, kMaxColumns, 0.0, 0.0) ? rows : 0;
}

bool ODBC_Server::SelectEachRow(const QString& table, const QStringList& columns,
                                const std::vector<ColumnBinding>& bindings, const std::function<bool()>& eachRow)
{
    // The names become part of the SQL text, so each must be a plain identifier before the
    // statement is put together.
    if (!SqlRowCondition::IsPlainIdentifier(table) || columns.isEmpty()
        || std::any_of(columns.begin(), columns.end(),
                       [](const QString& c) { return !SqlRowCondition::IsPlainIdentifier(c); })) {
        Report(QStringLiteral("DBase : not a table or column of the program: ") + table);
        return false;
    }
    if (SelectEachRowSql(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table),
                         bindings, eachRow))
        return true;
    // The mdbtools driver says only "Couldn't parse SQL" for a missing table or
    // column (its catalogue functions are not safe through the driver manager):
    // statements of one column each tell which, without a word to the sink.
    if (IsConnected()) {
        // Probing causes errors on purpose. Without a sink they stay silent, though NoteError
        // still sees them; the first error is normally taken already by the statement that failed.
        IDbError* const sink = m_sink;
        m_sink = nullptr;
        // Tells whether a one-column query runs. An empty table ends with true; otherwise the
        // callback stops at the first row, which makes SelectEachRowSql return false, so fetched
        // has to count as success as well.
        const auto runs = [&](const QString& column) {
            bool fetched = false;
            return SelectEachRowSql(QStringLiteral("SELECT %1 FROM %2").arg(column, table), {},
                                    [&] {
                                        fetched = true;
                                        return false;
                                    })
                   || fetched;
        };
        QStringList missing;
        // If even "*" fails, the table is what is missing, and testing the columns would name each
        // of them for nothing.
        const bool there = runs(QStringLiteral("*"));
        for (const QString& column : columns)
            if (there && !runs(column))
                missing << column;
        // Put back before the reports below, which are meant to be heard.
        m_sink = sink;
        if (!there)
            Report(QStringLiteral("The table %1 is not in the database").arg(table));
        for (const QString& column : missing)
            Report(QStringLiteral("The table %1 has no column %2").arg(table, column));
    }
    return false;
}

// Fills the same targets for each row and then calls eachRow, so the callback must use or copy the
// values before it returns. The lock and the open statement are held all the while. True means
// that all rows were read; a callback that stops early gives false, just as an error does.
bool ODBC_Server::SelectEachRowSql(const QString& sql, const std::vector<ColumnBinding>& bindings,
                                   const std::function<bool()>& eachRow)
{
    StatementScope scope(*this, "DBase : SqlGetData - not connected");
    if (!scope.Ok())
        return false;
    if (!scope.ExecuteQuery(sql))
        return false;
    const int used = UsedColumns(bindings, kMaxColumns);
    // An 8-bit driver (mdbtools) gives its text as UTF-8; the driver manager's
    // own widening of it would depend on the process's locale.
    const bool narrowText = m_narrowConnect;
    std::vector<char> piece(4096);
    for (;;) {
        const SQLRETURN rc = SQLFetch(Stmt(scope.handle));
        if (rc == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(rc)) {
            scope.Diagnostics();
            Report(QStringLiteral("DBase : error getting data"));
            return false;
        }
        // Columns are read in rising order, since many drivers let SQLGetData only move forward
        // within a row.
        for (int k = 0; k < used; ++k) {
            const ColumnBinding& binding = bindings[std::size_t(k)];
            const SQLUSMALLINT column = SQLUSMALLINT(k + 1);
            SQLHSTMT h = Stmt(scope.handle);
            bool failed = false;
            if (IsTextType(binding.type)) {
                // The bytes of all pieces are gathered before they are decoded, because a piece
                // may end in the middle of a UTF-8 character. A text of 5000 bytes comes as 4095
                // and 905, each with a terminator.
                QByteArray bytes;
                QString wide;
                for (;;) {
                    SQLLEN indicator = 0;
                    std::fill(piece.begin(), piece.end(), '\0');
                    const SQLRETURN got = narrowText
                        ? SQLGetData(h, column, SQL_C_CHAR, piece.data(), SQLLEN(piece.size()), &indicator)
                        : SQLGetData(h, column, SQL_C_WCHAR, piece.data(), SQLLEN(piece.size()), &indicator);
                    // SQL_NO_DATA means that the value was used up by earlier pieces. Neither case
                    // is an error: what was gathered so far, perhaps nothing, is the value.
                    if (got == SQL_NO_DATA || indicator == SQL_NULL_DATA)
                        break;
                    if (!SQL_SUCCEEDED(got)) {
                        failed = true;
                        break;
                    }
                    // Each piece ends in its terminator.
                    if (narrowText)
                        bytes.append(piece.data(), qsizetype(qstrnlen(piece.data(), uint(piece.size() - 1))));
                    else
                        wide += FromSqlWchar(reinterpret_cast<const SQLWCHAR*>(piece.data()),
                                             qsizetype(piece.size() / sizeof(SQLWCHAR) - 1));
                    if (got == SQL_SUCCESS)
                        break;
                }
                const QString value = narrowText ? QString::fromUtf8(bytes) : wide;
                if (binding.type == BindType::Text)
                    *static_cast<QString*>(binding.target) = value;
                else
                    static_cast<ISDStructure*>(binding.target)->FromText(value);
            } else if (binding.type == BindType::Bytes) {
                // Here the binding's size is an upper limit and not a buffer size, as the array
                // grows with the data.
                auto* value = static_cast<QByteArray*>(binding.target);
                value->clear();
                bool tooLong = false;
                for (;;) {
                    SQLLEN indicator = 0;
                    const SQLRETURN r =
                        SQLGetData(h, column, SQL_C_BINARY, piece.data(), SQLLEN(piece.size()), &indicator);
                    if (r == SQL_NO_DATA || indicator == SQL_NULL_DATA)
                        break;
                    if (!SQL_SUCCEEDED(r)) {
                        failed = true;
                        break;
                    }
                    const bool more = r == SQL_SUCCESS_WITH_INFO;
                    const SQLLEN room = SQLLEN(piece.size());
                    // A piece with more behind it has filled the buffer, and its indicator may
                    // tell the length of all that is left. Only the last piece's indicator is
                    // taken as its own length.
                    const SQLLEN filled = more || indicator == SQL_NO_TOTAL ? room : std::min(indicator, room);
                    // The limit is tested before appending. With a limit of 5000, a value of 9000
                    // bytes passes with its first 4096 and fails with the second piece, 8192; the
                    // array is then emptied and the length reported as -1, which sets it apart
                    // from an empty value.
                    if (value->size() + filled > binding.size) {
                        tooLong = true;
                        break;
                    }
                    value->append(piece.data(), qsizetype(std::max<SQLLEN>(filled, 0)));
                    if (!more)
                        break;
                }
                if (tooLong)
                    value->clear();
                if (binding.readLength)
                    *binding.readLength = tooLong ? -1 : int(value->size());
            } else if (binding.type == BindType::Binary) {
                auto* target = static_cast<char*>(binding.target);
                int got = 0;
                // Reads straight into the caller's buffer until the value ends or the buffer is
                // full; what lies beyond the binding's size is not fetched.
                for (bool more = true; more && got < binding.size;) {
                    SQLLEN indicator = 0;
                    const SQLLEN room = binding.size - got;
                    const SQLRETURN r = SQLGetData(h, column, SQL_C_BINARY, target + got, room, &indicator);
                    if (r == SQL_NO_DATA || indicator == SQL_NULL_DATA)
                        break;
                    if (!SQL_SUCCEEDED(r)) {
                        failed = true;
                        break;
                    }
                    // A piece that did not take the whole value filled the room.
                    more = r == SQL_SUCCESS_WITH_INFO;
                    const SQLLEN filled = more || indicator == SQL_NO_TOTAL ? room : std::min(indicator, room);
                    got += int(std::max<SQLLEN>(filled, 0));
                }
                // The unused rest is zeroed, so a NULL leaves the whole buffer zero and a length
                // of 0.
                std::memset(target + got, 0, std::size_t(binding.size - got));
                if (binding.readLength)
                    *binding.readLength = got;
            } else {
                SQLLEN indicator = 0;
                const SQLRETURN r =
                    SQLGetData(h, column, ReadCType(binding), binding.target, binding.size, &indicator);
                if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
                    failed = true;
                else if (r == SQL_NO_DATA || indicator == SQL_NULL_DATA)
                    std::memset(binding.target, 0, std::size_t(binding.size));
            }
            // A row with a column that could not be read is never handed to eachRow; the whole
            // read ends instead.
            if (failed) {
                scope.Diagnostics();
                Report(QStringLiteral("DBase : error while getting data"));
                return false;
            }
        }
        if (!eachRow())
            return false;
    }
}

// Like SelectRow, with the '?' marks filled from params, of which FetchRows takes text values
// only.
int ODBC_Server::SelectRowBound(const QString& sql, const std::vector<ParamBinding>& params,
                                const std::vector<ColumnBinding>& columns)
{
    int rows = 1;
    return FetchRows(sql, rows, 0, nullptr, QString(), columns, kMaxColumns, 0.0, 0.0, &params) ? rows : 0;
}

// Reads with stride 0, so each target must be an array of at least rowLimit elements. The result
// is the number of rows, and 0 also stands for a failure.
int ODBC_Server::SelectAll(const QString& sql, int rowLimit, I_InfoWnd* progress, const QString& progressText,
                           const std::vector<ColumnBinding>& columns, double from, double to)
{
    int rows = rowLimit;
    return FetchRows(sql, rows, 0, progress, progressText, columns, kMaxParams, from, to) ? rows : 0;
}

bool ODBC_Server::SelectWithProgress(const QString& sql, int& rowCount, int stride, I_InfoWnd* progress,
                                     const QString& progressText, const std::vector<ColumnBinding>& columns,
                                     double from, double to)
{
    return FetchRows(sql, rowCount, stride, progress, progressText, columns, kMaxColumns, from, to);
}

bool ODBC_Server::ExecuteBound(const QString& sql, const std::vector<ParamBinding>& params)
{
    return ExecuteBoundImpl(sql, params, false);
}

// Works in two steps: all parameters are bound first, then the statement runs and asks for the
// streamed ones. The flag server2008 changes the text type and the precision of timestamps.
bool ODBC_Server::ExecuteBoundImpl(const QString& sql, const std::vector<ParamBinding>& params, bool server2008)
{
    StatementScope scope(*this, "DBase : SqlPutData - not connected");
    if (!scope.Ok())
        return false;

    // Keeps what SQLPutData will need once the binding loop is over. The text is owned here
    // because data may point into it.
    struct Bound
    {
        const void* data = nullptr;
        SQLLEN length = 0;
        std::u16string text; // copy of a text or a structure's text form
    };
    // One element more than there are parameters, so that the index is ODBC's own number, which
    // starts at 1. None of the three vectors grows later, which keeps the bound indicator
    // addresses valid.
    std::vector<Bound> bound(kMaxParams + 1);
    // The starting value announces that the data follows at execution time. Values bound in place
    // replace it with their size, and a NULL with SQL_NULL_DATA.
    std::vector<SQLLEN> indicators(kMaxParams + 1, SQL_LEN_DATA_AT_EXEC(0));
    std::vector<bool> zeroStamp(kMaxParams + 1, false);
    for (int k = 1; k <= kMaxParams && k <= int(params.size()); ++k) {
        const ParamBinding& p = params[std::size_t(k - 1)];
        // A missing value ends the list, whereas a Default entry below is passed over but keeps
        // its number, so the values after it do not shift.
        if (!p.value)
            break;
        if (p.type == BindType::Default)
            continue;
        Bound& b = bound[std::size_t(k)];
        SQLSMALLINT cType = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN columnSize = SQLULEN(p.size);
        SQLSMALLINT digits = 0;
        b.data = p.value;
        b.length = p.size;
        switch (p.type) {
        case BindType::Text:
        case BindType::Structure:
            b.text = p.type == BindType::Text ? ToSqlText(*static_cast<const QString*>(p.value))
                                              : ToSqlText(static_cast<const ISDStructure*>(p.value)->ToText());
            b.data = b.text.data();
            b.length = SQLLEN(b.text.size() * sizeof(char16_t));
            cType = SQL_C_WCHAR;
            sqlType = server2008 ? SQL_WLONGVARCHAR : SQL_WCHAR;
            // Characters here, bytes in b.length: "abc" gives 3 and 6. An empty text still
            // declares a size of 1.
            columnSize = std::max<SQLULEN>(1, b.text.size());
            break;
        case BindType::Integer:
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            break;
        case BindType::Real:
            cType = p.size == 4 ? SQL_C_FLOAT : SQL_C_DOUBLE;
            sqlType = p.size == 4 ? SQL_REAL : SQL_DOUBLE;
            break;
        case BindType::Binary:
            cType = SQL_C_BINARY;
            sqlType = SQL_LONGVARBINARY;
            if (p.size == 0)
                columnSize = 4;
            break;
        case BindType::Timestamp:
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            // The 2008 form keeps milliseconds (3 fractional digits).
            columnSize = server2008 ? 23 : 19;
            // The column size is the length of the written form: "yyyy-mm-dd hh:mm:ss" has 19
            // characters, and a point with three digits makes 23.
            digits = server2008 ? 3 : 0;
            // "Never" (all zero) is no valid date for the drivers: it goes as the
            // server's own zero date text, or as NULL.
            if (IsZeroTimestamp(p.value)) {
                // Remembered because the code after the switch has to tell a zero date from an
                // ordinary timestamp: as text it is streamed, as NULL its indicator must not be
                // overwritten.
                zeroStamp[std::size_t(k)] = true;
                if (ZeroTimestampText().isEmpty()) {
                    indicators[std::size_t(k)] = SQL_NULL_DATA;
                } else {
                    b.text = ToSqlText(ZeroTimestampText());
                    b.data = b.text.data();
                    b.length = SQLLEN(b.text.size() * sizeof(char16_t));
                    cType = SQL_C_WCHAR;
                    sqlType = SQL_WVARCHAR;
                    columnSize = b.text.size();
                    digits = 0;
                }
            }
            break;
        default:
            // Types without a parameter form, BindType::Bytes among them, are refused before
            // anything has been executed.
            ReportFormat(QStringLiteral("DBase : Put Data - Unsupported data type SQL_C_... %d"), {int(p.type)});
            return false;
        }
        // Texts and blobs are streamed at execution time in one piece each; fixed-size
        // values are bound in place (MySQL servers take long data only for those two).
        const bool zeroText = zeroStamp[std::size_t(k)] && !ZeroTimestampText().isEmpty();
        const bool streamed = p.type == BindType::Text || p.type == BindType::Structure || p.type == BindType::Binary
                              || zeroText;
        // For a streamed value this is no address but the parameter's number, which the driver
        // hands back through SQLParamData to say which value it wants.
        SQLPOINTER pointer = reinterpret_cast<SQLPOINTER>(std::intptr_t(k));
        SQLLEN bufferLength = 0;
        if (!streamed) {
            pointer = const_cast<void*>(p.value);
            bufferLength = p.size;
            if (!zeroStamp[std::size_t(k)])
                indicators[std::size_t(k)] = p.size;
        }
        const SQLRETURN rc = SQLBindParameter(Stmt(scope.handle), SQLUSMALLINT(k), SQL_PARAM_INPUT, cType, sqlType,
                                              columnSize, digits, pointer, bufferLength, &indicators[std::size_t(k)]);
        if (!SQL_SUCCEEDED(rc)) {
            scope.Diagnostics();
            Report(QStringLiteral("DBase : Put Data - BindParam Failed"));
            return false;
        }
    }

    std::u16string text = ToSqlText(sql);
    SQLRETURN rc = SQLExecDirectW(Stmt(scope.handle), SqlChars(text), SQL_NTS);
    // SQL_NEED_DATA is the normal answer when a streamed parameter is bound; the statement has not
    // run at that point.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NEED_DATA) {
        scope.Diagnostics();
        ReportFormat(QStringLiteral("DBase : Put Data failed - SQL '%s'"), {sql});
        return false;
    }
    int next = 1;
    while (rc == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        // Each call asks for the next streamed value. After the last one it carries out the
        // statement, and its result is then that of the statement itself.
        rc = SQLParamData(Stmt(scope.handle), &token);
        if (rc != SQL_NEED_DATA)
            break;
        const std::intptr_t position = reinterpret_cast<std::intptr_t>(token);
        // The token should be the number given at binding. If a driver returns something outside 1
        // to kMaxParams, the number after the last one served is used.
        int k = position >= 1 && position <= kMaxParams ? int(position) : next;
        next = k + 1;
        if (k > kMaxParams)
            break;
        const Bound& b = bound[std::size_t(k)];
        static const char empty = 0;
        // The whole value goes in one piece. Where data is null, the address of a static zero byte
        // is passed, so that the driver gets a valid pointer even for length 0.
        if (!SQL_SUCCEEDED(SQLPutData(Stmt(scope.handle), const_cast<void*>(b.data ? b.data : &empty), b.length))) {
            scope.Diagnostics();
            Report(QStringLiteral("DBase : Put Data - PutData Failed"));
            return false;
        }
        rc = SQL_NEED_DATA;
    }
    bool ok = SQL_SUCCEEDED(rc);
    if (!ok && server2008)
        scope.Diagnostics();
    // A searched UPDATE or DELETE that matched no row is a failure without a text;
    // drivers that report success with no row affected are held to that too.
    if (ok && IsSearchedChange(sql)) {
        // Starts at -1, the value that also stands for an unknown count, so a driver that cannot
        // count the rows does not turn a success into a failure.
        SQLLEN rows = -1;
        if (SQL_SUCCEEDED(SQLRowCount(Stmt(scope.handle), &rows)) && rows == 0)
            ok = false;
    }
    return ok;
}

// The condition is not copied into the SQL. It is parsed into a column and an id and written anew,
// for example as "Id=7", so nothing else from the text can reach the statement. On false, whereSql
// is left unchanged.
bool ODBC_Server::CheckBlobTarget(const QString& table, const QString& column, const QString& condition,
                                  QString& whereSql) const
{
    const SqlRowCondition row = SqlRowCondition::FromText(condition);
    if (!IsCodeTableName(table) || !SqlRowCondition::IsPlainIdentifier(column) || !row.IsValid())
        return false;
    whereSql = QStringLiteral("%1=%2").arg(row.Column()).arg(row.Id());
    return true;
}

// SQL Server's function for the length in bytes. ReadBlobToFile sizes its buffer by it, so a
// replacement for another server must count bytes and not characters.
QString ODBC_Server::BlobLengthFunction() const { return QStringLiteral("DATALENGTH"); }

// An empty text makes ExecuteBoundImpl send an all-zero timestamp as NULL; a text returned here is
// sent in its place.
QString ODBC_Server::ZeroTimestampText() const { return QString(); }

// An ODBC timestamp structure is 16 bytes long: six 16-bit fields and a 32-bit fraction. The value
// must have that many readable bytes.
bool ODBC_Server::IsZeroTimestamp(const void* value)
{
    static const unsigned char zero[16] = {};
    return std::memcmp(value, zero, sizeof zero) == 0;
}

// Asks for the length first, so that the buffer fits, and then reads the value in a second query.
// The file is created before either query, so a failure after that leaves an empty file behind,
// and earlier contents are gone.
bool ODBC_Server::ReadBlobToFile(const QString& table, const QString& column, const QString& condition,
                                 const QString& filePath)
{
    QString where;
    if (!CheckBlobTarget(table, column, condition, where)) {
        Report(QStringLiteral("DBase : GetBlob - can't get blob size '%1'").arg(column));
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Report(QStringLiteral("DBase : GetBlob - can't create file '%1'").arg(filePath));
        return false;
    }
    qint32 size = 0;
    if (SelectRow(QStringLiteral("SELECT %1(%2) FROM %3 WHERE %4;").arg(BlobLengthFunction(), column, table, where),
                  {{&size, sizeof size, BindType::Integer}})
        != 1) {
        Report(QStringLiteral("DBase : GetBlob - can't get blob size '%1'").arg(column));
        return false;
    }
    if (size <= 0)
        return false; // an empty or NULL value leaves an empty file
    // The size comes from the database and may be large, so a failed allocation is turned into a
    // report rather than an exception.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[std::size_t(size)]);
    if (!buffer) {
        ReportFormat(QStringLiteral("DBase : GetBlob - allocate memory - size %d"), {int(size)});
        return false;
    }
    if (SelectRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3;").arg(column, table, where),
                  {{buffer.get(), size, BindType::Binary}})
        != 1) {
        Report(QStringLiteral("DBase : GetBlob - cant get data"));
        return false;
    }
    return file.write(buffer.get(), size) == size;
}

// Loads the whole file into memory and sends it as one streamed parameter. An empty file is
// refused with a report, so this method cannot clear a blob. A condition that matches no row also
// gives false, by the rule for searched changes in ExecuteBoundImpl.
bool ODBC_Server::WriteBlobFromFile(const QString& table, const QString& column, const QString& condition,
                                    const QString& filePath)
{
    QString where;
    if (!CheckBlobTarget(table, column, condition, where))
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(QStringLiteral("DBase : SetBlob - can't open file '%1'").arg(filePath));
        return false;
    }
    const qint64 length = file.size();
    if (length < 0 || length > (qint64(1) << 31))
        return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[std::size_t(std::max<qint64>(length, 1))]);
    if (!buffer) {
        ReportFormat(QStringLiteral("DBase : SetBlob - error allocating memory (%d) bytes"), {qint64(length)});
        return false;
    }
    if (length == 0 || file.read(buffer.get(), length) != length) {
        Report(QStringLiteral("DBase : SetBlob - error reading file '%1'").arg(filePath));
        return false;
    }
    return ExecuteBound(QStringLiteral("UPDATE %1 SET %2=? WHERE %3;").arg(table, column, where),
                        {{buffer.get(), int(length), BindType::Binary}});
}

bool ODBC_Server::ReadTableNames()
{
    StatementScope scope(*this, "DBase : Cant read tables - not connected");
    // Set even when the read fails, so HasTable does not ask again at each call. After a failure
    // the list stays empty until a reload is requested.
    m_tablesLoaded = true;
    m_tables.clear();
    if (!scope.Ok())
        return false;
    // The tables of the database in use: drivers that list every database's tables
    // without a catalog (MySQL) are given the current one.
    std::u16string catalog = ToSqlText(CurrentCatalog());
    // A null pointer leaves the catalog open, whereas an empty string would ask ODBC for tables
    // that belong to none.
    SQLWCHAR* catalogChars = catalog.empty() ? nullptr : SqlChars(catalog);
    if (!SQL_SUCCEEDED(SQLTablesW(Stmt(scope.handle), catalogChars, catalog.empty() ? 0 : SQL_NTS, nullptr, 0, nullptr,
                                  0, nullptr, 0))) {
        scope.Diagnostics();
        Report(QStringLiteral("DBase : error while doing SQLTables"));
        return false;
    }
    SQLWCHAR name[129] = {};
    SQLWCHAR type[129] = {};
    SQLLEN nameLength = 0;
    SQLLEN typeLength = 0;
    // ODBC fixes the order of this result: column 3 is the table's name and column 4 its type. The
    // bound arrays are refilled by each fetch, so the name is copied out before the next.
    if (!SQL_SUCCEEDED(SQLBindCol(Stmt(scope.handle), 3, SQL_C_WCHAR, name, sizeof name, &nameLength))) {
        scope.Diagnostics();
        Report(QStringLiteral("DBase : error while binding tablename"));
        return false;
    }
    if (!SQL_SUCCEEDED(SQLBindCol(Stmt(scope.handle), 4, SQL_C_WCHAR, type, sizeof type, &typeLength))) {
        scope.Diagnostics();
        Report(QStringLiteral("DBase : error while binding tabletype"));
        return false;
    }
    while (SQL_SUCCEEDED(SQLFetch(Stmt(scope.handle)))) {
        const QString tableType = typeLength == SQL_NULL_DATA ? QString() : FromSqlWchar(type, 128);
        // Keeps "TABLE" and drops "SYSTEM TABLE" and "VIEW".
        if (tableType.contains(QStringLiteral("TABLE")) && !tableType.contains(QStringLiteral("SYSTEM")))
            m_tables.push_back(FromSqlWchar(name, 128));
    }
    return true;
}

QString ODBC_Server::CurrentCatalog()
{
    if (!m_dbc)
        return QString();
    SQLWCHAR name[256] = {};
    SQLINTEGER length = 0;
    // The length is given in bytes and leaves out one character, so the zeroed last unit still
    // ends the name. On failure the empty result makes the callers pass no catalog.
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(static_cast<SQLHDBC>(m_dbc), SQL_ATTR_CURRENT_CATALOG, name,
                                          SQLINTEGER(sizeof name - sizeof(SQLWCHAR)), &length)))
        return QString();
    return FromSqlWchar(name, 255);
}

// Answers from the cached list, which is read on the first call or when reload is set; a table
// made since then is seen only after a reload. A name with "[dbo]." before it matches with or
// without the prefix, in any letter case.
bool ODBC_Server::HasTable(const QString& name, bool reload)
{
    if (reload || !m_tablesLoaded)
        ReadTableNames();
    static const QString dbo = QStringLiteral("[dbo].");
    const QString bare = name.startsWith(dbo, Qt::CaseInsensitive) ? name.mid(dbo.size()) : name;
    for (const QString& table : m_tables) {
        if (table.compare(name, Qt::CaseInsensitive) == 0 || table.compare(bare, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The name column is looked up by its label in the result and not by a fixed number. If no column
// has that label, the call succeeds with an empty list, so callers should not take true to mean
// that names were found.
bool ODBC_Server::ReadColumnNames(const QString& table, std::vector<QString>& names)
{
    names.clear();
    StatementScope scope(*this, "DBase : SqlExecute - not connected");
    if (!scope.Ok())
        return false;
    std::u16string tableText = ToSqlText(table);
    std::u16string catalog = ToSqlText(CurrentCatalog());
    SQLWCHAR* catalogChars = catalog.empty() ? nullptr : SqlChars(catalog);
    if (!SQL_SUCCEEDED(SQLColumnsW(Stmt(scope.handle), catalogChars, catalog.empty() ? 0 : SQL_NTS, nullptr, 0,
                                   SqlChars(tableText), SQL_NTS, nullptr, 0))) {
        scope.Diagnostics();
        Report(QStringLiteral("DBase : Err SqlColumns"));
        return false;
    }
    SQLSMALLINT columnCount = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(Stmt(scope.handle), &columnCount))) {
        scope.Diagnostics();
        Report(QStringLiteral("DBase : SQLNumResultCols"));
        return false;
    }
    SQLUSMALLINT nameColumn = 0;
    // The loop ends at the first match, as nameColumn is then no longer 0; ODBC numbers columns
    // from 1, which leaves 0 free to mean not found.
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount) && nameColumn == 0; ++c) {
        SQLWCHAR label[128] = {};
        SQLSMALLINT labelLength = 0, dataType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (SQL_SUCCEEDED(
                SQLDescribeColW(Stmt(scope.handle), c, label, 128, &labelLength, &dataType, &size, &digits, &nullable))
            && FromSqlWchar(label, 127).compare(QStringLiteral("COLUMN_NAME"), Qt::CaseInsensitive) == 0)
            nameColumn = c;
    }
    if (nameColumn == 0)
        return true;
    while (SQL_SUCCEEDED(SQLFetch(Stmt(scope.handle)))) {
        SQLWCHAR value[64] = {};
        SQLLEN length = 0;
        if (SQL_SUCCEEDED(SQLGetData(Stmt(scope.handle), nameColumn, SQL_C_WCHAR, value, sizeof value, &length))
            && length != SQL_NULL_DATA)
            names.push_back(FromSqlWchar(value, 63));
    }
    return true;
}

// Differs from the base class only in the flag, which selects the long text type and timestamps
// with milliseconds.
bool ODBC_Server_2008::ExecuteBound(const QString& sql, const std::vector<ParamBinding>& params)
{
    return ExecuteBoundImpl(sql, params, true);
}

bool ODBC_Server_2008::Connect(const QString& connectionString, void* parentWindow, int isolation)
{
    return ODBC_Server::Connect(connectionString, parentWindow, isolation);
}

// A ';' would end the value and a brace would confuse its bounds, so such values are put in braces
// with each '}' doubled: "a;b}c" becomes "{a;b}}c}". Other values, the empty one included, come
// back unchanged.
QString QuoteConnectionValue(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && !value.startsWith(QLatin1Char(' ')))
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}
