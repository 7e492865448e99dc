// The splitter's sized pane takes any size it is given within the splitter, and no more:
// a stored size far beyond the window stays inside it, and is what the splitter reports.
#include "snapsplitter.h"
#include "testsupport.h"

#include <QVBoxLayout>

#include <climits>

namespace {

// A horizontal splitter 400 pixels wide in a shown window: the sized pane on the left.
struct SplitterForm {
  SplitterForm() {
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter = new SnapSplitter(Qt::Horizontal, &window);
    sized = new QWidget(splitter);
    other = new QWidget(splitter);
    splitter->addWidget(sized);
    splitter->addWidget(other);
    splitter->setSizedPane(0);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    window.resize(400, 300);
  }

  int room() const { return splitter->width() - splitter->handleWidth(); }

  QWidget window;
  SnapSplitter *splitter;
  QWidget *sized;
  QWidget *other;
};

} // namespace

class TestSnapSplitter : public QObject {
  Q_OBJECT

private slots:
  // Set while the splitter is on screen, before it is first laid out, or while the pane is
  // hidden: the pane ends inside the splitter and the splitter reports what it shows.
  void paneStaysInside_data() {
    QTest::addColumn<QString>("when"); // "shown", "before showing", "hidden"
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("expected"); // -1: the whole room
    for (const char *when : {"shown", "before showing", "hidden"}) {
      const QByteArray name(when);
      QTest::newRow(name + ", largest int") << when << INT_MAX << -1;
      QTest::newRow(name + ", widget limit") << when << QWIDGETSIZE_MAX << -1;
      QTest::newRow(name + ", a little too wide") << when << 500 << -1;
      QTest::newRow(name + ", fits") << when << 250 << 250;
      QTest::newRow(name + ", negative") << when << INT_MIN << 0;
    }
  }
  void paneStaysInside() {
    QFETCH(QString, when);
    QFETCH(int, pixels);
    QFETCH(int, expected);
    SplitterForm form;
    if (when == QLatin1String("before showing"))
      form.splitter->setPaneSize(pixels);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    if (when == QLatin1String("shown"))
      form.splitter->setPaneSize(pixels);
    if (when == QLatin1String("hidden")) {
      form.sized->hide();
      form.splitter->setPaneSize(pixels);
      QVERIFY(form.splitter->paneSize() <= form.splitter->width());
      form.sized->show();
    }
    QTRY_COMPARE(form.sized->width() + form.other->width(), form.room());
    const int shown = expected < 0 ? form.room() : expected;
    QCOMPARE(form.sized->width(), shown);
    QCOMPARE(form.splitter->paneSize(), shown);
  }
};

BRELLIN_TEST_MAIN(TestSnapSplitter)
#include "tst_snapsplitter.moc"
