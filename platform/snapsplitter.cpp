/*
 * A two-pane splitter that moves only a line while dragging and resizes on release, then shuts the
 * sized pane when it ends up smaller than snapLimit.
 */
#include "snapsplitter.h"

SnapSplitter::SnapSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent) {
  setOpaqueResize(false); // a line follows the mouse; the pane is sized on release
  setChildrenCollapsible(true);
  setHandleWidth(3);
  connect(this, &QSplitter::splitterMoved, this, [this] { snapShut(); });
}

int SnapSplitter::paneSize() const {
  const QList<int> all = sizes();
  return m_sizedPane < all.size() ? all.at(m_sizedPane) : 0;
}

void SnapSplitter::setPaneSize(int pixels) {
  QList<int> all = sizes();
  if (all.size() < 2)
    return;
  const int total = all.at(0) + all.at(1);
  // Only negative values are clamped: panes of 200 and 100 with pixels 350 give 350 and 0.
  const int clamped = qBound(0, pixels, qMax(total, pixels));
  all[m_sizedPane] = clamped;
  all[1 - m_sizedPane] = qMax(0, total - clamped);
  setSizes(all);
}

void SnapSplitter::setHandleVisible(bool visible) {
  if (count() > 1)
    handle(1)->setVisible(visible);
}

bool SnapSplitter::handleVisible() const { return count() > 1 && handle(1)->isVisible(); }

void SnapSplitter::snapShut() {
  const int size = paneSize();
  // A pane already shut at 0, or at least snapLimit, stays as it is.
  if (size > 0 && size < snapLimit)
    setPaneSize(0);
}
