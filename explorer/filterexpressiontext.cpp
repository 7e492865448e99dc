#include "filterexpressiontext.h"

#include "kvdtools.h"
#include "textfold.h"

#include <QStringList>

namespace {

constexpr QChar space = u' ';

// Lower-cased in every script (as the table's lower() folds the rows, so that a capital
// typed in any script can match), then the wild cards and the runs of blanks. Greek
// capitals stay as typed: the table reads each as the small letters it may stand for (Σ
// for σ and ς, a vowel for its forms with and without accent), since capitals are
// written without accents and with no final sigma of their own.
QString normalised(const QString &boxText) {
  QString text = boxText;
  for (QChar &c : text)
    if (textfold::greekCapitalReadings(c.unicode()).empty())
      c = QChar(textfold::lower(c.unicode()));
  for (QChar wild : {u'ς', u'ά', u'έ', u'ή', u'ί', u'ό', u'ύ', u'ώ'})
    text.replace(wild, QChar(u'%'));
  // Each round halves every run (rounding up): two rounds make 2-4 spaces one.
  for (int round = 0; round < 2; ++round)
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
  for (int round = 0; round < 2; ++round)
    text.replace(QStringLiteral("%%"), QStringLiteral("%"));
  return text;
}

// Fields 1 .. tokenCount of the text split at spaces; getToken reaches the first 255, and
// the rest are read the same way: word n runs from after space n - 1 up to space n.
QStringList words(const QString &text) {
  const int count = tokenCount(text, space);
  constexpr int tokenLimit = 255;
  QStringList out;
  for (int n = 1; n <= count && n <= tokenLimit; ++n)
    out << getToken(text, quint8(n), space);
  if (count > tokenLimit) {
    qsizetype pos = 0;
    for (int seen = 0; seen < tokenLimit; ++pos)
      if (text[pos] == space)
        ++seen;
    for (int n = tokenLimit + 1; n <= count; ++n) {
      qsizetype end = text.indexOf(space, pos);
      if (end < 0)
        end = text.size();
      out << text.mid(pos, end - pos);
      pos = end + 1;
    }
  }
  return out;
}

} // namespace

bool filterKeyApplies(QChar key, bool autoSearch, const QString &textBeforeKey) {
  return key == QChar(13) || (autoSearch && textBeforeKey.size() > 2);
}

QString filterExpressionFor(const QString &boxText) {
  QString expression;
  for (const QString &word : words(normalised(boxText))) {
    QString pattern = QLatin1Char('%') + word + QLatin1Char('%');
    pattern.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString p = QLatin1Char('\'') + pattern + QLatin1Char('\'');
    expression += QLatin1String("(lower(key) like(") + p +
                  QLatin1String(") or lower(value) like(") + p +
                  QLatin1String(") or lower(user) like(") + p + QLatin1String(")) and ");
  }
  return expression + QLatin1String("(1=1)");
}
