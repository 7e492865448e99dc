// The date picker under the keyboard and at its design width: Tab leaves it at once while
// the arrows, the separator and typing edit its parts, and the widest day of its format
// shows whole in the box.
#include "datepicker.h"
#include "datetimetext.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A picker between two edit boxes, in a window that has the focus, in the 11-pixel font
// of the program's window.
struct PickerForm {
  PickerForm() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    window.setFont(font);
    before = new QLineEdit(&window);
    picker = new DatePicker(&window);
    after = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *control : {static_cast<QWidget *>(before), static_cast<QWidget *>(picker),
                             static_cast<QWidget *>(after)})
      layout->addWidget(control);
    picker->setFormatSettings(dayFirstSettings());
    picker->setDateTime(datetime::encodeDate(2026, 6, 15) + 3'600'000);
    window.show();
    QApplication::setActiveWindow(&window);
  }

  QWidget window;
  QLineEdit *before;
  DatePicker *picker;
  QLineEdit *after;
};

void sendKeys(QWidget *widget, const QString &keys) {
  for (QChar key : keys) {
    if (key == u'>')
      QTest::keyClick(widget, Qt::Key_Right);
    else if (key == u'<')
      QTest::keyClick(widget, Qt::Key_Left);
    else if (key == u'^')
      QTest::keyClick(widget, Qt::Key_Up);
    else
      QTest::keyClick(widget, key.toLatin1());
  }
}

} // namespace

class TestDatePicker : public QObject {
  Q_OBJECT

private slots:
  // From any part of the date, Tab goes on to the next control and Shift+Tab back to the
  // one before.
  void tabLeavesAtOnce_data() {
    QTest::addColumn<QDateTimeEdit::Section>("section");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("forward");
    const auto row = [](const char *name, QDateTimeEdit::Section section, Qt::Key key,
                        Qt::KeyboardModifiers modifiers, bool forward) {
      QTest::newRow(name) << section << int(key) << int(modifiers) << forward;
    };
    row("Tab from the day", QDateTimeEdit::DaySection, Qt::Key_Tab, {}, true);
    row("Tab from the month", QDateTimeEdit::MonthSection, Qt::Key_Tab, {}, true);
    row("Shift+Tab from the year", QDateTimeEdit::YearSection, Qt::Key_Tab, Qt::ShiftModifier,
        false);
    row("Shift+Tab from the month", QDateTimeEdit::MonthSection, Qt::Key_Backtab, Qt::ShiftModifier,
        false);
  }
  void tabLeavesAtOnce() {
    QFETCH(QDateTimeEdit::Section, section);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, forward);
    PickerForm form;
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.picker->setFocus(Qt::TabFocusReason);
    form.picker->setCurrentSection(section);
    QTest::keyClick(form.picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), forward ? form.after : form.before);
    QCOMPARE(form.picker->Date(), datetime::encodeDate(2026, 6, 15)); // nothing edited
  }

  // Entered by Tab, the day is selected; typing, the separator and the arrows move through
  // the parts and edit them. The time of day stays.
  void keysEditTheParts_data() {
    QTest::addColumn<QString>("keys"); // '<' '>' '^': the left, right and up arrows
    QTest::addColumn<qint64>("expected");
    QTest::newRow("a day, the separator, a month") << "5/3" << datetime::encodeDate(2026, 3, 5);
    QTest::newRow("full with separators") << "15/03/2024" << datetime::encodeDate(2024, 3, 15);
    QTest::newRow("short with separators") << "5/3/2024" << datetime::encodeDate(2024, 3, 5);
    QTest::newRow("two-digit day then arrow") << "12>3" << datetime::encodeDate(2026, 3, 12);
    QTest::newRow("every digit") << "28022024" << datetime::encodeDate(2024, 2, 28);
    QTest::newRow("up on the day") << "^" << datetime::encodeDate(2026, 6, 16);
    QTest::newRow("right arrow to the month, then up") << ">^" << datetime::encodeDate(2026, 7, 15);
    QTest::newRow("one digit, the separator") << "1/3/2024" << datetime::encodeDate(2024, 3, 1);
    QTest::newRow("right arrows stop at the year") << ">>>>^" << datetime::encodeDate(2027, 6, 15);
    QTest::newRow("left from the year to the month") << ">><^" << datetime::encodeDate(2026, 7, 15);
  }
  void keysEditTheParts() {
    QFETCH(QString, keys);
    QFETCH(qint64, expected);
    PickerForm form;
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.before->setFocus();
    QTest::keyClick(form.before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.picker);
    sendKeys(form.picker, keys);
    QCOMPARE(QApplication::focusWidget(), form.picker);
    QCOMPARE(form.picker->DateTime(), expected + 3'600'000);
  }

  // However the picker is entered, a whole date typed from the day is that date, and a
  // click makes the digits typed next edit the part under the mouse.
  void typedAfterEntering_data() {
    QTest::addColumn<QString>("entry"); // "tab", "backtab", or "click" and a place
    QTest::addColumn<QString>("keys");
    QTest::addColumn<qint64>("expected");
    const qint64 march15 = datetime::encodeDate(2024, 3, 15);
    QTest::newRow("Shift+Tab, with separators") << "backtab"
                                                << "15/03/2024" << march15;
    QTest::newRow("Shift+Tab, every digit") << "backtab"
                                            << "15032024" << march15;
    QTest::newRow("click at the day's start") << "click 0"
                                              << "15/03/2024" << march15;
    QTest::newRow("click at the day's start, every digit") << "click 0"
                                                           << "15032024" << march15;
    QTest::newRow("click in the day") << "click 1"
                                      << "16/04/2024" << datetime::encodeDate(2024, 4, 16);
    QTest::newRow("click at the day's end") << "click 2"
                                            << "17/05/2024" << datetime::encodeDate(2024, 5, 17);
    QTest::newRow("click at the month's start") << "click 3"
                                                << "05" << datetime::encodeDate(2026, 5, 15);
    QTest::newRow("click in the year, then on") << "click 8"
                                                << "2025<^" << datetime::encodeDate(2025, 7, 15);
    QTest::newRow("click at the end") << "click 10"
                                      << "2023" << datetime::encodeDate(2023, 6, 15);
  }
  void typedAfterEntering() {
    QFETCH(QString, entry);
    QFETCH(QString, keys);
    QFETCH(qint64, expected);
    PickerForm form;
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    if (entry == QLatin1String("backtab")) {
      form.after->setFocus();
      QTest::keyClick(form.after, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
      // A click on the character boundary `position` of "15/06/2026".
      form.before->setFocus();
      auto *box = form.picker->findChild<QLineEdit *>();
      const int position = entry.section(QLatin1Char(' '), 1).toInt();
      QPoint at = box->rect().center();
      for (int x = 0; x < box->width(); ++x)
        if (box->cursorPositionAt(QPoint(x, at.y())) == position) {
          at.setX(x);
          break;
        }
      QCOMPARE(box->cursorPositionAt(at), position);
      QTest::mouseClick(box, Qt::LeftButton, {}, at);
    }
    QCOMPARE(QApplication::focusWidget(), form.picker);
    sendKeys(form.picker, keys);
    QCOMPARE(form.picker->DateTime(), expected + 3'600'000);
  }

  // The Right or separator taken as the move a typed part made by itself is only the one
  // that follows it: after the focus has been away, Right moves on again.
  void typedMoveForgottenWhenFocusLeaves() {
    PickerForm form;
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.before->setFocus();
    QTest::keyClick(form.before, Qt::Key_Tab);
    sendKeys(form.picker, QStringLiteral("5")); // day 5, on to the month
    QCOMPARE(form.picker->currentSection(), QDateTimeEdit::MonthSection);
    form.after->setFocus(Qt::MouseFocusReason);
    form.picker->setFocus(Qt::MouseFocusReason);
    QCOMPARE(form.picker->currentSection(), QDateTimeEdit::MonthSection);
    sendKeys(form.picker, QStringLiteral(">^"));
    QCOMPARE(form.picker->Date(), datetime::encodeDate(2027, 6, 5));
  }

  // At the design width of 77 pixels, in a font wider than the one it was designed for, the
  // box shows the whole of every day (with the cursor at its end, its first character is
  // still at the left edge); where there is room the font keeps its width.
  void wholeDateShows_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrowed");
    QTest::newRow("day first, design width") << "dd/MM/yyyy" << 77 << true;
    QTest::newRow("year first, design width") << "yyyy-MM-dd" << 77 << true;
    QTest::newRow("month names, design width") << "d-MMM-yyyy" << 77 << true;
    QTest::newRow("day first, room to spare") << "dd/MM/yyyy" << 160 << false;
  }
  void wholeDateShows() {
    QFETCH(QString, format);
    QFETCH(int, width);
    QFETCH(bool, narrowed);
    QWidget bar;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    bar.setFont(font);
    DatePicker picker(&bar);
    FormatSettings settings = dayFirstSettings();
    settings.shortDateFormat = format;
    picker.setFormatSettings(settings);
    picker.setGeometry(10, 4, width, 21);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(picker.width(), width);

    auto *box = picker.findChild<QLineEdit *>();
    const QPoint leftEdge(3, box->height() / 2);
    for (int month = 1; month <= 12; ++month)
      for (int day = 22; day <= 28; ++day) {
        picker.setDate(datetime::encodeDate(2026, month, day));
        box->setCursorPosition(box->text().size());
        box->grab(); // the box scrolls its text when it paints
        QVERIFY2(box->cursorPositionAt(leftEdge) == 0, qPrintable(box->text()));
      }
    const QString text = picker.text();
    QCOMPARE(QFontMetrics(picker.font()).horizontalAdvance(text) <
                 QFontMetrics(font).horizontalAdvance(text),
             narrowed);
    QCOMPARE(QFontInfo(picker.font()).pixelSize(), 11);
  }
};

BRELLIN_TEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
