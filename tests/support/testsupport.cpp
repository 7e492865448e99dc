#include "testsupport.h"

namespace {
QtMessageHandler previousHandler = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (text.contains(QLatin1String("This plugin does not support propagateSizeHints()")))
    return;
  if (previousHandler)
    previousHandler(type, context, text);
}
} // namespace

void installTestMessageFilter() { previousHandler = qInstallMessageHandler(filterMessages); }

ReportRecorder::ReportRecorder() {
  setExceptionReporter([this](const QString &message) { messages << message; });
}

ReportRecorder::~ReportRecorder() { resetExceptionReporter(); }
