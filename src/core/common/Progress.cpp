#include "common/Progress.h"

ProgressRun::ProgressRun(const ProgressState& task) : m_task(task) {}

ProgressRun::~ProgressRun()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool ProgressRun::Start()
{
    if (m_started)
        return false;
    m_started = true;
    if (!m_task.routine) {
        m_ended.store(true);
        return false;
    }
    m_worker = std::thread([this] {
        const std::uint32_t code = m_task.routine(&m_task);
        m_exitCode.store(code);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended.store(true);
        }
        m_endedCv.notify_all();
    });
    return true;
}

bool ProgressRun::Poll()
{
    if (!m_ended.load())
        return false;
    if (m_worker.joinable())
        m_worker.join();
    return true;
}

bool ProgressRun::WaitEnded(std::chrono::milliseconds timeout)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_endedCv.wait_for(lock, timeout, [this] { return m_ended.load(); });
    }
    return Poll();
}

HeadlessInfoWnd::HeadlessInfoWnd(Sink sink) : m_sink(std::move(sink)) {}

void HeadlessInfoWnd::Deliver(const Report& report)
{
    // Called with m_mutex held, so reports reach the sink one at a time and in order.
    if (m_sink)
        m_sink(report);
}

void HeadlessInfoWnd::SetText(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = text;
    Deliver({Report::Text, text, m_percent});
}

void HeadlessInfoWnd::SetProgress(double percent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_percent = percent;
    Deliver({Report::Progress, QString(), percent});
}

void HeadlessInfoWnd::SetTextAndProgress(const QString& text, double percent)
{
    SetText(text);
    SetProgress(percent);
}

void HeadlessInfoWnd::SetCaption(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_caption = text;
    Deliver({Report::Caption, text, m_percent});
}

QString HeadlessInfoWnd::Text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

double HeadlessInfoWnd::Percent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_percent;
}

QString HeadlessInfoWnd::Caption() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_caption;
}

HeadlessProgressRunner::HeadlessProgressRunner(HeadlessInfoWnd::Sink sink, std::chrono::milliseconds startDelay,
                                               std::chrono::milliseconds pollPeriod)
    : m_sink(std::move(sink)), m_startDelay(startDelay), m_pollPeriod(pollPeriod)
{
}

void HeadlessProgressRunner::RunModal(const ProgressState& task, const std::function<void(I_InfoWnd*)>& setActive)
{
    HeadlessInfoWnd window(m_sink);
    window.SetCaption(task.caption);
    ProgressRun run(task);
    setActive(&window);
    if (m_startDelay.count() > 0)
        std::this_thread::sleep_for(m_startDelay);
    run.Start();
    while (!run.WaitEnded(m_pollPeriod)) {
    }
    setActive(nullptr);
}

namespace {

HeadlessProgressRunner& DefaultRunner()
{
    static HeadlessProgressRunner runner;
    return runner;
}

std::atomic<IProgressRunner*> g_runner{nullptr};

} // namespace

void CProgress::SetRunner(IProgressRunner* runner)
{
    g_runner.store(runner);
}

IProgressRunner& CProgress::Runner()
{
    IProgressRunner* runner = g_runner.load();
    return runner ? *runner : DefaultRunner();
}

void CProgress::RunTask(ProgressRoutine routine, void* owner, const QString& caption, quintptr parameter)
{
    // A task started from inside a running one (also from its own worker) is ignored.
    bool expected = false;
    if (!m_running.compare_exchange_strong(expected, true))
        return;
    m_task.caption = caption;
    m_task.routine = routine;
    m_task.owner = owner;
    m_task.parameter = parameter;
    Runner().RunModal(m_task, [this](I_InfoWnd* window) { m_active.store(window); });
    m_active.store(nullptr);
    m_running.store(false);
}

void CProgress::FormatProgressText(const QString& text) const
{
    if (I_InfoWnd* window = m_active.load())
        window->SetText(text.left(kMaxTextLength));
}

void CProgress::SetProgress(double percent) const
{
    if (I_InfoWnd* window = m_active.load())
        window->SetProgress(percent);
}
