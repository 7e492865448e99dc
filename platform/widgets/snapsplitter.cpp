#include "snapsplitter.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace {

// A bar narrower than five pixels takes the mouse on a wider strip around it. The base
// handle counts the grab point from the strip's edge, not the bar's, so a mere click moved
// the bar by the difference; the press is handed on as if made on the bar itself.
class SnapSplitterHandle : public QSplitterHandle {
public:
  using QSplitterHandle::QSplitterHandle;

protected:
  void mousePressEvent(QMouseEvent *event) override {
    const QMargins strip = contentsMargins();
    QMouseEvent onBar(event->type(), event->position() - QPointF(strip.left(), strip.top()),
                      event->scenePosition(), event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    QSplitterHandle::mousePressEvent(&onBar);
    event->setAccepted(onBar.isAccepted());
  }

  // A plain bar in its colour, without the style's grip.
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(contentsRect(), palette().window());
  }
};

} // namespace

SnapSplitter::SnapSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent) {
  setOpaqueResize(false); // a line follows the mouse; the pane is sized on release
  setChildrenCollapsible(true);
  setHandleWidth(3);
  connect(this, &QSplitter::splitterMoved, this, [this] { snapShut(); });
}

void SnapSplitter::setSizedPane(int index) {
  if (QWidget *old = sizedPane())
    old->removeEventFilter(this);
  m_sizedPane = index;
  QWidget *pane = sizedPane();
  if (!pane)
    return;
  // Neither the pane's minimum size nor that of its layout may hold the bar back: the
  // pane goes down to 0 along the splitter.
  QSizePolicy policy = pane->sizePolicy();
  if (orientation() == Qt::Horizontal) {
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    pane->setMinimumWidth(0);
  } else {
    policy.setVerticalPolicy(QSizePolicy::Ignored);
    pane->setMinimumHeight(0);
  }
  pane->setSizePolicy(policy);
  if (QLayout *layout = pane->layout())
    layout->setSizeConstraint(QLayout::SetNoConstraint);
  pane->installEventFilter(this);
}

QWidget *SnapSplitter::sizedPane() const { return widget(m_sizedPane); }

int SnapSplitter::extentOf(const QWidget *widget) const {
  return orientation() == Qt::Horizontal ? widget->width() : widget->height();
}

int SnapSplitter::paneSize() const {
  QWidget *pane = sizedPane();
  if (!pane)
    return 0;
  if (pane->isHidden())
    return m_hiddenPaneSize >= 0 ? m_hiddenPaneSize : extentOf(pane);
  const QList<int> all = sizes();
  return m_sizedPane < all.size() ? all.at(m_sizedPane) : 0;
}

void SnapSplitter::setPaneSize(int pixels) {
  QWidget *pane = sizedPane();
  if (!pane || count() < 2)
    return;
  pixels = qBound(0, pixels, room());
  if (pane->isHidden()) {
    m_hiddenPaneSize = pixels;
    if (orientation() == Qt::Horizontal)
      pane->resize(pixels, pane->height());
    else
      pane->resize(pane->width(), pixels);
    return;
  }
  m_hiddenPaneSize = -1;
  QList<int> all = sizes();
  int total = all.at(0) + all.at(1);
  if (total == 0) // not laid out yet: the splitter's own extent less the bar
    total = qMax(0, extentOf(this) - handleWidth());
  all[m_sizedPane] = pixels;
  all[1 - m_sizedPane] = qMax(0, total - pixels);
  setSizes(all);
}

// The most the sized pane can take: the splitter's extent less its bar once laid out,
// before that the largest a widget can be. A larger size would not show, and Qt's sums of
// sizes near the int limit overflow.
int SnapSplitter::room() const {
  const QList<int> all = sizes();
  if (all.size() < 2 || all.at(0) + qint64(all.at(1)) == 0)
    return QWIDGETSIZE_MAX;
  return qMax(0, extentOf(this) - (handle(1)->isHidden() ? 0 : handleWidth()));
}

// A sized pane that is hidden keeps its extent and takes it again when shown.
bool SnapSplitter::eventFilter(QObject *watched, QEvent *event) {
  QWidget *pane = sizedPane();
  if (watched == pane) {
    if (event->type() == QEvent::Hide && pane->isHidden() && m_hiddenPaneSize < 0)
      m_hiddenPaneSize = extentOf(pane);
    else if (event->type() == QEvent::Show && m_hiddenPaneSize >= 0)
      setPaneSize(m_hiddenPaneSize);
  }
  return QSplitter::eventFilter(watched, event);
}

void SnapSplitter::setHandleColour(const QColor &colour) {
  m_handleColour = colour;
  for (int i = 0; i < count(); ++i) {
    QPalette palette = handle(i)->palette();
    palette.setColor(QPalette::Window, colour);
    handle(i)->setPalette(palette);
    handle(i)->setAutoFillBackground(true);
  }
}

QSplitterHandle *SnapSplitter::createHandle() {
  auto *made = new SnapSplitterHandle(orientation(), this);
  if (m_handleColour.isValid()) {
    QPalette palette = made->palette();
    palette.setColor(QPalette::Window, m_handleColour);
    made->setPalette(palette);
    made->setAutoFillBackground(true);
  }
  return made;
}

void SnapSplitter::setHandleVisible(bool visible) {
  if (count() < 2 || handle(1)->isVisible() == visible)
    return;
  // The bar's room comes from the other pane: the sized pane keeps its extent.
  const int size = paneSize();
  handle(1)->setVisible(visible);
  refresh();
  setPaneSize(size);
}

bool SnapSplitter::handleVisible() const { return count() > 1 && handle(1)->isVisible(); }

void SnapSplitter::snapShut() {
  const int size = paneSize();
  if (size > 0 && size < snapLimit)
    setPaneSize(0);
}
