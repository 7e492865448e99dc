#include "testsupport.h"

#include "textfold.h"
#include "virtualtable_filter.h"
#include "virtualtable_fixture.h"
#include "virtualtable_order.h"

#include <algorithm>

namespace {

// The lines as the table stores them: one 8-bit text (when the code page holds them) and
// one 16-bit text, rows dated so that the date order runs against the append order.
struct Rows {
  std::vector<StoredText> texts;
  std::vector<LogRow> rows;
  std::vector<quint32> order;
};

Rows rowsOf(const QStringList &lines, bool lastLineBreak) {
  Rows out;
  QString all;
  std::vector<quint32> starts;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    starts.push_back(quint32(all.size()));
    all += lines[i];
    if (lastLineBreak || i + 1 < lines.size())
      all += QStringLiteral("\r\n");
  }
  for (Width width : {Width::bytes, Width::units}) {
    if (width == Width::bytes && !fitsBytes(all))
      continue;
    auto text = std::make_shared<LogText>();
    if (width == Width::units) {
      text->units = all;
    } else {
      text->byteMap = greekByteMap();
      for (QChar c : all)
        text->bytes +=
            char(std::find(greekByteMap(), greekByteMap() + 256, c.unicode()) - greekByteMap());
    }
    StoredText stored;
    stored.sepByte = separatorByte(*text);
    stored.byteSlot = width == Width::bytes ? 0 : -1;
    stored.size = text->size();
    stored.text = std::move(text);
    out.texts.push_back(std::move(stored));
    for (quint32 start : starts)
      out.rows.push_back(
          LogRow{qint64(1000 - out.rows.size()), quint32(out.texts.size() - 1), start});
  }
  out.order = dateOrder(out.rows);
  return out;
}

// The filter box's expression for words: each in key, value or user.
QString wordsFilter(const QStringList &words) {
  QString out;
  for (const QString &w : words)
    out += QStringLiteral("(lower(key) like('%1') or lower(value) like('%1') or lower(user) "
                          "like('%1')) and ")
               .arg(QString(w).replace(u'\'', QStringLiteral("''")));
  return out + QStringLiteral("(1=1)");
}

// The lines (by number) of the rows given, in append order, for the rows of one text.
QList<int> linesOf(RowList found, const Rows &table, quint32 text, int lines) {
  std::sort(found.begin(), found.end());
  QList<int> out;
  for (quint32 row : found)
    if (table.rows[row].text == text)
      out << int(row) % lines;
  return out;
}

// `texts` 8-bit texts of `perText` rows each, dated with many ties and against the append
// order; row r (counted over all texts) holds "login" in its key when r % every == 0.
Rows manyRows(int texts, int perText, int every) {
  Rows out;
  for (int t = 0; t < texts; ++t) {
    auto text = std::make_shared<LogText>();
    text->byteMap = greekByteMap();
    for (int i = 0; i < perText; ++i) {
      const qsizetype r = qsizetype(out.rows.size());
      out.rows.push_back(LogRow{(r * 37) % 101, quint32(t), quint32(text->bytes.size())});
      text->bytes += r % every == 0 ? "t|u|login|v\r\n" : "t|u|k|v\r\n";
    }
    StoredText stored;
    stored.sepByte = separatorByte(*text);
    stored.byteSlot = 0;
    stored.size = text->size();
    stored.text = std::move(text);
    out.texts.push_back(std::move(stored));
  }
  out.order = dateOrder(out.rows);
  return out;
}

} // namespace

// Searching whole texts for a word and testing only the rows it stands in must let through
// exactly the rows that testing every row does.
class TestFilterRows : public QObject {
  Q_OBJECT
private slots:
  void searchFindsWhatTestingEveryRowFinds_data();
  void searchFindsWhatTestingEveryRowFinds();
  void manyRowsComeOutInDateOrder_data();
  void manyRowsComeOutInDateOrder();
  void wordsInOnePassAsFieldByField_data();
  void wordsInOnePassAsFieldByField();
};

void TestFilterRows::searchFindsWhatTestingEveryRowFinds_data() {
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("lastLineBreak");
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QList<int>>("passing"); // line numbers
  const QString x95(95, u'x'), x96(96, u'x');
  auto row = [](const char *name, const QStringList &lines, const QString &filter,
                const QList<int> &passing, bool lastLineBreak = true) {
    QTest::newRow(name) << lines << lastLineBreak << filter << passing;
  };
  row("in the time field only", {"login|u|k|v|1", "t|u|k|v|1"}, wordsFilter({"%login%"}), {});
  row("in the line field only", {"t|u|k|v|login"}, wordsFilter({"%login%"}), {});
  row("in the time field and the key", {"login|u|login|v|1"}, wordsFilter({"%login%"}), {0});
  row("in a line field, then in the next row's key", {"t|u|k|v|login", "t|u|login|v|2"},
      wordsFilter({"%login%"}), {1});
  row("in the user, ending at its 100th unit", {"t|" + x95 + "login|k|v"}, wordsFilter({"%login%"}),
      {0});
  row("in the user, past its 100th unit", {"t|" + x96 + "login|k|v"}, wordsFilter({"%login%"}), {});
  row("past the user's 100th unit, and in the value", {"t|" + x96 + "login|k|login"},
      wordsFilter({"%login%"}), {0});
  row("across a row boundary", {"t|u|k|ab", "cd|u|k|v"}, "lower(value) like('%b\r\ncd%')", {});
  row("a field ends, the next line starts", {"t|u|k|lo", "gin|u|k|v"}, wordsFilter({"%login%"}),
      {});
  row("at the text's first and last unit", {"log|u|k|v", "t|u|k|v|1", "t|u|k|log"}, // no break
      wordsFilter({"%log%"}), {2}, false);
  row("missing fields", {"t|login", "t", "", "t|u|login"}, wordsFilter({"%login%"}), {0, 3});
  row("pieces in one field, not two", {"t|a|b|cd", "t|u|a-b|cd"}, wordsFilter({"%a%b%"}), {1});
  row("the second word decides", {"t|u|login|ok", "t|u|login|failed", "t|failed|k|v"},
      wordsFilter({"%login%", "%failed%"}), {1});
  row("Greek capitals", {"t|Σοφία|k|v", "t|u|σοφια|v", "t|u|σοφ|ια"}, wordsFilter({"%ΣΟΦΙΑ%"}),
      {0, 1});
  row("a piece longer than any line", {"t|u|k|v", "t|u|k|w"}, wordsFilter({"%loginloginlogin%"}),
      {});
  QStringList many;
  for (int w = 0; w < 20; ++w)
    many << QStringLiteral("%w%1.%").arg(w);
  QStringList manyJoined;
  for (const QString &w : many)
    manyJoined << w.mid(1, w.size() - 2);
  row("many words at once", {"t|u|" + manyJoined.join(u' ') + "|v", "t|u|w1. w2.|v"},
      wordsFilter(many), {0});
  row("a key of one piece or another", {"t|u|alpha|v", "t|u|beta|v", "t|u|k|alpha"},
      "lower(key) like('%alpha%') or lower(key) like('%beta%')", {0, 1});
}

void TestFilterRows::searchFindsWhatTestingEveryRowFinds() {
  QFETCH(QStringList, lines);
  QFETCH(bool, lastLineBreak);
  QFETCH(QString, filter);
  QFETCH(QList<int>, passing);
  const Rows table = rowsOf(lines, lastLineBreak);
  FilterExpression expression = FilterExpression::parse(filter);
  const std::array<const char16_t *, 1> byteTables{textfold::byteTable(greekByteMap())};
  expression.prepareByteTables(byteTables);

  const RowList everyRow = filterRowsOneByOne(table.order, table.rows, table.texts, expression);
  for (quint32 text = 0; text < table.texts.size(); ++text)
    QCOMPARE(linesOf(everyRow, table, text, int(lines.size())), passing);
  QCOMPARE(filterRows(table.order, table.rows, table.texts, expression), everyRow);
  if (filter.contains(QStringLiteral(" or lower(key)")))
    QVERIFY(expression.requiredPatterns().empty()); // an "or" of two words requires neither
  else
    QVERIFY(!expression.requiredPatterns().empty());
  for (const LikePattern *required : expression.requiredPatterns())
    QCOMPARE(filterRowsBySearch(table.order, table.rows, table.texts, expression, *required),
             everyRow);
}

// Enough rows for the work to be cut into many stretches and chunks, with texts of a row
// count that makes stretches share words of the passing rows' bitmap: whether every row,
// most or few rows pass, they come out as the date order holds them.
void TestFilterRows::manyRowsComeOutInDateOrder_data() {
  QTest::addColumn<int>("every");
  QTest::newRow("every row") << 1;
  QTest::newRow("every third row") << 3;
  QTest::newRow("few rows") << 4099;
}

void TestFilterRows::manyRowsComeOutInDateOrder() {
  QFETCH(int, every);
  const Rows table = manyRows(3, 100003, every);
  FilterExpression expression = FilterExpression::parse(wordsFilter({"%login%"}));
  const std::array<const char16_t *, 1> byteTables{textfold::byteTable(greekByteMap())};
  expression.prepareByteTables(byteTables);

  RowList expected;
  for (quint32 row : table.order)
    if (row % quint32(every) == 0)
      expected.push_back(row);
  QCOMPARE(filterRows(table.order, table.rows, table.texts, expression), expected);
  QCOMPARE(filterRowsOneByOne(table.order, table.rows, table.texts, expression), expected);
  QCOMPARE(filterRowsBySearch(table.order, table.rows, table.texts, expression,
                              *expression.requiredPatterns().front()),
           expected);
}

// The box's words are looked for in one pass over each line; looking for each word in the
// user, key and value fields one at a time must give the same rows. A word is put at every
// place of every field of lines longer than a block of the pass, with a user field longer
// than the part the filter searches, in an 8-bit and a 16-bit text.
void TestFilterRows::wordsInOnePassAsFieldByField_data() {
  QTest::addColumn<QStringList>("words");
  QTest::addColumn<QString>("written"); // the word as the lines hold it
  QTest::newRow("a word in capitals") << QStringList{"login"} << "LoGIN";
  QTest::newRow("one unit") << QStringList{"g"} << "G";
  QTest::newRow("Greek") << QStringList{"σοφία"} << "ΣΟΦΊΑ";
  QTest::newRow("a word split by a separator") << QStringList{"login"} << "lo|gin";
  QTest::newRow("two words, one everywhere") << QStringList{"-", "login"} << "login";
  QTest::newRow("two words, one nowhere") << QStringList{"login", "nowhere"} << "login";
}

void TestFilterRows::wordsInOnePassAsFieldByField() {
  QFETCH(QStringList, words);
  QFETCH(QString, written);
  const QStringList fields{"12:00:00.000", QString(130, u'-'), QString(40, u'-'), QString(70, u'-'),
                           "1"};
  QStringList lines{"t|" + written + "|k", "t|u|k|v|" + written, "t|u|k|" + written};
  for (int f = 0; f < fields.size(); ++f)
    for (int at = 0; at <= fields[f].size(); ++at) {
      QStringList line = fields;
      line[f].insert(at, written);
      lines << line.join(u'|') << line.mid(0, f + 1).join(u'|');
    }
  lines << "t|u|k|v|" + written; // the last line, with no line break after it
  const Rows table = rowsOf(lines, false);
  const std::array<const char16_t *, 1> byteTables{textfold::byteTable(greekByteMap())};
  const auto prepared = [&](const QString &text) {
    FilterExpression e = FilterExpression::parse(text);
    e.prepareByteTables(byteTables);
    return e;
  };
  QStringList patterns;
  for (const QString &w : words)
    patterns << "%" + w + "%";
  const FilterExpression onePass = prepared(wordsFilter(patterns));
  std::vector<FilterExpression> fieldByField; // per word: user, key, value
  for (const QString &p : patterns)
    for (const char *field : {"user", "key", "value"})
      fieldByField.push_back(prepared(QStringLiteral("lower(%1) like('%2')").arg(field, p)));

  for (size_t row = 0; row < table.rows.size(); ++row) {
    const LineRef line = lineOf(table.texts, table.rows, row);
    bool expected = true;
    for (size_t w = 0; w < fieldByField.size(); w += 3)
      expected = expected && (fieldByField[w].matches(line) || fieldByField[w + 1].matches(line) ||
                              fieldByField[w + 2].matches(line));
    if (onePass.matches(line) != expected)
      QFAIL(qPrintable(QStringLiteral("line %1 of text %2: %3")
                           .arg(row % size_t(lines.size()))
                           .arg(table.rows[row].text)
                           .arg(lines[qsizetype(row % size_t(lines.size()))])));
  }
}

BRELLIN_TEST_MAIN(TestFilterRows)
#include "tst_filterrows.moc"
