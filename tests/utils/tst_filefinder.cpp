/*
 * Checks the file finder against one fixed tree built in initTestCase and against trees that
 * single tests build beside it. The checks cover its defaults and properties, which values SetPath
 * keeps, which names each mask and attribute set lets through, the order of results, reuse of the
 * result list, the folders it records as unread, and how it meets links, names that are not UTF-8
 * and paths longer than the system limit. Results are full paths, and relative cuts the searched
 * folder off so rows can compare short names.
 */
#include "BWFileFinder.h"
#include "filenames.h"
#include "testsupport.h"
#include "userpermissions.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets TFileAttr serve as a data column of search_data.
Q_DECLARE_METATYPE(TFileAttr)

namespace {

void makeFolder(const QString &path) { QVERIFY2(QDir().mkpath(path), qPrintable(path)); }

// The finder's results with the folder it searched cut off the front.
QStringList relative(const QStringList &paths, const QString &folder) {
  QStringList result;
  for (const QString &path : paths)
    result << (path.startsWith(folder) ? path.mid(folder.size()) : QStringLiteral("<") + path);
  return result;
}

// Whether every path can be opened by the text it is listed as.
bool allOpen(const QStringList &paths) {
  for (const QString &path : paths) {
    // Each path is opened read-only from its listed text through filenames::openPath, and the
    // first failure ends the check.
    const int fd = filenames::openPath(path, O_RDONLY);
    if (fd < 0)
      return false;
    close(fd);
  }
  return true;
}

// A search for *.log through all sub-folders, the finder's other settings left at their defaults.
QStringList searchLogs(const QString &folder) {
  TBWFileFinder finder;
  finder.SetPath(folder);
  finder.SetFileMask(QStringLiteral("*.log"));
  finder.SetInSubFolders(true);
  return finder.SearchForFiles();
}

} // namespace

class TestFileFinder : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void freshFinder();
  void setPath_data();
  void setPath();
  void search_data();
  void search();
  void depthFirstInNameOrder();
  void repeatedSearchReusesTheList();
  void folderThatCannotBeReadAddsNothing();
  void linksAreFollowedUnlessTheyLeadBackUp();
  void namesThatAreNotUtf8AreListedOpenably();
  void treeDeeperThanThePathLimit();

private:
  QTemporaryDir m_dir;
  QString m_root; // the fixture tree, ending in "/"
};

// root: 1.log, A.LOG, notes.txt, .hidden.log, the folders archive.log (inner.log),
// B (2.log), C (3.log, D/4.log and the link "up" back to root) and the hidden .hid
// (secret.log).
void TestFileFinder::initTestCase() {
  QVERIFY(m_dir.isValid());
  // Tests that build their own trees use other folders of m_dir, so this fixture stays as
  // described above.
  m_root = m_dir.filePath(QStringLiteral("root")) + '/';
  for (const char *folder : {"archive.log", "B", "C/D", ".hid"})
    makeFolder(m_root + folder);
  for (const char *file : {"1.log", "A.LOG", "notes.txt", ".hidden.log", "archive.log/inner.log",
                           "B/2.log", "C/3.log", "C/D/4.log", ".hid/secret.log"})
    writeFile(m_root + file);
  // C/up points at root, the folder above C, so a sub-folder search must not go round through it.
  QVERIFY(QFile::link(QStringLiteral(".."), m_root + "C/up"));
}

void TestFileFinder::freshFinder() {
  const TBWFileFinder finder;
  // A fresh finder starts at the current folder, with a trailing slash.
  QCOMPARE(finder.Path(), QDir::currentPath() + '/');
  QCOMPARE(finder.FileMask(), QStringLiteral("*.*"));
  QCOMPARE(finder.FileAttr(), TFileAttr{ffaAnyFile});
  // The raw bits of the default attribute set are fixed as well as the set itself.
  QCOMPARE(finder.FileAttr().bits(), quint8(0x40));
  QCOMPARE(finder.InSubFolders(), false);

  QStringList properties;
  const QMetaObject *meta = finder.metaObject();
  // Starting at propertyOffset skips the properties QObject declares, so only the finder's own are
  // listed, in their declared order.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    properties << meta->property(i).name();
  QCOMPARE(properties, (QStringList{"FileAttr", "InSubFolders", "Path", "FileMask"}));
}

void TestFileFinder::setPath_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("stored");
  QTest::newRow("without delimiter") << "B"
                                     << "B/";
  QTest::newRow("with delimiter") << "B/"
                                  << "B/";
  // A value that is not an existing folder, whether missing, a file or empty, leaves the previous
  // path C/ in place.
  QTest::newRow("folder that does not exist") << "nothing"
                                              << "C/";
  QTest::newRow("a file") << "1.log"
                          << "C/";
  QTest::newRow("empty") << ""
                         << "C/";
  // A link to a folder is kept under its own name, not resolved.
  QTest::newRow("link to a folder") << "C/up"
                                    << "C/up/";
}

void TestFileFinder::setPath() {
  QFETCH(QString, value);
  QFETCH(QString, stored);
  TBWFileFinder finder;
  // The path is set to C first, so a refused value shows by leaving C/.
  finder.SetPath(m_root + "C");
  // The empty row passes the empty string itself rather than m_root.
  finder.SetPath(value.isEmpty() ? value : m_root + value);
  QCOMPARE(finder.Path(), m_root + stored);
  QCOMPARE(finder.property("Path").toString(), m_root + stored);
}

void TestFileFinder::search_data() {
  QTest::addColumn<QString>("mask");
  QTest::addColumn<TFileAttr>("attr");
  QTest::addColumn<bool>("subFolders");
  QTest::addColumn<QStringList>("found");

  const TFileAttr any{ffaAnyFile};
  // The folder archive.log matches *.log and is listed with the files; .hidden.log comes first
  // because "." sorts before digits and letters.
  const QStringList topLogs{".hidden.log", "1.log", "A.LOG", "archive.log"};
  QTest::newRow("*.log, top folder only") << "*.log" << any << false << topLogs;
  // archive.log is listed among its folder's own matches; its content follows in pass 2.
  // The hidden folder is never entered, and the link back up to root is not followed.
  QTest::newRow("*.log, sub-folders")
      << "*.log" << any << true
      << topLogs + QStringList{"archive.log/inner.log", "B/2.log", "C/3.log", "C/D/4.log"};
  QTest::newRow("*.LOG matches either case") << "*.LOG" << any << false << topLogs;
  // The extension matches in any case, and "?" stands for exactly one character, so .hidden.log
  // and archive.log are left out.
  QTest::newRow("? is one character") << "?.lOg" << any << false << QStringList{"1.log", "A.LOG"};
  QTest::newRow("a*") << "a*" << any << false << QStringList{"A.LOG", "archive.log"};
  QTest::newRow("*.txt") << "*.txt" << any << false << QStringList{"notes.txt"};
  QTest::newRow("no match") << "*.zip" << any << true << QStringList{};
  // *.* matches every name, including dotless ones such as B and C and the entries . and ..
  // themselves.
  QTest::newRow("defaults list everything, . and .. too")
      << "*.*" << any << false
      << QStringList{".",     "..",          ".hid", ".hidden.log", "1.log",
                     "A.LOG", "archive.log", "B",    "C",           "notes.txt"};
  // Each folder lists its own names, . and .. included, before its sub-folders' contents; .hid and
  // C/up appear as names but are never entered.
  QTest::newRow("defaults with sub-folders") << "*.*" << any << true
                                             << QStringList{".",
                                                            "..",
                                                            ".hid",
                                                            ".hidden.log",
                                                            "1.log",
                                                            "A.LOG",
                                                            "archive.log",
                                                            "B",
                                                            "C",
                                                            "notes.txt",
                                                            "archive.log/.",
                                                            "archive.log/..",
                                                            "archive.log/inner.log",
                                                            "B/.",
                                                            "B/..",
                                                            "B/2.log",
                                                            "C/.",
                                                            "C/..",
                                                            "C/3.log",
                                                            "C/D",
                                                            "C/up",
                                                            "C/D/.",
                                                            "C/D/..",
                                                            "C/D/4.log"};
  // Without ffaAnyFile, folders and hidden names drop out of the list, but sub-folders such as
  // archive.log are still searched.
  const QStringList plainFiles{"1.log",   "A.LOG",   "archive.log/inner.log",
                               "B/2.log", "C/3.log", "C/D/4.log"};
  QTest::newRow("empty set: neither hidden nor folders")
      << "*.log" << TFileAttr{} << true << plainFiles;
  QTest::newRow("archive filters nothing")
      << "*.log" << TFileAttr{ffaArchive} << true << plainFiles;
  QTest::newRow("read-only and volume filter nothing")
      << "*.log" << TFileAttr{ffaReadOnly, ffaVolumeID} << true << plainFiles;
  // Hidden names come through, but folders do not, so archive.log is missing.
  QTest::newRow("hidden lets hidden files through")
      << "*.log" << TFileAttr{ffaHidden} << false << QStringList{".hidden.log", "1.log", "A.LOG"};
  QTest::newRow("system files: there are none")
      << "*.log" << TFileAttr{ffaSysFile} << false << QStringList{"1.log", "A.LOG"};
  // Folders come through, . and .. among them, but the hidden .hid and .hidden.log do not; plain
  // files always do.
  QTest::newRow("directory lets folders through, not hidden ones")
      << "*.*" << TFileAttr{ffaDirectory} << false
      << QStringList{".", "..", "1.log", "A.LOG", "archive.log", "B", "C", "notes.txt"};
  // ffaAnyFile wins over every other flag given with it.
  QTest::newRow("any file with others is any file")
      << "*.log" << TFileAttr{ffaReadOnly, ffaDirectory, ffaAnyFile} << false << topLogs;
}

void TestFileFinder::search() {
  QFETCH(QString, mask);
  QFETCH(TFileAttr, attr);
  QFETCH(bool, subFolders);
  QFETCH(QStringList, found);
  TBWFileFinder finder;
  finder.SetPath(m_root);
  finder.SetFileMask(mask);
  finder.SetFileAttr(attr);
  finder.SetInSubFolders(subFolders);
  QCOMPARE(relative(finder.SearchForFiles(), m_root), found);
}

// Each folder's own matches come before its sub-folders' contents, and names are ordered
// as NTFS lists them: upper-cased, code unit by code unit (so "_" follows the letters),
// whatever order the folders were made in.
void TestFileFinder::depthFirstInNameOrder() {
  const QString a = m_dir.filePath(QStringLiteral("A")) + '/';
  makeFolder(a + "C/D");
  makeFolder(a + "B");
  // The files are made in an order unlike the expected one, so the result's order comes from
  // sorting.
  for (const char *file : {"C/D/4.log", "C/3.log", "B/2.log", "_.log", "c.log", "1.log"})
    writeFile(a + file);

  TBWFileFinder finder;
  // Given without a trailing slash, yet every result starts with a, which ends in one.
  finder.SetPath(m_dir.filePath(QStringLiteral("A")));
  finder.SetFileMask("*.log");
  finder.SetInSubFolders(true);
  // Upper-cased, the names compare as 1, C and _ by code unit, so digits come first, then letters,
  // then the underscore; the lower-case c, if compared as it stands, would come after the
  // underscore.
  QCOMPARE(finder.SearchForFiles(), (QStringList{a + "1.log", a + "c.log", a + "_.log",
                                                 a + "B/2.log", a + "C/3.log", a + "C/D/4.log"}));
}

void TestFileFinder::repeatedSearchReusesTheList() {
  TBWFileFinder finder;
  finder.SetPath(m_root);
  finder.SetFileMask("*.txt");
  // A reference to the finder's own list, which is refilled on every call.
  const QStringList &first = finder.SearchForFiles();
  QCOMPARE(first, QStringList{m_root + "notes.txt"});
  finder.SetFileMask("1.*");
  const QStringList &second = finder.SearchForFiles();
  QCOMPARE(&second, &first);
  QCOMPARE(second, QStringList{m_root + "1.log"});
}

void TestFileFinder::folderThatCannotBeReadAddsNothing() {
  // The folder exists when SetPath takes it and is removed before the search, which then finds
  // nothing and records the folder, with its slash, as unread.
  const QString gone = m_dir.filePath(QStringLiteral("gone"));
  makeFolder(gone + "/sub");
  writeFile(gone + "/sub/x.log");
  TBWFileFinder finder;
  finder.SetPath(gone);
  finder.SetInSubFolders(true);
  QVERIFY(QDir(gone).removeRecursively());
  QCOMPARE(finder.SearchForFiles(), QStringList{});
  QCOMPARE(finder.UnreadFolders(), QStringList{gone + '/'});

  // Among readable folders and a link back up (which is no failure), two closed ones: each
  // is named once, in the order met, and the rest of the tree is listed whole.
  const QString locked = m_dir.filePath(QStringLiteral("locked")) + '/';
  for (const char *file : {"y.log", "a/1.log", "a/closed/x.log", "b/2.log", "shut/z.log"})
    writeFile(locked + file);
  QVERIFY(QFile::link(QStringLiteral(".."), locked + "b/up"));
  const auto setOpen = [&](bool open) {
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Owner read, write and search on, or no permissions at all.
    for (const char *folder : {"a/closed", "shut"})
      QVERIFY(QFile::setPermissions(locked + folder, open ? all : QFileDevice::Permissions()));
  };
  setOpen(false);
  // Sub-folder search is still on from the first part.
  finder.SetPath(locked);
  finder.SetFileMask("*.log");
  QStringList found, unread;
  {
    // The search runs inside this scope so that a process with a superuser's powers still meets
    // the closed folders.
    UserPermissions asUser;
    QVERIFY(asUser.inForce());
    found = finder.SearchForFiles();
    unread = finder.UnreadFolders();
  }
  setOpen(true);
  // The folder's own y.log comes first, then a and b in order; b/up is not followed.
  QCOMPARE(relative(found, locked), (QStringList{"y.log", "a/1.log", "b/2.log"}));
  QCOMPARE(relative(unread, locked), (QStringList{"a/closed/", "shut/"}));

  // The next search forgets the last one's failures.
  QCOMPARE(finder.SearchForFiles().size(), 5);
  QCOMPARE(finder.UnreadFolders(), QStringList{});
}

// A folder reached by two links is searched under both; a link back to a folder above it
// on the way down is not entered, however it is written.
void TestFileFinder::linksAreFollowedUnlessTheyLeadBackUp() {
  const QString top = m_dir.filePath(QStringLiteral("links")) + '/';
  writeFile(top + "A/1.log");
  makeFolder(top + "B");
  QVERIFY(QFile::link(QStringLiteral("../A"), top + "B/toA"));
  QVERIFY(QFile::link(QStringLiteral(".."), top + "A/up"));
  // B/toA leads sideways to A and is searched. A/up and B/toA/up lead to top, and B/self, written
  // as an absolute path, leads to B: each is a folder above on the way down, so none is entered.
  QVERIFY(QFile::link(top + "B", top + "B/self"));
  QCOMPARE(relative(searchLogs(top), top), (QStringList{"A/1.log", "B/toA/1.log"}));
}

// A name is bytes: files and folders whose names are not UTF-8 are listed, searched, and
// open by the paths listed.
void TestFileFinder::namesThatAreNotUtf8AreListedOpenably() {
  const QString top = m_dir.filePath(QStringLiteral("bytes"));
  makeFolder(top);
  const QByteArray topBytes = filenames::encode(top);
  // The names are made by the raw calls from bytes that are not UTF-8, so no text conversion
  // touches them.
  QCOMPARE(mkdir(topBytes + "/\xFF folder", 0700), 0);
  for (const QByteArray &name : {QByteArray("/caf\xE9.log"), QByteArray("/\xFF folder/2.log")}) {
    const int fd = open(topBytes + name, O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    close(fd);
  }
  const QStringList found = searchLogs(top);
  // The expected paths are decoded from the same bytes, so listing and decoding must agree, and
  // allOpen then proves the listed text still opens.
  QCOMPARE(found, (QStringList{filenames::decode(topBytes + "/caf\xE9.log"),
                               filenames::decode(topBytes + "/\xFF folder/2.log")}));
  QVERIFY(allOpen(found));
  // The tree is removed at once, so later tests in m_dir meet none of these names.
  QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), top}), 0);
}

// The logs at the top and at the bottom of a tree whose deepest path is longer than the
// system takes are both listed and open, and a loop at the bottom is not entered.
void TestFileFinder::treeDeeperThanThePathLimit() {
  const QString top = m_dir.filePath(QStringLiteral("deep"));
  writeFile(top + "/top.log");
  const QByteArray name(40, 'n');
  // Each level is made and opened relative to its parent's descriptor, so no call takes the full
  // path, which grows past PATH_MAX.
  int at = open(filenames::encode(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  QString deepest = top;
  // With Linux's PATH_MAX of 4096, the loop stops once the text passes 8192 characters, about 200
  // levels of 41 characters each.
  while (deepest.size() < 2 * PATH_MAX) {
    QCOMPARE(mkdirat(at, name.constData(), 0700), 0);
    const int next = openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The parent's descriptor is closed once the child's is open, so only one is held at a time.
    close(at);
    QVERIFY(next >= 0);
    at = next;
    deepest += '/' + QString::fromLatin1(name);
  }
  close(openat(at, "bottom.log", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  // loop points from the deepest folder back to top, a folder above it.
  QCOMPARE(symlinkat(filenames::encode(top).constData(), at, "loop"), 0);
  close(at);

  const QStringList found = searchLogs(top);
  // The bottom log's listed path is longer than PATH_MAX, yet it must still be found and opened.
  QCOMPARE(found, (QStringList{top + "/top.log", deepest + "/bottom.log"}));
  QVERIFY(allOpen(found));
  QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), top}), 0);
}

BRELLIN_TEST_MAIN(TestFileFinder)
#include "tst_filefinder.moc"
