/*
 * Tests of VirtualTable that build each table through the fixture's addLines, or through postDates
 * here, which register a LogText with addText and then append LogRows that point into it by text
 * index and start offset. The tests cover splitting a line into bar-separated fields cut to their
 * sizes, the calculated key_ and value_ fields, the aa append counter and stable date order, the
 * Open, Close and Clear life cycle, refusal of bad row batches, the DisableControls counter that
 * holds back rowsReset, filtering, TableField and LogTableModel. Most tests open the table before
 * adding lines, because adding to a table that was never opened throws PlatformError.
 */
#include "testsupport.h"

#include "datetimetext.h"
#include "errors.h"
#include "filterexpression.h"
#include "logtablemodel.h"
#include "virtualtable.h"
#include "virtualtable_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <algorithm>
#include <numeric>
#include <random>

namespace {

// 14 November 2022, midnight (not a global constant: the date routines it needs are set
// up during static initialisation, in an order that is not known).
qint64 day() { return datetime::encodeDate(2022, 11, 14); }

// The filter box's expression for one word.
QString wordFilter(const QString &word) {
  // Each %1 inside '%%1%' becomes the word with a % wildcard on both sides, so "login" gives
  // like('%login%') on key, value and user. Only the fields are lowercased, not the word, which is
  // why a line holding "LOGIN" matches wordFilter("login").
  return QStringLiteral("(lower(key) like('%%1%') or lower(value) like('%%1%') or "
                        "lower(user) like('%%1%')) and (1=1)")
      .arg(word);
}

// Reads the user field of every visible row in shown order, so one comparison checks both which
// rows pass the filter and how they are sorted.
QStringList visibleUsers(const VirtualTable &table) {
  QStringList out;
  for (qsizetype i = 0; i < table.visibleCount(); ++i)
    out << table.visibleText(i, FieldId::user);
  return out;
}

// Empty lines with the given dates.
void postDates(VirtualTable &table, const std::vector<qint64> &dates) {
  // The text is one newline per date, so row i starts at unit i and its line is empty. For three
  // dates the units are "\n\n\n" and the rows start at 0, 1 and 2.
  auto lines = std::make_shared<LogText>();
  lines->units = QString(qsizetype(dates.size()), u'\n');
  // The text has to be registered first, because a row whose text index has no text is refused
  // (see rowsOutsideTheirTextAreRefused).
  const quint32 text = table.addText(lines);
  std::vector<LogRow> rows(dates.size());
  for (size_t i = 0; i < dates.size(); ++i)
    rows[i] = LogRow{dates[i], text, quint32(i)};
  // The rows go in as one batch in vector order, so the row from dates[i] gets aa i + 1.
  // dateOrderAtScale relies on this.
  table.appendRows(rows);
}

} // namespace

// Each private slot is a QtTest case, and each _data slot supplies the rows of the test with the
// same name.
class TestVirtualTable : public QObject {
  Q_OBJECT

private slots:
  void fieldsAreSplitAtBars_data();
  void fieldsAreSplitAtBars();
  void textFieldsAreCutToTheirSize();
  void calculatedFields();
  void longLinesShowTheStartOfTheirFields_data();
  void longLinesShowTheStartOfTheirFields();
  void clearForgetsTheLongLines();
  void aaCountsAppendedRows();
  void reservingRowsIsOnlyAHint_data();
  void reservingRowsIsOnlyAHint();
  void equalDatesKeepAppendOrder();
  void dateOrderAtScale_data();
  void dateOrderAtScale();
  void openCloseClear();
  void clearGivesTheRowsMemoryBack();
  void rowsOutsideTheirTextAreRefused();
  void disableEnableIsACounter();
  void filterAppliesAtOnce();
  void filterSurvivesRefreshes();
  void badFilterLeavesTheOldOne();
  void fieldComponentsReadTheCurrentRow();
  void modelShowsTheGridColumns();
  void modelFollowsTheTableOnlyWhenAttached();
};

void TestVirtualTable::fieldsAreSplitAtBars_data() {
  // Fields are counted after splitting at bars. Field 0 (the time) and any field past the fourth
  // are not among the expected fields.
  QTest::addColumn<QString>("line");
  QTest::addColumn<QStringList>("fields"); // user, key, value, line
  QTest::newRow("six fields") << "10:15:30|anna|login|ok|12|extra"
                              << QStringList{"anna", "login", "ok", "12"};
  QTest::newRow("two fields") << "10:15:30|anna" << QStringList{"anna", "", "", ""};
  QTest::newRow("empty line") << "" << QStringList{"", "", "", ""};
  // With no bar the whole text is field 0, so user, key, value and line are all empty.
  QTest::newRow("no bar") << "just text" << QStringList{"", "", "", ""};
  QTest::newRow("bars only") << "||||" << QStringList{"", "", "", ""};
  // The split gives t, "", k, "", l, so user and value are empty, key is "k" and line is "l".
  QTest::newRow("empty middle") << "t||k||l" << QStringList{"", "k", "", "l"};
  QTest::newRow("trailing bar") << "t|u|k|" << QStringList{"u", "k", "", ""};
  QTest::newRow("long fields") << "t|" + QString(40, u'u') + "|k|" + QString(70, u'v') + "|9"
                               << QStringList{QString(40, u'u'), "k", QString(70, u'v'), "9"};
  QTest::newRow("greek") << "t|χρήστης|κλειδί|τιμή|1"
                         << QStringList{"χρήστης", "κλειδί", "τιμή", "1"};
}

void TestVirtualTable::fieldsAreSplitAtBars() {
  QFETCH(QString, line);
  QFETCH(QStringList, fields);
  // Both widths must give the same text. With the byte width the fixture maps each character
  // through its code page and throws invalid_argument for any character the page lacks.
  for (Width width : {Width::bytes, Width::units}) {
    VirtualTable table;
    table.Open();
    // The tested line is the second one, so its row starts after the first line and its CR LF
    // rather than at offset zero.
    addLines(table, {"x|y|z|w|v", line}, width);
    QCOMPARE(table.visibleText(1, FieldId::user), fields[0]);
    QCOMPARE(table.visibleText(1, FieldId::key), fields[1]);
    QCOMPARE(table.visibleText(1, FieldId::value), fields[2]);
    QCOMPARE(table.visibleText(1, FieldId::line), fields[3]);
    // The filename field is the text's path, which is the fixture's default path here.
    QCOMPARE(table.visibleText(1, FieldId::filename), QStringLiteral("/logs/2022_11_14.log"));
  }
}

// key and value come back whole, while user, key_ and value_ are cut to 100 units, line to 10 and
// filename to 500.
void TestVirtualTable::textFieldsAreCutToTheirSize() {
  const QString key150 = QString(100, u'k') + QString(50, u'K');
  const QString user120 = QString(100, u'u') + QString(20, u'U');
  const QString value101 = QString(100, u'v') + u'V';
  const QString path = u'/' + QString(499, u'p') + QStringLiteral("tail.log");
  VirtualTable table;
  table.Open();
  // The path is 1 + 499 + 8 = 508 units, so the filename field keeps its first 500. The line field
  // "12345678901" has 11 digits and keeps 10.
  addLines(table, {"t|" + user120 + "|" + key150 + "|" + value101 + "|12345678901"}, Width::units,
           path);
  QCOMPARE(table.visibleText(0, FieldId::key), key150);
  QCOMPARE(table.visibleText(0, FieldId::key_), QString(100, u'k'));
  QCOMPARE(table.visibleText(0, FieldId::value), value101);
  QCOMPARE(table.visibleText(0, FieldId::value_), QString(100, u'v'));
  QCOMPARE(table.visibleText(0, FieldId::user), QString(100, u'u'));
  QCOMPARE(table.visibleText(0, FieldId::line), QStringLiteral("1234567890"));
  QCOMPARE(table.visibleText(0, FieldId::filename), path.left(500));
}

void TestVirtualTable::calculatedFields() {
  VirtualTable table;
  table.Open();
  // key_ turns each CR into a space. In value_ the LF stays and only the trailing CR becomes a
  // space.
  addLines(table, {"t|u|a\rb\rc|x\ny\r|1"}, Width::bytes);
  QCOMPARE(table.visibleText(0, FieldId::key), QStringLiteral("a\rb\rc"));
  QCOMPARE(table.visibleText(0, FieldId::key_), QStringLiteral("a b c"));
  QCOMPARE(table.visibleText(0, FieldId::value_), QStringLiteral("x\ny ")); // LF stays

  // The window's handler decides what key_ and value_ are; the field size still applies.
  table.setOnCalcFields([](const QString &stored) { return stored.toUpper().repeated(50); });
  QCOMPARE(table.visibleText(0, FieldId::key_), QStringLiteral("A\rB\rC").repeated(50).left(100));
  QCOMPARE(table.visibleText(0, FieldId::value_), QStringLiteral("X\nY\r").repeated(25));
  QCOMPARE(table.visibleText(0, FieldId::key), QStringLiteral("a\rb\rc"));
}

// Far longer than a line whose fields are found afresh at every fetch.
const QString longRun(70000, u'x');

void TestVirtualTable::longLinesShowTheStartOfTheirFields_data() {
  QTest::addColumn<QString>("line");
  const QString a98(98, u'a');
  // a98 followed by CR LF fills units 98 and 99 of the value, so the line break sits right at the
  // 100-unit cut of value_.
  QTest::newRow("line breaks at the cut") << "t|u|k|" + a98 + "\r\n" + longRun + "|0123456789AB";
  QTest::newRow("escapes") << "t|u|k\\r\\n|" + a98 + "\\^\\+" + longRun + "|l";
  QTest::newRow("xml") << "t|u|k|<a>  <b x='1'/>\r</a>" + longRun + "|l";
  // These three rows put the bar after the value at unit 99, 100 or 101 of the value field, on
  // each side of the 100-unit cut.
  QTest::newRow("separator before the cut") << "t|u|k|" + QString(99, u'a') + "|" + longRun;
  QTest::newRow("separator at the cut") << "t|u|k|" + QString(100, u'a') + "|" + longRun + "|l";
  QTest::newRow("separator after the cut") << "t|u|k|" + QString(101, u'a') + "|0123456789A";
  QTest::newRow("long user") << "t|" + longRun + "\r|k|v|l";
  QTest::newRow("long key") << "t|u|\r" + longRun + "|v|l";
  QTest::newRow("long line field") << "t|u|k|v|" + longRun;
  QTest::newRow("value to the end") << "t|u|k|" + longRun;
  QTest::newRow("fields past the fifth") << "t|u|k|" + longRun + "|l|m|n";
  // With no bar the long text is field 0, so every tested field should be empty.
  QTest::newRow("no separator") << longRun;
}

// The grid's cells of a row that holds a long field are those that come from the whole
// fields: the line split at every bar, each field cut to its size.
void TestVirtualTable::longLinesShowTheStartOfTheirFields() {
  QFETCH(QString, line);
  // The expected cells come from a plain split of the whole line. field(k) gives an empty string
  // for a field the line lacks.
  const QStringList parts = line.split(u'|');
  const auto field = [&](int k) { return k < parts.size() ? parts[k] : QString(); };
  // Mirrors the default key_ and value_: each CR becomes a space and the result keeps the first
  // 100 units.
  const auto oneLine = [](QString text) { return text.replace(u'\r', u' ').left(100); };
  for (const Width width : {Width::bytes, Width::units}) {
    VirtualTable table;
    table.Open();
    // Dates 1 and 2 put the long line at visible row 1. Row 0 is checked at the end to show that
    // what is read for the long row does not show up in its neighbour.
    addLines(table, {"t|u|k|v|l", line}, width, "/logs/f.log", {1, 2});
    for (int fetch = 0; fetch < 2; ++fetch) { // found, then kept
      QCOMPARE(table.visibleText(1, FieldId::user), field(1).left(100));
      QCOMPARE(table.visibleText(1, FieldId::key_), oneLine(field(2)));
      QCOMPARE(table.visibleText(1, FieldId::value_), oneLine(field(3)));
      QCOMPARE(table.visibleText(1, FieldId::line), field(4).left(10));
      QCOMPARE(table.visibleText(1, FieldId::key), field(2));
      QCOMPARE(table.visibleText(1, FieldId::value), field(3));
      // length starts at -1, so a call that did not set it fails the comparison. It must receive
      // the whole field's size, not the 5 units returned.
      qsizetype length = -1;
      QCOMPARE(table.visibleTextStart(1, FieldId::value, 5, length), field(3).left(5));
      QCOMPARE(length, field(3).size());
      QCOMPARE(table.visibleText(0, FieldId::line), QStringLiteral("l"));
    }
  }
}

// Rows added after Clear take the places of those before: nothing found in the old
// lines may show for the new ones.
void TestVirtualTable::clearForgetsTheLongLines() {
  VirtualTable table;
  table.Open();
  // The old long field is the value, read in the byte width. The new one is the key, read in the
  // unit width, and it lands in the same row 0. Anything kept from the old line would show "old"
  // or a piece of the long run.
  addLines(table, {"t|u|k|" + longRun + "|old"}, Width::bytes);
  QCOMPARE(table.visibleText(0, FieldId::line), QStringLiteral("old"));
  table.Clear();
  addLines(table, {"t|u|" + longRun + "|v|new"}, Width::units);
  QCOMPARE(table.visibleText(0, FieldId::line), QStringLiteral("new"));
  QCOMPARE(table.visibleText(0, FieldId::value_), QStringLiteral("v"));
}

void TestVirtualTable::aaCountsAppendedRows() {
  VirtualTable table;
  table.Open();
  // Trace: a(aa 1, +3), b(2, +1), c(3, +2), d(4, +0), e(5, +1). Sorted by date that is d, then b
  // before e on their tie because b was appended first, then c and a, giving 4, 2, 5, 3, 1.
  addLines(table, {"a", "b", "c"}, Width::bytes, "/f1.log", {day() + 3, day() + 1, day() + 2});
  addLines(table, {"d", "e"}, Width::units, "/f2.log", {day(), day() + 1});
  // Shown in date order; aa is the append order.
  QCOMPARE(visibleAa(table), (QStringList{"4", "2", "5", "3", "1"}));
  QCOMPARE(table.RecordCount(), 5);
  // Clear restarts the append counter, so the next row is aa 1 again.
  table.Clear();
  addLines(table, {"x"}, Width::bytes);
  QCOMPARE(visibleAa(table), QStringList{"1"});
}

void TestVirtualTable::reservingRowsIsOnlyAHint_data() {
  QTest::addColumn<qsizetype>("hint");
  QTest::newRow("none") << qsizetype(0);
  QTest::newRow("fewer than added") << qsizetype(1);
  QTest::newRow("more than added") << qsizetype(1000);
}

// The result must not depend on the hint. With controls off the order is settled on
// EnableControls: b(+2, aa 1), a(+1, aa 2), c(+3, aa 3) become a, b, c with aa 2, 1, 3.
void TestVirtualTable::reservingRowsIsOnlyAHint() {
  QFETCH(qsizetype, hint);
  VirtualTable table;
  table.Open();
  table.DisableControls();
  table.reserveRows(hint);
  addLines(table, {"t|b", "t|a"}, Width::bytes, "/f1.log", {day() + 2, day() + 1});
  addLines(table, {"t|c"}, Width::units, "/f2.log", {day() + 3});
  table.EnableControls();
  QCOMPARE(table.RecordCount(), 3);
  QCOMPARE(visibleUsers(table), (QStringList{"a", "b", "c"}));
  QCOMPARE(visibleAa(table), (QStringList{"2", "1", "3"}));
}

void TestVirtualTable::equalDatesKeepAppendOrder() {
  VirtualTable table;
  table.Open();
  table.DisableControls();
  // "first", "second" and "third" share one date across two files and keep their append order,
  // while "earlier" from a later append still sorts ahead of them.
  addLines(table, {"t|first", "t|second"}, Width::bytes, "/a.log", {day() + 5000, day() + 5000});
  addLines(table, {"t|earlier"}, Width::bytes, "/b.log", {day() + 1000});
  addLines(table, {"t|third"}, Width::units, "/c.log", {day() + 5000});
  table.EnableControls();
  QCOMPARE(visibleUsers(table), (QStringList{"earlier", "first", "second", "third"}));
  // Posted one by one to an attached table, a row still takes its place at once.
  addLines(table, {"t|fourth"}, Width::units, "/d.log", {day() + 5000});
  addLines(table, {"t|earliest"}, Width::units, "/e.log", {day()});
  QCOMPARE(visibleUsers(table),
           (QStringList{"earliest", "earlier", "first", "second", "third", "fourth"}));
}

void TestVirtualTable::dateOrderAtScale_data() {
  // Large enough to be sorted in several chunks in parallel and merged.
  constexpr int n = 300000;
  // The fixed seed makes the random and shuffled rows the same on every run.
  std::mt19937 rng(7);
  QTest::addColumn<std::vector<qint64>>("dates");
  // The rows are: sorted, with i / 3 making runs of three equal dates; descending in pairs; random
  // among 1000 values, so ties are many; and almost sorted.
  std::vector<qint64> sorted(n), descending(n), random(n), files, almost(n);
  for (int i = 0; i < n; ++i) {
    sorted[i] = day() + i / 3; // ties of three
    descending[i] = day() + (n - i) / 2;
    random[i] = day() + qint64(rng() % 1000);
    almost[i] = day() + i;
  }
  // Swaps neighbours at 0, 997, 1994 and so on, so the sequence stays in order except for isolated
  // inverted pairs.
  for (int i = 0; i + 1 < n; i += 997)
    std::swap(almost[i], almost[i + 1]);
  // Thirty files of lines in order, overlapping in time, appended in no order.
  std::vector<int> fileOrder(30);
  std::iota(fileOrder.begin(), fileOrder.end(), 0);
  std::shuffle(fileOrder.begin(), fileOrder.end(), rng);
  // File f holds n / 30 = 10000 consecutive dates from f * 4000, so it overlaps the next two files
  // (by 6000 and by 2000 dates). The files are appended in shuffled order.
  for (int f : fileOrder)
    for (int i = 0; i < n / 30; ++i)
      files.push_back(day() + f * 4000 + i);
  QTest::newRow("in order, with ties") << sorted;
  QTest::newRow("descending") << descending;
  QTest::newRow("random, many ties") << random;
  QTest::newRow("files out of order") << files;
  QTest::newRow("almost in order") << almost;
}

void TestVirtualTable::dateOrderAtScale() {
  QFETCH(std::vector<qint64>, dates);
  // The reference order is the row indices stable-sorted by date. Visible row i must then show aa
  // expected[i] + 1, because postDates gives the row from dates[k] aa k + 1.
  std::vector<quint32> expected(dates.size());
  std::iota(expected.begin(), expected.end(), 0u);
  std::stable_sort(expected.begin(), expected.end(),
                   [&](quint32 a, quint32 b) { return dates[a] < dates[b]; });
  VirtualTable table;
  table.Open();
  table.DisableControls();
  postDates(table, dates);
  table.EnableControls();
  QCOMPARE(table.visibleCount(), qsizetype(dates.size()));
  for (qsizetype i = 0; i < table.visibleCount(); ++i) {
    const QString aa = table.visibleText(i, FieldId::aa);
    // Comparing with QCOMPARE only on a mismatch keeps 300000 rows fast. QCOMPARE returns on
    // failure, so only the first wrong row is reported.
    if (aa != QString::number(expected[size_t(i)] + 1))
      QCOMPARE(aa, QString::number(expected[size_t(i)] + 1)); // names the first wrong row
  }
}

void TestVirtualTable::openCloseClear() {
  VirtualTable table;
  QVERIFY(!table.Active());
  // Adding lines to a table that was never opened throws PlatformError.
  QVERIFY_THROWS_EXCEPTION(PlatformError, addLines(table, {"t|u"}, Width::bytes));

  table.Open();
  addLines(table, {"t|a", "t|b"}, Width::bytes);
  // Close hides the rows and clears the current row but keeps them: reopening shows both again and
  // moves the current row back to 0.
  table.Close();
  QVERIFY(!table.Active());
  QCOMPARE(table.visibleCount(), 0);
  QCOMPARE(table.currentIndex(), -1);
  table.Open();
  QCOMPARE(visibleUsers(table), (QStringList{"a", "b"})); // an opened table shows its rows
  QCOMPARE(table.currentIndex(), 0);

  table.Clear(); // an open table stays open, without rows
  QVERIFY(table.Active());
  QCOMPARE(table.RecordCount(), 0);
  QCOMPARE(table.visibleCount(), 0);
  QCOMPARE(table.currentIndex(), -1);

  addLines(table, {"t|c"}, Width::units);
  table.Close();
  // Clear does not change whether the table is open. The row added before Close is gone after
  // reopening.
  table.Clear(); // a closed table stays closed
  QVERIFY(!table.Active());
  table.Open();
  QCOMPARE(table.RecordCount(), 0);
}

// A refresh empties the table first; what its rows held must be free for the next one.
void TestVirtualTable::clearGivesTheRowsMemoryBack() {
  // VmRSS in /proc/self/status is in kB. The code skips the 6 characters of "VmRSS:", takes the
  // first number and divides by 1024 to get MB. It returns -1 where the file or the line is
  // missing.
  const auto residentMb = [] {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
      return qint64(-1);
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:"))
        return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return qint64(-1);
  };
#ifdef __SANITIZE_ADDRESS__
  QSKIP("The address sanitizer holds freed memory back on purpose");
#endif
  if (residentMb() < 0)
    QSKIP("The process's resident memory cannot be read here");
  constexpr qint64 count = 8'000'000; // 128 MB of rows, 32 MB of date order
  std::vector<qint64> dates(count);
  std::iota(dates.begin(), dates.end(), day());
  VirtualTable table;
  table.Open();
  postDates(table, dates);
  // Freeing the local vector's 64 MB of dates before measuring means the drop after Clear comes
  // from the table alone.
  dates = std::vector<qint64>();
  QCOMPARE(table.visibleCount(), count);
  const qint64 loaded = residentMb();
  table.Clear();
  // The resident size must fall by more than 120 MB, most of the 128 MB the rows take.
  QVERIFY2(residentMb() < loaded - 120,
           qPrintable(QStringLiteral("%1 MB before, %2 MB after").arg(loaded).arg(residentMb())));
}

void TestVirtualTable::rowsOutsideTheirTextAreRefused() {
  VirtualTable table;
  table.Open();
  auto text = std::make_shared<LogText>();
  // The text has 5 units, so a row starting at 5 lies at its end, outside any line.
  text->units = QStringLiteral("t|a\r\n");
  const quint32 index = table.addText(text);
  const LogRow good{day(), index, 0};
  const LogRow outside{day(), index, 5};
  const LogRow noText{day(), index + 1, 0};
  QVERIFY_THROWS_EXCEPTION(PlatformError, table.appendRows(std::vector<LogRow>{good, outside}));
  QVERIFY_THROWS_EXCEPTION(PlatformError, table.appendRows(std::vector<LogRow>{noText}));
  // A row's line ends where the next row's starts: rows of a text come in its order.
  QVERIFY_THROWS_EXCEPTION(PlatformError, table.appendRows(std::vector<LogRow>{good, good}));
  // A batch is taken whole or not at all: the good row of a refused batch was not kept.
  QCOMPARE(table.RecordCount(), 0); // a refused batch adds nothing
  table.appendRows(std::vector<LogRow>{good});
  QCOMPARE(table.visibleText(0, FieldId::user), QStringLiteral("a"));
}

void TestVirtualTable::disableEnableIsACounter() {
  VirtualTable table;
  QSignalSpy resets(&table, &VirtualTable::rowsReset);
  // Trace: Enable at zero is ignored. Two Disables make the count 2, and the first Enable brings
  // it to 1, still off. The second Enable brings it to 0 and emits a single rowsReset that covers
  // Open, the added row and the filter switch.
  table.EnableControls(); // unpaired: ignored, and the count does not go below zero
  QVERIFY(!table.ControlsDisabled());
  table.DisableControls();
  table.DisableControls();
  table.Open();
  addLines(table, {"t|a"}, Width::bytes);
  table.setFiltered(true);
  table.EnableControls();
  QVERIFY(table.ControlsDisabled());
  QCOMPARE(resets.count(), 0); // nothing reaches the views while they are switched off
  table.EnableControls();
  QVERIFY(!table.ControlsDisabled());
  QCOMPARE(resets.count(), 1); // once, when back at zero
  QCOMPARE(visibleUsers(table), QStringList{"a"});
}

void TestVirtualTable::filterAppliesAtOnce() {
  VirtualTable table;
  table.Open();
  addLines(table, {"t|anna|login|ok", "t|bob|logout|ok", "t|carl|login|failed"}, Width::bytes);
  // The current row is carl, the third row. After filtering carl is still visible, yet the current
  // row goes to 0.
  table.setCurrentIndex(2);
  QSignalSpy resets(&table, &VirtualTable::rowsReset);

  table.setFilter(wordFilter("login"));
  QCOMPARE(resets.count(), 0); // the switch is still off
  QCOMPARE(table.visibleCount(), 3);

  table.setFiltered(true);
  QCOMPARE(visibleUsers(table), (QStringList{"anna", "carl"}));
  QCOMPARE(table.currentIndex(), 0);
  QCOMPARE(resets.count(), 1);

  table.setCurrentIndex(1);
  // The same text with the filter already on sends no reset and keeps the current row at 1.
  table.setFilter(wordFilter("login")); // the same text again: nothing happens
  table.setFiltered(true);
  QCOMPARE(resets.count(), 1);
  QCOMPARE(table.currentIndex(), 1);

  table.setFilter(wordFilter("failed")); // a new text while on: applied at once
  QCOMPARE(visibleUsers(table), QStringList{"carl"});
  QCOMPARE(table.currentIndex(), 0);

  // When no row passes, the current row becomes -1.
  table.setFilter(wordFilter("nowhere"));
  QCOMPARE(table.visibleCount(), 0);
  QCOMPARE(table.currentIndex(), -1);

  // An empty text counts as no expression, so every row passes.
  table.setFilter(QString()); // no expression: every row
  QCOMPARE(table.visibleCount(), 3);
  table.setFilter(wordFilter("bob"));
  // With filtering off all rows show whatever the text is. RecordCount counts hidden rows in both
  // states.
  table.setFiltered(false);
  QCOMPARE(table.visibleCount(), 3);
  QCOMPARE(table.RecordCount(), 3);
}

void TestVirtualTable::filterSurvivesRefreshes() {
  VirtualTable table;
  // Set before the first refresh, while the table is closed.
  table.setFilter(wordFilter("login"));
  table.setFiltered(true);
  for (int refresh = 0; refresh < 2; ++refresh) {
    table.Clear();
    table.Close();
    table.DisableControls();
    table.Open();
    // The rows from a.log carry date +2 and carl carries +1, so carl shows first. bob is hidden.
    addLines(table, {"t|anna|login", "t|bob|logout"}, Width::bytes, "/a.log", {}, day() + 2);
    addLines(table, {"t|carl|LOGIN"}, Width::units, "/b.log", {}, day() + 1);
    table.EnableControls();
    QCOMPARE(table.Filter(), wordFilter("login"));
    QVERIFY(table.Filtered());
    QCOMPARE(visibleUsers(table), (QStringList{"carl", "anna"}));
    QCOMPARE(table.RecordCount(), 3); // the hidden row is in the table
    QCOMPARE(table.currentIndex(), 0);
  }
  // Rows added later, with the views switched on, are filtered as they come.
  addLines(table, {"t|dora|login", "t|ed|other"}, Width::bytes, "/c.log", {}, day());
  QCOMPARE(visibleUsers(table), (QStringList{"dora", "carl", "anna"}));
}

void TestVirtualTable::badFilterLeavesTheOldOne() {
  VirtualTable table;
  table.Open();
  addLines(table, {"t|anna|login", "t|bob|logout"}, Width::bytes);
  table.setFilter(wordFilter("login"));
  table.setFiltered(true);
  // The parentheses do not balance, so setFilter throws FilterSyntaxError. The old text stays, and
  // so do the rows it shows.
  QVERIFY_THROWS_EXCEPTION(FilterSyntaxError, table.setFilter("(lower(key) like('%a%')"));
  QCOMPARE(table.Filter(), wordFilter("login"));
  QCOMPARE(visibleUsers(table), QStringList{"anna"});
}

void TestVirtualTable::fieldComponentsReadTheCurrentRow() {
  VirtualTable table;
  // Each TableField reads its field from the table's current row.
  const TableField key(&table, FieldId::key), file(&table, FieldId::filename),
      key_(&table, FieldId::key_);
  QCOMPARE(key_.FieldName(), QStringLiteral("key_"));
  QCOMPARE(key.AsString(), QString()); // closed: no current row
  table.Open();
  addLines(table, {"t|u|k1\rx|v", "t|u|k2|v"}, Width::bytes, "/logs/one.log");
  QCOMPARE(key.AsString(), QStringLiteral("k1\rx"));
  QCOMPARE(key_.AsString(), QStringLiteral("k1 x"));
  table.setCurrentIndex(1);
  QCOMPARE(key.AsString(), QStringLiteral("k2"));
  QCOMPARE(file.AsString(), QStringLiteral("/logs/one.log"));
  // An index past the last row is ignored, so the current row stays 1.
  table.setCurrentIndex(5); // no such row: stays
  QCOMPARE(table.currentIndex(), 1);
}

void TestVirtualTable::modelShowsTheGridColumns() {
  VirtualTable table;
  LogTableModel model(&table, dayFirstSettings());
  // The model shows five columns: date, user, key_, value_ and line. columnField maps a column
  // number to its field id.
  QCOMPARE(model.columnCount(), 5);
  QStringList titles;
  for (int c = 0; c < model.columnCount(); ++c)
    titles << model.headerData(c, Qt::Horizontal).toString();
  QCOMPARE(titles, (QStringList{"date", "user", "key_", "value_", "line"}));
  QCOMPARE(VirtualTable::fieldName(LogTableModel::columnField(2)), QStringLiteral("key_"));

  table.Open();
  addLines(table, {"t|anna|" + QString(150, u'k') + "|a\rb|7"}, Width::bytes, "/a.log", {}, day());
  addLines(table, {"t|bob|k|v|8"}, Width::units, "/b.log", {}, day() + 1000);
  QCOMPARE(model.rowCount(), 2);
  auto cell = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
  // Dates are in milliseconds. A row at exactly midnight shows the date alone, and one 1000 ms
  // later also shows the time with seconds.
  QCOMPARE(cell(0, 0), QStringLiteral("14/11/2022")); // midnight: the date alone
  QCOMPARE(cell(1, 0), QStringLiteral("14/11/2022 00:00:01"));
  QCOMPARE(cell(0, 1), QStringLiteral("anna"));
  // The 150-unit key is cut to 100 in key_, and the CR in the value becomes a space in value_.
  QCOMPARE(cell(0, 2), QString(100, u'k'));
  QCOMPARE(cell(0, 3), QStringLiteral("a b"));
  QCOMPARE(cell(0, 4), QStringLiteral("7"));
  QCOMPARE(cell(1, 1), QStringLiteral("bob"));
}

void TestVirtualTable::modelFollowsTheTableOnlyWhenAttached() {
  VirtualTable table;
  LogTableModel model(&table, dayFirstSettings());
  table.Open();
  addLines(table, {"t|a", "t|b"}, Width::bytes);
  QCOMPARE(model.rowCount(), 2);
  QSignalSpy modelResets(&model, &QAbstractItemModel::modelReset);
  table.DisableControls();
  table.Clear();
  // Detached: the view keeps its rows, which now read empty rather than stale or invalid.
  QCOMPARE(model.rowCount(), 2);
  QCOMPARE(model.data(model.index(1, 1)), QVariant());
  // These three rows reach the model without a modelReset. EnableControls then sends exactly one,
  // after which the model shows 3 rows and row 2 reads "e", since equal dates keep append order.
  addLines(table, {"t|c", "t|d", "t|e"}, Width::bytes);
  QCOMPARE(modelResets.count(), 0);
  table.EnableControls();
  QCOMPARE(modelResets.count(), 1);
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("e"));
}

BRELLIN_TEST_MAIN(TestVirtualTable)
#include "tst_virtualtable.moc"
