#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names on Linux are bytes, most often UTF-8 but not always. A name is carried as text
// with every byte that is not part of valid UTF-8 kept as the lone surrogate U+DC80 + byte,
// so that turning the text back into bytes gives the name exactly. Every path that goes to
// the system goes through encode(), and every name that comes from it through decode().
namespace filenames {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView path);

// The text fit to be shown: each kept byte becomes U+FFFD.
QString displayed(QStringView path);

// open(2) of `path` with `flags` (O_CLOEXEC added) and, for a file it creates, `mode`;
// returns the descriptor, or -1 with errno set. A path longer than the system takes in one
// call is opened folder by folder.
int openPath(const QString &path, int flags, unsigned mode = 0);

// Owns an open file descriptor, closing it when it goes; -1 holds none.
class Descriptor {
public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int get() const { return m_fd; }
  bool isOpen() const { return m_fd >= 0; }

private:
  int m_fd;
};

// Whether `path` names a folder, or a link that leads to one.
bool isDirectory(const QString &path);

// The size of the regular file `path` names; 0 for anything else or when it cannot be told.
qint64 regularFileSize(const QString &path);

// The folder of the running program's file, without a trailing "/" (the application's folder
// as Qt gives it when the system does not tell).
QString programFolder();

} // namespace filenames
