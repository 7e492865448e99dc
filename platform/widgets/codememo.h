#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <array>

class QLabel;
class XmlMemoStyler;

// An editable text memo for showing one long text: a gutter with line numbers, no word
// wrap, a right-margin line, and an optional styler that colours the text.
//
// Laying out a line costs time in proportion to its length, and coloured text many times
// more than plain, so the memo takes at most `Capacity()` characters of a text: past them
// it shows the text's beginning with a note under it of how much there is in all.
class CodeMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  static constexpr int gutterWidth = 45;
  static constexpr int rightMarginColumn = 80;
  static constexpr qsizetype plainCapacity = 200'000;
  static constexpr qsizetype styledCapacity = 50'000;

  explicit CodeMemo(QWidget *parent = nullptr);

  // The styler that colours the text; nullptr shows the text uncoloured.
  void setSyntaxStyles(XmlMemoStyler *styler);
  XmlMemoStyler *SyntaxStyles() const { return m_styler; }

  // The most characters the memo shows: fewer while a styler is attached.
  qsizetype Capacity() const;

  // The whole text. Setting it starts a new line at every CR, LF or CR LF, and at no other
  // character; reading it back joins the lines with LF and keeps every other character as
  // it was. Of a text longer than Capacity() only the beginning is shown (and read back),
  // and the note says so; `wholeSize`, when larger, is the size of a longer text that
  // `text` is the beginning of, and the note counts that one.
  void setText(const QString &text, qsizetype wholeSize = -1);
  QString Text() const;
  QString Line(int index) const; // empty when there is no such line
  // How many characters of the text last set the memo shows.
  qsizetype ShownSize() const { return m_shownSize; }
  // The note under the text: empty and hidden when the whole text is shown.
  QString Note() const;

  // Paints the text area and the gutter at once.
  void Repaint();

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  // The clipboard carries plain text only, both ways.
  QMimeData *createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData *source) override;

private:
  friend class CodeMemoGutter;
  void paintGutter(QPaintEvent *event);
  void setNote(const QString &note);
  void placeChildren();
  // The document ends a line at a few characters besides CR and LF; in it each of them is
  // kept as a stand-in that the text does not hold, and turned back when read.
  QString toDocument(QStringView text);
  QString fromDocument(QString text) const;

  QWidget *m_gutter = nullptr;
  QLabel *m_note = nullptr;
  XmlMemoStyler *m_styler = nullptr;
  std::array<QChar, 4> m_standIns{};
  qsizetype m_shownSize = 0;
};
