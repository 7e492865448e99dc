#include "filterexpression.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

struct FilterExpression::Node {
  // FieldsLike: one pattern looked for in neighbouring fields at once, from `field` on
  // (see LikePattern::searchesFields); it stands for "or" over Like nodes.
  // AllWords: "and" over FieldsLike nodes of "%word%" patterns on the same fields, which
  // all must be found: one scan of those fields finds every word.
  enum class Kind { Constant, And, Or, Like, FieldsLike, AllWords };
  Kind kind = Kind::Constant;
  bool value = true;                    // Constant
  FilterField field = FilterField::key; // Like, FieldsLike
  int fieldCount = 1;                   // FieldsLike
  const LikePattern *pattern = nullptr; // Like, FieldsLike
  const FilterWordSet *words = nullptr; // AllWords
  std::vector<Node> children;           // And, Or
  size_t hash = 0;                      // of all the above: equal nodes hash alike

  static Node constant(bool v) {
    Node n;
    n.value = v;
    n.hash = v;
    return n;
  }
};

namespace {

using Node = FilterExpression::Node;

bool isWordUnit(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

size_t mixHash(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15u + (seed << 6) + (seed >> 2));
}

// Sets the node's hash from its contents; its children's hashes must be set.
void setHash(Node &n) {
  size_t h = mixHash(size_t(n.kind), std::hash<const LikePattern *>()(n.pattern));
  h = mixHash(h, std::hash<const FilterWordSet *>()(n.words));
  h = mixHash(h, size_t(n.field) * 8 + size_t(n.fieldCount));
  for (const Node &c : n.children)
    h = mixHash(h, c.hash);
  n.hash = h;
}

// The same test: patterns are compiled once per text, so equal patterns are one pointer.
bool sameTest(const Node &a, const Node &b) {
  if (a.hash != b.hash || a.kind != b.kind || a.value != b.value || a.field != b.field ||
      a.fieldCount != b.fieldCount || a.pattern != b.pattern || a.words != b.words ||
      a.children.size() != b.children.size())
    return false;
  for (size_t k = 0; k < a.children.size(); ++k)
    if (!sameTest(a.children[k], b.children[k]))
      return false;
  return true;
}

// Drops every operand that repeats an earlier one: "x and x" is "x", and so is "x or x".
// A box of many copies of one word then costs what the word costs once.
void dropRepeats(std::vector<Node> &operands) {
  std::unordered_multimap<size_t, size_t> seen; // hash -> index in `kept`
  std::vector<Node> kept;
  for (Node &n : operands) {
    const auto [first, last] = seen.equal_range(n.hash);
    if (std::any_of(first, last, [&](const auto &e) { return sameTest(kept[e.second], n); }))
      continue;
    seen.emplace(n.hash, kept.size());
    kept.push_back(std::move(n));
  }
  operands = std::move(kept);
}

// "lower(f1) like(p) or lower(f2) like(p) or ..." over neighbouring fields, when the
// pattern allows one scan over all of them.
std::optional<Node> asFieldsLike(const std::vector<Node> &operands) {
  const LikePattern *pattern = operands.front().pattern;
  int seen[4] = {};
  for (const Node &n : operands) {
    if (n.kind != Node::Kind::Like || n.pattern != pattern || seen[int(n.field)]++)
      return std::nullopt;
  }
  if (!pattern->searchesFields())
    return std::nullopt;
  int first = 1;
  while (!seen[first])
    ++first;
  const int count = int(operands.size());
  for (int f = first; f < first + count; ++f)
    if (f > 3 || !seen[f])
      return std::nullopt;
  Node n;
  n.kind = Node::Kind::FieldsLike;
  n.field = FilterField(first);
  n.fieldCount = count;
  n.pattern = pattern;
  setHash(n);
  return n;
}

// Below this many words, looking for each in turn costs less than building an automaton.
constexpr size_t minAllWords = 16;
// The words looked for one by one before the automaton reads the fields: a row that lacks
// one of them is turned down at the cost of a few fast scans.
constexpr size_t leadingWords = 4;

// "and" over many FieldsLike nodes of single words on the same fields becomes their first
// few words, then one AllWords node for all of them; fewer words are left as they are.
void gatherWords(std::vector<Node> &operands,
                 std::vector<std::unique_ptr<FilterWordSet>> &wordSets) {
  auto isWord = [](const Node &n) {
    return n.kind == Node::Kind::FieldsLike && n.pattern->searchedWord();
  };
  const auto first = std::find_if(operands.begin(), operands.end(), isWord);
  if (first == operands.end())
    return;
  const FilterField field = first->field;
  const int fieldCount = first->fieldCount;
  auto inGroup = [&](const Node &n) {
    return isWord(n) && n.field == field && n.fieldCount == fieldCount;
  };
  std::vector<std::u16string> words;
  for (const Node &n : operands)
    if (inGroup(n))
      words.push_back(*n.pattern->searchedWord());
  if (words.size() < minAllWords || !FilterWordSet::fits(words))
    return;
  wordSets.push_back(std::make_unique<FilterWordSet>(words));
  Node all;
  all.kind = Node::Kind::AllWords;
  all.field = field;
  all.fieldCount = fieldCount;
  all.words = wordSets.back().get();
  setHash(all);
  // The order of the operands changes no result: the leading words first, then the rest.
  std::vector<char> grouped;
  for (const Node &n : operands)
    grouped.push_back(inGroup(n));
  std::vector<Node> kept;
  size_t leading = 0;
  for (size_t k = 0; k < operands.size(); ++k)
    if (grouped[k] && leading++ < leadingWords)
      kept.push_back(std::move(operands[k]));
  for (size_t k = 0; k < operands.size(); ++k)
    if (!grouped[k])
      kept.push_back(std::move(operands[k]));
  kept.push_back(std::move(all));
  operands = std::move(kept);
}

// "and" / "or" over operands known so far: constants that decide nothing are dropped, and
// one that decides the result replaces the whole, so "(1=1)" and like('%%') cost nothing.
Node combine(Node::Kind kind, std::vector<Node> operands,
             std::vector<std::unique_ptr<FilterWordSet>> &wordSets) {
  const bool neutral = kind == Node::Kind::And; // true for "and", false for "or"
  std::vector<Node> kept;
  for (Node &n : operands) {
    if (n.kind == Node::Kind::Constant) {
      if (n.value != neutral)
        return Node::constant(!neutral);
      continue;
    }
    kept.push_back(std::move(n));
  }
  if (kept.empty())
    return Node::constant(neutral);
  dropRepeats(kept);
  if (kept.size() == 1)
    return std::move(kept.front());
  if (kind == Node::Kind::Or)
    if (auto fields = asFieldsLike(kept))
      return std::move(*fields);
  if (kind == Node::Kind::And)
    gatherWords(kept, wordSets);
  Node n;
  n.kind = kind;
  n.children = std::move(kept);
  setHash(n);
  return n;
}

class Parser {
public:
  Parser(QStringView text, std::vector<std::unique_ptr<LikePattern>> &patterns,
         std::vector<std::unique_ptr<FilterWordSet>> &wordSets)
      : m_text(text), m_patterns(patterns), m_wordSets(wordSets) {}

  Node parseAll() {
    Node root = expression();
    skipBlanks();
    if (m_pos < m_text.size())
      expected(QStringLiteral("\"and\", \"or\" or the end of the expression"));
    return root;
  }

private:
  Node expression() {
    std::vector<Node> operands;
    operands.push_back(term());
    while (takeWord(u"or"))
      operands.push_back(term());
    return combine(Node::Kind::Or, std::move(operands), m_wordSets);
  }

  Node term() {
    std::vector<Node> operands;
    operands.push_back(factor());
    while (takeWord(u"and"))
      operands.push_back(factor());
    return combine(Node::Kind::And, std::move(operands), m_wordSets);
  }

  Node factor() {
    skipBlanks();
    if (takeChar(u'(')) {
      // The parser and the evaluation recurse once per level: bound it well inside the stack.
      if (++m_depth > maxDepth)
        fail(QStringLiteral("parentheses are nested more than %1 deep").arg(maxDepth), m_pos - 1);
      Node inner = expression();
      expectChar(u')');
      --m_depth;
      return inner;
    }
    if (takeWord(u"lower")) {
      expectChar(u'(');
      const FilterField field = fieldName();
      expectChar(u')');
      if (!takeWord(u"like"))
        expected(QStringLiteral("\"like\""));
      expectChar(u'(');
      const QString pattern = constant();
      expectChar(u')');
      const LikePattern *compiled = patternFor(pattern);
      if (compiled->matchesEverything())
        return Node::constant(true); // a missing field is the empty text, which matches too
      Node n;
      n.kind = Node::Kind::Like;
      n.field = field;
      n.pattern = compiled;
      setHash(n);
      return n;
    }
    if (takeWord(u"1")) {
      expectChar(u'=');
      if (!takeWord(u"1"))
        expected(QStringLiteral("\"1\""));
      return Node::constant(true);
    }
    expected(QStringLiteral("\"(\", \"lower(\" or \"1=1\""));
  }

  FilterField fieldName() {
    skipBlanks();
    const QStringView word = wordAtPos();
    FilterField field;
    if (word == u"key")
      field = FilterField::key;
    else if (word == u"value")
      field = FilterField::value;
    else if (word == u"user")
      field = FilterField::user;
    else if (word.isEmpty())
      expected(QStringLiteral("a field name: key, value or user"));
    else
      fail(QStringLiteral("unknown field \"%1\"; expected key, value or user").arg(word), m_pos);
    m_pos += word.size();
    return field;
  }

  QString constant() {
    skipBlanks();
    const qsizetype start = m_pos;
    if (!takeChar(u'\''))
      expected(QStringLiteral("a text constant in apostrophes"));
    QString out;
    for (;;) {
      if (m_pos >= m_text.size())
        fail(QStringLiteral("the text constant that starts here has no closing apostrophe"), start);
      const QChar c = m_text[m_pos++];
      if (c != u'\'') {
        out += c;
      } else if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
        out += c; // a doubled apostrophe stands for one
        ++m_pos;
      } else {
        return out;
      }
    }
  }

  // One compiled pattern per meaning: a run of "%" matches what one "%" does, so "a%%b"
  // and "a%b" share theirs, and a test repeated in any spelling is found to be the same.
  const LikePattern *patternFor(const QString &pattern) {
    QString key;
    key.reserve(pattern.size());
    for (QChar c : pattern)
      if (c != u'%' || !key.endsWith(u'%'))
        key += c;
    auto &slot = m_byText[key];
    if (!slot) {
      m_patterns.push_back(std::make_unique<LikePattern>(key));
      slot = m_patterns.back().get();
    }
    return slot;
  }

  void skipBlanks() {
    while (m_pos < m_text.size() && m_text[m_pos].isSpace())
      ++m_pos;
  }

  qsizetype wordEnd() const {
    qsizetype end = m_pos;
    while (end < m_text.size() && isWordUnit(m_text[end]))
      ++end;
    return end;
  }

  QStringView wordAtPos() const { return m_text.mid(m_pos, wordEnd() - m_pos); }

  bool takeWord(QStringView word) {
    skipBlanks();
    if (wordAtPos() != word)
      return false;
    m_pos += word.size();
    return true;
  }

  bool takeChar(char16_t c) {
    skipBlanks();
    if (m_pos >= m_text.size() || m_text[m_pos] != c)
      return false;
    ++m_pos;
    return true;
  }

  void expectChar(char16_t c) {
    if (!takeChar(c))
      expected(QStringLiteral("\"%1\"").arg(QChar(c)));
  }

  // "expected ..., found ..." at the current position.
  [[noreturn]] void expected(const QString &what) {
    QString found = QStringLiteral("the end of the expression");
    if (m_pos < m_text.size()) {
      const qsizetype length = isWordUnit(m_text[m_pos]) ? wordEnd() - m_pos : 1;
      found = QStringLiteral("\"%1\"").arg(m_text.mid(m_pos, length));
    }
    fail(QStringLiteral("expected %1, found %2").arg(what, found), m_pos);
  }

  [[noreturn]] void fail(const QString &what, qsizetype at) {
    throw FilterSyntaxError(
        QStringLiteral("Invalid filter expression at position %1: %2").arg(at + 1).arg(what));
  }

  static constexpr int maxDepth = 200;

  QStringView m_text;
  qsizetype m_pos = 0;
  int m_depth = 0;
  std::vector<std::unique_ptr<LikePattern>> &m_patterns;
  std::vector<std::unique_ptr<FilterWordSet>> &m_wordSets;
  std::map<QString, const LikePattern *> m_byText;
};

// One row as the filter reads it: its line is split only as far as the fields asked for.
class Row {
public:
  explicit Row(const LineRef &line) : m_line(line), m_fields(line) {}

  bool like(const LikePattern &pattern, FilterField field) {
    qsizetype start, length;
    m_fields.field(int(field), start, length);
    if (field == FilterField::user)
      length = std::min(length, userFieldSize); // the table holds no more of it
    return m_line.wide ? pattern.matchUnits(m_line.units + start, length)
                       : pattern.matchBytes(m_line.bytes + start, length, m_line.byteSlot);
  }

  bool fieldsLike(const LikePattern &pattern, FilterField first, int count) {
    // A user longer than the table holds is searched cut apart; a line no longer than that
    // cannot hold one, and most lines are that short.
    if (first == FilterField::user && m_line.length > userFieldSize && userLongerThanStored())
      return like(pattern, first) ||
             (count > 1 && fieldsLike(pattern, FilterField(int(first) + 1), count - 1));
    if (!m_line.wide && m_line.sepByte < 0) { // no single separator byte: field by field
      for (int f = int(first); f < int(first) + count; ++f)
        if (like(pattern, FilterField(f)))
          return true;
      return false;
    }
    qsizetype from;
    if (!m_fields.fieldStart(int(first), from))
      return false; // the line has no such field: an empty text, which a piece never matches
    const qsizetype to = m_line.start + m_line.length;
    return m_line.wide ? pattern.matchFieldsUnits(m_line.units, from, to, count)
                       : pattern.matchFieldsBytes(m_line.bytes, from, to, uchar(m_line.sepByte),
                                                  count, m_line.byteSlot);
  }

  bool allWords(const FilterWordSet &words, FilterField first, int count) {
    // The bits of the words found so far, kept per thread and reused row after row.
    thread_local std::vector<quint64> found;
    found.assign(size_t((words.size() + 63) / 64), 0);
    qsizetype missing = words.size();
    for (int f = int(first); f < int(first) + count && missing > 0; ++f) {
      qsizetype start, length;
      if (!m_fields.field(f, start, length))
        break;
      if (FilterField(f) == FilterField::user)
        length = std::min(length, userFieldSize);
      missing -= m_line.wide
                     ? words.scanUnits(m_line.units + start, length, found)
                     : words.scanBytes(m_line.bytes + start, length, m_line.byteSlot, found);
    }
    return missing == 0;
  }

private:
  bool userLongerThanStored() {
    qsizetype start, length;
    m_fields.field(int(FilterField::user), start, length);
    return length > userFieldSize;
  }

  const LineRef &m_line;
  LineSplitter m_fields;
};

bool evaluate(const Node &n, Row &row) {
  switch (n.kind) {
  case Node::Kind::Constant:
    return n.value;
  case Node::Kind::And:
    for (const Node &c : n.children)
      if (!evaluate(c, row))
        return false;
    return true;
  case Node::Kind::Or:
    for (const Node &c : n.children)
      if (evaluate(c, row))
        return true;
    return false;
  case Node::Kind::Like:
    return row.like(*n.pattern, n.field);
  case Node::Kind::FieldsLike:
    return row.fieldsLike(*n.pattern, n.field, n.fieldCount);
  case Node::Kind::AllWords:
    return row.allWords(*n.words, n.field, n.fieldCount);
  }
  return false;
}

// The words of a tree that is an "and" of plain words each looked for in the user, key or
// value field (or one such word alone), as the filter box writes them; empty otherwise.
std::vector<std::u16string> wordsInFields(const Node &root) {
  const auto isWord = [](const Node &n) {
    return n.kind == Node::Kind::FieldsLike && n.field == FilterField::user && n.fieldCount == 3 &&
           n.pattern->searchedWord();
  };
  std::span<const Node> words(&root, 1);
  if (root.kind == Node::Kind::And)
    words = root.children;
  std::vector<std::u16string> out;
  for (const Node &n : words) {
    if (!isWord(n))
      return {};
    out.push_back(*n.pattern->searchedWord());
  }
  return out;
}

} // namespace

FilterExpression::FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;
FilterExpression::~FilterExpression() = default;

FilterExpression FilterExpression::parse(QStringView text) {
  FilterExpression e;
  e.m_root = std::make_unique<Node>(Parser(text, e.m_patterns, e.m_wordSets).parseAll());
  // A test of the top "and", or the top node itself, that holds only where its pattern does.
  auto required = [&](const Node &n) {
    if ((n.kind == Node::Kind::Like || n.kind == Node::Kind::FieldsLike) &&
        n.pattern->hasRequiredPiece())
      e.m_required.push_back(n.pattern);
  };
  if (e.m_root->kind == Node::Kind::And)
    std::for_each(e.m_root->children.begin(), e.m_root->children.end(), required);
  else
    required(*e.m_root);
  std::vector<std::u16string> words = wordsInFields(*e.m_root);
  if (!words.empty() && words.size() <= WordsInFields::maxWords)
    e.m_words = std::make_unique<WordsInFields>(std::move(words));
  return e;
}

bool FilterExpression::isConstant() const { return m_root->kind == Node::Kind::Constant; }

bool FilterExpression::constantValue() const { return m_root->value; }

void FilterExpression::prepareByteTables(std::span<const char16_t *const> tables) {
  for (auto &p : m_patterns)
    p->prepareByteTables(tables);
  for (auto &w : m_wordSets)
    w->prepareByteTables(tables);
  if (m_words)
    m_words->prepareByteTables(tables);
}

bool FilterExpression::matches(const LineRef &line) const {
  if (m_words && m_words->handles(line))
    return m_words->matches(line);
  Row row(line);
  return evaluate(*m_root, row);
}
