#pragma once

#include "common/TaskPool.h"

#include <functional>
#include <vector>

// Runs a few drawings at once: the first on the calling thread, the others on
// the threads of a pool kept for the next call, so their font and glyph caches
// stay warm from one pass to the next. Run returns when every job has returned
// and its helper waits in the pool again.
//
// One caller at a time (a window's worker); a job must not call Run of the same
// object. The threads end with the object, which must not be destroyed while
// Run is on the stack.
class CSideBySide
{
public:
    // True when every job returned true (also for no jobs). Each job runs
    // exactly once; one that no thread can take runs on the caller.
    bool Run(const std::vector<std::function<bool()>>& jobs);

private:
    CTaskPool m_pool;
};
