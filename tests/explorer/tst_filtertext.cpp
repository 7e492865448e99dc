#include "windowfixture.h"

#include "brellinview.h"
#include "codepage.h"
#include "filterexpression.h"
#include "filterexpressiontext.h"
#include "virtualtable.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

namespace {

// The expression for already quoted patterns, one clause each, in the Part's form.
QString clauses(const QStringList &quotedPatterns) {
  QString out;
  for (const QString &p : quotedPatterns)
    out += QStringLiteral("(lower(key) like(%1) or lower(value) like(%1) or lower(user) like(%1)) "
                          "and ")
               .arg(p);
  return out + QStringLiteral("(1=1)");
}

// The users of the rows a box text lets through, on a small table of 16-bit text, or of
// 8-bit text in the code page of `byteMap`.
QStringList usersShownFor(const QString &boxText, const QStringList &lines,
                          const char16_t *byteMap = nullptr) {
  VirtualTable table;
  table.Open();
  auto text = std::make_shared<LogText>();
  std::vector<LogRow> rows;
  for (const QString &line : lines) {
    rows.push_back(LogRow{0, 0, quint32(text->units.size())});
    text->units += line + QStringLiteral("\r\n");
  }
  if (byteMap) {
    for (QChar c : std::as_const(text->units))
      text->bytes += char(std::find(byteMap, byteMap + 256, c.unicode()) - byteMap);
    text->byteMap = byteMap;
    text->units.clear();
  }
  table.addText(text);
  table.appendRows(rows);
  table.setFilter(filterExpressionFor(boxText));
  table.setFiltered(true);
  QStringList users;
  for (qsizetype i = 0; i < table.visibleCount(); ++i)
    users << table.visibleText(i, FieldId::user);
  return users;
}

// Types into a widget key by key; letters outside ASCII come as key events with text, as
// a keyboard layout for them would send them.
void typeText(QWidget *widget, const QString &text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, char(c.unicode()));
    } else {
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

} // namespace

class TestFilterText : public WindowFixture {
  Q_OBJECT

  QStringList shownUsers() const { return shown(FieldId::user); }

private slots:
  void initTestCase();
  void typingIntoTheBox_data();
  void typingIntoTheBox();
  void filterOutlivesARefresh();
  void workedExamples();
  void expressions_data();
  void expressions();
  void wordsBeyond255();
  void repeatedWords();
  void manyWordsAreLookedForInOnePass_data();
  void manyWordsAreLookedForInOnePass();
  void keyTrigger_data();
  void keyTrigger();
  void capitalsOfEveryScriptMatch();
  void greekCapitals_data();
  void greekCapitals();
  void pastedFilterIsTakenWhole();
};

// One window on one log file, refreshed once; each case then types into the filter box.
void TestFilterText::initTestCase() {
  setUpProgram();
  startOnNewLogs();
  writeFile(logs() + QStringLiteral("/2022_11_14.log"),
            "\xEF\xBB\xBF" + QStringLiteral("10:00:00|anna|login|ok|1\r\n"
                                            "10:00:01|bob|logout|ώρα|2\r\n"
                                            "10:00:02|carl|LOGIN|failed|3\r\n"
                                            "10:00:03|o'neil|key|value|4\r\n"
                                            "10:00:04|dora|x|ΡΑ|5\r\n")
                                 .toUtf8());
  pointAt(logs());
  m_window->go_search->click();
  QCOMPARE(m_window->transaction->RecordCount(), 5);
}

void TestFilterText::typingIntoTheBox_data() {
  QTest::addColumn<bool>("autoSearch");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("enter");
  QTest::addColumn<QString>("filteredOn"); // the box text the filter was built from
  QTest::addColumn<QStringList>("shown");
  const QStringList all{"anna", "bob", "carl", "o'neil", "dora"};
  QTest::newRow("Enter on an empty box") << false << "" << true << "" << all;
  QTest::newRow("three characters with auto search") << true << "log" << false << QString() << all;
  QTest::newRow("the fourth key filters on three")
      << true << "logi" << false << "log" << QStringList{"anna", "bob", "carl"};
  QTest::newRow("auto search off, no Enter") << false << "login" << false << QString() << all;
  QTest::newRow("auto search off, Enter")
      << false << "login" << true << "login" << QStringList{"anna", "carl"};
  QTest::newRow("apostrophe") << false << "O'Neil" << true << "O'Neil" << QStringList{"o'neil"};
  QTest::newRow("leading and trailing spaces")
      << false << " login " << true << " login " << QStringList{"anna", "carl"};
  QTest::newRow("five spaces between words")
      << false << "login     failed" << true << "login     failed" << QStringList{"carl"};
  QTest::newRow("percent alone") << false << "%" << true << "%" << all;
  QTest::newRow("ώρα matches every text holding ρα")
      << false << "ώρα" << true << "ώρα" << QStringList{"bob", "dora"};
  QTest::newRow("capital Greek typed") << false << "ΏΡΑ" << true << "ΏΡΑ" << QStringList{"bob"};
}

void TestFilterText::typingIntoTheBox() {
  QFETCH(bool, autoSearch);
  QFETCH(QString, typed);
  QFETCH(bool, enter);
  QFETCH(QString, filteredOn);
  QFETCH(QStringList, shown);
  VirtualTable *table = m_window->transaction;
  table->setFiltered(false);
  table->setFilter(QString());
  m_window->search_text->clear();
  m_window->auto_search->setChecked(autoSearch);

  typeText(m_window->search_text, typed);
  if (enter)
    QTest::keyClick(m_window->search_text, Qt::Key_Return);

  QCOMPARE(m_window->search_text->text(), typed); // every key reached the box
  if (filteredOn.isNull()) {
    QVERIFY(!table->Filtered());
    QCOMPARE(table->Filter(), QString());
  } else {
    QVERIFY(table->Filtered());
    QCOMPARE(table->Filter(), filterExpressionFor(filteredOn));
  }
  QCOMPARE(shownUsers(), shown);
  QCOMPARE(table->currentIndex(), 0);
}

// A filter applied before a refresh hides the rows it does not let through, while the
// counter counts every row read; Enter twice on the same text changes nothing.
void TestFilterText::filterOutlivesARefresh() {
  m_window->auto_search->setChecked(false);
  m_window->search_text->clear();
  typeText(m_window->search_text, QStringLiteral("LOGIN"));
  QTest::keyClick(m_window->search_text, Qt::Key_Return);
  QSignalSpy resets(m_window->transaction, &VirtualTable::rowsReset);
  QTest::keyClick(m_window->search_text, Qt::Key_Return);
  QCOMPARE(resets.count(), 0);

  m_window->go_search->click();
  QCOMPARE(m_window->search_text->text(), QString());
  QCOMPARE(m_window->transaction->Filter(), filterExpressionFor(QStringLiteral("login")));
  QCOMPARE(shownUsers(), (QStringList{"anna", "carl"}));
  QCOMPARE(m_window->count_files->text(), QStringLiteral("5"));
}

void TestFilterText::workedExamples() {
  QCOMPARE(
      filterExpressionFor(QStringLiteral("Login  Failed")),
      QStringLiteral("(lower(key) like('%login%') or lower(value) like('%login%') or lower(user) "
                     "like('%login%')) and (lower(key) like('%failed%') or lower(value) "
                     "like('%failed%') or lower(user) like('%failed%')) and (1=1)"));
  QCOMPARE(filterExpressionFor(QStringLiteral("τιμή o'neil")),
           QStringLiteral("(lower(key) like('%τιμ%%') or lower(value) like('%τιμ%%') or "
                          "lower(user) like('%τιμ%%')) and (lower(key) like('%o''neil%') or "
                          "lower(value) like('%o''neil%') or lower(user) like('%o''neil%')) and "
                          "(1=1)"));
}

void TestFilterText::expressions_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QStringList>("patterns");
  QTest::newRow("empty box") << "" << QStringList{};
  QTest::newRow("one space: one empty word") << " " << QStringList{"'%%'"};
  QTest::newRow("three spaces become one") << "   " << QStringList{"'%%'"};
  QTest::newRow("leading space") << " a" << QStringList{"'%%'", "'%a%'"};
  QTest::newRow("trailing space") << "a " << QStringList{"'%a%'", "'%%'"};
  QTest::newRow("four spaces are one") << "a    b" << QStringList{"'%a%'", "'%b%'"};
  QTest::newRow("five spaces leave two") << "a     b" << QStringList{"'%a%'", "'%%'", "'%b%'"};
  QTest::newRow("eight spaces leave two")
      << "a" + QString(8, u' ') + "b" << QStringList{"'%a%'", "'%%'", "'%b%'"};
  QTest::newRow("nine spaces leave three")
      << "a" + QString(9, u' ') + "b" << QStringList{"'%a%'", "'%%'", "'%%'", "'%b%'"};
  QTest::newRow("percent alone") << "%" << QStringList{"'%%%'"};
  QTest::newRow("five percents leave two") << "%%%%%" << QStringList{"'%%%%'"};
  QTest::newRow("accents and final sigma") << "ώρα λόγος" << QStringList{"'%%ρα%'", "'%λ%γο%%'"};
  QTest::newRow("wild cards run together") << "άέ%" << QStringList{"'%%%'"};
  QTest::newRow("A to Z folded") << "LoGiN" << QStringList{"'%login%'"};
  QTest::newRow("apostrophes doubled") << "o'neil ''" << QStringList{"'%o''neil%'", "'%''''%'"};
  QTest::newRow("tab is no separator") << "a\tb" << QStringList{"'%a\tb%'"};
  QTest::newRow("underscore as typed") << "a_b" << QStringList{"'%a_b%'"};
  // Mended: capitals of every script are folded as the table's lower() folds the rows,
  // except Greek ones, which the table reads as the letters they stand for.
  QTest::newRow("greek capitals as typed") << "ΤΙΜΗ ΏΡΑ" << QStringList{"'%ΤΙΜΗ%'", "'%ΏΡΑ%'"};
  QTest::newRow("greek small wild cards beside capitals") << "Νίκος" << QStringList{"'%Ν%κο%%'"};
  QTest::newRow("cyrillic capitals folded") << "ПРИВЕТ" << QStringList{"'%привет%'"};
}

void TestFilterText::expressions() {
  QFETCH(QString, box);
  QFETCH(QStringList, patterns);
  QCOMPARE(filterExpressionFor(box), clauses(patterns));
}

void TestFilterText::wordsBeyond255() {
  QStringList words;
  for (int n = 1; n <= 300; ++n)
    words << QStringLiteral("w%1").arg(n);
  QStringList patterns;
  for (const QString &w : words)
    patterns << "'%" + w + "%'";
  words[269] = QStringLiteral("O'ΉΛΙΟΣ"); // normalised and quoted beyond 255 too
  patterns[269] = QStringLiteral("'%o''ΉΛΙΟΣ%'");
  QCOMPARE(filterExpressionFor(words.join(u' ')), clauses(patterns));
  // 600 spaces become 150, and each is one empty word.
  QCOMPARE(filterExpressionFor(QString(600, u' ')), clauses(QStringList(150, "'%%'")));
}

// Words typed again, in any letter case, narrow nothing further.
void TestFilterText::repeatedWords() {
  const QStringList lines{"t|anna|login|failed", "t|bob|login|done", "t|carl|logout|failed",
                          "t|dora|x|y"};
  QCOMPARE(usersShownFor(QStringList(16384, "a").join(u' '), lines),
           (QStringList{"anna", "carl", "dora"}));
  QCOMPARE(usersShownFor("login FAILED Login failed  LOGIN", lines), (QStringList{"anna"}));
  QCOMPARE(usersShownFor(QStringList(5000, "o%t f").join(u' '), lines), (QStringList{"carl"}));
}

// A box of many words is filtered through a word set, which finds them all in one pass over
// key, value and user; a few words are looked for one by one. Either way a row passes only
// when it holds every word in those three fields.
void TestFilterText::manyWordsAreLookedForInOnePass_data() {
  QTest::addColumn<int>("words");
  QTest::addColumn<int>("wildCards"); // words with a "%" inside, which no word set takes
  QTest::addColumn<int>("inWordSets");
  QTest::newRow("three words") << 3 << 0 << 0;
  QTest::newRow("forty words") << 40 << 0 << 40;
  QTest::newRow("forty words and two wild cards") << 40 << 2 << 40;
  QTest::newRow("a thousand words") << 1000 << 0 << 1000;
}

void TestFilterText::manyWordsAreLookedForInOnePass() {
  QFETCH(int, words);
  QFETCH(int, wildCards);
  QFETCH(int, inWordSets);
  QStringList typed;
  for (int k = 0; k < words; ++k)
    typed << QStringLiteral("k%1x").arg(k);
  for (int k = 0; k < wildCards; ++k)
    typed << QStringLiteral("k%1%x").arg(k);
  const QString box = typed.join(u' ');
  QCOMPARE(FilterExpression::parse(filterExpressionFor(box)).wordsInWordSets(), inWordSets);

  // The words spread over user (the first, as the user field is short), key and value; one
  // row lacks the last word, one holds them all in the line field only, which the filter
  // does not search.
  const auto fields = [&](qsizetype leaveOut) {
    QStringList key, value;
    for (qsizetype k = 1; k < words; ++k)
      if (k != leaveOut)
        (k % 2 ? key : value) << typed[k];
    return typed[0] + u'|' + key.join(u' ') + u'|' + value.join(u' ');
  };
  const QStringList lines{"t|anna " + fields(-1), "t|bob " + fields(words - 1),
                          "t|carl|||" + typed.join(u' ')};
  QCOMPARE(usersShownFor(box, lines).size(), 1);
  QVERIFY(usersShownFor(box, lines).first().startsWith(QStringLiteral("anna")));
}

void TestFilterText::keyTrigger_data() {
  QTest::addColumn<QChar>("key");
  QTest::addColumn<bool>("autoSearch");
  QTest::addColumn<QString>("before");
  QTest::addColumn<bool>("applies");
  const QChar enter(13), backspace(8), a(u'a');
  QTest::newRow("Enter on an empty box") << enter << false << "" << true;
  QTest::newRow("Enter with auto search") << enter << true << "x" << true;
  QTest::newRow("third character") << a << true << "ab" << false;
  QTest::newRow("fourth character") << a << true << "abc" << true;
  QTest::newRow("backspace") << backspace << true << "abc" << true;
  QTest::newRow("auto search off") << a << false << "abcdef" << false;
  QTest::newRow("code units are counted") << a << true << "\U0001D49Cb" << true;
}

void TestFilterText::keyTrigger() {
  QFETCH(QChar, key);
  QFETCH(bool, autoSearch);
  QFETCH(QString, before);
  QFETCH(bool, applies);
  QCOMPARE(filterKeyApplies(key, autoSearch, before), applies);
}

// The mended fault: a word typed in capitals of any script finds its rows.
void TestFilterText::capitalsOfEveryScriptMatch() {
  const QStringList lines{"t|greek small|τιμη 5", "t|greek capital|ΤΙΜΗ", "t|other|τιμ",
                          "t|cyrillic|ключ|Привет"};
  QCOMPARE(usersShownFor("ΤΙΜΗ", lines), (QStringList{"greek small", "greek capital"}));
  QCOMPARE(usersShownFor("ПРИВЕТ", lines), QStringList{"cyrillic"});
}

void TestFilterText::greekCapitals_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QStringList>("shown");
  const QStringList nikos{"Νίκος"}, kostas{"Κώστας"}, sofia{"Σοφία"}, none;
  QTest::newRow("ΝΊΚΟΣ") << "ΝΊΚΟΣ" << nikos;
  QTest::newRow("ΚΏΣΤΑΣ") << "ΚΏΣΤΑΣ" << kostas;
  QTest::newRow("ΣΟΦΊΑ") << "ΣΟΦΊΑ" << sofia;
  QTest::newRow("ΝΙΚΟΣ") << "ΝΙΚΟΣ" << nikos;
  QTest::newRow("ΣΟΦΙΑ") << "ΣΟΦΙΑ" << sofia;
  QTest::newRow("ΚΩΣΤΑΣ") << "ΚΩΣΤΑΣ" << kostas;
  QTest::newRow("dialytika typed") << "ΕΥΡΩΠΑΪΚΉ" << QStringList{"Ευρωπαϊκή"};
  QTest::newRow("dialytika left out") << "ΕΥΡΩΠΑΙΚΗ" << QStringList{"Ευρωπαϊκή"};
  QTest::newRow("dialytika is no plain vowel") << "ΠΑΪΔ" << none;
  QTest::newRow("plain vowel") << "ΠΑΙΔ" << QStringList{"παιδί"};
  QTest::newRow("mixed as typed") << "Σοφία" << sofia;
  QTest::newRow("every word") << "ΣΟΦΙΑ ΝΙΚΟΣ" << none;
  // Small letters keep their meaning: σ is no ς, ι no ί.
  QTest::newRow("small σ") << "νικοσ" << none;
  QTest::newRow("small ι") << "σοφια" << none;
  QTest::newRow("capital and small") << "ΝΙΚΟΣ σοφια" << none;
}

// Greek capitals stand for the small letters they are written for, in 8-bit and 16-bit
// texts alike.
void TestFilterText::greekCapitals() {
  QFETCH(QString, box);
  QFETCH(QStringList, shown);
  const QStringList lines{"t|Νίκος|a|b", "t|Κώστας|a|b", "t|Σοφία|a|b", "t|Ευρωπαϊκή|a|b",
                          "t|παιδί|a|b"};
  QCOMPARE(usersShownFor(box, lines), shown);
  QCOMPARE(usersShownFor(box, lines, codePageTable("windows-1253")), shown);
}

// A line edit cuts text at 32,767 units by default; the box takes the whole of a paste, and
// its last word, far past that, narrows the rows.
void TestFilterText::pastedFilterIsTakenWhole() {
  m_window->auto_search->setChecked(false);
  m_window->search_text->clear();
  const QString pasted =
      QString(QStringLiteral("login ")).repeated(6000) + QStringLiteral("failed");
  QVERIFY(pasted.size() > 32767);
  QGuiApplication::clipboard()->setText(pasted);
  m_window->search_text->setFocus();
  QTest::keyClick(m_window->search_text, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(m_window->search_text->text().size(), pasted.size());
  QTest::keyClick(m_window->search_text, Qt::Key_Return);
  QCOMPARE(m_window->transaction->Filter(), filterExpressionFor(pasted));
  QCOMPARE(shownUsers(), QStringList{"carl"});
}

BRELLIN_TEST_MAIN(TestFilterText)
#include "tst_filtertext.moc"
