#pragma once

#include <cstddef>

// Scratch memory in a mapping of its own, left uninitialised, and given back to the system
// whole when it goes. A block of tens of megabytes that the allocator hands out may be kept
// for reuse once freed, and then every later peak of the process carries it.
class ScratchPages {
public:
  explicit ScratchPages(size_t bytes); // throws std::bad_alloc
  ~ScratchPages();
  ScratchPages(const ScratchPages &) = delete;
  ScratchPages &operator=(const ScratchPages &) = delete;

  void *data() const { return m_data; }

private:
  void *m_data;
  size_t m_bytes;
};
