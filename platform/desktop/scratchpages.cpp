/*
 * Linux maps private anonymous pages and unmaps them on destruction; elsewhere plain operator new
 * and delete serve.
 */
#include "scratchpages.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>

// A size of zero maps one byte, since mmap refuses a length of zero.
ScratchPages::ScratchPages(size_t bytes) : m_bytes(bytes ? bytes : 1) {
  m_data = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m_data == MAP_FAILED)
    throw std::bad_alloc();
}

ScratchPages::~ScratchPages() { munmap(m_data, m_bytes); }
#else
ScratchPages::ScratchPages(size_t bytes) : m_data(::operator new(bytes)), m_bytes(bytes) {}

ScratchPages::~ScratchPages() { ::operator delete(m_data); }
#endif
