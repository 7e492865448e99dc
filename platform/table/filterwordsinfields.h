#pragma once

#include "virtualtable_fields.h"

#include <QtGlobal>
#include <span>
#include <string>
#include <vector>

// The filter box's usual expression, an "and" of plain words each looked for as "%word%" in
// the user (its first userFieldSize units), key or value field, answered in one pass over
// a line: blocks of 32 units are compared once against the separator and against every unit
// that lowers to each word's first unit; a word is found where such a unit stands inside
// one of the three fields and the rest of the word follows it. Reading stops when every
// word is found or at the value field's end.
class WordsInFields {
public:
  // Longer "and"s are evaluated the general way, which gathers many words into one search.
  static constexpr int maxWords = 8;
  static constexpr int maxStarts = 4; // units of a text that may lower to a first unit

  // Non-empty words, each lower-cased as LikePattern holds its pieces, no "|" in any.
  explicit WordsInFields(std::vector<std::u16string> words);

  // As LikePattern::prepareByteTables.
  void prepareByteTables(std::span<const char16_t *const> tables);

  // Whether matches() can answer for the line: a 16-bit text, or an 8-bit text with a
  // single separator byte, whose units that may start a word are few enough.
  bool handles(const LineRef &line) const {
    return line.wide ? m_wide.usable : line.sepByte >= 0 && m_bytes[size_t(line.byteSlot)].usable;
  }
  bool matches(const LineRef &line) const;

  // The units of a text that lower to each word's first unit, each also repeated over a
  // block of 16 bytes, as the block compares read it.
  struct Starts {
    bool usable = true; // every word has at most maxStarts of them
    int count[maxWords] = {};
    alignas(16) quint8 lanes[maxWords][maxStarts][16] = {};
  };

private:
  template <class Unit>
  bool test(const Unit *text, qsizetype start, qsizetype end, Unit sep, const char16_t *fold,
            const Starts &starts) const;

  std::vector<std::u16string> m_words;
  Starts m_wide;
  std::vector<const char16_t *> m_tables; // the prepared 8-bit texts' lower-casing tables
  std::vector<Starts> m_bytes;            // per prepared 8-bit table
};
