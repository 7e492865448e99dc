#include "filterwordsinfields.h"

#include "filterscan.h"
#include "textfold.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr qsizetype blockUnits = 32;
constexpr int userField = 1, valueField = 3;

// Bits [from, to) of a block's mask.
inline quint32 between(unsigned from, unsigned to) {
  return quint32((quint64(1) << to) - (quint64(1) << from));
}

// 32 units of a text, compared with one value or several at once: one bit per unit.
template <class Unit> class Block {
public:
#if defined(__SSE2__)
  explicit Block(const Unit *p) {
    for (int v = 0; v < vectors; ++v)
      m_v[v] = filterscan::load(p + v * filterscan::lanes<Unit>);
  }
  // Compared with each of `count` values, each repeated over 16 bytes.
  quint32 equal(const quint8 (*lanes)[16], int count) const {
    __m128i eq[vectors];
    for (int v = 0; v < vectors; ++v)
      eq[v] = _mm_setzero_si128();
    for (int k = 0; k < count; ++k) {
      const __m128i value = _mm_load_si128(reinterpret_cast<const __m128i *>(lanes[k]));
      for (int v = 0; v < vectors; ++v)
        eq[v] = _mm_or_si128(eq[v], filterscan::equal<Unit>(m_v[v], value));
    }
    if constexpr (sizeof(Unit) == 2) { // a unit's 0 or -1 becomes a byte's
      eq[0] = _mm_packs_epi16(eq[0], eq[1]);
      eq[1] = _mm_packs_epi16(eq[2], eq[3]);
    }
    return quint32(_mm_movemask_epi8(eq[0])) | quint32(_mm_movemask_epi8(eq[1])) << 16;
  }

private:
  static constexpr int vectors = blockUnits * sizeof(Unit) / 16;
  __m128i m_v[vectors];
#else
  explicit Block(const Unit *p) : m_p(p) {}
  quint32 equal(const quint8 (*lanes)[16], int count) const {
    quint32 mask = 0;
    for (qsizetype i = 0; i < blockUnits; ++i)
      for (int k = 0; k < count; ++k) {
        Unit value;
        std::memcpy(&value, lanes[k], sizeof(Unit));
        if (m_p[i] == value)
          mask |= quint32(1) << i;
      }
    return mask;
  }

private:
  const Unit *m_p;
#endif
};

// A value of a text's units repeated over 16 bytes.
template <class Unit> void repeat(quint8 (&lanes)[16], char16_t value) {
  for (size_t i = 0; i < sizeof(lanes); i += sizeof(Unit)) {
    const Unit unit = Unit(value);
    std::memcpy(lanes + i, &unit, sizeof(Unit));
  }
}

// Adds a unit that may start the word; false when there are too many.
template <class Unit> bool addStart(WordsInFields::Starts &starts, int word, char16_t unit) {
  int &count = starts.count[word];
  if (count == WordsInFields::maxStarts)
    return false;
  repeat<Unit>(starts.lanes[word][count], unit);
  ++count;
  return true;
}

} // namespace

WordsInFields::WordsInFields(std::vector<std::u16string> words) : m_words(std::move(words)) {
  for (size_t w = 0; w < m_words.size(); ++w)
    for (char16_t u : textfold::unitsLoweringTo(m_words[w].front()))
      m_wide.usable = m_wide.usable && addStart<char16_t>(m_wide, int(w), u);
}

void WordsInFields::prepareByteTables(std::span<const char16_t *const> tables) {
  m_tables.assign(tables.begin(), tables.end());
  m_bytes.assign(tables.size(), Starts{});
  for (size_t slot = 0; slot < tables.size(); ++slot) {
    Starts &starts = m_bytes[slot];
    for (size_t w = 0; w < m_words.size(); ++w)
      for (int b = 0; b < 256; ++b)
        if (tables[slot][b] == m_words[w].front())
          starts.usable = starts.usable && addStart<uchar>(starts, int(w), char16_t(b));
  }
}

bool WordsInFields::matches(const LineRef &line) const {
  const qsizetype end = line.start + line.length;
  if (line.wide)
    return test(line.units, line.start, end, char16_t(u'|'), textfold::unitTable(), m_wide);
  const size_t slot = size_t(line.byteSlot);
  return test(line.bytes, line.start, end, uchar(line.sepByte), m_tables[slot], m_bytes[slot]);
}

template <class Unit>
bool WordsInFields::test(const Unit *text, qsizetype start, qsizetype end, Unit sep,
                         const char16_t *fold, const Starts &starts) const {
  quint32 missing = (quint32(1) << m_words.size()) - 1; // one bit per word
  int field = 0;
  qsizetype userEnd = 0; // where the part of the user field that is searched ends
  alignas(16) quint8 sepLanes[1][16];
  repeat<Unit>(sepLanes[0], sep);
  Unit copy[blockUnits];
  for (qsizetype at = start; at < end;) {
    // The block covers [base, base + blockUnits) of the text, of which [at, base + last)
    // is read now. A line's last block ends where the line does, overlapping the block
    // before; a line that short at the text's start is read from a copy.
    qsizetype base = at;
    const Unit *p = text + at;
    if (end - at < blockUnits) {
      if (end >= blockUnits) {
        base = end - blockUnits;
        p = text + base;
      } else {
        std::fill(std::begin(copy), std::end(copy), Unit(0));
        std::copy(text + at, text + end, copy);
        p = copy;
      }
    }
    const unsigned first = unsigned(at - base);
    const unsigned last = unsigned(std::min(end - base, blockUnits));
    const Block<Unit> block(p);
    // The block's units inside the searched part of the user field, the key or the value.
    quint32 inFields = 0, inUser = 0;
    quint32 seps = block.equal(sepLanes, 1) & between(first, last);
    for (unsigned from = first; field <= valueField;) {
      const unsigned to = seps ? unsigned(std::countr_zero(seps)) : last;
      if (field == userField) {
        const qsizetype cut = std::clamp(userEnd - base, qsizetype(from), qsizetype(to));
        inUser = between(from, unsigned(cut));
        inFields |= inUser;
      } else if (field > userField) {
        inFields |= between(from, to);
      }
      if (!seps)
        break;
      seps &= seps - 1;
      from = to + 1;
      if (++field == userField)
        userEnd = base + from + userFieldSize;
    }
    for (quint32 w = missing; w; w &= w - 1) {
      const int k = std::countr_zero(w);
      const std::u16string &word = m_words[size_t(k)];
      const qsizetype length = qsizetype(word.size());
      for (quint32 c = block.equal(starts.lanes[k], starts.count[k]) & inFields; c; c &= c - 1) {
        const unsigned i = unsigned(std::countr_zero(c));
        const qsizetype pos = base + i;
        if (pos + length > end)
          break; // the later starts end later still
        if ((inUser >> i) & 1 && pos + length > userEnd)
          continue;
        // No unit of a word is the separator: a word found does not cross a field's end.
        qsizetype j = 1;
        while (j < length && fold[text[pos + j]] == word[size_t(j)])
          ++j;
        if (j == length) {
          missing &= ~(quint32(1) << k);
          break;
        }
      }
    }
    if (!missing)
      return true;
    if (field > valueField)
      return false;
    at = base + last;
  }
  return false;
}
