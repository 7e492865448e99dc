#pragma once

#include <QString>
#include <functional>

// The desktop's "open" for a file: the program associated with the file's type opens it.
// The default hands the file to QDesktopServices::openUrl, which takes no parameter text,
// so `parameters` reaches only an installed handler. An empty name or a file that does not
// exist is not handed on: the desktop opener would only report an error of its own.
// Nothing is reported back to the caller.
void shellExecuteOpen(const QString &fileName, const QString &parameters);

using ShellOpenHandler = std::function<void(const QString &fileName, const QString &parameters)>;
// Replaces what shellExecuteOpen does (tests record the call); an empty handler restores
// the default.
void setShellOpenHandler(ShellOpenHandler handler);
