/*
 * Passes the stop request and the worker's running state between host and worker through one mutex
 * and one condition variable. RequestStop and SetRunning write under the mutex, then wake all
 * waiters, which retest their own conditions. The clock's waits go through the same control, so a
 * stop cuts them short.
 */
#include "collector/WorkerControl.h"

void WorkerControl::RequestStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
}

void WorkerControl::Notify()
{
    {
        // Nothing is written, but the lock holds the wake back until a waiter that has just tested
        // its condition is really asleep; without it that wake could be lost.
        std::lock_guard lock(m_mutex);
    }
    m_changed.notify_all();
}

bool WorkerControl::WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // ready runs with m_mutex held, so it must not call IsRunning, Notify or another locking
    // method of this object.
    m_changed.wait_for(lock, timeout, [&] { return m_stop.load() || (ready && ready()); });
    return m_stop.load();
}

void WorkerControl::SetRunning(bool running)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = running;
    }
    m_changed.notify_all();
}

bool WorkerControl::IsRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool WorkerControl::WaitForEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return !m_running; });
}

uint32_t SteadyWorkerClock::Tick() { return static_cast<uint32_t>(platform::SteadyMilliseconds()); }

platform::LocalDateTime SteadyWorkerClock::Now() { return platform::CurrentLocalTime(); }

bool SteadyWorkerClock::Wait(WorkerControl& control, uint32_t ms)
{
    return control.WaitUntil({}, std::chrono::milliseconds(ms));
}

bool SteadyWorkerClock::WaitUntil(WorkerControl& control, uint32_t ms, const std::function<bool()>& ready)
{
    return control.WaitUntil(ready, std::chrono::milliseconds(ms));
}
