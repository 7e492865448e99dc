// The window on a real X display under a window manager, used through real input events
// (xdotool): drop-down lists, calendars and menus that take the focus and give it back, the
// find dialog, the start-up load on screen, closing through the window manager, and Tab
// through the top bar.
#include "brellinview.h"
#include "codememo.h"
#include "datepicker.h"
#include "datetimetext.h"
#include "kvdtools.h"
#include "memofinddialog.h"
#include "testsupport.h"
#include "waitpanel.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <limits>
#include <memory>

namespace {

constexpr int windowWait = 20000; // ms: generous, for a loaded machine

[[nodiscard]] bool xdotool(const QStringList &arguments) {
  return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Where the X server has the window's client area now. While the window gives the event
// loop no turn, Qt has not yet heard where the window manager put it.
QPoint whereXHas(const QWidget *window) {
  QProcess query;
  query.start(QStringLiteral("xwininfo"),
              {QStringLiteral("-id"), QString::number(window->winId())});
  query.waitForFinished();
  QPoint origin(-1, -1);
  for (const QByteArray &line : query.readAllStandardOutput().split('\n')) {
    const QByteArray text = line.trimmed();
    if (text.startsWith("Absolute upper-left X:"))
      origin.setX(text.mid(22).trimmed().toInt());
    else if (text.startsWith("Absolute upper-left Y:"))
      origin.setY(text.mid(22).trimmed().toInt());
  }
  return origin;
}

// Whether the window is where Qt believes it is, so that a click lands where it is aimed.
// Qt hears of a move by the window manager only later, when it handles the move's event.
bool inPlace(const QWidget *window) {
  return whereXHas(window) == window->mapToGlobal(QPoint(0, 0));
}

// Where Qt and the X server have the window, for a failure's message.
QString placeText(const QWidget *window) {
  QString text;
  QDebug(&text) << "frame" << window->frameGeometry() << "client" << window->geometry()
                << "X has it at" << whereXHas(window);
  return text;
}

// Moves the pointer onto the widget's point and clicks there with the given button, once
// its window has settled where Qt believes it is.
[[nodiscard]] bool clickAt(QWidget *widget, QPoint local, int button = 1) {
  if (!QTest::qWaitFor([widget] { return inPlace(widget->window()); }, windowWait))
    return false;
  const QPoint global = widget->mapToGlobal(local);
  return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                  QString::number(global.x()), QString::number(global.y()), QStringLiteral("click"),
                  QString::number(button)});
}

[[nodiscard]] bool pressKeys(const QString &keys) { return xdotool({QStringLiteral("key"), keys}); }

[[nodiscard]] bool typeText(const QString &text) {
  return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
}

// The point of `box` where a click puts the cursor at `position` (the leftmost such point).
QPoint boundaryPoint(QLineEdit *box, int position) {
  const int y = box->height() / 2;
  for (int x = 0; x < box->width(); ++x)
    if (box->cursorPositionAt(QPoint(x, y)) == position)
      return QPoint(x, y);
  return QPoint(-1, -1);
}

qint64 day(int year, int month, int dayOfMonth) {
  return datetime::encodeDate(year, month, dayOfMonth);
}

qint64 today() { return datetime::dateOf(appclock::now()); }

// The share of pixels that two images of one size have alike.
double sameShare(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.isNull())
    return 0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  qint64 same = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int column = 0; column < x.width(); ++column)
      same += x.pixel(column, row) == y.pixel(column, row);
  return double(same) / (qint64(x.width()) * x.height());
}

int pixelsOfColour(const QImage &image, QRgb colour) {
  int count = 0;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int row = 0; row < rgb.height(); ++row)
    for (int column = 0; column < rgb.width(); ++column)
      count += (rgb.pixel(column, row) & 0xffffff) == (colour & 0xffffff);
  return count;
}

QRect globalRect(const QWidget *widget) {
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

class TestRealWindow : public QObject {
  Q_OBJECT

private:
  // The stored range that every activation puts back.
  const qint64 storedFrom = day(2024, 1, 1);
  const qint64 storedTo = day(2024, 1, 31);

  // `stored` adds keys, or replaces the ones written here.
  void startWindow(const QString &folder, bool autoSearch,
                   const QList<std::pair<QString, QString>> &stored = {}) {
    const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
    QFile::remove(ini);
    QList<std::pair<QString, QString>> keys{
        {QStringLiteral("Directory"), folder},
        {QStringLiteral("AutoSearch"), QString::number(autoSearch ? 1 : 0)},
        {QStringLiteral("date_from"), QStringLiteral("01/01/2024")},
        {QStringLiteral("date_to"), QStringLiteral("31/01/2024")}};
    for (const auto &[key, value] : keys + stored)
      iniValue(ini, QStringLiteral("General"), key, value, 0);
    Tacc_explorer_::setProgramFolder(m_dir.path());
    m_window = std::make_unique<Tacc_explorer_>();
    m_window->setFormatSettings(dayFirstSettings());
  }

  void showWindow() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), windowWait));
    QCOMPARE(m_window->activationCount(), 1);
    QTRY_VERIFY2_WITH_TIMEOUT(inPlace(m_window.get()), qPrintable(placeText(m_window.get())),
                              windowWait);
  }

  // The focus is back on the window and no pop-up is open: any activation that its
  // coming back causes has run.
  bool focusIsBack() const {
    return QGuiApplication::focusWindow() == m_window->windowHandle() &&
           !QApplication::activePopupWidget();
  }

  bool popupShown(QWidget *insidePopup) const {
    QWidget *popup = QApplication::activePopupWidget();
    return popup && popup->isAncestorOf(insidePopup) && popup->windowHandle() &&
           popup->windowHandle()->isExposed();
  }

  // Opens the preset list with a click and clicks the item at `index`.
  void pickPreset(int index) {
    QVERIFY(clickAt(m_window->comb, m_window->comb->rect().center()));
    QAbstractItemView *list = m_window->comb->view();
    QTRY_VERIFY_WITH_TIMEOUT(popupShown(list), windowWait);
    list->scrollTo(list->model()->index(index, 0));
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QVERIFY(list->viewport()->rect().contains(item.center()));
    QVERIFY(clickAt(list->viewport(), item.center()));
    QTRY_VERIFY_WITH_TIMEOUT(focusIsBack(), windowWait);
  }

  QTemporaryDir m_dir;
  QString m_empty; // a folder without logs
  std::unique_ptr<Tacc_explorer_> m_window;

private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QApplication::setQuitOnLastWindowClosed(false); // the closing case closes the window
    QVERIFY(m_dir.isValid());
    qputenv("APPDATA", m_dir.filePath(QStringLiteral("appdata")).toUtf8());
    m_empty = m_dir.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(m_empty));
  }

  void cleanup() {
    m_window.reset();
    Tacc_explorer_::setProgramFolder({});
  }

  // Each pick from the list applies its preset, the shown item picked again included, and
  // the list closing is no activation that would put the stored dates back.
  void presetPickedWithTheMouse() {
    startWindow(m_empty, false);
    showWindow();
    if (QTest::currentTestFailed())
      return;

    pickPreset(0); // "Always"

    if (QTest::currentTestFailed())

      return;
    QCOMPARE(m_window->date_from->Date(), day(2000, 1, 1));
    QCOMPARE(m_window->date_to->Date(), today());
    QCOMPARE(m_window->activationCount(), 1);

    // The start day changed by hand: its day part up by one.
    QVERIFY(clickAt(m_window->date_from, QPoint(6, m_window->date_from->height() / 2)));
    QVERIFY(pressKeys(QStringLiteral("Up")));
    QTRY_COMPARE(m_window->date_from->Date(), day(2000, 1, 2));

    pickPreset(0);

    if (QTest::currentTestFailed())

      return;
    QCOMPARE(m_window->date_from->Date(), day(2000, 1, 1));
    QCOMPARE(m_window->comb->currentIndex(), 0);
    QCOMPARE(m_window->activationCount(), 1);
  }

  void datePickedInTheCalendar() {
    startWindow(m_empty, false);
    showWindow();
    if (QTest::currentTestFailed())
      return;
    DatePicker *picker = m_window->date_from;
    QVERIFY(clickAt(picker, QPoint(picker->width() - 6, picker->height() / 2)));
    QCalendarWidget *calendar = picker->calendarWidget();
    QTRY_VERIFY_WITH_TIMEOUT(popupShown(calendar), windowWait);

    // January 2024 is shown; its 15th appears once among the days of the grid.
    auto *days = calendar->findChild<QTableView *>();
    QVERIFY(days);
    QModelIndex fifteenth;
    for (int row = 1; row < days->model()->rowCount(); ++row)
      for (int column = 0; column < days->model()->columnCount(); ++column)
        if (days->model()->index(row, column).data().toString() == QLatin1String("15"))
          fifteenth = days->model()->index(row, column);
    QVERIFY(fifteenth.isValid());
    QVERIFY(clickAt(days->viewport(), days->visualRect(fifteenth).center()));

    QTRY_VERIFY_WITH_TIMEOUT(focusIsBack(), windowWait);
    QCOMPARE(picker->Date(), day(2024, 1, 15));
    QCOMPARE(m_window->date_to->Date(), storedTo);
    QCOMPARE(m_window->activationCount(), 1);
  }

  // The memo's context menu, and the preset list closed with Escape, leave what the user
  // chose since the start as it is.
  void popupsClosedWithEscape() {
    startWindow(m_empty, false);
    showWindow();
    if (QTest::currentTestFailed())
      return;
    m_window->date_to->setDate(day(2024, 2, 10));
    m_window->auto_search->setChecked(true);

    // The menu runs a loop of its own until it closes, so it is looked for and closed from
    // inside that loop.
    QStringList menuItems;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
        return;
      watch.stop();
      for (QAction *action : menu->actions())
        if (!action->isSeparator())
          menuItems << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
      if (!pressKeys(QStringLiteral("Escape")))
        menuItems.clear();
    });
    watch.start();
    QWidget *memo = m_window->field_view->viewport();
    QVERIFY(clickAt(memo, memo->rect().center(), 3));
    QTRY_VERIFY_WITH_TIMEOUT(!menuItems.isEmpty() && focusIsBack(), windowWait);
    QVERIFY(menuItems.contains(QStringLiteral("Select All")));

    QVERIFY(clickAt(m_window->comb, m_window->comb->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(popupShown(m_window->comb->view()), windowWait);
    QVERIFY(pressKeys(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(focusIsBack(), windowWait);

    QCOMPARE(m_window->activationCount(), 1);
    QCOMPARE(m_window->date_to->Date(), day(2024, 2, 10));
    QVERIFY(m_window->auto_search->isChecked());
  }

  // The find dialog is a form of its own: the focus coming back from it is an activation,
  // which puts back the stored dates.
  void findDialogClosed() {
    startWindow(m_empty, false);
    showWindow();
    if (QTest::currentTestFailed())
      return;
    m_window->date_from->setDate(day(2024, 2, 1));
    m_window->date_to->setDate(day(2024, 2, 10));

    QWidget *memo = m_window->field_view->viewport();
    QVERIFY(clickAt(memo, memo->rect().center()));
    QTRY_VERIFY(m_window->field_view->hasFocus());
    QVERIFY(pressKeys(QStringLiteral("ctrl+f")));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->AdvMemoFindDialog1->isActiveWindow(), windowWait);
    QCOMPARE(m_window->activationCount(), 1);

    QVERIFY(pressKeys(QStringLiteral("Escape")));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activationCount(), 2, windowWait);
    QVERIFY(!m_window->AdvMemoFindDialog1->isVisible());
    QCOMPARE(m_window->date_from->Date(), storedFrom);
    QCOMPARE(m_window->date_to->Date(), storedTo);
  }

  // With "Auto search" stored ticked, the first activation loads a folder of logs while
  // the window is on screen: painted, with the waiting panel and the progress bar showing
  // the load. It loads once, and only that activation runs at start-up.
  void startUpLoadIsSeen() {
    const QString logs = m_dir.filePath(QStringLiteral("logs"));
    QByteArray lines;
    for (int line = 0; line < 2000; ++line)
      lines += QByteArray("10:15:30|anna|login|a value of some length, as logs have|") +
               QByteArray::number(line) + "\r\n";
    const int files = 300;
    for (int file = 0; file < files; ++file)
      writeFile(QStringLiteral("%1/2024_01_%2_%3.log")
                    .arg(logs)
                    .arg(1 + file % 28, 2, 10, QLatin1Char('0'))
                    .arg(file),
                lines);

    startWindow(logs, true);
    QSignalSpy refreshes(m_window->go_search, &QPushButton::clicked);

    // Halfway through the files, look at what the X server shows.
    bool looked = false;
    bool exposed = false, panelShown = false;
    QPoint placeDuringLoad;
    double panelShare = 0;
    int barPixels = 0;
    connect(m_window->ProgressBar, &QProgressBar::valueChanged, this, [&](int value) {
      if (looked || value < files / 2)
        return;
      looked = true;
      exposed = m_window->windowHandle() && m_window->windowHandle()->isExposed();
      placeDuringLoad = whereXHas(m_window.get());
      panelShown = m_window->pw->isVisible();
      const QImage screen = m_window->screen()->grabWindow(0).toImage();
      const QPoint offset = whereXHas(m_window.get()) - m_window->mapToGlobal(QPoint(0, 0));
      panelShare = sameShare(screen.copy(globalRect(m_window->pw).translated(offset)),
                             m_window->pw->grab().toImage());
      barPixels = pixelsOfColour(screen.copy(globalRect(m_window->ProgressBar).translated(offset)),
                                 qRgb(0x00, 0xff, 0x00));
    });

    showWindow();

    if (QTest::currentTestFailed())

      return;
    QVERIFY(looked);
    QVERIFY(exposed);
    QVERIFY(panelShown);
    QVERIFY2(panelShare > 0.9, qPrintable(QString::number(panelShare)));
    QVERIFY2(barPixels > 0, "the progress bar shows no progress on screen");

    // The window showed the load where it stays. Whether that place is centred by the outer
    // frame is not asserted: about one start in thirty, openbox frames the window after Qt
    // has stopped listening for the frame, and the window stays centred by its client area.
    QCOMPARE(whereXHas(m_window.get()), placeDuringLoad);

    QCOMPARE(m_window->count_files->text(), QString::number(files * 2000));
    QVERIFY(!m_window->pw->isVisible());
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(m_window->activationCount(), 1);
  }

  // However the start picker is entered, a typed date is the date meant: on screen, in the
  // picker and, after closing, in "settings.ini".
  void dateTypedAfterEntering_data() {
    QTest::addColumn<QString>("entry"); // "backtab", or the cursor position a click makes
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("click at the day's start") << "0"
                                              << "15/03/2024"
                                              << "15/03/2024";
    QTest::newRow("click at the day's start, digits only") << "0"
                                                           << "15032024"
                                                           << "15/03/2024";
    QTest::newRow("click in the day") << "1"
                                      << "16/04/2024"
                                      << "16/04/2024";
    QTest::newRow("click at the day's end") << "2"
                                            << "17/05/2024"
                                            << "17/05/2024";
    QTest::newRow("click on the month") << "4"
                                        << "05"
                                        << "01/05/2024";
    QTest::newRow("Shift+Tab from the end picker") << "backtab"
                                                   << "15/03/2024"
                                                   << "15/03/2024";
  }
  void dateTypedAfterEntering() {
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    startWindow(m_empty, false);
    showWindow();
    if (QTest::currentTestFailed())
      return;
    DatePicker *picker = m_window->date_from;
    auto *box = picker->findChild<QLineEdit *>();
    QCOMPARE(box->text(), QStringLiteral("01/01/2024"));
    if (entry == QLatin1String("backtab")) {
      QVERIFY(clickAt(m_window->date_to, QPoint(6, m_window->date_to->height() / 2)));
      QTRY_COMPARE(QApplication::focusWidget(), m_window->date_to);
      QVERIFY(pressKeys(QStringLiteral("shift+Tab")));
    } else {
      const QPoint at = boundaryPoint(box, entry.toInt());
      QVERIFY(at.x() >= 0);
      QVERIFY(clickAt(box, at));
    }
    QTRY_COMPARE(QApplication::focusWidget(), picker);
    QVERIFY(typeText(typed));
    const qint64 meant = datetime::strToDate(expected, dayFirstSettings());
    QTRY_COMPARE_WITH_TIMEOUT(picker->Date(), meant, windowWait);
    QCOMPARE(box->text(), expected);

    QVERIFY(pressKeys(QStringLiteral("alt+F4")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), windowWait);
    const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
    QCOMPARE(iniValue(ini, QStringLiteral("General"), QStringLiteral("date_from"), {}, 1),
             expected);
  }

  // Stored sizes that the screen cannot show come out within it: the window with its title
  // bar inside the screen's work area, each pane inside the window, and the same saved.
  void storedSizesFitTheScreen_data() {
    QTest::addColumn<QString>("pos");
    QTest::newRow("99999 square") << "1    0    09999999999";
    QTest::newRow("9999 square") << "1    0    0 9999 99990";
  }
  void storedSizesFitTheScreen() {
    QFETCH(QString, pos);
    const QString largest = QString::number(std::numeric_limits<int>::max());
    startWindow(m_empty, false,
                {{QStringLiteral("pos"), pos},
                 {QStringLiteral("splitter"), largest},
                 {QStringLiteral("bsplitter"), largest},
                 {QStringLiteral("csplitter"), largest}});
    showWindow();
    if (QTest::currentTestFailed())
      return;
    // Where X shows the client area, and the outer size: the frame's own place is left to
    // the window manager.
    const QRect area = m_window->screen()->availableGeometry();
    const QRect client(whereXHas(m_window.get()), m_window->size());
    QVERIFY2(area.contains(client), qPrintable(placeText(m_window.get())));
    QVERIFY2(m_window->frameGeometry().width() <= area.width() &&
                 m_window->frameGeometry().height() <= area.height(),
             qPrintable(placeText(m_window.get())));
    // A pane that shows lies inside the window; one shut to nothing is put aside by Qt.
    for (QWidget *pane : {m_window->leftpanel, m_window->Panel1, m_window->bottompanel}) {
      const QRect shown(pane->mapTo(m_window.get(), QPoint(0, 0)), pane->size());
      QVERIFY2(shown.isEmpty() || m_window->rect().contains(shown), qPrintable(pane->objectName()));
    }

    m_window->close(); // saves, as any closing does
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), windowWait);
    const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
    const auto saved = [&ini](const char *key) {
      return iniValue(ini, QStringLiteral("General"), QString::fromLatin1(key), {}, 1);
    };
    const QString savedPos = saved("pos");
    QCOMPARE(savedPos.size(), 22);
    const QRect savedWindow(
        savedPos.mid(1, 5).trimmed().toInt(), savedPos.mid(6, 5).trimmed().toInt(),
        savedPos.mid(11, 5).trimmed().toInt(), savedPos.mid(16, 5).trimmed().toInt());
    QVERIFY2(savedWindow.width() <= area.width() && savedWindow.height() <= area.height(),
             qPrintable(savedPos));
    for (auto [key, room] :
         {std::pair{"splitter", savedWindow.width()}, std::pair{"bsplitter", savedWindow.height()},
          std::pair{"csplitter", savedWindow.height()}}) {
      bool number = false;
      const int size = saved(key).toInt(&number);
      QVERIFY2(number && size >= 0 && size <= room, key);
    }
    QCOMPARE(saved("splitter").toInt(), m_window->leftpanel->width());
    QCOMPARE(saved("bsplitter").toInt(), m_window->bottompanel->height());
  }

  // The window manager's close (Alt+F4 under openbox) saves the dates last chosen.
  void closedByTheWindowManager() {
    startWindow(m_empty, false);
    showWindow();
    if (QTest::currentTestFailed())
      return;
    pickPreset(2); // "Yesterday"
    if (QTest::currentTestFailed())
      return;
    const QString yesterday =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));

    QVERIFY(pressKeys(QStringLiteral("alt+F4")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), windowWait);
    const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
    QCOMPARE(iniValue(ini, QStringLiteral("General"), QStringLiteral("date_from"), {}, 1),
             yesterday);
    QCOMPARE(iniValue(ini, QStringLiteral("General"), QStringLiteral("date_to"), {}, 1), yesterday);
  }

  // Tab and Shift+Tab stop once at each control of the top bar.
  void tabThroughTheTopBar() {
    startWindow(m_empty, false);
    showWindow();
    if (QTest::currentTestFailed())
      return;
    const QList<QWidget *> bar{m_window->date_from, m_window->date_to, m_window->comb,
                               m_window->search_text, m_window->go_search};
    QVERIFY(clickAt(bar.first(), QPoint(6, bar.first()->height() / 2)));
    QTRY_COMPARE(QApplication::focusWidget(), bar.first());
    for (qsizetype i = 1; i < bar.size(); ++i) {
      QVERIFY(pressKeys(QStringLiteral("Tab")));
      QTRY_COMPARE(QApplication::focusWidget(), bar[i]);
    }
    for (qsizetype i = bar.size() - 2; i >= 0; --i) {
      QVERIFY(pressKeys(QStringLiteral("shift+Tab")));
      QTRY_COMPARE(QApplication::focusWidget(), bar[i]);
    }
  }
};

BRELLIN_TEST_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
