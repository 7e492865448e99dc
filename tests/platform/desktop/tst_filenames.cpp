#include "filenames.h"
#include "testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestFileNames : public QObject {
  Q_OBJECT
private slots:
  void bytesComeBackExactly_data();
  void bytesComeBackExactly();
  void pathLongerThanTheSystemTakes();
  void programFolderOfAnOrdinaryName();
};

void TestFileNames::bytesComeBackExactly_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("shown");
  const QString bad(QChar::ReplacementCharacter);
  QTest::newRow("ASCII") << QByteArray("/logs/2022_11_14.log") << "/logs/2022_11_14.log";
  QTest::newRow("Greek") << QByteArray("κατάλογος") << "κατάλογος";
  QTest::newRow("beyond the BMP") << QByteArray("a\xF0\x9F\x98\x80z") << "a😀z";
  QTest::newRow("a Latin-1 byte") << QByteArray("caf\xE9.log") << "caf" + bad + ".log";
  QTest::newRow("lead byte at the end") << QByteArray("x\xCE") << "x" + bad;
  QTest::newRow("lead byte before ASCII") << QByteArray("\xCE/a") << bad + "/a";
  QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << bad + bad;
  QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << bad + bad + bad;
  QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << bad + bad + bad + bad;
  QTest::newRow("stray continuations") << QByteArray("\x80\xBF") << bad + bad;
  QTest::newRow("bytes that look like a kept byte's text")
      << QByteArray("\xED\xB2\x80") << bad + bad + bad;
}

// Every byte string is a name: decoding and encoding again gives its bytes, and valid UTF-8
// reads as the text it is.
void TestFileNames::bytesComeBackExactly() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);
  const QString text = filenames::decode(bytes);
  QCOMPARE(filenames::encode(text), bytes);
  QCOMPARE(filenames::displayed(text), shown);
  if (!shown.contains(QChar::ReplacementCharacter))
    QCOMPARE(text, QString::fromUtf8(bytes));
}

// A file below folders whose path is longer than PATH_MAX opens by that path, and its size
// is known by it.
void TestFileNames::pathLongerThanTheSystemTakes() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QByteArray name(200, 'd');
  int at = open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  QString path = dir.path();
  while (filenames::encode(path).size() < 2 * PATH_MAX) {
    QCOMPARE(mkdirat(at, name.constData(), 0700), 0);
    const int next = openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(at);
    QVERIFY(next >= 0);
    at = next;
    path += u'/' + QString::fromLatin1(name);
  }
  const int file = openat(at, "\xFF.log", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  QVERIFY(file >= 0);
  QCOMPARE(write(file, "abc", 3), 3);
  close(file);
  close(at);

  QVERIFY(filenames::isDirectory(path));
  QVERIFY(filenames::isDirectory(path + u'/'));
  const QString filePath = path + u'/' + filenames::decode("\xFF.log");
  QVERIFY(!filenames::isDirectory(filePath));
  QCOMPARE(filenames::regularFileSize(filePath), 3);
  QCOMPARE(filenames::regularFileSize(path), 0);
  const int fd = filenames::openPath(filePath, O_RDONLY);
  QVERIFY(fd >= 0);
  char bytes[4] = {};
  QCOMPARE(read(fd, bytes, sizeof bytes), 3);
  close(fd);
  QCOMPARE(QByteArray(bytes), QByteArray("abc"));

  const int missing = filenames::openPath(path + "/missing.log", O_RDONLY);
  const int reason = errno;
  QCOMPARE(missing, -1);
  QCOMPARE(reason, ENOENT);

  // QTemporaryDir cannot remove what lies beyond the path limit; rm walks down by folder.
  QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir.path()}), 0);
}

// Where the name is UTF-8, the program's folder is the one Qt gives.
void TestFileNames::programFolderOfAnOrdinaryName() {
  QCOMPARE(filenames::programFolder(), QCoreApplication::applicationDirPath());
}

BRELLIN_TEST_MAIN(TestFileNames)
#include "tst_filenames.moc"
