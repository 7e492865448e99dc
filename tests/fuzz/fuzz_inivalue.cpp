// The settings file on arbitrary bytes: a key is read (storing its default when missing),
// then written, then read again. A call that fails must leave the file's bytes as they
// were, and may refuse only what the file cannot hold; a call that succeeds must keep every
// other line and store what a read gives back.
//
// Input: section NUL key NUL value NUL file bytes; with fewer NULs the whole input is the
// file and the names are fixed. The value's bytes are read as a file name's, so a byte that
// is not UTF-8 stays in it as a lone surrogate.
#include "fuzzsupport.h"

#include "errors.h"
#include "filenames.h"
#include "kvdtools.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

QByteArray fileBytes(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    fuzz::fail("settings file gone", path);
  return file.readAll();
}

void putFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    fuzz::fail("cannot write the input", path);
}

// The file's lines as the settings routine sees them: one UTF-8 mark skipped, lines ending
// at CR LF, CR or LF, none after a final break.
QStringList linesOf(QByteArray bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(bytes);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != u'\r' && text[pos] != u'\n')
      continue;
    lines << text.mid(start, pos - start);
    if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
      ++pos;
    start = pos + 1;
  }
  if (start < text.size())
    lines << text.mid(start);
  return lines;
}

bool holdsBreak(const QString &s) { return s.contains(u'\r') || s.contains(u'\n'); }

// Whether the file can hold the texts: names without line breaks, and no line feed in the
// value but one that follows a carriage return, nor a byte that UTF-8 cannot write.
bool storable(const QString &section, const QString &key, const QString &value) {
  return !holdsBreak(section) && !holdsBreak(key) &&
         !QString(value).remove(QStringLiteral("\r\n")).contains(u'\n') &&
         QStringView(value).isValidUtf16();
}

// Names and values the file's format can hold and give back as they were.
bool roundTrips(const QString &section, const QString &key, const QString &value) {
  return storable(section, key, value) && !value.contains(u'\\') && !key.startsWith(u'[');
}

// Calls iniValue; a failure must be one it documents and must leave the file unchanged, and
// only what the file cannot hold is refused.
bool call(const QString &path, const QString &section, const QString &key, const QString &value,
          quint8 mode, QString &result) {
  const QByteArray before = fileBytes(path);
  try {
    result = iniValue(path, section, key, value, mode);
    return true;
  } catch (const UnstorableSettingError &) {
    if (storable(section, key, value))
      fuzz::fail("a text the file can hold was refused", value);
  } catch (const FileOpenError &) {
  } catch (const EncodingError &) {
  }
  if (fileBytes(path) != before)
    fuzz::fail("a failed call changed the settings file");
  return false;
}

// Whether `after` is `before` with at most one line gone and a new section line at the
// end.
bool keptExceptOne(const QStringList &before, QStringList after, const QString &sectionLine) {
  if (after.size() == before.size() + 1 && after.last() == sectionLine)
    after.removeLast();
  if (after == before)
    return true;
  qsizetype i = 0;
  while (i < after.size() && after[i] == before[i])
    ++i;
  return after.size() + 1 == before.size() && after.mid(i) == before.mid(i + 1);
}

// After writing `entry` the lines are the old ones with at most the key's old line gone
// and the entry (and a new section line at the end) added. The file may hold the same
// line elsewhere, so any one copy of it may be the new one.
void checkOtherLinesKept(const QStringList &before, const QStringList &after, const QString &entry,
                         const QString &sectionLine) {
  for (qsizetype i = 0; i < after.size(); ++i) {
    if (after[i] != entry)
      continue;
    QStringList rest = after;
    rest.removeAt(i);
    if (keptExceptOne(before, rest, sectionLine))
      return;
  }
  fuzz::fail("a write lost or changed other lines, or the entry is missing", entry);
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***) { return 0; }

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QByteArray rest = fuzz::bytesOf(data, size);
  QString section = QStringLiteral("General"), key = QStringLiteral("Folder"),
          value = QStringLiteral("v");
  if (rest.count('\0') >= 3) {
    section = QString::fromUtf8(fuzz::takeUntil(rest, '\0'));
    key = QString::fromUtf8(fuzz::takeUntil(rest, '\0'));
    value = filenames::decode(fuzz::takeUntil(rest, '\0'));
  }
  const QString path = QDir(fuzz::scratchFolder()).filePath(QStringLiteral("settings.ini"));
  putFile(path, rest);

  QString result;
  if (!call(path, section, key, value, 1, result))
    return 0;
  const bool clean = roundTrips(section, key, value);
  QString again;
  if (!call(path, section, key, QStringLiteral("other"), 1, again))
    fuzz::fail("a second read failed");
  if (clean && again != result)
    fuzz::fail("a second read gave another value", result + QStringLiteral(" / ") + again);

  const QStringList before = linesOf(fileBytes(path));
  const QString written = value + QStringLiteral("+");
  if (!call(path, section, key, written, 0, result))
    return 0;
  if (clean) {
    checkOtherLinesKept(before, linesOf(fileBytes(path)), key + u'=' + escapeLineBreaks(written, 0),
                        u'[' + section + u']');
    if (!call(path, section, key, QStringLiteral("other"), 1, again) || again != written)
      fuzz::fail("the written value does not read back", again);
  }
  return 0;
}
