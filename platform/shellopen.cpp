/*
 * Opens a file through a replaceable handler held in one function-local static; the default hands
 * existing local files to the desktop, and setting an empty handler brings that default back.
 */
#include "shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

void openWithDesktop(const QString &fileName, const QString &) {
  if (fileName.isEmpty() || !QFileInfo::exists(fileName))
    return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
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
