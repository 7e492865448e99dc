/*
 * Checks the date and time text conversions against fixed tables. It covers which formats,
 * separators and designators FormatSettings takes from a Qt locale, that dates written with those
 * settings read back, and the day count from 30 December 1899. It also covers how dateTimeToStr
 * shows a value, which texts strToDate accepts or refuses, and how error messages cut long values.
 * Values are milliseconds since day zero, built with at(). Rows that depend on the current year
 * fix appclock first, and cleanup switches back to the system clock after every row so a fixed
 * time never leaks into clock() or later rows.
 */
#include "datetimetext.h"
#include "errors.h"
#include "formatsettings.h"
#include "logdatetime.h"
#include "numbertext.h"
#include "testsupport.h"

#include <limits>

namespace {

// Sets only the four fields the named tables vary; every other field keeps the default of a fresh
// FormatSettings.
FormatSettings settings(const QString &shortDate, DateOrder order, QChar dateSeparator,
                        const QString &longTime) {
  FormatSettings fs;
  fs.shortDateFormat = shortDate;
  fs.dateOrder = order;
  fs.dateSeparator = dateSeparator;
  fs.longTimeFormat = longTime;
  return fs;
}

// The fixed settings the tables name.
FormatSettings named(const QString &name) {
  // Each table row names its settings by a short key; an unknown key ends the run through qFatal,
  // so a mistyped row cannot pass by quietly testing some default.
  if (name == u"dmy")
    return settings(QStringLiteral("dd/MM/yyyy"), DateOrder::DMY, u'/', QStringLiteral("HH:mm:ss"));
  if (name == u"mdy")
    return settings(QStringLiteral("M/d/yyyy"), DateOrder::MDY, u'/', QStringLiteral("h:mm:ss AP"));
  if (name == u"ymd")
    return settings(QStringLiteral("yyyy-MM-dd"), DateOrder::YMD, u'-', QStringLiteral("HH:mm:ss"));
  if (name == u"dots")
    return settings(QStringLiteral("dd.MM.yyyy"), DateOrder::DMY, u'.', QStringLiteral("HH:mm:ss"));
  // Only "el" comes from a locale, so its output follows Qt's locale data; settingsFromLocale pins
  // the el_GR fields that the display rows rely on.
  if (name == u"el")
    return FormatSettings::fromLocale(QLocale(QStringLiteral("el_GR")));
  qFatal("no settings named %s", qPrintable(name));
}

// A table's expected date for a text that is no date.
constexpr qint64 notADate = std::numeric_limits<qint64>::min();

// Milliseconds since day zero: encodeDate gives the milliseconds of that day's midnight and the
// time of day is added on top, so at(1899, 12, 30, 1) is 0 + 3,600,000. The time part stays within
// int, at most 86,399,999 for 23:59:59.999.
qint64 at(int year, int month, int day, int h = 0, int m = 0, int s = 0, int ms = 0) {
  return datetime::encodeDate(year, month, day) + ((h * 60 + m) * 60 + s) * 1000 + ms;
}

} // namespace

class TestDateTimeText : public QObject {
  Q_OBJECT
private slots:
  // Runs after every row, so a fixed now set by strToDate never reaches clock() or the next row.
  void cleanup() { appclock::useSystemClock(); }

  void settingsFromLocale_data();
  void settingsFromLocale();
  void localeDatesReadBack_data();
  void localeDatesReadBack();
  void dayCount_data();
  void dayCount();
  void display_data();
  void display();
  void strToDate_data();
  void strToDate();
  void messagesQuoteTheStartOfLongValues_data();
  void messagesQuoteTheStartOfLongValues();
  void clock();
};

// QTest finds each column by name through the QTEST calls in settingsFromLocale, so names and
// types here must stay in step with them.
void TestDateTimeText::settingsFromLocale_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("shortDate");
  QTest::addColumn<int>("order");
  QTest::addColumn<QChar>("dateSeparator");
  QTest::addColumn<QString>("longTime");
  QTest::addColumn<QChar>("timeSeparator");
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<QString>("am");
  QTest::addColumn<QString>("pm");

  // The order column holds DateOrder as int, and settingsFromLocale casts the value it reads the
  // same way before comparing.
  const auto DMY = int(DateOrder::DMY), MDY = int(DateOrder::MDY), YMD = int(DateOrder::YMD);
  // Two-digit years widened, the time zone dropped.
  QTest::newRow("en_US") << "en_US"
                         << "M/d/yyyy" << MDY << QChar(u'/') << "h:mm:ss AP" << QChar(u':')
                         << QChar(u'.') << "AM"
                         << "PM";
  // Greek shows that the decimal separator and both designators come from the locale, not from
  // fixed English defaults.
  QTest::newRow("el_GR") << "el_GR"
                         << "d/M/yyyy" << DMY << QChar(u'/') << "h:mm:ss AP" << QChar(u':')
                         << QChar(u',') << "π.μ."
                         << "μ.μ.";
  // de_DE keeps "." as the date separator and still expects "AM" and "PM" as designators in this
  // table.
  QTest::newRow("de_DE") << "de_DE"
                         << "dd.MM.yyyy" << DMY << QChar(u'.') << "HH:mm:ss" << QChar(u':')
                         << QChar(u',') << "AM"
                         << "PM";
  // "d MMM yyyy" names the month: the numeric fallback.
  QTest::newRow("C") << "C"
                     << "dd/MM/yyyy" << DMY << QChar(u'/') << "HH:mm:ss" << QChar(u':')
                     << QChar(u'.') << "AM"
                     << "PM";
  // "yyyy. MM. dd." loses its final "." so that its dates read back.
  QTest::newRow("hu_HU") << "hu_HU"
                         << "yyyy. MM. dd" << YMD << QChar(u'.') << "H:mm:ss" << QChar(u':')
                         << QChar(u',') << "de."
                         << "du.";
  // Finnish writes times with "." as well, so the time separator here is the same character as the
  // date separator.
  QTest::newRow("fi_FI") << "fi_FI"
                         << "d.M.yyyy" << DMY << QChar(u'.') << "H.mm.ss" << QChar(u'.')
                         << QChar(u',') << "ap."
                         << "ip.";
}

// Builds settings from a real QLocale, so these rows follow the locale data of the Qt the run
// links against.
void TestDateTimeText::settingsFromLocale() {
  QFETCH(QString, locale);
  const FormatSettings fs = FormatSettings::fromLocale(QLocale(locale));
  QTEST(fs.shortDateFormat, "shortDate");
  QTEST(int(fs.dateOrder), "order");
  QTEST(fs.dateSeparator, "dateSeparator");
  QTEST(fs.longTimeFormat, "longTime");
  QTEST(fs.timeSeparator, "timeSeparator");
  QTEST(fs.decimalSeparator, "decimal");
  QTEST(fs.timeAMString, "am");
  QTEST(fs.timePMString, "pm");
}

// What the settings write, they read: the settings file stores dates this way.
void TestDateTimeText::localeDatesReadBack_data() {
  QTest::addColumn<QString>("locale");
  // More locales than the table above: for these only the round trip is checked, not the formats
  // themselves.
  for (const char *name : {"en_US", "el_GR", "de_DE", "C", "hu_HU", "bg_BG", "ar_EG", "ko_KR",
                           "ja_JP", "lt_LT", "nl_NL", "zh_CN"})
    QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDateTimeText::localeDatesReadBack() {
  QFETCH(QString, locale);
  const FormatSettings fs = FormatSettings::fromLocale(QLocale(locale));
  // Each day catches a different mistake: 4 November read in the wrong order becomes 11 April, 31
  // December cannot be swapped at all, and 29 February exists only in leap years.
  for (const qint64 day : {at(2022, 11, 4), at(1999, 12, 31), at(2024, 2, 29)}) {
    // One hour past midnight is added, so dateToStr must drop the time and strToDate must give
    // midnight again.
    const QString text = datetime::dateToStr(day + 3'600'000, fs);
    QCOMPARE(datetime::strToDate(text, fs), day);
  }
}

// 1 March 1900 is 61: 30 and 31 December give 2, then January's 31 and February's 28 give 59 more,
// because 1900 is no leap year.
void TestDateTimeText::dayCount_data() {
  QTest::addColumn<int>("year");
  QTest::addColumn<int>("month");
  QTest::addColumn<int>("day");
  QTest::addColumn<qint64>("days"); // since 30 December 1899

  QTest::newRow("day zero") << 1899 << 12 << 30 << qint64(0);
  QTest::newRow("1900 is no leap year") << 1900 << 3 << 1 << qint64(61);
  QTest::newRow("2000") << 2000 << 1 << 1 << qint64(36526);
  QTest::newRow("2022") << 2022 << 11 << 14 << qint64(44879);
  // A date before day zero gives a negative count, which dateOf, timeOf and decodeDate must handle
  // as well.
  QTest::newRow("before day zero") << 1899 << 12 << 29 << qint64(-1);
}

void TestDateTimeText::dayCount() {
  QFETCH(int, year);
  QFETCH(int, month);
  QFETCH(int, day);
  QFETCH(qint64, days);
  // encodeDate returns milliseconds, so the day count is scaled by msPerDay before comparing.
  QCOMPARE(datetime::encodeDate(year, month, day), days * datetime::msPerDay);

  // The last millisecond of the day still belongs to it, also before day zero.
  const qint64 late = days * datetime::msPerDay + datetime::msPerDay - 1;
  QCOMPARE(datetime::dateOf(late), days * datetime::msPerDay);
  QCOMPARE(datetime::timeOf(late), datetime::msPerDay - 1);
  int y = 0, m = 0, d = 0;
  // decodeDate fills the three ints through references; they start at zero, so a call that writes
  // nothing fails the comparison.
  datetime::decodeDate(late, y, m, d);
  QCOMPARE(QList<int>({y, m, d}), QList<int>({year, month, day}));
}

void TestDateTimeText::display_data() {
  QTest::addColumn<QString>("settings");
  QTest::addColumn<qint64>("value");
  QTest::addColumn<QString>("text");

  // dateTimeToStr leaves the time out only when the value is exactly midnight; one millisecond
  // later the time appears, even though it then still reads 00:00:00.
  QTest::newRow("midnight: the date alone") << "dmy" << at(2022, 11, 14) << "14/11/2022";
  QTest::newRow("a second later") << "dmy" << at(2022, 11, 14, 0, 0, 1) << "14/11/2022 00:00:01";
  QTest::newRow("a millisecond later")
      << "dmy" << at(2022, 11, 14, 0, 0, 0, 1) << "14/11/2022 00:00:00";
  // Day 4 is padded to 04 by the dd of the short date format.
  QTest::newRow("last second") << "dmy" << at(2022, 11, 4, 23, 59, 59) << "04/11/2022 23:59:59";
  QTest::newRow("12-hour afternoon") << "mdy" << at(2022, 1, 4, 15, 4, 5) << "1/4/2022 3:04:05 PM";
  // Hour 12 shows as 12 PM and hour 0 below as 12 AM; milliseconds are never shown.
  QTest::newRow("12-hour noon") << "mdy" << at(2022, 1, 4, 12, 0, 0, 500) << "1/4/2022 12:00:00 PM";
  QTest::newRow("12-hour after midnight")
      << "mdy" << at(2022, 1, 4, 0, 30) << "1/4/2022 12:30:00 AM";
  QTest::newRow("Greek designators")
      << "el" << at(2022, 11, 14, 9, 5, 7) << "14/11/2022 9:05:07 π.μ.";
  QTest::newRow("Greek afternoon")
      << "el" << at(2022, 11, 14, 21, 5, 7) << "14/11/2022 9:05:07 μ.μ.";
  // yyyy pads year 987 to four digits.
  QTest::newRow("year first") << "ymd" << at(987, 6, 5) << "0987-06-05";
}

void TestDateTimeText::display() {
  QFETCH(QString, settings);
  QFETCH(qint64, value);
  QTEST(datetime::dateTimeToStr(value, named(settings)), "text");
}

void TestDateTimeText::strToDate_data() {
  QTest::addColumn<QString>("settings");
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("date");

  const qint64 nov14 = at(2022, 11, 14);
  QTest::newRow("day first") << "dmy"
                             << "14/11/2022" << nov14;
  // Blanks around the numbers and separators are skipped, and day and month may have one digit.
  QTest::newRow("one digit and blanks") << "dmy"
                                        << "  4 / 1 /2022 " << at(2022, 1, 4);
  QTest::newRow("month first") << "mdy"
                               << "11/14/2022" << nov14;
  QTest::newRow("month first, day 4") << "mdy"
                                      << "1/4/2022" << at(2022, 1, 4);
  QTest::newRow("year first") << "ymd"
                              << "2022-11-14" << nov14;
  QTest::newRow("dots") << "dots"
                        << "14.11.2022" << nov14;
  QTest::newRow("leap day") << "dmy"
                            << "29/02/2024" << at(2024, 2, 29);
  QTest::newRow("three-digit year") << "dmy"
                                    << "1/1/999" << at(999, 1, 1);
  // Short years fall in the hundred years from fifty years before now (2025 here).
  QTest::newRow("two-digit year") << "dmy"
                                  << "14/11/22" << nov14;
  // With now fixed in 2025 the window runs from 1975 to 2074: 75 is its first year and 74 its
  // last.
  QTest::newRow("window start") << "dmy"
                                << "1/1/75" << at(1975, 1, 1);
  QTest::newRow("window end") << "dmy"
                              << "31/12/74" << at(2074, 12, 31);
  // A one-digit year falls in the same window, so 5 becomes 2005.
  QTest::newRow("one-digit year") << "dmy"
                                  << "1/1/5" << at(2005, 1, 1);

  // From here on each row must throw ConversionError, marked by notADate. Day and month are
  // checked against the real calendar, not against 31 and 12 alone.
  QTest::newRow("no leap day") << "dmy"
                               << "29/02/2023" << notADate;
  QTest::newRow("31 April") << "dmy"
                            << "31/04/2022" << notADate;
  QTest::newRow("month 13") << "dmy"
                            << "1/13/2022" << notADate;
  QTest::newRow("day 0") << "dmy"
                         << "0/1/2022" << notADate;
  // Year 0 is refused even though it has four digits.
  QTest::newRow("year 0") << "dmy"
                          << "1/1/0000" << notADate;
  // A day of three digits is refused even when its value, 14, would be valid.
  QTest::newRow("three-digit day") << "dmy"
                                   << "014/11/2022" << notADate;
  QTest::newRow("five-digit year") << "dmy"
                                   << "14/11/20221" << notADate;
  // Only the settings' own separator is accepted.
  QTest::newRow("other separator") << "dmy"
                                   << "14.11.2022" << notADate;
  QTest::newRow("slash under dots") << "dots"
                                    << "14/11/2022" << notADate;
  QTest::newRow("two numbers") << "dmy"
                               << "14/11" << notADate;
  // Unlike readLogDate, strToDate takes nothing after the year, not even a time.
  QTest::newRow("text after") << "dmy"
                              << "14/11/2022 10:00" << notADate;
  QTest::newRow("sign") << "dmy"
                        << "+1/1/2022" << notADate;
  // An empty text is an error, not a default date.
  QTest::newRow("empty") << "dmy"
                         << "" << notADate;
}

void TestDateTimeText::strToDate() {
  QFETCH(QString, settings);
  QFETCH(QString, text);
  QFETCH(qint64, date);
  // Fixes now at noon on 15 June 2025, so two-digit years fall in the same window whatever day the
  // run happens on.
  appclock::setFixedNow(at(2025, 6, 15, 12));
  if (date != notADate) {
    QCOMPARE(datetime::strToDate(text, named(settings)), date);
    return;
  }
  try {
    datetime::strToDate(text, named(settings));
    QFAIL("no error");
  } catch (const ConversionError &e) {
    // The message quotes the text exactly as given, blanks included.
    QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid date").arg(text));
  }
}

// Each row gives a value that fails to convert and the form it must take inside the message: whole
// up to quotedValueMax characters, otherwise its first quotedValueMax followed by an ellipsis.
void TestDateTimeText::messagesQuoteTheStartOfLongValues_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("quoted");

  // head is one character short of quotedValueMax, so head + "x" is exactly the longest value
  // quoted whole, and cut is what any longer value starting with it becomes.
  const QString head = QString(quotedValueMax - 1, u'9');
  const QString cut = head + u'x' + QStringLiteral("…");
  // Twenty million characters: the message must still hold only the cut start of such a value.
  const QString twenty = QString(20'000'000, u'x');
  QTest::newRow("integer, longest quoted whole") << "integer" << head + u'x' << head + u'x';
  QTest::newRow("integer, one more") << "integer" << head + "xy" << cut;
  QTest::newRow("date") << "date" << head + u'x' + twenty << cut;
  // The line's field follows the file's date text and a space, and is cut with them.
  const QString line = QStringLiteral("14/11/2022 25") + QString(quotedValueMax - 13, u'x');
  QTest::newRow("line, 20 MB first field")
      << "line" << QStringLiteral("25") + twenty << line + QStringLiteral("…");
  // A character of two code units across the cut is left out whole.
  const QString clef = QStringLiteral("\U0001D11E");
  QTest::newRow("pair across the cut")
      << "integer" << head + clef + u'y' << head + QStringLiteral("…");
}

void TestDateTimeText::messagesQuoteTheStartOfLongValues() {
  QFETCH(QString, kind);
  QFETCH(QString, value);
  QFETCH(QString, quoted);
  try {
    // Each kind goes through a different reader, and all of them must cut the quoted value the
    // same way.
    if (kind == u"integer") {
      strToInt(value);
    } else if (kind == u"date") {
      datetime::strToDate(value, named(QStringLiteral("dmy")));
    } else {
      const FormatSettings fs = named(QStringLiteral("dmy"));
      // The line kind reads the file date first, then the field; the quoted text is the date text,
      // a space and the field.
      readLogDateTime(readLogDate(QStringLiteral("14/11/2022"), fs), value, fs);
    }
    QFAIL("no error");
  } catch (const ConversionError &e) {
    // The wording differs by kind; the quoted part inside it is what each row checks.
    const QString form = kind == u"integer" ? QStringLiteral("'%1' is not a valid integer value")
                         : kind == u"date"  ? QStringLiteral("'%1' is not a valid date")
                                            : QStringLiteral("'%1' is not a valid date and time");
    QCOMPARE(e.message(), form.arg(quoted));
  }
}

// Checks both clock modes: a fixed time comes back unchanged, and the system clock gives local
// wall time in the same encoding as at().
void TestDateTimeText::clock() {
  appclock::setFixedNow(at(2024, 3, 1, 8, 30));
  QCOMPARE(appclock::now(), at(2024, 3, 1, 8, 30));

  appclock::useSystemClock();
  const QDateTime before = QDateTime::currentDateTime();
  const qint64 now = appclock::now();
  const QDateTime after = QDateTime::currentDateTime();
  const auto toMs = [](const QDateTime &t) {
    return at(t.date().year(), t.date().month(), t.date().day()) + t.time().msecsSinceStartOfDay();
  };
  // now is read between two local clock readings, so once both are converted with at() it must
  // fall between them.
  QVERIFY(now >= toMs(before));
  QVERIFY(now <= toMs(after));
}

BRELLIN_TEST_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
