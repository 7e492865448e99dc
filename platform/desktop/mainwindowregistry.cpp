#include "mainwindowregistry.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <atomic>

namespace {

std::atomic<bool> visible{false};
QPointer<QWidget> registered;

// Lives as a child of the main window and mirrors its visibility into an atomic flag, so
// that a pool thread can read it while the widget itself is only touched on the UI thread.
class VisibilityWatcher : public QObject {
public:
  explicit VisibilityWatcher(QWidget *window) : QObject(window) {
    window->installEventFilter(this);
    visible = window->isVisible();
  }
  ~VisibilityWatcher() override { visible = false; }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == parent()) {
      if (event->type() == QEvent::Show)
        visible = true;
      else if (event->type() == QEvent::Hide)
        visible = false;
    }
    return false;
  }
};

QPointer<VisibilityWatcher> watcher;

} // namespace

void setMainWindow(QWidget *window) {
  delete watcher.data();
  visible = false;
  registered = window;
  if (window)
    watcher = new VisibilityWatcher(window);
}

QWidget *mainWindow() { return registered.data(); }

bool isMainWindowVisible() { return visible; }
