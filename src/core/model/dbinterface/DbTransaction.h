#pragma once

class I_Db;

// Rollback and the failure mark of the open transaction, offered by a database
// object beside I_Db. Without it a scope ends every transaction it began with a
// commit.
class IDbTransactionControl
{
public:
    virtual ~IDbTransactionControl() = default;
    // Rolls back the open transaction; false (nothing done) when none is open.
    virtual bool RollbackTransaction() = 0;
    // The mark lives with the connection's transaction, so every scope over the
    // same database object sees it.
    virtual void SetTransactionFailed(bool failed) = 0;
    virtual bool IsTransactionFailed() const = 0;
};

// Makes the writes of one operation a single transaction of the database,
// unless the caller already runs inside one. Scopes nest freely: only the
// outermost one (it found no open transaction) begins and ends it; an inner
// scope begins and commits nothing, so an operation with a scope can run on
// its own or inside a larger one.
//
// The transaction is a state of the database connection, shared by every
// scope over the same database object. So is its failure mark: a failed write
// reported to any scope (SetFailed, Check) marks the open transaction, and the
// outermost scope then rolls back instead of committing a half-written change.
// Leaving the outermost scope by an exception rolls back too; an inner scope
// left by an exception marks the transaction failed. A write that fails
// without being reported stays in the transaction and is committed, so callers
// that keep the work done up to a failure simply do not report it.
//
// The outermost scope ends its transaction where the operation can still
// report the result: Commit gives false when the transaction was rolled back
// or could not be committed, and the operation returns that. A scope left
// without Commit ends as before (commit, or rollback when marked failed), for
// callers that look at no result.
//
// One thread uses a database object at a time; the scope takes no lock.
class CDbTransaction
{
public:
    explicit CDbTransaction(I_Db* db);
    virtual ~CDbTransaction();

    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    // Commits whatever transaction is open (also one an outer scope began) and
    // begins a new one at once, so that the outermost scope still finds one to
    // end. Nothing when no transaction is open. A transaction marked failed is
    // neither committed nor restarted: it stays open and marked, so that its
    // outermost scope rolls it back; the stages committed before stay stored.
    // False when the commit failed (the stage is then rolled back, and the new
    // transaction is marked failed so that the outermost scope ends it with a
    // rollback) or the transaction was marked failed already.
    bool CommitAndRestart();

    // Ends the scope's part: the outermost scope commits (true) or, when the
    // transaction is marked failed or the commit fails, rolls back (false); a
    // scope inside an open transaction leaves the end to the outermost one and
    // gives false when the transaction is marked failed. False also when the
    // outermost scope could not begin its transaction on a database that has
    // rollback and failure marks. Later calls and the destructor do nothing.
    bool Commit();

    // Marks the open transaction failed. Nothing when none is open (writes in
    // autocommit mode are already final).
    void SetFailed();
    // SetFailed when ok is false; returns ok, for "if (!tr.Check(Write())) ...".
    bool Check(bool ok);
    // True when the open transaction is marked failed.
    bool IsFailed() const;

private:
    bool m_alreadyOpen;
    bool m_began = false;
    bool m_ended = false;
    I_Db* m_db;
    IDbTransactionControl* m_control;  // null when the database offers none
    int m_uncaughtAtStart;
};
