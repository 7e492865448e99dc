#pragma once

#include <QtGlobal>
#include <span>
#include <string>
#include <vector>

// Many words looked for at once, each anywhere in a text as the pattern "%word%" looks for
// it: one automaton of all the words (Aho-Corasick) reads each unit of the text once, so a
// text costs its length, not its length times the number of words. Units are lower-cased
// as they are read, as LikePattern reads them.
class FilterWordSet {
public:
  // Non-empty words; one given twice is one word.
  explicit FilterWordSet(const std::vector<std::u16string> &words);

  // Whether the automaton for these words stays small enough to build; when not, the
  // words must be looked for one by one.
  static bool fits(const std::vector<std::u16string> &words);

  qsizetype size() const { return m_wordCount; } // distinct words

  // As LikePattern::prepareByteTables.
  void prepareByteTables(std::span<const char16_t *const> tables);

  // Marks in `found` (one bit per word) the words the text holds; returns how many of
  // them were not marked before.
  qsizetype scanUnits(const char16_t *text, qsizetype length, std::vector<quint64> &found) const;
  qsizetype scanBytes(const uchar *text, qsizetype length, int slot,
                      std::vector<quint64> &found) const;

private:
  template <class Unit>
  qsizetype scan(const Unit *text, qsizetype length, const quint16 *classOf,
                 std::vector<quint64> &found) const;

  qsizetype m_wordCount = 0;
  int m_classes = 1;                // units of the words, plus class 0 for every other unit
  std::vector<char16_t> m_alphabet; // the unit of class c + 1
  std::vector<qint32> m_next;       // state * m_classes + class -> state
  std::vector<qint32> m_word;       // state -> the word that ends there, or -1
  std::vector<qint32> m_wordLink;   // state -> the longest suffix state that ends a word, or 0
  std::vector<quint16> m_unitClass; // 16-bit unit -> class, through the lower-casing
  std::vector<std::vector<quint16>> m_byteClass; // per prepared 8-bit table: byte -> class
};
