#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtGlobal>
#include <algorithm>
#include <numeric>
#include <vector>

// [0, n) cut into chunks of at least `minChunk` items, several per thread so that uneven
// chunks even out: chunk c is bounds[c] .. bounds[c + 1].
inline std::vector<qsizetype> chunkBounds(qsizetype n, qsizetype minChunk) {
  const qsizetype threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
  const qsizetype chunks = std::clamp<qsizetype>(n / minChunk, 1, threads * 8);
  std::vector<qsizetype> bounds(chunks + 1);
  for (qsizetype c = 0; c <= chunks; ++c)
    bounds[c] = n * c / chunks;
  return bounds;
}

// Runs work(chunk, begin, end) for every chunk on the global thread pool and waits.
template <class Work> void forEachChunk(const std::vector<qsizetype> &bounds, Work work) {
  const qsizetype chunks = qsizetype(bounds.size()) - 1;
  if (chunks == 1) {
    work(0, bounds[0], bounds[1]);
    return;
  }
  std::vector<qsizetype> ids(chunks);
  std::iota(ids.begin(), ids.end(), 0);
  QtConcurrent::blockingMap(ids, [&](qsizetype c) { work(c, bounds[c], bounds[c + 1]); });
}
