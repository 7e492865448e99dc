#include "brellinview.h"

// key_ and value_ show a key or value on one line: every carriage return becomes a space.
// The table hands over only the start of the field that it keeps, however long the value.
QString Tacc_explorer_::transactionCalcFields(const QString &stored) {
  QString shown = stored;
  shown.replace(QChar(u'\r'), QChar(u' '));
  return shown;
}
