// "Refresh" on the real window with real log files in a temporary folder.
#include "windowfixture.h"

#include "BWFileFinder.h"
#include "availablememory.h"
#include "brellinview.h"
#include "codepage.h"
#include "datepicker.h"
#include "datetimetext.h"
#include "defaultlogfolder.h"
#include "directorylistbox.h"
#include "loggridview.h"
#include "refreshplan.h"
#include "virtualtable.h"
#include "waitpanel.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>

#include <algorithm>
#include <memory>

namespace {

struct LogFixture {
  QString path; // below the folder that is refreshed
  QByteArray bytes;
};
using LogFixtures = QList<LogFixture>;

enum class Settings { DayMonthSlash, MonthDaySlash, DayMonthDot, DecimalComma };

FormatSettings formatSettings(Settings kind) {
  FormatSettings fs = dayFirstSettings();
  switch (kind) {
  case Settings::DayMonthSlash:
    break;
  case Settings::MonthDaySlash:
    fs.shortDateFormat = QStringLiteral("MM/dd/yyyy");
    fs.dateOrder = DateOrder::MDY;
    break;
  case Settings::DayMonthDot:
    fs.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    fs.dateSeparator = QLatin1Char('.');
    break;
  case Settings::DecimalComma:
    fs.decimalSeparator = QLatin1Char(',');
    break;
  }
  return fs;
}

// Milliseconds at the start of the given day, as datetime::encodeDate counts them; the pickers'
// bounds and the expected dates are all built from this value.
qint64 day(int y, int m, int d) { return datetime::encodeDate(y, m, d); }
// Adds whole hours as milliseconds: at(2022, 11, 14, 18) is 18 × 3,600,000 = 64,800,000 ms past
// the start of 14 November.
qint64 at(int y, int m, int d, int hours) { return day(y, m, d) + hours * 3'600'000LL; }

// Formats a millisecond value as yyyy-MM-dd hh:mm:ss.zzz, so expected rows compare as text; a time
// part of 37,230,250 ms gives 10:20:30.250, each field zero-padded to its width.
QString dateTimeText(qint64 ms) {
  int y = 0, m = 0, d = 0;
  datetime::decodeDate(ms, y, m, d);
  const qint64 t = datetime::timeOf(ms);
  return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
      .arg(y, 4, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(d, 2, 10, QLatin1Char('0'))
      .arg(t / 3'600'000, 2, 10, QLatin1Char('0'))
      .arg(t / 60'000 % 60, 2, 10, QLatin1Char('0'))
      .arg(t / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(t % 1000, 3, 10, QLatin1Char('0'));
}

// Joins the root and the relative path with "/" and passes them on to the global ::writeFile.
void writeFile(const QString &root, const QString &relative, const QByteArray &bytes) {
  ::writeFile(root + u'/' + relative, bytes);
}

// Builds UTF-16 bytes: a two-byte mark in the chosen order, then each QChar's high and low byte in
// that same order; working per QChar, a character outside the basic plane is written as its two
// surrogate units.
QByteArray utf16(const QString &text, bool bigEndian) {
  QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
  for (const QChar c : text) {
    const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
    out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
  }
  return out;
}

// A file with no byte-order mark is read in the computer's single-byte code page.
QString inAnsiCodePage(const QByteArray &bytes) {
  QString out;
  for (const char byte : bytes)
    out += QChar(ansiCodePage()[uchar(byte)]);
  return out;
}

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
  explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
  int shows = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Show)
      ++shows;
    // Returning false lets every event, the Show included, go on to the widget as usual, so
    // counting never changes what the widget does.
    return false;
  }
};

} // namespace

// The custom column types must be known to the meta-type system before QTest::addColumn and QFETCH
// can carry them.
Q_DECLARE_METATYPE(LogFixtures)
Q_DECLARE_METATYPE(Settings)

class TestRefresh : public WindowFixture {
  Q_OBJECT

private:
  // The rows as the grid shows them: date and time, user, key, value, line and the file's
  // path below the log root.
  QStringList shownRows() const {
    // Only the table's visible rows are read, so rows hidden by a filter are left out of the
    // result.
    const VirtualTable *table = m_window->transaction;
    QStringList rows;
    for (qsizetype i = 0; i < table->visibleCount(); ++i) {
      // The file column holds the full path; cutting the log root's length plus one removes the
      // root and its slash, leaving e.g. "x/2022_11_14.log".
      const QString file = table->visibleText(i, FieldId::filename).mid(logs().size() + 1);
      rows << QStringList{dateTimeText(table->visibleDateMs(i)),
                          table->visibleText(i, FieldId::user),
                          table->visibleText(i, FieldId::key),
                          table->visibleText(i, FieldId::value),
                          table->visibleText(i, FieldId::line),
                          file}
                  .join(u'|');
    }
    return rows;
  }

  // Texts of the FieldId::aa column for the visible rows, in display order.
  QStringList shownNumbers() const { return shown(FieldId::aa); }

private slots:
  void initTestCase() { setUpProgram(); }
  // Each test function starts on a new window pointed at a new, empty log folder, so files written
  // for one row never reach the next.
  void init() { startOnNewLogs(); }

  void cleanup() {
    // Undoes any availablememory::setFixed of a test so later tests see the real memory again; the
    // window and the logs are then released so init builds fresh ones.
    availablememory::useSystem();
    m_window.reset();
    m_logs.reset();
  }

  // Each row gives the files to write, the pickers' from and to, the format settings, the rows
  // expected in display order in the shownRows form, and the start of the one message expected, or
  // an empty text when none is.
  void loadsFolder_data() {
    QTest::addColumn<LogFixtures>("files");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("error");

    const auto ds = Settings::DayMonthSlash;
    const qint64 d14 = day(2022, 11, 14);
    const LogFixtures threeDays = {{"2022_11_13.log", "10:00:00|a"},
                                   {"2022_11_14.log", "10:00:00|b"},
                                   {"2022_11_15.log", "10:00:00|c"}};

    // From 18:00 to 06:00 on one day is an empty span by time, yet the 14 November file loads,
    // because files are chosen by the day in their name.
    QTest::newRow("the range by day, the pickers' times ignored")
        << threeDays << at(2022, 11, 14, 18) << at(2022, 11, 14, 6) << ds
        << QStringList{"2022-11-14 10:00:00.000|b||||2022_11_14.log"} << QString();
    // Reversed days leave no day in range, so nothing is loaded and no message comes.
    QTest::newRow("from after to skips every file")
        << threeDays << day(2022, 11, 15) << day(2022, 11, 13) << ds << QStringList() << QString();
    QTest::newRow("a suffixed name and a sub-folder")
        << LogFixtures{{"2022_11_14_service.log", "08:00:00|s"}, {"x/2022_11_14.log", "09:00|t"}}
        << d14 << d14 << ds
        << QStringList{"2022-11-14 08:00:00.000|s||||2022_11_14_service.log",
                       "2022-11-14 09:00:00.000|t||||x/2022_11_14.log"}
        << QString();
    QTest::newRow("a one-digit day ends the refresh")
        << LogFixtures{{"2022_11_4.log", "10:00:00|a"}} << d14 << d14 << ds << QStringList()
        << "'4./11/2022' is not a valid date and time";
    QTest::newRow("an empty middle line is a row at midnight")
        << LogFixtures{{"2022_11_14.log", "10:00:00|a|k|v|1\r\n\r\n11:00:00|b|k|v|2"}} << d14 << d14
        << ds
        << QStringList{"2022-11-14 00:00:00.000|||||2022_11_14.log",
                       "2022-11-14 10:00:00.000|a|k|v|1|2022_11_14.log",
                       "2022-11-14 11:00:00.000|b|k|v|2|2022_11_14.log"}
        << QString();
    QTest::newRow("a final line break makes no row; LF and a lone CR end lines")
        << LogFixtures{{"2022_11_14.log", "01:00|a\n02:00|b\r03:00|c\r\n"}} << d14 << d14 << ds
        << QStringList{"2022-11-14 01:00:00.000|a||||2022_11_14.log",
                       "2022-11-14 02:00:00.000|b||||2022_11_14.log",
                       "2022-11-14 03:00:00.000|c||||2022_11_14.log"}
        << QString();
    QTest::newRow("an empty file gives no row")
        << LogFixtures{{"2022_11_14.log", ""}} << d14 << d14 << ds << QStringList() << QString();
    QTest::newRow("six fields: the sixth is dropped, escapes stay")
        << LogFixtures{{"2022_11_14.log", "10:15:30|anna|login|<a>\\+</a>|12|extra"}} << d14 << d14
        << ds << QStringList{"2022-11-14 10:15:30.000|anna|login|<a>\\+</a>|12|2022_11_14.log"}
        << QString();
    QTest::newRow("two fields: key, value and line empty")
        << LogFixtures{{"2022_11_14.log", "10:15:30|anna"}} << d14 << d14 << ds
        << QStringList{"2022-11-14 10:15:30.000|anna||||2022_11_14.log"} << QString();
    // Under a decimal comma only a comma brings milliseconds; "31.250" loads as 31.000.
    QTest::newRow("decimal comma: a comma gives milliseconds, a point is ignored")
        << LogFixtures{{"2022_11_14.log", "10:15:30,250|a\r\n10:15:31.250|b"}} << d14 << d14
        << Settings::DecimalComma
        << QStringList{"2022-11-14 10:15:30.250|a||||2022_11_14.log",
                       "2022-11-14 10:15:31.000|b||||2022_11_14.log"}
        << QString();
    // The digits after the point are taken as a count of milliseconds, not a fraction: ".5" gives
    // 005, not 500.
    QTest::newRow("decimal point")
        << LogFixtures{{"2022_11_14.log", "10:15:30.250|a\r\n10:15:31.5|b"}} << d14 << d14 << ds
        << QStringList{"2022-11-14 10:15:30.250|a||||2022_11_14.log",
                       "2022-11-14 10:15:31.005|b||||2022_11_14.log"}
        << QString();
    // The line before the bad one is kept and the line after it is never read; the counter then
    // keeps its earlier value.
    QTest::newRow("25:00:00 ends the refresh after the lines before it")
        << LogFixtures{{"2022_11_14.log", "10:00:00|a\r\n25:00:00|b\r\n11:00:00|c"}} << d14 << d14
        << ds << QStringList{"2022-11-14 10:00:00.000|a||||2022_11_14.log"}
        << "'14/11/2022 25:00:00' is not a valid date and time";
    // error.log has no date in its name and ends the refresh once reached, so the x/y file after
    // it is never read.
    QTest::newRow("error.log among dated files")
        << LogFixtures{{"2022_11_14.log", "10:00|a"},
                       {"x/error.log", "10:00|b"},
                       {"x/y/2022_11_14.log", "10:00|c"}}
        << d14 << d14 << ds << QStringList{"2022-11-14 10:00:00.000|a||||2022_11_14.log"}
        << "'//error.log' is not a valid date and time";
    // error.log fails even with every dated file out of range, so the name's date is read for each
    // listed file before the range is applied.
    QTest::newRow("error.log fails although no file is in range")
        << LogFixtures{{"2022_11_14.log", "10:00|a"}, {"x/error.log", ""}} << day(2023, 1, 1)
        << day(2023, 1, 1) << ds << QStringList() << "'//error.log' is not a valid date and time";
    // The folder x/2022_11_14.log matches the mask and its name is in range, so opening it fails;
    // "<logs>" in the message is replaced with the real root before comparing.
    QTest::newRow("a folder named like a log file in range cannot be read")
        << LogFixtures{{"2022_11_14.log", "10:00|a"}, {"x/2022_11_14.log/keep.txt", ""}} << d14
        << d14 << ds << QStringList{"2022-11-14 10:00:00.000|a||||2022_11_14.log"}
        << "Cannot open file \"<logs>/x/2022_11_14.log\"";

    // The same kind of folder named for the 15th is out of range, so it is never opened and no
    // message comes.
    QTest::newRow("a file out of range is not even opened")
        << LogFixtures{{"2022_11_14.log", "10:00|a"}, {"x/2022_11_15.log/keep.txt", ""}} << d14
        << d14 << ds << QStringList{"2022-11-14 10:00:00.000|a||||2022_11_14.log"} << QString();

    // The file's name is read as day/month/year with "/" whatever the computer's order and
    // separator; the line's time under its time settings.
    QTest::newRow("month-first settings date 2022_11_04 on 4 November")
        << LogFixtures{{"2022_11_04.log", "10:00:00|a"}} << day(2022, 11, 4) << day(2022, 11, 4)
        << Settings::MonthDaySlash << QStringList{"2022-11-04 10:00:00.000|a||||2022_11_04.log"}
        << QString();
    QTest::newRow("dotted dates still read the file's name")
        << LogFixtures{{"2022_11_04.log", "10:00:00|a"}} << day(2022, 11, 4) << day(2022, 11, 4)
        << Settings::DayMonthDot << QStringList{"2022-11-04 10:00:00.000|a||||2022_11_04.log"}
        << QString();

    // Greek text checks that characters beyond Latin-1 survive each marked encoding.
    const QString greek = QStringLiteral("Γιώργος");
    QTest::newRow("UTF-8 with its mark")
        << LogFixtures{{"2022_11_14.log", "\xEF\xBB\xBF" + ("10:00|" + greek).toUtf8()}} << d14
        << d14 << ds << QStringList{"2022-11-14 10:00:00.000|" + greek + "||||2022_11_14.log"}
        << QString();
    QTest::newRow("UTF-16 little-endian")
        << LogFixtures{{"2022_11_14.log", utf16("10:00|" + greek + "\r\n11:00|b\r\n", false)}}
        << d14 << d14 << ds
        << QStringList{"2022-11-14 10:00:00.000|" + greek + "||||2022_11_14.log",
                       "2022-11-14 11:00:00.000|b||||2022_11_14.log"}
        << QString();
    QTest::newRow("UTF-16 big-endian")
        << LogFixtures{{"2022_11_14.log", utf16("10:00|" + greek, true)}} << d14 << d14 << ds
        << QStringList{"2022-11-14 10:00:00.000|" + greek + "||||2022_11_14.log"} << QString();
    const QByteArray utf8NoMark = "10:00|caf\xC3\xA9";
    // Without a mark the multi-byte sequence is read byte by byte, so the expected text is built
    // through the same code page table the reader uses.
    QTest::newRow("UTF-8 without a mark is read in the ANSI code page")
        << LogFixtures{{"2022_11_14.log", utf8NoMark}} << d14 << d14 << ds
        << QStringList{"2022-11-14 10:00:00.000|" + inAnsiCodePage("caf\xC3\xA9") +
                       "||||2022_11_14.log"}
        << QString();
  }

  void loadsFolder() {
    QFETCH(LogFixtures, files);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(Settings, settings);
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    // Messages that name a path show the real temporary root, known only at run time.
    error.replace(QStringLiteral("<logs>"), logs());

    for (const LogFixture &file : files)
      writeFile(logs(), file.path, file.bytes);
    pointAt(logs(), from, to, formatSettings(settings));
    // A value no refresh here would set, so the checks can tell whether the refresh replaced the
    // counter or left it.
    m_window->count_files->setText(QStringLiteral("41")); // the refresh before
    // Text in the search box shows whether the refresh cleared it.
    m_window->search_text->setText(QStringLiteral("words"));

    ReportRecorder reports;
    // The click runs the whole refresh before returning, so the checks below see its end state.
    m_window->go_search->click();

    QCOMPARE(shownRows(), rows);
    // The grid's model must agree with the table's visible rows, not only the table itself.
    QCOMPARE(m_window->tlist->model()->rowCount(), rows.size()); // the grid shows them too
    QVERIFY(m_window->search_text->text().isEmpty());
    verifyRefreshEnded();
    // After success the counter shows the rows loaded; after a failure there is exactly one
    // message, starting with the expected text, and the counter keeps 41.
    if (error.isEmpty()) {
      QCOMPARE(reports.messages, QStringList());
      QCOMPARE(m_window->count_files->text(), QString::number(rows.size()));
    } else {
      QCOMPARE(reports.messages.size(), 1);
      QVERIFY2(reports.messages[0].startsWith(error), qPrintable(reports.messages[0]));
      QCOMPARE(m_window->count_files->text(), QStringLiteral("41"));
    }
  }

  // The application's own log folder is never loaded; its sub-folders and the same path in
  // other letter case are.
  void defaultFolder_data() {
    QTest::addColumn<QString>("below"); // below the default log folder's parent
    QTest::addColumn<bool>("loads");
    // Only the exact default folder is refused; a sub-folder or the same name in other letter case
    // is a different path and loads.
    QTest::newRow("the folder itself") << "ORLU" << false;
    QTest::newRow("a sub-folder") << "ORLU/old" << true;
    QTest::newRow("other letter case") << "orlu" << true;
  }

  void defaultFolder() {
    QFETCH(QString, below);
    QFETCH(bool, loads);
    // A first refresh gives two rows and counter 2, so a refused second refresh can be told apart
    // from one that loads.
    writeFile(logs(), QStringLiteral("2022_11_14.log"), "10:00|a\r\n11:00|b");
    pointAt(logs(), day(2022, 11, 14), day(2022, 11, 14));
    m_window->go_search->click();
    QCOMPARE(m_window->count_files->text(), QStringLiteral("2"));

    // cleanPath folds the "../" so the folder is a plain path built from the default log folder's
    // parent.
    const QString folder = QDir::cleanPath(defaultLogFolder() + "../" + below);
    writeFile(folder, QStringLiteral("2022_11_14.log"), "10:00|a");
    m_window->DirectoryListBoxEx1->setDirectory(folder);
    m_window->search_text->setText(QStringLiteral("words"));
    // pw's showings are counted and the bar is set to 37 of 100, so a refused refresh can be shown
    // to leave both untouched.
    ShowCounter panel(m_window->pw);
    m_window->ProgressBar->setRange(0, 100);
    m_window->ProgressBar->setValue(37);

    ReportRecorder reports;
    m_window->go_search->click();

    QCOMPARE(reports.messages, QStringList());
    // When refused, the counter, the rows, the search text and the bar keep what the first refresh
    // left and pw is never shown; when loaded, the new folder's one row replaces them.
    QCOMPARE(m_window->count_files->text(), loads ? QStringLiteral("1") : QStringLiteral("2"));
    QCOMPARE(m_window->transaction->RecordCount(), loads ? 1 : 2);
    QCOMPARE(m_window->search_text->text().isEmpty(), loads);
    QCOMPARE(m_window->ProgressBar->maximum() == 100 && m_window->ProgressBar->value() == 37,
             !loads);
    QCOMPARE(panel.shows > 0, loads);
  }

  void progressStepsAfterEveryFile() {
    // Nested folders fix the finder's order. A skipped file and an empty one count too.
    writeFile(logs(), QStringLiteral("2022_11_14.log"), "10:00|a\r\n11:00|b");
    writeFile(logs(), QStringLiteral("x/2022_11_15.log"), "10:00|c");
    writeFile(logs(), QStringLiteral("x/y/2022_11_14.log"), "");
    pointAt(logs(), day(2022, 11, 14), day(2022, 11, 14));
    QProgressBar *bar = m_window->ProgressBar;
    bar->setRange(0, 100);
    bar->setValue(1); // where the refresh before left it

    QList<std::pair<int, qsizetype>> steps; // the bar's position and the rows added by then
    // Each change of the bar's value is recorded together with the number of rows in the table at
    // that moment.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
      steps.append({value, m_window->transaction->RecordCount()});
    });
    m_window->go_search->click();

    // The bar is first reset to 0 with no rows; after the first file it reads 1 with that file's
    // two rows in the table, after the skipped 15 November file 2 with no more rows, and no step
    // is recorded for the empty third file before it goes back to 0.
    const QList<std::pair<int, qsizetype>> expected = {{0, 0}, {1, 2}, {2, 2}, {0, 2}};
    QCOMPARE(steps, expected);
    QCOMPARE(bar->maximum(), 2);
  }

  // The middle file fails at 99:00 after its first line: the bar stays at 1 for the one finished
  // file, the table holds that file's row and the failing file's row read before the bad line, and
  // the x/y file is never read.
  void progressStaysWhereAFailureLeftIt() {
    writeFile(logs(), QStringLiteral("2022_11_14.log"), "10:00|a");
    writeFile(logs(), QStringLiteral("x/2022_11_14.log"), "10:00|a\r\n99:00|b");
    writeFile(logs(), QStringLiteral("x/y/2022_11_14.log"), "12:00|c");
    pointAt(logs(), day(2022, 11, 14), day(2022, 11, 14));
    ReportRecorder reports;
    m_window->go_search->click();
    QCOMPARE(reports.messages.size(), 1);
    QCOMPARE(m_window->ProgressBar->value(), 1);
    QCOMPARE(m_window->transaction->RecordCount(), 2);
  }

  // A load that will not fit in the memory or the address space left is refused before any
  // file is read, so the line whose time cannot be read is never met; the last refresh's rows are
  // gone, and the counter keeps its value.
  void loadThatDoesNotFitIsRefused_data() {
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<qint64>("addressSpace");
    QTest::addColumn<QString>("shortOf"); // of what, or empty when the load goes ahead
    // 2^40 bytes, far more than two small files need.
    const qint64 plenty = qint64(1) << 40;
    QTest::newRow("no memory") << qint64(0) << plenty << "memory";
    // 16 + 9 is the size of the two files in range: "10:00|a\r\n11:00|b" is 16 bytes and
    // "99:00|c\r\n" is 9; memory equal to that is still refused.
    QTest::newRow("memory of the logs' size") << qint64(16 + 9) << plenty << "memory";
    QTest::newRow("address space of the logs' size") << plenty << qint64(16 + 9) << "address space";
    QTest::newRow("plenty") << plenty << plenty << "";
  }

  void loadThatDoesNotFitIsRefused() {
    QFETCH(qint64, memory);
    QFETCH(qint64, addressSpace);
    QFETCH(QString, shortOf);
    writeFile(logs(), QStringLiteral("2022_11_14.log"), "10:00|a\r\n11:00|b");
    pointAt(logs(), day(2022, 11, 14), day(2022, 11, 14));
    m_window->go_search->click();
    QCOMPARE(m_window->count_files->text(), QStringLiteral("2"));

    // Added after the first refresh; its bad time is reached only if the load is allowed to start.
    writeFile(logs(), QStringLiteral("x/2022_11_14.log"), "99:00|c\r\n");
    // Fixes the memory and address space the size check sees; cleanup puts the system values back.
    availablememory::setFixed(memory, addressSpace);
    ReportRecorder reports;
    m_window->go_search->click();

    QCOMPARE(reports.messages.size(), 1);
    if (!shortOf.isEmpty()) {
      const QString message = reports.messages[0];
      const QString start =
          QStringLiteral("Not enough %1 to load the logs in range: %2 of logs need about ")
              .arg(shortOf, dataSizeText(16 + 9));
      const qint64 available = shortOf == u"memory" ? memory : addressSpace;
      const QString end = QStringLiteral(", and %1 is available.").arg(dataSizeText(available));
      QVERIFY2(message.startsWith(start) && message.endsWith(end), qPrintable(message));
      // A refused load shows no rows, not even the two from the refresh before.
      QCOMPARE(m_window->transaction->RecordCount(), 0);
    } else {
      QCOMPARE(reports.messages[0],
               QStringLiteral("'14/11/2022 99:00' is not a valid date and time"));
      // With plenty, the first file's two rows load before the x file's bad line ends the refresh.
      QCOMPARE(m_window->transaction->RecordCount(), 2);
    }
    QCOMPARE(m_window->count_files->text(), QStringLiteral("2"));
    verifyRefreshEnded();
  }

  // Lines that the sample took for long turn out empty: the check lets the load start, and
  // the load stops on the way, before the memory runs out. The rows of the file before are
  // shown and the message says how many; the counter keeps the last refresh's value, as
  // after any failure.
  void loadStoppedOnTheWayShowsItsRows() {
    writeFile(logs(), QStringLiteral("2022_11_13.log"), "10:00|a\r\n11:00|b\r\n");
    QByteArray deceiving;
    // Each line is 6 + 1000 + 2 = 1008 bytes, so the loop stops at 131 lines: 130 lines make
    // 131,040 bytes, short of 131,072.
    while (deceiving.size() < 128 * 1024)
      deceiving += "12:00|" + QByteArray(1000, 'v') + "\r\n";
    // A million bare line feeds follow; each ends an empty line that loads as a row at midnight
    // and the last makes no row, so the file gives 131 + 1,048,576 rows, as the counter below
    // shows.
    writeFile(logs(), QStringLiteral("2022_11_14.log"), deceiving + QByteArray(1024 * 1024, '\n'));
    pointAt(logs(), day(2022, 11, 14), day(2022, 11, 14));
    m_window->go_search->click();
    const QString allOfTheDay = QString::number(131 + 1024 * 1024);
    QCOMPARE(m_window->count_files->text(), allOfTheDay);

    pointAt(logs(), day(2022, 11, 13), day(2022, 11, 14));
    // The plan covers both files of the new two-day range under day-first settings, the same range
    // the pickers now hold.
    const RefreshPlan plan = planRefresh(
        {logs() + QStringLiteral("/2022_11_13.log"), logs() + QStringLiteral("/2022_11_14.log")},
        day(2022, 11, 13), day(2022, 11, 14), dayFirstSettings());
    // What the plan foresees and a little more: far less than the million empty lines take.
    availablememory::setFixed(memoryToLoad(plan) + 4 * 1024 * 1024);
    ReportRecorder reports;
    m_window->go_search->click();

    QCOMPARE(reports.messages,
             QStringList{QStringLiteral("Not enough memory to load the logs in range: loading "
                                        "stopped after 2 rows, which are shown.")});
    // Only the 13 November file's two rows are shown; loading stopped inside the next file.
    QCOMPARE(shown(FieldId::user), (QStringList{"a", "b"}));
    QCOMPARE(m_window->count_files->text(), allOfTheDay);
    verifyRefreshEnded();
  }

  void numbersRunOnAcrossFiles() {
    QByteArray ten, five;
    // Ten lines from 10:00 to 10:09, users u0 to u9, the third field "odd" or "even" by the line's
    // index.
    for (int i = 0; i < 10; ++i)
      ten += QStringLiteral("10:%1|u%2|%3\r\n")
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(i)
                 .arg(i % 2 ? "odd" : "even")
                 .toUtf8();
    // Five lines from 09:00 to 09:04, all marked "even".
    for (int i = 0; i < 5; ++i)
      five += QStringLiteral("09:%1|v%2|even\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(i).toUtf8();
    writeFile(logs(), QStringLiteral("2022_11_14.log"), ten);
    writeFile(logs(), QStringLiteral("x/2022_11_14.log"), five);
    pointAt(logs(), day(2022, 11, 14), day(2022, 11, 14));

    m_window->go_search->click();
    QCOMPARE(m_window->count_files->text(), QStringLiteral("15"));
    // The second file's lines come earlier in the day, so they are shown first.
    QCOMPARE(shownNumbers(), QString("11 12 13 14 15 1 2 3 4 5 6 7 8 9 10").split(u' '));

    // A filter in force hides rows, but every line is counted and numbered.
    QTest::keyClicks(m_window->search_text, QStringLiteral("odd"));
    // Return enters the typed filter; the click after it refreshes with the filter in force.
    QTest::keyClick(m_window->search_text, Qt::Key_Return);
    m_window->go_search->click();
    QCOMPARE(m_window->count_files->text(), QStringLiteral("15"));
    // The odd lines are indexes 1, 3, 5, 7 and 9 of the first file, the 2nd, 4th and so on of its
    // lines, so the numbers shown are 2, 4, 6, 8 and 10 while the counter still reads 15.
    QCOMPARE(shownNumbers(), QString("2 4 6 8 10").split(u' '));
  }

  void removedFolderLoadsNothing() {
    writeFile(logs(), QStringLiteral("a/2022_11_14.log"), "10:00|a");
    writeFile(logs(), QStringLiteral("b/2022_11_14.log"), "10:00|b");
    // Only folder a is refreshed at first, giving counter 1.
    pointAt(logs() + "/a", day(2022, 11, 14), day(2022, 11, 14));
    m_window->go_search->click();
    QCOMPARE(m_window->count_files->text(), QStringLiteral("1"));

    // The finder still holds folder a; nothing of it may be shown for folder b.
    m_window->DirectoryListBoxEx1->setDirectory(logs() + "/b");
    // The folder is deleted after it is selected, so the refresh meets a folder that no longer
    // exists.
    QVERIFY(QDir(logs() + "/b").removeRecursively());
    ReportRecorder reports;
    m_window->go_search->click();
    QCOMPARE(reports.messages, QStringList{"Folder \"" + logs() + "/b\" does not exist"});
    // No row of folder a may remain, and the counter keeps 1, as after any failure.
    QCOMPARE(m_window->transaction->RecordCount(), 0);
    QCOMPARE(m_window->count_files->text(), QStringLiteral("1"));
    verifyRefreshEnded();
  }

  void folderClick_data() {
    QTest::addColumn<bool>("autoSearch");
    QTest::newRow("Auto search on refreshes") << true;
    QTest::newRow("Auto search off only shows the folder") << false;
  }

  void folderClick() {
    QFETCH(bool, autoSearch);
    writeFile(logs(), QStringLiteral("sub/2022_11_14.log"), "10:00|a");
    pointAt(logs(), day(2022, 11, 14), day(2022, 11, 14));
    m_window->auto_search->setChecked(autoSearch);
    // 41 shows whether the click's refresh ran.
    m_window->count_files->setText(QStringLiteral("41"));

    DirectoryListBox *tree = m_window->DirectoryListBoxEx1;
    // lineOf finds the tree item for the folder; scrolling makes it visible so the click at its
    // rectangle's centre lands on it.
    QTreeWidgetItem *line = tree->lineOf(logs() + "/sub");
    QVERIFY(line);
    tree->scrollToItem(line);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(line).center());

    QCOMPARE(m_window->selected_dir->text(), logs() + "/sub");
    // The folder is shown in both cases; only with Auto search ticked does the click refresh,
    // replacing 41 with the one row.
    QCOMPARE(m_window->count_files->text(),
             autoSearch ? QStringLiteral("1") : QStringLiteral("41"));
  }

  // The workers read ahead of the file being added to the table; a failure in the middle must leave
  // exactly what reading one file after another leaves.
  void parallelLoadMatchesReadingOneFileAfterAnother() {
    // A fixed seed gives the same files, lines and failing line on every run.
    QRandomGenerator random(7);
    const QStringList users = {"anna", "Γιώργος", "nikos", "maria"};
    // The line at badLine gets hour 24; every other hour comes from a random time below one day,
    // so it is 0 to 23 and only badLine can fail; about one line in three gets 00 seconds, and the
    // last field is the line's index.
    auto logText = [&](int lines, int badLine) {
      QString text;
      for (int i = 0; i < lines; ++i) {
        const int ms = random.bounded(86'400'000);
        text += QStringLiteral("%1:%2:%3.%4|%5|k%6|v%7|%8\r\n")
                    .arg(i == badLine ? 24 : ms / 3'600'000, 2, 10, QLatin1Char('0'))
                    .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(random.bounded(3) ? ms / 1000 % 60 : 0, 2, 10, QLatin1Char('0'))
                    .arg(ms % 1000, 3, 10, QLatin1Char('0'))
                    .arg(users[random.bounded(users.size())])
                    .arg(random.bounded(50))
                    .arg(random.bounded(1000))
                    .arg(i);
      }
      // One file in ten gets the UTF-8 mark, one in ten UTF-16 in a random byte order, and the
      // rest Latin-1 with no mark, read back through the code page.
      switch (random.bounded(10)) {
      case 0:
        return "\xEF\xBB\xBF" + text.toUtf8();
      case 1:
        return utf16(text, random.bounded(2));
      default:
        return text.toLatin1(); // Greek becomes "?"
      }
    };
    // Files spread over folders and levels, a few of them out of range.
    for (int f = 0; f < 90; ++f)
      writeFile(logs(),
                QStringLiteral("d%1/%2/2023_03_%3_%4.log")
                    .arg(f % 7)
                    .arg(f % 3 ? "deep/er" : "")
                    .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'))
                    .arg(f),
                logText(random.bounded(400), -1));
    // The range is 3 to 25 March; days 1, 2 and 26 to 28 drawn for names fall outside it.
    const qint64 from = day(2023, 3, 3), to = day(2023, 3, 25);
    auto fileDay = [](const QString &path) {
      // The day sits at characters 8 and 9 of the name: "2023_03_07_12.log" gives day 7.
      return day(2023, 3, QFileInfo(path).fileName().mid(8, 2).toInt());
    };

    // Lists every .log file below the root, sub-folders included, in the order the expected rows
    // are built in.
    TBWFileFinder finder;
    finder.SetInSubFolders(true);
    finder.SetPath(logs());
    finder.SetFileMask(QStringLiteral("*.log"));
    const QStringList listed = finder.SearchForFiles();
    // The middle file of the list, put in range, fails halfway through its lines.
    const QString failing = listed[listed.size() / 2];
    const QString failingName = QFileInfo(failing).fileName();
    // mid(10) keeps the "_f.log" after the date, so the new name keeps the file's own suffix and
    // lands on the 15th, inside the range.
    const QString inRangeName = QStringLiteral("2023_03_15") + failingName.mid(10);
    QVERIFY(QFile::remove(failing));
    writeFile(QFileInfo(failing).path(), inRangeName, logText(100, 50));
    const QStringList files = finder.SearchForFiles();
    // Only the name changed, so the list keeps its length.
    QCOMPARE(files.size(), listed.size());

    pointAt(logs(), from, to);
    ReportRecorder reports;
    m_window->go_search->click();

    // The same folder read one file after another, in the finder's order.
    struct Row {
      qint64 date;
      int aa;
      QString text;
    };
    std::vector<Row> expected;
    QString failure;
    // Reads each in-range file in the finder's order and stops at the first bad line, keeping the
    // rows read before it.
    for (const QString &path : files) {
      if (fileDay(path) < from || fileDay(path) > to)
        continue;
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      QString text;
      // Decoding follows the mark: UTF-8 and UTF-16 marks are skipped and the rest decoded; bytes
      // with no mark go through the same code page table as the reader.
      if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
      else if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
      else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
      else
        text = inAnsiCodePage(bytes);
      // Every generated line ends with CR LF, so the split leaves one empty text after the last
      // break.
      QStringList lines = text.split(QStringLiteral("\r\n"));
      lines.removeLast(); // after the final line break
      for (const QString &line : lines) {
        const QStringList field = line.split(u'|');
        const QStringList time = field[0].split(QRegularExpression(QStringLiteral("[:.]")));
        // Only the bad line has an hour above 23; its message names the 15th, the day the failing
        // file was renamed to.
        if (time[0].toInt() > 23) {
          failure = QStringLiteral("'15/03/2023 %1' is not a valid date and time").arg(field[0]);
          break;
        }
        // The file's day plus hours, minutes and seconds in milliseconds plus the milliseconds
        // field: "10:20:30.250" adds 37,230,250.
        const qint64 ms =
            fileDay(path) +
            ((time[0].toInt() * 60 + time[1].toInt()) * 60 + time[2].toInt()) * 1000LL +
            time[3].toInt();
        const QStringList shown = {dateTimeText(ms), field[1], field[2],
                                   field[3],         field[4], path.mid(logs().size() + 1)};
        // aa counts rows in reading order, from 1.
        expected.push_back({ms, int(expected.size()) + 1, shown.join(u'|')});
      }
      if (!failure.isEmpty())
        break;
    }
    // A stable sort keeps reading order among equal times, as the grid is expected to.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Row &a, const Row &b) { return a.date < b.date; });
    QStringList expectedRows, expectedNumbers;
    for (const Row &row : expected) {
      expectedRows << row.text;
      expectedNumbers << QString::number(row.aa);
    }

    // A seed that produced no failure would leave the message comparison checking nothing.
    QVERIFY(!failure.isEmpty());
    QCOMPARE(reports.messages, QStringList{failure});
    QCOMPARE(shownRows(), expectedRows);
    QCOMPARE(shownNumbers(), expectedNumbers);
    verifyRefreshEnded();
  }
};

// Produces the main function that runs this class's tests.
BRELLIN_TEST_MAIN(TestRefresh)
#include "tst_refresh.moc"
