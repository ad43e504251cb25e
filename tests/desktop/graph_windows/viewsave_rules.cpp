// When a graph window stores its view as it closes: after a refusal the views
// of that database stay in memory until the retry time, for that database only.
#include "graph_windows/ViewSaveEpisodes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr std::int64_t kRetry = ViewSaveEpisodes::kRetryMs;

// The cases pin both ends of the wait: refused at 1000, storing is barred from 1000 up to 1000 +
// kRetry - 1 and allowed again at 1000 + kRetry exactly.
TEST(ViewSaveEpisodes, ARefusalKeepsTheDatabasesViewsInMemoryUntilTheRetryTime)
{
    // Only the addresses matter, as they serve as the database keys. Both ints hold 0, so the two
    // databases can be told apart by address alone.
    const int a = 0;
    const int b = 0;
    struct Case
    {
        const char* what;
        std::function<void(ViewSaveEpisodes&)> before;
        const void* db;
        std::int64_t now;
        bool mayStore;
    };
    const Case cases[] = {
        {"nothing refused yet", [](ViewSaveEpisodes&) {}, &a, 5, true},
        {"just refused", [&](ViewSaveEpisodes& e) { e.Refused(&a, 1000); }, &a, 1000, false},
        {"refused, before the retry time", [&](ViewSaveEpisodes& e) { e.Refused(&a, 1000); }, &a, 1000 + kRetry - 1,
         false},
        {"refused, at the retry time", [&](ViewSaveEpisodes& e) { e.Refused(&a, 1000); }, &a, 1000 + kRetry, true},
        {"another database refused", [&](ViewSaveEpisodes& e) { e.Refused(&b, 1000); }, &a, 1001, true},
        {"refused, then stored", [&](ViewSaveEpisodes& e) {
             e.Refused(&a, 1000);
             e.Stored(&a);
         }, &a, 1001, true},
        {"refused again at the retry", [&](ViewSaveEpisodes& e) {
             e.Refused(&a, 1000);
             // The first refusal alone would allow storing at 1000 + kRetry + 1, so the expected
             // false shows that a second refusal starts the wait anew.
             e.Refused(&a, 1000 + kRetry);
         }, &a, 1000 + kRetry + 1, false},
        {"a clock that went back", [&](ViewSaveEpisodes& e) { e.Refused(&a, 1000); }, &a, 999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so no refusal carries over into the next.
        ViewSaveEpisodes episodes;
        c.before(episodes);
        EXPECT_EQ(episodes.MayStore(c.db, c.now), c.mayStore);
    }
}

} // namespace
