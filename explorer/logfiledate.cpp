/*
 * Builds a day/month/year date text from the underscore-separated fields of a log file's name.
 */
#include "logfiledate.h"

#include "kvdtools.h"

QString logFileDateText(const QString &path) {
  // With no "/" in the path, lastIndexOf gives -1, so the whole path is the name.
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const QChar sep(u'_');
  const QString day = getToken(name, 3, sep).left(2);
  return day + u'/' + getToken(name, 2, sep) + u'/' + getToken(name, 1, sep);
}
