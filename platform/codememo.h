#pragma once

#include <QPlainTextEdit>
#include <QString>

class XmlMemoStyler;

// An editable text memo for showing one long text: a gutter with line numbers, no word
// wrap, a right-margin line, and an optional styler that colours the text.
class CodeMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  static constexpr int gutterWidth = 45;
  static constexpr int rightMarginColumn = 80;

  explicit CodeMemo(QWidget *parent = nullptr);

  // The styler that colours the text; nullptr shows the text uncoloured.
  void setSyntaxStyles(XmlMemoStyler *styler);
  XmlMemoStyler *SyntaxStyles() const { return m_styler; }

  // The whole text. Setting it starts a new line at every CR, LF or CR LF; reading it
  // back joins the lines with LF and keeps every other character as it was.
  void setText(const QString &text);
  QString Text() const;
  QString Line(int index) const; // empty when there is no such line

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

  QWidget *m_gutter = nullptr;
  XmlMemoStyler *m_styler = nullptr;
};
