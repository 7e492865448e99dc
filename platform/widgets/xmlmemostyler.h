#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours a memo's text as XML: comments ("<!--" to "-->", and "//" to the end of the
// line), numbers, the XML keywords, text between apostrophes, text between double quotes
// and the XML delimiter characters. Text it does not colour keeps the memo's own look.
// A memo attaches and detaches it (CodeMemo::setSyntaxStyles).
class XmlMemoStyler : public QSyntaxHighlighter {
  Q_OBJECT
public:
  explicit XmlMemoStyler(QObject *parent = nullptr);

protected:
  void highlightBlock(const QString &text) override;

private:
  // Where a line ends up, carried into the next one: comments and quoted texts run on
  // until their closing mark, across line breaks.
  enum State { Plain = 0, InComment, InSingleQuote, InDoubleQuote };

  // Colours from `from` up to and including the first `close` at or after `searchFrom`,
  // or to the line's end when there is none (then the next line starts in `openState`);
  // returns where the colouring ends.
  int colourUntil(const QString &text, int from, int searchFrom, const QString &close,
                  const QTextCharFormat &format, State openState);
  int keywordLengthAt(const QString &text, int at) const;
  int numberLengthAt(const QString &text, int at) const;

  QTextCharFormat m_comment;
  QTextCharFormat m_number;
  QTextCharFormat m_keyword;
  QTextCharFormat m_singleQuote;
  QTextCharFormat m_doubleQuote;
  QTextCharFormat m_delimiter;
};
