#include "errors.h"

QString quotedValue(QStringView value) {
  if (value.size() <= quotedValueMax)
    return value.toString();
  qsizetype keep = quotedValueMax;
  // A character of two code units is kept whole or not at all.
  if (value[keep - 1].isHighSurrogate())
    --keep;
  return value.first(keep).toString() + u'…';
}
