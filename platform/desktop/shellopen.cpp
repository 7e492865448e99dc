#include "shellopen.h"

#include "filenames.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool exists(const QString &fileName) {
  const int fd = filenames::openPath(fileName, O_PATH);
  if (fd >= 0)
    close(fd);
  return fd >= 0;
}

void openWithDesktop(const QString &fileName, const QString &) {
  if (fileName.isEmpty() || !exists(fileName))
    return;
  // The URL is built from the name's bytes: a name that is not UTF-8 is percent-encoded
  // byte for byte, which the desktop's opener turns back into the same bytes.
  QByteArray path = filenames::encode(fileName);
  if (!path.startsWith('/'))
    path.prepend(filenames::encode(QDir::currentPath()) + '/');
  QDesktopServices::openUrl(QUrl::fromEncoded("file://" + path.toPercentEncoding("/")));
}

ShellOpenHandler &currentHandler() {
  static ShellOpenHandler handler = openWithDesktop;
  return handler;
}

} // namespace

void shellExecuteOpen(const QString &fileName, const QString &parameters) {
  currentHandler()(fileName, parameters);
}

void setShellOpenHandler(ShellOpenHandler handler) {
  currentHandler() = handler ? std::move(handler) : ShellOpenHandler(openWithDesktop);
}
