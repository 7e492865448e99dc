// Files a refresh meets that are no plain log files: pipes, devices and kernel files named
// like logs, names that are not UTF-8, trees deeper than a path may be long. Each is read
// or refused with a message naming it; none hangs the window or is skipped without a word.
#include "windowfixture.h"

#include "brellinview.h"
#include "codepage.h"
#include "directorylistbox.h"
#include "filenames.h"
#include "loggridview.h"
#include "logtext.h"
#include "virtualtable.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Fails the test when the refresh has not ended after a generous time, first opening the
// pipe at `fifo` (if any) for writing so that a reader stuck on it lets go.
class Watchdog {
public:
  explicit Watchdog(QByteArray fifo)
      : m_fifo(std::move(fifo)), m_thread([this] {
          std::unique_lock lock(m_mutex);
          if (!m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_stop; })) {
            m_fired = true;
            if (!m_fifo.isEmpty())
              releasePipeReader(m_fifo);
          }
        }) {}
  ~Watchdog() { stop(); }
  // Whether it had to step in.
  bool stop() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_done.notify_all();
    if (m_thread.joinable())
      m_thread.join();
    return m_fired;
  }

private:
  QByteArray m_fifo;
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_stop = false;
  std::atomic<bool> m_fired = false;
  std::thread m_thread;
};

} // namespace

class TestHostileFiles : public WindowFixture {
  Q_OBJECT

  QByteArray raw(const QByteArray &relative) const {
    return filenames::encode(logs()) + '/' + relative;
  }

  QStringList shownFiles() const { return shown(FieldId::filename); }

private slots:
  void initTestCase() { setUpProgram(); }
  void init() { startOnNewLogs(); }

  // QTemporaryDir removes neither names that are not UTF-8 nor paths beyond the limit.
  void cleanup() {
    m_window.reset();
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), logs()}), 0);
    m_logs.reset();
  }

  // Each stands in range between two readable logs; the refresh stops at it with a reason,
  // the rows read before it shown.
  void fileThatIsNoRegularFileStopsTheRefresh_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "fifo"
                                << "Is a named pipe, not a regular file";
    QTest::newRow("link to a device") << "device"
                                      << "Is a device, not a regular file";
    QTest::newRow("link to a kernel file")
        << "proc"
        << "Its size is not known in advance, so it cannot be read whole";
  }
  void fileThatIsNoRegularFileStopsTheRefresh() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    writeRawFile(raw("2022_11_14_a.log"), "10:00|a\n11:00|b");
    const QByteArray odd = raw("2022_11_14_b.log");
    writeRawFile(raw("2022_11_14_c.log"), "12:00|c");
    if (kind == "fifo")
      QCOMPARE(mkfifo(odd.constData(), 0600), 0);
    else
      QCOMPARE(symlink(kind == "device" ? "/dev/zero" : "/proc/self/status", odd.constData()), 0);
    pointAt(logs());

    ReportRecorder reports;
    Watchdog watchdog(odd);
    m_window->go_search->click();
    QVERIFY2(!watchdog.stop(), "the refresh waited on the file");

    QCOMPARE(reports.messages,
             QStringList("Cannot open file \"" + filenames::decode(odd) + "\". " + reason));
    QCOMPARE(shownFiles(), QStringList(2, logs() + "/2022_11_14_a.log"));
    verifyRefreshEnded();
  }

  // A file and a folder whose names are not UTF-8 are loaded like any other; the folder is
  // listed, shown with a replacement character, and can be chosen.
  void namesThatAreNotUtf8Load() {
    QCOMPARE(mkdir(raw("caf\xE9"), 0700), 0);
    writeRawFile(raw("caf\xE9/2022_11_14.log"), "10:00|a");
    writeRawFile(raw("2022_11_14_\xFF.log"), "11:00|b");
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();
    QCOMPARE(reports.messages, QStringList());
    QStringList files = shownFiles();
    files.sort();
    QCOMPARE(files, (QStringList{filenames::decode(raw("2022_11_14_\xFF.log")),
                                 filenames::decode(raw("caf\xE9/2022_11_14.log"))}));

    const QString folder = filenames::decode(raw("caf\xE9"));
    QTreeWidgetItem *line = m_window->DirectoryListBoxEx1->lineOf(folder);
    QVERIFY(line);
    QCOMPARE(line->text(0), QStringLiteral("caf\uFFFD"));
    m_window->DirectoryListBoxEx1->setDirectory(folder);
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), folder);
    QCOMPARE(m_window->selected_dir->text(), logs() + "/caf\uFFFD");
    m_window->go_search->click();
    QCOMPARE(reports.messages, QStringList());
    QCOMPARE(shownFiles(), QStringList{filenames::decode(raw("caf\xE9/2022_11_14.log"))});
    verifyRefreshEnded();
  }

  // A log whose path is longer than the system's limit is found and read, and a link back
  // up from the bottom of the tree is not followed.
  void logBeyondThePathLimitLoads() {
    writeRawFile(raw("2022_11_14.log"), "10:00|top");
    const QByteArray name(100, 'f');
    int at = open(filenames::encode(logs()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    qsizetype depthBytes = logs().size();
    while (depthBytes < PATH_MAX + 500) {
      QCOMPARE(mkdirat(at, name.constData(), 0700), 0);
      const int next = openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(at);
      QVERIFY(next >= 0);
      at = next;
      depthBytes += 1 + name.size();
    }
    const int fd = openat(at, "2022_11_14.log", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QCOMPARE(write(fd, "11:00|bottom", 12), 12);
    close(fd);
    QCOMPARE(symlinkat(filenames::encode(logs()).constData(), at, "up"), 0);
    close(at);
    pointAt(logs());

    ReportRecorder reports;
    m_window->go_search->click();
    QCOMPARE(reports.messages, QStringList());
    // The row's file field holds the start of so long a path; the rows tell the files apart.
    QCOMPARE(m_window->transaction->visibleCount(), 2);
    QCOMPARE(m_window->transaction->visibleText(0, FieldId::user), QStringLiteral("top"));
    QCOMPARE(m_window->transaction->visibleText(1, FieldId::user), QStringLiteral("bottom"));
    verifyRefreshEnded();
  }

  // A program folder and a log folder whose names are not UTF-8: the settings file is kept
  // in the one, the other is chosen and shown with a replacement character. The settings
  // file cannot store that folder's name: that one key is refused once, the rest is saved.
  void settingsWithFoldersThatAreNotUtf8() {
    QCOMPARE(mkdir(raw("prog\xE9"), 0700), 0);
    QCOMPARE(mkdir(raw("data\xFF"), 0700), 0);
    const QByteArray logFolder = raw("data\xFF/KVD systems/Logs/ORLU");
    for (const char *folder :
         {"data\xFF/KVD systems", "data\xFF/KVD systems/Logs", "data\xFF/KVD systems/Logs/ORLU"})
      QCOMPARE(mkdir(raw(folder), 0700), 0);
    const QByteArray appData = qgetenv("APPDATA");
    qputenv("APPDATA", raw("data\xFF"));
    m_window.reset();
    Tacc_explorer_::setProgramFolder(filenames::decode(raw("prog\xE9")));

    ReportRecorder reports;
    m_window = std::make_unique<Tacc_explorer_>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->activationCount(), 1);
    qputenv("APPDATA", appData);
    QVERIFY(filenames::isDirectory(m_window->DirectoryListBoxEx1->Directory()));
    QCOMPARE(filenames::encode(m_window->DirectoryListBoxEx1->Directory()), logFolder);
    QCOMPARE(m_window->selected_dir->text(),
             filenames::displayed(m_window->DirectoryListBoxEx1->Directory()));
    QVERIFY(m_window->selected_dir->text().contains(QStringLiteral("data\uFFFD/")));
    m_window->auto_search->setChecked(false);
    m_window->close();
    m_window.reset();

    QCOMPARE(reports.messages.size(), 1);
    QVERIFY2(reports.messages.first().contains(
                 "The value of \"Directory\" holds bytes that are not UTF-8"),
             qPrintable(reports.messages.first()));
    const int fd = open(raw("prog\xE9/settings.ini"), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QByteArray saved(4096, '\0');
    saved.truncate(read(fd, saved.data(), size_t(saved.size())));
    close(fd);
    QVERIFY2(saved.contains("\r\nAutoSearch=0\r\n") && !saved.contains("Directory"),
             saved.constData());
  }

  // A row whose value is one line of 200 MB is painted like any other, again and again as
  // the grid scrolls over it, and shows the start of its fields as the whole value gives.
  void rowWithAHugeValuePaints() {
    const QByteArray head = "10:00|user|k\\r\\n|<a>  <b/>\r";
    auto text = std::make_shared<LogText>();
    text->path = logs() + "/2022_11_14.log";
    text->byteMap = ansiCodePage();
    text->bytes = "09:00|a|k|v|l\r\n" + head + QByteArray(200 * 1024 * 1024, 'v') +
                  "|0123456789tail\r\n11:00|c|k|v|l";
    const qsizetype hugeEnd = text->bytes.lastIndexOf("\r\n");
    const std::vector<LogRow> rows{{0, 0, 0}, {0, 0, 15}, {0, 0, quint32(hugeEnd + 2)}};
    VirtualTable *table = m_window->transaction;
    table->Open();
    const quint32 index = table->addText(std::move(text));
    std::vector<LogRow> posted = rows;
    for (LogRow &row : posted)
      row.text = index;
    table->appendRows(posted);

    LogGridView *grid = m_window->tlist;
    grid->resize(grid->width(), 60); // the huge row scrolls in and out of sight
    Watchdog watchdog({});
    for (int pass = 0; pass < 20; ++pass) {
      grid->scrollToBottom();
      grid->viewport()->repaint();
      grid->scrollToTop();
      grid->viewport()->repaint();
    }
    QVERIFY2(!watchdog.stop(), "painting the grid took minutes");

    const QAbstractItemModel *model = grid->model();
    const QString value = table->visibleText(1, FieldId::value);
    QCOMPARE(value.size(), 200 * 1024 * 1024 + 10);
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("user"));
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("k\\r\\n"));
    QCOMPARE(model->index(1, 3).data().toString(),
             Tacc_explorer_::transactionCalcFields(value).left(100));
    QCOMPARE(model->index(1, 4).data().toString(), QStringLiteral("0123456789"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("c"));
  }
};

BRELLIN_TEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
