#include "platform/memory_reuse.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qs {

void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
  // glibc maps every block above a threshold (at most 32 MiB) afresh and unmaps it when freed, and
  // trims the top of the heap after frees; the heaps of threads other than the first are limited to
  // 64 MiB and map larger blocks as well, so every thread allocates from the one heap.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace qs
