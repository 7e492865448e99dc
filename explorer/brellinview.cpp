#include "brellinview.h"

#include "appexceptions.h"

#include <QCloseEvent>
#include <QShowEvent>

Tacc_explorer_ *acc_explorer_ = nullptr;

Tacc_explorer_::Tacc_explorer_(QWidget *parent) : QMainWindow(parent) {
  acc_explorer_ = this;
  setWindowTitle(QStringLiteral("Brellin - KVD systems"));
  buildControls();
  wireEvents();
  // An exception from the creation handler is reported; the window is still created.
  runReported([this] { FormCreate(this); });
}

Tacc_explorer_::~Tacc_explorer_() {
  if (acc_explorer_ == this)
    acc_explorer_ = nullptr;
}

void Tacc_explorer_::buildControls() {}

void Tacc_explorer_::buildWaitPanel() {}

void Tacc_explorer_::wireEvents() {}

void Tacc_explorer_::centreOnDesktop() {}

void Tacc_explorer_::closeEvent(QCloseEvent *event) {
  runReported([this] { FormClose(this); });
  event->accept();
}

void Tacc_explorer_::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (!m_shownOnce) {
    m_shownOnce = true;
    centreOnDesktop();
  }
}

bool Tacc_explorer_::eventFilter(QObject *watched, QEvent *event) {
  return QMainWindow::eventFilter(watched, event);
}
