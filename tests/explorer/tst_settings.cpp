// Restoring and saving the settings on the real window, with "settings.ini" in a folder of
// the test's own: the first run, the round trip through closing and starting again, the
// conversions of stored texts, damaged values and a settings file that cannot be used.
#include "brellinview.h"
#include "cellgrid.h"
#include "datepicker.h"
#include "datetimetext.h"
#include "defaultlogfolder.h"
#include "directorylistbox.h"
#include "programfolderfixture.h"
#include "snapsplitter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

qint64 day(int y, int m, int d) { return datetime::encodeDate(y, m, d); }

} // namespace

class TestSettings : public ProgramFolderFixture {
  Q_OBJECT

  QString m_elsewhere; // another existing folder
  std::unique_ptr<Tacc_explorer_> m_window;
  std::unique_ptr<QSignalSpy> m_refreshes;

  void writeSettings(const QStringList &lines) { writeFile(settingsPath(), settingsBytes(lines)); }

  QStringList settingsLines() const {
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
      return {QStringLiteral("<no file>")};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(settingsMark) || !bytes.endsWith("\r\n"))
      return {QStringLiteral("<not BOM + CR LF lines>")};
    return QString::fromUtf8(bytes.mid(3).chopped(2)).split(QStringLiteral("\r\n"));
  }

  QString stored(const QString &key) const {
    for (const QString &line : settingsLines())
      if (line.startsWith(key + QLatin1Char('=')))
        return line.mid(key.size() + 1);
    return QStringLiteral("<missing>");
  }

  QStringList storedKeys() const {
    QStringList keys;
    for (const QString &line : settingsLines())
      keys << line.section(QLatin1Char('='), 0, 0);
    return keys;
  }

  // Creates and shows the window; its first activation restores the settings.
  void startProgram() {
    m_window = std::make_unique<Tacc_explorer_>();
    m_window->setFormatSettings(dayFirstSettings());
    m_refreshes = std::make_unique<QSignalSpy>(m_window->go_search, &QPushButton::clicked);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->activationCount(), 1);
  }

  void closeProgram() {
    m_refreshes.reset();
    m_window->close();
    m_window.reset();
  }

  // The focus goes to another non-modal window of the program and comes back.
  void activateAgain() {
    const int before = m_window->activationCount();
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    m_window->activateWindow();
    QTRY_COMPARE(m_window->activationCount(), before + 1);
  }

private slots:
  void init() {
    newProgramFolder();
    m_elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(m_elsewhere));
    appclock::setFixedNow(day(2025, 1, 15) + 10 * 3600 * 1000);
  }

  void cleanup() {
    if (m_window)
      closeProgram();
    appclock::useSystemClock();
    Tacc_explorer_::setProgramFolder(QString());
  }

  void firstRun_data() {
    QTest::addColumn<bool>("defaultFolderExists");
    QTest::newRow("no default log folder") << false;
    QTest::newRow("default log folder") << true;
  }

  void firstRun() {
    QFETCH(bool, defaultFolderExists);
    if (defaultFolderExists)
      QVERIFY(QDir().mkpath(defaultLogFolder()));
    ReportRecorder reports;
    startProgram();

    QCOMPARE(m_window->curFolder(), m_program + QLatin1Char('/'));
    const QString shown = defaultFolderExists ? QDir::cleanPath(defaultLogFolder()) : m_program;
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), shown);
    QCOMPARE(m_window->selected_dir->text(), shown);
    QVERIFY(m_window->auto_search->isChecked());
    QVERIFY(!m_window->current_dir->isChecked());
    QCOMPARE(m_window->date_from->Date(), day(2025, 1, 15));
    QCOMPARE(m_window->date_to->Date(), day(2025, 1, 15));
    QCOMPARE(m_window->leftpanel->width(), 200);
    QCOMPARE(m_window->bottompanel->height(), 200);
    QCOMPARE(m_window->Splitter3->paneSize(), 100); // the hidden table's height
    QCOMPARE(m_window->width(), 800);               // the default size's client width
    QCOMPARE(m_refreshes->count(), 1);
    QVERIFY2(reports.messages.isEmpty(), qPrintable(reports.messages.join(u'\n')));

    // Each new key went right under the section line; "pos", stored at creation, is last.
    const QStringList firstLines = {
        "[General]",     "csplitter=100",      "bsplitter=200",
        "splitter=200",  "date_to=15/01/2025", "date_from=15/01/2025",
        "current_dir=0", "AutoSearch=1",       "Directory=" + defaultLogFolder(),
        "pos=",
    };
    QCOMPARE(settingsLines(), firstLines);

    const QString folder = m_window->DirectoryListBoxEx1->Directory();
    const QRect outer = m_window->frameGeometry();
    closeProgram();
    const QStringList keys = {"[General]", "csplitter",   "bsplitter",  "splitter",  "date_to",
                              "date_from", "current_dir", "AutoSearch", "Directory", "pos"};
    QCOMPARE(storedKeys(), keys); // closing replaced the values in place
    QCOMPARE(stored("AutoSearch"), QStringLiteral("-1"));
    QCOMPARE(stored("current_dir"), QStringLiteral("0"));
    QCOMPARE(stored("Directory"), folder);
    QCOMPARE(stored("date_from"), QStringLiteral("15/01/2025"));
    const QString fields = QStringLiteral("%1%2%3%4")
                               .arg(outer.x(), 5)
                               .arg(outer.y(), 5)
                               .arg(outer.width(), 5)
                               .arg(outer.height(), 5);
    QCOMPARE(stored("pos"), "1" + fields + "0");
  }

  // What the user leaves is what the next start shows.
  void roundTrip() {
    startProgram();
    m_window->DirectoryListBoxEx1->setDirectory(m_elsewhere);
    m_window->auto_search->setChecked(false);
    m_window->date_from->setDateTime(day(2024, 12, 1) + 5000);
    m_window->date_to->setDateTime(day(2024, 12, 31) + 86'399'000);
    m_window->Splitter1->setPaneSize(260);
    m_window->Splitter2->setPaneSize(250);
    m_window->Splitter3->setPaneSize(120);
    closeProgram();

    QCOMPARE(stored("date_from"), QStringLiteral("01/12/2024")); // the day, no time
    QCOMPARE(stored("AutoSearch"), QStringLiteral("0"));
    startProgram();
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), m_elsewhere);
    QCOMPARE(m_window->selected_dir->text(), m_elsewhere);
    QVERIFY(!m_window->auto_search->isChecked());
    QCOMPARE(m_refreshes->count(), 0);
    QCOMPARE(m_window->date_from->Date(), day(2024, 12, 1));
    QCOMPARE(m_window->date_to->Date(), day(2024, 12, 31));
    QCOMPARE(m_window->leftpanel->width(), 260);
    QCOMPARE(m_window->bottompanel->height(), 250);
    // The table of cells, hidden until a row shows separated values, comes up that high.
    m_window->csv_perigrafh->show();
    m_window->Splitter3->setHandleVisible(true);
    QTRY_COMPARE(m_window->csv_perigrafh->height(), 120);
  }

  // The stored position holds the outer size, frame included; the next start shows that.
  void restartKeepsTheOuterSize() {
    startProgram();
    m_window->resize(700, 500);
    QTRY_COMPARE(m_window->size(), QSize(700, 500));
    const QSize outer = m_window->frameGeometry().size();
    closeProgram();
    startProgram();
    QCOMPARE(m_window->frameGeometry().size(), outer);
  }

  void booleanTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("0.0") << "0.0" << false;
    QTest::newRow("not a boolean: default") << "yes" << true;
  }

  void booleanTexts() {
    QFETCH(QString, text);
    QFETCH(bool, ticked);
    writeSettings({"[General]", "AutoSearch=" + text, "Directory=" + m_elsewhere});
    startProgram();
    QCOMPARE(m_window->auto_search->isChecked(), ticked);
    QCOMPARE(m_refreshes->count(), ticked ? 1 : 0);
    closeProgram();
    QCOMPARE(stored("AutoSearch"), ticked ? QStringLiteral("-1") : QStringLiteral("0"));
  }

  void missingFolderFallsBackToProgramFolder_data() {
    QTest::addColumn<QString>("name"); // inside the test's folder
    QTest::newRow("removed folder") << "gone";
    QTest::newRow("a file") << "program/settings.ini";
    QTest::newRow("nothing") << "";
  }

  void missingFolderFallsBackToProgramFolder() {
    QFETCH(QString, name);
    const QString directory = name.isEmpty() ? QString() : m_dir->filePath(name);
    writeSettings({"[General]", "Directory=" + directory});
    startProgram();
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), m_program);
    QCOMPARE(stored("Directory"), directory); // the fallback is not stored until closing
    closeProgram();
    QCOMPARE(stored("Directory"), m_program);
  }

  // "Current dir" moves the tree to the program's folder after the stored folder; each move
  // refreshes while "Auto search" is ticked, so a later activation refreshes three times.
  void currentDirAndTheRefreshesOfOneActivation() {
    writeSettings({"[General]", "AutoSearch=-1", "current_dir=-1", "Directory=" + m_elsewhere});
    startProgram();
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), m_program);
    QCOMPARE(m_window->selected_dir->text(), m_program);
    QCOMPARE(m_refreshes->count(), 2); // the first run starts with "Auto search" unticked

    m_refreshes->clear();
    activateAgain();
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), m_program);
    QCOMPARE(m_refreshes->count(), 3);
    closeProgram();
    QCOMPARE(stored("Directory"), m_program);
  }

  void zeroWidthLeftPanelKeepsTheTreeTwoPixelsWide() {
    writeSettings({"[General]", "splitter=0", "AutoSearch=0"});
    startProgram();
    QCOMPARE(m_window->Splitter1->paneSize(), 0);
    QCOMPARE(m_window->DirectoryListBoxEx1->width(), 2);
    closeProgram();
    QCOMPARE(stored("splitter"), QStringLiteral("0"));
  }

  // A value that does not convert takes its key's default; the keys after it still apply,
  // and nothing is reported.
  void damagedValuesTakeTheirDefaults() {
    writeSettings({"[General]", "AutoSearch=maybe", "current_dir=-1", "date_from=2025-01-02",
                   "date_to=20/01/2025", "splitter=wide", "bsplitter=120", "csplitter=99999999999",
                   "Directory=" + m_elsewhere});
    ReportRecorder reports;
    startProgram();
    QVERIFY2(reports.messages.isEmpty(), qPrintable(reports.messages.join(u'\n')));
    QVERIFY(m_window->auto_search->isChecked());
    QVERIFY(m_window->current_dir->isChecked());
    QCOMPARE(m_window->date_from->Date(), day(2025, 1, 15));
    QCOMPARE(m_window->date_to->Date(), day(2025, 1, 20));
    QCOMPARE(m_window->leftpanel->width(), 200);
    QCOMPARE(m_window->bottompanel->height(), 120);
    QCOMPARE(m_window->Splitter3->paneSize(), 100);
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), m_program);

    closeProgram();
    QCOMPARE(stored("AutoSearch"), QStringLiteral("-1"));
    QCOMPARE(stored("date_from"), QStringLiteral("15/01/2025"));
    QCOMPARE(stored("splitter"), QStringLiteral("200"));
  }

  // A stored position with a field that is no number is reported; the fields before it stay
  // applied, and the window is still created, shown and restored.
  void damagedPositionIsReported_data() {
    QTest::addColumn<QString>("pos");
    QTest::addColumn<int>("width"); // of the outer window, after the first showing
    QTest::addColumn<QString>("message");
    QTest::newRow("height") << "1  100   50  640  abc0" << 640
                            << "'  abc' is not a valid integer value";
    QTest::newRow("cut short") << "1  100   50  640" << 640 << "'' is not a valid integer value";
  }

  void damagedPositionIsReported() {
    QFETCH(QString, pos);
    QFETCH(int, width);
    QFETCH(QString, message);
    writeSettings({"[General]", "pos=" + pos, "AutoSearch=0", "current_dir=-1"});
    ReportRecorder reports;
    startProgram();
    QCOMPARE(reports.messages, QStringList{message});
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->frameGeometry().width(), width);
    QVERIFY(m_window->current_dir->isChecked()); // the activation ran in full
    closeProgram();
    QCOMPARE(stored("pos").size(), 22);
  }

  // A settings file that cannot be read or written is reported once in the program's life,
  // naming the file; the window goes on with the defaults.
  void unusableSettingsFile_data() {
    QTest::addColumn<bool>("folderInTheWay");
    QTest::newRow("not UTF-8") << false;
    QTest::newRow("a folder of that name") << true;
  }

  void unusableSettingsFile() {
    QFETCH(bool, folderInTheWay);
    const QByteArray utf16("\xFF\xFE[\0G\0e\0n\0", 10);
    if (folderInTheWay) {
      QVERIFY(QDir().mkpath(settingsPath()));
    } else {
      writeFile(settingsPath(), utf16);
    }

    ReportRecorder reports;
    startProgram();
    QCOMPARE(reports.messages.size(), 1); // at creation; the activation says nothing more
    QVERIFY(m_window->auto_search->isChecked());
    QCOMPARE(m_window->date_from->Date(), day(2025, 1, 15));
    QCOMPARE(m_window->leftpanel->width(), 200);
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), m_program);
    QCOMPARE(m_refreshes->count(), 1);

    closeProgram();
    QCOMPARE(reports.messages.size(), 1);
    for (const QString &message : reports.messages)
      QVERIFY2(message.contains(settingsPath()), qPrintable(message));
    if (!folderInTheWay) {
      QFile file(settingsPath());
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), utf16);
    }
  }

  // Every activation puts back what the file holds, replacing the user's later choices.
  void laterActivationPutsBackTheStoredDates() {
    writeSettings({"[General]", "date_from=03/01/2025", "date_to=10/01/2025", "AutoSearch=0",
                   "Directory=" + m_elsewhere});
    startProgram();
    QCOMPARE(m_window->date_from->Date(), day(2025, 1, 3));
    m_window->date_from->setDate(day(2024, 6, 1));
    pickFromList(m_window->comb, 8); // "Last year"
    QCOMPARE(m_window->date_to->Date(), day(2024, 12, 31));

    activateAgain();
    QCOMPARE(m_window->date_from->Date(), day(2025, 1, 3));
    QCOMPARE(m_window->date_to->Date(), day(2025, 1, 10));
  }
};

BRELLIN_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
