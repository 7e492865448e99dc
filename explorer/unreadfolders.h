#pragma once

#include <QString>
#include <QStringList>

// Says, once, which folders below the chosen one a refresh could not read, so that the rows
// missing for that reason are not missing without a word. Says nothing when there are none.
void reportUnreadFolders(const QStringList &folders);

// The message it gives: the number of folders and the first few of them by name.
QString unreadFoldersText(const QStringList &folders);
