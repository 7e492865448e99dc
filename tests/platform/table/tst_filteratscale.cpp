#include "testsupport.h"

#include "datetimetext.h"
#include "logtablemodel.h"
#include "virtualtable.h"
#include "virtualtable_fixture.h"

#include <algorithm>
#include <numeric>

// The filter over enough rows to be worked in many parallel chunks, whose matches must
// come together in date order, and the grid's model following each change of row count.
class TestFilterAtScale : public QObject {
  Q_OBJECT
private slots:
  void matchesComeTogetherInDateOrder();
};

void TestFilterAtScale::matchesComeTogetherInDateOrder() {
  const int n = 200000;
  const qint64 day = datetime::encodeDate(2022, 11, 14);
  QStringList lines;
  std::vector<qint64> dates;
  for (int i = 0; i < n; ++i) {
    lines << (i % 7 == 0 ? QStringLiteral("t|hit%1|k|v") : QStringLiteral("t|miss%1|k|v")).arg(i);
    dates.push_back(day + (n - i) / 3); // date order runs against append order
  }
  FormatSettings settings;
  settings.shortDateFormat = QStringLiteral("dd/MM/yyyy");
  settings.longTimeFormat = QStringLiteral("HH:mm:ss");
  VirtualTable table;
  LogTableModel model(&table, settings);
  table.Open();
  addLines(table, lines, Width::units, QStringLiteral("/logs/2022_11_14.log"), dates);
  QCOMPARE(model.rowCount(), n);

  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return dates[size_t(a)] < dates[size_t(b)]; });
  // A narrow filter, one that lets nothing through, and one that lets every row through.
  for (const QString word : {"hit", "nowhere", "t"}) {
    table.setFilter(QStringLiteral("(lower(user) like('%%1%')) and (1=1)").arg(word));
    table.setFiltered(true);
    QStringList expected;
    for (int i : order)
      if (lines[i].section(u'|', 1, 1).contains(word))
        expected << QString::number(i + 1);
    const QStringList shown = visibleAa(table);
    if (shown != expected)
      QCOMPARE(shown, expected); // only on failure: the list is long
    QCOMPARE(model.rowCount(), int(expected.size()));
    QCOMPARE(table.currentIndex(), expected.isEmpty() ? -1 : 0);
    if (!expected.isEmpty())
      QCOMPARE(model.data(model.index(model.rowCount() - 1, 1)).toString(),
               lines[expected.back().toInt() - 1].section(u'|', 1, 1));
  }
  table.setFiltered(false);
  QCOMPARE(model.rowCount(), n);
}

BRELLIN_TEST_MAIN(TestFilterAtScale)
#include "tst_filteratscale.moc"
