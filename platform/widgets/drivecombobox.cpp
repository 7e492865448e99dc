/*
 * Fills the box with the mounted volumes, skipping virtual file systems, files mounted alone and
 * repeated roots; each item carries its cleaned root path as data. Once bound to a folder list,
 * the box selects the item whose root is the longest one containing the list's current folder, and
 * records that folder under that root. Choosing an item sends the list to the folder recorded for
 * that root if it still exists, else to the root. Selection changes the code makes itself run with
 * signals blocked.
 */
#include "drivecombobox.h"

#include "directorylistbox.h"
#include "filenames.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace {

constexpr int rootRole = Qt::UserRole;

// File systems that hold no user's files: kernel interfaces and package images.
bool isVirtualFileSystem(const QByteArray &type) {
  static const QSet<QByteArray> virtualTypes{
      "proc",       "sysfs",      "devtmpfs", "devpts",      "cgroup", "cgroup2",
      "securityfs", "debugfs",    "tracefs",  "pstore",      "bpf",    "mqueue",
      "hugetlbfs",  "configfs",   "fusectl",  "binfmt_misc", "autofs", "squashfs",
      "nsfs",       "rpc_pipefs", "efivarfs", "selinuxfs"};
  return virtualTypes.contains(type);
}

// Matches whole path components only: root "/mnt/a" contains "/mnt/a" and "/mnt/a/x" but not
// "/mnt/ab". The root "/" already ends in a slash, so every absolute folder starts with it.
bool contains(const QString &root, const QString &folder) {
  if (root == QLatin1String("/"))
    return folder.startsWith(root);
  return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

DriveComboBox::DriveComboBox(QWidget *parent) : QComboBox(parent) {
  readVolumes();
  connect(this, &QComboBox::activated, this, &DriveComboBox::volumeChosen);
}

void DriveComboBox::readVolumes() {
  const QIcon driveIcon = QFileIconProvider().icon(QFileIconProvider::Drive);
  const QSignalBlocker quiet(this);
  clear();
  QStringList seen;
  for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
    const QString root = QDir::cleanPath(volume.rootPath());
    // Files mounted alone (a container's /etc/hosts) and repeated mounts are no drives.
    if (!volume.isValid() || !volume.isReady() || isVirtualFileSystem(volume.fileSystemType()) ||
        !QFileInfo(root).isDir() || seen.contains(root))
      continue;
    seen << root;
    const QString name = volume.displayName();
    // A display name that is empty or equal to the raw root path adds nothing, so only the root is
    // shown; otherwise the text reads like "/media/usb [Data]".
    const QString text = name == volume.rootPath() || name.isEmpty()
                             ? root
                             : QStringLiteral("%1 [%2]").arg(root, name);
    addItem(driveIcon, text, root);
  }
  // clear() dropped the selection, so it is set again from the bound list's folder.
  followList();
}

QStringList DriveComboBox::volumeRoots() const {
  QStringList roots;
  for (int i = 0; i < count(); ++i)
    roots << itemData(i, rootRole).toString();
  return roots;
}

int DriveComboBox::volumeIndexOf(const QString &folder) const {
  int best = -1;
  qsizetype bestLength = -1;
  for (int i = 0; i < count(); ++i) {
    const QString root = itemData(i, rootRole).toString();
    // The longest match wins: for "/home/u" with roots "/" and "/home", "/home" (length 5) beats
    // "/" (length 1).
    if (contains(root, folder) && root.size() > bestLength) {
      best = i;
      bestLength = root.size();
    }
  }
  return best;
}

void DriveComboBox::setDirList(DirectoryListBox *list) {
  if (m_list)
    disconnect(m_list, nullptr, this, nullptr);
  m_list = list;
  if (m_list)
    connect(m_list, &DirectoryListBox::changed, this, &DriveComboBox::followList);
  // Selects the new list's volume at once rather than waiting for the list's next change.
  followList();
}

void DriveComboBox::followList() {
  if (!m_list || m_list->Directory().isEmpty())
    return;
  const QString folder = m_list->Directory();
  const int index = volumeIndexOf(folder);
  if (index < 0)
    return;
  // Each followed change overwrites that root's last folder, so volumeChosen returns to the newest
  // one.
  m_lastFolder[itemData(index, rootRole).toString()] = folder;
  const QSignalBlocker quiet(this);
  setCurrentIndex(index);
}

void DriveComboBox::volumeChosen(int index) {
  if (!m_list || index < 0)
    return;
  const QString root = itemData(index, rootRole).toString();
  const QString last = m_lastFolder.value(root);
  // A recorded folder removed since then falls back to the root; setDirectory throws FileOpenError
  // if the root itself is no longer a folder.
  m_list->setDirectory(!last.isEmpty() && filenames::isDirectory(last) ? last : root);
}
