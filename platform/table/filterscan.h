#pragma once

#include <QtGlobal>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Scans over 8-bit or 16-bit text shared by the filter's pattern search and the splitting
// of lines into fields. Where SSE2 is there, 16 bytes (8 units) are compared at once.
namespace filterscan {

#if defined(__SSE2__)
template <class Unit> constexpr qsizetype lanes = 16 / sizeof(Unit);

template <class Unit> inline __m128i load(const Unit *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
template <class Unit> inline __m128i splat(char16_t value) {
  return sizeof(Unit) == 1 ? _mm_set1_epi8(char(value)) : _mm_set1_epi16(short(value));
}
template <class Unit> inline __m128i equal(__m128i a, __m128i b) {
  return sizeof(Unit) == 1 ? _mm_cmpeq_epi8(a, b) : _mm_cmpeq_epi16(a, b);
}
// The units of a block that compared equal: for 16-bit units two bits each, of which
// only the lower one is kept, so that countr_zero / sizeof(Unit) is the unit's index.
template <class Unit> inline unsigned hits(__m128i eq) {
  const unsigned mask = unsigned(_mm_movemask_epi8(eq));
  return sizeof(Unit) == 1 ? mask : mask & 0x5555u;
}
#endif

// The first position in [from, to) that holds `value`, or `to`.
template <class Unit> qsizetype find(const Unit *p, qsizetype from, qsizetype to, Unit value) {
  qsizetype i = from;
#if defined(__SSE2__)
  const __m128i v = splat<Unit>(value);
  for (; i + lanes<Unit> <= to; i += lanes<Unit>)
    if (const unsigned m = hits<Unit>(equal<Unit>(load(p + i), v)))
      return i + std::countr_zero(m) / qsizetype(sizeof(Unit));
#endif
  for (; i < to; ++i)
    if (p[i] == value)
      return i;
  return to;
}

// How many times `value` stands in [from, to).
template <class Unit> qsizetype count(const Unit *p, qsizetype from, qsizetype to, Unit value) {
  qsizetype n = 0;
  qsizetype i = from;
#if defined(__SSE2__)
  const __m128i v = splat<Unit>(value);
  // Separators are few to a block: clearing the lowest bit until none is left costs less
  // than std::popcount, a library call where the baseline processor has no POPCNT.
  for (; i + lanes<Unit> <= to; i += lanes<Unit>)
    for (unsigned m = hits<Unit>(equal<Unit>(load(p + i), v)); m; m &= m - 1)
      ++n;
#endif
  for (; i < to; ++i)
    n += p[i] == value;
  return n;
}

} // namespace filterscan
