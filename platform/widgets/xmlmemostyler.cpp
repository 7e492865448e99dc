/*
 * Colours XML text block by block: comments, quoted strings, keywords, numbers and delimiters each
 * get one fixed format. highlightBlock scans each position, trying those kinds in a fixed order; a
 * comment or quote still open at the block's end leaves a block state, and the next block finishes
 * that span before scanning. colourUntil colours any span that ends in a closing string, while
 * keywordLengthAt and numberLengthAt give a match's length, or 0.
 */
#include "xmlmemostyler.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextDocument>
#include <algorithm>

namespace {

// Longest first, so that "IDREFS" is not taken as "IDREF" or "ID".
QStringList keywordsLongestFirst() {
  QStringList words{
      QStringLiteral("val"),        QStringLiteral("encoding"), QStringLiteral("xml version"),
      QStringLiteral("]]"),         QStringLiteral("![CDATA["), QStringLiteral("![IGNORE["),
      QStringLiteral("![INCLUDE["), QStringLiteral("!ELEMENT"), QStringLiteral("!DOCTYPE"),
      QStringLiteral("PCDATA"),     QStringLiteral("REQUIRED"), QStringLiteral("IMPLIED"),
      QStringLiteral("FIXED"),      QStringLiteral("ENTITY"),   QStringLiteral("NMTOKEN"),
      QStringLiteral("NMTOKENS"),   QStringLiteral("NOTATION"), QStringLiteral("ID"),
      QStringLiteral("IDREF"),      QStringLiteral("IDREFS"),   QStringLiteral("xml:space"),
      QStringLiteral("xml:lang")};
  // Only length decides the order: NMTOKENS is tried before NMTOKEN, and words of equal length
  // keep their listed order.
  std::stable_sort(words.begin(), words.end(),
                   [](const QString &a, const QString &b) { return a.size() > b.size(); });
  return words;
}

// Letters, digits and the underscore; the whole-word checks use this.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool isDelimiter(QChar c) {
  // Line breaks are delimiters too, but a block's text never holds them.
  return c == u' ' || c == u'=' || c == u'<' || c == u'?' || c == u'/' || c == u'>' || c == u'#' ||
         c == u'\r' || c == u'\n';
}

// Every format shares the font, 11 pixels high, and a white background; only colour, bold and
// italic differ.
QTextCharFormat styleFormat(const QColor &colour, bool bold, bool italic) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter); // a fixed-pitch face where Courier New is missing
  font.setPixelSize(11);
  font.setBold(bold);
  font.setItalic(italic);
  QTextCharFormat format;
  format.setFont(font);
  format.setForeground(colour);
  format.setBackground(Qt::white);
  return format;
}

} // namespace

XmlMemoStyler::XmlMemoStyler(QObject *parent) : QSyntaxHighlighter(parent) {
  m_comment = styleFormat(QColor(0x00, 0x00, 0x80), false, true);
  m_number = styleFormat(QColor(0xFF, 0x00, 0xFF), true, false);
  m_keyword = styleFormat(QColor(0x00, 0x80, 0x00), false, false);
  m_singleQuote = styleFormat(QColor(0x00, 0x00, 0xFF), false, false);
  m_doubleQuote = styleFormat(QColor(0x00, 0x00, 0x00), true, false);
  m_delimiter = styleFormat(QColor(0x00, 0x80, 0x80), false, false);
}

// Colouring starts at from while the close is looked for from searchFrom, so an opening quote is
// not taken as its own close. Example: in a='x' with from 2 and searchFrom 3 the quote at 4 ends
// the span, positions 2 to 4 are coloured and 5 is returned. With no close the rest of the block
// is coloured and openState is left for the next block.
int XmlMemoStyler::colourUntil(const QString &text, int from, int searchFrom, const QString &close,
                               const QTextCharFormat &format, State openState) {
  const qsizetype end = text.indexOf(close, searchFrom);
  if (end < 0) {
    setFormat(from, int(text.size()) - from, format);
    setCurrentBlockState(openState);
    return int(text.size());
  }
  const int stop = int(end + close.size());
  setFormat(from, stop - from, format);
  return stop;
}

int XmlMemoStyler::keywordLengthAt(const QString &text, int at) const {
  // Sorted once, on the first call.
  static const QStringList keywords = keywordsLongestFirst();
  const QStringView rest = QStringView(text).mid(at);
  // The first match is the longest one, as the list is sorted.
  for (const QString &word : keywords) {
    if (!rest.startsWith(word))
      continue;
    // A keyword is a whole word: "val" in "value" or "ID" in "IDX" is none.
    if (isWordChar(word.front()) && at > 0 && isWordChar(text.at(at - 1)))
      continue;
    const qsizetype after = at + word.size();
    // The checks apply only to a keyword's word-character ends, so "![CDATA[" and "]]" match
    // beside any character.
    if (isWordChar(word.back()) && after < text.size() && isWordChar(text.at(after)))
      continue;
    return int(word.size());
  }
  return 0;
}

int XmlMemoStyler::numberLengthAt(const QString &text, int at) const {
  // Digits with an optional decimal part, standing on their own: not the tail of a word
  // ("item2") nor the head of one ("2nd").
  if (!text.at(at).isDigit() || (at > 0 && isWordChar(text.at(at - 1))))
    return 0;
  qsizetype i = at;
  while (i < text.size() && text.at(i).isDigit())
    ++i;
  // A decimal part is taken only when a digit follows the dot: "3.14" gives 4 and "3." gives 1;
  // "1.5x" gives 0, as a word character follows.
  if (i + 1 < text.size() && text.at(i) == u'.' && text.at(i + 1).isDigit()) {
    ++i;
    while (i < text.size() && text.at(i).isDigit())
      ++i;
  }
  if (i < text.size() && isWordChar(text.at(i)))
    return 0;
  return int(i - at);
}

void XmlMemoStyler::highlightBlock(const QString &text) {
  // Plain is set first so a block that closes its span does not pass the open state on;
  // colourUntil replaces it only when a span stays open.
  setCurrentBlockState(Plain);
  const int n = int(text.size());
  int i = 0;
  switch (previousBlockState()) {
  case InComment:
    i = colourUntil(text, 0, 0, QStringLiteral("-->"), m_comment, InComment);
    break;
  case InSingleQuote:
    i = colourUntil(text, 0, 0, QStringLiteral("'"), m_singleQuote, InSingleQuote);
    break;
  case InDoubleQuote:
    i = colourUntil(text, 0, 0, QStringLiteral("\""), m_doubleQuote, InDoubleQuote);
    break;
  default:
    break;
  }

  while (i < n) {
    const QChar c = text.at(i);
    const QStringView rest = QStringView(text).mid(i);
    // Comments and quotes come first and their spans are skipped whole, so nothing inside them is
    // taken as a keyword or number; "//" is tested before the single "/" delimiter.
    if (rest.startsWith(u"<!--")) {
      i = colourUntil(text, i, i + 4, QStringLiteral("-->"), m_comment, InComment);
    } else if (rest.startsWith(u"//")) {
      setFormat(i, n - i, m_comment);
      i = n;
    } else if (c == u'\'') {
      i = colourUntil(text, i, i + 1, QStringLiteral("'"), m_singleQuote, InSingleQuote);
    } else if (c == u'"') {
      i = colourUntil(text, i, i + 1, QStringLiteral("\""), m_doubleQuote, InDoubleQuote);
    } else if (const int k = keywordLengthAt(text, i)) {
      setFormat(i, k, m_keyword);
      i += k;
    } else if (const int d = numberLengthAt(text, i)) {
      setFormat(i, d, m_number);
      i += d;
    } else if (isDelimiter(c)) {
      setFormat(i, 1, m_delimiter);
      ++i;
    } else if (isWordChar(c)) {
      // Skip the whole word, so that no keyword or number is found inside it.
      while (i < n && isWordChar(text.at(i)))
        ++i;
    } else {
      // Any other character keeps the default format.
      ++i;
    }
  }
}
