#include "BWFileFinder.h"

#include "filenames.h"
#include "textfold.h"

#include <QDir>
#include <QStringView>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The attribute bits a mask of `TFileAttrKind`s stands for, as stored settings and callers
// give them; only the hidden, system and directory bits ever filter anything.
constexpr quint16 attrHidden = 0x02;
constexpr quint16 attrDirectory = 0x10;
constexpr quint16 attrValues[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x1FF};

quint16 attributeMask(TFileAttr attr) {
  quint16 mask = 0;
  for (int kind = ffaReadOnly; kind <= ffaAnyFile; ++kind)
    if (attr.contains(TFileAttrKind(kind)))
      mask |= attrValues[kind];
  return mask;
}

bool isPseudoEntry(const QString &name) {
  return name == QLatin1String(".") || name == QLatin1String("..");
}

struct FolderEntry {
  QString name;
  QString upper; // the name upper-cased unit for unit: the key for sorting and matching
  bool directory = false;
  bool hidden = false;
};

// The entries of the folder open as `fd` (which it closes) in the order NTFS lists them:
// "." and ".." first, then by upper-cased name in code unit order (exact name breaking
// ties), so results do not depend on the order the file system happens to return. Linux
// has no hidden attribute: a name starting with "." stands for it, except the two
// pseudo-entries, which the finder lists as plain folders. A link
// to a folder counts as a folder. Sets `failed` when the folder could not be read to its
// end; the entries read until then are kept.
std::vector<FolderEntry> listFolder(int fd, bool &failed) {
  std::vector<FolderEntry> entries;
  const std::unique_ptr<DIR, int (*)(DIR *)> dir(fdopendir(fd), closedir);
  failed = !dir;
  if (!dir) {
    close(fd);
    return entries;
  }
  for (;;) {
    errno = 0;
    const dirent *item = readdir(dir.get());
    if (!item) {
      failed = errno != 0;
      break;
    }
    FolderEntry entry;
    entry.name = filenames::decode(item->d_name);
    entry.upper = textfold::upper(entry.name);
    entry.directory = item->d_type == DT_DIR;
    if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
      struct stat info;
      entry.directory = fstatat(fd, item->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    entry.hidden = entry.name.startsWith(QLatin1Char('.')) && !isPseudoEntry(entry.name);
    entries.push_back(std::move(entry));
  }
  const auto rank = [](const FolderEntry &e) {
    return e.name == QLatin1String(".") ? 0 : e.name == QLatin1String("..") ? 1 : 2;
  };
  std::sort(entries.begin(), entries.end(), [&](const FolderEntry &a, const FolderEntry &b) {
    if (rank(a) != rank(b))
      return rank(a) < rank(b);
    if (a.upper != b.upper)
      return a.upper < b.upper;
    return a.name < b.name;
  });
  return entries;
}

} // namespace

// The folders of the current descent, from the searched folder down. Each is known by its
// device and inode, so that a link back to one of them is not entered again, and each is
// reached from a folder above it that is kept open, by a path of a few names: neither the
// depth of a tree nor the system's limit on a path's length matters.
class TBWFileFinder::Descent {
public:
  Descent() = default;
  Descent(const Descent &) = delete;
  Descent &operator=(const Descent &) = delete;
  ~Descent() {
    while (!m_steps.empty())
      leave();
  }

  // Opens the searched folder, or its sub-folder `name` below the deepest folder, and makes
  // it the deepest. Returns a descriptor to list it by, which the caller owns, `unreadable`
  // when it cannot be opened, or `revisited` when it is already on the descent.
  static constexpr int unreadable = -1;
  static constexpr int revisited = -2;
  int enterTop(const QString &path) {
    return enter(filenames::openPath(path, O_RDONLY | O_DIRECTORY), {});
  }
  int enterSub(const QString &name) {
    const Step &parent = m_steps.back();
    QByteArray relative = filenames::encode(name);
    if (!parent.fromAnchor.isEmpty())
      relative = parent.fromAnchor + '/' + relative;
    return enter(openat(parent.anchor, relative.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                 relative);
  }
  void leave() {
    if (m_steps.back().fromAnchor.isEmpty())
      close(m_steps.back().anchor);
    m_steps.pop_back();
  }

private:
  struct Step {
    dev_t device;
    ino_t inode;
    int anchor;            // the nearest open folder at or above this one
    QByteArray fromAnchor; // this folder's path from there; empty when it is the anchor
    int levels;            // below the anchor
  };
  // Bounds on the path from an anchor, so that a sub-folder's path stays far below PATH_MAX.
  static constexpr qsizetype anchorPathBytes = 2048;
  static constexpr int anchorLevels = 32;

  int enter(int fd, const QByteArray &relative) {
    struct stat info;
    if (fd < 0)
      return unreadable;
    if (fstat(fd, &info) != 0) {
      close(fd);
      return unreadable;
    }
    const auto ancestor = [&](const Step &step) {
      return step.device == info.st_dev && step.inode == info.st_ino;
    };
    if (std::any_of(m_steps.begin(), m_steps.end(), ancestor)) {
      close(fd);
      return revisited;
    }
    const bool first = m_steps.empty();
    const bool keep =
        first || relative.size() > anchorPathBytes || m_steps.back().levels + 1 >= anchorLevels;
    const int anchor = keep ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : m_steps.back().anchor;
    if (anchor < 0) {
      close(fd);
      return unreadable;
    }
    m_steps.push_back({info.st_dev, info.st_ino, anchor, keep ? QByteArray() : relative,
                       keep ? 0 : m_steps.back().levels + 1});
    return fd;
  }

  std::vector<Step> m_steps;
};

namespace {

bool passesAttributes(const FolderEntry &entry, quint16 mask) {
  if (entry.hidden && !(mask & attrHidden))
    return false;
  return !entry.directory || (mask & attrDirectory);
}

// "*" matches any run of code units and "?" exactly one; both sides come upper-cased.
bool matchesWildcards(QStringView name, QStringView mask) {
  qsizetype n = 0, m = 0;
  qsizetype starMask = -1, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == QLatin1Char('*')) {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == QLatin1Char('?') || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (starMask >= 0) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == QLatin1Char('*'))
    ++m;
  return m == mask.size();
}

// Letter case does not matter, and a
// mask ending in ".*" also takes names without that dot ("*.*" takes every name).
bool matchesMask(const QString &upperName, const QString &upperMask) {
  if (matchesWildcards(upperName, upperMask))
    return true;
  return upperMask.endsWith(QLatin1String(".*")) &&
         matchesWildcards(upperName, QStringView(upperMask).chopped(2));
}

QString withDelimiter(const QString &path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

TBWFileFinder::TBWFileFinder(QObject *AOwner)
    : QObject(AOwner), fAttr{ffaAnyFile}, fFileMask(QStringLiteral("*.*")) {
  SetPath(withDelimiter(QDir::currentPath()));
}

void TBWFileFinder::SetPath(const QString &value) {
  if (value == fPath || value.isEmpty() || !filenames::isDirectory(value))
    return;
  fPath = withDelimiter(value);
}

const QStringList &TBWFileFinder::SearchForFiles() {
  s.clear();
  unread.clear();
  Descent descent;
  const int fd = descent.enterTop(fPath);
  if (fd >= 0)
    SearchFolder(fPath, fd, descent);
  else
    unread.append(fPath);
  return s;
}

void TBWFileFinder::SearchFolder(const QString &F, int fd, Descent &descent) {
  bool failed = false;
  const std::vector<FolderEntry> entries = listFolder(fd, failed);
  if (failed)
    unread.append(F);
  const quint16 mask = attributeMask(fAttr);
  const QString upperMask = textfold::upper(fFileMask);
  for (const FolderEntry &entry : entries)
    if (passesAttributes(entry, mask) && matchesMask(entry.upper, upperMask))
      s.append(F + entry.name);
  if (!fSubFolder)
    return;
  // Hidden sub-folders are never descended into, whatever FileAttr holds.
  for (const FolderEntry &entry : entries)
    if (passesAttributes(entry, attrDirectory) && entry.directory && !isPseudoEntry(entry.name)) {
      const QString folder = F + entry.name + QLatin1Char('/');
      const int sub = descent.enterSub(entry.name);
      if (sub == Descent::unreadable)
        unread.append(folder);
      if (sub < 0)
        continue;
      SearchFolder(folder, sub, descent);
      descent.leave();
    }
}
