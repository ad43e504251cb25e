#include "common/TaskPool.h"

#include <system_error>

CTaskPool::~CTaskPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void CTaskPool::Post(std::function<void()> task)
{
    std::function<void()> here; // the job when no thread could take it
    // Only the first of a burst wakes a thread here; each thread that takes a
    // job wakes the next for the rest (Serve), so that a caller posting many
    // does not pay a wake-up for each.
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        wake = m_tasks.size() == 1;
        if (m_idle < m_tasks.size()) {
            try {
                m_threads.emplace_back([this] { Serve(false); });
            } catch (const std::system_error&) {
                // No thread now: one of the others takes it when free, else the caller.
                if (m_threads.empty()) {
                    here = std::move(m_tasks.back());
                    m_tasks.pop_back();
                }
            }
        }
    }
    if (here)
        here();
    else if (wake)
        m_wake.notify_one();
}

void CTaskPool::Reserve(std::size_t count)
{
    // One thread at a time under the lock: jobs posted meanwhile (also from
    // another thread, when a job of this pool reserves) need not wait for all.
    for (;;) {
        std::lock_guard lock(m_mutex);
        if (m_ending || m_threads.size() >= count)
            return;
        try {
            m_threads.emplace_back([this] { Serve(true); });
        } catch (const std::system_error&) {
            return;
        }
        // Free from now on: a job posted before the thread first waits needs no other.
        ++m_idle;
    }
}

std::size_t CTaskPool::Threads()
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void CTaskPool::WaitAllIdle()
{
    std::unique_lock lock(m_mutex);
    m_idleAgain.wait(lock, [this] { return m_ending || m_idle >= m_threads.size(); });
}

void CTaskPool::Serve(bool counted)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!counted) {
            ++m_idle;
            m_idleAgain.notify_all();
        }
        counted = false;
        m_wake.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
        --m_idle;
        if (m_tasks.empty())
            return; // ending
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        const bool more = !m_tasks.empty();
        lock.unlock();
        if (more)
            m_wake.notify_one();
        task();
        lock.lock();
    }
}
