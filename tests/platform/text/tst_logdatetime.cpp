/*
 * Checks how log dates and times are read. readLogDate turns the date text from a log file's name
 * into a LogDate, readLogDateTime adds the time read from a line's first field, and readTimeOfDay
 * reads that time straight from bytes through a code page table. The date text is always
 * day/month/year with "/", while the time follows the separators and designators of the
 * FormatSettings in use. A LogDate keeps its text, so a failed line's message quotes the date
 * text, a space and the field together. init fixes now in 2025 for two-digit years, and cleanup
 * restores the system clock.
 */
#include "codepage.h"
#include "datetimetext.h"
#include "errors.h"
#include "logdatetime.h"
#include "testsupport.h"

namespace {

// The fixed settings the tables name.
FormatSettings named(const QString &name) {
  // Every set starts from dayFirstSettings and changes only the fields its name calls for;
  // "dayFirst" itself changes nothing.
  FormatSettings fs = dayFirstSettings();
  if (name == u"comma") {
    fs.decimalSeparator = u',';
  } else if (name == u"monthFirst") {
    fs.shortDateFormat = QStringLiteral("M/d/yyyy");
    fs.dateOrder = DateOrder::MDY;
  } else if (name == u"dots") { // dates and times written with "."
    fs.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    fs.dateSeparator = u'.';
    fs.longTimeFormat = QStringLiteral("HH.mm.ss");
    fs.timeSeparator = u'.';
    fs.decimalSeparator = u',';
  } else if (name == u"greek") {
    fs.timeAMString = QStringLiteral("π.μ.");
    fs.timePMString = QStringLiteral("μ.μ.");
    fs.decimalSeparator = u',';
  } else if (name != u"dayFirst") {
    qFatal("no settings named %s", qPrintable(name));
  }
  return fs;
}

// Milliseconds since day zero: midnight from encodeDate plus the time of day.
qint64 at(int year, int month, int day, int h = 0, int m = 0, int s = 0, int ms = 0) {
  return datetime::encodeDate(year, month, day) + ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// A table's expected value when the text cannot be read.
constexpr qint64 fails = -1;

// The message quotes the whole text tried, the date text and field joined, not the field alone.
QString messageFor(const QString &text) {
  return QStringLiteral("'%1' is not a valid date and time").arg(text);
}

} // namespace

class TestLogDateTime : public QObject {
  Q_OBJECT
private slots:
  // A fixed now makes a two-digit year such as 22 read as 2022 on every run.
  void init() { appclock::setFixedNow(at(2025, 6, 15, 12)); }
  void cleanup() { appclock::useSystemClock(); }

  void fileDate_data();
  void fileDate();
  void lineDateTime_data();
  void lineDateTime();
  void timeAfterTheYearJoinsEveryLine();
  void singleBytesReadAsTheirCodePage();
};

// Each row gives the text taken from a file name and what readLogDate must return, or fails where
// it must throw.
void TestLogDateTime::fileDate_data() {
  QTest::addColumn<QString>("settings");
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("dateTime");

  const qint64 nov14 = at(2022, 11, 14);
  QTest::newRow("day first") << "dayFirst"
                             << "14/11/2022" << nov14;
  QTest::newRow("one-digit day and month") << "dayFirst"
                                           << "4/1/2022" << at(2022, 1, 4);
  QTest::newRow("blanks") << "dayFirst"
                          << " 14 / 11 / 2022 " << nov14;
  QTest::newRow("two-digit year") << "dayFirst"
                                  << "14/11/22" << nov14;
  // A single digit after the year is ignored, as a lone final digit in a line's field is, so the
  // date stays at midnight.
  QTest::newRow("a single final digit after the year") << "dayFirst"
                                                       << "14/11/2022 5" << nov14;
  // Two digits after the year are read as hours: 10 hours add 36,000,000 ms.
  QTest::newRow("a time after the year") << "dayFirst"
                                         << "14/11/2022 10" << nov14 + 36'000'000;
  // The text is always day/month/year with "/", whatever the computer's date settings.
  QTest::newRow("month-first computer") << "monthFirst"
                                        << "04/11/2022" << at(2022, 11, 4);
  // Read month first this would be month 14; it is still read day first.
  QTest::newRow("month-first computer, day 14") << "monthFirst"
                                                << "14/11/2022" << nov14;
  QTest::newRow("dotted computer") << "dots"
                                   << "14/11/2022" << nov14;

  // Text that is no date at all must throw, with the text quoted whole.
  QTest::newRow("error.log") << "dayFirst"
                             << "//error.log" << fails;
  // A day with a dot after it is refused rather than read as 4.
  QTest::newRow("day 4. from 2022_11_4.log") << "dayFirst"
                                             << "4./11/2022" << fails;
  QTest::newRow("month 13") << "dayFirst"
                            << "14/13/2022" << fails;
  QTest::newRow("31 November") << "dayFirst"
                               << "31/11/2022" << fails;
  QTest::newRow("five-digit year") << "dayFirst"
                                   << "14/11/20222" << fails;
  // Even settings that use "." do not make a dotted file date readable.
  QTest::newRow("dotted date on a dotted computer") << "dots"
                                                    << "14.11.2022" << fails;
  // A bad time after the year fails the whole date, not only its time.
  QTest::newRow("bad time after the year") << "dayFirst"
                                           << "14/11/2022 99" << fails;
}

void TestLogDateTime::fileDate() {
  QFETCH(QString, settings);
  QFETCH(QString, text);
  QFETCH(qint64, dateTime);
  // fails is -1, a marker no row uses as a real value.
  if (dateTime == fails) {
    try {
      readLogDate(text, named(settings));
      QFAIL("no error");
    } catch (const ConversionError &e) {
      QCOMPARE(e.message(), messageFor(text));
    }
    return;
  }
  const LogDate date = readLogDate(text, named(settings));
  // The text is kept exactly as given, blanks included, for later messages.
  QCOMPARE(date.text, text);
  QCOMPARE(date.dateTimeMs, dateTime);
  // dayMs drops whatever time followed the year: for "14/11/2022 10" it is midnight while
  // dateTimeMs is 10:00.
  QCOMPARE(date.dayMs, datetime::dateOf(dateTime));
}

void TestLogDateTime::lineDateTime_data() {
  QTest::addColumn<QString>("settings");
  QTest::addColumn<QString>("field1");
  QTest::addColumn<qint64>("time"); // of day, or `fails`

  // Builds a time of day in milliseconds, the part readLogDateTime adds to the date's midnight.
  const auto t = [](int h, int m = 0, int s = 0, int ms = 0) {
    return qint64(((h * 60 + m) * 60 + s) * 1000 + ms);
  };
  QTest::newRow("hh:mm:ss") << "dayFirst"
                            << "10:15:30" << t(10, 15, 30);
  QTest::newRow("hours alone") << "dayFirst"
                               << "10" << t(10);
  QTest::newRow("hours and minutes") << "dayFirst"
                                     << "7:05" << t(7, 5);
  QTest::newRow("milliseconds") << "dayFirst"
                                << "10:15:30.250" << t(10, 15, 30, 250);
  // Digits after the decimal separator count milliseconds directly, not a fraction: ".5" is 5 ms,
  // not 500.
  QTest::newRow("5 after the separator is 5 ms") << "dayFirst"
                                                 << "10:15:30.5" << t(10, 15, 30, 5);
  QTest::newRow("decimal comma") << "comma"
                                 << "10:15:30,250" << t(10, 15, 30, 250);
  // Under a decimal comma a "." ends the time, so the milliseconds and everything after them are
  // ignored.
  QTest::newRow("point under decimal comma") << "comma"
                                             << "10:15:30.250" << t(10, 15, 30);
  QTest::newRow("point under decimal comma, last second") << "comma"
                                                          << "23:59:59.999" << t(23, 59, 59);
  QTest::newRow("designator right after the seconds") << "comma"
                                                      << "03:04:05pm" << t(15, 4, 5);
  QTest::newRow("own designator right after the seconds") << "greek"
                                                          << "03:04:05μ.μ." << t(15, 4, 5);
  // Since the point ends the reading, the PM after it never applies and the hour stays 3.
  QTest::newRow("point, then a designator") << "comma"
                                            << "03:04:05.5 PM" << t(3, 4, 5);
  // Milliseconds are read only after the seconds; after the minutes the decimal part is dropped.
  QTest::newRow("no milliseconds before seconds") << "dayFirst"
                                                  << "10:15.250" << t(10, 15);
  QTest::newRow("blanks between parts") << "dayFirst"
                                        << " 10 : 15 : 30 . 250" << t(10, 15, 30, 250);
  QTest::newRow("rest ignored") << "dayFirst"
                                << "10:15:30 and more 99:99" << t(10, 15, 30);
  QTest::newRow("decimal separator without digits") << "dayFirst"
                                                    << "10:15:30.x" << t(10, 15, 30);
  QTest::newRow("dangling separator") << "dayFirst"
                                      << "10:" << t(10);
  // Text before the first digit is skipped.
  QTest::newRow("text before the digits") << "dayFirst"
                                          << "at 10:15" << t(10, 15);
  QTest::newRow("last second") << "dayFirst"
                               << "23:59:59.999" << t(23, 59, 59, 999);

  // A field with no time in it gives midnight rather than an error.
  QTest::newRow("empty: midnight") << "dayFirst"
                                   << "" << t(0);
  QTest::newRow("no digit: midnight") << "dayFirst"
                                      << "INFO" << t(0);
  // One lone digit at the end of the field is not read as hours, while one followed by more text
  // is.
  QTest::newRow("single final digit: midnight") << "dayFirst"
                                                << "x9" << t(0);
  QTest::newRow("a digit alone: midnight") << "dayFirst"
                                           << "7" << t(0);
  QTest::newRow("a digit, then text") << "dayFirst"
                                      << "7 a" << t(7);

  QTest::newRow("PM after") << "dayFirst"
                            << "3:04:05 PM" << t(15, 4, 5);
  QTest::newRow("pm after, no blank") << "dayFirst"
                                      << "3:04pm" << t(15, 4);
  QTest::newRow("AM before") << "dayFirst"
                             << "am 9:30" << t(9, 30);
  QTest::newRow("PM before") << "dayFirst"
                             << "Pm 9:30" << t(21, 30);
  // With a designator, 12 AM is hour 0 and 12 PM stays 12; other PM hours gain 12.
  QTest::newRow("12 AM is midnight") << "dayFirst"
                                     << "12:30 AM" << t(0, 30);
  QTest::newRow("12 PM is noon") << "dayFirst"
                                 << "12:30 PM" << t(12, 30);
  QTest::newRow("computer's own designator") << "greek"
                                             << "9:30 μ.μ." << t(21, 30);
  // The computer's own designator also matches in capitals.
  QTest::newRow("own designator in capitals") << "greek"
                                              << "Μ.Μ. 9:30" << t(21, 30);
  QTest::newRow("English designator beside own") << "greek"
                                                 << "9:30 PM" << t(21, 30);

  // From here on each row must throw, its message quoting the date text and the field.
  QTest::newRow("25:00:00") << "dayFirst"
                            << "25:00:00" << fails;
  QTest::newRow("minute 60") << "dayFirst"
                             << "10:60" << fails;
  QTest::newRow("second 60") << "dayFirst"
                             << "10:15:60" << fails;
  // Hour 24 fails even though these settings drop milliseconds after a point; 23:59:59.999 above
  // passes as 23:59:59.
  QTest::newRow("point under decimal comma at hour 24") << "comma"
                                                        << "24:00:00.000" << fails;
  // Four digits where the seconds stand are refused, not cut to two.
  QTest::newRow("seconds run on under decimal comma") << "comma"
                                                      << "10:15:3012" << fails;
  QTest::newRow("1000 ms") << "dayFirst"
                           << "10:15:30.1000" << fails;
  // With a designator the hour must lie from 1 to 12, so 13 PM and 0 AM fail.
  QTest::newRow("13 PM") << "dayFirst"
                         << "13:00 PM" << fails;
  QTest::newRow("0 AM") << "dayFirst"
                        << "0:30 AM" << fails;
  // Twenty digits exceed the range of qint64; the hours must fail rather than wrap.
  QTest::newRow("endless hours") << "dayFirst"
                                 << "99999999999999999999" << fails;

  // The mended fault: the date part stays day/month/year with "/"; the time follows the
  // computer's own settings.
  QTest::newRow("month-first computer") << "monthFirst"
                                        << "10:15:30.250" << t(10, 15, 30, 250);
  // Under dotted settings "." separates the time parts and "," starts the milliseconds.
  QTest::newRow("dotted computer") << "dots"
                                   << "10.15.30,250" << t(10, 15, 30, 250);
  // ":" is not the time separator there, so reading stops after the hours.
  QTest::newRow("colon on a dotted computer") << "dots"
                                              << "10:15:30" << t(10);
}

void TestLogDateTime::lineDateTime() {
  QFETCH(QString, settings);
  QFETCH(QString, field1);
  QFETCH(qint64, time);
  const FormatSettings fs = named(settings);
  // Every row reads its field against the plain date text "14/11/2022", so a failing row's message
  // starts with "14/11/2022 ".
  const LogDate date = readLogDate(QStringLiteral("14/11/2022"), fs);
  if (time == fails) {
    try {
      readLogDateTime(date, field1, fs);
      QFAIL("no error");
    } catch (const ConversionError &e) {
      QCOMPARE(e.message(), messageFor(QStringLiteral("14/11/2022 ") + field1));
    }
    return;
  }
  QCOMPARE(readLogDateTime(date, field1, fs), at(2022, 11, 14) + time);
}

// A file name whose year field runs on ("2022 10_11_14.log") gives a date text with more
// after the year; each line's time is read from that text and the line together.
void TestLogDateTime::timeAfterTheYearJoinsEveryLine() {
  const FormatSettings fs = dayFirstSettings();
  // The two digits after the year become hours, as in fileDate.
  const LogDate date = readLogDate(QStringLiteral("14/11/2022 10"), fs);
  // "10 10:15:30": the hours come from the name; what follows them is ignored.
  QCOMPARE(readLogDateTime(date, u"10:15:30", fs), at(2022, 11, 14, 10));

  // A designator after the year adds no time itself but applies to each line's hours.
  const LogDate pm = readLogDate(QStringLiteral("14/11/2022 pm"), fs);
  QCOMPARE(pm.dateTimeMs, at(2022, 11, 14));
  // 3:15 under that pm is 15:15.
  QCOMPARE(readLogDateTime(pm, u"3:15", fs), at(2022, 11, 14, 15, 15));
  try {
    // Hour 13 under pm fails, and the message joins the date text, its pm and the field.
    readLogDateTime(pm, u"13:15", fs);
    QFAIL("no error");
  } catch (const ConversionError &e) {
    QCOMPARE(e.message(), messageFor(QStringLiteral("14/11/2022 pm 13:15")));
  }
}

// Files in a code page are read from their bytes; the designator "μ.μ." is two bytes
// 0xEC and two points in windows-1253.
void TestLogDateTime::singleBytesReadAsTheirCodePage() {
  // codePageTable returns one char16_t for each byte value of the named code page, or null when
  // the name is unknown.
  const char16_t *greek = codePageTable("windows-1253");
  QVERIFY(greek);
  const FormatSettings fs = named(QStringLiteral("greek"));
  // The field ends at "|"; only the bytes before it are passed, as their count.
  const QByteArray afternoon = "9:30:15,5 \xEC.\xEC.|user";
  qint64 time = 0;
  // readTimeOfDay returns false instead of throwing and writes the time through its last argument.
  QVERIFY(readTimeOfDay(reinterpret_cast<const uchar *>(afternoon.constData()),
                        afternoon.indexOf('|'), greek, fs, time));
  // 9:30:15 with the Greek pm is 21:30:15, and ",5" under a decimal comma adds 5 ms.
  QCOMPARE(time, qint64(((21 * 60 + 30) * 60 + 15) * 1000 + 5));

  const QByteArray late = "24:00";
  // Hour 24 is refused here too, by a false return.
  QVERIFY(!readTimeOfDay(reinterpret_cast<const uchar *>(late.constData()), late.size(), greek, fs,
                         time));
}

BRELLIN_TEST_MAIN(TestLogDateTime)
#include "tst_logdatetime.moc"
