#pragma once

#include "platform/InfoWnd.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

struct ProgressState;

// The routine a task's worker thread runs; it receives the runner's own copy of the
// task record and returns an exit code (0 = done).
using ProgressRoutine = std::uint32_t (*)(ProgressState* state);

// One task: what a progress window shows and what its worker runs. The results of a
// task reach the caller through the owner object, never through the window.
struct ProgressState
{
    QString caption;
    ProgressRoutine routine = nullptr;
    void* owner = nullptr;
    quintptr parameter = 0;
};

// The worker of one task and its poll: Start runs the routine on a new thread, Poll
// answers (without blocking) whether it has ended and then joins it. Start and Poll
// belong to one thread (the one that shows the task); the routine runs on the worker.
class ProgressRun
{
public:
    explicit ProgressRun(const ProgressState& task);
    // Joins a worker still running, so the task record outlives it.
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // False when already started or the task has no routine (then it counts as ended).
    bool Start();
    bool IsStarted() const { return m_started; }
    // True once the routine has returned; the worker is joined by then.
    bool Poll();
    // Blocks up to timeout for the end of the routine; true when it has ended.
    bool WaitEnded(std::chrono::milliseconds timeout);
    // The routine's return value once Poll answered true.
    std::uint32_t ExitCode() const { return m_exitCode.load(); }
    const ProgressState& Task() const { return m_task; }

private:
    ProgressState m_task;
    std::thread m_worker;
    bool m_started = false;
    std::atomic<bool> m_ended{false};
    std::atomic<std::uint32_t> m_exitCode{0};
    std::mutex m_mutex;
    std::condition_variable m_endedCv;
};

// Shows one task while it runs and returns when its worker has ended. The progress
// dialog is the windowed implementation; HeadlessProgressRunner serves programs and
// tests without windows. setActive receives the window before the worker starts and
// null after it ended.
class IProgressRunner
{
public:
    virtual ~IProgressRunner() = default;
    virtual void RunModal(const ProgressState& task, const std::function<void(I_InfoWnd*)>& setActive) = 0;
};

// A progress window without a window: it keeps the latest text, percent and caption
// and hands every report, in order, to an optional sink (a log, a pipe). Reports may
// come from any thread; the sink is called on the reporting thread, one at a time.
class HeadlessInfoWnd : public I_InfoWnd
{
public:
    struct Report
    {
        enum Kind { Text, Progress, Caption } kind;
        QString text;
        double percent = 0.0;
    };
    using Sink = std::function<void(const Report&)>;

    explicit HeadlessInfoWnd(Sink sink = {});

    void SetText(const QString& text) override;
    void SetProgress(double percent) override;
    void SetTextAndProgress(const QString& text, double percent) override;
    void SetCaption(const QString& text) override;

    QString Text() const;
    double Percent() const;
    QString Caption() const;

private:
    void Deliver(const Report& report);

    mutable std::mutex m_mutex;
    Sink m_sink;
    QString m_text;
    double m_percent = 0.0;
    QString m_caption;
};

// Runs a task on a worker thread on the calling thread's behalf: it waits the start
// delay, starts the worker and polls it every poll period (waking early when it ends).
class HeadlessProgressRunner : public IProgressRunner
{
public:
    explicit HeadlessProgressRunner(HeadlessInfoWnd::Sink sink = {},
                                    std::chrono::milliseconds startDelay = std::chrono::milliseconds(0),
                                    std::chrono::milliseconds pollPeriod = std::chrono::milliseconds(100));
    void RunModal(const ProgressState& task, const std::function<void(I_InfoWnd*)>& setActive) override;

private:
    HeadlessInfoWnd::Sink m_sink;
    std::chrono::milliseconds m_startDelay;
    std::chrono::milliseconds m_pollPeriod;
};

// Mix-in of objects that run long tasks under a progress window. RunTask does not
// nest: while a task runs, another RunTask on the same object runs nothing.
class CProgress
{
public:
    CProgress() = default;
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // Runs routine(owner, parameter) under the registered runner and returns when it
    // has ended. User-interface thread.
    void RunTask(ProgressRoutine routine, void* owner, const QString& caption, quintptr parameter = 0);

    // Worker thread: the already formatted text (longer texts are cut at 511
    // characters) or the percent to the running window; nothing while none runs.
    void FormatProgressText(const QString& text) const;
    void SetProgress(double percent) const;
    // The running window for lower layers; null while no task runs.
    I_InfoWnd* GetInfoWnd() const { return m_active.load(); }
    bool IsRunning() const { return m_active.load() != nullptr || m_running.load(); }

    // The process-wide runner (the progress dialog in the desktop program). Null
    // restores the headless one. Set at start-up, before any task runs.
    static void SetRunner(IProgressRunner* runner);
    static IProgressRunner& Runner();

    static constexpr int kMaxTextLength = 511;

private:
    // Read by the worker, written by the thread that runs the task.
    std::atomic<I_InfoWnd*> m_active{nullptr};
    std::atomic<bool> m_running{false};
    ProgressState m_task;
};
