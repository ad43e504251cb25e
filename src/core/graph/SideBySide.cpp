#include "graph/SideBySide.h"

#include <condition_variable>
#include <mutex>

bool CSideBySide::Run(const std::vector<std::function<bool()>>& jobs)
{
    if (jobs.empty())
        return true;
    std::mutex mutex;
    std::condition_variable ended;
    size_t running = jobs.size() - 1;
    bool ok = true;
    for (size_t i = 1; i < jobs.size(); ++i) {
        m_pool.Post([&, i] {
            const bool result = jobs[i]();
            // Told under the lock: once the caller sees the end, this frame may go.
            std::lock_guard lock(mutex);
            ok = result && ok;
            --running;
            ended.notify_all();
        });
    }
    const bool first = jobs.front()();
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return running == 0; });
    }
    // The helpers back in the pool: the next call finds them, not new threads.
    m_pool.WaitAllIdle();
    return first && ok;
}
