#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

// The application's exception handling: an exception that leaves an event handler is
// caught at the event-dispatch boundary, reported, and the program goes on.
class ExceptionReportingApplication : public QApplication {
public:
  ExceptionReportingApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};

// How a report reaches the user. The default writes to standard error and, unless the
// process runs headless, shows a message box. Tests and the benchmark install their own.
using ExceptionReporter = std::function<void(const QString &message)>;
void setExceptionReporter(ExceptionReporter reporter);
void resetExceptionReporter();

// Report the exception in flight (call from a catch block) or a given one.
void reportCurrentException();
void reportException(const std::exception &e);

// Runs `work`, reporting anything it throws; returns false when it threw. Every place
// that calls into the program from outside the event dispatch uses it.
bool runReported(const std::function<void()> &work);
