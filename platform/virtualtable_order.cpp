#include "virtualtable_order.h"

#include "virtualtable_parallel.h"

#include <algorithm>
#include <numeric>

namespace {

using Index = std::vector<quint32>::iterator;

// Merges the sorted ranges [bounds[k], bounds[k + 1]) pairwise until one remains. Every
// merge is stable and the left range holds the smaller indices, so ties keep append order.
template <class Less>
void mergeRanges(Index base, std::vector<qsizetype> bounds, const Less &less, bool parallel) {
  while (bounds.size() > 2) {
    std::vector<qsizetype> pairs;
    for (size_t k = 0; k + 2 < bounds.size(); k += 2)
      pairs.push_back(qsizetype(k));
    auto mergePair = [&](qsizetype k) {
      const Index first = base + bounds[k], middle = base + bounds[k + 1],
                  last = base + bounds[k + 2];
      // Ranges that are already in order across their seam stay as they are.
      if (first != middle && middle != last && less(*middle, *(middle - 1)))
        std::inplace_merge(first, middle, last, less);
    };
    if (parallel && pairs.size() > 1)
      QtConcurrent::blockingMap(pairs, mergePair);
    else
      std::for_each(pairs.begin(), pairs.end(), mergePair);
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
  std::iota(order.begin(), order.end(), 0u);
  const auto less = [rows](quint32 a, quint32 b) { return rows[a].dateMs < rows[b].dateMs; };

  const auto bounds = chunkBounds(qsizetype(rows.size()), 1 << 16);
  forEachChunk(bounds, [&](qsizetype, qsizetype begin, qsizetype end) {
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
