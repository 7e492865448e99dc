/*
 * Checks readLogFile end to end on files written to a temporary folder. It covers how the bytes
 * are decoded by their byte-order mark or else the code page, where lines break, which date and
 * time each row gets from its first field, and how reading stops at a bad time or fails on files
 * it cannot read whole. Results come back as a LogFileContents holding the shared decoded text,
 * one LogRow per line with its start and dateMs, and any error as an exception pointer. Most cases
 * are read both whole and in small pieces, so characters and line breaks are also cut across
 * pieces. It also checks the code page chosen for a locale and the byte tables.
 */
#include "codepage.h"
#include "datetimetext.h"
#include "errors.h"
#include "filenames.h"
#include "logfilereader.h"
#include "testsupport.h"

#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A decimal comma, so fixture times such as "23:59:59,999" keep their milliseconds.
FormatSettings dayFirstWithDecimalComma() {
  FormatSettings fs = dayFirstSettings();
  fs.decimalSeparator = u',';
  return fs;
}

// The same pointer comes back on every call, as codePageTables checks.
const char16_t *greekTable() { return codePageTable("windows-1253"); }

qint64 at(int year, int month, int day, int h = 0, int m = 0, int s = 0, int ms = 0) {
  return datetime::encodeDate(year, month, day) + ((h * 60 + m) * 60 + s) * 1000 + ms;
}

enum class Encoding { Greek1253, Utf8Bom, Utf16LE, Utf16BE };

// Only the Unicode encodings get a byte-order mark; windows-1253 bytes carry none, which is how
// the reader tells them apart.
QByteArray encode(const QString &text, Encoding encoding) {
  switch (encoding) {
  case Encoding::Greek1253:
    return QStringEncoder("windows-1253").encode(text);
  case Encoding::Utf8Bom:
    return "\xEF\xBB\xBF" + text.toUtf8();
  case Encoding::Utf16LE:
    return "\xFF\xFE" + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
  case Encoding::Utf16BE:
    return "\xFE\xFF" + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
  }
  // Reached only for a value outside the enum; it gives an empty file.
  return {};
}

// Names the encoding in row titles.
const char *nameOf(Encoding encoding) {
  switch (encoding) {
  case Encoding::Greek1253:
    return "windows-1253";
  case Encoding::Utf8Bom:
    return "UTF-8";
  case Encoding::Utf16LE:
    return "UTF-16 LE";
  case Encoding::Utf16BE:
    return "UTF-16 BE";
  }
  return "";
}

// Rows hold only start offsets into the shared text; each line's length comes from lineLength,
// given all rows and the index, and the expected lines hold no break characters.
QStringList linesOf(const LogFileContents &contents) {
  QStringList lines;
  const qsizetype count = qsizetype(contents.rows.size());
  for (qsizetype i = 0; i < count; ++i)
    lines << contents.text->mid(contents.rows[size_t(i)].start,
                                lineLength(*contents.text, contents.rows.data(), count, i));
  return lines;
}

// Rethrows the stored error to read its message; it is caught as PlatformError, and the rows use
// it for both open and conversion errors.
QString messageOf(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const PlatformError &e) {
    return e.message();
  }
  return {};
}

} // namespace

class TestLogFileReader : public QObject {
  Q_OBJECT
private slots:
  void init();

  void encodings_data();
  void encodings();
  void lineEnds_data();
  void lineEnds();
  void rowsAreDatedByTheirFirstField();
  void badTimeStopsTheFile_data();
  void badTimeStopsTheFile();
  void unopenableFile_data();
  void unopenableFile();
  void onlyRegularFilesAreRead_data();
  void onlyRegularFilesAreRead();
  void nameThatIsNotUtf8();
  void codePageOfLocale_data();
  void codePageOfLocale();
  void codePageTables();

private:
  // Writes a fixture file and reads it as the log of 14 November 2022, in pieces of
  // `pieceBytes` (0: the reader's own size).
  LogFileContents read(const QByteArray &bytes, const LogDate &date, qint64 pieceBytes = 0);
  LogFileContents read(const QByteArray &bytes, qint64 pieceBytes = 0);

  // Replaced in init before every row, so each row writes its fixture into a fresh folder and the
  // previous folder is removed with its files.
  std::unique_ptr<QTemporaryDir> m_dir;
  FormatSettings m_fs = dayFirstWithDecimalComma();
};

void TestLogFileReader::init() { m_dir = std::make_unique<QTemporaryDir>(); }

// The fixture always has the dated name 2022_11_14.log; a short write ends the run, since a
// partial fixture would test the wrong bytes.
LogFileContents TestLogFileReader::read(const QByteArray &bytes, const LogDate &date,
                                        qint64 pieceBytes) {
  const QString path = m_dir->filePath(QStringLiteral("2022_11_14.log"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("cannot write the fixture");
  file.close();
  // Zero keeps the reader's own piece size by calling the overload without one. The 7 passed on
  // reaches every row as its text field, as rowsAreDatedByTheirFirstField checks.
  if (pieceBytes == 0)
    return readLogFile(path, date, m_fs, greekTable(), 7);
  return readLogFile(path, date, m_fs, greekTable(), 7, pieceBytes);
}

// Dates the file 14 November 2022 with no time after the year.
LogFileContents TestLogFileReader::read(const QByteArray &bytes, qint64 pieceBytes) {
  return read(bytes, readLogDate(QStringLiteral("14/11/2022"), m_fs), pieceBytes);
}

void TestLogFileReader::encodings_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("wide"); // kept as 16-bit units rather than single bytes
  QTest::addColumn<qint64>("pieceBytes");

  // Each case read whole and in pieces of one and two bytes, which cut every character and
  // every line break.
  const auto row = [](const char *name, const QByteArray &bytes, const QStringList &lines,
                      bool wide) {
    for (const qint64 piece : {0, 1, 2})
      QTest::addRow("%s, pieces of %lld", name, piece) << bytes << lines << wide << piece;
  };

  const QString greek = QStringLiteral("10:00|άλφα|Ωμέγα");
  // Code page text stays single bytes, so wide is false even with Greek letters.
  row("code page", encode(greek, Encoding::Greek1253), {greek}, false);
  row("UTF-8 with mark", encode(greek, Encoding::Utf8Bom), {greek}, true);
  // A UTF-8 mark with only ASCII after it still keeps single bytes.
  row("UTF-8 with mark, ASCII only", encode("10:00|a\n", Encoding::Utf8Bom), {"10:00|a"}, false);
  // The rows made while the text looked like ASCII stay right once it turns 16-bit.
  row("UTF-8, Greek after ASCII lines", encode("1|a\r\n2|b\n|" + greek, Encoding::Utf8Bom),
      {"1|a", "2|b", "|" + greek}, true);
  // A character beyond 16 bits becomes a surrogate pair in the wide text.
  row("UTF-8 beyond 16 bits", encode("|\U0001F600|", Encoding::Utf8Bom), {"|\U0001F600|"}, true);
  row("UTF-16 LE", encode(greek, Encoding::Utf16LE), {greek}, true);
  row("UTF-16 BE", encode(greek, Encoding::Utf16BE), {greek}, true);
  // Without a mark the bytes are the code page's: "ά" in UTF-8 is CE AC, "Ξ¬" in Greek.
  row("UTF-8 without mark", greek.toUtf8(), {"10:00|Ξ¬Ξ»Ο†Ξ±|Ξ©ΞΌΞ­Ξ³Ξ±"}, false);
  // Bytes that are not valid UTF-8 turn into U+FFFD; each bad sequence here gives one.
  row("invalid UTF-8", "\xEF\xBB\xBF|a\xFF\xC3|b", {"|a\uFFFD\uFFFD|b"}, true);
  // Qt's decoder gives one U+FFFD for each byte of a sequence cut off.
  row("UTF-8 cut off at the end", "\xEF\xBB\xBF|a\xE2\x82", {"|a\uFFFD\uFFFD"}, true);
  // Seven bytes: the mark, two whole units, and one byte of a third, which is dropped.
  row("odd UTF-16: half a unit dropped", QByteArray("\xFF\xFE|\0a\0b", 7), {"|a"}, true);
  // A mark with no text after it gives no lines but still makes the text wide.
  row("mark alone", "\xFE\xFF", {}, true);
  // Two bytes of the UTF-8 mark are no mark.
  row("half a UTF-8 mark", "\xEF\xBB", {"\u03BF\u00BB"}, false);
}

void TestLogFileReader::encodings() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, wide);
  QFETCH(qint64, pieceBytes);
  const LogFileContents contents = read(bytes, pieceBytes);
  QVERIFY(!contents.error);
  // wide tells whether the decoded text keeps 16-bit units.
  QCOMPARE(contents.text->wide(), wide);
  QTEST(linesOf(contents), "lines");
}

void TestLogFileReader::lineEnds_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<qint64>("pieceBytes");

  // Each case in every encoding, since single bytes and 16-bit units are split apart, read
  // whole and in pieces that cut the line breaks.
  const QString a = QStringLiteral("α|1"), b = QStringLiteral("β|2"), c = QStringLiteral("γ|3");
  QString many;
  QStringList manyLines;
  for (int i = 0; i < 1000; ++i) {
    manyLines << u'|' + QString::number(i);
    many += u'|' + QString::number(i) + QStringList{"\r\n", "\r", "\n", "\n", "\r"}[i % 5];
  }
  // A final break ends the last line without adding an empty one; CR followed by CR LF makes an
  // empty line, as LF followed by CR does.
  const QList<std::pair<const char *, std::pair<QString, QStringList>>> cases = {
      {"CR LF", {a + "\r\n" + b + "\r\n" + c, {a, b, c}}},
      {"CR", {a + "\r" + b + "\r" + c, {a, b, c}}},
      {"LF", {a + "\n" + b + "\n" + c, {a, b, c}}},
      {"final break", {a + "\r\n" + b + "\r\n", {a, b}}},
      {"final lone CR", {a + "\r", {a}}},
      {"empty middle line", {a + "\n\n" + c, {a, "", c}}},
      {"CR then CR LF", {a + "\r\r\n" + c, {a, "", c}}},
      {"LF CR is two breaks", {a + "\n\r" + c, {a, "", c}}},
      {"one break only", {"\r\n", {""}}},
      {"empty file", {"", {}}},
      {"ASCII lines, then Greek", {"1|a\r\n2|b\n" + c, {"1|a", "2|b", c}}},
      {"mixed, many lines", {many, manyLines}},
  };
  // Pieces of 3 bytes fall across 16-bit units at an offset that shifts from one unit to the next.
  for (Encoding encoding :
       {Encoding::Greek1253, Encoding::Utf8Bom, Encoding::Utf16LE, Encoding::Utf16BE}) {
    for (const auto &[name, test] : cases)
      for (const qint64 piece : {0, 1, 3})
        QTest::addRow("%s, %s, pieces of %lld", name, nameOf(encoding), piece)
            << encode(test.first, encoding) << test.second << piece;
  }
}

void TestLogFileReader::lineEnds() {
  QFETCH(QByteArray, bytes);
  QFETCH(qint64, pieceBytes);
  const LogFileContents contents = read(bytes, pieceBytes);
  QVERIFY(!contents.error);
  QTEST(linesOf(contents), "lines");
}

// The lines try each way a first field dates a row: a full time, an empty line and a field without
// a time at midnight, milliseconds after the decimal comma, and a PM designator.
void TestLogFileReader::rowsAreDatedByTheirFirstField() {
  const QByteArray lines = "10:15:30|anna|login|ok|12|extra\r\n"
                           "\r\n"
                           "23:59:59,999|x\r\n"
                           "no time|y\r\n"
                           "3:15 PM|z";
  const LogFileContents contents = read(lines);
  QVERIFY(!contents.error);
  QCOMPARE(contents.text->path, m_dir->filePath(QStringLiteral("2022_11_14.log")));
  QList<qint64> dates;
  for (const LogRow &row : contents.rows) {
    QCOMPARE(row.text, 7u);
    dates << row.dateMs;
  }
  QCOMPARE(dates, QList<qint64>({at(2022, 11, 14, 10, 15, 30), at(2022, 11, 14),
                                 at(2022, 11, 14, 23, 59, 59, 999), at(2022, 11, 14),
                                 at(2022, 11, 14, 15, 15)}));

  // A date text with more after the year leads every line's time.
  const LogFileContents joined = read("3:15|a\n13:15|b", readLogDate("14/11/2022 pm", m_fs));
  QCOMPARE(joined.rows.size(), size_t(1));
  QCOMPARE(joined.rows[0].dateMs, at(2022, 11, 14, 15, 15));
  QCOMPARE(messageOf(joined.error),
           QStringLiteral("'14/11/2022 pm 13:15' is not a valid date and time"));
}

// UTF-16 BE is left out here; pieces of 5 bytes split lines and units at odd offsets.
void TestLogFileReader::badTimeStopsTheFile_data() {
  QTest::addColumn<int>("encoding");
  QTest::addColumn<qint64>("pieceBytes");
  for (Encoding encoding : {Encoding::Greek1253, Encoding::Utf8Bom, Encoding::Utf16LE})
    for (const qint64 piece : {0, 5})
      QTest::addRow("%s, pieces of %lld", nameOf(encoding), piece) << int(encoding) << piece;
}

void TestLogFileReader::badTimeStopsTheFile() {
  QFETCH(int, encoding);
  QFETCH(qint64, pieceBytes);
  const QString text = QStringLiteral("10:00|α\n\n11:00|β\r\n25:00:00|γ\n12:00|δ\n");
  const LogFileContents contents = read(encode(text, Encoding(encoding)), pieceBytes);
  // Rows before the bad line are kept, the empty one too; the line after it is never read.
  QCOMPARE(linesOf(contents), QStringList({"10:00|α", "", "11:00|β"}));
  QCOMPARE(contents.rows.back().dateMs, at(2022, 11, 14, 11));
  // The error is rethrown to check its type and that it quotes the date text with the bad field.
  try {
    std::rethrow_exception(contents.error);
  } catch (const ConversionError &e) {
    QCOMPARE(e.message(), QStringLiteral("'14/11/2022 25:00:00' is not a valid date and time"));
  }
}

// An empty reason means the name is made a folder; the system's wording for that varies, so only
// its presence is checked.
void TestLogFileReader::unopenableFile_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("reason");
  QTest::newRow("missing") << "gone.log"
                           << "No such file or directory";
  QTest::newRow("a folder") << "2022_11_14.log"
                            << "";
}

void TestLogFileReader::unopenableFile() {
  QFETCH(QString, name);
  QFETCH(QString, reason);
  const QString path = m_dir->filePath(name);
  if (reason.isEmpty())
    QVERIFY(QDir(m_dir->path()).mkdir(name));
  const LogFileContents contents =
      readLogFile(path, readLogDate(QStringLiteral("14/11/2022"), m_fs), m_fs, greekTable(), 0);
  // A file that cannot be opened leaves no text and no rows, only the error.
  QVERIFY(!contents.text);
  QVERIFY(contents.rows.empty());
  try {
    std::rethrow_exception(contents.error);
  } catch (const FileOpenError &e) {
    const QString start = QStringLiteral("Cannot open file \"%1\". ").arg(path);
    QVERIFY2(e.message().startsWith(start), qPrintable(e.message()));
    QVERIFY(e.message().size() > start.size());
    // For a missing file the system's reason follows the prefix.
    if (!reason.isEmpty())
      QCOMPARE(e.message().sliced(start.size()), reason);
  }
}

// Each kind stands behind the dated name as a fifo, a link or a sparse file, and its reason says
// why it cannot be read whole.
void TestLogFileReader::onlyRegularFilesAreRead_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("reason");
  QTest::newRow("named pipe") << "fifo"
                              << "Is a named pipe, not a regular file";
  QTest::newRow("link to a device") << "device"
                                    << "Is a device, not a regular file";
  QTest::newRow("kernel interface file")
      << "proc"
      << "Its size is not known in advance, so it cannot be read whole";
  QTest::newRow("shorter than its size") << "sys"
                                         << "It ended before its stated size, so it cannot be "
                                            "read whole";
  QTest::newRow("sparse, larger than memory") << "sparse"
                                              << "Its 1.0 TB are more than the memory of this "
                                                 "computer";
}

// Whatever a dated name stands for, reading it ends at once, with a reason and no rows.
void TestLogFileReader::onlyRegularFilesAreRead() {
  QFETCH(QString, kind);
  QFETCH(QString, reason);
  const QString path = m_dir->filePath(QStringLiteral("2022_11_14.log"));
  const QByteArray bytes = QFile::encodeName(path);
  // A fifo makes a plain read wait until a writer appears.
  if (kind == "fifo") {
    QCOMPARE(mkfifo(bytes.constData(), 0600), 0);
  } else if (kind == "device") {
    // The link leads to a device with no end of data.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
  } else if (kind == "proc") {
    // This kernel file states a size of 0 yet holds text.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/status"), path));
  } else if (kind == "sys") {
    // A page in size, whatever it holds.
    const QString online = QStringLiteral("/sys/devices/system/cpu/online");
    // Only a kernel file whose stated size exceeds what can be read from it tests the short-read
    // case; otherwise the row is skipped.
    if (QFileInfo(online).size() <= readFile(online).size())
      QSKIP("no kernel file here says it is larger than it is");
    QVERIFY(QFile::link(online, path));
  } else {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 1 << 40 bytes is 1 TiB, which the expected reason shows as 1.0 TB.
    if (!file.resize(qint64(1) << 40))
      QSKIP("this file system holds no sparse file of 1 TB");
  }

  // Reading runs on its own thread, so a reader blocked on the fifo cannot hang the run; it gets
  // 30 seconds.
  auto reading = std::async(std::launch::async, [&] {
    return readLogFile(path, readLogDate(QStringLiteral("14/11/2022"), m_fs), m_fs, greekTable(),
                       0);
  });
  if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // Let a reader stuck on the pipe go before failing.
    releasePipeReader(bytes);
    QFAIL("reading did not end");
  }
  const LogFileContents contents = reading.get();
  QVERIFY(!contents.text);
  QVERIFY(contents.rows.empty());
  const QString message = messageOf(contents.error);
  const QString expected = QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason);
  // The message must start with the prefix and the reason; anything after them is not checked.
  QVERIFY2(message.startsWith(expected), qPrintable(message));
}

// A name is bytes: one that is not UTF-8 opens by the text the file finder gives for it, and
// the error of a missing one shows it with replacement characters.
void TestLogFileReader::nameThatIsNotUtf8() {
  const QByteArray folder = QFile::encodeName(m_dir->path());
  // The name holds bytes that are not valid UTF-8.
  const QByteArray name = "2022_11_14_\xE9t\xE9.log";
  // QTemporaryDir cannot remove a name that is not UTF-8.
  const auto removal = qScopeGuard([&] { unlink(folder + '/' + name); });
  // Written through the byte path, since the name has no UTF-8 form.
  writeRawFile(folder + '/' + name, "10:00|anna\n11:00|bob");

  const LogDate date = readLogDate(QStringLiteral("14/11/2022"), m_fs);
  // filenames::decode turns the byte path into the QString form that readLogFile reopens and keeps
  // as the text's path.
  const QString path = filenames::decode(folder + '/' + name);
  const LogFileContents contents = readLogFile(path, date, m_fs, greekTable(), 0);
  QVERIFY(!contents.error);
  QCOMPARE(contents.text->path, path);
  QCOMPARE(linesOf(contents), (QStringList{"10:00|anna", "11:00|bob"}));

  // A missing name of the same kind: the message shows U+FFFD in place of the bad byte.
  const QString missing = filenames::decode(folder + "/\xE9.log");
  QCOMPARE(messageOf(readLogFile(missing, date, m_fs, greekTable(), 0).error),
           QStringLiteral("Cannot open file \"%1/\uFFFD.log\". No such file or directory")
               .arg(m_dir->path()));
}

// Each locale maps to a Windows ANSI code page by language and script: Serbian in Cyrillic and in
// Latin differ, while Japanese and C get windows-1252 in this table.
void TestLogFileReader::codePageOfLocale_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QByteArray>("codePage");
  QTest::newRow("Greek") << "el_GR" << QByteArray("windows-1253");
  QTest::newRow("Russian") << "ru_RU" << QByteArray("windows-1251");
  QTest::newRow("Serbian") << "sr_RS" << QByteArray("windows-1251");
  QTest::newRow("Serbian in Latin") << "sr_Latn_RS" << QByteArray("windows-1250");
  QTest::newRow("Polish") << "pl_PL" << QByteArray("windows-1250");
  QTest::newRow("Turkish") << "tr_TR" << QByteArray("windows-1254");
  QTest::newRow("Hebrew") << "he_IL" << QByteArray("windows-1255");
  QTest::newRow("Arabic") << "ar_EG" << QByteArray("windows-1256");
  QTest::newRow("Lithuanian") << "lt_LT" << QByteArray("windows-1257");
  QTest::newRow("Vietnamese") << "vi_VN" << QByteArray("windows-1258");
  QTest::newRow("Thai") << "th_TH" << QByteArray("windows-874");
  QTest::newRow("English") << "en_US" << QByteArray("windows-1252");
  QTest::newRow("Japanese") << "ja_JP" << QByteArray("windows-1252");
  QTest::newRow("C") << "C" << QByteArray("windows-1252");
}

void TestLogFileReader::codePageOfLocale() {
  QFETCH(QString, locale);
  QTEST(ansiCodePageName(QLocale(locale)), "codePage");
}

void TestLogFileReader::codePageTables() {
  const char16_t *greek = greekTable();
  QVERIFY(greek);
  // A second call returns the same pointer, so the table is built once.
  QCOMPARE(greek, codePageTable("windows-1253")); // built once
  // Indexed by byte value: the ASCII range maps to itself and upper bytes to the code page's
  // letters.
  QCOMPARE(greek[0x41], u'A');
  QCOMPARE(greek[0xE1], u'α');
  QCOMPARE(codePageTable("windows-1251")[0xE1], u'б');
  QCOMPARE(codePageTable("windows-874")[0xA1], u'ก');
  // An unknown name gives null.
  QVERIFY(!codePageTable("no-such-code-page"));
  // ansiCodePage must give a non-null, nonzero result for the computer's own locale.
  QVERIFY(ansiCodePage());
}

BRELLIN_TEST_MAIN(TestLogFileReader)
#include "tst_logfilereader.moc"
