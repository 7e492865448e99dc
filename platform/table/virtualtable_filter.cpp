#include "virtualtable_filter.h"

#include "virtualtable_parallel.h"

#include <algorithm>
#include <memory>

std::vector<quint32> filterRows(std::span<const quint32> order, std::span<const LogRow> rows,
                                std::span<const StoredText> texts, const FilterExpression &filter) {
  // Each chunk writes its matches at the front of its own part of a scratch buffer, which
  // is left uninitialised: only the pages the matches land on are ever touched. The parts
  // are then copied together, in parallel, into a result of the exact size.
  const qsizetype n = qsizetype(order.size());
  const std::unique_ptr<quint32[]> scratch(new quint32[size_t(std::max<qsizetype>(n, 1))]);
  std::vector<LineRef> refs; // each text's pointers, looked up once
  refs.reserve(texts.size());
  for (const StoredText &text : texts)
    refs.push_back(textRef(text));
  const auto bounds = chunkBounds(n, 1 << 14);
  std::vector<qsizetype> kept(bounds.size() - 1);
  forEachChunk(bounds, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
    qsizetype written = begin;
    for (qsizetype i = begin; i < end; ++i) {
      const quint32 text = rows[order[i]].text;
      if (filter.matches(lineIn(refs[text], texts[text].size, rows, order[i])))
        scratch[written++] = order[i];
    }
    kept[chunk] = written - begin;
  });
  std::vector<qsizetype> at(kept.size() + 1, 0); // where each chunk's matches go
  for (size_t c = 0; c < kept.size(); ++c)
    at[c + 1] = at[c] + kept[c];
  std::vector<quint32> out(size_t(at.back()));
  forEachChunk(bounds, [&](qsizetype chunk, qsizetype begin, qsizetype) {
    std::copy_n(scratch.get() + begin, kept[chunk], out.begin() + at[chunk]);
  });
  return out;
}
