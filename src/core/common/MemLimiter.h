#pragma once

#include <atomic>
#include <functional>
#include <cstdint>
#include <mutex>

class Thread_MemoryLimiter;

// Bounds the heap held by the graph data providers and frees large blocks and
// record objects on a background thread.
//
// Lock order, everywhere: limiter lock, then a provider's lock, then the release
// queue. A provider operation that may reach the limiter takes the limiter's lock
// first, so a trim (which frees other providers under their locks) and a provider
// storing its block can never wait for each other.

// Held totals above this start a trim, which drops least recently used blocks
// until at most the target remains.
inline constexpr std::int64_t kMemTrimThreshold = 1048576000; // 1000 MiB
inline constexpr std::int64_t kMemTrimTarget = 838860800;     // 800 MiB

// Base of stored records and record vectors: objects that may be handed to the
// release thread, which deletes them through this virtual destructor.
class IReleaseObj
{
public:
    virtual ~IReleaseObj() = default;
};

// Root of every graph data provider: one computed heap block (malloc) per object,
// dropped by the limiter when memory runs high and rebuilt by LoadMemory on demand.
// Callable from any thread.
class IFreeAbleMemory
{
public:
    IFreeAbleMemory();
    virtual ~IFreeAbleMemory();

    IFreeAbleMemory(const IFreeAbleMemory&) = delete;
    IFreeAbleMemory& operator=(const IFreeAbleMemory&) = delete;

    // Rebuilds the block (through SetMemory) when CopyMemory finds none; true when
    // the data could be made. The base has nothing to rebuild from.
    virtual bool LoadMemory();

    // Takes ownership of a malloc block of size bytes (size >= 0), replacing the
    // held one; a null block leaves the object without a block.
    void SetMemory(void* block, int size);

    // On true the caller owns a new malloc copy of the block (never null, also for
    // size 0) and must free it.
    bool CopyMemory(void*& block, int& size);
    // Hands the block (rebuilt first when none is held) to read under the lock,
    // without a copy; read must not take other locks or keep the pointer.
    // False when no block could be made.
    bool ReadMemory(const std::function<void(const void* block, int size)>& read);

    // True when a block was held and has been dropped.
    bool FreeMemory();

    bool HoldsMemory() const;

private:
    bool FreeMemoryLocked(Thread_MemoryLimiter* limiter);
    bool CopyHeldLocked(void*& block, int& size);
    void Stamp();

    friend class Thread_MemoryLimiter;

    mutable std::recursive_mutex m_lock;
    // Place in the limiter's use list (most recent first), under the limiter's
    // lock; the list holds exactly the providers with a block while a limiter exists.
    IFreeAbleMemory* m_newer = nullptr;
    IFreeAbleMemory* m_older = nullptr;
    bool m_listed = false;
    void* m_block = nullptr;
    std::int32_t m_size = 0;
    // Value of the process-wide use counter at the last use; set under the
    // limiter's lock whenever the provider is in the use list, so the list's
    // order is the order of the stamps.
    std::atomic<std::uint64_t> m_useStamp{0};
};

// Created with the main frame and deleted with it (release thread first, then the
// limiter). Before and after, blocks are freed at once and nothing is limited.
void StartMemoryLimiter();
void DeleteMemoryLimiter();
void StartDelayedMemoryRelease();
// Stops the worker and releases what is still queued, in queue order, on the caller's thread.
void DeleteDelayedMemoryRelease();
bool DelayedMemoryReleaseExists();

// Hands an object or a malloc block to the release thread; without the thread (or
// while it stops) it is released at once on the caller's thread. Null is ignored.
void QueueObjectRelease(IReleaseObj* object);
void QueueBlockRelease(void* block);

// While set, the release thread leaves the queue alone, so that a bulk release or a
// trim does not compete with it for the queue lock. A plain flag, not a count.
void SetReleasePause(bool pause);

// Bytes held by all providers together (64-bit: totals pass 2 GiB).
std::int64_t GetHeldMemoryTotal();
