#include "directorylistbox.h"

#include "errors.h"
#include "filenames.h"

#include <QDir>
#include <QStyle>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int pathRole = Qt::UserRole;

QString normalised(const QString &folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// The folders from the root down to `folder` (absolute and clean), each as its full path.
// Taken from the text alone: a name need not be UTF-8 for its folder to be on the way.
QStringList chainOf(const QString &folder) {
  QStringList chain{QStringLiteral("/")};
  for (qsizetype slash = folder.indexOf(u'/', 1); slash > 0;
       slash = folder.indexOf(u'/', slash + 1))
    chain << folder.left(slash);
  if (folder != QLatin1String("/"))
    chain << folder;
  return chain;
}

QString lineText(const QString &path) {
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  return name.isEmpty() ? path : filenames::displayed(name); // the root has no name of its own
}

// The names of the folders in `folder` that are not hidden (a link to a folder counts), in
// name order regardless of letter case. Names are carried as filenames.h keeps them.
QStringList subFoldersOf(const QString &folder) {
  QStringList names;
  const int fd = filenames::openPath(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return names;
  const std::unique_ptr<DIR, int (*)(DIR *)> dir(fdopendir(fd), closedir);
  if (!dir) {
    close(fd);
    return names;
  }
  while (const dirent *item = readdir(dir.get())) {
    if (item->d_name[0] == '.')
      continue;
    bool isFolder = item->d_type == DT_DIR;
    if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
      struct stat info;
      isFolder = fstatat(fd, item->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    if (isFolder)
      names << filenames::decode(item->d_name);
  }
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
  });
  return names;
}

} // namespace

DirectoryListBox::DirectoryListBox(QWidget *parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setIndentation(10);
  setIconSize(QSize(16, 16));
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *line) { openLine(line); });
  // Enter on a line opens it as a click does, so the box can be worked from the keyboard.
  connect(this, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem *line) { openLine(line); });
}

void DirectoryListBox::setDirectory(const QString &folder) {
  if (folder.isEmpty())
    return;
  const QString path = normalised(folder);
  if (path == m_directory)
    return;
  if (!filenames::isDirectory(path))
    throw FileOpenError(
        QStringLiteral("Cannot open folder \"%1\".").arg(filenames::displayed(folder)));
  m_directory = path;
  rebuild();
  emit changed();
}

QTreeWidgetItem *DirectoryListBox::lineOf(const QString &folder) const {
  const QString path = normalised(folder);
  for (QTreeWidgetItemIterator it(const_cast<DirectoryListBox *>(this)); *it; ++it)
    if ((*it)->data(0, pathRole).toString() == path)
      return *it;
  return nullptr;
}

void DirectoryListBox::rebuild() {
  clear();
  // The folders on the way down are drawn open, the sub-folders closed.
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const QSize lineSize(0, lineHeight);
  auto makeLine = [&](QTreeWidgetItem *parentLine, const QString &path, const QIcon &icon) {
    auto *line = parentLine ? new QTreeWidgetItem(parentLine) : new QTreeWidgetItem(this);
    line->setText(0, lineText(path));
    line->setIcon(0, icon);
    line->setData(0, pathRole, path);
    line->setSizeHint(0, lineSize);
    return line;
  };

  QTreeWidgetItem *current = nullptr;
  for (const QString &path : chainOf(m_directory))
    current = makeLine(current, path, openIcon);

  const QString parent = m_directory.endsWith(u'/') ? m_directory : m_directory + QLatin1Char('/');
  for (const QString &name : subFoldersOf(m_directory))
    makeLine(current, parent + name, closedIcon);

  expandAll();
  setCurrentItem(current);
  scrollToItem(current);
}

void DirectoryListBox::openLine(QTreeWidgetItem *line) {
  if (!line)
    return;
  const QString path = line->data(0, pathRole).toString();
  // A folder removed since the list was read is not an error of the user's: read the list
  // again and stay where we are.
  if (!filenames::isDirectory(path)) {
    if (filenames::isDirectory(m_directory))
      rebuild();
    return;
  }
  setDirectory(path);
}
