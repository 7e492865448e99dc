#include "kvdtools.h"

#include "errors.h"
#include "textlines.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>
#include <optional>

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF", 3);

[[noreturn]] void throwFileError(const char *action, const QString &fileName,
                                 const QString &reason) {
  throw FileOpenError(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(action), fileName, reason));
}

// Writes `bytes` to a file opened unbuffered, going on after a short write, so that the
// failure behind it (a full disk, say) is seen and reported rather than a cut-off file.
void writeAll(QFileDevice &file, const QString &fileName, const QByteArray &bytes) {
  qint64 written = 0;
  while (written < bytes.size()) {
    const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
    if (count <= 0)
      throwFileError("Cannot write file", fileName, file.errorString());
    written += count;
  }
}

void createEmpty(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throwFileError("Cannot create file", fileName, file.errorString());
  writeAll(file, fileName, utf8Bom);
}

QStringList loadLines(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throwFileError("Cannot open file", fileName, file.errorString());
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throwFileError("Cannot read file", fileName, file.errorString());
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

// Writes a sibling temporary file and renames it over the old one, so that a failed save
// leaves the previous settings whole. So the folder must allow new files: one that does not
// fails the save, rather than rewriting the file in place.
void saveLines(const QString &fileName, const QStringList &lines) {
  QByteArray bytes = utf8Bom;
  for (const QString &line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throwFileError("Cannot create file", fileName, file.errorString());
  writeAll(file, fileName, bytes);
  if (!file.commit())
    throwFileError("Cannot write file", fileName, file.errorString());
}

// The first `count` characters of `line` (all of it when shorter) with A to Z folded.
QString foldedPrefix(const QString &line, qsizetype count) { return lowerAZ(line.left(count)); }

} // namespace

QString iniValue(const QString &FileName, const QString &Section, const QString &Key,
                 const QString &Value, quint8 Mode) {
  const bool reading = Mode == 1;
  if (!QFileInfo(FileName).isFile())
    createEmpty(FileName);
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

  const QString entry = Key + QLatin1Char('=') + escapeLineBreaks(Value, 0);
  if (insertAt) {
    lines.insert(*insertAt, entry);
  } else {
    lines.append(QLatin1Char('[') + Section + QLatin1Char(']'));
    lines.append(entry);
  }
  saveLines(FileName, lines);
  return reading ? Value : QString();
}
