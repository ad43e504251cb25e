#include "common/MemLimiter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::atomic<std::uint64_t> g_useCounter{0};
// Changed only under LimiterMutex() (every store and free takes it, with or
// without a limiter), so a change is a plain load and store; atomic for the
// readers that do not hold the lock.
std::atomic<std::int64_t> g_heldTotal{0};

void AddHeldLocked(std::int64_t bytes)
{
    g_heldTotal.store(g_heldTotal.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}
std::atomic<bool> g_releasePause{false};

// The limiter's lock lives outside the limiter object so that deleting the limiter
// cannot pull the lock from under a provider that is about to take it; the pointer
// to the limiter is read only under this lock. Recursive: a trim frees providers,
// whose FreeMemory takes it again.
std::recursive_mutex& LimiterMutex()
{
    static std::recursive_mutex lock;
    return lock;
}

// Guards the pointer to the release thread object, for the same reason.
std::mutex& ReleaseMutex()
{
    static std::mutex lock;
    return lock;
}

struct ReleaseItem
{
    void* block = nullptr;
    IReleaseObj* object = nullptr;
};

void ReleaseNow(const ReleaseItem& item)
{
    if (item.object)
        delete item.object;
    else
        std::free(item.block);
}

} // namespace

// The providers holding a block, most recently used first, as an intrusive
// list: a store or a use moves its provider to the front in O(1), and a trim
// walks from the back. Stamps are taken under the same lock as the moves, so
// the back-to-front order is the order of the stamps.
class Thread_MemoryLimiter
{
public:
    ~Thread_MemoryLimiter()
    {
        while (m_newest)
            Unlink(m_newest);
    }
    // All are called with LimiterMutex() held.
    void Register(IFreeAbleMemory* provider)
    {
        if (provider->m_listed)
            Unlink(provider);
        provider->m_older = m_newest;
        provider->m_newer = nullptr;
        if (m_newest)
            m_newest->m_newer = provider;
        else
            m_oldest = provider;
        m_newest = provider;
        provider->m_listed = true;
    }
    void Unregister(IFreeAbleMemory* provider)
    {
        if (provider->m_listed)
            Unlink(provider);
    }
    // A use of a provider in the list.
    void Touch(IFreeAbleMemory* provider)
    {
        if (provider->m_listed && provider != m_newest)
            Register(provider);
    }
    void Trim();

private:
    void Unlink(IFreeAbleMemory* provider)
    {
        if (provider->m_newer)
            provider->m_newer->m_older = provider->m_older;
        else
            m_newest = provider->m_older;
        if (provider->m_older)
            provider->m_older->m_newer = provider->m_newer;
        else
            m_oldest = provider->m_newer;
        provider->m_newer = provider->m_older = nullptr;
        provider->m_listed = false;
    }

    IFreeAbleMemory* m_newest = nullptr;
    IFreeAbleMemory* m_oldest = nullptr;
};

namespace {

Thread_MemoryLimiter* g_limiter = nullptr; // under LimiterMutex()

// Holds the limiter's lock for the scope, so the limiter (if any) stays alive and
// is always locked before a provider. Taken also while no limiter exists: one that
// starts meanwhile must not find a provider locked first.
class LimiterScope
{
public:
    LimiterScope() : m_lock(LimiterMutex()) {}
    Thread_MemoryLimiter* Limiter() const { return g_limiter; }

private:
    std::lock_guard<std::recursive_mutex> m_lock;
};

} // namespace

void Thread_MemoryLimiter::Trim()
{
    if (g_heldTotal.load(std::memory_order_relaxed) <= kMemTrimThreshold)
        return;
    const bool pause = DelayedMemoryReleaseExists();
    if (pause)
        SetReleasePause(true);
    // Freeing a provider takes it out of the list; the next older one is read first.
    for (IFreeAbleMemory* provider = m_oldest; provider && g_heldTotal.load(std::memory_order_relaxed) > kMemTrimTarget;) {
        IFreeAbleMemory* newer = provider->m_newer;
        provider->FreeMemory();
        provider = newer;
    }
    if (pause)
        SetReleasePause(false);
}

class Thread_DelayedMemoryRelease
{
public:
    Thread_DelayedMemoryRelease() : m_worker([this] { Run(); }) {}

    ~Thread_DelayedMemoryRelease()
    {
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_worker.join();
        std::deque<ReleaseItem> left;
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
            left.swap(m_queue);
        }
        for (const ReleaseItem& item : left)
            ReleaseNow(item);
    }

    // False when the thread is stopping; the caller then releases the item itself.
    bool Queue(const ReleaseItem& item)
    {
        bool wasEmpty = false;
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
            if (m_stopping)
                return false;
            wasEmpty = m_queue.empty();
            m_queue.push_back(item);
        }
        // With items already queued the worker is draining, or paused until a Wake.
        if (wasEmpty)
            m_wake.notify_one();
        return true;
    }

    // After the pause flag changed: passing through the queue lock orders the change
    // before the worker's next look at it, so the wake-up cannot be lost.
    void Wake()
    {
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
        }
        m_wake.notify_all();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_queueLock);
        for (;;) {
            m_wake.wait(lock, [this] {
                return m_stopping || (!m_queue.empty() && !g_releasePause.load());
            });
            if (m_stopping)
                break;
            const ReleaseItem item = m_queue.front();
            m_queue.pop_front();
            // Freed outside the lock: a released object may queue further objects.
            lock.unlock();
            ReleaseNow(item);
            lock.lock();
        }
    }

    std::mutex m_queueLock;
    std::condition_variable m_wake;
    std::deque<ReleaseItem> m_queue;
    bool m_stopping = false;
    std::thread m_worker; // last: starts once the members above exist
};

namespace {

Thread_DelayedMemoryRelease* g_release = nullptr; // under ReleaseMutex()
// Set while g_release exists; read without the lock so that a release with
// no thread running (and every store replaces a block) takes no second lock.
// A thread that starts meanwhile may miss an item, which is then released at
// once, as before it existed.
std::atomic<bool> g_releaseRunning{false};

void Queue(const ReleaseItem& item)
{
    if (!g_releaseRunning.load(std::memory_order_acquire)) {
        ReleaseNow(item);
        return;
    }
    bool queued = false;
    {
        std::lock_guard<std::mutex> guard(ReleaseMutex());
        if (g_release)
            queued = g_release->Queue(item);
    }
    if (!queued)
        ReleaseNow(item);
}

} // namespace

IFreeAbleMemory::IFreeAbleMemory()
{
    Stamp();
}

IFreeAbleMemory::~IFreeAbleMemory()
{
    FreeMemory();
}

bool IFreeAbleMemory::LoadMemory()
{
    return false;
}

void IFreeAbleMemory::Stamp()
{
    m_useStamp.store(g_useCounter.fetch_add(1), std::memory_order_relaxed);
}

void IFreeAbleMemory::SetMemory(void* block, int size)
{
    LimiterScope limiter;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_block)
        FreeMemoryLocked(limiter.Limiter());
    Stamp();
    if (!block)
        return;
    m_block = block;
    m_size = size;
    AddHeldLocked(size);
    if (Thread_MemoryLimiter* l = limiter.Limiter()) {
        l->Register(this);
        l->Trim();
    }
}

bool IFreeAbleMemory::CopyHeldLocked(void*& block, int& size)
{
    const std::size_t bytes = static_cast<std::size_t>(m_size);
    void* copy = std::malloc(bytes ? bytes : 1);
    if (!copy)
        return false;
    if (bytes)
        std::memcpy(copy, m_block, bytes);
    block = copy;
    size = m_size;
    return true;
}

bool IFreeAbleMemory::CopyMemory(void*& block, int& size)
{
    block = nullptr;
    size = 0;
    bool copied = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_block)
            copied = CopyHeldLocked(block, size);
    }
    if (copied) {
        // The copy runs under the provider's lock only; the use is recorded
        // under the limiter's, where the list order is kept.
        LimiterScope limiter;
        Stamp();
        if (Thread_MemoryLimiter* l = limiter.Limiter())
            l->Touch(this);
        return true;
    }
    // Rebuilding stores a block, which reaches the limiter: its lock comes first.
    LimiterScope limiter;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_block && !LoadMemory())
        return false;
    if (!CopyHeldLocked(block, size))
        return false;
    Stamp();
    if (Thread_MemoryLimiter* l = limiter.Limiter())
        l->Touch(this);
    return true;
}

bool IFreeAbleMemory::ReadMemory(const std::function<void(const void* block, int size)>& read)
{
    // The limiter's lock first, as for a rebuild; the use is stamped as for a copy.
    LimiterScope limiter;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_block && !LoadMemory())
        return false;
    if (!m_block)
        return false;
    Stamp();
    if (Thread_MemoryLimiter* l = limiter.Limiter())
        l->Touch(this);
    read(m_block, m_size);
    return true;
}

bool IFreeAbleMemory::FreeMemory()
{
    LimiterScope limiter;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return FreeMemoryLocked(limiter.Limiter());
}

// The caller holds the limiter's lock (when one exists) and then this object's.
bool IFreeAbleMemory::FreeMemoryLocked(Thread_MemoryLimiter* limiter)
{
    if (!m_block)
        return false;
    if (limiter)
        limiter->Unregister(this);
    QueueBlockRelease(m_block);
    AddHeldLocked(-m_size);
    m_block = nullptr;
    m_size = 0;
    return true;
}

bool IFreeAbleMemory::HoldsMemory() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_block != nullptr;
}

void StartMemoryLimiter()
{
    std::lock_guard<std::recursive_mutex> guard(LimiterMutex());
    if (!g_limiter)
        g_limiter = new Thread_MemoryLimiter;
}

void DeleteMemoryLimiter()
{
    std::lock_guard<std::recursive_mutex> guard(LimiterMutex());
    delete g_limiter;
    g_limiter = nullptr;
}

void StartDelayedMemoryRelease()
{
    std::lock_guard<std::mutex> guard(ReleaseMutex());
    if (!g_release)
        g_release = new Thread_DelayedMemoryRelease;
    g_releaseRunning.store(true, std::memory_order_release);
}

void DeleteDelayedMemoryRelease()
{
    Thread_DelayedMemoryRelease* release = nullptr;
    {
        std::lock_guard<std::mutex> guard(ReleaseMutex());
        std::swap(release, g_release);
        g_releaseRunning.store(false, std::memory_order_release);
    }
    // Stopped outside the lock: what the worker and the final drain release may queue
    // more, which is then released at once.
    delete release;
}

bool DelayedMemoryReleaseExists()
{
    std::lock_guard<std::mutex> guard(ReleaseMutex());
    return g_release != nullptr;
}

void QueueObjectRelease(IReleaseObj* object)
{
    if (object)
        Queue(ReleaseItem{nullptr, object});
}

void QueueBlockRelease(void* block)
{
    if (block)
        Queue(ReleaseItem{block, nullptr});
}

void SetReleasePause(bool pause)
{
    g_releasePause.store(pause);
    if (!pause) {
        std::lock_guard<std::mutex> guard(ReleaseMutex());
        if (g_release)
            g_release->Wake();
    }
}

std::int64_t GetHeldMemoryTotal()
{
    return g_heldTotal.load();
}
