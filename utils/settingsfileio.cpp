#include "settingsfileio.h"

#include "errors.h"
#include "filenames.h"

#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settingsfile {
namespace {

[[noreturn]] void fail(const char *action, const QString &fileName, const QString &reason) {
  throw FileOpenError(QStringLiteral("%1 \"%2\". %3")
                          .arg(QLatin1String(action), filenames::displayed(fileName), reason));
}

[[noreturn]] void failWithErrno(const char *action, const QString &fileName, int error) {
  fail(action, fileName, qt_error_string(error));
}

[[noreturn]] void failNotRegular(const char *action, const QString &fileName) {
  fail(action, fileName, QStringLiteral("Not a regular file"));
}

// Beyond the file-size limit a write ends the process with SIGXFSZ unless the signal is
// ignored; ignored, the write fails with EFBIG and is reported like a full disk. Set once
// for the whole process, and only while no one else has taken the signal over.
void ignoreFileSizeSignal() {
  static const bool ignored = [] {
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
      return false;
    return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  }();
  Q_UNUSED(ignored);
}

// Never blocks: opening a FIFO would otherwise wait for its other end, for ever. Nor does
// it make a terminal the process's controlling one.
int openPath(const QString &fileName, int flags, mode_t mode = 0) {
  return filenames::openPath(fileName, flags | O_NONBLOCK | O_NOCTTY, mode);
}

bool isRegular(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Writes all of `bytes` from offset 0, going on after a short write; 0, or the errno of
// the write that failed.
int writeAll(int fd, const QByteArray &bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return count < 0 ? errno : EIO;
    done += count;
  }
  return 0;
}

// Reads the whole file from offset 0 into `bytes`; 0, or the errno of the failure (EFBIG
// beyond `largestFile`).
int readWhole(int fd, QByteArray &bytes) {
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::pread(fd, buffer, sizeof buffer, bytes.size());
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      return errno;
    if (count == 0)
      return 0;
    if (bytes.size() + count > largestFile)
      return EFBIG;
    bytes.append(buffer, count);
  }
}

// Writes `bytes` over the content of `fd`'s file and cuts it to their length; 0, or the
// errno of the failure.
int overwrite(int fd, const QByteArray &bytes) {
  if (const int error = writeAll(fd, bytes))
    return error;
  if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
    return errno;
  return 0;
}

// For a file that cannot be replaced by a new one. Reserving the space first makes a full
// disk or the file-size limit fail the save before a byte is changed; a failure after that
// (an I/O error, or content that does not read back as written) puts the old content back.
// Only the process dying halfway through the write can still leave the file cut off.
void rewriteInPlace(int fd, const QString &fileName, const QByteArray &bytes) {
  QByteArray old;
  if (const int error = readWhole(fd, old))
    failWithErrno("Cannot read file", fileName, error);
  if (const int error = ::posix_fallocate(fd, 0, off_t(bytes.size()))) {
    // A reservation that failed part-way may have lengthened the file with zeros.
    if (::ftruncate(fd, off_t(old.size())) != 0)
      failWithErrno("Cannot write file", fileName, errno);
    failWithErrno("Cannot write file", fileName, error);
  }
  int error = overwrite(fd, bytes);
  QByteArray written;
  if (!error && !(error = readWhole(fd, written)) && written != bytes)
    error = EIO;
  if (error) {
    overwrite(fd, old);
    failWithErrno("Cannot write file", fileName, error);
  }
}

// A new file beside `path`, under a name no file has, open for writing; -1 with errno set
// when the folder takes no new file.
int createSibling(const QByteArray &path, mode_t mode, QByteArray &siblingPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    siblingPath = path + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    int fd;
    do
      fd = ::open(siblingPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1; // errno: EEXIST
}

// The file a link at `path` leads to, so that the link stays a link; `path` itself when it
// is none or the system cannot tell.
QByteArray linkTarget(const QByteArray &path) {
  char *resolved = ::realpath(path.constData(), nullptr);
  if (!resolved)
    return path;
  const QByteArray target(resolved);
  std::free(resolved);
  return target;
}

} // namespace

void createIfMissing(const QString &fileName, const QByteArray &bytes) {
  ignoreFileSizeSignal();
  const QByteArray path = filenames::encode(fileName);
  struct stat status {};
  if (::stat(path.constData(), &status) == 0) {
    if (!S_ISREG(status.st_mode))
      failNotRegular("Cannot create file", fileName);
    return;
  }
  // Exclusive: only a file made here is filled, and removed again when it cannot be.
  const filenames::Descriptor file(openPath(fileName, O_WRONLY | O_CREAT | O_EXCL, 0666));
  if (!file.isOpen()) {
    const int error = errno;
    if (error == EEXIST) // made meanwhile, or a dangling link: the read tells which
      return;
    failWithErrno("Cannot create file", fileName, error);
  }
  if (const int error = writeAll(file.get(), bytes)) {
    ::unlink(path.constData());
    failWithErrno("Cannot write file", fileName, error);
  }
}

QByteArray readAll(const QString &fileName) {
  const filenames::Descriptor file(openPath(fileName, O_RDONLY));
  if (!file.isOpen())
    failWithErrno("Cannot open file", fileName, errno);
  if (!isRegular(file.get()))
    failNotRegular("Cannot open file", fileName);
  QByteArray bytes;
  if (const int error = readWhole(file.get(), bytes))
    failWithErrno("Cannot read file", fileName, error);
  return bytes;
}

void replace(const QString &fileName, const QByteArray &bytes) {
  ignoreFileSizeSignal();
  // Opening the file for writing asks the system whether the user may change it. A file
  // with no write permission for anyone is left alone too: the administrator could write
  // it, but it was made read-only on purpose.
  const filenames::Descriptor existing(openPath(fileName, O_RDWR));
  if (!existing.isOpen() && errno != ENOENT)
    failWithErrno("Cannot write file", fileName, errno);
  mode_t existingMode = 0;
  if (existing.isOpen()) {
    struct stat status {};
    if (::fstat(existing.get(), &status) != 0)
      failWithErrno("Cannot write file", fileName, errno);
    if (!S_ISREG(status.st_mode))
      failNotRegular("Cannot write file", fileName);
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
      failWithErrno("Cannot write file", fileName, EACCES);
    existingMode = status.st_mode;
  }

  // The new content goes to a new file that then takes the old one's place at once, with
  // the old one's permissions: whatever happens, the file is whole, old or new.
  const QByteArray path = filenames::encode(fileName);
  const QByteArray target = existing.isOpen() ? linkTarget(path) : path;
  QByteArray siblingPath;
  const filenames::Descriptor sibling(
      createSibling(target, existing.isOpen() ? 0600 : 0666, siblingPath));
  if (!sibling.isOpen()) {
    if (!existing.isOpen())
      failWithErrno("Cannot create file", fileName, errno);
    rewriteInPlace(existing.get(), fileName, bytes);
    return;
  }
  int error = writeAll(sibling.get(), bytes);
  if (!error && existing.isOpen() && ::fchmod(sibling.get(), existingMode & 07777) != 0)
    error = errno;
  if (!error && ::fsync(sibling.get()) != 0)
    error = errno;
  if (!error && ::rename(siblingPath.constData(), target.constData()) != 0)
    error = errno;
  if (error) {
    ::unlink(siblingPath.constData());
    failWithErrno("Cannot write file", fileName, error);
  }
}

} // namespace settingsfile
