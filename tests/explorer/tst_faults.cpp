// Faults of real files met by the real window: files it may not read, folders that vanish or
// loop, bytes that are no text, a settings file that is damaged or cannot be written. Each
// must end in a clear message or a sound load, never in a crash, lost rows or a changed
// log file.
#include "windowfixture.h"

#include "brellinview.h"
#include "errors.h"
#include "kvdtools.h"
#include "loggridview.h"
#include "virtualtable.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

// While set, an allocation through operator new of a size for which it returns true fails:
// the tests' stand-in for a memory that runs out.
std::atomic<bool (*)(size_t)> failAllocation{nullptr};

// Where memory runs out in a refresh.
enum RunsOut { OnWorker, OnWindowFirst, OnWindowAfterRows, OnWindowOrdering };

} // namespace

// Every form of single-object new and delete is replaced, so that each allocation is freed
// by its own kind (the array forms stay as they are, in pairs of their own).
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  if (const auto fail = failAllocation.load(); fail && fail(size))
    return nullptr;
  return std::malloc(size ? size : 1);
}
void *operator new(size_t size) {
  if (void *p = operator new(size, std::nothrow))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

struct FileState {
  QByteArray bytes;
  QDateTime modified;
  bool operator==(const FileState &) const = default;
};
using FolderState = QMap<QString, FileState>;

// Every file below `root` with its bytes and modification time; links are not followed.
FolderState stateOf(const QString &root) {
  FolderState state;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    // An unreadable file is compared by its time alone.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    state.insert(path, {bytes, QFileInfo(path).lastModified()});
  }
  return state;
}

// Whether permissions stop this process at all: they do not stop the superuser.
bool permissionsApply(const QString &scratchFolder) {
  const QString probe = scratchFolder + QStringLiteral("/permission-probe");
  writeFile(probe, "x");
  QFile::setPermissions(probe, QFileDevice::WriteOwner);
  QFile file(probe);
  const bool readable = file.open(QIODevice::ReadOnly);
  file.close();
  QFile::remove(probe);
  return !readable;
}

constexpr auto readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
constexpr auto writableFolder = readOnlyFolder | QFileDevice::WriteOwner;

} // namespace

class TestFaults : public WindowFixture {
  Q_OBJECT

private:
  FolderState m_logsBefore;

  QString log(const QString &relative) const { return logs() + u'/' + relative; }

  // The window on `folder` for 14 November 2022; the log files' state is taken here.
  void pointAt(const QString &folder) {
    WindowFixture::pointAt(folder);
    m_logsBefore = stateOf(logs());
  }

  // The files' paths below the log folder.
  QStringList shownFiles() const {
    QStringList files;
    for (const QString &path : shown(FieldId::filename))
      files << path.mid(logs().size() + 1);
    return files;
  }

  // Restores permissions so that the folders can be removed.
  void makeWritable(const QString &root) {
    QFile::setPermissions(root, writableFolder);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo entry(it.next());
      if (!entry.isSymLink())
        QFile::setPermissions(entry.filePath(),
                              entry.isDir() ? writableFolder
                                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
  }

private slots:
  void initTestCase() { setUpProgram(); }

  void init() {
    m_logsBefore.clear();
    startOnNewLogs();
  }

  // No refresh may write to a log file: bytes and times are as the test left them.
  void cleanup() {
    m_window.reset();
    const FolderState after = stateOf(logs());
    makeWritable(logs());
    if (!m_logsBefore.isEmpty()) {
      for (auto it = m_logsBefore.cbegin(); it != m_logsBefore.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }
    m_logs.reset();
  }

  // A file the refresh cannot open: one without read permission, or a link to nothing
  // (which stops the superuser too).
  void unopenableFileStopsTheRefresh_data() {
    QTest::addColumn<bool>("danglingLink");
    QTest::newRow("no read permission") << false;
    QTest::newRow("a link to nothing") << true;
  }

  void unopenableFileStopsTheRefresh() {
    QFETCH(bool, danglingLink);
    writeFile(log("2022_11_14.log"), "10:00|a\r\n11:00|b");
    writeFile(log("x/y/2022_11_14.log"), "13:00|d");
    if (danglingLink) {
      QVERIFY(QFile::link(log("x/gone.log"), log("x/2022_11_14.log")));
    } else {
      writeFile(log("x/2022_11_14.log"), "12:00|c");
      if (!permissionsApply(logs()))
        QSKIP("Running as the superuser: permissions do not stop it reading the file");
      QVERIFY(QFile::setPermissions(log("x/2022_11_14.log"), QFileDevice::WriteOwner));
    }
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();

    QCOMPARE(reports.messages.size(), 1);
    const QString expected = "Cannot open file \"" + log("x/2022_11_14.log") + u'"';
    QVERIFY2(reports.messages[0].startsWith(expected), qPrintable(reports.messages[0]));
    QCOMPARE(shownFiles(), QStringList(2, QStringLiteral("2022_11_14.log")));
    verifyRefreshEnded();
  }

  void removedFolderIsNamedAndNothingElseLoads() {
    writeFile(log("a/2022_11_14.log"), "10:00|a");
    writeFile(log("b/2022_11_14.log"), "10:00|b\r\n11:00|b");
    pointAt(log("b"));
    m_window->go_search->click();
    QCOMPARE(m_window->transaction->RecordCount(), 2);

    QVERIFY(QDir(log("b")).removeRecursively());
    m_logsBefore = stateOf(logs());
    ReportRecorder reports;
    m_window->go_search->click();

    QCOMPARE(reports.messages.size(), 1);
    QVERIFY2(reports.messages[0].contains(log("b")), qPrintable(reports.messages[0]));
    for (const QString &file : shownFiles())
      QVERIFY2(file.startsWith(QLatin1String("b/")), qPrintable(file));
    verifyRefreshEnded();
  }

  void linkCycleLoadsEachFileOnce() {
    writeFile(log("2022_11_14.log"), "10:00|a");
    writeFile(log("x/2022_11_14.log"), "11:00|b");
    QVERIFY(QFile::link(logs(), log("x/up")));
    QVERIFY(QFile::link(log("x"), log("x/self")));
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();

    QCOMPARE(reports.messages, QStringList());
    QStringList files = shownFiles();
    files.sort();
    QCOMPARE(files, (QStringList{"2022_11_14.log", "x/2022_11_14.log"}));
    verifyRefreshEnded();
  }

  void binaryFileNamedLikeALog() {
    QByteArray bytes;
    for (int round = 0; round < 64; ++round)
      for (int b = 0; b < 256; ++b)
        bytes += char((b * 167 + round * 13) & 0xFF);
    writeFile(log("2022_11_14.log"), bytes);
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();

    // Its first field reads as no time or as a wrong one: the rows so far, or one message.
    QVERIFY(reports.messages.size() <= 1);
    if (!reports.messages.isEmpty())
      QVERIFY2(reports.messages[0].endsWith(QLatin1String("is not a valid date and time")),
               qPrintable(reports.messages[0]));
    else
      QVERIFY(m_window->transaction->RecordCount() > 0);
    verifyRefreshEnded();
  }

  void lineOf50MB() {
    QByteArray bytes = "10:00|user|key|";
    bytes += QByteArray(50 * 1024 * 1024, 'v');
    writeFile(log("2022_11_14.log"), bytes);
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();

    QCOMPARE(reports.messages, QStringList());
    QCOMPARE(m_window->transaction->RecordCount(), 1);
    const QString value = m_window->transaction->visibleText(0, FieldId::value);
    QCOMPARE(value.size(), 50 * 1024 * 1024);
    QCOMPARE(m_window->transaction->visibleText(0, FieldId::key), QStringLiteral("key"));
    verifyRefreshEnded();
  }

  // Memory that runs out midway ends the refresh like any failure: a message a person reads,
  // the rows added before shown, the panel gone and the cursor back. The second file's
  // million lines take tens of megabytes of rows, which its reader (a worker) or the window,
  // as it adds them, cannot get.
  void memoryRunsOutWhileLoading_data() {
    QTest::addColumn<int>("where");
    QTest::addColumn<QString>("message");
    const QString after = QStringLiteral("Not enough memory to load the logs in range: loading "
                                         "stopped after 2 rows, which are shown.");
    QTest::newRow("on a worker") << int(OnWorker) << after;
    QTest::newRow("on the window's thread, rows added") << int(OnWindowAfterRows) << after;
    QTest::newRow("on the window's thread, from the start")
        << int(OnWindowFirst)
        << QStringLiteral("Not enough memory to load the logs in range: no row could be loaded.");
    // All rows added, but not even their date order fits as the grid takes the rows back.
    QTest::newRow("ordering the rows to show them")
        << int(OnWindowOrdering)
        << QStringLiteral("Not enough memory to load the logs in range, nor to show the rows "
                          "loaded before.");
  }

  void memoryRunsOutWhileLoading() {
    QFETCH(int, where);
    QFETCH(QString, message);
    writeFile(log("2022_11_14.log"), "10:00|a\r\n11:00|b");
    QByteArray many;
    for (int i = 0; i < 1'000'000; ++i)
      many += "12:00|c\n";
    writeFile(log("x/2022_11_14.log"), many);
    pointAt(logs());
    const QString counter = m_window->count_files->text();

    static std::thread::id windowThread;
    static const VirtualTable *table;
    windowThread = std::this_thread::get_id();
    table = m_window->transaction;
    constexpr size_t big = 16'000'000;
    ReportRecorder reports;
    if (where == OnWorker)
      failAllocation = [](size_t size) {
        return size >= big && std::this_thread::get_id() != windowThread;
      };
    else if (where == OnWindowFirst)
      failAllocation = [](size_t size) {
        return size >= big && std::this_thread::get_id() == windowThread;
      };
    else if (where == OnWindowAfterRows)
      failAllocation = [](size_t size) {
        return size >= big && std::this_thread::get_id() == windowThread &&
               table->RecordCount() > 0;
      };
    else
      failAllocation = [](size_t size) {
        return size >= 1'000'000 && std::this_thread::get_id() == windowThread &&
               table->RecordCount() > 0 && !table->ControlsDisabled();
      };
    m_window->go_search->click();
    failAllocation = nullptr;

    QCOMPARE(reports.messages, QStringList(message));
    const int rows = where == OnWindowFirst || where == OnWindowOrdering ? 0 : 2;
    QCOMPARE(shownFiles(), QStringList(rows, QStringLiteral("2022_11_14.log")));
    QCOMPARE(m_window->tlist->model()->rowCount(), rows);
    QCOMPARE(m_window->count_files->text(), counter);
    verifyRefreshEnded();
  }

  // The message quotes the start of a huge first field, not 20 MB of it.
  void timeThatDoesNotReadInA20MBField() {
    writeFile(log("2022_11_14.log"), "10:00|a\r\n25" + QByteArray(20 * 1024 * 1024, 'x'));
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();

    const QString quoted = QStringLiteral("14/11/2022 25") + QString(quotedValueMax - 13, u'x');
    QCOMPARE(reports.messages,
             QStringList(QStringLiteral("'%1…' is not a valid date and time").arg(quoted)));
    QCOMPARE(m_window->transaction->RecordCount(), 1);
    verifyRefreshEnded();
  }

  void utf16WithAnOddByte() {
    QByteArray bytes("\xFF\xFE", 2);
    for (const char c : QByteArray("10:00|ab\r\n11:00|c"))
      bytes.append(c).append('\0');
    bytes += 'Z'; // half a code unit
    writeFile(log("2022_11_14.log"), bytes);
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();

    QCOMPARE(reports.messages, QStringList());
    QCOMPARE(m_window->transaction->RecordCount(), 2);
    QCOMPARE(m_window->transaction->visibleText(0, FieldId::user), QStringLiteral("ab"));
    QCOMPARE(m_window->transaction->visibleText(1, FieldId::user), QStringLiteral("c"));
    verifyRefreshEnded();
  }

  void readOnlyFolderOfLogsLoads() {
    writeFile(log("2022_11_14.log"), "10:00|a\r\n11:00|b");
    writeFile(log("x/2022_11_14.log"), "\xEF\xBB\xBF"
                                       "12:00|c");
    for (const QString &file : {log("2022_11_14.log"), log("x/2022_11_14.log")})
      QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
    QVERIFY(QFile::setPermissions(log("x"), readOnlyFolder));
    QVERIFY(QFile::setPermissions(logs(), readOnlyFolder));
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();
    m_window->go_search->click();

    QCOMPARE(reports.messages, QStringList());
    QCOMPARE(m_window->transaction->RecordCount(), 3);
    verifyRefreshEnded();
  }

  void settingsNotUtf8AreLeftUnchanged() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString ini = program.filePath(QStringLiteral("settings.ini"));
    const QByteArray bytes =
        "[General]\r\nAutoSearch=0\r\nDirectory=C:\\\xE1\xF1\xF7\xE5\xDF\xE1\r\n";
    writeFile(ini, bytes);
    Tacc_explorer_::setProgramFolder(program.path());

    ReportRecorder reports;
    openWindow();
    m_window->close();

    QCOMPARE(readFile(ini), bytes);
    QVERIFY(!reports.messages.isEmpty());
    for (const QString &message : reports.messages)
      QVERIFY2(message.contains(ini), qPrintable(message));
  }

  void settingsFolderWithoutWritePermission() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString ini = program.filePath(QStringLiteral("settings.ini"));
    iniValue(ini, QStringLiteral("General"), QStringLiteral("AutoSearch"), QStringLiteral("0"), 0);
    const QByteArray bytes = readFile(ini);
    if (!permissionsApply(program.path()))
      QSKIP("Running as the superuser: permissions do not stop it writing the folder");
    QVERIFY(QFile::setPermissions(program.path(), readOnlyFolder));
    Tacc_explorer_::setProgramFolder(program.path());

    ReportRecorder reports;
    openWindow();
    m_window->close();
    // The program goes on: a refresh still runs.
    writeFile(log("2022_11_14.log"), "10:00|a");
    pointAt(logs());
    m_window->go_search->click();
    QFile::setPermissions(program.path(), writableFolder);

    // One message in the program's life (creation stores the missing keys' defaults and
    // fails first), not one for each handler or key that uses the file.
    QCOMPARE(reports.messages.size(), 1);
    QVERIFY2(reports.messages[0].contains(ini), qPrintable(reports.messages[0]));
    QCOMPARE(readFile(ini), bytes);
    QCOMPARE(m_window->transaction->RecordCount(), 1);
  }
};

BRELLIN_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
