/*
 * Serves SQLite's allocations from free lists that each thread keeps for itself, so the lists need
 * no lock. A Header in front of each block carries its usable size, which lets Free pick the right
 * list on whichever thread it runs. A cached block stores the link to the next one in its own
 * first bytes, and Malloc takes blocks from the front. Drain empties the lists when the thread
 * ends.
 */
#include "db/SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PVX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PVX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PVX_POISON(p, n) ((void)(p), (void)(n))
#define PVX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Before every block: its usable size. A whole granule, so that blocks keep
// malloc's 16-byte alignment.
constexpr int kHeader = CSqliteMemory::kGranule;
// 1024 / 16 = 64 sizes. List i holds blocks of i * 16 usable bytes; list 0 stays empty, as the
// smallest block has 16.
constexpr int kClasses = CSqliteMemory::kLargest / CSqliteMemory::kGranule;

struct Header
{
    std::int64_t size;
    std::int64_t unused;
};
static_assert(sizeof(Header) == kHeader);

Header* HeaderOf(void* block)
{
    return reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader);
}

// Trivially destructible: still readable once its thread's drain has run, so a
// block freed later (at the end of the program) goes to malloc instead.
struct Cache
{
    void* head[kClasses + 1];
    long bytes;
    bool drained;
};
thread_local Cache t_cache;

struct Drain
{
    ~Drain()
    {
        for (void*& head : t_cache.head) {
            while (head) {
                void* block = head;
                PVX_UNPOISON(block, sizeof(void*));
                // The link lies inside the block, so it is read before the block is freed.
                std::memcpy(&head, block, sizeof(void*));
                std::free(HeaderOf(block));
            }
        }
        t_cache.bytes = 0;
        // From here on Free caches nothing, since no second drain would empty the lists.
        t_cache.drained = true;
    }
};
thread_local Drain t_drain;

int RoundUp(int bytes, int to)
{
    return (bytes + to - 1) / to * to;
}

void* FromMalloc(int usable)
{
    auto* header = static_cast<Header*>(std::malloc(std::size_t(kHeader) + std::size_t(usable)));
    if (!header)
        return nullptr;
    header->size = usable;
    return reinterpret_cast<char*>(header) + kHeader;
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

} // namespace

void* CSqliteMemory::Malloc(int bytes)
{
    if (bytes <= 0 || bytes > INT32_MAX - 2 * kHeader)
        return nullptr;
    const int usable = Roundup(bytes);
    if (usable <= kLargest) {
        void*& head = t_cache.head[usable / kGranule];
        if (void* block = head) {
            PVX_UNPOISON(block, usable);
            // The block's first bytes name the next one, which becomes the new front. The header
            // still holds the right size from the first allocation.
            std::memcpy(&head, block, sizeof(void*));
            t_cache.bytes -= usable;
            return block;
        }
    }
    return FromMalloc(usable);
}

void CSqliteMemory::Free(void* block)
{
    if (!block)
        return;
    Header* header = HeaderOf(block);
    const int usable = int(header->size);
    Cache& cache = t_cache;
    // The limit counts usable bytes without headers: with 1048000 held, a block of 1024 would make
    // 1049024, over 1048576, and goes to malloc.
    if (usable > kLargest || cache.drained || cache.bytes + usable > kCachedBytes) {
        std::free(header);
        return;
    }
    if (cache.bytes == 0)
        (void)&t_drain; // the thread's first cached block: its drain at the thread's end
    void*& head = cache.head[usable / kGranule];
    std::memcpy(block, &head, sizeof(void*));
    head = block;
    cache.bytes += usable;
    // Only after the link is written; the header stays readable for Drain and the next Free.
    PVX_POISON(block, usable);
}

void* CSqliteMemory::Realloc(void* block, int bytes)
{
    if (!block)
        return Malloc(bytes);
    if (bytes <= 0 || bytes > INT32_MAX - 2 * kHeader)
        return nullptr;
    const int usable = Size(block);
    const int wanted = Roundup(bytes);
    // A block never shrinks: one of 48 usable bytes asked to hold 20 is returned as it is.
    if (wanted <= usable)
        return block;
    if (usable > kLargest) {
        // A large block grows in place where malloc can.
        auto* header = static_cast<Header*>(std::realloc(HeaderOf(block), std::size_t(kHeader) + std::size_t(wanted)));
        if (!header)
            return nullptr;
        header->size = wanted;
        return reinterpret_cast<char*>(header) + kHeader;
    }
    void* grown = Malloc(bytes);
    // The old block stays valid and still belongs to the caller.
    if (!grown)
        return nullptr;
    std::memcpy(grown, block, std::size_t(std::min(usable, wanted)));
    Free(block);
    return grown;
}

int CSqliteMemory::Size(void* block)
{
    return block ? int(HeaderOf(block)->size) : 0;
}

int CSqliteMemory::Roundup(int bytes)
{
    if (bytes > INT32_MAX - kGranule)
        return bytes; // never asked for: Malloc refuses it
    // 1 gives 16, 17 gives 32 and 1025 gives 1032. Small sizes must be whole granules, because
    // Malloc and Free divide by kGranule to find the list.
    return bytes <= kLargest ? RoundUp(bytes, kGranule) : RoundUp(bytes, 8);
}

long CSqliteMemory::CachedBytes()
{
    return t_cache.bytes;
}

bool CSqliteMemory::Install()
{
    // The order is that of sqlite3_mem_methods. No block from another allocator may reach Free,
    // which would take the bytes before it for a Header.
    static const sqlite3_mem_methods methods = {&Malloc, &Free,     &Realloc, &Size,
                                                &Roundup, &Init, &Shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}
