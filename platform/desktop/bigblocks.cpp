#include "bigblocks.h"

#include <cstdlib> // names the C library: __GLIBC__

#ifdef __GLIBC__
#include <malloc.h>
#endif

void mapBigBlocksApart() {
#ifdef __GLIBC__
  // Setting the thresholds also stops the allocator from moving them; free memory of more
  // than half a megabyte at the top of a heap goes back to the system.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024);
#endif
}
