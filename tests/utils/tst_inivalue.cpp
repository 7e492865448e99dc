#include "errors.h"
#include "filenames.h"
#include "kvdtools.h"
#include "settingsfileio.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray bom("\xEF\xBB\xBF");

// What a save writes: the mark, then every line followed by CR LF.
QByteArray savedForm(const QStringList &lines) {
  QByteArray bytes = bom;
  for (const QString &line : lines)
    bytes += line.toUtf8() + "\r\n";
  return bytes;
}

// Sets the file's modification time far back, so that a save shows as a newer time even
// when it writes the same bytes.
const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
void markOld(const QString &path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
}
bool wasSaved(const QString &path) { return QFileInfo(path).lastModified() != longAgo; }

template <typename Error> QString failureOf(const std::function<void()> &call) {
  try {
    call();
  } catch (const Error &error) {
    return error.message();
  }
  return QStringLiteral("<no failure>");
}

const QStringList sample{QStringLiteral("top=1"), QStringLiteral("[Other]"),
                         QStringLiteral("a=9"),   QStringLiteral("[GENERAL] old"),
                         QStringLiteral("A=5"),   QStringLiteral("[General]"),
                         QStringLiteral("c=7")};

QStringList inserted(QStringList lines, qsizetype index, const QString &line) {
  lines.insert(index, line);
  return lines;
}

struct stat statusOf(const QString &path) {
  struct stat status {};
  ::stat(QFile::encodeName(path).constData(), &status);
  return status;
}
ino_t inodeOf(const QString &path) { return statusOf(path).st_ino; }

// Runs `work` as a user without the administrator's rights over files: as it is when the
// test runs as an ordinary user, in a child process that gives those rights up otherwise.
bool runUnprivileged(const std::function<bool()> &work) {
  if (geteuid() != 0)
    return work();
  const pid_t child = fork();
  if (child == 0) {
    const gid_t nobody = 65534;
    const bool ok = setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
    _exit(ok && work() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

} // namespace

class TestIniValue : public QObject {
  Q_OBJECT
private slots:
  void init();
  void sequenceFromNoFile();
  void calls_data();
  void calls();
  void loadsEveryLineEnd_data();
  void loadsEveryLineEnd();
  void valuesKeepTheirLineBreaks();
  void invalidUtf8LeavesTheFileUnchanged_data();
  void invalidUtf8LeavesTheFileUnchanged();
  void fileThatCannotBeCreated();
  void failedSaveKeepsTheOldFile();
  void otherKindsOfFileAreRefused_data();
  void otherKindsOfFileAreRefused();
  void fileSizeLimitFailsTheCall();
  void fileAtTheLargestReadStaysReadable_data();
  void fileAtTheLargestReadStaysReadable();
  void readOnlyFileIsLeftAlone();
  void unwritableFolderIsWrittenInPlace();
  void linesThatCannotBeStoredAreRefused_data();
  void linesThatCannotBeStoredAreRefused();
  void folderWhoseNameIsNotUtf8();
  void linkToTheFileStaysALink();

private:
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_file;
};

void TestIniValue::init() {
  m_dir = std::make_unique<QTemporaryDir>();
  QVERIFY(m_dir->isValid());
  m_file = m_dir->filePath(QStringLiteral("settings.ini"));
}

void TestIniValue::sequenceFromNoFile() {
  const QString general = QStringLiteral("General");
  QCOMPARE(iniValue(m_file, general, "a", "1", 1), QStringLiteral("1"));
  QCOMPARE(readFile(m_file), QByteArray("\xEF\xBB\xBF[General]\r\na=1\r\n"));

  QCOMPARE(iniValue(m_file, general, "b", "x", 1), QStringLiteral("x"));
  QCOMPARE(readFile(m_file), savedForm({"[General]", "b=x", "a=1"}));

  iniValue(m_file, general, "a", "2", 0);
  QCOMPARE(readFile(m_file), savedForm({"[General]", "b=x", "a=2"}));

  markOld(m_file);
  QCOMPARE(iniValue(m_file, general, "b", "y", 1), QStringLiteral("x"));
  QCOMPARE(readFile(m_file), savedForm({"[General]", "b=x", "a=2"}));
  QVERIFY(!wasSaved(m_file));
}

// Each row starts from a file of `before`, written with LF line ends and no mark, so a file
// that is not saved keeps exactly those bytes.
void TestIniValue::calls_data() {
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("result");
  QTest::addColumn<bool>("saved");
  QTest::addColumn<QStringList>("after");

  const QString general = QStringLiteral("General");
  QTest::newRow("sample: section and key folded") << sample << general << "a"
                                                  << "0" << 1 << "5" << false << sample;
  QTest::newRow("sample: next [ ends the section")
      << sample << general << "c"
      << "3" << 1 << "3" << true << inserted(sample, 4, "c=3");
  QTest::newRow("sample: line before any section")
      << sample << general << "top"
      << "0" << 1 << "0" << true << inserted(sample, 4, "top=0");
  QStringList rewritten = sample;
  rewritten[4] = QStringLiteral("a=6");
  QTest::newRow("sample: write keeps the place, caller's case")
      << sample << general << "a"
      << "6" << 0 << "" << true << rewritten;
  QTest::newRow("sample: other section") << sample << "Other"
                                         << "a"
                                         << "0" << 1 << "9" << false << sample;
  QTest::newRow("sample: new section")
      << sample << "Nope"
      << "x"
      << "q" << 1 << "q" << true << sample + QStringList{"[Nope]", "x=q"};

  const QStringList entry{"[General]"};
  QTest::newRow("k=v") << entry + QStringList{"k=v"} << general << "k"
                       << "d" << 1 << "v" << false << entry + QStringList{"k=v"};
  QTest::newRow("K=v") << entry + QStringList{"K=v"} << general << "k"
                       << "d" << 1 << "v" << false << entry + QStringList{"K=v"};
  QTest::newRow("k=a=b") << entry + QStringList{"k=a=b"} << general << "k"
                         << "d" << 1 << "a=b" << false << entry + QStringList{"k=a=b"};
  QTest::newRow("k= is empty, not the default")
      << entry + QStringList{"k="} << general << "k"
      << "d" << 1 << "" << false << entry + QStringList{"k="};
  QTest::newRow("k = v is no entry")
      << entry + QStringList{"k = v"} << general << "k"
      << "d" << 1 << "d" << true << QStringList{"[General]", "k=d", "k = v"};
  QTest::newRow("ka=v is another key")
      << entry + QStringList{"ka=v"} << general << "k"
      << "d" << 1 << "d" << true << QStringList{"[General]", "k=d", "ka=v"};
  QTest::newRow("blanks in the value stay")
      << entry + QStringList{"k= v "} << general << "k"
      << "d" << 1 << " v " << false << entry + QStringList{"k= v "};
  QTest::newRow("entry led by a blank")
      << entry + QStringList{" k=v"} << general << "k"
      << "d" << 1 << "d" << true << QStringList{"[General]", "k=d", " k=v"};
  QTest::newRow("section line led by a blank ends nothing")
      << QStringList{"[General]", " [Other]", "k=v"} << general << "k"
      << "d" << 1 << "v" << false << QStringList{"[General]", " [Other]", "k=v"};
  QTest::newRow("section line led by a blank starts nothing")
      << QStringList{" [General]", "k=v"} << general << "k"
      << "d" << 1 << "d" << true << QStringList{" [General]", "k=v", "[General]", "k=d"};
  QTest::newRow("[ alone ends the section")
      << QStringList{"[General]", "[", "k=v"} << general << "k"
      << "d" << 1 << "d" << true << QStringList{"[General]", "k=d", "[", "k=v"};
  QTest::newRow("first of two entries is read")
      << entry + QStringList{"k=1", "k=2"} << general << "k"
      << "d" << 1 << "1" << false << entry + QStringList{"k=1", "k=2"};
  QTest::newRow("first of two entries is replaced")
      << entry + QStringList{"k=1", "k=2"} << general << "k"
      << "3" << 0 << "" << true << entry + QStringList{"k=3", "k=2"};
  QTest::newRow("second section of the same name is never reached")
      << QStringList{"[General]", "a=1", "[general]", "k=v"} << general << "k"
      << "d" << 1 << "d" << true << QStringList{"[General]", "k=d", "a=1", "[general]", "k=v"};
  QTest::newRow("only A to Z fold: [é] is not É")
      << QStringList{"[é]", "k=v"} << QStringLiteral("É") << "k"
      << "d" << 1 << "d" << true << QStringList{"[é]", "k=v", "[É]", "k=d"};
  QTest::newRow("key folds A to Z only")
      << entry + QStringList{"ÄB=v"} << general << "äb"
      << "d" << 1 << "d" << true << QStringList{"[General]", "äb=d", "ÄB=v"};
  QTest::newRow("new keys go directly under the section")
      << QStringList{"x=0", "[General]", "a=1", "[Other]"} << general << "b"
      << "2" << 0 << "" << true << QStringList{"x=0", "[General]", "b=2", "a=1", "[Other]"};
  QTest::newRow("mode 2 writes") << entry + QStringList{"k=v"} << general << "k"
                                 << "w" << 2 << "" << true << entry + QStringList{"k=w"};
  QTest::newRow("write of a new section")
      << QStringList{} << general << "Key"
      << "v" << 0 << "" << true << QStringList{"[General]", "Key=v"};
  QTest::newRow("empty file, read") << QStringList{} << general << "k"
                                    << "d" << 1 << "d" << true << QStringList{"[General]", "k=d"};
  QTest::newRow("default is stored encoded, returned as passed")
      << QStringList{} << general << "k"
      << "a\r\nb" << 1 << "a\r\nb" << true << QStringList{"[General]", "k=a\\+b"};
}

void TestIniValue::calls() {
  QFETCH(QStringList, before);
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(int, mode);
  QFETCH(QString, result);
  QFETCH(bool, saved);
  QFETCH(QStringList, after);

  QByteArray original;
  for (const QString &line : before)
    original += line.toUtf8() + '\n';
  writeFile(m_file, original);
  markOld(m_file);

  const QString returned = iniValue(m_file, section, key, value, quint8(mode));
  if (mode == 1)
    QCOMPARE(returned, result);
  QCOMPARE(wasSaved(m_file), saved);
  QCOMPARE(readFile(m_file), saved ? savedForm(after) : original);
}

void TestIniValue::loadsEveryLineEnd_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QString>("k"); // what a read of General/K gives afterwards
  const QStringList entry{"[General]", "k=v"};
  QTest::newRow("zero bytes") << QByteArray() << QStringList{} << "d";
  QTest::newRow("mark alone") << bom << QStringList{} << "d";
  QTest::newRow("LF, no mark") << QByteArray("[General]\nk=v\n") << entry << "v";
  QTest::newRow("lone CR") << QByteArray("[General]\rk=v\r") << entry << "v";
  QTest::newRow("CR LF with mark") << bom + "[General]\r\nk=v\r\n" << entry << "v";
  QTest::newRow("no final line end") << QByteArray("[General]\r\nk=v") << entry << "v";
  QTest::newRow("mixed, LF CR is two ends")
      << QByteArray("[General]\n\rk=v\r\r\nx=1\n\n")
      << QStringList{"[General]", "", "k=v", "", "x=1", ""} << "v";
  // Only the first mark is skipped; any other is a character of its line.
  QTest::newRow("mark inside the file")
      << bom + "[General]\n" + bom + "k=v\n"
      << QStringList{"[General]", QChar(0xFEFF) + QString("k=v")} << "d";
  QTest::newRow("two marks at the start")
      << bom + bom + "[General]\nk=v\n"
      << QStringList{QChar(0xFEFF) + QString("[General]"), "k=v"} << "d";
}

// A write to a new section shows how the file was split into lines: they come back in
// order, each ended by CR LF, with the new section after them.
void TestIniValue::loadsEveryLineEnd() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, lines);
  QFETCH(QString, k);
  writeFile(m_file, bytes);
  iniValue(m_file, "New", "z", "1", 0);
  QCOMPARE(readFile(m_file), savedForm(lines + QStringList{"[New]", "z=1"}));
  QCOMPARE(iniValue(m_file, "GENERAL", "K", "d", 1), k);
}

void TestIniValue::valuesKeepTheirLineBreaks() {
  iniValue(m_file, "General", "k", "a\r\nb\rc", 0);
  QCOMPARE(readFile(m_file), savedForm({"[General]", "k=a\\+b\\^c"}));
  QCOMPARE(iniValue(m_file, "General", "k", "d", 1), QStringLiteral("a\r\nb\rc"));

  // Text that already reads as an escape comes back as a line break.
  iniValue(m_file, "General", "k", "C:\\+x\\^", 0);
  QCOMPARE(readFile(m_file), savedForm({"[General]", "k=C:\\+x\\^"}));
  QCOMPARE(iniValue(m_file, "General", "k", "d", 1), QStringLiteral("C:\r\nx\r"));
}

void TestIniValue::invalidUtf8LeavesTheFileUnchanged_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("mode");
  QTest::newRow("stray byte, read") << QByteArray("[General]\nk=\xFF\n") << 1;
  QTest::newRow("stray byte, write") << QByteArray("[General]\nk=\xFF\n") << 0;
  QTest::newRow("UTF-16 file") << QByteArray("\xFF\xFE[\0G\0]\0", 8) << 0;
  QTest::newRow("sequence cut at the end") << bom + "[General]\nk=\xC3" << 1;
  QTest::newRow("overlong form") << QByteArray("[General]\nk=\xC0\xAF\n") << 0;
  QTest::newRow("encoded surrogate") << QByteArray("[General]\nk=\xED\xA0\x80\n") << 0;
}

void TestIniValue::invalidUtf8LeavesTheFileUnchanged() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, mode);
  writeFile(m_file, bytes);
  markOld(m_file);
  const QString message =
      failureOf<EncodingError>([&] { iniValue(m_file, "General", "k", "d", quint8(mode)); });
  QCOMPARE(message, QStringLiteral("No mapping for the Unicode character exists in the target "
                                   "multi-byte code page"));
  QCOMPARE(readFile(m_file), bytes);
  QVERIFY(!wasSaved(m_file));
}

void TestIniValue::fileThatCannotBeCreated() {
  const QString inMissingFolder = m_dir->filePath("missing/settings.ini");
  QCOMPARE(
      failureOf<FileOpenError>([&] { iniValue(inMissingFolder, "General", "k", "d", 1); }),
      QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(inMissingFolder));

  // A folder of the file's name is no settings file, and stays a folder.
  QVERIFY(QDir(m_dir->path()).mkdir("settings.ini"));
  const QString message =
      failureOf<FileOpenError>([&] { iniValue(m_file, "General", "k", "v", 0); });
  QVERIFY2(message.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(m_file)),
           qPrintable(message));
  QVERIFY(QFileInfo(m_file).isDir());
}

// A save that fails part-way (here: the process may not write files beyond a few bytes)
// must leave the previous settings whole, not a cut-off file.
void TestIniValue::failedSaveKeepsTheOldFile() {
  const QByteArray original = savedForm({"[General]", "k=v"});
  writeFile(m_file, original);

  rlimit previous{};
  QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = original.size() + 4;
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
  const QString message =
      failureOf<FileOpenError>([&] { iniValue(m_file, "General", "k", QString(100, 'x'), 0); });
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  QVERIFY2(message.startsWith(QStringLiteral("Cannot write file \"%1\". ").arg(m_file)),
           qPrintable(message));
  QCOMPARE(readFile(m_file), original);
  QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"settings.ini"});
}

// Only a regular file is a settings file: a FIFO (whose opening would wait for a writer) or
// a device in its place fails the call at once, and stays what it was.
void TestIniValue::otherKindsOfFileAreRefused_data() {
  QTest::addColumn<bool>("fifo");
  QTest::addColumn<int>("mode");
  QTest::newRow("FIFO, read") << true << 1;
  QTest::newRow("FIFO, write") << true << 0;
  QTest::newRow("link to a device, write") << false << 0;
}

void TestIniValue::otherKindsOfFileAreRefused() {
  QFETCH(bool, fifo);
  QFETCH(int, mode);
  const QByteArray path = QFile::encodeName(m_file);
  if (fifo)
    QCOMPARE(mkfifo(path.constData(), 0644), 0);
  else
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_file));

  const AlarmWatchdog watchdog(60);
  QCOMPARE(failureOf<FileOpenError>([&] { iniValue(m_file, "General", "k", "d", quint8(mode)); }),
           QStringLiteral("Cannot create file \"%1\". Not a regular file").arg(m_file));
  struct stat status {};
  QCOMPARE(lstat(path.constData(), &status), 0);
  QVERIFY(fifo ? S_ISFIFO(status.st_mode) : S_ISLNK(status.st_mode));
}

// Beyond the file-size limit a write fails and is reported; the process is not ended by
// SIGXFSZ, and the file the call made is not left behind empty.
void TestIniValue::fileSizeLimitFailsTheCall() {
  rlimit previous{};
  QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit none = previous;
  none.rlim_cur = 0;
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);
  const QString message =
      failureOf<FileOpenError>([&] { iniValue(m_file, "General", "k", "d", 1); });
  setrlimit(RLIMIT_FSIZE, &previous);

  QCOMPARE(message, QStringLiteral("Cannot write file \"%1\". File too large").arg(m_file));
  QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

// A file of exactly the largest size that is read (64 MiB) is read, and no save makes it
// larger: such a save is refused and the file stays as it was, readable at the next start.
// A save that keeps it within the size goes through.
void TestIniValue::fileAtTheLargestReadStaysReadable_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("result"); // what the call returns, or its failure
  const QString refused = QStringLiteral("Cannot write file \"<file>\". The settings would make "
                                         "it larger than 64 MiB, more than is read back, so "
                                         "it is left as it was");
  QTest::newRow("a missing key read") << "pos"
                                      << "" << 1 << refused;
  QTest::newRow("a longer value") << "Directory"
                                  << "/logs/a" << 0 << refused;
  QTest::newRow("a value as long") << "Directory"
                                   << "/LOGS" << 0 << "";
  QTest::newRow("a shorter value") << "Directory"
                                   << "/l" << 0 << "";
  QTest::newRow("a key found") << "Directory"
                               << "" << 1 << "/logs";
}

void TestIniValue::fileAtTheLargestReadStaysReadable() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(int, mode);
  QFETCH(QString, result);
  result.replace(QStringLiteral("<file>"), m_file);
  const auto settingsWith = [](const QString &folder) {
    const QByteArray head = savedForm({"[General]", "Directory=" + folder, "pad="});
    return head.chopped(2) + QByteArray(settingsfile::largestFile - head.size(), 'x') + "\r\n";
  };
  const QByteArray original = settingsWith("/logs");
  QCOMPARE(original.size(), settingsfile::largestFile);
  writeFile(m_file, original);

  QString answer;
  try {
    answer = iniValue(m_file, "General", key, value, quint8(mode));
  } catch (const UnstorableSettingError &e) {
    answer = e.message();
  }
  QCOMPARE(answer, result);
  const bool saved = mode == 0 && result.isEmpty();
  const QByteArray expected =
      saved ? settingsWith("/logs").replace("=/logs", "=" + value.toUtf8()) : original;
  QVERIFY(readFile(m_file) == expected);
  QCOMPARE(iniValue(m_file, "General", "Directory", "", 1), saved ? value : "/logs");
}

// A file that may not be written is not replaced by a writable one: the save fails and the
// file keeps its bytes, its permissions and its identity. Reads still work.
void TestIniValue::readOnlyFileIsLeftAlone() {
  const QByteArray original = savedForm({"[General]", "k=v"});
  writeFile(m_file, original);
  const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
  QVERIFY(QFile::setPermissions(m_file, readOnly));
  const ino_t inode = inodeOf(m_file);

  QCOMPARE(iniValue(m_file, "General", "k", "d", 1), QStringLiteral("v"));
  QCOMPARE(failureOf<FileOpenError>([&] { iniValue(m_file, "General", "k", "w", 0); }),
           QStringLiteral("Cannot write file \"%1\". Permission denied").arg(m_file));
  QCOMPARE(readFile(m_file), original);
  QCOMPARE(statusOf(m_file).st_mode & 07777, mode_t(0444));
  QCOMPARE(inodeOf(m_file), inode);
}

// In a folder where no new file can be made, a writable file is rewritten in place, cut to
// its new length. When the new content does not fit (here: the file-size limit), the save
// fails before the file is touched.
void TestIniValue::unwritableFolderIsWrittenInPlace() {
  const QString folder = m_dir->filePath("locked");
  const QString file = folder + QStringLiteral("/settings.ini");
  const QByteArray original = savedForm({"[General]", "k=a long value", "other=1"});
  writeFile(file, original);
  const ino_t inode = inodeOf(file);
  const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner |
                   QFile::ExeGroup | QFile::ExeOther;
  QVERIFY(QFile::setPermissions(m_dir->path(), all | QFile::WriteOwner));
  QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                          QFile::WriteOwner | QFile::WriteGroup |
                                          QFile::WriteOther));
  QVERIFY(QFile::setPermissions(folder, all));

  const bool shorter = runUnprivileged([&] {
    try {
      iniValue(file, "General", "k", "short", 0);
      return true;
    } catch (const PlatformError &e) {
      qWarning("%s", e.what());
      return false;
    }
  });
  const QByteArray afterShorter = readFile(file);
  const bool refused = runUnprivileged([&] {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = afterShorter.size() + 2;
    setrlimit(RLIMIT_FSIZE, &limit);
    return failureOf<FileOpenError>([&] { iniValue(file, "General", "k", "much longer", 0); }) ==
           QStringLiteral("Cannot write file \"%1\". File too large").arg(file);
  });
  QVERIFY(QFile::setPermissions(folder, all | QFile::WriteOwner));

  QVERIFY(shorter);
  QCOMPARE(afterShorter, savedForm({"[General]", "k=short", "other=1"}));
  QVERIFY(refused);
  QCOMPARE(readFile(file), afterShorter);
  QCOMPARE(inodeOf(file), inode);
  QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"settings.ini"});
}

// A line feed that follows no carriage return has no escape, and a name with a line break
// cannot stand on its line: either would leave a stray line, so the call is refused and the
// file stays as it was.
void TestIniValue::linesThatCannotBeStoredAreRefused_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("reason");
  const QString lineFeed = QStringLiteral("The value of \"%1\" holds a line feed, which the file "
                                          "cannot keep");
  QTest::newRow("folder name with a line feed") << 0 << "Directory"
                                                << "/home/a\nb" << lineFeed.arg("Directory");
  QTest::newRow("default of a missing key") << 1 << "x"
                                            << "a\nb" << lineFeed.arg("x");
  QTest::newRow("LF then CR") << 0 << "k"
                              << "a\n\rb" << lineFeed.arg("k");
  QTest::newRow("folder name that is not UTF-8")
      << 0 << "Directory" << filenames::decode("/home/caf\xE9")
      << "The value of \"Directory\" holds bytes that are not UTF-8, which the file cannot keep";
  QTest::newRow("key with a line break") << 0 << "k\r\nx"
                                         << "v"
                                         << "A section or key name holds a line break";
}

void TestIniValue::linesThatCannotBeStoredAreRefused() {
  QFETCH(int, mode);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QString, reason);
  const QByteArray original = savedForm({"[General]", "k=v"});
  writeFile(m_file, original);
  markOld(m_file);
  QCOMPARE(failureOf<UnstorableSettingError>(
               [&] { iniValue(m_file, "General", key, value, quint8(mode)); }),
           QStringLiteral("Cannot write file \"%1\". %2").arg(m_file, reason));
  QCOMPARE(readFile(m_file), original);
  QVERIFY(!wasSaved(m_file));
}

// The settings file of a program whose folder's name is not UTF-8 is made, replaced and
// read under the folder's own bytes, and nothing else is left in the folder.
void TestIniValue::folderWhoseNameIsNotUtf8() {
  const QByteArray folder = QFile::encodeName(m_dir->path()) + "/caf\xE9";
  QCOMPARE(mkdir(folder.constData(), 0700), 0);
  const QString file = filenames::decode(folder + "/settings.ini");
  QCOMPARE(iniValue(file, "General", "k", "d", 1), QStringLiteral("d"));
  iniValue(file, "General", "k", "v", 0);
  QCOMPARE(iniValue(file, "General", "k", "d", 1), QStringLiteral("v"));

  const int fd = open(folder + "/settings.ini", O_RDONLY | O_CLOEXEC);
  QVERIFY(fd >= 0);
  QByteArray bytes(4096, '\0');
  bytes.truncate(read(fd, bytes.data(), size_t(bytes.size())));
  close(fd);
  QCOMPARE(bytes, savedForm({"[General]", "k=v"}));
  DIR *entries = opendir(folder.constData());
  QStringList names;
  while (const dirent *entry = readdir(entries))
    names << QString::fromUtf8(entry->d_name);
  closedir(entries);
  names.sort();
  QCOMPARE(names, (QStringList{".", "..", "settings.ini"}));
}

// A settings file that is a link to a file elsewhere stays a link: the file it leads to
// takes the new content, with its permissions.
void TestIniValue::linkToTheFileStaysALink() {
  const QString target = m_dir->filePath("elsewhere.ini");
  writeFile(target, savedForm({"[General]", "k=v"}));
  QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  QVERIFY(QFile::link(target, m_file));
  iniValue(m_file, "General", "k", "w", 0);
  QCOMPARE(QFileInfo(m_file).symLinkTarget(), target);
  QCOMPARE(readFile(target), savedForm({"[General]", "k=w"}));
  QCOMPARE(statusOf(target).st_mode & 07777, mode_t(0640));
  QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::System),
           (QStringList{"elsewhere.ini", "settings.ini"}));
}

BRELLIN_TEST_MAIN(TestIniValue)
#include "tst_inivalue.moc"
