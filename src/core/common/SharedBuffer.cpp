#include "common/SharedBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void* HeapAllocate(std::size_t bytes)
{
    return std::malloc(bytes);
}

} // namespace

CSharedBuffer::CSharedBuffer(std::uint32_t initialSize, Allocator allocate)
    : m_allocate(allocate ? allocate : &HeapAllocate)
{
    // At least one byte, so that an empty buffer still has a block to grow from.
    m_block = m_allocate(std::max<std::size_t>(initialSize, 1));
    m_hasBlock = m_block != nullptr;
    if (m_hasBlock)
        m_size = initialSize;
}

CSharedBuffer::~CSharedBuffer()
{
    std::free(m_block);
}

void* CSharedBuffer::Acquire(std::uint32_t bytes, bool zeroFill, const char* owner, int ownerLine,
                             bool& locked)
{
    locked = false;
    if (!m_hasBlock)
        return nullptr;
    m_lock.lock();
    locked = true;
    if (m_depth++ == 0)
        m_holder.store(std::this_thread::get_id());
    m_inUse.store(true);
    if (owner) {
        m_ownerText = QString::fromUtf8(owner);
        m_ownerLine = ownerLine;
    }
    if (bytes > m_size) {
        if (bytes > kSharedBufferLimit)
            return nullptr;
        // The new block first: when it cannot be had, the old one stays usable.
        void* grown = m_allocate(bytes);
        if (!grown)
            return nullptr;
        std::free(m_block);
        m_block = grown;
        m_size = bytes;
    }
    if (zeroFill)
        std::memset(m_block, 0, bytes);
    return m_block;
}

void* CSharedBuffer::Lock(std::uint32_t bytes, bool zeroFill)
{
    bool locked = false;
    return Acquire(bytes, zeroFill, nullptr, 0, locked);
}

void* CSharedBuffer::LockFor(std::uint32_t bytes, const char* owner, int ownerLine, bool zeroFill)
{
    bool locked = false;
    return Acquire(bytes, zeroFill, owner, ownerLine, locked);
}

void CSharedBuffer::Unlock()
{
    if (m_holder.load() != std::this_thread::get_id())
        return;
    // The tag and the in-use mark stay until the holder's last borrow ends.
    if (--m_depth == 0) {
        m_ownerText.clear();
        m_ownerLine = 0;
        m_inUse.store(false);
        m_holder.store(std::thread::id());
    }
    m_lock.unlock();
}

CSharedBuffer& GetSharedBuffer()
{
    static CSharedBuffer buffer(CSharedBuffer::kSharedBufferLimit);
    return buffer;
}
