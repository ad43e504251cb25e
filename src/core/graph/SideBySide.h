#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Runs a few drawings at once: the first on the calling thread, each other on a
// helper thread of its own. The helpers stay for the next call, so their font
// and glyph caches stay warm from one pass to the next. Run returns when every
// job has returned.
//
// One caller at a time (a window's worker); a job must not call Run of the same
// object. The helpers end with the object, which must not be destroyed while
// Run is on the stack.
class CSideBySide
{
public:
    CSideBySide();
    CSideBySide(const CSideBySide&) = delete;
    CSideBySide& operator=(const CSideBySide&) = delete;
    ~CSideBySide();

    // True when every job returned true (also for no jobs). Each job runs
    // exactly once; one whose helper cannot be started runs on the caller.
    bool Run(const std::vector<std::function<bool()>>& jobs);

private:
    struct Helper;
    static void Serve(Helper* helper);
    Helper* HelperAt(size_t index);

    std::vector<std::unique_ptr<Helper>> m_helpers;
};
