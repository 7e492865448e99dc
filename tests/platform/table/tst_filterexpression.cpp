/*
 * Tests the filter expression language: parse errors and their 1-based positions, how like
 * matches, which fields a clause reads, and/or precedence, always-true terms, repeated tests, the
 * 100-unit user field, and a large random check against a slow reference. Most cases build a fresh
 * VirtualTable through passing(), which appends the lines, sets and turns on the filter, and reads
 * back the rows left visible. Most cases run once on 8-bit and once on 16-bit texts, and both runs
 * must agree with the same expected list. The reference pair likeReference and lowerReference
 * gives the expected answer for the random rows.
 */
#include "testsupport.h"

#include "filterexpression.h"
#include "virtualtable.h"
#include "virtualtable_fixture.h"

#include <functional>
#include <map>
#include <random>

namespace {

// Doubles every apostrophe and wraps the result in apostrophes, so o'neil becomes 'o''neil'. The
// parameter is taken by value, so replace changes only the local copy.
QString quoted(QString pattern) {
  return u'\'' + pattern.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The filter box's clause for a pattern: in key, value or user.
QString anyField(const QString &pattern) {
  // The constant is quoted once and %1 fills all three places, so the same literal is tested
  // against key, value and user.
  const QString p = quoted(pattern);
  return QStringLiteral("(lower(key) like(%1) or lower(value) like(%1) or lower(user) like(%1))")
      .arg(p);
}

// Which of the rows (by their `aa`, in append order when dates are equal) pass.
QStringList passing(const QStringList &lines, Width width, const QString &expression) {
  // A new table for each call, so the first line appended is always row 1 and the results of
  // earlier calls never mix in.
  VirtualTable table;
  table.Open();
  addLines(table, lines, width);
  table.setFilter(expression);
  table.setFiltered(true);
  return visibleAa(table);
}

// A plain model of like: whole text, "%" any run. Slow and obviously right: at[j] tells
// whether the text read so far matches the first j units of the pattern.
bool likeReference(QStringView text, QStringView pattern) {
  // Each character of text is read once, for every pattern unit. A % entry is true if the %
  // already covered the text before this character (at[j]) or if it matches empty right after the
  // previous unit (next[j-1]). Any other unit needs the previous prefix to hold and an exact equal
  // character. For example, "a%" on "ab" gives at = [1,0,0], then [0,1,1], then [0,0,1], so the
  // match holds.
  const qsizetype m = pattern.size();
  std::vector<char> at(m + 1, 0);
  // An empty pattern prefix matches only the empty text: next[0] is never set, so it turns false
  // after the first character.
  at[0] = 1;
  // A leading run of % matches before any character is read, so "%%" holds for the empty text.
  for (qsizetype j = 1; j <= m && pattern[j - 1] == u'%'; ++j)
    at[j] = 1;
  for (QChar c : text) {
    std::vector<char> next(m + 1, 0);
    for (qsizetype j = 1; j <= m; ++j)
      next[j] =
          pattern[j - 1] == u'%' ? (at[j] || next[j - 1]) : (at[j - 1] && pattern[j - 1] == c);
    at = std::move(next);
  }
  return at[m];
}

// Lowers one UTF-16 unit at a time and ignores context, so Σ always becomes σ and never the final
// ς.
QString lowerReference(const QString &text) {
  QString out;
  for (QChar c : text)
    out += QChar(QChar::toLower(c.unicode()));
  return out;
}

} // namespace

// Each *_data slot supplies the rows that its slot of the same name runs once each.
class TestFilterExpression : public QObject {
  Q_OBJECT

private slots:
  void syntaxErrors_data();
  void syntaxErrors();
  void like_data();
  void like();
  void fieldsAreTestedApart_data();
  void fieldsAreTestedApart();
  void andBindsTighterThanOr();
  void alwaysTrueTerms();
  void repeatedTests_data();
  void repeatedTests();
  void userAsStored_data();
  void userAsStored();
  void agreesWithAPlainModelAtScale();
};

void TestFilterExpression::syntaxErrors_data() {
  QTest::addColumn<QString>("expression");
  QTest::addColumn<QString>("message");
  // The expression is 23 units long, so position 24 points just past its end.
  QTest::newRow("unclosed parenthesis")
      << "(lower(key) like('%a%')"
      << "Invalid filter expression at position 24: expected \")\", found the end of the "
         "expression";
  QTest::newRow("extra closing parenthesis")
      << "lower(key) like('%a%'))"
      << "Invalid filter expression at position 23: expected \"and\", \"or\" or the end of the "
         "expression, found \")\"";
  // The position points at the field name's first letter, just after "lower(".
  QTest::newRow("unknown field")
      << "lower(name) like('%a%')"
      << "Invalid filter expression at position 7: unknown field \"name\"; expected key, value "
         "or user";
  QTest::newRow("unterminated constant")
      << "lower(key) like('%a%)"
      << "Invalid filter expression at position 17: the text constant that starts here has no "
         "closing apostrophe";
  QTest::newRow("doubled apostrophe at the end")
      << "lower(key) like('a'')"
      << "Invalid filter expression at position 17: the text constant that starts here has no "
         "closing apostrophe";
  // Keywords are accepted only in lower case, so "OR" is reported as the token found.
  QTest::newRow("capital keyword")
      << "lower(key) like('a') OR (1=1)"
      << "Invalid filter expression at position 22: expected \"and\", \"or\" or the end of the "
         "expression, found \"OR\"";
  QTest::newRow("pattern without parentheses")
      << "lower(key) like '%a%'"
      << "Invalid filter expression at position 17: expected \"(\", found \"'\"";
  QTest::newRow("field without lower")
      << "key like('a')"
      << "Invalid filter expression at position 1: expected \"(\", \"lower(\" or \"1=1\", found "
         "\"key\"";
  // Only 1=1 is accepted: the error points at the 2, the fourth unit.
  QTest::newRow("other comparison")
      << "(1=2)"
      << "Invalid filter expression at position 4: expected \"1\", found \"2\"";
  QTest::newRow("empty parentheses")
      << "()"
      << "Invalid filter expression at position 2: expected \"(\", \"lower(\" or \"1=1\", found "
         "\")\"";
  QTest::newRow("dangling and")
      << "lower(user) like('a') and"
      << "Invalid filter expression at position 26: expected \"(\", \"lower(\" or \"1=1\", found "
         "the end of the expression";
  // The 201st opening parenthesis is the first one past the limit; 200 levels still parse, as
  // alwaysTrueTerms checks.
  QTest::newRow("nested too deep")
      << QString(201, u'(') + "1=1" + QString(201, u')')
      << "Invalid filter expression at position 201: parentheses are nested more than 200 deep";
  QTest::newRow("lower without like")
      << "lower(value)"
      << "Invalid filter expression at position 13: expected \"like\", found the end of the "
         "expression";
}

// parse must throw FilterSyntaxError with the exact message; returning normally reaches QFAIL, and
// any other exception type is not caught here.
void TestFilterExpression::syntaxErrors() {
  QFETCH(QString, expression);
  QFETCH(QString, message);
  try {
    FilterExpression::parse(expression);
    QFAIL("parsed");
  } catch (const FilterSyntaxError &e) {
    QCOMPARE(e.message(), message);
  }
}

void TestFilterExpression::like_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("matches");
  auto row = [](const char *name, const QString &pattern, const QString &text, bool matches) {
    QTest::newRow(name) << pattern << text << matches;
  };
  // The text is lowered before matching but the pattern is not, so Latin capitals in a pattern can
  // never match.
  row("anywhere, any case", "%login%", "User LOGIN failed", true);
  row("not split", "%login%", "logi n", false);
  row("whole text", "login", "login", true);
  row("whole text only", "login", "login!", false);
  row("lowered text", "login", "LoGiN", true);
  row("prefix", "log%", "logout", true);
  row("prefix only at the start", "log%", "blog", false);
  row("suffix", "%out", "logout", true);
  row("suffix only at the end", "%out", "outside", false);
  row("pieces in order", "a%b%c", "axxbyyc", true);
  row("pieces must end the text", "a%b%c", "a-b-c-", false);
  row("prefix and suffix do not overlap", "ab%ba", "aba", false);
  row("prefix and suffix", "ab%ba", "abba", true);
  row("a piece twice", "%a%a%", "xaxax", true);
  row("a piece twice, once there", "%a%a%", "a", false);
  row("pieces out of order", "%b%a%", "ab", false);
  row("empty pattern, empty text", "", "", true);
  row("empty pattern", "", "x", false);
  row("underscore is ordinary", "a_c", "abc", false);
  row("underscore itself", "a_c", "A_C", true);
  row("capitals never match", "%LOGIN%", "login", false);
  row("apostrophe", "%o'neil%", "Mr O'Neil", true);
  // Greek rows check both rules: small pattern letters match lowered capitals in the text, and
  // Greek capitals in the pattern stand for the small forms listed.
  row("greek lowered", "%τιμη%", "ΤΙΜΗ 5", true);
  row("capital sigma is σ", "%οδοσ%", "ΟΔΟΣ", true);
  row("final sigma stays", "%οδος%", "ΟΔΟΣ", false);
  row("accented capital", "%ώρα%", "ΏΡΑ", true);
  row("wild accent", "%%ρα%", "ΩΡΑ", true);
  row("cyrillic", "%привет%", "ПРИВЕТ мир", true);
  // A Greek capital of the pattern stands for the small letters it is written for.
  row("Σ reads ς", "%ΟΔΟΣ%", "οδος", true);
  row("Ο is no ω", "%ΟΔΟΣ%", "ωδος", false);
  row("Σ reads ς, Ο reads ό", "%ΟΔΟΣ%", "στην Οδός", true);
  row("Σ reads σ", "ΣΟΦ%", "σοφία", true);
  row("Ί reads ι", "%ΝΊΚΟΣ%", "νικος", true);
  row("Ι reads ί", "ΝΙΚΟΣ", "Νίκος", true);
  row("Ϊ reads ϊ and ΐ only", "%ΑΪ%ΑΪ%", "αϊ αΐ", true);
  row("Ϊ is no plain ι", "%ΑΪ%", "αι", false);
  row("Υ reads ΰ", "%Υ%", "ΰ", true);
  row("Α is no ε", "%Α%", "εέ", false);
  row("consonant capital", "%Λ%", "λ", true);
  row("small letters as typed", "%σ%ι%", "ςί", false);
  row("long, capitals at the end", "%ΣΟΦΙΑ%", QString(70, u'σ') + "Σοφία", true);
  row("long, capitals absent", "%ΣΟΦΙΑ%", QString(70, u'σ') + "Σοφα", false);
  // U+212A lowers to k and U+2126 lowers to ω, so these two symbols match plain small letters.
  row("kelvin sign", "%k%", "\u212A", true);
  row("ohm sign", "%ω%", "\u2126", true);
  // Longer texts, where whole blocks of starts are compared at once.
  const QString ab40 = QStringLiteral("ab").repeated(40);
  row("long, at the end", "%abc%", ab40 + "abc", true);
  row("long, absent", "%abc%", ab40, false);
  row("long, ends match, middle not", "%login%", QStringLiteral("lXgin ").repeated(20), false);
  row("long, after near misses", "%login%", QStringLiteral("lXgin ").repeated(20) + "LOGIN", true);
  // The text is always 80 units: 'at' x, a Z, then 79 - at y. The anchored pattern has to end
  // exactly at the text's last unit. The chosen positions lie on both sides of 16 and 32 units and
  // at both ends of the text.
  for (int at : {0, 14, 15, 16, 17, 31, 32, 40, 79}) {
    const QString text = QString(at, u'x') + u'Z' + QString(79 - at, u'y');
    const QByteArray name = "one unit at " + QByteArray::number(at);
    QTest::newRow(name.constData()) << "%z%" << text << true;
    QTest::newRow((name + ", anchored").constData())
        << "%z" + QString(79 - at, u'y') << text << true;
  }
  row("two pieces far apart", "%start%end%", "START" + QString(100, u'.') + "END", true);
  row("second piece missing", "%start%end%", "START" + QString(100, u'.') + "EN", false);
}

// Each case on 8-bit and 16-bit texts, and alone on key as well as in the filter box's
// "key or value or user" form, which is searched in one scan.
void TestFilterExpression::like() {
  // The text goes in the key, between user and value fields of "#", and the trailing 1 fills a
  // fifth field that no clause reads.
  QFETCH(QString, pattern);
  QFETCH(QString, text);
  QFETCH(bool, matches);
  // The single row appended is row 1, so a match shows as {"1"} and a miss as an empty list.
  const QStringList expected = matches ? QStringList{"1"} : QStringList{};
  const QString line = "t|#|" + text + "|#|1";
  for (Width width : {Width::bytes, Width::units}) {
    // The 8-bit run is skipped when fitsBytes rejects the line, such as for Cyrillic text.
    if (width == Width::bytes && !fitsBytes(line))
      continue;
    QCOMPARE(passing({line}, width, "lower(key) like(" + quoted(pattern) + ")"), expected);
    QCOMPARE(passing({line}, width, anyField(pattern)), expected);
  }
}

void TestFilterExpression::fieldsAreTestedApart_data() {
  QTest::addColumn<QString>("expression");
  QTest::addColumn<QStringList>("passing");
  // Row 1: t|alpha|beta|gamma|delta|eps   row 2: t|only   row 3: the empty line
  QTest::newRow("user") << "lower(user) like('alpha')" << QStringList{"1"};
  QTest::newRow("key") << "lower(key) like('beta')" << QStringList{"1"};
  QTest::newRow("value") << "lower(value) like('gamma')" << QStringList{"1"};
  QTest::newRow("not the key") << "lower(key) like('alpha')" << QStringList{};
  // A row with fields after the value matches only through user, key or value. delta and eps are
  // in the fifth and sixth fields and are never read.
  QTest::newRow("fifth field not searched") << anyField("%delta%") << QStringList{};
  QTest::newRow("sixth field not searched") << anyField("%eps%") << QStringList{};
  QTest::newRow("time field not searched") << anyField("%t%") << QStringList{"1"}; // "beta"
  QTest::newRow("no match across a bar") << anyField("%a|b%") << QStringList{};
  // Row 1 has an 'a' in alpha and an 'e' in beta, but no single field has an 'a' followed by an
  // 'e', so nothing passes. The next row's pattern finds e then a inside beta.
  QTest::newRow("pieces in one field, not two") << anyField("%a%e%") << QStringList{};
  QTest::newRow("pieces in a later field") << anyField("%e%a%") << QStringList{"1"};
  QTest::newRow("missing fields are empty") << anyField("%only%") << QStringList{"2"};
  // Rows 2 and 3 have no key, which reads as empty text, so '' matches only them and not "beta".
  QTest::newRow("empty key matches empty") << "lower(key) like('')" << QStringList{"2", "3"};
  QTest::newRow("like('%%') holds for all")
      << "lower(value) like('%%')" << QStringList{"1", "2", "3"};
  QTest::newRow("two fields, one scan")
      << "lower(key) like('%et%') or lower(value) like('%et%')" << QStringList{"1"};
  QTest::newRow("two fields apart")
      << "lower(user) like('%mm%') or lower(value) like('%mm%')" << QStringList{"1"};
}

void TestFilterExpression::fieldsAreTestedApart() {
  QFETCH(QString, expression);
  QFETCH(QStringList, passing);
  // The third line is empty, so every field of row 3 reads as empty.
  const QStringList lines{"t|alpha|beta|gamma|delta|eps", "t|only", ""};
  QCOMPARE(::passing(lines, Width::bytes, expression), passing);
  QCOMPARE(::passing(lines, Width::units, expression), passing);
}

void TestFilterExpression::andBindsTighterThanOr() {
  const QStringList lines{"t|u|a|x", "t|u|b|x", "t|u|b|y", "t|u|c|x"};
  // Without parentheses this reads a or (b and x): row 2 (b, x) passes, but row 3 (b, y) does not.
  QCOMPARE(passing(lines, Width::bytes,
                   "lower(key) like('a') or lower(key) like('b') and lower(value) like('x')"),
           (QStringList{"1", "2"}));
  QCOMPARE(passing(lines, Width::units,
                   "(lower(key) like('a') or lower(key) like('b')) and lower(value) like('x')"),
           (QStringList{"1", "2"}));
  // The passing rows come back in row order, 1, 3, 4, not in the order the or-terms are written.
  QCOMPARE(passing(lines, Width::bytes,
                   "lower(value) like('y') or lower(key) like('c') or lower(key) like('a')"),
           (QStringList{"1", "3", "4"}));
}

void TestFilterExpression::alwaysTrueTerms() {
  const QStringList lines{"t|u|k|v", ""};
  // (1=1) lets through the empty line too, and so does '%%', which matches the empty text.
  QCOMPARE(passing(lines, Width::bytes, "(1=1)"), (QStringList{"1", "2"}));
  QCOMPARE(passing(lines, Width::bytes, anyField("%%") + " and (1=1)"), (QStringList{"1", "2"}));
  QCOMPARE(passing(lines, Width::units, anyField("%k%") + " and (1=1)"), QStringList{"1"});
  QCOMPARE(passing(lines, Width::units, anyField("%none%") + " and (1=1)"), QStringList{});
  // Spaces around parentheses, digits and = are allowed.
  QVERIFY(FilterExpression::parse(u" ( 1 = 1 ) ").isConstant());
  // 200 levels of nesting sit just inside the limit that syntaxErrors checks at 201.
  const QString deep = QString(200, u'(') + "lower(key) like('k')" + QString(200, u')');
  QCOMPARE(passing(lines, Width::bytes, deep), QStringList{"1"});
}

// A test written again (in any spelling of its pattern) is dropped; tests that differ
// only in a field or in one member of a group are kept.
void TestFilterExpression::repeatedTests_data() {
  QTest::addColumn<QString>("expression");
  QTest::addColumn<QStringList>("passing");
  // Rows: 1 t|u|ab|x   2 t|u|b|y   3 t|a|c|x   4 the empty line
  const QString keyA = "lower(key) like('%a%')", keyB = "lower(key) like('%b%')";
  const QString valueX = "lower(value) like('%x%')", valueY = "lower(value) like('%y%')";
  // keyB twice has the same effect as keyB once: rows 1 ("ab") and 2 ("b").
  QTest::newRow("and of one test") << keyB + " and " + keyB << QStringList{"1", "2"};
  QTest::newRow("or of one test") << keyA + " or " + keyA << QStringList{"1"};
  // '%%b%%%' and '%b%%' are other spellings of '%b%', because a run of % reads as one.
  QTest::newRow("spellings of one pattern")
      << "lower(key) like('%%b%%%') and " + keyB + " and lower(key) like('%b%%')"
      << QStringList{"1", "2"};
  // The key must be exactly a…b, with the % run empty, so only row 1's "ab" matches.
  QTest::newRow("a run of % may be empty") << "lower(key) like('a%%%b')" << QStringList{"1"};
  // Row 1 has an 'a' only in its key and row 3 has one only in its user, so no row has both.
  QTest::newRow("one pattern, two fields")
      << keyA + " and lower(user) like('%a%')" << QStringList{};
  QTest::newRow("groups alike")
      << QStringLiteral("(%1 or %2) and (%1 or %2) and (%1 or %2)").arg(keyA, valueX)
      << QStringList{"1", "3"};
  // Row 3 satisfies the first group through x but has neither a nor y for the second, so only row
  // 1 passes.
  QTest::newRow("groups differing in one test")
      << QStringLiteral("(%1 or %2) and (%1 or %3)").arg(keyA, valueX, valueY) << QStringList{"1"};
  QTest::newRow("groups in another order")
      << QStringLiteral("(%1 or %2) and (%2 or %1)").arg(keyA, valueX) << QStringList{"1", "3"};
  // (b and y) holds only for row 2, and (a and y) holds for no row, because row 1's value is x.
  QTest::newRow("nested repeats")
      << QStringLiteral("((%1 and %2) or (%1 and %2)) or ((%3 and %2) or (%3 and %2))")
             .arg(keyB, valueY, keyA)
      << QStringList{"2"};
  // 2000 copies of the same clause must act like one: an 'a' in user, key or value, which is rows
  // 1 and 3.
  QTest::newRow("the box's clause many times")
      << QStringList(2000, anyField("%a%")).join(" and ") + " and (1=1)" << QStringList{"1", "3"};
}

void TestFilterExpression::repeatedTests() {
  QFETCH(QString, expression);
  QFETCH(QStringList, passing);
  const QStringList lines{"t|u|ab|x", "t|u|b|y", "t|a|c|x", ""};
  QCOMPARE(::passing(lines, Width::bytes, expression), passing);
  QCOMPARE(::passing(lines, Width::units, expression), passing);
}

// `user` holds the first 100 code units of field 2, and the filter tests what it holds,
// alone and in the box's one scan over user, key and value.
void TestFilterExpression::userAsStored_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("expression");
  QTest::addColumn<bool>("matches");
  // head is 95 units and stored is 100 units, so "after" fills units 96 to 100 and every v lies
  // past the cut.
  const QString head = QString(95, u'u'), tail = "after" + QString(50, u'v');
  const QString stored = head + "after"; // the 100 units the grid shows of head + tail
  auto row = [](const char *name, const QString &user, const QString &expression, bool matches) {
    QTest::newRow(name) << user << expression << matches;
  };
  row("word in what is held", head + tail, "lower(user) like('%after%')", true);
  row("word after what is held", head + tail, "lower(user) like('%vv%')", false);
  row("word across the cut", head + tail, "lower(user) like('%afterv%')", false);
  row("the held text whole", head + tail, "lower(user) like(" + quoted(stored) + ")", true);
  row("ends where the cut is", head + tail, "lower(user) like('%after')", true);
  row("the line's field whole", head + tail, "lower(user) like(" + quoted(head + tail) + ")",
      false);
  row("box: word after what is held", head + tail, anyField("%vv%"), false);
  // The r of "after" is the 100th unit and the first v the 101st, so the pattern straddles the
  // cut.
  row("box: word across the cut", head + tail, anyField("%rv%"), false);
  row("box: word in what is held", head + tail, anyField("%uafter%"), true);
  // A user longer than 100 units must not hide the key and value that follow it in the same scan.
  row("box: key after a long user", head + tail, anyField("%key%"), true);
  row("box: value after a long user", head + tail, anyField("%val%"), true);
  row("box: two parts across the cut", head + tail, anyField("%after%v%"), false);
  row("box: no key beyond the value", head + tail, anyField("%fifth%"), false);
  // Enough words to be looked for all at once, in user, key and value.
  QStringList held;
  // Every word occurs in the first 100 units of the user, or in "key" or "val", so the conjunction
  // holds until a word past the cut is added.
  for (const char *w : {"u",  "uu", "uuu", "ua",  "a",   "f",   "t",  "e",  "r",  "af",
                        "ft", "te", "er",  "aft", "fte", "ter", "ke", "ey", "va", "al"})
    held << anyField(QStringLiteral("%%1%").arg(w));
  row("box: many words, all held", head + tail, held.join(" and "), true);
  row("box: many words, one after what is held", head + tail,
      (held + QStringList{anyField("%rv%")}).join(" and "), false);
  row("box: exactly 100 units", stored, anyField("%after%"), true);
  // The Z is the 101st unit, so it is cut off and the pattern finds nothing.
  row("box: 101 units", stored + "Z", anyField("%z%"), false);
}

void TestFilterExpression::userAsStored() {
  QFETCH(QString, user);
  QFETCH(QString, expression);
  QFETCH(bool, matches);
  // The user is field 2, followed by key "key", value "val" and a fifth field "fifth".
  const QString line = "t|" + user + "|key|val|fifth";
  for (Width width : {Width::bytes, Width::units}) {
    VirtualTable table;
    table.Open();
    addLines(table, {line}, width);
    QCOMPARE(table.visibleText(0, FieldId::user), user.left(100)); // as the grid shows it
    table.setFilter(expression);
    table.setFiltered(true);
    // matches converts to a count of 0 or 1 visible rows.
    QCOMPARE(table.visibleCount(), qsizetype(matches));
  }
}

// Many rows of random words in both kinds of text, filtered in parallel, against the plain
// model above: every difference is a fault of the fast search.
void TestFilterExpression::agreesWithAPlainModelAtScale() {
  const QStringList words{"ab", "Ba", "aab", "αβ", "ΑΒΓ", "βα", "x", "abab", "ΆΒ", "ba.", ""};
  // A fixed seed keeps the random rows the same on every run.
  std::mt19937 rng(11);
  QStringList bytes, units;
  std::vector<QStringList> fields; // user, key, value of every row, in append order
  for (int i = 0; i < 60000; ++i) {
    QStringList f;
    for (int k = 0; k < 3; ++k) {
      QString text;
      // Each field gets 0 to 11 random words, each followed by a blank two times in three, so
      // words also run together.
      for (int n = int(rng() % 12); n > 0; --n)
        text += words[rng() % words.size()] + (rng() % 3 ? " " : "");
      f << text;
    }
    fields.push_back(f);
    (i % 3 ? bytes : units) << "t|" + f.join(u'|') + "|" + QString::number(i);
  }
  VirtualTable table;
  table.Open();
  table.DisableControls();
  // Rows of several texts of each kind, appended in turn.
  for (int part = 0; part < 4; ++part) {
    // 40000 and 20000 lines both divide by 4, so the four quarters append every line, alternating
    // 8-bit and 16-bit texts.
    addLines(table, bytes.mid(part * bytes.size() / 4, bytes.size() / 4), Width::bytes);
    addLines(table, units.mid(part * units.size() / 4, units.size() / 4), Width::units);
  }
  table.EnableControls();
  // The lines in the order they were appended.
  std::vector<QStringList> appended;
  for (int part = 0; part < 4; ++part) {
    for (const QStringList &list : {bytes, units}) {
      const qsizetype from = part * list.size() / 4;
      // The loop repeats the same quarter bounds as the appends, so appended[i] holds the fields
      // of row i + 1.
      for (qsizetype i = from; i < from + list.size() / 4; ++i) {
        const QStringList f = list[i].split(u'|');
        appended.push_back({f[1], f[2], f[3]});
      }
    }
  }
  // Many words at once are found by one automaton over the fields: words inside words,
  // words across a field's blanks, Greek, a word no row lowers to, and a mix with patterns of
  // several parts.
  QStringList many{"%a%", "%b%",  "%ab%", "%ba%",   "%aa%", "%aab%", "%bab%", "%α%",
                   "%β%", "%αβ%", "%βα%", "%ab a%", "%x%",  "%a.%",  "%b %",  "%ab ab%"};
  QList<QStringList> filters{{"%ab%"},    {"%αβ%", "%ba%"},   {"%a%b%a%"}, {"%βα%", "%x%"},
                             {"%ab ab%"}, {"%b.%", "%abab%"}, many};
  filters << many + QStringList{"%γ%", "%a%x%"} << many + QStringList{"%άβ%", "%abb%"}
          << many + QStringList{"%Ab%"};
  // What the model says of a pattern and a row, worked out once: filters share patterns.
  std::map<QString, std::vector<signed char>> known; // -1: not yet
  auto rowHolds = [&](const QString &pattern, size_t row) {
    std::vector<signed char> &answers = known[pattern];
    // Only the first call for a pattern grows the vector; later calls leave it as it is.
    answers.resize(appended.size(), -1);
    if (answers[row] < 0) {
      answers[row] = 0;
      for (const QString &field : appended[row])
        answers[row] = answers[row] || likeReference(lowerReference(field), pattern);
    }
    return answers[row] == 1;
  };
  for (const QStringList &patterns : filters) {
    QString expression;
    for (const QString &p : patterns)
      expression += anyField(p) + " and ";
    // The expression has the filter box's form: one clause per pattern, joined by and, ending in
    // (1=1).
    table.setFilter(expression + "(1=1)");
    table.setFiltered(true);
    QStringList expected;
    for (size_t i = 0; i < appended.size(); ++i) {
      bool all = true;
      // Checking stops at the first pattern that fails, so later patterns for that row can stay
      // unworked out.
      for (qsizetype k = 0; k < patterns.size() && all; ++k)
        all = rowHolds(patterns[k], i);
      if (all)
        expected << QString::number(i + 1);
    }
    QCOMPARE(visibleAa(table), expected);
  }
}

BRELLIN_TEST_MAIN(TestFilterExpression)
#include "tst_filterexpression.moc"
