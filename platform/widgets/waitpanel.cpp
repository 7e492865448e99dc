/*
 * Paints the frame, then the caption centred over the whole widget; setCaption schedules a
 * repaint.
 */
#include "waitpanel.h"

#include <QPainter>

WaitPanel::WaitPanel(QWidget *parent) : QFrame(parent) {
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

void WaitPanel::setCaption(const QString &caption) {
  m_caption = caption;
  update();
}

void WaitPanel::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.drawText(rect(), Qt::AlignCenter, m_caption);
}
