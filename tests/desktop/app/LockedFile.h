#pragma once

// The program's SQLite file locked by a connection of the test's own: while
// that connection holds its write transaction every writer of the program
// waits for it until the program's busy limit, which the test sets short, runs
// out and the write is refused.

#include "db/SqliteDb.h"
#include "model/dbinterface/I_Db.h"

#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

namespace realprogram {

// How long the program waits for the lock in these tests, in ms; it waits 30 s.
inline constexpr int kShortBusyMs = 300;

// A plain connection of the test's own to the program's database file.
class FileConnection
{
public:
    explicit FileConnection(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~FileConnection() { sqlite3_close(m_db); }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    bool Execute(const char* sql) { return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

protected:
    sqlite3* m_db = nullptr;
};

// The file's exclusive lock held by another connection until Release; the
// program's connection waits kShortBusyMs for it meanwhile instead of 30 s.
class HeldWriteLock
{
public:
    ~HeldWriteLock() { Release(); }
    testing::AssertionResult Take(I_Db* db)
    {
        m_program = dynamic_cast<CSqliteDb*>(db);
        if (!m_program)
            return testing::AssertionFailure() << "not an SQLite database";
        m_limit = m_program->GetBusyLimitMs();
        m_program->SetBusyLimitMs(kShortBusyMs);
        m_other.emplace(m_program->GetFilePath());
        if (!m_other->Execute("BEGIN EXCLUSIVE;"))
            return testing::AssertionFailure() << "the lock could not be taken";
        return testing::AssertionSuccess();
    }
    void Release()
    {
        if (m_other)
            m_other->Execute("ROLLBACK;");
        m_other.reset();
        if (m_program)
            m_program->SetBusyLimitMs(m_limit);
        m_program = nullptr;
    }

private:
    CSqliteDb* m_program = nullptr;
    int m_limit = 0;
    std::optional<FileConnection> m_other;
};

// Another database of the program's own kind on the program's file, open for
// the whole test; between Lock and Unlock it holds a write transaction.
class OtherConnection
{
public:
    // Sets the program's busy wait to kShortBusyMs for the rest of the test
    // and opens the program's file.
    testing::AssertionResult Open(I_Db* program)
    {
        auto* file = dynamic_cast<CSqliteDb*>(program);
        if (!file)
            return testing::AssertionFailure() << "not an SQLite database";
        file->SetBusyLimitMs(kShortBusyMs);
        if (!m_db.Open(file->GetFilePath(), -1))
            return testing::AssertionFailure() << "cannot open " << file->GetFilePath().toStdString();
        return testing::AssertionSuccess();
    }
    bool Lock() { return m_db.BeginWrite() && m_db.HoldsWriteLock(); }
    bool Unlock() { return m_db.Rollback(); }

protected:
    CSqliteDb m_db{nullptr};
};

} // namespace realprogram
