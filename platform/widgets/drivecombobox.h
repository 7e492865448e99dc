#pragma once

#include <QComboBox>
#include <QHash>
#include <QPointer>
#include <QString>

class DirectoryListBox;

// The drive box: the mounted volumes that hold real file systems. Bound to a folder list
// box, it shows the volume of the box's current folder, and choosing a volume moves the box
// to the folder it was last in on that volume, or to the volume's root.
class DriveComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit DriveComboBox(QWidget *parent = nullptr);

  void setDirList(DirectoryListBox *list);
  // Reads the mounted volumes again.
  void readVolumes();
  // The root folder of each volume listed, in the list's order.
  QStringList volumeRoots() const;
  // The listed volume that holds `folder`: the one with the longest root that contains it.
  int volumeIndexOf(const QString &folder) const;

private:
  void followList();
  void volumeChosen(int index);

  QPointer<DirectoryListBox> m_list;
  QHash<QString, QString> m_lastFolder; // volume root -> last current folder on it
};
