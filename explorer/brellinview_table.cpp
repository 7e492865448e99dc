#include "brellinview.h"

#include "virtualtable.h"

#include <algorithm>

// key_ and value_ show a key or value on one line: every carriage return becomes a space.
// The table then cuts the result to the field's size, so only that much is worked on: a
// value may run to hundreds of megabytes.
QString Tacc_explorer_::transactionCalcFields(const QString &stored) {
  const int kept =
      std::max(VirtualTable::fieldSize(FieldId::key_), VirtualTable::fieldSize(FieldId::value_));
  QString shown = stored.left(kept);
  shown.replace(QChar(u'\r'), QChar(u' '));
  return shown;
}
