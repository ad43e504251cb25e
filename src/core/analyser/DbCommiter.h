#pragma once

class I_Db;

// A batch scope for long stores: begins a transaction when none is open and,
// every tenth step, commits what is open and begins again, so that a long run
// keeps at most ten stores per transaction, also inside a caller's transaction.
// Ends by committing only the transaction it began itself. One thread uses it.
class CDbCommiter
{
public:
    explicit CDbCommiter(I_Db* db);
    virtual ~CDbCommiter();

    CDbCommiter(const CDbCommiter&) = delete;
    CDbCommiter& operator=(const CDbCommiter&) = delete;

    void Step();
    int GetStepCount() const { return m_steps; }

private:
    bool m_outerTransaction = false;
    I_Db* m_db = nullptr; // not owned
    int m_steps = 0;
};
