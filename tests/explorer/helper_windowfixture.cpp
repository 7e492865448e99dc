/*
 * Sets up the explorer window for tests and reads it back. setUpProgram checks both temporary
 * folders, points APPDATA at one and writes AutoSearch=0 into the settings.ini of the other.
 * startOnNewLogs points the program at that folder again, makes a new temporary log folder and
 * opens a window. pointAt sets the format, folder and date range of the next refresh. shown and
 * verifyRefreshEnded then read the table and check the window's idle state.
 */
#include "windowfixture.h"

#include "datepicker.h"
#include "datetimetext.h"
#include "directorylistbox.h"
#include "kvdtools.h"
#include "waitpanel.h"

#include <QCheckBox>

void WindowFixture::setUpProgram() {
  QVERIFY(m_programFolder.isValid());
  QVERIFY(m_appData.isValid());
  qputenv("APPDATA", m_appData.path().toUtf8());
  iniValue(m_programFolder.filePath(QStringLiteral("settings.ini")), QStringLiteral("General"),
           QStringLiteral("AutoSearch"), QStringLiteral("0"), 0);
}

void WindowFixture::startOnNewLogs() {
  // A test may have pointed the program elsewhere.
  Tacc_explorer_::setProgramFolder(m_programFolder.path());
  m_logs = std::make_unique<QTemporaryDir>();
  QVERIFY(m_logs->isValid());
  openWindow();
}

void WindowFixture::openWindow() {
  m_window = std::make_unique<Tacc_explorer_>();
  m_window->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
  // The window starts with auto_search unchecked, whatever the settings held.
  m_window->auto_search->setChecked(false);
}

void WindowFixture::pointAt(const QString &folder, qint64 from, qint64 to,
                            const FormatSettings &settings) {
  m_window->setFormatSettings(settings);
  m_window->DirectoryListBoxEx1->setDirectory(folder);
  m_window->date_from->setDateTime(from);
  m_window->date_to->setDateTime(to);
}

void WindowFixture::pointAt(const QString &folder) {
  // A one-day range: from and to are the same encoded date, 14 November 2022.
  const qint64 day = datetime::encodeDate(2022, 11, 14);
  pointAt(folder, day, day);
}

QStringList WindowFixture::shown(FieldId field) const {
  QStringList texts;
  const VirtualTable *table = m_window->transaction;
  // Only visible rows count, read in the order the table shows them.
  for (qsizetype i = 0; i < table->visibleCount(); ++i)
    texts << table->visibleText(i, field);
  return texts;
}

void WindowFixture::verifyRefreshEnded() {
  // A finished refresh hides the wait panel, restores the cursor and re-enables the table's
  // controls.
  QVERIFY(!m_window->pw->isVisible());
  QVERIFY(!QApplication::overrideCursor());
  QVERIFY(!m_window->transaction->ControlsDisabled());
}
