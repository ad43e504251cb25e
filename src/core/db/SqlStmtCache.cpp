#include "db/SqlStmtCache.h"

#include <sqlite3.h>

namespace {

int Compile(sqlite3* db, const QString& sql, unsigned flags, sqlite3_stmt** stmt)
{
    *stmt = nullptr;
    // The library compiles UTF-8; handed UTF-16 it translates into a copy of
    // its own, slower than the text's own conversion.
    const QByteArray utf8 = sql.toUtf8();
    return sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()), flags, stmt, nullptr);
}

// The text's own allocated data, or null for a text over static or foreign
// characters (whose contents the address does not pin down).
const void* SharedData(const QString& sql)
{
    // Only read: neither call changes the text or detaches it.
    return const_cast<QString&>(sql).data_ptr().d_ptr();
}

} // namespace

CSqlStmtCache::CSqlStmtCache(std::size_t capacity) : m_capacity(capacity < 1 ? 1 : capacity)
{
    // Room for every entry from the start: a growing index would hash all its
    // texts again at every step (the text's hash is not kept with it).
    m_index.reserve(m_capacity);
    m_byData.reserve(m_capacity);
    m_byStmt.reserve(m_capacity);
}

CSqlStmtCache::~CSqlStmtCache()
{
    Clear();
}

CSqlStmtCache::List::iterator CSqlStmtCache::Find(const QString& sql)
{
    const void* data = SharedData(sql);
    if (const auto same = data ? m_byData.find(data) : m_byData.end(); same != m_byData.end())
        return same->second;
    if (const auto byText = m_index.find(sql); byText != m_index.end())
        return byText->second;
    return m_entries.end();
}

CSqlStmtCache::Lease CSqlStmtCache::Acquire(sqlite3* db, const QString& sql, int& rc)
{
    return AcquireFound(db, sql, Find(sql), rc);
}

CSqlStmtCache::Lease CSqlStmtCache::AcquireFound(sqlite3* db, const QString& sql, List::iterator found, int& rc,
                                                 bool keep)
{
    Lease lease;
    if (found != m_entries.end()) {
        Entry& entry = *found;
        if (!entry.inUse && sqlite3_db_handle(entry.stmt) == db) {
            entry.inUse = true;
            m_entries.splice(m_entries.begin(), m_entries, found);
            lease.stmt = entry.stmt;
            lease.cached = true;
            rc = SQLITE_OK;
            return lease;
        }
        if (!entry.inUse) {
            sqlite3_finalize(entry.stmt);
            Erase(found);
        } else {
            // The same text is already running further up this thread's call.
            rc = Compile(db, sql, 0, &lease.stmt);
            return lease;
        }
    }
    if (!keep && m_entries.size() >= m_capacity && !SeenBefore(sql)) {
        // Compiled for this use alone: the kept ones stay.
        rc = Compile(db, sql, 0, &lease.stmt);
        return lease;
    }
    rc = Compile(db, sql, SQLITE_PREPARE_PERSISTENT, &lease.stmt);
    if (rc != SQLITE_OK || !lease.stmt)
        return lease; // failed, or a text without a statement: nothing to keep
    if (m_entries.size() >= m_capacity)
        EvictOne();
    m_entries.push_front(Entry{sql, lease.stmt, true});
    m_index.emplace(sql, m_entries.begin());
    m_byStmt.emplace(lease.stmt, m_entries.begin());
    if (const void* kept = SharedData(m_entries.front().sql))
        m_byData.emplace(kept, m_entries.begin());
    lease.cached = true;
    return lease;
}

bool CSqlStmtCache::SeenBefore(const QString& sql)
{
    const std::size_t hash = qHash(sql);
    if (m_seen.count(hash) != 0)
        return true;
    if (m_seenOrder.size() >= m_capacity) {
        m_seen.erase(m_seenOrder.front());
        m_seenOrder.pop_front();
    }
    m_seen.insert(hash);
    m_seenOrder.push_back(hash);
    return false;
}

bool CSqlStmtCache::Prepare(sqlite3* db, const QString& sql)
{
    const List::iterator found = Find(sql);
    if (found != m_entries.end() && (found->inUse || sqlite3_db_handle(found->stmt) == db))
        return false;
    int rc = SQLITE_OK;
    // Asked for ahead of its use: kept even in a full cache.
    Lease lease = AcquireFound(db, sql, found, rc, true);
    const bool compiled = rc == SQLITE_OK && lease.cached;
    Release(db, lease);
    return compiled;
}

void CSqlStmtCache::Release(sqlite3* db, Lease& lease)
{
    if (!lease.stmt)
        return;
    sqlite3_reset(lease.stmt);
    if (sqlite3_bind_parameter_count(lease.stmt) > 0)
        sqlite3_clear_bindings(lease.stmt);
    bool kept = false;
    if (lease.cached) {
        if (const auto found = m_byStmt.find(lease.stmt); found != m_byStmt.end()) {
            const List::iterator it = found->second;
            if (db && sqlite3_db_handle(it->stmt) == db) {
                it->inUse = false;
                kept = true;
            } else {
                Erase(it);
            }
        }
    }
    if (!kept)
        sqlite3_finalize(lease.stmt);
    lease = Lease{};
}

void CSqlStmtCache::Clear()
{
    // Lent statements are finalized by their Release.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->inUse) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->stmt);
        Erase(it++);
    }
}

void CSqlStmtCache::EvictOne()
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->inUse)
            continue;
        sqlite3_finalize(it->stmt);
        Erase(std::next(it).base());
        return;
    }
}

void CSqlStmtCache::Erase(List::iterator entry)
{
    if (const void* data = SharedData(entry->sql))
        m_byData.erase(data);
    m_index.erase(entry->sql);
    m_byStmt.erase(entry->stmt);
    m_entries.erase(entry);
}
