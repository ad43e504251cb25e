#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

// A heap scratch block lent to one borrower at a time, grown on demand up to
// kSharedBufferLimit. The lock is recursive: a thread holding the buffer may borrow
// it again and unlocks as often. Borrow it through CSharedBufferLock, which unlocks
// exactly when the borrow took the lock.
class CSharedBuffer
{
public:
    static constexpr std::uint32_t kSharedBufferLimit = 104857600; // 100 MiB

    // Returns a block that std::free releases, or null.
    using Allocator = void* (*)(std::size_t bytes);

    // A failed first allocation leaves a buffer without a block, which lends nothing;
    // size 0 gives an empty block that grows on the first borrow. The allocator
    // (malloc when null) is there for tests that make growth fail.
    explicit CSharedBuffer(std::uint32_t initialSize, Allocator allocate = nullptr);
    ~CSharedBuffer();

    CSharedBuffer(const CSharedBuffer&) = delete;
    CSharedBuffer& operator=(const CSharedBuffer&) = delete;

    // The block of at least bytes bytes (the first bytes zeroed on request), held
    // until Unlock. Null without taking the lock when the buffer has no block; null
    // with the lock taken when the request is above the limit or cannot be allocated
    // (the old block then stays). Growing does not keep the block's contents.
    void* Lock(std::uint32_t bytes, bool zeroFill = false);
    // As Lock, recording who holds the buffer (a source file name and line).
    void* LockFor(std::uint32_t bytes, const char* owner, int ownerLine, bool zeroFill = false);
    // Ends one borrow; a call from a thread that does not hold the buffer does nothing.
    void Unlock();

    bool IsInUse() const { return m_inUse.load(); }
    // Meaningful on the holding thread only.
    std::uint32_t Size() const { return m_size; }
    QString OwnerText() const { return m_ownerText; }
    int OwnerLine() const { return m_ownerLine; }

private:
    friend class CSharedBufferLock;

    void* Acquire(std::uint32_t bytes, bool zeroFill, const char* owner, int ownerLine, bool& locked);

    Allocator m_allocate;
    std::uint32_t m_size = 0;
    void* m_block = nullptr;
    bool m_hasBlock = false; // fixed at construction: growth never loses the block
    std::recursive_mutex m_lock;
    std::atomic<std::thread::id> m_holder{};
    int m_depth = 0; // borrows of the holding thread
    std::atomic<bool> m_inUse{false};
    QString m_ownerText;
    int m_ownerLine = 0;
};

// One borrow of a CSharedBuffer for a scope. Data() is null when nothing could be
// had; the destructor unlocks only when the borrow took the lock.
class CSharedBufferLock
{
public:
    CSharedBufferLock(CSharedBuffer& buffer, std::uint32_t bytes, bool zeroFill = false,
                      const char* owner = nullptr, int ownerLine = 0)
        : m_buffer(buffer), m_data(buffer.Acquire(bytes, zeroFill, owner, ownerLine, m_locked))
    {
    }
    ~CSharedBufferLock()
    {
        if (m_locked)
            m_buffer.Unlock();
    }

    CSharedBufferLock(const CSharedBufferLock&) = delete;
    CSharedBufferLock& operator=(const CSharedBufferLock&) = delete;

    void* Data() const { return m_data; }
    bool Locked() const { return m_locked; }

private:
    CSharedBuffer& m_buffer;
    bool m_locked = false;
    void* m_data;
};

// The process-wide buffer of the database back ends, 100 MiB, made on first use.
CSharedBuffer& GetSharedBuffer();
