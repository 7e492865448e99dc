#include "filenames.h"

#include <QCoreApplication>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filenames {

namespace {

constexpr char16_t keptByteBase = 0xDC00; // + a byte of 0x80..0xFF

// The length of the valid UTF-8 sequence at p[0, n), or 0 when it is not one: a stray or
// missing continuation byte, an overlong form, a surrogate or a code point past U+10FFFF.
qsizetype validSequence(const uchar *p, qsizetype n, char32_t &codePoint) {
  const uchar lead = p[0];
  qsizetype length;
  char32_t min;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (length > n)
    return 0;
  for (qsizetype i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80)
      return 0;
    codePoint = (codePoint << 6) | (p[i] & 0x3F);
  }
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return length;
}

void appendUtf8(QByteArray &out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

bool isKeptByte(char16_t unit) {
  return unit >= keptByteBase + 0x80 && unit <= keptByteBase + 0xFF;
}

} // namespace

QString decode(QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const uchar *>(bytes.data());
  const qsizetype n = bytes.size();
  QString text;
  text.reserve(n);
  for (qsizetype i = 0; i < n;) {
    char32_t c;
    if (const qsizetype length = validSequence(p + i, n - i, c)) {
      if (c < 0x10000) {
        text += QChar(char16_t(c));
      } else {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
      }
      i += length;
    } else {
      text += QChar(char16_t(keptByteBase + p[i]));
      ++i;
    }
  }
  return text;
}

QByteArray encode(QStringView path) {
  QByteArray bytes;
  bytes.reserve(path.size());
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i].unicode();
    if (isKeptByte(unit)) {
      bytes += char(unit - keptByteBase);
    } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
               QChar::isLowSurrogate(path[i + 1].unicode())) {
      appendUtf8(bytes, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
      ++i;
    } else if (QChar::isSurrogate(unit)) {
      appendUtf8(bytes, 0xFFFD); // a lone surrogate that no name decodes to
    } else {
      appendUtf8(bytes, unit);
    }
  }
  return bytes;
}

QString displayed(QStringView path) {
  QString text = path.toString();
  for (QChar &c : text)
    if (isKeptByte(c.unicode()))
      c = QChar::ReplacementCharacter;
  return text;
}

int openPath(const QString &path, int flags, unsigned mode) {
  const QByteArray bytes = encode(path);
  flags |= O_CLOEXEC;
  const int fd = open(bytes.constData(), flags, mode_t(mode));
  if (fd >= 0 || errno != ENAMETOOLONG)
    return fd;
  // Walk down in runs of whole names, each run short enough for one call, every run opened
  // relative to the folder the run before it reached.
  constexpr qsizetype runLimit = PATH_MAX / 2;
  int at = AT_FDCWD;
  qsizetype begin = 0;
  for (;;) {
    qsizetype end = bytes.size();
    const bool last = end - begin <= runLimit;
    if (!last) {
      end = bytes.lastIndexOf('/', begin + runLimit);
      if (end == 0 && begin == 0)
        end = 1; // the root itself
      if (end <= begin) {
        if (at != AT_FDCWD)
          close(at);
        errno = ENAMETOOLONG; // one name longer than the system takes
        return -1;
      }
    }
    // A path ending in "/" leaves nothing after the last run: the folder itself.
    const QByteArray run = end > begin ? bytes.mid(begin, end - begin) : QByteArray(".");
    const int next = last ? openat(at, run.constData(), flags, mode_t(mode))
                          : openat(at, run.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int saved = errno;
    if (at != AT_FDCWD)
      close(at);
    errno = saved;
    if (next < 0 || last)
      return next;
    at = next;
    begin = end;
    while (begin < bytes.size() && bytes[begin] == '/')
      ++begin;
  }
}

Descriptor::~Descriptor() {
  if (m_fd >= 0)
    close(m_fd);
}

namespace {

// What the system knows of `path`, following links; false when it cannot tell.
bool statPath(const QString &path, struct stat &info) {
  const int fd = openPath(path, O_PATH);
  if (fd < 0)
    return false;
  const bool known = fstat(fd, &info) == 0;
  close(fd);
  return known;
}

} // namespace

bool isDirectory(const QString &path) {
  struct stat info;
  return statPath(path, info) && S_ISDIR(info.st_mode);
}

qint64 regularFileSize(const QString &path) {
  struct stat info;
  return statPath(path, info) && S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
}

QString programFolder() {
  // Qt reads the same link but decodes it as UTF-8, turning a byte that is not into U+FFFD.
  QByteArray target(256, Qt::Uninitialized);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", target.data(), size_t(target.size()));
    if (length < 0)
      return QCoreApplication::applicationDirPath();
    if (length < target.size()) {
      target.truncate(length);
      break;
    }
    target.resize(target.size() * 2); // perhaps cut off: read again with more room
  }
  const qsizetype slash = target.lastIndexOf('/');
  if (slash < 0)
    return QCoreApplication::applicationDirPath();
  return decode(QByteArrayView(target).first(qMax<qsizetype>(slash, 1)));
}

} // namespace filenames
