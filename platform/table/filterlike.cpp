#include "filterlike.h"

#include "filterscan.h"
#include "textfold.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The small letters a unit of a pattern stands for: a Greek capital its readings, any
// other unit itself (the span then points at `unit`).
std::span<const char16_t> smallsFor(const char16_t &unit) {
  const auto readings = textfold::greekCapitalReadings(unit);
  return readings.empty() ? std::span<const char16_t>(&unit, 1) : readings;
}

// Whether a lower-cased unit of the text stands where the pattern's unit does. Only a Greek
// capital of the pattern, which no lower-cased text holds, needs more than one comparison.
inline bool unitMatches(char16_t lowered, char16_t unit) {
  if (lowered == unit)
    return true;
  if (unit < u'Ά' || unit > u'Ϋ')
    return false;
  const auto readings = textfold::greekCapitalReadings(unit);
  return std::find(readings.begin(), readings.end(), lowered) != readings.end();
}

// The piece's units from `from` on against the lower-cased text at `text`.
template <class Unit>
bool equalsAt(const Unit *text, const char16_t *fold, const std::u16string &piece,
              qsizetype from = 0) {
  for (qsizetype j = from; j < qsizetype(piece.size()); ++j)
    if (!unitMatches(fold[text[j]], piece[j]))
      return false;
  return true;
}

#if defined(__SSE2__)
// Marks the units of a block that are any value of an EndSet.
template <class Unit> class Lanes {
public:
  explicit Lanes(const LikePattern::EndSet &set) : m_count(set.count) {
    for (int k = 0; k < set.count; ++k)
      m_values[k] = filterscan::splat<Unit>(set.values[k]);
  }
  __m128i eq(__m128i x) const {
    __m128i r = filterscan::equal<Unit>(x, m_values[0]);
    for (int k = 1; k < m_count; ++k)
      r = _mm_or_si128(r, filterscan::equal<Unit>(x, m_values[k]));
    return r;
  }

private:
  int m_count;
  __m128i m_values[LikePattern::EndSet::capacity];
};
#endif

#if defined(__x86_64__)
bool hasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

template <class Unit> __attribute__((target("avx2"))) __m256i splat256(char16_t value) {
  if constexpr (sizeof(Unit) == 1)
    return _mm256_set1_epi8(char(value));
  else
    return _mm256_set1_epi16(short(value));
}

template <class Unit> __attribute__((target("avx2"))) __m256i equal256(__m256i a, __m256i b) {
  if constexpr (sizeof(Unit) == 1)
    return _mm256_cmpeq_epi8(a, b);
  else
    return _mm256_cmpeq_epi16(a, b);
}

// findPiece's block scan 32 bytes at a time, for processors that have AVX2: the program is
// built for the baseline x86-64 and takes this path only when the processor it runs on has
// it. Needs at least one block of starts in [from, lastStart].
template <class Unit>
__attribute__((target("avx2"))) qsizetype
findPieceAvx2(const Unit *text, qsizetype from, qsizetype lastStart, const char16_t *fold,
              const std::u16string &piece, const LikePattern::EndSet &first,
              const LikePattern::EndSet &last) {
  constexpr qsizetype lanes = 32 / sizeof(Unit);
  const qsizetype m = piece.size();
  __m256i firstValues[LikePattern::EndSet::capacity], lastValues[LikePattern::EndSet::capacity];
  for (int k = 0; k < first.count; ++k)
    firstValues[k] = splat256<Unit>(first.values[k]);
  for (int k = 0; k < last.count; ++k)
    lastValues[k] = splat256<Unit>(last.values[k]);
  for (qsizetype i = from;;) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + i + m - 1));
    __m256i a = equal256<Unit>(x, firstValues[0]);
    for (int k = 1; k < first.count; ++k)
      a = _mm256_or_si256(a, equal256<Unit>(x, firstValues[k]));
    __m256i b = equal256<Unit>(y, lastValues[0]);
    for (int k = 1; k < last.count; ++k)
      b = _mm256_or_si256(b, equal256<Unit>(y, lastValues[k]));
    unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(a, b)));
    if constexpr (sizeof(Unit) == 2)
      mask &= 0x55555555u; // one bit per unit, as in filterscan::hits
    for (; mask; mask &= mask - 1) {
      const qsizetype pos = i + std::countr_zero(mask) / qsizetype(sizeof(Unit));
      if (m <= 2 || equalsAt(text + pos, fold, piece, 1))
        return pos;
    }
    if (i + lanes - 1 == lastStart)
      return -1;
    i = std::min(i + lanes, lastStart - lanes + 1);
  }
}
#endif

// The left-most start in [from, to - piece length] where the piece stands in the text.
template <class Unit>
qsizetype findPiece(const Unit *text, qsizetype from, qsizetype to, const char16_t *fold,
                    const std::u16string &piece, const LikePattern::EndSet &first,
                    const LikePattern::EndSet &last) {
  const qsizetype m = piece.size();
  const qsizetype lastStart = to - m;
  qsizetype i = from;
#if defined(__SSE2__)
  // A block of starts at once: a start survives only when its first and its last unit
  // both lower to the piece's; the units between are checked for the survivors alone.
  constexpr qsizetype lanes = filterscan::lanes<Unit>;
  constexpr int capacity = LikePattern::EndSet::capacity;
#if defined(__x86_64__)
  if (first.count <= capacity && last.count <= capacity && lastStart - from + 1 >= 2 * lanes &&
      hasAvx2())
    return findPieceAvx2(text, from, lastStart, fold, piece, first, last);
#endif
  if (first.count <= capacity && last.count <= capacity && lastStart - from + 1 >= lanes) {
    const Lanes<Unit> firstLanes(first), lastLanes(last);
    for (;;) {
      const __m128i a = firstLanes.eq(filterscan::load(text + i));
      const __m128i b = lastLanes.eq(filterscan::load(text + i + m - 1));
      for (unsigned mask = filterscan::hits<Unit>(_mm_and_si128(a, b)); mask; mask &= mask - 1) {
        const qsizetype pos = i + std::countr_zero(mask) / qsizetype(sizeof(Unit));
        if (m <= 2 || equalsAt(text + pos, fold, piece, 1))
          return pos;
      }
      if (i + lanes - 1 == lastStart)
        return -1;
      // The last block overlaps the one before rather than leaving a tail to scan unit by
      // unit; the starts it sees again did not match before and do not now.
      i = std::min(i + lanes, lastStart - lanes + 1);
    }
  }
#endif
  for (; i <= lastStart; ++i)
    if (equalsAt(text + i, fold, piece))
      return i;
  return -1;
}

void addEnd(LikePattern::EndSet &set, char16_t value) {
  if (set.count < LikePattern::EndSet::capacity)
    set.values[set.count] = value;
  ++set.count;
}

// The units of a 16-bit text that can stand where the pattern's unit does.
LikePattern::EndSet unitEnds(char16_t unit) {
  LikePattern::EndSet set;
  for (char16_t small : smallsFor(unit))
    for (char16_t u : textfold::unitsLoweringTo(small))
      addEnd(set, u);
  return set;
}

LikePattern::EndSet byteEnds(const char16_t *table, char16_t unit) {
  LikePattern::EndSet set;
  for (int b = 0; b < 256; ++b)
    if (unitMatches(table[b], unit))
      addEnd(set, char16_t(b));
  return set;
}

// Whether a 16-bit text can hold every unit of the piece.
bool producible(const std::u16string &piece) {
  for (char16_t u : piece) {
    const auto smalls = smallsFor(u);
    if (std::all_of(smalls.begin(), smalls.end(),
                    [](char16_t s) { return textfold::unitsLoweringTo(s).empty(); }))
      return false;
  }
  return true;
}

// Whether some byte of the table stands for each unit of the piece.
bool producible(const std::u16string &piece, const char16_t *table) {
  for (char16_t u : piece) {
    bool found = false;
    for (int b = 0; b < 256 && !found; ++b)
      found = unitMatches(table[b], u);
    if (!found)
      return false;
  }
  return true;
}

} // namespace

LikePattern::LikePattern(QStringView pattern) {
  std::vector<std::u16string> parts(1);
  for (QChar c : pattern) {
    if (c == u'%') {
      parts.emplace_back();
      continue;
    }
    const auto readings = textfold::greekCapitalReadings(c.unicode());
    m_readings = m_readings || readings.size() > 1;
    // A capital of one reading is that small letter.
    parts.back().push_back(readings.size() == 1 ? readings.front() : c.unicode());
  }
  m_prefix.units = parts.front();
  if (parts.size() == 1) {
    m_literal = true;
  } else {
    m_suffix.units = parts.back();
    for (size_t k = 1; k + 1 < parts.size(); ++k)
      if (!parts[k].empty())
        m_middle.push_back(Piece{parts[k], {}, {}, {}, {}});
    m_everything = m_prefix.units.empty() && m_suffix.units.empty() && m_middle.empty();
  }
  m_searchesFields = !m_literal && !m_everything && m_prefix.units.empty() &&
                     m_suffix.units.empty() && !pattern.contains(u'|');
  for (size_t k = 1; k < m_middle.size(); ++k)
    if (m_middle[k].units.size() > m_middle[m_required].units.size())
      m_required = k;
  for (Piece &p : m_middle) {
    p.first16 = unitEnds(p.units.front());
    p.last16 = unitEnds(p.units.back());
  }
  m_impossible16 = !producible(m_prefix.units) || !producible(m_suffix.units);
  for (const Piece &p : m_middle)
    m_impossible16 = m_impossible16 || !producible(p.units);
}

void LikePattern::prepareByteTables(std::span<const char16_t *const> tables) {
  m_tables.assign(tables.begin(), tables.end());
  m_impossible8.assign(tables.size(), false);
  for (Piece &p : m_middle) {
    p.first8.clear();
    p.last8.clear();
  }
  for (size_t slot = 0; slot < tables.size(); ++slot) {
    const char16_t *table = tables[slot];
    bool impossible = !producible(m_prefix.units, table) || !producible(m_suffix.units, table);
    for (Piece &p : m_middle) {
      p.first8.push_back(byteEnds(table, p.units.front()));
      p.last8.push_back(byteEnds(table, p.units.back()));
      impossible = impossible || !producible(p.units, table);
    }
    m_impossible8[slot] = impossible;
  }
}

template <class Unit>
qsizetype LikePattern::find(const Unit *text, qsizetype from, qsizetype to, const Piece &piece,
                            int slot) const {
  if constexpr (sizeof(Unit) == 2)
    return findPiece(text, from, to, textfold::unitTable(), piece.units, piece.first16,
                     piece.last16);
  else
    return findPiece(text, from, to, m_tables[slot], piece.units, piece.first8[slot],
                     piece.last8[slot]);
}

template <class Unit> bool LikePattern::match(const Unit *text, qsizetype length, int slot) const {
  if (m_everything)
    return true;
  constexpr bool wide = sizeof(Unit) == 2;
  if (wide ? m_impossible16 : bool(m_impossible8[slot]))
    return false;
  const char16_t *fold = wide ? textfold::unitTable() : m_tables[slot];
  const qsizetype pre = m_prefix.units.size();
  if (m_literal)
    return length == pre && equalsAt(text, fold, m_prefix.units);
  const qsizetype suf = m_suffix.units.size();
  if (length < pre + suf || !equalsAt(text, fold, m_prefix.units) ||
      !equalsAt(text + length - suf, fold, m_suffix.units))
    return false;
  qsizetype pos = pre;
  const qsizetype end = length - suf;
  for (const Piece &p : m_middle) {
    const qsizetype hit = find(text, pos, end, p, slot);
    if (hit < 0)
      return false;
    pos = hit + qsizetype(p.units.size());
  }
  return true;
}

template <class Unit>
bool LikePattern::matchFields(const Unit *text, qsizetype from, qsizetype to, Unit sep, int fields,
                              int slot) const {
  constexpr bool wide = sizeof(Unit) == 2;
  if (wide ? m_impossible16 : bool(m_impossible8[slot]))
    return false;
  // No piece holds the separator, so no match crosses from one field into the next.
  const Piece &head = m_middle.front();
  qsizetype field = 0; // a line of gigabytes may hold more separators than an int counts
  for (qsizetype pos = from;;) {
    const qsizetype hit = find(text, pos, to, head, slot);
    if (hit < 0)
      return false;
    field += filterscan::count(text, pos, hit, sep);
    if (field >= fields)
      return false;
    if (m_middle.size() == 1)
      return true;
    // The left-most head of a field leaves the most room for the pieces after it; if they
    // do not fit in that field, the next field is tried.
    const qsizetype fieldEnd = filterscan::find(text, hit, to, sep);
    qsizetype at = hit + qsizetype(head.units.size());
    bool rest = true;
    for (size_t k = 1; k < m_middle.size() && rest; ++k) {
      const qsizetype next = find(text, at, fieldEnd, m_middle[k], slot);
      rest = next >= 0;
      at = next + qsizetype(m_middle[k].units.size());
    }
    if (rest)
      return true;
    if (fieldEnd >= to || ++field >= fields)
      return false;
    pos = fieldEnd + 1;
  }
}

bool LikePattern::matchUnits(const char16_t *text, qsizetype length) const {
  return match(text, length, 0);
}

bool LikePattern::matchBytes(const uchar *text, qsizetype length, int slot) const {
  return match(text, length, slot);
}

bool LikePattern::matchFieldsUnits(const char16_t *text, qsizetype from, qsizetype to,
                                   int fields) const {
  return matchFields(text, from, to, char16_t(u'|'), fields, 0);
}

bool LikePattern::matchFieldsBytes(const uchar *text, qsizetype from, qsizetype to, uchar sep,
                                   int fields, int slot) const {
  return matchFields(text, from, to, sep, fields, slot);
}

qsizetype LikePattern::findRequiredUnits(const char16_t *text, qsizetype from, qsizetype to) const {
  if (m_middle.empty() || m_impossible16)
    return -1;
  return find(text, from, to, m_middle[m_required], 0);
}

qsizetype LikePattern::findRequiredBytes(const uchar *text, qsizetype from, qsizetype to,
                                         int slot) const {
  if (m_middle.empty() || m_impossible8[slot])
    return -1;
  return find(text, from, to, m_middle[m_required], slot);
}
