// The date-range presets on the real window, each picked by its name in the presets' table:
// both pickers set to whole days for every preset on days chosen around month, year and
// leap-day edges, and the refresh that follows only with "Auto search" ticked.
#include "brellinview.h"
#include "datepicker.h"
#include "daterangepresets.h"
#include "datetimetext.h"
#include "directorylistbox.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Turns an ISO date such as "2025-01-15" into the pickers' encoded value for that day, using Qt
// only to split the text into year, month and day. The tests add millisecond times of day to this
// value.
qint64 day(const QString &isoDate) {
  const QDate d = QDate::fromString(isoDate, Qt::ISODate);
  return datetime::encodeDate(d.year(), d.month(), d.day());
}

// The inverse of day(): only the year, month and day are decoded, so any time of day is dropped.
// Comparing iso() texts first gives a readable failure before the exact values are checked.
QString iso(qint64 dateTimeMs) {
  int y = 0, m = 0, d = 0;
  datetime::decodeDate(dateTimeMs, y, m, d);
  return QDate(y, m, d).toString(Qt::ISODate);
}

// A time of day that must not leak into either end of a range.
constexpr qint64 afternoon = (13 * 3600 + 45 * 60 + 10) * 1000 + 500;
// 23:59:59.000 as milliseconds after midnight: (24 * 3600 - 1) * 1000 = 86,399,000. A range's end
// lands here, not at the next midnight.
constexpr qint64 endOfDay = 86'399'000;

// With '/' the short format becomes "dd/MM/yyyy". The separator field and the format text are
// built from the same character so they cannot disagree.
FormatSettings dayMonthYear(QChar separator) {
  FormatSettings fs;
  fs.shortDateFormat = QStringLiteral("dd%1MM%1yyyy").arg(separator);
  fs.dateOrder = DateOrder::DMY;
  fs.dateSeparator = separator;
  fs.longTimeFormat = QStringLiteral("HH:mm:ss");
  return fs;
}

// The preset's place in the box, found through the table; -1 for no such preset.
int presetIndex(const QString &name) {
  // A linear search by exact text. The table's position is used directly as the box's index, which
  // only holds while the box lists the presets in table order; presetTexts checks that order.
  const auto presets = dateRangePresets();
  const auto found = std::find_if(presets.begin(), presets.end(), [&](const DateRangePreset &p) {
    return name == QLatin1String(p.name);
  });
  // The iterator distance is the table position, e.g. 0 for "Always" in the order presetTexts
  // expects.
  return found == presets.end() ? -1 : int(found - presets.begin());
}

} // namespace

// Each test function gets a fresh window from init() and loses it in cleanup(), so picker values,
// box state and ticked boxes never carry from one row to the next.
class TestPresets : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  // Owned here, created in init() and destroyed in cleanup(), before the clock is put back.
  std::unique_ptr<Tacc_explorer_> m_window;

  // The pickers hold a time of day before a preset, so the test sees both ends replaced.
  void choose(const QString &preset) {
    // A name missing from the table fails the row with that name as the message.
    const int index = presetIndex(preset);
    QVERIFY2(index >= 0, qPrintable(preset));
    // 1999 dates at 13:45:10.500 lie far from every expected range. A preset that left either end
    // unset, or kept its time of day, fails the exact comparisons.
    m_window->date_from->setDateTime(day(QStringLiteral("1999-05-05")) + afternoon);
    m_window->date_to->setDateTime(day(QStringLiteral("1999-06-06")) + afternoon);
    // Goes through the box as a user pick. everyPickIsAChange shows this differs from
    // setCurrentIndex, which applies nothing.
    pickFromList(m_window->comb, index);
  }

private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // initTestCase runs once before any init(), so every window built later uses the temporary
    // folder.
    Tacc_explorer_::setProgramFolder(m_dir.path());
  }

  void init() {
    m_window = std::make_unique<Tacc_explorer_>();
    // Day-first dates with '/', replaced in alwaysUnderOtherDateSettings to try other settings.
    m_window->setFormatSettings(dayMonthYear(QLatin1Char('/')));
    // An empty folder: a refresh, when one runs, finds nothing to load.
    m_window->DirectoryListBoxEx1->setDirectory(m_dir.path());
  }

  void cleanup() {
    m_window.reset();
    // Tests that fix "now" through setFixedNow must not leave it fixed for the next test function.
    appclock::useSystemClock();
  }

  // Six "today" dates, each with all 17 presets: 9 named presets plus 8 quarters, giving 102 rows.
  // Rows are named like "2025-01-15 Previous month".
  void everyPreset_data() {
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    const auto add = [](const char *today, const char *preset, const char *from, const char *to) {
      QTest::addRow("%s %s", today, preset)
          << QString::fromLatin1(today) << QString::fromLatin1(preset) << QString::fromLatin1(from)
          << QString::fromLatin1(to);
    };
    // The eight quarters depend on the year alone.
    const auto quarters = [&add](const char *today, int year) {
      // For 2025, "1st quarter last year" gives 2024-01-01 to 2024-03-31. Quarters ignore the day
      // within the year, so the same eight rows repeat for each date of that year.
      const QByteArray y = QByteArray::number(year), last = QByteArray::number(year - 1);
      const char *names[] = {"1st quarter", "2nd quarter", "3rd quarter", "4th quarter"};
      const char *starts[] = {"-01-01", "-04-01", "-07-01", "-10-01"};
      const char *ends[] = {"-03-31", "-06-30", "-09-30", "-12-31"};
      for (int q = 0; q < 4; ++q) {
        add(today, names[q], (y + starts[q]).constData(), (y + ends[q]).constData());
        add(today, (QByteArray(names[q]) + " last year").constData(),
            (last + starts[q]).constData(), (last + ends[q]).constData());
      }
    };

    // Mid-January: the previous month and last year both fall in 2024. "Always" starts at
    // 2000-01-01 for every date and ends on today.
    add("2025-01-15", "Always", "2000-01-01", "2025-01-15");
    add("2025-01-15", "Today", "2025-01-15", "2025-01-15");
    add("2025-01-15", "Yesterday", "2025-01-14", "2025-01-14");
    add("2025-01-15", "The day before yesterday", "2025-01-13", "2025-01-13");
    add("2025-01-15", "Current month", "2025-01-01", "2025-01-15");
    add("2025-01-15", "Previous month", "2024-12-01", "2024-12-31");
    add("2025-01-15", "This year", "2025-01-01", "2025-01-15");
    add("2025-01-15", "Same month last year", "2024-01-01", "2024-01-31");
    add("2025-01-15", "Last year", "2024-01-01", "2024-12-31");
    quarters("2025-01-15", 2025);

    // End of March in a leap year: the previous month ends on 2024-02-29.
    add("2024-03-31", "Always", "2000-01-01", "2024-03-31");
    add("2024-03-31", "Today", "2024-03-31", "2024-03-31");
    add("2024-03-31", "Yesterday", "2024-03-30", "2024-03-30");
    add("2024-03-31", "The day before yesterday", "2024-03-29", "2024-03-29");
    add("2024-03-31", "Current month", "2024-03-01", "2024-03-31");
    add("2024-03-31", "Previous month", "2024-02-01", "2024-02-29");
    add("2024-03-31", "This year", "2024-01-01", "2024-03-31");
    add("2024-03-31", "Same month last year", "2023-03-01", "2023-03-31");
    add("2024-03-31", "Last year", "2023-01-01", "2023-12-31");
    quarters("2024-03-31", 2024);

    // The leap day itself: "Same month last year" is February 2023, ending on the 28th.
    add("2024-02-29", "Always", "2000-01-01", "2024-02-29");
    add("2024-02-29", "Today", "2024-02-29", "2024-02-29");
    add("2024-02-29", "Yesterday", "2024-02-28", "2024-02-28");
    add("2024-02-29", "The day before yesterday", "2024-02-27", "2024-02-27");
    add("2024-02-29", "Current month", "2024-02-01", "2024-02-29");
    add("2024-02-29", "Previous month", "2024-01-01", "2024-01-31");
    add("2024-02-29", "This year", "2024-01-01", "2024-02-29");
    add("2024-02-29", "Same month last year", "2023-02-01", "2023-02-28");
    add("2024-02-29", "Last year", "2023-01-01", "2023-12-31");
    quarters("2024-02-29", 2024);

    // A plain year's February: the same month last year is the leap February of 2024.
    add("2025-02-10", "Always", "2000-01-01", "2025-02-10");
    add("2025-02-10", "Today", "2025-02-10", "2025-02-10");
    add("2025-02-10", "Yesterday", "2025-02-09", "2025-02-09");
    add("2025-02-10", "The day before yesterday", "2025-02-08", "2025-02-08");
    add("2025-02-10", "Current month", "2025-02-01", "2025-02-10");
    add("2025-02-10", "Previous month", "2025-01-01", "2025-01-31");
    add("2025-02-10", "This year", "2025-01-01", "2025-02-10");
    add("2025-02-10", "Same month last year", "2024-02-01", "2024-02-29");
    add("2025-02-10", "Last year", "2024-01-01", "2024-12-31");
    quarters("2025-02-10", 2025);

    // 1 March 2024: yesterday is the leap day, and "Current month" is a single day.
    add("2024-03-01", "Always", "2000-01-01", "2024-03-01");
    add("2024-03-01", "Today", "2024-03-01", "2024-03-01");
    add("2024-03-01", "Yesterday", "2024-02-29", "2024-02-29");
    add("2024-03-01", "The day before yesterday", "2024-02-28", "2024-02-28");
    add("2024-03-01", "Current month", "2024-03-01", "2024-03-01");
    add("2024-03-01", "Previous month", "2024-02-01", "2024-02-29");
    add("2024-03-01", "This year", "2024-01-01", "2024-03-01");
    add("2024-03-01", "Same month last year", "2023-03-01", "2023-03-31");
    add("2024-03-01", "Last year", "2023-01-01", "2023-12-31");
    quarters("2024-03-01", 2024);

    // New Year's Day: yesterday, the day before and the previous month all cross into 2024, and
    // "This year" is one day.
    add("2025-01-01", "Always", "2000-01-01", "2025-01-01");
    add("2025-01-01", "Today", "2025-01-01", "2025-01-01");
    add("2025-01-01", "Yesterday", "2024-12-31", "2024-12-31");
    add("2025-01-01", "The day before yesterday", "2024-12-30", "2024-12-30");
    add("2025-01-01", "Current month", "2025-01-01", "2025-01-01");
    add("2025-01-01", "Previous month", "2024-12-01", "2024-12-31");
    add("2025-01-01", "This year", "2025-01-01", "2025-01-01");
    add("2025-01-01", "Same month last year", "2024-01-01", "2024-01-31");
    add("2025-01-01", "Last year", "2024-01-01", "2024-12-31");
    quarters("2025-01-01", 2025);
  }

  void everyPreset() {
    QFETCH(QString, today);
    QFETCH(QString, preset);
    QFETCH(QString, from);
    QFETCH(QString, to);

    // Now is today at 13:45:10.500, so presets ending today must still end at 23:59:59, not at the
    // clock's time.
    appclock::setFixedNow(day(today) + afternoon);
    ReportRecorder reports;
    choose(preset);

    // Any message recorded while the preset runs fails the row, with the messages joined one per
    // line as the failure text.
    QVERIFY2(reports.messages.isEmpty(), qPrintable(reports.messages.join(u'\n')));
    QCOMPARE(iso(m_window->date_from->DateTime()), from);
    QCOMPARE(iso(m_window->date_to->DateTime()), to);
    // The start at 00:00:00.000, the end at 23:59:59.000 of their days.
    QCOMPARE(m_window->date_from->DateTime(), day(from));
    QCOMPARE(m_window->date_to->DateTime(), day(to) + endOfDay);
  }

  // The box must hold exactly these 17 texts in this order.
  void presetTexts() {
    const QStringList expected = {
        "Always",
        "Today",
        "Yesterday",
        "The day before yesterday",
        "Current month",
        "Previous month",
        "This year",
        "Same month last year",
        "Last year",
        "1st quarter",
        "2nd quarter",
        "3rd quarter",
        "4th quarter",
        "1st quarter last year",
        "2nd quarter last year",
        "3rd quarter last year",
        "4th quarter last year",
    };
    QStringList items;
    for (int i = 0; i < m_window->comb->count(); ++i)
      items << m_window->comb->itemText(i);
    QCOMPARE(items, expected);
  }

  // "Always" no longer reads a date text, so no date setting can stop a preset.
  void alwaysUnderOtherDateSettings_data() {
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("order");
    // The order travels as an int and is cast back in the test, so the column needs no registered
    // DateOrder type.
    QTest::newRow("dots") << QChar(u'.') << int(DateOrder::DMY);
    QTest::newRow("dashes, year first") << QChar(u'-') << int(DateOrder::YMD);
  }

  void alwaysUnderOtherDateSettings() {
    QFETCH(QChar, separator);
    QFETCH(int, order);
    FormatSettings fs = dayMonthYear(separator);
    fs.dateOrder = DateOrder(order);
    // dayMonthYear always writes a day-first format; year-first order needs the format reordered
    // too. For example, '-' gives "yyyy-MM-dd".
    if (fs.dateOrder == DateOrder::YMD)
      fs.shortDateFormat = QStringLiteral("yyyy%1MM%1dd").arg(separator);
    // Applied after init()'s '/' settings, replacing them for this row only.
    m_window->setFormatSettings(fs);
    appclock::setFixedNow(day(QStringLiteral("2025-01-15")) + afternoon);

    ReportRecorder reports;
    choose(QStringLiteral("Always"));
    QVERIFY(reports.messages.isEmpty());
    QCOMPARE(m_window->date_from->DateTime(), day(QStringLiteral("2000-01-01")));
    QCOMPARE(m_window->date_to->DateTime(), day(QStringLiteral("2025-01-15")) + endOfDay);
  }

  void refreshOnlyWithAutoSearch_data() {
    QTest::addColumn<bool>("autoSearch");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("ticked") << true << 1;
    QTest::newRow("unticked") << false << 0;
  }

  void refreshOnlyWithAutoSearch() {
    QFETCH(bool, autoSearch);
    QFETCH(int, refreshes);
    appclock::setFixedNow(day(QStringLiteral("2025-01-15")) + afternoon);
    // Set before the pick, since the refresh decision follows this box.
    m_window->auto_search->setChecked(autoSearch);

    // The refresh must see the new range: record the pickers at the moment it starts.
    QList<qint64> seenFrom;
    // A refresh shows up as a click on go_search. The window is the context, so the lambda records
    // date_from at that moment. It must already be the new start, not 1999-05-05.
    connect(m_window->go_search, &QPushButton::clicked, m_window.get(),
            [&] { seenFrom << m_window->date_from->DateTime(); });
    choose(QStringLiteral("Previous month"));
    QCOMPARE(seenFrom.size(), refreshes);
    if (refreshes)
      QCOMPARE(seenFrom.first(), day(QStringLiteral("2024-12-01")));
    // The pickers change whether or not "Auto search" is ticked.
    QCOMPARE(m_window->date_to->DateTime(), day(QStringLiteral("2024-12-31")) + endOfDay);
  }

  // Every pick by the user applies its preset, the item already shown included; setting the
  // box from code applies nothing.
  void everyPickIsAChange() {
    appclock::setFixedNow(day(QStringLiteral("2025-01-15")) + afternoon);
    m_window->auto_search->setChecked(true);
    // Counts refreshes as clicks on go_search, with "Auto search" ticked so each applied preset
    // should refresh once.
    QSignalSpy refreshes(m_window->go_search, &QPushButton::clicked);

    m_window->date_from->setDateTime(day(QStringLiteral("1999-05-05")) + afternoon);
    // A change made from code: date_from keeps 1999-05-05 at 13:45:10.500, and no refresh follows.
    m_window->comb->setCurrentIndex(presetIndex(QStringLiteral("Today")));
    QCOMPARE(m_window->date_from->DateTime(), day(QStringLiteral("1999-05-05")) + afternoon);
    QCOMPARE(refreshes.count(), 0);

    // "Today" is already current from the line above, yet picking it still sets the range and
    // refreshes.
    choose(QStringLiteral("Today")); // the item shown
    QCOMPARE(m_window->date_from->DateTime(), day(QStringLiteral("2025-01-15")));
    QCOMPARE(refreshes.count(), 1);

    // After a hand edit, picking the same item again restores the preset's start. The box still
    // shows "Today", and the refresh count reaches 2.
    m_window->date_from->setDate(day(QStringLiteral("2025-01-03"))); // changed by hand
    pickFromList(m_window->comb, presetIndex(QStringLiteral("Today")));
    QCOMPARE(m_window->date_from->DateTime(), day(QStringLiteral("2025-01-15")));
    QCOMPARE(m_window->comb->currentText(), QStringLiteral("Today"));
    QCOMPARE(refreshes.count(), 2);
  }

  // No choice (the list's text blank) leaves everything as it was.
  void noChoiceDoesNothing() {
    m_window->auto_search->setChecked(true);
    // Index -1 leaves the box with no current item and blank text.
    m_window->comb->setCurrentIndex(-1);
    m_window->date_from->setDateTime(day(QStringLiteral("1999-05-05")) + afternoon);
    m_window->date_to->setDateTime(day(QStringLiteral("1999-06-06")) + afternoon);
    QSignalSpy clicks(m_window->go_search, &QPushButton::clicked);

    // The handler is called directly, since no user pick can select nothing.
    m_window->combChange(m_window->comb);
    QCOMPARE(m_window->date_from->DateTime(), day(QStringLiteral("1999-05-05")) + afternoon);
    QCOMPARE(m_window->date_to->DateTime(), day(QStringLiteral("1999-06-06")) + afternoon);
    // No refresh, even with "Auto search" ticked.
    QCOMPARE(clicks.count(), 0);
  }
};

// TestPresets is declared with Q_OBJECT in this .cpp, so its moc output is included on the next
// line.
BRELLIN_TEST_MAIN(TestPresets)
#include "tst_presets.moc"
