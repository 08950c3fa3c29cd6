#include "platform/heap_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace skinslice {

void RetainFreedHeapMemory() noexcept {
#if defined(__GLIBC__)
  // Fixing these turns off the library's own adjustment of both; 32 MiB is the largest
  // mapping threshold it accepts. Larger blocks (a huge sheet) still go back when freed.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapReuseLimit));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapKeepLimit));
#endif
}

}  // namespace skinslice
