/*
 * Remembers when each database last refused a store, so that further stores can be held back for a
 * while.
 */
#include "graph_windows/ViewSaveEpisodes.h"

#include <chrono>

bool ViewSaveEpisodes::MayStore(const void* db, std::int64_t nowMs) const
{
    const auto found = m_refusedAt.find(db);
    // A refusal at 5000 holds back 64999 but not 65000; a time before the refusal holds nothing
    // back.
    return found == m_refusedAt.end() || nowMs - found->second >= kRetryMs || nowMs < found->second;
}

void ViewSaveEpisodes::Refused(const void* db, std::int64_t nowMs) { m_refusedAt[db] = nowMs; }

void ViewSaveEpisodes::Stored(const void* db) { m_refusedAt.erase(db); }

ViewSaveEpisodes& GetViewSaveEpisodes()
{
    static ViewSaveEpisodes episodes;
    return episodes;
}

std::int64_t ViewSaveClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
