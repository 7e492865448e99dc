// The window position string, the remote-session test and the deferred maximising.
#include "kvdtools.h"

#include "mainwindowregistry.h"
#include "numbertext.h"
#include "screens.h"
#include "windowframe.h"

#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// Under a window manager the frame is known only once the window has been shown and
// framed: an outer size given before lands on the client area, and the window would grow
// by its frame at every start. The keeper remembers such outer sizes and gives them once
// more when the frame turns up, unless the window was resized or its state changed since.
class OuterSizeKeeper : public QObject {
public:
  static OuterSizeKeeper *of(QWidget *w) {
    for (QObject *child : w->children())
      if (auto *keeper = dynamic_cast<OuterSizeKeeper *>(child))
        return keeper;
    return new OuterSizeKeeper(w);
  }

  static void forget(QWidget *w) {
    for (QObject *child : w->children())
      if (auto *keeper = dynamic_cast<OuterSizeKeeper *>(child))
        keeper->finish();
  }

  void keepWidth(int width) {
    m_width = width;
    m_client = m_window->size();
  }
  void keepHeight(int height) {
    m_height = height;
    m_client = m_window->size();
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The frame turns up without a move or resize of the widget; its platform window hears
  // of it. A widget without one yet is given one, as showing it would.
  explicit OuterSizeKeeper(QWidget *w) : QObject(w), m_window(w) {
    w->winId();
    m_handle = w->windowHandle();
    m_handle->installEventFilter(this);
  }

  // Taken off the window at once, so that a later decoding starts a keeper of its own;
  // deleted later, as it may be inside its own filter.
  void finish() {
    if (m_handle)
      m_handle->removeEventFilter(this);
    setParent(nullptr);
    deleteLater();
  }

  QWidget *m_window;
  QPointer<QWindow> m_handle;
  std::optional<int> m_width, m_height;
  QSize m_client; // the client size the remembered outer sizes gave
};

// Qt places a top-level window by its client area; the position string speaks of the
// outer window, frame and title bar included. These convert between the two.
void setOuterLeft(QWidget *w, int left) { w->move(left, outerGeometry(w).y()); }
void setOuterTop(QWidget *w, int top) { w->move(outerGeometry(w).x(), top); }

void setOuterWidth(QWidget *w, int width) {
  const int frame = outerGeometry(w).width() - w->width();
  w->resize(width - frame, w->height());
  if (w->isWindow() && !frameKnown(w))
    OuterSizeKeeper::of(w)->keepWidth(width);
}

void setOuterHeight(QWidget *w, int height) {
  const int frame = outerGeometry(w).height() - w->height();
  w->resize(w->width(), height - frame);
  if (w->isWindow() && !frameKnown(w))
    OuterSizeKeeper::of(w)->keepHeight(height);
}

bool OuterSizeKeeper::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (watched == m_handle && (type == QEvent::Move || type == QEvent::Resize ||
                              type == QEvent::Expose || type == QEvent::WindowStateChange)) {
    if (m_window->size() != m_client || m_window->windowState() != Qt::WindowNoState) {
      finish();
    } else if (m_window->isVisible() && frameKnown(m_window)) {
      const std::optional<int> width = m_width, height = m_height;
      finish();
      if (width)
        setOuterWidth(m_window, *width);
      if (height)
        setOuterHeight(m_window, *height);
    }
  }
  return QObject::eventFilter(watched, event);
}

// A stored size no larger than the work area of the monitor under the window's corner: a
// window larger than its screen hides its title bar, and a huge one costs memory for pixels
// nobody sees, and would be stored again at closing.
QSize workAreaUnder(const QWidget *w) { return workAreaAt(outerGeometry(w).topLeft()).size(); }

int within(int stored, int room) { return room > 0 ? qMin(stored, room) : stored; }

int stateDigit(Qt::WindowStates state) {
  if (state & Qt::WindowMinimized)
    return 1;
  if (state & Qt::WindowMaximized)
    return 2;
  return 0;
}

bool onAnyMonitor(const QPoint &corner) {
  for (const QRect &monitor : screenSource().monitors()) {
    // Every bound is inclusive: a corner on the line just right of or just below a
    // monitor still counts as on it.
    if (monitor.x() <= corner.x() && corner.x() <= monitor.x() + monitor.width() &&
        monitor.y() <= corner.y() && corner.y() <= monitor.y() + monitor.height())
      return true;
  }
  return false;
}

void keepOnMonitor(QWidget *eis) {
  const QList<QRect> monitors = screenSource().monitors();
  if (monitors.isEmpty() || onAnyMonitor(outerGeometry(eis).topLeft()))
    return;
  setOuterLeft(eis, monitors.first().x());
  setOuterTop(eis, monitors.first().y());
}

void placeMaximised(QWidget *eis) {
  const QSize screen = screenSource().primarySize();
  setOuterLeft(eis, 0);
  setOuterTop(eis, 0);
  setOuterWidth(eis, screen.width());
  setOuterHeight(eis, screen.height());
  eis->setWindowState((eis->windowState() & Qt::WindowActive) | Qt::WindowMaximized);
}

// What the pool task shares with the UI thread. The window's destruction marks it gone
// under the lock, so the task either posts its changes before the window starts dying
// (and ~QObject then discards the posted call) or sees it gone and leaves it alone.
struct MaximizeTarget {
  std::mutex lock;
  QWidget *window = nullptr;
  bool gone = false;
};

} // namespace

bool isRemoteSession() {
  // An SSH login, or a desktop served by xrdp.
  return !qEnvironmentVariableIsEmpty("SSH_CONNECTION") ||
         !qEnvironmentVariableIsEmpty("SSH_CLIENT") || !qEnvironmentVariableIsEmpty("XRDP_SESSION");
}

QString coordinatesVARencode(QWidget *window) {
  const QRect outer = outerGeometry(window);
  return QString::number(window->isVisible() ? 1 : 0) + padIntLeft(outer.x(), 5, u' ') +
         padIntLeft(outer.y(), 5, u' ') + padIntLeft(outer.width(), 5, u' ') +
         padIntLeft(outer.height(), 5, u' ') + QString::number(stateDigit(window->windowState()));
}

void coordinatesVARdecode(QWidget *eis, const QString &text, int defaultWidth, int defaultHeight) {
  // Where the platform knows the frame as soon as the window exists, the outer sizes
  // below are exact from the start; elsewhere the keeper finishes them.
  if (eis->isWindow())
    eis->winId();
  OuterSizeKeeper::forget(eis);
  if (isBlank(text)) {
    // Centred on the default size itself, not on the outer width that the client width
    // below results in; the divisions truncate toward zero.
    const QSize screen = screenSource().primarySize();
    setOuterLeft(eis, (screen.width() - defaultWidth) / 2);
    setOuterTop(eis, (screen.height() - defaultHeight) / 2);
    eis->resize(defaultWidth, eis->height());
    setOuterHeight(eis, defaultHeight);
  } else {
    // Each field is applied as soon as it converts: a field that fails leaves the earlier
    // ones in place.
    setOuterLeft(eis, strToInt(text.mid(1, 5)));
    setOuterTop(eis, strToInt(text.mid(6, 5)));
    setOuterWidth(eis, within(strToInt(text.mid(11, 5)), workAreaUnder(eis).width()));
    setOuterHeight(eis, within(strToInt(text.mid(16, 5)), workAreaUnder(eis).height()));
    if (!isRemoteSession() && text.size() >= 22 && text[21] == u'2')
      maximizeWhenShown(eis);
  }
  if (isRemoteSession())
    keepOnMonitor(eis);
}

void maximizeWhenShown(QWidget *eis, std::function<void()> wait) {
  if (!wait)
    wait = [] { QThread::msleep(500); };

  auto target = std::make_shared<MaximizeTarget>();
  target->window = eis;
  QObject::connect(eis, &QObject::destroyed, [target] {
    const std::lock_guard guard(target->lock);
    target->gone = true;
  });

  const auto isGone = [target] {
    const std::lock_guard guard(target->lock);
    return target->gone;
  };

  QThreadPool::globalInstance()->start([target, wait, isGone] {
    wait();
    for (int test = 0; test < 12; ++test) {
      // A window that is gone needs no more waiting; ending early also keeps the global
      // pool from holding up the program's exit.
      if (isGone())
        return;
      if (!isMainWindowVisible())
        wait();
    }
    const std::lock_guard guard(target->lock);
    if (target->gone)
      return;
    QWidget *window = target->window;
    QMetaObject::invokeMethod(
        window, [window] { placeMaximised(window); }, Qt::QueuedConnection);
  });
}
