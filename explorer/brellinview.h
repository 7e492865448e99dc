#pragma once

#include "formatsettings.h"

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class QWindow;

class CellGrid;
class CodeMemo;
class DatePicker;
class DirectoryListBox;
class DriveComboBox;
class LogGridView;
class LogTableModel;
class MemoFindDialog;
class SnapSplitter;
class TableField;
class TBWFileFinder;
class VirtualTable;
class WaitPanel;
class XmlMemoStyler;

// The program's one window: the folder tree on the left, the date range, presets, filter
// and "Refresh" at the top, the grid of log rows, the detail pane below it, and the
// selected folder with the progress bar at the bottom.
class Tacc_explorer_ : public QMainWindow {
  Q_OBJECT
public:
  explicit Tacc_explorer_(QWidget *parent = nullptr);
  ~Tacc_explorer_() override;

  // Controls and components, under the names the handlers use.
  QWidget *leftpanel = nullptr;
  DriveComboBox *DriveComboBox1 = nullptr;
  QWidget *Panel4 = nullptr;
  QLabel *Label3 = nullptr;
  QLabel *count_files = nullptr;
  QCheckBox *current_dir = nullptr;
  QCheckBox *auto_search = nullptr;
  DirectoryListBox *DirectoryListBoxEx1 = nullptr;
  SnapSplitter *Splitter1 = nullptr; // leftpanel | Panel1
  QWidget *Panel1 = nullptr;
  QWidget *Panel2 = nullptr;
  QLabel *Label1 = nullptr;
  DatePicker *date_from = nullptr;
  QLabel *Label2 = nullptr;
  DatePicker *date_to = nullptr;
  QComboBox *comb = nullptr;
  QLineEdit *search_text = nullptr;
  QPushButton *go_search = nullptr;
  LogGridView *tlist = nullptr;
  SnapSplitter *Splitter2 = nullptr; // tlist / bottompanel
  QWidget *bottompanel = nullptr;
  CodeMemo *field_view = nullptr;
  SnapSplitter *Splitter3 = nullptr; // field_view / csv_perigrafh
  CellGrid *csv_perigrafh = nullptr;
  QWidget *Panel3 = nullptr;
  QLabel *selected_dir = nullptr;
  QProgressBar *ProgressBar = nullptr;
  WaitPanel *pw = nullptr;
  QFrame *pwshape = nullptr;
  QProgressBar *pb = nullptr;

  VirtualTable *transaction = nullptr;
  LogTableModel *transactionS = nullptr;
  TableField *transactionaa = nullptr;
  TableField *transactiondate = nullptr;
  TableField *transactionuser = nullptr;
  TableField *transactionkey_ = nullptr;
  TableField *transactionkey = nullptr;
  TableField *transactionvalue_ = nullptr;
  TableField *transactionvalue = nullptr;
  TableField *transactionline = nullptr;
  TableField *transactionfilename = nullptr;
  TBWFileFinder *fileFinder = nullptr;
  XmlMemoStyler *AdvXMLMemoStyler1 = nullptr;
  MemoFindDialog *AdvMemoFindDialog1 = nullptr;
  QAction *Action1 = nullptr;

  // Event handlers, one per user-interface event.
  void FormCreate(QObject *Sender);
  void FormActivate(QObject *Sender);
  void FormClose(QObject *Sender);
  void go_searchClick(QObject *Sender);
  void DirectoryListBoxEx1Change(QObject *Sender);
  void search_textKeyPress(QObject *Sender, QChar &Key);
  void tlistCellClick(int column);
  void tlistDblClick(QObject *Sender);
  void Action1Execute(QObject *Sender);
  void combChange(QObject *Sender);
  // The table's calculated fields: what the grid shows of a stored key or value.
  static QString transactionCalcFields(const QString &stored);

  // The executable's folder, where "settings.ini" lives.
  const QString &curFolder() const { return cur; }
  // The folder the next window created takes as its own (`cur`) in place of the
  // executable's folder; empty goes back to the executable's. Tests and tools use it to keep
  // their settings file in a folder of their own.
  static void setProgramFolder(const QString &folder);

  // The computer's date and time settings as this window shows and reads dates (the grid,
  // the pickers, the settings file): the process's locale unless set otherwise.
  const FormatSettings &formatSettings() const { return m_formatSettings; }
  void setFormatSettings(const FormatSettings &settings);

  // How many times the window's activation has run `FormActivate`.
  int activationCount() const { return m_activations; }

  // Where the window's outer frame goes at its first showing: centred on the desktop (all
  // monitors together), its left and top not less than the desktop's.
  static QPoint centredOnDesktop(const QRect &desktop, const QSize &outerSize);

  // Showing the window for the first time is its first activation.
  void setVisible(bool visible) override;

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool m_settingsFailureReported = false; // the settings file's trouble is told once
  void buildControls();
  void buildDetailPane(); // the memo, the table of cells and the find action
  void buildWaitPanel();
  void wireEvents();
  void centreOnDesktop();

  void buildLeftPanel();
  void buildTopBar();
  void buildGrid();
  void buildBottomStrip();
  void setTabOrders();
  void anchorTopBar();
  void attachGridModel();
  void followTableCurrent(qsizetype visibleIndex);
  void focusWindowChanged(QWindow *window);
  void paintOnScreen();
  void activate();

  QString cur;
  bool m_shownOnce = false;
  FormatSettings m_formatSettings;
  int m_activations = 0;
  // Whether the focus last rested on another non-modal window of this program, so that its
  // coming back to this window is an activation.
  bool m_focusWasOnOtherForm = false;
  QList<QWidget *> m_topBarControls; // Panel2's seven controls, kept at their right margins
  QList<int> m_topBarRightMargins;
};

// The one instance, set as soon as its construction begins.
extern Tacc_explorer_ *acc_explorer_;
