#pragma once

#include <QtGlobal>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// An allocator that leaves the elements a vector grows by uninitialised, so that a list of
// millions of rows can be sized at once and then filled in parallel, rather than first
// zeroed on one thread.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
  template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
  UninitialisedAllocator() = default;
  template <class U> UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept {}

  template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
  template <class U, class... Args> void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
};

// Rows of the table by their index in append order: the filtered view.
using RowList = std::vector<quint32, UninitialisedAllocator<quint32>>;
