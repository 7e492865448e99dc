// The window position string's decoding on arbitrary text, in and outside a remote
// session. A field that is no number may only raise ConversionError; the window must stay
// usable and its position must encode again.
#include "fuzzsupport.h"

#include "errors.h"
#include "kvdtools.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
QWidget *window = nullptr;
}

int LLVMFuzzerInitialize(int *argc, char ***argv) {
  fuzz::ensureApplication(argc, argv);
  window = new QWidget;
  return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
  // A stored maximised state outside a remote session starts a deferred task that waits
  // seconds; the remote session covers that string's other path without piling them up.
  if (text.size() >= 22 && text[21] == u'2')
    qputenv("SSH_CONNECTION", "fuzz");
  else
    qunsetenv("SSH_CONNECTION");
  try {
    coordinatesVARdecode(window, text, 640, 480);
  } catch (const ConversionError &) {
  }
  if (coordinatesVARencode(window).isEmpty())
    fuzz::fail("no position string");
  // The moves and resizes post events; without an event loop they would pile up.
  QCoreApplication::processEvents();
  return 0;
}
