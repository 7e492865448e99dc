/*
 * Tests showWaitPanel, which shows a wait panel with its progress bar over a window (mode 0) or
 * hides it (mode 1), and fitCaption, which shortens a caption to a panel's width. Most tests build
 * a Fixture: a window, a line edit, and a parentless, hidden panel with its bar. They call
 * showWaitPanel through Fixture::call and check the panel's parent, geometry, caption, stacking,
 * bar state and focus, and the application's override cursor. cleanup pops every override cursor
 * left behind so that no cursor carries over into the next test.
 */
#include "testsupport.h"

#include "kvdtools.h"
#include "waitpanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QWidget>
#include <memory>

namespace {

const QString waitCaption = QStringLiteral("Παρακαλώ περιμένετε");

// A window with a line edit, and the panel with its bar as the window's owner lays them
// out: hidden, outside the window until the first show.
struct Fixture {
  // Members are destroyed in reverse order, so ownedPanel goes before form; edit and bar are left
  // to Qt's parent deletion.
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  QLineEdit *edit = new QLineEdit(form.get());
  std::unique_ptr<WaitPanel> ownedPanel = std::make_unique<WaitPanel>();
  WaitPanel *panel = ownedPanel.get();
  QProgressBar *bar = new QProgressBar(panel);

  // The window's outer size, frame included; the offscreen platform's frame is two pixels
  // on each side, so the client area is smaller, as on a desktop.
  QSize outer;

  explicit Fixture(QSize outerSize = QSize(816, 600)) : outer(outerSize) {
    form->winId();
    applyOuter();
    panel->setCaption(waitCaption);
    panel->hide();
  }
  ~Fixture() {
    // Once shown, the form owns the panel.
    if (panel->parent())
      (void)ownedPanel.release();
  }
  // Subtracts the frame from the wanted outer size: with a frame of two pixels on every side, an
  // 816 × 600 outer size gives an 812 × 596 client area.
  void applyOuter() { form->resize(outer - (form->frameGeometry().size() - form->size())); }
  void showForm() {
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The frame may change once the window is exposed, so the size is applied again and then
    // polled until the outer size matches.
    applyOuter();
    QTRY_COMPARE(form->frameGeometry().size(), outer);
  }
  void call(quint8 mode, int maxValue = 0, int position = 0, bool focus = false) {
    showWaitPanel(panel, form.get(), bar, mode, maxValue, position, focus);
  }
};

// A caption whose width in `font` lies strictly between `low` and `high`, or an empty text
// when the font's steps are too coarse for that.
QString captionBetween(const QFont &font, int low, int high) {
  const QFontMetrics metrics(font);
  QString caption;
  // Appending the narrow letter i makes the width climb in small steps; the first width above low
  // is kept only if it is still below high.
  while (metrics.horizontalAdvance(caption) <= low)
    caption += u'i';
  return metrics.horizontalAdvance(caption) < high ? caption : QString();
}

Qt::CursorShape overrideShape() {
  const QCursor *cursor = QApplication::overrideCursor();
  return cursor ? cursor->shape() : Qt::ArrowCursor;
}

} // namespace

class WaitPanelTest : public QObject {
  Q_OBJECT

private slots:
  void cleanup() {
    while (QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
  }

  void geometry_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("panelPos");
    // The rows fit a 300 × 100 panel at ((outer width - 300) / 2, (outer height - 200) / 2), with
    // C++ division toward zero: 201 wide gives -99 / 2 = -49, not -50, and 101 high gives -49 the
    // same way. The outer, frame-included size is used, which is why the test first checks that
    // the client size differs from it.
    QTest::newRow("816 x 600") << QSize(816, 600) << QPoint(258, 200);
    QTest::newRow("817 x 601, halves toward zero") << QSize(817, 601) << QPoint(258, 200);
    QTest::newRow("200 wide") << QSize(200, 600) << QPoint(-50, 200);
    QTest::newRow("201 wide") << QSize(201, 600) << QPoint(-49, 200);
    QTest::newRow("150 high") << QSize(816, 150) << QPoint(258, -25);
    QTest::newRow("101 high") << QSize(816, 101) << QPoint(258, -49);
  }
  void geometry() {
    QFETCH(QSize, outer);
    QFETCH(QPoint, panelPos);
    Fixture f(outer);
    f.showForm();
    f.panel->resize(120, 40);
    // The panel and bar start at other sizes, so the checks prove that the show sets the panel to
    // 300 × 100 and the bar to 280 × 10 at 10, 80.
    f.bar->setGeometry(3, 4, 50, 20);

    QVERIFY(f.form->size() != outer);

    f.call(0);
    QCOMPARE(f.panel->parentWidget(), f.form.get());
    QCOMPARE(f.panel->geometry(), QRect(panelPos, QSize(300, 100)));
    QCOMPARE(f.bar->geometry(), QRect(10, 80, 280, 10));
    QVERIFY(f.panel->isVisible());
    // In front of the window's other children.
    QCOMPARE(f.form->children().last(), f.panel);
  }

  void secondShowRaisesAgain() {
    Fixture f;
    f.call(0);
    f.call(1);
    // A child added after the hide comes last and covers the panel; the next show must put the
    // panel last among the children again.
    auto *later = new QWidget(f.form.get());
    QCOMPARE(f.form->children().last(), later);
    f.call(0);
    QCOMPARE(f.form->children().last(), f.panel);
    QVERIFY(f.panel->isVisibleTo(f.form.get()));
  }

  void fitCaptionCases_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("measured");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("kept"); // -1: unchanged
    // The rows fit this rule: when measured exceeds panelWidth, keep length × panelWidth /
    // measured characters, rounded down, minus five and never below zero, then add three dots;
    // otherwise leave the caption as it is. For 50 characters at 460 px in 300: 15000 / 460 = 32,
    // minus 5 gives 27.
    QTest::newRow("narrower than the panel") << 19 << 120 << 300 << -1;
    QTest::newRow("exactly the panel's width") << 19 << 300 << 300 << -1;
    QTest::newRow("one pixel wider") << 19 << 301 << 300 << 13;
    QTest::newRow("40 characters, 400 px") << 40 << 400 << 300 << 25;
    QTest::newRow("50 characters, 460 px") << 50 << 460 << 300 << 27;
    QTest::newRow("fewer than none left") << 19 << 3000 << 300 << 0;
    QTest::newRow("exactly five left, then none") << 10 << 1000 << 500 << 0;
    QTest::newRow("one left") << 12 << 1000 << 500 << 1;
    // An empty caption measures 0, which is not above even a 0-wide panel, so it stays unchanged.
    QTest::newRow("empty") << 0 << 0 << 300 << -1;
    QTest::newRow("empty, panel 0 wide") << 0 << 0 << 0 << -1;
  }
  void fitCaptionCases() {
    QFETCH(int, length);
    QFETCH(int, measured);
    QFETCH(int, panelWidth);
    QFETCH(int, kept);
    QString caption;
    for (int i = 0; i < length; ++i)
      caption += QChar(u'a' + i % 26);
    const QString fitted = fitCaption(caption, panelWidth, measured);
    if (kept < 0)
      QCOMPARE(fitted, caption);
    else
      QCOMPARE(fitted, caption.left(kept) + QStringLiteral("..."));
  }

  // The caption is measured in the window's font against the panel's width before the
  // show makes it 300 wide.
  void captionMeasuredBeforeResize() {
    Fixture f;
    const QString caption = captionBetween(f.form->font(), 300, 450);
    QVERIFY(!caption.isEmpty());
    f.panel->setCaption(caption);
    f.panel->resize(450, 100);

    f.call(0);
    QCOMPARE(f.panel->Caption(), caption);
    QCOMPARE(f.panel->width(), 300);

    // The second show measures against the 300 px left by the first, so the same caption, wider
    // than 300, is now cut.
    f.call(0);
    QVERIFY(f.panel->Caption().endsWith(QStringLiteral("...")));
    QVERIFY(f.panel->Caption().size() < caption.size());
  }

  void captionMeasuredInWindowFont() {
    Fixture f;
    QFont big = f.form->font();
    big.setPixelSize(60);
    QFont small = f.form->font();
    small.setPixelSize(10);
    f.form->setFont(small);
    f.panel->setFont(big);
    const QString caption = captionBetween(small, 200, 300);
    QVERIFY(!caption.isEmpty());
    // The caption fits under 300 px only in the window's small font, while the panel's own big
    // font would push it past 300, so an unchanged caption shows which font was used.
    QVERIFY(QFontMetrics(big).horizontalAdvance(caption) > 300);
    f.panel->setCaption(caption);

    f.call(0);
    QCOMPARE(f.panel->Caption(), caption);
  }

  void barVisibility_data() {
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("visible");
    QTest::newRow("0, 0") << 0 << 0 << false;
    QTest::newRow("max 100, position 0") << 100 << 0 << true;
    QTest::newRow("max 0, position 5") << 0 << 5 << true;
    QTest::newRow("max -5, position 5") << -5 << 5 << false;
    // The rows fit a bar that is visible when maxValue + position is above zero: 0 and 0, or -5
    // and 5, hide it. The last row's sum, 2147483648, does not fit in an int, yet the bar shows,
    // so the sum does not wrap to a negative number.
    QTest::newRow("sum beyond 32 bits") << 2147483647 << 1 << true;
  }
  void barVisibility() {
    QFETCH(int, maxValue);
    QFETCH(int, position);
    QFETCH(bool, visible);
    Fixture f;
    // The bar starts in the opposite state, so the check proves that the call set it.
    f.bar->setVisible(!visible);
    f.call(0, maxValue, position);
    QCOMPARE(f.bar->isVisibleTo(f.panel), visible);
    QCOMPARE(f.bar->maximum(), maxValue);
  }

  void cursorWaitsThenDefault() {
    Fixture f;
    // Two cursors pushed by others: hiding ends them too.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    QApplication::setOverrideCursor(Qt::CrossCursor);
    f.call(0);
    QCOMPARE(overrideShape(), Qt::WaitCursor);
    f.call(0); // not counted: one hide ends any number of shows
    QCOMPARE(overrideShape(), Qt::WaitCursor);
    f.call(1);
    // Mode 1 clears every override cursor: the wait cursor and the two crosses pushed earlier.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!f.panel->isVisibleTo(f.form.get()));
  }

  void hideChangesOnlyCursorAndVisibility() {
    Fixture f;
    f.showForm();
    f.panel->setCaption(QString(200, u'x'));
    f.call(0, 100, 0);
    const QString caption = f.panel->Caption();
    const QRect panelGeometry = f.panel->geometry();
    const QRect barGeometry = f.bar->geometry();
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    f.edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.edit);

    // Hiding with nonzero values and focus requested must leave the caption, parent, geometries,
    // bar maximum and the focused edit as they were.
    showWaitPanel(f.panel, f.form.get(), f.bar, 1, 7, 3, true);
    QVERIFY(!f.panel->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(QApplication::focusWidget(), f.edit);
    QCOMPARE(f.panel->Caption(), caption);
    QCOMPARE(f.panel->parentWidget(), f.form.get());
    QCOMPARE(f.panel->geometry(), panelGeometry);
    QCOMPARE(f.bar->geometry(), barGeometry);
    QCOMPARE(f.bar->maximum(), 100);
  }

  void otherModesDoNothing_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("2") << 2;
    QTest::newRow("255") << 255;
  }
  void otherModesDoNothing() {
    QFETCH(int, mode);
    Fixture f;
    f.panel->setCaption(QString(200, u'x'));
    f.panel->resize(120, 40);
    QApplication::setOverrideCursor(Qt::CrossCursor);

    // Modes other than 0 and 1 do not parent, resize, caption or show the panel, and they leave
    // the cursor stack alone: after the cross is popped, another call pushes nothing.
    f.call(quint8(mode), 100, 5, true);
    QCOMPARE(overrideShape(), Qt::CrossCursor);
    QCOMPARE(f.panel->parentWidget(), nullptr);
    QVERIFY(f.panel->isHidden());
    QCOMPARE(f.panel->Caption(), QString(200, u'x'));
    QCOMPARE(f.panel->size(), QSize(120, 40));

    QApplication::restoreOverrideCursor();
    f.call(quint8(mode));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void focusGoesToShownPanel() {
    Fixture f;
    f.showForm();
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    f.edit->setFocus();
    f.call(0, 0, 0, true);
    // With focus requested and the window active, the panel itself takes the keyboard focus from
    // the edit.
    QCOMPARE(QApplication::focusWidget(), f.panel);
  }

  void focusOnUnfocusableWindowStillShows_data() {
    QTest::addColumn<bool>("disabled");
    QTest::newRow("window hidden") << false;
    QTest::newRow("window disabled") << true;
  }
  void focusOnUnfocusableWindowStillShows() {
    QFETCH(bool, disabled);
    Fixture f;
    if (disabled) {
      f.showForm();
      f.form->setEnabled(false);
    }
    // Asking for focus on a hidden or disabled window must not stop the panel from showing or the
    // wait cursor from being set.
    f.call(0, 0, 0, true);
    QVERIFY(f.panel->isVisibleTo(f.form.get()));
    QCOMPARE(overrideShape(), Qt::WaitCursor);
  }
};

BRELLIN_TEST_MAIN(WaitPanelTest)
#include "tst_waitpanel.moc"
