/*
 * Helpers shared by the test programs, each standing alone. Some wrap Qt or POSIX calls in QVERIFY
 * and QCOMPARE, so a failure fails the running test, while others set a process-wide handler or
 * alarm for as long as an object lives.
 */
#include "testsupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {
QtMessageHandler previousHandler = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (text.contains(QLatin1String("This plugin does not support propagateSizeHints()")))
    return;
  // When there was no earlier handler, messages that pass the filter are dropped.
  if (previousHandler)
    previousHandler(type, context, text);
}
} // namespace

void installTestMessageFilter() { previousHandler = qInstallMessageHandler(filterMessages); }

ReportRecorder::ReportRecorder() {
  // The lambda holds this, so reports reach the recorder only while it lives; the destructor
  // resets the reporter.
  setExceptionReporter([this](const QString &message) { messages << message; });
}

ReportRecorder::~ReportRecorder() { resetExceptionReporter(); }

FormatSettings dayFirstSettings() {
  FormatSettings fs;
  fs.shortDateFormat = QStringLiteral("dd/MM/yyyy");
  fs.dateOrder = DateOrder::DMY;
  fs.dateSeparator = QLatin1Char('/');
  fs.longTimeFormat = QStringLiteral("HH:mm:ss");
  fs.timeSeparator = QLatin1Char(':');
  fs.decimalSeparator = QLatin1Char('.');
  return fs;
}

void writeFile(const QString &path, const QByteArray &bytes) {
  QVERIFY2(QDir().mkpath(QFileInfo(path).path()), qPrintable(path));
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
  // A short write fails the test, because the byte count must equal the data's size.
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeRawFile(const QByteArray &path, const QByteArray &bytes) {
  // The name goes to open as raw bytes, so it may hold any bytes; the file is made owner-only and
  // emptied first.
  const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  QVERIFY2(fd >= 0, path.constData());
  const ssize_t written = write(fd, bytes.constData(), size_t(bytes.size()));
  // The descriptor is closed before the check, so a failed comparison leaves nothing open.
  close(fd);
  QCOMPARE(written, ssize_t(bytes.size()));
}

void releasePipeReader(const QByteArray &path) {
  // With O_NONBLOCK the open returns at once, failing with -1 when no reader has the pipe open,
  // instead of waiting for one.
  close(open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
}

AlarmWatchdog::AlarmWatchdog(unsigned seconds) { alarm(seconds); }

// alarm(0) cancels the pending alarm.
AlarmWatchdog::~AlarmWatchdog() { alarm(0); }

void pickFromList(QComboBox *box, int index) {
  // The popup is opened first, so the key reaches the shown list as a user's would.
  box->showPopup();
  QAbstractItemView *list = box->view();
  list->setCurrentIndex(list->model()->index(index, 0));
  QTest::keyClick(list, Qt::Key_Return);
}
