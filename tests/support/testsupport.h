#pragma once

#include "formatsettings.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtTest>

// Hides the one warning the offscreen platform gives for every window; every other
// message goes through unchanged.
void installTestMessageFilter();

// Records what the application's exception handling reports while it lives.
class ReportRecorder {
public:
  ReportRecorder();
  ~ReportRecorder();
  QStringList messages;
};

// Day-first settings: "dd/MM/yyyy" with "/", "HH:mm:ss" with ":", "." before decimals.
FormatSettings dayFirstSettings();

// Writes `bytes` to `path`, making the folders it needs; a failure fails the running test.
void writeFile(const QString &path, const QByteArray &bytes = {});

// The file's bytes, or "<unreadable>" when it cannot be opened.
QByteArray readFile(const QString &path);

// Writes `bytes` to the file at `path`, a name of any bytes, making no folders; a failure
// fails the running test.
void writeRawFile(const QByteArray &path, const QByteArray &bytes);

// Opens the named pipe at `path` for writing and closes it again, so that a reader blocked
// in opening it goes on and meets its end.
void releasePipeReader(const QByteArray &path);

// Ends the test process (SIGALRM) when the scope it guards has not ended after `seconds`,
// rather than let a hanging call wait for ever.
class AlarmWatchdog {
public:
  explicit AlarmWatchdog(unsigned seconds);
  ~AlarmWatchdog();
  AlarmWatchdog(const AlarmWatchdog &) = delete;
  AlarmWatchdog &operator=(const AlarmWatchdog &) = delete;
};

// Receives the URLs handed to it as the desktop's "open" handler.
class UrlRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public slots:
  void open(const QUrl &url) { urls << url; }
};

// QTEST_MAIN with the message filter and the program's application class.
#define BRELLIN_TEST_MAIN(TestClass)                                                               \
  int main(int argc, char **argv) {                                                                \
    ExceptionReportingApplication app(argc, argv);                                                 \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
    TestClass tc;                                                                                  \
    QTEST_SET_MAIN_SOURCE_PATH                                                                     \
    QTest::qInit(&tc, argc, argv);                                                                 \
    installTestMessageFilter(); /* after the test logger, which forwards nothing */                \
    const int failures = QTest::qRun();                                                            \
    QTest::qCleanup();                                                                             \
    return failures;                                                                               \
  }

#include "appexceptions.h"

class QComboBox;
// Picks an item of the box's list as the user does: the list opened, the item made current
// and Enter pressed. The box's activation fires also for the item already shown.
void pickFromList(QComboBox *box, int index);
