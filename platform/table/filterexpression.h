#pragma once

#include "errors.h"
#include "filterlike.h"
#include "filterwordset.h"
#include "filterwordsinfields.h"
#include "virtualtable_fields.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <span>
#include <vector>

// An expression the table's filter cannot read. The message names the position (counted
// in code units from 1) and what was expected there.
class FilterSyntaxError : public PlatformError {
public:
  using PlatformError::PlatformError;
};

// The text fields a filter can test, as fields 2, 3 and 4 of a row's line.
enum class FilterField { user = 1, key = 2, value = 3 };

// The table's filter language, parsed once into a small tree:
//   expression := term { "or" term }
//   term       := factor { "and" factor }
//   factor     := "(" expression ")" | "lower(" field ")" "like(" constant ")" | "1=1"
//   field      := "key" | "value" | "user"
// Constants are in apostrophes, a doubled apostrophe standing for one; keywords are in
// small letters; blanks may stand between any two tokens.
class FilterExpression {
public:
  static FilterExpression parse(QStringView text); // throws FilterSyntaxError

  FilterExpression(FilterExpression &&) noexcept;
  FilterExpression &operator=(FilterExpression &&) noexcept;
  ~FilterExpression();

  // Whether the result is known without looking at any row (e.g. "(1=1)", like('%%')).
  bool isConstant() const;
  bool constantValue() const;

  // The 8-bit texts' lower-casing tables the rows will be read through (slot i =
  // tables[i]). Call before matches() whenever the set of tables grows.
  void prepareByteTables(std::span<const char16_t *const> tables);

  // Whether the row's line passes; thread-safe once prepared.
  bool matches(const LineRef &line) const;

  // How many distinct words the expression looks for through word sets: all the words of a
  // set at once, in one pass over the fields, in place of one pass per word.
  qsizetype wordsInWordSets() const {
    qsizetype words = 0;
    for (const auto &set : m_wordSets)
      words += set->size();
    return words;
  }

  // Patterns that every passing row's line must match somewhere: each row that passes holds
  // the required piece of each of them (LikePattern::hasRequiredPiece), so a search of whole
  // texts for one of those pieces finds every row worth testing. Empty when the filter has
  // no such pattern (an "or" at the top, say).
  std::span<const LikePattern *const> requiredPatterns() const { return m_required; }

  struct Node;

private:
  FilterExpression();
  std::unique_ptr<Node> m_root;
  std::vector<std::unique_ptr<LikePattern>> m_patterns; // one per distinct constant
  std::vector<std::unique_ptr<FilterWordSet>> m_wordSets;
  std::vector<const LikePattern *> m_required;
  std::unique_ptr<WordsInFields> m_words; // the same test in one pass, when the tree allows
};
