/*
 * Drives one background thread through numbered stages, with m_state as the hand-over point.
 * Request stores the starting stage and sets m_wake; Run picks it up, lets RunPass call the
 * virtual stage operations, and stores 1 again when the pass ends. Cancel raises m_cancel and
 * sleeps until that 1 appears. The worker and Cancel sleep on the same condition variable, which
 * is why changes are announced with notify_all.
 */
#include "graph/GraphWorker.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <chrono>

IGraphThread::IGraphThread()
{
    // Started in the body, once the mutex, condition and atomics exist. Run blocks on m_wake
    // first, so no virtual stage operation is called while the subclass is still being
    // constructed.
    m_thread = std::thread([this] { Run(); });
}

IGraphThread::~IGraphThread()
{
    StopWorker();
}

void IGraphThread::StopWorker()
{
    // The exchange lets a subclass destructor and then the base destructor both call this; the
    // second call returns here. From this point Request also refuses new passes.
    if (m_stopped.exchange(true))
        return;
    // The pass must be over before 0 is stored. Otherwise Enter or the closing store of 1 in Run
    // would overwrite the 0, the worker would go back to waiting and the join would not return.
    Cancel();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.store(0);
        m_wake = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool IGraphThread::Request(int stage)
{
    if (!m_enabled.load() || m_stopped.load())
        return false;
    // Stage 0 would end the worker and 1 means idle; neither is a pass.
    if (stage < 2)
        return false;
    // With stage 3 running, a request for 5 returns true and leaves the pass alone, while a
    // request for 3 or 2 cancels it first.
    const int state = m_state.load();
    if (state >= 2) {
        if (stage > state)
            return true;
        Cancel();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // If the last pass stopped in stage 3, a request for 5 starts at min(3, 5) = 3; after a
        // complete pass (reached 6) a request for 4 starts at 4.
        m_state.store(std::min(m_reached.load(), stage));
        m_wake = true;
    }
    m_changed.notify_all();
    return true;
}

void IGraphThread::Cancel()
{
    m_cancel.store(1);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // State 0 also satisfies the test, so a Cancel after the worker has quit does not block.
        m_changed.wait(lock, [this] { return m_state.load() <= 1; });
    }
    // Lowered only after the worker is idle: earlier, the pass could miss the cancel, and left
    // raised, the next pass would stop at its first check.
    m_cancel.store(0);
}

void IGraphThread::SetEnabled(bool enabled)
{
    m_enabled.store(enabled);
}

void IGraphThread::SetReadyTarget(QObject* window, ReadyHandler handler)
{
    std::lock_guard<std::mutex> lock(m_targetMutex);
    m_target = window;
    m_handler = std::move(handler);
}

void IGraphThread::PostToWindow(int message)
{
    QPointer<QObject> target;
    ReadyHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_targetMutex);
        target = m_target;
        handler = m_handler;
    }
    // The copies were taken under the lock, so the lock is already released when Qt is called.
    if (!target || !handler)
        return;
    // Queued, never sent: the worker must not wait for the user-interface thread.
    // Qt drops the call when the target is deleted before it runs; the guard covers
    // the handler being reached during the target's own destruction.
    QMetaObject::invokeMethod(
        target.data(),
        [target, handler = std::move(handler), message] {
            if (target)
                handler(message);
        },
        Qt::QueuedConnection);
}

void IGraphThread::Run()
{
    for (;;) {
        int state = 1;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_wake; });
            m_wake = false;
            state = m_state.load();
            if (state == 0)
                return;
            if (state < 2 || state > 6) {
                if (state != 1) {
                    m_state.store(1);
                    lock.unlock();
                    m_changed.notify_all();
                }
                continue;
            }
        }
        // Runs without m_mutex, so Cancel can take the mutex and wait while a stage is working.
        RunPass(state);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_state.store(1);
        }
        m_changed.notify_all();
    }
}

void IGraphThread::Enter(int stage)
{
    // m_state is what Request compares with during the pass; m_reached outlives the pass and
    // limits where the next one may start.
    m_state.store(stage);
    m_reached.store(stage);
}

// Each stage falls through into the next; a false result or a cancel leaves the pass
// with the reached stage still naming the stage that stopped.
void IGraphThread::RunPass(int stage)
{
    const auto cancelled = [this] { return m_cancel.load() != 0; };
    if (stage <= 2) {
        Enter(2);
        if (!Load() || cancelled())
            return;
        if (!Compute() || cancelled())
            return;
    }
    if (stage <= 3) {
        Enter(3);
        if (!CalcScales() || cancelled())
            return;
        PostScalesReady();
    }
    if (stage <= 4) {
        Enter(4);
        if (!RenderFrames() || cancelled())
            return;
    }
    if (stage <= 5) {
        Enter(5);
        RenderData();
        if (cancelled())
            return;
        PostDataReady();
    }
    Enter(6);
    Finish();
    if (cancelled())
        return;
    m_reached.store(6);
    Update(0);
    {
        // A cancel that arrives now gets the finished layers shown once more after a
        // short grace period.
        std::unique_lock<std::mutex> lock(m_mutex);
        // Without a cancel the condition already holds, so an ordinary pass does not spend the 100
        // ms.
        m_changed.wait_for(lock, std::chrono::milliseconds(100),
                           [this] { return m_cancel.load() == 0; });
    }
    Update(0);
}

void IGraphThread::Update(int)
{
}

bool IGraphThread::Load()
{
    // A window that does not override this ends its pass in stage 2, so m_reached stays 2 and
    // later requests start at 2 again.
    return false;
}

bool IGraphThread::Compute()
{
    return false;
}

bool IGraphThread::CreateCanvases()
{
    return false;
}

bool IGraphThread::PrepareMode()
{
    return false;
}

bool IGraphThread::CalcScales()
{
    return false;
}

void IGraphThread::PostScalesReady()
{
    PostToWindow(kMsgScalesReady);
}

void IGraphThread::PostDataReady()
{
    PostToWindow(kMsgDataReady);
}

void IGraphThread::PostClearCursorBar()
{
    PostToWindow(kMsgClearCursorBar);
}

bool IGraphThread::RenderFrames()
{
    return false;
}

bool IGraphThread::RenderData()
{
    return false;
}

void IGraphThread::Finish()
{
}

void ReloadGraphWindow(IGraphThread* window)
{
    if (!window)
        return;
    window->PrepareMode();
    window->CreateCanvases();
    // Must come before Request, which returns false while the worker is disabled.
    window->SetEnabled(true);
    window->Request(2);
}
