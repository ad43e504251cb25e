#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for short jobs that would each cost a thread of their own: a
// thread is added only when a job finds none free, so the pool grows to the
// jobs that run at once and serves the next ones with the same threads (their
// caches stay warm). A job posted when no thread can be made at all runs on
// the caller. The pool ends after the jobs posted before its end.
class CTaskPool
{
public:
    CTaskPool() = default;
    CTaskPool(const CTaskPool&) = delete;
    CTaskPool& operator=(const CTaskPool&) = delete;
    ~CTaskPool();

    void Post(std::function<void()> task);

private:
    void Serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_ending = false;
};
