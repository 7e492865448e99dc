#pragma once

#include <cstddef>
#include <future>

// Brings in the pages of a large buffer a little ahead of the thread that fills it, on a
// thread of its own. Fresh memory is otherwise cleared page by page as the filling thread
// first touches it, and in a refresh that thread is the one everyone waits for. The pages
// are brought in without being written (MADV_POPULATE_WRITE), so the two threads never touch
// the same bytes; where the system lacks that, nothing happens. Call wait() before the
// buffer is freed or moved.
class PagesAhead {
public:
  PagesAhead() = default;
  PagesAhead(const PagesAhead &) = delete;
  PagesAhead &operator=(const PagesAhead &) = delete;
  ~PagesAhead() { wait(); }

  // The buffer at `data` holds `capacity` bytes, written up to `filled`.
  void advance(const void *data, size_t filled, size_t capacity);
  void wait();

private:
  std::future<void> m_task;
  const void *m_data = nullptr;
  size_t m_ready = 0; // bytes of m_data brought in, or being brought in
};
