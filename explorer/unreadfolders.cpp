#include "unreadfolders.h"

#include "appexceptions.h"
#include "errors.h"
#include "filenames.h"

namespace {

// Enough names to find the trouble by; a tree with thousands of closed folders does not
// make a message of thousands of lines.
constexpr qsizetype namedAtMost = 3;

QString quotedFolder(QString folder) {
  if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
    folder.chop(1);
  return QLatin1Char('"') + quotedValue(filenames::displayed(folder)) + QLatin1Char('"');
}

} // namespace

QString unreadFoldersText(const QStringList &folders) {
  QStringList named;
  for (qsizetype i = 0; i < qMin(folders.size(), namedAtMost); ++i)
    named << quotedFolder(folders[i]);
  QString names = named.join(QStringLiteral(", "));
  if (folders.size() > namedAtMost)
    names += QStringLiteral(" and %1 more").arg(folders.size() - namedAtMost);
  if (folders.size() == 1)
    return QStringLiteral("1 folder could not be read; the logs in it are not shown: %1")
        .arg(names);
  return QStringLiteral("%1 folders could not be read; the logs in them are not shown: %2")
      .arg(QString::number(folders.size()), names);
}

void reportUnreadFolders(const QStringList &folders) {
  if (!folders.isEmpty())
    reportException(FileOpenError(unreadFoldersText(folders)));
}
