#include "defaultlogfolder.h"

#include <QStandardPaths>

QString defaultLogFolder() {
  QString appData = qEnvironmentVariable("APPDATA");
  if (appData.isEmpty())
    appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!appData.endsWith(QLatin1Char('/')))
    appData += QLatin1Char('/');
  return appData + QStringLiteral("KVD systems/Logs/ORLU/");
}
