// The waiting panel shown over a window while long work runs on the UI thread.
#include "kvdtools.h"

#include "waitpanel.h"
#include "windowframe.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProgressBar>
#include <cmath>

namespace {

constexpr int panelWidth = 300;
constexpr int panelHeight = 100;
constexpr int barLeft = 10;
constexpr int barHeight = 10;

// The wait cursor is set, not stacked: showing twice needs no second restore.
void setWaitCursor() {
  if (QApplication::overrideCursor())
    QApplication::changeOverrideCursor(Qt::WaitCursor);
  else
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Back to the default cursor, whatever was in force before the panel was shown.
void setDefaultCursor() {
  while (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
}

void show(WaitPanel *panel, QWidget *form, QProgressBar *bar, int maxValue, int position,
          bool focusPanel) {
  setWaitCursor();

  // Measured in the window's font, against the panel's width before it is resized below.
  const QString caption = panel->Caption();
  const int measured = QFontMetrics(form->font()).horizontalAdvance(caption);
  panel->setCaption(fitCaption(caption, panel->width(), measured));

  // Changing the parent hides a widget, so only a different parent is set.
  if (panel->parentWidget() != form)
    panel->setParent(form);
  panel->resize(panelWidth, panelHeight);
  panel->raise();

  // The window's outer size, frame included, while the panel sits in its client area; the
  // doubled panel height puts it about half a panel above the middle.
  const QRect outer = outerGeometry(form);
  panel->move((outer.width() - panel->width()) / 2, (outer.height() - 2 * panel->height()) / 2);

  bar->move(barLeft, bar->y());
  bar->resize(panel->width() - 2 * bar->x(), barHeight);
  bar->move(bar->x(), panel->height() - 2 * bar->height());

  bar->setValue(position);
  bar->setMaximum(maxValue);
  // Summed in 64 bits so that two large values cannot wrap into a negative sum.
  bar->setVisible(qint64(maxValue) + position > 0);

  panel->show();
  panel->repaint();

  if (focusPanel) {
    // The focus is a nicety: a panel that cannot take it is still shown.
    try {
      panel->setFocus();
    } catch (...) {
    }
  }
}

} // namespace

QString fitCaption(const QString &caption, int panelWidth, int measuredWidth) {
  if (measuredWidth <= panelWidth)
    return caption;
  const qint64 product = qint64(panelWidth) * caption.size();
  const qint64 keep = qint64(std::floor(double(product) / measuredWidth)) - 5;
  if (keep <= 0)
    return QStringLiteral("...");
  return caption.left(keep) + QStringLiteral("...");
}

void showWaitPanel(WaitPanel *panel, QWidget *form, QProgressBar *bar, quint8 mode, int maxValue,
                   int position, bool focusPanel) {
  if (mode == 0) {
    show(panel, form, bar, maxValue, position, focusPanel);
  } else if (mode == 1) {
    setDefaultCursor();
    panel->hide();
  }
}
