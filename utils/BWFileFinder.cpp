#include "BWFileFinder.h"

#include "textfold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// The attribute values of the directory search the component was made for; only the
// hidden, system and directory bits ever filter anything.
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

// The entries of `folder` in the order NTFS lists them: "." and ".." first, then by
// upper-cased name in code unit order (exact name breaking ties), so results do not
// depend on the order the file system happens to return. Linux has no hidden attribute:
// a name starting with "." stands for it, except the two pseudo-entries, which are plain
// folders as on the system the finder was made for. A link to a folder counts as a
// folder. A folder that cannot be read has no entries.
std::vector<FolderEntry> listFolder(const QString &folder) {
  std::vector<FolderEntry> entries;
  const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(QFile::encodeName(folder).constData()),
                                                 closedir);
  if (!dir)
    return entries;
  const int fd = dirfd(dir.get());
  while (const dirent *item = readdir(dir.get())) {
    FolderEntry entry;
    entry.name = QFile::decodeName(item->d_name);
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

// As the directory search the finder was made for: letter case does not matter, and a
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
  if (value == fPath || value.isEmpty() || !QFileInfo(value).isDir())
    return;
  fPath = withDelimiter(value);
}

const QStringList &TBWFileFinder::SearchForFiles() {
  s.clear();
  QSet<QString> searched;
  SearchFolder(fPath, searched);
  return s;
}

void TBWFileFinder::SearchFolder(const QString &F, QSet<QString> &searched) {
  const QString realPath = QFileInfo(F).canonicalFilePath();
  if (realPath.isEmpty() || searched.contains(realPath))
    return;
  searched.insert(realPath);

  const std::vector<FolderEntry> entries = listFolder(F);
  const quint16 mask = attributeMask(fAttr);
  const QString upperMask = textfold::upper(fFileMask);
  for (const FolderEntry &entry : entries)
    if (passesAttributes(entry, mask) && matchesMask(entry.upper, upperMask))
      s.append(F + entry.name);
  if (!fSubFolder)
    return;
  // Hidden sub-folders are never descended into, whatever FileAttr holds.
  for (const FolderEntry &entry : entries)
    if (passesAttributes(entry, attrDirectory) && entry.directory && !isPseudoEntry(entry.name))
      SearchFolder(F + entry.name + QLatin1Char('/'), searched);
}
