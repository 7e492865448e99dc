// The loading of a refresh without the window: the plan and its memory check, the reading of
// files in parts side by side, and a load that the memory left stops on the way.
#include "availablememory.h"
#include "codepage.h"
#include "datetimetext.h"
#include "errors.h"
#include "loadlogs.h"
#include "logdatetime.h"
#include "testsupport.h"
#include "virtualtable.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <new>

namespace {

const char16_t *greekTable() { return codePageTable("windows-1253"); }

QByteArray utf16(const QString &text, bool bigEndian) {
  QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
  for (const QChar c : text) {
    const char16_t unit = bigEndian ? qToBigEndian(c.unicode()) : qToLittleEndian(c.unicode());
    out.append(reinterpret_cast<const char *>(&unit), 2);
  }
  return out;
}

// Every field of every row shown, and what the load reported.
struct Loaded {
  QStringList rows;
  QString message;
  bool operator==(const Loaded &) const = default;
};

char *toString(const Loaded &loaded) {
  return QTest::toString(loaded.rows.join(u'\n') + QStringLiteral("\n-> ") + loaded.message);
}

} // namespace

class TestLoadLogs : public QObject {
  Q_OBJECT

private slots:
  void init() { m_dir = std::make_unique<QTemporaryDir>(); }
  void cleanup() { availablememory::useSystem(); }

  void partsGiveTheTableReadWhole_data();
  void partsGiveTheTableReadWhole();
  void fileCutBelowItsPartsIsNotLoaded();
  void checkCountsWhatShortLinesCost();
  void loadStoppedOnTheWayKeepsItsRows();
  void loadTheCheckForesawEndsWhole();

private:
  QString write(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir->filePath(name);
    writeFile(path, bytes);
    return path;
  }
  RefreshPlan plan() {
    QStringList files;
    for (const QString &name : QDir(m_dir->path()).entryList({"*.log"}, QDir::Files, QDir::Name))
      files << m_dir->filePath(name);
    return planRefresh(files, datetime::encodeDate(2000, 1, 1), datetime::encodeDate(2100, 1, 1),
                       m_fs);
  }
  Loaded load(const RefreshPlan &plan, qint64 partBytes) {
    VirtualTable table;
    table.setFormatSettings(m_fs);
    table.Open();
    table.DisableControls();
    Loaded loaded;
    try {
      loadLogs(
          table, plan, m_fs, greekTable(), [] {}, partBytes);
    } catch (const PlatformError &e) {
      loaded.message = e.message();
    } catch (const std::bad_alloc &) {
      loaded.message = QStringLiteral("out of memory");
    }
    table.EnableControls();
    for (qsizetype i = 0; i < table.visibleCount(); ++i) {
      QStringList fields;
      for (const FieldId id : {FieldId::aa, FieldId::date, FieldId::user, FieldId::key,
                               FieldId::value, FieldId::line, FieldId::filename})
        fields << table.visibleText(i, id);
      loaded.rows << fields.join(u'|');
    }
    return loaded;
  }

  std::unique_ptr<QTemporaryDir> m_dir;
  FormatSettings m_fs = dayFirstSettings();
};

// A file read in parts of every small size, so that a part begins at every byte: at each
// kind of line end, inside a CR LF, inside a UTF-8 sequence and a UTF-16 unit pair, inside
// the byte-order mark's neighbourhood. The table and the message are the ones of the file
// read whole.
void TestLoadLogs::partsGiveTheTableReadWhole_data() {
  QTest::addColumn<QByteArray>("bytes");
  const QString lines = QStringLiteral("10:00|ά|κλειδί|€ 😀|1\r\n\r\n11:00|b\r12:00|c|\n"
                                       "\n13:00|δ|x\r\n\r14:00|e");
  QTest::newRow("single bytes") << QByteArray("10:00|\xE1|k|v|1\r\n\r\n11:00|b\r12:00|c|\n"
                                              "\n13:00|\xE4|x\r\n\r14:00|e\r\n");
  QTest::newRow("UTF-8") << "\xEF\xBB\xBF" + lines.toUtf8();
  QTest::newRow("UTF-8, invalid bytes") << QByteArray("\xEF\xBB\xBF"
                                                      "10:00|\xE2\x82\n11:00|\xC3\r\n12:00|\xFF");
  QTest::newRow("UTF-16 LE") << utf16(lines, false);
  QTest::newRow("UTF-16 BE, odd last byte") << utf16(lines, true) + "\x00";
  QTest::newRow("a time that cannot be read")
      << QByteArray("10:00|a\r\n11:00|b\r\n99:00|c\r\n12:00|d\r\n");
}

void TestLoadLogs::partsGiveTheTableReadWhole() {
  QFETCH(QByteArray, bytes);
  write(QStringLiteral("2022_11_14.log"), bytes);
  write(QStringLiteral("2022_11_15.log"), "09:00|after\r\n");
  const RefreshPlan planned = plan();
  const Loaded whole = load(planned, LogLoader::defaultPartBytes);
  QVERIFY(whole.rows.size() >= 2);
  for (const qint64 partBytes : {1, 2, 3, 4, 5, 7, 11})
    QCOMPARE(load(planned, partBytes), whole);
}

// A file cut, since the refresh was planned, below the parts planned for it: none of its
// rows are shown, as when it is read whole and ends before its stated size.
void TestLoadLogs::fileCutBelowItsPartsIsNotLoaded() {
  write(QStringLiteral("2022_11_13.log"), "10:00|kept\r\n");
  const QString path = write(QStringLiteral("2022_11_14.log"), QByteArray(4000, '\n'));
  const RefreshPlan planned = plan();
  writeFile(path, QByteArray(1000, '\n'));
  const Loaded cut = load(planned, 1024);
  QCOMPARE(cut.rows.size(), 1);
  QVERIFY2(cut.message.startsWith(QStringLiteral("Cannot open file \"")) &&
               cut.message.endsWith(
                   QStringLiteral("It ended before its stated size, so it cannot be read whole")),
           qPrintable(cut.message));
}

// A megabyte of 11-byte lines takes far more memory than its text; the check counts it and
// refuses, while a megabyte of long lines fits in the same memory.
void TestLoadLogs::checkCountsWhatShortLinesCost() {
  QByteArray shortLines, longLines;
  while (shortLines.size() < 1024 * 1024)
    shortLines += "10:00:00|u\n";
  while (longLines.size() < shortLines.size())
    longLines += "10:00:00|u|" + QByteArray(200, 'k') + '\n';
  longLines.truncate(longLines.lastIndexOf('\n', longLines.size() - 2) + 1);
  const QString path = write(QStringLiteral("2022_11_14.log"), longLines);
  const qint64 longLinesNeed = memoryToLoad(plan());
  checkMemoryFor(plan());

  writeFile(path, shortLines);
  const qint64 rows = shortLines.size() / 11;
  QVERIFY(qAbs(expectedRows(plan()) - rows) < rows / 100);
  // What long lines take and a megabyte more: more than rows of 44 bytes, one per 48 bytes of
  // log, would take, but not what these rows really take.
  const qint64 memory = longLinesNeed + 1024 * 1024;
  QVERIFY(memoryToLoad(plan()) > memory + rows * 16);
  availablememory::setFixed(memory);
  QVERIFY_THROWS_EXCEPTION(PlatformError, checkMemoryFor(plan()));
  try {
    checkMemoryFor(plan());
  } catch (const PlatformError &e) {
    QVERIFY2(e.message().startsWith(QStringLiteral("Not enough memory to load the logs in range: "
                                                   "1.0 MB of logs need about ")),
             qPrintable(e.message()));
  }
}

// Lines that the sample took for long turn out short: the load stops before the memory left
// runs out, with the rows of the files before shown; the file that did not fit shows none.
void TestLoadLogs::loadStoppedOnTheWayKeepsItsRows() {
  write(QStringLiteral("2022_11_13.log"), "10:00|a\r\n11:00|b\r\n");
  QByteArray deceiving;
  while (deceiving.size() < 128 * 1024)
    deceiving += "12:00|" + QByteArray(1000, 'v') + "\r\n";
  write(QStringLiteral("2022_11_14.log"), deceiving + QByteArray(1024 * 1024, '\n'));
  const RefreshPlan planned = plan();
  // What the plan foresees and a little more: far less than the million empty lines take.
  const qint64 memory = memoryToLoad(planned) + 4 * 1024 * 1024;
  availablememory::setFixed(memory);
  checkMemoryFor(planned);
  const Loaded stopped = load(planned, LogLoader::defaultPartBytes);
  QCOMPARE(stopped.message, QStringLiteral("out of memory"));
  QCOMPARE(stopped.rows.size(), 2);
  QVERIFY(stopped.rows[1].startsWith(QStringLiteral("2|13/11/2022 11:00:00|b|")));

  availablememory::useSystem(); // with the memory it takes, the same load ends whole
  const Loaded whole = load(planned, LogLoader::defaultPartBytes);
  QCOMPARE(whole.message, QString());
  QCOMPARE(whole.rows.size(), 2 + 131 + 1024 * 1024);
}

// Short lines read in many parts side by side, in exactly the memory the check foresees:
// the readers' copies of rows read ahead are freed before the rows are sorted, so they do
// not stop a load that fits.
void TestLoadLogs::loadTheCheckForesawEndsWhole() {
  QByteArray shortLines;
  while (shortLines.size() < 2 * 1024 * 1024)
    shortLines += "10:00:00|u\n";
  write(QStringLiteral("2022_11_14.log"), shortLines);
  const RefreshPlan planned = plan();
  availablememory::setFixed(memoryToLoad(planned));
  const Loaded loaded = load(planned, 64 * 1024);
  QCOMPARE(loaded.message, QString());
  QCOMPARE(loaded.rows.size(), shortLines.size() / 11);
}

BRELLIN_TEST_MAIN(TestLoadLogs)
#include "tst_loadlogs.moc"
