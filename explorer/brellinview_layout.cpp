// The main window's controls: where each one sits, its texts and settings, and the grid's
// columns. Laid out for a client area of 784 x 561; docking and anchoring keep it in shape
// at any other size.
#include "brellinview.h"

#include "BWFileFinder.h"
#include "cellgrid.h"
#include "codememo.h"
#include "datepicker.h"
#include "daterangepresets.h"
#include "directorylistbox.h"
#include "drivecombobox.h"
#include "loggridview.h"
#include "memofinddialog.h"
#include "narrowfont.h"
#include "snapsplitter.h"
#include "virtualtable.h"
#include "waitpanel.h"
#include "xmlmemostyler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace {

const QColor lime(0x00, 0xFF, 0x00);
constexpr int topBarDesignWidth = 611;

// A label that shortens a text too long for it in the middle with an ellipsis, and never
// asks for more room than it has: a long path must not widen the window.
class MiddleElidingLabel : public QLabel {
public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
  QSize sizeHint() const override { return minimumSizeHint(); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
  }
};

QWidget *panel(const QString &name, QWidget *parent) {
  auto *widget = new QWidget(parent);
  widget->setObjectName(name);
  return widget;
}

QVBoxLayout *stack(QWidget *widget) {
  auto *layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

template <typename Control> Control *named(Control *control, const QString &name) {
  control->setObjectName(name);
  return control;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent, int left, int top) {
  auto *control = named(new QLabel(text, parent), name);
  control->move(left, top);
  control->adjustSize();
  return control;
}

void place(QWidget *control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
}

// The box's items: the presets' names, in the order of their table.
const QStringList presetTexts = dateRangePresetNames();

} // namespace

void Tacc_explorer_::buildControls() {
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);
  m_formatSettings = FormatSettings::system();

  transaction = new VirtualTable(this);
  transaction->setObjectName(QStringLiteral("transaction"));
  transaction->setOnCalcFields(&Tacc_explorer_::transactionCalcFields);
  transactionaa = new TableField(transaction, FieldId::aa);
  transactiondate = new TableField(transaction, FieldId::date);
  transactionuser = new TableField(transaction, FieldId::user);
  transactionkey_ = new TableField(transaction, FieldId::key_);
  transactionkey = new TableField(transaction, FieldId::key);
  transactionvalue_ = new TableField(transaction, FieldId::value_);
  transactionvalue = new TableField(transaction, FieldId::value);
  transactionline = new TableField(transaction, FieldId::line);
  transactionfilename = new TableField(transaction, FieldId::filename);

  fileFinder = named(new TBWFileFinder(this), QStringLiteral("fileFinder"));
  fileFinder->SetFileAttr({ffaAnyFile});
  fileFinder->SetInSubFolders(true);
  fileFinder->SetFileMask(QStringLiteral("*.*"));

  auto *client = panel(QStringLiteral("client"), this);
  setCentralWidget(client);
  QVBoxLayout *clientLayout = stack(client);

  Splitter1 = named(new SnapSplitter(Qt::Horizontal, client), QStringLiteral("Splitter1"));
  Splitter1->setHandleColour(lime);
  buildLeftPanel();
  Panel1 = panel(QStringLiteral("Panel1"), Splitter1);
  Splitter1->addWidget(leftpanel);
  Splitter1->addWidget(Panel1);
  Splitter1->setSizedPane(0);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({170, topBarDesignWidth});
  clientLayout->addWidget(Splitter1, 1);

  QVBoxLayout *panel1Layout = stack(Panel1);
  buildTopBar();
  panel1Layout->addWidget(Panel2);
  Splitter2 = named(new SnapSplitter(Qt::Vertical, Panel1), QStringLiteral("Splitter2"));
  Splitter2->setHandleColour(lime);
  buildGrid();
  bottompanel = panel(QStringLiteral("bottompanel"), Splitter2);
  stack(bottompanel);
  Splitter2->addWidget(tlist);
  Splitter2->addWidget(bottompanel);
  Splitter2->setSizedPane(1);
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  Splitter2->setSizes({315, 185});
  panel1Layout->addWidget(Splitter2, 1);
  buildDetailPane();
  field_view->setObjectName(QStringLiteral("field_view"));
  Splitter3->setObjectName(QStringLiteral("Splitter3"));
  csv_perigrafh->setObjectName(QStringLiteral("csv_perigrafh"));
  Action1->setObjectName(QStringLiteral("Action1"));
  AdvXMLMemoStyler1->setObjectName(QStringLiteral("AdvXMLMemoStyler1"));
  AdvMemoFindDialog1->setObjectName(QStringLiteral("AdvMemoFindDialog1"));

  buildBottomStrip();
  clientLayout->addWidget(Panel3);
  buildWaitPanel();
  setTabOrders();

  resize(784, 561); // the design size; creation sets the size on screen
}

void Tacc_explorer_::buildLeftPanel() {
  leftpanel = panel(QStringLiteral("leftpanel"), Splitter1);
  QVBoxLayout *layout = stack(leftpanel);

  DriveComboBox1 = named(new DriveComboBox(leftpanel), QStringLiteral("DriveComboBox1"));
  DriveComboBox1->setFixedHeight(19);
  DriveComboBox1->setMinimumWidth(0);
  DriveComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  layout->addWidget(DriveComboBox1);

  Panel4 = panel(QStringLiteral("Panel4"), leftpanel);
  Panel4->setFixedHeight(78);
  Label3 = label(QStringLiteral("Label3"), QStringLiteral("Lines:"), Panel4, 14, 12);
  count_files = label(QStringLiteral("count_files"), QStringLiteral("0"), Panel4, 48, 12);
  // Room for the largest counts, since the label does not grow with its text.
  count_files->resize(110, count_files->height());
  current_dir =
      named(new QCheckBox(QStringLiteral("Current dir"), Panel4), QStringLiteral("current_dir"));
  auto_search =
      named(new QCheckBox(QStringLiteral("Auto search"), Panel4), QStringLiteral("auto_search"));
  for (auto [box, top] : {std::pair{current_dir, 34}, std::pair{auto_search, 54}})
    place(box, 11, top, qMax(73, box->sizeHint().width()), 17);
  layout->addWidget(Panel4);

  DirectoryListBoxEx1 =
      named(new DirectoryListBox(leftpanel), QStringLiteral("DirectoryListBoxEx1"));
  DirectoryListBoxEx1->setMinimumSize(0, 0);
  // The folder list starts in the process's current folder, until the settings choose one.
  if (QFileInfo(QDir::currentPath()).isDir())
    DirectoryListBoxEx1->setDirectory(QDir::currentPath());
  DriveComboBox1->setDirList(DirectoryListBoxEx1);
  layout->addWidget(DirectoryListBoxEx1, 1);
}

void Tacc_explorer_::buildTopBar() {
  Panel2 = panel(QStringLiteral("Panel2"), Panel1);
  Panel2->setFixedHeight(29);
  Panel2->setMinimumWidth(0);

  Label1 = label(QStringLiteral("Label1"), QStringLiteral("From"), Panel2, 89, 8);
  // The pickers keep their design width in any font, narrowing their text to fit (see
  // DatePicker), so the bar's empty left part stays free for a wider left panel.
  date_from = named(new DatePicker(Panel2), QStringLiteral("date_from"));
  place(date_from, 117, 4, 77, 21);
  Label2 = label(QStringLiteral("Label2"), QStringLiteral("to"), Panel2, 199, 8);
  date_to = named(new DatePicker(Panel2), QStringLiteral("date_to"));
  place(date_to, 213, 4, 77, 21);

  comb = named(new QComboBox(Panel2), QStringLiteral("comb"));
  comb->addItems(presetTexts);
  comb->setCurrentIndex(-1);
  comb->setMaxVisibleItems(presetTexts.size());
  place(comb, 294, 4, 137, 21);
  // Like the pickers, the box keeps its design width and narrows its font to show every
  // preset whole.
  fitItemsToWidth(comb);

  search_text = named(new QLineEdit(Panel2), QStringLiteral("search_text"));
  search_text->setPlaceholderText(QStringLiteral("Filter"));
  // A pasted filter is taken whole: a line edit would otherwise cut it at 32,767 units.
  search_text->setMaxLength(std::numeric_limits<int>::max());
  place(search_text, 434, 4, 97, 21);

  go_search =
      named(new QPushButton(QStringLiteral("Refresh"), Panel2), QStringLiteral("go_search"));
  go_search->setAutoDefault(false);
  place(go_search, 532, 2, 75, 25);

  // Anchored to the top and right edges: each keeps its design distance from the right.
  for (QWidget *control : std::initializer_list<QWidget *>{Label1, date_from, Label2, date_to, comb,
                                                           search_text, go_search}) {
    m_topBarControls << control;
    m_topBarRightMargins << topBarDesignWidth - control->geometry().right() - 1;
  }
  Panel2->installEventFilter(this);
}

void Tacc_explorer_::anchorTopBar() {
  for (qsizetype i = 0; i < m_topBarControls.size(); ++i) {
    QWidget *control = m_topBarControls[i];
    control->move(Panel2->width() - m_topBarRightMargins[i] - control->width(), control->y());
  }
}

void Tacc_explorer_::buildGrid() {
  tlist = named(new LogGridView(Splitter2), QStringLiteral("tlist"));
  tlist->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlist->setSelectionBehavior(QAbstractItemView::SelectItems);
  tlist->setSelectionMode(QAbstractItemView::SingleSelection);
  tlist->setTabKeyNavigation(true); // Tab moves from cell to cell
  tlist->setMinimumSize(0, 0);
  tlist->setRowHeight(fontMetrics().height() + 4);

  // Titles light up under the mouse and take clicks, which do nothing: no sorting, no
  // selecting of a column.
  QHeaderView *titles = tlist->horizontalHeader();
  titles->setSectionsClickable(true);
  titles->setSectionsMovable(true);
  titles->setSectionResizeMode(QHeaderView::Interactive);
  titles->setHighlightSections(false);
  titles->setStretchLastSection(false);
  titles->setSortIndicatorShown(false);

  // The current cell stays marked when the grid loses the focus.
  QPalette palette = tlist->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  tlist->setPalette(palette);

  tlist->viewport()->installEventFilter(this);
  attachGridModel();
}

void Tacc_explorer_::buildBottomStrip() {
  Panel3 = panel(QStringLiteral("Panel3"), centralWidget());
  Panel3->setFixedHeight(29);
  QVBoxLayout *layout = stack(Panel3);

  selected_dir = named(new MiddleElidingLabel(QStringLiteral("selected_dir"), Panel3),
                       QStringLiteral("selected_dir"));
  selected_dir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(selected_dir, 1);

  ProgressBar = named(new QProgressBar(Panel3), QStringLiteral("ProgressBar"));
  ProgressBar->setFixedHeight(14);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setStyleSheet(QStringLiteral(
      "QProgressBar { border: 1px solid #ababab; border-radius: 0px; background: palette(window); }"
      "QProgressBar::chunk { background: #00ff00; }"));
  layout->addWidget(ProgressBar);
}

void Tacc_explorer_::buildWaitPanel() {
  pw = named(new WaitPanel(this), QStringLiteral("pw"));
  pw->setCaption(QStringLiteral("Παρακαλώ περιμένετε"));
  place(pw, 900, 200, 300, 100);

  pwshape = named(new QFrame(pw), QStringLiteral("pwshape"));
  pwshape->setFrameStyle(QFrame::Box | QFrame::Plain);
  pwshape->setLineWidth(1);
  stack(pw)->addWidget(pwshape); // fills the panel at any size

  pb = named(new QProgressBar(pw), QStringLiteral("pb"));
  pb->setTextVisible(false);
  place(pb, 52, 60, 197, 9);
  pb->raise();
  pw->hide();
}

void Tacc_explorer_::setTabOrders() {
  const QList<QWidget *> order{date_from,           date_to,        comb,        search_text,
                               go_search,           tlist,          field_view,  csv_perigrafh,
                               DirectoryListBoxEx1, DriveComboBox1, current_dir, auto_search};
  for (qsizetype i = 1; i < order.size(); ++i)
    setTabOrder(order[i - 1], order[i]);
}
