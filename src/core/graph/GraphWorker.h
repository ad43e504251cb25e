#pragma once

#include <QPointer>

#include <atomic>
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

// The worker thread of a graph window. A pass runs numbered stages from the one
// requested upward: 2 load and compute, 3 scales, 4 frames, 5 data, 6 finish. The
// window (a subclass) supplies the stage operations; this class owns the thread, the
// request and cancel rules and the "ready" messages posted to the window.
//
// Request, Cancel, SetEnabled and the destructor are called on the user-interface
// thread; the stage operations run on the worker. The caller of Cancel (and so of
// Request) must not hold a canvas lock, and stage operations must never wait for the
// user-interface thread.
//
// Subclasses must call StopWorker() first in their own destructor: the worker calls
// their virtual stage operations and must have ended before their members go.
class IGraphThread
{
public:
    // Messages handed to the ready handler on the window's thread.
    static constexpr int kMsgDataReady = 1224;   // after stage 5
    static constexpr int kMsgScalesReady = 1226; // after stage 3
    static constexpr int kMsgClearCursorBar = 1225; // trend windows, before they load

    using ReadyHandler = std::function<void(int message)>;

    // Starts the worker at once; it idles until the first request.
    IGraphThread();
    IGraphThread(const IGraphThread&) = delete;
    IGraphThread& operator=(const IGraphThread&) = delete;
    virtual ~IGraphThread();

    // Asks for a pass from stage (2..6). False while disabled, for a stage below 2 or
    // after StopWorker. While a pass is pending or running, a higher stage returns
    // true at once and lets it go on (it will reach that stage); the same or a lower
    // stage cancels it, waits until the worker is idle and starts a new pass. A new
    // pass starts from the lower of stage and the stage last reached, so a stage that
    // stopped runs again before any higher one.
    bool Request(int stage);
    // Stops a pending or running pass and waits, without a time-out, until the worker
    // is idle. Returns at once when it is idle.
    void Cancel();

    // Requests are refused until the window first loads.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled.load(); }

    // Where PostScalesReady and PostDataReady deliver: a queued call of handler on
    // window's thread, dropped when window is gone by then. Call before enabling.
    void SetReadyTarget(QObject* window, ReadyHandler handler);

    // 1 while Cancel waits; long loops inside a stage (record loading, waterfall
    // drawing) read it through this address and leave early.
    const std::atomic<int32_t>* GetCancelFlag() const { return &m_cancel; }

    // 0 quit, 1 idle, 2..6 a pass pending or running at that stage.
    int GetState() const { return m_state.load(); }
    // The last stage a pass entered (2 until the first pass).
    int GetReachedStage() const { return m_reached.load(); }

    // Stage operations, in the order the window supplies them.
    // Repaint the canvases from their layers: now 0 invalidates, non-zero paints at once.
    virtual void Update(int now);
    // Stage 2: bring the record buffer up to date; false: nothing to show.
    virtual bool Load();
    // Stage 2: let the line providers compute what they derive.
    virtual bool Compute();
    // User-interface thread, before stage 2 is requested.
    virtual bool CreateCanvases();
    virtual bool PrepareMode();
    // Stage 3: automatic ranges and transforms.
    virtual bool CalcScales();
    // Stage 3 and 5: post the ready messages to the window.
    virtual void PostScalesReady();
    virtual void PostDataReady();
    // Stage 2 of the trend windows, before they load: the cursor bar empties.
    void PostClearCursorBar();
    // Stage 4: frame layers; false when a frame fails.
    virtual bool RenderFrames();
    // Stage 5: data layers; the result is ignored.
    virtual bool RenderData();
    // Stage 6: final additions.
    virtual void Finish();

protected:
    // Cancels any pass, tells the worker to quit and waits for its end. Safe to call
    // more than once.
    void StopWorker();

    // Posts message to the ready target (any thread).
    void PostToWindow(int message);

private:
    void Run();
    void RunPass(int stage);
    void Enter(int stage);

    std::mutex m_mutex;
    std::condition_variable m_changed; // wake-ups for the worker, idle for Cancel
    bool m_wake = false;
    std::atomic<int32_t> m_reached{2};
    std::atomic<int32_t> m_state{1};
    std::atomic<int32_t> m_cancel{0};
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_stopped{false};

    std::mutex m_targetMutex;
    QPointer<QObject> m_target;
    ReadyHandler m_handler;

    std::thread m_thread;
};

// Prepares one window's mode and canvases, enables its worker and requests stage 2.
void ReloadGraphWindow(IGraphThread* window);

// The same for each window in list order.
template <std::derived_from<IGraphThread> Wnd>
void ReloadGraphWindows(const std::vector<Wnd*>& windows)
{
    for (Wnd* window : windows)
        ReloadGraphWindow(window);
}
