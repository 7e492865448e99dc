#include "fuzzsupport.h"

#include "appexceptions.h"

#include <QTemporaryDir>

namespace fuzz {

QString scratchFolder() {
  static QTemporaryDir dir;
  if (!dir.isValid())
    fail("no scratch folder", dir.errorString());
  return dir.path();
}

void ensureApplication(int *argc, char ***argv) {
  if (QCoreApplication::instance())
    return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Warnings of the offscreen platform would flood the fuzzer's output.
  qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
  static ExceptionReportingApplication app(*argc, *argv);
}

} // namespace fuzz
