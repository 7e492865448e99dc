#include "codememo.h"

#include "xmlmemostyler.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <algorithm>
#include <bitset>

namespace {
const QColor gutterNumberColour(0x3B, 0x3B, 0x3B);
const QColor borderColour(0xA3, 0xA3, 0xA3);
const QColor rightMarginColour(0xE2, 0xE2, 0xE2);

// Characters at which the document starts a new line (or, for the line separator, draws
// one) although the memo's lines end at CR and LF only: the paragraph separator and the
// two marks the document keeps for its frames.
constexpr std::array<char16_t, 4> documentBreaks{0x2028, 0x2029, 0xFDD0, 0xFDD1};

// The private-use area, where the stand-ins for those characters are taken from.
constexpr char16_t privateFirst = 0xE000;
constexpr char16_t privateLast = 0xF8FF;
} // namespace

// The strip left of the text that shows the line numbers; the memo paints it.
class CodeMemoGutter : public QWidget {
public:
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
  setViewportMargins(gutterWidth, 0, 0, 0);

  m_note = new QLabel(this);
  m_note->setTextFormat(Qt::PlainText);
  m_note->setAutoFillBackground(true);
  m_note->setContentsMargins(4, 2, 4, 2);
  QPalette noteColours = m_note->palette();
  noteColours.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC0));
  noteColours.setColor(QPalette::WindowText, Qt::black);
  m_note->setPalette(noteColours);
  m_note->hide();
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
    if (dy != 0)
      m_gutter->scroll(0, dy);
    else
      m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
  });
}

void CodeMemo::setSyntaxStyles(XmlMemoStyler *styler) {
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

qsizetype CodeMemo::Capacity() const { return m_styler ? styledCapacity : plainCapacity; }

void CodeMemo::setText(const QString &text, qsizetype wholeSize) {
  qsizetype shown = std::min(text.size(), Capacity());
  if (shown < text.size() && shown > 0 && text.at(shown - 1).isHighSurrogate())
    --shown; // not half a character
  setPlainText(toDocument(QStringView(text).left(shown)));
  m_shownSize = shown;
  const qsizetype whole = std::max(wholeSize, text.size());
  const QLocale locale;
  setNote(shown < whole
              ? tr("Only the first %1 of %2 characters are shown.")
                    .arg(locale.toString(qlonglong(shown)), locale.toString(qlonglong(whole)))
              : QString());
  // A styler attached a moment ago would colour the new text only at its later turn:
  // colour it now, so that the text is never shown uncoloured.
  if (m_styler)
    m_styler->rehighlight();
}

QString CodeMemo::Text() const {
  // Not toPlainText(): that turns no-break spaces into spaces.
  QString text;
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    if (block != document()->firstBlock())
      text += u'\n';
    text += block.text();
  }
  return fromDocument(std::move(text));
}

QString CodeMemo::Line(int index) const {
  const QTextBlock block = document()->findBlockByNumber(index);
  return block.isValid() ? fromDocument(block.text()) : QString();
}

QString CodeMemo::Note() const { return m_note->isHidden() ? QString() : m_note->text(); }

void CodeMemo::setNote(const QString &note) {
  m_note->setText(note);
  m_note->setVisible(!note.isEmpty());
  setViewportMargins(gutterWidth, 0, 0, note.isEmpty() ? 0 : m_note->sizeHint().height());
  placeChildren();
}

QString CodeMemo::toDocument(QStringView text) {
  static_assert(std::tuple_size_v<decltype(m_standIns)> == documentBreaks.size());
  m_standIns = {};
  const auto isBreak = [](QChar c) {
    return std::find(documentBreaks.begin(), documentBreaks.end(), c.unicode()) !=
           documentBreaks.end();
  };
  if (std::none_of(text.begin(), text.end(), isBreak))
    return text.toString();

  // Stand-ins the text does not hold, so that reading back turns only them into breaks.
  std::bitset<privateLast - privateFirst + 1> held;
  for (const QChar c : text)
    if (c.unicode() >= privateFirst && c.unicode() <= privateLast)
      held.set(c.unicode() - privateFirst);
  char16_t candidate = privateFirst;
  for (QChar &standIn : m_standIns) {
    while (candidate <= privateLast && held.test(candidate - privateFirst))
      ++candidate;
    // A text that holds nearly every private-use character leaves none: the break is
    // then shown, and read back, as the replacement character.
    standIn = candidate <= privateLast ? QChar(candidate++) : QChar(QChar::ReplacementCharacter);
  }
  QString shown = text.toString();
  for (QChar &c : shown) {
    const auto *at = std::find(documentBreaks.begin(), documentBreaks.end(), c.unicode());
    if (at != documentBreaks.end())
      c = m_standIns[at - documentBreaks.begin()];
  }
  return shown;
}

QString CodeMemo::fromDocument(QString text) const {
  if (m_standIns[0].isNull())
    return text;
  for (QChar &c : text)
    for (size_t i = 0; i < m_standIns.size(); ++i)
      if (c == m_standIns[i] && c != QChar::ReplacementCharacter)
        c = QChar(documentBreaks[i]);
  return text;
}

void CodeMemo::Repaint() {
  viewport()->repaint();
  m_gutter->repaint();
}

void CodeMemo::resizeEvent(QResizeEvent *event) {
  QPlainTextEdit::resizeEvent(event);
  placeChildren();
}

void CodeMemo::placeChildren() {
  // The gutter left of the text, the note under it; both above a horizontal scroll bar.
  const QRect area = contentsRect();
  const QRect text = viewport()->geometry();
  m_gutter->setGeometry(area.left(), text.top(), gutterWidth, text.height());
  m_note->setGeometry(area.left(), text.bottom() + 1, text.right() + 1 - area.left(),
                      m_note->sizeHint().height());
}

void CodeMemo::paintEvent(QPaintEvent *event) {
  QPlainTextEdit::paintEvent(event);
  const qreal charWidth = QFontMetricsF(document()->defaultFont()).horizontalAdvance(u'x');
  const int x =
      qRound(contentOffset().x() + document()->documentMargin() + rightMarginColumn * charWidth);
  QPainter painter(viewport());
  painter.setPen(rightMarginColour);
  painter.drawLine(x, event->rect().top(), x, event->rect().bottom());
}

void CodeMemo::paintGutter(QPaintEvent *event) {
  QPainter painter(m_gutter);
  painter.fillRect(event->rect(), Qt::white);
  painter.setPen(borderColour);
  painter.drawLine(gutterWidth - 1, event->rect().top(), gutterWidth - 1, event->rect().bottom());

  QFont numberFont(QStringLiteral("Courier New"));
  numberFont.setStyleHint(QFont::TypeWriter);
  numberFont.setPixelSize(13);
  painter.setFont(numberFont);
  painter.setPen(gutterNumberColour);

  QTextBlock block = firstVisibleBlock();
  qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
  while (block.isValid() && top <= event->rect().bottom()) {
    const qreal height = blockBoundingRect(block).height();
    if (block.isVisible() && top + height >= event->rect().top()) {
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
  menu.addAction(tr("Delete"), this, [this] { textCursor().removeSelectedText(); })
      ->setEnabled(editable && selected);
  menu.addSeparator();
  menu.addAction(tr("Select All"), this, &QPlainTextEdit::selectAll)
      ->setEnabled(!document()->isEmpty());
  menu.exec(event->globalPos());
}

QMimeData *CodeMemo::createMimeDataFromSelection() const {
  auto *mime = new QMimeData;
  mime->setText(
      fromDocument(textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n')));
  return mime;
}

void CodeMemo::insertFromMimeData(const QMimeData *source) {
  if (source->hasText())
    insertPlainText(source->text());
}
