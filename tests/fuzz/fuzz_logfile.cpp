// A log file's reading on arbitrary bytes: the encoding by its mark, the line splitting and
// each line's date and time. Checks that every row lies inside its text, holds exactly one
// line, and that the text is the file's bytes decoded; and that the time reader gives the
// same over single bytes as over the same text in UTF-16.
//
// Input: a flags byte, then (flag 4) the file's date text up to a NUL, then the file.
#include "fuzzsupport.h"

#include "codepage.h"
#include "errors.h"
#include "logdatetime.h"
#include "logfilereader.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

FormatSettings settings(uchar flags) {
  FormatSettings fs;
  fs.shortDateFormat = QStringLiteral("dd/MM/yyyy");
  if (flags & 1) {
    fs.longTimeFormat = QStringLiteral("h:mm:ss AP");
    fs.timeSeparator = u'.';
    fs.decimalSeparator = u',';
    fs.timeAMString = QStringLiteral("πμ");
    fs.timePMString = QStringLiteral("μμ");
  } else {
    fs.longTimeFormat = QStringLiteral("HH:mm:ss");
  }
  return fs;
}

// What the reader must make of the bytes.
QString expectedText(const QByteArray &file, const char16_t *codePage) {
  const auto *b = reinterpret_cast<const uchar *>(file.constData());
  if (file.startsWith("\xEF\xBB\xBF")) {
    // One mark is skipped, a second is a character; bytes cut off at the end are invalid.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                    QStringConverter::Flag::Stateless);
    return utf8.decode(file.mid(3));
  }
  if (file.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    QString text;
    for (qsizetype i = 2; i + 1 < file.size(); i += 2)
      text += QChar(b[0] == 0xFF ? char16_t(b[i] | b[i + 1] << 8) : char16_t(b[i] << 8 | b[i + 1]));
    return text;
  }
  QString text;
  for (const char c : file)
    text += QChar(codePage[uchar(c)]);
  return text;
}

void checkRows(const LogFileContents &out, const QString &expected, bool complete) {
  const LogText &text = *out.text;
  qsizetype lineStarts = 0, start = 0;
  for (qsizetype pos = 0; pos < expected.size(); ++pos) {
    if (expected[pos] != u'\r' && expected[pos] != u'\n')
      continue;
    ++lineStarts;
    if (expected[pos] == u'\r' && pos + 1 < expected.size() && expected[pos + 1] == u'\n')
      ++pos;
    start = pos + 1;
  }
  lineStarts += start < expected.size();
  if (complete && qsizetype(out.rows.size()) != lineStarts)
    fuzz::fail("rows and lines differ in number",
               QString::number(out.rows.size()) + u' ' + QString::number(lineStarts));
  qsizetype next = 0;
  const qsizetype count = qsizetype(out.rows.size());
  for (qsizetype i = 0; i < count; ++i) {
    const LogRow &row = out.rows[size_t(i)];
    if (row.text != 7 || row.start < next || row.start >= text.size())
      fuzz::fail("a row outside its text or out of order");
    const qsizetype length = lineLength(text, out.rows.data(), count, i);
    const QString line = text.mid(row.start, length);
    if (line.contains(u'\r') || line.contains(u'\n'))
      fuzz::fail("a row holds a line break");
    next = row.start + length + 1;
  }
}

// The time reader over bytes against the same over their UTF-16 text.
void checkTimeReaders(const LogText &text, const LogFileContents &out, const FormatSettings &fs) {
  if (text.wide())
    return;
  const auto *bytes = reinterpret_cast<const uchar *>(text.bytes.constData());
  const qsizetype count = qsizetype(out.rows.size());
  for (qsizetype i = 0; i < count; ++i) {
    const LogRow &row = out.rows[size_t(i)];
    const qsizetype length = lineLength(text, out.rows.data(), count, i);
    qint64 fromBytes = -1, fromUnits = -1;
    const bool a = readTimeOfDay(bytes + row.start, length, text.byteMap, fs, fromBytes);
    const bool b = readTimeOfDay(text.mid(row.start, length), fs, fromUnits);
    if (a != b || (a && fromBytes != fromUnits))
      fuzz::fail("the time reader differs over bytes and over UTF-16");
  }
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***) { return 0; }

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const uchar flags = data[0];
  QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
  const FormatSettings fs = settings(flags);
  QString dateText = flags & 2 ? QStringLiteral("14/11/2022 10") : QStringLiteral("14/11/2022");
  if (flags & 4)
    dateText = QString::fromUtf8(fuzz::takeUntil(rest, '\0'));
  const char16_t *codePage = codePageTable(flags & 8 ? "windows-1253" : "windows-1252");
  if (!codePage)
    fuzz::fail("no code page table");

  LogDate date;
  try {
    date = readLogDate(dateText, fs);
  } catch (const ConversionError &) {
    return 0;
  }
  const QString path = QDir(fuzz::scratchFolder()).filePath(QStringLiteral("2022_11_14.log"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(rest) != rest.size())
      fuzz::fail("cannot write the input");
  }
  const LogFileContents out = readLogFile(path, date, fs, codePage, 7);
  bool complete = true;
  if (out.error) {
    try {
      std::rethrow_exception(out.error);
    } catch (const ConversionError &) {
      complete = false;
    }
  }
  if (!out.text)
    fuzz::fail("a readable file gave no text");
  const QString expected = expectedText(rest, codePage);
  // A text whose rows stop at a line whose time cannot be read ends before that line.
  const QString text = out.text->mid(0, out.text->size());
  if (complete ? text != expected : !expected.startsWith(text))
    fuzz::fail("the text is not the file's bytes decoded");
  checkRows(out, expected, complete);
  checkTimeReaders(*out.text, out, fs);
  return 0;
}
