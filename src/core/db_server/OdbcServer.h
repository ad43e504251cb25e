#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class I_InfoWnd;
class IDbError;
class PrintfArg;

// Type code of one column or parameter binding.
enum class BindType : int
{
    Default = 0,   // SQL_C_DEFAULT; the writer skips it
    Text = 1,      // a QString, read in pieces, written as its UTF-16 text
    Integer = 2,   // 32-bit signed integer
    Real = 3,      // float when the size is 4, else double
    Binary = 4,    // byte buffer of the given size
    Timestamp = 5, // DbTimestamp
    Structure = 6, // an ISDStructure, read and written as its text form
    Bytes = 7,     // a QByteArray read whole, in pieces, up to the size (SelectEachRow only)
};

// Where result column k (1-based, by position in the list) goes. A list ends at the
// first binding with a null target, or a size of 0 unless the type is Text or
// Structure. Row readers advance each target by its size (or by the stride).
struct ColumnBinding
{
    void* target = nullptr;
    int size = 0;
    BindType type = BindType::Default;
    // Binary columns read one row at a time (no stride): the bytes the driver
    // gave, at most size; 0 for NULL. Lets a reader of untrusted blobs use only
    // what was read. Bytes: the value's length, -1 for one longer than the size
    // (the array is then empty).
    int* readLength = nullptr;
};

// Why a connection was refused, from the driver's first diagnostic record: the
// message without the driver's bracketed names before it. Never the connection
// string (it holds the password).
struct ConnectFailure
{
    QString state;   // SQLSTATE, e.g. "28000"; empty when no driver was asked
    int native = 0;  // the driver's own error number
    QString message; // e.g. "Access denied for user 'pvx'@'127.0.0.1' (using password: YES)"
};

// Parameter marker k (1-based). A list ends at the first null value.
struct ParamBinding
{
    const void* value = nullptr;
    int size = 0;
    BindType type = BindType::Default;
};

// One ODBC connection: connects with a connection string, runs statements with or
// without bound parameters, reads rows straight into the callers' targets, moves
// blobs to and from files and lists tables and columns. Failures go to the error
// sink as texts starting "DBase : " or "Dbase : ". Statements of one object are
// serialised by its recursive lock; different objects run in parallel. Connect and
// Disconnect take no lock: callers do not connect while a statement runs.
// A link found gone is said once, in one text with the driver's reason; after it,
// statements refused for want of the connection say so once per turn of the
// program's event loop (one command's many reads, one text), until a connection
// is made again. A back end that can connect again (Reconnect) is connected again
// by the first statement of a later turn, once per turn.
class ODBC_Server
{
public:
    static constexpr int kMaxParams = 20;
    static constexpr int kMaxColumns = 21;

    explicit ODBC_Server(IDbError* errorSink);
    virtual ~ODBC_Server();
    ODBC_Server(const ODBC_Server&) = delete;
    ODBC_Server& operator=(const ODBC_Server&) = delete;

    virtual bool Execute(const QString& sql);
    virtual bool ExecuteBound(const QString& sql, const std::vector<ParamBinding>& params);
    // condition is "<column>=<integer>" made by the code; table and column are
    // identifiers of the code (a "[dbo]." prefix allowed).
    virtual bool ReadBlobToFile(const QString& table, const QString& column, const QString& condition,
                                const QString& filePath);
    virtual bool WriteBlobFromFile(const QString& table, const QString& column, const QString& condition,
                                   const QString& filePath);
    // isolation: an SQL_TXN_* level. The connection string never reaches a text. The
    // driver never prompts, with a window or without: a refusal reports its reason.
    virtual bool Connect(const QString& connectionString, void* parentWindow, int isolation);
    // As Connect, but a refusal is not reported: failure says why, for the caller's
    // own words.
    bool ConnectQuietly(const QString& connectionString, int isolation, ConnectFailure& failure);

    bool Disconnect();
    bool IsConnected() const { return m_dbc != nullptr; }
    // Auto-commit on (every statement commits) or off (a transaction until
    // EndTransaction); EndTransaction commits or rolls back what is pending.
    bool SetAutoCommit(bool on);
    bool EndTransaction(bool commit);

    // Rows read: 0 or 1; 0 also on failure. Targets are left alone without a row.
    virtual int SelectRow(const QString& sql, const std::vector<ColumnBinding>& columns);
    int SelectAll(const QString& sql, int rowLimit, I_InfoWnd* progress, const QString& progressText,
                  const std::vector<ColumnBinding>& columns, double from, double to);
    // rowCount: the row limit on entry, the rows read on success. stride 0: targets
    // advance by their size; otherwise by the stride (bindings into an array of rows).
    virtual bool SelectWithProgress(const QString& sql, int& rowCount, int stride, I_InfoWnd* progress,
                            const QString& progressText, const std::vector<ColumnBinding>& columns, double from,
                            double to);

    // Every row of "SELECT <columns> FROM <table>", the one form that every
    // Access driver runs (no clause, no ';', no parameter): each row's values go
    // into the bindings (no stride, a NULL as zero or empty), then eachRow is
    // called; its false ends the read with false. Text and binary values come in
    // pieces, text whole, a binary value up to its binding's size (readLength:
    // the bytes read). Table and columns are identifiers of the code. Rows come
    // in the order the driver gives them.
    bool SelectEachRow(const QString& table, const QStringList& columns, const std::vector<ColumnBinding>& bindings,
                       const std::function<bool()>& eachRow);
    // The same over a statement of the code's own (a server's ORDER BY).
    bool SelectEachRowSql(const QString& sql, const std::vector<ColumnBinding>& bindings,
                          const std::function<bool()>& eachRow);

    // SelectRow with text parameters bound to the statement's markers.
    int SelectRowBound(const QString& sql, const std::vector<ParamBinding>& params,
                       const std::vector<ColumnBinding>& columns);

    bool ReadTableNames();
    virtual bool HasTable(const QString& name, bool reload);
    bool ReadColumnNames(const QString& table, std::vector<QString>& names);
    const std::vector<QString>& GetTableNames() const { return m_tables; }

    // Why the calls since the last take failed (empty: none did): the first
    // diagnostic the driver gave, else the first text reported. For a caller
    // that must name the cause of a whole step (the collection service's
    // "storing stopped" line). Any thread.
    QString TakeFirstError();

protected:
    // The connection string goes to the driver as UTF-8 through the 8-bit entry point.
    // For an 8-bit driver (Debian's mdbtools) the driver manager's own conversion of
    // the wide string leaves a text with letters beyond ASCII without its end.
    void SetNarrowConnect(bool narrow) { m_narrowConnect = narrow; }

    // Reports a finished text (it may hold '%') to the sink; ReportFormat a printf-style
    // one. Within the statement that lost the link both are silent once the loss was said.
    void Report(const QString& text);
    void ReportFormat(const QString& format, const QList<PrintfArg>& values);
    void ReportStatementDiagnostics(void*& statement);
    void ReportConnectionDiagnostics();

    // The bound writer of both variants; server2008 selects the long SQL types,
    // millisecond timestamps and the diagnostics of a failed final result.
    bool ExecuteBoundImpl(const QString& sql, const std::vector<ParamBinding>& params, bool server2008);

    // Connects again after a lost link, as the object was connected before (a back
    // end chooses its database again). False when it cannot: failure is the one text
    // the user is shown (empty: the statement's "not connected" text is said). Called
    // under the statement lock; none by default.
    virtual bool Reconnect(QString& failure);

    // The function that gives a blob's length in bytes in this server's SQL.
    virtual QString BlobLengthFunction() const;
    // How an all-zero timestamp parameter is sent: as this text, or as NULL when
    // the text is empty.
    virtual QString ZeroTimestampText() const;
    static bool IsZeroTimestamp(const void* value);

    IDbError* m_sink = nullptr;

private:
    friend class StatementScope;
    bool FetchRows(const QString& sql, int& rowCount, int stride, I_InfoWnd* progress, const QString& progressText,
                   const std::vector<ColumnBinding>& columns, int maxColumns, double from, double to,
                   const std::vector<ParamBinding>* params = nullptr);
    // The database the connection uses now; empty when the driver does not say.
    QString CurrentCatalog();
    // A table name and a "<column>=<id>" condition in the form this server's SQL takes.
    bool CheckBlobTarget(const QString& table, const QString& column, const QString& condition,
                         QString& whereSql) const;

    bool ConnectImpl(const QString& connectionString, int isolation, ConnectFailure* failure);
    // The first statement of a turn after a lost link connects again; the others
    // of that turn, and every one when that fails, say notConnectedText once.
    bool ReconnectAfterLoss(const char* notConnectedText);

    void* m_dbc = nullptr;
    // The texts TakeFirstError gives.
    void NoteError(const QString& text, bool diagnostic);
    std::mutex m_errorLock;
    QString m_firstError;
    QString m_firstDiagnostic;
    // Says a refusal after a lost link, unless this turn of the event loop has;
    // stamped: through the sink's time-stamped report, else shown as it stands.
    void SayOncePerTurn(const QString& text, bool stamped = true);
    void ClearSaidAtNextTurn();

    // A statement found the link gone (until the next connection), and that
    // statement's scope has said so.
    bool m_linkLost = false;
    bool m_lossSaid = false;
    bool m_narrowConnect = false;
    bool m_reconnecting = false;
    // Shared with the queued call that clears it when the program is back in its loop.
    std::shared_ptr<std::atomic<bool>> m_saidThisTurn = std::make_shared<std::atomic<bool>>(false);
    std::vector<QString> m_tables;
    std::recursive_mutex m_statementLock;
    bool m_tablesLoaded = false;
};

// The wrapper of the server back ends: long text and binary parameter types and
// timestamps with milliseconds.
class ODBC_Server_2008 : public ODBC_Server
{
public:
    using ODBC_Server::ODBC_Server;
    bool ExecuteBound(const QString& sql, const std::vector<ParamBinding>& params) override;
    bool Connect(const QString& connectionString, void* parentWindow, int isolation) override;
};

// Encloses a connection-string value in braces, closing braces doubled, when it
// holds ';' or a brace (or starts with a blank, which the driver would drop).
QString QuoteConnectionValue(const QString& value);
