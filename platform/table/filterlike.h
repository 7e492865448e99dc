#pragma once

#include <QStringView>
#include <QtGlobal>
#include <span>
#include <string>
#include <vector>

// The pattern of the filter's `like`, compiled once and matched against the WHOLE text,
// which is lower-cased unit by unit as it is compared. "%" stands for any run of units,
// the empty run included; a capital of the basic Greek block stands for the small letters
// it may be written as (textfold::greekCapitalReadings: Σ for σ and ς, a vowel for its
// forms with and without accents), which a lower-cased text would otherwise never hold;
// every other unit, "_" included, stands for itself.
//
// The text is read where it lies: 16-bit units, or the bytes of an 8-bit text through its
// 256-entry lower-casing table. Each "%"-separated piece is found by scanning for its
// first and last unit at once (all the units that lower to them), then checking the rest.
class LikePattern {
public:
  explicit LikePattern(QStringView pattern);

  bool matchesEverything() const { return m_everything; }

  // The 8-bit texts' lower-casing tables (textfold::byteTable) the pattern will meet;
  // slot i of matchBytes() is tables[i]. Not thread-safe: call before matching.
  void prepareByteTables(std::span<const char16_t *const> tables);

  bool matchUnits(const char16_t *text, qsizetype length) const;
  bool matchBytes(const uchar *text, qsizetype length, int slot) const;

  // A pattern that starts and ends with "%" and holds no "|" can be looked for in several
  // neighbouring fields of a line at once: text[from, to) holds fields split at "|" (the
  // unit, or the byte `sep` of an 8-bit text), and the pattern must match inside one of
  // the first `fields` of them. One scan then serves "a or b or c" over those fields.
  bool searchesFields() const { return m_searchesFields; }
  // The word of a pattern "%word%" that searches fields; null for any other pattern.
  const std::u16string *searchedWord() const {
    return m_searchesFields && !m_readings && m_middle.size() == 1 ? &m_middle.front().units
                                                                   : nullptr;
  }
  bool matchFieldsUnits(const char16_t *text, qsizetype from, qsizetype to, int fields) const;
  bool matchFieldsBytes(const uchar *text, qsizetype from, qsizetype to, uchar sep, int fields,
                        int slot) const;

  // Every text the pattern matches holds its longest piece between two "%" somewhere: a
  // search of a whole file for that piece finds every line that may match. False when the
  // pattern has no such piece (it is anchored at both ends, or only "%").
  bool hasRequiredPiece() const { return !m_middle.empty(); }
  // The first start in [from, to) of the text from which the required piece stands in it
  // (lower-cased as in matching), or -1.
  qsizetype findRequiredUnits(const char16_t *text, qsizetype from, qsizetype to) const;
  qsizetype findRequiredBytes(const uchar *text, qsizetype from, qsizetype to, int slot) const;

  // The values one end of a piece may show in the raw text; more than `capacity`: no
  // fast scan.
  struct EndSet {
    static constexpr int capacity = 8;
    int count = 0;
    char16_t values[capacity] = {};
  };

private:
  struct Piece {
    std::u16string units;
    EndSet first16, last16;            // for 16-bit texts
    std::vector<EndSet> first8, last8; // per prepared 8-bit table
  };
  template <class Unit> bool match(const Unit *text, qsizetype length, int slot) const;
  template <class Unit>
  bool matchFields(const Unit *text, qsizetype from, qsizetype to, Unit sep, int fields,
                   int slot) const;
  template <class Unit>
  qsizetype find(const Unit *text, qsizetype from, qsizetype to, const Piece &piece,
                 int slot) const;

  bool m_everything = false; // only "%": any text, the empty one too
  bool m_literal = false;    // no "%": the whole text equals m_prefix
  bool m_searchesFields = false;
  bool m_readings = false;     // a Greek capital of several readings
  Piece m_prefix, m_suffix;    // anchored at the text's start and end (either may be empty)
  std::vector<Piece> m_middle; // found in order, each left-most after the one before
  size_t m_required = 0;       // the longest of m_middle
  bool m_impossible16 = false; // a unit no 16-bit text lowers to
  std::vector<const char16_t *> m_tables;
  std::vector<char> m_impossible8; // per prepared table: a unit none of its bytes lowers to
};
