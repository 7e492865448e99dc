#include "defaultlogfolder.h"

#include "filenames.h"

#include <QStandardPaths>

QString defaultLogFolder() {
  // The variable's bytes, as a folder name: they need not be UTF-8.
  QString appData = filenames::decode(qgetenv("APPDATA"));
  if (appData.isEmpty())
    appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!appData.endsWith(QLatin1Char('/')))
    appData += QLatin1Char('/');
  return appData + QStringLiteral("KVD systems/Logs/ORLU/");
}
