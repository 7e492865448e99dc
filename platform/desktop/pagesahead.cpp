#include "pagesahead.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it
#endif
#endif

namespace {

// How far ahead of the writer pages are brought in: enough for the writer never to meet a
// fresh page while the loaders keep up, little enough that a buffer reserved for more than
// it gets holds few pages in vain.
constexpr size_t lead = size_t(16) << 20;
// Smaller buffers are not worth a thread.
constexpr size_t smallest = size_t(4) << 20;

} // namespace

void PagesAhead::advance(const void *data, size_t filled, size_t capacity) {
#ifdef __linux__
  if (data != m_data) {
    wait();
    m_data = data;
    m_ready = 0;
  }
  const size_t target = std::min(capacity, filled + lead);
  if (capacity < smallest || m_ready >= target)
    return;
  if (m_task.valid() && m_task.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<uintptr_t>(data) + std::max(m_ready, filled)) & ~(page - 1);
  const auto to = reinterpret_cast<uintptr_t>(data) + target;
  m_ready = target;
  try {
    m_task = std::async(std::launch::async, [from, to] {
      madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
    });
  } catch (const std::system_error &) {
    // No thread to spare: the writer brings the pages in itself.
  }
#else
  (void)data;
  (void)filled;
  (void)capacity;
#endif
}

void PagesAhead::wait() {
  if (m_task.valid())
    m_task.wait();
  m_task = {};
}
