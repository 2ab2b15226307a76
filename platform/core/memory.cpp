// KeepFreedMemory on the GNU C library (elsewhere the allocator's defaults stand).
#include "platform/core/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedMemory() {
#if defined(__GLIBC__)
    // Setting either threshold also ends the library's own adjustment of them.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kKeptBlockBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptTopBytes));
#endif
}
