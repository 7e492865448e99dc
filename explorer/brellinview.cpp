#include "brellinview.h"

#include "appexceptions.h"
#include "datepicker.h"
#include "directorylistbox.h"
#include "loggridview.h"
#include "logtablemodel.h"
#include "mainwindowregistry.h"
#include "screens.h"
#include "virtualtable.h"
#include "windowframe.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>

Tacc_explorer_ *acc_explorer_ = nullptr;

namespace {

// Runs one event handler. The outermost handler reports what it throws, and the program
// goes on. A handler run from inside another (a button clicked by a handler, the folder
// moved by the activation) lets its exception pass on to the one that ran it, as a plain
// call would: the failure ends both and is reported once.
int handlerDepth = 0;

void runHandler(const std::function<void()> &handler) {
  struct Depth {
    Depth() { ++handlerDepth; }
    ~Depth() { --handlerDepth; }
  };
  if (handlerDepth > 0) {
    Depth nested;
    handler();
    return;
  }
  Depth outermost;
  runReported(handler);
}

// Under a window manager the frame is known only once the window has been framed, after
// its first showing; the centring at that showing could only use the client size. This
// centres the window once more by its outer size when the frame turns up. The centring is
// queued so that it follows whatever else waited for the frame, the outer size the
// window's stored position asks for among it.
class CentreWhenFramed : public QObject {
public:
  CentreWhenFramed(QWidget *window, std::function<void()> centre)
      : QObject(window), m_window(window), m_centre(std::move(centre)) {
    window->windowHandle()->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose ||
         type == QEvent::WindowStateChange) &&
        m_window->isVisible() && frameKnown(m_window)) {
      watched->removeEventFilter(this);
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (m_window->windowState() == Qt::WindowNoState)
              m_centre();
            deleteLater();
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QWidget *m_window;
  std::function<void()> m_centre;
};

// Calls back once the watched window is exposed.
class ExposureWatch : public QObject {
public:
  ExposureWatch(QWindow *window, std::function<void()> exposed)
      : m_window(window), m_exposed(std::move(exposed)) {
    window->installEventFilter(this);
  }
  ~ExposureWatch() override { m_window->removeEventFilter(this); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Expose && m_window->isExposed())
      m_exposed();
    return QObject::eventFilter(watched, event);
  }

private:
  QWindow *m_window;
  std::function<void()> m_exposed;
};

// The character a key press types, as the filter box's key handler receives it: Enter is
// character 13 and Backspace 8; keys that type nothing, and Tab, which moves the focus,
// give none.
std::optional<QChar> typedCharacter(const QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return QChar(13);
  case Qt::Key_Backspace:
    return QChar(8);
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
  case Qt::Key_Delete:
    return std::nullopt;
  default:
    break;
  }
  const QString text = event->text();
  if (text.isEmpty())
    return std::nullopt;
  return text.front();
}

const QWindow *topLevelOf(const QWindow *window) {
  while (window->parent(QWindow::ExcludeTransients))
    window = window->parent(QWindow::ExcludeTransients);
  return window;
}

// A form is a window or dialog in its own right. Drop-down lists, calendars, menus and tool
// tips are windows too, but they belong to the control that opened them.
bool isForm(const QWindow *window) {
  const Qt::WindowType type = window->type();
  return type == Qt::Window || type == Qt::Dialog;
}

// How long the first showing waits for the window system to put the window on screen.
constexpr int firstExposureWaitMs = 5000;

} // namespace

Tacc_explorer_::Tacc_explorer_(QWidget *parent) : QMainWindow(parent) {
  acc_explorer_ = this;
  // The first window created is the application's main window (the deferred maximising
  // waits for it to be shown).
  if (!mainWindow())
    setMainWindow(this);
  setWindowTitle(QStringLiteral("Brellin - KVD systems"));
  buildControls();
  wireEvents();
  // An exception from the creation handler is reported; the window is still created.
  runHandler([this] { FormCreate(this); });
}

Tacc_explorer_::~Tacc_explorer_() {
  for (TableField *field :
       {transactionaa, transactiondate, transactionuser, transactionkey_, transactionkey,
        transactionvalue_, transactionvalue, transactionline, transactionfilename})
    delete field;
  if (acc_explorer_ == this)
    acc_explorer_ = nullptr;
}

void Tacc_explorer_::setFormatSettings(const FormatSettings &settings) {
  m_formatSettings = settings;
  date_from->setFormatSettings(settings);
  date_to->setFormatSettings(settings);
  attachGridModel();
}

void Tacc_explorer_::wireEvents() {
  connect(go_search, &QPushButton::clicked, this,
          [this] { runHandler([this] { go_searchClick(go_search); }); });
  connect(DirectoryListBoxEx1, &DirectoryListBox::changed, this,
          [this] { runHandler([this] { DirectoryListBoxEx1Change(DirectoryListBoxEx1); }); });
  // Every pick by the user is a change, the item already shown included; setting the box
  // from code is none.
  connect(comb, &QComboBox::activated, this, [this] { runHandler([this] { combChange(comb); }); });
  // A click makes the clicked row the table's current row before the handler reads it.
  connect(tlist, &LogGridView::clicked, this, [this](const QModelIndex &index) {
    runHandler([this, index] {
      transaction->setCurrentIndex(index.row());
      tlistCellClick(index.column());
    });
  });
  // The grid follows the table's current row (a new filter, a refresh).
  connect(transaction, &VirtualTable::currentChanged, this,
          [this](qsizetype row) { followTableCurrent(row); });
  connect(transaction, &VirtualTable::rowsReset, this,
          [this] { followTableCurrent(transaction->currentIndex()); });
  search_text->installEventFilter(this);
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Tacc_explorer_::focusWindowChanged);
}

bool Tacc_explorer_::eventFilter(QObject *watched, QEvent *event) {
  if (watched == search_text && event->type() == QEvent::KeyPress) {
    // The handler sees the key before the box does; the key then goes on as it was.
    if (std::optional<QChar> typed = typedCharacter(static_cast<QKeyEvent *>(event))) {
      QChar key = *typed;
      runHandler([this, &key] { search_textKeyPress(search_text, key); });
    }
  } else if (watched == tlist->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    runHandler([this] { tlistDblClick(tlist); });
  } else if (watched == Panel2 && event->type() == QEvent::Resize) {
    anchorTopBar();
  }
  return QMainWindow::eventFilter(watched, event);
}

void Tacc_explorer_::setVisible(bool visible) {
  const bool firstShowing = visible && !m_shownOnce;
  QMainWindow::setVisible(visible);
  if (firstShowing && m_shownOnce) {
    m_focusWasOnOtherForm = false;
    paintOnScreen();
    activate();
  }
}

// The first activation may load for long without giving the event loop a turn, and the
// waiting panel and the progress bar must show that load: the window is put on screen and
// painted first. Meanwhile only what the window system sends is handled; the user's input
// waits until the activation has run.
void Tacc_explorer_::paintOnScreen() {
  QWindow *handle = windowHandle();
  if (!handle || isMinimized())
    return;
  if (!handle->isExposed()) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(firstExposureWaitMs);
    ExposureWatch watch(handle, [&loop] { loop.quit(); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // The events that exposed the window may also have told its frame and queued the centring
  // by the outer size behind them. It runs now, before a long first activation holds up the
  // event loop: the window appears where it stays instead of moving once the load is done.
  for (QObject *child : children())
    if (dynamic_cast<CentreWhenFramed *>(child))
      QCoreApplication::sendPostedEvents(child, QEvent::MetaCall);
  repaint();
}

void Tacc_explorer_::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (!m_shownOnce) {
    m_shownOnce = true;
    centreOnDesktop();
    if (windowHandle() && !frameKnown(this))
      new CentreWhenFramed(this, [this] { centreOnDesktop(); });
  }
}

void Tacc_explorer_::closeEvent(QCloseEvent *event) {
  runHandler([this] { FormClose(this); });
  event->accept();
}

// The window is activated anew when the focus comes back to it from another form of this
// program that was not shown modally. Switching to another application and back, the
// return from a modal dialog, and a drop-down list, calendar or menu closing, are no
// activation.
void Tacc_explorer_::focusWindowChanged(QWindow *window) {
  if (!m_shownOnce || !window)
    return; // another application has the focus
  if (topLevelOf(window) == windowHandle()) {
    const bool cameBack = m_focusWasOnOtherForm;
    m_focusWasOnOtherForm = false;
    if (cameBack)
      activate();
  } else if (isForm(window)) {
    m_focusWasOnOtherForm = window->modality() == Qt::NonModal;
  }
}

void Tacc_explorer_::activate() {
  ++m_activations;
  runHandler([this] { FormActivate(this); });
}

QPoint Tacc_explorer_::centredOnDesktop(const QRect &desktop, const QSize &outerSize) {
  const int left = desktop.left() + desktop.width() / 2 - outerSize.width() / 2;
  const int top = desktop.top() + desktop.height() / 2 - outerSize.height() / 2;
  return QPoint(qMax(left, desktop.left()), qMax(top, desktop.top()));
}

void Tacc_explorer_::centreOnDesktop() {
  QRect desktop;
  for (const QRect &monitor : screenSource().monitors())
    desktop = desktop.united(monitor);
  if (!desktop.isEmpty())
    move(centredOnDesktop(desktop, outerGeometry(this).size()));
}
