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
    // Makes threads until the pool holds count, so that the first jobs of a
    // burst find them waiting instead of each starting one; fewer when no more
    // can be made. May run as a job of the pool itself, beside the caller's
    // first jobs; a pool that ends stops it.
    void Reserve(std::size_t count);
    std::size_t Threads();
    // Waits until every thread of the pool waits for a job again. For a caller
    // whose jobs have told it their end: their threads are still on the way
    // back, and a job posted before they are would make a thread of its own.
    void WaitAllIdle();

private:
    // counted: the thread was counted free when it was made.
    void Serve(bool counted);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idleAgain;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_ending = false;
};
