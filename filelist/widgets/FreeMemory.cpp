#include "FreeMemory_p.h"

#include <cstdlib> // defines __GLIBC__ for the C library that has malloc_trim()

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> releaseEnabled{true};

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
    malloc_trim(0);
#endif
}

} // namespace platform
