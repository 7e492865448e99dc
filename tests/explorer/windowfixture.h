#pragma once

#include "brellinview.h"
#include "testsupport.h"
#include "virtualtable.h"

#include <QTemporaryDir>
#include <memory>

// The real window, refreshed over real log files in a temporary folder. The program's folder
// holds a settings.ini with "Auto search" off, so that nothing loads before a test asks;
// APPDATA is a folder of its own, so the default log folder is none of the user's.
class WindowFixture : public QObject {
protected:
  // Once per test program: the temporary folders, APPDATA and the settings file.
  void setUpProgram();
  // Before each test: the program folder above, a new empty log folder and a new window.
  void startOnNewLogs();
  // A new window, shown, with "Auto search" off.
  void openWindow();

  QString logs() const { return m_logs->path(); }

  // The window on `folder` for the days `from` to `to`, in the given date and number formats.
  void pointAt(const QString &folder, qint64 from, qint64 to,
               const FormatSettings &settings = dayFirstSettings());
  // The same for 14 November 2022, day first.
  void pointAt(const QString &folder);

  // One field of every row the grid shows, in its order.
  QStringList shown(FieldId field) const;

  // After any refresh, failed or not: the panel is gone, the cursor is the default one and
  // the grid follows the table again.
  void verifyRefreshEnded();

  QTemporaryDir m_programFolder;
  QTemporaryDir m_appData;
  std::unique_ptr<QTemporaryDir> m_logs;
  std::unique_ptr<Tacc_explorer_> m_window;
};
