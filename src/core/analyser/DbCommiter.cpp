/*
 * Step renews whichever transaction is open, but the destructor commits only when the constructor
 * found none open.
 */
#include "analyser/DbCommiter.h"

#include "model/dbinterface/I_Db.h"

CDbCommiter::CDbCommiter(I_Db* db) : m_db(db)
{
    if (!m_db)
        return;
    m_outerTransaction = m_db->IsInTransaction();
    if (!m_outerTransaction)
        m_db->BeginTransaction();
}

CDbCommiter::~CDbCommiter()
{
    // A transaction already ended elsewhere is not committed again.
    if (m_db && !m_outerTransaction && m_db->IsInTransaction())
        m_db->CommitTransaction();
}

void CDbCommiter::Step()
{
    ++m_steps;
    if (m_db && m_steps % 10 == 0 && m_db->IsInTransaction()) {
        m_db->CommitTransaction();
        m_db->BeginTransaction();
    }
}
