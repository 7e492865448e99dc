// Building the detail pane's controls; the handlers that fill them are in
// brellinview_rowdetail.cpp.
#include "brellinview.h"

#include "appexceptions.h"
#include "cellgrid.h"
#include "codememo.h"
#include "memofinddialog.h"
#include "snapsplitter.h"
#include "xmlmemostyler.h"

#include <QAction>
#include <QLayout>

namespace {
constexpr int cellGridHeight = 89;
}

// The detail pane inside `bottompanel`: the memo above the table of cells, with the
// splitter between them; the table and the splitter stay hidden until a click shows
// separated values. Also the memo's XML styler, its find dialog and Ctrl+F.
void Tacc_explorer_::buildDetailPane() {
  Splitter3 = new SnapSplitter(Qt::Vertical, bottompanel);
  field_view = new CodeMemo(Splitter3);
  csv_perigrafh = new CellGrid(Splitter3);
  Splitter3->addWidget(field_view);
  Splitter3->addWidget(csv_perigrafh);
  Splitter3->setSizedPane(1); // the splitter sets the table's height
  Splitter3->setStretchFactor(0, 1);
  Splitter3->setStretchFactor(1, 0);
  Splitter3->setHandleColour(QColor(0x00, 0xFF, 0x00));
  csv_perigrafh->hide();
  Splitter3->setHandleVisible(false);
  Splitter3->setPaneSize(cellGridHeight); // taken when the table is first shown
  bottompanel->layout()->addWidget(Splitter3);

  AdvXMLMemoStyler1 = new XmlMemoStyler(this);
  field_view->setSyntaxStyles(AdvXMLMemoStyler1);

  AdvMemoFindDialog1 = new MemoFindDialog(this);
  AdvMemoFindDialog1->setMemo(field_view);

  Action1 = new QAction(QStringLiteral("Action1"), this);
  Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  Action1->setShortcutContext(Qt::WindowShortcut);
  addAction(Action1);
  connect(Action1, &QAction::triggered, this,
          [this] { runReported([this] { Action1Execute(Action1); }); });
}
