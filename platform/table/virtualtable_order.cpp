#include "virtualtable_order.h"

#include "scratchpages.h"
#include "virtualtable_parallel.h"

#include <algorithm>
#include <numeric>

namespace {

using Index = std::vector<quint32>::iterator;

// Merges below this size are not worth handing out to several threads.
constexpr qsizetype parallelMergeMin = qsizetype(1) << 16;

// How many of the merge's first `d` items come from `a` when `a` goes first on ties: the
// largest i for which a[i - 1] does not come after b[d - i].
template <class Less>
qsizetype coRank(qsizetype d, const quint32 *a, qsizetype na, const quint32 *b, qsizetype nb,
                 const Less &less) {
  qsizetype lo = std::max<qsizetype>(0, d - nb), hi = std::min(d, na);
  while (lo < hi) {
    const qsizetype i = (lo + hi + 1) / 2;
    if (less(b[d - i], a[i - 1]))
      hi = i - 1; // too many taken from a
    else
      lo = i;
  }
  return lo;
}

// Merges [first, middle) and [middle, last) in place, stably. Only the part where the two
// overlap in date is moved: rows that arrive a moment late make merges of long runs whose
// overlap is a handful of rows. A large overlap is cut at co-ranks into slices that the
// threads merge side by side.
template <class Less>
void mergePair(Index first, Index middle, Index last, const Less &less, bool parallel) {
  if (first == middle || middle == last || !less(*middle, *(middle - 1)))
    return; // already in order across the seam
  first = std::upper_bound(first, middle, *middle, less);
  last = std::lower_bound(middle, last, *(middle - 1), less);
  const qsizetype n = last - first;
  if (!parallel || n < parallelMergeMin) {
    std::inplace_merge(first, middle, last, less);
    return;
  }
  // Left uninitialised, so that the threads, not this one, bring its pages in as they copy.
  const ScratchPages scratch(size_t(n) * sizeof(quint32));
  quint32 *const source = static_cast<quint32 *>(scratch.data());
  const auto slices = chunkBounds(n, parallelMergeMin / 4);
  forEachChunk(slices, [&](qsizetype, qsizetype begin, qsizetype end) {
    std::copy(first + begin, first + end, source + begin);
  });
  const quint32 *a = source, *b = a + (middle - first);
  const qsizetype na = middle - first, nb = last - middle;
  forEachChunk(slices, [&](qsizetype, qsizetype begin, qsizetype end) {
    const qsizetype i0 = coRank(begin, a, na, b, nb, less);
    const qsizetype i1 = coRank(end, a, na, b, nb, less);
    std::merge(a + i0, a + i1, b + (begin - i0), b + (end - i1), first + begin, less);
  });
}

// Merges the sorted ranges [bounds[k], bounds[k + 1]) pairwise until one remains. Every
// merge is stable and the left range holds the smaller indices, so ties keep append order.
// With `parallel`, pairs are merged side by side while there are enough to go round the
// threads; after that each merge is shared out among them.
template <class Less>
void mergeRanges(Index base, std::vector<qsizetype> bounds, const Less &less, bool parallel) {
  const size_t threads = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
  while (bounds.size() > 2) {
    std::vector<qsizetype> pairs;
    for (size_t k = 0; k + 2 < bounds.size(); k += 2)
      pairs.push_back(qsizetype(k));
    const bool sidebyside = parallel && pairs.size() >= threads;
    auto merge = [&](qsizetype k) {
      mergePair(base + bounds[k], base + bounds[k + 1], base + bounds[k + 2], less,
                parallel && !sidebyside);
    };
    if (sidebyside)
      QtConcurrent::blockingMap(pairs, merge);
    else
      std::for_each(pairs.begin(), pairs.end(), merge);
    std::vector<qsizetype> next;
    for (size_t k = 0; k < bounds.size(); k += 2)
      next.push_back(bounds[k]);
    if (next.back() != bounds.back())
      next.push_back(bounds.back());
    bounds = std::move(next);
  }
}

} // namespace

std::vector<quint32> dateOrder(std::span<const LogRow> rows) {
  std::vector<quint32> order(rows.size());
  const auto less = [rows](quint32 a, quint32 b) { return rows[a].dateMs < rows[b].dateMs; };

  const auto bounds = chunkBounds(qsizetype(rows.size()), 1 << 16);
  forEachChunk(bounds, [&](qsizetype, qsizetype begin, qsizetype end) {
    std::iota(order.begin() + begin, order.begin() + end, quint32(begin));
    // The chunk's runs of rows already in order.
    std::vector<qsizetype> runs{begin};
    for (qsizetype i = begin + 1; i < end; ++i)
      if (rows[i].dateMs < rows[i - 1].dateMs)
        runs.push_back(i);
    runs.push_back(end);
    const qsizetype runCount = qsizetype(runs.size()) - 1;
    if (runCount <= 1)
      return;
    // Long runs (each file's lines in order) are merged; short ones are plain disorder.
    if ((end - begin) / runCount >= 32)
      mergeRanges(order.begin(), std::move(runs), less, false);
    else
      std::stable_sort(order.begin() + begin, order.begin() + end, less);
  });
  mergeRanges(order.begin(), bounds, less, true);
  return order;
}
