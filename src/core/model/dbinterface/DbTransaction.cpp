#include "model/dbinterface/DbTransaction.h"

#include "model/dbinterface/I_Db.h"

#include <exception>

CDbTransaction::CDbTransaction(I_Db* db)
    : m_alreadyOpen(true),
      m_db(db),
      m_control(db ? db->TransactionControl() : nullptr),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
    if (!m_db)
        return;
    m_alreadyOpen = m_db->IsInTransaction();
    if (!m_alreadyOpen) {
        // A mark left from writes outside any transaction means nothing here.
        if (m_control)
            m_control->SetTransactionFailed(false);
        m_began = m_db->BeginTransaction();
    }
}

CDbTransaction::~CDbTransaction()
{
    if (!m_db || m_ended)
        return;
    const bool unwinding = std::uncaught_exceptions() > m_uncaughtAtStart;
    if (m_alreadyOpen) {
        if (unwinding)
            SetFailed();
        return;
    }
    // When the begin failed, the writes ran in autocommit mode; the commit or
    // rollback then finds no transaction and does nothing.
    if (!m_control) {
        m_db->CommitTransaction();
        return;
    }
    if (unwinding || m_control->IsTransactionFailed())
        m_control->RollbackTransaction();
    else if (!m_db->CommitTransaction() && m_db->IsInTransaction())
        // A failed commit (the file stayed busy) leaves the transaction open, and
        // every later scope would run inside it without ever committing. The
        // connection has reported the failure.
        m_control->RollbackTransaction();
    m_control->SetTransactionFailed(false);
}

bool CDbTransaction::CommitAndRestart()
{
    if (!m_db || !m_db->IsInTransaction())
        return true;
    if (IsFailed())
        return false;
    const bool committed = m_db->CommitTransaction();
    m_db->BeginTransaction();
    if (!committed)
        SetFailed();
    return committed;
}

bool CDbTransaction::Commit()
{
    if (!m_db || m_ended)
        return false;
    m_ended = true;
    if (m_alreadyOpen)
        return !IsFailed();
    if (!m_control) {
        // Without rollback the writes ran in autocommit mode when the begin failed.
        return m_began ? m_db->CommitTransaction() : true;
    }
    bool committed = false;
    if (!m_began || m_control->IsTransactionFailed()) {
        m_control->RollbackTransaction();
    } else {
        committed = m_db->CommitTransaction();
        if (!committed && m_db->IsInTransaction())
            m_control->RollbackTransaction();
    }
    m_control->SetTransactionFailed(false);
    return committed;
}

void CDbTransaction::SetFailed()
{
    if (m_control && m_db->IsInTransaction())
        m_control->SetTransactionFailed(true);
}

bool CDbTransaction::Check(bool ok)
{
    if (!ok)
        SetFailed();
    return ok;
}

bool CDbTransaction::IsFailed() const
{
    return m_control && m_db->IsInTransaction() && m_control->IsTransactionFailed();
}
