#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// What the host and the collection worker share: the stop request and whether a
// worker runs. Waits are on a condition variable, so an idle service uses no CPU
// and a stop is seen at once.
class WorkerControl
{
public:
    void RequestStop();
    bool StopRequested() const { return m_stop.load(); }
    // Wakes every waiter so that it tests its condition again.
    void Notify();
    // Waits until ready() holds or a stop comes, at most timeout; true when a
    // stop was requested.
    bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout);

    // Set by the worker on its first and as its last step.
    void SetRunning(bool running);
    bool IsRunning() const;
    // Waits at most timeout for the worker to end; true when none runs.
    bool WaitForEnd(std::chrono::milliseconds timeout);
    // Clears the stop request (the worker's last step, as the host expects).
    void ClearStop() { m_stop = false; }

private:
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false;
};

// The worker's view of time: a 32-bit millisecond tick for the intervals (its
// differences taken unsigned, so they stay right across the wrap-around), the
// local time for the units' clocks, and a wait that a stop ends early.
class WorkerClock
{
public:
    virtual ~WorkerClock() = default;
    virtual uint32_t Tick() = 0;
    virtual platform::LocalDateTime Now() = 0;
    // Waits ms of this clock; true when a stop ended it (or had come before).
    virtual bool Wait(WorkerControl& control, uint32_t ms) = 0;
    // The same wait, ended early once ready() holds (tested whenever the control
    // is notified): the worker's wait for its units' answers.
    virtual bool WaitUntil(WorkerControl& control, uint32_t ms, const std::function<bool()>& ready) = 0;
};

// The monotonic clock of the system.
class SteadyWorkerClock : public WorkerClock
{
public:
    uint32_t Tick() override;
    platform::LocalDateTime Now() override;
    bool Wait(WorkerControl& control, uint32_t ms) override;
    bool WaitUntil(WorkerControl& control, uint32_t ms, const std::function<bool()>& ready) override;
};
