#include "FreeMemory_p.h"

#include <cstdlib> // defines __GLIBC__ for the C library that has malloc_trim()

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> releaseEnabled{true};

// glibc's default for both thresholds, which it adjusts unless they are set.
constexpr int FixedHeapThreshold = 128 * 1024;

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
    // The C library raises its thresholds each time it frees a large block
    // it had mapped on its own (a grown row list, the sort's scratch): up to
    // twice that block's size of free memory at the top of a heap is kept
    // then, and large blocks come from the heaps instead of their own
    // mappings. malloc_trim() hands back the main heap's top but not the top
    // of a worker thread's heap, where the listing's batches are made, so
    // those megabytes stayed with the process after every re-read. Fixed at
    // the library's default, each heap's top goes back as it comes free and
    // a large block goes back whole when freed.
    static const bool fixed = [] {
        mallopt(M_MMAP_THRESHOLD, FixedHeapThreshold);
        mallopt(M_TRIM_THRESHOLD, FixedHeapThreshold);
        return true;
    }();
    (void)fixed;
    malloc_trim(0);
#endif
}

} // namespace platform
