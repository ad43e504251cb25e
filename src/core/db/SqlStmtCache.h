#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <deque>
#include <list>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

// Compiled statements of one connection, kept by their SQL text so that a text
// run again is not compiled again. A statement is lent out for one use and comes
// back reset with its bindings cleared, so a kept statement holds no buffer of the
// caller and no open read. The owner's lock guards the cache.
//
// Once the cache is full, a text pushes out a kept one only when it was asked
// for before among the last `capacity` texts that were not kept: a walk over more
// texts than fit (one table per cell) then compiles each text for its one use
// instead of pushing out, one by one, every statement it would need again.
class CSqlStmtCache
{
public:
    // One lent statement; cached is false for a statement compiled only for this
    // use (its text was already lent out, or it failed to compile).
    struct Lease
    {
        sqlite3_stmt* stmt = nullptr;
        bool cached = false;
    };

    explicit CSqlStmtCache(std::size_t capacity = 1024);
    ~CSqlStmtCache();
    CSqlStmtCache(const CSqlStmtCache&) = delete;
    CSqlStmtCache& operator=(const CSqlStmtCache&) = delete;

    // The statement for the whole text (only its first statement is compiled);
    // rc gets the compile result (SQLITE_OK or the library's error code).
    Lease Acquire(sqlite3* db, const QString& sql, int& rc);
    // Resets the statement, clears its bindings and keeps it (or finalizes it when
    // it is not kept, or when its connection is not db any more).
    void Release(sqlite3* db, Lease& lease);
    // Compiles and keeps the statement for the text unless one is kept already,
    // for a use to come; true when it compiled one. A failure is left to that use.
    bool Prepare(sqlite3* db, const QString& sql);
    // Finalizes every kept statement; call before closing the connection.
    void Clear();

private:
    struct Entry
    {
        QString sql;
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    using List = std::list<Entry>;

    List::iterator Find(const QString& sql);
    // Acquire with the text's entry found already (or the end); keep: kept even
    // in a full cache.
    Lease AcquireFound(sqlite3* db, const QString& sql, List::iterator found, int& rc, bool keep = false);
    void EvictOne();
    void Erase(List::iterator entry);
    // True when a full cache should make room for the text: it was seen among
    // the recent texts that were not kept. Otherwise the text is noted as seen.
    bool SeenBefore(const QString& sql);

    std::size_t m_capacity;
    List m_entries; // most recently used first
    std::unordered_map<QString, List::iterator> m_index;
    // The same entries by the text's shared data: a caller that keeps its text
    // hands in that data again, found without hashing the text. An entry's own
    // copy holds the data, so no other text can come to share its address.
    std::unordered_map<const void*, List::iterator> m_byData;
    // The same entries by their statement: a release finds its entry at once
    // instead of walking a full cache's list.
    std::unordered_map<const sqlite3_stmt*, List::iterator> m_byStmt;
    // Hashes of the latest texts compiled without being kept, oldest first
    // (at most capacity of them); a hash shared by two texts only lets one in early.
    std::unordered_set<std::size_t> m_seen;
    std::deque<std::size_t> m_seenOrder;
};
