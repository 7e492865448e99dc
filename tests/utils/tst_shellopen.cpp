/*
 * Tests shellParameters, which joins eight parameters into one quoted string, and shellOpen. With
 * a handler set through setShellOpenHandler, shellOpen hands that handler the file name and the
 * parameter string; with none set, it opens an existing file through QDesktopServices. init routes
 * every file URL that QDesktopServices opens into the recorder. cleanup removes both that route
 * and any shell handler, so each test starts with no handler and an empty record.
 */
#include "testsupport.h"

#include "filenames.h"
#include "kvdtools.h"
#include "shellopen.h"

#include <QDesktopServices>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Builds count groups of a quote, a space and a quote, joined by single spaces; for 8 that is 8 ×
// 3 + 7 = 31 characters, the text the expected rows compare against.
QString quotedBlanks(int count) {
  QStringList groups;
  for (int i = 0; i < count; ++i)
    groups << QStringLiteral("\" \"");
  return groups.join(u' ');
}

} // namespace

class ShellOpenTest : public QObject {
  Q_OBJECT

  UrlRecorder recorder;

private slots:
  void init() {
    recorder.urls.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
  }

  void cleanup() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    setShellOpenHandler({});
  }

  void parameters_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");
    const QString blank7 = quotedBlanks(7);
    // Every row has exactly eight entries, since QStringList(7) pads one chosen value with seven
    // empty strings. The rows expect a value made only of spaces to become one quoted space, and
    // any other value to be quoted as it stands, inner quotes and tabs included.
    QTest::newRow("all empty") << QStringList(8) << quotedBlanks(8);
    QTest::newRow("three spaces") << (QStringList{"   "} + QStringList(7)) << quotedBlanks(8);
    QTest::newRow("one letter") << (QStringList{"x"} + QStringList(7)) << "\"x\" " + blank7;
    QTest::newRow("spaces kept around a letter")
        << (QStringList{" a "} + QStringList(7)) << "\" a \" " + blank7;
    QTest::newRow("double quote unchanged")
        << (QStringList{"say \"hi\""} + QStringList(7)) << "\"say \"hi\"\" " + blank7;
    QTest::newRow("tab is not blank") << (QStringList{"\t"} + QStringList(7)) << "\"\t\" " + blank7;
    QTest::newRow("every parameter in its place")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}
        << "\"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\"";
    QTest::newRow("last one blank, Greek before it")
        << QStringList{"α", "", "", "", "", "", "", "  "} << "\"α\" " + blank7;
  }
  void parameters() {
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    QCOMPARE(params.size(), 8);
    QCOMPARE(shellParameters(params[0], params[1], params[2], params[3], params[4], params[5],
                             params[6], params[7]),
             expected);
  }

  void eightBlanksMake31Characters() {
    const QString empty;
    const QString text = shellParameters(empty, empty, empty, empty, empty, empty, empty, empty);
    QCOMPARE(text.size(), 31);
    // A lone letter also gives 31 characters, because the quoted x is exactly as long as the
    // quoted space it replaces.
    QCOMPARE(shellParameters(QStringLiteral("x"), empty, empty, empty, empty, empty, empty, empty)
                 .size(),
             31);
  }

  void fileAndParametersReachShell_data() {
    QTest::addColumn<QString>("fileName");
    QTest::newRow("a file") << "/logs/2025_01_15.log";
    QTest::newRow("empty name") << "";
    QTest::newRow("missing file") << "/no/such/folder/x.log";
  }
  void fileAndParametersReachShell() {
    QFETCH(QString, fileName);
    QStringList calls;
    setShellOpenHandler(
        [&calls](const QString &file, const QString &parameters) { calls << file << parameters; });
    const QString empty;
    shellOpen(fileName, empty, empty, empty, empty, empty, empty, empty, empty);
    QCOMPARE(calls, (QStringList{fileName, quotedBlanks(8)}));
  }

  void existingFileReachesDesktopOpen() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The space, the '#' and the Greek letters must survive the trip into a file URL, so that
    // toLocalFile gives back the exact path.
    const QString path = dir.filePath(QStringLiteral("κατάλογος 2025_01_15#1.log"));
    writeFile(path);

    const QString empty;
    shellOpen(path, empty, empty, empty, empty, empty, empty, empty, empty);
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(recorder.urls.first().toLocalFile(), path);
  }

  // The desktop's opener is handed the name's own bytes, also when they are not UTF-8.
  void nameThatIsNotUtf8ReachesDesktopOpen() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The byte 0xE9 followed by a space is not valid UTF-8, so this name exists only as raw bytes;
    // the file is made with POSIX open and the scope guard removes it when the test returns.
    const QByteArray bytes = filenames::encode(dir.path()) + "/caf\xE9 2025.log";
    const int fd = open(bytes.constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    close(fd);
    const auto removal = qScopeGuard([&] { unlink(bytes.constData()); });

    const QString empty;
    shellOpen(filenames::decode(bytes), empty, empty, empty, empty, empty, empty, empty, empty);
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(recorder.urls.first().scheme(), QStringLiteral("file"));
    // Percent-decoding the URL's fully encoded path must give back the original bytes, so no byte
    // was altered on the way.
    QCOMPARE(
        QByteArray::fromPercentEncoding(recorder.urls.first().path(QUrl::FullyEncoded).toLatin1()),
        bytes);
  }

  void missingOrEmptyNameReturnsQuietly_data() {
    QTest::addColumn<QString>("fileName");
    QTest::newRow("empty name") << "";
    QTest::newRow("missing file") << "/no/such/folder/x.log";
  }
  void missingOrEmptyNameReturnsQuietly() {
    QFETCH(QString, fileName);
    const QString empty;
    shellOpen(fileName, empty, empty, empty, empty, empty, empty, empty, empty);
    QVERIFY(recorder.urls.isEmpty());
  }
};

BRELLIN_TEST_MAIN(ShellOpenTest)
#include "tst_shellopen.moc"
