// The window with a settings file that is in the way: a FIFO in its place, a file-size
// limit, a read-only file, a folder whose name the file cannot hold. Each is reported once,
// the window starts and closes, and the file keeps what it can.
#include "brellinview.h"
#include "datepicker.h"
#include "datetimetext.h"
#include "defaultlogfolder.h"
#include "directorylistbox.h"
#include "kvdtools.h"
#include "programfolderfixture.h"
#include "settingsfileio.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path) {
  struct stat status {};
  ::lstat(QFile::encodeName(path).constData(), &status);
  return status.st_mode;
}

} // namespace

class TestSettingsFile : public ProgramFolderFixture {
  Q_OBJECT

  std::unique_ptr<Tacc_explorer_> m_window;

  void startProgram() {
    m_window = std::make_unique<Tacc_explorer_>();
    m_window->setFormatSettings(dayFirstSettings());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->activationCount(), 1);
  }

  void closeProgram() {
    m_window->close();
    m_window.reset();
  }

  static void expectOneReport(const QStringList &messages, const QString &part) {
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(part), qPrintable(messages.first()));
  }

private slots:
  void init() { newProgramFolder(); }

  void cleanup() {
    if (m_window)
      closeProgram();
    Tacc_explorer_::setProgramFolder(QString());
  }

  // First, so that nothing has touched the settings file in this process before: at a
  // file-size limit of 0 the first save would otherwise end the process with SIGXFSZ.
  void fileSizeLimitOfZero() {
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit none = previous;
    none.rlim_cur = 0;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);
    ReportRecorder reports;
    startProgram();
    closeProgram();
    setrlimit(RLIMIT_FSIZE, &previous);

    expectOneReport(reports.messages,
                    QStringLiteral("Cannot write file \"%1\". File too large").arg(settingsPath()));
    QVERIFY(!QFile::exists(settingsPath()));
  }

  void fifoInPlaceOfTheFile() {
    QCOMPARE(mkfifo(QFile::encodeName(settingsPath()).constData(), 0644), 0);
    const AlarmWatchdog watchdog(120);
    ReportRecorder reports;
    startProgram();
    QVERIFY(m_window->auto_search->isChecked()); // the defaults
    closeProgram();

    expectOneReport(reports.messages,
                    QStringLiteral("\"%1\". Not a regular file").arg(settingsPath()));
    QVERIFY(S_ISFIFO(modeOf(settingsPath())));
  }

  // The choices made while the program ran cannot be kept; the file is not replaced.
  void readOnlyFile() {
    const QByteArray original =
        settingsBytes({"[General]", "Directory=" + m_program, "AutoSearch=0", "current_dir=0",
                       "date_from=15/01/2025", "date_to=15/01/2025", "splitter=200",
                       "bsplitter=200", "csplitter=100", "pos="});
    writeFile(settingsPath(), original);
    QVERIFY(QFile::setPermissions(settingsPath(),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ReportRecorder reports;
    startProgram();
    QVERIFY(reports.messages.isEmpty());
    m_window->auto_search->setChecked(true);
    closeProgram();

    expectOneReport(
        reports.messages,
        QStringLiteral("Cannot write file \"%1\". Permission denied").arg(settingsPath()));
    QCOMPARE(readFile(settingsPath()), original);
    QCOMPARE(modeOf(settingsPath()) & 07777, mode_t(0444));
  }

  // A settings file of exactly the largest size that is read, without "pos": the window
  // restores it, cannot add "pos" without making the file unreadable, says so once, and the
  // file reads as it did.
  void fileAtTheLargestRead() {
    const QByteArray head =
        settingsBytes({"[General]", "Directory=" + m_program, "AutoSearch=0", "current_dir=0",
                       "date_from=15/01/2025", "date_to=16/01/2025", "splitter=200",
                       "bsplitter=200", "csplitter=100", "padding="});
    const QByteArray original =
        head.chopped(2) + QByteArray(settingsfile::largestFile - head.size(), 'x') + "\r\n";
    writeFile(settingsPath(), original);

    ReportRecorder reports;
    startProgram();
    QVERIFY(!m_window->auto_search->isChecked());
    QCOMPARE(m_window->date_to->Date(), datetime::encodeDate(2025, 1, 16));
    closeProgram();
    expectOneReport(reports.messages,
                    QStringLiteral("Cannot write file \"%1\". The settings would make it "
                                   "larger than 64 MiB")
                        .arg(settingsPath()));
    QVERIFY(readFile(settingsPath()) == original);
    QCOMPARE(iniValue(settingsPath(), "General", "date_to", "", 1), QStringLiteral("16/01/2025"));
  }

  // A folder name holding a line feed cannot be stored; it is reported, and every other
  // key is still saved, without a stray line.
  void folderNameWithALineFeed() {
    const QString folder = m_dir->filePath(QStringLiteral("logs\nold"));
    QVERIFY(QDir().mkpath(folder));
    ReportRecorder reports;
    startProgram();
    m_window->DirectoryListBoxEx1->setDirectory(folder);
    m_window->auto_search->setChecked(false);
    closeProgram();

    expectOneReport(reports.messages,
                    QStringLiteral("The value of \"Directory\" holds a line feed"));
    const QStringList lines = QString::fromUtf8(readFile(settingsPath()).mid(settingsMark.size()))
                                  .split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("[General]"));
    QCOMPARE(lines.last(), QString());
    QStringList keys;
    for (const QString &line : lines.mid(1, lines.size() - 2))
      keys << line.section(QLatin1Char('='), 0, 0);
    keys.sort();
    QCOMPARE(keys, QStringList({"AutoSearch", "Directory", "bsplitter", "csplitter", "current_dir",
                                "date_from", "date_to", "pos", "splitter"}));
    QVERIFY(lines.contains(QStringLiteral("AutoSearch=0")));
    QVERIFY(lines.contains(QStringLiteral("Directory=") + defaultLogFolder())); // as first stored
  }
};

BRELLIN_TEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
