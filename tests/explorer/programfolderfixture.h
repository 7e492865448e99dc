#pragma once

#include "brellinview.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

// The program over a settings file of the test's making: each test has a new folder holding
// the program's own folder "program", where settings.ini lives, and APPDATA "appdata".
class ProgramFolderFixture : public QObject {
protected:
  // Before each test: the new folders, with the program and APPDATA pointed at them.
  void newProgramFolder() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(m_program));
    qputenv("APPDATA", m_dir->filePath(QStringLiteral("appdata")).toUtf8());
    Tacc_explorer_::setProgramFolder(m_program);
  }

  QString settingsPath() const { return m_program + QStringLiteral("/settings.ini"); }

  // A settings file in the form a save writes: the UTF-8 mark, then lines ended by CR LF.
  static QByteArray settingsBytes(const QStringList &lines) {
    return settingsMark + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
  }
  static inline const QByteArray settingsMark{"\xEF\xBB\xBF"};

  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_program;
};
