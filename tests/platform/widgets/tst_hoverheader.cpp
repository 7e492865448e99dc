// The grid's titles light up under the mouse, one at a time, and go dark when it leaves.
#include "hoverheader.h"
#include "testsupport.h"

#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

class TestHoverHeader : public QObject {
  Q_OBJECT

private:
  // The part of the header's picture that shows one section.
  static QImage sectionImage(const QImage &header, const QHeaderView *titles, int logicalIndex) {
    return header.copy(titles->sectionViewportPosition(logicalIndex), 0,
                       titles->sectionSize(logicalIndex), titles->height());
  }

private slots:
  void litUnderTheMouse() {
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("date"), QStringLiteral("user"), QStringLiteral("key")});
    QTableView grid;
    auto *titles = new HoverHeaderView(Qt::Horizontal, &grid);
    grid.setHorizontalHeader(titles);
    titles->setSectionsClickable(true);
    grid.setModel(&model);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const QImage dark = titles->viewport()->grab().toImage();
    const QPoint overUser(titles->sectionViewportPosition(1) + 5, titles->height() / 2);
    QTest::mouseMove(titles->viewport(), overUser);
    const QImage lit = titles->viewport()->grab().toImage();
    QVERIFY(sectionImage(lit, titles, 1) != sectionImage(dark, titles, 1));
    for (int other : {0, 2})
      QCOMPARE(sectionImage(lit, titles, other), sectionImage(dark, titles, other));

    // Onto the next title, then off the header into the cells.
    QTest::mouseMove(titles->viewport(), overUser + QPoint(titles->sectionSize(1), 0));
    const QImage moved = titles->viewport()->grab().toImage();
    QCOMPARE(sectionImage(moved, titles, 1), sectionImage(dark, titles, 1));
    QVERIFY(sectionImage(moved, titles, 2) != sectionImage(dark, titles, 2));
    QTest::mouseMove(grid.viewport(), grid.viewport()->rect().center());
    QCOMPARE(titles->viewport()->grab().toImage(), dark);
  }
};

BRELLIN_TEST_MAIN(TestHoverHeader)
#include "tst_hoverheader.moc"
