#pragma once

// What the fuzz targets share. Each target defines LLVMFuzzerInitialize and
// LLVMFuzzerTestOneInput; libFuzzer calls them in the fuzz build, replay_main.cpp in the
// normal one.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// A broken promise of the code under test: a crash, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what, const QString &detail = {}) {
  std::fprintf(stderr, "fuzz check failed: %s %s\n", what, qPrintable(detail));
  std::abort();
}

inline QByteArray bytesOf(const uint8_t *data, size_t size) {
  return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits off the part before the first `sep`; the whole input when there is none.
inline QByteArray takeUntil(QByteArray &rest, char sep) {
  const qsizetype at = rest.indexOf(sep);
  if (at < 0) {
    QByteArray all = rest;
    rest.clear();
    return all;
  }
  QByteArray head = rest.left(at);
  rest.remove(0, at + 1);
  return head;
}

// A folder of this process for the files the targets write; removed at exit.
QString scratchFolder();

// The offscreen application the widget targets need, made once.
void ensureApplication(int *argc, char ***argv);

} // namespace fuzz
