#include "brellinview.h"

// key_ and value_ show a key or value on one line: every carriage return becomes a space
// (the table then cuts the result to the field's 100 code units).
QString Tacc_explorer_::transactionCalcFields(const QString &stored) {
  QString shown = stored;
  shown.replace(QChar(u'\r'), QChar(u' '));
  return shown;
}
