/*
 * Data-driven checks of the shared text helpers: space runs, blank tests, left padding, the
 * line-break escape used for writing and reading text, separator-delimited fields, field counts,
 * case-blind substring counts and ASCII-only lower-casing. Most slots read one row from their
 * _data twin and compare one helper's result with the expected value, so a new case needs only a
 * new row. Counts, widths and modes are passed as quint8 where the helper takes them, which caps
 * them at 255.
 */
#include "kvdtools.h"
#include "testsupport.h"

class TestTextRoutines : public QObject {
  Q_OBJECT
private slots:
  void makeSpaces_data();
  void makeSpaces();
  void isBlank_data();
  void isBlank();
  void padIntLeft_data();
  void padIntLeft();
  void escapeLineBreaks_data();
  void escapeLineBreaks();
  void escapeLineBreaksRoundTrip_data();
  void escapeLineBreaksRoundTrip();
  void getToken_data();
  void getToken();
  void getTokenReachesField255Only();
  void tokenCount_data();
  void tokenCount();
  void countOccurrences_data();
  void countOccurrences();
  void lowerAZ_data();
  void lowerAZ();
};

void TestTextRoutines::makeSpaces_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("expected");
  QTest::newRow("three") << 3 << QStringLiteral("   ");
  // Zero and negative counts both give an empty string.
  QTest::newRow("zero") << 0 << QString();
  QTest::newRow("negative") << -1 << QString();
}

void TestTextRoutines::makeSpaces() {
  QFETCH(int, count);
  QFETCH(QString, expected);
  QCOMPARE(::makeSpaces(count), expected);
}

void TestTextRoutines::isBlank_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("expected");
  // Only the plain space counts as blank: tab, no-break space and line breaks make the text
  // non-blank, while the empty text is blank.
  QTest::newRow("empty") << QString() << true;
  QTest::newRow("three spaces") << QStringLiteral("   ") << true;
  QTest::newRow("space then a") << QStringLiteral(" a") << false;
  QTest::newRow("a then space") << QStringLiteral("a ") << false;
  QTest::newRow("tab") << QStringLiteral("\t") << false;
  QTest::newRow("no-break space") << QStringLiteral("\u00A0") << false;
  QTest::newRow("line break") << QStringLiteral(" \r\n ") << false;
}

void TestTextRoutines::isBlank() {
  QFETCH(QString, text);
  QFETCH(bool, expected);
  QCOMPARE(::isBlank(text), expected);
}

void TestTextRoutines::padIntLeft_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<int>("minWidth");
  QTest::addColumn<QChar>("padChar");
  QTest::addColumn<QString>("expected");
  const QChar space(' ');
  QTest::newRow("zeros") << 7 << 3 << QChar('0') << QStringLiteral("007");
  QTest::newRow("never cut") << 123 << 2 << space << QStringLiteral("123");
  QTest::newRow("negative, spaces") << -5 << 4 << space << QStringLiteral("  -5");
  // Padding goes in front of the whole decimal text, minus sign included, so -5 at width 4 with
  // '0' gives 00-5, not -005.
  QTest::newRow("fill before the minus") << -5 << 4 << QChar('0') << QStringLiteral("00-5");
  QTest::newRow("zero, width 0") << 0 << 0 << space << QStringLiteral("0");
  QTest::newRow("width 5") << 100 << 5 << space << QStringLiteral("  100");
  QTest::newRow("exact width") << 12345 << 5 << space << QStringLiteral("12345");
  // The lowest int prints as eleven characters, so width 12 adds exactly one space.
  QTest::newRow("lowest integer") << std::numeric_limits<int>::min() << 12 << space
                                  << QStringLiteral(" -2147483648");
  // 255 is the widest minWidth a quint8 allows: 254 fill characters plus the digit.
  QTest::newRow("width 255") << 1 << 255 << QChar('x') << QString(254, 'x') + '1';
}

void TestTextRoutines::padIntLeft() {
  QFETCH(int, number);
  QFETCH(int, minWidth);
  QFETCH(QChar, padChar);
  QFETCH(QString, expected);
  QCOMPARE(::padIntLeft(number, quint8(minWidth), padChar), expected);
}

void TestTextRoutines::escapeLineBreaks_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("expected");
  // Mode 0 writes: CR LF becomes backslash-plus, a CR alone becomes backslash-caret, and a LF
  // alone stays. In CR CR LF the first CR has no LF after it, so it is lone; in LF CR the CR ends
  // the text and is escaped on its own.
  QTest::newRow("write: CR LF, lone CR, lone LF")
      << QStringLiteral("a\r\nb\rc\nd") << 0 << QStringLiteral("a\\+b\\^c\nd");
  QTest::newRow("write: CR then CR LF")
      << QStringLiteral("\r\r\n") << 0 << QStringLiteral("\\^\\+");
  // Writing never escapes a backslash, so text that already holds an escape passes through
  // unchanged.
  QTest::newRow("write: backslashes stay")
      << QStringLiteral("x\\+y\\^z\\") << 0 << QStringLiteral("x\\+y\\^z\\");
  QTest::newRow("write: LF CR stays two breaks")
      << QStringLiteral("\n\r") << 0 << QStringLiteral("\n\\^");
  // Mode 1 reads the escapes back. In the backslash row the first backslash stays as text and the
  // second pairs with '+', giving a backslash then CR LF; a backslash before any other character,
  // or at the end, stays.
  QTest::newRow("read: caret then plus")
      << QStringLiteral("\\^\\+") << 1 << QStringLiteral("\r\r\n");
  QTest::newRow("read: backslash before the escape")
      << QStringLiteral("\\\\+") << 1 << QStringLiteral("\\\r\n");
  QTest::newRow("read: lone backslash and others stay")
      << QStringLiteral("a\\b\\") << 1 << QStringLiteral("a\\b\\");
  // Any mode other than 0 and 1 returns the text as given.
  QTest::newRow("mode 2 returns the text")
      << QStringLiteral("a\r\n\\+") << 2 << QStringLiteral("a\r\n\\+");
  QTest::newRow("mode 255 returns the text")
      << QStringLiteral("\\^\r") << 255 << QStringLiteral("\\^\r");
}

void TestTextRoutines::escapeLineBreaks() {
  QFETCH(QString, text);
  QFETCH(int, mode);
  QFETCH(QString, expected);
  QCOMPARE(::escapeLineBreaks(text, quint8(mode)), expected);
}

void TestTextRoutines::escapeLineBreaksRoundTrip_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("readBack");
  QTest::newRow("breaks of both kinds")
      << QStringLiteral("a\r\nb\r\rc\n") << QStringLiteral("a\r\nb\r\rc\n");
  QTest::newRow("plain backslashes")
      << QStringLiteral("C:\\dir\\x") << QStringLiteral("C:\\dir\\x");
  // An escape already in the text is written unchanged and comes back as a line break.
  QTest::newRow("written escape") << QStringLiteral("a\\+b\\^") << QStringLiteral("a\r\nb\r");
}

void TestTextRoutines::escapeLineBreaksRoundTrip() {
  QFETCH(QString, text);
  QFETCH(QString, readBack);
  // Writes with mode 0 and reads the result with mode 1; the round trip is exact only when the
  // text holds no escape of its own.
  QCOMPARE(::escapeLineBreaks(::escapeLineBreaks(text, 0), 1), readBack);
}

void TestTextRoutines::getToken_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("n");
  QTest::addColumn<QChar>("sep");
  QTest::addColumn<QString>("expected");
  const QChar semi(';');
  const QString abc = QStringLiteral("a;b;;c");
  // Fields are counted from 1, and an empty field between two separators is a field of its own, so
  // field 3 of a;b;;c is empty and field 4 is c. Number 0 picks the last field, and a number past
  // the last gives an empty string.
  QTest::newRow("a;b;;c 1") << abc << 1 << semi << QStringLiteral("a");
  QTest::newRow("a;b;;c 2") << abc << 2 << semi << QStringLiteral("b");
  QTest::newRow("a;b;;c 3") << abc << 3 << semi << QString();
  QTest::newRow("a;b;;c 4") << abc << 4 << semi << QStringLiteral("c");
  QTest::newRow("a;b;;c 5") << abc << 5 << semi << QString();
  QTest::newRow("a;b;;c 0") << abc << 0 << semi << QStringLiteral("c");
  const QString edges = QStringLiteral(";a;");
  // ;a; has three fields (empty, a, empty), so its last field is empty too.
  QTest::newRow(";a; 1") << edges << 1 << semi << QString();
  QTest::newRow(";a; 2") << edges << 2 << semi << QStringLiteral("a");
  QTest::newRow(";a; 3") << edges << 3 << semi << QString();
  QTest::newRow(";a; 4") << edges << 4 << semi << QString();
  QTest::newRow(";a; 0") << edges << 0 << semi << QString();
  QTest::newRow("abc 1") << QStringLiteral("abc") << 1 << semi << QStringLiteral("abc");
  QTest::newRow("abc 0") << QStringLiteral("abc") << 0 << semi << QStringLiteral("abc");
  QTest::newRow("abc 2") << QStringLiteral("abc") << 2 << semi << QString();
  QTest::newRow("empty 0") << QString() << 0 << semi << QString();
  QTest::newRow("empty 1") << QString() << 1 << semi << QString();
  QTest::newRow("empty 255") << QString() << 255 << semi << QString();
  // The separator is matched as an exact character, so the uppercase X stays inside the first
  // field, aXb.
  QTest::newRow("case matters") << QStringLiteral("aXbxc") << 2 << QChar('x')
                                << QStringLiteral("c");
  QTest::newRow("file name") << QStringLiteral("2024_03_15.log") << 3 << QChar('_')
                             << QStringLiteral("15.log");
  QTest::newRow("log line field 5")
      << QStringLiteral("10:00|u|k|v|l|extra") << 5 << QChar('|') << QStringLiteral("l");
  // A character outside the BMP is two code units; a surrogate may even be the separator.
  QTest::newRow("surrogates") << QStringLiteral("\U0001F600;x") << 1 << semi
                              << QStringLiteral("\U0001F600");
  // Here the emoji's low surrogate is the separator, so field 1 is a plus the high surrogate and
  // field 2 is b.
  QTest::newRow("surrogate as separator")
      << QStringLiteral("a\U0001F600b") << 2 << QChar(QStringLiteral("\U0001F600").at(1))
      << QStringLiteral("b");
}

void TestTextRoutines::getToken() {
  QFETCH(QString, text);
  QFETCH(int, n);
  QFETCH(QChar, sep);
  QFETCH(QString, expected);
  QCOMPARE(::getToken(text, quint8(n), sep), expected);
}

// Field numbers are quint8, so 255 is the highest field that can be asked for by number; field 300
// of this 300-field text can be reached only as the last field, with 0.
void TestTextRoutines::getTokenReachesField255Only() {
  QStringList fields;
  for (int i = 1; i <= 300; ++i)
    fields << QString::number(i);
  const QString text = fields.join(' ');
  QCOMPARE(::getToken(text, 255, ' '), QStringLiteral("255"));
  QCOMPARE(::getToken(text, 0, ' '), QStringLiteral("300"));
}

void TestTextRoutines::tokenCount_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("expected");
  // The expected counts equal the number of separators, plus one when the text does not end with a
  // separator: one space gives 1, space a gives 2, and a, two spaces, b gives 3. Unlike in
  // getToken, a trailing separator opens no field here, and a tab does not separate.
  QTest::newRow("empty") << QString() << 0;
  QTest::newRow("one space") << QStringLiteral(" ") << 1;
  QTest::newRow("two spaces") << QStringLiteral("  ") << 2;
  QTest::newRow("a") << QStringLiteral("a") << 1;
  QTest::newRow("a b") << QStringLiteral("a b") << 2;
  QTest::newRow("space a") << QStringLiteral(" a") << 2;
  QTest::newRow("a, two spaces, b") << QStringLiteral("a  b") << 3;
  QTest::newRow("tab is no separator") << QStringLiteral("a\tb") << 1;
}

void TestTextRoutines::tokenCount() {
  QFETCH(QString, text);
  QFETCH(int, expected);
  QCOMPARE(::tokenCount(text, ' '), expected);
}

void TestTextRoutines::countOccurrences_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("sub");
  QTest::addColumn<int>("expected");
  QTest::newRow("separators") << QStringLiteral("a;b;c") << QStringLiteral(";") << 2;
  QTest::newRow("empty text") << QString() << QStringLiteral(";") << 0;
  // Case is ignored by upper-casing text and sub one code unit at a time; Ά and Α stay different
  // letters, so only the two forms of ά match.
  QTest::newRow("A to Z either case") << QStringLiteral("xAxa") << QStringLiteral("a") << 2;
  QTest::newRow("a umlaut either case") << QStringLiteral("äÄ") << QStringLiteral("ä") << 2;
  QTest::newRow("Greek either case") << QStringLiteral("ΑαΆά") << QStringLiteral("ά") << 2;
  QTest::newRow("Cyrillic sub upper") << QStringLiteral("жЖж") << QStringLiteral("Ж") << 3;
  // Matches are counted without overlap: aaa holds aa once and aaaa holds it twice.
  QTest::newRow("no overlap, odd") << QStringLiteral("aaa") << QStringLiteral("aa") << 1;
  QTest::newRow("no overlap, even") << QStringLiteral("aaaa") << QStringLiteral("aa") << 2;
  QTest::newRow("longer sub") << QStringLiteral("abAB") << QStringLiteral("abab") << 1;
  QTest::newRow("sub longer than text") << QStringLiteral("a") << QStringLiteral("ab") << 0;
  // Both sides are upper-cased, so the dotless ı matches I and i alike.
  QTest::newRow("dotless i") << QStringLiteral("ıIi") << QStringLiteral("i") << 3;
  // Upper-casing is one code unit for one: ß stays ß, it never becomes SS.
  QTest::newRow("sharp s stays one unit") << QStringLiteral("ßSS") << QStringLiteral("ss") << 1;
  // An empty sub counts as zero occurrences.
  QTest::newRow("empty sub") << QStringLiteral("abc") << QString() << 0;
}

void TestTextRoutines::countOccurrences() {
  QFETCH(QString, text);
  QFETCH(QString, sub);
  QFETCH(int, expected);
  QCOMPARE(::countOccurrences(text, sub), expected);
}

void TestTextRoutines::lowerAZ_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  // @, [, ` and { sit right next to the letter ranges in ASCII and must stay as they are, so only
  // A to Z are lowered.
  QTest::newRow("A to Z") << QStringLiteral("[GENERAL] Az@[`{")
                          << QStringLiteral("[general] az@[`{");
  QTest::newRow("other scripts stay") << QStringLiteral("ÉÄΣЖİ") << QStringLiteral("ÉÄΣЖİ");
  QTest::newRow("empty") << QString() << QString();
}

void TestTextRoutines::lowerAZ() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QCOMPARE(::lowerAZ(text), expected);
}

BRELLIN_TEST_MAIN(TestTextRoutines)
#include "tst_textroutines.moc"
