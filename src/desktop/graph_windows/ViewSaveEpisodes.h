#pragma once

#include <cstdint>
#include <map>

// Whether a graph window stores its view as it closes. The preview stores the
// view of the cell it leaves on every click of a row: against a database that
// refuses the write (a file another program keeps locked, a server gone) each
// store would wait out the busy limit and say the same reason again. After one
// refusal, said once, the views of that database stay in memory only until
// kRetryMs have passed; then a store is tried again, and one that goes through
// ends the episode. Databases are told apart by address only; times are
// milliseconds of a steady clock. User-interface thread only.
class ViewSaveEpisodes
{
public:
    static constexpr std::int64_t kRetryMs = 60000;

    bool MayStore(const void* db, std::int64_t nowMs) const;
    // A store the database refused and gave its reason for.
    void Refused(const void* db, std::int64_t nowMs);
    void Stored(const void* db);

private:
    std::map<const void*, std::int64_t> m_refusedAt;
};

// The program's one record, shared by all graph windows.
ViewSaveEpisodes& GetViewSaveEpisodes();
// Now on the steady clock the record counts in.
std::int64_t ViewSaveClockMs();
