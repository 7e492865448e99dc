/*
 * Builds a modeless find dialog with a text field and Find Next and Cancel buttons, and searches
 * the memo bound by setMemo. Execute brings it up and focuses the field; each Find Next click
 * calls FindNext, which asks the memo for the next match and opens a not-found box when there is
 * none. With no memo bound both do nothing and return false.
 */
#include "memofinddialog.h"

#include "codememo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

const QString MemoFindDialog::notFoundMessage =
    QStringLiteral("Finished searching the document. The search item was not found.");

MemoFindDialog::MemoFindDialog(QWidget *parent) : QDialog(parent) {
  setWindowTitle(tr("Find"));
  m_findText = new QLineEdit(this);
  m_findNext = new QPushButton(tr("Find Next"), this);
  m_findNext->setDefault(true);
  // The button is enabled only while the field holds text, following textChanged.
  m_findNext->setEnabled(false);
  auto *cancel = new QPushButton(tr("Cancel"), this);

  auto *label = new QLabel(tr("Find what:"), this);
  label->setBuddy(m_findText);
  auto *row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(m_findText, 1);
  auto *buttons = new QVBoxLayout;
  buttons->addWidget(m_findNext);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(row, 1);
  layout->addLayout(buttons);
  // The dialog is held at its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(m_findText, &QLineEdit::textChanged, this,
          [this](const QString &text) { m_findNext->setEnabled(!text.isEmpty()); });
  connect(m_findNext, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool MemoFindDialog::Execute() {
  if (!m_memo)
    return false;
  // Showing, raising and activating brings the dialog to the front even when it is already open.
  show();
  raise();
  activateWindow();
  m_findText->setFocus();
  // Selecting the old text lets typing replace the last search.
  m_findText->selectAll();
  return true;
}

QString MemoFindDialog::FindText() const { return m_findText->text(); }

bool MemoFindDialog::FindNext() {
  if (!m_memo || FindText().isEmpty())
    return false;
  // Downward from the cursor (after the current selection), the case ignored.
  if (m_memo->find(FindText()))
    return true;
  // A box of the dialog's own, opened without a nested event loop, so the caller (and a
  // test) goes on while it is shown.
  auto *box = new QMessageBox(QMessageBox::Information, windowTitle(), notFoundMessage,
                              QMessageBox::Ok, this);
  // The box frees itself once closed; as a child of the dialog it also goes with it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return false;
}
