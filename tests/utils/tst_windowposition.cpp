/*
 * Tests saving and restoring a window's place and size as a fixed-width text, along with the
 * decimal reader and the remote-session check that decoding relies on. A FixedScreens stub is
 * installed through setScreenSource so decoding sees chosen monitors and work areas. Environment
 * variables switch the remote-session rules on or off, and init and cleanup reset both for every
 * test. Maximising is deferred to a thread-pool task that waits for the main window and posts its
 * changes to the UI thread. Tests therefore drain the pool and the event queue before checking the
 * state, and cleanup does so before dropping the screen source and the main window.
 */
#include "testsupport.h"

#include "errors.h"
#include "kvdtools.h"
#include "mainwindowregistry.h"
#include "numbertext.h"
#include "screens.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <memory>

namespace {

// Screen source with fixed answers. Work areas fall back to the monitors when none are given, so a
// test lists them only when a panel must shrink the usable area.
class FixedScreens : public ScreenSource {
public:
  FixedScreens(QSize primary, QList<QRect> monitors, QList<QRect> workAreas = {})
      : m_primary(primary), m_monitors(std::move(monitors)), m_workAreas(std::move(workAreas)) {}
  QSize primarySize() const override { return m_primary; }
  QList<QRect> monitors() const override { return m_monitors; }
  QList<QRect> workAreas() const override {
    return m_workAreas.isEmpty() ? m_monitors : m_workAreas;
  }

private:
  QSize m_primary;
  QList<QRect> m_monitors;
  QList<QRect> m_workAreas;
};

// Any of these, set to a non-empty value, makes isRemoteSession true. setRemote clears all three
// so a variable left by the shell running the tests cannot turn a local case remote.
const char *const remoteVariables[] = {"SSH_CONNECTION", "SSH_CLIENT", "XRDP_SESSION"};

void setRemote(bool remote) {
  for (const char *name : remoteVariables)
    qunsetenv(name);
  // Only SSH_CONNECTION is set, and its value just has to be non-empty.
  if (remote)
    qputenv("SSH_CONNECTION", "10.0.0.2 50000 10.0.0.1 22");
}

// Places a window by its outer bounds, frame included, as the position string speaks of it.
void setOuterGeometry(QWidget *window, const QRect &outer) {
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  // The frame's margins are taken from the current geometry. For example, frame 0,0 104x104 around
  // client 2,2 100x100 gives adjusted(2, 2, -2, -2), turning the wanted outer rect into the client
  // rect to set.
  window->setGeometry(outer.adjusted(client.left() - frame.left(), client.top() - frame.top(),
                                     client.right() - frame.right(),
                                     client.bottom() - frame.bottom()));
}

// A hidden top-level window with a place and size the decoding must overwrite. It has its
// platform window, so that its frame (two pixels on each side under the offscreen
// platform) is known and outer and client geometry differ as on a desktop.
std::unique_ptr<QWidget> makeWindow() {
  auto window = std::make_unique<QWidget>();
  window->winId();
  // The odd place and size 1,2 33x44 are what a failing decode is expected to leave in the fields
  // it never reached.
  setOuterGeometry(window.get(), QRect(1, 2, 33, 44));
  return window;
}

// One flag character, then x, y, width and height right-aligned in five characters each, then one
// state digit (0 normal, 1 minimised, 2 maximised, as encode_data shows): 22 characters. encode
// writes the flag as 0 for a hidden window and 1 for a shown one.
const QString example = QStringLiteral("1  100   50  800  6000");
const QString exampleMaximised = QStringLiteral("1  100   50  800  6002");

} // namespace

class WindowPositionTest : public QObject {
  Q_OBJECT

  QHash<QByteArray, QByteArray> savedEnvironment;
  // Owned here because setScreenSource is given only the pointer. Each useScreens replaces it, and
  // cleanup detaches it from the source.
  std::unique_ptr<FixedScreens> screens;

  void useScreens(QSize primary, QList<QRect> monitors = {}, QList<QRect> workAreas = {}) {
    // With no monitors given, a single monitor of the primary size sits at the origin.
    if (monitors.isEmpty())
      monitors << QRect(QPoint(0, 0), primary);
    screens = std::make_unique<FixedScreens>(primary, monitors, workAreas);
    setScreenSource(screens.get());
  }

  // Lets every deferred maximising finish, then delivers what it handed to the UI thread.
  static void settleTasks() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }

private slots:
  void initTestCase() {
    // Only variables set before the run are saved. cleanupTestCase puts these back and leaves the
    // others unset.
    for (const char *name : remoteVariables)
      if (qEnvironmentVariableIsSet(name))
        savedEnvironment.insert(name, qgetenv(name));
  }

  void init() {
    setRemote(false);
    useScreens(QSize(1280, 1024));
  }

  void cleanup() {
    settleTasks();
    setScreenSource(nullptr);
    setMainWindow(nullptr);
  }

  void cleanupTestCase() {
    setRemote(false);
    for (auto it = savedEnvironment.cbegin(); it != savedEnvironment.cend(); ++it)
      qputenv(it.key().constData(), it.value());
  }

  // strToInt accepts leading spaces, one sign and the full int range. Anything after the digits, a
  // tab, a lone or doubled sign, or an out-of-range value throws ConversionError.
  void strToIntReadsDecimal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "5" << true << 5;
    QTest::newRow("leading spaces") << "  100" << true << 100;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus after spaces") << "   -8" << true << -8;
    QTest::newRow("leading zeros") << "00012" << true << 12;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("spaces only") << "     " << false << 0;
    QTest::newRow("sign only") << "  -" << false << 0;
    QTest::newRow("trailing space") << "12 " << false << 0;
    QTest::newRow("space inside") << "0   5" << false << 0;
    QTest::newRow("tab before") << "\t5" << false << 0;
    QTest::newRow("two signs") << "+-5" << false << 0;
    QTest::newRow("letter") << "12a" << false << 0;
    QTest::newRow("above range") << "2147483648" << false << 0;
    QTest::newRow("below range") << "-2147483649" << false << 0;
    QTest::newRow("far above range") << "99999999999999999999" << false << 0;
  }
  void strToIntReadsDecimal() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    // A valid row must return without throwing and match the value. An invalid one must throw with
    // the whole text quoted in the message.
    try {
      const int read = strToInt(text);
      QVERIFY2(valid, "converted a text that is no integer");
      QCOMPARE(read, value);
    } catch (const ConversionError &e) {
      QVERIFY2(!valid, qPrintable(e.message()));
      QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
  }

  void isRemoteSessionReadsEnvironment_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("remote");
    QTest::newRow("none") << QByteArray() << QByteArray() << false;
    QTest::newRow("ssh connection")
        << QByteArray("SSH_CONNECTION") << QByteArray("a 1 b 22") << true;
    QTest::newRow("ssh client") << QByteArray("SSH_CLIENT") << QByteArray("a 1 22") << true;
    QTest::newRow("xrdp") << QByteArray("XRDP_SESSION") << QByteArray("1") << true;
    // An empty SSH_CONNECTION must not count as a remote session.
    QTest::newRow("empty variable") << QByteArray("SSH_CONNECTION") << QByteArray() << false;
  }
  void isRemoteSessionReadsEnvironment() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, remote);
    // Rows without a variable keep the state init left, with all three unset.
    if (!variable.isEmpty())
      qputenv(variable.constData(), value);
    QCOMPARE(isRemoteSession(), remote);
  }

  void encode_data() {
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");
    QTest::newRow("normal") << QRect(100, 50, 800, 600) << int(Qt::WindowNoState)
                            << "0  100   50  800  6000";
    QTest::newRow("maximised") << QRect(-8, -8, 976, 776) << int(Qt::WindowMaximized)
                               << "0   -8   -8  976  7762";
    QTest::newRow("minimised") << QRect(100, 50, 800, 600) << int(Qt::WindowMinimized)
                               << "0  100   50  800  6001";
    // A field wider than five characters is not cut. It shifts every later field right, giving 23
    // characters.
    QTest::newRow("wider number pushes the rest")
        << QRect(100000, 50, 800, 600) << int(Qt::WindowNoState) << "0100000   50  800  6000";
    // The minus sign counts toward the five characters of its field.
    QTest::newRow("minus sign, width 5")
        << QRect(-10000, -9999, 800, 600) << int(Qt::WindowNoState) << "0-10000-9999  800  6000";
  }
  void encode() {
    QFETCH(QRect, bounds);
    QFETCH(int, state);
    QFETCH(QString, expected);
    // Hidden, so that the state is kept without the platform resizing the window.
    auto window = makeWindow();
    setOuterGeometry(window.get(), bounds);
    window->setWindowState(Qt::WindowStates(state));
    QCOMPARE(coordinatesVARencode(window.get()), expected);
  }

  void encodeVisibleWindow() {
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    setOuterGeometry(&window, QRect(100, 50, 400, 300));
    QTRY_COMPARE(window.frameGeometry(), QRect(100, 50, 400, 300));
    // A shown window encodes with flag 1, the hidden ones of encode with 0.
    QCOMPARE(coordinatesVARencode(&window), QStringLiteral("1  100   50  400  3000"));
  }

  void decode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QString>("error");
    const QString none;
    // A blank text sets the client width to 800: the outer width adds the frame.
    QTest::newRow("empty, 1280 wide") << "" << 1280 << QRect(240, 212, 804, 600) << none;
    QTest::newRow("spaces, 1280 wide") << "   " << 1280 << QRect(240, 212, 804, 600) << none;
    // Centring uses the client width 800 with truncating division: (799 - 800) / 2 gives 0 and
    // (797 - 800) / 2 gives -1. Vertically, (1024 - 600) / 2 gives 212.
    QTest::newRow("empty, 799 wide") << "" << 799 << QRect(0, 212, 804, 600) << none;
    QTest::newRow("empty, 797 wide") << "" << 797 << QRect(-1, 212, 804, 600) << none;
    QTest::newRow("example") << example << 1280 << QRect(100, 50, 800, 600) << none;
    QTest::newRow("stored minimised")
        << "1  100   50  800  6001" << 1280 << QRect(100, 50, 800, 600) << none;
    QTest::newRow("stored hidden")
        << "0  100   50  800  6000" << 1280 << QRect(100, 50, 800, 600) << none;
    // Without the state digit the text still decodes fully.
    QTest::newRow("21 characters") << example.left(21) << 1280 << QRect(100, 50, 800, 600) << none;
    QTest::newRow("negative place")
        << "1  -20   -8  640  4800" << 1280 << QRect(-20, -8, 640, 480) << none;
    // Fields converted before the failing one stay applied; 33 by 44 is the old size.
    QTest::newRow("16 characters")
        << example.left(16) << 1280 << QRect(100, 50, 800, 44) << "'' is not a valid integer value";
    // The x field reads "10000" from the first five digits, so the sixth digit starts the y field,
    // which then fails. x is already applied while y and the size keep the old values.
    QTest::newRow("left of six digits")
        << "1100000   50  800  6000" << 1280 << QRect(10000, 2, 33, 44)
        << "'0   5' is not a valid integer value";
    QTest::newRow("trailing space in a field")
        << "1  100 50    800  6000" << 1280 << QRect(100, 2, 33, 44)
        << "' 50  ' is not a valid integer value";
    QTest::newRow("one character")
        << "1" << 1280 << QRect(1, 2, 33, 44) << "'' is not a valid integer value";
  }
  void decode() {
    QFETCH(QString, text);
    QFETCH(int, screenWidth);
    QFETCH(QRect, expected);
    QFETCH(QString, error);
    useScreens(QSize(screenWidth, 1024));
    // A visible main window lets a wrongly started maximising finish within the test.
    QWidget main;
    main.show();
    setMainWindow(&main);
    auto window = makeWindow();

    // Confirms the 4-pixel frame that the expected outer widths (800 + 4) assume.
    QCOMPARE(window->frameGeometry().size() - window->size(), QSize(4, 4));

    QString raised;
    try {
      coordinatesVARdecode(window.get(), text, 800, 600);
    } catch (const ConversionError &e) {
      raised = e.message();
    }
    // raised stays empty when nothing was thrown, matching rows whose error is empty.
    QCOMPARE(raised, error);
    QCOMPARE(window->frameGeometry(), expected);

    // Once the deferred tasks have run, no row may have started a maximising or moved the window.
    settleTasks();
    QCOMPARE(window->windowState(), Qt::WindowNoState);
    QCOMPARE(window->frameGeometry(), expected);
  }

  // A stored size that the screen cannot show is cut to the work area of the monitor under
  // the window's corner (the first monitor's when none holds it); the place is kept.
  // Monitors: 0,0 1280x1024 with a 40-pixel panel at its bottom, then 1280,0 1024x768.
  void decodeFitsTheWorkArea_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("fits") << example << QRect(100, 50, 800, 600);
    // This 21-character text has no state digit. Its 99999 sizes are cut to the first monitor's
    // work area, 1280x984, which leaves out the panel.
    QTest::newRow("99999 square") << "1    0    09999999999" << QRect(0, 0, 1280, 984);
    QTest::newRow("9999 square") << "1    0    0 9999 9999" << QRect(0, 0, 1280, 984);
    QTest::newRow("exactly the work area") << "1    0    0 1280  984" << QRect(0, 0, 1280, 984);
    QTest::newRow("too wide only") << "1   10   20 5000  6002" << QRect(10, 20, 1280, 600);
    // Corner 1300,10 lies on the second monitor, so its 1024x768 work area caps the size.
    QTest::newRow("on the second monitor") << "1 1300   10 9999 9999" << QRect(1300, 10, 1024, 768);
    QTest::newRow("on no monitor") << "1 -500 -500 9999 9999" << QRect(-500, -500, 1280, 984);
  }
  void decodeFitsTheWorkArea() {
    QFETCH(QString, text);
    QFETCH(QRect, expected);
    useScreens(QSize(1280, 1024), {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)},
               {QRect(0, 0, 1280, 984), QRect(1280, 0, 1024, 768)});
    auto window = makeWindow();
    coordinatesVARdecode(window.get(), text, 800, 600);
    QCOMPARE(window->frameGeometry(), expected);
  }

  // The main window is decoded while it is being created, before it has a platform window
  // that could tell its frame: the outer sizes must still come out as outer sizes.
  void decodeBeforeWindowExists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("blank") << "" << QRect(240, 212, 804, 600);
    QTest::newRow("example") << example << QRect(100, 50, 800, 600);
    // With no frame known yet, the cap is the full 1280x1024 of the default screens, taken as the
    // outer size.
    QTest::newRow("larger than the screen") << "1    0    09999999999" << QRect(0, 0, 1280, 1024);
  }
  void decodeBeforeWindowExists() {
    QFETCH(QString, text);
    QFETCH(QRect, expected);
    QWidget window;
    window.resize(33, 44);
    coordinatesVARdecode(&window, text, 800, 600);
    QCOMPARE(window.frameGeometry(), expected);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Once shown, the real frame appears, and the outer size must still be the decoded one.
    QCOMPARE(window.frameGeometry().size(), expected.size());
  }

  void decodeMaximisedLocalSession() {
    useScreens(QSize(1000, 700));
    QWidget main;
    main.show();
    setMainWindow(&main);
    auto window = makeWindow();

    // State digit 2 asks for maximising, which is deferred: right after decoding, the window has
    // the stored geometry and no state.
    coordinatesVARdecode(window.get(), exampleMaximised, 800, 600);
    QCOMPARE(window->frameGeometry(), QRect(100, 50, 800, 600));
    QCOMPARE(window->windowState(), Qt::WindowNoState);

    // The main window is shown, so the task's wait succeeds. QTRY spins the event loop, which
    // delivers the posted change.
    QTRY_COMPARE_WITH_TIMEOUT(window->windowState(), Qt::WindowMaximized, 5000);
    // Hidden, the window keeps the place and size set just before the maximising.
    QCOMPARE(window->frameGeometry(), QRect(0, 0, 1000, 700));
  }

  void decodeMaximisedRemoteSessionTestsMonitors() {
    setRemote(true);
    // The only monitor starts at 200,100, so the stored corner 100,50 is off it.
    useScreens(QSize(1280, 1024), {QRect(200, 100, 1280, 1024)});
    QWidget main;
    main.show();
    setMainWindow(&main);
    auto window = makeWindow();

    coordinatesVARdecode(window.get(), exampleMaximised, 800, 600);
    // The corner 100, 50 lies on no monitor: moved to the first one's corner.
    QCOMPARE(window->frameGeometry(), QRect(200, 100, 800, 600));
    // In a remote session the stored maximised state is never applied, even after every task has
    // finished.
    settleTasks();
    QCOMPARE(window->windowState(), Qt::WindowNoState);
  }

  void remoteSessionKeepsCornerOnMonitor_data() {
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("expected");
    // Monitors: 0,0 1280x1024 first, then 1280,-200 1024x768.
    QTest::newRow("on first") << true << "1  100  100  800  6000" << QPoint(100, 100);
    // Edges count as on the monitor. The second spans x 1280 to 2304 inclusive, so 2304 keeps its
    // place and 2305 falls back to 0,0, the first monitor's corner. The same holds for y 1024 on
    // the first monitor and y -200 on the second.
    QTest::newRow("on second's right edge")
        << true << "1 2304  100  800  6000" << QPoint(2304, 100);
    QTest::newRow("one beyond second's right edge")
        << true << "1 2305  100  800  6000" << QPoint(0, 0);
    QTest::newRow("on first's bottom edge")
        << true << "1  100 1024  800  6000" << QPoint(100, 1024);
    QTest::newRow("one below first's bottom edge")
        << true << "1  100 1025  800  6000" << QPoint(0, 0);
    QTest::newRow("on second's top edge") << true << "1 1500 -200  800  6000" << QPoint(1500, -200);
    QTest::newRow("one above second's top edge")
        << true << "1 1500 -201  800  6000" << QPoint(0, 0);
    QTest::newRow("left of every monitor") << true << "1   -1    0  800  6000" << QPoint(0, 0);
    // Without a remote session the corner is not checked, and 2305 stays.
    QTest::newRow("local session is not tested")
        << false << "1 2305  100  800  6000" << QPoint(2305, 100);
  }
  void remoteSessionKeepsCornerOnMonitor() {
    QFETCH(bool, remote);
    QFETCH(QString, text);
    QFETCH(QPoint, expected);
    setRemote(remote);
    useScreens(QSize(1280, 1024), {QRect(0, 0, 1280, 1024), QRect(1280, -200, 1024, 768)});
    auto window = makeWindow();
    coordinatesVARdecode(window.get(), text, 800, 600);
    QCOMPARE(window->frameGeometry(), QRect(expected, QSize(800, 600)));
  }

  void remoteSessionMovesCentredBlankWindow() {
    setRemote(true);
    // The first listed monitor is the right-hand one, so the fallback corner is 1280,0 rather than
    // 0,0.
    useScreens(QSize(1280, 1024), {QRect(1280, 0, 1024, 768), QRect(0, 0, 1280, 1024)});
    auto window = makeWindow();
    // As the expected rect shows, a blank text is not cut to any work area: the outer width stays
    // 2000 plus the 4-pixel frame, wider than either monitor.
    coordinatesVARdecode(window.get(), QStringLiteral("  "), 2000, 600);
    // Centred at -360, 212: on no monitor, so moved to the first listed one.
    QCOMPARE(window->frameGeometry(), QRect(1280, 0, 2004, 600));
  }

  void maximizeWaitsForMainWindow_data() {
    QTest::addColumn<int>("mainWindow");     // 0 none, 1 hidden, 2 visible
    QTest::addColumn<int>("showDuringWait"); // 0: never
    QTest::addColumn<int>("waits");
    QTest::newRow("visible at the first test") << 2 << 0 << 1;
    // With no visible main window, the task gives up after 13 waits and maximises anyway.
    QTest::newRow("no main window") << 0 << 0 << 13;
    QTest::newRow("never shown") << 1 << 0 << 13;
    QTest::newRow("shown during the third wait") << 1 << 3 << 3;
    QTest::newRow("shown during the last wait") << 1 << 13 << 13;
  }
  void maximizeWaitsForMainWindow() {
    QFETCH(int, mainWindow);
    QFETCH(int, showDuringWait);
    QFETCH(int, waits);
    useScreens(QSize(1000, 700));
    QWidget main;
    if (mainWindow > 0)
      setMainWindow(&main);
    if (mainWindow == 2)
      main.show();
    auto window = makeWindow();

    std::atomic<int> count{0};
    // The callback runs once per wait on a pool thread, hence the atomic counter and the blocking
    // queued call that shows main on the UI thread. That call returns only once the QTRY below
    // spins the event loop.
    maximizeWhenShown(window.get(), [&] {
      if (++count == showDuringWait)
        QMetaObject::invokeMethod(&main, &QWidget::show, Qt::BlockingQueuedConnection);
    });

    // Processing events here serves the blocking call and delivers the posted maximising.
    QTRY_COMPARE(window->windowState(), Qt::WindowMaximized);
    QCOMPARE(count.load(), waits);
    // The hidden window takes the whole 1000x700 screen when maximised.
    QCOMPARE(window->frameGeometry(), QRect(0, 0, 1000, 700));
  }

  void maximizeLeavesDestroyedWindowAlone_data() {
    QTest::addColumn<bool>("whileWaiting");
    QTest::newRow("destroyed while waiting") << true;
    QTest::newRow("destroyed with the changes on their way") << false;
  }
  void maximizeLeavesDestroyedWindowAlone() {
    QFETCH(bool, whileWaiting);
    QWidget main;
    if (!whileWaiting)
      main.show();
    setMainWindow(&main);
    auto window = makeWindow();
    QSemaphore destroyed;
    std::atomic<int> count{0};
    // In the waiting row the callback blocks the task until the window is destroyed, so the task
    // looks for the window only after the reset.
    maximizeWhenShown(window.get(), [&] {
      ++count;
      if (whileWaiting)
        destroyed.acquire();
    });

    if (!whileWaiting)
      QThreadPool::globalInstance()->waitForDone(); // the changes are posted, not yet made
    // In the second row, the window goes before settleTasks delivers the changes already posted
    // for it.
    window.reset();
    // Lets the blocked task go on. In the other row nothing is waiting, and the release has no
    // effect.
    destroyed.release();
    settleTasks();
    // Gone during the first wait, the window ends the task without the further waits.
    QCOMPARE(count.load(), 1);
  }
};

BRELLIN_TEST_MAIN(WindowPositionTest)
#include "tst_windowposition.moc"
