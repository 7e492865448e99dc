// The main window's top bar under the keyboard and beside a wider left panel: Tab goes
// through it one control at a time, and "From" keeps the room the layout leaves at its left.
#include "brellinview.h"
#include "datepicker.h"
#include "kvdtools.h"
#include "loggridview.h"
#include "snapsplitter.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

#include <memory>

class TestTopBar : public QObject {
  Q_OBJECT

private:
  // A window at the design size whose settings keep it from loading at activation.
  void startWindow() {
    const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
    QFile::remove(ini);
    for (auto [key, value] :
         {std::pair{"Directory", m_dir.path()}, std::pair{"AutoSearch", QStringLiteral("0")},
          std::pair{"splitter", QStringLiteral("170")}})
      iniValue(ini, QStringLiteral("General"), QString::fromLatin1(key), value, 0);
    Tacc_explorer_::setProgramFolder(m_dir.path());
    m_window = std::make_unique<Tacc_explorer_>();
    m_window->setFormatSettings(dayFirstSettings());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->resize(784, 561);
    QTRY_COMPARE(m_window->centralWidget()->size(), QSize(784, 561));
  }

  QTemporaryDir m_dir;
  std::unique_ptr<Tacc_explorer_> m_window;

private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("APPDATA", m_dir.filePath(QStringLiteral("appdata")).toUtf8());
  }

  void cleanup() {
    m_window.reset();
    Tacc_explorer_::setProgramFolder({});
  }

  // Each picker is one stop: Tab from the first picker reaches the grid in five keys, and
  // Shift+Tab comes back the same way.
  void tabOneStopPerControl() {
    startWindow();
    const QList<QWidget *> stops{m_window->date_from,   m_window->date_to,   m_window->comb,
                                 m_window->search_text, m_window->go_search, m_window->tlist};
    m_window->date_from->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < stops.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), stops[i]);
    }
    m_window->go_search->setFocus(Qt::TabFocusReason);
    for (qsizetype i = stops.size() - 3; i >= 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), stops[i]);
    }
    QCOMPARE(m_window->search_text->text(), QString()); // no key was typed into a control
  }

  // The labels and pickers stand where the layout puts them, whatever the font, so a left
  // panel widened by up to 89 pixels still leaves "From" whole.
  void fromKeepsItsRoom() {
    startWindow();
    const QList<std::pair<QWidget *, QRect>> places{{m_window->Label1, QRect(89, 8, 0, 0)},
                                                    {m_window->date_from, QRect(117, 4, 77, 21)},
                                                    {m_window->Label2, QRect(199, 8, 0, 0)},
                                                    {m_window->date_to, QRect(213, 4, 77, 21)}};
    for (auto [control, place] : places) {
      QCOMPARE(control->pos(), place.topLeft());
      if (!place.isEmpty())
        QCOMPARE(control->size(), place.size());
    }
    QVERIFY(m_window->Label1->geometry().right() < m_window->date_from->x());
    QVERIFY(m_window->Label2->geometry().right() < m_window->date_to->x());

    m_window->Splitter1->setPaneSize(170 + 80);
    QTRY_COMPARE(m_window->Panel2->width(), 611 - 80);
    QCOMPARE(m_window->Label1->x(), 89 - 80);
  }

  // At its design width the closed preset box shows every preset whole: drawn in a box
  // wide enough for anything, in the same font, no text lies past the narrow box's field.
  void presetsShowWhole() {
    startWindow();
    QComboBox *box = m_window->comb;
    QCOMPARE(box->size(), QSize(137, 21));
    QCOMPARE(QFontInfo(box->font()).pixelSize(), 11);
    QWidget other;
    auto *wide = new QComboBox(&other);
    wide->setFont(box->font());
    for (int i = 0; i < box->count(); ++i)
      wide->addItem(box->itemText(i));
    wide->setGeometry(0, 0, 400, box->height());
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    // A strip of the wide box's field just past where the narrow box's ends.
    const QRect beyond(field.right() + 1, field.top(), 60, field.height());
    wide->setCurrentIndex(-1);
    const QImage blank = wide->grab(beyond).toImage();
    for (int i = 0; i < box->count(); ++i) {
      wide->setCurrentIndex(i);
      QVERIFY2(wide->grab(beyond).toImage() == blank, qPrintable(box->itemText(i)));
    }
  }
};

BRELLIN_TEST_MAIN(TestTopBar)
#include "tst_topbar.moc"
