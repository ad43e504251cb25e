#include "graph/SideBySide.h"

#include <system_error>

struct CSideBySide::Helper
{
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<bool()>* job = nullptr; // set: a job waits or runs
    bool result = false;
    bool quit = false;
    std::thread thread;
};

CSideBySide::CSideBySide() = default;

CSideBySide::~CSideBySide()
{
    for (const std::unique_ptr<Helper>& helper : m_helpers) {
        {
            std::lock_guard<std::mutex> lock(helper->mutex);
            helper->quit = true;
        }
        helper->changed.notify_all();
        helper->thread.join();
    }
}

void CSideBySide::Serve(Helper* helper)
{
    std::unique_lock<std::mutex> lock(helper->mutex);
    for (;;) {
        helper->changed.wait(lock, [helper] { return helper->quit || helper->job; });
        if (!helper->job)
            return;
        const std::function<bool()>* job = helper->job;
        lock.unlock();
        const bool result = (*job)();
        lock.lock();
        helper->result = result;
        helper->job = nullptr;
        helper->changed.notify_all();
    }
}

CSideBySide::Helper* CSideBySide::HelperAt(size_t index)
{
    if (index < m_helpers.size())
        return m_helpers[index].get();
    auto helper = std::make_unique<Helper>();
    try {
        helper->thread = std::thread(&CSideBySide::Serve, helper.get());
    } catch (const std::system_error&) {
        return nullptr; // no thread now: the caller runs the job itself
    }
    m_helpers.push_back(std::move(helper));
    return m_helpers.back().get();
}

bool CSideBySide::Run(const std::vector<std::function<bool()>>& jobs)
{
    if (jobs.empty())
        return true;
    std::vector<Helper*> handed;
    std::vector<const std::function<bool()>*> own{&jobs.front()};
    for (size_t i = 1; i < jobs.size(); ++i) {
        Helper* helper = HelperAt(handed.size());
        if (!helper) {
            own.push_back(&jobs[i]);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(helper->mutex);
            helper->job = &jobs[i];
        }
        helper->changed.notify_all();
        handed.push_back(helper);
    }
    bool ok = true;
    for (const std::function<bool()>* job : own)
        ok = (*job)() && ok;
    for (Helper* helper : handed) {
        std::unique_lock<std::mutex> lock(helper->mutex);
        helper->changed.wait(lock, [helper] { return helper->job == nullptr; });
        ok = helper->result && ok;
    }
    return ok;
}
