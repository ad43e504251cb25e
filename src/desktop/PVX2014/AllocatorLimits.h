#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The C library allocator's two limits for the whole program, set at start-up
// before anything large is allocated: a block of 4 MiB or more gets a mapping of
// its own and goes back to the system when freed (a loaded record of many MB
// does); smaller blocks come from the heap, which gives its free top back once
// that passes 8 MiB. Left alone the allocator moves both limits up whenever a
// mapped block is freed, so what a large window costs would depend on what ran
// before it: the lists of a hundred thousand rows, given back at every close,
// were faulted in again page by page at the next open. These are the values the
// allocator itself moves to once a 4 MiB block was freed, held from the start.
// False when the allocator does not take them (another C library, a sanitizer's).
inline bool SetAllocatorLimits()
{
#if defined(__GLIBC__)
    constexpr int kOwnMappingFrom = 4 << 20;
    return mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom) == 1 && mallopt(M_TRIM_THRESHOLD, 2 * kOwnMappingFrom) == 1;
#else
    return false;
#endif
}
