/*
 * Sends every exception to one replaceable reporter, held in a function-local static. Event
 * dispatch (notify) and other entry points (runReported) catch everything and call
 * reportCurrentException, which rethrows the exception in flight to tell its kind: a PlatformError
 * gives its own message, another std::exception its what() text, and anything else a fixed text.
 */
#include "appexceptions.h"

#include "errors.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

bool isHeadless() {
  const QString platform = QGuiApplication::platformName();
  // These platforms have no screen to show a message box on, so the message goes to standard error
  // only.
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void defaultReporter(const QString &message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
  // Before the application object exists, or when headless, the report is written to standard
  // error only.
  if (qApp && !isHeadless())
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
}

ExceptionReporter &currentReporter() {
  static ExceptionReporter reporter = defaultReporter;
  return reporter;
}

QString messageOf(const std::exception &e) {
  if (auto *platformError = dynamic_cast<const PlatformError *>(&e))
    return platformError->message();
  return QString::fromUtf8(e.what());
}

} // namespace

ExceptionReportingApplication::ExceptionReportingApplication(int &argc, char **argv)
    : QApplication(argc, argv) {}

bool ExceptionReportingApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportCurrentException();
    // The event counts as handled once reported, so dispatch carries on with the next event.
    return true;
  }
}

void setExceptionReporter(ExceptionReporter reporter) { currentReporter() = std::move(reporter); }

void resetExceptionReporter() { currentReporter() = defaultReporter; }

void reportException(const std::exception &e) { currentReporter()(messageOf(e)); }

void reportCurrentException() {
  try {
    // Must be called while an exception is being handled; with none in flight, this rethrow
    // terminates the program.
    throw;
  } catch (const std::exception &e) {
    reportException(e);
  } catch (...) {
    currentReporter()(QStringLiteral("Unknown exception"));
  }
}

bool runReported(const std::function<void()> &work) {
  try {
    work();
    return true;
  } catch (...) {
    reportCurrentException();
    return false;
  }
}
