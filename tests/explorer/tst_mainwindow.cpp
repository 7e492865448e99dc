// The main window as built: its controls under their names, the layout at the design size
// and when resized, the splitters, the grid's settings, the folder tree, the drive box and
// the date pickers, the wiring of events to handlers, the centring at the first showing,
// the activation rule and the reporting of a handler's exception.
#include "BWFileFinder.h"
#include "brellinview.h"
#include "cellgrid.h"
#include "codememo.h"
#include "datepicker.h"
#include "datetimetext.h"
#include "directorylistbox.h"
#include "drivecombobox.h"
#include "errors.h"
#include "kvdtools.h"
#include "loggridview.h"
#include "logtablemodel.h"
#include "screens.h"
#include "shellopen.h"
#include "snapsplitter.h"
#include "testsupport.h"
#include "virtualtable.h"
#include "waitpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

class FixedScreens : public ScreenSource {
public:
  explicit FixedScreens(QList<QRect> monitors) : m_monitors(std::move(monitors)) {}
  QSize primarySize() const override { return m_monitors.first().size(); }
  QList<QRect> monitors() const override { return m_monitors; }

private:
  QList<QRect> m_monitors;
};

// Drags a splitter's bar by `delta` pixels with the mouse.
void dragSplitter(SnapSplitter *splitter, int delta) {
  QSplitterHandle *handle = splitter->handle(1);
  const QPoint start = handle->rect().center();
  const QPoint end = splitter->orientation() == Qt::Horizontal ? start + QPoint(delta, 0)
                                                               : start + QPoint(0, delta);
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
}

} // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

private:
  // A window whose settings file keeps it from loading at activation, on the test's folder.
  void startWindow(bool show = true) {
    const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
    QFile::remove(ini);
    for (auto [key, value] :
         {std::pair{"Directory", m_dir.path()}, std::pair{"AutoSearch", QStringLiteral("0")},
          std::pair{"splitter", QStringLiteral("170")},
          std::pair{"bsplitter", QStringLiteral("185")},
          std::pair{"csplitter", QStringLiteral("89")}})
      iniValue(ini, QStringLiteral("General"), QString::fromLatin1(key), value, 0);
    Tacc_explorer_::setProgramFolder(m_dir.path());
    m_window = std::make_unique<Tacc_explorer_>();
    m_window->setFormatSettings(dayFirstSettings());
    if (show) {
      m_window->show();
      QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
  }

  // Shows the window at the design size of its client area, 784 x 561.
  void atDesignSize() {
    m_window->resize(784, 561);
    QTRY_COMPARE(m_window->centralWidget()->size(), QSize(784, 561));
  }

  template <typename T> T *control(const char *name) {
    return m_window->findChild<T *>(QString::fromLatin1(name));
  }

  QTemporaryDir m_dir;
  std::unique_ptr<Tacc_explorer_> m_window;

private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("APPDATA", m_dir.filePath(QStringLiteral("appdata")).toUtf8());
  }

  void cleanup() {
    m_window.reset();
    Tacc_explorer_::setProgramFolder({});
    setScreenSource(nullptr);
  }

  void controlsAtStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    const auto row = [](const char *name, const char *kind, const QString &text, bool visible) {
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << text
                          << visible;
    };
    row("leftpanel", "QWidget", {}, true);
    row("DriveComboBox1", "DriveComboBox", {}, true);
    row("Panel4", "QWidget", {}, true);
    row("Label3", "QLabel", "Lines:", true);
    row("count_files", "QLabel", "0", true);
    row("current_dir", "QCheckBox", "Current dir", true);
    row("auto_search", "QCheckBox", "Auto search", true);
    row("DirectoryListBoxEx1", "DirectoryListBox", {}, true);
    row("Splitter1", "SnapSplitter", {}, true);
    row("Panel1", "QWidget", {}, true);
    row("Panel2", "QWidget", {}, true);
    row("Label1", "QLabel", "From", true);
    row("date_from", "DatePicker", {}, true);
    row("Label2", "QLabel", "to", true);
    row("date_to", "DatePicker", {}, true);
    row("comb", "QComboBox", {}, true);
    row("search_text", "QLineEdit", {}, true);
    row("go_search", "QPushButton", "Refresh", true);
    row("tlist", "LogGridView", {}, true);
    row("Splitter2", "SnapSplitter", {}, true);
    row("bottompanel", "QWidget", {}, true);
    row("field_view", "CodeMemo", {}, true);
    row("Splitter3", "SnapSplitter", {}, true);
    row("csv_perigrafh", "CellGrid", {}, false);
    row("Panel3", "QWidget", {}, true);
    row("selected_dir", "QLabel", {}, true);
    row("ProgressBar", "QProgressBar", {}, true);
    row("pw", "WaitPanel", "Παρακαλώ περιμένετε", false);
    row("pwshape", "QFrame", {}, false);
    row("pb", "QProgressBar", {}, false);
  }

  // Every control is there under its name, with its text, and shown or hidden as at start.
  void controlsAtStart() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    startWindow();
    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
    QCOMPARE(widget->isVisible(), visible);
    if (auto *label = qobject_cast<QLabel *>(widget); label && !text.isEmpty())
      QCOMPARE(label->text(), text);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
      QCOMPARE(button->text(), text);
    if (auto *panel = qobject_cast<WaitPanel *>(widget))
      QCOMPARE(panel->Caption(), text);
  }

  void stateAtStart() {
    startWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Brellin - KVD systems"));
    QCOMPARE(m_window->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(m_window->font().pixelSize(), 11);
    QVERIFY(!m_window->current_dir->isChecked());
    QVERIFY(!m_window->auto_search->isChecked());
    QCOMPARE(m_window->comb->currentIndex(), -1);
    QCOMPARE(m_window->comb->currentText(), QString());
    QVERIFY(!m_window->comb->isEditable());
    const QStringList presets{"Always",
                              "Today",
                              "Yesterday",
                              "The day before yesterday",
                              "Current month",
                              "Previous month",
                              "This year",
                              "Same month last year",
                              "Last year",
                              "1st quarter",
                              "2nd quarter",
                              "3rd quarter",
                              "4th quarter",
                              "1st quarter last year",
                              "2nd quarter last year",
                              "3rd quarter last year",
                              "4th quarter last year"};
    QStringList items;
    for (int i = 0; i < m_window->comb->count(); ++i)
      items << m_window->comb->itemText(i);
    QCOMPARE(items, presets);
    QCOMPARE(m_window->search_text->text(), QString());
    QCOMPARE(m_window->search_text->placeholderText(), QStringLiteral("Filter"));
    QCOMPARE(m_window->count_files->text(), QStringLiteral("0"));
    QCOMPARE(m_window->ProgressBar->minimum(), 0);
    QCOMPARE(m_window->ProgressBar->value(), 0);
    QVERIFY(!m_window->ProgressBar->isTextVisible());
    QVERIFY(!m_window->transaction->Active());
    QCOMPARE(m_window->transaction->RecordCount(), 0);
    QVERIFY(!m_window->Splitter3->handleVisible());

    QCOMPARE(m_window->fileFinder->FileMask(), QStringLiteral("*.*"));
    QVERIFY(m_window->fileFinder->InSubFolders());
    QCOMPARE(m_window->fileFinder->FileAttr(), TFileAttr({ffaAnyFile}));

    // The field components read the fields of the table's definition, in its order.
    const QList<std::pair<TableField *, const char *>> fields{
        {m_window->transactionaa, "aa"},
        {m_window->transactiondate, "date"},
        {m_window->transactionuser, "user"},
        {m_window->transactionkey_, "key_"},
        {m_window->transactionkey, "key"},
        {m_window->transactionvalue_, "value_"},
        {m_window->transactionvalue, "value"},
        {m_window->transactionline, "line"},
        {m_window->transactionfilename, "filename"}};
    for (auto [field, name] : fields)
      QCOMPARE(field->FieldName(), QString::fromLatin1(name));
  }

  void designLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // in the client area
    const auto row = [](const char *name, QRect geometry) {
      QTest::newRow(name) << QString::fromLatin1(name) << geometry;
    };
    row("leftpanel", {0, 0, 170, 532});
    row("DriveComboBox1", {0, 0, 170, 19});
    row("Panel4", {0, 19, 170, 78});
    row("DirectoryListBoxEx1", {0, 97, 170, 435});
    row("Panel1", {173, 0, 611, 532});
    row("Panel2", {173, 0, 611, 29});
    row("comb", {173 + 294, 4, 137, 21});
    row("search_text", {173 + 434, 4, 97, 21});
    row("go_search", {173 + 532, 2, 75, 25});
    row("tlist", {173, 29, 611, 315});
    row("bottompanel", {173, 347, 611, 185});
    row("field_view", {173, 347, 611, 185}); // the whole panel while the cells are hidden
    row("Panel3", {0, 532, 784, 29});
    row("selected_dir", {0, 532, 784, 15});
    row("ProgressBar", {0, 547, 784, 14});
  }

  // At the design size every docked control has its design place and size.
  void designLayout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    startWindow();
    atDesignSize();
    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY(widget);
    const QRect actual(widget->mapTo(m_window->centralWidget(), QPoint(0, 0)), widget->size());
    QCOMPARE(actual, geometry);
  }

  void fixedControls() {
    startWindow();
    atDesignSize();
    const auto geometryOf = [this](const char *name) { return control<QWidget>(name)->geometry(); };
    QCOMPARE(geometryOf("Label3").topLeft(), QPoint(14, 12));
    QCOMPARE(geometryOf("count_files").topLeft(), QPoint(48, 12));
    QCOMPARE(geometryOf("current_dir").topLeft(), QPoint(11, 34));
    QCOMPARE(geometryOf("current_dir").height(), 17);
    QCOMPARE(geometryOf("auto_search").topLeft(), QPoint(11, 54));
    QVERIFY(geometryOf("auto_search").width() >= 73);
    QCOMPARE(geometryOf("pw"), QRect(900, 200, 300, 100));
    QCOMPARE(geometryOf("pb"), QRect(52, 60, 197, 9));
    QCOMPARE(m_window->pb->parentWidget(), m_window->pw);
    QCOMPARE(m_window->pwshape->parentWidget(), m_window->pw);
    QCOMPARE(m_window->pwshape->frameShape(), QFrame::Box);
    // The frame follows the panel when it is sized anew.
    m_window->pw->resize(320, 120);
    m_window->pw->show();
    QTRY_COMPARE(m_window->pwshape->geometry(), QRect(0, 0, 320, 120));
    QCOMPARE(m_window->DriveComboBox1->height(), 19);
    QCOMPARE(m_window->Panel2->height(), 29);
    QCOMPARE(m_window->Panel3->height(), 29);
    QCOMPARE(m_window->ProgressBar->height(), 14);
    QCOMPARE(m_window->Splitter1->handleWidth(), 3);
    QCOMPARE(m_window->Splitter2->handleWidth(), 3);
    QCOMPARE(m_window->Splitter1->handle(1)->palette().color(QPalette::Window), QColor(Qt::green));
    QCOMPARE(m_window->Splitter2->handle(1)->palette().color(QPalette::Window), QColor(Qt::green));
    // The pickers end where the design puts them; "From" and "to" stand before them.
    QCOMPARE(m_window->date_to->geometry().right() + 1, 290);
    QCOMPARE(m_window->date_to->height(), 21);
    QVERIFY(m_window->Label2->geometry().right() < m_window->date_to->x());
    QVERIFY(m_window->date_from->geometry().right() < m_window->Label2->x());
    QVERIFY(m_window->Label1->geometry().right() < m_window->date_from->x());
    QVERIFY(m_window->Label1->x() >= 0);
  }

  // Widening the window moves the top bar's controls with the right edge and widens the
  // grid; the bottom strip stays across the whole width, under the left panel too.
  void resizeKeepsAnchors() {
    startWindow();
    atDesignSize();
    QList<QWidget *> bar{m_window->Label1,   m_window->date_from, m_window->Label2,
                         m_window->date_to,  m_window->comb,      m_window->search_text,
                         m_window->go_search};
    QList<int> lefts;
    for (QWidget *widget : bar)
      lefts << widget->x();
    m_window->resize(784 + 200, 561 + 100);
    QTRY_COMPARE(m_window->centralWidget()->size(), QSize(984, 661));
    for (qsizetype i = 0; i < bar.size(); ++i)
      QCOMPARE(bar[i]->x(), lefts[i] + 200);
    QCOMPARE(m_window->leftpanel->width(), 170);
    QCOMPARE(m_window->tlist->size(), QSize(811, 415));
    QCOMPARE(m_window->bottompanel->height(), 185);
    QCOMPARE(m_window->Panel3->geometry(), QRect(0, 632, 984, 29));
  }

  // Closing the window runs FormClose, which saves the settings, and ends the message loop
  // with exit code 0.
  void closingEndsTheProgram() {
    startWindow();
    const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
    QCOMPARE(iniValue(ini, "General", "pos", "<none>", 1), QString()); // read at creation
    QTimer::singleShot(0, m_window.get(), &QWidget::close);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(iniValue(ini, "General", "pos", "<none>", 1).size(), 22);
  }

  // A long path is shortened in the middle and never widens the window.
  void selectedDirElides() {
    startWindow();
    atDesignSize();
    const QString path = QStringLiteral("/start") + QString(300, u'x') + QStringLiteral("/end");
    m_window->selected_dir->setText(path);
    QCOMPARE(m_window->selected_dir->text(), path);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->centralWidget()->width(), 784);
    const QImage image = m_window->selected_dir->grab().toImage();
    // Text is drawn at both ends: the start and the end of the path are kept.
    const auto inked = [&image](int x0, int x1) {
      for (int x = x0; x < x1; ++x)
        for (int y = 0; y < image.height(); ++y)
          if (qGray(image.pixel(x, y)) < 100)
            return true;
      return false;
    };
    QVERIFY(inked(0, 30));
    QVERIFY(inked(image.width() - 60, image.width()));
  }

  void gridSettings() {
    startWindow();
    LogGridView *grid = m_window->tlist;
    QCOMPARE(grid->model(), m_window->transactionS);
    QCOMPARE(grid->model()->columnCount(), 5);
    const QList<std::pair<QString, int>> columns{
        {"date", 92}, {"user", 77}, {"key_", 306}, {"value_", 342}, {"line", 50}};
    for (int c = 0; c < 5; ++c) {
      QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), columns[c].first);
      QCOMPARE(grid->columnWidth(c), columns[c].second);
    }
    QCOMPARE(grid->rowHeight(), m_window->fontMetrics().height() + 4);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(grid->tabKeyNavigation());
    QVERIFY(grid->horizontalHeader()->sectionsMovable());
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(!grid->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(grid->palette().color(QPalette::Inactive, QPalette::Highlight),
             grid->palette().color(QPalette::Active, QPalette::Highlight));
    // The date settings give a new data source; the columns keep their widths.
    m_window->setFormatSettings(dayFirstSettings());
    QCOMPARE(grid->model(), m_window->transactionS);
    QCOMPARE(grid->columnWidth(3), 342);
  }

  // A click on a title selects nothing and sorts nothing.
  void titleClickDoesNothing() {
    startWindow();
    LogGridView *grid = m_window->tlist;
    QHeaderView *titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(2) + 10, titles->height() / 2));
    QVERIFY(grid->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!titles->isSortIndicatorShown());
    QCOMPARE(titles->visualIndex(2), 2);
  }

  void tabOrder() {
    startWindow();
    const QList<QWidget *> expected{m_window->date_from,      m_window->date_to,
                                    m_window->comb,           m_window->search_text,
                                    m_window->go_search,      m_window->tlist,
                                    m_window->field_view,     m_window->DirectoryListBoxEx1,
                                    m_window->DriveComboBox1, m_window->current_dir,
                                    m_window->auto_search};
    // Walk the focus chain as Tab does, skipping what cannot take the focus by Tab.
    QList<QWidget *> seen;
    QWidget *widget = m_window->date_from;
    do {
      if (expected.contains(widget) && !seen.contains(widget))
        seen << widget;
      widget = widget->nextInFocusChain();
    } while (widget != m_window->date_from && seen.size() < expected.size());
    QCOMPARE(seen, expected);
    // The table of cells, while shown, comes between the memo and the folder tree.
    bool cellsBetween = false;
    for (QWidget *next = m_window->field_view->nextInFocusChain();
         next != m_window->DirectoryListBoxEx1; next = next->nextInFocusChain())
      cellsBetween |=
          next == m_window->csv_perigrafh || m_window->csv_perigrafh->isAncestorOf(next);
    QVERIFY(cellsBetween);
  }

  void splitterSnaps_data() {
    QTest::addColumn<QString>("splitter");
    QTest::addColumn<int>("delta");    // the drag, in pixels, along the splitter
    QTest::addColumn<int>("expected"); // the sized pane's extent after the drag
    // Splitter1 sizes the left panel (170), Splitter2 the bottom panel (185) below it.
    QTest::newRow("a click moves nothing") << "Splitter1" << 0 << 170;
    QTest::newRow("left panel to 31") << "Splitter1" << -139 << 31;
    QTest::newRow("left panel to 29 snaps shut") << "Splitter1" << -141 << 0;
    QTest::newRow("left panel to 5 snaps shut") << "Splitter1" << -165 << 0;
    QTest::newRow("left panel wider") << "Splitter1" << 50 << 220;
    QTest::newRow("bottom panel to 30") << "Splitter2" << 155 << 30;
    QTest::newRow("bottom panel to 29 snaps shut") << "Splitter2" << 156 << 0;
    QTest::newRow("bottom panel higher") << "Splitter2" << -40 << 225;
  }

  // Dragging a splitter sets its pane's size on release; under 30 pixels the pane shuts.
  void splitterSnaps() {
    QFETCH(QString, splitter);
    QFETCH(int, delta);
    QFETCH(int, expected);
    startWindow();
    atDesignSize();
    auto *bar = m_window->findChild<SnapSplitter *>(splitter);
    QVERIFY(bar);
    QVERIFY(!bar->opaqueResize());
    dragSplitter(bar, delta);
    QCOMPARE(bar->paneSize(), expected);
    QWidget *pane =
        splitter == QLatin1String("Splitter1") ? m_window->leftpanel : m_window->bottompanel;
    QCOMPARE(splitter == QLatin1String("Splitter1") ? pane->width() : pane->height(), expected);
  }

  // The sizes the settings give are taken as they are, also for a hidden pane, and read
  // back the same.
  void paneSizesSet() {
    startWindow();
    atDesignSize();
    m_window->Splitter1->setPaneSize(12); // no snapping when set, only when dragged
    QCOMPARE(m_window->leftpanel->width(), 12);
    m_window->Splitter2->setPaneSize(0);
    QCOMPARE(m_window->bottompanel->height(), 0);
    QCOMPARE(m_window->tlist->height(), 532 - 29 - 3);
    QVERIFY(!m_window->csv_perigrafh->isVisible());
    m_window->Splitter2->setPaneSize(200);
    m_window->Splitter3->setPaneSize(100);
    QCOMPARE(m_window->Splitter3->paneSize(), 100);
    QCOMPARE(m_window->csv_perigrafh->height(), 100);
    m_window->csv_perigrafh->show();
    m_window->Splitter3->setHandleVisible(true);
    QTRY_COMPARE(m_window->csv_perigrafh->height(), 100);
    QCOMPARE(m_window->field_view->height(), 200 - 100 - 3);
    // Hidden and shown again, as every click on the grid does, the table keeps its height.
    m_window->csv_perigrafh->hide();
    m_window->Splitter3->setHandleVisible(false);
    QTRY_COMPARE(m_window->field_view->height(), 200);
    m_window->csv_perigrafh->show();
    m_window->Splitter3->setHandleVisible(true);
    QTRY_COMPARE(m_window->csv_perigrafh->height(), 100);
    QCOMPARE(m_window->Splitter3->paneSize(), 100);
  }

  void centredPosition_data() {
    QTest::addColumn<QList<QRect>>("monitors");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("expected");
    const QRect full(0, 0, 1920, 1080);
    QTest::newRow("one monitor") << QList<QRect>{full} << QSize(800, 600) << QPoint(560, 240);
    QTest::newRow("two side by side")
        << QList<QRect>{full, full.translated(1920, 0)} << QSize(800, 600) << QPoint(1520, 240);
    QTest::newRow("odd sizes drop the remainder")
        << QList<QRect>{full} << QSize(801, 601) << QPoint(560, 240);
    QTest::newRow("wider than the desktop")
        << QList<QRect>{full} << QSize(2500, 600) << QPoint(0, 240);
    QTest::newRow("higher than the desktop, monitor left of the primary")
        << QList<QRect>{full, full.translated(-1920, 0)} << QSize(800, 1200) << QPoint(-400, 0);
  }

  void centredPosition() {
    QFETCH(QList<QRect>, monitors);
    QFETCH(QSize, outer);
    QFETCH(QPoint, expected);
    QRect desktop;
    for (const QRect &monitor : monitors)
      desktop |= monitor;
    QCOMPARE(Tacc_explorer_::centredOnDesktop(desktop, outer), expected);
  }

  void firstShowingCentres_data() {
    QTest::addColumn<QList<QRect>>("monitors");
    const QRect full(0, 0, 1920, 1080);
    QTest::newRow("one monitor") << QList<QRect>{full};
    QTest::newRow("two side by side") << QList<QRect>{full, full.translated(1920, 0)};
  }

  // The window goes to the centre at its first showing, and only then; the platform may
  // draw a frame around the client area, and the outer size is the one that counts.
  void firstShowingCentres() {
    QFETCH(QList<QRect>, monitors);
    FixedScreens screens(monitors);
    setScreenSource(&screens);
    startWindow(false);
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QRect frame = m_window->frameGeometry();
    QCOMPARE(frame.topLeft(),
             Tacc_explorer_::centredOnDesktop(monitors.first() | monitors.last(), frame.size()));
    QCOMPARE(m_window->size(), QSize(800, 600));
    m_window->hide();
    m_window->move(frame.topLeft() + QPoint(10, 10));
    m_window->show();
    QCOMPARE(m_window->frameGeometry().topLeft(), frame.topLeft() + QPoint(10, 10));
  }

  // The first showing is an activation; so is the focus coming back from another
  // non-modal window of the program. The return from a modal dialog, and the focus
  // leaving the program and coming back, are not.
  void activation() {
    startWindow(false);
    QCOMPARE(m_window->activationCount(), 0);
    m_window->show();
    QCOMPARE(m_window->activationCount(), 1);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(m_window->activationCount(), 1);

    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QCOMPARE(m_window->activationCount(), 1);
    m_window->activateWindow();
    QTRY_COMPARE(m_window->activationCount(), 2);
    // FormActivate ran: it puts back the folder the settings file holds.
    QCOMPARE(m_window->selected_dir->text(), QDir::cleanPath(m_dir.path()));

    QDialog modal(m_window.get());
    QTimer::singleShot(0, &modal, [&modal] {
      QVERIFY(QTest::qWaitForWindowActive(&modal));
      modal.accept();
    });
    modal.exec();
    m_window->activateWindow(); // the focus goes back to the window that opened the dialog
    QTRY_VERIFY(m_window->isActiveWindow());
    QTest::qWait(20);
    QCOMPARE(m_window->activationCount(), 2);

    // The program loses the focus to another application and gets it back.
    emit qGuiApp->focusWindowChanged(nullptr);
    emit qGuiApp->focusWindowChanged(m_window->windowHandle());
    QCOMPARE(m_window->activationCount(), 2);
    // Nor is a drop-down list of the window taking the focus and giving it back.
    m_window->comb->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget());
    m_window->comb->hidePopup();
    QTRY_VERIFY(m_window->isActiveWindow());
    QTest::qWait(20);
    QCOMPARE(m_window->activationCount(), 2);
  }

  // Only a form, a window or dialog in its own right, is another form: the focus coming back
  // from a drop-down list, calendar, menu or tool tip is no activation.
  void activationComesFromFormsOnly_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("activations");
    QTest::newRow("window") << int(Qt::Window) << 1;
    QTest::newRow("dialog") << int(Qt::Dialog) << 1;
    QTest::newRow("pop-up") << int(Qt::Popup) << 0;
    QTest::newRow("tool tip") << int(Qt::ToolTip) << 0;
  }

  void activationComesFromFormsOnly() {
    QFETCH(int, kind);
    QFETCH(int, activations);
    startWindow();
    const int before = m_window->activationCount();
    QWidget other(m_window.get(), Qt::WindowType(kind));
    other.winId(); // its window exists; it never takes the focus for real
    emit qGuiApp->focusWindowChanged(other.windowHandle());
    emit qGuiApp->focusWindowChanged(m_window->windowHandle());
    QCOMPARE(m_window->activationCount(), before + activations);
  }

  // The folder tree: the path from the root down, indented, then the sub-folders; a single
  // click on a line makes that folder current and runs the change handler once.
  void folderTree() {
    const QString base = m_dir.filePath(QStringLiteral("tree"));
    QDir().mkpath(base + QStringLiteral("/b/inner"));
    QDir().mkpath(base + QStringLiteral("/a"));
    QDir().mkpath(base + QStringLiteral("/.hidden"));
    startWindow();
    DirectoryListBox *tree = m_window->DirectoryListBoxEx1;
    QSignalSpy changes(tree, &DirectoryListBox::changed);
    tree->setDirectory(base + QStringLiteral("/"));
    QCOMPARE(tree->Directory(), QDir::cleanPath(base));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(m_window->selected_dir->text(), QDir::cleanPath(base)); // the handler ran

    QStringList lines;
    QList<int> indents;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      lines << (*it)->text(0);
      indents << tree->visualItemRect(*it).left();
    }
    QStringList chain = QDir::cleanPath(base).split(u'/', Qt::SkipEmptyParts);
    chain.prepend(QStringLiteral("/"));
    QCOMPARE(lines, chain + QStringList({"a", "b"}));
    for (qsizetype i = 1; i < chain.size(); ++i)
      QVERIFY(indents[i] > indents[i - 1]);
    QCOMPARE(indents.last(), indents[chain.size() - 1] + tree->indentation());
    QCOMPARE(tree->visualItemRect(tree->lineOf(base)).height(), DirectoryListBox::lineHeight);

    // The same folder again changes nothing.
    tree->setDirectory(base);
    QCOMPARE(changes.size(), 1);

    QTreeWidgetItem *line = tree->lineOf(base + QStringLiteral("/b"));
    QVERIFY(line);
    tree->scrollToItem(line);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(line).center());
    QCOMPARE(tree->Directory(), QDir::cleanPath(base + QStringLiteral("/b")));
    QCOMPARE(changes.size(), 2);
    QVERIFY(tree->lineOf(base + QStringLiteral("/b/inner")));
    QVERIFY(!tree->lineOf(base + QStringLiteral("/a")));

    // A line of the path goes back up.
    line = tree->lineOf(base);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(line).center());
    QCOMPARE(tree->Directory(), QDir::cleanPath(base));
    QCOMPARE(changes.size(), 3);

    // A folder removed since the list was read: the click reads the list again.
    QDir(base + QStringLiteral("/a")).removeRecursively();
    line = tree->lineOf(base + QStringLiteral("/a"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(line).center());
    QCOMPARE(tree->Directory(), QDir::cleanPath(base));
    QCOMPARE(changes.size(), 3);
    QVERIFY(!tree->lineOf(base + QStringLiteral("/a")));

    QVERIFY_THROWS_EXCEPTION(FileOpenError, tree->setDirectory(base + QStringLiteral("/gone")));
    QCOMPARE(tree->Directory(), QDir::cleanPath(base));
  }

  // The drive box lists mounted folders, shows the tree's volume, and choosing a volume
  // keeps the tree in the folder it holds on that volume.
  void driveBox() {
    startWindow();
    DriveComboBox *drives = m_window->DriveComboBox1;
    const QStringList roots = drives->volumeRoots();
    QVERIFY(!roots.isEmpty());
    for (const QString &root : roots)
      QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
    QVERIFY(!roots.contains(QStringLiteral("/proc")));
    const QString here = m_window->DirectoryListBoxEx1->Directory();
    const QString volumeRoot = QDir::cleanPath(QStorageInfo(here).rootPath());
    QCOMPARE(drives->itemData(drives->currentIndex()).toString(), volumeRoot);

    QSignalSpy changes(m_window->DirectoryListBoxEx1, &DirectoryListBox::changed);
    emit drives->activated(drives->currentIndex());
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), here);
    QCOMPARE(changes.size(), 0);

    const int other = drives->currentIndex() == 0 ? 1 : 0;
    if (other >= drives->count())
      QSKIP("one volume only");
    const QString otherRoot = drives->itemData(other).toString();
    emit drives->activated(other);
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), otherRoot);
    // Back to the first volume: the tree returns to the folder it was in there.
    emit drives->activated(drives->findData(volumeRoot));
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), here);
  }

  // The pickers hold a date and time; the box shows the day and changes only the day.
  void datePicker() {
    startWindow();
    DatePicker *picker = m_window->date_from;
    const qint64 day = datetime::encodeDate(2024, 2, 29);
    const qint64 time = 23 * 3'600'000 + 59 * 60'000 + 59'000;
    picker->setDateTime(day + time);
    QCOMPARE(picker->DateTime(), day + time);
    QCOMPARE(picker->Date(), day);
    QCOMPARE(picker->text(), QStringLiteral("29/02/2024"));

    picker->setDate(datetime::encodeDate(2025, 1, 1) + 5000); // the time given is not taken
    QCOMPARE(picker->DateTime(), datetime::encodeDate(2025, 1, 1) + time);
    QCOMPARE(picker->text(), QStringLiteral("01/01/2025"));

    // The user picks a day: the time of day stays.
    static_cast<QDateEdit *>(picker)->setDate(QDate(2023, 12, 31));
    QCOMPARE(picker->DateTime(), datetime::encodeDate(2023, 12, 31) + time);

    FormatSettings monthFirst = dayFirstSettings();
    monthFirst.shortDateFormat = QStringLiteral("M.d.yyyy");
    m_window->setFormatSettings(monthFirst);
    QCOMPARE(picker->text(), QStringLiteral("12.31.2023"));
    QCOMPARE(picker->DateTime(), datetime::encodeDate(2023, 12, 31) + time);
  }

  // Keys reach the filter box's handler before the box takes them: Enter as 13 with the
  // box's text from before the key.
  void filterKeyGoesToHandlerFirst() {
    startWindow();
    QLineEdit *box = m_window->search_text;
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("abc"));
    QCOMPARE(box->text(), QStringLiteral("abc"));
    QVERIFY(!m_window->transaction->Filtered());
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(m_window->transaction->Filtered());
    QVERIFY(m_window->transaction->Filter().contains(QStringLiteral("%abc%")));
    QCOMPARE(box->text(), QStringLiteral("abc"));

    // With "Auto search", a fourth character filters by the three before it.
    m_window->auto_search->setChecked(true);
    QTest::keyClick(box, Qt::Key_D);
    QCOMPARE(box->text(), QStringLiteral("abcd"));
    QVERIFY(m_window->transaction->Filter().contains(QStringLiteral("%abc%")));
    QVERIFY(!m_window->transaction->Filter().contains(QStringLiteral("%abcd%")));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("abc"));
    QVERIFY(m_window->transaction->Filter().contains(QStringLiteral("%abcd%")));
    // A key that types nothing reaches no handler.
    QTest::keyClick(box, Qt::Key_Left);
    QVERIFY(m_window->transaction->Filter().contains(QStringLiteral("%abcd%")));
  }

  // A click makes the clicked row current and runs the cell handler; moving with the keys
  // changes the current row only; a double click opens the row's file.
  void gridEvents() {
    writeFile(m_dir.filePath(QStringLiteral("rows/2024_05_06.log")),
              "10:00:00|ann|key one|value one|1\r\n10:00:01|bob|key two|value two|2\r\n"
              "10:00:02|cy|key three|value three|3\r\n");
    startWindow();
    m_window->date_from->setDate(datetime::encodeDate(2024, 1, 1));
    m_window->date_to->setDate(datetime::encodeDate(2024, 12, 31));
    m_window->DirectoryListBoxEx1->setDirectory(m_dir.filePath(QStringLiteral("rows")));
    QTest::mouseClick(m_window->go_search, Qt::LeftButton);
    LogGridView *grid = m_window->tlist;
    QCOMPARE(grid->model()->rowCount(), 3);

    const auto cellCentre = [grid](int row, int column) {
      return grid->visualRect(grid->model()->index(row, column)).center();
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 2));
    QCOMPARE(m_window->transaction->currentIndex(), 1);
    QCOMPARE(m_window->field_view->toPlainText(), QStringLiteral("key two"));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(m_window->transaction->currentIndex(), 2);
    QCOMPARE(m_window->field_view->toPlainText(), QStringLiteral("key two"));

    QStringList opened;
    setShellOpenHandler(
        [&opened](const QString &fileName, const QString &) { opened << fileName; });
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    setShellOpenHandler({});
    QCOMPARE(m_window->transaction->currentIndex(), 0);
    QCOMPARE(opened, QStringList{m_dir.filePath(QStringLiteral("rows/2024_05_06.log"))});
  }

  // A handler's exception is reported and the program goes on; a handler run by another
  // hands its exception to that one, so one failure gives one report.
  void handlerExceptionReported() {
    writeFile(m_dir.filePath(QStringLiteral("bad/error.log")), "");
    startWindow();
    ReportRecorder reports;
    m_window->DirectoryListBoxEx1->setDirectory(m_dir.filePath(QStringLiteral("bad")));
    QTest::mouseClick(m_window->go_search, Qt::LeftButton);
    QCOMPARE(reports.messages.size(), 1);
    QVERIFY2(reports.messages[0].contains(QStringLiteral("error.log")),
             qPrintable(reports.messages[0]));
    QVERIFY(!m_window->pw->isVisible());

    // "Auto search" ticked: the preset's handler clicks "Refresh", which fails.
    m_window->auto_search->setChecked(true);
    pickFromList(m_window->comb, 1);
    QCOMPARE(reports.messages.size(), 2);
    QCOMPARE(m_window->date_to->DateTime() - m_window->date_to->Date(), 86'399'000);

    // The program goes on: the next click is handled and reported again.
    QTest::mouseClick(m_window->go_search, Qt::LeftButton);
    QCOMPARE(reports.messages.size(), 3);
  }

  // The activation moves the tree to the stored folder, whose refresh fails: the failure
  // ends the activation there, so its later refreshes do not run and it is reported once.
  void failureEndsTheActivation() {
    writeFile(m_dir.filePath(QStringLiteral("bad/error.log")), "");
    startWindow();
    const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
    iniValue(ini, QStringLiteral("General"), QStringLiteral("Directory"),
             m_dir.filePath(QStringLiteral("bad")), 0);
    iniValue(ini, QStringLiteral("General"), QStringLiteral("AutoSearch"), QStringLiteral("1"), 0);
    m_window->auto_search->setChecked(true);
    m_window->date_from->setDate(datetime::encodeDate(2001, 1, 1));
    ReportRecorder reports;
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    m_window->activateWindow();
    QTRY_COMPARE(m_window->activationCount(), 2);
    QCOMPARE(reports.messages.size(), 1);
    QCOMPARE(m_window->DirectoryListBoxEx1->Directory(), m_dir.filePath(QStringLiteral("bad")));
    QCOMPARE(m_window->date_from->Date(), datetime::encodeDate(2001, 1, 1)); // not restored
  }
};

BRELLIN_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
