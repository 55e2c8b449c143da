#include "FreeMemory.h"

#include <cstdlib> // defines __GLIBC__ for the C library that has malloc_trim()

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
