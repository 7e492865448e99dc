#include "directorylistbox.h"

#include "errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {

constexpr int pathRole = Qt::UserRole;

QString normalised(const QString &folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// The folders from the root down to `folder`, each as its full path.
QStringList chainOf(const QString &folder) {
  QStringList chain;
  for (QDir dir(folder);;) {
    chain.prepend(dir.absolutePath());
    if (dir.isRoot() || !dir.cdUp())
      break;
  }
  return chain;
}

QString lineText(const QString &path) {
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? path : name; // the root has no name of its own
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
  if (!QFileInfo(path).isDir())
    throw FileOpenError(QStringLiteral("Cannot open folder \"%1\".").arg(folder));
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

  const QDir dir(m_directory);
  const QStringList subFolders =
      dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QString &name : subFolders)
    makeLine(current, dir.filePath(name), closedIcon);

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
  if (!QFileInfo(path).isDir()) {
    if (QFileInfo(m_directory).isDir())
      rebuild();
    return;
  }
  setDirectory(path);
}
