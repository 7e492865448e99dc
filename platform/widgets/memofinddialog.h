#pragma once

#include <QDialog>
#include <QString>

class CodeMemo;
class QLineEdit;
class QPushButton;

// A find dialog bound to a memo: each "Find Next" searches downward from the memo's
// cursor, ignoring case, and selects the next occurrence; at the end of the text it says
// so in a message box of its own, without wrapping round.
class MemoFindDialog : public QDialog {
  Q_OBJECT
public:
  static const QString notFoundMessage;

  explicit MemoFindDialog(QWidget *parent = nullptr);

  void setMemo(CodeMemo *memo) { m_memo = memo; }
  CodeMemo *Memo() const { return m_memo; }

  // Opens the dialog without waiting for it; false when no memo is bound.
  bool Execute();

  QString FindText() const;
  // Searches once, as the "Find Next" button does; true when it found the text.
  bool FindNext();

private:
  CodeMemo *m_memo = nullptr;
  QLineEdit *m_findText = nullptr;
  QPushButton *m_findNext = nullptr;
};
