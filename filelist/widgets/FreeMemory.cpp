#include "FreeMemory_p.h"

#include <cstdlib> // defines __GLIBC__ for the C library that has malloc_trim()

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> releaseEnabled{true};

// glibc's default threshold for a block of its own mapping, which it
// adjusts unless it is set.
constexpr int FixedMappingThreshold = 128 * 1024;

} // namespace

void setFreeMemoryRelease(bool enabled)
{
    releaseEnabled.store(enabled, std::memory_order_relaxed);
}

bool freeMemoryRelease()
{
    return releaseEnabled.load(std::memory_order_relaxed);
}

void releaseFreeMemory()
{
    if (!freeMemoryRelease())
        return;
#if defined(__GLIBC__)
    // glibc serves a large block from a mapping of its own, freed whole, but
    // raises that threshold to the size of each such block it frees (a grown
    // row list, the sort's records): the next listing's large blocks then
    // come from the heap, and the sort's records stayed there, resident,
    // after a re-read (some 12 bytes a row at 100,000 rows). Set once, the
    // threshold stays at glibc's default.
    static const bool thresholdFixed = mallopt(M_MMAP_THRESHOLD, FixedMappingThreshold) == 1;
    (void)thresholdFixed;
    malloc_trim(0);
#endif
}

} // namespace platform
