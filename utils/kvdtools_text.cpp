#include "kvdtools.h"

#include "textfold.h"

#include <QStringView>

QString makeSpaces(int SpaceCount) {
  return SpaceCount > 0 ? QString(SpaceCount, QLatin1Char(' ')) : QString();
}

bool isBlank(const QString &S) {
  for (const QChar c : S)
    if (c != QLatin1Char(' '))
      return false;
  return true;
}

QString padIntLeft(int Number, quint8 MinWidth, QChar PadChar) {
  const QString digits = QString::number(Number);
  const int fill = int(MinWidth) - int(digits.size());
  return fill > 0 ? QString(fill, PadChar) + digits : digits;
}

QString escapeLineBreaks(const QString &S, quint8 Mode) {
  // The order of the two replacements matters in both directions: CR LF must be taken
  // as a pair before lone CRs on writing, and "\^" must go before "\+" on reading.
  QString result = S;
  switch (Mode) {
  case 0:
    result.replace(QLatin1String("\r\n"), QLatin1String("\\+"));
    result.replace(QLatin1Char('\r'), QLatin1String("\\^"));
    break;
  case 1:
    result.replace(QLatin1String("\\^"), QLatin1String("\r"));
    result.replace(QLatin1String("\\+"), QLatin1String("\r\n"));
    break;
  default:
    break;
  }
  return result;
}

QString getToken(const QString &S, quint8 N, QChar Sep) {
  // Field i runs from fieldStart up to the next separator; the scan stops at separator N.
  int i = 1;
  qsizetype fieldStart = 0;
  const qsizetype length = S.size();
  for (qsizetype pos = 0; pos < length; ++pos) {
    if (S.at(pos) != Sep)
      continue;
    if (i == N)
      return S.mid(fieldStart, pos - fieldStart);
    ++i;
    fieldStart = pos + 1;
  }
  if (N > i)
    return QString();
  return S.mid(fieldStart);
}

int tokenCount(const QString &S, QChar Sep) {
  const qsizetype separators = S.count(Sep);
  return int(separators + (separators < S.size() ? 1 : 0));
}

namespace {} // namespace

int countOccurrences(const QString &S, const QString &Sub) {
  if (Sub.isEmpty())
    return 0;
  const QString text = textfold::upper(S);
  const QString pattern = textfold::upper(Sub);
  int count = 0;
  for (qsizetype from = text.indexOf(pattern); from >= 0;
       from = text.indexOf(pattern, from + pattern.size()))
    ++count;
  return count;
}

QString lowerAZ(const QString &S) {
  QString result = S;
  for (QChar &c : result)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
      c = QChar(c.unicode() + ('a' - 'A'));
  return result;
}
