#pragma once

// The library's allocations through small-block caches of each thread.
//
// The system's library is built without its own small-block allocator, so
// every node of a statement being compiled, every cursor and every value is a
// call into malloc and free; a program that compiles some hundreds of
// statements in one pass spends a tenth of that pass there. Blocks of up to
// kLargest bytes come back to a list of their size on the thread that frees
// them and serve the next allocation of that size there; larger ones go
// straight to malloc. Each thread keeps at most kCachedBytes; what a thread
// holds goes back to malloc when the thread ends.
class CSqliteMemory
{
public:
    static constexpr int kGranule = 16;
    static constexpr int kLargest = 1024;
    static constexpr long kCachedBytes = 1L << 20;

    // Makes these the library's allocation routines. Works only before the
    // library is first used in the process (false then, nothing changed).
    static bool Install();

    // The routines themselves (the library's contract: 8-byte alignment at
    // least, Size gives the usable bytes, Realloc keeps the contents).
    static void* Malloc(int bytes);
    static void Free(void* block);
    static void* Realloc(void* block, int bytes);
    static int Size(void* block);
    static int Roundup(int bytes);
    // Bytes the calling thread holds in its caches.
    static long CachedBytes();
};
