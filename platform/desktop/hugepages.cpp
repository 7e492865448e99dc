/*
 * Advises huge pages for the whole 2 MB pages inside the range, on Linux only.
 */
#include "hugepages.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

void adviseHugePages(void *data, qsizetype bytes) {
#ifdef __linux__
  constexpr quintptr hugePage = 2 * 1024 * 1024;
  // Start rounds up and end rounds down: data at 1 MB with 5 MB gives 2 MB to 6 MB.
  const quintptr begin = (quintptr(data) + hugePage - 1) & ~(hugePage - 1);
  const quintptr end = (quintptr(data) + quintptr(bytes)) & ~(hugePage - 1);
  if (end > begin)
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
  Q_UNUSED(data);
  Q_UNUSED(bytes);
#endif
}
