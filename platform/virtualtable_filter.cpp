#include "virtualtable_filter.h"

#include "virtualtable_parallel.h"

#include <cstring>

std::vector<quint32> filterRows(std::span<const quint32> order, std::span<const LogRow> rows,
                                std::span<const StoredText> texts, const FilterExpression &filter) {
  // Each chunk writes its matches at the front of its own part of the result; the parts
  // are then moved together, so no second buffer is needed.
  std::vector<quint32> out(order.size());
  std::vector<LineRef> refs; // each text's pointers, looked up once
  refs.reserve(texts.size());
  for (const StoredText &text : texts)
    refs.push_back(textRef(text));
  const auto bounds = chunkBounds(qsizetype(order.size()), 1 << 14);
  std::vector<qsizetype> kept(bounds.size() - 1);
  forEachChunk(bounds, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
    qsizetype written = begin;
    for (qsizetype i = begin; i < end; ++i) {
      const LogRow &row = rows[order[i]];
      LineRef line = refs[row.text];
      line.start = qsizetype(row.start);
      line.length = qsizetype(row.length);
      if (filter.matches(line))
        out[written++] = order[i];
    }
    kept[chunk] = written - begin;
  });
  qsizetype total = 0;
  for (size_t c = 0; c + 1 < bounds.size(); ++c) {
    if (total != bounds[c])
      std::memmove(out.data() + total, out.data() + bounds[c], kept[c] * sizeof(quint32));
    total += kept[c];
  }
  out.resize(total);
  if (total < qsizetype(out.capacity()) / 2)
    out.shrink_to_fit(); // a narrow filter need not hold a full-size buffer
  return out;
}
