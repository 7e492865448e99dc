#include "kvdtools.h"

#include "errors.h"
#include "filenames.h"
#include "settingsfileio.h"
#include "textlines.h"

#include <QStringConverter>
#include <QStringList>
#include <optional>

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF", 3);

QStringList loadLines(const QString &fileName) {
  QByteArray bytes = settingsfile::readAll(fileName);
  if (bytes.startsWith(utf8Bom))
    bytes.remove(0, utf8Bom.size());
  // Stateless, so that a sequence cut off at the end of the file counts as invalid too; a
  // second mark is an ordinary character of the first line.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError())
    throw EncodingError();
  return splitLines(text);
}

// A save never makes the file larger than a load takes: the file would lock the program out
// of its own settings at every later start. The old file stays as it was.
void saveLines(const QString &fileName, const QStringList &lines) {
  QByteArray bytes = utf8Bom;
  for (const QString &line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
    if (bytes.size() > settingsfile::largestFile)
      throw UnstorableSettingError(
          QStringLiteral("Cannot write file \"%1\". The settings would make it larger than "
                         "%2 MiB, more than is read back, so it is left as it was")
              .arg(filenames::displayed(fileName),
                   QString::number(settingsfile::largestFile / (1024 * 1024))));
  }
  settingsfile::replace(fileName, bytes);
}

bool holdsLineBreak(const QString &text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// The entry line for `Key`, refusing what would not stay on one line (a line feed that
// follows no carriage return has no escape, and would start a stray line at the next load)
// and what would not read back as it was.
QString entryLine(const QString &fileName, const QString &Section, const QString &Key,
                  const QString &Value) {
  const auto refuse = [&](const QString &reason) {
    throw UnstorableSettingError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason));
  };
  if (holdsLineBreak(Section) || holdsLineBreak(Key))
    refuse(QStringLiteral("A section or key name holds a line break"));
  // A folder name's bytes that are not UTF-8 are carried as lone surrogates, which UTF-8
  // cannot write: the text would come back with other characters in their place.
  if (!QStringView(Value).isValidUtf16())
    refuse(QStringLiteral("The value of \"%1\" holds bytes that are not UTF-8, which the file "
                          "cannot keep")
               .arg(Key));
  const QString encoded = escapeLineBreaks(Value, 0);
  if (encoded.contains(QLatin1Char('\n')))
    refuse(QStringLiteral("The value of \"%1\" holds a line feed, which the file cannot keep")
               .arg(Key));
  return Key + QLatin1Char('=') + encoded;
}

// The first `count` characters of `line` (all of it when shorter) with A to Z folded.
QString foldedPrefix(const QString &line, qsizetype count) { return lowerAZ(line.left(count)); }

} // namespace

QString iniValue(const QString &FileName, const QString &Section, const QString &Key,
                 const QString &Value, quint8 Mode) {
  const bool reading = Mode == 1;
  settingsfile::createIfMissing(FileName, utf8Bom);
  QStringList lines = loadLines(FileName);

  const QString sectionLine = QLatin1Char('[') + lowerAZ(Section) + QLatin1Char(']');
  const QString keyStart = lowerAZ(Key) + QLatin1Char('=');
  std::optional<qsizetype> insertAt;
  for (qsizetype index = 0; index < lines.size(); ++index) {
    const QString &line = lines.at(index);
    if (insertAt && line.startsWith(QLatin1Char('[')))
      break;
    if (foldedPrefix(line, sectionLine.size()) == sectionLine)
      insertAt = index + 1;
    if (!insertAt || foldedPrefix(line, keyStart.size()) != keyStart)
      continue;
    if (reading)
      return escapeLineBreaks(line.mid(keyStart.size()), 1);
    lines.removeAt(index);
    insertAt = index;
    break;
  }

  const QString entry = entryLine(FileName, Section, Key, Value);
  if (insertAt) {
    lines.insert(*insertAt, entry);
  } else {
    lines.append(QLatin1Char('[') + Section + QLatin1Char(']'));
    lines.append(entry);
  }
  saveLines(FileName, lines);
  return reading ? Value : QString();
}
