// brellin-bench: times "Refresh" (and the filter) on the real window, offscreen.
// See bench/README.md.
//
// The window is shown, as for a user, so that the grid, the waiting panel and the progress
// bar do their real work. Its settings live in a private program folder whose settings.ini
// has "Auto search" off, so the refresh that the first activation would run does not happen
// before the timed one.

#include "appexceptions.h"
#include "benchoptions.h"
#include "brellinview.h"
#include "datepicker.h"
#include "directorylistbox.h"
#include "kvdtools.h"
#include "loggridview.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

namespace {

// The process's peak resident memory (VmHWM), in MB.
double peakResidentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// Keeps what the application's exception handling reports, on standard error and never
// in a dialog.
struct Reports {
  QStringList messages;
  Reports() {
    setExceptionReporter([this](const QString &message) { messages << message; });
  }
  ~Reports() { resetExceptionReporter(); }
};

// Puts `text` into the emptied filter box key by key, as a user types it. Qt's test keys
// know only ASCII; a Greek letter goes as a key press that carries its character.
void typeIntoFilterBox(Tacc_explorer_ &window, const QString &text) {
  window.search_text->setFocus();
  window.search_text->clear();
  for (const QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(window.search_text, char(c.unicode()));
    else
      QTest::sendKeyEvent(QTest::Click, window.search_text, Qt::Key_unknown, QString(c),
                          Qt::NoModifier);
  }
}

void pressEnter(Tacc_explorer_ &window) { QTest::keyClick(window.search_text, Qt::Key_Return); }

} // namespace

int main(int argc, char **argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ExceptionReportingApplication app(argc, argv);

  QString error;
  const std::optional<BenchOptions> options = parseBenchOptions(app.arguments(), error);
  if (!options) {
    std::fprintf(stderr, "brellin-bench: %s\n%s", qPrintable(error), benchUsage);
    return 2;
  }

  QTemporaryDir programFolder;
  if (!programFolder.isValid()) {
    std::fprintf(stderr, "brellin-bench: no temporary folder for the settings\n");
    return 1;
  }
  Reports reports;
  const QString settings = programFolder.filePath(QStringLiteral("settings.ini"));
  iniValue(settings, QStringLiteral("General"), QStringLiteral("AutoSearch"), QStringLiteral("0"),
           0);
  iniValue(settings, QStringLiteral("General"), QStringLiteral("current_dir"), QStringLiteral("0"),
           0);
  Tacc_explorer_::setProgramFolder(programFolder.path());

  Tacc_explorer_ window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window))
    std::fprintf(stderr, "brellin-bench: the window was not exposed; going on\n");
  QCoreApplication::processEvents();

  reports.messages.clear(); // a settings message of the start-up is no failure of the bench
  window.auto_search->setChecked(false);
  runReported([&] { window.DirectoryListBoxEx1->setDirectory(options->folder); });
  window.date_from->setDate(options->from);
  window.date_to->setDate(options->to);
  QCoreApplication::processEvents();
  if (!reports.messages.isEmpty()) {
    std::fprintf(stderr, "brellin-bench: %s\n", qPrintable(reports.messages.join(u'\n')));
    return 1;
  }

  for (int run = 0; run < options->repeat; ++run) {
    if (!options->filter.isEmpty()) { // every run starts without a filter in force
      typeIntoFilterBox(window, QString());
      pressEnter(window);
    }

    QElapsedTimer timer;
    timer.start();
    window.go_search->click();
    const double loadSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (!reports.messages.isEmpty()) {
      std::fprintf(stderr, "brellin-bench: the refresh failed: %s\n",
                   qPrintable(reports.messages.join(QLatin1Char('\n'))));
      return 1;
    }

    double filterMs = 0, clearMs = 0;
    int visible = window.tlist->model()->rowCount();
    if (!options->filter.isEmpty()) {
      // The characters go in untimed ("Auto search" is off); the filter runs on Enter, and
      // the clock stops once the grid has caught up, as it would for a user.
      typeIntoFilterBox(window, options->filter);
      timer.restart();
      pressEnter(window);
      QCoreApplication::processEvents();
      filterMs = double(timer.nsecsElapsed()) / 1e6;
      visible = window.tlist->model()->rowCount();
      // Then the box is emptied and Enter brings every row back.
      typeIntoFilterBox(window, QString());
      timer.restart();
      pressEnter(window);
      QCoreApplication::processEvents();
      clearMs = double(timer.nsecsElapsed()) / 1e6;
      if (!reports.messages.isEmpty()) {
        std::fprintf(stderr, "brellin-bench: the filter failed: %s\n",
                     qPrintable(reports.messages.join(QLatin1Char('\n'))));
        return 1;
      }
    }
    QCoreApplication::processEvents(); // the grid catches up, as it would for a user

    std::printf("rows=%s visible=%d load_s=%.3f filter_ms=%.1f clear_ms=%.1f peak_rss_mb=%.0f\n",
                qPrintable(window.count_files->text()), visible, loadSeconds, filterMs, clearMs,
                peakResidentMb());
    std::fflush(stdout);
  }
  return 0;
}
