#include "virtualtable_filter.h"

#include "virtualtable_parallel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>

namespace {

// The rows of `order` for which keep(row) holds, in that order, worked out in parallel: each
// chunk of the order counts its rows, then writes them straight to their place in a result
// of the exact size. Reading the order twice costs less than writing the rows to a scratch
// buffer first and copying them together.
template <class Keep> RowList keepRows(std::span<const quint32> order, const Keep &keep) {
  const auto bounds = chunkBounds(qsizetype(order.size()), 1 << 16);
  std::vector<qsizetype> at(bounds.size(), 0); // at[c + 1]: chunk c's rows, then where it ends
  forEachChunk(bounds, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
    qsizetype kept = 0;
    for (qsizetype i = begin; i < end; ++i)
      kept += keep(order[i]);
    at[chunk + 1] = kept;
  });
  for (size_t c = 1; c < at.size(); ++c)
    at[c] += at[c - 1];
  RowList out(size_t(at.back()));
  forEachChunk(bounds, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
    quint32 *to = out.data() + at[chunk];
    for (qsizetype i = begin; i < end; ++i)
      if (keep(order[i]))
        *to++ = order[i];
  });
  return out;
}

std::vector<LineRef> textRefs(std::span<const StoredText> texts) {
  std::vector<LineRef> refs; // each text's pointers, looked up once
  refs.reserve(texts.size());
  for (const StoredText &text : texts)
    refs.push_back(textRef(text));
  return refs;
}

// Rows [begin, end) of the table, all of one text: searched as one piece of that text.
struct Stretch {
  qsizetype begin, end;
};

// The table's rows cut into stretches of at most `maxRows`, none across two texts. The rows
// of a text stand together, in the order of their lines (logtext.h).
std::vector<Stretch> stretchesOf(std::span<const LogRow> rows, qsizetype maxRows) {
  std::vector<Stretch> out;
  const auto byText = [](const LogRow &row, quint32 text) { return row.text < text; };
  for (qsizetype begin = 0; begin < qsizetype(rows.size());) {
    const quint32 text = rows[size_t(begin)].text;
    const qsizetype textEnd =
        std::lower_bound(rows.begin() + begin, rows.end(), text + 1, byText) - rows.begin();
    for (; begin < textEnd; begin = std::min(begin + maxRows, textEnd))
      out.push_back({begin, std::min(begin + maxRows, textEnd)});
  }
  return out;
}

// Runs onRow(row) for each row of the stretch whose line holds the pattern's required piece,
// in order. A row is reported once, however often the piece stands in it; a piece that runs
// on into the next line counts for the row where it starts. No more than `maxUnits` of the
// text, from the stretch's start, are searched.
template <class OnRow>
void rowsHoldingPiece(const LikePattern &pattern, const LineRef &text, qsizetype textSize,
                      std::span<const LogRow> rows, Stretch stretch, const OnRow &onRow,
                      qsizetype maxUnits = std::numeric_limits<qsizetype>::max()) {
  const qsizetype from = qsizetype(rows[size_t(stretch.begin)].start);
  const qsizetype end = stretch.end < qsizetype(rows.size()) &&
                                rows[size_t(stretch.end)].text == rows[size_t(stretch.begin)].text
                            ? qsizetype(rows[size_t(stretch.end)].start)
                            : textSize;
  const qsizetype to = end - from > maxUnits ? from + maxUnits : end;
  const auto first = rows.begin() + stretch.begin, last = rows.begin() + stretch.end;
  const auto byStart = [](qsizetype at, const LogRow &row) { return at < qsizetype(row.start); };
  for (auto row = first; row != last;) {
    const qsizetype hit =
        text.wide ? pattern.findRequiredUnits(text.units, qsizetype(row->start), to)
                  : pattern.findRequiredBytes(text.bytes, qsizetype(row->start), to, text.byteSlot);
    if (hit < 0)
      return;
    // The row the hit stands in, mostly a few rows on: looked for in steps that double.
    auto below = row; // a row that starts at or before the hit
    qsizetype step = 1;
    for (; last - below > step && qsizetype(below[step].start) <= hit; step *= 2)
      below += step;
    row =
        std::upper_bound(below, below + std::min(step, qsizetype(last - below)), hit, byStart) - 1;
    onRow(qsizetype(row - rows.begin()));
    ++row;
  }
}

// Of the required patterns, the one whose piece stands in the fewest rows of a sample of
// the stretches; with it the share of those rows in the sample.
const LikePattern *rarestPattern(const FilterExpression &filter, std::span<const LineRef> refs,
                                 std::span<const StoredText> texts, std::span<const LogRow> rows,
                                 const std::vector<Stretch> &stretches, double &share) {
  constexpr size_t samples = 16, patternsTried = 8;
  constexpr qsizetype rowsPerSample = 1024, unitsPerSample = 256 * 1024;
  const LikePattern *best = nullptr;
  qsizetype bestRows = 0, sampled = 0;
  const auto patterns = filter.requiredPatterns();
  for (size_t p = 0; p < patterns.size() && p < patternsTried; ++p) {
    qsizetype found = 0;
    sampled = 0;
    for (size_t s = 0; s < samples && s < stretches.size(); ++s) {
      Stretch sample = stretches[s * stretches.size() / std::min(samples, stretches.size())];
      sample.end = std::min(sample.end, sample.begin + rowsPerSample);
      const quint32 text = rows[size_t(sample.begin)].text;
      rowsHoldingPiece(
          *patterns[p], refs[text], texts[text].size, rows, sample, [&](qsizetype) { ++found; },
          unitsPerSample);
      // The rows that start inside the part searched (a line may be far longer).
      const qsizetype limit = qsizetype(rows[size_t(sample.begin)].start) + unitsPerSample;
      sampled += std::upper_bound(
                     rows.begin() + sample.begin, rows.begin() + sample.end, limit,
                     [](qsizetype at, const LogRow &row) { return at <= qsizetype(row.start); }) -
                 (rows.begin() + sample.begin);
    }
    if (!best || found < bestRows) {
      best = patterns[p];
      bestRows = found;
    }
  }
  share = sampled > 0 ? double(bestRows) / double(sampled) : 1.0;
  return best;
}

// At most one row in this many passing: they are sorted into date order on their own.
constexpr qsizetype fewRows = 1024;

// Above this share of rows holding the rarest piece, testing every row costs less than
// searching for the piece first.
constexpr double searchedShare = 0.5;

// The rows of `order` that pass the filter, in that order. They are found stretch by
// stretch in append order, where the lines of a text lie side by side, by
// visit(text, textSize, stretch, test), which calls test(row) for every row of the stretch
// that may pass; then they are put in date order.
template <class Visit>
RowList passingRows(std::span<const quint32> order, std::span<const LogRow> rows,
                    std::span<const StoredText> texts, const FilterExpression &filter,
                    const Visit &visit) {
  const std::vector<LineRef> refs = textRefs(texts);
  const std::vector<Stretch> stretches = stretchesOf(rows, 1 << 14);
  std::vector<quint64> passed((rows.size() + 63) / 64, 0); // one bit per row, in append order
  std::vector<qsizetype> bounds(stretches.size() + 1);
  for (size_t s = 0; s <= stretches.size(); ++s)
    bounds[s] = qsizetype(s);
  std::atomic<qsizetype> passing = 0;
  forEachChunk(bounds, [&](qsizetype s, qsizetype, qsizetype) {
    const Stretch stretch = stretches[size_t(s)];
    const quint32 text = rows[size_t(stretch.begin)].text;
    const LineRef &ref = refs[text];
    const qsizetype size = texts[text].size;
    // Rows come in rising order: their bits are gathered a word at a time, and a word is
    // written once, atomically, as the stretches on either side of it may share it.
    qsizetype count = 0, word = 0;
    quint64 bits = 0;
    const auto flush = [&] {
      if (bits)
        std::atomic_ref(passed[size_t(word)]).fetch_or(bits, std::memory_order_relaxed);
    };
    visit(ref, size, stretch, [&](qsizetype row) {
      if (filter.matches(lineIn(ref, size, rows, size_t(row)))) {
        if (row / 64 != word) {
          flush();
          word = row / 64;
          bits = 0;
        }
        bits |= quint64(1) << (row % 64);
        ++count;
      }
    });
    flush();
    passing += count;
  });
  // The date order is by date, then by append order (virtualtable_order.h): a few rows are
  // put in it by sorting them rather than by reading the whole order.
  if (passing * fewRows <= qsizetype(order.size())) {
    RowList out;
    out.reserve(size_t(passing));
    for (size_t w = 0; w < passed.size(); ++w)
      for (quint64 bits = passed[w]; bits; bits &= bits - 1)
        out.push_back(quint32(w * 64 + size_t(std::countr_zero(bits))));
    std::stable_sort(out.begin(), out.end(),
                     [&](quint32 a, quint32 b) { return rows[a].dateMs < rows[b].dateMs; });
    return out;
  }
  return keepRows(order, [&](quint32 row) { return (passed[row / 64] >> (row % 64)) & 1; });
}

} // namespace

RowList filterRowsOneByOne(std::span<const quint32> order, std::span<const LogRow> rows,
                           std::span<const StoredText> texts, const FilterExpression &filter) {
  return passingRows(order, rows, texts, filter,
                     [](const LineRef &, qsizetype, Stretch stretch, const auto &test) {
                       for (qsizetype row = stretch.begin; row < stretch.end; ++row)
                         test(row);
                     });
}

RowList filterRows(std::span<const quint32> order, std::span<const LogRow> rows,
                   std::span<const StoredText> texts, const FilterExpression &filter) {
  if (filter.requiredPatterns().empty() || rows.empty())
    return filterRowsOneByOne(order, rows, texts, filter);
  const std::vector<LineRef> refs = textRefs(texts);
  const std::vector<Stretch> stretches = stretchesOf(rows, 1 << 14);
  double share = 1;
  const LikePattern *rarest = rarestPattern(filter, refs, texts, rows, stretches, share);
  if (share > searchedShare)
    return filterRowsOneByOne(order, rows, texts, filter);
  return filterRowsBySearch(order, rows, texts, filter, *rarest);
}

RowList filterRowsBySearch(std::span<const quint32> order, std::span<const LogRow> rows,
                           std::span<const StoredText> texts, const FilterExpression &filter,
                           const LikePattern &required) {
  return passingRows(
      order, rows, texts, filter,
      [&](const LineRef &text, qsizetype textSize, Stretch stretch, const auto &test) {
        rowsHoldingPiece(required, text, textSize, rows, stretch, test);
      });
}
