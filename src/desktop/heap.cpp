// How the program's heap gives memory back to the system.
#include "desktop/heap.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace desktop {

void keepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    // Set by hand, the threshold stays put (the library's dynamic one goes).
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void giveBackFreeHeap()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace desktop
