// The program's entry: the application, its one window, and the message loop.
#include "appexceptions.h"
#include "brellinview.h"

#include <cstdio>
#include <exception>

int main(int argc, char *argv[]) {
  try {
    ExceptionReportingApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Brellin"));
    Tacc_explorer_ window;
    window.show();
    return app.exec();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Unknown exception\n");
  }
  return 1;
}
