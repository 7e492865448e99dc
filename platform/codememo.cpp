/*
 * Extends the plain-text editor with a line-number gutter, a right-margin line and plain-text
 * clipboard handling. The gutter is a child widget placed in a strip that the constructor reserves
 * left of the viewport; it forwards its paint events to paintGutter, which walks the visible
 * blocks. The editor's updateRequest signal keeps the gutter scrolled and repainted in step with
 * the text. A styler, when set, is re-run whenever it is attached or the text is replaced.
 */
#include "codememo.h"

#include "xmlmemostyler.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

namespace {
const QColor gutterNumberColour(0x3B, 0x3B, 0x3B);
const QColor borderColour(0xA3, 0xA3, 0xA3);
const QColor rightMarginColour(0xE2, 0xE2, 0xE2);
} // namespace

// The strip left of the text that shows the line numbers; the memo paints it.
class CodeMemoGutter : public QWidget {
public:
  // The memo is the parent, so the gutter lives and dies with it.
  explicit CodeMemoGutter(CodeMemo *memo) : QWidget(memo), m_memo(memo) {}
  QSize sizeHint() const override { return {CodeMemo::gutterWidth, 0}; }

protected:
  void paintEvent(QPaintEvent *event) override { m_memo->paintGutter(event); }

private:
  CodeMemo *m_memo;
};

CodeMemo::CodeMemo(QWidget *parent) : QPlainTextEdit(parent) {
  QFont textFont(QStringLiteral("Consolas"));
  textFont.setStyleHint(QFont::TypeWriter); // a fixed-pitch face where Consolas is missing
  textFont.setPixelSize(11);
  setFont(textFont);
  setLineWrapMode(NoWrap);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);

  QPalette colours = palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    colours.setColor(group, QPalette::Base, Qt::white);
    colours.setColor(group, QPalette::Text, Qt::black);
    colours.setColor(group, QPalette::Highlight, QColor(0x00, 0x00, 0x80)); // navy
    colours.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  colours.setColor(QPalette::WindowText, borderColour); // a plain frame takes this colour
  setPalette(colours);

  m_gutter = new CodeMemoGutter(this);
  // Keeps gutterWidth pixels left of the viewport free of text; resizeEvent puts the gutter into
  // exactly that strip, and without the margin the numbers would cover the text's first columns.
  setViewportMargins(gutterWidth, 0, 0, 0);
  // A non-zero dy means the text scrolled vertically by that many pixels, so the gutter scrolls by
  // the same amount to keep the numbers level with their lines; otherwise only the band the text
  // repainted is repainted in the gutter.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
    if (dy != 0)
      m_gutter->scroll(0, dy);
    else
      m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
  });
}

void CodeMemo::setSyntaxStyles(XmlMemoStyler *styler) {
  // Setting the same styler again returns early and does not recolour the text.
  if (styler == m_styler)
    return;
  if (m_styler)
    m_styler->setDocument(nullptr); // takes its colours off the text
  m_styler = styler;
  if (m_styler) {
    m_styler->setDocument(document());
    m_styler->rehighlight(); // now, not at the styler's own later turn
  }
}

void CodeMemo::setText(const QString &text) {
  setPlainText(text);
  // A styler attached a moment ago would colour the new text only at its later turn:
  // colour it now, so that the text is never shown uncoloured.
  if (m_styler)
    m_styler->rehighlight();
}

QString CodeMemo::Text() const {
  // Not toPlainText(): that turns no-break spaces into spaces.
  QString text;
  // Blocks are joined with a single LF between them and none after the last: a document of blocks
  // "a" and "b" gives "a\nb".
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    if (block != document()->firstBlock())
      text += u'\n';
    text += block.text();
  }
  return text;
}

QString CodeMemo::Line(int index) const {
  // A negative or too-large index gives an invalid block, hence the empty string.
  const QTextBlock block = document()->findBlockByNumber(index);
  return block.isValid() ? block.text() : QString();
}

void CodeMemo::Repaint() {
  viewport()->repaint();
  m_gutter->repaint();
}

void CodeMemo::resizeEvent(QResizeEvent *event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  // The gutter spans the full height of the area inside the frame, not only the viewport.
  m_gutter->setGeometry(area.left(), area.top(), gutterWidth, area.height());
}

void CodeMemo::paintEvent(QPaintEvent *event) {
  // The text is painted first, so the margin line is drawn over it.
  QPlainTextEdit::paintEvent(event);
  // With a character width of 6 px, a document margin of 4 and no horizontal scroll, the line
  // falls at 4 + 80 * 6 = 484; scrolling right makes contentOffset().x() negative and moves it
  // left with the text.
  const qreal charWidth = QFontMetricsF(document()->defaultFont()).horizontalAdvance(u'x');
  const int x =
      qRound(contentOffset().x() + document()->documentMargin() + rightMarginColumn * charWidth);
  QPainter painter(viewport());
  painter.setPen(rightMarginColour);
  painter.drawLine(x, event->rect().top(), x, event->rect().bottom());
}

void CodeMemo::paintGutter(QPaintEvent *event) {
  QPainter painter(m_gutter);
  // Only the damaged rectangle is cleared; the border is drawn on the gutter's last pixel column.
  painter.fillRect(event->rect(), Qt::white);
  painter.setPen(borderColour);
  painter.drawLine(gutterWidth - 1, event->rect().top(), gutterWidth - 1, event->rect().bottom());

  QFont numberFont(QStringLiteral("Courier New"));
  numberFont.setStyleHint(QFont::TypeWriter);
  numberFont.setPixelSize(13);
  painter.setFont(numberFont);
  painter.setPen(gutterNumberColour);

  QTextBlock block = firstVisibleBlock();
  // Block geometry is in document coordinates; adding contentOffset gives the block's top in
  // viewport coordinates, which the gutter shares.
  qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
  // Stops at the first block starting below the damaged area; blocks ending above it are skipped
  // but still advance top.
  while (block.isValid() && top <= event->rect().bottom()) {
    const qreal height = blockBoundingRect(block).height();
    if (block.isVisible() && top + height >= event->rect().top()) {
      // The number is right-aligned 5 px short of the edge, clear of the border line, and shown
      // 1-based: block 0 reads "1".
      const QRectF line(0, top, gutterWidth - 5, height);
      painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(block.blockNumber() + 1));
    }
    top += height;
    block = block.next();
  }
}

void CodeMemo::contextMenuEvent(QContextMenuEvent *event) {
  QMenu menu(this);
  // Actions that change the text are disabled when the memo is read-only.
  const bool editable = !isReadOnly();
  const bool selected = textCursor().hasSelection();
  menu.addAction(tr("Undo"), this, &QPlainTextEdit::undo)
      ->setEnabled(editable && document()->isUndoAvailable());
  menu.addAction(tr("Redo"), this, &QPlainTextEdit::redo)
      ->setEnabled(editable && document()->isRedoAvailable());
  menu.addSeparator();
  menu.addAction(tr("Copy"), this, &QPlainTextEdit::copy)->setEnabled(selected);
  menu.addAction(tr("Cut"), this, &QPlainTextEdit::cut)->setEnabled(editable && selected);
  menu.addAction(tr("Paste"), this, &QPlainTextEdit::paste)->setEnabled(editable && canPaste());
  // textCursor() returns a copy, but it edits the same document, so removing through it deletes
  // the selection.
  menu.addAction(tr("Delete"), this, [this] { textCursor().removeSelectedText(); })
      ->setEnabled(editable && selected);
  menu.addSeparator();
  menu.addAction(tr("Select All"), this, &QPlainTextEdit::selectAll)
      ->setEnabled(!document()->isEmpty());
  menu.exec(event->globalPos());
}

QMimeData *CodeMemo::createMimeDataFromSelection() const {
  auto *data = new QMimeData;
  // selectedText marks line breaks as paragraph separators; turning them into LF lets the copied
  // lines break in other programs.
  data->setText(textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
  return data;
}

void CodeMemo::insertFromMimeData(const QMimeData *source) {
  // Only the text form of the data is inserted; data without text inserts nothing.
  if (source->hasText())
    insertPlainText(source->text());
}
