// A refresh over a tree with folders it cannot read shows what it could read, then says
// which folders it could not.
#include "windowfixture.h"

#include "errors.h"
#include "loggridview.h"
#include "unreadfolders.h"
#include "userpermissions.h"
#include "waitpanel.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

// Checks the message that lists unreadable folders, then a real refresh over a log tree in which
// one folder has lost its permissions. The window comes from WindowFixture: setUpProgram runs
// once, startOnNewLogs gives each test a fresh log folder and window, and cleanup drops the window
// before the log folder. The refresh test swaps in its own exception reporter, so it sees each
// message together with what the window showed at that moment.
class TestUnreadFolders : public WindowFixture {
  Q_OBJECT

private slots:
  void initTestCase() { setUpProgram(); }
  void init() { startOnNewLogs(); }
  void cleanup() {
    m_window.reset();
    m_logs.reset();
  }

  // The rows cover singular and plural, three names followed by "and 2 more" for five folders, the
  // trailing slash dropped except on the root, a name past quotedValueMax cut with an ellipsis,
  // and %1 or %2 kept literally.
  void message_data() {
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("text");
    const QString longName = "/logs/" + QString(300, u'x') + '/';
    QTest::newRow("one") << QStringList{"/logs/a/"}
                         << "1 folder could not be read; the logs in it are not shown: "
                            "\"/logs/a\"";
    QTest::newRow("three, all named")
        << QStringList{"/logs/a/", "/logs/b/", "/logs/a/c/"}
        << "3 folders could not be read; the logs in them are not shown: \"/logs/a\", "
           "\"/logs/b\", \"/logs/a/c\"";
    QTest::newRow("five, three named")
        << QStringList{"/a/", "/b/", "/c/", "/d/", "/e/"}
        << "5 folders could not be read; the logs in them are not shown: \"/a\", \"/b\", "
           "\"/c\" and 2 more";
    QTest::newRow("a long name shortened")
        << QStringList{longName}
        << "1 folder could not be read; the logs in it are not shown: \"" +
               longName.first(quotedValueMax) + "…\"";
    QTest::newRow("the root") << QStringList{"/"}
                              << "1 folder could not be read; the logs in it are not shown: "
                                 "\"/\"";
    QTest::newRow("placeholders in names stay as they are")
        << QStringList{"/%1/", "/%2/"}
        << "2 folders could not be read; the logs in them are not shown: \"/%1\", \"/%2\"";
  }

  void message() {
    QFETCH(QStringList, folders);
    QFETCH(QString, text);
    QCOMPARE(unreadFoldersText(folders), text);
  }

  // Four of six rows can be read: they are shown, counted and in the grid before one
  // message names the folder that held the other two. A refresh that reads everything says
  // nothing.
  void refreshShowsWhatItReadThenSaysOnce() {
    // The empty name writes into logs() itself. That gives three files of two rows each, whose
    // values are the folder name plus 1 or 2, six rows in all, two of them in closed.
    for (const char *folder : {"", "open/", "closed/"})
      writeFile(logs() + '/' + folder + "2022_11_14.log",
                QByteArray("10:00|u|k|") + folder + "1\r\n11:00|u|k|" + folder + "2");
    const QString closed = logs() + "/closed";
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(closed, QFileDevice::Permissions()));
    pointAt(logs());

    struct Report {
      QString message;
      int gridRows;
      bool panelShown;
    };
    QList<Report> reports;
    // The grid's row count and the panel's visibility are recorded when the message arrives, which
    // proves the readable rows were already shown.
    setExceptionReporter([&](const QString &message) {
      reports << Report{message, m_window->tlist->model()->rowCount(), m_window->pw->isVisible()};
    });
    {
      // The click runs only while asUser is in force, so the folder's missing permissions apply to
      // the refresh.
      UserPermissions asUser;
      QVERIFY(asUser.inForce());
      m_window->go_search->click();
    }
    // The permissions are given back before any check, so a failed comparison cannot leave an
    // unreadable folder behind.
    QVERIFY(QFile::setPermissions(closed, all));
    resetExceptionReporter();

    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message,
             "1 folder could not be read; the logs in it are not shown: \"" + closed + '"');
    QCOMPARE(reports[0].gridRows, 4);
    QVERIFY(!reports[0].panelShown);
    QCOMPARE(m_window->count_files->text(), QStringLiteral("4"));
    QStringList values = shown(FieldId::value);
    values.sort(); // in date order, the two files' rows interleave
    QCOMPARE(values, QString("1 2 open/1 open/2").split(u' '));
    verifyRefreshEnded();

    // With closed readable again, all six rows count and no message comes.
    ReportRecorder quiet;
    m_window->go_search->click();
    QCOMPARE(quiet.messages, QStringList());
    QCOMPARE(m_window->count_files->text(), QStringLiteral("6"));
  }
};

BRELLIN_TEST_MAIN(TestUnreadFolders)
#include "tst_unreadfolders.moc"
