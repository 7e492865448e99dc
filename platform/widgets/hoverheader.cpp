#include "hoverheader.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// How strongly the highlight colour tints a section under the mouse: enough to see, light
// enough to keep the title readable.
constexpr int hoverAlpha = 56;

} // namespace

HoverHeaderView::HoverHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent) {
  viewport()->setMouseTracking(true); // moves without a button held come in too
}

bool HoverHeaderView::viewportEvent(QEvent *event) {

  switch (event->type()) {
  case QEvent::MouseMove:
    setHovered(logicalIndexAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
    break;
  case QEvent::Leave:
    setHovered(-1);
    break;
  default:
    break;
  }
  return QHeaderView::viewportEvent(event);
}

void HoverHeaderView::setHovered(int logicalIndex) {
  if (logicalIndex == m_hovered)
    return;
  const int previous = m_hovered;
  m_hovered = logicalIndex;
  for (int section : {previous, logicalIndex})
    if (section >= 0)
      updateSection(section);
}

void HoverHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
  // The style may leave the painter clipped to the title's text.
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  if (logicalIndex != m_hovered || !sectionsClickable())
    return;
  QColor light = palette().color(QPalette::Highlight);
  light.setAlpha(hoverAlpha);
  painter->fillRect(rect, light);
}
