// The allocator settings the game starts with (glibc's mallopt).
#include "app/AllocatorTuning.h"

#include <cstdlib>  // defines __GLIBC__ on the C library that has mallopt

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace nubo {

void tuneAllocator() {
#if defined(__GLIBC__)
    // Either setting also stops glibc from moving both limits on its own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

}  // namespace nubo
