#pragma once

// The file operations behind the settings file. Each throws FileOpenError, naming the
// file, when it cannot be done; none blocks on a FIFO or a device put in the file's place,
// and none ends the process when the file-size limit is reached.

#include <QByteArray>
#include <QString>

namespace settingsfile {

// The largest file that is read. Far more than a settings file ever holds; a larger file is
// refused rather than read into memory for minutes: a sparse file can claim terabytes.
constexpr qint64 largestFile = 64 * 1024 * 1024;

// Creates the file holding `bytes` when nothing has its name. Anything other than a
// regular file of that name is refused, and a file this call created but could not fill
// is removed again.
void createIfMissing(const QString &fileName, const QByteArray &bytes);

// The whole content of the regular file `fileName`.
QByteArray readAll(const QString &fileName);

// Replaces the content of `fileName` with `bytes`, never leaving it cut off. A file that
// is not writable for the user, or has no write permission at all, is left alone and
// reported. The new content goes to a new file beside it that is then renamed over it;
// when no file can be made beside it (a folder the user may not write in) the file is
// rewritten in place, with the space reserved first, the result read back, and the old
// content put back on any failure.
void replace(const QString &fileName, const QByteArray &bytes);

} // namespace settingsfile
