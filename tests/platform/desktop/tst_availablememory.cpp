#include "availablememory.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// A figure of this process's /proc/self/status, in bytes.
qint64 statusBytes(const QByteArray &key) {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : file.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

} // namespace

class TestAvailableMemory : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { availablememory::useSystem(); }

  void fixedFigureStandsUntilTheSystemsIsAskedFor() {
    availablememory::setFixed(12345, 678);
    QCOMPARE(availablememory::bytes(), qint64(12345));
    QCOMPARE(availablememory::addressSpace(), qint64(678));
    availablememory::useSystem();
    QVERIFY(availablememory::bytes() > 12345);
    QVERIFY(availablememory::addressSpace() > 678);
  }

  // A limit on the process counts only for the room it leaves beyond what is mapped already.
  void processLimitsLeaveTheirRoom_data() {
    QTest::addColumn<int>("resource");
    QTest::addColumn<QByteArray>("used");
    QTest::newRow("address space") << int(RLIMIT_AS) << QByteArray("VmSize:");
    QTest::newRow("data") << int(RLIMIT_DATA) << QByteArray("VmData:");
  }

  void processLimitsLeaveTheirRoom() {
    QFETCH(int, resource);
    QFETCH(QByteArray, used);
    rlimit before{};
    QVERIFY(getrlimit(resource, &before) == 0);
    const qint64 mapped = statusBytes(used);
    QVERIFY(mapped > 0);
    constexpr qint64 room = qint64(256) << 20;
    rlimit limited = before;
    limited.rlim_cur = rlim_t(mapped + room);
    if (before.rlim_max != RLIM_INFINITY && limited.rlim_cur > before.rlim_max)
      QSKIP("The hard limit leaves no room for the test's");
    QVERIFY(setrlimit(resource, &limited) == 0);
    const qint64 available = availablememory::addressSpace();
    QVERIFY(setrlimit(resource, &before) == 0);
    // What the process maps may move a little between the two readings.
    QVERIFY2(available <= room && available > room / 2, qPrintable(QString::number(available)));
  }

  // A control group's limit leaves its room less what the group uses, the file cache it can
  // drop aside; the tightest of the group and its ancestors counts.
  void controlGroupsLeaveTheirRoom_data() {
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<QStringList>("files"); // "path below the root=contents"
    QTest::addColumn<qint64>("room");

    const qint64 none = std::numeric_limits<qint64>::max();
    QTest::newRow("version 2, the parent's limit")
        << QByteArray("0::/user/app\n")
        << QStringList{"user/memory.max=1000", "user/memory.current=300",
                       "user/memory.stat=active_file 7\ninactive_file 100\n",
                       "user/app/memory.max=max", "user/app/memory.current=200"}
        << qint64(800);
    QTest::newRow("version 1, among other controllers")
        << QByteArray("5:cpu,cpuacct:/a/b\n4:memory:/a/b\n0::/\n")
        << QStringList{"memory/a/b/memory.limit_in_bytes=5000",
                       "memory/a/b/memory.usage_in_bytes=1500",
                       "memory/a/b/memory.stat=inactive_file 9\ntotal_inactive_file 500\n",
                       "memory/memory.limit_in_bytes=9223372036854771712",
                       "memory/memory.usage_in_bytes=99999"}
        << qint64(4000);
    // Without swap to spare, the kernel kills at the memory-and-swap limit as at the other.
    QTest::newRow("version 1, memory and swap tighter")
        << QByteArray("4:memory:/g\n")
        << QStringList{"memory/g/memory.limit_in_bytes=5000", "memory/g/memory.usage_in_bytes=1000",
                       "memory/g/memory.memsw.limit_in_bytes=3000",
                       "memory/g/memory.memsw.usage_in_bytes=1200",
                       "memory/g/memory.stat=total_inactive_file 200\n"}
        << qint64(2000);
    QTest::newRow("version 1, memory tighter than memory and swap")
        << QByteArray("4:memory:/g\n")
        << QStringList{"memory/g/memory.limit_in_bytes=2000", "memory/g/memory.usage_in_bytes=1000",
                       "memory/g/memory.memsw.limit_in_bytes=9000",
                       "memory/g/memory.memsw.usage_in_bytes=1500"}
        << qint64(1000);
    QTest::newRow("version 2, throttled below the limit")
        << QByteArray("0::/g\n")
        << QStringList{"g/memory.max=5000", "g/memory.high=2500", "g/memory.current=1000"}
        << qint64(1500);
    QTest::newRow("version 2, throttling without a limit")
        << QByteArray("0::/g\n") << QStringList{"g/memory.high=800", "g/memory.current=300"}
        << qint64(500);
    // In a container the group's own folder is the mount's root.
    QTest::newRow("only the root of the path there")
        << QByteArray("0::/host/group\n") << QStringList{"memory.max=2000", "memory.current=500"}
        << qint64(1500);
    QTest::newRow("used beyond the limit")
        << QByteArray("0::/g\n") << QStringList{"g/memory.max=100", "g/memory.current=150"}
        << qint64(0);
    QTest::newRow("no limit") << QByteArray("0::/g\n")
                              << QStringList{"g/memory.max=max", "g/memory.current=150"} << none;
    QTest::newRow("no memory controller")
        << QByteArray("3:cpu:/g\n") << QStringList{"cpu/g/memory.limit_in_bytes=100"} << none;
  }

  void controlGroupsLeaveTheirRoom() {
    QFETCH(QByteArray, groups);
    QFETCH(QStringList, files);
    QFETCH(qint64, room);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString &file : files) {
      const qsizetype equals = file.indexOf(u'=');
      writeFile(root.filePath(file.left(equals)), file.mid(equals + 1).toUtf8());
    }
    QCOMPARE(availablememory::controlGroupRoom(groups, root.path()), room);
  }

  // Memory set aside for the end of a load is lent to memory freed before it, so what is
  // counted is the larger of the two, never their sum; borrowing beyond it takes from what
  // is left, and that goes back first.
  void budgetLendsWhatIsSetAside() {
    availablememory::MemoryBudget budget(100);
    QVERIFY(budget.setAside(40));
    QCOMPARE(budget.left(), 60);
    QVERIFY(budget.borrow(30));
    QCOMPARE(budget.left(), 60);
    QVERIFY(budget.borrow(20)); // 10 of them beyond what is set aside
    QCOMPARE(budget.left(), 50);
    budget.giveBackBorrowed(20);
    QCOMPARE(budget.left(), 60);
    QVERIFY(!budget.take(61));
    QVERIFY(budget.take(60));
    QVERIFY(budget.borrow(10)); // the last of what is set aside
    QVERIFY(!budget.borrow(1));
    QCOMPARE(budget.left(), 0);

    budget.giveBack(60);
    QVERIFY(budget.borrow(20)); // all beyond: 60 lent of 40 set aside
    QCOMPARE(budget.left(), 40);
    QVERIFY(budget.setAside(30)); // 20 of it already held by borrowing
    QCOMPARE(budget.left(), 30);
    budget.giveBackBorrowed(60);
    QCOMPARE(budget.left(), 30);
    QVERIFY(!budget.setAside(31));
    QVERIFY(budget.borrow(70)); // lent whole, nothing left taken
    QCOMPARE(budget.left(), 30);
  }

  void sizesReadAsAPersonWritesThem_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(1023) << "1023 bytes";
    QTest::newRow("kilobytes") << qint64(1024) << "1.0 KB";
    QTest::newRow("megabytes") << qint64(120.5 * 1024 * 1024) << "120.5 MB";
    QTest::newRow("gigabytes") << qint64(4.5 * 1024 * 1024 * 1024) << "4.5 GB";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8.0 EB";
  }

  void sizesReadAsAPersonWritesThem() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(dataSizeText(bytes), text);
  }
};

QTEST_MAIN(TestAvailableMemory)
#include "tst_availablememory.moc"
