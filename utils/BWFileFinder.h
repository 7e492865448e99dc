#pragma once

// A small component that lists the entries of a folder (and, when asked, of every
// sub-folder below it, depth first) whose names match a mask and whose attributes pass a
// filter. It owns its result list.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <initializer_list>

enum TFileAttrKind : quint8 {
  ffaReadOnly,
  ffaHidden,
  ffaSysFile,
  ffaVolumeID,
  ffaDirectory,
  ffaArchive,
  ffaAnyFile
};

// A set of TFileAttrKind kept in one byte: bit n stands for the kind of ordinal n.
class TFileAttr {
public:
  constexpr TFileAttr() = default;
  constexpr TFileAttr(std::initializer_list<TFileAttrKind> kinds) {
    for (const TFileAttrKind kind : kinds)
      m_bits |= quint8(1u << kind);
  }
  constexpr bool contains(TFileAttrKind kind) const { return m_bits & (1u << kind); }
  constexpr quint8 bits() const { return m_bits; }
  friend constexpr bool operator==(TFileAttr, TFileAttr) = default;

private:
  quint8 m_bits = 0;
};

class TBWFileFinder : public QObject {
  Q_OBJECT
  Q_PROPERTY(TFileAttr FileAttr READ FileAttr WRITE SetFileAttr)
  Q_PROPERTY(bool InSubFolders READ InSubFolders WRITE SetInSubFolders)
  Q_PROPERTY(QString Path READ Path WRITE SetPath)
  Q_PROPERTY(QString FileMask READ FileMask WRITE SetFileMask)

public:
  // Starts at the process's current folder with mask "*.*", [ffaAnyFile] and no
  // sub-folders.
  explicit TBWFileFinder(QObject *AOwner = nullptr);

  TFileAttr FileAttr() const { return fAttr; }
  void SetFileAttr(TFileAttr value) { fAttr = value; }
  bool InSubFolders() const { return fSubFolder; }
  void SetInSubFolders(bool value) { fSubFolder = value; }
  QString Path() const { return fPath; }
  // Takes `value` only when it differs from the current path, is not empty and names an
  // existing folder; stores it with a trailing "/". A refused value is ignored silently.
  void SetPath(const QString &value);
  QString FileMask() const { return fFileMask; }
  void SetFileMask(const QString &value) { fFileMask = value; }

  // Lists the matches below Path into the component's own list and returns that list; its
  // contents last until the next search.
  const QStringList &SearchForFiles();
  // The folders (each ending in "/") that the last search could not list, wholly or in part,
  // in the order it met them. What they hold is missing from the results; a link leading
  // back to a folder above it is no failure and is not counted.
  const QStringList &UnreadFolders() const { return unread; }

private:
  class Descent;
  // `F` ends in "/"; `fd`, which it closes, is the folder open for listing, the deepest of
  // `descent`. A link to a folder is followed unless it leads back to a folder of the
  // descent itself: a folder reached by two different links is searched under both.
  void SearchFolder(const QString &F, int fd, Descent &descent);

  QStringList s;
  QStringList unread;
  bool fSubFolder = false;
  TFileAttr fAttr;
  QString fPath;
  QString fFileMask;
};
