#pragma once

#include <QString>
#include <QTreeWidget>

// The folder list box: the current folder's path from the root down, one folder a line,
// each line indented one step further, then the current folder's sub-folders. A single
// click on a line makes that folder the current one.
class DirectoryListBox : public QTreeWidget {
  Q_OBJECT
public:
  static constexpr int lineHeight = 19;

  explicit DirectoryListBox(QWidget *parent = nullptr);

  // The current folder as an absolute path, without a trailing "/" except for the root.
  QString Directory() const { return m_directory; }
  // Makes `folder` current; a folder that does not exist throws FileOpenError. Setting the
  // folder already current changes nothing and emits nothing.
  void setDirectory(const QString &folder);

  // The line of a folder shown in the list, or nullptr.
  QTreeWidgetItem *lineOf(const QString &folder) const;

signals:
  // The current folder has changed.
  void changed();

protected:
  // The lines are indented by their depth alone: no expand marks or branch lines.
  void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override {}

private:
  void rebuild();
  void openLine(QTreeWidgetItem *line);

  QString m_directory;
};
