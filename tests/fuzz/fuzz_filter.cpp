// The filter box's text through the expression builder into the table's parser and
// evaluator. A built expression must always parse; the raw parser may only refuse a text
// with FilterSyntaxError. Every row must get the same answer whether its line is kept as
// single bytes or as UTF-16, and a constant expression must answer every row alike. A box
// text typed twice must let the same rows through as the text typed once, and so must its
// words tested two by two, which keeps them from being looked for all at once. Searching
// whole texts for a word the filter requires must find the rows that testing each row does.
//
// Input: a flags byte (1: the text goes to the parser as it is), the text up to a NUL,
// then the rows' lines, one per LF, in windows-1253.
#include "fuzzsupport.h"

#include "codepage.h"
#include "filterexpression.h"
#include "filterexpressiontext.h"
#include "textfold.h"
#include "virtualtable_fields.h"
#include "virtualtable_filter.h"

#include <array>
#include <numeric>
#include <optional>

namespace {

// The built expression with its clauses grouped in pairs: "(c1 and c2) and (c3 and c4)
// ...". Words hold no blank, so ") and (" stands only between two clauses.
QString inPairs(const QString &built) {
  const QStringList parts = built.split(QStringLiteral(") and ("));
  QStringList clauses;
  for (qsizetype i = 0; i < parts.size(); ++i)
    clauses << (i ? QStringLiteral("(") : QString()) + parts[i] +
                   (i + 1 < parts.size() ? QStringLiteral(")") : QString());
  QStringList pairs;
  for (qsizetype i = 0; i < clauses.size(); i += 2)
    pairs << u'(' + clauses.mid(i, 2).join(QStringLiteral(" and ")) + u')';
  return pairs.join(QStringLiteral(" and "));
}

const char16_t *greek() {
  static const char16_t *table = codePageTable("windows-1253");
  if (!table)
    fuzz::fail("no code page table");
  return table;
}

StoredText stored(std::shared_ptr<LogText> text, int slot) {
  StoredText s;
  s.sepByte = separatorByte(*text);
  s.byteSlot = text->wide() ? -1 : slot;
  s.size = text->size();
  s.text = std::move(text);
  return s;
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***) { return 0; }

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const bool raw = data[0] & 1;
  QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
  const QString boxText = QString::fromUtf8(fuzz::takeUntil(rest, '\0'));

  std::optional<FilterExpression> expression, twice, pairs;
  if (raw) {
    try {
      expression.emplace(FilterExpression::parse(boxText));
    } catch (const FilterSyntaxError &) {
      return 0;
    }
  } else {
    const QString built = filterExpressionFor(boxText);
    try {
      expression.emplace(FilterExpression::parse(built));
    } catch (const FilterSyntaxError &error) {
      fuzz::fail("a built expression does not parse",
                 built + QStringLiteral(" : ") + error.message());
    }
    // The same words again, and at most more empty ones, which hold for every row.
    twice.emplace(FilterExpression::parse(filterExpressionFor(boxText + u' ' + boxText)));
    pairs.emplace(FilterExpression::parse(inPairs(built)));
  }
  const std::array<const char16_t *, 1> tables{textfold::byteTable(greek())};
  expression->prepareByteTables(tables);
  if (twice) {
    twice->prepareByteTables(tables);
    pairs->prepareByteTables(tables);
  }

  auto narrow = std::make_shared<LogText>();
  narrow->bytes = rest;
  narrow->byteMap = greek();
  auto wide = std::make_shared<LogText>();
  for (const char c : rest)
    wide->units += QChar(greek()[uchar(c)]);
  const StoredText narrowText = stored(narrow, 0), wideText = stored(wide, -1);

  qsizetype start = 0;
  for (int line = 0; line < 64 && start <= rest.size(); ++line) {
    qsizetype end = rest.indexOf('\n', start);
    if (end < 0)
      end = rest.size();
    LineRef narrowLine = textRef(narrowText), wideLine = textRef(wideText);
    narrowLine.start = wideLine.start = start;
    narrowLine.length = wideLine.length = end - start;
    const bool a = expression->matches(narrowLine);
    const bool b = expression->matches(wideLine);
    if (a != b)
      fuzz::fail("bytes and UTF-16 rows filter differently", boxText);
    if (expression->isConstant() && a != expression->constantValue())
      fuzz::fail("a constant expression answered a row otherwise", boxText);
    if (twice && twice->matches(narrowLine) != a)
      fuzz::fail("the box text typed twice filters otherwise", boxText);
    if (pairs && pairs->matches(wideLine) != a)
      fuzz::fail("the words tested two by two filter otherwise", boxText);
    start = end + 1;
  }

  // The same lines as rows of the two texts: searching the texts for each required piece
  // must let through exactly the rows that testing every row does.
  std::vector<LogRow> rows;
  for (quint32 text = 0; text < 2; ++text)
    for (qsizetype from = 0; from < rest.size() && rows.size() < 128 * (text + 1);) {
      rows.push_back(LogRow{0, text, quint32(from)});
      const qsizetype end = rest.indexOf('\n', from);
      from = end < 0 ? rest.size() : end + 1;
    }
  std::vector<quint32> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  const std::array<StoredText, 2> texts{narrowText, wideText};
  const RowList everyRow = filterRowsOneByOne(order, rows, texts, *expression);
  for (const LikePattern *required : expression->requiredPatterns())
    if (filterRowsBySearch(order, rows, texts, *expression, *required) != everyRow)
      fuzz::fail("searching the texts filters otherwise than testing every row", boxText);
  return 0;
}
